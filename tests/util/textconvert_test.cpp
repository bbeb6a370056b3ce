/*
 * Checks the text conversions and the GUID text functions against tables of inputs with
 * hand-written results. A conversion row carries a function pointer, so one parameterised body
 * drives several functions of the same signature, and the row's name becomes the test's name.
 * Destinations are filled with a known pattern before the call where the test must tell a written
 * element from an untouched one. Text cut on the way between wide and narrow is expected to come
 * back terminated but with E_FAIL, while the narrow-to-narrow copies report S_OK for it. GUID
 * parsing has to give either the whole value or the zero GUID.
 */
#include "util/textconvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Tests the index before it reads, so a destination without a terminator gives a wrong string of n
// characters instead of a read past the limit.
std::u16string Wide(const WCHAR* s, int n)
{
    std::u16string out;
    for (int i = 0; i < n && s[i]; ++i)
        out += s[i];
    return out;
}

// ---- ANSI and generic text to wide ------------------------------------------------------------

struct ToWideCase {
    const char* name;
    HRESULT (*fn)(WCHAR*, const char*, int);
    const char* source;
    // Counted in bytes for the two Bytes functions and in characters for the others; the test body
    // converts it before using it as an index.
    int size; // as passed
    HRESULT hr;
    std::u16string expected; // the destination's text afterwards
};

// GoogleTest finds this overload through the argument's namespace; without it a failing row would
// be printed as a dump of its bytes.
void PrintTo(const ToWideCase& c, std::ostream* os) { *os << c.name; }

// Ten characters into 4 leave "abc" and the terminator. The high bytes are Windows-1252: 0x80 has
// to become U+20AC and 0x9F U+0178, which simply widening the byte would not give. An odd byte
// count loses its last byte: 7 / 2 = 3 characters, room for "ab" but not for "abc".
const ToWideCase kToWide[] = {
    {"AnsiFits", AnsiToWide, "hello", 16, S_OK, u"hello"},
    {"AnsiExactFit", AnsiToWide, "abc", 4, S_OK, u"abc"},
    {"AnsiTooLong", AnsiToWide, "abcdefghij", 4, E_FAIL, u"abc"},
    {"AnsiHighBytes", AnsiToWide, "\x80\xE9\x9F", 8, S_OK, u"\u20AC\u00E9\u0178"},
    {"AnsiEmpty", AnsiToWide, "", 1, S_OK, u""},
    {"GenericFits", GenericToWide, "hello", 16, S_OK, u"hello"},
    {"GenericTooLong", GenericToWide, "abcdefghij", 4, E_FAIL, u"abc"},
    // The byte twins pass on half the byte count: 64 bytes hold 31 characters and the terminator.
    {"AnsiBytes31Chars", AnsiToWideBytes, "0123456789012345678901234567890", 64, S_OK,
     u"0123456789012345678901234567890"},
    {"AnsiBytes32Chars", AnsiToWideBytes, "01234567890123456789012345678901", 64, E_FAIL,
     u"0123456789012345678901234567890"},
    {"AnsiBytesOdd", AnsiToWideBytes, "ab", 7, S_OK, u"ab"},
    {"AnsiBytesOddTooShort", AnsiToWideBytes, "abc", 7, E_FAIL, u"ab"},
    {"GenericBytes", GenericToWideBytes, "0123456789012345678901234567890", 64, S_OK,
     u"0123456789012345678901234567890"},
    {"GenericBytes32Chars", GenericToWideBytes, "01234567890123456789012345678901", 64, E_FAIL,
     u"0123456789012345678901234567890"},
};

class ToWide : public ::testing::TestWithParam<ToWideCase> {};

TEST_P(ToWide, ConvertsWithinTheLimitAndTerminates)
{
    const ToWideCase& c = GetParam();
    // Larger than any row's size, so that the element just past the limit can be inspected; the
    // longest rows use 32 characters.
    WCHAR dest[64];
    for (WCHAR& w : dest)
        w = u'#';
    EXPECT_EQ(c.fn(dest, c.source, c.size), c.hr);
    // The function pointer decides the unit: 64 is 32 characters for a Bytes function, while 16
    // stays 16 for the others.
    const int chars = c.fn == AnsiToWideBytes || c.fn == GenericToWideBytes ? c.size / 2 : c.size;
    // Since the array started as '#', a 0 here after "hello" with size 16 means that element 15
    // was written although the text ended at element 5.
    EXPECT_EQ(dest[chars - 1], 0) << "the last character is always 0";
    EXPECT_EQ(Wide(dest, chars), c.expected);
    EXPECT_EQ(dest[chars], u'#') << "nothing written beyond the size";
}

