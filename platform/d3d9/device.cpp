/*
 * Implements the Direct3D 9 device on a software rasterizer: it checks the arguments of calls,
 * keeps the device state and hands clears to a pipeline that queues them. Calls that touch pixels
 * or replace the targets run FinishRendering first, because queued work points into the surfaces.
 * Set calls write to state_ or, between BeginStateBlock and EndStateBlock, to the block being
 * recorded, along with a mask bit. CreateSwapChain serves creation and Reset alike: it validates
 * first, then replaces the back buffer, depth buffer and window mode. Lost keeps the two flags
 * that tell a lost device from one waiting for a reset.
 */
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
#include "d3d9/refusal.h"
#include "d3d9/resources.h"
#include "d3d9/shaders.h"

namespace d3d9 {

// ---- Full-screen devices and the adapter mode ----------------------------------------------------

namespace {

// Guards g_overrides, which is shared by the devices of the process.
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
    // A device has at most one entry: its old one goes first, whichever adapter it named, and a
    // null mode leaves the device without one. The destructor and the windowed branch of
    // CreateSwapChain use the null form.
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
    // The first match wins, so with two full-screen devices of one Direct3D object on the same
    // adapter, the entry added earlier decides. Null means that no such device covers the adapter.
    for (const OverrideEntry& e : g_overrides)
        if (e.d3d == d3d && e.adapter == adapter)
            return &e.value;
    return nullptr;
}

HRESULT CreateSoftwareDevice(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                             const D3DCAPS9& caps, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out)
{
    Device* device = nullptr;
    // The constructor allocates the pipeline, so a lack of memory can show up here. COM callers
    // get a result code instead of an exception.
    try {
        device = new Device(d3d, adapter, type, focusWindow, behavior, caps);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = device->Init(params);
    if (FAILED(hr)) {
        // Letting the device go through Release brings the destructor into play, which gives back
        // the Direct3D reference and removes the override. out is written on success alone.
        device->Release();
        return hr;
    }
    *out = device;
    return S_OK;
}

// ---- Bindings -------------------------------------------------------------------------------------

namespace {

// The Bind functions below change a state slot through this. A slot that keeps its object leaves
// the counts alone. Otherwise the new object is bound before the old one is unbound, and the slot
// holds the new pointer by then, so it does not name an object that the unbinding may have ended.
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
    // Rebind returns early for an unchanged buffer, so offset and stride are stored apart from it.
    // They are also stored when the buffer is null.
    Rebind(s.streams[stream].buffer, vb);
    s.streams[stream].offset = offset;
    s.streams[stream].stride = stride;
}
void Device::BindIndices(DeviceState& s, IndexBufferImpl* ib) { Rebind(s.indices, ib); }
void Device::BindDeclaration(DeviceState& s, VertexDeclarationImpl* d) { Rebind(s.declaration, d); }
void Device::BindVertexShader(DeviceState& s, VertexShaderImpl* v) { Rebind(s.vertexShader, v); }
void Device::BindPixelShader(DeviceState& s, PixelShaderImpl* p) { Rebind(s.pixelShader, p); }

// Gives back the internal references that s holds, with null as the new value of each slot. The
// render target and the depth surface are not part of DeviceState and are let go elsewhere.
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
    // Keeps the Direct3D object alive until the destructor releases it; the swap chain's adapter
    // lookup and format checks go through it.
    d3d_->AddRef();
    // There is no back buffer yet. Init sets the defaults again with the real size.
    SetDefaultStates(state_, 0, 0, false);
    // A device of a type other than HAL gets one thread, whatever the hooks or the processor count
    // say.
    pipeline_ = std::make_unique<raster::Pipeline>(type == D3DDEVTYPE_HAL ? HalThreads() : 1);
}

Device::~Device()
{
    // Nothing can read what is still queued; the objects it points to go away now.
    pipeline_->Discard();
    // The order matters: the state lets go of its objects, then the two targets are unbound, and
    // after that the owning pointers free the back buffer and the automatic depth buffer.
    // renderTarget_ and depthStencil_ may point to those two, so freeing first would leave the
    // calls on dead surfaces.
    UnbindAll(state_);
    if (renderTarget_)
        renderTarget_->Unbind();
    if (depthStencil_)
        depthStencil_->Unbind();
    // deviceWindow_ is set when a swap chain is built, so the test on it leaves out a device whose
    // creation failed before that.
    if (!params_.Windowed && deviceWindow_)
        SetFullscreen(deviceWindow_, false, 0, 0, 0);
    SetOverride(d3d_, adapter_, this, nullptr);
    backBuffer_.reset();
    autoDepth_.reset();
    d3d_->Release();
    // Told after the surfaces and the Direct3D reference are gone, so the pointer serves the hook
    // as an identity.
    if (const auto& destroyed = TheHooks().destroyed)
        destroyed(this);
}

// Carries out what the pipeline has queued. A queued clear holds raw pointers to the pixels of its
// targets, so a call that reads or writes pixels, sets another target or reallocates the back
// buffer has to run this first. With nothing pending it returns at once and reports nothing.
void Device::FinishRendering()
{
    if (!pipeline_->Pending())
        return;
    pipeline_->Flush();
    // TakePixelsShaded is read after the flush, so the number includes the work just done.
    Tally(Counted::PixelsShaded, pipeline_->TakePixelsShaded());
}

// Does nothing unless a counting hook is installed.
void Device::Tally(Counted what, uint64_t n)
{
    if (const auto& count = TheHooks().count)
        count(this, what, n);
}

// Follows the COM rule: on success the caller owns a reference, and for an unknown interface *ppv
// is null.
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
    // The count is kept in a local because the members are gone after the delete.
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

// Shared by CreateDevice and Reset; call is the name that goes into the refusal text. It works on
// a copy of the parameters and refuses before it touches a member, so a refused call leaves the
// present swap chain as it was. Running out of memory in the build part is different: the old
// targets have been let go by then, and TryCreateSwapChain turns the exception into a result.
HRESULT Device::CreateSwapChain(const char* call, const D3DPRESENT_PARAMETERS& in)
{
    D3DPRESENT_PARAMETERS pp = in;
    // The focus window given at creation stands in when the parameters name no window. In windowed
    // mode both may be null.
    HWND window = pp.hDeviceWindow ? pp.hDeviceWindow : focusWindow_;
    if (pp.BackBufferCount > 3)
        return Refuse(call, "BackBufferCount %u (at most 3)", pp.BackBufferCount);
    // DISCARD, FLIP and COPY are 1 to 3, so a parameter structure left at zero is refused here.
    if (pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY)
        return Refuse(call, "SwapEffect %d", int(pp.SwapEffect));
    if (pp.MultiSampleType != D3DMULTISAMPLE_NONE)
        return Refuse(call, "MultiSampleType %d: the device renders one sample per pixel", int(pp.MultiSampleType));
    UINT interval = pp.PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
        interval != D3DPRESENT_INTERVAL_IMMEDIATE)
        return Refuse(call, "PresentationInterval 0x%X (default, one or immediate)", interval);
    const AdapterDescription* adapter = d3d_->Adapter(adapter_);
    if (pp.Windowed) {
        // A zero size is filled in from the client area, each side by itself: 800 x 0 in a window
        // with a client height of 500 becomes 800 x 500. The max turns an empty client area into 1
        // pixel, and 640 x 480 stands in when the size cannot be read.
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
            return Refuse(call, "FullScreen_RefreshRateInHz %u for a windowed device (must be 0)",
                          pp.FullScreen_RefreshRateInHz);
    } else {
        if (!window)
            return Refuse(call, "a full-screen device without a window (hDeviceWindow and the focus window are null)");
        // A full-screen device's display format comes from its back buffer's.
        if (pp.BackBufferFormat == D3DFMT_UNKNOWN)
            return Refuse(call, "a full-screen back buffer needs a format, not D3DFMT_UNKNOWN");
        if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0)
            return Refuse(call, "full-screen back buffer %u x %u", pp.BackBufferWidth, pp.BackBufferHeight);
        bool known = false;
        // A refresh rate of 0 accepts a mode of the right size at whatever rate. Another value has
        // to match exactly, so 59 does not find a mode listed with 60.
        for (const D3DDISPLAYMODE& m : adapter->modes)
            if (m.Width == pp.BackBufferWidth && m.Height == pp.BackBufferHeight &&
                (pp.FullScreen_RefreshRateInHz == 0 || pp.FullScreen_RefreshRateInHz == m.RefreshRate))
                known = true;
        if (!known)
            return Refuse(call, "%u x %u at %u Hz is not a display mode of the adapter", pp.BackBufferWidth,
                          pp.BackBufferHeight, pp.FullScreen_RefreshRateInHz);
    }
    // CheckDeviceType is asked about a display format, and those have no alpha: a full-screen
    // A8R8G8B8 back buffer is checked against X8R8G8B8, and A1R5G5B5 against X1R5G5B5. A windowed
    // device shares the desktop, so the desktop's format counts for it.
    D3DFORMAT display = pp.Windowed ? adapter->desktopMode.Format
                                    : (pp.BackBufferFormat == D3DFMT_A8R8G8B8   ? D3DFMT_X8R8G8B8
                                       : pp.BackBufferFormat == D3DFMT_A1R5G5B5 ? D3DFMT_X1R5G5B5
                                                                                : pp.BackBufferFormat);
    if (FAILED(d3d_->CheckDeviceType(adapter_, type_, display, pp.BackBufferFormat, pp.Windowed)))
        return Refuse(call, "back-buffer format %d on display format %d", int(pp.BackBufferFormat), int(display));
    if (pp.BackBufferWidth > 16384 || pp.BackBufferHeight > 16384)
        return Refuse(call, "back buffer %u x %u (at most 16384 x 16384)", pp.BackBufferWidth, pp.BackBufferHeight);
    if (pp.EnableAutoDepthStencil &&
        FAILED(d3d_->CheckDepthStencilMatch(adapter_, type_, display, pp.BackBufferFormat, pp.AutoDepthStencilFormat)))
        return Refuse(call, "AutoDepthStencilFormat %d with back-buffer format %d", int(pp.AutoDepthStencilFormat),
                      int(pp.BackBufferFormat));
    // Zero asks for the default of one. Stored in params_, the 1 is what GetBackBuffer checks its
    // index against and what Init hands back to the application.
    if (pp.BackBufferCount == 0)
        pp.BackBufferCount = 1;

    // Everything is valid: build the swap chain.
    if (renderTarget_) {
        // The surface set at this moment may be the device's own or one of the application's.
        // Either way it is unbound and forgotten before storage is replaced.
        renderTarget_->Unbind();
        renderTarget_ = nullptr;
    }
    if (depthStencil_) {
        depthStencil_->Unbind();
        depthStencil_ = nullptr;
    }
    bool lockable = (pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    // On a reset the surface object stays and its storage alone is allocated again, so the object
    // behind backBuffer_ keeps its identity over resets.
    if (!backBuffer_)
        backBuffer_.reset(new SurfaceImpl(this, pp.BackBufferFormat, pp.BackBufferWidth, pp.BackBufferHeight,
                                          D3DUSAGE_RENDERTARGET, lockable, true));
    else
        backBuffer_->data.Allocate(pp.BackBufferFormat, pp.BackBufferWidth, pp.BackBufferHeight);
    // Needed for a reused surface, which still has the flags of the last swap chain: the
    // permission to lock follows the new parameters, and an open lock is forgotten.
    backBuffer_->lockable = lockable;
    backBuffer_->locked = false;
    // The automatic depth buffer has the size of the back buffer and is reused in the same way.
    // Without one, the old buffer goes and depthStencil_ becomes null below, which Clear tests
    // before it touches depth.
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

    // Read before params_ is overwritten. A built swap chain is at least 1 pixel wide, so a width
    // of 0 marks a device that has had none, and its initial parameters do not count as
    // full-screen.
    bool wasFullscreen = params_.BackBufferWidth != 0 && !params_.Windowed;
    params_ = pp;
    deviceWindow_ = window;
    if (!pp.Windowed) {
        // From here on FullscreenModeOf reports the back buffer's size and the alpha-free display
        // format for this adapter.
        D3DDISPLAYMODE mode{pp.BackBufferWidth, pp.BackBufferHeight, pp.FullScreen_RefreshRateInHz, display};
        SetOverride(d3d_, adapter_, this, &mode);
        SetFullscreen(window, true, pp.BackBufferWidth, pp.BackBufferHeight, pp.FullScreen_RefreshRateInHz);
    } else {
        SetOverride(d3d_, adapter_, this, nullptr);
        // The window is taken out of full-screen mode just when the last swap chain had put it
        // there; a device that was windowed before leaves it alone.
        if (wasFullscreen) {
            SetFullscreen(window, false, 0, 0, 0);
            ShowDeviceCursor(window, nullptr, 0, 0, 0, 0, false); // the device cursor is a full-screen overlay
        }
    }
    return S_OK;
}

