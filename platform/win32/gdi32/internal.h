// GDI objects inside the layer: the handle table, device contexts, bitmaps, fonts, brushes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win32::gdi {

enum class Kind : uint8_t { Free, DC, Bitmap, Font, Brush, Pen };

// Pixels of a bitmap: 1 bit (monochrome, 0 black, 1 white) or 32 bits (0x00RRGGBB) per pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int stride = 0;      // bytes from one row to the next
    bool topDown = true; // the first row in memory is the top row
    bool dibSection = false;
    BITMAPINFOHEADER header{}; // DIB sections: the header they were made from
    std::vector<uint8_t> storage;
    HDC selectedInto = nullptr;

    uint8_t* Row(int y) { return storage.data() + size_t(topDown ? y : height - 1 - y) * size_t(stride); }
    const uint8_t* Row(int y) const { return storage.data() + size_t(topDown ? y : height - 1 - y) * size_t(stride); }
    // Reads a pixel as 0x00RRGGBB (monochrome: black or white).
    uint32_t Pixel(int x, int y) const;
};

struct RealFont; // a face from fontconfig, sized with FreeType (font.cpp)

struct Font {
    LOGFONTA logfont{};
    std::shared_ptr<RealFont> real; // null for a stock font that no installed face can serve
};

struct DC {
    HWND window = nullptr; // GetDC: the window (NULL for the screen)
    bool memory = false;   // CreateCompatibleDC
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
};

struct Object {
    Kind kind = Kind::Free;
    uint16_t generation = 0;
    bool stock = false;
    DC dc;
    Bitmap bitmap;
    Font font;
    LOGBRUSH brush{};
    LOGPEN pen{};
};

// The object behind a handle, when it is live and of the given kind.
Object* Find(HGDIOBJ h);
Object* Find(HGDIOBJ h, Kind kind);
DC* FindDC(HDC h);
Bitmap* FindBitmap(HGDIOBJ h);
Font* FindFont(HGDIOBJ h);
// A new object; its handle comes back through `handle`.
Object& Add(Kind kind, HGDIOBJ* handle);
size_t LiveObjects();

// The bitmap selected into a memory DC; null for window and screen DCs.
Bitmap* TargetOf(DC& dc);
// The real font selected into a DC (the stock font unless another was selected); null when none.
RealFont* FontOf(DC& dc);

// Fonts.
std::shared_ptr<RealFont> RealizeFont(const LOGFONTA& lf);
std::string FamilyOf(const RealFont& f);
std::string FileOf(const RealFont& f);

// Converts a COLORREF (0x00BBGGRR) to a pixel (0x00RRGGBB).
inline uint32_t PixelOf(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

} // namespace win32::gdi
