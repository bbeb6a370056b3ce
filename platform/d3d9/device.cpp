#include "d3d9/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "d3d9/adapters.h"
#include "d3d9/display_link.h"
#include "d3d9/formats.h"
#include "d3d9/object.h"
#include "d3d9/resources.h"
#include "d3d9/shaders.h"

namespace d3d9 {

// ---- Full-screen devices and the adapter mode ----------------------------------------------------

namespace {

std::mutex g_overrideLock;
struct OverrideEntry {
    const Direct3D9* d3d;
    UINT adapter;
    const Device* device;
    DisplayOverride value;
};
std::vector<OverrideEntry> g_overrides;

void SetOverride(const Direct3D9* d3d, UINT adapter, const Device* device, const D3DDISPLAYMODE* mode)
{
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_overrides.erase(std::remove_if(g_overrides.begin(), g_overrides.end(),
                                     [&](const OverrideEntry& e) { return e.device == device; }),
                      g_overrides.end());
    if (mode)
        g_overrides.push_back({d3d, adapter, device, {*mode}});
}

} // namespace

const DisplayOverride* FullscreenModeOf(const Direct3D9* d3d, UINT adapter)
{
    std::lock_guard<std::mutex> lock(g_overrideLock);
    for (const OverrideEntry& e : g_overrides)
        if (e.d3d == d3d && e.adapter == adapter)
            return &e.value;
    return nullptr;
}

HRESULT CreateSoftwareDevice(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                             const D3DCAPS9& caps, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out)
{
    Device* device = nullptr;
    try {
        device = new Device(d3d, adapter, type, focusWindow, behavior, caps);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = device->Init(params);
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    *out = device;
    return S_OK;
}

// ---- Bindings -------------------------------------------------------------------------------------

namespace {

template <class T>
void Rebind(T*& slot, T* value)
{
    if (slot == value)
        return;
    if (value)
        value->BindInternal();
    T* old = slot;
    slot = value;
    if (old)
        old->UnbindInternal();
}

} // namespace

void Device::BindTexture(DeviceState& s, DWORD stage, BaseTextureImpl* t) { Rebind(s.textures[stage], t); }
void Device::BindStream(DeviceState& s, UINT stream, VertexBufferImpl* vb, UINT offset, UINT stride)
{
    Rebind(s.streams[stream].buffer, vb);
    s.streams[stream].offset = offset;
    s.streams[stream].stride = stride;
}
void Device::BindIndices(DeviceState& s, IndexBufferImpl* ib) { Rebind(s.indices, ib); }
void Device::BindDeclaration(DeviceState& s, VertexDeclarationImpl* d) { Rebind(s.declaration, d); }
void Device::BindVertexShader(DeviceState& s, VertexShaderImpl* v) { Rebind(s.vertexShader, v); }
void Device::BindPixelShader(DeviceState& s, PixelShaderImpl* p) { Rebind(s.pixelShader, p); }

void Device::UnbindAll(DeviceState& s)
{
    for (int i = 0; i < kSamplers; ++i)
        BindTexture(s, DWORD(i), nullptr);
    for (int i = 0; i < kStreams; ++i)
        BindStream(s, UINT(i), nullptr, 0, 0);
    BindIndices(s, nullptr);
    BindDeclaration(s, nullptr);
    BindVertexShader(s, nullptr);
    BindPixelShader(s, nullptr);
}

// ---- Life cycle -----------------------------------------------------------------------------------

Device::Device(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior, const D3DCAPS9& caps)
    : d3d_(d3d), adapter_(adapter), type_(type), focusWindow_(focusWindow), behavior_(behavior), caps_(caps)
{
    d3d_->AddRef();
    SetDefaultStates(state_, 0, 0, false);
    pipeline_ = std::make_unique<raster::Pipeline>(type == D3DDEVTYPE_HAL ? HalThreads() : 1);
}

Device::~Device()
{
    // Nothing can read what is still queued; the objects it points to go away now.
    pipeline_->Discard();
    UnbindAll(state_);
    if (renderTarget_)
        renderTarget_->Unbind();
    if (depthStencil_)
        depthStencil_->Unbind();
    if (!params_.Windowed && deviceWindow_)
        SetFullscreen(deviceWindow_, false, 0, 0, 0);
    SetOverride(d3d_, adapter_, this, nullptr);
    backBuffer_.reset();
    autoDepth_.reset();
    d3d_->Release();
    if (const auto& destroyed = TheHooks().destroyed)
        destroyed(this);
}

void Device::FinishRendering()
{
    if (!pipeline_->Pending())
        return;
    pipeline_->Flush();
    Tally(Counted::PixelsShaded, pipeline_->TakePixelsShaded());
}

void Device::Tally(Counted what, uint64_t n)
{
    if (const auto& count = TheHooks().count)
        count(this, what, n);
}

HRESULT Device::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
        AddRef();
        *ppv = static_cast<IDirect3DDevice9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release()
{
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Device::CreateSwapChain(const D3DPRESENT_PARAMETERS& in)
{
    D3DPRESENT_PARAMETERS pp = in;
    HWND window = pp.hDeviceWindow ? pp.hDeviceWindow : focusWindow_;
    if (pp.BackBufferCount > 3 || pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    if (pp.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    UINT interval = pp.PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
        interval != D3DPRESENT_INTERVAL_IMMEDIATE)
        return D3DERR_INVALIDCALL;
    const AdapterDescription* adapter = d3d_->Adapter(adapter_);
    if (pp.Windowed) {
        if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) {
            UINT w = 0, h = 0;
            if (!WindowClientSize(window, &w, &h))
                w = 640, h = 480;
            if (pp.BackBufferWidth == 0)
                pp.BackBufferWidth = std::max(1u, w);
            if (pp.BackBufferHeight == 0)
                pp.BackBufferHeight = std::max(1u, h);
        }
        if (pp.BackBufferFormat == D3DFMT_UNKNOWN)
            pp.BackBufferFormat = adapter->desktopMode.Format;
        if (pp.FullScreen_RefreshRateInHz != 0)
            return D3DERR_INVALIDCALL;
    } else {
        if (!window || pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0)
            return D3DERR_INVALIDCALL;
        bool known = false;
        for (const D3DDISPLAYMODE& m : adapter->modes)
            if (m.Width == pp.BackBufferWidth && m.Height == pp.BackBufferHeight &&
                (pp.FullScreen_RefreshRateInHz == 0 || pp.FullScreen_RefreshRateInHz == m.RefreshRate))
                known = true;
        if (!known)
            return D3DERR_INVALIDCALL;
    }
    D3DFORMAT display = pp.Windowed ? adapter->desktopMode.Format
                                    : (pp.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8
                                       : pp.BackBufferFormat == D3DFMT_A1R5G5B5 ? D3DFMT_X1R5G5B5
                                                                                : pp.BackBufferFormat);
    if (FAILED(d3d_->CheckDeviceType(adapter_, type_, display, pp.BackBufferFormat, pp.Windowed)))
        return D3DERR_INVALIDCALL;
    if (pp.BackBufferWidth > 16384 || pp.BackBufferHeight > 16384)
        return D3DERR_INVALIDCALL;
    if (pp.EnableAutoDepthStencil &&
        FAILED(d3d_->CheckDepthStencilMatch(adapter_, type_, display, pp.BackBufferFormat, pp.AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    if (pp.BackBufferCount == 0)
        pp.BackBufferCount = 1;

    // Everything is valid: build the swap chain.
    if (renderTarget_) {
        renderTarget_->Unbind();
        renderTarget_ = nullptr;
    }
    if (depthStencil_) {
        depthStencil_->Unbind();
        depthStencil_ = nullptr;
    }
    bool lockable = (pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    if (!backBuffer_)
        backBuffer_.reset(new SurfaceImpl(this, pp.BackBufferFormat, pp.BackBufferWidth, pp.BackBufferHeight,
                                          D3DUSAGE_RENDERTARGET, lockable, true));
    else
        backBuffer_->data.Allocate(pp.BackBufferFormat, pp.BackBufferWidth, pp.BackBufferHeight);
    backBuffer_->lockable = lockable;
    backBuffer_->locked = false;
    if (pp.EnableAutoDepthStencil) {
        if (!autoDepth_)
            autoDepth_.reset(new SurfaceImpl(this, pp.AutoDepthStencilFormat, pp.BackBufferWidth, pp.BackBufferHeight,
                                             D3DUSAGE_DEPTHSTENCIL, false, true));
        else
            autoDepth_->data.Allocate(pp.AutoDepthStencilFormat, pp.BackBufferWidth, pp.BackBufferHeight);
    } else {
        autoDepth_.reset();
    }
    renderTarget_ = backBuffer_.get();
    depthStencil_ = autoDepth_.get();

    bool wasFullscreen = params_.BackBufferWidth != 0 && !params_.Windowed;
    params_ = pp;
    deviceWindow_ = window;
    if (!pp.Windowed) {
        D3DDISPLAYMODE mode{pp.BackBufferWidth, pp.BackBufferHeight, pp.FullScreen_RefreshRateInHz, display};
        SetOverride(d3d_, adapter_, this, &mode);
        SetFullscreen(window, true, pp.BackBufferWidth, pp.BackBufferHeight, pp.FullScreen_RefreshRateInHz);
    } else {
        SetOverride(d3d_, adapter_, this, nullptr);
        if (wasFullscreen) {
            SetFullscreen(window, false, 0, 0, 0);
            ShowDeviceCursor(window, nullptr, 0, 0, 0, 0, false);   // the device cursor is a full-screen overlay
        }
    }
    return S_OK;
}

HRESULT Device::TryCreateSwapChain(const D3DPRESENT_PARAMETERS& pp)
{
    try {
        return CreateSwapChain(pp);
    } catch (const std::bad_alloc&) {
        return D3DERR_OUTOFVIDEOMEMORY;   // back buffers too large for the memory there is
    }
}

HRESULT Device::Init(D3DPRESENT_PARAMETERS* params)
{
    HRESULT hr = TryCreateSwapChain(*params);
    if (FAILED(hr))
        return hr;
    // The application sees the values the device filled in (size of a windowed back buffer, format).
    params->BackBufferWidth = params_.BackBufferWidth;
    params->BackBufferHeight = params_.BackBufferHeight;
    params->BackBufferFormat = params_.BackBufferFormat;
    params->BackBufferCount = params_.BackBufferCount;
    SetDefaultStates(state_, params_.BackBufferWidth, params_.BackBufferHeight, params_.EnableAutoDepthStencil);
    cursor_ = DeviceCursor{};
    return S_OK;
}

bool Device::Lost()
{
    if (const auto& lost = TheHooks().lost; lost && lost(this)) {
        lost_ = true;
        return true;
    }
    if (lost_) {
        // The loss ends when the window is back; then the device waits for a reset.
        if (params_.Windowed || (!WindowMinimized(deviceWindow_) && WindowFocused(deviceWindow_))) {
            lost_ = false;
            needsReset_ = true;
        }
        return lost_ || needsReset_;
    }
    if (needsReset_)
        return true;
    if (!params_.Windowed && (WindowMinimized(deviceWindow_) || !WindowFocused(deviceWindow_))) {
        lost_ = true;
        return true;
    }
    return false;
}

HRESULT Device::TestCooperativeLevel()
{
    if (!Lost())
        return S_OK;
    return lost_ ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
}

UINT Device::GetAvailableTextureMem() { return 512u << 20; }
HRESULT Device::EvictManagedResources() { return S_OK; }

HRESULT Device::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (!ppD3D9)
        return D3DERR_INVALIDCALL;
    d3d_->AddRef();
    *ppD3D9 = d3d_;
    return S_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (!pCaps)
        return D3DERR_INVALIDCALL;
    *pCaps = caps_;
    return S_OK;
}

HRESULT Device::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (iSwapChain != 0 || !pMode)
        return D3DERR_INVALIDCALL;
    return d3d_->GetAdapterDisplayMode(adapter_, pMode);
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p)
{
    if (!p)
        return D3DERR_INVALIDCALL;
    *p = {adapter_, type_, focusWindow_, behavior_};
    return S_OK;
}

// ---- Cursor ---------------------------------------------------------------------------------------

HRESULT Device::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    FinishRendering();
    if (!pCursorBitmap)
        return D3DERR_INVALIDCALL;
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pCursorBitmap);
    if (s->data.format != D3DFMT_A8R8G8B8 || XHotSpot >= s->data.width || YHotSpot >= s->data.height ||
        s->data.width > 256 || s->data.height > 256)
        return D3DERR_INVALIDCALL;
    cursor_.hotX = XHotSpot;
    cursor_.hotY = YHotSpot;
    cursor_.width = s->data.width;
    cursor_.height = s->data.height;
    cursor_.argb.resize(size_t(cursor_.width) * cursor_.height);
    for (UINT y = 0; y < cursor_.height; ++y)
        std::memcpy(&cursor_.argb[size_t(y) * cursor_.width], s->data.Row(y), cursor_.width * 4);
    if (!params_.Windowed)
        ShowDeviceCursor(deviceWindow_, cursor_.argb.data(), int(cursor_.width), int(cursor_.height), int(XHotSpot),
                         int(YHotSpot), cursor_.visible);
    return S_OK;
}

void Device::SetCursorPosition(int X, int Y, DWORD)
{
    cursor_.x = X;
    cursor_.y = Y;
}

BOOL Device::ShowCursor(BOOL bShow)
{
    BOOL was = cursor_.visible;
    cursor_.visible = bShow != FALSE;
    if (!params_.Windowed && !cursor_.argb.empty())
        ShowDeviceCursor(deviceWindow_, nullptr, 0, 0, 0, 0, cursor_.visible);
    return was;
}

// ---- Reset and present ----------------------------------------------------------------------------

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp)
{
    if (!pp)
        return D3DERR_INVALIDCALL;
    FinishRendering();
    if (const auto& reset = TheHooks().reset) {
        const HRESULT injected = reset(this);
        if (FAILED(injected)) {
            needsReset_ = true;   // a failed reset leaves the device waiting for another
            return injected;
        }
    }
    if (lost_ && !params_.Windowed && (WindowMinimized(deviceWindow_) || !WindowFocused(deviceWindow_)))
        return D3DERR_DEVICELOST;
    if (const auto& lost = TheHooks().lost; lost && lost(this))
        return D3DERR_DEVICELOST;
    // Default-pool resources and state blocks must be released first.
    if (defaultPoolLive_ > 0 || recording_)
        return D3DERR_INVALIDCALL;
    HRESULT hr = TryCreateSwapChain(*pp);
    if (FAILED(hr)) {
        needsReset_ = true;
        return hr;
    }
    pp->BackBufferWidth = params_.BackBufferWidth;
    pp->BackBufferHeight = params_.BackBufferHeight;
    pp->BackBufferFormat = params_.BackBufferFormat;
    UnbindAll(state_);
    SetDefaultStates(state_, params_.BackBufferWidth, params_.BackBufferHeight, params_.EnableAutoDepthStencil);
    inScene_ = false;
    lost_ = false;
    needsReset_ = false;
    Tally(Counted::Reset, 1);
    return S_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND hDestWindowOverride, const void*)
{
    FinishRendering();
    if (Lost())
        return D3DERR_DEVICELOST;
    HWND window = hDestWindowOverride ? hDestWindowOverride : deviceWindow_;
    SurfaceData& bb = backBuffer_->data;
    const void* pixels = bb.bits.data();
    int pitch = bb.pitch;
    if (bb.format != D3DFMT_X8R8G8B8 && bb.format != D3DFMT_A8R8G8B8) {
        presentBuffer_.resize(size_t(bb.width) * bb.height * 4);
        for (UINT y = 0; y < bb.height; ++y) {
            uint32_t* out = reinterpret_cast<uint32_t*>(presentBuffer_.data()) + size_t(y) * bb.width;
            for (UINT x = 0; x < bb.width; ++x)
                out[x] = TexelToArgb(bb.format, bb.Row(y) + size_t(x) * bb.bytesPerPixel);
        }
        pixels = presentBuffer_.data();
        pitch = int(bb.width * 4);
    }
    bool vsync = params_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    PresentFrame(window, pixels, int(bb.width), int(bb.height), pitch, vsync);
    Tally(Counted::Present, 1);
    return S_OK;
}

HRESULT Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** pp)
{
    if (!pp)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    if (iSwapChain != 0 || iBackBuffer >= params_.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    backBuffer_->AddRef();
    *pp = backBuffer_.get();
    return S_OK;
}

HRESULT Device::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* p)
{
    if (iSwapChain != 0 || !p)
        return D3DERR_INVALIDCALL;
    p->InVBlank = TRUE;
    p->ScanLine = 0;
    return S_OK;
}

void Device::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {}

void Device::GetGammaRamp(UINT, D3DGAMMARAMP* pRamp)
{
    if (!pRamp)
        return;
    for (int i = 0; i < 256; ++i)
        pRamp->red[i] = pRamp->green[i] = pRamp->blue[i] = WORD(i * 257);
}

// ---- Resource creation ----------------------------------------------------------------------------

namespace {

bool ValidPool(D3DPOOL p) { return p >= D3DPOOL_DEFAULT && p <= D3DPOOL_SCRATCH; }

} // namespace

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    if (pSharedHandle || Width == 0 || Height == 0 || !ValidPool(Pool))
        return D3DERR_INVALIDCALL;
    if (Pool != D3DPOOL_SCRATCH && (Width > caps_.MaxTextureWidth || Height > caps_.MaxTextureHeight))
        return D3DERR_INVALIDCALL;
    if (Width > 16384 || Height > 16384)
        return D3DERR_INVALIDCALL;
    if (Usage & D3DUSAGE_DEPTHSTENCIL)
        return D3DERR_INVALIDCALL;
    if (Usage & D3DUSAGE_RENDERTARGET) {
        if (Pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(Format))
            return D3DERR_INVALIDCALL;
    } else if (!IsTextureFormat(Format)) {
        return D3DERR_INVALIDCALL;
    }
    if ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    return MakeChild<TextureImpl>(ppTexture, this, Width, Height, Levels, Usage & ~D3DUSAGE_AUTOGENMIPMAP, Format, Pool);
}

