// Tile rasterisation: edge functions over groups of 2 x 2 quads, the early depth test,
// perspective-correct interpolation into a batch of lanes, and the hand-over of full batches to the
// pixel stage and the output merge.
// Lanes keep the order of the primitives, so tests and blending see them in submission order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/draw_context.h"
#include "raster/early_depth.h"
#include "raster/simd.h"

// SSE2 is part of every x86-64 processor.
#include <emmintrin.h>

namespace raster {
namespace {

void Flush(DrawContext& ctx, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    if (b.count == 0)
        return;
    Interpolate(ctx, r);
    if (ctx.pixel.shader)
        sm1::RunPixelProgram(*ctx.pixel.program, ctx.pixel.context, b);
    else
        RunTextureStages(ctx.pixel, b);
    Merge(ctx.merge, b, r.qx, r.qy);
    b.count = 0;
    r.runCount = 0;
}

// Queues one quad of primitive s with its top-left pixel at (x, y): its lanes `mask`, at (fx, fy)
// from the primitive's plane origin (s.x0, s.y0) (triangles: the quad's four pixels; lines and
// points: the same place in every lane). A full batch is flushed.
inline void PutQuad(DrawContext& ctx, const Setup& s, const float* planes, int x, int y, int mask, __m128 fx, __m128 fy,
                    RasterScratch& r)
{
    static constexpr uint32_t kAlive[16] = {0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001,
                                            0x00010100, 0x00010101, 0x01000000, 0x01000001, 0x01000100, 0x01000101,
                                            0x01010000, 0x01010001, 0x01010100, 0x01010101};
    PixelBatch& b = r.batch;
    const int base = b.count;
    _mm_store_ps(r.fx + base, fx);
    _mm_store_ps(r.fy + base, fy);
    if (!ctx.merge.earlyDepth) {
        // The depths for the tests after the pixel stage.
        const __m128 z = _mm_add_ps(_mm_add_ps(_mm_set1_ps(s.z[0]), _mm_mul_ps(_mm_set1_ps(s.z[1]), fx)),
                                    _mm_mul_ps(_mm_set1_ps(s.z[2]), fy));
        _mm_storeu_ps(b.depth + base, z);
    }
    std::memcpy(b.alive + base, &kAlive[mask], 4);
    r.qx[base / 4] = x;
    r.qy[base / 4] = y;
    if (r.runCount == 0 || r.runs[r.runCount - 1].setup != &s)
        r.runs[r.runCount++] = {&s, planes, base / 4};
    r.pixelsShaded += unsigned(__builtin_popcount(unsigned(mask)));
    b.count = base + 4;
    if (b.count == kPixelLanes)
        Flush(ctx, r);
}

// The quad of a triangle with its top-left pixel at (x, y).
inline void PutTriangleQuad(DrawContext& ctx, const Setup& s, const float* planes, int x, int y, int mask,
                            RasterScratch& r)
{
    const __m128 fx = _mm_add_ps(_mm_set1_ps(float(x) - s.x0), _mm_setr_ps(0, 1, 0, 1));
    const __m128 fy = _mm_add_ps(_mm_set1_ps(float(y) - s.y0), _mm_setr_ps(0, 0, 1, 1));
    PutQuad(ctx, s, planes, x, y, mask, fx, fy, r);
}

// The place of each lane of a group: two rows of W / 2 pixels, the first row's lanes first.
template <int W>
struct GroupShape {
    int32_t dx[W], dy[W], pairX[W]; // pairX: dx of the lane's quad column (dx rounded down to even)
    int from[W / 2], to[W / 2];     // lanes at dx >= d, and at dx <= d (bit per lane)
    int row[2];                     // lanes at dy == 0, and at dy == 1
    constexpr GroupShape() : dx(), dy(), pairX(), from(), to(), row()
    {
        for (int k = 0; k < W; ++k) {
            dx[k] = k % (W / 2);
            dy[k] = k / (W / 2);
            pairX[k] = dx[k] & ~1;
            row[dy[k]] |= 1 << k;
        }
        for (int d = 0; d < W / 2; ++d)
            for (int k = 0; k < W; ++k) {
                from[d] |= dx[k] >= d ? 1 << k : 0;
                to[d] |= dx[k] <= d ? 1 << k : 0;
            }
    }
};

// The lanes of quad q of a group (bit per lane as GroupShape places them) in the order of
// PixelBatch: (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
template <int W>
inline int QuadMask(int cover, int q)
{
    return ((cover >> (2 * q)) & 3) | (((cover >> (W / 2 + 2 * q)) & 3) << 2);
}

// The edges of a triangle relative to a tile: an edge that crosses the region of the tile the
// triangle may cover keeps its values there within 32 bits; one that does not either leaves that
// region whole (it becomes 0 everywhere) or has it outside.
struct TileEdges {
    int32_t c[3], a[3], b[3]; // at the tile's origin, per pixel in x and y
    float invA[3];            // 1 / a, 0 where a is 0
};

// False when the box (x0, y0) .. (x1, y1) of the tile at (tx0, ty0) is outside an edge.
bool EdgesInTile(const Setup& s, int tx0, int ty0, int x0, int y0, int x1, int y1, TileEdges& t)
{
    for (int k = 0; k < 3; ++k) {
        const int64_t a = s.edgeA[k], b = s.edgeB[k];
        const int64_t origin = s.edgeC[k] + a * tx0 + b * ty0;
        const int64_t corner = origin + a * (x0 - tx0) + b * (y0 - ty0);
        const int64_t spanX = a * (x1 - x0), spanY = b * (y1 - y0);
        const int64_t lo = corner + std::min<int64_t>(spanX, 0) + std::min<int64_t>(spanY, 0);
        const int64_t hi = corner + std::max<int64_t>(spanX, 0) + std::max<int64_t>(spanY, 0);
        if (hi < 0)
            return false;
        const bool whole = lo >= 0;
        t.c[k] = whole ? 0 : int32_t(origin);
        t.a[k] = whole ? 0 : int32_t(a);
        t.b[k] = whole ? 0 : int32_t(b);
        t.invA[k] = whole ? 0.0f : s.edgeInvA[k];
    }
    return true;
}

// Narrows [from, to] to the pixels of row pair qy (tile-relative) that may be inside all edges, give
// or take a pixel (the lanes are still tested exactly). False when none may be.
inline bool RowRange(const TileEdges& t, int qy, int& from, int& to)
{
    float lo = float(from), hi = float(to);
    for (int k = 0; k < 3; ++k) {
        if (t.a[k] == 0)
            continue;
        // The larger of the edge's values on the two rows, and where it reaches 0 along x.
        const int32_t c = t.c[k] + t.b[k] * qy + std::max(t.b[k], 0);
        const float x = -float(c) * t.invA[k];
        if (t.a[k] > 0)
            lo = std::max(lo, x - 1.0f);
        else
            hi = std::min(hi, x + 1.0f);
    }
    if (!(lo <= hi))
        return false;
    from = std::max(from, int(std::floor(lo)));
    to = std::min(to, int(std::ceil(hi)));
    return from <= to;
}

// The triangle's pixels in the tile (tx0, ty0) .. (tx1, ty1), a group of lanes at a time.
template <int W>
void Triangle(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1,
              RasterScratch& r)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    static constexpr GroupShape<W> kShape;
    constexpr int kWidth = W / 2; // pixels of a group in x
    const int x0 = std::max(s.minX, tx0), x1 = std::min(s.maxX, tx1);
    const int y0 = std::max(s.minY, ty0), y1 = std::min(s.maxY, ty1);
    TileEdges t;
    if (x0 > x1 || y0 > y1 || !EdgesInTile(s, tx0, ty0, x0, y0, x1, y1, t))
        return;
    const I dx = LoadI<W>(kShape.dx), dy = LoadI<W>(kShape.dy);
    const I pairX = LoadI<W>(kShape.pairX);
    const F laneX = __builtin_convertvector(dx - pairX, F), laneY = __builtin_convertvector(dy, F);
    const I off0 = t.a[0] * dx + t.b[0] * dy, off1 = t.a[1] * dx + t.b[1] * dy, off2 = t.a[2] * dx + t.b[2] * dy;
    const I step0 = I{} + t.a[0] * kWidth, step1 = I{} + t.a[1] * kWidth, step2 = I{} + t.a[2] * kWidth;
    // Groups start at multiples of their width from the tile's origin, so they stay inside it.
    const int first = x0 - tx0, last = x1 - tx0; // tile-relative
    const int firstGroup = first & ~(kWidth - 1), lastGroup = last & ~(kWidth - 1);
    const int firstColumns = kShape.from[first - firstGroup], lastColumns = kShape.to[last - lastGroup];
    for (int qy = (y0 & ~1) - ty0; qy <= y1 - ty0; qy += 2) {
        int from = first, to = last;
        if (!RowRange(t, qy, from, to))
            continue;
        const int rows = (qy + ty0 >= y0 ? kShape.row[0] : 0) | (qy + 1 + ty0 <= y1 ? kShape.row[1] : 0);
        const int g0 = from & ~(kWidth - 1);
        I e0 = (t.c[0] + t.a[0] * g0 + t.b[0] * qy) + off0;
        I e1 = (t.c[1] + t.a[1] * g0 + t.b[1] * qy) + off1;
        I e2 = (t.c[2] + t.a[2] * g0 + t.b[2] * qy) + off2;
        const F fy = (float(qy + ty0) - s.y0) + laneY;
        for (int g = g0; g <= to; g += kWidth, e0 += step0, e1 += step1, e2 += step2) {
            int cover = rows & ~SignBits<W>(e0 | e1 | e2);
            if (g == firstGroup)
                cover &= firstColumns;
            if (g == lastGroup)
                cover &= lastColumns;
            if (!cover)
                continue;
            const int gx = g + tx0, gy = qy + ty0;
            if (ctx.merge.earlyDepth) {
                // In primitive order, with the depth writes it makes; the depths as the quads have
                // them (from their own top-left pixels).
                const F fx = (__builtin_convertvector(gx + pairX, F) - s.x0) + laneX;
                const F z = s.z[0] + s.z[1] * fx + s.z[2] * fy;
                cover = EarlyDepthGroup<W>(ctx.merge, gx, gy, cover, z);
                if (!cover)
                    continue;
            }
            for (int q = 0; q < W / 4; ++q)
                if (const int mask = QuadMask<W>(cover, q))
                    PutTriangleQuad(ctx, s, planes, gx + 2 * q, gy, mask, r);
        }
    }
}

// A quad of a line or a point: one pixel at (x, y) in lane 0; all four lanes take its values, at
// (fx, fy) from the primitive's plane origin.
void PutPixel(DrawContext& ctx, const Setup& s, const float* planes, int x, int y, float fx, float fy, RasterScratch& r)
{
    if (ctx.merge.earlyDepth) {
        const float depth = s.z[0] + s.z[1] * fx + s.z[2] * fy;
        if (!EarlyDepthLanes(ctx.merge, x, y, 1, &depth, 1))
            return;
    }
    PutQuad(ctx, s, planes, x, y, 1, _mm_set1_ps(fx), _mm_set1_ps(fy), r);
}

void Line(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1, RasterScratch& r)
{
    const float dx = s.lineDx, dy = s.lineDy;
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
        PutPixel(ctx, s, planes, px, py, t, 0.0f, r);
    }
}

