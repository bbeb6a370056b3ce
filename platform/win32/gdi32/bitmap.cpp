// Bitmaps: device-dependent bitmaps (1 and 32 bits per pixel, top-down, rows word-aligned as GDI
// describes them), 32-bit DIB sections, and reading them back as 32-bit DIBs.
#include "win32/gdi32/internal.h"

#include <cstring>

using namespace win32::gdi;

namespace {

// Larger bitmaps are refused rather than allocated.
constexpr uint64_t kMaxBitmapBytes = 256ull << 20;

bool Fits(int width, int height, int stride)
{
    return width > 0 && height > 0 && stride > 0 && uint64_t(stride) * uint64_t(height) <= kMaxBitmapBytes;
}

int DeviceStride(int width, int bitsPerPixel)
{
    // Device-dependent rows are word-aligned.
    const int64_t bits = int64_t(width) * bitsPerPixel;
    const int64_t bytes = (bits + 15) / 16 * 2;
    return bytes > INT32_MAX ? -1 : int(bytes);
}

HBITMAP NewBitmap(int width, int height, int bitsPerPixel)
{
    const int stride = DeviceStride(width, bitsPerPixel);
    if (!Fits(width, height, stride)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HGDIOBJ h = nullptr;
    Object& o = Add(Kind::Bitmap, &h);
    if (!h)
        return nullptr;
    Bitmap& b = o.bitmap;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = bitsPerPixel;
    b.stride = stride;
    b.storage.assign(size_t(stride) * size_t(height), 0);
    return (HBITMAP)h;
}

// GDI gives a 1 x 1 monochrome bitmap for an empty size.
HBITMAP EmptyBitmap() { return NewBitmap(1, 1, 1); }

} // namespace

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || (nBitCount != 1 && nBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (nWidth == 0 || nHeight == 0)
        return EmptyBitmap();
    HBITMAP h = NewBitmap(nWidth, nHeight, int(nBitCount));
    if (h && lpBits) {
        Bitmap* b = FindBitmap(h);
        std::memcpy(b->storage.data(), lpBits, b->storage.size());
    }
    return h;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    DC* dc = FindDC(hdc);
    if (!dc || cx < 0 || cy < 0) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (cx == 0 || cy == 0)
        return EmptyBitmap();
    // A memory DC is compatible with the bitmap it holds, monochrome included.
    const Bitmap* held = TargetOf(*dc);
    return NewBitmap(cx, cy, held && held->bitsPerPixel == 1 ? 1 : 32);
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                                DWORD offset)
{
    (void)offset;
    if (ppvBits)
        *ppvBits = nullptr;
    if ((hdc && !FindDC(hdc)) || !pbmi) {
        SetLastError(hdc ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& bih = pbmi->bmiHeader;
    // 32-bit BI_RGB sections in process memory only.
    if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biPlanes != 1 || bih.biBitCount != 32 ||
        bih.biCompression != BI_RGB || bih.biWidth <= 0 || bih.biHeight == 0 || bih.biHeight == INT32_MIN || hSection ||
        (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int height = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
    // 32-bit rows are word-aligned already, so the section's rows are a bitmap's rows.
    HBITMAP h = NewBitmap(bih.biWidth, height, 32);
    if (!h)
        return nullptr;
    Bitmap& b = *FindBitmap(h);
    b.topDown = bih.biHeight < 0;
    b.dibSection = true;
    b.header = bih;
    b.header.biSize = sizeof(BITMAPINFOHEADER);
    if (ppvBits)
        *ppvBits = b.storage.data();
    return h;
}

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    (void)usage;
    const Bitmap* b = FindBitmap(hbm);
    if (!FindDC(hdc) || !b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& bih = lpbmi->bmiHeader;
    if (!lpvBits && bih.biBitCount == 0) {
        // Describe the bitmap as a bottom-up DIB of its own depth.
        bih.biWidth = b->width;
        bih.biHeight = b->height;
        bih.biPlanes = 1;
        bih.biBitCount = WORD(b->bitsPerPixel);
        bih.biCompression = BI_RGB;
        bih.biSizeImage = DWORD((uint64_t(b->width) * b->bitsPerPixel + 31) / 32 * 4 * uint64_t(b->height));
        return b->height;
    }
    // Only 32-bit BI_RGB destinations are offered.
    if (bih.biBitCount != 32 || bih.biCompression != BI_RGB || bih.biPlanes != 1 || bih.biWidth <= 0 ||
        bih.biHeight == 0 || bih.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int width = bih.biWidth;
    const bool topDown = bih.biHeight < 0;
    const UINT rows = UINT(topDown ? -bih.biHeight : bih.biHeight);
    const UINT lines = start >= rows ? 0 : (cLines < rows - start ? cLines : rows - start);
    if (!lpvBits) {
        bih.biSizeImage = DWORD(uint64_t(width) * 4 * rows);
        return int(lines);
    }
    uint32_t* out = static_cast<uint32_t*>(lpvBits);
    const int copyWidth = width < b->width ? width : b->width;
    for (UINT i = 0; i < lines; ++i) {
        // Buffer row i holds scan line start + i; scan line 0 is the bottom row of a bottom-up DIB.
        const UINT scan = start + i;
        const int y = int(topDown ? scan : rows - 1 - scan);
        uint32_t* dst = out + size_t(i) * size_t(width);
        int x = 0;
        if (y < b->height)
            for (; x < copyWidth; ++x)
                dst[x] = b->Pixel(x, y);
        for (; x < width; ++x)
            dst[x] = 0;
    }
    return int(lines);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    DC* dc = FindDC(hdc);
    const Bitmap* b = dc ? TargetOf(*dc) : nullptr;
    if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height)
        return CLR_INVALID;
    const uint32_t p = b->Pixel(x, y);
    return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
}
