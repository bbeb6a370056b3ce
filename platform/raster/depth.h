// Depth as the depth buffers store it: z in [0, 1] times the format's largest value, rounded to
// nearest. The clear, the depth test of whole groups of lanes and the one of single lanes all go
// through these, so one depth is one stored value whichever path it takes (a surface drawn again
// with D3DCMP_EQUAL passes everywhere).
#pragma once

#include <cstdint>

#include "raster/simd.h"

namespace raster {

// 24 bits in double: z's 24-bit significand times 2^24 - 1 is exact there, and so is the rounding
// (in float the product rounds first, and z = 1 gave 2^24).
inline uint32_t Depth24(float z) { return uint32_t(double(z) * 16777215.0 + 0.5); }
// 16 bits in float: near enough, and the same expression in every path.
inline uint32_t Depth16(float z) { return uint32_t(z * 65535.0f + 0.5f); }
inline uint32_t Depth32(float z) { return uint32_t(double(z) * 4294967295.0 + 0.5); }

// The same for a group of lanes.
template <int W>
inline typename LaneGroup<W>::I Depth24(typename LaneGroup<W>::F z)
{
    typedef double D __attribute__((vector_size(W * 8)));
    return __builtin_convertvector(__builtin_convertvector(z, D) * 16777215.0 + 0.5, typename LaneGroup<W>::I);
}
template <int W>
inline typename LaneGroup<W>::I Depth16(typename LaneGroup<W>::F z)
{
    return __builtin_convertvector(z * 65535.0f + 0.5f, typename LaneGroup<W>::I);
}

} // namespace raster
