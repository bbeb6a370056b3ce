// Vertex declarations, shader objects and state blocks of the software device.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include <d3d9.h>

#include "d3d9/resources.h"
#include "d3d9/states.h"
#include "raster/pipeline.h"

#include "shader/sm1.h"
#include "shader/stream_bounds.h"

namespace d3d9 {

class VertexDeclarationImpl final : public Child<IDirect3DVertexDeclaration9> {
public:
    VertexDeclarationImpl(Device* device, std::vector<D3DVERTEXELEMENT9> elements, const raster::VertexLayout& layout);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    std::vector<D3DVERTEXELEMENT9> elements; // with the end marker
    raster::VertexLayout layout;
};

// Where and why a declaration is malformed.
struct DeclarationFault {
    int element = 0;
    const char* what = "";
    const D3DVERTEXELEMENT9* at = nullptr; // the element at fault, when it was read
};
// Parses a declaration (up to D3DDECL_END); false for a malformed one, with the fault.
bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& out,
                      raster::VertexLayout& layout, DeclarationFault* fault);
// The layout of an FVF code; false for codes the device cannot fetch (fault, when given, says why).
bool LayoutFromFvf(DWORD fvf, raster::VertexLayout& layout, UINT* stride, const char** fault = nullptr);

// GetFunction of both kinds of shader (call: the one a refusal names).
HRESULT CopyTokens(const char* call, const std::vector<DWORD>& tokens, void* pData, UINT* pSizeOfData);

// A shader object: the accepted token stream and, when shader model 1 is built in, its program.
template <class I, class Program>
class ShaderOf : public Child<I> {
public:
    using Child<I>::Child;
    HRESULT STDMETHODCALLTYPE GetFunction(void* pData, UINT* pSizeOfData) override
    {
        return CopyTokens(std::is_same_v<I, IDirect3DVertexShader9> ? "IDirect3DVertexShader9::GetFunction"
                                                                    : "IDirect3DPixelShader9::GetFunction",
                          tokens, pData, pSizeOfData);
    }
    std::vector<DWORD> tokens;
    std::unique_ptr<Program> program;
};

class VertexShaderImpl final : public ShaderOf<IDirect3DVertexShader9, sm1::VertexProgram> {
public:
    using ShaderOf::ShaderOf;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
};

class PixelShaderImpl final : public ShaderOf<IDirect3DPixelShader9, sm1::PixelProgram> {
public:
    using ShaderOf::ShaderOf;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
};

class StateBlockImpl final : public Child<IDirect3DStateBlock9> {
public:
    explicit StateBlockImpl(Device* device);
    ~StateBlockImpl() override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE Capture() override;
    HRESULT STDMETHODCALLTYPE Apply() override;

    StateMask mask;
    DeviceState values;
};

// Copies the masked states from one state set to another (bindings keep their references right).
void CopyMaskedStates(const StateMask& mask, const DeviceState& from, DeviceState& to);

} // namespace d3d9
