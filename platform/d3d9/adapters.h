// The adapter description behind the Direct3D object (default, or replaced by tests).
#pragma once

#include <vector>

#include "testing/d3d9_testing.h"

namespace d3d9 {

using d3d9testing::AdapterDescription;
using d3d9testing::DeviceTypeDescription;

// A snapshot of the current description, taken when a Direct3D object is created.
std::vector<AdapterDescription> CurrentAdapters();

// Formats the device can render to, sample and use for depth.
bool IsDisplayFormat(D3DFORMAT f);
bool IsRenderTargetFormat(D3DFORMAT f);
bool IsTextureFormat(D3DFORMAT f);
bool IsDepthFormat(D3DFORMAT f);

// Worker threads for a new HAL device.
int HalThreads();

// Reset failures injected by the testing interface: true (with hr) when this Reset must fail.
bool TakeInjectedResetFailure(HRESULT* hr);

// Direct3DCreate9 must give no object (testing interface).
bool Direct3DCreateFails();

} // namespace d3d9
