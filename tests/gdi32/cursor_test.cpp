/*
 * Loads the system cursors and rebuilds their images from the mask bitmap that GetIconInfo
 * returns, then checks size, hot spot and colours. ReadCursor does the conversion into an Image
 * for the first two tests; the last one calls GetIconInfo directly to look at who owns the
 * bitmaps. Each successful GetIconInfo hands over a new mask that the caller must delete, and the
 * first test compares the count of live GDI objects to prove that this happens.
 */
#include <windows.h>

#include "testing/gdi32_testing.h"
#include "dib_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct CursorCase {
    const char* name;
    LPCSTR id;
};

const CursorCase kCursors[] = {
    {"arrow", IDC_ARROW}, {"size all", IDC_SIZEALL}, {"wait", IDC_WAIT},
    {"cross", IDC_CROSS}, {"i-beam", IDC_IBEAM},     {"hand", IDC_HAND},
};

// The cursor's image as the device cursor builds it from GetIconInfo, GetObjectA and GetDIBits:
// opaque colour where the AND mask is 0, transparent where it is 1.
struct Image {
    int width = 0, height = 0;
    DWORD hotX = 0, hotY = 0;
    std::vector<uint32_t> pixels; // top-down
    // There is no bounds check, so callers must make sure that x and y lie inside the image.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Returns false only when GetIconInfo fails, and then leaves image untouched. Other problems are
// recorded with EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
bool ReadCursor(HCURSOR cursor, Image& image)
{
    ICONINFO info{};
    if (!GetIconInfo(cursor, &info))
        return false;
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.hbmColor, nullptr) << "monochrome";
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(info.hbmMask, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // A monochrome cursor stacks its AND mask on its XOR mask in one bitmap, so a 64-row mask is a
    // 32-row image.
    const int width = bm.bmWidth, maskHeight = bm.bmHeight, height = int(unsigned(maskHeight) >> 1);
    std::vector<uint32_t> mask(size_t(width) * size_t(maskHeight));
    BITMAPINFO bmi = DibInfo(width, maskHeight);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, info.hbmMask);
    EXPECT_EQ(GetDIBits(memory, info.hbmMask, 0, UINT(maskHeight), mask.data(), &bmi, DIB_RGB_COLORS), maskHeight);
    SelectObject(memory, old);
    image.width = width;
    image.height = height;
    image.hotX = info.xHotspot;
    image.hotY = info.yHotspot;
    image.pixels.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The bottom-up read puts the XOR half first and the AND half second, each with its
            // last row first. With height 32, image row 0 takes its colour from mask row 31 and
            // its AND bit from row 63.
            const uint32_t color = mask[size_t(height - 1 - y) * size_t(width) + size_t(x)];
            const uint32_t andBit = mask[size_t(maskHeight - 1 - y) * size_t(width) + size_t(x)];
            image.pixels[size_t(y) * size_t(width) + size_t(x)] = andBit ? 0u : (color | 0xFF000000u);
        }
    // The mask was taken out of the memory DC above; while selected it could not be deleted.
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_TRUE(DeleteDC(memory));
    return true;
}

TEST(SystemCursors, MonochromeImagesWithTheirHotSpots)
{
    // Taken before the first cursor is loaded, so anything left over from the loop shows as a
    // difference at the end.
    const size_t baseline = win32::testing::LiveGdiObjects();
    for (const CursorCase& c : kCursors) {
        SCOPED_TRACE(c.name);
        HCURSOR cursor = LoadCursorA(nullptr, c.id);
        ASSERT_NE(cursor, nullptr);
        Image image;
        ASSERT_TRUE(ReadCursor(cursor, image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        // These stop the test on failure because the hot spot is used as an index into the pixels
        // right after.
        ASSERT_LT(image.hotX, 32u);
        ASSERT_LT(image.hotY, 32u);
        EXPECT_NE(image.At(int(image.hotX), int(image.hotY)), 0u) << "the hot spot lies on the drawing";
        int black = 0, white = 0, clear = 0;
        for (uint32_t p : image.pixels) {
            black += p == 0xFF000000u;
            white += p == 0xFFFFFFFFu;
            clear += p == 0;
        }
        // Each pixel adds to at most one counter, so a sum of 1024 leaves no room for another
        // colour.
        EXPECT_EQ(black + white + clear, 32 * 32) << "only opaque black, opaque white and transparent";
        EXPECT_GT(black, 0) << "an outline";
        EXPECT_GT(white, 0) << "a fill";
        EXPECT_GT(clear, 32 * 32 / 2);
        EXPECT_EQ(image.At(31, 31), 0u);
    }
    EXPECT_EQ(win32::testing::LiveGdiObjects(), baseline) << "the caller's copies are all deleted";
}

TEST(SystemCursors, TheArrowPointsFromItsTopLeftCorner)
{
    Image image;
    ASSERT_TRUE(ReadCursor(LoadCursorA(nullptr, IDC_ARROW), image));
    EXPECT_EQ(image.hotX, 0u);
    EXPECT_EQ(image.hotY, 0u);
    EXPECT_EQ(image.At(0, 0), 0xFF000000u);
    EXPECT_EQ(image.At(1, 0), 0u);
    // The left edge runs straight down; the fill is white inside it.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(image.At(0, y), 0xFF000000u) << y;
    EXPECT_EQ(image.At(1, 5), 0xFFFFFFFFu);
}

TEST(SystemCursors, EveryCallHandsOutFreshBitmaps)
{
    HCURSOR cursor = LoadCursorA(nullptr, IDC_WAIT);
    ICONINFO a{}, b{};
    ASSERT_TRUE(GetIconInfo(cursor, &a));
    ASSERT_TRUE(GetIconInfo(cursor, &b));
    // Separate handles let each caller delete its own mask, which the next lines try in turn.
    EXPECT_NE(a.hbmMask, b.hbmMask);
    EXPECT_TRUE(DeleteObject(a.hbmMask));
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(b.hbmMask, sizeof bm, &bm), int(sizeof bm)) << "one copy outlives the other";
    EXPECT_TRUE(DeleteObject(b.hbmMask));

    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(nullptr, &info));
    EXPECT_FALSE(GetIconInfo((HICON)(uintptr_t)0x7777, &info));
    EXPECT_FALSE(GetIconInfo(cursor, nullptr));
}

} // namespace
