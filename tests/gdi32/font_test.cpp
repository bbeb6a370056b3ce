/*
 * Checks how fonts are matched, measured and described, using Arial requests that resolve to
 * Liberation Sans. Expected widths come from tables in thousandths of an em and expected heights
 * from the face's ascent and descent, scaled to the requested size and rounded to whole pixels.
 * The Fonts fixture keeps the created fonts, selects them into the memory DC and deletes them at
 * the end. The closing tests leave fonts for the DCs themselves: screen, memory and window DCs,
 * their capabilities, and the rule that each must be given back the way it was obtained.
 */
#include <windows.h>

#include "memory_dc_fixture.h"
#include "testing/gdi32_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Advance widths in thousandths of an em of the metric-compatible sans-serif face, regular and
// bold, for the characters 32 to 126 (the published metrics that Arial shares).
const int kRegularWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584,
};
// Indexed by character code less 32, so 'x' (120) is entry 88: 556 here and 500 in the regular
// table.
const int kBoldWidths[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,
};

// The face's ascent and descent in font units of its 2048-unit em (its Windows metrics).
constexpr double kAscent = 1854.0 / 2048.0, kDescent = 434.0 / 2048.0;

// A negative height gives the em size, a positive one the whole cell. The width of 0 keeps the
// face's natural proportions. The result can be null, and the caller owns the font unless it goes
// through Use.
HFONT MakeFont(int height, int weight, const char* face, DWORD italic = 0, DWORD quality = ANTIALIASED_QUALITY)
{
    return CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       quality, VARIABLE_PITCH, face);
}

// The fonts a test uses are selected into the memory DC and deleted at the end, after the DC's own
// font is selected again.
class Fonts : public MemoryDCTest {
protected:
    void SetUp() override
    {
        MemoryDCTest::SetUp();
        ownFont = GetCurrentObject(dc, OBJ_FONT);
    }
    void TearDown() override
    {
        // The DC's own font goes back first, because a font that is still selected refuses to be
        // deleted and would fail the check below.
        SelectObject(dc, ownFont);
        for (HFONT f : fonts)
            EXPECT_TRUE(DeleteObject(f));
        MemoryDCTest::TearDown();
    }
    // Takes ownership of the font until TearDown and makes it the one that the next measurements
    // see. A null font is recorded as a failure, but the test goes on.
    HFONT Use(HFONT f)
    {
        EXPECT_NE(f, nullptr);
        fonts.push_back(f);
        SelectObject(dc, f);
        return f;
    }

    HGDIOBJ ownFont = nullptr;
    std::vector<HFONT> fonts;
};

TEST_F(Fonts, ArialResolvesToTheInstalledMetricCompatibleFace)
{
    struct Case {
        int weight;
        DWORD italic;
        const char* file;
    } cases[] = {
        {FW_NORMAL, 0, "LiberationSans-Regular"},   {FW_BOLD, 0, "LiberationSans-Bold"},
        {FW_NORMAL, 1, "LiberationSans-Italic"},    {FW_BOLD, 1, "LiberationSans-BoldItalic"},
        {FW_DONTCARE, 0, "LiberationSans-Regular"},
    };
    for (const Case& c : cases) {
        HFONT f = Use(MakeFont(-16, c.weight, "Arial", c.italic));
        EXPECT_EQ(win32::testing::FontFamily(f), "Liberation Sans");
        // The name only has to occur somewhere in the result, so a folder and an extension around
        // it do not matter.
        EXPECT_NE(win32::testing::FontFile(f).find(c.file), std::string::npos) << win32::testing::FontFile(f);
        char face[LF_FACESIZE] = {};
        EXPECT_GT(GetTextFaceA(dc, sizeof face, face), 0);
        EXPECT_STREQ(face, "Liberation Sans");
    }
    // The returned handle is not needed here, since Use has stored it as the last entry of fonts.
    Use(MakeFont(-16, FW_NORMAL, "arial")); // names are not case-sensitive
    EXPECT_EQ(win32::testing::FontFamily(fonts.back()), "Liberation Sans");
}

TEST_F(Fonts, AFaceThatCannotBeMatchedGivesNoFont)
{
    // An unknown name gives a null handle and not some substitute face, so these calls leave
    // nothing to delete.
    EXPECT_EQ(MakeFont(-16, FW_NORMAL, "No Such Face Anywhere"), nullptr);
    EXPECT_EQ(MakeFont(-16, FW_BOLD, "Zzzyzx"), nullptr);
    // An empty face name asks for the default face of the pitch and family.
    HFONT f = Use(MakeFont(-16, FW_NORMAL, ""));
    EXPECT_FALSE(win32::testing::FontFamily(f).empty());
}

