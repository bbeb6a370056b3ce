// Tile rasterisation: edge functions over 2 x 2 quads, perspective-correct interpolation into a
// batch of lanes, and the hand-over of full batches to the pixel stage and the output merge.
// Lanes keep the order of the primitives, so tests and blending see them in submission order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/draw_context.h"
#include "raster/simd.h"

// SSE2 is part of every x86-64 processor.
#include <emmintrin.h>

namespace raster {
namespace {

// The varyings of W lanes from lane i of one primitive: perspective-correct, a / w interpolated
// and multiplied by w.
template <int W>
inline void InterpolateGroup(const DrawContext& ctx, const Setup& s, const float* planes, RasterScratch& r, int i)
{
    using F = typename LaneGroup<W>::F;
    PixelBatch& b = r.batch;
    const F fx = LoadF<W>(r.fx + i), fy = LoadF<W>(r.fy + i);
    const F iw = s.w[0] + s.w[1] * fx + s.w[2] * fy;
    const F zero = F{}, one = zero + 1.0f;
    const F w = iw != zero ? one / iw : zero;
    const int n = ctx.varyings.count;
    float* lanes = reinterpret_cast<float*>(&b) + i;
    for (int k = 0; k < ctx.colorCount; ++k) {
        const Interpolant& e = ctx.interpolants[k];
        const float* p = planes + e.attr;
        const F v = (p[0] + p[n] * fx + p[2 * n] * fy) * w;
        StoreF<W>(lanes + e.offset, MinF<W>(MaxF<W>(v, zero), one));
    }
    for (int k = ctx.colorCount; k < ctx.interpolantCount; ++k) {
        const Interpolant& e = ctx.interpolants[k];
        const float* p = planes + e.attr;
        StoreF<W>(lanes + e.offset, (p[0] + p[n] * fx + p[2 * n] * fy) * w);
    }
}

void Interpolate(const DrawContext& ctx, RasterScratch& r)
{
    const int quads = r.batch.count / 4;
    for (int k = 0; k < r.runCount; ++k) {
        const RasterScratch::Run& run = r.runs[k];
        const int end = 4 * (k + 1 < r.runCount ? r.runs[k + 1].first : quads);
        int i = 4 * run.first;
        for (; i + kGroup <= end; i += kGroup)
            InterpolateGroup<kGroup>(ctx, *run.setup, run.planes, r, i);
        if (kGroup > 4 && i < end)
            InterpolateGroup<4>(ctx, *run.setup, run.planes, r, i);
    }
}

void Flush(DrawContext& ctx, RasterScratch& r)
{
    PixelBatch& b = r.batch;
    if (b.count == 0)
        return;
    Interpolate(ctx, r);
    b.depthWritten = false;
    if (ctx.pixel.shader)
        sm1::RunPixelProgram(*ctx.pixel.program, ctx.pixel.context, b);
    else
        RunTextureStages(ctx.pixel, b);
    Merge(ctx.merge, b, r.xs, r.ys);
    b.count = 0;
    r.runCount = 0;
}

// Adds one quad whose lanes sit at (x + k % 2, y + k / 2) (triangles) or all at (x, y) (lines and
// points); lane 0 is at (fx, fy) relative to the primitive's plane origin.
void Emit(DrawContext& ctx, const Setup& s, const float* planes, int x, int y, int mask, float fx, float fy,
          RasterScratch& r)
{
    PixelBatch& b = r.batch;
    const int base = b.count;
    const bool tri = s.kind == 0;
    const __m128 dx = tri ? _mm_setr_ps(0, 1, 0, 1) : _mm_setzero_ps(), dy = tri ? _mm_setr_ps(0, 0, 1, 1) : _mm_setzero_ps();
    const __m128 lx = _mm_add_ps(_mm_set1_ps(fx), dx), ly = _mm_add_ps(_mm_set1_ps(fy), dy);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.xs + base), _mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 0, 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.ys + base), _mm_add_epi32(_mm_set1_epi32(y), _mm_setr_epi32(0, 0, 1, 1)));
    static constexpr uint32_t kAlive[16] = {0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001,
                                            0x00010100, 0x00010101, 0x01000000, 0x01000001, 0x01000100, 0x01000101,
                                            0x01010000, 0x01010001, 0x01010100, 0x01010101};
    std::memcpy(b.alive + base, &kAlive[mask], 4);
    const __m128 z = _mm_add_ps(_mm_add_ps(_mm_set1_ps(s.z[0]), _mm_mul_ps(_mm_set1_ps(s.z[1]), lx)),
                                _mm_mul_ps(_mm_set1_ps(s.z[2]), ly));
    _mm_storeu_ps(b.depth + base, z);
    if (ctx.merge.earlyDepth) {
        // The test runs in primitive order, lane by lane, with the depth writes it makes.
        EarlyDepthQuad(ctx.merge, b, r.xs, r.ys, base);
        uint32_t alive;
        std::memcpy(&alive, b.alive + base, 4);
        if (!alive)
            return;
        mask = int(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_cvtsi32_si128(int(alive)), _mm_setzero_si128())) & 15);
    }
    static constexpr uint8_t kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    r.pixelsShaded += kBits[mask];
    _mm_storeu_ps(r.fx + base, lx);
    _mm_storeu_ps(r.fy + base, ly);
    if (r.runCount == 0 || r.runs[r.runCount - 1].setup != &s)
        r.runs[r.runCount++] = {&s, planes, base / 4};
    b.count += 4;
    if (b.count == kPixelLanes)
        Flush(ctx, r);
}

