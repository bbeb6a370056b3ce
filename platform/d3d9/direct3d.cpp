/*
 * Answers questions about adapters, display modes, formats and capabilities, and checks the
 * arguments of device creation before passing them on. The answers come from adapter descriptions
 * fetched when the object is built; most methods first look up the adapter or device type and stop
 * if there is none. Malformed arguments generally go through Refuse with a message, while
 * well-formed requests for something unsupported return D3DERR_NOTAVAILABLE. Direct3DCreate9 makes
 * the object, and its reference count decides when it is deleted.
 */
#include <algorithm>
#include <cstring>

#include "d3d9/device.h"
#include "d3d9/object.h"
#include "d3d9/refusal.h"

namespace d3d9 {

// The adapter list is fetched once, here, and the methods index into it. Adapter and DeviceType
// return pointers into it, so it must not be resized while one is in use.
Direct3D9::Direct3D9() : adapters_(CurrentAdapters()) {}

// Both supported interface ids give the same pointer, and success adds a reference that the caller
// has to release. An unknown id sets the output to null.
HRESULT Direct3D9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3D9) {
        AddRef();
        *ppv = static_cast<IDirect3D9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Direct3D9::AddRef() { return ++refs_; }

ULONG Direct3D9::Release()
{
    // The new count is kept in a local because the member is gone once the object deletes itself.
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Direct3D9::RegisterSoftwareDevice(void*)
{
    return Refuse("RegisterSoftwareDevice", "no software device can be registered");
}

UINT Direct3D9::GetAdapterCount() { return UINT(adapters_.size()); }

// The bounds check for adapter numbers that the lookups share; null means there is no such
// adapter.
const AdapterDescription* Direct3D9::Adapter(UINT adapter) const
{
    return adapter < adapters_.size() ? &adapters_[adapter] : nullptr;
}

// Null covers three cases: an unknown adapter, a type other than HAL or REF, and a type whose
// description is not marked present. Callers therefore need one test before using the description.
const DeviceTypeDescription* Direct3D9::DeviceType(UINT adapter, D3DDEVTYPE type) const
{
    const AdapterDescription* a = Adapter(adapter);
    if (!a)
        return nullptr;
    const DeviceTypeDescription* d = type == D3DDEVTYPE_HAL ? &a->hal : type == D3DDEVTYPE_REF ? &a->ref : nullptr;
    return d && d->present ? d : nullptr;
}

HRESULT Direct3D9::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    const AdapterDescription* a = this->Adapter(Adapter);
    if (!a)
        return Refuse("GetAdapterIdentifier", "adapter %u (there are %zu)", Adapter, adapters_.size());
    if (!pIdentifier)
        return Refuse("GetAdapterIdentifier", "pIdentifier is null");
    // Clearing the structure first also ends the strings: the copies below stop one byte short of
    // each array, so the last byte stays zero even when a long description is cut.
    std::memset(pIdentifier, 0, sizeof(*pIdentifier));
    std::strncpy(pIdentifier->Driver, "swd3d9", sizeof(pIdentifier->Driver) - 1);
    std::strncpy(pIdentifier->Description, a->description.c_str(), sizeof(pIdentifier->Description) - 1);
    // Device names count from 1, so adapter 0 becomes \\.\DISPLAY1.
    std::snprintf(pIdentifier->DeviceName, sizeof(pIdentifier->DeviceName), "\\\\.\\DISPLAY%u", Adapter + 1);
    pIdentifier->DriverVersion.QuadPart = (9ll << 48) | 1;
    // The adapter number is added to the first field so that adapters get different identifiers:
    // adapter 1 has 0x5D3D9001 there.
    pIdentifier->DeviceIdentifier = {0x5D3D9000u + Adapter, 0x0009, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};
    return S_OK;
}

// Counts by the same format test as EnumAdapterModes, so valid mode numbers there run from 0 to
// this count less one. An unknown adapter has zero modes.
UINT Direct3D9::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    const AdapterDescription* a = this->Adapter(Adapter);
    if (!a)
        return 0;
    return UINT(
        std::count_if(a->modes.begin(), a->modes.end(), [&](const D3DDISPLAYMODE& m) { return m.Format == Format; }));
}