HRESULT Device::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    if (!ppCubeTexture)
        return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    if (pSharedHandle || EdgeLength == 0 || EdgeLength > caps_.MaxTextureWidth || !ValidPool(Pool) ||
        !IsTextureFormat(Format) || (Usage & (D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    return MakeChild<CubeTextureImpl>(ppCubeTexture, this, EdgeLength, Levels, Usage, Format, Pool);
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    if (!ppVertexBuffer)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (pSharedHandle || Length == 0 || Length > (1u << 30) || !ValidPool(Pool) || Pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    if (FVF) {
        raster::VertexLayout layout;
        UINT stride = 0;
        if (!LayoutFromFvf(FVF, layout, &stride) || Length < stride)
            return D3DERR_INVALIDCALL;
    }
    return MakeChild<VertexBufferImpl>(ppVertexBuffer, this, Length, Usage, FVF, Pool);
}

HRESULT Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    if (!ppIndexBuffer)
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    if (pSharedHandle || Length == 0 || Length > (1u << 30) || !ValidPool(Pool) || Pool == D3DPOOL_SCRATCH ||
        (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    return MakeChild<IndexBufferImpl>(ppIndexBuffer, this, Length, Usage, Format, Pool);
}

HRESULT Device::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD,
                                   BOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (pSharedHandle || Width == 0 || Height == 0 || Width > 16384 || Height > 16384 ||
        MultiSample != D3DMULTISAMPLE_NONE || !IsRenderTargetFormat(Format))
        return D3DERR_INVALIDCALL;
    return MakeChild<SurfaceImpl>(ppSurface, this, Format, Width, Height, DWORD(D3DUSAGE_RENDERTARGET), D3DPOOL_DEFAULT,
                                  Lockable != FALSE);
}

HRESULT Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                          DWORD, BOOL, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (pSharedHandle || Width == 0 || Height == 0 || Width > 16384 || Height > 16384 ||
        MultiSample != D3DMULTISAMPLE_NONE || !IsDepthFormat(Format))
        return D3DERR_INVALIDCALL;
    return MakeChild<SurfaceImpl>(ppSurface, this, Format, Width, Height, DWORD(D3DUSAGE_DEPTHSTENCIL), D3DPOOL_DEFAULT,
                                  false);
}

HRESULT Device::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (pSharedHandle || Width == 0 || Height == 0 || Width > 16384 || Height > 16384 || !ValidPool(Pool) ||
        Pool == D3DPOOL_MANAGED || !IsTextureFormat(Format))
        return D3DERR_INVALIDCALL;
    return MakeChild<SurfaceImpl>(ppSurface, this, Format, Width, Height, DWORD(0), Pool, true);
}

// ---- Surface copies -------------------------------------------------------------------------------

namespace {

bool ClipCopy(const SurfaceData& src, const RECT* r, RECT& out)
{
    out = r ? *r : RECT{0, 0, LONG(src.width), LONG(src.height)};
    return out.left >= 0 && out.top >= 0 && out.right <= LONG(src.width) && out.bottom <= LONG(src.height) &&
           out.left < out.right && out.top < out.bottom;
}

} // namespace

HRESULT Device::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                              IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint)
{
    FinishRendering();
    if (!pSourceSurface || !pDestinationSurface)
        return D3DERR_INVALIDCALL;
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pSourceSurface);
    SurfaceImpl* d = static_cast<SurfaceImpl*>(pDestinationSurface);
    if (s->data.format != d->data.format || s->pool != D3DPOOL_SYSTEMMEM || d->pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    RECT r;
    if (!ClipCopy(s->data, pSourceRect, r))
        return D3DERR_INVALIDCALL;
    POINT p = pDestPoint ? *pDestPoint : POINT{0, 0};
    LONG w = r.right - r.left, h = r.bottom - r.top;
    if (p.x < 0 || p.y < 0 || p.x + w > LONG(d->data.width) || p.y + h > LONG(d->data.height))
        return D3DERR_INVALIDCALL;
    int bpp = s->data.bytesPerPixel;
    for (LONG y = 0; y < h; ++y)
        std::memcpy(d->data.Row(UINT(p.y + y)) + size_t(p.x) * bpp, s->data.Row(UINT(r.top + y)) + size_t(r.left) * bpp,
                    size_t(w) * bpp);
    ++d->data.version;
    return S_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture)
{
    FinishRendering();
    BaseTextureImpl* s = ToImpl(pSourceTexture);
    BaseTextureImpl* d = ToImpl(pDestinationTexture);
    if (!s || !d || s->cube != d->cube || s->pool != D3DPOOL_SYSTEMMEM || d->pool != D3DPOOL_DEFAULT ||
        s->levelCount < d->levelCount)
        return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < d->surfaces.size(); ++i) {
        UINT face = UINT(i / d->levelCount), level = UINT(i % d->levelCount);
        SurfaceData& src = s->Level(face, level)->data;
        SurfaceData& dst = d->Level(face, level)->data;
        if (src.format != dst.format || src.width != dst.width || src.height != dst.height)
            return D3DERR_INVALIDCALL;
        dst.bits = src.bits;
        ++dst.version;
    }
    return S_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    FinishRendering();
    if (!pRenderTarget || !pDestSurface)
        return D3DERR_INVALIDCALL;
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pRenderTarget);
    SurfaceImpl* d = static_cast<SurfaceImpl*>(pDestSurface);
    if (!(s->usage & D3DUSAGE_RENDERTARGET) || d->pool != D3DPOOL_SYSTEMMEM || s->data.format != d->data.format ||
        s->data.width != d->data.width || s->data.height != d->data.height)
        return D3DERR_INVALIDCALL;
    d->data.bits = s->data.bits;
    ++d->data.version;
    return S_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface,
                            const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter)
{
    FinishRendering();
    if (!pSourceSurface || !pDestSurface || inScene_ ||
        (Filter != D3DTEXF_NONE && Filter != D3DTEXF_POINT))
        return D3DERR_INVALIDCALL;
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pSourceSurface);
    SurfaceImpl* d = static_cast<SurfaceImpl*>(pDestSurface);
    if (s->pool != D3DPOOL_DEFAULT || d->pool != D3DPOOL_DEFAULT || !(d->usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    const FormatInfo* sf = FindFormat(s->data.format);
    if (!sf || sf->depth)
        return D3DERR_INVALIDCALL;
    RECT sr, dr;
    if (!ClipCopy(s->data, pSourceRect, sr) || !ClipCopy(d->data, pDestRect, dr))
        return D3DERR_INVALIDCALL;
    LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    for (LONG y = 0; y < dh; ++y) {
        LONG sy = sr.top + LONG((int64_t(y) * sh + sh / 2) / dh);
        for (LONG x = 0; x < dw; ++x) {
            LONG sx = sr.left + LONG((int64_t(x) * sw + sw / 2) / dw);
            uint32_t c = TexelToArgb(s->data.format, s->data.Row(UINT(sy)) + size_t(sx) * s->data.bytesPerPixel);
            ArgbToTexel(d->data.format, c, d->data.Row(UINT(dr.top + y)) + size_t(dr.left + x) * d->data.bytesPerPixel);
        }
    }
    ++d->data.version;
    return S_OK;
}

HRESULT Device::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    FinishRendering();
    if (!pSurface)
        return D3DERR_INVALIDCALL;
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pSurface);
    const FormatInfo* f = FindFormat(s->data.format);
    if (s->pool != D3DPOOL_DEFAULT || !f || f->depth)
        return D3DERR_INVALIDCALL;
    RECT r;
    if (!ClipCopy(s->data, pRect, r))
        return D3DERR_INVALIDCALL;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            ArgbToTexel(s->data.format, color, s->data.Row(UINT(y)) + size_t(x) * s->data.bytesPerPixel);
    ++s->data.version;
    return S_OK;
}

