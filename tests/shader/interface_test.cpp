#include "shader/assembler.h"
#include "shader/sm1.h"

#include <gtest/gtest.h>

TEST(ShaderInterface, TokenHelpers)
{
    EXPECT_EQ(sm1::kVs11, 0xFFFE0101u);
    EXPECT_EQ(sm1::kPs14, 0xFFFF0104u);
    EXPECT_EQ(sm1::RegTypeOf(sm1::RegBits(sm1::kRegConst, 5)), sm1::kRegConst);
    EXPECT_EQ(sm1::RegNumOf(sm1::RegBits(sm1::kRegConst, 5)), 5u);
    EXPECT_EQ(sm1::CommentToken(3), 0x0003FFFEu);
}
