// The software Direct3D 9 device.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <d3d9.h>

#include "d3d9/states.h"
#include "d3d9/hooks.h"
#include "raster/pipeline.h"

namespace d3d9 {

// Pointers and references to these types are enough for the declarations below, since no inline
// body here dereferences one. Code that uses their members, or that destroys an owned SurfaceImpl,
// needs the full definition.
class Direct3D9;
class SurfaceImpl;
class StateBlockImpl;

// Where a full-screen device has changed the adapter's display mode.
struct DisplayOverride {
    D3DDISPLAYMODE mode;
};
const DisplayOverride* FullscreenModeOf(const Direct3D9* d3d, UINT adapter);

// The presentation parameters arrive through a non-const pointer because Direct3D 9 treats them as
// in/out: values the caller left open, such as a zero back buffer size in windowed mode, are
// reported back through the same struct. Reset takes them the same way.
HRESULT CreateSoftwareDevice(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                             const D3DCAPS9& caps, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out);

// The vtable order comes from IDirect3DDevice9, so reordering the overrides below does not change
// what applications call, while a signature that drifts from the interface fails to compile
// because of override. The class is final and its destructor is private, so its lifetime runs
// through the reference count and it cannot live on the stack or in a unique_ptr with the default
// deleter.
class Device final : public IDirect3DDevice9 {
public:
    // A constructor cannot return an HRESULT, so setup that can fail is left to Init. Until Init
    // has run, the window, surfaces and pipeline hold their null defaults and the device is not
    // ready for drawing.
    Device(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior, const D3DCAPS9& caps);
    HRESULT Init(D3DPRESENT_PARAMETERS* params);

    // Draws and clears are queued by the pipeline and written together. Everything that reads or
    // changes surface or texture memory, changes the targets, or frees an object a queued draw may
    // use (textures, surfaces, shaders) calls this first.
    void FinishRendering();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // The destructor is private, so outside code ends its use of the device here and not with
    // delete. This also holds for a device whose Init has failed.
    ULONG STDMETHODCALLTYPE Release() override;

    // IDirect3DDevice9
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override;
    // As with the other getters that return an interface through an out pointer, COM rules give
    // the caller a reference of its own, which it must release. Internal code that only wants to
    // look uses the plain accessors further down instead.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                  IDirect3DSurface9* pCursorBitmap) override;
    void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override;
    BOOL STDMETHODCALLTYPE ShowCursor(BOOL bShow) override;
    // Direct3D 9 requires the application to release its default-pool resources before a reset,
    // which is why the device keeps a running count of them in defaultPoolLive_.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                      const void* pDirtyRegion) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                            IDirect3DSurface9** ppBackBuffer) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
    void STDMETHODCALLTYPE SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) override;
    void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                            D3DPOOL Pool, IDirect3DTexture9** ppTexture,
                                            HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                                D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture,
                                                HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                                 IDirect3DVertexBuffer9** ppVertexBuffer,
                                                 HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                                 D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                                 BOOL Lockable, IDirect3DSurface9** ppSurface,
                                                 HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                        D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                                        BOOL Discard, IDirect3DSurface9** ppSurface,
                                                        HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                            IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override;
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                            IDirect3DBaseTexture9* pDestinationTexture) override;
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                                  IDirect3DSurface9* pDestSurface) override;
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                          IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                          D3DTEXTUREFILTERTYPE Filter) override;
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                          IDirect3DSurface9** ppSurface,
                                                          HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    // With Count 0 and null pRects the whole viewport is cleared; otherwise the rectangles are
    // clipped to the viewport. Z and Stencil matter only when Flags names those buffers.
    HRESULT STDMETHODCALLTYPE Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                                    DWORD Stencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    // Direct3D 9 puts the passed matrix on the left of the current one, and with row vectors it
    // therefore applies first. With a current scale of 2 and a passed translation of 3, x = 1
    // becomes (1 + 3) * 2 = 8, not 1 * 2 + 3 = 5.
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT9* pLight) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD Index, const float* pPlane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override;
    // Every state travels as a DWORD. States that are floats by nature, such as D3DRS_FOGSTART,
    // carry the bit pattern of the float, so 1.0f arrives as 0x3F800000 and must be reinterpreted,
    // not converted.
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    // Ends the recording begun by BeginStateBlock and hands the block to the caller. Recording()
    // reports whether such a block is open, and it depends on recording_ being null at all other
    // times.
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override;
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* pRect) override;
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* pRect) override;
    // The count is in primitives, and the number of vertices follows from the type: 4 triangles
    // take 12 vertices as a list but 6 as a strip or fan.
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                            UINT PrimitiveCount) override;
    // BaseVertexIndex is added to each index after it is read, and MinVertexIndex is relative to
    // that base. With a base of 100, index 5 fetches vertex 105, and a minimum of 4 with 10
    // vertices promises that only vertices 104 to 113 are used. The base is signed, so the
    // addition must allow for negative values.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                                   UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                                   UINT primCount) override;
    // The vertices lie in the caller's memory, which is only sure to stay valid until this call
    // returns. Since draws are queued, no queued work may still point at that memory afterwards.
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                              const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
    // MinVertexIndex counts from the start of the vertex data, so the data reaches up to
    // MinVertexIndex + NumVertices vertices. A minimum of 4 with 10 vertices of 16 bytes spans 14
    // * 16 = 224 bytes, not 160.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                                     UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                                     D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                                     UINT VertexStreamZeroStride) override;
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                                      IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    // An FVF code is the older way to describe a vertex, next to a declaration. BuildLayout turns
    // it into a layout inside storage supplied by its caller, so the pointer it returns must not
    // be used after that storage goes out of scope.
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override;
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override;
    // Registers and counts are in vectors of four floats. Starting at 10 with a count of 4 covers
    // registers 10 to 13 and reads 16 floats from pConstantData.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                                       UINT Vector4fCount) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT StartRegister, float* pConstantData,
                                                       UINT Vector4fCount) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                              UINT OffsetInBytes, UINT Stride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                              UINT* pOffsetInBytes, UINT* pStride) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                                      UINT Vector4fCount) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT StartRegister, float* pConstantData,
                                                      UINT Vector4fCount) override;

    // For resources and the testing library.
    void CountDefaultPool(int delta) { defaultPoolLive_ += delta; }
    const D3DCAPS9& Caps() const { return caps_; }
    // This is the live state set, open to change. Replace its bindings through the Bind functions
    // below, because a plain pointer assignment would leave the internal reference counts wrong.
    DeviceState& State() { return state_; }
    bool Recording() const { return recording_ != nullptr; }
    // Stores one value into a state set, keeping the internal references of bindings right.
    static void BindTexture(DeviceState& s, DWORD stage, BaseTextureImpl* t);
    // The Bind functions are static and take the state set as an argument, so they work on any
    // DeviceState and not just the device's own. Buffer, offset and stride are passed together
    // because they describe one stream binding.
    static void BindStream(DeviceState& s, UINT stream, VertexBufferImpl* vb, UINT offset, UINT stride);
    static void BindIndices(DeviceState& s, IndexBufferImpl* ib);
    static void BindDeclaration(DeviceState& s, VertexDeclarationImpl* d);
    static void BindVertexShader(DeviceState& s, VertexShaderImpl* v);
    static void BindPixelShader(DeviceState& s, PixelShaderImpl* p);
    // A state set that still has bindings keeps internal references on them, so it has to be
    // unbound before it is discarded or those objects would stay referenced.
    static void UnbindAll(DeviceState& s);

    // Returns the bound pointer without adding a reference, unlike GetRenderTarget. Do not release
    // it, and do not keep it past a change of target.
    SurfaceImpl* RenderTarget() const { return renderTarget_; }
    const DeviceCursor& Cursor() const { return cursor_; }

