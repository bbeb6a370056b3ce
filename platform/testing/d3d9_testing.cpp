/*
 * Injects failures into the Direct3D device and counts its work through the hooks the device
 * consults. A static initialiser installs the hooks for reset, loss, counting and destruction, and
 * they share one State with the functions that tests call. Its mutex is not recursive, so a call
 * that may lead back into a hook has to be made with the lock released.
 */
#include "testing/d3d9_testing.h"

#include <map>
#include <mutex>
#include <set>

#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/hooks.h"
#include "d3d9/resources.h"

namespace d3d9::testing {

namespace {

// What the tests have asked of the device, and what the devices have counted.
struct State {
    std::mutex lock;
    HRESULT resetFailure = S_OK;
    int resetFailures = 0;
    std::set<IDirect3DDevice9*> lost;
    std::map<IDirect3DDevice9*, DrawCounters> counters;
};

State& S()
{
    // Never deleted, so a device released during static destruction can still use it through the
    // hooks.
    static State* s = new State;
    return *s;
}

void Count(IDirect3DDevice9* device, Counted what, uint64_t n)
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    // The first event of a device creates its entry with all counters at zero.
    DrawCounters& c = s.counters[device];
    switch (what) {
    case Counted::DrawCall:
        c.drawCalls += n;
        break;
    case Counted::Primitives:
        c.primitives += n;
        break;
    case Counted::Vertices:
        c.vertices += n;
        break;
    case Counted::PixelsShaded:
        c.pixelsShaded += n;
        break;
    case Counted::Clear:
        c.clears += n;
        break;
    case Counted::Present:
        c.presents += n;
        break;
    case Counted::Reset:
        c.resets += n;
        break;
    }
}

// The device consults these from the start of the process, so counts start with each device.
[[maybe_unused]] const bool g_installed = [] {
    Hooks& hooks = TheHooks();
    hooks.reset = [](IDirect3DDevice9*) {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.resetFailures <= 0)
            return S_OK;
        // One injected failure is used up per call: after FailNextResets(hr, 2), two calls return
        // hr and the third returns S_OK.
        --s.resetFailures;
        return s.resetFailure;
    };
    hooks.lost = [](IDirect3DDevice9* device) {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.lock);
        return s.lost.count(device) != 0;
    };
    hooks.count = Count;
    hooks.destroyed = [](IDirect3DDevice9* device) {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.lock);
        // A later device may get the same address and would otherwise inherit the loss and the
        // counts.
        s.lost.erase(device);
        s.counters.erase(device);
    };
    return true;
}();

Device* Impl(IDirect3DDevice9* device) { return static_cast<Device*>(device); }

} // namespace

void SetAdapters(const std::vector<AdapterDescription>& adapters)
{
    TheHooks().adapters = [adapters] { return adapters; };
}

void FailDirect3DCreate(bool fail) { TheHooks().refuseDirect3D = fail; }

void FailNextResets(HRESULT hr, int count)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().resetFailure = hr;
    S().resetFailures = count;
}

void ForceDeviceLoss(IDirect3DDevice9* device)
{
    if (!device)
        return;
    {
        // The inner scope frees the mutex before TestCooperativeLevel, which can ask the lost
        // hook; that hook takes the same mutex and would deadlock.
        std::lock_guard<std::mutex> guard(S().lock);
        S().lost.insert(device);
    }
    // Lost from now on, even if the loss ends before anyone asks.
    device->TestCooperativeLevel();
}

void EndDeviceLoss(IDirect3DDevice9* device)
{
    if (!device)
        return;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        // A device that was not marked lost is left alone.
        if (!S().lost.erase(device))
            return;
    }
    device->TestCooperativeLevel();
}

DrawCounters GetDrawCounters(IDirect3DDevice9* device)
{
    if (!device)
        return DrawCounters{};
    // Pending work is finished first so its counts are included, and before locking, because Count
    // needs the mutex.
    Impl(device)->FinishRendering();
    std::lock_guard<std::mutex> guard(S().lock);
    const auto it = S().counters.find(device);
    return it == S().counters.end() ? DrawCounters{} : it->second;
}

void ResetCounters(IDirect3DDevice9* device)
{
    if (!device)
        return;
    // Otherwise work still pending would be counted after the erase and show up in the fresh
    // counters.
    Impl(device)->FinishRendering();
    std::lock_guard<std::mutex> guard(S().lock);
    S().counters.erase(device);
}

bool ReadRenderTarget(IDirect3DDevice9* device, std::vector<uint32_t>& pixels, UINT& width, UINT& height)
{
    if (!device)
        return false;
    Impl(device)->FinishRendering();
    SurfaceImpl* rt = Impl(device)->RenderTarget();
    if (!rt)
        return false;
    SurfaceData& d = rt->data;
    width = d.width;
    height = d.height;
    pixels.resize(size_t(width) * height);
    // Rows are located through Row(y), so padding in the surface does not reach the output, which
    // is packed: at width 640, pixel (3, 2) is element 1283.
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = TexelToArgb(d.format, d.Row(y) + size_t(x) * d.bytesPerPixel);
    return true;
}

CursorState GetCursorState(IDirect3DDevice9* device)
{
    if (!device)
        return CursorState{};
    return Impl(device)->Cursor();
}

void SetHalThreads(int threads) { TheHooks().halThreads = threads; }

void ResetAll()
{
    {
        // Forced losses and counters are not touched here; they end with EndDeviceLoss,
        // ResetCounters or the device itself.
        std::lock_guard<std::mutex> guard(S().lock);
        S().resetFailure = S_OK;
        S().resetFailures = 0;
    }
    TheHooks().adapters = nullptr;
    TheHooks().refuseDirect3D = false;
    TheHooks().halThreads = 0;
}

} // namespace d3d9::testing
