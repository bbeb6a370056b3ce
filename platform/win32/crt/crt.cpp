// Run-time library extras of the platform: low-level file calls and the multibyte string
// functions of the single-byte ANSI code page.
#include <io.h>
#include <mbstring.h>
#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/kernel32/paths.h"

// ---- Low-level files --------------------------------------------------------------------------

// Only regular files open: a directory, a FIFO or a device is refused (EACCES). Every EACCES
// refusal, this or a permission the file lacks, writes a line on the debugger output saying why.
int _open(const char* filename, int oflag, ...)
{
    if (!filename) {
        errno = EINVAL;
        return -1;
    }
    // Read-only is what remains when neither write bit is set. Bits not tested here, such as
    // _O_TEXT and _O_BINARY, are dropped, so bytes pass through with no newline translation.
    int flags = (oflag & _O_RDWR) ? O_RDWR : (oflag & _O_WRONLY) ? O_WRONLY : O_RDONLY;
    if (oflag & _O_APPEND)
        flags |= O_APPEND;
    if (oflag & _O_CREAT)
        flags |= O_CREAT;
    if (oflag & _O_TRUNC)
        flags |= O_TRUNC;
    if (oflag & _O_EXCL)
        flags |= O_EXCL;
    mode_t mode = 0644;
    // The third argument exists only when the caller asks for creation; reading it otherwise would
    // be undefined behaviour.
    if (oflag & _O_CREAT) {
        va_list args;
        va_start(args, oflag);
        const int pmode = va_arg(args, int);
        va_end(args);
        // Only the write bit of pmode counts: without it the new file gets 0444, with it 0644.
        mode = (pmode & _S_IWRITE) ? 0644 : 0444;
    }
    std::string why;
    const int fd = win32::OpenRegularFile(win32::HostPath(filename), flags, mode, why);
    if (fd < 0 && errno == EACCES) {
        // The report may itself change errno, so the caller's EACCES is saved across it.
        const int err = errno;
        OutputDebugStringA((std::string(filename) + ": not opened: " + why + "\n").c_str());
        errno = err;
    }
    return fd;
}

int _close(int fd) { return close(fd); }

namespace {

// Reads or writes the whole count unless the file ends or a call fails; interrupted calls resume.
template <typename Buffer, typename Call>
int Transfer(int fd, Buffer buffer, unsigned int count, Call call)
{
    // A null buffer is accepted with a count of zero; the loop then never runs and the result is
    // 0.
    if (!buffer && count) {
        errno = EINVAL;
        return -1;
    }
    // The result is an int, so a larger request is cut to the largest count it can return.
    if (count > 0x7FFFFFFFu)
        count = 0x7FFFFFFFu;
    size_t done = 0;
    while (done < count) {
        // One call may move less than asked. With count 10 and a first result of 4, the next call
        // asks for 6 bytes at buffer + 4.
        const ssize_t n = call(fd, buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already moved are reported ahead of the error: a failure after 4 bytes returns
            // 4, and only a failure with nothing moved returns -1.
            return done ? (int)done : -1;
        }
        // Zero means end of file for a read; stopping here also keeps a write that makes no
        // progress from looping forever.
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (int)done;
}

} // namespace

int _read(int fd, void* buffer, unsigned int count) { return Transfer(fd, (char*)buffer, count, read); }

int _write(int fd, const void* buffer, unsigned int count) { return Transfer(fd, (const char*)buffer, count, write); }

long _lseek(int fd, long offset, int origin) { return (long)lseek(fd, offset, origin); }

long _filelength(int fd)
{
    // Taking the size from fstat leaves the file position where it was.
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    return (long)st.st_size;
}

int _access(const char* path, int mode)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    // F_OK is zero, so mode 0 tests existence alone, while mode 6 asks for both write and read.
    int m = F_OK;
    if (mode & 2)
        m |= W_OK;
    if (mode & 4)
        m |= R_OK;
    return access(win32::HostPath(path).c_str(), m);
}

int _unlink(const char* filename) { return filename ? unlink(win32::HostPath(filename).c_str()) : -1; }

// ---- Multibyte strings ------------------------------------------------------------------------

unsigned char* _mbschr(const unsigned char* str, unsigned int c)
{
    // Only the low byte of c is searched for, and 0 finds the terminator instead of returning
    // null.
    return str ? (unsigned char*)std::strchr((const char*)str, (int)(c & 0xFF)) : nullptr;
}

unsigned char* _mbsrchr(const unsigned char* str, unsigned int c)
{
    return str ? (unsigned char*)std::strrchr((const char*)str, (int)(c & 0xFF)) : nullptr;
}

unsigned char* _mbscpy(unsigned char* dest, const unsigned char* src)
{
    return (unsigned char*)std::strcpy((char*)dest, (const char*)src);
}

unsigned char* _mbsncpy(unsigned char* dest, const unsigned char* src, size_t count)
{
    // When src has count bytes or more, dest gets no terminator; when it is shorter, the rest of
    // dest is filled with zeros.
    return (unsigned char*)std::strncpy((char*)dest, (const char*)src, count);
}

unsigned char* _mbsnbcpy(unsigned char* dest, const unsigned char* src, size_t count)
{
    // Characters are single bytes here, so a byte count and a character count give the same copy.
    return (unsigned char*)std::strncpy((char*)dest, (const char*)src, count);
}

unsigned char* _mbscat(unsigned char* dest, const unsigned char* src)
{
    return (unsigned char*)std::strcat((char*)dest, (const char*)src);
}

// Steps one byte without looking at it, so the caller must stop at the terminator.
unsigned char* _mbsinc(const unsigned char* current) { return (unsigned char*)(current + 1); }
size_t _mbslen(const unsigned char* str) { return str ? std::strlen((const char*)str) : 0; }
int _mbscmp(const unsigned char* a, const unsigned char* b) { return std::strcmp((const char*)a, (const char*)b); }
int _mbsicmp(const unsigned char* a, const unsigned char* b) { return strcasecmp((const char*)a, (const char*)b); }
// No byte starts a pair, which agrees with the one-byte step of _mbsinc and the byte count of
// _mbslen.
int _ismbblead(unsigned int) { return 0; }
