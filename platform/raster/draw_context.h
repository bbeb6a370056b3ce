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
    bool outOfMemory = false; // the chunk's set-up or binning needed memory that was not there
};

// A varying as the rasteriser interpolates it: its place among the varyings' planes and its lane-0
// array in the batch (in floats from the batch's start).
struct Interpolant {
    int attr;
    int offset;
};

struct DrawContext {
    VaryingLayout varyings;
    Interpolant interpolants[kMaxVaryings]; // the colours (clamped to [0, 1]) first
    int interpolantCount = 0, colorCount = 0;
    SetupContext setup;
    PixelSetup pixel;
    MergeSetup merge;
    int tilesX = 0, tilesY = 0;
    PrimitiveChunk* chunks = nullptr;
    int chunkCount = 0;
};

// Per-thread working memory: quads of any primitives of the tile wait here until the batch is full
// or the tile ends; then they are interpolated, shaded and merged together.
struct alignas(64) RasterScratch {
    PixelBatch batch;
    alignas(32) float fx[kPixelLanes], fy[kPixelLanes]; // each lane's place relative to its plane origin
    alignas(32) float w[kPixelLanes];                   // 1 / (1/w) of each lane
    int qx[kPixelLanes / 4], qy[kPixelLanes / 4];       // each quad's top-left pixel
    // Runs of quads that share a primitive, in batch order: quads first .. (next run's first) - 1.
    struct Run {
        const Setup* setup;
        const float* planes;
        int first;
    };
    Run runs[kPixelLanes / 4];
    int runCount = 0;
    uint64_t pixelsShaded = 0; // summed by the pipeline after the draw (no shared counter per quad)
};

// Which varyings the pixel stage reads (the vertex stage writes those after the position) and where
// the rasteriser interpolates each in the batch (interpolate.cpp).
void PrepareInterpolants(DrawContext& ctx, const DrawState& s);
// The varyings of the batch's lanes, perspective-correct, from the planes of each lane's primitive.
void Interpolate(const DrawContext& ctx, RasterScratch& r);

// Room for the set-up primitives of prims primitives in `count` chunks binned over `tiles` tiles,
// kept from draw to draw (binning.cpp). False when the memory is not there.
bool ReserveChunks(std::vector<PrimitiveChunk>& chunks, int count, UINT prims, int attrCount, int tiles);
// Bins the chunk's set-up primitives by the tiles their bounds touch, in order.
void BinPrimitives(PrimitiveChunk& chunk, int tilesX, int tiles);

// The draw's primitives in one tile, in order.
void RasterizeTile(DrawContext& ctx, int tile, RasterScratch& scratch);
// Brings the tile at (x0, y0)'s rows of the targets towards the cache.
void PrefetchTile(const Target& color, const Target& depth, int x0, int y0);

} // namespace raster
