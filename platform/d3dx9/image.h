// Internal image and texel cores of the D3DX layer: decoded images, box resampling, and the
// conversion of texels between memory formats and floating-point RGBA. No device needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3dx {

// Limits every image decoder checks before it allocates.
constexpr uint32_t kMaxImageDimension = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;

// A decoded image: rows top-down, each texel 0xAARRGGBB.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;
};

// Area-weighted (box) resampling to any size; halving an even dimension averages 2 x 2 blocks.
Image ResampleBox(const Image& src, uint32_t width, uint32_t height);

// Box-resamples one float channel plane (w x h) to (dw x dh).
std::vector<float> ResamplePlane(const std::vector<float>& src, uint32_t w, uint32_t h, uint32_t dw, uint32_t dh);

// Texel formats by their D3DFORMAT numbers.
namespace fmt {
constexpr uint32_t R8G8B8 = 20, A8R8G8B8 = 21, X8R8G8B8 = 22, R5G6B5 = 23, X1R5G5B5 = 24, A1R5G5B5 = 25, A4R4G4B4 = 26,
                   R3G3B2 = 27, A8 = 28, X4R4G4B4 = 30, A8B8G8R8 = 32, X8B8G8R8 = 33, P8 = 41, L8 = 50, A8L8 = 51,
                   V8U8 = 60, Q8W8V8U8 = 63;
}

// Bytes per texel of a format the converters handle, 0 for the others.
uint32_t TexelBytes(uint32_t format);
// rgba in [0, 1] (signed formats: [-1, 1]); values are clamped and rounded to the format's precision.
bool EncodeTexel(uint32_t format, const float rgba[4], uint8_t* dst);
// Reads one texel into rgba; channels a format lacks read as 0 (colour) and 1 (alpha).
bool DecodeTexel(uint32_t format, const uint8_t* src, float rgba[4]);

} // namespace d3dx
