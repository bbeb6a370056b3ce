// The one seam between the device and its testing library: what a test can change or watch.
// Every member is empty by default and the programs never set one, so the device then behaves
// as described everywhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <d3d9.h>

#include "d3d9/description.h"

namespace d3d9 {

// What a device counts as it works (for the testing library's counters).
enum class Counted { DrawCall, Primitives, Vertices, PixelsShaded, Clear, Present, Reset };

struct Hooks {
    // The description of Direct3D objects created from now on, in place of DefaultAdapters().
    std::function<std::vector<AdapterDescription>()> adapters;
    // Direct3DCreate9 gives no object, as where Direct3D 9 is not available.
    bool refuseDirect3D = false;
    // Asked first by every Reset: a failure is returned at once and the device waits for another.
    std::function<HRESULT(IDirect3DDevice9*)> reset;
    // A device is lost while this says so, as if its full-screen window had lost focus.
    std::function<bool(IDirect3DDevice9*)> lost;
    // Worker threads of a new HAL device; 0: one per core.
    int halThreads = 0;
    // Told of each count as it happens, and of each device's end.
    std::function<void(IDirect3DDevice9*, Counted, uint64_t)> count;
    std::function<void(IDirect3DDevice9*)> destroyed;
};

Hooks& TheHooks();

} // namespace d3d9
