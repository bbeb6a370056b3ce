// The pipeline's driver: prepares a draw, runs the vertex stage over ranges of vertices and the
// primitive set-up over ranges of primitives (each range bins into tiles), and queues it. A flush
// then runs the tiles of every queued draw and clear on the worker threads at once: each tile does
// its part of the queued work in submission order, so primitive order holds in every pixel, and a
// frame's draws share one pass over the tiles.
#include "raster/pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "raster/depth.h"
#include "raster/draw_context.h"
#include "raster/vertex_stage.h"
#include "raster/workers.h"

namespace raster {

constexpr int kMaxQueuedDraws = 64;
constexpr size_t kMaxQueuedCommands = 256;
constexpr int kTileBlock = 2; // tiles a side of a worker's job

// A draw waiting for the tile pass: its prepared state, its set-up primitives binned by tile, and
// copies of its texture views (its samplers point at them).
struct QueuedDraw {
    DrawContext ctx;
    std::vector<PrimitiveChunk> chunks;
    TextureView textures[kTextureStages];
};

// One step of the queued work: a draw, or a clear of rectangles.
struct Command {
    enum class Kind : uint8_t { Draw, Clear } kind;
    int draw; // draws: the index among the queued draws
    int firstRect, rectCount;
    DWORD flags;
    D3DCOLOR color;
    float z;
    DWORD stencil;
};

struct Pipeline::Impl {
    explicit Impl(int threads) : workers(std::max(1, threads)) {}
    Workers workers;
    std::vector<float> vertices;
    std::vector<float> screen;  // the projected vertices
    std::vector<uint8_t> codes; // their clip codes
    std::vector<std::unique_ptr<RasterScratch>> scratch;
    std::vector<std::unique_ptr<sm1::VertexBatch>> vertexBatches;
    // The queue: commands in submission order, all into the same targets. Draws and their memory are
    // kept from one flush to the next.
    std::vector<Command> commands;
    std::vector<RECT> rects;
    std::vector<std::unique_ptr<QueuedDraw>> draws;
    int queuedDraws = 0;
    Target color, depth;
    std::vector<uint32_t> tileWork;
    std::vector<uint64_t> tileOrder; // tiles with work: estimate << 32 | tile
    uint64_t pixelsShaded = 0;       // by the flushed draws, not yet taken