// ---- Render targets -------------------------------------------------------------------------------

HRESULT Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    FinishRendering();
    if (RenderTargetIndex != 0 || !pRenderTarget)
        return D3DERR_INVALIDCALL;
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pRenderTarget);
    if (!(s->usage & D3DUSAGE_RENDERTARGET) || !IsRenderTargetFormat(s->data.format))
        return D3DERR_INVALIDCALL;
    s->Bind();
    if (renderTarget_)
        renderTarget_->Unbind();
    renderTarget_ = s;
    // The viewport and scissor follow the new target.
    state_.viewport = {0, 0, s->data.width, s->data.height, 0.0f, 1.0f};
    state_.scissor = {0, 0, LONG(s->data.width), LONG(s->data.height)};
    return S_OK;
}

HRESULT Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (!ppRenderTarget)
        return D3DERR_INVALIDCALL;
    *ppRenderTarget = nullptr;
    if (RenderTargetIndex != 0)
        return RenderTargetIndex < 4 ? D3DERR_NOTFOUND : D3DERR_INVALIDCALL;
    renderTarget_->AddRef();
    *ppRenderTarget = renderTarget_;
    return S_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    FinishRendering();
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pNewZStencil);
    if (s && !(s->usage & D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    if (s)
        s->Bind();
    if (depthStencil_)
        depthStencil_->Unbind();
    depthStencil_ = s;
    return S_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (!ppZStencilSurface)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = depthStencil_;
    if (!depthStencil_)
        return D3DERR_NOTFOUND;
    depthStencil_->AddRef();
    return S_OK;
}

// ---- Scenes and clears ----------------------------------------------------------------------------

HRESULT Device::BeginScene()
{
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return S_OK;
}

HRESULT Device::EndScene()
{
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    FinishRendering();   // the scene's draws, and the clears before it, in one pass over the tiles
    return S_OK;
}

HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    if ((Count != 0 && !pRects) || !(Flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ||
        (Flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_)
        return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) && !FindFormat(depthStencil_->data.format)->stencil)
        return D3DERR_INVALIDCALL;
    if (Z < 0.0f || Z > 1.0f || std::isnan(Z))
        return D3DERR_INVALIDCALL;
    raster::Target color{renderTarget_->data.bits.data(), renderTarget_->data.pitch, int(renderTarget_->data.width),
                         int(renderTarget_->data.height), renderTarget_->data.format};
    raster::Target depth;
    if (depthStencil_)
        depth = {depthStencil_->data.bits.data(), depthStencil_->data.pitch, int(depthStencil_->data.width),
                 int(depthStencil_->data.height), depthStencil_->data.format};
    // Clears are limited to the viewport (and to the scissor rectangle when the test is on).
    const D3DVIEWPORT9& vp = state_.viewport;
    RECT bound{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    if (state_.renderStates[D3DRS_SCISSORTESTENABLE]) {
        bound.left = std::max(bound.left, state_.scissor.left);
        bound.top = std::max(bound.top, state_.scissor.top);
        bound.right = std::min(bound.right, state_.scissor.right);
        bound.bottom = std::min(bound.bottom, state_.scissor.bottom);
    }
    bound.right = std::min<LONG>(bound.right, color.width);
    bound.bottom = std::min<LONG>(bound.bottom, color.height);
    if (depthStencil_) {
        bound.right = std::min<LONG>(bound.right, depth.width);
        bound.bottom = std::min<LONG>(bound.bottom, depth.height);
    }
    RECT rects[16];
    std::vector<RECT> many;
    RECT* out = rects;
    int n = 0;
    if (Count > 16) {
        many.resize(Count);
        out = many.data();
    }
    auto add = [&](RECT r) {
        r.left = std::max(r.left, bound.left);
        r.top = std::max(r.top, bound.top);
        r.right = std::min(r.right, bound.right);
        r.bottom = std::min(r.bottom, bound.bottom);
        if (r.left < r.right && r.top < r.bottom)
            out[n++] = r;
    };
    if (Count == 0)
        add(bound);
    for (DWORD i = 0; i < Count; ++i)
        add(RECT{pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2});
    if (!depthStencil_)
        Flags &= ~DWORD(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    pipeline_->Clear(color, depth, out, n, Flags, Color, Z, Stencil);
    if (Flags & D3DCLEAR_TARGET)
        ++renderTarget_->data.version;
    Tally(Counted::Clear, 1);
    return S_OK;
}

// ---- State ----------------------------------------------------------------------------------------

// Set calls made between BeginStateBlock and EndStateBlock go to the block being recorded.
#define TARGET_STATE (recording_ ? recording_->values : state_)

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    int slot = TransformSlot(State);
    if (slot < 0 || !pMatrix)
        return D3DERR_INVALIDCALL;
    TARGET_STATE.transforms[slot] = *pMatrix;
    if (recording_)
        recording_->mask.transforms.set(slot);
    return S_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    int slot = TransformSlot(State);
    if (slot < 0 || !pMatrix)
        return D3DERR_INVALIDCALL;
    *pMatrix = state_.transforms[slot];
    return S_OK;
}

// The product is pMatrix x State: the new matrix applies before the current one, as a child's
// transformation does in a hierarchy.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    int slot = TransformSlot(State);
    if (slot < 0 || !pMatrix)
        return D3DERR_INVALIDCALL;
    const D3DMATRIX& a = *pMatrix;
    const D3DMATRIX b = TARGET_STATE.transforms[slot];
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return SetTransform(State, &r);
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp)
{
    if (!vp || vp->Width == 0 || vp->Height == 0 || vp->X + vp->Width > renderTarget_->data.width ||
        vp->Y + vp->Height > renderTarget_->data.height || !(vp->MinZ >= 0.0f && vp->MinZ <= 1.0f) ||
        !(vp->MaxZ >= 0.0f && vp->MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    TARGET_STATE.viewport = *vp;
    if (recording_)
        recording_->mask.viewport = true;
    return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* pViewport)
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = state_.viewport;
    return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    if (!pMaterial)
        return D3DERR_INVALIDCALL;
    TARGET_STATE.material = *pMaterial;
    if (recording_)
        recording_->mask.material = true;
    return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* pMaterial)
{
    if (!pMaterial)
        return D3DERR_INVALIDCALL;
    *pMaterial = state_.material;
    return S_OK;
}

HRESULT Device::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    if (!pLight || Index >= kMaxLights || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (pLight->Type != D3DLIGHT_DIRECTIONAL && pLight->Range < 0.0f)
        return D3DERR_INVALIDCALL;
    if (pLight->Type == D3DLIGHT_SPOT && (pLight->Theta < 0.0f || pLight->Phi < pLight->Theta || pLight->Phi > 3.1416f))
        return D3DERR_INVALIDCALL;
    DeviceState& s = TARGET_STATE;
    if (s.lights.size() <= Index)
        s.lights.resize(Index + 1, LightSlot{D3DLIGHT9{}, false, false});
    s.lights[Index].light = *pLight;
    s.lights[Index].defined = true;
    if (recording_) {
        if (recording_->mask.lights.size() <= Index)
            recording_->mask.lights.resize(Index + 1, false);
        recording_->mask.lights[Index] = true;
    }
    return S_OK;
}

HRESULT Device::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    if (!pLight || Index >= state_.lights.size() || !state_.lights[Index].defined)
        return D3DERR_INVALIDCALL;
    *pLight = state_.lights[Index].light;
    return S_OK;
}

