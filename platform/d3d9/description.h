// What the device describes to the testing interface as it is: the adapters the Direct3D object
// reports (the device's own defaults, from which tests build descriptions of their own), and the
// device cursor as a device holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <d3d9.h>

namespace d3d9 {

// One device type of an adapter as the Direct3D object reports it.
struct DeviceTypeDescription {
    bool present = true; // false: GetDeviceCaps and CheckDeviceType fail (not installed)
    D3DCAPS9 caps{};
    std::vector<D3DFORMAT> adapterFormats; // display formats CheckDeviceType accepts
    std::vector<D3DFORMAT> depthFormats;   // depth-stencil formats CheckDeviceFormat accepts
    bool postPixelShaderBlending = true;   // D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING
    // Multisample types CheckDeviceMultiSampleType reports besides D3DMULTISAMPLE_NONE, each for
    // one surface format (the device itself still renders one sample per pixel).
    struct MultiSample {
        D3DFORMAT format;
        D3DMULTISAMPLE_TYPE type;
    };
    std::vector<MultiSample> multiSampleTypes;
    HRESULT createDeviceResult = S_OK; // a failure makes CreateDevice return it
};

struct AdapterDescription {
    std::string description; // D3DADAPTER_IDENTIFIER9::Description
    D3DDISPLAYMODE desktopMode{};
    std::vector<D3DDISPLAYMODE> modes; // in the order EnumAdapterModes reports them
    DeviceTypeDescription hal;
    DeviceTypeDescription ref;
};

// The device's own description: one adapter with the display's desktop and modes, a
// multi-threaded HAL and a single-threaded REF, both with DefaultCaps.
std::vector<AdapterDescription> DefaultAdapters();
D3DCAPS9 DefaultCaps(D3DDEVTYPE type, UINT adapter);

// The device cursor: the image of SetCursorProperties (A8R8G8B8 rows, top-down), its hot spot,
// the position and whether it is shown.
struct DeviceCursor {
    bool visible = false;
    int x = 0, y = 0;
    UINT hotX = 0, hotY = 0;
    UINT width = 0, height = 0;
    std::vector<uint32_t> argb;
};

} // namespace d3d9
