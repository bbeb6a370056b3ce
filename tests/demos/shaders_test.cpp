// The program's shaders from the files in Shader/: the compiled-shader files it writes (or reads),
// and the debugger lines of every failing load.
#include <filesystem>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "special_files.h"

namespace {

using ShaderFilesTest = DemoTest;
using demotest::FileExists;
using demotest::ReadFile;
using demotest::RemoveFile;

using demotest::Assembled;
using demotest::SourceOf;

[[maybe_unused]] size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

#if DEMO_SHADER_FORM != DEMO_SHADERS_READ

TEST_F(ShaderFilesTest, CompiledShaderFilesHoldTheAssemblersCodeBuffer)
{
    ASSERT_EQ(CreateApp(), S_OK);
    size_t written = 0;
    for (const char* name : kExpect.vertexShaders)
        written += FileExists(std::string("Shader/") + name + ".bin");
    for (const char* name : kExpect.pixelShaders)
        written += FileExists(std::string("Shader/") + name + ".bin");
    EXPECT_EQ(written, kExpect.compiledFiles.size());
    for (const char* name : kExpect.compiledFiles) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> file;
        ASSERT_TRUE(ReadFile(std::string("Shader/") + name + ".bin", file));
        EXPECT_EQ(file, Assembled(SourceOf(name)));
        EXPECT_EQ(file.size() % 4, 0u);
    }
}

#if DEMO_SHADER_FORM != DEMO_SHADERS_ASSEMBLE
TEST_F(ShaderFilesTest, AFileThatCannotBeWrittenChangesNothing)
{
    // A folder in the place of every file: fopen fails, silently.
    for (const char* name : kExpect.compiledFiles)
        ASSERT_TRUE(std::filesystem::create_directory(std::string("Shader/") + name + ".bin"));
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(Debug().find("Failed"), std::string::npos) << Debug();
    EXPECT_NE(app->pVertexShader, nullptr);
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_NE(app->pPlainPixelShader, nullptr);
#endif
}
#endif

TEST_F(ShaderFilesTest, ResetsWriteTheFilesAgainWhereTheShadersAreMadeAgain)
{
    ASSERT_EQ(CreateApp(), S_OK);
    for (const char* name : kExpect.compiledFiles)
        ASSERT_TRUE(RemoveFile(std::string("Shader/") + name + ".bin"));
    IDirect3DVertexShader9* before = app->pVertexShader;
    ASSERT_EQ(app->ResetRenderDevice(), S_OK);
    for (const char* name : kExpect.compiledFiles)
        EXPECT_EQ(FileExists(std::string("Shader/") + name + ".bin"), kExpect.shadersInPrepare) << name;
    EXPECT_NE(app->pVertexShader, nullptr);
    if (!kExpect.shadersInPrepare) {
        EXPECT_EQ(app->pVertexShader, before) << "made once per device";
    }
}

