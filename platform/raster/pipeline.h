// The software pipeline: vertex fetch -> vertex stage (shader or fixed function) -> clip -> setup ->
// tile rasterisation in 2 x 2 quads -> pixel stage (shader or texture stages) -> depth, alpha and
// stencil tests -> blend -> write.
//
// The device hands a draw over as a DrawState (pointers into its state, valid for the call) and a
// DrawCall; the pipeline turns the state into a ready-to-run form once per draw.
#pragma once

#include <cstdint>
#include <memory>

#include <d3d9.h>

#include "shader/sm1.h"

namespace raster {

// The sizes of the device state a draw reads; the device keeps its state in them.
constexpr int kRenderStates = 256;
using sm1::kTextureStages;       // the texture stages (and the pixel programs' t0 .. t7)
constexpr int kStageStates = 33; // per texture stage (D3DTEXTURESTAGESTATETYPE)
constexpr int kSamplers = 16;
constexpr int kSamplerStates = 14; // per sampler (D3DSAMPLERSTATETYPE)
constexpr int kStreams = 16;
constexpr int kMaxActiveLights = 8; // lights the fixed-function vertex stage applies at once
constexpr int kMaxElements = 64;
constexpr int kMaxLevels = 14;
constexpr UINT kMaxDrawVertices = 3 * 0x00100000; // vertices one draw may reference (3 x MaxPrimitiveCount)

// A colour or depth surface the pipeline writes.
struct Target {
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

// One input element of the vertex layout (a declaration, or the one an FVF describes).
struct VertexElement {
    int stream;
    int offset;
    int type;  // D3DDECLTYPE
    int usage; // D3DDECLUSAGE
    int usageIndex;
};

struct VertexLayout {
    VertexElement elements[kMaxElements];
    int count = 0;
};

struct StreamSource {
    const uint8_t* data = nullptr; // the buffer's first byte after the stream offset
    size_t size = 0;               // bytes from data to the end of the buffer
    UINT stride = 0;
};

// A texture as the samplers read it: every level as 0xAARRGGBB texels.
struct TextureLevel {
    const uint32_t* texels;
    int width, height;
};
struct TextureView {
    bool bound = false;
    bool cube = false;
    bool signedTexels = false;
    int levels = 0;
    int firstLevel = 0; // the texture's level that level[.][0] is (a managed texture's LOD)
    TextureLevel level[6][kMaxLevels];
};

struct DrawState {
    const DWORD* renderStates;                    // [kRenderStates]
    const DWORD (*stageStates)[kStageStates];     // [kTextureStages]
    const DWORD (*samplerStates)[kSamplerStates]; // [kSamplers]
    const D3DMATRIX* world;
    const D3DMATRIX* view;
    const D3DMATRIX* projection;
    const D3DMATRIX* textureTransforms; // [kTextureStages]
    D3DVIEWPORT9 viewport;
    RECT scissor;
    D3DMATERIAL9 material;
    D3DLIGHT9 lights[kMaxActiveLights]; // the enabled lights
    int lightCount = 0;
    TextureView textures[kTextureStages];
    const VertexLayout* layout = nullptr;
    StreamSource streams[kStreams];
    const sm1::VertexProgram* vertexProgram = nullptr; // null: fixed-function vertex stage
    const sm1::PixelProgram* pixelProgram = nullptr;   // null: texture stages
    const float (*vsConstants)[4] = nullptr;
    int vsConstantCount = 0;
    const float (*psConstants)[4] = nullptr; // at least sm1::kPixelConstants
    float pixelShaderMaxValue = 8.0f;
    Target color;
    Target depth; // bits null: no depth buffer
};

struct DrawCall {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT vertexCount; // vertices the primitives use (from the primitive count)
    // Non-indexed: vertices firstVertex .. firstVertex + vertexCount - 1.
    UINT firstVertex = 0;
    // Indexed: index data, 2 or 4 bytes each; vertex = baseVertex + index.
    const void* indices = nullptr;
    int indexSize = 0;
    INT baseVertex = 0;
};

struct DrawStats {
    uint64_t vertices = 0; // the pixels are counted as the draw's tiles run (TakePixelsShaded)
};

class Pipeline {
public:
    // threads: worker threads for rasterisation (1: everything on the calling thread).
    explicit Pipeline(int threads);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Runs the draw's vertex stage and set-up and queues its primitives; the pixels are written by
    // the next Flush (a draw or clear into other targets flushes first). Invalid vertex references
    // (past a buffer's end) are refused with D3DERR_INVALIDCALL, and a draw the memory cannot hold
    // with E_OUTOFMEMORY, before anything is queued. The draw keeps pointers to the targets, the
    // textures' texels and the pixel program until it is flushed.
    HRESULT Draw(const DrawState& state, const DrawCall& call, DrawStats* stats);

    // Queues fills of rectangles (already clipped to the target) of colour, depth and stencil.
    void Clear(const Target& color, const Target& depth, const RECT* rects, int rectCount, DWORD flags,
               D3DCOLOR colorValue, float z, DWORD stencil);

    // Writes every queued draw and clear: the tiles in parallel, each doing its part of the queue in
    // submission order. Pending: something is queued. Discard drops the queue unwritten.
    void Flush();
    bool Pending() const;
    void Discard();
    // Pixels shaded by the draws flushed since the last call.
    uint64_t TakePixelsShaded();

    int Threads() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace raster
