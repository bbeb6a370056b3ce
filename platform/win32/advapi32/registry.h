// Internal control of the registry store (used by the testing interface).
#pragma once

#include <functional>
#include <string>

namespace win32::reg {

// The file the registry lives in: the override when set, else PLATFORM_REGISTRY_FILE, else
// $XDG_CONFIG_HOME (or ~/.config)/lighting-demos/registry.txt. Empty when none can be found.
std::string FilePath();
void SetFileOverride(const std::string& path);   // empty: back to the setting
// Drops what was loaded, so the next call reads the file again as a new process would.
void Forget();
// Called while a change is written, after half of the temporary file is out and before it is
// flushed and renamed over the registry file.
void SetWriteInterruption(std::function<void()> hook);
// How long a writer waits for another process's lock (5 s unless set).
void SetLockWait(int milliseconds);
// Closes every open key handle and clears the hooks, the lock wait and the override.
void ResetForTesting();

}  // namespace win32::reg
