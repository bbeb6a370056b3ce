// BMP decoding: the core headers (12-byte core, 40-byte info, 52/56-byte, V4 and V5), 1, 4 and 8 bits
// paletted, 16 and 32 bits with BI_RGB or bit fields, 24 bits; bottom-up and top-down rows.
#include "d3dx9/bmp.h"

#include <cstdio>
#include <cstring>

namespace d3dx {
namespace {

// Turns a BMP file held in memory into 32-bit ARGB pixels stored top row first, with alpha in the
// highest byte. DecodeBmp works from front to back: it checks the headers, collects the colour
// masks, locates the palette, checks that the pixel rows fit in the file, fills in BmpInfo, and
// converts pixels last, if the caller passed an image. Later steps rely on earlier checks for
// their bounds, so the order matters. Channel does the mask arithmetic for 16 and 32-bit pixels,
// and a failure leaves its reason in fault.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5,
                   kBiAlphaBitfields = 6;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t S32(const uint8_t* p) { return int32_t(U32(p)); }

// Both values are passed as unsigned long long whatever the text uses, so conversions in fmtText
// must be ll ones such as %llu or %llx. Surplus arguments are ignored, and text beyond 199
// characters is cut off.
std::string Format(const char* fmtText, unsigned long long a = 0, unsigned long long b = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, fmtText, a, b);
    return text;
}

// One colour channel described by a bit mask: shift, width and the scale to 8 bits.
struct Channel {
    uint32_t shift = 0;
    uint32_t bits = 0;
    uint32_t mask = 0;

    // Finds the lowest set bit, then counts the run of ones above it: 0x07E0 gives shift 5 and
    // bits 6. A mask with a gap, such as 0x0F0F, leaves ones above the run and returns false. A
    // zero mask is accepted as an absent channel and must return early, because the shift loop
    // would find no set bit to stop at.
    bool Set(uint32_t m)
    {
        mask = m;
        if (!m)
            return true;
        shift = 0;
        while (!((m >> shift) & 1))
            ++shift;
        bits = 0;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
        // The test for 32 comes first because shifting a 32-bit value by 32 is undefined; a run
        // that reaches the top bit has nothing above it to check.
        return shift + bits == 32 || (m >> (shift + bits)) == 0; // contiguous
    }
    // Returns absent when the channel has no mask, which lets the caller choose opaque alpha but
    // black colour.
    uint32_t Read(uint32_t value, uint32_t absent) const
    {
        if (!bits)
            return absent;
        const uint64_t v = (value & mask) >> shift;
        const uint64_t top = (uint64_t(1) << bits) - 1;
        // Scales with rounding to nearest, so the full value maps to exactly 255. For 5 bits top
        // is 31, and 16 becomes (16 * 255 + 15) / 31 = 132. The 64-bit arithmetic is needed
        // because a wide channel times 255 overflows 32 bits.
        return uint32_t((v * 255 + top / 2) / top);
    }
};

} // namespace

