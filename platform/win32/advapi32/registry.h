// The registry store's services for its testing interface (the file it is kept in, a write
// interrupted and the lock wait are hooks: win32/hooks.h).
#pragma once

#include <string>

namespace win32::reg {

// The file the registry lives in: the hooks' file when set, else PLATFORM_REGISTRY_FILE, else
// $XDG_CONFIG_HOME (or ~/.config)/lighting-demos/registry.txt. Empty when none can be found.
std::string FilePath();
// Drops what was loaded, so the next call reads the file again as a new process would.
void Forget();
// Closes every open key handle.
void CloseAllKeys();

} // namespace win32::reg
