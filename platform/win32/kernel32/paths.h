// Path conversion between the Windows form the programs use and the host's form.
#pragma once

#include <string>

namespace win32 {

// A path as the host opens it: '\\' becomes '/', and a drive prefix ("C:") is dropped.
std::string HostPath(const char* path);
// A host path in Windows form: '/' becomes '\\'.
std::string WindowsPath(const std::string& hostPath);

} // namespace win32
