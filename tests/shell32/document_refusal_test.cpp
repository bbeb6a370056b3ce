#include <windows.h>
#include <shellapi.h>

#include "testing/gdi_testing.h"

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

    gdi_testing::Reset();
    gdi_testing::RecordDocumentOpens(true);
    std::vector<std::string> offered;
    gdi_testing::SetDocumentRefusal([&](const gdi_testing::OpenedDocument& d) {
        offered.push_back(d.file);
        return d.file.size() > 4 && d.file.compare(d.file.size() - 4, 4, ".htm") == 0;
    });
    EXPECT_EQ((INT_PTR)ShellExecuteA(NULL, "open", (dir + "/readme.htm").c_str(), NULL, NULL, SW_SHOW),
              (INT_PTR)SE_ERR_NOASSOC);
    EXPECT_GT((INT_PTR)ShellExecuteA(NULL, "open", (dir + "/readme.txt").c_str(), NULL, NULL, SW_SHOW), 32);
    EXPECT_EQ(offered, (std::vector<std::string>{dir + "/readme.htm", dir + "/readme.txt"}));
    ASSERT_EQ(gdi_testing::OpenedDocuments().size(), 1u);
    EXPECT_EQ(gdi_testing::OpenedDocuments()[0].file, dir + "/readme.txt");

    gdi_testing::Reset();
    gdi_testing::RecordDocumentOpens(true);
    EXPECT_GT((INT_PTR)ShellExecuteA(NULL, "open", (dir + "/readme.htm").c_str(), NULL, NULL, SW_SHOW), 32)
        << "Reset removes the refusal";
    gdi_testing::Reset();
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

} // namespace
