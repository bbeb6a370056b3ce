/*
 * Draws text through gdi32 into a 32-bit bitmap whose memory the tests can read, and checks the
 * pixels against the font's extents and metrics. Each test calls Make() for a DC with a font and a
 * bitmap selected, draws, and reads the result through At() or Changed(). Make() fills the bitmap
 * with the sentinel, so a pixel that still holds it was not drawn; tests that draw repeatedly
 * refill it in between, and the atlas test clears to 0 instead. TearDown() releases what Make()
 * made and compares the number of live GDI objects with the count from SetUp().
 */
#include <windows.h>

#include "testing/gdi32_testing.h"
#include "dib_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Its channels 0x12, 0x34 and 0x56 differ, so it can't be taken for a grey level, nor for black or
// white.
constexpr uint32_t kSentinel = 0x00123456; // a pixel no text operation writes by itself

// A memory DC holding a top-down 32-bit DIB section, as the glyph atlas draws into.
class TextTarget : public ::testing::Test {
protected:
    void SetUp() override { baseline = win32::testing::LiveGdiObjects(); }
    void TearDown() override
    {
        Release();
        EXPECT_EQ(win32::testing::LiveGdiObjects(), baseline);
    }
    // Undoes Make(). With no DC it returns at once, so a test may call it before the first Make()
    // and TearDown() may call it again. The old bitmap and font go back first because GDI does not
    // delete a bitmap selected into a DC. The section's memory goes with the bitmap, so bits must
    // not be used until the next Make().
    void Release()
    {
        if (!dc)
            return;
        SelectObject(dc, oldBitmap);
        SelectObject(dc, oldFont);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteObject(font));
        EXPECT_TRUE(DeleteDC(dc));
        dc = nullptr;
    }

    // Overwrites the handles it finds, so a second call in one test needs Release() first. A
    // negative fontHeight asks for an em height in pixels: -16 is 16 pixels.
    void Make(int w, int h, int fontHeight, int weight = FW_BOLD, DWORD quality = ANTIALIASED_QUALITY)
    {
        width = w;
        height = h;
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        // SetMapMode returns the previous mode, so this also checks that a new DC starts in
        // MM_TEXT, where one logical unit is one pixel and y grows downwards.
        ASSERT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
        font = CreateFontA(fontHeight, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, quality, VARIABLE_PITCH, "Arial");
        ASSERT_NE(font, nullptr);
        oldFont = SelectObject(dc, font);
        // The negative height asks for a top-down bitmap, whose row 0 is the top one; At() counts
        // rows that way.
        const BITMAPINFO bmi = DibInfo(w, -h);
        void* pv = nullptr;
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &pv, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        bits = static_cast<uint32_t*>(pv);
        oldBitmap = SelectObject(dc, bitmap);
        std::fill(bits, bits + w * h, kSentinel);
        // With white on black, each colour channel of a pixel in the cell is the glyph's coverage
        // there.
        SetTextColor(dc, 0xFFFFFF);
        SetBkColor(dc, 0);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
    }

    // Rows of 32-bit pixels need no padding, so a row is exactly width entries long. There is no
    // range check: x and y must lie inside the bitmap.
    uint32_t At(int x, int y) const { return bits[y * width + x]; }
    SIZE Extent(const char* s)
    {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, s, int(strlen(s)), &size));
        return size;
    }
    // The box of pixels that differ from the sentinel.
    RECT Changed() const
    {
        // Starts inside out, so the first changed pixel sets all four sides. Right and bottom are
        // exclusive: a lone pixel at (3, 4) gives {3, 4, 4, 5}. If nothing changed, the box stays
        // {width, height, 0, 0}, with left greater than right.
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != kSentinel) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }

    size_t baseline = 0;
    int width = 0, height = 0;
    HDC dc = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    // What the DC held before Make(), kept so that Release() can select it again.
    HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;
    // Points into the memory of the section that bitmap owns; it is not freed separately.
    uint32_t* bits = nullptr;
};

