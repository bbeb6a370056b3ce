/*
 * Exercises ShellExecuteA on documents in two ways: with recording on, the tests read back what
 * would have been opened, and with an opener program set, the call has to start that program. Each
 * test gets its own temporary folder from the fixture, which also resets the opener on both sides
 * of the test because its settings persist between calls. A test therefore picks its mode first,
 * then creates files, makes the call and checks the result code.
 */
#include <windows.h>
#include <shellapi.h>

#include "testing/shell32_testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kShow = 5; // SW_SHOW

// The HINSTANCE that ShellExecuteA returns is really a number: above 32 means success, lower
// values are codes such as SE_ERR_FNF (2).
INT_PTR Code(HINSTANCE h) { return (INT_PTR)h; }

bool Exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The temporary stream closes at the end of the statement, so the file is complete on return.
void Touch(const std::string& p) { std::ofstream(p) << "readme\n"; }

// The opener runs as a separate process, so its output may come after ShellExecuteA returns. This
// polls for path + ".done" up to 500 times at 10 ms, about 5 seconds, then reads whatever is
// there; a missing file gives an empty string, which fails the caller's comparison.
std::string WaitForFile(const std::string& path)
{
    for (int i = 0; i < 500 && !Exists(path + ".done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string Backslashed(std::string s)
{
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

class DocumentOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/shell-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        win32::testing::ResetDocumentOpener();
    }
    void TearDown() override
    {
        win32::testing::ResetDocumentOpener();
        // Only dir enters this command, so odd file names inside the folder need no quoting.
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string dir;
};

// Three spellings of one document: backslashes with an owner window, a null verb, which is
// recorded as an empty string, and an upper-case verb with a relative name.
TEST_F(DocumentOpener, RecordsTheDocumentItWouldOpen)
{
    win32::testing::RecordDocumentOpens(true);
    Touch(dir + "/readme.htm");
    HWND owner = (HWND)(uintptr_t)0x1234;

    EXPECT_GT(Code(ShellExecuteA(owner, "open", Backslashed(dir + "/readme.htm").c_str(), nullptr, nullptr, kShow)),
              32);
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, (dir + "/readme.htm").c_str(), nullptr, nullptr, kShow)), 32);
    EXPECT_GT(Code(ShellExecuteA(nullptr, "OPEN", "readme.htm", nullptr, dir.c_str(), kShow)), 32);

    const auto opened = win32::testing::OpenedDocuments();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].owner, owner);
    EXPECT_EQ(opened[0].verb, "open");
    EXPECT_EQ(opened[0].file, dir + "/readme.htm");
    EXPECT_EQ(opened[0].show, kShow);
    EXPECT_EQ(opened[1].verb, "");
    EXPECT_EQ(opened[2].file, dir + "/readme.htm") << "a relative name is found in the given folder";
    EXPECT_EQ(opened[2].directory, dir);
}

TEST_F(DocumentOpener, DocumentedErrorValues)
{
    win32::testing::RecordDocumentOpens(true);
    Touch(dir + "/readme.txt");
    struct Case {
        const char* name;
        const char* verb;
        std::string file;
        std::string folder;
        INT_PTR result;
    } cases[] = {
        {"missing file", "open", dir + "/nothing.txt", "", SE_ERR_FNF},
        {"missing folder", "open", dir + "/no/such/readme.txt", "", SE_ERR_PNF},
        {"missing working folder", "open", dir + "/readme.txt", dir + "/gone", SE_ERR_PNF},
        {"empty name", "open", "", "", SE_ERR_FNF},
        {"verb without an opener", "print", dir + "/readme.txt", "", SE_ERR_NOASSOC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file.c_str(), nullptr,
                                     c.folder.empty() ? nullptr : c.folder.c_str(), kShow)),
                  c.result)
            << c.name;
    // A null name stays out of the table because a std::string cannot be built from a null
    // pointer.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, kShow)), SE_ERR_FNF);
    // Recording was on throughout, so an empty list shows that failed calls leave no entry.
    EXPECT_TRUE(win32::testing::OpenedDocuments().empty());
}