// The quads of the row pair at qy that may hold covered pixels: qx from *lo to *hi (even), a
// conservative narrowing of [lo, hi] from the edge functions (the quads are still tested exactly).
struct RowSpan {
    double inv[3];   // 1 / edgeA, 0 where the edge does not vary along x
    double maxB[3];  // the larger of edgeB * 0 and edgeB * 1 (the quad's two rows)
    explicit RowSpan(const Setup& s)
    {
        for (int k = 0; k < 3; ++k) {
            inv[k] = s.edgeA[k] != 0 ? 1.0 / double(s.edgeA[k]) : 0.0;
            maxB[k] = s.edgeB[k] > 0 ? double(s.edgeB[k]) : 0.0;
        }
    }
    void Narrow(const Setup& s, int qy, int& lo, int& hi) const
    {
        double from = double(lo), to = double(hi);
        for (int k = 0; k < 3; ++k) {
            if (s.edgeA[k] == 0)
                continue;
            // e(x) = c + a x over the quad's rows is at most c + maxB + a x (+ a for the right column).
            const double c = double(s.edgeC[k]) + double(s.edgeB[k]) * qy + maxB[k];
            const double x = -c * inv[k];   // where the edge's value crosses 0
            if (s.edgeA[k] > 0)
                from = std::max(from, x - 2.0);
            else
                to = std::min(to, x + 1.0);
        }
        if (from > to) {
            lo = 1, hi = 0;
            return;
        }
        lo = std::max(lo, int(std::floor(from)) & ~1);
        hi = std::min(hi, int(std::ceil(to)));
    }
};

void Triangle(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1,
              RasterScratch& r)
{
    int x0 = std::max(s.minX, tx0), x1 = std::min(s.maxX, tx1);
    int y0 = std::max(s.minY, ty0), y1 = std::min(s.maxY, ty1);
    if (x0 > x1 || y0 > y1)
        return;
    const int qx0 = x0 & ~1, qy0 = y0 & ~1;
    // Small triangles (the usual case): edge values inside a 64-pixel box fit in 32 bits, so the four
    // lanes of a quad are tested at once.
    if (s.small) {
        __m128i laneOff[3];
        int32_t a2[3];
        for (int k = 0; k < 3; ++k) {
            int32_t a = int32_t(s.edgeA[k]), b = int32_t(s.edgeB[k]);
            laneOff[k] = _mm_setr_epi32(0, a, b, a + b);
            a2[k] = 2 * a;
        }
        const __m128i minusOne = _mm_set1_epi32(-1);
        for (int qy = qy0; qy <= y1; qy += 2) {
            const int from = qx0, to = x1;
            __m128i e[3], step[3];
            for (int k = 0; k < 3; ++k) {
                e[k] = _mm_add_epi32(_mm_set1_epi32(int32_t(s.edgeC[k] + s.edgeA[k] * from + s.edgeB[k] * qy)), laneOff[k]);
                step[k] = _mm_set1_epi32(a2[k]);
            }
            int rowMask = (qy < y0 ? 0xC : 0xF) & (qy + 1 > y1 ? 0x3 : 0xF);
            for (int qx = from; qx <= to; qx += 2) {
                __m128i in = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(e[0], minusOne), _mm_cmpgt_epi32(e[1], minusOne)),
                                           _mm_cmpgt_epi32(e[2], minusOne));
                int mask = rowMask & (qx < x0 ? 0xA : 0xF) & (qx + 1 > x1 ? 0x5 : 0xF) &
                           _mm_movemask_ps(_mm_castsi128_ps(in));
                for (int k = 0; k < 3; ++k)
                    e[k] = _mm_add_epi32(e[k], step[k]);
                if (!mask)
                    continue;
                Emit(ctx, s, planes, qx, qy, mask, float(qx) - s.x0, float(qy) - s.y0, r);
            }
        }
        return;
    }
    // Larger triangles: each row pair from where its edges allow.
    const RowSpan span(s);
    for (int qy = qy0; qy <= y1; qy += 2) {
        int from = qx0, to = x1;
        span.Narrow(s, qy, from, to);
        if (from > to)
            continue;
        int64_t e[3];
        for (int k = 0; k < 3; ++k)
            e[k] = s.edgeC[k] + s.edgeA[k] * from + s.edgeB[k] * qy;
        // Lanes outside the clipped bounds in y.
        int rowMask = (qy < y0 ? 0xC : 0xF) & (qy + 1 > y1 ? 0x3 : 0xF);
        for (int qx = from; qx <= to; qx += 2) {
            int mask = rowMask & (qx < x0 ? 0xA : 0xF) & (qx + 1 > x1 ? 0x5 : 0xF);
            for (int k = 0; k < 3; ++k) {
                int64_t a = s.edgeA[k], b = s.edgeB[k];
                mask &= int(e[k] >= 0) | int(e[k] + a >= 0) << 1 | int(e[k] + b >= 0) << 2 | int(e[k] + a + b >= 0) << 3;
                e[k] += 2 * a;
            }
            if (!mask)
                continue;
            Emit(ctx, s, planes, qx, qy, mask, float(qx) - s.x0, float(qy) - s.y0, r);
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
        Emit(ctx, s, planes, px, py, 1, t, 0.0f, r);
    }
}

void Point(DrawContext& ctx, const Setup& s, const float* planes, int tx0, int ty0, int tx1, int ty1, RasterScratch& r)
{
    if (s.minX < tx0 || s.minX > tx1 || s.minY < ty0 || s.minY > ty1)
        return;
    Emit(ctx, s, planes, s.minX, s.minY, 1, 0.0f, 0.0f, r);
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
