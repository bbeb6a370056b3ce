// kernel32: clocks, module file name, paths and file attributes, strings, memory, errors,
// debugger output and integer scaling.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "win32/hooks.h"
#include "win32/kernel32/debug_lines.h"
#include "win32/kernel32/internal.h"
#include "win32/kernel32/paths.h"

// ---- Errors -----------------------------------------------------------------------------------

namespace {
// Each thread has its own error value, so a failure in one thread never overwrites what another is
// about to read through GetLastError.
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

// ---- Clocks -----------------------------------------------------------------------------------

namespace {
// Must match the unit MonotonicNanoseconds returns: a program divides a difference of two counters
// by this to get seconds, so 500000000 counts are half a second.
constexpr LONGLONG kCounterFrequency = 1000000000; // nanoseconds of the monotonic clock

LONGLONG MonotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (LONGLONG)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return FALSE;
    // With the hook set, both performance calls give 0 and FALSE, so a program sees a consistent
    // absence of the counter and can turn to GetTickCount.
    if (win32::TheHooks().noPerformanceCounter) {
        lpFrequency->QuadPart = 0;
        return FALSE;
    }
    lpFrequency->QuadPart = kCounterFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return FALSE;
    if (win32::TheHooks().noPerformanceCounter) {
        lpPerformanceCount->QuadPart = 0;
        return FALSE;
    }
    lpPerformanceCount->QuadPart = MonotonicNanoseconds();
    return TRUE;
}

ULONGLONG GetTickCount64() { return (ULONGLONG)(MonotonicNanoseconds() / 1000000); }
DWORD GetTickCount() { return (DWORD)GetTickCount64(); }

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // Split because tv_nsec must stay below one second: 2500 ms becomes 2 s and 500000000 ns.
    timespec ts{(time_t)(dwMilliseconds / 1000), (long)(dwMilliseconds % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only
    // for the rest and not for the whole time again.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// ---- Process ----------------------------------------------------------------------------------

namespace {
// A function-local static, so the line exists whenever it is first asked for, even during static
// initialisation. It is empty until SetCommandLine has run.
std::string& CommandLine()
{
    static std::string line;
    return line;
}
} // namespace

void win32::SetCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i)
            line += ' ';
        // Only the program's own path is put in Windows form; the other arguments pass unchanged,
        // since a '/' there may begin an option.
        const std::string arg = i == 0 ? WindowsPath(argv[i]) : std::string(argv[i]);
        // An empty argument or one with a blank is quoted, or it would vanish or fall apart when
        // the line is split again: /opt/my game/run, -w and an empty argument give "\opt\my
        // game\run" -w "".
        const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    CommandLine() = line;
}

// The pointer leads into the stored line itself, not a copy; a later SetCommandLine may invalidate
// it.
LPSTR GetCommandLineA() { return CommandLine().data(); }
DWORD GetCurrentProcessId() { return (DWORD)getpid(); }
// The kernel's thread id, which for the main thread equals the process id.
DWORD GetCurrentThreadId() { return (DWORD)syscall(SYS_gettid); }
HANDLE GetCurrentProcess() { return (HANDLE)(intptr_t)-1; }

DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize)
{
    const char* value = lpName ? std::getenv(lpName) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const DWORD len = (DWORD)std::strlen(value);
    // The two results count differently: for "hello" a buffer of 5 is too small and the call
    // returns 6, terminator included, with the buffer untouched; a buffer of 6 is filled and the
    // call returns 5.
    if (!lpBuffer || nSize <= len)
        return len + 1;
    std::memcpy(lpBuffer, value, len + 1);
    return len;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule && hModule != GetModuleHandleA(NULL)) {
        // The layer's own modules have no file.
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // A name set in the hooks takes precedence; the running executable's own link is read only
    // when there is none.
    std::string host = win32::TheHooks().moduleFileName;
    if (host.empty()) {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n <= 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        // readlink writes no terminator, so the length it returned must be passed along.
        host.assign(buf, (size_t)n);
    }
    const std::string path = win32::WindowsPath(host);
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Equality counts as too small because the terminator needs a place: a path of 10 characters
    // with nSize 5 leaves 4 characters and the terminator, and the call returns 5.
    if (path.size() >= nSize) {
        // Cut to nSize characters including the terminator.
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return (DWORD)path.size();
}

// ---- Paths and files --------------------------------------------------------------------------

std::string win32::HostPath(const char* path)
{
    std::string s = path ? path : "";
    // Only the two characters of the prefix go: "C:\data\a.txt" becomes "/data/a.txt", while
    // "C:a.txt" becomes "a.txt" and is taken from the current directory. A null path gives an
    // empty string.
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
        s.erase(0, 2);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

std::string win32::WindowsPath(const std::string& hostPath)
{
    std::string s = hostPath;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

namespace {

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "not a plain file";
}

} // namespace

int win32::OpenRegularFile(const std::string& hostPath, int flags, mode_t mode, std::string& why, off_t* size)
{
    // O_NONBLOCK keeps the open from waiting for the other end of a FIFO; O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    struct stat st;
    if (fd < 0) {
        // Saved at once, since stat, close and the building of strings below may change errno, and
        // the caller is promised its value.
        const int err = errno;
        // A FIFO without a reader refuses a non-blocking open for writing; say what it is.
        if ((err == ENXIO || err == EISDIR) && stat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            why = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
            errno = EACCES;
        } else {
            why = std::strerror(err);
            errno = err;
        }
        return -1;
    }
    // Asked of the open descriptor and not of the path, so the answer holds for the very file that
    // was opened even if the name now leads elsewhere.
    if (fstat(fd, &st) != 0) {
        const int err = errno;
        why = std::strerror(err);
        close(fd);
        errno = err;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
        close(fd);
        errno = EACCES;
        return -1;
    }
    // Non-blocking mode was wanted for the open alone; the caller gets a descriptor that blocks as
    // usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size)
        *size = st.st_size;
    return fd;
}

win32::FileRead win32::ReadRegularFile(const std::string& hostPath, size_t maxSize, std::string& data, std::string& why)
{
    data.clear();
    off_t size = 0;
    const int fd = OpenRegularFile(hostPath, O_RDONLY, 0, why, &size);
    if (fd < 0)
        return FileRead::OpenFailed;
    // Closed also when the buffer cannot be had.
    const struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    // Checked before the buffer is sized, so an oversized file costs no memory. The size may still
    // change while reading, hence the second check in the loop below.
    if (uint64_t(size) > maxSize)
        return FileRead::TooLarge;
    // Reads into [at, at + n): the count, 0 at the end of the file, -1 on an error (with `why`).
    const auto readSome = [&](char* at, size_t n) -> ssize_t {
        for (;;) {
            const ssize_t got = read(fd, at, n);
            // A read broken off by a signal before any data arrived is simply repeated; everything
            // else goes back to the caller.
            if (got >= 0 || errno != EINTR) {
                if (got < 0)
                    why = std::strerror(errno);
                return got;
            }
        }
    };
    data.resize(size_t(size));
    size_t done = 0;
    // Starts above 0 so that a file with a reported size of 0 skips the first loop yet still
    // enters the second; files under /proc report 0 and have content all the same. After the first
    // loop, 0 means the end came early and -1 an error, and both skip the second.
    ssize_t n = 1;
    while (done < data.size() && (n = readSome(data.data() + done, data.size() - done)) > 0)
        done += size_t(n);
    data.resize(done); // shorter when the file shrank meanwhile
    // A file that grew meanwhile is read to its end, but never past maxSize.
    char more[65536];
    while (n > 0 && (n = readSome(more, sizeof more)) > 0) {
        // Tested before appending, so data never exceeds maxSize. With a limit of 100, a file that
        // reported 60 bytes and grew to 130 yields 60, then a piece of 70, and ends as TooLarge.
        if (data.size() + size_t(n) > maxSize) {
            data.clear();
            return FileRead::TooLarge;
        }
        data.append(more, size_t(n));
    }
    if (n < 0) {
        data.clear();
        return FileRead::ReadFailed;
    }
    return FileRead::Ok;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    char host[4096];
    if (!getcwd(host, sizeof(host))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::string path = win32::WindowsPath(host);
    if (!lpBuffer || nBufferLength <= path.size())
        return (DWORD)path.size() + 1;
    std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
    return (DWORD)path.size();
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    // The directory belongs to the whole process, so this also moves the base of relative paths in
    // other threads.
    if (!lpPathName || chdir(win32::HostPath(lpPathName).c_str()) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string host = win32::HostPath(lpFileName);
    // A bare "C:" leaves an empty path here and so names the current directory. After this block
    // host is never empty, which host.back() below relies on.
    if (host.empty() || host[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof(cwd))) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return 0;
        }
        host = std::string(cwd) + "/" + host;
    }
    // Lexical normalisation, as the platform does: no file system access.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= host.size()) {
        size_t j = host.find('/', i);
        if (j == std::string::npos)
            j = host.size();
        const std::string part = host.substr(i, j - i);
        if (part == "..") {
            // A ".." at the root has nothing to remove and is dropped: "\..\a" becomes "\a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    const bool trailing = host.back() == '/';
    std::string full;
    for (const std::string& p : parts)
        full += "\\" + p;
    // No parts at all means the root, which is a single backslash; otherwise a separator at the
    // end of the input is kept.
    if (full.empty() || trailing)
        full += "\\";
    if (!lpBuffer || nBufferLength <= full.size())
        return (DWORD)full.size() + 1;
    std::memcpy(lpBuffer, full.c_str(), full.size() + 1);
    if (lpFilePart) {
        // Points into the caller's buffer, and is NULL when the path ends in a backslash, as there
        // is no file part then. It is not written when the buffer is too small.
        char* last = std::strrchr(lpBuffer, '\\');
        *lpFilePart = (last && last[1]) ? last + 1 : NULL;
    }
    return (DWORD)full.size();
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string host = win32::HostPath(lpFileName);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        // Tells a missing file from a missing folder: for "a/b.txt" the folder "a" is looked up,
        // and its absence gives ERROR_PATH_NOT_FOUND. errno is tested first because access may
        // overwrite it.
        SetLastError(errno == ENOENT && host.find('/') != std::string::npos &&
                             access(host.substr(0, host.rfind('/')).c_str(), F_OK) != 0
                         ? ERROR_PATH_NOT_FOUND
                         : ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    // Read-only means that this process may not write the file, whether through its mode bits or a
    // read-only mount.
    if (access(host.c_str(), W_OK) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    const char* base = std::strrchr(host.c_str(), '/');
    base = base ? base + 1 : host.c_str();
    // The host's convention of a leading dot stands for the hidden attribute; "." and ".." are
    // directory references and are left out.
    if (base[0] == '.' && base[1] && std::strcmp(base, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is returned just when no other
    // attribute applies.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    if (!lpFileName || unlink(win32::HostPath(lpFileName).c_str()) != 0) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

// ---- Strings ----------------------------------------------------------------------------------
// As on the platform, a NULL argument does not crash: the call does nothing.

namespace {

// At most maxLength - 1 characters of src and the terminator; nothing for a length of 0 or less.
template <class Char>
Char* CopyBounded(Char* dst, const Char* src, int maxLength)
{
    if (!dst || !src)
        return NULL;
    if (maxLength <= 0)
        return dst;
    int i = 0;
    // The limit counts characters, not bytes, and includes the terminator: 4 with "hello" gives
    // "hel", and 1 gives an empty string.
    for (; i < maxLength - 1 && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

} // namespace

LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return NULL;
    return std::strcpy(lpString1, lpString2);
}

LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength)
{
    return CopyBounded(lpString1, lpString2, iMaxLength);
}

LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return NULL;
    return std::strcat(lpString1, lpString2);
}

int lstrlenA(LPCSTR lpString) { return lpString ? (int)std::strlen(lpString) : 0; }

int lstrcmpA(LPCSTR a, LPCSTR b)
{
    // NULL compares as an empty string, so two NULLs are equal. strcmp promises only a sign, which
    // the next line narrows to -1, 0 or 1.
    const int r = std::strcmp(a ? a : "", b ? b : "");
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpiA(LPCSTR a, LPCSTR b)
{
    const int r = strcasecmp(a ? a : "", b ? b : "");
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrlenW(LPCWSTR s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

LPWSTR lstrcpyW(LPWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return NULL;
    int i = 0;
    for (; b[i]; ++i)
        a[i] = b[i];
    a[i] = 0;
    return a;
}

LPWSTR lstrcpynW(LPWSTR a, LPCWSTR b, int n) { return CopyBounded(a, b, n); }

// ---- Debugger output --------------------------------------------------------------------------

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (!lpOutputString)
        return;
    // The hook gets the text in addition to stderr, not in its place.
    if (const auto& hook = win32::TheHooks().debugOutput)
        hook(lpOutputString);
    std::fputs(lpOutputString, stderr);
}

namespace win32 {

void WriteDebugLine(const char* layer, const char* call, const char* why, va_list args)
{
    // Room for the newline and the terminator even when the reason is cut.
    char line[kDebugLine + 1];
    // The buffer has 256 bytes: up to 254 of text, then the newline and the terminator, which
    // makes 255 characters at most.
    const size_t last = sizeof(line) - 2;
    const int n = std::snprintf(line, sizeof(line) - 1, "%s: %s: ", layer, call);
    // snprintf returns the length it would have needed, which may exceed the buffer; the cap keeps
    // the following writes inside. At 254 the reason has room only for its terminator.
    size_t used = n < 0 ? 0 : std::min(size_t(n), last);
    const int m = std::vsnprintf(line + used, sizeof(line) - 1 - used, why, args);
    if (m > 0)
        used = std::min(used + size_t(m), last);
    line[used] = '\n';
    line[used + 1] = '\0';
    OutputDebugStringA(line);
}

void WriteDebugLines(const std::string& text)
{
    char line[kDebugLine + 1];
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // Text past 254 characters of a line is dropped, not carried over; at then moves on past
        // the newline found in the source. An empty line still goes out as a newline, and the last
        // line gets one even if the text has none.
        const size_t used = std::min(end - at, sizeof(line) - 2);
        std::memcpy(line, text.data() + at, used);
        line[used] = '\n';
        line[used + 1] = '\0';
        OutputDebugStringA(line);
        at = end + 1;
    }
}

} // namespace win32

BOOL IsDebuggerPresent() { return FALSE; }
void DebugBreak() { std::fputs("DebugBreak\n", stderr); }

// ---- Arithmetic -------------------------------------------------------------------------------

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    // The product of two 32-bit values always fits in 64 bits, so no intermediate result
    // overflows.
    const long long product = (long long)nNumber * nNumerator;
    const bool negative = (product < 0) != (nDenominator < 0);
    // Negating in unsigned arithmetic is defined for every value, so INT_MIN as an operand or
    // divisor needs no special case.
    const unsigned long long p = product < 0 ? 0ull - (unsigned long long)product : (unsigned long long)product;
    const unsigned long long d =
        nDenominator < 0 ? 0ull - (unsigned long long)(long long)nDenominator : (unsigned long long)nDenominator;
    // Rounded half away from zero.
    const unsigned long long q = (p + d / 2) / d;
    // The negative side reaches one further: 2147483648 is allowed there as INT_MIN, while a
    // positive result stops at 2147483647. The -1 for failure can also be a true result.
    if (negative ? q > (unsigned long long)INT_MAX + 1 : q > (unsigned long long)INT_MAX)
        return -1;
    return negative ? (int)(0ll - (long long)q) : (int)q;
}

// ---- Memory -----------------------------------------------------------------------------------
// A block carries its size in front; the handle is the block's address for fixed and movable
// memory alike (GlobalLock returns it).

namespace {
// The alignment also rounds the header's size up to a multiple of 16, so the memory behind it
// keeps the alignment the allocator gave the raw block.
struct alignas(16) BlockHeader {
    SIZE_T size;
    UINT magic;
};
constexpr UINT kBlockMagic = 0x474C4F42; // "GLOB"

// Reads the bytes just in front of the handle, so a non-null handle must have readable memory
// there. A missing mark gives nullptr, which the callers treat as an invalid handle.
BlockHeader* HeaderOf(HGLOBAL h)
{
    if (!h)
        return nullptr;
    BlockHeader* header = (BlockHeader*)h - 1;
    return header->magic == kBlockMagic ? header : nullptr;
}
} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    // The limit of 2^40 bytes also keeps the addition of the header size below from wrapping
    // around.
    if (dwBytes > ((SIZE_T)1 << 40)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    // Of the flags only GMEM_ZEROINIT has an effect; without it the contents are indeterminate.
    void* raw = (uFlags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(BlockHeader) + dwBytes)
                                         : std::malloc(sizeof(BlockHeader) + dwBytes);
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    BlockHeader* header = (BlockHeader*)raw;
    header->size = dwBytes;
    header->magic = kBlockMagic;
    return (HGLOBAL)(header + 1);
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return NULL;
    // NULL means success here, and a handle that is not recognised comes back unchanged. The
    // pointer to release is the header's, since that is what the allocator returned.
    BlockHeader* header = HeaderOf(hMem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    header->magic = 0;
    std::free(header);
    return NULL;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    if (!HeaderOf(hMem)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    // Fixed blocks carry no lock count.
    if (!HeaderOf(hMem))
        SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    BlockHeader* header = HeaderOf(hMem);
    // The size as requested, without the header. An allocation of 0 bytes has a valid handle and
    // also reports 0.
    return header ? header->size : 0;
}

// Local and global memory are one and the same here, so the handles work with either family;
// LMEM_ZEROINIT has the same value as GMEM_ZEROINIT.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) { return GlobalAlloc(uFlags, uBytes); }
HLOCAL LocalFree(HLOCAL hMem) { return GlobalFree(hMem); }
