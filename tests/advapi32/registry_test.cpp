/*
 * Drives the advapi32 registry calls end to end against a real text file in a temporary folder. A
 * fixture points the registry at a fresh path for each test and resets it before and after. Tests
 * make keys and values through handles, or plant a file by hand, then compare return codes, the
 * text on disk and what standard error received. ReloadRegistry comes between writing and reading
 * where the answer has to come from the file instead of memory. Forked children play the other
 * programs that share the file, and hand their verdict back as an exit status.
 */
#include <windows.h>

#include "special_files.h"
#include "testing/advapi32_testing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the bytes as they are on disk, so texts can be compared exactly. A file that
// cannot be opened gives an empty string, which then shows up as a failed comparison in the
// caller.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Truncates and rewrites the file in place; the stream closes on return, so the next reader finds
// all the bytes. It makes no folders and reports no failure, which is why tests that plant a file
// first create "sub" themselves.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

// Follows symbolic links, so a link whose target is gone counts as missing, as does a path that
// stat fails on for another reason.
bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Gives each test a folder and a registry path of its own. Neither the file nor its folder "sub"
// exists when a test starts: a test that plants a file makes the folder, the others rely on the
// first registry write to do so.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the six X in place, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/registry-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/sub/registry.txt";
        win32::testing::ResetRegistry();
        win32::testing::SetRegistryFile(file);
    }
    // The registry is reset first, then the folder goes with whatever the test left there: the
    // lock file, temporaries, files set aside. rm removes a symbolic link itself and does not
    // follow it.
    void TearDown() override
    {
        win32::testing::ResetRegistry();
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    // Opens the key if it exists and makes it otherwise; the caller closes the handle. EXPECT is
    // used because ASSERT returns without a value and cannot stand in a function that returns one,
    // so after a failure the test runs on with the handle it got.
    HKEY Create(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, sam, nullptr, &k, nullptr), ERROR_SUCCESS);
        return k;
    }

    // Runs fn in a child process and returns its exit status.
    template <class Fn>
    int InChild(Fn fn)
    {
        // Output still buffered at the fork is copied into the child, and would appear twice if
        // the child flushes it, as a failing check there can.
        fflush(nullptr);
        // The child leaves through _exit, which runs no destructors or exit handlers. Returning
        // instead would let it carry on with the remaining tests and run TearDown, deleting the
        // folder the parent is still using.
        const pid_t pid = fork();
        if (pid == 0)
            _exit(fn());
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal gives 128 plus the signal number, for example 139 for SIGSEGV
        // (11), so a crash cannot pass for the 0 that means success. An exit status holds only the
        // low eight bits of what fn returned.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The files set aside beside the registry file, by name.
    std::vector<std::string> KeptAside() const
    {
        std::vector<std::string> found;
        const std::string folder = dir + "/sub", prefix = "registry.txt.corrupt-";
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            // compare limits the range to the length of the name, so a shorter one such as
            // "registry.txt" is merely unequal and needs no length check first.
            if (name.compare(0, prefix.size(), prefix) == 0)
                found.push_back(folder + "/" + name);
        }
        // A directory is listed in no particular order; sorting makes the result repeatable.
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string dir, file;
};

// One row of the round-trip table. The data is a std::string because it can hold zero bytes, and
// its size() is the exact byte count handed to the registry.
struct StoredValue {
    const char* name;
    DWORD type;
    std::string bytes;
};

// A text value with its terminator, as the registry stores REG_SZ.
template <size_t N>
std::string Sz(const char (&text)[N])
{
    // N counts the literal's closing zero, so Sz("x") is two bytes, 'x' and 0. Building the string
    // from the pointer alone would stop at the first zero and lose it.
    return std::string(text, N);
}

