// Testing interface of the software Direct3D 9 device: the adapter description that the Direct3D
// object reports, failure injection, draw counters and back-buffer read-back. Only tests and
// benchmarks link it; the programs never carry it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <d3d9.h>

#include "d3d9/description.h"

namespace d3d9::testing {

// The description the Direct3D object reports by default: one adapter with the display's desktop
// and modes, a multi-threaded HAL and a single-threaded REF.
using d3d9::AdapterDescription;
using d3d9::DefaultAdapters;
using d3d9::DefaultCaps;
using d3d9::DeviceTypeDescription;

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
    uint64_t primitives = 0;   // primitives submitted
    uint64_t vertices = 0;     // vertices processed by the vertex stage
    uint64_t pixelsShaded = 0; // pixels that ran the pixel stage
    uint64_t clears = 0;
    uint64_t presents = 0;
    uint64_t resets = 0;
};
DrawCounters GetDrawCounters(IDirect3DDevice9* device);
void ResetCounters(IDirect3DDevice9* device);

// Copies render target 0 as 0xAARRGGBB values, rows top-down; false without a device or target.
bool ReadRenderTarget(IDirect3DDevice9* device, std::vector<uint32_t>& pixels, UINT& width, UINT& height);

// The device cursor as the device holds it (for full-screen overlay tests).
using CursorState = d3d9::DeviceCursor;
CursorState GetCursorState(IDirect3DDevice9* device);

// Worker threads of the HAL pipeline (0: the number of cores). For benchmarks and tests.
void SetHalThreads(int threads);

// Back to the defaults above: default adapters, no injected failures, default thread count.
void ResetAll();

} // namespace d3d9::testing