    bool SameTargets(const Target& c, const Target& d) const
    {
        auto same = [](const Target& a, const Target& b) {
            return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
                   a.format == b.format;
        };
        return same(color, c) && same(depth, d);
    }
    // The queue holds one set of targets, and a bounded number of draws.
    bool MustFlushBefore(const DrawState& s) const
    {
        return !commands.empty() && (!SameTargets(s.color, s.depth) || queuedDraws == kMaxQueuedDraws ||
                                     commands.size() >= kMaxQueuedCommands);
    }
    // The next queued draw's memory; null when there is no memory for it.
    QueuedDraw* NextDraw();
    // Room for `count` processed vertices of `stride` floats.
    bool ReserveVertices(UINT count, int stride);
    // The vertex stage and the projection of vertices first .. first + count - 1, in ranges on the
    // workers when there are enough of them.
    void RunVertexStage(const VertexSetup& vs, const SetupContext& sc, UINT first, UINT count);
    // The draw's tile grid and the chunks its primitives are set up into, with their memory; false
    // when the memory is not there.
    bool PrepareChunks(QueuedDraw& qd, const DrawState& s, UINT prims);
    // The set-up and binning of the call's primitives into the draw's chunks; false when a chunk
    // ran out of memory.
    bool RunSetup(QueuedDraw& qd, const DrawCall& call, UINT lowestIndex);
};

Pipeline::Pipeline(int threads) : impl_(std::make_unique<Impl>(threads))
{
    for (int i = 0; i < impl_->workers.Count(); ++i) {
        impl_->scratch.push_back(std::make_unique<RasterScratch>());
        impl_->vertexBatches.push_back(std::make_unique<sm1::VertexBatch>());
    }
}

Pipeline::~Pipeline() = default;

int Pipeline::Threads() const { return impl_->workers.Count(); }

namespace {

// The grid of tiles over the targets (one grid for every command of a flush).
void TileGrid(const Target& color, const Target& depth, int& tilesX, int& tilesY)
{
    const int width = std::max(color.width, depth.bits ? depth.width : 0);
    const int height = std::max(color.height, depth.bits ? depth.height : 0);
    tilesX = (width + kTileSize - 1) / kTileSize;
    tilesY = (height + kTileSize - 1) / kTileSize;
}

} // namespace

QueuedDraw* Pipeline::Impl::NextDraw()
{
    try {
        if (size_t(queuedDraws) == draws.size())
            draws.push_back(std::make_unique<QueuedDraw>());
        commands.reserve(commands.size() + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return draws[size_t(queuedDraws)].get();
}

bool Pipeline::Impl::ReserveVertices(UINT count, int stride)
{
    try {
        vertices.resize(size_t(count) * stride);
        screen.resize(size_t(count) * stride);
        codes.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void Pipeline::Impl::RunVertexStage(const VertexSetup& vs, const SetupContext& sc, UINT first, UINT count)
{
    constexpr UINT kRange = 64; // two vertex batches: short jobs, so the last one does not keep the rest waiting
    const int stride = sc.stride;
    auto job = [&](int j, int worker) {
        const UINT a = UINT(j) * kRange;
        const int n = int(std::min<UINT>(kRange, count - a));
        float* out = vertices.data() + size_t(a) * stride;
        if (vs.program)
            RunShader(vs, first + a, n, out, *vertexBatches[size_t(worker)]);
        else
            RunFixedFunction(vs, first + a, n, out);
        ProjectVertices(sc, out, n, screen.data() + size_t(a) * stride, codes.data() + a);
    };
    const int jobs = int((count + kRange - 1) / kRange);
    // On the workers when there is enough to be worth waking them.
    if (workers.Count() > 1 && count >= 8 * kRange)
        workers.Run(jobs, job);
    else
        for (int j = 0; j < jobs; ++j)
            job(j, 0);
}

bool Pipeline::Impl::PrepareChunks(QueuedDraw& qd, const DrawState& s, UINT prims)
{
    DrawContext& ctx = qd.ctx;
    TileGrid(s.color, s.depth, ctx.tilesX, ctx.tilesY);
    const int tiles = ctx.tilesX * ctx.tilesY;
    // Ranges of 128 primitives or more, a few for each worker, when there are enough of them.
    const int threads = workers.Count();
    ctx.chunkCount = threads > 1 && prims >= 256 ? int(std::min<UINT>(UINT(threads) * 3, (prims + 127) / 128)) : 1;
    try {
        tileOrder.reserve(size_t(tiles));
        tileWork.reserve(size_t(tiles));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReserveChunks(qd.chunks, ctx.chunkCount, prims, ctx.setup.attrCount, tiles))
        return false;
    ctx.chunks = qd.chunks.data();
    return true;
}

bool Pipeline::Impl::RunSetup(QueuedDraw& qd, const DrawCall& call, UINT lowestIndex)
{
    DrawContext& ctx = qd.ctx;
    const ProcessedVertices pv{vertices.data(), screen.data(), codes.data(), lowestIndex};
    const UINT prims = call.primitiveCount;
    const int tiles = ctx.tilesX * ctx.tilesY;
    auto job = [&](int j, int) {
        PrimitiveChunk& chunk = qd.chunks[size_t(j)];
        chunk.arena.Clear();
        const UINT p0 = UINT(uint64_t(prims) * UINT(j) / UINT(ctx.chunkCount));
        const UINT p1 = UINT(uint64_t(prims) * UINT(j + 1) / UINT(ctx.chunkCount));
        try {
            SetupPrimitives(ctx.setup, call, pv, p0, p1, chunk.arena);
            BinPrimitives(chunk, ctx.tilesX, tiles);
        } catch (const std::bad_alloc&) {
            chunk.outOfMemory = true; // the draw is refused; its memory serves the next one
        }
    };
    if (ctx.chunkCount > 1)
        workers.Run(ctx.chunkCount, job);
    else
        job(0, 0);
    for (int j = 0; j < ctx.chunkCount; ++j)
        if (qd.chunks[size_t(j)].outOfMemory)
            return false;
    return true;
}

HRESULT Pipeline::Draw(const DrawState& s, const DrawCall& call, DrawStats* stats)
{
    Impl& im = *impl_;
    if (im.MustFlushBefore(s))
        Flush();
    QueuedDraw* qd = im.NextDraw();
    if (!qd)
        return E_OUTOFMEMORY;
    DrawContext& ctx = qd->ctx;
    PrepareInterpolants(ctx, s);
    VertexSetup vs;
    PrepareVertexStage(vs, s, ctx.varyings);
    UINT first, count, lowestIndex;
    if (!DrawVertexRange(call, first, count, lowestIndex) || !VerticesInRange(vs, first, count) ||
        count > kMaxDrawVertices)
        return D3DERR_INVALIDCALL;
    if (!im.ReserveVertices(count, ctx.varyings.stride()))
        return E_OUTOFMEMORY;
    PrepareSetup(ctx.setup, s, ctx.varyings, vs.pretransformed);
    im.RunVertexStage(vs, ctx.setup, first, count);

    std::copy(s.textures, s.textures + kTextureStages, qd->textures);
    PreparePixelStage(ctx.pixel, s, qd->textures);
    const bool kills = s.pixelProgram && s.pixelProgram->usesTexKill;
    const bool writesDepth = s.pixelProgram && s.pixelProgram->writesDepth;
    PrepareMerge(ctx.merge, s, kills, writesDepth);

    if (!im.PrepareChunks(*qd, s, call.primitiveCount) || !im.RunSetup(*qd, call, lowestIndex))
        return E_OUTOFMEMORY;

    im.commands.push_back({Command::Kind::Draw, im.queuedDraws, 0, 0, 0, 0, 0.0f, 0});
    ++im.queuedDraws;
    im.color = s.color;
    im.depth = s.depth;
    if (stats)
        stats->vertices = count;
    return S_OK;
}

namespace {

// Fills count values of a row: 32 bytes at a time, then the rest one by one.
template <class T>
void FillRow(T* p, size_t count, T value)
{
    T block[32 / sizeof(T)];
    std::fill(block, block + 32 / sizeof(T), value);
    size_t i = 0;
    for (; i + 32 / sizeof(T) <= count; i += 32 / sizeof(T))
        std::memcpy(p + i, block, 32);
    for (; i < count; ++i)
        p[i] = value;
}

void ClearRect(const Target& color, const Target& depth, const RECT& rc, DWORD flags, D3DCOLOR colorValue, float z,
               DWORD stencil)
{
    if (flags & D3DCLEAR_TARGET) {
        int bpp = color.format == D3DFMT_A8R8G8B8 || color.format == D3DFMT_X8R8G8B8 ? 4 : 2;
        uint32_t v32 = colorValue;
        uint16_t v16 = 0;
        if (bpp == 2) {
            uint32_t a = colorValue >> 24, cr = (colorValue >> 16) & 255, cg = (colorValue >> 8) & 255,
                     cb = colorValue & 255;
            if (color.format == D3DFMT_R5G6B5)
                v16 = uint16_t(((cr * 31 + 127) / 255) << 11 | ((cg * 63 + 127) / 255) << 5 | ((cb * 31 + 127) / 255));
            else
                v16 = uint16_t((color.format == D3DFMT_X1R5G5B5 || a >= 128 ? 0x8000 : 0) |
                               ((cr * 31 + 127) / 255) << 10 | ((cg * 31 + 127) / 255) << 5 | ((cb * 31 + 127) / 255));
        }
        for (LONG y = rc.top; y < rc.bottom; ++y) {
            uint8_t* row = color.bits + size_t(y) * color.pitch;
            if (bpp == 4)
                FillRow(reinterpret_cast<uint32_t*>(row) + rc.left, size_t(rc.right - rc.left), v32);
            else
                FillRow(reinterpret_cast<uint16_t*>(row) + rc.left, size_t(rc.right - rc.left), v16);
        }
    }
    if (!depth.bits || !(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return;
    // The value to write and the bits of each pixel it replaces, per format.
    const bool is16 = depth.format == D3DFMT_D16 || depth.format == D3DFMT_D16_LOCKABLE;
    uint32_t value = 0, keep = 0;
    if (is16) {
        if (!(flags & D3DCLEAR_ZBUFFER))
            return;
        value = Depth16(z);
    } else if (depth.format == D3DFMT_D32) {
        if (!(flags & D3DCLEAR_ZBUFFER))
            return;
        value = Depth32(z);
    } else {
        bool stencil8 = depth.format == D3DFMT_D24S8 && (flags & D3DCLEAR_STENCIL);
        keep = ((flags & D3DCLEAR_ZBUFFER) ? 0u : 0xFFFFFF00u) | (stencil8 ? 0u : 0xFFu);
        value = (Depth24(z) << 8 | (stencil & 255)) & ~keep;
        if (keep == 0xFFFFFFFFu)
            return;
    }
    for (LONG y = rc.top; y < rc.bottom; ++y) {
        uint8_t* row = depth.bits + size_t(y) * depth.pitch;
        if (is16) {
            uint16_t* p = reinterpret_cast<uint16_t*>(row);
            FillRow(p + rc.left, size_t(rc.right - rc.left), uint16_t(value));
        } else if (keep == 0) {
            uint32_t* p = reinterpret_cast<uint32_t*>(row);
            FillRow(p + rc.left, size_t(rc.right - rc.left), value);
        } else {
            uint32_t* p = reinterpret_cast<uint32_t*>(row);
            for (LONG x = rc.left; x < rc.right; ++x)
                p[x] = (p[x] & keep) | value;
        }
    }
}

} // namespace

void Pipeline::Clear(const Target& color, const Target& depth, const RECT* rects, int rectCount, DWORD flags,
                     D3DCOLOR colorValue, float z, DWORD stencil)
{
    Impl& im = *impl_;
    if (!im.commands.empty() && (!im.SameTargets(color, depth) || im.commands.size() >= kMaxQueuedCommands))
        Flush();
    try {
        im.commands.reserve(im.commands.size() + 1);
        im.rects.reserve(im.rects.size() + size_t(rectCount));
    } catch (const std::bad_alloc&) {
        // No room to queue it: the queued work, then the clear, now.
        Flush();
        for (int r = 0; r < rectCount; ++r)
            ClearRect(color, depth, rects[r], flags, colorValue, z, stencil);
        return;
    }
    im.commands.push_back({Command::Kind::Clear, 0, int(im.rects.size()), rectCount, flags, colorValue, z, stencil});
    im.rects.insert(im.rects.end(), rects, rects + rectCount);
    im.color = color;
    im.depth = depth;
}

void Pipeline::Flush()
{
    Impl& im = *impl_;
    if (im.commands.empty())
        return;
    int tilesX, tilesY;
    TileGrid(im.color, im.depth, tilesX, tilesY);
    const int tiles = tilesX * tilesY;
    // The work of each tile (primitives, and cleared pixels / 64); on the workers, the tiles with the
    // most go first, so that the long ones do not start last.
    im.tileWork.assign(size_t(tiles), 0);
    for (const Command& c : im.commands) {
        if (c.kind == Command::Kind::Draw) {
            const DrawContext& ctx = im.draws[size_t(c.draw)]->ctx;
            for (int k = 0; k < ctx.chunkCount; ++k) {
                const std::vector<uint32_t>& start = ctx.chunks[k].start;
                for (int t = 0; t < tiles; ++t)
                    im.tileWork[size_t(t)] += start[size_t(t) + 1] - start[size_t(t)];
            }
            continue;
        }
        for (int r = c.firstRect; r < c.firstRect + c.rectCount; ++r) {
            const RECT& rc = im.rects[size_t(r)];
            for (int ty = int(rc.top) / kTileSize; ty <= int(rc.bottom - 1) / kTileSize && ty < tilesY; ++ty)
                for (int tx = int(rc.left) / kTileSize; tx <= int(rc.right - 1) / kTileSize && tx < tilesX; ++tx) {
                    const RECT part{std::max<LONG>(rc.left, tx * kTileSize), std::max<LONG>(rc.top, ty * kTileSize),
                                    std::min<LONG>(rc.right, (tx + 1) * kTileSize),
                                    std::min<LONG>(rc.bottom, (ty + 1) * kTileSize)};
                    im.tileWork[size_t(ty * tilesX + tx)] +=
                        1 + uint32_t((part.right - part.left) * (part.bottom - part.top)) / 64;
                }
        }
    }
    // On the workers a job is a block of tiles, which share texels and primitives in the caches, and
    // the blocks with the most work go first; one thread takes the tiles in the screen's order.
    const int block = im.workers.Count() > 1 ? kTileBlock : 1;
    const int blocksX = (tilesX + block - 1) / block, blocksY = (tilesY + block - 1) / block;
    im.tileOrder.clear();
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            uint64_t work = 0;
            for (int ty = by * block; ty < std::min(tilesY, (by + 1) * block); ++ty)
                for (int tx = bx * block; tx < std::min(tilesX, (bx + 1) * block); ++tx)
                    work += im.tileWork[size_t(ty * tilesX + tx)];
            if (work)
                im.tileOrder.push_back(std::min<uint64_t>(work, 0xFFFFFFFFu) << 32 | uint32_t(by * blocksX + bx));
        }
    const bool parallel = im.workers.Count() > 1 && im.tileOrder.size() > 1;
    if (parallel)
        std::sort(im.tileOrder.begin(), im.tileOrder.end(), std::greater<uint64_t>());

    for (auto& sc : im.scratch)
        sc->pixelsShaded = 0;
    auto runTile = [&](int tile, int worker) {
        const LONG tx = tile % tilesX, ty = tile / tilesX;
        const RECT area{tx * kTileSize, ty * kTileSize, (tx + 1) * kTileSize, (ty + 1) * kTileSize};
        RasterScratch& scratch = *im.scratch[size_t(worker)];
        PrefetchTile(im.color, im.depth, area.left, area.top);
        for (const Command& c : im.commands) {
            if (c.kind == Command::Kind::Draw) {
                RasterizeTile(im.draws[size_t(c.draw)]->ctx, tile, scratch);
                continue;
            }
            for (int r = c.firstRect; r < c.firstRect + c.rectCount; ++r) {
                const RECT& rc = im.rects[size_t(r)];
                const RECT part{std::max(rc.left, area.left), std::max(rc.top, area.top),
                                std::min(rc.right, area.right), std::min(rc.bottom, area.bottom)};
                if (part.left < part.right && part.top < part.bottom)
                    ClearRect(im.color, im.depth, part, c.flags, c.color, c.z, c.stencil);
            }
        }
    };
    auto tileJob = [&](int i, int worker) {
        const int b = int(uint32_t(im.tileOrder[size_t(i)]));
        const int bx = b % blocksX, by = b / blocksX;
        for (int ty = by * block; ty < std::min(tilesY, (by + 1) * block); ++ty)
            for (int tx = bx * block; tx < std::min(tilesX, (bx + 1) * block); ++tx)
                if (im.tileWork[size_t(ty * tilesX + tx)])
                    runTile(ty * tilesX + tx, worker);
    };
    const int busy = int(im.tileOrder.size());
    if (parallel)
        im.workers.Run(busy, tileJob);
    else
        for (int i = 0; i < busy; ++i)
            tileJob(i, 0);
    for (auto& sc : im.scratch)
        im.pixelsShaded += sc->pixelsShaded;
    Discard();
}

void Pipeline::Discard()
{
    Impl& im = *impl_;
    im.commands.clear();
    im.rects.clear();
    im.queuedDraws = 0;
}

bool Pipeline::Pending() const { return !impl_->commands.empty(); }

uint64_t Pipeline::TakePixelsShaded()
{
    const uint64_t n = impl_->pixelsShaded;
    impl_->pixelsShaded = 0;
    return n;
}

} // namespace raster