TEST_F(ShaderFilesTest, AMissingSourceShowsTheAssemblyLines)
{
    const char* name = kExpect.vertexShaders.back();
    ASSERT_TRUE(RemoveFile(std::string("Shader/") + name + ".vsh"));
    // A compiled-shader file left by an earlier run stays as it was.
    const std::string bin = std::string("Shader/") + name + ".bin";
    const unsigned char earlier[] = {0x01, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    ASSERT_TRUE(demotest::WriteFile(bin, earlier, sizeof(earlier)));
    const HRESULT hr = CreateApp();
    const std::string out = Debug();
    EXPECT_NE(out.find("Failed to assemble the vertex shader, errors:\n"), std::string::npos) << out;
    EXPECT_NE(out.find(name), std::string::npos) << "the assembler names the file";
    std::vector<unsigned char> file;
    ASSERT_TRUE(ReadFile(bin, file));
    EXPECT_EQ(file, std::vector<unsigned char>(earlier, earlier + sizeof(earlier)));
#if DEMO_SHADER_FORM == DEMO_SHADERS_OWN
    // Dulmex61's device step fails with the assembler's result, on the hardware and then the
    // reference device.
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(CountOf(out, "Failed to assemble the vertex shader, errors:\n"), 2u);
    ASSERT_EQ(win32::testing::MessageBoxes().size(), 2u);
    EXPECT_NE(win32::testing::MessageBoxes()[1].text.find("This sample will now exit."), std::string::npos);
#else
    // The others go on without the shader.
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(win32::testing::MessageBoxes().empty());
#if DEMO_HAS_VERTEX_SHADER14
    EXPECT_EQ(app->pVertexShader14, nullptr);
    EXPECT_NE(app->pVertexShader, nullptr);
#else
    EXPECT_EQ(app->pVertexShader, nullptr);
#endif
    EXPECT_NE(app->pPixelShader11, nullptr);
    Frame();
#endif
}

#if DEMO_HAS_PIXEL_SHADERS
TEST_F(ShaderFilesTest, ABrokenPixelShaderSourceShowsTheAssemblersText)
{
    const std::string source = std::string("Shader/") + kExpect.pixelShaders[0] + ".psh";
    const char broken[] = "ps_1_1\ntex t0\nmul r0, t0, v7\n";
    ASSERT_TRUE(demotest::WriteFile(source, broken, sizeof(broken) - 1));
    ASSERT_EQ(CreateApp(), S_OK);
    const std::string out = Debug();
    const std::string header = "Failed to assemble the pixel shader, errors:\n";
    const size_t at = out.find(header);
    ASSERT_NE(at, std::string::npos) << out;
    // The header, then the assembler's text naming the file and line, then an empty line.
    const std::string rest = out.substr(at + header.size());
    EXPECT_EQ(rest.find(source + "(3)"), 0u) << rest;
    EXPECT_EQ(app->pPlainPixelShader, nullptr);
    EXPECT_NE(app->pPixelShader11, nullptr);
    // The plain path draws with no pixel shader at all.
    app->bPerPixel = FALSE;
    Frame();
}

TEST_F(ShaderFilesTest, AShaderTheDeviceRefusesShowsTheCreationLines)
{
    SetShaderVersions(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1));
    const std::string bin = std::string("Shader/") + kExpect.pixelShaders[2] + ".bin";
    ASSERT_EQ(CreateApp(), S_OK);
    const std::string out = Debug();
    EXPECT_NE(out.find("Failed to create Pixel Shader, errors:\n"
                       "Error: D3DERR_INVALIDCALL error description: "),
              std::string::npos)
        << out;
    EXPECT_EQ(app->pPixelShader14, nullptr);
    // The assembling form with file writes the file before the device refuses the shader.
    EXPECT_EQ(FileExists(bin), DEMO_SHADER_FORM == DEMO_SHADERS_ASSEMBLE_AND_WRITE);
}
#endif

#if DEMO_SHADER_FORM == DEMO_SHADERS_OWN
TEST_F(ShaderFilesTest, AVertexShaderTheDeviceRefusesFailsTheDeviceStep)
{
    // Pixel shaders are not needed; the vertex shader is accepted by the device check only with
    // software vertex processing, and the device then refuses version 1.1.
    SetShaderVersions(0, 0);
    const HRESULT hr = CreateApp();
    EXPECT_TRUE(FAILED(hr));
    const std::string out = Debug();
    EXPECT_NE(out.find("Failed to create the vertex shader, errors:\nError: "), std::string::npos) << out;
    EXPECT_TRUE(FileExists("Shader/06_diffDot3Pix.bin")) << "written before the creation";
}
#endif

#else // the reading form

