/*
 * Checks GDI bitmaps and memory DCs through the plain Win32 calls: what a bitmap reports about
 * itself, how its rows lie in memory, and who may select or delete it. Pixels are written through
 * a DIB section's pointer or given to CreateBitmap, then read back with GetPixel or GetDIBits and
 * compared with values worked out from the row order. The tests share the fixture's dc, so a
 * bitmap selected into it is swapped out again before it is deleted. The later tests cover refused
 * arguments, bad handles and the attributes a DC starts with.
 */
#include <windows.h>

#include "testing/gdi32_testing.h"
#include "dib_info.h"
#include "memory_dc_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bitmaps = MemoryDCTest;

TEST_F(Bitmaps, DibSectionsInBothRowOrders)
{
    // A negative height asks for a top-down section, a positive one for bottom-up; the image is
    // the same size either way.
    for (LONG h : {-3, 3}) {
        SCOPED_TRACE(h);
        BITMAPINFO bmi = DibInfo(4, h);
        void* pv = nullptr;
        HBITMAP bm = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &pv, nullptr, 0);
        ASSERT_NE(bm, nullptr);
        ASSERT_NE(pv, nullptr);
        uint32_t* px = static_cast<uint32_t*>(pv);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(px[i], 0u) << "sections start cleared";
        // Memory row r holds the top row r when top-down, the bottom row r when bottom-up.
        for (int r = 0; r < 3; ++r)
            for (int x = 0; x < 4; ++x)
                px[r * 4 + x] = uint32_t(0x00100000 * (r + 1) + x);

        // GetObjectA returns the number of bytes it filled in, so comparing with sizeof shows that
        // the whole structure was written.
        BITMAP info{};
        ASSERT_EQ(GetObjectA(bm, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmWidth, 4);
        // BITMAP gives the height without its sign; the row order survives only in the DIBSECTION
        // header checked further down.
        EXPECT_EQ(info.bmHeight, 3);
        EXPECT_EQ(info.bmWidthBytes, 16);
        EXPECT_EQ(info.bmPlanes, 1);
        EXPECT_EQ(info.bmBitsPixel, 32);
        EXPECT_EQ(info.bmBits, pv);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(bm, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biHeight, h);
        // Four pixels of four bytes make a 16-byte row, and three rows make 48.
        EXPECT_EQ(ds.dsBmih.biSizeImage, 48u);

        HGDIOBJ old = SelectObject(dc, bm);
        const int topRowInMemory = h < 0 ? 0 : 2;
        // A pixel is 0x00RRGGBB in memory, so the row number shows in red and x in blue. Top-down,
        // (1, 0) is 0x00100001 and reads as RGB(0x10, 0, 1); bottom-up it comes from memory row 2,
        // 0x00300001, and reads as RGB(0x30, 0, 1). COLORREF keeps red in the low byte, so the raw
        // values cannot be compared.
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x10 * (topRowInMemory + 1), 0, 1));
        // Columns run from 0 to 3, so x = 4 is the first one outside.
        EXPECT_EQ(GetPixel(dc, 4, 0), CLR_INVALID);

        // Read back in either order: rows land where each order puts them.
        for (LONG outH : {-3, 3}) {
            BITMAPINFO out = DibInfo(4, outH);
            uint32_t got[12] = {};
            EXPECT_EQ(GetDIBits(dc, bm, 0, 3, got, &out, DIB_RGB_COLORS), 3);
            for (int memRow = 0; memRow < 3; ++memRow) {
                // Both orders are translated through the row counted from the top. For a bottom-up
                // section read top-down, output row 0 is top row 0, which the section keeps in
                // memory row 2.
                const int top = outH < 0 ? memRow : 2 - memRow; // the row from the top
                const int srcMem = h < 0 ? top : 2 - top;       // where the section keeps it
                EXPECT_EQ(got[memRow * 4 + 2], px[srcMem * 4 + 2]) << outH << " row " << memRow;
            }
        }
        // The section has to leave the DC first, since DeleteObject refuses a selected bitmap.
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(bm));
    }
}