HRESULT Device::TryCreateSwapChain(const char* call, const D3DPRESENT_PARAMETERS& pp)
{
    // An exception must not leave a COM call, and CreateDevice and Reset both build their swap
    // chain through here.
    try {
        return CreateSwapChain(call, pp);
    } catch (const std::bad_alloc&) {
        return D3DERR_OUTOFVIDEOMEMORY; // back buffers too large for the memory there is
    }
}

HRESULT Device::Init(D3DPRESENT_PARAMETERS* params)
{
    // The swap chain comes before the default states, since those take its size and whether it has
    // an automatic depth buffer.
    HRESULT hr = TryCreateSwapChain("CreateDevice", *params);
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

// Works out the state anew and moves it on. A running device becomes lost when the hook says so,
// or when its full-screen window is minimised or out of focus. A lost one turns to waiting for a
// reset once the window is back, and a successful Reset ends the wait. The result is true in both
// conditions, so a caller that must tell them apart looks at lost_ afterwards.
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
        // True in either case: the device is still lost, or it has just turned to waiting for a
        // reset.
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
    // Lost has just brought both flags up to date. lost_ decides first, so D3DERR_DEVICENOTRESET
    // appears once the loss itself is over and a reset can be tried.
    return lost_ ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
}

// A fixed 512 MB (536870912 bytes); it does not shrink as resources are created.
UINT Device::GetAvailableTextureMem() { return 512u << 20; }
HRESULT Device::EvictManagedResources() { return S_OK; }

HRESULT Device::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (!ppD3D9)
        return Refuse("GetDirect3D", "ppD3D9 is null");
    // The caller gets a reference of its own and has to release it.
    d3d_->AddRef();
    *ppD3D9 = d3d_;
    return S_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (!pCaps)
        return Refuse("GetDeviceCaps", "pCaps is null");
    *pCaps = caps_;
    return S_OK;
}

HRESULT Device::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (iSwapChain != 0)
        return Refuse("GetDisplayMode", "swap chain %u (the device has one)", iSwapChain);
    if (!pMode)
        return Refuse("GetDisplayMode", "pMode is null");
    // Left to the Direct3D object, which answers for the adapter this device was created on.
    return d3d_->GetAdapterDisplayMode(adapter_, pMode);
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p)
{
    if (!p)
        return Refuse("GetCreationParameters", "pParameters is null");
    *p = {adapter_, type_, focusWindow_, behavior_};
    return S_OK;
}

// ---- Cursor ---------------------------------------------------------------------------------------

HRESULT Device::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    // Queued rendering could still write to the bitmap, so it is carried out before the pixels are
    // copied.
    FinishRendering();
    if (!pCursorBitmap)
        return Refuse("SetCursorProperties", "pCursorBitmap is null");
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pCursorBitmap);
    if (s->data.format != D3DFMT_A8R8G8B8)
        return Refuse("SetCursorProperties", "the bitmap's format is %d, not D3DFMT_A8R8G8B8", int(s->data.format));
    if (s->data.width > 256 || s->data.height > 256)
        return Refuse("SetCursorProperties", "the bitmap is %u x %u (at most 256 x 256)", s->data.width,
                      s->data.height);
    // Hot spots count from 0: in a 32 x 32 bitmap, 31 is the last column and 32 is refused.
    if (XHotSpot >= s->data.width || YHotSpot >= s->data.height)
        return Refuse("SetCursorProperties", "hot spot (%u, %u) outside the %u x %u bitmap", XHotSpot, YHotSpot,
                      s->data.width, s->data.height);
    cursor_.hotX = XHotSpot;
    cursor_.hotY = YHotSpot;
    cursor_.width = s->data.width;
    cursor_.height = s->data.height;
    cursor_.argb.resize(size_t(cursor_.width) * cursor_.height);
    // The cursor's image is packed, while the surface's rows are found through Row and its pitch,
    // so each row is copied by itself. The pixels are a copy: changing the bitmap later does not
    // change the cursor.
    for (UINT y = 0; y < cursor_.height; ++y)
        std::memcpy(&cursor_.argb[size_t(y) * cursor_.width], s->data.Row(y), cursor_.width * 4);
    // In a window the image is just kept in cursor_. On a full-screen device it goes to the
    // overlay together with the visibility that ShowCursor last set.
    if (!params_.Windowed)
        ShowDeviceCursor(deviceWindow_, cursor_.argb.data(), int(cursor_.width), int(cursor_.height), int(XHotSpot),
                         int(YHotSpot), cursor_.visible);
    return S_OK;
}

// Records the position and nothing else; the flags are not read, and no overlay is moved from
// here.
void Device::SetCursorPosition(int X, int Y, DWORD)
{
    cursor_.x = X;
    cursor_.y = Y;
}

BOOL Device::ShowCursor(BOOL bShow)
{
    // The previous visibility is the return value, so it is read before the change.
    BOOL was = cursor_.visible;
    cursor_.visible = bShow != FALSE;
    // Before SetCursorProperties has run there is no image to show. The flag then waits in
    // cursor_.visible, and SetCursorProperties passes it on with the image.
    if (!params_.Windowed && !cursor_.argb.empty())
        ShowDeviceCursor(deviceWindow_, nullptr, 0, 0, 0, 0, cursor_.visible);
    return was;
}