HRESULT Direct3D9::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    const AdapterDescription* a = this->Adapter(Adapter);
    if (!a)
        return Refuse("EnumAdapterModes", "adapter %u (there are %zu)", Adapter, adapters_.size());
    if (!pMode)
        return Refuse("EnumAdapterModes", "pMode is null");
    // Counts matching modes only, so Mode is a position among modes of this format. If the list
    // holds formats A, B, A, then mode 1 of A is the third entry. When the loop runs out, index is
    // the number of matches, which the message reports.
    UINT index = 0;
    for (const D3DDISPLAYMODE& m : a->modes) {
        if (m.Format != Format)
            continue;
        if (index++ == Mode) {
            *pMode = m;
            return S_OK;
        }
    }
    return Refuse("EnumAdapterModes", "mode %u of format %d (the adapter has %u)", Mode, int(Format), index);
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    const AdapterDescription* a = this->Adapter(Adapter);
    if (!a)
        return Refuse("GetAdapterDisplayMode", "adapter %u (there are %zu)", Adapter, adapters_.size());
    if (!pMode)
        return Refuse("GetAdapterDisplayMode", "pMode is null");
    *pMode = a->desktopMode;
    // A full-screen device changes the adapter's mode while it lives.
    if (const DisplayOverride* o = FullscreenModeOf(this, Adapter))
        *pMode = o->mode;
    return S_OK;
}

