// The pipeline's driver: prepares a draw, runs the vertex stage over ranges of vertices and the
// primitive setup over ranges of primitives (each range bins into tiles), and queues it. A flush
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

#include "raster/draw_context.h"
#include "raster/vertex_stage.h"
#include "raster/workers.h"

namespace raster {

constexpr int kMaxQueuedDraws = 64;
constexpr size_t kMaxQueuedCommands = 256;
constexpr int kTileBlock = 2;   // tiles a side of a worker's job

// A draw waiting for the tile pass: its prepared state, its set-up primitives binned by tile, and
// copies of its texture views (its samplers point at them).
struct QueuedDraw {
    DrawContext ctx;
    std::vector<PrimitiveChunk> chunks;
    TextureView textures[kStages];
};

// One step of the queued work: a draw, or a clear of rectangles.
struct Command {
    int draw;              // index among the queued draws; -1: a clear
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
    std::vector<float> screen;      // the projected vertices
    std::vector<uint8_t> codes;     // their clip codes
    std::vector<uint32_t> remap;   // indexed draws: index -> processed vertex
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
    std::vector<uint64_t> tileOrder;   // tiles with work: estimate << 32 | tile
    uint64_t pixelsShaded = 0;         // by the flushed draws, not yet taken

    bool SameTargets(const Target& c, const Target& d) const
    {
        auto same = [](const Target& a, const Target& b) {
            return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
                   a.format == b.format;
        };
        return same(color, c) && same(depth, d);
    }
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

// Which varyings the pixel stage reads, packed after the position.
VaryingLayout ChooseVaryings(const DrawState& s)
{
    VaryingLayout v;
    auto add = [&](int& slot) {
        slot = v.count;
        v.count += 4;
    };
    if (s.pixelProgram) {
        if (s.pixelProgram->colorsRead & 1)
            add(v.color[0]);
        if (s.pixelProgram->colorsRead & 2)
            add(v.color[1]);
        for (int t = 0; t < 8; ++t) {
            // The third coordinate only where something besides the sampling of 2D textures reads it.
            uint8_t mask = s.pixelProgram->texCoordMask2D[t];
            for (int k = 0; k < kStages; ++k)
                if ((s.pixelProgram->texCoordWStages[t] & (1 << k)) && s.textures[k].cube)
                    mask |= 0x4;
            if (mask) {
                add(v.tex[t]);
                v.texMask[t] = mask;
            }
        }
        return v;
    }
    add(v.color[0]);
    if (s.renderStates[D3DRS_SPECULARENABLE])
        add(v.color[1]);
    else {
        // Texture stages may still read the specular colour as an argument.
        for (int i = 0; i < kStages && s.stageStates[i][D3DTSS_COLOROP] != D3DTOP_DISABLE; ++i)
            for (int a : {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1,
                          D3DTSS_ALPHAARG2})
                if ((s.stageStates[i][a] & D3DTA_SELECTMASK) == D3DTA_SPECULAR && v.color[1] < 0)
                    add(v.color[1]);
    }
    for (int i = 0; i < kStages && s.stageStates[i][D3DTSS_COLOROP] != D3DTOP_DISABLE; ++i) {
        add(v.tex[i]);
        v.texMask[i] = s.textures[i].cube ? 0x7 : 0x3;   // the stages read u, v (and w for cube maps)
    }
    return v;
}

UINT IndexAt(const DrawCall& c, UINT i)
{
    if (c.indexSize == 2) {
        uint16_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(c.indices) + size_t(i) * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(c.indices) + size_t(i) * 4, 4);
    return v;
}

// The smallest and largest index of the call, in plain loops per index size (they vectorise).
template <class T>
void IndexRangeOf(const void* data, UINT count, UINT& lo, UINT& hi)
{
    if (count == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    T a = T(~T(0)), b = 0;
    for (UINT i = 0; i < count; ++i) {
        T x;
        std::memcpy(&x, p + size_t(i) * sizeof(T), sizeof(T));
        a = x < a ? x : a;
        b = x > b ? x : b;
    }
    lo = a, hi = b;
}

void IndexRange(const DrawCall& c, UINT& lo, UINT& hi)
{
    if (c.indexSize == 2)
        IndexRangeOf<uint16_t>(c.indices, c.vertexCount, lo, hi);
    else
        IndexRangeOf<uint32_t>(c.indices, c.vertexCount, lo, hi);
}

// The vertex numbers (within the call) of primitive p.
inline void PrimitiveVertices(D3DPRIMITIVETYPE type, UINT p, UINT* v)
{
    switch (type) {
    case D3DPT_POINTLIST:
        v[0] = p;
        break;
    case D3DPT_LINELIST:
        v[0] = 2 * p, v[1] = 2 * p + 1;
        break;
    case D3DPT_LINESTRIP:
        v[0] = p, v[1] = p + 1;
        break;
    case D3DPT_TRIANGLELIST:
        v[0] = 3 * p, v[1] = 3 * p + 1, v[2] = 3 * p + 2;
        break;
    case D3DPT_TRIANGLESTRIP:
        // Odd triangles swap two vertices so that every triangle keeps the strip's winding (their
        // first vertex as submitted, the flat-shading one, is then v[1]).
        if (p & 1)
            v[0] = p + 1, v[1] = p, v[2] = p + 2;
        else
            v[0] = p, v[1] = p + 1, v[2] = p + 2;
        break;
    default:   // fan
        v[0] = p + 1, v[1] = p + 2, v[2] = 0;
        break;
    }
}

} // namespace

bool Pipeline::Draw(const DrawState& s, const DrawCall& call, DrawStats* stats)
{
    Impl& im = *impl_;
    // The queue holds one set of targets, and a bounded number of draws.
    if (!im.commands.empty() && (!im.SameTargets(s.color, s.depth) || im.queuedDraws == kMaxQueuedDraws ||
                                 im.commands.size() >= kMaxQueuedCommands))
        Flush();
    try {
        if (size_t(im.queuedDraws) == im.draws.size())
            im.draws.push_back(std::make_unique<QueuedDraw>());
        im.commands.reserve(im.commands.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    QueuedDraw& qd = *im.draws[size_t(im.queuedDraws)];
    DrawContext& ctx = qd.ctx;
    ctx.varyings = ChooseVaryings(s);
    ctx.interpolantCount = 0;
    for (int d = 0; d < 2; ++d)
        if (ctx.varyings.color[d] >= 0)
            for (int c = 0; c < 4; ++c)
                ctx.interpolants[ctx.interpolantCount++] = {
                    ctx.varyings.color[d] + c,
                    int((offsetof(PixelBatch, v) + sizeof(float) * size_t((d * 4 + c) * kPixelLanes)) / sizeof(float))};
    ctx.colorCount = ctx.interpolantCount;
    for (int t = 0; t < 8; ++t)
        if (ctx.varyings.tex[t] >= 0)
            for (int c = 0; c < 4; ++c)
                if (ctx.varyings.texMask[t] & (1 << c))
                    ctx.interpolants[ctx.interpolantCount++] = {
                        ctx.varyings.tex[t] + c,
                        int((offsetof(PixelBatch, t) + sizeof(float) * size_t((t * 4 + c) * kPixelLanes)) / sizeof(float))};
    const int stride = ctx.varyings.stride();

    VertexSetup vs;
    PrepareVertexStage(vs, s, ctx.varyings);
    if (!vs.program && vs.positionT < 0 && vs.position < 0)
        return false;

    // The vertices the draw reads.
    UINT first = call.firstVertex, count = call.vertexCount;
    const bool indexed = call.indices != nullptr;
    if (indexed) {
        UINT lo = 0xFFFFFFFFu, hi = 0;
        IndexRange(call, lo, hi);
        int64_t start = int64_t(call.baseVertex) + lo;
        if (start < 0)
            return false;
        first = UINT(start);
        count = hi - lo + 1;
        im.remap.resize(1);
        im.remap[0] = lo;
    }
    if (!VerticesInRange(vs, first, count))
        return false;
    if (count > kMaxDrawVertices)
        return false;
    try {
        im.vertices.resize(size_t(count) * stride);
        im.screen.resize(size_t(count) * stride);
        im.codes.resize(count);
    } catch (const std::bad_alloc&) {
        return false;   // a draw too large for the memory there is
    }
    float* verts = im.vertices.data();
    float* screen = im.screen.data();
    uint8_t* codes = im.codes.data();

    const int threads = im.workers.Count();
    // Each phase goes to the workers when it has enough work for more than one of them.
    const int vchunk = 256;
    const bool parallelVertices = threads > 1 && count >= UINT(2 * vchunk);
    const bool parallelSetup = threads > 1 && call.primitiveCount >= 256;

    // Setup state.
    SetupContext& sc = ctx.setup;
    sc.stride = stride;
    sc.attrCount = ctx.varyings.count;
    sc.pretransformed = vs.pretransformed;
    sc.clipping = s.renderStates[D3DRS_CLIPPING] != 0;
    const D3DVIEWPORT9& vp = s.viewport;
    sc.vpX = float(vp.X);
    sc.vpY = float(vp.Y);
    sc.vpHalfW = float(vp.Width) * 0.5f;
    sc.vpHalfH = float(vp.Height) * 0.5f;
    sc.minZ = vp.MinZ;
    sc.zScale = vp.MaxZ - vp.MinZ;
    sc.guardX = 8000.0f / std::max(1.0f, sc.vpHalfW);
    sc.guardY = 8000.0f / std::max(1.0f, sc.vpHalfH);
    Bounds b{int(vp.X), int(vp.Y), int(vp.X + vp.Width) - 1, int(vp.Y + vp.Height) - 1};
    if (s.renderStates[D3DRS_SCISSORTESTENABLE]) {
        b.minX = std::max<int>(b.minX, s.scissor.left);
        b.minY = std::max<int>(b.minY, s.scissor.top);
        b.maxX = std::min<int>(b.maxX, s.scissor.right - 1);
        b.maxY = std::min<int>(b.maxY, s.scissor.bottom - 1);
    }
    b.maxX = std::min(b.maxX, s.color.width - 1);
    b.maxY = std::min(b.maxY, s.color.height - 1);
    if (s.depth.bits) {
        b.maxX = std::min(b.maxX, s.depth.width - 1);
        b.maxY = std::min(b.maxY, s.depth.height - 1);
    }
    sc.bounds = b;
    sc.cull = int(s.renderStates[D3DRS_CULLMODE]);
    sc.fill = int(s.renderStates[D3DRS_FILLMODE]);
    sc.flat = s.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    sc.colorAttr[0] = ctx.varyings.color[0];
    sc.colorAttr[1] = ctx.varyings.color[1];

    // Vertex stage, then the projection of every vertex that needs no clipping.
    int vjobs = int((count + vchunk - 1) / vchunk);
    auto vertexJob = [&](int j, int worker) {
        UINT a = UINT(j) * vchunk;
        int n = int(std::min<UINT>(vchunk, count - a));
        if (vs.program)
            RunShader(vs, first + a, n, verts + size_t(a) * stride, *im.vertexBatches[size_t(worker)]);
        else
            RunFixedFunction(vs, first + a, n, verts + size_t(a) * stride);
        ProjectVertices(ctx.setup, verts + size_t(a) * stride, n, screen + size_t(a) * stride, codes + a);
    };
    if (parallelVertices)
        im.workers.Run(vjobs, vertexJob);
    else
        for (int j = 0; j < vjobs; ++j)
            vertexJob(j, 0);

    std::copy(s.textures, s.textures + kStages, qd.textures);
    PreparePixelStage(ctx.pixel, s, qd.textures);
    bool kills = false, writesDepth = false;
    if (s.pixelProgram) {
        kills = s.pixelProgram->usesTexKill;
        writesDepth = s.pixelProgram->writesDepth;
    }
    PrepareMerge(ctx.merge, s, kills, writesDepth);

    TileGrid(s.color, s.depth, ctx.tilesX, ctx.tilesY);
    const int tiles = ctx.tilesX * ctx.tilesY;

    // Primitive setup over ranges, binned by tile.
    const UINT prims = call.primitiveCount;
    int chunkCount = parallelSetup ? int(std::min<UINT>(UINT(threads) * 3, (prims + 127) / 128)) : 1;
    chunkCount = std::max(1, chunkCount);
    try {
        if (int(qd.chunks.size()) < chunkCount)
            qd.chunks.resize(size_t(chunkCount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const UINT lo = indexed ? im.remap[0] : 0;
    auto setupJob = [&](int j, int) {
        PrimitiveChunk& chunk = qd.chunks[size_t(j)];
        chunk.arena.Clear();
        UINT p0 = UINT(uint64_t(prims) * UINT(j) / UINT(chunkCount));
        UINT p1 = UINT(uint64_t(prims) * UINT(j + 1) / UINT(chunkCount));
        for (UINT p = p0; p < p1; ++p) {
            UINT vi[3];
            PrimitiveVertices(call.type, p, vi);
            const float* v[3];
            const float* sv[3];
            const uint8_t* code[3];
            int nv = call.type == D3DPT_POINTLIST ? 1 : call.type <= D3DPT_LINESTRIP ? 2 : 3;
            for (int k = 0; k < nv; ++k) {
                UINT n = indexed ? IndexAt(call, vi[k]) - lo : vi[k];
                v[k] = verts + size_t(n) * stride;
                sv[k] = screen + size_t(n) * stride;
                code[k] = codes + n;
            }
            if (nv == 3)
                SetupProjectedTriangle(sc, v, sv, code, v[call.type == D3DPT_TRIANGLESTRIP && (p & 1) ? 1 : 0],
                                       chunk.arena);
            else if (nv == 2)
                SetupLine(sc, v[0], v[1], chunk.arena);
            else
                SetupPoint(sc, v[0], chunk.arena);
        }
        // Bins in one flat array: count per tile, then place (the memory stays from draw to draw).
        chunk.start.assign(size_t(tiles) + 1, 0);
        const uint32_t n = uint32_t(chunk.arena.offsets.size());
        auto eachTile = [&](uint32_t i, auto&& f) {
            const Setup& st = chunk.arena.At(i);
            for (int ty = st.minY / kTileSize; ty <= st.maxY / kTileSize; ++ty)
                for (int tx = st.minX / kTileSize; tx <= st.maxX / kTileSize; ++tx)
                    f(ty * ctx.tilesX + tx);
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
    };
    // Room for one set-up primitive per primitive (clipping rarely makes more) and two tiles each,
    // kept across draws; reserved here, where a failure can refuse the draw.
    try {
        for (int j = 0; j < chunkCount; ++j) {
            PrimitiveChunk& chunk = qd.chunks[size_t(j)];
            size_t n = size_t(uint64_t(prims) * UINT(j + 1) / UINT(chunkCount) - uint64_t(prims) * UINT(j) / UINT(chunkCount));
            chunk.arena.words.reserve(n * ((sizeof(Setup) + 7) / 8 + (size_t(sc.attrCount) * 12 + 7) / 8));
            chunk.arena.offsets.reserve(n);
            chunk.items.reserve(n * 2);
            chunk.start.reserve(size_t(tiles) + 1);
            chunk.fill.reserve(size_t(tiles));
        }
        im.tileOrder.reserve(size_t(tiles));
        im.tileWork.reserve(size_t(tiles));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (parallelSetup)
        im.workers.Run(chunkCount, setupJob);
    else
        setupJob(0, 0);

    ctx.chunks = qd.chunks.data();
    ctx.chunkCount = chunkCount;
    im.commands.push_back({im.queuedDraws, 0, 0, 0, 0, 0.0f, 0});
    ++im.queuedDraws;
    im.color = s.color;
    im.depth = s.depth;
    if (stats) {
        stats->vertices = count;
        stats->pixelsShaded = 0;   // counted when the draw's tiles run
    }
    return true;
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
                    v16 = uint16_t((color.format == D3DFMT_X1R5G5B5 || a >= 128 ? 0x8000 : 0) | ((cr * 31 + 127) / 255) << 10 |
                                   ((cg * 31 + 127) / 255) << 5 | ((cb * 31 + 127) / 255));
            }
            for (LONG y = rc.top; y < rc.bottom; ++y) {
                uint8_t* row = color.bits + size_t(y) * color.pitch;
                if (bpp == 4)
                    FillRow(reinterpret_cast<uint32_t*>(row) + rc.left, size_t(rc.right - rc.left), v32);
                else
                    for (LONG x = rc.left; x < rc.right; ++x)
                        std::memcpy(row + 2 * x, &v16, 2);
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
            value = uint32_t(z * 65535.0f + 0.5f);
        } else if (depth.format == D3DFMT_D32) {
            if (!(flags & D3DCLEAR_ZBUFFER))
                return;
            value = uint32_t(double(z) * 4294967295.0 + 0.5);
        } else {
            bool stencil8 = depth.format == D3DFMT_D24S8 && (flags & D3DCLEAR_STENCIL);
            keep = ((flags & D3DCLEAR_ZBUFFER) ? 0u : 0xFFFFFF00u) | (stencil8 ? 0u : 0xFFu);
            value = (uint32_t(double(z) * 16777215.0 + 0.5) << 8 | (stencil & 255)) & ~keep;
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
    im.commands.push_back({-1, int(im.rects.size()), rectCount, flags, colorValue, z, stencil});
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
        if (c.draw >= 0) {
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
            if (c.draw >= 0) {
                RasterizeTile(im.draws[size_t(c.draw)]->ctx, tile, scratch);
                continue;
            }
            for (int r = c.firstRect; r < c.firstRect + c.rectCount; ++r) {
                const RECT& rc = im.rects[size_t(r)];
                const RECT part{std::max(rc.left, area.left), std::max(rc.top, area.top), std::min(rc.right, area.right),
                                std::min(rc.bottom, area.bottom)};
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