// ---- Reset and present ----------------------------------------------------------------------------

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp)
{
    if (!pp)
        return Refuse("Reset", "pPresentationParameters is null");
    // Queued work points into the back buffer, whose storage is about to be replaced.
    FinishRendering();
    // The hook runs before the device's own checks, so a failure it gives wins over the reasons
    // below.
    if (const auto& reset = TheHooks().reset) {
        const HRESULT injected = reset(this);
        if (FAILED(injected)) {
            needsReset_ = true; // a failed reset leaves the device waiting for another
            return injected;
        }
    }
    // While the full-screen window is still minimised or out of focus the reset is turned down,
    // and lost_ stays set so that the application tries again later.
    if (lost_ && !params_.Windowed && (WindowMinimized(deviceWindow_) || !WindowFocused(deviceWindow_)))
        return D3DERR_DEVICELOST;
    if (const auto& lost = TheHooks().lost; lost && lost(this))
        return D3DERR_DEVICELOST;
    // Default-pool resources and state blocks must be released first.
    if (defaultPoolLive_ > 0)
        return Refuse("Reset", "%d default-pool resources or state blocks are still alive", defaultPoolLive_);
    // TARGET_STATE would go on naming the block after the reset, so the recording has to be ended
    // first.
    if (recording_)
        return Refuse("Reset", "a state block is being recorded");
    HRESULT hr = TryCreateSwapChain("Reset", *pp);
    if (FAILED(hr)) {
        // After a refusal the old swap chain is still there, but the device counts as waiting
        // until a reset succeeds.
        needsReset_ = true;
        return hr;
    }
    pp->BackBufferWidth = params_.BackBufferWidth;
    pp->BackBufferHeight = params_.BackBufferHeight;
    pp->BackBufferFormat = params_.BackBufferFormat;
    // The bindings are let go one by one, which gives their internal references back; the defaults
    // for the new size follow. cursor_ is not touched here, unlike in Init, so the cursor image
    // outlives a reset.
    UnbindAll(state_);
    SetDefaultStates(state_, params_.BackBufferWidth, params_.BackBufferHeight, params_.EnableAutoDepthStencil);
    inScene_ = false;
    lost_ = false;
    needsReset_ = false;
    Tally(Counted::Reset, 1);
    return S_OK;
}

// Shows the whole back buffer; the two rectangles and the dirty region are not read. A lost device
// and one waiting for a reset both get D3DERR_DEVICELOST, and TestCooperativeLevel tells them
// apart.
HRESULT Device::Present(const RECT*, const RECT*, HWND hDestWindowOverride, const void*)
{
    FinishRendering();
    if (Lost())
        return D3DERR_DEVICELOST;
    HWND window = hDestWindowOverride ? hDestWindowOverride : deviceWindow_;
    SurfaceData& bb = backBuffer_->data;
    const void* pixels = bb.bits.data();
    int pitch = bb.pitch;
    // PresentFrame is given 32-bit pixels. The two 32-bit formats pass without a copy and with the
    // surface's own pitch. Other formats are converted into presentBuffer_, which is kept between
    // frames and has packed rows: 640 x 480 takes 1228800 bytes at a pitch of 2560.
    if (bb.format != D3DFMT_X8R8G8B8 && bb.format != D3DFMT_A8R8G8B8) {
        try {
            presentBuffer_.resize(size_t(bb.width) * bb.height * 4);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        for (UINT y = 0; y < bb.height; ++y) {
            uint32_t* out = reinterpret_cast<uint32_t*>(presentBuffer_.data()) + size_t(y) * bb.width;
            for (UINT x = 0; x < bb.width; ++x)
                out[x] = TexelToArgb(bb.format, bb.Row(y) + size_t(x) * bb.bytesPerPixel);
        }
        pixels = presentBuffer_.data();
        pitch = int(bb.width * 4);
    }
    // D3DPRESENT_INTERVAL_DEFAULT counts as ONE here; IMMEDIATE alone turns the wait off.
    bool vsync = params_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    PresentFrame(window, pixels, int(bb.width), int(bb.height), pitch, vsync);
    Tally(Counted::Present, 1);
    return S_OK;
}

HRESULT Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** pp)
{
    if (!pp)
        return Refuse("GetBackBuffer", "ppBackBuffer is null");
    *pp = nullptr;
    if (iSwapChain != 0)
        return Refuse("GetBackBuffer", "swap chain %u (the device has one)", iSwapChain);
    // The device keeps one back-buffer surface whatever the count, so each valid index returns the
    // same one.
    if (iBackBuffer >= params_.BackBufferCount)
        return Refuse("GetBackBuffer", "back buffer %u (there are %u)", iBackBuffer, params_.BackBufferCount);
    if (Type != D3DBACKBUFFER_TYPE_MONO)
        return Refuse("GetBackBuffer", "Type %d (only D3DBACKBUFFER_TYPE_MONO)", int(Type));
    backBuffer_->AddRef();
    *pp = backBuffer_.get();
    return S_OK;
}

HRESULT Device::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* p)
{
    if (iSwapChain != 0)
        return Refuse("GetRasterStatus", "swap chain %u (the device has one)", iSwapChain);
    if (!p)
        return Refuse("GetRasterStatus", "pRasterStatus is null");
    // There is no scan-out to watch. Reporting a vertical blank at once lets an application that
    // waits for one go on.
    p->InVBlank = TRUE;
    p->ScanLine = 0;
    return S_OK;
}

// A ramp is accepted and dropped, and GetGammaRamp goes on giving the linear one.
void Device::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {}

void Device::GetGammaRamp(UINT, D3DGAMMARAMP* pRamp)
{
    if (!pRamp)
        return;
    // The linear ramp: i * 257 spreads 0 to 255 exactly over 0 to 65535, so 128 gives 32896 and
    // 255 gives 65535.
    for (int i = 0; i < 256; ++i)
        pRamp->red[i] = pRamp->green[i] = pRamp->blue[i] = WORD(i * 257);
}

// ---- Resource creation ----------------------------------------------------------------------------

namespace {

// DEFAULT, MANAGED, SYSTEMMEM and SCRATCH are 0 to 3, so a range test covers them.
bool ValidPool(D3DPOOL p) { return p >= D3DPOOL_DEFAULT && p <= D3DPOOL_SCRATCH; }

// 1 GB, a length that still fits a signed 32-bit number.
constexpr UINT kMaxBufferLength = 1u << 30;
const char* const kSharedHandle = "pSharedHandle is not null (the device shares no resources)";

// What the two buffer creations check alike: the output, the shared handle, the length and the
// pool. S_OK (the output then null) when they pass.
template <class Buffer>
HRESULT CheckNewBuffer(const char* call, const char* outName, Buffer** out, HANDLE* shared, UINT length, D3DPOOL pool)
{
    // The output is tested first and set to null before the other checks, so a refused call leaves
    // no stale pointer with the caller.
    if (!out)
        return Refuse(call, "%s is null", outName);
    *out = nullptr;
    if (shared)
        return Refuse(call, "%s", kSharedHandle);
    if (length == 0 || length > kMaxBufferLength)
        return Refuse(call, "Length %u (1 to %u bytes)", length, kMaxBufferLength);
    if (!ValidPool(pool) || pool == D3DPOOL_SCRATCH)
        return Refuse(call, "Pool %d (buffers are never scratch)", int(pool));
    return S_OK;
}

// What the three surface creations check alike: the output, the shared handle, the size and the
// sample count. S_OK (the output then null) when they pass.
HRESULT CheckNewSurface(const char* call, IDirect3DSurface9** out, HANDLE* shared, UINT width, UINT height,
                        D3DMULTISAMPLE_TYPE samples)
{
    if (!out)
        return Refuse(call, "ppSurface is null");
    *out = nullptr;
    // Sharing is an optional feature, and a non-null handle asks for it. Refusing tells the
    // application, where ignoring the handle would leave it unfilled.
    if (shared)
        return Refuse(call, "%s", kSharedHandle);
    if (width == 0 || height == 0)
        return Refuse(call, "%s 0", width == 0 ? "Width" : "Height");
    if (width > 16384 || height > 16384)
        return Refuse(call, "%u x %u (at most 16384 x 16384)", width, height);
    if (samples != D3DMULTISAMPLE_NONE)
        return Refuse(call, "MultiSample %d: the device renders one sample per pixel", int(samples));
    return S_OK;
}

} // namespace

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    const char* call = "CreateTexture";
    if (!ppTexture)
        return Refuse(call, "ppTexture is null");
    *ppTexture = nullptr;
    if (pSharedHandle)
        return Refuse(call, "%s", kSharedHandle);
    if (Width == 0 || Height == 0)
        return Refuse(call, "%s 0", Width == 0 ? "Width" : "Height");
    if (!ValidPool(Pool))
        return Refuse(call, "Pool %d", int(Pool));
    // The caps do not bind scratch textures, but the fixed ceiling below does. With the default
    // caps a 5000 x 5000 texture passes in D3DPOOL_SCRATCH and is refused in the other pools.
    if (Pool != D3DPOOL_SCRATCH && (Width > caps_.MaxTextureWidth || Height > caps_.MaxTextureHeight))
        return Refuse(call, "%u x %u is larger than the device's textures (%u x %u)", Width, Height,
                      caps_.MaxTextureWidth, caps_.MaxTextureHeight);
    if (Width > 16384 || Height > 16384)
        return Refuse(call, "%u x %u (at most 16384 x 16384)", Width, Height);
    if (Usage & D3DUSAGE_DEPTHSTENCIL)
        return Refuse(call, "D3DUSAGE_DEPTHSTENCIL: the device has no depth textures");
    // A render-target texture is checked against the shorter list of formats, the others against
    // the texture list. D3DFMT_A8, for example, can be sampled but not rendered to.
    if (Usage & D3DUSAGE_RENDERTARGET) {
        if (Pool != D3DPOOL_DEFAULT)
            return Refuse(call, "a render-target texture in pool %d (only D3DPOOL_DEFAULT)", int(Pool));
        if (!IsRenderTargetFormat(Format))
            return Refuse(call, "format %d cannot be a render target", int(Format));
    } else if (!IsTextureFormat(Format)) {
        return Refuse(call, "format %d is not a texture format", int(Format));
    }
    if ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED)
        return Refuse(call, "a dynamic texture in D3DPOOL_MANAGED");
    // D3DUSAGE_AUTOGENMIPMAP is accepted but taken out, so the texture does not carry the flag.
    return MakeChild<TextureImpl>(ppTexture, this, Width, Height, Levels, Usage & ~D3DUSAGE_AUTOGENMIPMAP, Format,
                                  Pool);
}

