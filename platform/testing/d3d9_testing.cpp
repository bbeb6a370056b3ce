#include "testing/d3d9_testing.h"

#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/resources.h"

namespace d3d9testing {

namespace {
d3d9::Device* Impl(IDirect3DDevice9* device) { return static_cast<d3d9::Device*>(device); }
} // namespace

void ForceDeviceLoss(IDirect3DDevice9* device)
{
    if (device) {
        Impl(device)->forcedLoss = true;
        // Lost from now on, even if the loss ends before anyone asks.
        Impl(device)->TestCooperativeLevel();
    }
}

void EndDeviceLoss(IDirect3DDevice9* device)
{
    if (device && Impl(device)->forcedLoss) {
        Impl(device)->forcedLoss = false;
        Impl(device)->TestCooperativeLevel();
    }
}

DrawCounters GetDrawCounters(IDirect3DDevice9* device)
{
    if (!device)
        return DrawCounters{};
    Impl(device)->FinishRendering();
    return Impl(device)->counters;
}

void ResetCounters(IDirect3DDevice9* device)
{
    if (device) {
        Impl(device)->FinishRendering();
        Impl(device)->counters = DrawCounters{};
    }
}

bool ReadRenderTarget(IDirect3DDevice9* device, std::vector<uint32_t>& pixels, UINT& width, UINT& height)
{
    if (!device)
        return false;
    Impl(device)->FinishRendering();
    d3d9::SurfaceImpl* rt = Impl(device)->RenderTarget();
    if (!rt)
        return false;
    d3d9::SurfaceData& d = rt->data;
    width = d.width;
    height = d.height;
    pixels.resize(size_t(width) * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = d3d9::TexelToArgb(d.format, d.Row(y) + size_t(x) * d.bytesPerPixel);
    return true;
}

CursorState GetCursorState(IDirect3DDevice9* device) { return device ? Impl(device)->cursor : CursorState{}; }

} // namespace d3d9testing
