/*
 * Checks where LocateMediaFile looks for a file and in which order, what it hands back when
 * nothing is found, and how GetSdkMediaFolder builds the folder that serves as the last place.
 * MediaSearch adds a current folder and an executable path to UtilTree; the demos path is left to
 * the tests that need it, as its absence is a case of its own. The functions ending in Bytes are
 * expected to give the same results as the plain ones. Files are placed by paths with forward
 * slashes, and Win gives the Windows form for comparison.
 */
#include "util/mediasearch.h"

#include <cstring>
#include <string>
#include <vector>

#include "util_fixture.h"

namespace {

// Tells a search that went through all the places from E_FAIL, which is returned when the search
// itself could not be carried out.
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// The current folder is cwd/a/b (so ".." is cwd/a), the executable is x/y/bin/app.v2.exe, and the
// demos tree is sdk (so its media folder is sdk/Media/).
class MediaSearch : public UtilTree {
protected:
    void SetUp() override
    {
        UtilTree::SetUp();
        EnterFolder("cwd/a/b");
        MakeFolder("x/y/bin");
        PlaceExecutable("x/y/bin/app.v2.exe");
    }
};

// One row of the search order. Its index is its rank and also the parameter of the
// MediaSearchOrder tests, so moving a row changes the order that is tested.
struct Place {
    const char* name;
    // After the first row the folder part of the searched name is dropped: media\earth.bmp is
    // looked for as earth.bmp.
    const char* file;     // where the file is put, below the tree
    // Parents of the current folder come back as relative paths, and parents of the executable's
    // folder keep their ".." steps, so the exact text matters and not just the file it leads to.
    const char* expected; // what LocateMediaFile hands back; "~" stands for the tree in Windows form
};

// The search order. The name searched for is "media\earth.bmp".
const Place kPlaces[] = {
    {"AsGiven", "cwd/a/b/media/earth.bmp", "~\\cwd\\a\\b\\media\\earth.bmp"},
    {"ParentOfCurrent", "cwd/a/earth.bmp", "..\\earth.bmp"},
    {"GrandparentOfCurrent", "cwd/earth.bmp", "..\\..\\earth.bmp"},
    {"ExecutableFolder", "x/y/bin/earth.bmp", "~\\x\\y\\bin\\earth.bmp"},
    {"ParentOfExecutable", "x/y/earth.bmp", "~\\x\\y\\bin\\..\\earth.bmp"},
    {"GrandparentOfExecutable", "x/earth.bmp", "~\\x\\y\\bin\\..\\..\\earth.bmp"},
    {"SiblingNamedAfterExecutable", "x/y/app.v2/earth.bmp", "~\\x\\y\\bin\\..\\app.v2\\earth.bmp"},
    {"DemosMediaFolder", "sdk/Media/earth.bmp", "~\\sdk\\Media\\earth.bmp"},
};

// The tree's path is known only at run time, so the table holds a mark for it: with a tree of
// C:\t, "~\sdk" becomes "C:\t\sdk".
std::string Expand(const std::string& pattern, const std::string& tree)
{
    std::string s;
    for (char c : pattern)
        s += c == '~' ? tree : std::string(1, c);
    return s;
}

class MediaSearchOrder : public MediaSearch, public ::testing::WithParamInterface<int> {};

// With the file in this place and in every later one, this place is the one found.
TEST_P(MediaSearchOrder, FindsTheFirstPlaceThatHoldsTheFile)
{
    // With first = 6 the file exists in rows 6 and 7 only: the search has to pass six places
    // without it and stop before the last.
    const int first = GetParam();
    SetDemosPath(Win("sdk"));
    for (int i = first; i < (int)std::size(kPlaces); ++i)
        MakeFile(kPlaces[i].file);

    char dest[MAX_PATH];
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "media\\earth.bmp"), S_OK);
    EXPECT_EQ(std::string(dest), Expand(kPlaces[first].expected, Win("")));

    char destBytes[MAX_PATH];
    EXPECT_EQ(LocateMediaFileBytes(destBytes, MAX_PATH, "media/earth.bmp"), S_OK) << "either separator";
    EXPECT_STREQ(destBytes, dest);
}

INSTANTIATE_TEST_SUITE_P(Places, MediaSearchOrder, ::testing::Range(0, (int)std::size(kPlaces)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kPlaces[info.param].name);
                         });