HRESULT Device::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    const char* call = "CreateCubeTexture";
    if (!ppCubeTexture)
        return Refuse(call, "ppCubeTexture is null");
    *ppCubeTexture = nullptr;
    if (pSharedHandle)
        return Refuse(call, "%s", kSharedHandle);
    // Cube faces are square, so the width limit covers both sides. Unlike in CreateTexture, the
    // scratch pool gets no exception.
    if (EdgeLength == 0 || EdgeLength > caps_.MaxTextureWidth)
        return Refuse(call, "EdgeLength %u (1 to %u)", EdgeLength, caps_.MaxTextureWidth);
    if (!ValidPool(Pool))
        return Refuse(call, "Pool %d", int(Pool));
    if (!IsTextureFormat(Format))
        return Refuse(call, "format %d is not a texture format", int(Format));
    if (Usage & (D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_RENDERTARGET))
        return Refuse(call, "Usage 0x%X: the device has no depth or render-target cube textures", Usage);
    return MakeChild<CubeTextureImpl>(ppCubeTexture, this, EdgeLength, Levels, Usage, Format, Pool);
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    const char* call = "CreateVertexBuffer";
    if (const HRESULT hr = CheckNewBuffer(call, "ppVertexBuffer", ppVertexBuffer, pSharedHandle, Length, Pool);
        FAILED(hr))
        return hr;
    // A non-zero FVF must describe a valid vertex, and one whole vertex must fit: a position and a
    // diffuse colour (12 + 4 bytes) need a Length of at least 16. FVF 0 says nothing about the
    // contents, so there is no vertex size to check.
    if (FVF) {
        raster::VertexLayout layout;
        UINT stride = 0;
        const char* fault = nullptr;
        if (!LayoutFromFvf(FVF, layout, &stride, &fault))
            return Refuse(call, "FVF 0x%X: %s", FVF, fault);
        if (Length < stride)
            return Refuse(call, "Length %u is less than one vertex of FVF 0x%X (%u bytes)", Length, FVF, stride);
    }
    return MakeChild<VertexBufferImpl>(ppVertexBuffer, this, Length, Usage, FVF, Pool);
}

HRESULT Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    const char* call = "CreateIndexBuffer";
    if (const HRESULT hr = CheckNewBuffer(call, "ppIndexBuffer", ppIndexBuffer, pSharedHandle, Length, Pool);
        FAILED(hr))
        return hr;
    if (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)
        return Refuse(call, "format %d (D3DFMT_INDEX16 or D3DFMT_INDEX32)", int(Format));
    return MakeChild<IndexBufferImpl>(ppIndexBuffer, this, Length, Usage, Format, Pool);
}

HRESULT Device::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD,
                                   BOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    const char* call = "CreateRenderTarget";
    if (const HRESULT hr = CheckNewSurface(call, ppSurface, pSharedHandle, Width, Height, MultiSample); FAILED(hr))
        return hr;
    if (!IsRenderTargetFormat(Format))
        return Refuse(call, "format %d cannot be a render target", int(Format));
    // Render targets and depth surfaces take no pool argument and are placed in D3DPOOL_DEFAULT,
    // the pool that ColorFill and StretchRect ask for.
    return MakeChild<SurfaceImpl>(ppSurface, this, Format, Width, Height, DWORD(D3DUSAGE_RENDERTARGET), D3DPOOL_DEFAULT,
                                  Lockable != FALSE);
}

HRESULT Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                          DWORD, BOOL, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    const char* call = "CreateDepthStencilSurface";
    if (const HRESULT hr = CheckNewSurface(call, ppSurface, pSharedHandle, Width, Height, MultiSample); FAILED(hr))
        return hr;
    if (!IsDepthFormat(Format))
        return Refuse(call, "format %d is not a depth format", int(Format));
    // The quality and discard arguments are not read, and the surface is made not lockable.
    return MakeChild<SurfaceImpl>(ppSurface, this, Format, Width, Height, DWORD(D3DUSAGE_DEPTHSTENCIL), D3DPOOL_DEFAULT,
                                  false);
}

HRESULT Device::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    const char* call = "CreateOffscreenPlainSurface";
    if (const HRESULT hr = CheckNewSurface(call, ppSurface, pSharedHandle, Width, Height, D3DMULTISAMPLE_NONE);
        FAILED(hr))
        return hr;
    if (!ValidPool(Pool) || Pool == D3DPOOL_MANAGED)
        return Refuse(call, "Pool %d (plain surfaces are never managed)", int(Pool));
    if (!IsTextureFormat(Format))
        return Refuse(call, "format %d is not a surface format", int(Format));
    // The usage is 0, so SetRenderTarget refuses such a surface, and StretchRect takes it as a
    // source but not as a destination.
    return MakeChild<SurfaceImpl>(ppSurface, this, Format, Width, Height, DWORD(0), Pool, true);
}

// ---- Surface copies -------------------------------------------------------------------------------

namespace {

// It clips nothing: a rectangle that reaches past the surface or has no area makes it return
// false. A null r stands for the whole surface. out is filled in either case, because RefuseRect
// prints it.
bool ClipCopy(const SurfaceData& src, const RECT* r, RECT& out)
{
    out = r ? *r : RECT{0, 0, LONG(src.width), LONG(src.height)};
    return out.left >= 0 && out.top >= 0 && out.right <= LONG(src.width) && out.bottom <= LONG(src.height) &&
           out.left < out.right && out.top < out.bottom;
}

// A rectangle that ClipCopy refused: empty, or not inside its surface.
HRESULT RefuseRect(const char* call, const char* which, const RECT& r, const SurfaceData& surface)
{
    return Refuse(call, "%s (%d, %d)-(%d, %d) is empty or outside the %u x %u surface", which, r.left, r.top, r.right,
                  r.bottom, surface.width, surface.height);
}

} // namespace

