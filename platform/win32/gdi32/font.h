// A realised font: one face matched by fontconfig and sized with FreeType, with the metrics GDI
// reports and a cache of the rendered glyphs of the 256 ANSI characters.
#pragma once

#include "win32/gdi32/internal.h"

#include <cstdint>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace win32::gdi {

struct Glyph {
    bool loaded = false;
    int advance = 0;       // whole pixels
    int left = 0, top = 0; // ink origin from the pen position on the baseline (top is up)
    int width = 0, height = 0;
    std::vector<uint8_t> coverage; // width x height, 0..255
};

struct RealFont {
    std::string family;
    std::string file;
    FT_FaceRec_* face = nullptr;
    bool antialiased = true;
    bool embolden = false; // synthetic bold: the face has no weight of its own that close
    TEXTMETRICA metrics{};
    int underlinePosition = 0, underlineThickness = 1; // pixels below the baseline
    int strikeoutPosition = 0, strikeoutThickness = 1; // pixels above the baseline
    Glyph glyphs[256];

    RealFont() = default;
    RealFont(const RealFont&) = delete;
    RealFont& operator=(const RealFont&) = delete;
    ~RealFont();
};

const Glyph& GlyphOf(RealFont& font, unsigned char c);
// Sum of the advance widths of the text.
int TextWidth(RealFont& font, const char* text, int count);

} // namespace win32::gdi
