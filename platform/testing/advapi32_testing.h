// Test control of the registry (advapi32): the file it is kept in, re-reading it as a new
// process would, interrupting a write, and the wait for another process's lock.
#pragma once

#include <functional>
#include <string>

namespace win32::testing {

// Back to the layer's own registry: the file from the layer's setting (read again at next use),
// every open key handle closed, no write interruption, a lock wait of 5 s.
void ResetRegistry();
// The file the registry is kept in from now on (empty: the layer's setting again); the next call
// reads it.
void SetRegistryFile(const std::string& path);
std::string RegistryFile();
// Forgets what was read, so the next call reads the file again as a new process would.
void ReloadRegistry();
// Called in the middle of every registry write: after half of the temporary file is written and
// before it is flushed and renamed over the registry file. A test that ends its process here sees
// what an interrupted write leaves behind.
void SetRegistryWriteInterruption(std::function<void()> hook);
// How long a registry write waits for a lock that another process holds.
void SetRegistryLockWait(int milliseconds);

} // namespace win32::testing