void Point(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1, RasterScratch& r)
{
    if (s.minX < tx0 || s.minX > tx1 || s.minY < ty0 || s.minY > ty1)
        return;
    PutPixel(ctx, s, planes, s.minX, s.minY, 0.0f, 0.0f, r);
}

} // namespace

void RasterizeTile(DrawContext& ctx, int tile, RasterScratch& scratch)
{
    int tx = tile % ctx.tilesX, ty = tile / ctx.tilesX;
    int x0 = tx * kTileSize, y0 = ty * kTileSize, x1 = x0 + kTileSize - 1, y1 = y0 + kTileSize - 1;
    scratch.batch.count = 0;
    scratch.runCount = 0;
    for (int c = 0; c < ctx.chunkCount; ++c) {
        const PrimitiveChunk& chunk = ctx.chunks[c];
        for (uint32_t k = chunk.start[size_t(tile)], end = chunk.start[size_t(tile) + 1]; k < end; ++k) {
            const uint32_t index = chunk.items[k];
            const Setup& s = chunk.arena.At(index);
            const float* planes = chunk.arena.Planes(index);
            switch (s.kind) {
            case PrimitiveKind::Triangle:
                Triangle<kGroup>(ctx, s, planes, x0, y0, x1, y1, scratch);
                break;
            case PrimitiveKind::Line:
                Line(ctx, s, planes, x0, y0, x1, y1, scratch);
                break;
            case PrimitiveKind::Point:
                Point(ctx, s, planes, x0, y0, x1, y1, scratch);
                break;
            }
        }
    }
    Flush(ctx, scratch);
}

// A clear or the previous draw left the rows further out; the first quad should not wait for them.
void PrefetchTile(const Target& color, const Target& depth, int x0, int y0)
{
    for (const Target* t : {&color, &depth}) {
        if (!t->bits || x0 >= t->width)
            continue;
        const int bytes = t->format == D3DFMT_D16 || t->format == D3DFMT_D16_LOCKABLE || t->format == D3DFMT_R5G6B5 ||
                                  t->format == D3DFMT_X1R5G5B5 || t->format == D3DFMT_A1R5G5B5
                              ? 2
                              : 4;
        const int w = std::min(kTileSize, t->width - x0) * bytes;
        for (int y = y0; y < std::min(y0 + kTileSize, t->height); ++y) {
            const uint8_t* row = t->bits + size_t(y) * t->pitch + size_t(x0) * bytes;
            for (int b = 0; b < w; b += 64)
                __builtin_prefetch(row + b, 1);
            __builtin_prefetch(row + w - 1, 1);
        }
    }
}

} // namespace raster
