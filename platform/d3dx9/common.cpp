// Debugger output and file reading for the D3DX functions.
#include "d3dx9/internal.h"

#include <cerrno>
#include <cstdarg>

#include "win32/kernel32/debug_lines.h"
#include "win32/kernel32/paths.h"

namespace d3dx {

// Sends prefixed lines to the debugger and reads whole files, reporting the outcome as a
// ReadStatus plus a reason in why. Refuse logs a formatted reason and returns D3DERR_INVALIDCALL,
// so callers can return its result directly.
void Trace(const std::string& text)
{
    const std::string line = "D3DX: " + text + "\n";
    OutputDebugStringA(line.c_str());
}

HRESULT Refuse(const char* call, const char* why, ...)
{
    va_list args;
    va_start(args, why);
    win32::WriteDebugLine("D3DX", call, why, args);
    va_end(args);
    return D3DERR_INVALIDCALL;
}

ReadStatus ReadWholeFile(const char* path, size_t maxSize, std::string& data, std::string& why)
{
    data.clear();
    if (!path || !*path) {
        why = "no file name";
        return ReadStatus::NotFound;
    }
    switch (win32::ReadRegularFile(win32::HostPath(path), maxSize, data, why)) {
    case win32::FileRead::Ok:
        return ReadStatus::Ok;
    case win32::FileRead::OpenFailed:
        // A missing file or a path component that is not a directory counts as not found; other
        // open errors are failures. Unlike the cases below, why is left as ReadRegularFile set it.
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::NotFound : ReadStatus::Failed;
    case win32::FileRead::TooLarge:
        why = "the file is larger than the supported maximum";
        return ReadStatus::TooLarge;
    case win32::FileRead::ReadFailed:
        break;
    }
    why = "read error";
    return ReadStatus::Failed;
}

} // namespace d3dx
