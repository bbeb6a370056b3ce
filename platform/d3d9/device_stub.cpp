/*
 * Reports no full-screen mode and fails every device creation with D3DERR_NOTAVAILABLE, after
 * setting the caller's pointer to null.
 */
#include "d3d9/device.h"

namespace d3d9 {

const DisplayOverride* FullscreenModeOf(const Direct3D9*, UINT) { return nullptr; }

HRESULT CreateSoftwareDevice(Direct3D9*, UINT, D3DDEVTYPE, HWND, DWORD, const D3DCAPS9&, D3DPRESENT_PARAMETERS*,
                             IDirect3DDevice9** out)
{
    *out = nullptr;
    return D3DERR_NOTAVAILABLE;
}

} // namespace d3d9
