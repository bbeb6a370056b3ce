#include <windows.h>

#include "testing/advapi32_testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/registry-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/sub/registry.txt";
        win32::testing::ResetRegistry();
        win32::testing::SetRegistryFile(file);
    }
    void TearDown() override
    {
        win32::testing::ResetRegistry();
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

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
        fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) _exit(fn());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string dir, file;
};

struct StoredValue {
    const char* name;
    DWORD type;
    std::string bytes;
};

// A text value with its terminator, as the registry stores REG_SZ.
template <size_t N>
std::string Sz(const char (&text)[N])
{
    return std::string(text, N);
}

std::vector<StoredValue> ValueTable()
{
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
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
    int bad = 0;
    for (const StoredValue& v : ValueTable()) {
        DWORD type = 0, size = 0;
        if (RegQueryValueExA(k, v.name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            ADD_FAILURE() << "missing " << v.name;
            ++bad;
            continue;
        }
        std::string got(size, '?');
        if (RegQueryValueExA(k, v.name, nullptr, &type, (BYTE*)got.data(), &size) != ERROR_SUCCESS ||
            type != v.type || got != v.bytes) {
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

    win32::testing::ReloadRegistry();
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lighting Demos\\Test", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(CheckTable(k), 0);
    RegCloseKey(k);

    // A process of its own reads the same values from the file.
    const int bad = InChild([] {
        win32::testing::ReloadRegistry();
        HKEY key = nullptr;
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
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Shared");
    RegCloseKey(k);
    constexpr int kProcs = 4, kValues = 20;
    std::vector<pid_t> pids;
    fflush(nullptr);
    for (int p = 0; p < kProcs; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            HKEY key = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_ALL_ACCESS, &key)) _exit(1);
            for (int i = 0; i < kValues; ++i) {
                const std::string name = "p" + std::to_string(p) + "v" + std::to_string(i);
                const DWORD d = DWORD(p * 1000 + i);
                if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, (const BYTE*)&d, 4)) _exit(2);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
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
    const char text[] = "twelve chars";   // 13 bytes with the terminator
    ASSERT_EQ(RegSetValueExA(k, "T", 0, REG_SZ, (const BYTE*)text, sizeof text), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "T", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 13u);

    char buf[16];
    std::memset(buf, 'z', sizeof buf);
    size = 12;
    type = 0;
    EXPECT_EQ(RegQueryValueExA(k, "T", nullptr, &type, (BYTE*)buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(buf[0], 'z') << "a short buffer is left alone";

    size = 13;
    EXPECT_EQ(RegQueryValueExA(k, "T", nullptr, nullptr, (BYTE*)buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, text);

    EXPECT_EQ(RegQueryValueExA(k, "T", nullptr, &type, (BYTE*)buf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(k, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND)
        << "no default value yet";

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
    ASSERT_EQ(RegSetValueExA(k, "WINDOW width", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_SUCCESS);
    RegCloseKey(k);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\lighting DEMOS", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD d = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "window WIDTH", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
    EXPECT_EQ(d, 2u);
    RegCloseKey(k);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\LIGHTING demos", 0, nullptr, 0, KEY_READ, nullptr, &k,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(k);

    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Lighting Demos]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Window Width\"=dword:00000002"), std::string::npos) << text;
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
    EXPECT_EQ(RegOpenKeyExA(b, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
    EXPECT_NE(same, b);
    EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);

    DWORD d = 7;
    EXPECT_EQ(RegSetValueExA(b, "v", 0, REG_DWORD, (const BYTE*)&d, 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(b, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &c2, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(b, "C", 0, nullptr, 0, KEY_READ, nullptr, &c2, nullptr), ERROR_SUCCESS)
        << "opening an existing key needs no create right";
    RegCloseKey(c2);

    ASSERT_EQ(RegSetValueExA(k, "v", 0, REG_DWORD, (const BYTE*)&d, 4), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(k, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(k, "v"), ERROR_FILE_NOT_FOUND);
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, (BYTE*)&d, &size), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(b), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(b, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(HKEY_CLASSES_ROOT, "v", 0, REG_DWORD, (const BYTE*)&d, 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, MalformedSubkeyPaths)
{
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
        if (k) RegCloseKey(k);
    }
    const std::string longName(256, 'n');
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_INVALID_PARAMETER);
}

// Keys nest at most 512 levels below a root (deeper ones the file could not hold), also when the
// levels come from a key handle and a subkey path together.
TEST_F(Registry, KeysNestAtMost512Levels)
{
    std::string half = "k";
    for (int i = 1; i < 256; ++i) half += "\\k";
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
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (half + "\\" + half).c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

// Files that do not parse: each is reported, read as empty and left on disk until a change is made.
TEST_F(Registry, CorruptFilesAreReportedReadAsEmptyAndKept)
{
    const char* const files[] = {
        "garbage without structure\n",
        "\"v\"=dword:00000001\n",                                  // value before any key
        "[HKEY_CURRENT_USER\\Software]\n\"v\"=dword:xyz\n",        // bad number
        "[HKEY_CURRENT_USER\\Software]\n\"v\"=hex:0,1\n",          // bad hex byte
        "[HKEY_CURRENT_USER\\Software]\n\"v=sz:\"open\n",           // unterminated name
        "[HKEY_CURRENT_USER\\Software]\n\"v\"=sz:\"bad \\q escape\"\n",
        "[HKEY_NOWHERE\\Software]\n",
        "[HKEY_CURRENT_USER\\\\Software]\n",
        "[HKEY_CURRENT_USER\\Software\n",
        "[HKEY_CURRENT_USER\\Software]\n\"v\"=dword:00000001 trailing\n",
        "[HKEY_CURRENT_USER\\Software]\n\"v\"=hex(zz):00\n",
        "[HKEY_CURRENT_USER\\Soft%zzware]\n",
    };
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    for (const char* text : files) {
        SCOPED_TRACE(text);
        WriteFile(file, text);
        win32::testing::ReloadRegistry();
        ::testing::internal::CaptureStderr();
        HKEY k = (HKEY)1;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("does not parse"), std::string::npos) << err;
        EXPECT_EQ(err.find("does not parse"), err.rfind("does not parse")) << "reported once";
        EXPECT_EQ(ReadFile(file), text) << "reading leaves the file alone";
    }

    // The next change the caller makes writes a new file and keeps the unreadable one aside.
    ::testing::internal::CaptureStderr();
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Fresh");
    ::testing::internal::GetCapturedStderr();
    RegCloseKey(k);
    ASSERT_TRUE(FileExists(file + ".corrupt"));
    EXPECT_EQ(ReadFile(file + ".corrupt"), files[sizeof files / sizeof files[0] - 1]);
    win32::testing::ReloadRegistry();
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Fresh", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(Registry, OversizedFileIsTreatedAsCorrupt)
{
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
    {
        std::ofstream f(file, std::ios::binary);
        f << "[HKEY_CURRENT_USER\\Software]\n";
        const std::string line = "# " + std::string(1 << 20, 'x') + "\n";
        for (int i = 0; i < 65; ++i) f << line;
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
                  const DWORD newValue = 3;
                  RegSetValueExA(k, "Value", 0, REG_DWORD, (const BYTE*)&newValue, 4);
                  _exit(0);
                  return 0;
              }),
              0);
    size = 4;
    ASSERT_EQ(RegQueryValueExA(k, "Value", nullptr, nullptr, (BYTE*)&d, &size), ERROR_SUCCESS);
    EXPECT_EQ(d, 3u);
    RegCloseKey(k);
}

TEST_F(Registry, WithoutAFileTheLayerSettingIsUsed)
{
    win32::testing::SetRegistryFile("");
    const char* env = std::getenv("PLATFORM_REGISTRY_FILE");
    if (env && *env)
        EXPECT_EQ(win32::testing::RegistryFile(), env);
    else
        EXPECT_NE(win32::testing::RegistryFile().find("/lighting-demos/registry.txt"), std::string::npos);
}

}  // namespace
