/*
 * Checks the text that DebugTrace sends to the debug output, with one set of tests where _DEBUG is
 * defined and another, expecting silence, where it is not. The fixture empties the captured output
 * before and after each test, so an expectation sees only the calls of its own test.
 */
#include "util/debugtrace.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/win32_testing.h"

namespace {

class Trace : public ::testing::Test {
protected:
    void SetUp() override { win32::testing::ClearDebugOutput(); }
    void TearDown() override { win32::testing::ClearDebugOutput(); }
};

#if defined(_DEBUG)

TEST_F(Trace, FormatsLikePrintfWithNoLineEndAdded)
{
    DebugTrace("%s=%d, %.2f; %c%%", "count", 42, 1.5, 'x');
    DebugTrace("[%08X]", 0xBEEFu);
    EXPECT_EQ(win32::testing::DebugOutput(), "count=42, 1.50; x%[0000BEEF]");
}

TEST_F(Trace, ALongTextIsCutTo511Characters)
{
    const std::string text(600, 'a');
    DebugTrace("%s", text.c_str());
    EXPECT_EQ(win32::testing::DebugOutput(), std::string(511, 'a'));

    win32::testing::ClearDebugOutput();
    // The text serves as the format itself; it holds no percent sign, so no argument is looked
    // for.
    DebugTrace(text.c_str());
    EXPECT_EQ(win32::testing::DebugOutput(), std::string(511, 'a')) << "a long format text too";
}

TEST_F(Trace, ANullFormatWritesNothing)
{
    DebugTrace(nullptr);
    EXPECT_EQ(win32::testing::DebugOutput(), "");
}

#else

TEST_F(Trace, WritesNothingInTheReleaseConfiguration)
{
    DebugTrace("%s=%d", "count", 42);
    DebugTrace("%s", std::string(600, 'a').c_str());
    EXPECT_EQ(win32::testing::DebugOutput(), "");
}

#endif

} // namespace
