/*
 * Opens an .htm and a .txt file through ShellExecuteA while a refusal callback turns away names
 * ending in .htm. The refused call has to return SE_ERR_NOASSOC and leave no record, although the
 * callback sees both files. The opener's settings persist between calls, so they are reset before
 * use and again at the end.
 */
#include <windows.h>
#include <shellapi.h>

#include "testing/shell32_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(DocumentRefusal, RefusedDocumentsFailAndAreNotRecorded)
{
    char tmpl[] = "/tmp/refusal-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/readme.htm") << "x";
    std::ofstream(dir + "/readme.txt") << "x";

    win32::testing::ResetDocumentOpener();
    win32::testing::RecordDocumentOpens(true);
    std::vector<std::string> offered;
    // The lambda holds offered by reference, so the refusal must be reset before that vector goes
    // out of scope.
    win32::testing::SetDocumentRefusal([&](const win32::testing::OpenedDocument& d) {
        offered.push_back(d.file);
        // The length test comes first: for a shorter name size() - 4 would wrap around and compare
        // would throw.
        return d.file.size() > 4 && d.file.compare(d.file.size() - 4, 4, ".htm") == 0;
    });
    EXPECT_EQ((INT_PTR)ShellExecuteA(NULL, "open", (dir + "/readme.htm").c_str(), NULL, NULL, SW_SHOW),
              (INT_PTR)SE_ERR_NOASSOC);
    EXPECT_GT((INT_PTR)ShellExecuteA(NULL, "open", (dir + "/readme.txt").c_str(), NULL, NULL, SW_SHOW), 32);
    EXPECT_EQ(offered, (std::vector<std::string>{dir + "/readme.htm", dir + "/readme.txt"}));
    ASSERT_EQ(win32::testing::OpenedDocuments().size(), 1u);
    EXPECT_EQ(win32::testing::OpenedDocuments()[0].file, dir + "/readme.txt");

    win32::testing::ResetDocumentOpener();
    win32::testing::RecordDocumentOpens(true);
    EXPECT_GT((INT_PTR)ShellExecuteA(NULL, "open", (dir + "/readme.htm").c_str(), NULL, NULL, SW_SHOW), 32)
        << "Reset removes the refusal";
    win32::testing::ResetDocumentOpener();
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

} // namespace