// GoogleTest accepts only unique names of letters, digits and underscores here, so a new row's
// name has to follow that.
INSTANTIATE_TEST_SUITE_P(Cases, ToWide, ::testing::ValuesIn(kToWide),
                         [](const ::testing::TestParamInfo<ToWideCase>& info) { return std::string(info.param.name); });

// ---- Wide to ANSI and generic text ------------------------------------------------------------

struct FromWideCase {
    const char* name;
    HRESULT (*fn)(char*, const WCHAR*, int);
    // Declared as char16_t so that u"" literals can initialise it; the test casts it to WCHAR for
    // the call.
    const char16_t* source;
    int size;
    HRESULT hr;
    const char* expected;
};

void PrintTo(const FromWideCase& c, std::ostream* os) { *os << c.name; }

// A character the code page lacks becomes '?' and still counts as success. Ten characters need 11
// bytes with the terminator, so a size of 10 drops the 'j' and gives E_FAIL.
const FromWideCase kFromWide[] = {
    {"AnsiFits", WideToAnsi, u"hello", 16, S_OK, "hello"},
    {"AnsiExactFit", WideToAnsi, u"abc", 4, S_OK, "abc"},
    {"AnsiTooLong", WideToAnsi, u"abcdefghij", 4, E_FAIL, "abc"},
    {"AnsiCodePage", WideToAnsi, u"\u20AC\u00E9", 8, S_OK, "\x80\xE9"},
    {"AnsiNoSuchCharacter", WideToAnsi, u"a\u4E2Db", 8, S_OK, "a?b"},
    {"GenericFits", WideToGeneric, u"hello", 16, S_OK, "hello"},
    {"GenericTooLong", WideToGeneric, u"abcdefghij", 4, E_FAIL, "abc"},
    {"AnsiBytes", WideToAnsiBytes, u"abcdefghij", 11, S_OK, "abcdefghij"},
    {"AnsiBytesTooLong", WideToAnsiBytes, u"abcdefghij", 10, E_FAIL, "abcdefghi"},
    {"GenericBytes", WideToGenericBytes, u"abcdefghij", 11, S_OK, "abcdefghij"},
};

class FromWide : public ::testing::TestWithParam<FromWideCase> {};

TEST_P(FromWide, ConvertsWithinTheLimitAndTerminates)
{
    const FromWideCase& c = GetParam();
    char dest[64];
    memset(dest, '#', sizeof dest);
    // The cast needs WCHAR to be a 16-bit unit like char16_t; a wider type would read two
    // characters as one.
    EXPECT_EQ(c.fn(dest, (const WCHAR*)c.source, c.size), c.hr);
    // No halving as in the other direction: a char is one byte, so the size is the index limit for
    // the Bytes functions too.
    EXPECT_EQ(dest[c.size - 1], 0);
    EXPECT_STREQ(dest, c.expected);
    EXPECT_EQ(dest[c.size], '#');
}

