// Tile rasterisation: edge functions over 2 x 2 quads, perspective-correct interpolation, and the
// hand-over of each batch of quads to the pixel stage and the output merge.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/draw_context.h"

namespace raster {
namespace {

void Interpolate(const DrawContext& ctx, const Setup& s, const float* planes, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    const int n = b.count;
    float fx[kPixelLanes], fy[kPixelLanes], w[kPixelLanes];
    if (s.kind == 1) {
        for (int i = 0; i < n; ++i) {
            fx[i] = r.param[i];
            fy[i] = 0.0f;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            fx[i] = float(r.xs[i]) - s.x0;
            fy[i] = float(r.ys[i]) - s.y0;
        }
    }
    for (int i = 0; i < n; ++i) {
        float iw = s.w[0] + s.w[1] * fx[i] + s.w[2] * fy[i];
        w[i] = iw != 0.0f ? 1.0f / iw : 0.0f;
    }
    const VaryingLayout& v = ctx.varyings;
    auto fill = [&](int attr, float (*dst)[kPixelLanes]) {
        for (int c = 0; c < 4; ++c) {
            const float* p = planes + 3 * (attr + c);
            float* d = dst[c];
            for (int i = 0; i < n; ++i)
                d[i] = (p[0] + p[1] * fx[i] + p[2] * fy[i]) * w[i];
        }
    };
    for (int k = 0; k < 2; ++k) {
        if (v.color[k] >= 0) {
            fill(v.color[k], b.v[k]);
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < n; ++i)
                    b.v[k][c][i] = std::min(1.0f, std::max(0.0f, b.v[k][c][i]));
        } else {
            for (int c = 0; c < 4; ++c)
                std::fill(b.v[k][c], b.v[k][c] + n, k == 0 ? 1.0f : 0.0f);
        }
    }
    for (int t = 0; t < 8; ++t)
        if (v.tex[t] >= 0)
            fill(v.tex[t], b.t[t]);
}

void Depths(const Setup& s, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    for (int i = 0; i < b.count; ++i) {
        float fx = s.kind == 1 ? r.param[i] : float(r.xs[i]) - s.x0;
        float fy = s.kind == 1 ? 0.0f : float(r.ys[i]) - s.y0;
        b.depth[i] = s.z[0] + s.z[1] * fx + s.z[2] * fy;
    }
}

void Shade(DrawContext& ctx, const Setup& s, const float* planes, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    if (b.count == 0)
        return;
    Depths(s, r);
    b.depthWritten = false;
    if (ctx.merge.earlyDepth) {
        EarlyDepth(ctx.merge, b, r.xs, r.ys);
        bool any = false;
        for (int i = 0; i < b.count; ++i)
            any |= b.alive[i] != 0;
        if (!any) {
            b.count = 0;
            return;
        }
    }
    int alive = 0;
    for (int i = 0; i < b.count; ++i)
        alive += b.alive[i];
    ctx.pixelsShaded.fetch_add(uint64_t(alive), std::memory_order_relaxed);
    Interpolate(ctx, s, planes, r);
#ifdef RASTER_HAVE_SM1
    if (ctx.pixel.shader)
        sm1::RunPixelProgram(*ctx.pixel.program, ctx.pixel.context, b);
    else
#endif
        RunTextureStages(ctx.pixel, b);
    Merge(ctx.merge, b, r.xs, r.ys);
    b.count = 0;
}

void Triangle(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1,
              RasterScratch& r)
{
    int x0 = std::max(s.minX, tx0), x1 = std::min(s.maxX, tx1);
    int y0 = std::max(s.minY, ty0), y1 = std::min(s.maxY, ty1);
    if (x0 > x1 || y0 > y1)
        return;
    PixelBatch& b = r.batch;
    b.count = 0;
    for (int qy = y0 & ~1; qy <= y1; qy += 2) {
        for (int qx = x0 & ~1; qx <= x1; qx += 2) {
            int mask = 0;
            for (int k = 0; k < 4; ++k) {
                int px = qx + (k & 1), py = qy + (k >> 1);
                if (px < x0 || px > x1 || py < y0 || py > y1)
                    continue;
                bool in = true;
                for (int e = 0; e < 3; ++e)
                    in &= s.edgeC[e] + s.edgeA[e] * px + s.edgeB[e] * py >= 0;
                mask |= int(in) << k;
            }
            if (!mask)
                continue;
            int base = b.count;
            for (int k = 0; k < 4; ++k) {
                r.xs[base + k] = qx + (k & 1);
                r.ys[base + k] = qy + (k >> 1);
                b.alive[base + k] = uint8_t((mask >> k) & 1);
            }
            b.count += 4;
            if (b.count == kPixelLanes)
                Shade(ctx, s, planes, r);
        }
    }
    Shade(ctx, s, planes, r);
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
    PixelBatch& b = r.batch;
    b.count = 0;
    for (int i = i0; i <= i1; ++i) {
        float t = (float(i) - start) / len;
        if (t < 0.0f || t > 1.0f)
            continue;
        int px = xMajor ? i : int(std::floor(s.x0 + dx * t + 0.5f));
        int py = xMajor ? int(std::floor(s.y0 + dy * t + 0.5f)) : i;
        if (px < s.minX || px > s.maxX || py < s.minY || py > s.maxY || px < tx0 || px > tx1 || py < ty0 || py > ty1)
            continue;
        int base = b.count;
        for (int k = 0; k < 4; ++k) {
            r.xs[base + k] = px;
            r.ys[base + k] = py;
            r.param[base + k] = t;
            b.alive[base + k] = k == 0;
        }
        b.count += 4;
        if (b.count == kPixelLanes)
            Shade(ctx, s, planes, r);
    }
    Shade(ctx, s, planes, r);
}

void Point(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1, RasterScratch& r)
{
    if (s.minX < tx0 || s.minX > tx1 || s.minY < ty0 || s.minY > ty1)
        return;
    PixelBatch& b = r.batch;
    for (int k = 0; k < 4; ++k) {
        r.xs[k] = s.minX;
        r.ys[k] = s.minY;
        r.param[k] = 0.0f;
        b.alive[k] = k == 0;
    }
    b.count = 4;
    // Points take the values of their vertex: the planes have no slope.
    Setup flat = s;
    flat.x0 = float(s.minX);
    flat.y0 = float(s.minY);
    Shade(ctx, flat, planes, r);
}

} // namespace

void RasterizeTile(DrawContext& ctx, int tile, RasterScratch& scratch)
{
    int tx = tile % ctx.tilesX, ty = tile / ctx.tilesX;
    int x0 = tx * kTileSize, y0 = ty * kTileSize, x1 = x0 + kTileSize - 1, y1 = y0 + kTileSize - 1;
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
}

} // namespace raster