// The rows are chosen to be hard on a text format: quotes, backslashes, line ends, bytes above
// 0x7F, text without a terminator, a dword of two bytes, empty data, and the default value under
// the empty name. Literals with zeros inside carry an explicit length, or they would be cut at the
// first one: "one\0two\0\0" is 3+1+3+1+1 = 9 bytes. Numbers are little-endian, so 0a 00 00 00 is
// 10.
std::vector<StoredValue> ValueTable()
{
    std::string all;
    // The counter is an int because an eight-bit one would wrap before 256 and the loop would not
    // end. The conversion to char keeps the bit pattern, also from 128 up.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    return {
        {"Text", REG_SZ, Sz("C:\\Demos\\Media")},
        {"Quotes and lines", REG_SZ, Sz("say \"hi\"\nnext line\r\n\ttab \\ end")},
        {"High bytes", REG_SZ, Sz("caf\xe9 \x80\xff")},
        {"Unterminated", REG_SZ, "no terminator"},
        {"Count", REG_DWORD, std::string("\x0a\x00\x00\x00", 4)},
        {"Max", REG_DWORD, std::string("\xff\xff\xff\xff", 4)},
        {"Short dword", REG_DWORD, std::string("\x01\x02", 2)},
        {"Guid", REG_BINARY, std::string("\x01\x23\x45\x67\x89\xab\xcd\xef\x00\x11\x22\x33\x44\x55\x66\x77", 16)},
        {"Every byte", REG_BINARY, all},
        {"Empty", REG_BINARY, ""},
        {"Multi", REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
        {"Quad", REG_QWORD, std::string("\x01\x00\x00\x00\x00\x00\x00\x80", 8)},
        {"", REG_SZ, Sz("default value")},
        {"name with \"quotes\" = and \\ and \xe9", REG_SZ, Sz("x")},
    };
}

// A failed ASSERT returns from this helper only, not from the test that called it. The caller goes
// on, and CheckTable then counts the rows that were not written.
void WriteTable(HKEY k)
{
    for (const StoredValue& v : ValueTable())
        ASSERT_EQ(RegSetValueExA(k, v.name, 0, v.type, (const BYTE*)v.bytes.data(), DWORD(v.bytes.size())),
                  ERROR_SUCCESS)
            << v.name;
}

// Compares every value of the table; returns the number of mismatches (for child processes too).
int CheckTable(HKEY k)
{
    // The count is returned as well as reported, because a failure added in a forked child does
    // not reach the parent's test result; only the exit status does.
    int bad = 0;
    for (const StoredValue& v : ValueTable()) {
        DWORD type = 0, size = 0;
        // The first call passes no buffer and asks for the size alone; the second reads into a
        // buffer of exactly that size. A wrong size therefore shows as a length mismatch in the
        // comparison with v.bytes.
        if (RegQueryValueExA(k, v.name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            ADD_FAILURE() << "missing " << v.name;
            ++bad;
            continue;
        }
        // Filled with a marker so that a call which reports success without writing the data does
        // not match by chance.
        std::string got(size, '?');
        if (RegQueryValueExA(k, v.name, nullptr, &type, (BYTE*)got.data(), &size) != ERROR_SUCCESS || type != v.type ||
            got != v.bytes) {
            ADD_FAILURE() << "value " << v.name << " did not round-trip";
            ++bad;
        }
    }
    return bad;
}

TEST_F(Registry, EveryValueTypeRoundTripsThroughTheFile)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Lighting Demos\\Test");
    WriteTable(k);
    ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);

    // The handle is closed and the registry reloaded before the check, so the values compared are
    // those parsed from the file and not those the writes left in memory.
    win32::testing::ReloadRegistry();
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lighting Demos\\Test", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(CheckTable(k), 0);
    RegCloseKey(k);

    // A process of its own reads the same values from the file.
    const int bad = InChild([] {
        // The fork copied the parent's memory, registry contents included. Without a reload of its
        // own the child could answer from that copy and the file would go untested.
        win32::testing::ReloadRegistry();
        HKEY key = nullptr;
        // Status 100 stands apart from a mismatch count, which is at most the 14 rows of the
        // table.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lighting Demos\\Test", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 100;
        return CheckTable(key);
    });
    EXPECT_EQ(bad, 0);
}

TEST_F(Registry, ChangesFromAnotherProcessAreSeen)
{
    HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Lighting Demos");
    const std::string path = "/demos";
    ASSERT_EQ(RegSetValueExA(k, "Demos Path", 0, REG_SZ, (const BYTE*)path.c_str(), DWORD(path.size() + 1)),
              ERROR_SUCCESS);
    // The parent keeps its handle open and does not reload after this, so its next query has to
    // notice by itself that the file has changed. The child's status is the result of its write, 0
    // being ERROR_SUCCESS.
    ASSERT_EQ(InChild([] {
                  HKEY key = nullptr;
                  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Lighting Demos", 0, KEY_WRITE, &key))
                      return 1;
                  const char other[] = "/elsewhere";
                  return (int)RegSetValueExA(key, "Demos Path", 0, REG_SZ, (const BYTE*)other, sizeof other);
              }),
              0);
    char buf[64] = {};
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueExA(k, "Demos Path", nullptr, &type, (BYTE*)buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "/elsewhere");
    RegCloseKey(k);
}