HRESULT Device::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                              IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint)
{
    const char* call = "UpdateSurface";
    FinishRendering();
    if (!pSourceSurface || !pDestinationSurface)
        return Refuse(call, "%s is null", pSourceSurface ? "pDestinationSurface" : "pSourceSurface");
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pSourceSurface);
    SurfaceImpl* d = static_cast<SurfaceImpl*>(pDestinationSurface);
    // The pixels are copied byte for byte, without conversion, so the formats have to be equal.
    if (s->data.format != d->data.format)
        return Refuse(call, "the source's format %d differs from the destination's %d", int(s->data.format),
                      int(d->data.format));
    if (s->pool != D3DPOOL_SYSTEMMEM || d->pool != D3DPOOL_DEFAULT)
        return Refuse(call, "from pool %d to pool %d (only D3DPOOL_SYSTEMMEM to D3DPOOL_DEFAULT)", int(s->pool),
                      int(d->pool));
    RECT r;
    if (!ClipCopy(s->data, pSourceRect, r))
        return RefuseRect(call, "pSourceRect", r, s->data);
    POINT p = pDestPoint ? *pDestPoint : POINT{0, 0};
    LONG w = r.right - r.left, h = r.bottom - r.top;
    // The copy is not scaled, so the far edge is the point plus the size: 64 pixels placed at x =
    // 200 need a destination at least 264 wide.
    if (p.x < 0 || p.y < 0 || p.x + w > LONG(d->data.width) || p.y + h > LONG(d->data.height))
        return Refuse(call, "%d x %d at pDestPoint (%d, %d) is not inside the %u x %u destination", w, h, p.x, p.y,
                      d->data.width, d->data.height);
    int bpp = s->data.bytesPerPixel;
    // Done row by row because the two surfaces may differ in width and so in row length; bpp turns
    // pixel columns into bytes.
    for (LONG y = 0; y < h; ++y)
        std::memcpy(d->data.Row(UINT(p.y + y)) + size_t(p.x) * bpp, s->data.Row(UINT(r.top + y)) + size_t(r.left) * bpp,
                    size_t(w) * bpp);
    // The higher version marks the pixels as changed. The other copies and fills below do the same
    // for their destination.
    ++d->data.version;
    return S_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture)
{
    const char* call = "UpdateTexture";
    FinishRendering();
    // ToImpl gives null for an object that is not a texture as well as for a null pointer, so one
    // test covers both.
    BaseTextureImpl* s = ToImpl(pSourceTexture);
    BaseTextureImpl* d = ToImpl(pDestinationTexture);
    if (!s || !d)
        return Refuse(call, "%s is null or not a texture", s ? "pDestinationTexture" : "pSourceTexture");
    if (s->cube != d->cube)
        return Refuse(call, "a cube texture and a plain one");
    if (s->pool != D3DPOOL_SYSTEMMEM || d->pool != D3DPOOL_DEFAULT)
        return Refuse(call, "from pool %d to pool %d (only D3DPOOL_SYSTEMMEM to D3DPOOL_DEFAULT)", int(s->pool),
                      int(d->pool));
    // Levels are paired by number, so a source may have more of them than the destination; the
    // extra ones at its small end are left out.
    if (s->levelCount < d->levelCount)
        return Refuse(call, "the source has %u levels, the destination %u", s->levelCount, d->levelCount);
    for (size_t i = 0; i < d->surfaces.size(); ++i) {
        // The surfaces lie face after face, with the levels of one face together: with 3 levels,
        // surface 7 is face 2, level 1.
        UINT face = UINT(i / d->levelCount), level = UINT(i % d->levelCount);
        SurfaceData& src = s->Level(face, level)->data;
        SurfaceData& dst = d->Level(face, level)->data;
        if (src.format != dst.format || src.width != dst.width || src.height != dst.height)
            return Refuse(call, "level %u: %u x %u of format %d into %u x %u of format %d", level, src.width,
                          src.height, int(src.format), dst.width, dst.height, int(dst.format));
        // Format and size were found equal just above, so the whole pixel array is copied in one
        // assignment.
        dst.bits = src.bits;
        ++dst.version;
    }
    return S_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    const char* call = "GetRenderTargetData";
    FinishRendering();
    if (!pRenderTarget || !pDestSurface)
        return Refuse(call, "%s is null", pRenderTarget ? "pDestSurface" : "pRenderTarget");
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pRenderTarget);
    SurfaceImpl* d = static_cast<SurfaceImpl*>(pDestSurface);
    if (!(s->usage & D3DUSAGE_RENDERTARGET))
        return Refuse(call, "pRenderTarget is not a render target");
    if (d->pool != D3DPOOL_SYSTEMMEM)
        return Refuse(call, "the destination is in pool %d, not D3DPOOL_SYSTEMMEM", int(d->pool));
    // The call neither scales nor converts, which is what allows the plain assignment of the
    // pixels below.
    if (s->data.format != d->data.format || s->data.width != d->data.width || s->data.height != d->data.height)
        return Refuse(call, "%u x %u of format %d into %u x %u of format %d", s->data.width, s->data.height,
                      int(s->data.format), d->data.width, d->data.height, int(d->data.format));
    // The flush at the top has put the queued clears and draws into these pixels; without it the
    // copy would show an earlier picture.
    d->data.bits = s->data.bits;
    ++d->data.version;
    return S_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface,
                            const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter)
{
    const char* call = "StretchRect";
    FinishRendering();
    if (!pSourceSurface || !pDestSurface)
        return Refuse(call, "%s is null", pSourceSurface ? "pDestSurface" : "pSourceSurface");
    if (inScene_)
        return Refuse(call, "inside a scene (between BeginScene and EndScene)");
    if (Filter != D3DTEXF_NONE && Filter != D3DTEXF_POINT)
        return Refuse(call, "Filter %d (D3DTEXF_NONE or D3DTEXF_POINT)", int(Filter));
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pSourceSurface);
    SurfaceImpl* d = static_cast<SurfaceImpl*>(pDestSurface);
    if (s->pool != D3DPOOL_DEFAULT || d->pool != D3DPOOL_DEFAULT)
        return Refuse(call, "from pool %d to pool %d (only D3DPOOL_DEFAULT)", int(s->pool), int(d->pool));
    if (!(d->usage & D3DUSAGE_RENDERTARGET))
        return Refuse(call, "the destination is not a render target");
    // The destination needs no such test, being a render target. Depth values have no meaning as
    // colours, so TexelToArgb must not see them.
    const FormatInfo* sf = FindFormat(s->data.format);
    if (!sf || sf->depth)
        return Refuse(call, "the source's format %d is not a colour format", int(s->data.format));
    RECT sr, dr;
    if (!ClipCopy(s->data, pSourceRect, sr))
        return RefuseRect(call, "pSourceRect", sr, s->data);
    if (!ClipCopy(d->data, pDestRect, dr))
        return RefuseRect(call, "pDestRect", dr, d->data);
    LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    for (LONG y = 0; y < dh; ++y) {
        // Point sampling, taken near the middle of the span that a destination pixel covers.
        // Shrinking 4 rows to 2 gives (0 + 2) / 2 = 1 and (4 + 2) / 2 = 3; stretching 2 rows to 4
        // gives 0, 0, 1, 1. The quotient stays below sh, so sy stays inside the source rectangle.
        LONG sy = sr.top + LONG((int64_t(y) * sh + sh / 2) / dh);
        for (LONG x = 0; x < dw; ++x) {
            LONG sx = sr.left + LONG((int64_t(x) * sw + sw / 2) / dw);
            // Each pixel goes through 32-bit ARGB, which lets source and destination have
            // different colour formats.
            uint32_t c = TexelToArgb(s->data.format, s->data.Row(UINT(sy)) + size_t(sx) * s->data.bytesPerPixel);
            ArgbToTexel(d->data.format, c, d->data.Row(UINT(dr.top + y)) + size_t(dr.left + x) * d->data.bytesPerPixel);
        }
    }
    ++d->data.version;
    return S_OK;
}

HRESULT Device::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    const char* call = "ColorFill";
    FinishRendering();
    if (!pSurface)
        return Refuse(call, "pSurface is null");
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pSurface);
    const FormatInfo* f = FindFormat(s->data.format);
    if (s->pool != D3DPOOL_DEFAULT)
        return Refuse(call, "the surface is in pool %d, not D3DPOOL_DEFAULT", int(s->pool));
    if (!f || f->depth)
        return Refuse(call, "the surface's format %d is not a colour format", int(s->data.format));
    RECT r;
    if (!ClipCopy(s->data, pRect, r))
        return RefuseRect(call, "pRect", r, s->data);
    // color is ARGB whatever the surface's format is; ArgbToTexel converts it for each pixel.
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            ArgbToTexel(s->data.format, color, s->data.Row(UINT(y)) + size_t(x) * s->data.bytesPerPixel);
    ++s->data.version;
    return S_OK;
}

// ---- Render targets -------------------------------------------------------------------------------

HRESULT Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    const char* call = "SetRenderTarget";
    // Clears already queued belong to the old target and hold its pointers, so they are finished
    // before it is let go.
    FinishRendering();
    if (RenderTargetIndex != 0)
        return Refuse(call, "render target %u (the device has one)", RenderTargetIndex);
    if (!pRenderTarget)
        return Refuse(call, "pRenderTarget is null (render target 0 cannot be unset)");
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pRenderTarget);
    if (!(s->usage & D3DUSAGE_RENDERTARGET))
        return Refuse(call, "the surface is not a render target");
    if (!IsRenderTargetFormat(s->data.format))
        return Refuse(call, "format %d cannot be a render target", int(s->data.format));
    // Bound before the old target is unbound, so setting the surface that is already set does not
    // drop it in between.
    s->Bind();
    if (renderTarget_)
        renderTarget_->Unbind();
    renderTarget_ = s;
    // The viewport and scissor follow the new target.
    state_.viewport = {0, 0, s->data.width, s->data.height, 0.0f, 1.0f};
    // Both rectangles go to state_ itself, also while a state block is being recorded, because the
    // target is not part of a block.
    state_.scissor = {0, 0, LONG(s->data.width), LONG(s->data.height)};
    return S_OK;
}

HRESULT Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (!ppRenderTarget)
        return Refuse("GetRenderTarget", "ppRenderTarget is null");
    *ppRenderTarget = nullptr;
    // Direct3D 9 has render targets 0 to 3. Numbers 1 to 3 are valid but have nothing set, so they
    // give D3DERR_NOTFOUND without a refusal.
    if (RenderTargetIndex != 0)
        return RenderTargetIndex < 4 ? D3DERR_NOTFOUND
                                     : Refuse("GetRenderTarget", "render target %u (at most 3)", RenderTargetIndex);
    renderTarget_->AddRef();
    *ppRenderTarget = renderTarget_;
    return S_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    FinishRendering();
    SurfaceImpl* s = static_cast<SurfaceImpl*>(pNewZStencil);
    // Null is allowed and leaves the device without depth, after which Clear refuses the depth and
    // stencil flags.
    if (s && !(s->usage & D3DUSAGE_DEPTHSTENCIL))
        return Refuse("SetDepthStencilSurface", "the surface is not a depth-stencil surface");
    // As with the render target, the new surface is bound before the old one is unbound, in case
    // they are the same.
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
        return Refuse("GetDepthStencilSurface", "ppZStencilSurface is null");
    *ppZStencilSurface = depthStencil_;
    // The output already holds null here, so the caller gets no stale pointer along with the
    // error.
    if (!depthStencil_)
        return D3DERR_NOTFOUND;
    depthStencil_->AddRef();
    return S_OK;
}

// ---- Scenes and clears ----------------------------------------------------------------------------

HRESULT Device::BeginScene()
{
    if (inScene_)
        return Refuse("BeginScene", "a scene has begun already (no EndScene since)");
    // While the flag is set, StretchRect and a second BeginScene are refused. EndScene and a
    // successful Reset clear it.
    inScene_ = true;
    return S_OK;
}

HRESULT Device::EndScene()
{
    if (!inScene_)
        return Refuse("EndScene", "no scene has begun (BeginScene)");
    inScene_ = false;
    FinishRendering(); // the scene's draws, and the clears before it, in one pass over the tiles
    return S_OK;
}