HRESULT Direct3D9::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT BackBufferFormat, BOOL bWindowed)
{
    const DeviceTypeDescription* d = DeviceType(Adapter, DevType);
    if (!d)
        return D3DERR_NOTAVAILABLE;
    // The adapter format has to be listed for this device type; whether the adapter has a mode in
    // that format is not looked at.
    if (std::find(d->adapterFormats.begin(), d->adapterFormats.end(), AdapterFormat) == d->adapterFormats.end())
        return D3DERR_NOTAVAILABLE;
    // In a window, an unknown back buffer format is accepted without further comparison. This is
    // the one place where bWindowed matters.
    if (BackBufferFormat == D3DFMT_UNKNOWN)
        return bWindowed ? S_OK
                         : Refuse("CheckDeviceType", "a full-screen back buffer needs a format, not D3DFMT_UNKNOWN");
    // The back buffer has the display format, or the same with alpha.
    bool match = BackBufferFormat == AdapterFormat ||
                 (AdapterFormat == D3DFMT_X8R8G8B8 && BackBufferFormat == D3DFMT_A8R8G8B8) ||
                 (AdapterFormat == D3DFMT_X1R5G5B5 && BackBufferFormat == D3DFMT_A1R5G5B5);
    // An X8R8G8B8 display thus accepts X8R8G8B8 or A8R8G8B8, while R5G6B5 accepts nothing but
    // itself.
    return match ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                     D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    const DeviceTypeDescription* d = this->DeviceType(Adapter, DeviceType);
    if (!d)
        return D3DERR_NOTAVAILABLE;
    if (!IsDisplayFormat(AdapterFormat))
        return Refuse("CheckDeviceFormat", "adapter format %d is not a display format", int(AdapterFormat));
    // Buffers are settled by format alone, without regard to Usage. Surfaces, textures and cube
    // textures go on to the usage checks below, and other resource types are unavailable.
    switch (RType) {
    case D3DRTYPE_VERTEXBUFFER:
        return CheckFormat == D3DFMT_VERTEXDATA ? S_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_INDEXBUFFER:
        return CheckFormat == D3DFMT_INDEX16 || CheckFormat == D3DFMT_INDEX32 ? S_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_SURFACE:
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
        break;
    default:
        return D3DERR_NOTAVAILABLE;
    }
    // Depth formats are offered for plain surfaces and not for textures, and come from the device
    // type's own list.
    if (Usage & D3DUSAGE_DEPTHSTENCIL) {
        if (RType != D3DRTYPE_SURFACE)
            return D3DERR_NOTAVAILABLE;
        bool listed = std::find(d->depthFormats.begin(), d->depthFormats.end(), CheckFormat) != d->depthFormats.end();
        return listed ? S_OK : D3DERR_NOTAVAILABLE;
    }
    if (Usage & D3DUSAGE_RENDERTARGET) {
        if (!IsRenderTargetFormat(CheckFormat))
            return D3DERR_NOTAVAILABLE;
        if ((Usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) && !d->postPixelShaderBlending)
            return D3DERR_NOTAVAILABLE;
        return S_OK;
    }
    // Without the render target usage, a blending query still needs a format that can be a render
    // target as well as the capability itself.
    if ((Usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) &&
        (!IsRenderTargetFormat(CheckFormat) || !d->postPixelShaderBlending))
        return D3DERR_NOTAVAILABLE;
    if (Usage & (D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DMAP | D3DUSAGE_QUERY_VERTEXTEXTURE | D3DUSAGE_QUERY_SRGBREAD |
                 D3DUSAGE_QUERY_SRGBWRITE))
        return D3DERR_NOTAVAILABLE;
    // Surfaces without a special usage reach this line too, so they are held to the texture
    // formats.
    return IsTextureFormat(CheckFormat) ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL,
                                              D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels)
{
    const DeviceTypeDescription* d = this->DeviceType(Adapter, DeviceType);
    if (!d)
        return D3DERR_NOTAVAILABLE;
    if (!IsRenderTargetFormat(SurfaceFormat) && !IsDepthFormat(SurfaceFormat))
        return D3DERR_NOTAVAILABLE;
    // The pipeline renders one sample per pixel; a replaced description may report more.
    if (MultiSampleType != D3DMULTISAMPLE_NONE &&
        std::none_of(d->multiSampleTypes.begin(), d->multiSampleTypes.end(),
                     [&](const auto& m) { return m.format == SurfaceFormat && m.type == MultiSampleType; }))
        return D3DERR_NOTAVAILABLE;
    // One quality level means that 0 is the sole valid quality value. On the failing paths above,
    // the caller's variable is left as it was.
    if (pQualityLevels)
        *pQualityLevels = 1;
    return S_OK;
}

HRESULT Direct3D9::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                          D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
{
    const DeviceTypeDescription* d = this->DeviceType(Adapter, DeviceType);
    if (!d)
        return D3DERR_NOTAVAILABLE;
    if (!IsDisplayFormat(AdapterFormat))
        return Refuse("CheckDepthStencilMatch", "adapter format %d is not a display format", int(AdapterFormat));
    // The two formats are judged independently: any listed depth format goes with any render
    // target format, with no rule about matching bit depths.
    bool listed =
        std::find(d->depthFormats.begin(), d->depthFormats.end(), DepthStencilFormat) != d->depthFormats.end();
    return listed && IsRenderTargetFormat(RenderTargetFormat) ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                               D3DFORMAT TargetFormat)
{
    if (!this->DeviceType(Adapter, DeviceType))
        return D3DERR_NOTAVAILABLE;
    // Only the identity conversion is offered, and only for render target formats, so X8R8G8B8 to
    // R5G6B5 is unavailable.
    return IsRenderTargetFormat(SourceFormat) && SourceFormat == TargetFormat ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (!pCaps)
        return Refuse("GetDeviceCaps", "pCaps is null");
    const DeviceTypeDescription* d = this->DeviceType(Adapter, DeviceType);
    // Separates two failures that DeviceType reports alike: a valid adapter without this type is
    // unavailable, while a bad adapter number is refused with a message.
    if (!d)
        return Adapter < adapters_.size()
                   ? D3DERR_NOTAVAILABLE
                   : Refuse("GetDeviceCaps", "adapter %u (there are %zu)", Adapter, adapters_.size());
    *pCaps = d->caps;
    // The stored caps are a template; type and ordinal are overwritten with the ones asked for.
    pCaps->DeviceType = DeviceType;
    pCaps->AdapterOrdinal = Adapter;
    return S_OK;
}

