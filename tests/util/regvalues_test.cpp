/*
 * Checks the functions that write and read typed registry values, in plain round trips and with
 * stored values of the wrong type or size. RegValues holds one open key for each test. Store and
 * Stored go straight to the registry API, so writers are checked against raw bytes and readers can
 * be given values that the writers would not produce. A reader returns S_OK for a value it has
 * read and S_FALSE when the default took its place, except that the float reader also gives S_OK
 * for a missing value.
 */
#include "util/regvalues.h"

#include <cstring>
#include <string>
#include <vector>

#include "util_fixture.h"

namespace {

const GUID kGuid = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
// Differs from kGuid in every byte, so a test that uses one as the value and the other as default
// or old content cannot confuse them.
const GUID kOtherGuid = {0x01020304, 0x0506, 0x0708, {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}};

// A key of the test's own in a registry file of its own.
class RegValues : public UtilTree {
protected:
    void SetUp() override
    {
        UtilTree::SetUp();
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Util Test", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL),
            ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // Closed before the base teardown, in the reverse of the order of setup.
        RegCloseKey(key);
        UtilTree::TearDown();
    }

    // The size is stored as given, which lets a test leave out a text's terminator or store a
    // REG_DWORD of two bytes.
    void Store(const char* name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, (const BYTE*)data, size), ERROR_SUCCESS);
    }
    // What is stored under the name: its type and bytes.
    bool Stored(const char* name, DWORD& type, std::vector<BYTE>& bytes)
    {
        // The first query has no buffer and asks only for type and size; the second copies that
        // many bytes. A false result also serves as proof that nothing was written.
        DWORD size = 0;
        if (RegQueryValueExA(key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS)
            return false;
        bytes.resize(size);
        return RegQueryValueExA(key, name, NULL, &type, bytes.data(), &size) == ERROR_SUCCESS;
    }

    // The round-trip test closes this handle and opens another in its place, so TearDown closes
    // whichever is current.
    HKEY key = NULL;
};

TEST_F(RegValues, EveryTypeRoundTripsThroughTheFile)
{
    EXPECT_EQ(WriteRegString(key, "String", "some text"), S_OK);
    EXPECT_EQ(WriteRegFloat(key, "Float", 1.5f), S_OK);
    EXPECT_EQ(WriteRegDword(key, "Dword", 0xDEADBEEF), S_OK);
    EXPECT_EQ(WriteRegGuid(key, "Guid", kGuid), S_OK);
    EXPECT_EQ(WriteRegDwordAlt(key, "DwordAlt", 7), S_OK);

    // As a new process would see them.
    RegCloseKey(key);
    // The old handle is closed before the reload and a new one opened after it, so the reads below
    // do not depend on a handle from before.
    win32::testing::ReloadRegistry();
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Util Test", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);

    char text[64];
    EXPECT_EQ(ReadRegString(key, "String", text, sizeof text, "default"), S_OK);
    EXPECT_STREQ(text, "some text");
    EXPECT_EQ(ReadRegStringBytes(key, "String", text, sizeof text, "default"), S_OK);
    EXPECT_STREQ(text, "some text");
    float f = 0;
    EXPECT_EQ(ReadRegFloat(key, "Float", &f, 9.0f), S_OK);
    // An exact comparison works because 1.5 passes through its stored text, "1.500000", unchanged.
    EXPECT_EQ(f, 1.5f);
    DWORD dw = 0;
    EXPECT_EQ(ReadRegDword(key, "Dword", &dw, 1), S_OK);
    EXPECT_EQ(dw, 0xDEADBEEFu);
    EXPECT_EQ(ReadRegDwordAlt(key, "DwordAlt", &dw, 1), S_OK);
    EXPECT_EQ(dw, 7u);
    EXPECT_EQ(ReadRegDwordAlt(key, "Dword", &dw, 1), S_OK) << "the two entry points read the same values";
    EXPECT_EQ(dw, 0xDEADBEEFu);
    // Old content and default are both the other GUID, so only a real read can give kGuid.
    GUID g = kOtherGuid;
    EXPECT_EQ(ReadRegGuid(key, "Guid", &g, kOtherGuid), S_OK);
    EXPECT_EQ(g, kGuid);
}

