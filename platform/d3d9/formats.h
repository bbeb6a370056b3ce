// Surface formats: sizes and conversions between texels and 0xAARRGGBB / float colours.
#pragma once

#include <cstdint>

#include <d3d9.h>

namespace d3d9 {

struct FormatInfo {
    D3DFORMAT format;
    int bytesPerPixel;
    bool depth;
    bool stencil;
    bool signedTexels; // V8U8, Q8W8V8U8: channels are two's-complement bytes
};

// Null for formats the device does not store.
const FormatInfo* FindFormat(D3DFORMAT format);

// One texel as 0xAARRGGBB (signed formats keep their raw bytes: r = U, g = V, b = W, a = Q; missing
// signed channels read as 0x7F, that is 1.0).
uint32_t TexelToArgb(D3DFORMAT format, const uint8_t* texel);
// 0xAARRGGBB into one texel of a colour format.
void ArgbToTexel(D3DFORMAT format, uint32_t argb, uint8_t* texel);

} // namespace d3d9