// Queues the clear instead of doing it: the pipeline gets the pixel pointers, pitches, sizes and
// formats of the targets, and the pixels change when it is flushed.
HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    const char* call = "Clear";
    if (Count != 0 && !pRects)
        return Refuse(call, "Count %u with pRects null", Count);
    if (!(Flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ||
        (Flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return Refuse(call, "Flags 0x%X (target, z-buffer or stencil, and nothing else)", Flags);
    // This comes before the stencil test below, which reads the format of the depth surface.
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_)
        return Refuse(call, "depth or stencil without a depth-stencil surface");
    if ((Flags & D3DCLEAR_STENCIL) && !FindFormat(depthStencil_->data.format)->stencil)
        return Refuse(call, "stencil, but the depth-stencil format %d has none", int(depthStencil_->data.format));
    // NaN fails both comparisons, so it needs a test of its own.
    if (Z < 0.0f || Z > 1.0f || std::isnan(Z))
        return Refuse(call, "Z %g (0 to 1)", double(Z));
    raster::Target color{renderTarget_->data.bits.data(), renderTarget_->data.pitch, int(renderTarget_->data.width),
                         int(renderTarget_->data.height), renderTarget_->data.format};
    // Stays a default Target when there is no depth surface. The pipeline gets it all the same,
    // but the flags cannot ask for depth then.
    raster::Target depth;
    if (depthStencil_)
        depth = {depthStencil_->data.bits.data(), depthStencil_->data.pitch, int(depthStencil_->data.width),
                 int(depthStencil_->data.height), depthStencil_->data.format};
    // Clears are limited to the viewport (and to the scissor rectangle when the test is on).
    const D3DVIEWPORT9& vp = state_.viewport;
    RECT bound{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    // The scissor can shrink the bound but not widen it. Where the two do not overlap, left ends
    // up not below right, and add drops what it is given.
    if (state_.renderStates[D3DRS_SCISSORTESTENABLE]) {
        bound.left = std::max(bound.left, state_.scissor.left);
        bound.top = std::max(bound.top, state_.scissor.top);
        bound.right = std::min(bound.right, state_.scissor.right);
        bound.bottom = std::min(bound.bottom, state_.scissor.bottom);
    }
    bound.right = std::min<LONG>(bound.right, color.width);
    bound.bottom = std::min<LONG>(bound.bottom, color.height);
    // One rectangle serves both surfaces, so a smaller depth surface limits a clear of the colour
    // as well.
    if (depthStencil_) {
        bound.right = std::min<LONG>(bound.right, depth.width);
        bound.bottom = std::min<LONG>(bound.bottom, depth.height);
    }
    // The rectangles go to the pipeline 16 at a time, clipped to the bound, so any count needs no
    // memory of its own.
    RECT rects[16];
    int n = 0;
    auto add = [&](RECT r) {
        r.left = std::max(r.left, bound.left);
        r.top = std::max(r.top, bound.top);
        r.right = std::min(r.right, bound.right);
        r.bottom = std::min(r.bottom, bound.bottom);
        if (r.left < r.right && r.top < r.bottom)
            rects[n++] = r;
        // Sending the batch as soon as it is full keeps rects from overflowing: 20 visible
        // rectangles make one call with 16 and a last one with 4. Rectangles with no area left
        // after clipping take no place in the batch.
        if (n == 16) {
            pipeline_->Clear(color, depth, rects, n, Flags, Color, Z, Stencil);
            n = 0;
        }
    };
    // Without a list of rectangles the whole bound is cleared.
    if (Count == 0)
        add(bound);
    for (DWORD i = 0; i < Count; ++i)
        add(RECT{pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2});
    if (n > 0)
        pipeline_->Clear(color, depth, rects, n, Flags, Color, Z, Stencil);
    if (Flags & D3DCLEAR_TARGET)
        ++renderTarget_->data.version;
    // Counted once for the call, whatever the number of rectangles or batches.
    Tally(Counted::Clear, 1);
    return S_OK;
}

// ---- State ----------------------------------------------------------------------------------------

// Set calls made between BeginStateBlock and EndStateBlock go to the block being recorded.
#define TARGET_STATE (recording_ ? recording_->values : state_)

namespace {

// A transform call with an unknown transform (slot -1) or no matrix.
HRESULT RefuseTransform(const char* call, int slot, D3DTRANSFORMSTATETYPE state)
{
    if (slot < 0)
        return Refuse(call, "transform %d is not one the device keeps", int(state));
    return Refuse(call, "pMatrix is null");
}

} // namespace

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    // The slot is an array index, so it has to be tested before the array is touched.
    int slot = TransformSlot(State);
    if (slot < 0 || !pMatrix)
        return RefuseTransform("SetTransform", slot, State);
    TARGET_STATE.transforms[slot] = *pMatrix;
    // The mask names the values that belong to the recorded block. The other Set calls mark theirs
    // in the same way.
    if (recording_)
        recording_->mask.transforms.set(slot);
    return S_OK;
}

// Reads the device's own state, as the other Get calls do, so a value set since BeginStateBlock
// does not show here while the recording lasts.
HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    int slot = TransformSlot(State);
    if (slot < 0 || !pMatrix)
        return RefuseTransform("GetTransform", slot, State);
    *pMatrix = state_.transforms[slot];
    return S_OK;
}

// The product is pMatrix x State: the new matrix applies before the current one, as a child's
// transformation does in a hierarchy.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    int slot = TransformSlot(State);
    if (slot < 0 || !pMatrix)
        return RefuseTransform("MultiplyTransform", slot, State);
    const D3DMATRIX& a = *pMatrix;
    // The current matrix of whichever state is being set: the block's during a recording, else the
    // device's. The product goes back through SetTransform, which also marks the mask.
    const D3DMATRIX b = TARGET_STATE.transforms[slot];
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return SetTransform(State, &r);
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp)
{
    const char* call = "SetViewport";
    if (!vp)
        return Refuse(call, "pViewport is null");
    // The present render target sets the limit, also while recording. The far edge may touch the
    // border: x 0 with a width of 640 fits a target 640 wide, x 1 does not.
    const SurfaceData& rt = renderTarget_->data;
    if (vp->Width == 0 || vp->Height == 0 || vp->X + vp->Width > rt.width || vp->Y + vp->Height > rt.height)
        return Refuse(call, "%u x %u at (%u, %u) is empty or not inside the %u x %u render target", vp->Width,
                      vp->Height, vp->X, vp->Y, rt.width, rt.height);
    // Written as negated ranges so that NaN, which fails each comparison, is refused too. The
    // order of the two is not checked, so MinZ may be above MaxZ.
    if (!(vp->MinZ >= 0.0f && vp->MinZ <= 1.0f) || !(vp->MaxZ >= 0.0f && vp->MaxZ <= 1.0f))
        return Refuse(call, "MinZ %g, MaxZ %g (each 0 to 1)", double(vp->MinZ), double(vp->MaxZ));
    TARGET_STATE.viewport = *vp;
    if (recording_)
        recording_->mask.viewport = true;
    return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* pViewport)
{
    if (!pViewport)
        return Refuse("GetViewport", "pViewport is null");
    *pViewport = state_.viewport;
    return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    if (!pMaterial)
        return Refuse("SetMaterial", "pMaterial is null");
    TARGET_STATE.material = *pMaterial;
    if (recording_)
        recording_->mask.material = true;
    return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* pMaterial)
{
    if (!pMaterial)
        return Refuse("GetMaterial", "pMaterial is null");
    *pMaterial = state_.material;
    return S_OK;
}

HRESULT Device::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    const char* call = "SetLight";
    if (!pLight)
        return Refuse(call, "pLight is null");
    if (Index >= kLightIndices)
        return Refuse(call, "light %u (at most %d)", Index, kLightIndices - 1);
    if (pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL)
        return Refuse(call, "light %u: Type %d", Index, int(pLight->Type));
    // Range has no meaning for a directional light, so it is checked for the other types alone.
    if (pLight->Type != D3DLIGHT_DIRECTIONAL && pLight->Range < 0.0f)
        return Refuse(call, "light %u: Range %g", Index, double(pLight->Range));
    // 3.1416 lies slightly above pi, so a Phi of pi rounded to a float still passes.
    if (pLight->Type == D3DLIGHT_SPOT && (pLight->Theta < 0.0f || pLight->Phi < pLight->Theta || pLight->Phi > 3.1416f))
        return Refuse(call, "light %u: Theta %g, Phi %g (0 <= Theta <= Phi <= pi)", Index, double(pLight->Theta),
                      double(pLight->Phi));
    DeviceState& s = TARGET_STATE;
    // The list grows up to the index: light 5 on an empty list makes six slots, of which 0 to 4
    // are neither defined nor enabled, and GetLight refuses them.
    if (s.lights.size() <= Index)
        s.lights.resize(Index + 1, LightSlot{D3DLIGHT9{}, false, false});
    // The enabled flag is left alone, so changing a light that is on does not turn it off.
    s.lights[Index].light = *pLight;
    s.lights[Index].defined = true;
    if (recording_) {
        // The mask has a length of its own and grows apart from the list of lights.
        if (recording_->mask.lights.size() <= Index)
            recording_->mask.lights.resize(Index + 1, false);
        recording_->mask.lights[Index] = true;
    }
    return S_OK;
}

HRESULT Device::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    if (!pLight)
        return Refuse("GetLight", "pLight is null");
    if (Index >= state_.lights.size() || !state_.lights[Index].defined)
        return Refuse("GetLight", "light %u was never set", Index);
    *pLight = state_.lights[Index].light;
    return S_OK;
}