TEST_F(RegValues, WritersStoreTheDocumentedTypesAndBytes)
{
    DWORD type;
    std::vector<BYTE> bytes;

    ASSERT_EQ(WriteRegString(key, "String", "abc"), S_OK);
    ASSERT_TRUE(Stored("String", type, bytes));
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(bytes, (std::vector<BYTE>{'a', 'b', 'c', 0})) << "the text with its terminator";

    ASSERT_EQ(WriteRegFloat(key, "Float", 1.5f), S_OK);
    ASSERT_TRUE(Stored("Float", type, bytes));
    EXPECT_EQ(type, (DWORD)REG_SZ);
    // The length of 9 takes in the literal's own terminator: eight characters and the zero.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("1.500000", 9));

    ASSERT_EQ(WriteRegDword(key, "Dword", 0x01020304), S_OK);
    ASSERT_TRUE(Stored("Dword", type, bytes));
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(bytes, (std::vector<BYTE>{4, 3, 2, 1}));

    ASSERT_EQ(WriteRegDwordAlt(key, "DwordAlt", 0x01020304), S_OK);
    ASSERT_TRUE(Stored("DwordAlt", type, bytes));
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(bytes, (std::vector<BYTE>{4, 3, 2, 1}));

    ASSERT_EQ(WriteRegGuid(key, "Guid", kGuid), S_OK);
    ASSERT_TRUE(Stored("Guid", type, bytes));
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    // The first three fields are stored with their low byte first, so 0x6B29FC40 begins with 0x40;
    // the last eight bytes keep the order in which they are written.
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x40, 0xFC, 0x29, 0x6B, 0x47, 0xCA, 0x67, 0x10, 0xB3, 0x1D, 0x00, 0xDD, 0x01,
                                        0x06, 0x62, 0xDA}))
        << "the GUID's bytes in memory order";
}

TEST_F(RegValues, WriterFailures)
{
    EXPECT_EQ(WriteRegString(key, "Null", nullptr), E_INVALIDARG);
    DWORD type;
    std::vector<BYTE> bytes;
    EXPECT_FALSE(Stored("Null", type, bytes)) << "nothing written";

    // A second handle to the same key, opened for reading only, makes the writes fail although the
    // key exists.
    HKEY readOnly;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Util Test", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(WriteRegString(readOnly, "V", "x"), E_FAIL) << "access denied is not passed on";
    EXPECT_EQ(WriteRegFloat(readOnly, "V", 1.0f), E_FAIL);
    EXPECT_EQ(WriteRegDword(readOnly, "V", 1), E_FAIL);
    EXPECT_EQ(WriteRegDwordAlt(readOnly, "V", 1), E_FAIL);
    EXPECT_EQ(WriteRegGuid(readOnly, "V", kGuid), E_FAIL);
    RegCloseKey(readOnly);
    EXPECT_EQ(WriteRegDword((HKEY)(ULONG_PTR)0x1234, "V", 1), E_FAIL) << "not a key";
}