TEST_F(Registry, ConcurrentWritersFromSeveralProcessesLoseNothing)
{
    // The key is made before the forks, so the children only have to open it and the test is about
    // their values alone.
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Shared");
    RegCloseKey(k);
    constexpr int kProcs = 4, kValues = 20;
    std::vector<pid_t> pids;
    fflush(nullptr);
    for (int p = 0; p < kProcs; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            HKEY key = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_ALL_ACCESS, &key))
                _exit(1);
            for (int i = 0; i < kValues; ++i) {
                // Each child writes names of its own, so none of the 80 values may replace
                // another. A writer that saved the file from contents read before another's change
                // would drop that change, and the check below would miss a name.
                const std::string name = "p" + std::to_string(p) + "v" + std::to_string(i);
                // The number encodes its writer and index: p2v7 holds 2007. A value that landed
                // under the wrong name is thus told from one that is missing.
                const DWORD d = DWORD(p * 1000 + i);
                if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, (const BYTE*)&d, 4))
                    _exit(2);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    // All writers have to be finished before the check reads, or values still on their way would
    // count as lost. The status check also catches a child whose open (1) or write (2) failed.
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, &k), ERROR_SUCCESS);
    for (int p = 0; p < kProcs; ++p)
        for (int i = 0; i < kValues; ++i) {
            const std::string name = "p" + std::to_string(p) + "v" + std::to_string(i);
            DWORD d = 0, size = 4, type = 0;
            ASSERT_EQ(RegQueryValueExA(k, name.c_str(), nullptr, &type, (BYTE*)&d, &size), ERROR_SUCCESS) << name;
            EXPECT_EQ(d, DWORD(p * 1000 + i));
        }
    RegCloseKey(k);
}

