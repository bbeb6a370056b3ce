// Refused calls of the Direct3D object, the device and the device's objects: each one that returns
// D3DERR_INVALIDCALL first writes why on the debugger output, one line that names the call and the
// argument or state at fault ("Direct3D9: CreateTexture: width 0"). The programs' normal runs are
// refused nothing, so the lines are always written.
#pragma once

#include <string>

#include <d3d9.h>

namespace d3d9 {

// Writes "Direct3D9: <call>: <why>" (why formatted as printf does; the line cut at 255
// characters with its newline, win32/kernel32/debug_lines.h) and returns D3DERR_INVALIDCALL.
HRESULT Refuse(const char* call, const char* why, ...) __attribute__((format(printf, 2, 3)));
// Refuse, then the lines of a longer explanation (a validator's diagnostics) as they stand, each
// cut as that line is.
HRESULT RefuseWithLines(const char* call, const std::string& lines, const char* why, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace d3d9
