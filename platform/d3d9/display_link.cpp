#include "d3d9/display_link.h"

#include <chrono>
#include <thread>

#if __has_include("win32/display.h")
#include "win32/display.h"
#define D3D9_HAVE_DISPLAY 1
#endif

namespace d3d9 {

#ifdef D3D9_HAVE_DISPLAY

DisplayModeInfo DesktopMode()
{
    win32::DisplayMode m = win32::DesktopMode();
    return {m.width, m.height, m.refreshRate};
}

std::vector<DisplayModeInfo> DisplayModes()
{
    std::vector<DisplayModeInfo> out;
    for (const win32::DisplayMode& m : win32::DisplayModes())
        out.push_back({m.width, m.height, m.refreshRate});
    return out;
}

bool WindowClientSize(HWND hwnd, UINT* width, UINT* height)
{
    RECT rc{};
    if (!hwnd || !GetClientRect(hwnd, &rc))
        return false;
    *width = UINT(rc.right - rc.left);
    *height = UINT(rc.bottom - rc.top);
    return true;
}

bool WindowMinimized(HWND hwnd) { return hwnd && win32::IsWindowMinimized(hwnd); }
bool WindowFocused(HWND hwnd) { return !hwnd || win32::WindowHasFocus(hwnd); }

void SetFullscreen(HWND hwnd, bool fullscreen, UINT width, UINT height, UINT refresh)
{
    if (!hwnd)
        return;
    win32::DisplayMode mode{width, height, refresh};
    win32::SetWindowFullscreen(hwnd, fullscreen, fullscreen ? &mode : nullptr);
}

bool PresentFrame(HWND hwnd, const void* pixels, int width, int height, int pitchBytes, bool waitForVsync)
{
    return win32::PresentToWindow(hwnd, pixels, width, height, pitchBytes, waitForVsync);
}

void ShowDeviceCursor(HWND hwnd, const uint32_t* argb, int w, int h, int hotX, int hotY, bool visible)
{
    if (hwnd)
        win32::SetDeviceCursorImage(hwnd, argb, w, h, hotX, hotY, visible);
}

#else   // no display backend in this build: a fixed headless display

DisplayModeInfo DesktopMode() { return {1280, 1024, 60}; }

std::vector<DisplayModeInfo> DisplayModes()
{
    return {{640, 480, 60},   {640, 480, 75},   {800, 600, 60},   {800, 600, 75},  {1024, 768, 60},
            {1024, 768, 75},  {1280, 720, 60},  {1280, 1024, 60}, {1280, 1024, 75}};
}

bool WindowClientSize(HWND, UINT*, UINT*) { return false; }
bool WindowMinimized(HWND) { return false; }
bool WindowFocused(HWND) { return true; }
void SetFullscreen(HWND, bool, UINT, UINT, UINT) {}

bool PresentFrame(HWND, const void*, int, int, int, bool waitForVsync)
{
    if (waitForVsync) {
        // A 60 Hz tick stands in for the retrace.
        using clock = std::chrono::steady_clock;
        static clock::time_point next = clock::now();
        const auto period = std::chrono::microseconds(16667);
        clock::time_point now = clock::now();
        if (next < now)
            next = now;
        next += period;
        std::this_thread::sleep_until(next);
    }
    return true;
}

void ShowDeviceCursor(HWND, const uint32_t*, int, int, int, int, bool) {}

#endif

} // namespace d3d9
