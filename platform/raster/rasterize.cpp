// Tile rasterisation: edge functions over 2 x 2 quads, perspective-correct interpolation into a
// batch of lanes, and the hand-over of full batches to the pixel stage and the output merge.
// Lanes keep the order of the primitives, so tests and blending see them in submission order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/draw_context.h"

// SSE2 is part of every x86-64 processor.
#include <emmintrin.h>

namespace raster {
namespace {

void Flush(DrawContext& ctx, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    if (b.count == 0)
        return;
    b.depthWritten = false;
    if (ctx.pixel.shader)
        sm1::RunPixelProgram(*ctx.pixel.program, ctx.pixel.context, b);
    else
        RunTextureStages(ctx.pixel, b);
    Merge(ctx.merge, b, r.xs, r.ys);
    b.count = 0;
}

inline __m128 LaneDelta(bool triangle, float p1, float p2)
{
    return triangle ? _mm_setr_ps(0.0f, p1, p2, p1 + p2) : _mm_setzero_ps();
}

void PreparePlanes(const DrawContext& ctx, const Setup& s, const float* planes, RasterScratch& r, QuadPlanes& q)
{
    const bool tri = s.kind == 0;
    std::memcpy(q.zp, s.z, sizeof q.zp);
    std::memcpy(q.wp, s.w, sizeof q.wp);
    q.zd = LaneDelta(tri, s.z[1], s.z[2]);
    q.wd = LaneDelta(tri, s.w[1], s.w[2]);
    q.count = 0;
    const VaryingLayout& v = ctx.varyings;
    const int n = v.count;
    auto add = [&](int attr, float* dst, bool clamp) {
        const float p0 = planes[attr], p1 = planes[n + attr], p2 = planes[2 * n + attr];
        q.e[q.count++] = {p0, p1, p2, LaneDelta(tri, p1, p2), dst, clamp};
    };
    for (int d = 0; d < 2; ++d)
        if (v.color[d] >= 0)
            for (int c = 0; c < 4; ++c)
                add(v.color[d] + c, r.batch.v[d][c], true);
    for (int t = 0; t < 8; ++t)
        if (v.tex[t] >= 0)
            for (int c = 0; c < 4; ++c)
                if (v.texMask[t] & (1 << c))
                    add(v.tex[t] + c, r.batch.t[t][c], false);
}

// Adds one quad whose lanes sit at (x + k % 2, y + k / 2); lane 0 is interpolated at (fx, fy)
// relative to the primitive's plane origin.
void Emit(DrawContext& ctx, const QuadPlanes& q, int x, int y, int mask, float fx, float fy, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    const int base = b.count;
    for (int k = 0; k < 4; ++k) {
        r.xs[base + k] = x + (k & 1);
        r.ys[base + k] = y + (k >> 1);
        b.alive[base + k] = uint8_t((mask >> k) & 1);
    }
    _mm_storeu_ps(b.depth + base, _mm_add_ps(_mm_set1_ps(q.zp[0] + q.zp[1] * fx + q.zp[2] * fy), q.zd));
    if (ctx.merge.earlyDepth) {
        // The test runs in primitive order, lane by lane, with the depth writes it makes.
        EarlyDepthQuad(ctx.merge, b, r.xs, r.ys, base);
        mask = b.alive[base] | b.alive[base + 1] << 1 | b.alive[base + 2] << 2 | b.alive[base + 3] << 3;
        if (!mask)
            return;
    }
    static constexpr uint8_t kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    r.pixelsShaded += kBits[mask];
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 iw = _mm_add_ps(_mm_set1_ps(q.wp[0] + q.wp[1] * fx + q.wp[2] * fy), q.wd);
    const __m128 w = _mm_and_ps(_mm_div_ps(one, iw), _mm_cmpneq_ps(iw, zero));
    for (int i = 0; i < q.count; ++i) {
        const QuadPlanes::Entry& e = q.e[i];
        __m128 val = _mm_mul_ps(_mm_add_ps(_mm_set1_ps(e.p0 + e.p1 * fx + e.p2 * fy), e.delta), w);
        if (e.clamp)
            val = _mm_min_ps(_mm_max_ps(val, zero), one);
        _mm_storeu_ps(e.dst + base, val);
    }
    b.count += 4;
    if (b.count == kPixelLanes)
        Flush(ctx, r);
}

void Triangle(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1,
              RasterScratch& r)
{
    int x0 = std::max(s.minX, tx0), x1 = std::min(s.maxX, tx1);
    int y0 = std::max(s.minY, ty0), y1 = std::min(s.maxY, ty1);
    if (x0 > x1 || y0 > y1)
        return;
    // The planes are made ready at the first covered quad: many small triangles cover none in a tile.
    QuadPlanes& q = r.planes;
    bool prepared = false;
    const int qx0 = x0 & ~1, qy0 = y0 & ~1;
    // Small triangles (the usual case): edge values inside a 64-pixel box fit in 32 bits, so the four
    // lanes of a quad are tested at once.
    if (s.small) {
        __m128i step[3], laneOff[3];
        int32_t rowBase[3];
        for (int k = 0; k < 3; ++k) {
            int32_t a = int32_t(s.edgeA[k]), b = int32_t(s.edgeB[k]);
            laneOff[k] = _mm_setr_epi32(0, a, b, a + b);
            step[k] = _mm_set1_epi32(2 * a);
            rowBase[k] = int32_t(s.edgeC[k] + s.edgeA[k] * qx0 + s.edgeB[k] * qy0);
        }
        const __m128i minusOne = _mm_set1_epi32(-1);
        for (int qy = qy0; qy <= y1; qy += 2) {
            __m128i e[3];
            for (int k = 0; k < 3; ++k)
                e[k] = _mm_add_epi32(_mm_set1_epi32(rowBase[k]), laneOff[k]);
            int rowMask = (qy < y0 ? 0xC : 0xF) & (qy + 1 > y1 ? 0x3 : 0xF);
            for (int qx = qx0; qx <= x1; qx += 2) {
                __m128i in = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(e[0], minusOne), _mm_cmpgt_epi32(e[1], minusOne)),
                                           _mm_cmpgt_epi32(e[2], minusOne));
                int mask = rowMask & (qx < x0 ? 0xA : 0xF) & (qx + 1 > x1 ? 0x5 : 0xF) &
                           _mm_movemask_ps(_mm_castsi128_ps(in));
                for (int k = 0; k < 3; ++k)
                    e[k] = _mm_add_epi32(e[k], step[k]);
                if (!mask)
                    continue;
                if (!prepared) {
                    PreparePlanes(ctx, s, planes, r, q);
                    prepared = true;
                }
                if (!prepared) {
                PreparePlanes(ctx, s, planes, r, q);
                prepared = true;
            }
            Emit(ctx, q, qx, qy, mask, float(qx) - s.x0, float(qy) - s.y0, r);
            }
            for (int k = 0; k < 3; ++k)
                rowBase[k] += int32_t(2 * s.edgeB[k]);
        }
        return;
    }
    for (int qy = qy0; qy <= y1; qy += 2) {
        int64_t e[3];
        for (int k = 0; k < 3; ++k)
            e[k] = s.edgeC[k] + s.edgeA[k] * qx0 + s.edgeB[k] * qy;
        // Lanes outside the clipped bounds in y.
        int rowMask = (qy < y0 ? 0xC : 0xF) & (qy + 1 > y1 ? 0x3 : 0xF);
        for (int qx = qx0; qx <= x1; qx += 2) {
            int mask = rowMask & (qx < x0 ? 0xA : 0xF) & (qx + 1 > x1 ? 0x5 : 0xF);
            for (int k = 0; k < 3; ++k) {
                int64_t a = s.edgeA[k], b = s.edgeB[k];
                mask &= int(e[k] >= 0) | int(e[k] + a >= 0) << 1 | int(e[k] + b >= 0) << 2 | int(e[k] + a + b >= 0) << 3;
                e[k] += 2 * a;
            }
            if (!mask)
                continue;
            if (!prepared) {
                PreparePlanes(ctx, s, planes, r, q);
                prepared = true;
            }
            Emit(ctx, q, qx, qy, mask, float(qx) - s.x0, float(qy) - s.y0, r);
        }
    }
}