HRESULT Device::LightEnable(DWORD Index, BOOL Enable)
{
    if (Index >= kMaxLights)
        return D3DERR_INVALIDCALL;
    DeviceState& s = TARGET_STATE;
    if (s.lights.size() <= Index)
        s.lights.resize(Index + 1, LightSlot{D3DLIGHT9{}, false, false});
    LightSlot& l = s.lights[Index];
    if (!l.defined && !recording_) {
        // Enabling a light that was never set gives it the default light: white, directional, along +z.
        l.light = D3DLIGHT9{};
        l.light.Type = D3DLIGHT_DIRECTIONAL;
        l.light.Diffuse = {1, 1, 1, 0};
        l.light.Direction = {0, 0, 1};
        l.defined = true;
    }
    l.enabled = Enable != FALSE;
    if (recording_) {
        if (recording_->mask.lightEnables.size() <= Index)
            recording_->mask.lightEnables.resize(Index + 1, false);
        recording_->mask.lightEnables[Index] = true;
    }
    return S_OK;
}

HRESULT Device::GetLightEnable(DWORD Index, BOOL* pEnable)
{
    if (!pEnable || Index >= state_.lights.size() || !state_.lights[Index].defined)
        return D3DERR_INVALIDCALL;
    *pEnable = state_.lights[Index].enabled ? TRUE : FALSE;
    return S_OK;
}