TEST_F(Registry, QuerySizesShortBuffersAndMissingValues)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Q");
    const char text[] = "twelve chars"; // 13 bytes with the terminator
    ASSERT_EQ(RegSetValueExA(k, "T", 0, REG_SZ, (const BYTE*)text, sizeof text), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "T", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 13u);

    char buf[16];
    std::memset(buf, 'z', sizeof buf);
    // One byte short of the 13 needed. The call has to fail with ERROR_MORE_DATA and still give
    // the type and the full size, so that a caller can allocate and ask again; the marker bytes
    // show that no partial text was copied.
    size = 12;
    type = 0;
    EXPECT_EQ(RegQueryValueExA(k, "T", nullptr, &type, (BYTE*)buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(buf[0], 'z') << "a short buffer is left alone";

    // Exactly the needed size is enough, terminator included. The type pointer may be left out.
    size = 13;
    EXPECT_EQ(RegQueryValueExA(k, "T", nullptr, nullptr, (BYTE*)buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, text);

    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(k, "T", nullptr, &type, (BYTE*)buf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(k, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND)
        << "no default value yet";

    // Starts as a value that is not null, so the check after the failed open proves that the call
    // itself cleared the handle.
    HKEY none = (HKEY)1;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nowhere", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Q", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND)
        << "the two roots are separate";
    RegCloseKey(k);
}

TEST_F(Registry, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Lighting Demos");
    DWORD one = 1, two = 2;
    ASSERT_EQ(RegSetValueExA(k, "Window Width", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
    // The same value under another spelling: the data changes to 2 while the stored name stays
    // "Window Width". The file text is searched for both below.
    ASSERT_EQ(RegSetValueExA(k, "WINDOW width", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_SUCCESS);
    RegCloseKey(k);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\lighting DEMOS", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD d = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "window WIDTH", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
    EXPECT_EQ(d, 2u);
    RegCloseKey(k);

    // The third spelling of the path has to find the key made above and not add a second one
    // beside it, which the disposition tells apart.
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\LIGHTING demos", 0, nullptr, 0, KEY_READ, nullptr, &k,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(k);

    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Lighting Demos]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Window Width\"=dword:00000002"), std::string::npos) << text;
    // find is case-sensitive, so "Window Width" does not match here; only a second entry, or a
    // name replaced by the later spelling, would.
    EXPECT_EQ(text.find("WINDOW"), std::string::npos) << text;
}

TEST_F(Registry, CreateDeleteCloseAndAccess)
{
    DWORD disposition = 0;
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    HKEY b = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A\\B", 0, KEY_READ, &b), ERROR_SUCCESS);
    HKEY c2 = nullptr;
    EXPECT_EQ(RegOpenKeyExA(b, "C", 0, KEY_READ, &c2), ERROR_SUCCESS) << "relative to an open key";
    EXPECT_EQ(RegCloseKey(c2), ERROR_SUCCESS);
    HKEY same = nullptr;
    // A null subkey opens the key itself again under a handle of its own. Closing that one leaves
    // b open, and b is used further down.
    EXPECT_EQ(RegOpenKeyExA(b, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
    EXPECT_NE(same, b);
    EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);

    DWORD d = 7;
    // Rights belong to the handle and not to the key: b was opened with KEY_READ, so writing
    // through it fails although k, with full access, writes to the same tree.
    EXPECT_EQ(RegSetValueExA(b, "v", 0, REG_DWORD, (const BYTE*)&d, 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(b, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &c2, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(b, "C", 0, nullptr, 0, KEY_READ, nullptr, &c2, nullptr), ERROR_SUCCESS)
        << "opening an existing key needs no create right";
    RegCloseKey(c2);

    ASSERT_EQ(RegSetValueExA(k, "v", 0, REG_DWORD, (const BYTE*)&d, 4), ERROR_SUCCESS);
    // Deleting ignores case too, so "V" removes "v" and the second delete finds nothing.
    EXPECT_EQ(RegDeleteValueA(k, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(k, "v"), ERROR_FILE_NOT_FOUND);
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, (BYTE*)&d, &size), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
    // A closed handle is refused by every later call made on it here, a second close included.
    EXPECT_EQ(RegCloseKey(b), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(b, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // Closing a predefined root succeeds. HKEY_CLASSES_ROOT is not among the roots that can be
    // written here and counts as an invalid handle, as null does.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(HKEY_CLASSES_ROOT, "v", 0, REG_DWORD, (const BYTE*)&d, 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, MalformedSubkeyPaths)
{
    // An empty component at the start or in the middle makes a path invalid, while one trailing
    // backslash is accepted. A lone backslash counts as a leading one.
    struct Case {
        const char* path;
        LONG result;
    } cases[] = {
        {"\\Software", ERROR_BAD_PATHNAME},
        {"Software\\\\X", ERROR_BAD_PATHNAME},
        {"\\", ERROR_BAD_PATHNAME},
        {"Software\\", ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, c.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  c.result)
            << c.path;
        if (k)
            RegCloseKey(k);
    }
    // One character more than the 255 that Windows allows in a key name.
    const std::string longName(256, 'n');
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_INVALID_PARAMETER);
}

// Keys nest at most 512 levels below a root (deeper ones the file could not hold), also when the
// levels come from a key handle and a subkey path together.
TEST_F(Registry, KeysNestAtMost512Levels)
{
    // 256 components: one "k" and 255 times "\k". Created below the root and then again below that
    // key, they reach 256 + 256 = 512 levels, exactly the limit, so the single further level "one"
    // is the first to be refused.
    std::string half = "k";
    for (int i = 1; i < 256; ++i)
        half += "\\k";
    HKEY top = Create(HKEY_CURRENT_USER, half.c_str());
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(top, half.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    HKEY deeper = nullptr;
    EXPECT_EQ(RegCreateKeyExA(k, "one", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(deeper, nullptr);
    RegCloseKey(k);
    RegCloseKey(top);
    // What was made survives a new reading of the file.
    win32::testing::ReloadRegistry();
    // The same depth reached by one path from the root, 511 + 1 + 511 = 1023 characters long, so
    // the limit is on levels and a path of this length still has to open.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (half + "\\" + half).c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

// Files with lines that do not parse: each such line is reported once with its number, the rest
// of the file is read, and the file is left on disk as it is until a change is made.
TEST_F(Registry, LinesThatDoNotParseAreReportedAndTheRestIsRead)
{
    // Each text has one bad line, counted from 1. Where the key line itself is good, Software
    // opens but has no "v"; where it is bad, the key is not there at all.
    struct Case {
        const char* text;
        int badLine;
        bool keyRead; // the key Software is read from the lines that parse
    } cases[] = {
        {"garbage without structure\n", 1, false},
        {"\"v\"=dword:00000001\n", 1, false}, // value before any key
        {"[HKEY_CURRENT_USER\\Software]\n\"v\"=dword:xyz\n", 2, true},
        {"[HKEY_CURRENT_USER\\Software]\n\"v\"=hex:0,1\n", 2, true},
        {"[HKEY_CURRENT_USER\\Software]\n\"v=sz:\"open\n", 2, true},
        {"[HKEY_CURRENT_USER\\Software]\n\"v\"=sz:\"bad \\q escape\"\n", 2, true},
        {"[HKEY_NOWHERE\\Software]\n", 1, false},
        {"[HKEY_CURRENT_USER\\\\Software]\n", 1, false},
        {"[HKEY_CURRENT_USER\\Software\n", 1, false},
        {"[HKEY_CURRENT_USER\\Software]\n\"v\"=dword:00000001 trailing\n", 2, true},
        {"[HKEY_CURRENT_USER\\Software]\n\"v\"=hex(zz):00\n", 2, true},
        {"[HKEY_CURRENT_USER\\Soft%zzware]\n", 1, false},
    };
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(file, c.text);
        // The file was replaced behind the registry's back; the reload makes it read the new text
        // and report afresh for this case.
        win32::testing::ReloadRegistry();
        ::testing::internal::CaptureStderr();
        // The second round repeats the calls on the same file, which must not add a second report.
        for (int i = 0; i < 2; ++i) {
            HKEY k = nullptr;
            EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k),
                      c.keyRead ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
            if (k) {
                DWORD size = 0;
                EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
                RegCloseKey(k);
            }
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string report = file + " does not parse at line " + std::to_string(c.badLine) + ":";
        EXPECT_NE(err.find(report), std::string::npos) << err;
        // The first and last occurrence being the same means there is exactly one; the check
        // before has ruled out none.
        EXPECT_EQ(err.find("does not parse"), err.rfind("does not parse")) << "reported once: " << err;
        EXPECT_EQ(ReadFile(file), c.text) << "reading leaves the file alone";
    }

    // The next change the caller makes keeps the file aside, then writes what it read and the change.
    ::testing::internal::CaptureStderr();
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Fresh");
    const std::string err = ::testing::internal::GetCapturedStderr();
    RegCloseKey(k);
    const std::vector<std::string> kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    // The file on disk is still that of the last case. Since one file in all was set aside,
    // reading the eleven cases before it made no copies.
    EXPECT_EQ(ReadFile(kept[0]), cases[sizeof cases / sizeof cases[0] - 1].text);
    EXPECT_NE(err.find("is kept as " + kept[0]), std::string::npos) << err;
    win32::testing::ReloadRegistry();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Fresh", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the new file parses";
    RegCloseKey(k);
}

// Five values and one line of garbage among them: the five are read; a change keeps the file
// aside and writes all six.
TEST_F(Registry, OneBadLineHidesNoValue)
{
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    const std::string original = "[HKEY_CURRENT_USER\\Software\\Lighting Demos]\n"
                                 "\"One\"=dword:00000001\n"
                                 "\"Two\"=sz:\"two\"\n"
                                 "%%% garbage %%%\n"
                                 "\"Three\"=hex:03,03,03\n"
                                 "\"Four\"=dword:00000004\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Lighting Demos]\n"
                                 "\"Demos Path\"=sz:\"/demos\"\n";
    WriteFile(file, original);
    // Looks up all six names under both roots and counts the hits. Each name is stored under one
    // root at most, so the sum is 5 before the change and 6 after it, and a value moved to the
    // wrong root is not noticed here.
    auto count = [] {
        int found = 0;
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            HKEY k = nullptr;
            if (RegOpenKeyExA(root, "Software\\Lighting Demos", 0, KEY_READ, &k) != ERROR_SUCCESS)
                continue;
            for (const char* name : {"One", "Two", "Three", "Four", "Demos Path", "Six"}) {
                DWORD size = 0;
                if (RegQueryValueExA(k, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS)
                    ++found;
            }
            RegCloseKey(k);
        }
        return found;
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(count(), 5);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(file + " does not parse at line 4: neither a key line nor a value line"), std::string::npos)
        << err;

    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lighting Demos", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    const DWORD six = 6;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(RegSetValueExA(k, "Six", 0, REG_DWORD, (const BYTE*)&six, 4), ERROR_SUCCESS);
    err = ::testing::internal::GetCapturedStderr();
    RegCloseKey(k);
    win32::testing::ReloadRegistry();
    EXPECT_EQ(count(), 6);
    // The bad line is not carried into the new file; it survives only in the copy set aside.
    EXPECT_EQ(ReadFile(file).find("garbage"), std::string::npos);
    const std::vector<std::string> kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0]), original);
    EXPECT_NE(err.find("is kept as " + kept[0]), std::string::npos) << err;
}

// Every file set aside keeps a name of its own: a second and a third damaged file, in the same
// second, are kept beside the first.
TEST_F(Registry, NothingSetAsideIsOverwritten)
{
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        // The number goes into both the value and the garbage line, so the three texts differ and
        // an overwritten copy would be missed below.
        texts.push_back("[HKEY_CURRENT_USER\\Software]\n\"v\"=dword:0000000" + std::to_string(i) + "\ndamage " +
                        std::to_string(i) + "\n");
        WriteFile(file, texts.back());
        win32::testing::ReloadRegistry();
        ::testing::internal::CaptureStderr();
        HKEY k = Create(HKEY_CURRENT_USER, ("Software\\Change" + std::to_string(i)).c_str());
        ::testing::internal::GetCapturedStderr();
        RegCloseKey(k);
    }
    std::vector<std::string> kept;
    for (const std::string& path : KeptAside())
        kept.push_back(ReadFile(path));
    // Compared by contents, since the names of the copies are not fixed. The texts were built in
    // ascending order, so sorting what was read gives the same sequence.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, texts);
}

// A registry file that may not be written (no write permission, as after chmod 444) is left as it
// is: the change fails with ERROR_ACCESS_DENIED and is not kept in memory either.
TEST_F(Registry, AReadOnlyFileIsNotReplaced)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Lighting Demos");
    const DWORD one = 1, two = 2;
    ASSERT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string text = ReadFile(file);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(k, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(file + " is read-only"), std::string::npos) << err;

    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The inode is compared because a new file renamed into place could have the same text and
    // mode and still not be the original.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadFile(file), text);
    DWORD d = 0, size = 4;
    // Read through the handle that was just refused: it has to give the old 1, not the 2 that
    // never reached the disk.
    ASSERT_EQ(RegQueryValueExA(k, "Value", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
    EXPECT_EQ(d, one);

    // Writable again, it takes changes and keeps its permissions.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    EXPECT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_SUCCESS);
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The mask drops the file type bits and leaves the permissions. A replaced file has to take
    // 0640 over from the old one instead of getting a default mode.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    RegCloseKey(k);
}

// A registry file that is a symbolic link stays one: the file it names is updated (through a
// temporary file beside it), relative links from the link's own folder.
TEST_F(Registry, ASymbolicLinkIsFollowed)
{
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir + "/real").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir + "/real/deeper").c_str(), 0700), 0);
    // A relative link counts from the folder that holds it: "../real/registry.txt" in sub leads to
    // real/registry.txt. In the second case file leads to hop.txt, whose own "deeper/registry.txt"
    // counts from real and not from sub.
    struct Case {
        std::string link;   // what the link holds
        std::string target; // the file it names
    } cases[] = {
        {"../real/registry.txt", dir + "/real/registry.txt"},
        {dir + "/real/hop.txt", dir + "/real/deeper/registry.txt"}, // a link to a link
    };
    ASSERT_EQ(::symlink("deeper/registry.txt", (dir + "/real/hop.txt").c_str()), 0);
    // Runs on across both cases, 1 and 2 and then 3 and 4, so text left by an earlier write cannot
    // satisfy a later check.
    DWORD value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ::unlink(file.c_str());
        ASSERT_EQ(::symlink(c.link.c_str(), file.c_str()), 0);
        win32::testing::ReloadRegistry();
        for (int i = 0; i < 2; ++i) { // the file is made, then replaced
            ++value;
            HKEY k = Create(HKEY_CURRENT_USER, "Software\\Linked");
            ASSERT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&value, 4), ERROR_SUCCESS);
            RegCloseKey(k);
            struct stat st;
            // lstat looks at the link itself; stat would follow it and report a regular file even
            // when the link is intact.
            ASSERT_EQ(::lstat(file.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
            char buf[64];
            std::snprintf(buf, sizeof buf, "\"Value\"=dword:%08x", unsigned(value));
            EXPECT_NE(ReadFile(c.target).find(buf), std::string::npos) << ReadFile(c.target);
        }
        win32::testing::ReloadRegistry();
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Linked", 0, KEY_READ, &k), ERROR_SUCCESS);
        DWORD d = 0, size = 4;
        ASSERT_EQ(RegQueryValueExA(k, "Value", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
        EXPECT_EQ(d, value);
        RegCloseKey(k);
    }
    // Nothing but the link was written beside it.
    std::vector<std::string> names;
    // The lock file and the temporaries would show up here if they were made beside the link and
    // not beside the file it names.
    for (const auto& e : std::filesystem::directory_iterator(dir + "/sub"))
        names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"registry.txt"});
}

// A writer gives up on a lock that another process keeps (here a process that holds it and does
// nothing) after the lock wait, with ERROR_LOCK_VIOLATION and a line on standard error; reading is
// not held up meanwhile.
TEST_F(Registry, AWriterWaitsForAHeldLockOnlySoLong)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Locked");
    const DWORD one = 1, two = 2;
    ASSERT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
    // The child sends one byte once it holds the lock, and the parent blocks on the read until
    // then. Without this the parent could write before the lock is taken, and the write would
    // succeed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    fflush(nullptr);
    const pid_t holder = fork();
    if (holder == 0) {
        // Opened without O_CREAT, so the lock file has to exist already; the writes above made it.
        // The flock lasts until the process ends, as the child never closes the descriptor.
        const int fd = ::open((file + ".lock").c_str(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            _exit(1);
        (void)!::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    const special_files::HangGuard guard;
    win32::testing::SetRegistryLockWait(300);
    // Makes the next query go to the file while the lock is held, which shows that reading does
    // not wait for it.
    win32::testing::ReloadRegistry();
    DWORD d = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "Value", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
    EXPECT_EQ(d, one);
    ::testing::internal::CaptureStderr();
    // A steady clock is not moved by changes to the system time. Only the lower bound is checked,
    // as a busy machine may take longer than the 300 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_LOCK_VIOLATION);
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_NE(err.find("another process has held " + file + ".lock for 300 ms"), std::string::npos) << err;
    size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "Value", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
    EXPECT_EQ(d, one) << "the change that was not written is not kept";

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The holder's death released its lock, and waitpid made sure that it was gone, so the same
    // write now succeeds.
    EXPECT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_SUCCESS);
    RegCloseKey(k);
}

// Temporary files left by writers that were killed half-way are removed at a process's first write;
// those of a process that still runs, and other files, stay. The folder is scanned once.
TEST_F(Registry, TemporariesOfWritersThatAreGoneAreRemoved)
{
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    fflush(nullptr);
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    // The child has to be reaped, not just finished: until then its number still belongs to a
    // zombie and a check for the process would find it.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const pid_t running = fork();
    if (running == 0) {
        for (;;)
            ::pause();
    }
    const std::string stale = file + ".tmp" + std::to_string(gone);
    const std::string live = file + ".tmp" + std::to_string(running);
    // Three files that look nearly alike and must stay: a temporary whose process still runs, one
    // whose suffix is not a process number, and one that belongs to another file though its
    // process is gone.
    const std::string others[] = {live, file + ".tmpnotapid", dir + "/sub/other.txt.tmp" + std::to_string(gone)};
    WriteFile(stale, std::string(1 << 20, 'x'));
    for (const std::string& path : others)
        WriteFile(path, "keep");

    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Temporaries");
    EXPECT_FALSE(FileExists(stale));
    for (const std::string& path : others)
        EXPECT_TRUE(FileExists(path)) << path;
    // Left after the first write, it waits for the next process.
    WriteFile(stale, "stale");
    const DWORD d = 1;
    EXPECT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&d, 4), ERROR_SUCCESS);
    EXPECT_TRUE(FileExists(stale));
    // After the reload the next write counts as a first one again, so the folder is scanned once
    // more and the stale file goes.
    win32::testing::ReloadRegistry();
    EXPECT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&d, 4), ERROR_SUCCESS);
    EXPECT_FALSE(FileExists(stale));
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    RegCloseKey(k);
}

