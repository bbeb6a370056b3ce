// The seven executables run headless for a few frames in a private working folder: exit code,
// debugger output, compiled-shader files and the last frame's screenshot.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <d3dx9.h>
#include <gtest/gtest.h>

#include "bmp24.h"
#include "workdir.h"

extern char** environ;

namespace {

using demotest::FileExists;
using demotest::ReadFile;

struct RunResult {
    int exitCode = -1;
    std::string output; // standard error: debugger output and recorded message boxes
};

// How a run finds itself without a display: told so (PLATFORM_HEADLESS=1), or with no display to
// open. Either way the debugger output goes to standard error, as message boxes do.
enum Headless { Told, NoDisplay };

// Runs build/demos/<name> in the current folder, headless, for a number of frames.
RunResult RunProgram(const std::string& name, int frames, const std::string& screenshot, Headless how = NoDisplay)
{
    const std::string exe = std::string(DEMOS_BIN_DIR) + "/" + name;
    const std::string errFile = "stderr-" + name + ".txt";
    std::vector<std::string> env = {"PLATFORM_EXIT_AFTER_FRAMES=" + std::to_string(frames),
                                    "PLATFORM_SCREENSHOT=" + screenshot};
    if (how == Told)
        env.push_back("PLATFORM_HEADLESS=1");
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (s.rfind("PLATFORM_HEADLESS=", 0) != 0 && s.rfind("PLATFORM_EXIT_AFTER_FRAMES=", 0) != 0 &&
            s.rfind("PLATFORM_SCREENSHOT=", 0) != 0 && s.rfind("DISPLAY=", 0) != 0 &&
            s.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(s);
    }
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exeCopy = exe;
    char* argv[] = {exeCopy.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::vector<unsigned char> err;
    ReadFile(errFile, err);
    r.output.assign(err.begin(), err.end());
    return r;
}

// No line of a refused call, the device's or D3DX's, in a run's output.
bool RefusesNothing(const std::string& output)
{
    return output.find("Direct3D9: ") == std::string::npos && output.find("D3DX: ") == std::string::npos;
}

int CountIn(const Bmp24& s, int x0, int y0, int x1, int y1, bool (*pred)(uint32_t))
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += pred(s.At(x, y));
    return n;
}

bool Yellow(uint32_t p) { return ((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) < 90; }
bool White(uint32_t p) { return ((p >> 16) & 255) > 220 && ((p >> 8) & 255) > 220 && (p & 255) > 220; }

// The frame shows the sphere lit in the middle on the clear colour, two yellow lines and the white
// help in the top-left area.
void CheckShot(const std::string& path, uint32_t clear)
{
    Bmp24 s;
    ASSERT_TRUE(ReadBmp24(path, s)) << path;
    EXPECT_EQ(s.width, 800);
    EXPECT_GE(s.height, 600) << "the client area allows for the menu bar";
    EXPECT_EQ(s.At(s.width - 4, s.height - 4), clear);
    EXPECT_EQ(s.At(4, s.height - 4), clear);
    const uint32_t centre = s.At(s.width / 2, s.height / 2);
    EXPECT_NE(centre, clear);
    EXPECT_GT(((centre >> 16) & 255) + ((centre >> 8) & 255) + (centre & 255), 120u) << "lit";
    int sphere = 0;
    for (int y = s.height / 2 - 200; y < s.height / 2 + 200; y += 10)
        for (int x = s.width / 2 - 200; x < s.width / 2 + 200; x += 10)
            sphere += s.At(x, y) != clear;
    EXPECT_GT(sphere, 1500) << "the sphere fills the middle";
    EXPECT_GT(CountIn(s, 0, 0, 400, 40, Yellow), 150) << "statistics lines";
    EXPECT_GT(CountIn(s, 0, 40, 250, 100, White), 100) << "help text";
}

std::vector<unsigned char> Assembled(const std::string& source)
{
    ID3DXBuffer* code = nullptr;
    std::vector<unsigned char> bytes;
    if (SUCCEEDED(D3DXAssembleShaderFromFileA(source.c_str(), NULL, NULL, D3DXSHADER_DEBUG, &code, NULL))) {
        const unsigned char* p = (const unsigned char*)code->GetBufferPointer();
        bytes.assign(p, p + code->GetBufferSize());
        code->Release();
    }
    return bytes;
}

struct Program {
    const char* name;
    uint32_t clear;
    std::vector<const char*> files; // compiled-shader files written, base names
};
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

const Program kPrograms[] = {
    {"dulmex9", 0x101010, {"09_v_SpecDot3Pix", "09_v_SpecDot314", "06_p_diff", "09_p_SpecDot3", "09_p_SpecDot314"}},
    {"dulmex8", 0x101010, {"08_v_TableSpecDot3", "06_p_diff", "08_p_TableSpec", "08_p_TableSpecps14"}},
    {"dulmex7", 0x101010, {"07_v_SpecDot3Pix", "06_p_diff", "07_p_SpecDot3", "07_p_SpecDot314"}},
    {"dulmex62", 0x000000, {"06_v_diffDot3Pix", "06_p_diff", "06_p_diffDot3", "06_p_diffDot314"}},
    {"dulmex62s", 0x0000FF, {}},
    {"dulmex61", 0x000080, {"06_diffDot3Pix"}},
};

class EndToEnd : public ::testing::TestWithParam<Program> {
protected:
    demotest::WorkDir dir;
};

TEST_P(EndToEnd, RunsHeadlessWritesItsFilesAndItsFrame)
{
    const Program& p = GetParam();
    const RunResult r = RunProgram(p.name, 6, "shot.bmp", Told);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // A normal run writes nothing: no debugger output (no refused call), no message box.
    EXPECT_EQ(r.output, "");
    CheckShot("shot.bmp", p.clear);

    size_t bins = 0;
    for (const auto& e : std::filesystem::directory_iterator("Shader"))
        bins += e.path().extension() == ".bin";
    EXPECT_EQ(bins, p.files.size());
    for (const char* name : p.files) {
        SCOPED_TRACE(name);
        const std::string base = std::string("Shader/") + name;
        std::vector<unsigned char> file;
        ASSERT_TRUE(ReadFile(base + ".bin", file));
        EXPECT_EQ(file, Assembled(FileExists(base + ".vsh") ? base + ".vsh" : base + ".psh"));
    }

    // A second run, without a display, shows its debugger output: no shader failed. It replaces
    // the files; none grows.
    std::vector<unsigned char> before, after;
    if (!p.files.empty()) {
        ASSERT_TRUE(ReadFile(std::string("Shader/") + p.files[0] + ".bin", before));
    }
    const RunResult again = RunProgram(p.name, 2, "shot2.bmp");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.output.find("Failed"), std::string::npos) << again.output;
    EXPECT_TRUE(RefusesNothing(again.output)) << again.output;
    CheckShot("shot2.bmp", p.clear);
    if (!p.files.empty()) {
        ASSERT_TRUE(ReadFile(std::string("Shader/") + p.files[0] + ".bin", after));
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EndToEnd, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// The Release configuration of Dulmex62 runs from the files that its Debug configuration wrote,
// with no shader source left, and draws the same sphere.
TEST(EndToEndDulmex62, ReleaseRunsFromTheDebugRunsFiles)
{
    demotest::WorkDir dir;
    ASSERT_EQ(RunProgram("dulmex62", 4, "debug.bmp").exitCode, 0);
    for (const auto& e : std::filesystem::directory_iterator("Shader"))
        if (e.path().extension() != ".bin")
            std::filesystem::remove(e.path());
    const RunResult r = RunProgram("dulmex62-release", 4, "release.bmp");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
    EXPECT_TRUE(RefusesNothing(r.output)) << r.output;
    CheckShot("release.bmp", 0x000000);
    Bmp24 debug, release;
    ASSERT_TRUE(ReadBmp24("debug.bmp", debug));
    ASSERT_TRUE(ReadBmp24("release.bmp", release));
    ASSERT_EQ(debug.px.size(), release.px.size());
    int differing = 0;
    for (int y = 110; y < debug.height; ++y) // below the text, whose frame rate differs
        for (int x = 0; x < debug.width; ++x)
            differing += debug.At(x, y) != release.At(x, y);
    EXPECT_EQ(differing, 0);
}

TEST(EndToEndDulmex62, ReleaseWithoutTheFilesReportsEachAndRuns)
{
    demotest::WorkDir dir;
    const RunResult r = RunProgram("dulmex62-release", 3, "release.bmp");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    size_t vs = 0, ps = 0;
    for (size_t at = r.output.find("Read VertexShader Error.. "); at != std::string::npos;
         at = r.output.find("Read VertexShader Error.. ", at + 1))
        ++vs;
    for (size_t at = r.output.find("Read PixelShader Error.. "); at != std::string::npos;
         at = r.output.find("Read PixelShader Error.. ", at + 1))
        ++ps;
    EXPECT_EQ(vs, 1u) << r.output;
    EXPECT_EQ(ps, 3u) << r.output;
}

// Missing media: the resource step fails on both devices; the shell says so and the program ends
// with 0 without entering its loop.
TEST(EndToEndFailures, MissingMediaEndsWithTheExitMessage)
{
    demotest::WorkDir dir;
    ASSERT_TRUE(demotest::RemoveFile("media/earthbump.bmp"));
    const RunResult r = RunProgram("dulmex9", 5, "none.bmp");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Switching to the reference rasterizer"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("This sample will now exit."), std::string::npos) << r.output;
    EXPECT_FALSE(FileExists("none.bmp")) << "nothing was presented";
}

// Dulmex61 cannot go on without its shader: the same end.
TEST(EndToEndFailures, Dulmex61WithoutItsShaderSourceEnds)
{
    demotest::WorkDir dir;
    ASSERT_TRUE(demotest::RemoveFile("Shader/06_diffDot3Pix.vsh"));
    const RunResult r = RunProgram("dulmex61", 5, "none.bmp");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Failed to assemble the vertex shader, errors:"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("This sample will now exit."), std::string::npos) << r.output;
}

// The whole framework is linked into every executable, the pieces no program calls included: one
// symbol of each of its files that the programs do not reach.
TEST(Executables, HoldTheWholeFramework)
{
    const char* const symbols[] = {
        "DebugTrace(char const*, ...)",
        "LocateMediaFile(",
        "ShowReadme(",
        "ReadRegGuid(",
        "GuidToString(",
        "AnsiToWide(",
        "CGrowArray::",
        "CArcBallRotation::",
        "CFirstPersonCamera::",
        "CModelViewerCamera::",
        "CTextureFont::DrawWorldText(",
        "MakeDeviceCursor(",
    };
    for (const char* name :
         {"dulmex9", "dulmex8", "dulmex7", "dulmex62", "dulmex62-release", "dulmex62s", "dulmex61"}) {
        SCOPED_TRACE(name);
        const std::string cmd = std::string("nm -C --defined-only '") + DEMOS_BIN_DIR + "/" + name + "' 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string table;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
            table.append(buf, n);
        const int status = pclose(p);
        if (table.empty() && status != 0)
            GTEST_SKIP() << "nm is not available";
        for (const char* symbol : symbols)
            EXPECT_NE(table.find(symbol), std::string::npos) << symbol;
    }
}

} // namespace