void Line(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1, RasterScratch& r)
{
    float dx, dy;
    std::memcpy(&dx, &s.edgeA[0], 4);
    std::memcpy(&dy, &s.edgeA[1], 4);
    bool xMajor = std::fabs(dx) >= std::fabs(dy);
    float len = xMajor ? dx : dy;
    if (len == 0.0f)
        return;
    float start = xMajor ? s.x0 : s.y0;
    QuadPlanes& q = r.planes;
    PreparePlanes(ctx, s, planes, r, q);
    int i0 = int(std::floor(std::min(start, start + len) + 0.5f));
    int i1 = int(std::floor(std::max(start, start + len) + 0.5f));
    for (int i = i0; i <= i1; ++i) {
        float t = (float(i) - start) / len;
        if (t < 0.0f || t > 1.0f)
            continue;
        int px = xMajor ? i : int(std::floor(s.x0 + dx * t + 0.5f));
        int py = xMajor ? int(std::floor(s.y0 + dy * t + 0.5f)) : i;
        if (px < s.minX || px > s.maxX || py < s.minY || py > s.maxY || px < tx0 || px > tx1 || py < ty0 || py > ty1)
            continue;
        // The planes of a line run along its parameter t; all four lanes take the pixel's value.
        Emit(ctx, q, px, py, 1, t, 0.0f, r);
    }
}

void Point(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1, RasterScratch& r)
{
    if (s.minX < tx0 || s.minX > tx1 || s.minY < ty0 || s.minY > ty1)
        return;
    QuadPlanes& q = r.planes;
    PreparePlanes(ctx, s, planes, r, q);
    Emit(ctx, q, s.minX, s.minY, 1, 0.0f, 0.0f, r);
}

} // namespace

void RasterizeTile(DrawContext& ctx, int tile, RasterScratch& scratch)
{
    int tx = tile % ctx.tilesX, ty = tile / ctx.tilesX;
    int x0 = tx * kTileSize, y0 = ty * kTileSize, x1 = x0 + kTileSize - 1, y1 = y0 + kTileSize - 1;
    scratch.batch.count = 0;
    for (int c = 0; c < ctx.chunkCount; ++c) {
        const PrimitiveChunk& chunk = ctx.chunks[c];
        for (uint32_t k = chunk.start[size_t(tile)], end = chunk.start[size_t(tile) + 1]; k < end; ++k) {
            const uint32_t index = chunk.items[k];
            const Setup& s = chunk.arena.At(index);
            const float* planes = chunk.arena.Planes(index);
            if (s.kind == 0)
                Triangle(ctx, s, planes, x0, y0, x1, y1, scratch);
            else if (s.kind == 1)
                Line(ctx, s, planes, x0, y0, x1, y1, scratch);
            else
                Point(ctx, s, planes, x0, y0, x1, y1, scratch);
        }
    }
    Flush(ctx, scratch);
}

} // namespace raster