HRESULT Device::SetClipPlane(DWORD, const float*) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetClipPlane(DWORD, float*) { return D3DERR_INVALIDCALL; }

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    if (!IsRenderState(State))
        return D3DERR_INVALIDCALL;
    TARGET_STATE.renderStates[State] = Value;
    if (recording_)
        recording_->mask.renderStates.set(State);
    return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if (!pValue || !IsRenderState(State))
        return D3DERR_INVALIDCALL;
    *pValue = state_.renderStates[State];
    return S_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB)
{
    if (!ppSB)
        return D3DERR_INVALIDCALL;
    *ppSB = nullptr;
    if (recording_ || Type < D3DSBT_ALL || Type > D3DSBT_VERTEXSTATE)
        return D3DERR_INVALIDCALL;
    IDirect3DStateBlock9* made = nullptr;
    HRESULT hr = MakeChild<StateBlockImpl>(&made, this);
    if (FAILED(hr))
        return hr;
    StateBlockImpl* block = static_cast<StateBlockImpl*>(made);
    if (Type == D3DSBT_ALL)
        MaskAll(block->mask);
    else if (Type == D3DSBT_PIXELSTATE)
        MaskPixelStates(block->mask);
    else
        MaskVertexStates(block->mask);
    if (Type != D3DSBT_PIXELSTATE) {
        block->mask.lights.assign(state_.lights.size(), false);
        block->mask.lightEnables.assign(state_.lights.size(), false);
        for (size_t i = 0; i < state_.lights.size(); ++i)
            block->mask.lights[i] = block->mask.lightEnables[i] = state_.lights[i].defined;
    }
    block->Capture();
    *ppSB = block;
    return S_OK;
}

