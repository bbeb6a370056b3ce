#include "d3d9/refusal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace d3d9 {

HRESULT Refuse(const char* call, const char* why, ...)
{
    // Room for the newline and the terminator even when the reason is cut.
    char line[256];
    const size_t last = sizeof(line) - 2;
    const int n = std::snprintf(line, sizeof(line) - 1, "Direct3D9: %s: ", call);
    size_t used = n < 0 ? 0 : std::min(size_t(n), last);
    va_list args;
    va_start(args, why);
    const int m = std::vsnprintf(line + used, sizeof(line) - 1 - used, why, args);
    va_end(args);
    if (m > 0)
        used = std::min(used + size_t(m), last);
    line[used] = '\n';
    line[used + 1] = '\0';
    OutputDebugStringA(line);
    return D3DERR_INVALIDCALL;
}

} // namespace d3d9
