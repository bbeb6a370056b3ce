// Runs the minimal program over the shell for a number of frames, as a user would start it: its
// exit code, the shell's two lines on its debugger output, and the last frame.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::string& b, size_t at)
{
    return uint32_t((unsigned char)b[at]) | uint32_t((unsigned char)b[at + 1]) << 8 |
           uint32_t((unsigned char)b[at + 2]) << 16 | uint32_t((unsigned char)b[at + 3]) << 24;
}

struct ProgramRun {
    int exitCode = -1;
    std::string output;
    std::string screenshot;
};

// Starts the program with no display, so the layer runs headless by itself and echoes the
// debugger output to standard error.
ProgramRun RunProgram(int frames)
{
    std::string base = ::testing::TempDir() + "shell_app_" + std::to_string(getpid());
    ProgramRun r;
    std::string err = base + ".txt", bmp = base + ".bmp";
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u PLATFORM_HEADLESS PLATFORM_EXIT_AFTER_FRAMES=" + std::to_string(frames) +
        " PLATFORM_SCREENSHOT='" + bmp + "' '" SHELL_APP_PATH "' 2>'" + err + "'";
    int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = ReadFile(err);
    r.screenshot = ReadFile(bmp);
    std::remove(err.c_str());
    std::remove(bmp.c_str());
    return r;
}

TEST(MinimalProgram, RunsForItsFramesAndShowsTheShellsLines)
{
    ProgramRun r = RunProgram(40);
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // The statistics line and the device line, once per statistics update.
    std::istringstream lines(r.output);
    std::vector<std::string> stats, devices;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" fps (") != std::string::npos)
            stats.push_back(line);
        else if (line.rfind("HAL", 0) == 0 || line.rfind("REF", 0) == 0)
            devices.push_back(line);
    }
    ASSERT_FALSE(stats.empty()) << r.output;
    // The first line has a rate near 0; the back buffer is the client area; the depth buffer is D16.
    EXPECT_EQ(stats[0].rfind("0.00 fps (640x", 0), 0u) << stats[0];
    EXPECT_NE(stats[0].find("x32) (D16)"), std::string::npos) << stats[0];
    ASSERT_EQ(devices.size(), stats.size());
    EXPECT_EQ(devices[0].rfind("HAL (pure hw vp): ", 0), 0u) << devices[0];
    EXPECT_GT(devices[0].size(), std::string("HAL (pure hw vp): ").size());

    // The last frame is the program's clear colour all over.
    ASSERT_GE(r.screenshot.size(), 54u);
    ASSERT_EQ(r.screenshot.substr(0, 2), "BM");
    uint32_t offset = Le32(r.screenshot, 10), width = Le32(r.screenshot, 18);
    int32_t height = (int32_t)Le32(r.screenshot, 22);
    EXPECT_EQ(width, 640u);
    EXPECT_GT(std::abs(height), 480);
    size_t stride = (width * 3 + 3) & ~3u;
    ASSERT_GE(r.screenshot.size(), offset + stride * (size_t)std::abs(height));
    for (size_t y : {size_t(0), size_t(std::abs(height) / 2), size_t(std::abs(height) - 1)}) {
        for (size_t x : {size_t(0), size_t(width / 2), size_t(width - 1)}) {
            const char* p = &r.screenshot[offset + y * stride + x * 3];
            EXPECT_EQ((unsigned char)p[0], 0xAA) << x << "," << y;
            EXPECT_EQ((unsigned char)p[1], 0x66) << x << "," << y;
            EXPECT_EQ((unsigned char)p[2], 0x33) << x << "," << y;
        }
    }
}

} // namespace
