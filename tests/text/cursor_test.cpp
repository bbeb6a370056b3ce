// The device cursor made from the system cursors' monochrome bitmaps, with and without the mark.
#include "text/devicehelpers.h"
#include "dib_info.h"
#include "testing/gdi32_testing.h"
#include "text_fixture.h"

using namespace texttest;

namespace {

// The mark's lit pixels in the top-left 12 x 5 corner, written out.
// clang-format off
const char* const kMark[5] = {
    "XX..XX..XX..",
    "X.X...X.X.X.",
    "X.X..X..X.X.",
    "X.X...X.X.X.",
    "XX..XX..XX..",
};
// clang-format on
bool MarkLit(int x, int y) { return x < 12 && y < 5 && kMark[y][x] == 'X'; }

// The cursor's AND and XOR masks as 0 / 1 per pixel, read top-down by the test.
struct Masks {
    // Taken from the mask bitmap itself, so a 32 x 64 mask gives a 32 x 32 image.
    int width = 0, height = 0; // of the image: half the mask bitmap's height
    // Both are row-major with width * height entries: pixel (x, y) is at y * width + x.
    std::vector<int> andBits, xorBits;
    DWORD hotX = 0, hotY = 0;
};
// Reads the masks through GDI alone, without MakeDeviceCursor, so the tests have an independent
// source for the expected pixels. The EXPECT checks record a failure but do not stop the read.
Masks ReadMasks(HCURSOR cursor)
{
    Masks m;
    ICONINFO ii{};
    // GetIconInfo creates the bitmaps for its caller, who must delete them. With no colour bitmap,
    // hbmMask is the only one to release.
    EXPECT_TRUE(GetIconInfo(cursor, &ii));
    EXPECT_EQ(ii.hbmColor, nullptr) << "system cursors are monochrome";
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(ii.hbmMask, sizeof bm, &bm), int(sizeof bm));
    m.width = bm.bmWidth;
    // A monochrome cursor stacks its AND mask above its XOR mask in one bitmap, so the image has
    // half the rows.
    m.height = bm.bmHeight / 2;
    m.hotX = ii.xHotspot;
    m.hotY = ii.yHotspot;
    // The negative height asks for top-down rows, which puts the AND mask first in the buffer.
    BITMAPINFO bmi = DibInfo(bm.bmWidth, -bm.bmHeight);
    std::vector<uint32_t> rows(size_t(bm.bmWidth) * bm.bmHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDIBits(dc, ii.hbmMask, 0, UINT(bm.bmHeight), rows.data(), &bmi, DIB_RGB_COLORS), bm.bmHeight);
    DeleteDC(dc);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            // GetDIBits expands a set bit to white and a clear one to black; the top byte carries
            // no colour and is masked off.
            m.andBits.push_back((rows[size_t(y) * m.width + x] & 0xFFFFFF) != 0);
            // The XOR row lies m.height rows below its AND row: for pixel (2, 3) of a 32 x 32
            // cursor the index is (3 + 32) * 32 + 2 = 1122.
            m.xorBits.push_back((rows[size_t(y + m.height) * m.width + x] & 0xFFFFFF) != 0);
        }
    DeleteObject(ii.hbmMask);
    return m;
}

class DeviceCursorTest : public TextDeviceTest {};

} // namespace

