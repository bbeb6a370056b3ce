// The adapter description behind the Direct3D object (the device's own, or one a test gave).
#pragma once

#include <vector>

#include "d3d9/description.h"

namespace d3d9 {

// A snapshot of the current description, taken when a Direct3D object is created.
std::vector<AdapterDescription> CurrentAdapters();

// Formats the device can render to, sample and use for depth.
bool IsDisplayFormat(D3DFORMAT f);
bool IsRenderTargetFormat(D3DFORMAT f);
bool IsTextureFormat(D3DFORMAT f);
bool IsDepthFormat(D3DFORMAT f);

// Worker threads for a new HAL device.
int HalThreads();

} // namespace d3d9
