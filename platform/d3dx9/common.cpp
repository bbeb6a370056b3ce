// Debugger output and file reading for the D3DX functions.
#include "d3dx9/internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "win32/kernel32/debug_lines.h"
#include "win32/kernel32/paths.h"

namespace d3dx {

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

ReadStatus ReadWholeFile(const char* path, size_t maxSize, std::vector<uint8_t>& data, std::string& why)
{
    data.clear();
    if (!path || !*path) {
        why = "no file name";
        return ReadStatus::NotFound;
    }
    const int fd = win32::OpenRegularFile(win32::HostPath(path), O_RDONLY, 0, why);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::NotFound : ReadStatus::Failed;
    // Closed also when the buffer cannot be had.
    const struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    ReadStatus status = ReadStatus::Ok;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        status = ReadStatus::Failed;
    } else if (uint64_t(st.st_size) > maxSize) {
        why = "the file is larger than the supported maximum";
        status = ReadStatus::TooLarge;
    } else {
        data.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = read(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        if (done != data.size()) {
            why = "read error";
            data.clear();
            status = ReadStatus::Failed;
        }
    }
    return status;
}

} // namespace d3dx