HRESULT Device::LightEnable(DWORD Index, BOOL Enable)
{
    if (Index >= kLightIndices)
        return Refuse("LightEnable", "light %u (at most %d)", Index, kLightIndices - 1);
    DeviceState& s = TARGET_STATE;
    if (s.lights.size() <= Index)
        s.lights.resize(Index + 1, LightSlot{D3DLIGHT9{}, false, false});
    // Taken after the resize, which may move the slots in memory.
    LightSlot& l = s.lights[Index];
    // During a recording the slot stays undefined and gets its enable flag alone; the default
    // light is given just when the call acts on the device itself.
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
        // Enables have a mask apart from the one for lights, so a block can switch a light on or
        // off without holding its other values.
        if (recording_->mask.lightEnables.size() <= Index)
            recording_->mask.lightEnables.resize(Index + 1, false);
        recording_->mask.lightEnables[Index] = true;
    }
    return S_OK;
}

HRESULT Device::GetLightEnable(DWORD Index, BOOL* pEnable)
{
    if (!pEnable)
        return Refuse("GetLightEnable", "pEnable is null");
    // A slot that exists just because a higher light was set still counts as never set.
    if (Index >= state_.lights.size() || !state_.lights[Index].defined)
        return Refuse("GetLightEnable", "light %u was never set", Index);
    *pEnable = state_.lights[Index].enabled ? TRUE : FALSE;
    return S_OK;
}

HRESULT Device::SetClipPlane(DWORD Index, const float*)
{
    // Agrees with the MaxUserClipPlanes of 0 in DefaultCaps.
    return Refuse("SetClipPlane", "clip plane %u (the device has no user clip planes)", Index);
}

HRESULT Device::GetClipPlane(DWORD Index, float*)
{
    return Refuse("GetClipPlane", "clip plane %u (the device has no user clip planes)", Index);
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // State indexes the array directly, so an unknown one must be stopped here. The value itself
    // is stored unchecked.
    if (!IsRenderState(State))
        return Refuse("SetRenderState", "render state %d", int(State));
    TARGET_STATE.renderStates[State] = Value;
    if (recording_)
        recording_->mask.renderStates.set(State);
    return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if (!pValue)
        return Refuse("GetRenderState", "pValue is null");
    if (!IsRenderState(State))
        return Refuse("GetRenderState", "render state %d", int(State));
    *pValue = state_.renderStates[State];
    return S_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB)
{
    if (!ppSB)
        return Refuse("CreateStateBlock", "ppSB is null");
    *ppSB = nullptr;
    // During a recording TARGET_STATE names the other block, so a second one cannot be made until
    // that has ended.
    if (recording_)
        return Refuse("CreateStateBlock", "a state block is being recorded (BeginStateBlock)");
    if (Type < D3DSBT_ALL || Type > D3DSBT_VERTEXSTATE)
        return Refuse("CreateStateBlock", "Type %d", int(Type));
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
    // Lights go with the ALL and VERTEXSTATE blocks. The masks take the length of the light list
    // at this moment and mark the defined ones: with lights 0 and 2 set they hold true, false,
    // true. Lights first set later are not part of the block.
    if (Type != D3DSBT_PIXELSTATE) {
        block->mask.lights.assign(state_.lights.size(), false);
        block->mask.lightEnables.assign(state_.lights.size(), false);
        for (size_t i = 0; i < state_.lights.size(); ++i)
            block->mask.lights[i] = block->mask.lightEnables[i] = state_.lights[i].defined;
    }
    // Must come after the masks are complete, since they say which values belong to the block.
    block->Capture();
    *ppSB = block;
    return S_OK;
}

HRESULT Device::BeginStateBlock()
{
    if (recording_)
        return Refuse("BeginStateBlock", "a state block is being recorded already");
    // The block is made at the start, as the Set calls that follow need its values and mask to
    // write to. If that fails, recording_ stays null and the calls go on changing the device.
    IDirect3DStateBlock9* made = nullptr;
    HRESULT hr = MakeChild<StateBlockImpl>(&made, this);
    if (FAILED(hr))
        return hr;
    recording_ = static_cast<StateBlockImpl*>(made);
    return S_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** ppSB)
{
    if (!ppSB)
        return Refuse("EndStateBlock", "ppSB is null");
    if (!recording_)
        return Refuse("EndStateBlock", "no state block is being recorded (BeginStateBlock)");
    *ppSB = recording_;
    // The block goes to the caller without an AddRef: the device gives up its pointer here, and
    // later Set calls change the device again.
    recording_ = nullptr;
    return S_OK;
}

HRESULT Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    if (!ppTexture)
        return Refuse("GetTexture", "ppTexture is null");
    if (Stage >= kSamplers)
        return Refuse("GetTexture", "sampler %u (at most %d)", Stage, kSamplers - 1);
    BaseTextureImpl* t = state_.textures[Stage];
    *ppTexture = t ? t->AsBase() : nullptr;
    // An external reference for the caller, counted apart from the internal one that the binding
    // holds.
    if (t)
        t->AddRefExternal();
    return S_OK;
}

HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    const char* call = "SetTexture";
    // Unsetting a vertex sampler succeeds, so code that clears the samplers one after the other
    // gets through; setting a texture there is refused.
    if (Stage >= D3DVERTEXTEXTURESAMPLER0 && Stage <= D3DVERTEXTEXTURESAMPLER0 + 3)
        return pTexture ? Refuse(call, "vertex sampler %u (the device has no vertex textures)",
                                 Stage - D3DVERTEXTEXTURESAMPLER0)
                        : S_OK;
    if (Stage >= kSamplers)
        return Refuse(call, "sampler %u (at most %d)", Stage, kSamplers - 1);
    // A null result for a non-null pointer means an object that is not one of the two texture
    // kinds. A null pointer itself is valid and unbinds the sampler.
    BaseTextureImpl* t = ToImpl(pTexture);
    if (pTexture && !t)
        return Refuse(call, "sampler %u: not a texture or cube texture", Stage);
    if (t && t->pool == D3DPOOL_SCRATCH)
        return Refuse(call, "sampler %u: a D3DPOOL_SCRATCH texture cannot be sampled", Stage);
    // During a recording the texture is bound to the block's values, which then hold the internal
    // reference, and the device keeps its own binding.
    BindTexture(TARGET_STATE, Stage, t);
    if (recording_)
        recording_->mask.textures.set(Stage);
    return S_OK;
}

HRESULT Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (!pValue)
        return Refuse("GetTextureStageState", "pValue is null");
    if (Stage >= kTextureStages || !IsStageState(Type))
        return Refuse("GetTextureStageState", "stage %u, state %d", Stage, int(Type));
    *pValue = state_.stageStates[Stage][Type];
    return S_OK;
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    // Both numbers index the array, so the pair is checked before the write. The value is stored
    // as given.
    if (Stage >= kTextureStages || !IsStageState(Type))
        return Refuse("SetTextureStageState", "stage %u, state %d", Stage, int(Type));
    TARGET_STATE.stageStates[Stage][Type] = Value;
    if (recording_)
        recording_->mask.stageStates[Stage].set(Type);
    return S_OK;
}

HRESULT Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    if (!pValue)
        return Refuse("GetSamplerState", "pValue is null");
    if (Sampler >= kSamplers || !IsSamplerState(Type))
        return Refuse("GetSamplerState", "sampler %u, state %d", Sampler, int(Type));
    *pValue = state_.samplerStates[Sampler][Type];
    return S_OK;
}

HRESULT Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    // States of the vertex samplers are accepted and dropped, as no texture can be set there. They
    // must be caught before the range test, which would refuse them.
    if (Sampler >= D3DVERTEXTEXTURESAMPLER0 && Sampler <= D3DVERTEXTEXTURESAMPLER0 + 3 && IsSamplerState(Type))
        return S_OK;
    if (Sampler >= kSamplers || !IsSamplerState(Type))
        return Refuse("SetSamplerState", "sampler %u, state %d", Sampler, int(Type));
    TARGET_STATE.samplerStates[Sampler][Type] = Value;
    if (recording_)
        recording_->mask.samplerStates[Sampler].set(Type);
    return S_OK;
}

// The answer is a single pass, whatever states are set at the moment.
HRESULT Device::ValidateDevice(DWORD* pNumPasses)
{
    if (!pNumPasses)
        return Refuse("ValidateDevice", "pNumPasses is null");
    *pNumPasses = 1;
    return S_OK;
}

HRESULT Device::SetScissorRect(const RECT* pRect)
{
    if (!pRect)
        return Refuse("SetScissorRect", "pRect is null");
    // An empty rectangle is accepted; with the scissor test on, Clear then has nothing to do. The
    // size of the render target is not looked at here, since Clear limits the area itself.
    if (pRect->left > pRect->right || pRect->top > pRect->bottom)
        return Refuse("SetScissorRect", "(%d, %d)-(%d, %d) is inverted", pRect->left, pRect->top, pRect->right,
                      pRect->bottom);
    TARGET_STATE.scissor = *pRect;
    if (recording_)
        recording_->mask.scissor = true;
    return S_OK;
}

