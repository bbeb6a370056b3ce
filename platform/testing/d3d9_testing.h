// Testing interface of the software Direct3D 9 device: the adapter description that the Direct3D
// object reports, failure injection, draw counters and back-buffer read-back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <d3d9.h>

namespace d3d9testing {

// One device type of an adapter as the Direct3D object reports it.
struct DeviceTypeDescription {
    bool present = true;                 // false: GetDeviceCaps and CheckDeviceType fail (not installed)
    D3DCAPS9 caps{};
    std::vector<D3DFORMAT> adapterFormats;   // display formats CheckDeviceType accepts
    std::vector<D3DFORMAT> depthFormats;     // depth-stencil formats CheckDeviceFormat accepts
    bool postPixelShaderBlending = true;     // D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING
    // Multisample types CheckDeviceMultiSampleType reports besides D3DMULTISAMPLE_NONE, each for
    // one surface format (the device itself still renders one sample per pixel).
    struct MultiSample {
        D3DFORMAT format;
        D3DMULTISAMPLE_TYPE type;
    };
    std::vector<MultiSample> multiSampleTypes;
    HRESULT createDeviceResult = S_OK;       // a failure makes CreateDevice return it
};

struct AdapterDescription {
    std::string description;                 // D3DADAPTER_IDENTIFIER9::Description
    D3DDISPLAYMODE desktopMode{};
    std::vector<D3DDISPLAYMODE> modes;       // in the order EnumAdapterModes reports them
    DeviceTypeDescription hal;
    DeviceTypeDescription ref;
};

// The description the Direct3D object reports by default: one adapter with the display's desktop
// and modes, a multi-threaded HAL and a single-threaded REF.
std::vector<AdapterDescription> DefaultAdapters();
D3DCAPS9 DefaultCaps(D3DDEVTYPE type, UINT adapter);

// Replaces the description for Direct3D objects created from now on (and for their devices).
void SetAdapters(const std::vector<AdapterDescription>& adapters);

// While set, Direct3DCreate9 gives no object, as where Direct3D 9 is not available.
void FailDirect3DCreate(bool fail);

// The next `count` calls of IDirect3DDevice9::Reset fail with hr (count 0 clears).
void FailNextResets(HRESULT hr, int count = 1);

// Marks the device lost as if its full-screen window had lost focus: TestCooperativeLevel reports
// D3DERR_DEVICELOST until the loss is ended, then D3DERR_DEVICENOTRESET until Reset succeeds.
void ForceDeviceLoss(IDirect3DDevice9* device);
void EndDeviceLoss(IDirect3DDevice9* device);

// Counters of one device since its creation or the last ResetCounters.
struct DrawCounters {
    uint64_t drawCalls = 0;
    uint64_t primitives = 0;      // primitives submitted
    uint64_t vertices = 0;        // vertices processed by the vertex stage
    uint64_t pixelsShaded = 0;    // pixels that ran the pixel stage
    uint64_t clears = 0;
    uint64_t presents = 0;
    uint64_t resets = 0;
};
DrawCounters GetDrawCounters(IDirect3DDevice9* device);
void ResetCounters(IDirect3DDevice9* device);

// Copies render target 0 as 0xAARRGGBB values, rows top-down; false without a device or target.
bool ReadRenderTarget(IDirect3DDevice9* device, std::vector<uint32_t>& pixels, UINT& width, UINT& height);

// The device cursor as the device holds it (for full-screen overlay tests).
struct CursorState {
    bool visible = false;
    int x = 0, y = 0;
    UINT hotX = 0, hotY = 0;
    UINT width = 0, height = 0;
    std::vector<uint32_t> argb;
};
CursorState GetCursorState(IDirect3DDevice9* device);

// Worker threads of the HAL pipeline (0: the number of cores). For benchmarks and tests.
void SetHalThreads(int threads);

// Back to the defaults above: default adapters, no injected failures, default thread count.
void ResetAll();

} // namespace d3d9testing
