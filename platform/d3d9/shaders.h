// Vertex declarations, shader objects and state blocks of the software device.
#pragma once

#include <memory>
#include <vector>

#include <d3d9.h>

#include "d3d9/resources.h"
#include "d3d9/states.h"
#include "raster/pipeline.h"

#if __has_include("shader/sm1.h")
#include "shader/sm1.h"
#define D3D9_HAVE_SM1 1
#endif

namespace d3d9 {

class VertexDeclarationImpl final : public IDirect3DVertexDeclaration9, public DeviceChild {
public:
    VertexDeclarationImpl(Device* device, std::vector<D3DVERTEXELEMENT9> elements, const raster::VertexLayout& layout);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    D3D9_CHILD_REFCOUNT
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    std::vector<D3DVERTEXELEMENT9> elements;   // with the end marker
    raster::VertexLayout layout;
};

// Parses a declaration (up to D3DDECL_END); false for a malformed one.
bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& out,
                      raster::VertexLayout& layout);
// The layout of an FVF code; false for codes the device cannot fetch.
bool LayoutFromFvf(DWORD fvf, raster::VertexLayout& layout, UINT* stride);

class VertexShaderImpl final : public IDirect3DVertexShader9, public DeviceChild {
public:
    explicit VertexShaderImpl(Device* device);
    ~VertexShaderImpl() override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    D3D9_CHILD_REFCOUNT
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT STDMETHODCALLTYPE GetFunction(void* pData, UINT* pSizeOfData) override;

    std::vector<DWORD> tokens;
#ifdef D3D9_HAVE_SM1
    std::unique_ptr<sm1::VertexProgram> program;
#endif
};

class PixelShaderImpl final : public IDirect3DPixelShader9, public DeviceChild {
public:
    explicit PixelShaderImpl(Device* device);
    ~PixelShaderImpl() override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    D3D9_CHILD_REFCOUNT
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT STDMETHODCALLTYPE GetFunction(void* pData, UINT* pSizeOfData) override;

    std::vector<DWORD> tokens;
#ifdef D3D9_HAVE_SM1
    std::unique_ptr<sm1::PixelProgram> program;
#endif
};

class StateBlockImpl final : public IDirect3DStateBlock9, public DeviceChild {
public:
    explicit StateBlockImpl(Device* device);
    ~StateBlockImpl() override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    D3D9_CHILD_REFCOUNT
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT STDMETHODCALLTYPE Capture() override;
    HRESULT STDMETHODCALLTYPE Apply() override;

    StateMask mask;
    DeviceState values;
};

// Copies the masked states from one state set to another (bindings keep their references right).
void CopyMaskedStates(const StateMask& mask, const DeviceState& from, DeviceState& to);

} // namespace d3d9
