// Tile rasterisation: edge functions over 2 x 2 quads, perspective-correct interpolation into a
// batch of lanes, and the hand-over of full batches to the pixel stage and the output merge.
// Lanes keep the order of the primitives, so tests and blending see them in submission order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/draw_context.h"

namespace raster {
namespace {

void Flush(DrawContext& ctx, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    if (b.count == 0)
        return;
    b.depthWritten = false;
#ifdef RASTER_HAVE_SM1
    if (ctx.pixel.shader)
        sm1::RunPixelProgram(*ctx.pixel.program, ctx.pixel.context, b);
    else
#endif
        RunTextureStages(ctx.pixel, b);
    Merge(ctx.merge, b, r.xs, r.ys);
    b.count = 0;
}

// Adds one quad whose lanes sit at (x + k % 2, y + k / 2) and are interpolated at (fx[k], fy[k])
// relative to the primitive's plane origin.
void Emit(DrawContext& ctx, const Setup& s, const float* __restrict planes, int x, int y, int mask,
          const float* fx, const float* fy, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    const int base = b.count;
    int alive = 0;
    for (int k = 0; k < 4; ++k) {
        r.xs[base + k] = x + (k & 1);
        r.ys[base + k] = y + (k >> 1);
        b.alive[base + k] = uint8_t((mask >> k) & 1);
        b.depth[base + k] = s.z[0] + s.z[1] * fx[k] + s.z[2] * fy[k];
    }
    if (ctx.merge.earlyDepth) {
        // The test runs in primitive order, lane by lane, with the depth writes it makes.
        PixelBatch& q = b;
        int saved = q.count;
        q.count = base + 4;
        EarlyDepthRange(ctx.merge, q, r.xs, r.ys, base);
        q.count = saved;
    }
    for (int k = 0; k < 4; ++k)
        alive += b.alive[base + k];
    if (alive == 0)
        return;
    r.pixelsShaded += uint64_t(alive);
    float w[4];
    for (int k = 0; k < 4; ++k) {
        float iw = s.w[0] + s.w[1] * fx[k] + s.w[2] * fy[k];
        w[k] = iw != 0.0f ? 1.0f / iw : 0.0f;
    }
    const VaryingLayout& v = ctx.varyings;
    for (int d = 0; d < 2; ++d) {
        if (v.color[d] >= 0) {
            for (int c = 0; c < 4; ++c) {
                const float* p = planes + 3 * (v.color[d] + c);
                for (int k = 0; k < 4; ++k)
                    b.v[d][c][base + k] = std::min(1.0f, std::max(0.0f, (p[0] + p[1] * fx[k] + p[2] * fy[k]) * w[k]));
            }
        } else {
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 4; ++k)
                    b.v[d][c][base + k] = d == 0 ? 1.0f : 0.0f;
        }
    }
    for (int t = 0; t < 8; ++t) {
        if (v.tex[t] < 0)
            continue;
        for (int c = 0; c < 4; ++c) {
            const float* p = planes + 3 * (v.tex[t] + c);
            for (int k = 0; k < 4; ++k)
                b.t[t][c][base + k] = (p[0] + p[1] * fx[k] + p[2] * fy[k]) * w[k];
        }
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
    for (int qy = y0 & ~1; qy <= y1; qy += 2) {
        int64_t rowE[3];
        for (int e = 0; e < 3; ++e)
            rowE[e] = s.edgeC[e] + s.edgeB[e] * qy;
        for (int qx = x0 & ~1; qx <= x1; qx += 2) {
            int mask = 0;
            for (int k = 0; k < 4; ++k) {
                int px = qx + (k & 1), py = qy + (k >> 1);
                bool in = px >= x0 && px <= x1 && py >= y0 && py <= y1;
                for (int e = 0; e < 3; ++e)
                    in &= rowE[e] + s.edgeA[e] * px + ((k >> 1) ? s.edgeB[e] : 0) >= 0;
                mask |= int(in) << k;
            }
            if (!mask)
                continue;
            float fx[4], fy[4];
            for (int k = 0; k < 4; ++k) {
                fx[k] = float(qx + (k & 1)) - s.x0;
                fy[k] = float(qy + (k >> 1)) - s.y0;
            }
            Emit(ctx, s, planes, qx, qy, mask, fx, fy, r);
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
        float fx[4] = {t, t, t, t}, fy[4] = {0, 0, 0, 0};
        Emit(ctx, s, planes, px, py, 1, fx, fy, r);
    }
}

void Point(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1, RasterScratch& r)
{
    if (s.minX < tx0 || s.minX > tx1 || s.minY < ty0 || s.minY > ty1)
        return;
    float zero[4] = {0, 0, 0, 0};
    Emit(ctx, s, planes, s.minX, s.minY, 1, zero, zero, r);
}

} // namespace

void RasterizeTile(DrawContext& ctx, int tile, RasterScratch& scratch)
{
    int tx = tile % ctx.tilesX, ty = tile / ctx.tilesX;
    int x0 = tx * kTileSize, y0 = ty * kTileSize, x1 = x0 + kTileSize - 1, y1 = y0 + kTileSize - 1;
    scratch.batch.count = 0;
    for (int c = 0; c < ctx.chunkCount; ++c) {
        const PrimitiveChunk& chunk = ctx.chunks[c];
        for (uint32_t index : chunk.bins[size_t(tile)]) {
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
