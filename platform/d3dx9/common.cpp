// Debugger output and file reading for the D3DX functions.
#include "d3dx9/internal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "win32/kernel32/paths.h"

namespace d3dx {

void Trace(const std::string& text)
{
    const std::string line = "D3DX: " + text + "\n";
    OutputDebugStringA(line.c_str());
}

HRESULT Refuse(const char* call, const char* why, ...)
{
    char reason[201];
    va_list args;
    va_start(args, why);
    std::vsnprintf(reason, sizeof(reason), why, args);
    va_end(args);
    Trace(std::string(call) + ": " + reason);
    return D3DERR_INVALIDCALL;
}

ReadStatus ReadWholeFile(const char* path, size_t maxSize, std::vector<uint8_t>& data, std::string& why)
{
    data.clear();
    if (!path || !*path) {
        why = "no file name";
        return ReadStatus::NotFound;
    }
    const std::string host = win32::HostPath(path);
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) {
        const int err = errno;
        why = std::strerror(err);
        return err == ENOENT || err == ENOTDIR ? ReadStatus::NotFound : ReadStatus::Failed;
    }
    ReadStatus status = ReadStatus::Ok;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        why = "cannot seek";
        status = ReadStatus::Failed;
    } else {
        const long size = std::ftell(f);
        if (size < 0) {
            why = "cannot tell its length (a directory?)";
            status = ReadStatus::Failed;
        } else if (uint64_t(size) > maxSize) {
            why = "the file is larger than the supported maximum";
            status = ReadStatus::TooLarge;
        } else {
            std::rewind(f);
            data.resize(size_t(size));
            if (size && std::fread(data.data(), 1, data.size(), f) != data.size()) {
                why = "read error";
                data.clear();
                status = ReadStatus::Failed;
            }
        }
    }
    std::fclose(f);
    return status;
}

}  // namespace d3dx
