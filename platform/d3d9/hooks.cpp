/*
 * Hands out one shared Hooks, created on first use and never deleted.
 */
#include "d3d9/hooks.h"

namespace d3d9 {

Hooks& TheHooks()
{
    static Hooks* hooks = new Hooks;
    return *hooks;
}

} // namespace d3d9