HRESULT Device::BeginStateBlock()
{
    if (recording_)
        return D3DERR_INVALIDCALL;
    IDirect3DStateBlock9* made = nullptr;
    HRESULT hr = MakeChild<StateBlockImpl>(&made, this);
    if (FAILED(hr))
        return hr;
    recording_ = static_cast<StateBlockImpl*>(made);
    return S_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** ppSB)
{
    if (!ppSB || !recording_)
        return D3DERR_INVALIDCALL;
    *ppSB = recording_;
    recording_ = nullptr;
    return S_OK;
}

HRESULT Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    if (!ppTexture || Stage >= kSamplers)
        return D3DERR_INVALIDCALL;
    BaseTextureImpl* t = state_.textures[Stage];
    *ppTexture = t ? t->AsBase() : nullptr;
    if (t)
        t->AddRefExternal();
    return S_OK;
}

HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    if (Stage >= D3DVERTEXTEXTURESAMPLER0 && Stage <= D3DVERTEXTEXTURESAMPLER0 + 3)
        return pTexture ? D3DERR_INVALIDCALL : S_OK;
    if (Stage >= kSamplers)
        return D3DERR_INVALIDCALL;
    BaseTextureImpl* t = ToImpl(pTexture);
    if (pTexture && !t)
        return D3DERR_INVALIDCALL;
    if (t && t->pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    BindTexture(TARGET_STATE, Stage, t);
    if (recording_)
        recording_->mask.textures.set(Stage);
    return S_OK;
}

