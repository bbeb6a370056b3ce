// The software Direct3D 9 device.
#pragma once

#include <d3d9.h>

namespace d3d9 {

class Direct3D9;

// Where a full-screen device has changed the adapter's display mode.
struct DisplayOverride {
    D3DDISPLAYMODE mode;
};
const DisplayOverride* FullscreenModeOf(const Direct3D9* d3d, UINT adapter);

HRESULT CreateSoftwareDevice(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                             const D3DCAPS9& caps, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out);

} // namespace d3d9