HMONITOR Direct3D9::GetAdapterMonitor(UINT Adapter)
{
    // The handle is made from the adapter number plus one, so adapter 0 gets 1 and null remains
    // free to mean an unknown adapter.
    return Adapter < adapters_.size() ? reinterpret_cast<HMONITOR>(uintptr_t(Adapter + 1)) : nullptr;
}

HRESULT Direct3D9::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                D3DPRESENT_PARAMETERS* pPresentationParameters,
                                IDirect3DDevice9** ppReturnedDeviceInterface)
{
    if (!ppReturnedDeviceInterface)
        return Refuse("CreateDevice", "ppReturnedDeviceInterface is null");
    if (!pPresentationParameters)
        return Refuse("CreateDevice", "pPresentationParameters is null");
    *ppReturnedDeviceInterface = nullptr;
    // Tested apart from the type, because DeviceType returns null for both and a bad adapter
    // number should be refused with its own message.
    if (Adapter >= adapters_.size())
        return Refuse("CreateDevice", "adapter %u (there are %zu)", Adapter, adapters_.size());
    const DeviceTypeDescription* d = this->DeviceType(Adapter, DeviceType);
    if (!d)
        return D3DERR_NOTAVAILABLE;
    // A description can carry a failure code for device creation. It is returned as it stands,
    // before the behavior flags are examined.
    if (FAILED(d->createDeviceResult))
        return d->createDeviceResult;
    // Isolates the three vertex processing flags. Comparing the result with each flag in turn
    // rejects both none and a combination, since software and hardware together equal no single
    // flag.
    DWORD vp = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                D3DCREATE_MIXED_VERTEXPROCESSING);
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
        return Refuse("CreateDevice", "BehaviorFlags 0x%X: not exactly one of the vertex processing flags",
                      BehaviorFlags);
    // Mixed processing needs hardware transform and lighting just as hardware processing does;
    // software processing is the one mode without that requirement.
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(d->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return Refuse("CreateDevice", "hardware or mixed vertex processing on a device type without hardware "
                                      "transform and lighting");
    if ((BehaviorFlags & D3DCREATE_PUREDEVICE) && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return Refuse("CreateDevice", "a pure device needs hardware vertex processing");
    if ((BehaviorFlags & D3DCREATE_PUREDEVICE) && !(d->caps.DevCaps & D3DDEVCAPS_PUREDEVICE))
        return Refuse("CreateDevice", "the device type offers no pure device");
    // The result can go unchecked because the adapter, the type and the pointer are known to be
    // valid here. Going through GetDeviceCaps gives the device caps with its own type and ordinal
    // filled in.
    D3DCAPS9 caps{};
    GetDeviceCaps(Adapter, DeviceType, &caps);
    return CreateSoftwareDevice(this, Adapter, DeviceType, hFocusWindow, BehaviorFlags, caps, pPresentationParameters,
                                ppReturnedDeviceInterface);
}

} // namespace d3d9

// Null is the only failure signal, given for a different SDK version or when the hook asks for
// refusal. Otherwise the caller gets a new object and gives it up through Release, which deletes
// it when the count reaches zero.
extern "C" IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion)
{
    if (SDKVersion != D3D_SDK_VERSION || d3d9::TheHooks().refuseDirect3D)
        return nullptr;
    return new d3d9::Direct3D9();
}
