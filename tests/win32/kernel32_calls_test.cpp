// kernel32 and winmm calls that the programs do not make, each against its documented behaviour:
// timer periods, thread and process identity, the environment, the current directory, file
// deletion, strings, the code page and debugging.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

TEST(Kernel32Calls, TimerPeriodsAcceptOneMillisecondAndRefuseZero)
{
    struct Case {
        UINT period;
        MMRESULT result;
    } cases[] = {{1, TIMERR_NOERROR}, {10, TIMERR_NOERROR}, {0, TIMERR_NOCANDO}};
    for (const Case& c : cases) {
        EXPECT_EQ(timeBeginPeriod(c.period), c.result) << c.period;
        EXPECT_EQ(timeEndPeriod(c.period), c.result) << c.period;
    }
}

TEST(Kernel32Calls, ThreadAndProcessIdentity)
{
    const DWORD id = GetCurrentThreadId();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetCurrentThreadId(), id);
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, id);
    // The current process is the pseudo-handle -1.
    EXPECT_EQ(GetCurrentProcess(), (HANDLE)(LONG_PTR)-1);
    EXPECT_NE(GetCommandLineA(), nullptr);
}

TEST(Kernel32Calls, EnvironmentVariableSizes)
{
    ASSERT_EQ(setenv("SAMPLE_VARIABLE", "value", 1), 0);
    struct Case {
        const char* name;
        DWORD size;
        DWORD result; // characters copied without the terminator, or the size needed with it
        const char* text;
        DWORD error;
    } cases[] = {
        {"SAMPLE_VARIABLE", 64, 5, "value", 0}, {"SAMPLE_VARIABLE", 6, 5, "value", 0},
        {"SAMPLE_VARIABLE", 5, 6, "", 0}, // too small: the size needed
        {"SAMPLE_VARIABLE", 0, 6, "", 0},       {"NO_SUCH_SAMPLE_VARIABLE", 64, 0, "", ERROR_ENVVAR_NOT_FOUND},
    };
    for (const Case& c : cases) {
        char buf[64] = "";
        SetLastError(0);
        EXPECT_EQ(GetEnvironmentVariableA(c.name, buf, c.size), c.result) << c.name << " " << c.size;
        EXPECT_STREQ(buf, c.text) << c.name << " " << c.size;
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.size;
    }
    unsetenv("SAMPLE_VARIABLE");
}

TEST(Kernel32Calls, CurrentDirectoryAndDeleteFile)
{
    char original[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof original, original), 0u);
    const std::string dir = ::testing::TempDir() + "kernel32_calls_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));

    // The path comes back with the platform's separators; a short buffer gets the size needed,
    // terminator included.
    char buf[4096];
    const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    ASSERT_EQ(n, strlen(buf));
    std::string expected = dir;
    for (char& c : expected)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(std::string(buf), expected);
    EXPECT_EQ(GetCurrentDirectoryA(3, buf), n + 1);
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), n + 1);

    std::ofstream("doomed.txt") << "x";
    ASSERT_NE(GetFileAttributesA("doomed.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(DeleteFileA("doomed.txt"));
    EXPECT_EQ(GetFileAttributesA("doomed.txt"), INVALID_FILE_ATTRIBUTES);
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA("doomed.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    EXPECT_FALSE(SetCurrentDirectoryA("no_such_directory"));
    ASSERT_TRUE(SetCurrentDirectoryA(original));
    rmdir(dir.c_str());
}

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Kernel32Calls, StringCallsOfBothWidths)
{
    // Negative, zero or positive as the first string is less, equal or greater; case counts.
    struct Compare {
        const char *a, *b;
        int sign;
    } compares[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1},
                    {"abc", "ab", 1},  {"", "", 0},        {"abc", "ABC", 1}};
    for (const Compare& c : compares)
        EXPECT_EQ(Sign(lstrcmpA(c.a, c.b)), c.sign) << c.a << " " << c.b;

    const WCHAR hello[] = {'h', 'e', 'l', 'l', 'o', 0};
    EXPECT_EQ(lstrlenW(hello), 5);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    WCHAR copy[8];
    EXPECT_EQ(lstrcpyW(copy, hello), copy);
    EXPECT_EQ(lstrlenW(copy), 5);
    EXPECT_EQ(copy[4], 'o');
    // At most iMaxLength characters, the terminator included: the copy is cut and terminated.
    struct Bounded {
        int max;
        int length;
    } bounded[] = {{8, 5}, {6, 5}, {5, 4}, {1, 0}};
    for (const Bounded& b : bounded) {
        WCHAR out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
        EXPECT_EQ(lstrcpynW(out, hello, b.max), out) << b.max;
        EXPECT_EQ(lstrlenW(out), b.length) << b.max;
        EXPECT_EQ(std::memcmp(out, hello, sizeof(WCHAR) * b.length), 0) << b.max;
    }
    // One byte per character: Windows-1252.
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(Kernel32Calls, DebuggingCallsWithoutADebugger)
{
    EXPECT_FALSE(IsDebuggerPresent());
    // Without a debugger the break is reported on the error output and the program goes on.
    ::testing::internal::CaptureStderr();
    DebugBreak();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "DebugBreak\n");
}

} // namespace
