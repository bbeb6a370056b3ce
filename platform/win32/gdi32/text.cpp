// Text output into the bitmap of a memory DC: the cell is filled with the background colour when
// asked, then the text colour is blended over by each glyph's coverage.
#include "win32/gdi32/font.h"

#include <algorithm>

using namespace win32::gdi;

namespace {

// Coordinates far outside any bitmap are pulled in, so that sums of them cannot overflow.
int Coord(long long v) { return int(std::clamp(v, -(1LL << 28), 1LL << 28)); }

// The right and bottom edges are exclusive. Boxes that do not meet intersect to crossed edges,
// such as left 50 and right 10, which Empty and the drawing loops take as nothing to draw.
struct Box {
    int left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
    Box Intersect(const Box& o) const
    {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
};

bool Light(uint32_t pixel)
{
    // Monochrome targets take the nearer of black and white by luminance.
    const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    // The weights add up to 1000, hence the scaled threshold. Pure red gives 255 * 299 = 76245,
    // below 128000, so black; pure green gives 149685, so white.
    return r * 299 + g * 587 + b * 114 >= 128 * 1000;
}

void SetMono(Bitmap& bm, int x, int y, bool white)
{
    uint8_t& byte = bm.Row(y)[x >> 3];
    // The leftmost pixel is the top bit: x = 10 changes byte 1 with mask 0x20 and leaves its seven
    // neighbours alone.
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    byte = white ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

// Writes rows directly without clipping, so the caller must first intersect the box with the
// bitmap's bounds.
void Fill(Bitmap& bm, const Box& box, uint32_t pixel)
{
    if (box.Empty())
        return;
    for (int y = box.top; y < box.bottom; ++y) {
        if (bm.bitsPerPixel == 1) {
            for (int x = box.left; x < box.right; ++x)
                SetMono(bm, x, y, Light(pixel));
        } else {
            uint32_t* row = reinterpret_cast<uint32_t*>(bm.Row(y));
            std::fill(row + box.left, row + box.right, pixel);
        }
    }
}

// Mixes each channel with weight a out of 255, where + 127 rounds to the nearest value. For 200
// under 100 at a = 64: (200 * 191 + 100 * 64 + 127) / 255 = 175.
uint32_t Blend(uint32_t under, uint32_t over, uint32_t a)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t u = under >> shift & 0xFF, o = over >> shift & 0xFF;
        out |= ((u * (255 - a) + o * a + 127) / 255) << shift;
    }
    return out;
}

// The clip box must lie inside the bitmap. Coverage is indexed from the unclipped corner x0, y0,
// so a glyph cut at its left or top edge still reads the samples that belong to the visible
// pixels.
void DrawGlyph(Bitmap& bm, const Glyph& g, int originX, int baseline, const Box& clip, uint32_t color)
{
    const int x0 = originX + g.left, y0 = baseline - g.top;
    const Box area = Box{x0, y0, x0 + g.width, y0 + g.height}.Intersect(clip);
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* cov = g.coverage.data() + size_t(y - y0) * size_t(g.width);
        // One bit cannot hold a mixture, so a pixel is painted from about half coverage upwards
        // and otherwise left as it was.
        if (bm.bitsPerPixel == 1) {
            for (int x = area.left; x < area.right; ++x)
                if (cov[x - x0] >= 128)
                    SetMono(bm, x, y, Light(color));
            continue;
        }
        uint32_t* row = reinterpret_cast<uint32_t*>(bm.Row(y));
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t a = cov[x - x0];
            if (a == 255)
                row[x] = color;
            else if (a)
                row[x] = Blend(row[x] & 0x00FFFFFF, color, a);
        }
    }
}

} // namespace

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                        const INT* lpDx)
{
    DC* dc = FindDC(hdc);
    // The upper limit on c lets it be converted to int further down.
    if (!dc || (c > 0 && !lpString) || c > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RealFont* font = FontOf(*dc);
    // Only characters need a face; a call without any can still fill its rectangle.
    if (c > 0 && !font)
        return FALSE;
    Bitmap* target = TargetOf(*dc);
    if (!target)
        return TRUE; // window and screen DCs have no pixels of the layer's to draw into

    const Box bounds{0, 0, target->width, target->height};
    Box clip = bounds;
    if (lprect && (options & ETO_CLIPPED))
        clip = clip.Intersect(Box{lprect->left, lprect->top, lprect->right, lprect->bottom});
    const uint32_t bk = PixelOf(dc->bkColor), fg = PixelOf(dc->textColor);
    // Done before the test for c == 0, so a call with no text works as a plain rectangle fill.
    if (lprect && (options & ETO_OPAQUE))
        Fill(*target, bounds.Intersect(Box{lprect->left, lprect->top, lprect->right, lprect->bottom}), bk);
    if (c == 0)
        return TRUE;

    const int count = int(c);
    // The spacing in lpDx, when given, replaces the glyph advances here and in the drawing loop.
    // Both must follow the same rule, or the alignment, background and lines would not fit the
    // glyphs.
    long long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += lpDx ? lpDx[i] : GlyphOf(*font, (unsigned char)lpString[i]).advance;
    const int width = Coord(sum);
    const TEXTMETRICA& tm = font->metrics;
    long long leftEdge = x;
    // TA_CENTER (6) includes the bit of TA_RIGHT (2), so it doubles as the mask for the horizontal
    // group. TA_BASELINE (24) does the same for TA_BOTTOM (8) below.
    switch (dc->textAlign & TA_CENTER) {
    case TA_RIGHT:
        leftEdge -= width;
        break;
    case TA_CENTER:
        leftEdge -= width / 2;
        break;
    default:
        break;
    }
    long long topEdge = y;
    switch (dc->textAlign & TA_BASELINE) {
    case TA_BASELINE:
        topEdge -= tm.tmAscent;
        break;
    case TA_BOTTOM:
        topEdge -= tm.tmHeight;
        break;
    default:
        break;
    }
    // Both are held within 2^28 of zero, which leaves room in an int for adding the width and the
    // font metrics.
    const int left = Coord(leftEdge), top = Coord(topEdge);
    const int baseline = top + tm.tmAscent;

    // The cell takes the background in opaque mode, and with ETO_OPAQUE when no rectangle is given.
    if (dc->bkMode == OPAQUE || ((options & ETO_OPAQUE) && !lprect))
        Fill(*target, clip.Intersect(Box{left, top, left + width, top + tm.tmHeight}), bk);

    long long pen = left;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = GlyphOf(*font, (unsigned char)lpString[i]);
        DrawGlyph(*target, g, Coord(pen), baseline, clip, fg);
        pen += lpDx ? lpDx[i] : g.advance;
    }
    if (tm.tmUnderlined) {
        // Centres the line on its position: with baseline 20, position 2 and thickness 2 it covers
        // rows 21 and 22. The strikeout position below is used as the top edge instead.
        const int t = baseline + font->underlinePosition - font->underlineThickness / 2;
        Fill(*target, clip.Intersect(Box{left, t, left + width, t + font->underlineThickness}), fg);
    }
    if (tm.tmStruckOut) {
        const int t = baseline - font->strikeoutPosition;
        Fill(*target, clip.Intersect(Box{left, t, left + width, t + font->strikeoutThickness}), fg);
    }
    return TRUE;
}

// With no rectangle and no options, the background is filled only in opaque mode and the font's
// own advances space the text.
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    if (c < 0)
        return FALSE;
    return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}
