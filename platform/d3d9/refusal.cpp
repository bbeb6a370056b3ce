/*
 * Turns a refused call into a line on the debugger output and the result D3DERR_INVALIDCALL, so
 * that a caller can report and fail in a single return statement.
 */
#include "d3d9/refusal.h"

#include <cstdarg>

#include "win32/kernel32/debug_lines.h"

namespace d3d9 {

HRESULT Refuse(const char* call, const char* why, ...)
{
    va_list args;
    va_start(args, why);
    win32::WriteDebugLine("Direct3D9", call, why, args);
    va_end(args);
    return D3DERR_INVALIDCALL;
}

HRESULT RefuseWithLines(const char* call, const std::string& lines, const char* why, ...)
{
    va_list args;
    va_start(args, why);
    win32::WriteDebugLine("Direct3D9", call, why, args);
    va_end(args);
    win32::WriteDebugLines(lines);
    return D3DERR_INVALIDCALL;
}

} // namespace d3d9
