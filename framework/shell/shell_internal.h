// Helpers shared by the shell's source files.
#pragma once

#include <cstddef>

#include "shell/application.h"

namespace shell {

// The Direct3D adapter ordinal of an adapter-table entry. The table keeps its entries in ordinal
// order without their ordinals and skips adapters that yielded no device, so an entry's index can
// be below its ordinal; the entry is found again by its identifier, from its index upwards.
UINT AdapterOrdinal(IDirect3D9* pDirect3D, const AdapterEntry& adapter, UINT tableIndex);

// The back buffer of the current mode in pParams: the client area in the adapter's desktop format
// when windowed, the chosen full-screen mode's size and format otherwise.
void SetBackBuffer(D3DPRESENT_PARAMETERS* pParams, BOOL bWindowed, const RECT& rcClient, const AdapterEntry& adapter,
                   const ModeEntry& mode);

// With time stopped, the scene is updated once (with a zero frame time) and drawn again on the
// device as it now is; the clock stays frozen at the same application time.
void StepStoppedSceneOnce(CD3DApplication* app);

// True once the application has been closed under its caller: a message box or the device dialog
// runs a modal loop that dispatches the window's messages, and a WM_CLOSE among them releases the
// Direct3D object and the device and destroys the window. The caller then stops and uses neither.
bool RendererClosed(const CD3DApplication* app);

// Appends src to the text in dst (capacity bytes with the terminator), cutting what does not fit.
void AppendBounded(char* dst, size_t capacity, const char* src);

} // namespace shell