// White text on black with ETO_OPAQUE: the cell is painted, its pixels are grey levels of the
// coverage (so the blue channel carries it), ink stays in the cell's rows (overhangs of a pixel or two
// to the side are ink, never background) and the edges are smooth.
TEST_F(TextTarget, OpaqueTextFillsTheCellAndCarriesCoverage)
{
    Make(64, 48, -16);
    for (const char* text : {"x", "g", "W", "@", "j", "f"}) {
        SCOPED_TRACE(text);
        std::fill(bits, bits + width * height, kSentinel);
        const SIZE size = Extent(text);
        const int x0 = 10, y0 = 5;
        ASSERT_TRUE(ExtTextOutA(dc, x0, y0, ETO_OPAQUE, nullptr, text, 1, nullptr));
        const RECT changed = Changed();
        EXPECT_EQ(changed.top, y0);
        EXPECT_EQ(changed.bottom, y0 + size.cy);
        EXPECT_GE(changed.left, x0 - 2);
        EXPECT_LE(changed.right, x0 + size.cx + 2);
        int ink = 0, full = 0, partial = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = At(x, y);
                // The cell is half open like a RECT: the column at x0 + size.cx and the row at y0
                // + size.cy are outside.
                const bool inCell = x >= x0 && x < x0 + size.cx && y >= y0 && y < y0 + size.cy;
                if (!inCell) {
                    if (p == kSentinel)
                        continue;
                    // Ink blended over what was there: every channel moves toward white.
                    for (int shift = 0; shift <= 16; shift += 8)
                        EXPECT_GE(p >> shift & 0xFF, kSentinel >> shift & 0xFF) << "at " << x << "," << y;
                    // Overhanging ink is checked but not counted: the three counts below cover the
                    // cell only.
                    continue;
                }
                const uint32_t b = p & 0xFF;
                // A coverage of 0x80 must read 0x808080. The comparison also requires the top byte
                // to be 0.
                EXPECT_EQ(p, b << 16 | b << 8 | b) << "grey at " << x << "," << y;
                ink += b > 0;
                full += b == 0xFF;
                partial += b > 0 && b < 0xFF;
            }
        EXPECT_GT(ink, 10);
        EXPECT_GT(full, 0);
        EXPECT_GT(partial, 0) << "antialiased edges";
    }
}

TEST_F(TextTarget, ColoursBlendByCoverage)
{
    Make(64, 48, -16);
    // A COLORREF keeps red in its low byte, while a pixel of the bitmap keeps it in bits 16 to 23,
    // so solid text reads 0xFF0000 and bare background 0x0000FF.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    ASSERT_TRUE(ExtTextOutA(dc, 4, 4, ETO_OPAQUE, nullptr, "@", 1, nullptr));
    int mixed = 0;
    const SIZE size = Extent("@");
    for (int y = 4; y < 4 + size.cy; ++y)
        for (int x = 4; x < 4 + size.cx; ++x) {
            const uint32_t p = At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            EXPECT_EQ(g, 0);
            // Red rises with coverage as blue falls: a coverage of 100 gives about r = 100 and b =
            // 155, which add up to 255. The tolerance of 1 leaves room for rounding.
            EXPECT_NEAR(r + b, 255, 1) << "one coverage for both colours at " << x << "," << y;
            mixed += r > 0 && b > 0;
        }
    EXPECT_GT(mixed, 0);
}

TEST_F(TextTarget, BackgroundModes)
{
    Make(64, 48, -16);
    const SIZE size = Extent("x");
    // Opaque is the default mode: the cell is painted without ETO_OPAQUE too.
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    ASSERT_TRUE(TextOutA(dc, 0, 0, "x", 1));
    // The text starts at (0, 0), so the exclusive right and bottom of the box equal the cell's
    // width and height.
    EXPECT_EQ(Changed().right, size.cx);
    EXPECT_EQ(Changed().bottom, size.cy);

    // Transparent: only the ink changes, and it blends over what was there.
    std::fill(bits, bits + width * height, kSentinel);
    // SetBkMode returns the mode it replaces. TRANSPARENT stays set for the rest of the test,
    // including the rectangle fill at its end.
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    ASSERT_TRUE(ExtTextOutA(dc, 0, 0, 0, nullptr, "x", 1, nullptr));
    int untouched = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            untouched += At(x, y) == kSentinel;
    // Some of the cell must keep the sentinel, or a background was painted; not all of it may, or
    // no ink was drawn.
    EXPECT_GT(untouched, 0);
    EXPECT_LT(untouched, size.cx * size.cy);

    // ETO_OPAQUE with a rectangle fills the rectangle whatever the mode.
    std::fill(bits, bits + width * height, kSentinel);
    const RECT r{30, 20, 40, 30};
    // The empty string draws no glyph, so the changed box comes from the rectangle alone: columns
    // 30 to 39 and rows 20 to 29.
    ASSERT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr));
    const RECT changed = Changed();
    EXPECT_EQ(changed.left, 30);
    EXPECT_EQ(changed.top, 20);
    EXPECT_EQ(changed.right, 40);
    EXPECT_EQ(changed.bottom, 30);
}