// A FIFO in place of the registry file is not read (nobody would ever write it) nor replaced, and
// standard error says so once, however many calls find it.
TEST_F(Registry, AFifoInPlaceOfTheFileIsRefused)
{
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_TRUE(special_files::Make(special_files::Fifo, file));
    const special_files::HangGuard guard;
    ::testing::internal::CaptureStderr();
    HKEY k = nullptr;
    // Opening a key treats the unreadable file as holding none. Creating one fails instead with
    // ERROR_CANTREAD, since saving would mean replacing something that was never read.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_CANTREAD);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_CANTREAD);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string line = "registry: cannot read " + file + ": it is a FIFO, not a regular file\n";
    // The whole captured text is compared, so four calls on two roots may produce this one line
    // and nothing else.
    EXPECT_EQ(err, line);
    struct stat st;
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Registry, OversizedFileIsTreatedAsCorrupt)
{
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    {
        // The inner scope closes the stream, so everything is on disk before the registry opens
        // the file.
        std::ofstream f(file, std::ios::binary);
        f << "[HKEY_CURRENT_USER\\Software]\n";
        // Each line is 2 + 1048576 + 1 bytes, and 65 of them come to a little over 65 MiB. They
        // are comments and the key line is valid, so Software would be found if the file were
        // parsed; its absence shows that the size alone had it refused.
        const std::string line = "# " + std::string(1 << 20, 'x') + "\n";
        for (int i = 0; i < 65; ++i)
            f << line;
    }
    ::testing::internal::CaptureStderr();
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("larger than"), std::string::npos) << err;
}

