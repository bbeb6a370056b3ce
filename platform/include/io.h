// Low-level file calls of the run-time library. Paths accept both '\\' and '/'.
#pragma once

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000
#define _O_RAW _O_BINARY
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

// Returns a descriptor, or -1 with errno set. _O_BINARY and _O_TEXT have no effect.
int _open(const char* filename, int oflag, ...);
int _close(int fd);
int _read(int fd, void* buffer, unsigned int count);
int _write(int fd, const void* buffer, unsigned int count);
long _lseek(int fd, long offset, int origin);
// Length of the open file in bytes, or -1.
long _filelength(int fd);
int _access(const char* path, int mode);
int _unlink(const char* filename);
