// Refused calls of the Direct3D object, the device and the device's objects: each one that returns
// D3DERR_INVALIDCALL first writes why on the debugger output, one line that names the call and the
// argument or state at fault ("Direct3D9: CreateTexture: width 0"). The programs' normal runs are
// refused nothing, so the lines are always written.
#pragma once

#include <d3d9.h>

namespace d3d9 {

// Writes "Direct3D9: <call>: <why>" (why formatted as printf does; the line cut at 255
// characters) and returns D3DERR_INVALIDCALL.
HRESULT Refuse(const char* call, const char* why, ...) __attribute__((format(printf, 2, 3)));

} // namespace d3d9
