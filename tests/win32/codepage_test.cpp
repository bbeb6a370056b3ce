/*
 * Checks the conversions between ANSI or UTF-8 bytes and UTF-16, and the formatter wsprintfA, on
 * small fixed inputs. The conversion tests go from counting and size queries through refused
 * arguments to the mapping of single characters, mostly by comparing the returned count first and
 * then the buffer. Counts are in units of the destination and include the terminator when the
 * source length is -1, while wsprintfA leaves it out. Each test has its own buffers, and the state
 * that outlives a call is the last error, read right after the call that failed. The ANSI cases
 * expect code page 1252.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CodePage, AnsiToWideCountsTheTerminator)
{
    WCHAR wide[16];
    // A length of -1 converts the terminator too and counts it.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Arial", -1, wide, 16), 6);
    EXPECT_EQ(wide[0], u'A');
    EXPECT_EQ(wide[5], 0);
    // An explicit length converts exactly that many bytes, with no terminator added.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Arial", 3, wide, 16), 3);
    // A zero destination size asks for the size.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Arial", -1, nullptr, 0), 6);
}

TEST(CodePage, TooSmallDestinationFails)
{
    // One unit short: the five letters fit, but the terminator makes six.
    WCHAR wide[5];
    // Cleared first, so that the code read below must come from the failed call.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Arial", -1, wide, 5), 0) << "the terminator does not fit";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Arial", -1, wide, 6 - 1), 0);
    char narrow[3];
    const WCHAR text[] = u"wide";
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 5);
}

TEST(CodePage, InvalidArguments)
{
    WCHAR wide[4];
    SetLastError(0);
    // A source length of zero is refused as an argument, not treated as an empty string.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", -1, wide, 4), 0);
    // A null destination is accepted just with a size of 0, as a size query; with a size of 4 it
    // is an error.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", -1, nullptr, 4), 0);
    char narrow[4];
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, narrow, 4, "?", &used), 0)
        << "UTF-8 takes no default character";
}

TEST(CodePage, Windows1252HighBytesRoundTrip)
{
    // Every byte maps to one code unit and back.
    char all[256];
    // Byte b goes to index b - 1, because a zero byte would end the string early. The 255 bytes
    // and the terminator fill all 256 places, and the lookups below use the same shift.
    for (int i = 1; i < 256; ++i)
        all[i - 1] = (char)i;
    all[255] = 0;
    WCHAR wide[256];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, all, -1, wide, 256), 256);
    EXPECT_EQ(wide[0x80 - 1], 0x20AC) << "0x80 is the euro sign";
    EXPECT_EQ(wide[0x99 - 1], 0x2122) << "0x99 is the trade mark sign";
    EXPECT_EQ(wide[0x81 - 1], 0x0081) << "unassigned bytes keep their value";
    EXPECT_EQ(wide[0xE9 - 1], 0x00E9);
    char back[256];
    // Starts as TRUE, so the check shows that the call itself clears it when no character needs
    // the default.
    BOOL used = TRUE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 256, nullptr, &used), 256);
    EXPECT_FALSE(used);
    EXPECT_EQ(std::memcmp(all, back, 256), 0);
}

TEST(CodePage, UnmappableCharactersUseTheDefault)
{
    // Six units become five bytes: a, one default for 0x4E2D, one for the pair 0xD83D 0xDE00, b
    // and the terminator.
    const WCHAR text[] = {u'a', 0x4E2D, 0xD83D, 0xDE00, u'b', 0};
    char narrow[16];
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, 16, nullptr, &used), 5);
    EXPECT_STREQ(narrow, "a??b") << "a surrogate pair is one character";
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, 16, "#", &used), 5);
    EXPECT_STREQ(narrow, "a##b");
}

TEST(CodePage, Utf8BothWays)
{
    const char utf8[] = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80";
    WCHAR wide[16];
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 16);
    // Ten bytes become six units and the terminator: the two-byte sequences give one unit each,
    // the four-byte one gives a surrogate pair at indexes 4 and 5.
    ASSERT_EQ(n, 7);
    EXPECT_EQ(wide[0], 0x00E9);
    EXPECT_EQ(wide[4], 0xD83D);
    EXPECT_EQ(wide[5], 0xDE00);
    char back[32];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 32, nullptr, nullptr), (int)sizeof utf8);
    EXPECT_STREQ(back, utf8);
    // Invalid sequences: replaced, or refused when asked.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0,
                                  "a\xFF"
                                  "b",
                                  -1, wide, 16),
              4);
    // The bad byte turns into one replacement character and b after it survives, which with the
    // terminator makes 4.
    EXPECT_EQ(wide[1], 0xFFFD);
    // The lead byte 0xC3 lacks its second byte; with this flag the whole call fails instead of
    // replacing it.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", -1, wide, 16), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
}

TEST(Wsprintf, ConversionsAndWindowsSizes)
{
    char buf[1100];
    // A long is 32 bits on Windows, so %ld has to read a DWORD correctly as well as the literal
    // 32L.
    DWORD w = 640, h = 480;
    EXPECT_EQ(wsprintfA(buf, "%ld x %ld x %ld", w, h, 32L), 14);
    EXPECT_STREQ(buf, "640 x 480 x 32");
    wsprintfA(buf, "%d samples", 4);
    EXPECT_STREQ(buf, "4 samples");
    wsprintfA(buf, "[%5s|%-4d|%04X|%c|%u|%I64d|%%]", "ab", -7, 0xBEEFu, 'z', 4000000000u, 1LL << 40);
    EXPECT_STREQ(buf, "[   ab|-7  |BEEF|z|4000000000|1099511627776|%]");
    // In this narrow formatter %S takes a wide string, and a null pointer for %s prints as text.
    wsprintfA(buf, "%s %S", (const char*)nullptr, u"wide");
    EXPECT_STREQ(buf, "(null) wide");
    // The percent sign is dropped and the letter copied, so no argument is read and none is
    // passed.
    wsprintfA(buf, "%f");
    EXPECT_STREQ(buf, "f") << "floating point is not a conversion of this formatter";
}

TEST(Wsprintf, OutputBoundedTo1024Characters)
{
    std::string big(2000, 'x');
    char buf[1100];
    // The filler makes an overrun visible: 1023 characters and the terminator use indexes 0 to
    // 1023, so index 1024 must keep its y.
    std::memset(buf, 'y', sizeof buf);
    EXPECT_EQ(wsprintfA(buf, "%s", big.c_str()), 1023);
    EXPECT_EQ(std::strlen(buf), 1023u);
    EXPECT_EQ(buf[1024], 'y') << "nothing written past the documented limit";
    // The limit holds for the whole output, not for each conversion: 4000 characters are still cut
    // to 1023.
    EXPECT_EQ(wsprintfA(buf, "%s%s", big.c_str(), big.c_str()), 1023);
}

} // namespace
