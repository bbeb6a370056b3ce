/*
 * Checks which readme ShowReadme opens for a sample, in what order it tries names and folders, and
 * what it shows when no readme can be opened. The fixture has document opens recorded; a test then
 * places files, calls ShowReadme and compares Opened() or the recorded message boxes with what it
 * expects. The search makes two passes, looking for readme.htm in all the places before it looks
 * for readme.txt in any. A document that the opener refuses does not end the search, so the second
 * pass still follows.
 */
#include "util/readme.h"

#include <string>
#include <vector>

#include "testing/win32_testing.h"
#include "util_fixture.h"

namespace {

// The executable is tree/Bin/app.exe: E = tree/Bin, P = tree, G = the test's root, N = app. The
// demos tree is sdk, and the sample folder inside it Lighting\Sample.
class Readme : public UtilTree {
protected:
    void SetUp() override
    {
        UtilTree::SetUp();
        win32::testing::Reset();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "Readme Owner";
        ASSERT_NE(RegisterClassA(&wc), 0);
        owner = CreateWindowExA(0, "Readme Owner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL,
                                wc.hInstance, NULL);
        ASSERT_NE(owner, nullptr);
        MakeFolder("tree/Bin");
        PlaceExecutable("tree/Bin/app.exe");
        SetDemosPath(Win("sdk"));
        win32::testing::RecordDocumentOpens(true);
    }
    void TearDown() override
    {
        win32::testing::Reset();
        UtilTree::TearDown();
    }

    // Keeps the order of opening. Tests compare the whole list, so a second document opened by
    // mistake fails them just as a wrong one does.
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> files;
        for (const auto& d : win32::testing::OpenedDocuments())
            files.push_back(d.file);
        return files;
    }

    HWND owner = NULL; // the window that owns the box and is passed to the opener
};

// A row's index is its rank in the search and the parameter of the ReadmeOrder tests. The
// executable's name without its extension serves as a folder name: app.exe in tree/Bin leads to
// tree/app and tree/Meshes/app.
struct ReadmePlace {
    const char* name;
    const char* folder; // below the test's root
};

// The search order for one readme name.
const ReadmePlace kReadmePlaces[] = {
    {"DemosTree", "sdk/C++/Lighting/Sample"},
    {"NamedAfterExecutable", "tree/app"},
    {"BumpMapping", "tree/BumpMapping/app"},
    {"EnvMapping", "tree/EnvMapping/app"},
    {"Meshes", "tree/Meshes/app"},
    {"StencilBuffer", "tree/StencilBuffer/app"},
    {"ExecutableFolder", "tree/Bin"},
    {"ParentOfExecutable", "tree"},
    {"GrandparentOfExecutable", ""},
};

// An empty folder gives the bare name, since a leading slash would make the path absolute: ""
// gives "readme.txt", and "tree" gives "tree/readme.txt".
std::string In(const std::string& folder, const char* name) { return folder.empty() ? name : folder + "/" + name; }

class ReadmeOrder : public Readme, public ::testing::WithParamInterface<int> {};

// With the readme in this place and in every later one, this place is the one opened.
TEST_P(ReadmeOrder, OpensTheFirstPlaceThatHoldsIt)
{
    const int first = GetParam();
    // Only one of the two names exists at a time, so the order of places is checked for the text
    // readme as well, though it is searched for second.
    for (const char* readme : {"readme.htm", "readme.txt"}) {
        for (int i = first; i < (int)std::size(kReadmePlaces); ++i)
            MakeFile(In(kReadmePlaces[i].folder, readme));
        // Starts a new record for this name; the comparison below expects a single entry in each
        // round.
        win32::testing::RecordDocumentOpens(true);
        ShowReadme(owner, "Lighting\\Sample");
        // An ASSERT, because the next line takes element 0 and needs a list that is not empty.
        ASSERT_EQ(Opened(), std::vector<std::string>{Host(In(kReadmePlaces[first].folder, readme))}) << readme;
        const auto doc = win32::testing::OpenedDocuments()[0];
        EXPECT_EQ(doc.owner, owner);
        EXPECT_EQ(doc.verb, "open");
        EXPECT_EQ(doc.parameters, "");
        EXPECT_EQ(doc.directory, "");
        EXPECT_EQ(doc.show, SW_SHOW);
        EXPECT_TRUE(win32::testing::MessageBoxes().empty());
        // The next name is searched for in a tree without this one.
        for (int i = first; i < (int)std::size(kReadmePlaces); ++i)
            std::filesystem::remove(Host(In(kReadmePlaces[i].folder, readme)));
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ReadmeOrder, ::testing::Range(0, (int)std::size(kReadmePlaces)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kReadmePlaces[info.param].name);
                         });

TEST_F(Readme, EveryPlaceIsSearchedForTheHtmlReadmeBeforeAnyForTheText)
{
    // Text readmes lie in the first two places and the HTML one in the last, so opening the latter
    // shows that the name counts for more than the place.
    MakeFile("sdk/C++/Lighting/Sample/readme.txt");
    MakeFile("tree/app/readme.txt");
    MakeFile("readme.htm"); // the last place
    ShowReadme(owner, "Lighting\\Sample");
    EXPECT_EQ(Opened(), std::vector<std::string>{Host("readme.htm")});
}

