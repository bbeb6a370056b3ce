// The early depth test of a group of lanes as the rasteriser makes them: two rows of W / 2 pixels,
// the first row's lanes first. The usual formats (24-bit depth with or without stencil bits, 16-bit
// depth; LESS or LESSEQUAL; no stencil test) read and write the group's two rows whole; the rest,
// and groups at a surface's right or bottom edge, go lane by lane.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/depth.h"
#include "raster/internal.h"
#include "raster/simd.h"

namespace raster {

// A group's lanes from its two rows of W / 2 values, and its rows again from the lanes.
template <int W, class V, class R>
inline V JoinRows(R row0, R row1)
{
    if constexpr (W == 16)
        return __builtin_shufflevector(row0, row1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    else if constexpr (W == 8)
        return __builtin_shufflevector(row0, row1, 0, 1, 2, 3, 4, 5, 6, 7);
    else
        return __builtin_shufflevector(row0, row1, 0, 1, 2, 3);
}
template <int W, class V, class R>
inline void SplitRows(V lanes, R& row0, R& row1)
{
    if constexpr (W == 16) {
        row0 = __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3, 4, 5, 6, 7);
        row1 = __builtin_shufflevector(lanes, lanes, 8, 9, 10, 11, 12, 13, 14, 15);
    } else if constexpr (W == 8) {
        row0 = __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3);
        row1 = __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7);
    } else {
        row0 = __builtin_shufflevector(lanes, lanes, 0, 1);
        row1 = __builtin_shufflevector(lanes, lanes, 2, 3);
    }
}

// The lanes of a group whose bit is set in `bits`, as a mask (all ones or zero per lane).
template <int W>
inline typename LaneGroup<W>::I LaneMask(int bits)
{
    using I = typename LaneGroup<W>::I;
    I bit;
    for (int k = 0; k < W; ++k)
        bit[k] = 1 << k;
    return (bit & bits) != 0;
}

// The early depth test of a whole group: its two rows of W / 2 stored values T each (uint32_t:
// 24 depth bits above 8 stencil bits; uint16_t: 16 depth bits) from row0 and row1, its depths z
// clamped to [0, 1]. Returns the lanes of `cover` that pass; writes their depths.
template <int W, class T>
inline int EarlyDepthRows(const MergeSetup& m, uint8_t* row0, uint8_t* row1, int cover, typename LaneGroup<W>::F z)
{
    using I = typename LaneGroup<W>::I;
    typedef T R __attribute__((vector_size(W / 2 * sizeof(T))));
    typedef T V __attribute__((vector_size(W * sizeof(T))));
    constexpr bool k24 = sizeof(T) == 4;
    R r0, r1;
    std::memcpy(&r0, row0, sizeof r0);
    std::memcpy(&r1, row1, sizeof r1);
    // Below 2^24, so the depths compare as signed.
    const I old = __builtin_convertvector(JoinRows<W, V>(r0, r1), I);
    const I oldZ = k24 ? I(typename LaneGroup<W>::U(old) >> 8) : old;
    const I q = k24 ? Depth24<W>(z) : Depth16<W>(z);
    const I pass = m.depthFunc == D3DCMP_LESSEQUAL ? q <= oldZ : q < oldZ;
    const int bits = SignBits<W>(pass) & cover;
    if (m.depthWrite && bits) {
        const I write = LaneMask<W>(bits);
        const I stored = k24 ? (q << 8) | (old & 255) : q;
        SplitRows<W>(__builtin_convertvector((write & stored) | (~write & old), V), r0, r1);
        std::memcpy(row0, &r0, sizeof r0);
        std::memcpy(row1, &r1, sizeof r1);
    }
    return bits;
}

// The early depth test of the group with its top-left pixel at (x, y): the covered lanes `cover`
// (bit per lane) at depths z. Returns the lanes that pass; writes their depths.
template <int W>
inline int EarlyDepthGroup(const MergeSetup& m, int x, int y, int cover, typename LaneGroup<W>::F z)
{
    using F = typename LaneGroup<W>::F;
    const bool whole = x + W / 2 <= m.depth.width && y + 1 < m.depth.height;
    if (whole && (m.depth24 || m.depth16)) {
        const F zero = F{}, one = zero + 1.0f;
        const F clamped = MinF<W>(MaxF<W>(z, zero), one); // not a number: 0
        uint8_t* row0 = m.depth.bits + size_t(y) * m.depth.pitch;
        uint8_t* row1 = row0 + m.depth.pitch;
        if (m.depth24)
            return EarlyDepthRows<W, uint32_t>(m, row0 + 4 * size_t(x), row1 + 4 * size_t(x), cover, clamped);
        return EarlyDepthRows<W, uint16_t>(m, row0 + 2 * size_t(x), row1 + 2 * size_t(x), cover, clamped);
    }
    alignas(32) float lanes[W];
    StoreF<W>(lanes, z);
    return EarlyDepthLanes(m, x, y, cover, lanes, W);
}

} // namespace raster