TEST_F(TextTarget, AlignmentMovesTheCell)
{
    Make(96, 64, -16);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    const SIZE size = Extent("Wx");
    // The cell's expected corner when the reference point is (40, 30). For an extent 25 wide,
    // TA_RIGHT starts at 15 and TA_CENTER at 40 - 12 = 28, since the halving drops the remainder.
    // TA_BASELINE puts the top tmAscent rows above 30, TA_BOTTOM the full tmHeight.
    struct Case {
        UINT align;
        int left, top;
    } cases[] = {
        {TA_LEFT | TA_TOP, 40, 30},
        {TA_RIGHT | TA_TOP, 40 - size.cx, 30},
        {TA_CENTER | TA_TOP, 40 - size.cx / 2, 30},
        {TA_LEFT | TA_BASELINE, 40, 30 - tm.tmAscent},
        {TA_LEFT | TA_BOTTOM, 40, 30 - tm.tmHeight},
        {TA_CENTER | TA_BASELINE, 40 - size.cx / 2, 30 - tm.tmAscent},
    };
    for (const Case& c : cases) {
        std::fill(bits, bits + width * height, kSentinel);
        SetTextAlign(dc, c.align);
        ASSERT_TRUE(ExtTextOutA(dc, 40, 30, ETO_OPAQUE, nullptr, "Wx", 2, nullptr));
        const RECT changed = Changed();
        EXPECT_EQ(changed.left, c.left) << c.align;
        EXPECT_EQ(changed.top, c.top) << c.align;
        // The width must match exactly, with no allowance for overhang, so this relies on "Wx"
        // leaving no ink beside its cell.
        EXPECT_EQ(changed.right - changed.left, size.cx) << c.align;
        EXPECT_EQ(changed.bottom - changed.top, size.cy) << c.align;
    }
}

TEST_F(TextTarget, ClippingAndOutOfRangeCoordinates)
{
    Make(32, 32, -16);
    const RECT clip{5, 5, 12, 12};
    // One rectangle serves both flags: it is filled with the background and it limits the glyphs.
    // Its right and bottom are exclusive, so column and row 11 are the last that may change.
    ASSERT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &clip, "WWW", 3, nullptr));
    const RECT changed = Changed();
    EXPECT_GE(changed.left, 5);
    EXPECT_GE(changed.top, 5);
    EXPECT_LE(changed.right, 12);
    EXPECT_LE(changed.bottom, 12);

    // Text hanging over every edge, far away, or with wild spacing draws what falls inside.
    const INT wild[3] = {INT32_MAX, INT32_MIN, 7};
    struct Case {
        int x, y;
        const INT* dx;
    } cases[] = {{-5, -5, nullptr},       {25, 25, nullptr},       {INT32_MIN, INT32_MIN, nullptr},
                 {INT32_MAX, 0, nullptr}, {0, INT32_MAX, nullptr}, {0, 0, wild}};
    // Only the return value is checked here: a call whose text falls wholly outside the bitmap
    // still has to succeed. Each case runs opaque with a centred baseline, then without ETO_OPAQUE
    // from the top left.
    for (const Case& c : cases) {
        std::fill(bits, bits + width * height, kSentinel);
        SetTextAlign(dc, TA_CENTER | TA_BASELINE);
        EXPECT_TRUE(ExtTextOutA(dc, c.x, c.y, ETO_OPAQUE, nullptr, "Wg@", 3, c.dx));
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        EXPECT_TRUE(ExtTextOutA(dc, c.x, c.y, 0, nullptr, "Wg@", 3, c.dx));
    }
    // The calls that must fail: no DC, a null string with a count of 1, and a negative count.
    EXPECT_FALSE(ExtTextOutA(nullptr, 0, 0, 0, nullptr, "x", 1, nullptr));
    EXPECT_FALSE(ExtTextOutA(dc, 0, 0, 0, nullptr, nullptr, 1, nullptr));
    EXPECT_FALSE(TextOutA(dc, 0, 0, "x", -1));
}