// A monochrome bitmap reads back as black (0) and white (0x00FFFFFF) pixels, first bit leftmost.
TEST_F(Bitmaps, MonochromeBitmapsReadBackAsBlackAndWhite)
{
    // 16 x 2, rows word-aligned: top row 10110000 00000001, bottom row 01000000 10000000.
    const BYTE bits[4] = {0xB0, 0x01, 0x40, 0x80};
    HBITMAP bm = CreateBitmap(16, 2, 1, 1, bits);
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bm, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidthBytes, 2);
    // Only a DIB section exposes its pixels; a bitmap from CreateBitmap reports no pointer.
    EXPECT_EQ(info.bmBits, nullptr);

    BITMAPINFO out = DibInfo(16, 2); // bottom-up: the bottom row first
    uint32_t got[32] = {};
    ASSERT_EQ(GetDIBits(dc, bm, 0, 2, got, &out, DIB_RGB_COLORS), 2);
    const uint32_t W = 0x00FFFFFF;
    // From the bytes 0x40, 0x80: bit 6 of the first byte is pixel 1, and the top bit of the second
    // is pixel 8.
    const uint32_t bottom[16] = {0, W, 0, 0, 0, 0, 0, 0, W, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t top[16] = {W, 0, W, W, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, W};
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(got[x], bottom[x]) << x;
        EXPECT_EQ(got[16 + x], top[x]) << x;
    }
    // Start and count select scan lines, counted from the bottom.
    uint32_t one[16] = {};
    ASSERT_EQ(GetDIBits(dc, bm, 1, 5, one, &out, DIB_RGB_COLORS), 1);
    EXPECT_EQ(std::memcmp(one, top, sizeof one), 0);
    EXPECT_EQ(GetDIBits(dc, bm, 2, 1, one, &out, DIB_RGB_COLORS), 0);

    // With no buffer and no depth, GetDIBits describes the bitmap.
    BITMAPINFO ask{};
    // Only biSize is filled in; the zero biBitCount is what turns the call into a query.
    ask.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_NE(GetDIBits(dc, bm, 0, 2, nullptr, &ask, DIB_RGB_COLORS), 0);
    EXPECT_EQ(ask.bmiHeader.biWidth, 16);
    EXPECT_EQ(ask.bmiHeader.biHeight, 2);
    EXPECT_EQ(ask.bmiHeader.biBitCount, 1);
    EXPECT_TRUE(DeleteObject(bm));
}

// What the device cursor does with a cursor's mask: a 32 x 64 monochrome bitmap, AND mask over XOR
// mask, read as a bottom-up 32-bit DIB of 64 rows into one array, then split into its halves.
TEST_F(Bitmaps, CursorMaskReadLikeTheDeviceCursor)
{
    std::vector<BYTE> bits(4 * 64, 0);
    // The leftmost pixel is the highest bit of its byte. Pixel (20, 52) falls in byte 52 * 4 + 2 =
    // 210 with the bit 0x80 >> 4 = 0x08.
    auto set = [&](int x, int y) { bits[size_t(y) * 4 + size_t(x) / 8] |= BYTE(0x80 >> (x % 8)); };
    // AND: transparent everywhere but an opaque 8 x 8 square at (4, 4); XOR: white in its left half,
    // and set at (20, 20) where AND is also set (an inverting pixel).
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (!(x >= 4 && x < 12 && y >= 4 && y < 12))
                set(x, y);
    // The XOR mask starts at row 32 of the same bitmap, hence the added 32.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 8; ++x)
            set(x, 32 + y);
    set(20, 32 + 20);
    HBITMAP mask = CreateBitmap(32, 64, 1, 1, bits.data());
    ASSERT_NE(mask, nullptr);

    BITMAP bm{};
    ASSERT_EQ(GetObjectA(mask, sizeof bm, &bm), int(sizeof bm));
    const int width = bm.bmWidth, maskHeight = bm.bmHeight, imageHeight = maskHeight >> 1;
    ASSERT_EQ(width, 32);
    ASSERT_EQ(imageHeight, 32);
    std::vector<uint32_t> array(size_t(width) * size_t(maskHeight));
    BITMAPINFO bmi = DibInfo(width, maskHeight);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, mask);
    EXPECT_EQ(GetDIBits(memory, mask, 0, UINT(maskHeight), array.data(), &bmi, DIB_RGB_COLORS), maskHeight);
    SelectObject(memory, old);

    for (int y = 0; y < imageHeight; ++y)
        for (int x = 0; x < width; ++x) {
            // The DIB is bottom-up, so the lower half of the bitmap, the XOR mask, comes first in
            // the array. For y = 0 this reads array row 31, which is bitmap row 32, and the AND
            // bit below comes from array row 63, which is bitmap row 0.
            const uint32_t color = array[size_t(imageHeight - 1 - y) * size_t(width) + size_t(x)];
            const uint32_t andBit = array[size_t(maskHeight - 1 - y) * size_t(width) + size_t(x)];
            // A set AND bit wins whatever the XOR bit says, so the inverting pixel at (20, 20)
            // becomes transparent.
            const uint32_t pixel = andBit ? 0u : (color | 0xFF000000u);
            const bool opaque = x >= 4 && x < 12 && y >= 4 && y < 12;
            const uint32_t expected = !opaque ? 0u : (x < 8 ? 0xFFFFFFFFu : 0xFF000000u);
            EXPECT_EQ(pixel, expected) << x << "," << y;
        }
    // The loop above cannot tell this bit from a clear one, because AND hides it. Array row 11 is
    // bitmap row 52, where it was set.
    EXPECT_EQ(array[size_t(imageHeight - 1 - 20) * 32 + 20], 0x00FFFFFFu) << "the inverting pixel's XOR bit";
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(mask));
}