HRESULT Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (!pValue || Stage >= kStages || !IsStageState(Type))
        return D3DERR_INVALIDCALL;
    *pValue = state_.stageStates[Stage][Type];
    return S_OK;
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    if (Stage >= kStages || !IsStageState(Type))
        return D3DERR_INVALIDCALL;
    TARGET_STATE.stageStates[Stage][Type] = Value;
    if (recording_)
        recording_->mask.stageStates[Stage].set(Type);
    return S_OK;
}

HRESULT Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    if (!pValue || Sampler >= kSamplers || !IsSamplerState(Type))
        return D3DERR_INVALIDCALL;
    *pValue = state_.samplerStates[Sampler][Type];
    return S_OK;
}

HRESULT Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    if (Sampler >= D3DVERTEXTEXTURESAMPLER0 && Sampler <= D3DVERTEXTEXTURESAMPLER0 + 3 && IsSamplerState(Type))
        return S_OK;
    if (Sampler >= kSamplers || !IsSamplerState(Type))
        return D3DERR_INVALIDCALL;
    TARGET_STATE.samplerStates[Sampler][Type] = Value;
    if (recording_)
        recording_->mask.samplerStates[Sampler].set(Type);
    return S_OK;
}

HRESULT Device::ValidateDevice(DWORD* pNumPasses)
{
    if (!pNumPasses)
        return D3DERR_INVALIDCALL;
    *pNumPasses = 1;
    return S_OK;
}

HRESULT Device::SetScissorRect(const RECT* pRect)
{
    if (!pRect || pRect->left > pRect->right || pRect->top > pRect->bottom)
        return D3DERR_INVALIDCALL;
    TARGET_STATE.scissor = *pRect;
    if (recording_)
        recording_->mask.scissor = true;
    return S_OK;
}

HRESULT Device::GetScissorRect(RECT* pRect)
{
    if (!pRect)
        return D3DERR_INVALIDCALL;
    *pRect = state_.scissor;
    return S_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements, IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl)
        return D3DERR_INVALIDCALL;
    *ppDecl = nullptr;
    if (!pVertexElements)
        return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> elements;
    raster::VertexLayout layout;
    if (!ParseDeclaration(pVertexElements, elements, layout))
        return D3DERR_INVALIDCALL;
    return MakeChild<VertexDeclarationImpl>(ppDecl, this, std::move(elements), layout);
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    DeviceState& s = TARGET_STATE;
    BindDeclaration(s, static_cast<VertexDeclarationImpl*>(pDecl));
    s.fvf = 0;
    if (recording_)
        recording_->mask.declaration = recording_->mask.fvf = true;
    return S_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl)
        return D3DERR_INVALIDCALL;
    *ppDecl = state_.declaration;
    if (state_.declaration)
        state_.declaration->AddRef();
    return S_OK;
}

HRESULT Device::SetFVF(DWORD FVF)
{
    raster::VertexLayout layout;
    if (FVF && !LayoutFromFvf(FVF, layout, nullptr))
        return D3DERR_INVALIDCALL;
    DeviceState& s = TARGET_STATE;
    s.fvf = FVF;
    BindDeclaration(s, nullptr);
    if (recording_)
        recording_->mask.declaration = recording_->mask.fvf = true;
    return S_OK;
}

HRESULT Device::GetFVF(DWORD* pFVF)
{
    if (!pFVF)
        return D3DERR_INVALIDCALL;
    *pFVF = state_.fvf;
    return S_OK;
}