TEST_F(ShaderFilesTest, ReadingFormCreatesTheShadersFromTheFilesAlone)
{
    // Without sources: the files are all it reads.
    for (const char* name : kExpect.vertexShaders)
        RemoveFile(std::string("Shader/") + name + ".vsh");
    for (const char* name : kExpect.pixelShaders)
        RemoveFile(std::string("Shader/") + name + ".psh");
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(Debug().find("Error"), std::string::npos) << Debug();
    ASSERT_NE(app->pVertexShader, nullptr);
    ASSERT_NE(app->pPlainPixelShader, nullptr);
    ASSERT_NE(app->pPixelShader11, nullptr);
    ASSERT_NE(app->pPixelShader14, nullptr);
    // The device holds the very token stream of the file.
    std::vector<unsigned char> file;
    ASSERT_TRUE(ReadFile(std::string("Shader/") + kExpect.pixelShaders[1] + ".bin", file));
    UINT size = 0;
    app->pPixelShader11->GetFunction(NULL, &size);
    std::vector<unsigned char> held(size);
    app->pPixelShader11->GetFunction(held.data(), &size);
    EXPECT_EQ(held, file);
    Frame();
    // No file is written by the reading form.
    EXPECT_FALSE(FileExists("Shader/06_diffDot3Pix.bin"));
}

TEST_F(ShaderFilesTest, ReadingFormWithoutItsFilesReportsEachOne)
{
    for (const char* name : kExpect.vertexShaders)
        ASSERT_TRUE(RemoveFile(std::string("Shader/") + name + ".bin"));
    for (const char* name : kExpect.pixelShaders)
        ASSERT_TRUE(RemoveFile(std::string("Shader/") + name + ".bin"));
    ASSERT_EQ(CreateApp(), S_OK);
    const std::string out = Debug();
    EXPECT_EQ(CountOf(out, "Read VertexShader Error.. \r\n"), 1u) << out;
    EXPECT_EQ(CountOf(out, "Read PixelShader Error.. \r\n"), 3u) << out;
    EXPECT_EQ(app->pVertexShader, nullptr);
    EXPECT_EQ(app->pPlainPixelShader, nullptr);
    EXPECT_EQ(app->pPixelShader11, nullptr);
    EXPECT_EQ(app->pPixelShader14, nullptr);
    EXPECT_TRUE(win32::testing::MessageBoxes().empty());
    Frame();
    // Every reset tries again, and reports again.
    ASSERT_EQ(app->ResetRenderDevice(), S_OK);
    EXPECT_EQ(CountOf(Debug(), "Read VertexShader Error.. \r\n"), 2u);
}

// Files that are empty, cut short or not shaders at all: a line each, never a crash or a read
// past the file's contents.
TEST_F(ShaderFilesTest, ReadingFormRefusesDamagedFiles)
{
    std::vector<unsigned char> vs;
    ASSERT_TRUE(ReadFile("Shader/06_v_diffDot3Pix.bin", vs));
    // The vertex shader without its end token (nor anything after the first instruction).
    std::vector<unsigned char> cut(vs.begin(), vs.begin() + std::min<size_t>(vs.size(), 8));
    ASSERT_TRUE(demotest::WriteFile("Shader/06_v_diffDot3Pix.bin", cut.data(), cut.size()));
    // A comment that claims to run far past the end of the file.
    const unsigned char longComment[] = {0x01, 0x01, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F, 0x41};
    ASSERT_TRUE(demotest::WriteFile("Shader/06_p_diff.bin", longComment, sizeof(longComment)));
    ASSERT_TRUE(demotest::WriteFile("Shader/06_p_diffDot3.bin", "", 0));
    const char text[] = "not a shader";
    ASSERT_TRUE(demotest::WriteFile("Shader/06_p_diffDot314.bin", text, sizeof(text) - 1));

    ASSERT_EQ(CreateApp(), S_OK);
    const std::string out = Debug();
    EXPECT_NE(out.find("Failed to create the vertex shader, errors:\nError: D3DERR_INVALIDCALL"), std::string::npos)
        << out;
    EXPECT_EQ(CountOf(out, "Failed to create Pixel Shader, errors:\n"), 2u) << out;
    EXPECT_EQ(CountOf(out, "Read PixelShader Error.. \r\n"), 1u) << "the empty file";
    EXPECT_EQ(app->pVertexShader, nullptr);
    EXPECT_EQ(app->pPlainPixelShader, nullptr);
    EXPECT_EQ(app->pPixelShader11, nullptr);
    EXPECT_EQ(app->pPixelShader14, nullptr);
    Frame();
}

