#include "testing/advapi32_testing.h"

#include "win32/advapi32/registry.h"

namespace win32::testing {

void ResetRegistry() { reg::ResetForTesting(); }
void SetRegistryFile(const std::string& path) { reg::SetFileOverride(path); }
std::string RegistryFile() { return reg::FilePath(); }
void ReloadRegistry() { reg::Forget(); }
void SetRegistryWriteInterruption(std::function<void()> hook) { reg::SetWriteInterruption(std::move(hook)); }
void SetRegistryLockWait(int milliseconds) { reg::SetLockWait(milliseconds); }

} // namespace win32::testing