// The two fonts of the programs at 96 dots per inch: 12 and 9 points bold, heights -16 and -12.
TEST_F(Fonts, ExtentsOfEveryPrintableCharacter)
{
    struct Case {
        int height;
        int weight;
        const int* widths;
        int xWidth;
    } cases[] = {
        {-16, FW_BOLD, kBoldWidths, 9},
        {-12, FW_BOLD, kBoldWidths, 7},
        {-16, FW_NORMAL, kRegularWidths, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " weight " << c.weight);
        Use(MakeFont(c.height, c.weight, "Arial"));
        const double em = -c.height;
        // Ascent and descent are rounded up separately. At 16 pixels they are 14.48 and 3.39,
        // giving 15 + 4 = 19, where rounding their sum of 17.875 would give 18. At 12 pixels the
        // cell is 11 + 3 = 14.
        const LONG cellHeight = LONG(std::ceil(kAscent * em) + std::ceil(kDescent * em));

        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, "x", 1, &size));
        // The table's x widths rounded to pixels: bold 0.556 * 16 = 8.9 gives 9, bold 0.556 * 12 =
        // 6.7 gives 7, and regular 0.5 * 16 gives 8.
        EXPECT_EQ(size.cx, c.xWidth);
        EXPECT_EQ(size.cy, cellHeight);

        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_EQ(tm.tmHeight, cellHeight);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmAscent, LONG(std::ceil(kAscent * em)));
        // The internal leading is the part of the cell beyond the em, so 19 - 16 = 3 at the larger
        // size.
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - LONG(em));
        EXPECT_EQ(tm.tmWeight, c.weight);

        std::string all;
        for (int ch = 32; ch < 127; ++ch) {
            const char text = char(ch);
            all += text;
            ASSERT_TRUE(GetTextExtentPoint32A(dc, &text, 1, &size));
            // Advances are whole pixels, so up to half a pixel of rounding is expected, and 0.6
            // leaves a little slack. A regular 'W' at 16 pixels is 15.1 and may measure 15.
            EXPECT_NEAR(size.cx, c.widths[ch - 32] * em / 1000.0, 0.6) << "character '" << text << "'";
            EXPECT_EQ(size.cy, cellHeight);
        }
        // No kerning: a text is as wide as its characters.
        long sum = 0;
        for (char ch : all) {
            GetTextExtentPoint32A(dc, &ch, 1, &size);
            sum += size.cx;
        }
        ASSERT_TRUE(GetTextExtentPoint32A(dc, all.c_str(), int(all.size()), &size));
        // Holds exactly and not just nearly, because the whole text must be the sum of the already
        // rounded advances.
        EXPECT_EQ(size.cx, sum);
        ASSERT_TRUE(GetTextExtentPoint32A(dc, "", 0, &size));
        EXPECT_EQ(size.cx, 0);
        // Empty text has no width but still has the height of a line.
        EXPECT_EQ(size.cy, cellHeight);
    }
}

// Characters are bytes of the ANSI code page (Windows-1252): 0x80 is the euro sign, 0x93 a left
// double quotation mark, 0xE9 e with acute.
TEST_F(Fonts, BytesAreAnsiCharacters)
{
    Use(MakeFont(-16, FW_NORMAL, "Arial"));
    const struct {
        char byte;
        int width;
    } cases[] = {{'\x80', 556}, {'\x93', 333}, {'\xe9', 556}, {'\xd7', 584}};
    for (const auto& c : cases) {
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, &c.byte, 1, &size));
        // The widths are thousandths of an em of 16 pixels, so the multiplication sign 0xD7 should
        // measure close to 584 * 16 / 1000 = 9.3. The cast keeps bytes above 0x7F from printing as
        // negative numbers.
        EXPECT_NEAR(size.cx, c.width * 16 / 1000.0, 0.6) << std::hex << int((unsigned char)c.byte);
    }
}

TEST_F(Fonts, APositiveHeightIsTheCellHeight)
{
    for (int height : {13, 20, 37}) {
        Use(MakeFont(height, FW_NORMAL, "Arial"));
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_EQ(tm.tmHeight, height);
        // The em is the cell less the internal leading.
        const double em = height / (kAscent + kDescent);
        // The metrics are whole pixels while em is not, which allows half a pixel; the tiny extra
        // absorbs floating-point error.
        EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, em, 0.5 + 1e-9);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, "W", 1, &size));
        EXPECT_NEAR(size.cx, 944 * em / 1000.0, 0.6);
    }
}

