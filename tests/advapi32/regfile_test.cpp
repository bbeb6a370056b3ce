// The registry file's reader on its own: files of many keys and values, repeated names, keys
// deeper than the registry allows, and lines that do not parse among lines that do.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "win32/advapi32/regfile.h"

namespace {

using win32::reg::Key;

TEST(RegistryFile, RepeatedNamesMergeKeepingTheFirstSpellingAndTheLastData)
{
    const std::string text = "[HKEY_CURRENT_USER\\Soft]\n\"Name\"=dword:00000001\n"
                             "[HKEY_CURRENT_USER\\SOFT]\n\"NAME\"=dword:00000002\n@=sz:\"a\"\n"
                             "[hkey_current_user\\soft\\Sub]\n";
    win32::reg::Tree tree;
    win32::reg::Faults faults;
    ASSERT_TRUE(win32::reg::Parse(text, tree, faults));
    const Key& root = tree.roots[win32::reg::CurrentUser];
    ASSERT_EQ(root.subkeys.size(), 1u);
    const Key& soft = *root.subkeys[0];
    EXPECT_EQ(soft.name, "Soft");
    ASSERT_EQ(soft.values.size(), 2u);
    EXPECT_EQ(soft.values[0].name, "Name");
    EXPECT_EQ(soft.values[0].data, (std::vector<BYTE>{2, 0, 0, 0}));
    ASSERT_EQ(soft.subkeys.size(), 1u);
    EXPECT_EQ(soft.subkeys[0]->name, "Sub");
}

TEST(RegistryFile, KeysDeeperThanTheRegistryAllowsAreRefused)
{
    auto file = [](int levels) {
        std::string line = "[HKEY_CURRENT_USER";
        for (int i = 0; i < levels; ++i)
            line += "\\k";
        return line + "]\n\"v\"=dword:00000001\n";
    };
    win32::reg::Tree tree;
    win32::reg::Faults faults;
    ASSERT_TRUE(win32::reg::Parse(file(512), tree, faults));
    const Key* k = &tree.roots[win32::reg::CurrentUser];
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(k->subkeys.size(), 1u);
        k = k->subkeys[0].get();
    }
    EXPECT_EQ(k->values.size(), 1u);
    // The key is left out, and its value with it.
    EXPECT_FALSE(win32::reg::Parse(file(513), tree, faults));
    EXPECT_EQ(faults.lines, 2u);
    ASSERT_EQ(faults.described.size(), 2u);
    EXPECT_EQ(faults.described[0], "line 1: key nested deeper than 512 levels");
    EXPECT_TRUE(tree.roots[win32::reg::CurrentUser].subkeys.empty());
    // Far deeper (a stack's worth of levels) is refused the same way.
    EXPECT_FALSE(win32::reg::Parse(file(300000), tree, faults));
    EXPECT_EQ(faults.lines, 2u);
}

TEST(RegistryFile, FilesOfManyKeysAndValuesAreReadWhole)
{
    constexpr int kValues = 300000, kKeys = 100000;
    std::string text = "[HKEY_CURRENT_USER\\Values]\n";
    char line[64];
    for (int i = 0; i < kValues; ++i) {
        std::snprintf(line, sizeof line, "\"v%d\"=dword:%08x\n", i, unsigned(i));
        text += line;
    }
    for (int i = 0; i < kKeys; ++i) {
        std::snprintf(line, sizeof line, "[HKEY_CURRENT_USER\\Keys\\k%d]\n", i);
        text += line;
    }
    win32::reg::Tree tree;
    win32::reg::Faults faults;
    ASSERT_TRUE(win32::reg::Parse(text, tree, faults));
    const Key& root = tree.roots[win32::reg::CurrentUser];
    ASSERT_EQ(root.subkeys.size(), 2u);
    const Key& values = *root.subkeys[0];
    ASSERT_EQ(values.values.size(), size_t(kValues));
    EXPECT_EQ(values.values.back().name, "v" + std::to_string(kValues - 1));
    EXPECT_EQ(values.values.back().data[0], BYTE((kValues - 1) & 0xFF));
    EXPECT_EQ(root.subkeys[1]->subkeys.size(), size_t(kKeys));
}

// Each line that does not parse is left out and described with its number; the rest is read. The
// values of a key line that does not parse go with it (they would land in another key).
TEST(RegistryFile, LinesThatDoNotParseAreLeftOutAndTheRestIsRead)
{
    const std::string text = "# a comment\n"
                             "[HKEY_CURRENT_USER\\Good]\n"
                             "\"one\"=dword:00000001\n"
                             "garbage\n" // line 4
                             "\"two\"=sz:\"2\"\n"
                             "\"bad\"=dword:xyz\n"       // line 6
                             "[HKEY_NOWHERE\\Lost]\n"    // line 7
                             "\"lost\"=dword:00000003\n" // line 8
                             "[HKEY_CURRENT_USER\\Good\\Sub]\n"
                             "\"three\"=hex:03\n";
    win32::reg::Tree tree;
    win32::reg::Faults faults;
    EXPECT_FALSE(win32::reg::Parse(text, tree, faults));
    EXPECT_EQ(faults.lines, 4u);
    const std::vector<std::string> expected = {"line 4: neither a key line nor a value line", "line 6: bad dword",
                                               "line 7: unknown root key 'HKEY_NOWHERE'",
                                               "line 8: a value of the key on line 7, which does not parse"};
    EXPECT_EQ(faults.described, expected);
    const Key& root = tree.roots[win32::reg::CurrentUser];
    ASSERT_EQ(root.subkeys.size(), 1u);
    const Key& good = *root.subkeys[0];
    ASSERT_EQ(good.values.size(), 2u);
    EXPECT_EQ(good.values[0].name, "one");
    EXPECT_EQ(good.values[1].name, "two");
    ASSERT_EQ(good.subkeys.size(), 1u);
    EXPECT_EQ(good.subkeys[0]->values.size(), 1u);

    // Many bad lines: all are counted, the first few described.
    std::string many = "[HKEY_CURRENT_USER\\K]\n";
    for (int i = 0; i < 1000; ++i)
        many += "?\n";
    EXPECT_FALSE(win32::reg::Parse(many, tree, faults));
    EXPECT_EQ(faults.lines, 1000u);
    EXPECT_EQ(faults.described.size(), win32::reg::Faults::kDescribed);
    EXPECT_EQ(faults.described.back(), "line 21: neither a key line nor a value line");
}

} // namespace