TEST_F(Bitmaps, SelectionRulesOfMemoryDCs)
{
    // A memory DC starts with a 1 x 1 monochrome bitmap of its own.
    HBITMAP section = nullptr;
    BITMAPINFO bmi = DibInfo(8, -8);
    void* pv = nullptr;
    section = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &pv, nullptr, 0);
    ASSERT_NE(section, nullptr);
    // The DC's own bitmap is kept so that it can be put back; that is the way to free the section
    // again.
    HGDIOBJ own = SelectObject(dc, section);
    ASSERT_NE(own, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(own, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), section);

    HDC other = CreateCompatibleDC(dc);
    // The section is still in dc here, so both this selection and the deletion after it must be
    // refused without changing anything.
    EXPECT_EQ(SelectObject(other, section), nullptr) << "a bitmap is in one DC at a time";
    EXPECT_FALSE(DeleteObject(section)) << "a selected bitmap is not deleted";
    EXPECT_EQ(SelectObject(dc, own), section);
    EXPECT_NE(SelectObject(other, section), nullptr);
    // The section is left selected on purpose: deleting the DC has to free it, or the DeleteObject
    // that follows would fail.
    EXPECT_TRUE(DeleteDC(other)) << "deleting a DC releases its bitmap";
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_FALSE(DeleteObject(section)) << "a handle is dead once deleted";
    EXPECT_EQ(GetObjectA(section, sizeof info, &info), 0);

    // Compatible bitmaps take the format of what the DC holds: monochrome in a fresh memory DC.
    HBITMAP mono = CreateCompatibleBitmap(dc, 8, 8);
    // dc holds its own 1 x 1 bitmap again since the section was taken out, so the new bitmap is
    // monochrome.
    ASSERT_EQ(GetObjectA(mono, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateCompatibleBitmap(screen, 8, 8);
    ASSERT_EQ(GetObjectA(color, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(SelectObject(screen, color), nullptr) << "only memory DCs hold bitmaps";
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteObject(color));

    // Stock objects are shared and survive DeleteObject.
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH));
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectA(white, sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetStockObject(9), nullptr) << "no stock object has that index";
}