// The opener is a real program that records its arguments: a path full of shell syntax reaches it
// as exactly one argument and runs nothing.
TEST_F(DocumentOpener, OpensExactlyThePathWithoutAShell)
{
    const std::string record = dir + "/args";
    const std::string opener = dir + "/opener";
    {
        // The inner scope closes the stream, so the whole script is written before it is run.
        std::ofstream f(opener);
        // The script makes the .done file last, so its presence tells WaitForFile that the record
        // is complete.
        f << "#!/bin/sh\n"
             "printf '%s\\n' \"$#\" > '"
          << record << "'\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" << record << "'; done\n"
          << "pwd >> '" << record << "'\n"
          << ": > '" << record << ".done'\n";
    }
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    win32::testing::SetDocumentOpener(opener);

    const std::string name = "a b;touch PWNED1 $(touch PWNED2) `touch PWNED3` 'q\" & | > x * ?.txt";
    const std::string doc = dir + "/" + name;
    Touch(doc);
    ASSERT_GT(Code(ShellExecuteA(nullptr, "open", doc.c_str(), "--ignored", dir.c_str(), kShow)), 32);

    const std::string got = WaitForFile(record);
    // The leading 1 is the argument count: a path split at its spaces would raise it, and so would
    // passing on "--ignored". The last line shows that the opener ran in the given folder.
    EXPECT_EQ(got, "1\n[" + doc + "]\n" + dir + "\n");
    for (const char* p : {"PWNED1", "PWNED2", "PWNED3"}) {
        // A command run from the name could leave its file in the opener's folder or in the test's
        // own, so both are checked.
        EXPECT_FALSE(Exists(dir + "/" + p)) << p;
        EXPECT_FALSE(Exists(p)) << p;
    }
}

TEST_F(DocumentOpener, AMissingOpenerIsAnError)
{
    Touch(dir + "/readme.txt");
    const std::string doc = dir + "/readme.txt";
    win32::testing::SetDocumentOpener(dir + "/no-such-opener");
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", doc.c_str(), nullptr, nullptr, kShow)), SE_ERR_NOASSOC);
    win32::testing::SetDocumentOpener("no-such-opener-in-path");
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", doc.c_str(), nullptr, nullptr, kShow)), SE_ERR_NOASSOC);

    const std::string notExecutable = dir + "/plain";
    Touch(notExecutable);
    // This file exists but Touch gives it no execute permission, so the failure comes from running
    // it, not from finding it.
    win32::testing::SetDocumentOpener(notExecutable);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", doc.c_str(), nullptr, nullptr, kShow)), SE_ERR_NOASSOC);
}

} // namespace

namespace {

// The way programs reach the opener: the module is loaded by name at the moment of opening.
TEST_F(DocumentOpener, ReachedThroughLoadLibraryAndGetProcAddress)
{
    win32::testing::RecordDocumentOpens(true);
    Touch(dir + "/readme.txt");
    HMODULE shell = LoadLibraryA("shell32.dll");
    ASSERT_NE(shell, nullptr);
    // Going through void (*)() is the usual way to convert between function pointer types without
    // a compiler warning about mismatched signatures.
    auto open =
        reinterpret_cast<PFN_ShellExecuteA>(reinterpret_cast<void (*)()>(GetProcAddress(shell, "ShellExecuteA")));
    ASSERT_NE(open, nullptr);
    EXPECT_GT(Code(open(nullptr, "open", (dir + "/readme.txt").c_str(), nullptr, nullptr, SW_SHOW)), 32);
    // The record is read after the module is released, so it has to outlast this handle.
    EXPECT_TRUE(FreeLibrary(shell));
    ASSERT_EQ(win32::testing::OpenedDocuments().size(), 1u);
    EXPECT_EQ(win32::testing::OpenedDocuments()[0].file, dir + "/readme.txt");
}

} // namespace