namespace {

// Validates and decodes a token stream into a shader object of the device.
template <class Impl, class Program, class Interface>
HRESULT CreateShader(Device* device, const D3DCAPS9& caps, const DWORD* function, Interface** out,
                     std::unique_ptr<Program> (*create)(const uint32_t*, size_t, const sm1::Sm1Limits&, std::string*),
                     const char* what)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!function)
        return D3DERR_INVALIDCALL;
    sm1::Sm1Limits limits;
    limits.vertexShaderVersion = caps.VertexShaderVersion;
    limits.pixelShaderVersion = caps.PixelShaderVersion;
    limits.maxVertexShaderConst = int(caps.MaxVertexShaderConst);
    limits.pixelShader1xMaxValue = caps.PixelShader1xMaxValue;
    // The stream carries no length: the scan for the end token stops at the end of the D3DX buffer
    // that holds it, else after the largest stream a shader of this model can have.
    std::string why;
    std::unique_ptr<Program> program =
        create(reinterpret_cast<const uint32_t*>(function), sm1::TokensInBlock(function, 1u << 20), limits, &why);
    if (!program) {
        OutputDebugStringA((std::string("Direct3D9: ") + what + " refused the shader:\n" + why).c_str());
        return D3DERR_INVALIDCALL;
    }
    Interface* made = nullptr;
    HRESULT hr = MakeChild<Impl>(&made, device);
    if (FAILED(hr))
        return hr;
    Impl* shader = static_cast<Impl*>(made);
    shader->tokens.assign(program->tokens.begin(), program->tokens.end());
    shader->program = std::move(program);
    *out = shader;
    return S_OK;
}

} // namespace

HRESULT Device::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader)
{
    return CreateShader<VertexShaderImpl>(this, caps_, pFunction, ppShader, sm1::CreateVertexProgram,
                                          "CreateVertexShader");
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    BindVertexShader(TARGET_STATE, static_cast<VertexShaderImpl*>(pShader));
    if (recording_)
        recording_->mask.vertexShader = true;
    return S_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    if (!ppShader)
        return D3DERR_INVALIDCALL;
    *ppShader = state_.vertexShader;
    if (state_.vertexShader)
        state_.vertexShader->AddRef();
    return S_OK;
}

HRESULT Device::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    if (!pConstantData || StartRegister > caps_.MaxVertexShaderConst ||
        Vector4fCount > caps_.MaxVertexShaderConst - StartRegister)
        return D3DERR_INVALIDCALL;
    std::memcpy(TARGET_STATE.vsConstants[StartRegister], pConstantData, size_t(Vector4fCount) * 16);
    if (recording_)
        for (UINT i = 0; i < Vector4fCount; ++i)
            recording_->mask.vsConstants.set(StartRegister + i);
    return S_OK;
}

HRESULT Device::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    if (!pConstantData || StartRegister > caps_.MaxVertexShaderConst ||
        Vector4fCount > caps_.MaxVertexShaderConst - StartRegister)
        return D3DERR_INVALIDCALL;
    std::memcpy(pConstantData, state_.vsConstants[StartRegister], size_t(Vector4fCount) * 16);
    return S_OK;
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride)
{
    if (StreamNumber >= caps_.MaxStreams || StreamNumber >= kStreams || Stride > caps_.MaxStreamStride)
        return D3DERR_INVALIDCALL;
    VertexBufferImpl* vb = static_cast<VertexBufferImpl*>(pStreamData);
    if (vb && OffsetInBytes > vb->bytes.size())
        return D3DERR_INVALIDCALL;
    BindStream(TARGET_STATE, StreamNumber, vb, OffsetInBytes, Stride);
    if (recording_)
        recording_->mask.streams.set(StreamNumber);
    return S_OK;
}

HRESULT Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                UINT* pStride)
{
    if (StreamNumber >= kStreams || !ppStreamData || !pOffsetInBytes || !pStride)
        return D3DERR_INVALIDCALL;
    const StreamBinding& b = state_.streams[StreamNumber];
    *ppStreamData = b.buffer;
    if (b.buffer)
        b.buffer->AddRef();
    *pOffsetInBytes = b.offset;
    *pStride = b.stride;
    return S_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    BindIndices(TARGET_STATE, static_cast<IndexBufferImpl*>(pIndexData));
    if (recording_)
        recording_->mask.indices = true;
    return S_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    if (!ppIndexData)
        return D3DERR_INVALIDCALL;
    *ppIndexData = state_.indices;
    if (state_.indices)
        state_.indices->AddRef();
    return S_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader)
{
    return CreateShader<PixelShaderImpl>(this, caps_, pFunction, ppShader, sm1::CreatePixelProgram,
                                         "CreatePixelShader");
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    BindPixelShader(TARGET_STATE, static_cast<PixelShaderImpl*>(pShader));
    if (recording_)
        recording_->mask.pixelShader = true;
    return S_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    if (!ppShader)
        return D3DERR_INVALIDCALL;
    *ppShader = state_.pixelShader;
    if (state_.pixelShader)
        state_.pixelShader->AddRef();
    return S_OK;
}

HRESULT Device::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    if (!pConstantData || StartRegister > kPixelConstants || Vector4fCount > kPixelConstants - StartRegister)
        return D3DERR_INVALIDCALL;
    std::memcpy(TARGET_STATE.psConstants[StartRegister], pConstantData, size_t(Vector4fCount) * 16);
    if (recording_)
        for (UINT i = 0; i < Vector4fCount; ++i)
            recording_->mask.psConstants.set(StartRegister + i);
    return S_OK;
}

HRESULT Device::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    if (!pConstantData || StartRegister > kPixelConstants || Vector4fCount > kPixelConstants - StartRegister)
        return D3DERR_INVALIDCALL;
    std::memcpy(pConstantData, state_.psConstants[StartRegister], size_t(Vector4fCount) * 16);
    return S_OK;
}

#undef TARGET_STATE

} // namespace d3d9
