// Every shader source of the programs assembles with debug information and is accepted by a
// device with the default caps (vertex shader 1.1, pixel shader 1.4, 96 vertex constants).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shader_util.h"

namespace {

TEST(ShaderFiles, EverySourceAssemblesAndIsAccepted)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("Shader")) {
        const std::string path = entry.path().generic_string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".vsh" && ext != ".psh")
            continue;
        ++count;
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        std::vector<uint32_t> tokens;
        std::string errors;
        ASSERT_TRUE(sm1::Assemble(source.data(), source.size(), path.c_str(), true, tokens, errors)) << errors;
        std::string why;
        if (ext == ".vsh") {
            EXPECT_EQ(tokens[0], sm1::kVs11) << path;
            EXPECT_TRUE(sm1::CreateVertexProgram(tokens.data(), tokens.size(), sm1::Sm1Limits(), &why)) << path << why;
        } else {
            EXPECT_TRUE(sm1::IsPixelVersion(tokens[0])) << path;
            EXPECT_TRUE(sm1::CreatePixelProgram(tokens.data(), tokens.size(), sm1::Sm1Limits(), &why)) << path << why;
        }
    }
    EXPECT_GT(count, 0);
}

} // namespace
