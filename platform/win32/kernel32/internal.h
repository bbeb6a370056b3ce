// Services shared inside the Win32 half of the layer (and with its testing interface).
#pragma once

#include <string>

namespace win32 {

// The command line that GetCommandLineA returns, from main's arguments.
void SetCommandLine(int argc, char** argv);

// Debugger output captured since the last clear.
std::string DebugOutputText();
void ClearDebugOutputText();
void SetDebugOutputEcho(bool echo);

// The executable path that GetModuleFileNameA reports from now on, given as a host path (empty:
// the process's own). Lets a test place the executable in a folder tree of its own.
void SetModuleFileNameOverride(const std::string& hostPath);

} // namespace win32
