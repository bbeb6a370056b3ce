// The registry file's reader on its own: files of many keys and values, repeated names, and keys
// deeper than the registry allows.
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
    std::string why;
    ASSERT_TRUE(win32::reg::Parse(text, tree, why)) << why;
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
        for (int i = 0; i < levels; ++i) line += "\\k";
        return line + "]\n\"v\"=dword:00000001\n";
    };
    win32::reg::Tree tree;
    std::string why;
    ASSERT_TRUE(win32::reg::Parse(file(512), tree, why)) << why;
    const Key* k = &tree.roots[win32::reg::CurrentUser];
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(k->subkeys.size(), 1u);
        k = k->subkeys[0].get();
    }
    EXPECT_EQ(k->values.size(), 1u);
    EXPECT_FALSE(win32::reg::Parse(file(513), tree, why));
    EXPECT_NE(why.find("deeper than 512"), std::string::npos) << why;
    // Far deeper (a stack's worth of levels) is refused the same way.
    EXPECT_FALSE(win32::reg::Parse(file(300000), tree, why));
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
    std::string why;
    ASSERT_TRUE(win32::reg::Parse(text, tree, why)) << why;
    const Key& root = tree.roots[win32::reg::CurrentUser];
    ASSERT_EQ(root.subkeys.size(), 2u);
    const Key& values = *root.subkeys[0];
    ASSERT_EQ(values.values.size(), size_t(kValues));
    EXPECT_EQ(values.values.back().name, "v" + std::to_string(kValues - 1));
    EXPECT_EQ(values.values.back().data[0], BYTE((kValues - 1) & 0xFF));
    EXPECT_EQ(root.subkeys[1]->subkeys.size(), size_t(kKeys));
}

} // namespace
