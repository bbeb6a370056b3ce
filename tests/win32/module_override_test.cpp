/*
 * Checks that a path given to SetModuleFileName replaces the one GetModuleFileNameA reports, with
 * backslashes and cut to the buffer, until it is cleared.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/win32_testing.h"

namespace {

TEST(Kernel32ModuleFileOverride, ReportsTheGivenPathInWindowsFormUntilCleared)
{
    char real[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(NULL, real, MAX_PATH), 0u);

    win32::testing::SetModuleFileName("/tmp/tree/Bin/app.exe");
    char path[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(NULL, path, MAX_PATH), 21u);
    EXPECT_STREQ(path, "\\tmp\\tree\\Bin\\app.exe");
    char small[8];
    // Seven characters and the terminator fill the buffer, and the result is its size, 8.
    EXPECT_EQ(GetModuleFileNameA(NULL, small, sizeof small), (DWORD)sizeof small) << "cut to the buffer";
    EXPECT_STREQ(small, "\\tmp\\tr");

    win32::testing::SetModuleFileName("");
    EXPECT_GT(GetModuleFileNameA(NULL, path, MAX_PATH), 0u);
    EXPECT_STREQ(path, real);
}

} // namespace
