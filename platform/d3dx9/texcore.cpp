// Normal maps from height fields.
#include "d3dx9/texcore.h"

#include <cmath>

namespace d3dx {

// Reduces a texel to one height and turns a plane of heights into an RGBA normal map. The caller
// builds the plane, for which HeightOf supplies the values; NormalMapFromHeights then takes slopes
// between neighbouring texels, normalises and packs them. Neither keeps state, and the arrays
// belong to the caller.
float HeightOf(const float rgba[4], HeightChannel channel)
{
    switch (channel) {
    case HeightChannel::Red:
        return rgba[0];
    case HeightChannel::Green:
        return rgba[1];
    case HeightChannel::Blue:
        return rgba[2];
    case HeightChannel::Alpha:
        return rgba[3];
    case HeightChannel::Luminance:
        return 0.2126f * rgba[0] + 0.7152f * rgba[1] + 0.0722f * rgba[2];
    }
    return 0.0f;
}

void NormalMapFromHeights(const float* heights, uint32_t w, uint32_t h, const NormalMapOptions& options, float* rgba)
{
    // Neighbour index with wrap-around, or mirrored at the edge (texel -1 reads texel 0).
    auto neighbour = [](int64_t i, uint32_t n, bool mirror) -> uint32_t {
        // The index is signed so that -1 can arrive here. With n = 4, -1 gives 3 and 4 gives 0
        // when wrapping, but 0 and 3 when mirrored.
        if (i < 0)
            return mirror ? 0 : n - 1;
        if (i >= int64_t(n))
            return mirror ? n - 1 : 0;
        return uint32_t(i);
    };
    const float sign = options.invertSign ? -1.0f : 1.0f;
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t up = neighbour(int64_t(y) - 1, h, options.mirrorV),
                       down = neighbour(int64_t(y) + 1, h, options.mirrorV);
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t left = neighbour(int64_t(x) - 1, w, options.mirrorU);
            const uint32_t right = neighbour(int64_t(x) + 1, w, options.mirrorU);
            // Along a side of one texel both neighbours are the texel itself, so the slope is 0.
            const float dhdu = (heights[size_t(y) * w + right] - heights[size_t(y) * w + left]) * 0.5f;
            const float dhdv = (heights[size_t(down) * w + x] - heights[size_t(up) * w + x]) * 0.5f;
            double nx = -double(dhdu) * options.amplitude * sign, ny = -double(dhdv) * options.amplitude * sign,
                   nz = 1.0;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            // Infinite or NaN input, or an overflow, gives the flat normal (0, 0, 1).
            if (!std::isfinite(len))
                nx = ny = 0, nz = 1;
            else
                nx /= len, ny /= len, nz /= len;
            float* out = rgba + (size_t(y) * w + x) * 4;
            // Maps [-1, 1] to [0, 1]: a dh/du of 1 at amplitude 1 gives n = (-0.707, 0, 0.707),
            // stored as (0.146, 0.5, 0.854).
            out[0] = float(0.5 * nx + 0.5);
            out[1] = float(0.5 * ny + 0.5);
            out[2] = float(0.5 * nz + 0.5);
            out[3] = 1.0f;
        }
    }
}

} // namespace d3dx
