// The device cursor from cursors the layer has no drawing of: colour cursors and cursors smaller
// than the mark. This program supplies its own GetIconInfo, which hands out bitmaps the test
// builds (in place of the layer's, which knows only the monochrome system cursors).
#include "text/devicehelpers.h"
#include "testing/gdi32_testing.h"
#include "text_fixture.h"

#include <functional>
#include <map>

using namespace texttest;

namespace {

// A cursor drawn as rows of characters: '.' transparent (AND 1), 'K' black, 'W' white,
// 'R' red, 'G' green (AND 0); the colour bitmap, when there is one, holds colour | alpha.
struct TestCursor {
    bool colour;
    DWORD hotX, hotY;
    std::vector<std::string> rows;
    uint8_t alpha = 0; // alpha byte stored in the colour bitmap's pixels
};

uint32_t ColourOf(char c)
{
    switch (c) {
    case 'W':
        return 0xFFFFFF;
    case 'R':
        return 0xFF0000;
    case 'G':
        return 0x00FF00;
    default:
        return 0x000000;
    }
}

std::map<uintptr_t, TestCursor>& Cursors()
{
    static std::map<uintptr_t, TestCursor> cursors;
    return cursors;
}

// Rows of a 1-bit device bitmap are word-aligned, most significant bit first.
HBITMAP MonoBitmap(int width, const std::vector<std::vector<int>>& bits)
{
    const int stride = (width + 15) / 16 * 2;
    std::vector<uint8_t> data(size_t(stride) * bits.size(), 0);
    for (size_t y = 0; y < bits.size(); ++y)
        for (int x = 0; x < width; ++x)
            if (bits[y][x])
                data[y * stride + x / 8] |= uint8_t(0x80 >> (x & 7));
    return CreateBitmap(width, int(bits.size()), 1, 1, data.data());
}

} // namespace

BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    auto it = Cursors().find(reinterpret_cast<uintptr_t>(hIcon));
    if (it == Cursors().end() || !piconinfo)
        return FALSE;
    const TestCursor& c = it->second;
    const int w = int(c.rows[0].size()), h = int(c.rows.size());
    std::vector<std::vector<int>> andBits(h, std::vector<int>(w)), xorBits(h, std::vector<int>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            andBits[y][x] = c.rows[y][x] == '.';
            xorBits[y][x] = c.rows[y][x] == 'W';
        }
    piconinfo->fIcon = FALSE;
    piconinfo->xHotspot = c.hotX;
    piconinfo->yHotspot = c.hotY;
    if (c.colour) {
        piconinfo->hbmMask = MonoBitmap(w, andBits);
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] =
                    (uint32_t(c.alpha) << 24) | (c.rows[y][x] == '.' ? 0 : ColourOf(c.rows[y][x]));
        piconinfo->hbmColor = CreateBitmap(w, h, 1, 32, pixels.data());
    } else {
        std::vector<std::vector<int>> both = andBits;
        both.insert(both.end(), xorBits.begin(), xorBits.end());
        piconinfo->hbmMask = MonoBitmap(w, both);
        piconinfo->hbmColor = nullptr;
    }
    return TRUE;
}