TEST_F(Fonts, WidthScalesTheAdvances)
{
    Use(MakeFont(-32, FW_NORMAL, "Arial"));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    SIZE normal{};
    GetTextExtentPoint32A(dc, "xxxxxxxxxx", 10, &normal);
    // Asks for twice the average width that the natural font reported, at the same height, so only
    // the horizontal scale may change.
    Use(CreateFontA(-32, tm.tmAveCharWidth * 2, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY,
                    VARIABLE_PITCH, "Arial"));
    // The width asked for is the average character width of the new font.
    TEXTMETRICA wideMetrics{};
    ASSERT_TRUE(GetTextMetricsA(dc, &wideMetrics));
    EXPECT_NEAR(wideMetrics.tmAveCharWidth, tm.tmAveCharWidth * 2, 1);
    SIZE wide{};
    GetTextExtentPoint32A(dc, "xxxxxxxxxx", 10, &wide);
    // The ratio has some room because each advance is rounded on its own in both fonts.
    EXPECT_NEAR(double(wide.cx) / normal.cx, 2.0, 0.1);
    EXPECT_EQ(wide.cy, normal.cy);
}

TEST_F(Fonts, DescriptionAndFailures)
{
    // Longer than LF_FACESIZE, which has room for 31 characters and the null. The shortened name
    // matches no face either, so the request for it returns null.
    const std::string longName(80, 'A');
    HFONT f = MakeFont(-16, FW_BOLD, "Arial");
    ASSERT_NE(f, nullptr);
    // Stored without Use, so the font is deleted at the end without ever being selected; the
    // description must work for such a font too.
    fonts.push_back(f);
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    // Without a buffer the call returns the size that the description needs.
    EXPECT_EQ(GetObjectA(f, 0, nullptr), int(sizeof(LOGFONTA)));
    EXPECT_EQ(GetObjectType(f), DWORD(OBJ_FONT));

    // A face name longer than a LOGFONT holds is read only as far as it holds.
    EXPECT_EQ(MakeFont(-16, FW_NORMAL, longName.c_str()), nullptr);

    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "x", 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, nullptr, 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", 1, nullptr));
    EXPECT_EQ(MakeFont(-100000, FW_NORMAL, "Arial"), nullptr) << "absurd heights are refused";
}

TEST_F(Fonts, ADCStartsWithAFontOfItsOwn)
{
    EXPECT_EQ(GetObjectType(ownFont), DWORD(OBJ_FONT));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "x", 1, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    // The call reports success although the font stays alive, which the type check on the next
    // line confirms.
    EXPECT_TRUE(DeleteObject(ownFont)) << "a stock font is not deleted";
    EXPECT_EQ(GetObjectType(ownFont), DWORD(OBJ_FONT));
    HFONT f = Use(MakeFont(-16, FW_NORMAL, "Arial"));
    EXPECT_FALSE(DeleteObject(f)) << "a selected font stays";
    // Selecting returns the font that was replaced, and f can then be deleted by TearDown.
    EXPECT_EQ(SelectObject(dc, ownFont), f);
}

TEST(GdiDeviceCaps, TheScreenAsTheFontCodeSeesIt)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    HDC mem = CreateCompatibleDC(screen);
    for (HDC dc : {screen, mem}) {
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
        EXPECT_GT(GetDeviceCaps(dc, VERTRES), 0);
    }
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 0);
    EXPECT_EQ(SetMapMode(mem, MM_TEXT), MM_TEXT);
    // A refused mode returns 0 and leaves the old one in place, as GetMapMode shows next.
    EXPECT_EQ(SetMapMode(mem, MM_ANISOTROPIC), 0) << "only device units are offered";
    EXPECT_EQ(GetMapMode(mem), MM_TEXT);
    // Both wrong ways of giving a DC back must fail without harming it, because the correct calls
    // after them are expected to succeed.
    EXPECT_EQ(ReleaseDC(nullptr, mem), 0) << "a memory DC is deleted, not released";
    EXPECT_FALSE(DeleteDC(screen)) << "a screen DC is released, not deleted";
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The screen DC is already released, so a second release reports 0.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
}

} // namespace

namespace {

TEST(GdiWindowDC, AWindowHandsOutADCThatItTakesBack)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GdiDCTestWindow";
    // A stock brush needs no deletion, so the test does not clean it up.
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "GdiDCTestWindow", "dc", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "x", 1, &size)) << "a window DC measures text";
    EXPECT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, "x", 1, nullptr));
    // The DC belongs to hwnd, so releasing it for the null window is refused, and it stays valid
    // for the proper release that follows.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "released by the window it came from";
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    EXPECT_TRUE(DestroyWindow(hwnd));
    // The handle value is still in the variable, but the window behind it no longer exists.
    EXPECT_EQ(GetDC(hwnd), nullptr) << "no DC for a window that is gone";
    // Comes after DestroyWindow, since a class cannot be unregistered while one of its windows
    // exists.
    UnregisterClassA("GdiDCTestWindow", wc.hInstance);
}

} // namespace
