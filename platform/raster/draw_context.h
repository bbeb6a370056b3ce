// Everything prepared for one draw, shared by the threads that rasterise its tiles.
#pragma once

#include <atomic>
#include <vector>

#include <emmintrin.h>

#include "raster/internal.h"
#include "raster/setup.h"

namespace raster {

constexpr int kTileSize = 32;

// Set-up primitives of one contiguous range of the draw's primitives, binned by tile. Threads fill
// neighbouring chunks at once: each keeps to its own cache lines.
struct alignas(64) PrimitiveChunk {
    SetupArena arena;
    // Primitive indices by tile, in order: those of tile t are items[start[t]] .. items[start[t + 1] - 1].
    std::vector<uint32_t> start;
    std::vector<uint32_t> fill;
    std::vector<uint32_t> items;
};

struct DrawContext {
    VaryingLayout varyings;
    SetupContext setup;
    PixelSetup pixel;
    MergeSetup merge;
    int tilesX = 0, tilesY = 0;
    PrimitiveChunk* chunks = nullptr;
    int chunkCount = 0;
    std::atomic<uint64_t> pixelsShaded{0};
};

// Per-thread working memory: quads of any primitives of the tile wait here, interpolated, until
// the batch is full or the tile ends.
// The quantities a primitive interpolates, ready for quads: a plane (value at the origin, d/dx,
// d/dy) and the lane offsets of a quad, {0, d/dx, d/dy, d/dx + d/dy} for triangles and 0 for lines
// and points (whose lanes all take one value).
struct QuadPlanes {
    struct Entry {
        float p0, p1, p2;
        __m128 delta;
        float* dst;    // lane 0 of the batch array
        bool clamp;    // colours are clamped to [0, 1]
    };
    float zp[3], wp[3];
    __m128 zd, wd;
    int count = 0;
    Entry e[40];
};

struct alignas(64) RasterScratch {
    PixelBatch batch;
    QuadPlanes planes;   // of the primitive being rasterised
    int xs[kPixelLanes], ys[kPixelLanes];
    uint64_t pixelsShaded = 0;   // summed by the pipeline after the draw (no shared counter per quad)
};

void RasterizeTile(DrawContext& ctx, int tile, RasterScratch& scratch);

} // namespace raster
