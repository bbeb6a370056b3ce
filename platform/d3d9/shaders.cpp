/*
 * Turns the application's vertex formats into the rasteriser's layout, answers calls on
 * declaration, shader and state block objects, and moves device state in and out of state blocks.
 * A vertex format arrives as an element array or as an FVF code, and both end in the same
 * raster::VertexLayout. A state block pairs a mask with a complete DeviceState; Capture and Apply
 * run one masked copy in opposite directions. Bindings in that state go through the Device::Bind
 * functions and are dropped when the block is destroyed.
 */
#include "d3d9/shaders.h"

#include <cstring>

#include "d3d9/device.h"
#include "d3d9/refusal.h"

namespace d3d9 {

// ---- Declarations ---------------------------------------------------------------------------------

namespace {

// Bytes taken by one element of a D3DDECLTYPE value, which indexes the table directly: type 2
// (D3DDECLTYPE_FLOAT3) gives 12. A value outside 0 to 16 gives 0.
int DeclTypeSize(int type)
{
    static const int kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type >= 0 && type < 17 ? kSizes[type] : 0;
}

} // namespace

// Walks the array up to the stream 0xFF marker, since no length is passed. The marker goes into
// out but not into layout. fault must not be null. After a refusal out and layout still hold the
// elements accepted before the bad one, so use them only when the result is true.
bool ParseDeclaration(const D3DVERTEXELEMENT9* e, std::vector<D3DVERTEXELEMENT9>& out, raster::VertexLayout& layout,
                      DeclarationFault* fault)
{
    out.clear();
    layout.count = 0;
    static_assert(raster::kMaxElements == MAXD3DDECLLENGTH, "the layout holds every element a declaration can have");
    for (int i = 0;; ++i) {
        // Created anew in each round, so it reports the current index. The pointer it stores leads
        // into the caller's array and is valid only as long as that array.
        auto refuse = [&](const char* what) {
            *fault = {i, what, &e[i]};
            return false;
        };
        // The marker is tested before the count, so 64 elements followed by the marker pass, while
        // a 65th element is refused before it could be written past the layout.
        if (e[i].Stream == 0xFF) {
            if (e[i].Type != D3DDECLTYPE_UNUSED)
                return refuse("stream 0xFF ends the declaration, but the type is not D3DDECLTYPE_UNUSED");
            out.push_back(e[i]);
            return true;
        }
        if (layout.count == raster::kMaxElements)
            return refuse("a declaration has at most 64 elements before D3DDECL_END");
        const D3DVERTEXELEMENT9& el = e[i];
        if (el.Stream >= raster::kStreams)
            return refuse("stream out of range");
        if (el.Type >= D3DDECLTYPE_UNUSED)
            return refuse("unknown type");
        if (el.Method != D3DDECLMETHOD_DEFAULT)
            return refuse("a method other than D3DDECLMETHOD_DEFAULT");
        if (el.Usage > D3DDECLUSAGE_SAMPLE || el.UsageIndex > 15)
            return refuse("unknown usage or usage index");
        if ((el.Offset & 3) != 0)
            return refuse("offset not a multiple of 4");
        // The pair must be unique across all streams: TEXCOORD 0 in stream 0 and again in stream 1
        // is refused.
        for (int j = 0; j < layout.count; ++j)
            if (layout.elements[j].usage == el.Usage && layout.elements[j].usageIndex == el.UsageIndex)
                return refuse("the same usage and usage index as an earlier element");
        out.push_back(el);
        layout.elements[layout.count++] = {el.Stream, el.Offset, el.Type, el.Usage, el.UsageIndex};
    }
}

// Each offset is the sum of the sizes before it. D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 puts the
// position at 0, the normal at 12 and the coordinates at 24, for a stride of 32. stride is written
// only on success, while layout may already hold elements when the result is false.
bool LayoutFromFvf(DWORD fvf, raster::VertexLayout& layout, UINT* stride, const char** fault)
{
    // Position, blend weights, normal, point size, two colours and eight coordinate sets at most.
    static_assert(raster::kMaxElements >= 14, "the layout holds every element of an FVF code");
    layout.count = 0;
    int offset = 0;
    // Appends an element in stream 0 and moves offset past it, so the order of the calls below is
    // the order in vertex memory and must not change.
    auto add = [&](int type, int usage, int index) {
        layout.elements[layout.count++] = {0, offset, type, usage, index};
        offset += DeclTypeSize(type);
    };
    switch (fvf & D3DFVF_POSITION_MASK) {
    // A code without a position is accepted and adds no element for it.
    case 0:
        break;
    case D3DFVF_XYZ:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZRHW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
        break;
    case D3DFVF_XYZW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
        int weights = int(((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZ) / 2);
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        add(D3DDECLTYPE_FLOAT1 + (weights - 1 > 3 ? 3 : weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
        if (weights == 5)
            offset += 4;
        break;
    }
    // Bits inside the mask that match no case, such as 0x4004, end here.
    default:
        if (fault)
            *fault = "unknown position type";
        return false;
    }
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    int texCount = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // The count field is four bits wide and can say up to 15, but the code has format bits for
    // just 8 sets.
    if (texCount > 8) {
        if (fault)
            *fault = "more than 8 texture coordinate sets";
        return false;
    }
    for (int i = 0; i < texCount; ++i) {
        // The format bits are not in size order: 0 means two floats, 1 three, 2 four and 3 one.
        // Set 1 has its format in bits 18 and 19.
        static const int kTypes[] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
        add(kTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, i);
    }
    if (stride)
        *stride = UINT(offset);
    return true;
}

// Nothing here checks that the two forms of the declaration agree, so the caller must pass a
// matching pair.
VertexDeclarationImpl::VertexDeclarationImpl(Device* device, std::vector<D3DVERTEXELEMENT9> e,
                                             const raster::VertexLayout& l)
    : Child(device), elements(std::move(e)), layout(l)
{
}

HRESULT VertexDeclarationImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DVertexDeclaration9*>(this), riid, ppv, {&IID_IDirect3DVertexDeclaration9});
}

// The count includes the end marker. A null pElement just asks for the count, so the caller can
// size its array first; the incoming *pNumElements is not read as a limit.
HRESULT VertexDeclarationImpl::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements)
{
    if (!pNumElements)
        return Refuse("IDirect3DVertexDeclaration9::GetDeclaration", "pNumElements is null");
    if (pElement)
        std::memcpy(pElement, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
    *pNumElements = UINT(elements.size());
    return S_OK;
}

// ---- Shaders --------------------------------------------------------------------------------------

HRESULT CopyTokens(const char* call, const std::vector<DWORD>& tokens, void* pData, UINT* pSizeOfData)
{
    if (!pSizeOfData)
        return Refuse(call, "pSizeOfData is null");
    UINT size = UINT(tokens.size() * sizeof(DWORD));
    if (pData) {
        // A short buffer is refused before anything is written, and *pSizeOfData keeps the
        // caller's value. A larger one is accepted, and the size becomes the bytes really used.
        if (*pSizeOfData < size)
            return Refuse(call, "*pSizeOfData %u is less than the shader's %u bytes", *pSizeOfData, size);
        std::memcpy(pData, tokens.data(), size);
    }
    *pSizeOfData = size;
    return S_OK;
}

HRESULT VertexShaderImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DVertexShader9*>(this), riid, ppv, {&IID_IDirect3DVertexShader9});
}