#endif

#if DEMO_SHADER_FORM != DEMO_SHADERS_OWN
// The open descriptors of the process.
size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// A load that fails leaves the member it was given as it found it, and no file open.
TEST_F(ShaderFilesTest, AFailedLoadLeavesTheMemberAloneAndNoFileOpen)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // Missing, empty, and present but not a shader.
    ASSERT_TRUE(demotest::WriteFile("Shader/empty_shader.bin", "", 0));
    ASSERT_TRUE(demotest::WriteFile("Shader/empty_shader.vsh", "", 0));
    ASSERT_TRUE(demotest::WriteFile("Shader/empty_shader.psh", "", 0));
    const char text[] = "not a shader";
    ASSERT_TRUE(demotest::WriteFile("Shader/text_shader.bin", text, sizeof(text) - 1));
    ASSERT_TRUE(demotest::WriteFile("Shader/text_shader.vsh", text, sizeof(text) - 1));
    ASSERT_TRUE(demotest::WriteFile("Shader/text_shader.psh", text, sizeof(text) - 1));
    // A FIFO (which nobody writes) and a directory in place of the files are refused unread.
    for (const char* ext : {".bin", ".vsh", ".psh"}) {
        ASSERT_TRUE(special_files::Make(special_files::Fifo, std::string("Shader/fifo_shader") + ext));
        ASSERT_TRUE(special_files::Make(special_files::Directory, std::string("Shader/folder_shader") + ext));
    }
    const special_files::HangGuard guard;
    const size_t descriptors = OpenDescriptors();
    IDirect3DVertexShader9* const vsMark = reinterpret_cast<IDirect3DVertexShader9*>(uintptr_t(0x5A5A50));
    IDirect3DPixelShader9* const psMark = reinterpret_cast<IDirect3DPixelShader9*>(uintptr_t(0x5A5A60));
    // Text fails the assembly; read from a compiled-shader file, it reaches the device, which
    // refuses it and leaves the member NULL.
    const bool textReachesTheDevice = DEMO_SHADER_FORM == DEMO_SHADERS_READ;
    for (const char* name : {"no_such_shader", "empty_shader", "text_shader", "fifo_shader", "folder_shader"}) {
        SCOPED_TRACE(name);
        win32::testing::ClearDebugOutput();
        IDirect3DVertexShader9* vs = vsMark;
        IDirect3DPixelShader9* ps = psMark;
        EXPECT_EQ(app->LoadVertexShader(name, &vs), E_FAIL);
        EXPECT_EQ(app->LoadPixelShader(name, &ps), E_FAIL);
        const bool refused = textReachesTheDevice && std::string(name) == "text_shader";
        EXPECT_EQ(vs, refused ? nullptr : vsMark);
        EXPECT_EQ(ps, refused ? nullptr : psMark);
        const bool special = std::string(name) == "fifo_shader" || std::string(name) == "folder_shader";
        if (special) {
            const std::string out = Debug();
            EXPECT_NE(out.find(std::string("Shader/") + name), std::string::npos) << out;
            EXPECT_NE(out.find(", not a regular file"), std::string::npos) << out;
        }
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}
#endif

#if DEMO_SHADER_FORM == DEMO_SHADERS_ASSEMBLE
TEST_F(ShaderFilesTest, NoCompiledShaderFileIsWritten)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->ResetRenderDevice(), S_OK);
    for (const char* name : kExpect.vertexShaders)
        EXPECT_FALSE(FileExists(std::string("Shader/") + name + ".bin"));
    for (const char* name : kExpect.pixelShaders)
        EXPECT_FALSE(FileExists(std::string("Shader/") + name + ".bin"));
}
#endif

} // namespace