TEST_F(MediaSearch, NotFoundAnywhereGivesTheNameBackAndFileNotFound)
{
    SetDemosPath(Win("sdk"));
    // The folder exists, so the last place can be reached and lacks only the file.
    MakeFolder("sdk/Media");
    char dest[MAX_PATH];
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "media\\earth.bmp"), kNotFound);
    EXPECT_STREQ(dest, "media\\earth.bmp");

    // Ten bytes hold nine characters and the terminator, so the 15 characters of the name end
    // after "ear".
    char small[10];
    EXPECT_EQ(LocateMediaFile(small, sizeof small, "media\\earth.bmp"), kNotFound);
    EXPECT_STREQ(small, "media\\ear") << "the name is cut to fit and terminated";
}

TEST_F(MediaSearch, WithoutTheDemosPathTheLastPlaceFailsTheSearch)
{
    char dest[MAX_PATH];
    // The fill shows that the empty string expected below was written by the call.
    memset(dest, 'x', sizeof dest);
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "earth.bmp"), E_FAIL) << "no key";
    EXPECT_STREQ(dest, "");

    HKEY key;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Lighting Demos", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "earth.bmp"), E_FAIL) << "a key without the value";
    EXPECT_STREQ(dest, "");

    MakeFile("x/y/bin/earth.bmp");
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "earth.bmp"), S_OK) << "an earlier place needs no registry";
}

TEST_F(MediaSearch, DemosPathWithoutItsTerminatorStillNamesTheMediaFolder)
{
    SetDemosPathRaw(REG_SZ, Win("sdk"));
    MakeFile("sdk/Media/earth.bmp");
    char dest[MAX_PATH];
    DirtyTheStack();
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "earth.bmp"), S_OK);
    EXPECT_EQ(std::string(dest), Win("sdk/Media/earth.bmp"));
}

TEST_F(MediaSearch, ArgumentChecksWriteNothing)
{
    MakeFile("cwd/a/b/earth.bmp");
    char dest[MAX_PATH];
    memset(dest, 'x', sizeof dest);
    EXPECT_EQ(LocateMediaFile(nullptr, MAX_PATH, "earth.bmp"), E_INVALIDARG);
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, nullptr), E_INVALIDARG);
    // Ten is the smallest size accepted: 9 and -1 are refused here, and the buffer of ten further
    // down is taken.
    EXPECT_EQ(LocateMediaFile(dest, 9, "earth.bmp"), E_INVALIDARG);
    EXPECT_EQ(LocateMediaFile(dest, -1, "earth.bmp"), E_INVALIDARG);
    EXPECT_EQ(LocateMediaFileBytes(dest, 9, "earth.bmp"), E_INVALIDARG);
    EXPECT_EQ(dest[0], 'x');

    char ten[10];
    // S_OK alone therefore does not tell a caller that the path is whole.
    EXPECT_EQ(LocateMediaFile(ten, sizeof ten, "earth.bmp"), S_OK) << "a found path longer than the buffer is cut";
    EXPECT_EQ(std::string(ten), Win("cwd/a/b/earth.bmp").substr(0, 9));
}

TEST_F(MediaSearch, ANameEndingInABackslashSearchesFolders)
{
    // No file part: every later candidate names a folder, and the current folder's parent exists.
    char dest[MAX_PATH];
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "nosuch\\"), S_OK);
    EXPECT_STREQ(dest, "..\\");

    MakeFolder("cwd/a/b/media");
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "media\\"), S_OK) << "an existing folder is found as given";
    EXPECT_EQ(std::string(dest), Win("cwd/a/b/media") + "\\");
}

TEST_F(MediaSearch, AnExecutableWithoutExtensionOrFolder)
{
    // Only the last extension is taken off to name the sibling folder: app.v2.exe gives app.v2,
    // and app, which has none, stays app.
    PlaceExecutable("x/y/bin/app");
    MakeFile("x/y/app/earth.bmp");
    char dest[MAX_PATH];
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "earth.bmp"), S_OK);
    EXPECT_EQ(std::string(dest), Win("x/y/bin/../app/earth.bmp"));
}