TEST_F(RegValues, DwordReaderUsesTheDefaultForOtherTypesAndSizes)
{
    const unsigned long long qword = 5;
    Store("Qword", REG_QWORD, &qword, 8);
    Store("Text", REG_SZ, "12", 3);
    const DWORD big = 9;
    // Four bytes long, so only its type can be the reason for refusing it.
    Store("BigEndian", REG_DWORD_BIG_ENDIAN, &big, 4);
    // A REG_DWORD of fewer than four bytes holds no 32-bit value: its bytes would be stale ones.
    Store("TwoBytes", REG_DWORD, "\x11\x22", 2);
    Store("NoBytes", REG_DWORD, "", 0);
    for (const char* name : {"Qword", "Text", "BigEndian", "TwoBytes", "NoBytes", "Missing"}) {
        // Differs from both defaults, so a destination left untouched would be noticed.
        DWORD dw = 0xAAAAAAAA;
        EXPECT_EQ(ReadRegDword(key, name, &dw, 42), S_FALSE) << name;
        EXPECT_EQ(dw, 42u) << name;
        dw = 0xAAAAAAAA;
        EXPECT_EQ(ReadRegDwordAlt(key, name, &dw, 43), S_FALSE) << name;
        EXPECT_EQ(dw, 43u) << name;
    }
    // The value is missing as well, yet the null destination decides the result: E_INVALIDARG and
    // not S_FALSE.
    EXPECT_EQ(ReadRegDword(key, "Missing", nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(ReadRegDwordAlt(key, "Missing", nullptr, 1), E_INVALIDARG);
}

TEST_F(RegValues, GuidReaderTakesShortBinaryValuesAndRefusesLongOnes)
{
    const BYTE four[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    Store("Short", REG_BINARY, four, 4);
    GUID g = kOtherGuid;
    EXPECT_EQ(ReadRegGuid(key, "Short", &g, kGuid), S_OK);
    // The bytes AA BB CC DD read as a little-endian number give 0xDDCCBBAA.
    EXPECT_EQ(g.Data1, 0xDDCCBBAAu) << "the stored bytes replace the start";
    // S_OK is returned for four bytes too, so after a success the last twelve can still be what
    // the caller had there before.
    EXPECT_EQ(memcmp((const BYTE*)&g + 4, (const BYTE*)&kOtherGuid + 4, 12), 0) << "the rest is left as it was";

    BYTE twenty[20] = {1};
    Store("Long", REG_BINARY, twenty, 20);
    // With its terminator this text is exactly 16 bytes, the size of a GUID, so it is refused for
    // its type alone.
    Store("Text", REG_SZ, "0123456789abcde", 16);
    for (const char* name : {"Long", "Text", "Missing"}) {
        g = kOtherGuid;
        EXPECT_EQ(ReadRegGuid(key, name, &g, kGuid), S_FALSE) << name;
        EXPECT_EQ(g, kGuid) << name;
    }
    EXPECT_EQ(ReadRegGuid(key, "Missing", nullptr, kGuid), E_INVALIDARG);
}

TEST_F(RegValues, FloatReaderParsesTextAndReportsAMissingValueAsRead)
{
    Store("TwoAndAHalf", REG_SZ, "2.5", 4);
    Store("NotANumber", REG_SZ, "abc", 4);
    Store("Empty", REG_SZ, "", 1);
    const DWORD dw = 3;
    Store("Dword", REG_DWORD, &dw, 4);

    // S_OK does not tell a stored number from the default here: a missing value and a DWORD both
    // give it. S_FALSE is left for stored text that does not begin with a number.
    struct Case {
        const char* name;
        // 0.1 and 0.25 come through six decimals unchanged but 0.1234567 does not, so only the
        // longer one shows whether the default went through text.
        float fDefault;
        HRESULT hr;
        float expected;
    } cases[] = {
        {"TwoAndAHalf", 9.0f, S_OK, 2.5f},
        // The default goes through its six-decimal text, so it comes back rounded.
        {"Missing", 0.1f, S_OK, 0.1f},
        {"Missing", 0.1234567f, S_OK, 0.123457f},
        {"Dword", 0.25f, S_OK, 0.25f},
        // Only a stored text that does not begin with a number gives the exact default.
        {"NotANumber", 0.1234567f, S_FALSE, 0.1234567f},
        {"Empty", 0.1234567f, S_FALSE, 0.1234567f},
    };
    for (const Case& c : cases) {
        float f = -1;
        EXPECT_EQ(ReadRegFloat(key, c.name, &f, c.fDefault), c.hr) << c.name;
        EXPECT_EQ(f, c.expected) << c.name;
    }
    EXPECT_EQ(ReadRegFloat(key, "TwoAndAHalf", nullptr, 1.0f), E_INVALIDARG);
}

TEST_F(RegValues, StringReaderFallsBackToTheDefaultCutToTheDestination)
{
    // Measured against the destination of 9 bytes below: eight digits and the terminator just fit,
    // nine digits do not.
    Store("Fits", REG_SZ, "12345678", 9);
    Store("TooLong", REG_SZ, "123456789", 10);
    Store("Binary", REG_BINARY, "abc", 4);
    Store("NoTerminator", REG_SZ, "abc", 3);
    Store("NoTerminatorFull", REG_SZ, "abcdefghi", 9);

    struct Case {
        const char* name;
        // Cutting has no result of its own: S_FALSE is returned whether or not the default fitted.
        const char* strDefault;
        HRESULT hr;
        const char* expected;
    } cases[] = {
        {"Fits", "dflt", S_OK, "12345678"},
        {"TooLong", "dflt", S_FALSE, "dflt"},
        {"Binary", "dflt", S_FALSE, "dflt"},
        {"Missing", "dflt", S_FALSE, "dflt"},
        {"Missing", "a default longer than eight", S_FALSE, "a defaul"},
        // A stored text without its terminator is terminated when there is room for it...
        {"NoTerminator", "dflt", S_OK, "abc"},
        // ...and does not fit when it fills the destination.
        {"NoTerminatorFull", "dflt", S_FALSE, "dflt"},
    };
    for (const Case& c : cases) {
        char dest[9];
        memset(dest, 'x', sizeof dest);
        EXPECT_EQ(ReadRegString(key, c.name, dest, sizeof dest, c.strDefault), c.hr) << c.name;
        // strnlen keeps the check inside dest even if a reader had left it without a terminator.
        EXPECT_EQ(std::string(dest, strnlen(dest, sizeof dest)), c.expected) << c.name;
        // Filled again so that the second reader cannot pass on the text left by the first.
        memset(dest, 'x', sizeof dest);
        EXPECT_EQ(ReadRegStringBytes(key, c.name, dest, sizeof dest, c.strDefault), c.hr) << c.name;
        EXPECT_EQ(std::string(dest, strnlen(dest, sizeof dest)), c.expected) << c.name;
    }

    char dest[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(ReadRegString(key, "Fits", nullptr, 4, "d"), E_INVALIDARG);
    EXPECT_EQ(ReadRegString(key, "Fits", dest, 0, "d"), E_INVALIDARG);
    // The name is missing, so this is the case where the null default would be needed.
    EXPECT_EQ(ReadRegString(key, "Missing", dest, 4, nullptr), E_INVALIDARG);
    EXPECT_EQ(dest[0], 'x');
}

} // namespace
