// A temporary folder tree of the test's own, with the registry file, the executable's path and the
// current folder of the layer pointed into it; everything is put back at the end.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/advapi32_testing.h"
#include "testing/shell32_testing.h"
#include "testing/win32_testing.h"

class UtilTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/util-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = std::filesystem::canonical(pattern).string();
        savedFolder = std::filesystem::current_path();
        win32::testing::ResetRegistry();
        win32::testing::ResetDocumentOpener();
        win32::testing::SetRegistryFile(root + "/registry.txt");
    }

    void TearDown() override
    {
        std::filesystem::current_path(savedFolder);
        win32::testing::SetModuleFileName("");
        win32::testing::ResetRegistry();
        win32::testing::ResetDocumentOpener();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A host path below the tree ("a/b" -> "<root>/a/b") and its Windows form.
    std::string Host(const std::string& relative) const { return relative.empty() ? root : root + "/" + relative; }
    std::string Win(const std::string& relative) const { return win32::testing::WindowsPath(Host(relative)); }

    void MakeFolder(const std::string& relative) { std::filesystem::create_directories(Host(relative)); }
    void MakeFile(const std::string& relative)
    {
        const std::filesystem::path p = Host(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    void EnterFolder(const std::string& relative)
    {
        MakeFolder(relative);
        std::filesystem::current_path(Host(relative));
    }
    // The executable's path as GetModuleFileNameA will report it.
    void PlaceExecutable(const std::string& relative) { win32::testing::SetModuleFileName(Host(relative)); }

    // The demos tree's registry value under HKEY_LOCAL_MACHINE.
    static void SetDemosPath(const std::string& value)
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Lighting Demos", 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                                  &key, NULL),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "Demos Path", 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The same value stored as the given type and bytes, as another program may have left it (a
    // REG_SZ without its terminator, for instance).
    static void SetDemosPathRaw(DWORD type, const std::string& bytes)
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Lighting Demos", 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                                  &key, NULL),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "Demos Path", 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size()),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Fills the stack below the caller with non-zero bytes, so that a callee's local buffer read
    // beyond what was written into it shows the leftovers instead of zeros.
    static __attribute__((noinline)) void DirtyTheStack()
    {
        volatile char junk[32768];
        for (size_t i = 0; i < sizeof junk; ++i)
            junk[i] = 'x';
    }

    std::string root;
    std::filesystem::path savedFolder;
};
