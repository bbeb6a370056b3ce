// Internal texture computations on plain arrays: heights from a channel, and the normal map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx {

enum class HeightChannel { Red, Green, Blue, Alpha, Luminance };

// Height of one RGBA texel (channels in [0, 1]); luminance uses the Rec. 709 weights.
float HeightOf(const float rgba[4], HeightChannel channel);

struct NormalMapOptions {
    float amplitude = 1.0f;
    bool mirrorU = false; // edges mirror instead of wrapping around
    bool mirrorV = false;
    bool invertSign = false;
};

// heights: w x h, rows top-down (v grows downwards). For each texel the slope is the central
// difference over the two neighbours, in height units per texel: dh/du = (h[x+1] - h[x-1]) / 2, the
// same along v. The normal (-dh/du * amplitude, -dh/dv * amplitude, 1), normalised, is written as
// rgba = (0.5 n + 0.5, 1): a raised bump gets normals that lean away from its top, towards growing u
// on its right side and towards growing v on its lower side. invertSign negates x and y.
void NormalMapFromHeights(const float* heights, uint32_t w, uint32_t h, const NormalMapOptions& options, float* rgba);

} // namespace d3dx
