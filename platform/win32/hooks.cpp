/*
 * Holds the process's one Hooks object, created on first use.
 */
#include "win32/hooks.h"

namespace win32 {

Hooks& TheHooks()
{
    static Hooks* hooks = new Hooks;
    return *hooks;
}

} // namespace win32
