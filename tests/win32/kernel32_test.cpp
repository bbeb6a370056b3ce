/*
 * Exercises the clocks, MulDiv, module lookups, paths, file reads, strings, memory and last error
 * of the kernel32 layer on a POSIX host. The path tests share a fixture that builds a fresh folder
 * for each test, with a five-byte file and an empty subfolder, and their expected lengths and
 * refusals rest on those contents. Paths go in with either separator and are expected back with
 * backslashes. The last error or errno is often cleared before a call whose error code counts, so
 * that a leftover value can't pass for a new one.
 */
#include <windows.h>
#include <io.h>
#include <mbstring.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "special_files.h"
#include "testing/win32_testing.h"
#include "win32/kernel32/paths.h"

namespace {

TEST(Kernel32Clock, FrequencyAndMonotonicCounter)
{
    LARGE_INTEGER freq{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_GE(freq.QuadPart, 1000000) << "a high-resolution counter ticks at least at 1 MHz";
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    LONGLONG previous = a.QuadPart;
    for (int i = 0; i < 10000; ++i) {
        QueryPerformanceCounter(&b);
        // Two reads may fall into the same tick, so equal values are allowed and only a step back
        // fails. The assertion ends the test at the first one.
        ASSERT_GE(b.QuadPart, previous);
        previous = b.QuadPart;
    }
    // A null pointer gets FALSE back and not a crash.
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

// Both clocks are read around one sleep of 20 ms. The lower bounds leave a millisecond of slack
// for rounding, and the wide upper bound allows for a busy machine.
TEST(Kernel32Clock, SleepAdvancesBothClocks)
{
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&a);
    const DWORD t0 = timeGetTime();
    Sleep(20);
    QueryPerformanceCounter(&b);
    const DWORD t1 = timeGetTime();
    const double seconds = double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
    EXPECT_GE(seconds, 0.019);
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // reads.
    EXPECT_GE(t1 - t0, 19u);
    EXPECT_LT(t1 - t0, 2000u);
}

struct MulDivCase {
    // The expected value is number * numerator / denominator, rounded to the nearest integer with
    // halves away from zero, or -1 for a zero divisor or a result that does not fit.
    int number, numerator, denominator, expected;
};

TEST(Kernel32MulDiv, RoundingAndOverflowTable)
{
    // The product needs more than 32 bits: 1000000 * 1000000 is 10^12, yet divided by 1000 it is
    // 10^9 and fits. A result of -1 is ambiguous, as -1 * 1 / 2 also gives it. The lowest int is
    // written as -0x7FFFFFFF - 1 because its magnitude alone does not fit an int.
    const MulDivCase cases[] = {
        {12, 96, 72, 16}, // "Arial" 12 at 96 dpi
        {9, 96, 72, 12},  // "Arial" 9 at 96 dpi
        {1, 1, 2, 1},     // 0.5 rounds away from zero
        {-1, 1, 2, -1},   // -0.5 rounds away from zero
        {1, -1, 2, -1},
        {-1, -1, 2, 1},
        {1, 1, 3, 0}, // 0.333 rounds to 0
        {2, 1, 3, 1}, // 0.667 rounds to 1
        {-2, 1, 3, -1},
        {5, 1, 2, 3},   // 2.5 -> 3
        {-5, 1, 2, -3}, // -2.5 -> -3
        {7, 1, -2, -4}, // -3.5 -> -4
        {1, 1, 0, -1},  // zero divisor
        {0, 0, 0, -1},
        {0x7FFFFFFF, 2, 1, -1}, // overflow
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
        {-0x7FFFFFFF - 1, 1, 1, -0x7FFFFFFF - 1},
        {-0x7FFFFFFF - 1, -1, 1, -1}, // 2^31 does not fit
        {1000000, 1000000, 1000, 1000000000},
    };
    for (const MulDivCase& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << "MulDiv(" << c.number << ", " << c.numerator << ", " << c.denominator << ")";
}

TEST(Kernel32Module, ProcessHandleAndFileName)
{
    HMODULE self = GetModuleHandleA(NULL);
    ASSERT_NE(self, nullptr);
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    // When the path fits, the result counts the characters without the terminator.
    EXPECT_EQ(n, (DWORD)std::strlen(path));
    // An absolute host path has no drive letter, so its Windows form starts with a backslash.
    EXPECT_EQ(path[0], '\\');
    EXPECT_EQ(std::strchr(path, '/'), nullptr) << path;
    // The name of the test executable has to contain this text, so renaming the build target
    // breaks the check.
    EXPECT_NE(std::strstr(path, "test_win32"), nullptr) << path;
    EXPECT_EQ(GetModuleFileNameA(self, path, MAX_PATH), n);
}

TEST(Kernel32Module, FileNameCutWhenBufferIsShort)
{
    char full[MAX_PATH];
    const DWORD n = GetModuleFileNameA(NULL, full, MAX_PATH);
    // With six characters or more, the path and its terminator can't fit the six-byte buffer
    // below.
    ASSERT_GT(n, 5u);
    char small[6];
    // The filler makes the zero checked at small[5] proof that the call wrote a terminator.
    std::memset(small, 'x', sizeof small);
    SetLastError(0);
    // A cut path returns the full buffer size, 6, though only 5 characters were copied. A caller
    // detects the cut by a result equal to the size.
    EXPECT_EQ(GetModuleFileNameA(NULL, small, sizeof small), (DWORD)sizeof small);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small[5], 0) << "cut to the size including the terminator";
    EXPECT_EQ(std::string(small), std::string(full, 5));
    EXPECT_EQ(GetModuleFileNameA(NULL, small, 0), 0u);
}

// A module handle is counted: the two loads give the same handle and allow two frees, and the
// third is refused.
TEST(Kernel32Module, LoadLibraryTable)
{
    HMODULE winmm = LoadLibraryA("WINMM.DLL");
    ASSERT_NE(winmm, nullptr);
    EXPECT_EQ(LoadLibraryA("winmm"), winmm) << "the extension is optional";
    using TimeProc = DWORD (*)();
    FARPROC proc = GetProcAddress(winmm, "timeGetTime");
    ASSERT_NE(proc, nullptr);
    // The pointer is first turned into the plain void (*)() type and then into its real signature.
    // The call is valid only while TimeProc matches timeGetTime.
    const DWORD t = reinterpret_cast<TimeProc>(reinterpret_cast<void (*)()>(proc))();
    EXPECT_LE(t - timeGetTime(), 5u);

    SetLastError(0);
    EXPECT_EQ(GetProcAddress(winmm, "NoSuchProcedure"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    // MAKEINTRESOURCEA(1) is a small number in place of a name pointer. Lookup by ordinal finds
    // nothing here, and the number must not be read as a string.
    EXPECT_EQ(GetProcAddress(winmm, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_TRUE(FreeLibrary(winmm));
    EXPECT_TRUE(FreeLibrary(winmm));
    EXPECT_FALSE(FreeLibrary(winmm)) << "freed more often than loaded";

    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("nosuchmodule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "timeGetTime"), nullptr);
}

class Kernel32Paths : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/k32pathsXXXXXX";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::FILE* f = std::fopen((dir + "/file.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("hello", f);
        std::fclose(f);
        ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    }
    void TearDown() override
    {
        // rmdir removes only empty folders, so the contents go first. A test that adds an entry of
        // its own has to delete it, or the folder stays behind.
        unlink((dir + "/file.txt").c_str());
        rmdir((dir + "/sub").c_str());
        rmdir(dir.c_str());
    }
    // Gives the backslash form of a host path, used both as input and as the expected output.
    std::string Win(const std::string& host)
    {
        std::string s = host;
        for (char& c : s)
            if (c == '/')
                c = '\\';
        return s;
    }
    std::string dir;
};

TEST_F(Kernel32Paths, FileAttributesWithBothSeparators)
{
    // The third spelling mixes both separators in one path, as happens when a program appends a
    // Windows-style name to a host folder.
    for (const std::string& name : {dir + "/file.txt", Win(dir + "/file.txt"), dir + "\\file.txt"}) {
        const DWORD a = GetFileAttributesA(name.c_str());
        ASSERT_NE(a, INVALID_FILE_ATTRIBUTES) << name;
        EXPECT_EQ(a & FILE_ATTRIBUTE_DIRECTORY, 0u) << name;
    }
    EXPECT_NE(GetFileAttributesA(Win(dir + "/sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // A trailing separator must not keep the folder from being found.
    EXPECT_NE(GetFileAttributesA((Win(dir) + "\\sub\\").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA((dir + "\\missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    // A missing last component gives "file not found" and a missing folder above it "path not
    // found". The host reports ENOENT for both, so the layer has to tell them apart.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA((dir + "\\nofolder\\missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Kernel32Paths, FullPathNameNormalisesAndCounts)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Relative names are resolved against the current directory. It belongs to the whole process,
    // so the end of the test sets it back.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    char buf[MAX_PATH];
    LPSTR filePart = nullptr;
    const std::string expected = Win(dir) + "\\sub\\file.txt";
    struct {
        // In the third input the dots drop out and ".." cancels x, leaving sub\file.txt. Neither x
        // nor that file exists in the fixture, so the path is worked out from its text alone.
        const char* in;
    } inputs[] = {{"sub/file.txt"}, {"sub\\file.txt"}, {".\\sub\\.\\x\\..\\file.txt"}, {"sub//file.txt"}};
    for (auto& in : inputs) {
        const DWORD n = GetFullPathNameA(in.in, MAX_PATH, buf, &filePart);
        EXPECT_EQ(std::string(buf), expected) << in.in;
        EXPECT_EQ(n, (DWORD)expected.size()) << in.in;
        ASSERT_NE(filePart, nullptr);
        // The file part points into the output buffer and is valid only as long as that buffer is
        // unchanged.
        EXPECT_STREQ(filePart, "file.txt");
    }
    // Absolute paths in either form.
    GetFullPathNameA((dir + "/sub/../file.txt").c_str(), MAX_PATH, buf, &filePart);
    EXPECT_EQ(std::string(buf), Win(dir) + "\\file.txt");
    // A too-small buffer reports the size needed with its terminator and leaves the buffer alone.
    char small[8] = "keep";
    // The two kinds of result differ by the terminator: the length without it on success, the size
    // needed with it when the buffer is short.
    EXPECT_EQ(GetFullPathNameA("sub/file.txt", sizeof small, small, nullptr), (DWORD)expected.size() + 1);
    EXPECT_STREQ(small, "keep");
    // A folder with a trailing separator keeps it and has no file part.
    GetFullPathNameA("sub\\", MAX_PATH, buf, &filePart);
    EXPECT_EQ(std::string(buf), Win(dir) + "\\sub\\");
    // The pointer still held the file part of an earlier call, so null shows that the call wrote
    // it.
    EXPECT_EQ(filePart, nullptr);
    EXPECT_EQ(GetFullPathNameA("", MAX_PATH, buf, nullptr), 0u);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(Kernel32Paths, LowLevelFileCallsAcceptBackslashes)
{
    const int fd = _open(Win(dir + "/file.txt").c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(_filelength(fd), 5);
    char buf[16] = {};
    // The buffer was zeroed and is larger than the five bytes read, which leaves it terminated for
    // the string comparison.
    EXPECT_EQ(_read(fd, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(_read(fd, buf, sizeof buf), 0);
    EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(_open(Win(dir + "/missing").c_str(), _O_RDONLY), -1);
    EXPECT_EQ(_filelength(-1), -1);
}

// Only regular files open: a FIFO or a directory in place of a file is refused at once (the open
// of a FIFO would wait for a writer), with EACCES and a debugger line naming it. Writing to one
// is refused the same way.
TEST_F(Kernel32Paths, LowLevelOpenRefusesWhatIsNotARegularFile)
{
    for (const special_files::Kind kind : {special_files::Fifo, special_files::Directory}) {
        SCOPED_TRACE(special_files::NameOf(kind));
        const std::string path = dir + "/special";
        ASSERT_TRUE(special_files::Make(kind, path));
        const special_files::HangGuard guard;
        for (const int flags : {_O_RDONLY | _O_BINARY, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY}) {
            // Cleared for each attempt, so the line found below belongs to this open and not to
            // the one before.
            win32::testing::ClearDebugOutput();
            errno = 0;
            EXPECT_EQ(_open(Win(path).c_str(), flags, _S_IREAD | _S_IWRITE), -1);
            EXPECT_EQ(errno, EACCES);
            const std::string out = win32::testing::DebugOutput();
            EXPECT_NE(
                out.find(Win(path) + ": not opened: it is a " + special_files::NameOf(kind) + ", not a regular file"),
                std::string::npos)
                << out;
        }
        // A FIFO is removed with unlink and a directory with rmdir. The next kind is made at the
        // same path, so a failed removal has to stop the test.
        ASSERT_EQ(kind == special_files::Fifo ? unlink(path.c_str()) : rmdir(path.c_str()), 0);
    }
}

// The layer's whole-file reader: the file up to a limit, and what stopped it otherwise. A file of
// /proc reports no size and is read to its end all the same.
TEST_F(Kernel32Paths, WholeFileReadsUpToTheLimit)
{
    using win32::FileRead;
    std::fclose(std::fopen((dir + "/empty.txt").c_str(), "w"));
    // The limit is inclusive: five bytes pass a limit of 5 and fail a limit of 4. The error column
    // is compared only for rows that fail to open.
    struct Case {
        const char* what;
        std::string path;
        size_t maxSize;
        FileRead result;
        int error;
    } cases[] = {
        {"the whole file", dir + "/file.txt", 5, FileRead::Ok, 0},
        {"one byte over", dir + "/file.txt", 4, FileRead::TooLarge, 0},
        {"empty", dir + "/empty.txt", 0, FileRead::Ok, 0},
        {"missing", dir + "/missing.txt", 5, FileRead::OpenFailed, ENOENT},
        {"a directory", dir + "/sub", 5, FileRead::OpenFailed, EACCES},
        {"no size given", "/proc/self/status", size_t(1) << 20, FileRead::Ok, 0},
        {"no size given, over", "/proc/self/status", 16, FileRead::TooLarge, 0},
    };
    for (const Case& c : cases) {
        // The old content shows that a failed read empties the string instead of leaving it as it
        // was.
        std::string data = "old", why;
        errno = 0;
        EXPECT_EQ(win32::ReadRegularFile(c.path, c.maxSize, data, why), c.result) << c.what;
        if (c.result == FileRead::OpenFailed) {
            EXPECT_EQ(errno, c.error) << c.what;
            EXPECT_FALSE(why.empty()) << c.what;
        }
        if (c.result != FileRead::Ok) {
            EXPECT_EQ(data, "") << c.what;
        }
    }
    std::string data, why;
    ASSERT_EQ(win32::ReadRegularFile(dir + "/file.txt", 5, data, why), FileRead::Ok);
    EXPECT_EQ(data, "hello");
    ASSERT_EQ(win32::ReadRegularFile("/proc/self/status", size_t(1) << 20, data, why), FileRead::Ok);
    // rfind with position 0 can match only at the start, which makes it a test of the prefix.
    EXPECT_EQ(data.rfind("Name:", 0), 0u) << data;
    // TearDown does not know this file, and its rmdir would fail with the file still in the
    // folder.
    unlink((dir + "/empty.txt").c_str());
}

TEST(Kernel32Strings, CopyCatLengthBounds)
{
    // Eight bytes hold seven characters and the terminator, so "abcdefghij" ends after the g. A
    // size of 1 leaves room for the terminator alone.
    char buf[8];
    EXPECT_EQ(lstrcpynA(buf, "abcdefghij", sizeof buf), buf);
    EXPECT_STREQ(buf, "abcdefg") << "cut to size - 1 and terminated";
    lstrcpynA(buf, "abc", 1);
    EXPECT_STREQ(buf, "");
    std::strcpy(buf, "zz");
    lstrcpynA(buf, "abc", 0);
    EXPECT_STREQ(buf, "zz") << "a zero size writes nothing";
    lstrcpyA(buf, "ab");
    lstrcatA(buf, "cd");
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(lstrlenA(buf), 4);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrcpyA(nullptr, "x"), nullptr);
    EXPECT_EQ(lstrcmpiA("Shell32.DLL", "shell32.dll"), 0);
}

TEST(Kernel32Strings, MultibyteCopiesCutAtLastBackslash)
{
    unsigned char path[] = "\\work\\dir\\prog.name.exe";
    unsigned char* cut = _mbsrchr(path, '\\');
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ((const char*)cut + 1, "prog.name.exe");
    EXPECT_EQ(_mbsrchr((const unsigned char*)"none", '\\'), nullptr);
    // High bytes are single characters in the ANSI code page.
    const unsigned char high[] = {0xE9, '\\', 0x81, 0};
    // In a double-byte code page such as 932, 0xE9 would be a lead byte and take the backslash as
    // its second half. Here the backslash is still found.
    EXPECT_EQ(_mbsrchr(high, '\\'), high + 1);
    EXPECT_EQ(_ismbblead(0x81), 0);
}

TEST(Kernel32Memory, GlobalAllocZeroesAndFrees)
{
    HGLOBAL h = GlobalAlloc(GPTR, 64);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 64u);
    const unsigned char* p = (const unsigned char*)GlobalLock(h);
    // GPTR asks for fixed, zeroed memory, for which the handle is the address itself and locking
    // gives it back unchanged.
    ASSERT_EQ(p, (const unsigned char*)h);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], 0);
    GlobalUnlock(h);
    // GlobalFree answers NULL on success; a failure would return the handle.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(Kernel32Errors, LastErrorIsPerThread)
{
    SetLastError(1234);
    DWORD other = 0;
    // The new thread starts with a last error of 0, not with 1234, and the 99 it sets must not
    // reach the first thread.
    std::thread t([&] {
        other = GetLastError();
        SetLastError(99);
    });
    t.join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
}

} // namespace