bool LooksLikeBmp(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

bool DecodeBmp(const uint8_t* data, size_t size, BmpInfo& info, Image* image, std::string& fault)
{
    info = BmpInfo{};
    if (!LooksLikeBmp(data, size)) {
        fault = "not a BMP file (no 'BM' signature)";
        return false;
    }
    // The 14-byte file header plus the smallest bitmap header; this covers the reads at offsets 10
    // and 14 below, before the real header size is known.
    if (size < 14 + 12) {
        fault = Format("truncated: %llu bytes is shorter than the BMP headers", size);
        return false;
    }
    const uint32_t offBits = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        fault = Format("unsupported BMP header size %llu", headerSize);
        return false;
    }
    // With the size already limited to the known values, this one test covers the fixed header
    // fields read through h.
    if (uint64_t(14) + headerSize > size) {
        fault = Format("truncated: the %llu-byte bitmap header runs past the end of the file", headerSize);
        return false;
    }
    const uint8_t* h = data + 14;
    // Signed 64-bit, so that negating the most negative 32-bit height does not overflow.
    int64_t width, height;
    uint32_t planes, bitCount, compression = kBiRgb, clrUsed = 0;
    if (core) {
        width = U16(h + 4);
        // The 12-byte header's height is read as signed, so a negative value selects top-down rows
        // here too, while its width is unsigned.
        height = int16_t(U16(h + 6));
        planes = U16(h + 8);
        bitCount = U16(h + 10);
    } else {
        width = S32(h + 4);
        height = S32(h + 8);
        planes = U16(h + 12);
        bitCount = U16(h + 14);
        compression = U32(h + 16);
        clrUsed = U32(h + 32);
    }
    if (planes != 1) {
        fault = Format("bad plane count %llu (must be 1)", planes);
        return false;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        fault = Format("unsupported bit depth %llu", bitCount);
        return false;
    }
    if (compression == kBiRle8 || compression == kBiRle4) {
        fault = "run-length encoded BMP files are not supported";
        return false;
    }
    if (compression == kBiJpeg || compression == kBiPng) {
        fault = "BMP files holding JPEG or PNG data are not supported";
        return false;
    }
    const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
    if (compression != kBiRgb && !bitfields) {
        fault = Format("unknown BMP compression %llu", compression);
        return false;
    }
    if (bitfields && bitCount != 16 && bitCount != 32) {
        fault = Format("bit fields need 16 or 32 bits per pixel, not %llu", bitCount);
        return false;
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0) {
        fault = Format("bad image size %llu x %llu", uint64_t(width < 0 ? 0 : width), uint64_t(height));
        return false;
    }
    if (width > kMaxImageDimension || height > kMaxImageDimension ||
        uint64_t(width) * uint64_t(height) > kMaxImagePixels) {
        fault = Format("image size %llu x %llu exceeds the supported maximum", uint64_t(width), uint64_t(height));
        return false;
    }

    // Colour masks: inside the longer headers, or after the 40-byte one.
    uint64_t afterHeader = 14 + uint64_t(headerSize);
    uint32_t masks[4] = {0, 0, 0, 0};
    if (bitfields) {
        const uint32_t maskCount = compression == kBiAlphaBitfields ? 4 : 3;
        // Offset 40 is where the masks start in either layout: inside a longer header, or directly
        // behind a 40-byte one.
        const uint8_t* m = h + 40;
        // The masks the header does not hold (all three after a 40-byte header, the alpha mask
        // after a 52-byte one) follow it.
        const uint32_t held = headerSize == 40 ? 0 : headerSize == 52 ? 3 : 4;
        if (maskCount > held) {
            if (afterHeader + 4 * (maskCount - held) > size) {
                fault = "truncated: the colour masks run past the end of the file";
                return false;
            }
            afterHeader += 4 * (maskCount - held);
        }
        for (uint32_t i = 0; i < maskCount; ++i)
            masks[i] = U32(m + 4 * i);
        // Headers of 56 bytes or more have an alpha mask field, which is read even when the
        // compression value announces just three masks.
        if (headerSize >= 56)
            masks[3] = U32(m + 12);
    } else if (bitCount == 16) {
        // Without bit fields, 16-bit pixels are 5-5-5. The alpha mask stays zero, so the top bit
        // is ignored and the pixels come out opaque.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bitCount == 32) {
        masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
    }
    Channel ch[4];
    for (int i = 0; i < 4; ++i) {
        // A 16-bit pixel has no bits above 0xFFFF, so a mask reaching there is refused even if its
        // ones are contiguous.
        if (!ch[i].Set(masks[i]) || (bitCount == 16 && masks[i] > 0xFFFF)) {
            fault = Format("bad colour mask 0x%llx", masks[i]);
            return false;
        }
    }

    // Palette.
    uint32_t paletteCount = 0;
    const uint8_t* palette = nullptr;
    const uint32_t entryBytes = core ? 3 : 4;
    if (bitCount <= 8) {
        const uint32_t maxEntries = 1u << bitCount;
        // Zero means a full palette: 256 entries at 8 bits, which take 1024 bytes with 4-byte
        // entries or 768 with 3-byte ones.
        paletteCount = clrUsed ? clrUsed : maxEntries;
        if (paletteCount > maxEntries) {
            fault = Format("palette of %llu entries is too large for %llu bits per pixel", paletteCount, bitCount);
            return false;
        }
        if (afterHeader + uint64_t(paletteCount) * entryBytes > size) {
            fault = Format("truncated: the palette of %llu entries runs past the end of the file", paletteCount);
            return false;
        }
        palette = data + afterHeader;
        afterHeader += uint64_t(paletteCount) * entryBytes;
    }

    // A zero offset in the file header means the pixels directly follow the headers, masks and
    // palette counted so far.
    const uint64_t pixelOffset = offBits ? offBits : afterHeader;
    // Keeps the pixels out of the headers and also ensures that size - pixelOffset below cannot
    // wrap around.
    if (pixelOffset < 14 + uint64_t(headerSize) || pixelOffset > size) {
        fault = Format("pixel data offset %llu lies outside the file of %llu bytes", pixelOffset, size);
        return false;
    }
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    const uint64_t needed = stride * uint64_t(height);
    if (needed > size - pixelOffset) {
        fault = Format("truncated: the pixel data needs %llu bytes, the file holds %llu", needed, size - pixelOffset);
        return false;
    }

    info.width = uint32_t(width);
    info.height = uint32_t(height);
    info.bitCount = bitCount;
    info.topDown = topDown;
    info.hasAlpha = ch[3].bits != 0;
    if (bitCount <= 8) {
        info.fileFormat = fmt::P8;
        info.textureFormat = fmt::X8R8G8B8;
    } else if (bitCount == 24) {
        info.fileFormat = fmt::R8G8B8;
        info.textureFormat = fmt::X8R8G8B8;
    } else if (bitCount == 16) {
        const uint32_t r = masks[0], g = masks[1], b = masks[2], a = masks[3];
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F && !a)
            info.fileFormat = fmt::R5G6B5;
        else if (r == 0x7C00 && g == 0x03E0 && b == 0x001F && !a)
            info.fileFormat = fmt::X1R5G5B5;
        else if (r == 0x7C00 && g == 0x03E0 && b == 0x001F && a == 0x8000)
            info.fileFormat = fmt::A1R5G5B5;
        else if (r == 0x0F00 && g == 0x00F0 && b == 0x000F && a == 0xF000)
            info.fileFormat = fmt::A4R4G4B4;
        else if (r == 0x0F00 && g == 0x00F0 && b == 0x000F && !a)
            info.fileFormat = fmt::X4R4G4B4;
        else
            info.fileFormat = info.hasAlpha ? fmt::A8R8G8B8 : fmt::X8R8G8B8;
        // A mask combination without a matching 16-bit format is described by a 32-bit one, in the
        // file format as well.
        info.textureFormat = info.fileFormat;
    } else {
        info.fileFormat = info.hasAlpha ? fmt::A8R8G8B8 : fmt::X8R8G8B8;
        info.textureFormat = info.fileFormat;
    }
    // An info-only call ends here, so its success does not show that the pixel indices lie within
    // the palette.
    if (!image)
        return true;

    image->width = info.width;
    image->height = info.height;
    image->argb.assign(uint64_t(width) * uint64_t(height), 0);
    const uint8_t* pixels = data + pixelOffset;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = pixels + stride * uint64_t(row);
        // Bottom-up files store the last image row first: with height 4, stored row 0 goes to y =
        // 3.
        const int64_t y = topDown ? row : height - 1 - row;
        uint32_t* dst = image->argb.data() + uint64_t(y) * uint64_t(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t c;
            if (bitCount <= 8) {
                const uint64_t bit = uint64_t(x) * bitCount;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts
                // at bit 8 and takes the high half of src[1]; x = 3 starts at bit 12 and takes the
                // low half.
                const uint32_t index = (src[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                // A palette may hold fewer entries than the bit depth can address, so each index
                // is checked before the lookup.
                if (index >= paletteCount) {
                    fault = Format("pixel index %llu lies outside the palette of %llu entries", index, paletteCount);
                    image->argb.clear();
                    return false;
                }
                const uint8_t* e = palette + uint64_t(index) * entryBytes;
                // Entries are stored blue, green, red. The fourth byte of a 4-byte entry is
                // ignored and alpha is set to opaque.
                c = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
            } else if (bitCount == 24) {
                const uint8_t* p = src + 3 * x;
                c = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            } else {
                const uint32_t v = bitCount == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
                c = (ch[3].Read(v, 255) << 24) | (ch[0].Read(v, 0) << 16) | (ch[1].Read(v, 0) << 8) | ch[2].Read(v, 0);
            }
            dst[x] = c;
        }
    }
    return true;
}

} // namespace d3dx