TEST_F(MediaSearch, LongNamesAreCutNeverOverrun)
{
    // Set so that the E_FAIL below comes from the length of the name and not from a missing demos
    // path.
    SetDemosPath(Win("sdk"));
    const std::string longName(300, 'n');
    char dest[MAX_PATH];
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, longName.c_str()), E_FAIL) << "a full path of 260 or more";

    // An executable path longer than the buffers.
    PlaceExecutable(std::string(240, 'd') + "/" + std::string(40, 'e') + ".exe");
    // An executable path that is cut is no error in itself: it leads to no file, and the search
    // goes on to its end.
    EXPECT_EQ(LocateMediaFile(dest, MAX_PATH, "earth.bmp"), kNotFound);
    EXPECT_STREQ(dest, "earth.bmp");
}

// ---- The demos tree's media folder ------------------------------------------------------------

TEST_F(UtilTree, MediaFolderAppendsMediaAndNeedsRoomForTheTerminator)
{
    // "\Media\" has 7 characters, so a path of 12 makes 19 and the terminator fills the 20 bytes.
    // A path of 13 would need 21.
    char dest[20];
    SetDemosPath("C:\\abcdefghi"); // 12 characters
    EXPECT_EQ(GetSdkMediaFolder(dest, 20), S_OK);
    EXPECT_STREQ(dest, "C:\\abcdefghi\\Media\\");
    EXPECT_EQ(strlen(dest), 19u);

    SetDemosPath("C:\\abcdefghij"); // 13 characters
    EXPECT_EQ(GetSdkMediaFolder(dest, 20), E_INVALIDARG);
    EXPECT_STREQ(dest, "C:\\abcdefghij") << "the text read stays";

    SetDemosPath("C:\\a-value-longer-than-the-buffer");
    memset(dest, 'x', sizeof dest);
    // Here the read itself fails, because the value does not fit, and the destination ends up
    // empty. A value that fits but leaves no room for the suffix stays in place, as above.
    EXPECT_EQ(GetSdkMediaFolder(dest, 20), E_FAIL);
    EXPECT_STREQ(dest, "");

    char big[MAX_PATH];
    SetDemosPath("C:\\abcdefghi");
    EXPECT_EQ(GetSdkMediaFolderBytes(big, MAX_PATH), S_OK);
    EXPECT_STREQ(big, "C:\\abcdefghi\\Media\\");
}

// A value stored without its terminator (or as another type) is the text of its bytes: what the
// destination held beyond them does not become part of the folder.
TEST_F(UtilTree, MediaFolderOfAValueWithoutItsTerminator)
{
    struct {
        DWORD type;
        const char* what;
    } cases[] = {{REG_SZ, "text without its terminator"}, {REG_BINARY, "binary"}};
    for (const auto& c : cases) {
        SetDemosPathRaw(c.type, "C:\\sdk");
        char dest[MAX_PATH];
        memset(dest, 'x', sizeof dest);
        EXPECT_EQ(GetSdkMediaFolder(dest, MAX_PATH), S_OK) << c.what;
        EXPECT_STREQ(dest, "C:\\sdk\\Media\\") << c.what;
    }

    // A value that fills the destination loses its last byte to the terminator.
    SetDemosPathRaw(REG_SZ, std::string(20, 'v'));
    char dest[20];
    memset(dest, 'x', sizeof dest);
    // The read succeeds with 19 characters kept, so this is the error for a suffix without room,
    // not the E_FAIL of a failed read.
    EXPECT_EQ(GetSdkMediaFolder(dest, 20), E_INVALIDARG);
    EXPECT_EQ(std::string(dest), std::string(19, 'v'));
}

TEST_F(UtilTree, MediaFolderFailures)
{
    char dest[MAX_PATH];
    memset(dest, 'x', sizeof dest);
    EXPECT_EQ(GetSdkMediaFolder(nullptr, MAX_PATH), E_INVALIDARG);
    EXPECT_EQ(GetSdkMediaFolder(dest, 0), E_INVALIDARG);
    EXPECT_EQ(dest[0], 'x');
    EXPECT_EQ(GetSdkMediaFolder(dest, MAX_PATH), E_FAIL) << "no key";
    EXPECT_STREQ(dest, "");

    SetDemosPath("");
    char one[1] = {'x'};
    EXPECT_EQ(GetSdkMediaFolder(one, 1), E_INVALIDARG) << "the empty text fits, \\Media\\ does not";
    EXPECT_EQ(one[0], 0);
}

} // namespace
