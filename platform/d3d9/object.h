// The Direct3D object: adapters, device types, formats, modes; creates devices.
#pragma once

#include <atomic>
#include <vector>

#include <d3d9.h>

#include "d3d9/adapters.h"

namespace d3d9 {

// Implements IDirect3D9 over a list of adapter descriptions. Interface calls name an adapter by
// number, and Adapter and DeviceType are the const lookups from that number to a description. With
// a private destructor, an instance has to live on the heap, and outside code cannot delete it but
// must go through the COM reference count.
class Direct3D9 final : public IDirect3D9 {
public:
    Direct3D9();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override;
    UINT STDMETHODCALLTYPE GetAdapterCount() override;
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                   D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    // Pairs with EnumAdapterModes: by the interface's contract, Mode there runs from 0 to this
    // count minus 1 for the same adapter and Format.
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode,
                                               D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                              D3DFORMAT BackBufferFormat, BOOL bWindowed) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                                DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                         BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                                         DWORD* pQualityLevels) override;
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                                     D3DFORMAT RenderTargetFormat,
                                                     D3DFORMAT DepthStencilFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                                          D3DFORMAT TargetFormat) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override;
    // The parameter block is not const because the interface lets CreateDevice write settled
    // values back into it.
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                           D3DPRESENT_PARAMETERS* pPresentationParameters,
                                           IDirect3DDevice9** ppReturnedDeviceInterface) override;

    // The description of one device type, or null when the adapter or type does not exist.
    const DeviceTypeDescription* DeviceType(UINT adapter, D3DDEVTYPE type) const;
    const AdapterDescription* Adapter(UINT adapter) const;

private:
    ~Direct3D9() = default;
    // Starts at 1, so whoever constructs the object already owns a reference and must not add one
    // for itself. It is atomic because references may be taken and dropped on different threads.
    std::atomic<ULONG> refs_{1};
    // Held by value, so the descriptions end with this object. Growing or shrinking the vector
    // would invalidate pointers to its elements.
    std::vector<AdapterDescription> adapters_;
};

} // namespace d3d9