INSTANTIATE_TEST_SUITE_P(Cases, FromWide, ::testing::ValuesIn(kFromWide),
                         [](const ::testing::TestParamInfo<FromWideCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Generic and ANSI text --------------------------------------------------------------------

TEST(TextCopy, GenericAndAnsiCopiesAreCutTerminatedAndZeroFilled)
{
    // The list compiles only while the four functions share one signature, because a single
    // pointer type is deduced from it.
    for (auto fn : {GenericToAnsi, AnsiToGeneric, GenericToAnsiBytes, AnsiToGenericBytes}) {
        // One element more than the size passed, as a guard against a write past the limit.
        char dest[9];
        memset(dest, '#', sizeof dest);
        // Seven characters and the terminator fit. The result does not tell the caller about the
        // loss, unlike E_FAIL from the wide conversions.
        EXPECT_EQ(fn(dest, "0123456789", 8), S_OK) << "10 characters into 8";
        EXPECT_STREQ(dest, "0123456");
        EXPECT_EQ(dest[8], '#');

        memset(dest, '#', sizeof dest);
        EXPECT_EQ(fn(dest, "ab", 8), S_OK);
        EXPECT_STREQ(dest, "ab");
        // The explicit length 8 keeps the zeros in both strings; a comparison ending at the first
        // 0 would miss a '#' left behind "ab".
        EXPECT_EQ(std::string(dest, 8), std::string("ab\0\0\0\0\0\0", 8)) << "the rest is filled with zeros";
    }
}

// ---- Argument checks --------------------------------------------------------------------------

TEST(TextConvert, ArgumentChecksComeBeforeAnyWrite)
{
    // Neither array is refilled between the calls, so a stray write by one of them is still there
    // for the loops at the end.
    WCHAR w[4] = {u'#', u'#', u'#', u'#'};
    char a[4] = {'#', '#', '#', '#'};
    const char* s = "abc";
    const WCHAR* ws = (const WCHAR*)u"abc";
    for (int size : {0, -1}) {
        EXPECT_EQ(AnsiToWide(w, s, size), E_INVALIDARG);
        EXPECT_EQ(GenericToWide(w, s, size), E_INVALIDARG);
        EXPECT_EQ(WideToAnsi(a, ws, size), E_INVALIDARG);
        EXPECT_EQ(WideToGeneric(a, ws, size), E_INVALIDARG);
        EXPECT_EQ(GenericToAnsi(a, s, size), E_INVALIDARG);
        EXPECT_EQ(AnsiToGeneric(a, s, size), E_INVALIDARG);
    }
    EXPECT_EQ(AnsiToWide(nullptr, s, 4), E_INVALIDARG);
    EXPECT_EQ(AnsiToWide(w, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(GenericToWide(nullptr, s, 4), E_INVALIDARG);
    EXPECT_EQ(GenericToWide(w, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(WideToAnsi(nullptr, ws, 4), E_INVALIDARG);
    EXPECT_EQ(WideToAnsi(a, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(WideToGeneric(nullptr, ws, 4), E_INVALIDARG);
    EXPECT_EQ(WideToGeneric(a, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(GenericToAnsi(nullptr, s, 4), E_INVALIDARG);
    EXPECT_EQ(GenericToAnsi(a, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(AnsiToGeneric(nullptr, s, 4), E_INVALIDARG);
    EXPECT_EQ(AnsiToGeneric(a, nullptr, 4), E_INVALIDARG);

    // One byte is no wide character; a negative byte count is no size either.
    for (int bytes : {1, 0, -1, -2, -3}) {
        // Integer division takes 1 and -1 to 0 and takes -2 and -3 to -1, so none of these gives a
        // positive character count.
        EXPECT_EQ(AnsiToWideBytes(w, s, bytes), E_INVALIDARG) << bytes;
        EXPECT_EQ(GenericToWideBytes(w, s, bytes), E_INVALIDARG) << bytes;
    }
    EXPECT_EQ(WideToAnsiBytes(a, ws, 0), E_INVALIDARG);
    EXPECT_EQ(WideToGenericBytes(a, ws, 0), E_INVALIDARG);
    EXPECT_EQ(GenericToAnsiBytes(a, s, 0), E_INVALIDARG);
    EXPECT_EQ(AnsiToGenericBytes(a, s, 0), E_INVALIDARG);

    for (WCHAR c : w)
        EXPECT_EQ(c, u'#');
    for (char c : a)
        EXPECT_EQ(c, '#');
}

// ---- GUID text --------------------------------------------------------------------------------

const GUID kGuid = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
const GUID kZero = {};

TEST(GuidText, FormatsUpperCaseZeroPaddedFields)
{
    // 32 digits, 4 hyphens and 2 braces make 38 characters, and the terminator makes 39.
    char text[39];
    EXPECT_EQ(GuidToString(&kGuid, text, 39), S_OK);
    EXPECT_STREQ(text, "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    EXPECT_EQ(GuidToString(&kZero, text, 39), S_OK);
    EXPECT_STREQ(text, "{00000000-0000-0000-0000-000000000000}");
    // Small values show the padding: eight digits for the first field, four for the next two and
    // two for a byte, so 0xA is written as 0A.
    const GUID small = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 0xA}};
    EXPECT_EQ(GuidToStringBytes(&small, text, 39), S_OK);
    EXPECT_STREQ(text, "{00000001-0002-0003-0000-00000000000A}");
}

TEST(GuidText, ADestinationWithoutRoomForTheTerminatorFails)
{
    char text[40];
    memset(text, '#', sizeof text);
    EXPECT_EQ(GuidToString(&kGuid, text, 38), E_FAIL);
    EXPECT_STREQ(text, "") << "no part of the text is handed out";
    // Only the first element may change on failure; a text written first and then cut off by a 0
    // at the front would show here.
    EXPECT_EQ(text[1], '#');
    EXPECT_EQ(GuidToStringBytes(&kGuid, text, 38), E_FAIL);
    // No room at all counts as too small, E_FAIL, whereas the text conversions answer a size of 0
    // with E_INVALIDARG.
    EXPECT_EQ(GuidToString(&kGuid, text, 0), E_FAIL);
    EXPECT_EQ(GuidToString(nullptr, text, 39), E_INVALIDARG);
    EXPECT_EQ(GuidToString(&kGuid, nullptr, 39), E_INVALIDARG);
}

struct GuidTextCase {
    const char* name;
    const char* text;
    HRESULT hr;
    GUID expected;
};

// Prints the input, as the row's name is already part of the test's name.
void PrintTo(const GuidTextCase& c, std::ostream* os) { *os << c.text; }

// The rows describe a field-by-field scan. A short field is accepted, 29FC40 being read as
// 0x0029FC40, and what follows the last field is not looked at. A fifth digit in the second field
// fails because a hyphen has to come there. A failure after ten good fields still expects the zero
// GUID, not a partly filled one.
const GuidTextCase kGuidTexts[] = {
    {"UpperCase", "{6B29FC40-CA47-1067-B31D-00DD010662DA}", S_OK, kGuid},
    {"LowerCase", "{6b29fc40-ca47-1067-b31d-00dd010662da}", S_OK, kGuid},
    {"ShortData1",
     "{29FC40-CA47-1067-B31D-00DD010662DA}",
     S_OK,
     {0x29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}}},
    {"NoClosingBrace", "{6B29FC40-CA47-1067-B31D-00DD010662DA", S_OK, kGuid},
    {"TextAfterTheLastField", "{6B29FC40-CA47-1067-B31D-00DD010662DAxyz", S_OK, kGuid},
    {"FiveDigitData2", "{6B29FC40-CA47F-1067-B31D-00DD010662DA}", E_FAIL, kZero},
    {"ElevenFieldsMissingOne", "{6B29FC40-CA47-1067-B31D-00DD010662}", E_FAIL, kZero},
    {"NoOpeningBrace", "6B29FC40-CA47-1067-B31D-00DD010662DA}", E_FAIL, kZero},
    {"NotHex", "{6B29FC40-CA47-1067-B31D-00DD0106ZZDA}", E_FAIL, kZero},
    {"Empty", "", E_FAIL, kZero},
};

class GuidFromText : public ::testing::TestWithParam<GuidTextCase> {};

TEST_P(GuidFromText, ScansElevenFieldsOrGivesTheZeroGuid)
{
    const GuidTextCase& c = GetParam();
    GUID g;
    // The pattern equals neither expected value, so a failing parse has to clear the output itself
    // to pass.
    memset(&g, 0x5A, sizeof g);
    EXPECT_EQ(StringToGuid(c.text, &g), c.hr);
    EXPECT_EQ(g, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuidFromText, ::testing::ValuesIn(kGuidTexts),
                         [](const ::testing::TestParamInfo<GuidTextCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GuidText, RoundTripsAndRefusesNullArguments)
{
    char text[39];
    const GUID guids[] = {kGuid, kZero, {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const GUID& in : guids) {
        // Stops the test on failure, since the parse below would otherwise run on a text that was
        // not produced.
        ASSERT_EQ(GuidToString(&in, text, 39), S_OK);
        GUID out;
        EXPECT_EQ(StringToGuid(text, &out), S_OK) << text;
        EXPECT_EQ(out, in) << text;
    }
    GUID g;
    memset(&g, 0x5A, sizeof g);
    EXPECT_EQ(StringToGuid(nullptr, &g), E_INVALIDARG);
    // The output is cleared even when the text is null, whereas the conversions leave their
    // destination alone on a bad argument.
    EXPECT_EQ(g, kZero);
    EXPECT_EQ(StringToGuid("{6B29FC40-CA47-1067-B31D-00DD010662DA}", nullptr), E_INVALIDARG);
}

} // namespace