HRESULT PixelShaderImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DPixelShader9*>(this), riid, ppv, {&IID_IDirect3DPixelShader9});
}

// ---- State blocks ---------------------------------------------------------------------------------

StateBlockImpl::StateBlockImpl(Device* device) : Child(device, /*counts against Reset*/ true)
{
    // Starts the bindings at null, because the later copies and the destructor both work on
    // whatever values holds.
    SetDefaultStates(values, 0, 0, false);
}

StateBlockImpl::~StateBlockImpl() { Device::UnbindAll(values); }

HRESULT StateBlockImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DStateBlock9*>(this), riid, ppv, {&IID_IDirect3DStateBlock9});
}

// The mask stays as it is, so a block can be captured again and covers the same states.
HRESULT StateBlockImpl::Capture()
{
    if (device_->Recording())
        return Refuse("IDirect3DStateBlock9::Capture", "a state block is being recorded (BeginStateBlock)");
    CopyMaskedStates(mask, device_->State(), values);
    return S_OK;
}

// Leaves values untouched, so one block can be applied repeatedly.
HRESULT StateBlockImpl::Apply()
{
    if (device_->Recording())
        return Refuse("IDirect3DStateBlock9::Apply", "a state block is being recorded (BeginStateBlock)");
    CopyMaskedStates(mask, values, device_->State());
    return S_OK;
}