// Rebuilds each expected pixel from the cursor's own masks and compares the whole image, first
// plain and then marked.
TEST_F(DeviceCursorTest, MonochromeSystemCursorsWithAndWithoutTheMark)
{
    const struct {
        const char* name;
        LPCSTR id;
        DWORD hotX, hotY;
    } cursors[] = {
        {"arrow", IDC_ARROW, 0, 0},
        {"ibeam", IDC_IBEAM, 4, 8},
        {"cross", IDC_CROSS, 10, 10},
        {"hand", IDC_HAND, 5, 0},
    };
    for (const auto& c : cursors) {
        const HCURSOR cursor = LoadCursorA(nullptr, c.id);
        ASSERT_NE(cursor, nullptr) << c.name;
        const Masks masks = ReadMasks(cursor);
        // Fatal checks, because the loops below index the masks with a fixed stride of 32.
        ASSERT_EQ(masks.width, 32);
        ASSERT_EQ(masks.height, 32);
        for (BOOL watermark : {FALSE, TRUE}) {
            // Counted after ReadMasks has released its objects, so a difference can only come from
            // MakeDeviceCursor.
            const size_t gdiBefore = win32::testing::LiveGdiObjects();
            EXPECT_EQ(MakeDeviceCursor(dev, cursor, watermark), S_OK) << c.name;
            EXPECT_EQ(win32::testing::LiveGdiObjects(), gdiBefore) << c.name;
            const d3d9::testing::CursorState state = d3d9::testing::GetCursorState(dev);
            EXPECT_EQ(state.width, 32u);
            EXPECT_EQ(state.height, 32u);
            EXPECT_EQ(state.hotX, c.hotX) << c.name;
            EXPECT_EQ(state.hotY, c.hotY) << c.name;
            // The table pins the known hot spots; this ties the same values to what GetIconInfo
            // reported.
            EXPECT_EQ(state.hotX, masks.hotX);
            EXPECT_EQ(state.hotY, masks.hotY);
            EXPECT_FALSE(state.visible) << "the caller shows the cursor";
            ASSERT_EQ(state.argb.size(), 32u * 32u);
            int opaque = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const size_t i = size_t(y) * 32 + x;
                    // AND 0: opaque, white or black by XOR; AND 1: transparent whatever XOR says.
                    uint32_t expected = masks.andBits[i] ? 0x00000000u : (masks.xorBits[i] ? 0xFFFFFFFFu : 0xFF000000u);
                    // The mark is ORed in: transparent 0x00000000 and black 0xFF000000 both become
                    // opaque grey 0xFF808080, while white 0xFFFFFFFF stays white.
                    if (watermark && MarkLit(x, y))
                        expected |= 0xFF808080u;
                    EXPECT_EQ(state.argb[i], expected)
                        << c.name << " (" << x << "," << y << ") watermark " << watermark;
                    opaque += (state.argb[i] >> 24) == 0xFF;
                }
            // Keeps an empty image from passing merely because the masks were empty too.
            EXPECT_GT(opaque, 20) << c.name;
        }
    }
}

// Pins literal pixel values, one for each kind of source pixel, so it does not depend on ReadMasks
// being right.
TEST_F(DeviceCursorTest, MarkOnTheArrowsCorner)
{
    // The arrow's corner: (0,0) opaque black, (1,0) transparent, (2,3) opaque white, all lit.
    ASSERT_EQ(MakeDeviceCursor(dev, LoadCursorA(nullptr, IDC_ARROW), FALSE), S_OK);
    const std::vector<uint32_t> plain = d3d9::testing::GetCursorState(dev).argb;
    ASSERT_EQ(MakeDeviceCursor(dev, LoadCursorA(nullptr, IDC_ARROW), TRUE), S_OK);
    const std::vector<uint32_t> marked = d3d9::testing::GetCursorState(dev).argb;
    ASSERT_EQ(plain.size(), 32u * 32u);
    EXPECT_EQ(plain[0], 0xFF000000u);
    EXPECT_EQ(marked[0], 0xFF808080u);
    EXPECT_EQ(plain[1], 0x00000000u);
    EXPECT_EQ(marked[1], 0xFF808080u);
    EXPECT_EQ(plain[3 * 32 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(marked[3 * 32 + 2], 0xFFFFFFFFu);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const size_t i = size_t(y) * 32 + x;
            if (!MarkLit(x, y)) {
                EXPECT_EQ(marked[i], plain[i]) << "(" << x << "," << y << ") is outside the mark";
            } else if (marked[i] != plain[i]) {
                // Lit pixels over white stay equal and are not counted, so the total is below the
                // mark's 27 lit pixels if any lie on white.
                ++changed;
            }
        }
    EXPECT_GT(changed, 15);
}

// The cross goes on first because its hot spot (10, 10) is not zero, so a cursor reset by a failed
// call would show in the comparison.
TEST_F(DeviceCursorTest, ACursorWithoutIconInformationChangesNothing)
{
    ASSERT_EQ(MakeDeviceCursor(dev, LoadCursorA(nullptr, IDC_CROSS), FALSE), S_OK);
    const d3d9::testing::CursorState before = d3d9::testing::GetCursorState(dev);
    const size_t gdiBefore = win32::testing::LiveGdiObjects();
    // An arbitrary value that no cursor load returned here; it must fail just as the null handle
    // does.
    EXPECT_EQ(MakeDeviceCursor(dev, reinterpret_cast<HCURSOR>(uintptr_t(0x1234)), TRUE), E_FAIL);
    EXPECT_EQ(MakeDeviceCursor(dev, nullptr, TRUE), E_FAIL);
    EXPECT_EQ(win32::testing::LiveGdiObjects(), gdiBefore);
    const d3d9::testing::CursorState after = d3d9::testing::GetCursorState(dev);
    EXPECT_EQ(after.hotX, before.hotX);
    EXPECT_EQ(after.hotY, before.hotY);
    EXPECT_EQ(after.argb, before.argb);
}