HRESULT Device::GetScissorRect(RECT* pRect)
{
    if (!pRect)
        return Refuse("GetScissorRect", "pRect is null");
    *pRect = state_.scissor;
    return S_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements, IDirect3DVertexDeclaration9** ppDecl)
{
    const char* call = "CreateVertexDeclaration";
    if (!ppDecl)
        return Refuse(call, "ppDecl is null");
    *ppDecl = nullptr;
    if (!pVertexElements)
        return Refuse(call, "pVertexElements is null");
    std::vector<D3DVERTEXELEMENT9> elements;
    raster::VertexLayout layout;
    DeclarationFault fault;
    // Parsing yields the element list and the decoded layout, both of which go into the object. On
    // failure, fault.at is null when there is no element to show, and the message then has the
    // number and the reason alone.
    if (!ParseDeclaration(pVertexElements, elements, layout, &fault)) {
        if (!fault.at)
            return Refuse(call, "element %d: %s", fault.element, fault.what);
        const D3DVERTEXELEMENT9& e = *fault.at;
        return Refuse(call, "element %d (stream %u, offset %u, type %u, method %u, usage %u, index %u): %s",
                      fault.element, unsigned(e.Stream), unsigned(e.Offset), unsigned(e.Type), unsigned(e.Method),
                      unsigned(e.Usage), unsigned(e.UsageIndex), fault.what);
    }
    return MakeChild<VertexDeclarationImpl>(ppDecl, this, std::move(elements), layout);
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    DeviceState& s = TARGET_STATE;
    // A declaration and an FVF replace each other: this call clears the FVF, and SetFVF unbinds
    // the declaration. Both mask bits are set in either call, so a recorded block holds the pair
    // and not one half of it.
    BindDeclaration(s, static_cast<VertexDeclarationImpl*>(pDecl));
    s.fvf = 0;
    if (recording_)
        recording_->mask.declaration = recording_->mask.fvf = true;
    return S_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl)
        return Refuse("GetVertexDeclaration", "ppDecl is null");
    *ppDecl = state_.declaration;
    // With no declaration set, for example after SetFVF, the caller gets null and S_OK.
    if (state_.declaration)
        state_.declaration->AddRef();
    return S_OK;
}

HRESULT Device::SetFVF(DWORD FVF)
{
    raster::VertexLayout layout;
    const char* fault = nullptr;
    // The layout is worked out just to test the FVF and is not kept. FVF 0 skips the test and
    // leaves neither an FVF nor a declaration set.
    if (FVF && !LayoutFromFvf(FVF, layout, nullptr, &fault))
        return Refuse("SetFVF", "FVF 0x%X: %s", FVF, fault);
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
        return Refuse("GetFVF", "pFVF is null");
    *pFVF = state_.fvf;
    return S_OK;
}

namespace {

// A constant call with no data or registers past the last.
HRESULT RefuseConstants(const char* call, const float* data, UINT start, UINT count, UINT registers)
{
    // Null data is reported first, so a call with both mistakes names the pointer.
    if (!data)
        return Refuse(call, "pConstantData is null");
    return Refuse(call, "StartRegister %u, Vector4fCount %u (the device has %u registers)", start, count, registers);
}

// Validates and decodes a token stream into a shader object of the device.
template <class Impl, class Program, class Interface>
HRESULT CreateShader(Device* device, const D3DCAPS9& caps, const DWORD* function, Interface** out,
                     std::unique_ptr<Program> (*create)(const uint32_t*, size_t, const sm1::Sm1Limits&, std::string*),
                     const char* what)
{
    if (!out)
        return Refuse(what, "ppShader is null");
    *out = nullptr;
    if (!function)
        return Refuse(what, "pFunction is null");
    // The limits come from the device's caps, so a device described with lower shader versions or
    // fewer constants refuses shaders that the default one takes.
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
    // The validator's own text in why goes into the message, which tells the application more than
    // the result code can.
    if (!program)
        return RefuseWithLines(what, why, "the validator refused the shader:");
    Interface* made = nullptr;
    HRESULT hr = MakeChild<Impl>(&made, device);
    if (FAILED(hr))
        return hr;
    Impl* shader = static_cast<Impl*>(made);
    // Copied before the move below, which leaves program null.
    shader->tokens.assign(program->tokens.begin(), program->tokens.end());
    shader->program = std::move(program);
    *out = shader;
    return S_OK;
}

} // namespace

HRESULT Device::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader)
{
    // The program maker passed here decides the kind of shader; the checks and the building of the
    // object are shared with CreatePixelShader.
    return CreateShader<VertexShaderImpl>(this, caps_, pFunction, ppShader, sm1::CreateVertexProgram,
                                          "CreateVertexShader");
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    // Null is accepted and unbinds the shader; GetVertexShader then returns null with S_OK.
    BindVertexShader(TARGET_STATE, static_cast<VertexShaderImpl*>(pShader));
    if (recording_)
        recording_->mask.vertexShader = true;
    return S_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    if (!ppShader)
        return Refuse("GetVertexShader", "ppShader is null");
    *ppShader = state_.vertexShader;
    if (state_.vertexShader)
        state_.vertexShader->AddRef();
    return S_OK;
}

HRESULT Device::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    // The start is compared first so that the subtraction cannot wrap below zero, where a sum of
    // start and count could overflow. With 96 registers, 4 of them from register 92 pass and 5 are
    // refused.
    if (!pConstantData || StartRegister > caps_.MaxVertexShaderConst ||
        Vector4fCount > caps_.MaxVertexShaderConst - StartRegister)
        return RefuseConstants("SetVertexShaderConstantF", pConstantData, StartRegister, Vector4fCount,
                               caps_.MaxVertexShaderConst);
    // A register is four floats, hence 16 bytes for each.
    std::memcpy(TARGET_STATE.vsConstants[StartRegister], pConstantData, size_t(Vector4fCount) * 16);
    // One mask bit for each register written, so a block holds those and leaves its neighbours
    // alone.
    if (recording_)
        for (UINT i = 0; i < Vector4fCount; ++i)
            recording_->mask.vsConstants.set(StartRegister + i);
    return S_OK;
}

HRESULT Device::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    if (!pConstantData || StartRegister > caps_.MaxVertexShaderConst ||
        Vector4fCount > caps_.MaxVertexShaderConst - StartRegister)
        return RefuseConstants("GetVertexShaderConstantF", pConstantData, StartRegister, Vector4fCount,
                               caps_.MaxVertexShaderConst);
    std::memcpy(pConstantData, state_.vsConstants[StartRegister], size_t(Vector4fCount) * 16);
    return S_OK;
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride)
{
    const char* call = "SetStreamSource";
    // Both limits are needed: MaxStreams is a value from the caps, while kStreams is the size of
    // the array that gets indexed.
    if (StreamNumber >= caps_.MaxStreams || StreamNumber >= kStreams)
        return Refuse(call, "stream %u (at most %u)", StreamNumber, std::min<UINT>(caps_.MaxStreams, kStreams) - 1);
    if (Stride > caps_.MaxStreamStride)
        return Refuse(call, "stream %u: Stride %u (at most %u)", StreamNumber, Stride, caps_.MaxStreamStride);
    VertexBufferImpl* vb = static_cast<VertexBufferImpl*>(pStreamData);
    // A null buffer unbinds the stream, and its offset is stored without this check.
    if (vb && OffsetInBytes > vb->bytes.size())
        return Refuse(call, "stream %u: OffsetInBytes %u past the buffer's %zu bytes", StreamNumber, OffsetInBytes,
                      vb->bytes.size());
    BindStream(TARGET_STATE, StreamNumber, vb, OffsetInBytes, Stride);
    if (recording_)
        recording_->mask.streams.set(StreamNumber);
    return S_OK;
}

HRESULT Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                UINT* pStride)
{
    if (StreamNumber >= kStreams)
        return Refuse("GetStreamSource", "stream %u (at most %d)", StreamNumber, kStreams - 1);
    if (!ppStreamData || !pOffsetInBytes || !pStride)
        return Refuse("GetStreamSource", "%s is null",
                      !ppStreamData     ? "ppStreamData"
                      : !pOffsetInBytes ? "pOffsetInBytes"
                                        : "pStride");
    // A stream without a buffer gives null together with the offset and stride last stored for it.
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
    // Null unbinds the index buffer.
    BindIndices(TARGET_STATE, static_cast<IndexBufferImpl*>(pIndexData));
    if (recording_)
        recording_->mask.indices = true;
    return S_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    if (!ppIndexData)
        return Refuse("GetIndices", "ppIndexData is null");
    *ppIndexData = state_.indices;
    if (state_.indices)
        state_.indices->AddRef();
    return S_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader)
{
    // Same path as CreateVertexShader, with the pixel program maker and the pixel shader's object
    // type.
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
        return Refuse("GetPixelShader", "ppShader is null");
    *ppShader = state_.pixelShader;
    // The binding keeps its own internal reference; this one belongs to the caller.
    if (state_.pixelShader)
        state_.pixelShader->AddRef();
    return S_OK;
}

HRESULT Device::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    // The number of pixel shader registers is a constant, unlike that of the vertex shader, which
    // comes from the caps. The start is again tested first, so the subtraction does not wrap.
    if (!pConstantData || StartRegister > kPixelConstantRegisters ||
        Vector4fCount > kPixelConstantRegisters - StartRegister)
        return RefuseConstants("SetPixelShaderConstantF", pConstantData, StartRegister, Vector4fCount,
                               kPixelConstantRegisters);
    std::memcpy(TARGET_STATE.psConstants[StartRegister], pConstantData, size_t(Vector4fCount) * 16);
    if (recording_)
        for (UINT i = 0; i < Vector4fCount; ++i)
            recording_->mask.psConstants.set(StartRegister + i);
    return S_OK;
}

HRESULT Device::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    if (!pConstantData || StartRegister > kPixelConstantRegisters ||
        Vector4fCount > kPixelConstantRegisters - StartRegister)
        return RefuseConstants("GetPixelShaderConstantF", pConstantData, StartRegister, Vector4fCount,
                               kPixelConstantRegisters);
    // Read from the device's state, so constants written during a recording do not appear here.
    std::memcpy(pConstantData, state_.psConstants[StartRegister], size_t(Vector4fCount) * 16);
    return S_OK;
}

#undef TARGET_STATE

} // namespace d3d9