// A state whose mask bit is clear keeps its value in the target. Bindings must not be assigned
// like the plain values: the Device::Bind calls keep the internal reference counts in step.
void CopyMaskedStates(const StateMask& m, const DeviceState& from, DeviceState& to)
{
    for (int i = 0; i < kRenderStates; ++i)
        if (m.renderStates.test(i))
            to.renderStates[i] = from.renderStates[i];
    for (int s = 0; s < kTextureStages; ++s)
        for (int i = 0; i < kStageStates; ++i)
            if (m.stageStates[s].test(i))
                to.stageStates[s][i] = from.stageStates[s][i];
    for (int s = 0; s < kSamplers; ++s)
        for (int i = 0; i < kSamplerStates; ++i)
            if (m.samplerStates[s].test(i))
                to.samplerStates[s][i] = from.samplerStates[s][i];
    for (int i = 0; i < kTransforms; ++i)
        if (m.transforms.test(i))
            to.transforms[i] = from.transforms[i];
    for (int i = 0; i < kSamplers; ++i)
        if (m.textures.test(i))
            Device::BindTexture(to, DWORD(i), from.textures[i]);
    for (int i = 0; i < kStreams; ++i)
        if (m.streams.test(i))
            Device::BindStream(to, UINT(i), from.streams[i].buffer, from.streams[i].offset, from.streams[i].stride);
    for (int i = 0; i < kVertexConstants; ++i)
        if (m.vsConstants.test(i))
            std::memcpy(to.vsConstants[i], from.vsConstants[i], 16);
    for (int i = 0; i < kPixelConstantRegisters; ++i)
        if (m.psConstants.test(i))
            std::memcpy(to.psConstants[i], from.psConstants[i], 16);
    // The mask and light vectors can differ in length. With bit 2 set in a mask of three and a
    // source of one light, the target grows to three slots and slot 2 stays undefined.
    size_t lights = std::max(m.lights.size(), m.lightEnables.size());
    if (to.lights.size() < lights)
        to.lights.resize(lights, LightSlot{D3DLIGHT9{}, false, false});
    for (size_t i = 0; i < lights; ++i) {
        const LightSlot* src = i < from.lights.size() ? &from.lights[i] : nullptr;
        // A light is copied only if the source has defined it, so an undefined one does not
        // overwrite the target's.
        if (i < m.lights.size() && m.lights[i] && src && src->defined) {
            to.lights[i].light = src->light;
            to.lights[i].defined = true;
        }
        // The enable flag travels separately from the light's data, and the target's slot counts
        // as defined if either side was.
        if (i < m.lightEnables.size() && m.lightEnables[i] && src) {
            to.lights[i].enabled = src->enabled;
            to.lights[i].defined = to.lights[i].defined || src->defined;
        }
    }
    if (m.viewport)
        to.viewport = from.viewport;
    if (m.material)
        to.material = from.material;
    if (m.scissor)
        to.scissor = from.scissor;
    if (m.indices)
        Device::BindIndices(to, from.indices);
    if (m.declaration)
        Device::BindDeclaration(to, from.declaration);
    if (m.fvf)
        to.fvf = from.fvf;
    if (m.vertexShader)
        Device::BindVertexShader(to, from.vertexShader);
    if (m.pixelShader)
        Device::BindPixelShader(to, from.pixelShader);
}

} // namespace d3d9
