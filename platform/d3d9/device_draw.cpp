// Drawing: validation of the draw call, and the hand-over of the device's state to the pipeline.
#include <algorithm>
#include <cstring>

#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/refusal.h"
#include "d3d9/resources.h"
#include "d3d9/shaders.h"

namespace d3d9 {
namespace {

// Lists spend a fresh set of vertices on every primitive, while strips and fans share them, so the
// first primitive costs the full set and later ones add one vertex. Four triangles take 4 * 3 = 12
// vertices as a list but 4 + 2 = 6 as a strip. For indexed draws the same number counts indices.
// The type has passed ValidType by the time a draw asks, so the zero of the default case is not
// reached from there.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT count)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return count * 2;
    case D3DPT_LINESTRIP:
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

// Relies on the enumeration running without gaps from D3DPT_POINTLIST (1) to D3DPT_TRIANGLEFAN
// (6), so 0 and 7 are both rejected.
bool ValidType(D3DPRIMITIVETYPE t) { return t >= D3DPT_POINTLIST && t <= D3DPT_TRIANGLEFAN; }

// The public call a draw came from, which its refusals name.
const char* DrawName(const raster::DrawCall& call, bool userPointer)
{
    // The indexed entry points set call.indices before calling Draw and the others leave it null,
    // so the pointer doubles as the flag for an indexed draw.
    if (call.indices)
        return userPointer ? "DrawIndexedPrimitiveUP" : "DrawIndexedPrimitive";
    return userPointer ? "DrawPrimitiveUP" : "DrawPrimitive";
}

// The checks every draw call makes of its arguments and of the scene.
HRESULT RefuseDraw(const char* name, D3DPRIMITIVETYPE type, UINT count, UINT maxCount, bool inScene)
{
    // The first failing check decides the message. A count of zero passes here; the callers turn
    // it into a successful no-op after their own argument checks.
    if (!ValidType(type))
        return Refuse(name, "primitive type %d", int(type));
    if (count > maxCount)
        return Refuse(name, "%u primitives (at most %u)", count, maxCount);
    if (!inScene)
        return Refuse(name, "outside a scene (BeginScene)");
    return S_OK;
}

// The vertex stage needs a position, transformed or not, unless a vertex shader makes one.
bool HasPosition(const raster::VertexLayout& layout)
{
    // Only usage index 0 counts: a layout whose sole position element has usage index 1 is treated
    // as having none.
    for (int i = 0; i < layout.count; ++i) {
        const raster::VertexElement& e = layout.elements[i];
        if ((e.usage == D3DDECLUSAGE_POSITION || e.usage == D3DDECLUSAGE_POSITIONT) && e.usageIndex == 0)
            return true;
    }
    return false;
}

// Describes a bound texture to the pipeline, starting at the level its LOD setting selects. The
// texture must be non-null and own at least one surface, since the format is read from the first.
void FillTexture(raster::TextureView& view, BaseTextureImpl* t)
{
    view.bound = true;
    view.cube = t->cube;
    D3DFORMAT f = t->surfaces[0]->data.format;
    const FormatInfo* info = FindFormat(f);
    // A format without an entry in the table is treated as unsigned.
    view.signedTexels = info && info->signedTexels;
    // An LOD beyond the chain falls back to the smallest level, which also keeps the subtraction
    // below from wrapping. With five levels, LOD 2 gives first = 2 and three levels; LOD 9 gives
    // first = 4 and one level.
    UINT first = std::min<UINT>(t->lod, t->levelCount - 1);
    int levels = int(std::min<UINT>(t->levelCount - first, raster::kMaxLevels));
    view.levels = levels;
    view.firstLevel = int(first);
    for (int face = 0; face < (t->cube ? 6 : 1); ++face)
        for (int l = 0; l < levels; ++l) {
            // The view counts levels from the selected one: with first = 2, view.level[face][0]
            // holds the texture's level 2. The real level number is kept in view.firstLevel.
            SurfaceData& d = t->Level(UINT(face), first + UINT(l))->data;
            view.level[face][l] = {d.ArgbTexels(), int(d.width), int(d.height)};
        }
}

} // namespace

// A vertex declaration takes precedence over the FVF. In the FVF case the result points at the
// caller's fromFvf, so that object must outlive the use of the returned pointer. Null means the
// FVF could not be turned into a layout.
const raster::VertexLayout* Device::BuildLayout(raster::VertexLayout& fromFvf) const
{
    if (state_.declaration)
        return &state_.declaration->layout;
    return LayoutFromFvf(state_.fvf, fromFvf, nullptr) ? &fromFvf : nullptr;
}

// The common end of the four public draws. It checks the layout, gathers the device state into a
// DrawState, checks the streams, runs the pipeline and updates the counters on success. A non-null
// userStream takes the place of stream 0 for this call.
HRESULT Device::Draw(const raster::DrawCall& call, const raster::StreamSource* userStream)
{
    // The public methods have checked their arguments by now, so a malformed call is refused even
    // while the device is lost.
    if (Lost())
        return S_OK; // drawing on a lost device does nothing
    const char* name = DrawName(call, userStream != nullptr);
    raster::VertexLayout fromFvf;
    const raster::VertexLayout* layout = BuildLayout(fromFvf);
    if (!layout)
        return Refuse(name, "FVF 0x%X is not one the device fetches", state_.fvf);
    if (layout->count == 0)
        return Refuse(name, "no vertex layout (neither an FVF nor a vertex declaration is set)");
    if (!state_.vertexShader && !HasPosition(*layout))
        return Refuse(name, "the vertex layout has no position and no vertex shader is set");

    raster::DrawState ds;
    ds.renderStates = state_.renderStates;
    ds.stageStates = state_.stageStates;
    ds.samplerStates = state_.samplerStates;
    // The transforms are passed as pointers into state_, so state_ must stay unchanged until the
    // pipeline returns.
    ds.world = &state_.transforms[kSlotWorld];
    ds.view = &state_.transforms[kSlotView];
    ds.projection = &state_.transforms[kSlotProjection];
    ds.textureTransforms = &state_.transforms[kSlotTexture0];
    ds.viewport = state_.viewport;
    ds.scissor = state_.scissor;
    ds.material = state_.material;
    ds.lightCount = 0;
    // Packs the enabled lights together, so enabled slots 0, 3 and 5 become lights 0, 1 and 2.
    // Once kMaxActiveLights are taken, later slots are left out without an error.
    for (const LightSlot& l : state_.lights)
        if (l.defined && l.enabled && ds.lightCount < raster::kMaxActiveLights)
            ds.lights[ds.lightCount++] = l.light;
    for (int i = 0; i < raster::kTextureStages; ++i) {
        ds.textures[i] = raster::TextureView{};
        if (state_.textures[i])
            FillTexture(ds.textures[i], state_.textures[i]);
    }
    ds.layout = layout;
    for (int i = 0; i < raster::kStreams; ++i) {
        const StreamBinding& b = state_.streams[i];
        // Only stream 0 is replaced by user memory; the other streams still come from their
        // bindings.
        if (userStream && i == 0) {
            ds.streams[0] = *userStream;
        } else if (b.buffer) {
            // The size is what remains after the offset, because the data pointer has already
            // moved by it: a 1000-byte buffer bound at offset 200 offers 800 bytes.
            ds.streams[i] = {b.buffer->bytes.data() + b.offset, b.buffer->bytes.size() - b.offset, b.stride};
        }
    }
    // Every element must come from a bound stream.
    for (int i = 0; i < layout->count; ++i) {
        // The check follows the layout's elements, so an unset stream that no element reads does
        // not stop the draw.
        const raster::StreamSource& s = ds.streams[layout->elements[i].stream];
        if (!s.data)
            return Refuse(name, "stream %d, which element %d of the vertex layout reads, is not set",
                          layout->elements[i].stream, i);
    }
    ds.vertexProgram = state_.vertexShader ? state_.vertexShader->program.get() : nullptr;
    ds.pixelProgram = state_.pixelShader ? state_.pixelShader->program.get() : nullptr;
    ds.vsConstants = state_.vsConstants;
    // The smaller of the reported capability and kVertexConstants, so caps that claim more do not
    // raise the count past that constant.
    ds.vsConstantCount = int(std::min<DWORD>(caps_.MaxVertexShaderConst, kVertexConstants));
    ds.psConstants = state_.psConstants;
    ds.pixelShaderMaxValue = caps_.PixelShader1xMaxValue;
    // A render target must be set, as it is used without a test, whereas the depth surface is
    // optional. The pipeline receives pointers to the surfaces' own bits, so it draws straight
    // into them.
    SurfaceData& rt = renderTarget_->data;
    ds.color = {rt.bits.data(), rt.pitch, int(rt.width), int(rt.height), rt.format};
    if (depthStencil_) {
        SurfaceData& z = depthStencil_->data;
        ds.depth = {z.bits.data(), z.pitch, int(z.width), int(z.height), z.format};
    }

    raster::DrawStats stats;
    // The pipeline does the vertex range checks, since it is the one to work through the indices.
    // Its D3DERR_INVALIDCALL becomes a refusal naming the public call; other failures are returned
    // unchanged.
    const HRESULT hr = pipeline_->Draw(ds, call, &stats);
    if (hr == D3DERR_INVALIDCALL)
        return Refuse(name, "a vertex it reads lies before vertex 0 or past its stream's end, or its indices span "
                            "more vertices than one draw may read");
    if (FAILED(hr))
        return hr;
    // Reached on success alone, so a failed draw changes neither the target's version nor the
    // counters.
    ++rt.version;
    Tally(Counted::DrawCall, 1);
    Tally(Counted::Primitives, call.primitiveCount);
    Tally(Counted::Vertices, stats.vertices); // pixels are counted when the pipeline writes them
    return S_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    if (const HRESULT hr =
            RefuseDraw("DrawPrimitive", PrimitiveType, PrimitiveCount, caps_.MaxPrimitiveCount, inScene_);
        FAILED(hr))
        return hr;
    // Must come before VerticesFor, which would ask for 0 + 2 = 2 vertices for an empty triangle
    // strip. Coming after RefuseDraw, it still lets an empty draw with a bad type be refused.
    if (PrimitiveCount == 0)
        return S_OK;
    raster::DrawCall call{};
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.vertexCount = VerticesFor(PrimitiveType, PrimitiveCount);
    // The start vertex is not compared with the stream here; a range past the end comes back from
    // the pipeline and is refused in Draw.
    call.firstVertex = StartVertex;
    return Draw(call, nullptr);
}

// The vertices a draw reads are found from its indices; MinVertexIndex and NumVertices only hint at them.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT /*MinVertexIndex*/,
                                     UINT /*NumVertices*/, UINT startIndex, UINT primCount)
{
    const char* name = "DrawIndexedPrimitive";
    if (const HRESULT hr = RefuseDraw(name, PrimitiveType, primCount, caps_.MaxPrimitiveCount, inScene_); FAILED(hr))
        return hr;
    // Tested before the zero count, so even an empty indexed draw needs an index buffer.
    if (!state_.indices)
        return Refuse(name, "no index buffer is set (SetIndices)");
    if (primCount == 0)
        return S_OK;
    IndexBufferImpl* ib = state_.indices;
    int size = ib->format == D3DFMT_INDEX32 ? 4 : 2;
    UINT count = VerticesFor(PrimitiveType, primCount);
    // The sum is made in 64 bits so that a large startIndex cannot wrap around and pass. Two
    // listed triangles from index 6 read indices 6 to 11, so the buffer must hold at least 12,
    // which is 24 bytes with 16-bit indices.
    if (uint64_t(startIndex) + count > ib->bytes.size() / size)
        return Refuse(name, "indices %u to %llu, but the index buffer holds %zu", startIndex,
                      (unsigned long long)startIndex + count - 1, ib->bytes.size() / size);
    raster::DrawCall call{};
    call.type = PrimitiveType;
    call.primitiveCount = primCount;
    call.vertexCount = count;
    // The pointer already includes startIndex, so the pipeline reads from its beginning. The
    // signed base vertex travels separately.
    call.indices = ib->bytes.data() + size_t(startIndex) * size;
    call.indexSize = size;
    call.baseVertex = BaseVertexIndex;
    return Draw(call, nullptr);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                                UINT VertexStreamZeroStride)
{
    const char* name = "DrawPrimitiveUP";
    if (const HRESULT hr = RefuseDraw(name, PrimitiveType, PrimitiveCount, caps_.MaxPrimitiveCount, inScene_);
        FAILED(hr))
        return hr;
    if (!pVertexStreamZeroData)
        return Refuse(name, "pVertexStreamZeroData is null");
    if (VertexStreamZeroStride == 0)
        return Refuse(name, "VertexStreamZeroStride 0");
    if (PrimitiveCount == 0)
        return S_OK;
    // The byte size follows from the vertex count: ten listed triangles with a stride of 20 give
    // 30 * 20 = 600 bytes, which becomes the limit of the stream.
    raster::DrawCall call{};
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.vertexCount = VerticesFor(PrimitiveType, PrimitiveCount);
    // The caller's memory holds exactly the vertices the primitives use.
    HRESULT hr = DrawUserPointer(call, static_cast<const uint8_t*>(pVertexStreamZeroData), VertexStreamZeroStride,
                                 size_t(call.vertexCount) * VertexStreamZeroStride);
    return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                       UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                       const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    const char* name = "DrawIndexedPrimitiveUP";
    if (const HRESULT hr = RefuseDraw(name, PrimitiveType, PrimitiveCount, caps_.MaxPrimitiveCount, inScene_);
        FAILED(hr))
        return hr;
    // When both pointers are null, the message names pIndexData.
    if (!pIndexData || !pVertexStreamZeroData)
        return Refuse(name, "%s is null", pIndexData ? "pVertexStreamZeroData" : "pIndexData");
    if (VertexStreamZeroStride == 0)
        return Refuse(name, "VertexStreamZeroStride 0");
    if (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32)
        return Refuse(name, "IndexDataFormat %d (D3DFMT_INDEX16 or D3DFMT_INDEX32)", int(IndexDataFormat));
    if (PrimitiveCount == 0)
        return S_OK;
    raster::DrawCall call{};
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.vertexCount = VerticesFor(PrimitiveType, PrimitiveCount);
    call.indices = pIndexData;
    call.indexSize = IndexDataFormat == D3DFMT_INDEX32 ? 4 : 2;
    // Indices count from the start of the caller's memory, so the stream must span the skipped
    // vertices too: MinVertexIndex 4 and NumVertices 8 give 12 strides. Here the two arguments do
    // set the limit that vertex reads are held to, unlike in DrawIndexedPrimitive.
    return DrawUserPointer(call, static_cast<const uint8_t*>(pVertexStreamZeroData), VertexStreamZeroStride,
                           size_t(MinVertexIndex + NumVertices) * VertexStreamZeroStride);
}

HRESULT Device::DrawUserPointer(const raster::DrawCall& call, const uint8_t* data, UINT stride, size_t size)
{
    // The user-pointer draws use stream 0 for the call only; afterwards stream 0 and the indices are unset.
    BindStream(state_, 0, nullptr, 0, 0);
    const raster::StreamSource stream{data, size, stride};
    HRESULT hr = Draw(call, &stream);
    // The result is kept first, so the indices are unset whether the draw succeeded or not. Calls
    // that a public method refuses, or that have no primitives, do not get this far and leave the
    // bindings alone.
    if (call.indices)
        BindIndices(state_, nullptr);
    return hr;
}

} // namespace d3d9
