/*
 * Describes the storable surface formats in one table and converts single texels to and from
 * 0xAARRGGBB. Channels narrower than 8 bits are widened by Expand and narrowed by Reduce, both
 * rounding to nearest. Depth formats appear in the table but have no colour conversion.
 */
#include "d3d9/formats.h"

#include <cstring>

namespace d3d9 {
namespace {

const FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, false, false, false},    {D3DFMT_X8R8G8B8, 4, false, false, false},
    {D3DFMT_R5G6B5, 2, false, false, false},      {D3DFMT_X1R5G5B5, 2, false, false, false},
    {D3DFMT_A1R5G5B5, 2, false, false, false},    {D3DFMT_A4R4G4B4, 2, false, false, false},
    {D3DFMT_A8, 1, false, false, false},          {D3DFMT_L8, 1, false, false, false},
    {D3DFMT_A8L8, 2, false, false, false},        {D3DFMT_V8U8, 2, false, false, true},
    {D3DFMT_Q8W8V8U8, 4, false, false, true},     {D3DFMT_D16, 2, true, false, false},
    {D3DFMT_D16_LOCKABLE, 2, true, false, false}, {D3DFMT_D24X8, 4, true, false, false},
    {D3DFMT_D24S8, 4, true, true, false},         {D3DFMT_D32, 4, true, false, false},
};

// Scales so that the largest value maps to 255, adding half the divisor to round: 5-bit 16 gives
// (4080 + 15) / 31 = 132, and 31 gives 255.
inline uint32_t Expand(uint32_t v, int bits)
{
    return bits == 8 ? v : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}
// Undoes Expand: 132 at 5 bits gives (4092 + 127) / 255 = 16 again.
inline uint32_t Reduce(uint32_t v, int bits) { return (v * ((1u << bits) - 1) + 127) / 255; }

} // namespace

// The result points into the static table, so callers may keep it and must not free it.
const FormatInfo* FindFormat(D3DFORMAT format)
{
    for (const FormatInfo& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

uint32_t TexelToArgb(D3DFORMAT format, const uint8_t* p)
{
    uint32_t v16 = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case D3DFMT_X8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v | 0xFF000000u;
    }
    case D3DFMT_R5G6B5:
        std::memcpy(&v16, p, 2);
        return 0xFF000000u | Expand((v16 >> 11) & 31, 5) << 16 | Expand((v16 >> 5) & 63, 6) << 8 | Expand(v16 & 31, 5);
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        std::memcpy(&v16, p, 2);
        // X1R5G5B5 reads as opaque whatever its top bit holds; in A1R5G5B5 that bit selects alpha
        // 0 or 255.
        return ((format == D3DFMT_X1R5G5B5 || (v16 & 0x8000)) ? 0xFF000000u : 0u) | Expand((v16 >> 10) & 31, 5) << 16 |
               Expand((v16 >> 5) & 31, 5) << 8 | Expand(v16 & 31, 5);
    case D3DFMT_A4R4G4B4:
        std::memcpy(&v16, p, 2);
        return Expand((v16 >> 12) & 15, 4) << 24 | Expand((v16 >> 8) & 15, 4) << 16 | Expand((v16 >> 4) & 15, 4) << 8 |
               Expand(v16 & 15, 4);
    case D3DFMT_A8:
        return uint32_t(p[0]) << 24;
    case D3DFMT_L8:
        // The multiplication copies the byte into red, green and blue: 0x80 becomes 0x808080.
        return 0xFF000000u | p[0] * 0x010101u;
    case D3DFMT_A8L8:
        return uint32_t(p[1]) << 24 | p[0] * 0x010101u;
    case D3DFMT_V8U8:
        return 0x7F000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | 0x7Fu;
    case D3DFMT_Q8W8V8U8:
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    default:
        return 0;
    }
}

void ArgbToTexel(D3DFORMAT format, uint32_t c, uint8_t* p)
{
    uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    uint16_t v16 = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // The alpha byte is stored even for X8R8G8B8; TexelToArgb overrides it with 0xFF on
        // reading.
        std::memcpy(p, &c, 4);
        return;
    case D3DFMT_R5G6B5:
        v16 = uint16_t(Reduce(r, 5) << 11 | Reduce(g, 6) << 5 | Reduce(b, 5));
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One bit of alpha is left, so 128 and above becomes 1 and 127 and below becomes 0.
        v16 = uint16_t((a >= 128 ? 0x8000 : 0) | Reduce(r, 5) << 10 | Reduce(g, 5) << 5 | Reduce(b, 5));
        if (format == D3DFMT_X1R5G5B5)
            v16 |= 0x8000;
        break;
    case D3DFMT_A4R4G4B4:
        v16 = uint16_t(Reduce(a, 4) << 12 | Reduce(r, 4) << 8 | Reduce(g, 4) << 4 | Reduce(b, 4));
        break;
    case D3DFMT_A8:
        p[0] = uint8_t(a);
        return;
    case D3DFMT_L8:
        // The weights sum to 256, so the shift by 8 keeps the range: white gives (65280 + 128) >>
        // 8 = 255. The 128 rounds.
        p[0] = uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8);
        return;
    case D3DFMT_A8L8:
        p[0] = uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8);
        p[1] = uint8_t(a);
        return;
    case D3DFMT_V8U8:
        p[0] = uint8_t(r);
        p[1] = uint8_t(g);
        return;
    case D3DFMT_Q8W8V8U8:
        p[0] = uint8_t(r);
        p[1] = uint8_t(g);
        p[2] = uint8_t(b);
        p[3] = uint8_t(a);
        return;
    // Depth and unknown formats leave the texel untouched.
    default:
        return;
    }
    // Reached only by the 16-bit formats; the other cases have returned. memcpy keeps the write
    // valid at an address that is not 2-byte aligned.
    std::memcpy(p, &v16, 2);
}

} // namespace d3d9