namespace {

const char* const kMark[5] = {
    "XX..XX..XX..", "X.X...X.X.X.", "X.X..X..X.X.", "X.X...X.X.X.", "XX..XX..XX..",
};

class CursorBitmapsTest : public TextDeviceTest {
protected:
    void TearDown() override
    {
        Cursors().clear();
        TextDeviceTest::TearDown();
    }
    HCURSOR Add(const TestCursor& c)
    {
        const uintptr_t h = 0x7E570000u + Cursors().size();
        Cursors()[h] = c;
        return reinterpret_cast<HCURSOR>(h);
    }
    // The image the device must hold, worked out from the drawing.
    static std::vector<uint32_t> Expected(const TestCursor& c, bool watermark)
    {
        std::vector<uint32_t> out;
        for (size_t y = 0; y < c.rows.size(); ++y)
            for (size_t x = 0; x < c.rows[y].size(); ++x) {
                uint32_t p = c.rows[y][x] == '.' ? 0u : 0xFF000000u | ColourOf(c.rows[y][x]);
                if (watermark && x < 12 && y < 5 && kMark[y][x] == 'X')
                    p |= 0xFF808080u;
                out.push_back(p);
            }
        return out;
    }
    void Check(const TestCursor& c, bool watermark)
    {
        const HCURSOR h = Add(c);
        const size_t gdiBefore = win32::testing::LiveGdiObjects();
        ASSERT_EQ(MakeDeviceCursor(dev, h, watermark), S_OK);
        EXPECT_EQ(win32::testing::LiveGdiObjects(), gdiBefore) << "the icon's bitmaps are deleted";
        const d3d9::testing::CursorState s = d3d9::testing::GetCursorState(dev);
        EXPECT_EQ(s.width, c.rows[0].size());
        EXPECT_EQ(s.height, c.rows.size());
        EXPECT_EQ(s.hotX, c.hotX);
        EXPECT_EQ(s.hotY, c.hotY);
        const std::vector<uint32_t> expected = Expected(c, watermark);
        ASSERT_EQ(s.argb.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(s.argb[i], expected[i])
                << std::hex << "pixel " << std::dec << i % s.width << "," << i / s.width << " watermark " << watermark;
    }
};

} // namespace

TEST_F(CursorBitmapsTest, ColourCursorsAreOpaqueWhateverAlphaTheyHeld)
{
    TestCursor c{true,
                 3,
                 7,
                 {
                     "RRRR....GGGGWWWW",
                     "R..R....G..GW..W",
                     "RRRRKKKKGGGGWWWW",
                     "....KKKK........",
                     "WWWW....RRRR....",
                     "W..W....R..R....",
                     "WWWWGGGGRRRRKKKK",
                     "........GGGGKKKK",
                 }};
    for (uint8_t alpha : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF)}) {
        c.alpha = alpha;
        Check(c, false);
        Check(c, true);
    }
}

TEST_F(CursorBitmapsTest, CursorsSmallerThanTheMarkGetThePartInside)
{
    // Monochrome, 8 wide and 3 high (a 6-row mask): the mark is cut at both edges.
    Check(TestCursor{false, 1, 2, {"KKKKWWWW", "K......W", "WWWWKKKK"}}, true);
    // Colour, 5 wide and 8 high.
    Check(TestCursor{true, 4, 0, {"RRRRR", "R...R", "GGGGG", "G...G", "WWWWW", "KKKKK", ".....", "RGBWK"}}, true);
    // One pixel.
    Check(TestCursor{false, 0, 0, {"."}}, true);
}

TEST_F(CursorBitmapsTest, AFailedSurfaceOrCursorCallLeavesTheDevicesCursor)
{
    ASSERT_EQ(MakeDeviceCursor(dev, Add(TestCursor{false, 0, 0, {"WK", "KW"}}), FALSE), S_OK);
    const d3d9::testing::CursorState before = d3d9::testing::GetCursorState(dev);
    const size_t gdiBefore = win32::testing::LiveGdiObjects();
    // A hot spot outside the image: the device refuses the cursor.
    EXPECT_EQ(MakeDeviceCursor(dev, Add(TestCursor{false, 9, 9, {"WWW", "WWW"}}), TRUE), D3DERR_INVALIDCALL);
    // Larger than the device takes for a cursor.
    EXPECT_EQ(
        MakeDeviceCursor(dev, Add(TestCursor{false, 0, 0, std::vector<std::string>(300, std::string(300, 'K'))}), TRUE),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(win32::testing::LiveGdiObjects(), gdiBefore);
    const d3d9::testing::CursorState after = d3d9::testing::GetCursorState(dev);
    EXPECT_EQ(after.argb, before.argb);
    EXPECT_EQ(after.width, before.width);
}