private:
    ~Device();
    // call: CreateDevice or Reset, the call a refusal names.
    HRESULT CreateSwapChain(const char* call, const D3DPRESENT_PARAMETERS& pp);
    HRESULT TryCreateSwapChain(const char* call, const D3DPRESENT_PARAMETERS& pp);
    // Not const, unlike the accessors above, so asking may also update the device's stored state.
    bool Lost();
    void Tally(Counted what, uint64_t n);
    // userStream: stream 0 of a user-pointer draw (null: the bound streams).
    HRESULT Draw(const raster::DrawCall& call, const raster::StreamSource* userStream);
    // The draw's vertex layout: the declaration's, or the FVF's made in fromFvf; null for an FVF the
    // device cannot fetch.
    const raster::VertexLayout* BuildLayout(raster::VertexLayout& fromFvf) const;
    // The data pointer is typed as bytes, so stride and size are byte counts and vertex n starts
    // at data + n * stride.
    HRESULT DrawUserPointer(const raster::DrawCall& call, const uint8_t* data, UINT stride, size_t size);

    // Starts at 1, so whoever creates the device already owns the first reference. Adding another
    // before handing the pointer out would leave a count that the application's own releases never
    // bring to zero.
    std::atomic<ULONG> refs_{1};
    // A raw pointer, so no reference is taken or dropped automatically; any count held on the
    // parent must be balanced by hand.
    Direct3D9* d3d_;
    UINT adapter_;
    D3DDEVTYPE type_;
    HWND focusWindow_;
    DWORD behavior_;
    // Held by value, so it outlives the reference passed to the constructor, and Caps() can return
    // a reference that is good for the device's lifetime.
    D3DCAPS9 caps_;
    D3DPRESENT_PARAMETERS params_{};
    HWND deviceWindow_ = nullptr;
    // Owned here, while renderTarget_ is a separate raw pointer because the application may bind a
    // surface of its own instead. Replacing this surface while renderTarget_ still points at it
    // would leave that pointer dangling.
    std::unique_ptr<SurfaceImpl> backBuffer_;
    std::unique_ptr<SurfaceImpl> autoDepth_;
    SurfaceImpl* renderTarget_ = nullptr; // bound (internal reference)
    SurfaceImpl* depthStencil_ = nullptr;
    DeviceState state_;
    StateBlockImpl* recording_ = nullptr;
    bool inScene_ = false;
    bool lost_ = false;       // lost; waiting for the window to come back
    // The two flags follow the two stages Direct3D 9 reports to applications: D3DERR_DEVICELOST
    // while nothing can be done yet, then D3DERR_DEVICENOTRESET once Reset may be called.
    bool needsReset_ = false; // lost and can be reset
    // Moved by signed steps through CountDefaultPool, so each resource that adds to it must take
    // the same amount off when it goes. It is a plain int, unlike refs_, so updates from several
    // threads at once need outside locking.
    int defaultPoolLive_ = 0;
    // Members are destroyed in reverse order of declaration, so the pipeline goes before state_
    // and the owned surfaces above. Moving it above them would free surfaces while the pipeline
    // that may have queued draws into them still exists.
    std::unique_ptr<raster::Pipeline> pipeline_;
    std::vector<uint8_t> presentBuffer_;
    DeviceCursor cursor_;
    // State blocks can reach the private members, recording_ and state_ among them, so a change to
    // those fields has to be checked against StateBlockImpl too.
    friend class StateBlockImpl;
};

} // namespace d3d9