TEST_F(Readme, TheTextReadmeInBumpMappingOfTheParentIsFoundWhenNoHtmlOneExists)
{
    MakeFile("tree/BumpMapping/app/readme.txt");
    ShowReadme(owner, "Lighting\\Sample");
    EXPECT_EQ(Opened(), std::vector<std::string>{Host("tree/BumpMapping/app/readme.txt")});
}

TEST_F(Readme, WithoutASampleFolderTheDemosTreeIsLeftOut)
{
    // This file would win if the demos tree were searched. With no sample folder given, even a
    // text readme in the last place comes before it.
    MakeFile("sdk/C++/Lighting/Sample/readme.htm");
    MakeFile("readme.txt");
    ShowReadme(owner, NULL);
    EXPECT_EQ(Opened(), std::vector<std::string>{Host("readme.txt")});
}

TEST_F(Readme, WithoutTheRegistryValueTheSearchStartsNearTheExecutable)
{
    // Switches to another registry file, so the demos path stored during setup is out of reach.
    win32::testing::SetRegistryFile(Host("empty-registry.txt"));
    MakeFile("sdk/C++/Lighting/Sample/readme.htm");
    MakeFile("tree/Bin/readme.htm");
    ShowReadme(owner, "Lighting\\Sample");
    EXPECT_EQ(Opened(), std::vector<std::string>{Host("tree/Bin/readme.htm")});
}

TEST_F(Readme, ADemosPathStoredWithoutItsTerminatorNamesTheDemosTree)
{
    // No zero byte ends the stored path, so without one added by the reader, whatever the buffer
    // held before would become part of the folder name.
    SetDemosPathRaw(REG_SZ, Win("sdk"));
    MakeFile("sdk/C++/Lighting/Sample/readme.htm");
    DirtyTheStack();
    ShowReadme(owner, "Lighting\\Sample");
    EXPECT_EQ(Opened(), std::vector<std::string>{Host("sdk/C++/Lighting/Sample/readme.htm")});
}

TEST_F(Readme, NoReadmeGivesOneWarningBox)
{
    ShowReadme(owner, "Lighting\\Sample");
    EXPECT_TRUE(Opened().empty());
    const auto& boxes = win32::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Could not find readme");
    EXPECT_EQ(boxes[0].caption, "Lighting Demo");
    EXPECT_EQ(boxes[0].type, (UINT)MB_ICONWARNING);
}

TEST_F(Readme, ARefusedHtmlReadmeIsFollowedByTheWholeSearchForTheText)
{
    MakeFile("tree/app/readme.htm");
    // In the last place, so it is reached only if the second pass goes through the whole list
    // again.
    MakeFile("readme.txt");
    std::vector<std::string> offered;
    // Returning true refuses the document. Refused ones reach this handler but not the record, so
    // offered lists both files and Opened() only the accepted one.
    win32::testing::SetDocumentRefusal([&](const win32::testing::OpenedDocument& d) {
        offered.push_back(d.file);
        return d.file == Host("tree/app/readme.htm");
    });
    ShowReadme(owner, "Lighting\\Sample");
    EXPECT_EQ(offered, (std::vector<std::string>{Host("tree/app/readme.htm"), Host("readme.txt")}));
    EXPECT_EQ(Opened(), std::vector<std::string>{Host("readme.txt")});
    EXPECT_TRUE(win32::testing::MessageBoxes().empty());
}

TEST_F(Readme, AReadmeFoundButRefusedEverywhereGivesTheSameWarning)
{
    MakeFile("tree/app/readme.htm");
    MakeFile("tree/app/readme.txt");
    int offers = 0;
    // Counts and refuses at once: the count is above zero after the increment, so the result is
    // true for each document.
    win32::testing::SetDocumentRefusal([&](const win32::testing::OpenedDocument&) { return ++offers > 0; });
    ShowReadme(owner, NULL);
    // One offer for each name: a refused document is not offered a second time.
    EXPECT_EQ(offers, 2);
    ASSERT_EQ(win32::testing::MessageBoxes().size(), 1u);
    EXPECT_EQ(win32::testing::MessageBoxes()[0].text, "Could not find readme");
}

TEST_F(Readme, LongPathsAreCutNeverOverrun)
{
    // A sample folder far longer than the readme path, a demos path that fills its buffer, and an
    // executable path longer than its buffer.
    SetDemosPath(std::string(259, 'p'));
    const std::string longFolder(3000, 'f');
    PlaceExecutable(std::string(200, 'd') + "/" + std::string(100, 'e') + ".exe");
    ShowReadme(owner, longFolder.c_str());
    EXPECT_TRUE(Opened().empty());
    // Paths that were cut name no file, so the call ends in the ordinary warning. The boxes add up
    // over the test, which is why the second call below expects two.
    EXPECT_EQ(win32::testing::MessageBoxes().size(), 1u);

    SetDemosPath(std::string(300, 'q')); // does not fit: the demos tree is left out
    ShowReadme(owner, "Lighting\\Sample");
    EXPECT_EQ(win32::testing::MessageBoxes().size(), 2u);
}

} // namespace