TEST_F(TextTarget, NonAntialiasedTextIsTwoLevelsOnly)
{
    Make(64, 48, -16, FW_NORMAL, NONANTIALIASED_QUALITY);
    ASSERT_TRUE(ExtTextOutA(dc, 2, 2, ETO_OPAQUE, nullptr, "@Wg", 3, nullptr));
    int ink = 0;
    const SIZE size = Extent("@Wg");
    for (int y = 2; y < 2 + size.cy; ++y)
        for (int x = 2; x < 2 + size.cx; ++x) {
            const uint32_t p = At(x, y);
            // With white on black, anything between the two values would be a smoothed edge.
            EXPECT_TRUE(p == 0 || p == 0xFFFFFF) << std::hex << p;
            ink += p != 0;
        }
    EXPECT_GT(ink, 20);
}

// The glyph atlas's use of GDI: lay the printable characters out in rows of cells as wide as their
// extents plus a margin on each side, paint each with ETO_OPAQUE, and find every character's ink
// inside its own cell (overhangs may reach into the margins), with nothing painted elsewhere.
TEST_F(TextTarget, AtlasLayoutKeepsEveryCharactersInkInItsCell)
{
    for (int fontHeight : {-16, -12}) {
        SCOPED_TRACE(fontHeight);
        // Make() would overwrite the handles of the previous pass, and TearDown() would then find
        // them still alive. On the first pass there is no DC and this does nothing.
        Release();
        Make(256, 256, fontHeight);
        // Zero is also the colour of the painted background, so any nonzero pixel in the finished
        // atlas is ink.
        std::fill(bits, bits + width * height, 0u);
        // Rounded up to whole pixels: an extent 18 high gives 5.4, so a margin of 6.
        const int margin = int(std::ceil(0.3f * float(Extent("x").cy)));
        struct Cell {
            int ch, left, top, right, bottom;
        };
        std::vector<Cell> cells;
        int x = margin, y = 0;
        for (int ch = 32; ch < 127; ++ch) {
            const char text = char(ch);
            SIZE size{};
            ASSERT_TRUE(GetTextExtentPoint32A(dc, &text, 1, &size));
            // The right margin has to fit too, which keeps every cell inside the bitmap. With a
            // margin of 6, a character 12 wide still fits at x = 238 (238 + 12 + 6 = 256) but
            // wraps at 239. The extra 1 leaves an empty row between rows of cells.
            if (x + size.cx + margin > width) {
                x = margin;
                y += size.cy + 1;
            }
            ASSERT_LE(y + size.cy, height);
            ASSERT_TRUE(ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, &text, 1, nullptr));
            cells.push_back({ch, x - margin, y, x + size.cx + margin, y + size.cy});
            // Steps over this cell's right margin and the next one's left margin, so neighbouring
            // cells touch without overlapping.
            x += size.cx + 2 * margin;
        }
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                // White on black has the same value in every channel, so the blue one is enough.
                if (!(At(px, py) & 0xFF))
                    continue;
                const bool inside = std::any_of(cells.begin(), cells.end(), [&](const Cell& c) {
                    return px >= c.left && px < c.right && py >= c.top && py < c.bottom;
                });
                EXPECT_TRUE(inside) << "ink outside every cell at " << px << "," << py;
            }
        for (const Cell& c : cells) {
            // Counts only coverage of at least 0x10, so a faint trace spilling over from a
            // neighbour does not pass for the character's own ink. The scan above takes any
            // nonzero pixel.
            int ink = 0;
            for (int py = c.top; py < c.bottom; ++py)
                for (int px = c.left; px < c.right; ++px)
                    ink += (At(px, py) & 0xFF) >= 0x10;
            if (c.ch == ' ')
                EXPECT_EQ(ink, 0);
            else
                EXPECT_GT(ink, 0) << "character '" << char(c.ch) << "' has ink in its cell";
        }
    }
}

} // namespace
