// Binning: the set-up primitives of a chunk by the tiles their bounds touch, in one flat array (a
// count per tile, then the places), in primitive order within each tile. The memory stays from
// draw to draw, so a warm draw allocates nothing.
#include <cstddef>
#include <new>

#include "raster/draw_context.h"

namespace raster {

bool ReserveChunks(std::vector<PrimitiveChunk>& chunks, int count, UINT prims, int attrCount, int tiles)
{
    // Room for one set-up primitive per primitive (clipping rarely makes more) and two tiles each.
    try {
        if (chunks.size() < size_t(count))
            chunks.resize(size_t(count));
        const size_t words = SetupWords(attrCount);
        for (int j = 0; j < count; ++j) {
            PrimitiveChunk& chunk = chunks[size_t(j)];
            const size_t n =
                size_t(uint64_t(prims) * UINT(j + 1) / UINT(count) - uint64_t(prims) * UINT(j) / UINT(count));
            chunk.arena.words.reserve(n * words);
            chunk.arena.offsets.reserve(n);
            chunk.items.reserve(n * 2);
            chunk.start.reserve(size_t(tiles) + 1);
            chunk.fill.reserve(size_t(tiles));
            chunk.outOfMemory = false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void BinPrimitives(PrimitiveChunk& chunk, int tilesX, int tiles)
{
    chunk.start.assign(size_t(tiles) + 1, 0);
    const uint32_t n = uint32_t(chunk.arena.offsets.size());
    auto eachTile = [&](uint32_t i, auto&& f) {
        const Setup& st = chunk.arena.At(i);
        for (int ty = st.minY / kTileSize; ty <= st.maxY / kTileSize; ++ty)
            for (int tx = st.minX / kTileSize; tx <= st.maxX / kTileSize; ++tx)
                f(ty * tilesX + tx);
    };
    for (uint32_t i = 0; i < n; ++i)
        eachTile(i, [&](int t) { ++chunk.start[size_t(t) + 1]; });
    for (int t = 0; t < tiles; ++t)
        chunk.start[size_t(t) + 1] += chunk.start[size_t(t)];
    const size_t total = chunk.start[size_t(tiles)];
    if (chunk.items.capacity() < total)
        chunk.items.reserve(total * 2);
    chunk.items.resize(total);
    chunk.fill.assign(chunk.start.begin(), chunk.start.end() - 1);
    for (uint32_t i = 0; i < n; ++i)
        eachTile(i, [&](int t) { chunk.items[chunk.fill[size_t(t)]++] = i; });
}

} // namespace raster