TEST_F(Bitmaps, RefusedRequests)
{
    // The last two cases probe the size arithmetic: 65536 x 65536 pixels is 2^32, which wraps to 0
    // in 32 bits, and INT32_MIN has no positive counterpart, so a plain negation to get the row
    // count would overflow.
    struct Case {
        const char* name;
        BITMAPINFO bmi;
    } sections[] = {
        {"24 bits", DibInfo(4, 4, 24)},
        {"bit fields", DibInfo(4, 4, 32, BI_BITFIELDS)},
        {"zero width", DibInfo(0, 4)},
        {"zero height", DibInfo(4, 0)},
        {"negative width", DibInfo(-4, 4)},
        {"too large", DibInfo(1 << 16, 1 << 16)},
        {"most negative height", DibInfo(4, INT32_MIN)},
    };
    for (const Case& c : sections) {
        // Starts as a non-null value so that the check after the call proves the failure path
        // clears it.
        void* pv = (void*)1;
        EXPECT_EQ(CreateDIBSection(dc, &c.bmi, DIB_RGB_COLORS, &pv, nullptr, 0), nullptr) << c.name;
        EXPECT_EQ(pv, nullptr) << c.name;
    }
    BITMAPINFO ok = DibInfo(4, 4);
    void* pv = nullptr;
    EXPECT_EQ(CreateDIBSection(dc, nullptr, DIB_RGB_COLORS, &pv, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection((HDC)(uintptr_t)0x1234, &ok, DIB_RGB_COLORS, &pv, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(dc, &ok, DIB_RGB_COLORS, &pv, (HANDLE)1, 0), nullptr) << "file mappings";
    EXPECT_EQ(CreateBitmap(4, 4, 1, 24, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr), nullptr);

    // An empty size gives a 1 x 1 monochrome bitmap, as documented.
    HBITMAP empty = CreateBitmap(0, 5, 1, 32, nullptr);
    BITMAP info{};
    // The request was 0 x 5 at 32 bits; neither the height nor the depth asked for is kept.
    ASSERT_EQ(GetObjectA(empty, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);

    // GetObjectA wants room for the whole BITMAP; with no buffer it tells the size.
    EXPECT_EQ(GetObjectA(empty, 24, &info), sizeof(BITMAP) > 24 ? 0 : 24);
    EXPECT_EQ(GetObjectA(empty, 0, nullptr), int(sizeof(BITMAP)));
    EXPECT_TRUE(DeleteObject(empty));

    // Bad handles everywhere fail cleanly.
    HGDIOBJ bogus = (HGDIOBJ)(uintptr_t)0x20001234;
    uint32_t buf[4];
    BITMAPINFO out = DibInfo(2, 2);
    EXPECT_EQ(SelectObject(dc, bogus), nullptr);
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(WHITE_BRUSH)), nullptr);
    EXPECT_FALSE(DeleteObject(bogus));
    EXPECT_FALSE(DeleteObject(nullptr));
    // The handle is live but of the wrong kind, unlike the made-up one above.
    EXPECT_FALSE(DeleteObject(dc)) << "DCs go through DeleteDC";
    EXPECT_EQ(GetObjectA(bogus, sizeof info, &info), 0);
    EXPECT_EQ(GetDIBits(dc, (HBITMAP)bogus, 0, 2, buf, &out, DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(nullptr, (HBITMAP)bogus, 0, 2, buf, &out, DIB_RGB_COLORS), 0);
    // Failure has a different value for each function: CLR_INVALID for colours, GDI_ERROR for the
    // alignment, 0 for the background mode.
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
    EXPECT_EQ(SetTextAlign(nullptr, 0), GDI_ERROR);
    // The DC is good, but 7 is neither TRANSPARENT nor OPAQUE.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_EQ(CreateCompatibleDC((HDC)bogus), nullptr);
}

// The order of the calls matters: the first call to a setter reveals the DC's default (black text,
// white opaque background, left and top alignment), and the second SetTextColor must return what
// the first one stored.
TEST_F(Bitmaps, DCAttributesReturnTheirPreviousValues)
{
    EXPECT_EQ(SetTextColor(dc, 0xFFFFFF), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, 0x123456), 0xFFFFFFu);
    EXPECT_EQ(GetTextColor(dc), 0x123456u);
    EXPECT_EQ(SetBkColor(dc, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), 0u);
    EXPECT_EQ(SetTextAlign(dc, TA_BASELINE | TA_CENTER), UINT(TA_LEFT | TA_TOP));
    EXPECT_EQ(GetTextAlign(dc), UINT(TA_BASELINE | TA_CENTER));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
}

} // namespace
