// Path conversion between the Windows form the programs use and the host's form, and the opening
// of the files that the layer reads.
#pragma once

#include <sys/types.h>

#include <string>

namespace win32 {

// A path as the host opens it: '\\' becomes '/', and a drive prefix ("C:") is dropped.
std::string HostPath(const char* path);
// A host path in Windows form: '/' becomes '\\'.
std::string WindowsPath(const std::string& hostPath);

// Opens a host path with open(2)'s flags and mode, without waiting on what it names (a FIFO or a
// device never blocks the open), and only if it is a regular file. Otherwise -1, with errno set
// (EACCES for anything but a regular file) and `why` saying what is wrong ("it is a FIFO, not a
// regular file", or the system's text of the error).
// When size is given, it receives the file's size.
int OpenRegularFile(const std::string& hostPath, int flags, mode_t mode, std::string& why, off_t* size = nullptr);

enum class FileRead { Ok, OpenFailed, TooLarge, ReadFailed };
// Reads the whole of a regular file of at most maxSize bytes into data (empty unless Ok), opened as
// OpenRegularFile opens it for reading. OpenFailed leaves errno and `why` as OpenRegularFile set
// them; ReadFailed sets `why` to the system's text of the error; TooLarge leaves `why` alone.
FileRead ReadRegularFile(const std::string& hostPath, size_t maxSize, std::string& data, std::string& why);

} // namespace win32
