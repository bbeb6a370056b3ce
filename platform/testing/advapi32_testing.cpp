/*
 * Sets the registry's test hooks and makes it forget what it has read, so that a changed file
 * takes effect at the next access.
 */
#include "testing/advapi32_testing.h"

#include "win32/advapi32/registry.h"
#include "win32/hooks.h"

namespace win32::testing {

void ResetRegistry()
{
    reg::CloseAllKeys();
    Hooks& hooks = TheHooks();
    hooks.registryFile.clear();
    hooks.registryWriteInterruption = nullptr;
    hooks.registryLockWait.reset();
    reg::Forget();
}

void SetRegistryFile(const std::string& path)
{
    TheHooks().registryFile = path;
    // Without this, contents already read from the previous file would stay in use.
    reg::Forget();
}

std::string RegistryFile() { return reg::FilePath(); }
void ReloadRegistry() { reg::Forget(); }
void SetRegistryWriteInterruption(std::function<void()> hook)
{
    TheHooks().registryWriteInterruption = std::move(hook);
}
void SetRegistryLockWait(int milliseconds) { TheHooks().registryLockWait = milliseconds; }

} // namespace win32::testing