TEST_F(Registry, AnInterruptedWriteLeavesTheOldContents)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Lighting Demos");
    const DWORD oldValue = 1;
    ASSERT_EQ(RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&oldValue, 4), ERROR_SUCCESS);
    const std::string before = ReadFile(file);

    // The process dies half-way through writing the new contents.
    const int status = InChild([&] {
        // Set in the child only, as the fork gave it its own copy of the registry's state. Status
        // 42 proves that the write got as far as the interruption; 0 would mean it ran through
        // without meeting it.
        win32::testing::SetRegistryWriteInterruption([] { _exit(42); });
        const DWORD newValue = 2;
        RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&newValue, 4);
        return 0;
    });
    ASSERT_EQ(status, 42);
    EXPECT_EQ(ReadFile(file), before);

    win32::testing::ReloadRegistry();
    DWORD d = 0, size = 4;
    ASSERT_EQ(RegQueryValueExA(k, "Value", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
    EXPECT_EQ(d, oldValue);

    // A completed write in a process that is stopped right after it keeps the new contents.
    ASSERT_EQ(InChild([&] {
                  // A third value, different from the old 1 and the interrupted 2, so the check
                  // below can only be met by this write.
                  const DWORD newValue = 3;
                  RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&newValue, 4);
                  _exit(0);
                  return 0;
              }),
              0);
    size = 4;
    // No reload comes before this: the parent's open handle has to pick up what the child wrote.
    // As the child ended without any cleanup, the data must have been in the file when
    // RegSetValueExA returned.
    ASSERT_EQ(RegQueryValueExA(k, "Value", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
    EXPECT_EQ(d, 3u);
    RegCloseKey(k);
}

TEST_F(Registry, WithoutAFileTheLayerSettingIsUsed)
{
    win32::testing::SetRegistryFile("");
    // A variable that is set and not empty is used word for word as the path; otherwise a default
    // path is expected, of which only the ending is fixed. The test asks for the path alone and
    // opens no key, so the file it names is not touched.
    const char* env = std::getenv("PLATFORM_REGISTRY_FILE");
    if (env && *env)
        EXPECT_EQ(win32::testing::RegistryFile(), env);
    else
        EXPECT_NE(win32::testing::RegistryFile().find("/lighting-demos/registry.txt"), std::string::npos);
}

} // namespace
