#include "d3d9/display_link.h"

#include <chrono>
#include <thread>

#include "win32/user32/display.h"

// The display backend may be absent from a build (a library without user32's backend); the
// device then runs on a fixed headless display.
namespace win32 {
DisplayMode DesktopMode() __attribute__((weak));
std::vector<DisplayMode> DisplayModes() __attribute__((weak));
bool PresentToWindow(HWND, const void*, int, int, int, bool) __attribute__((weak));
bool SetWindowFullscreen(HWND, bool, const DisplayMode*) __attribute__((weak));
bool IsWindowMinimized(HWND) __attribute__((weak));
bool WindowHasFocus(HWND) __attribute__((weak));
void SetDeviceCursorImage(HWND, const uint32_t*, int, int, int, int, bool) __attribute__((weak));
} // namespace win32
BOOL GetClientRect(HWND hWnd, LPRECT lpRect) __attribute__((weak));

namespace d3d9 {

DisplayModeInfo DesktopMode()
{
    if (!&win32::DesktopMode)
        return {1280, 1024, 60};
    win32::DisplayMode m = win32::DesktopMode();
    return {m.width, m.height, m.refreshRate};
}

std::vector<DisplayModeInfo> DisplayModes()
{
    if (!&win32::DisplayModes)
        return {{640, 480, 60},  {640, 480, 75},   {800, 600, 60},   {800, 600, 75},  {1024, 768, 60},
                {1024, 768, 75}, {1280, 720, 60},  {1280, 1024, 60}, {1280, 1024, 75}};
    std::vector<DisplayModeInfo> out;
    for (const win32::DisplayMode& m : win32::DisplayModes())
        out.push_back({m.width, m.height, m.refreshRate});
    return out;
}

bool WindowClientSize(HWND hwnd, UINT* width, UINT* height)
{
    RECT rc{};
    if (!hwnd || !&GetClientRect || !GetClientRect(hwnd, &rc))
        return false;
    *width = UINT(rc.right - rc.left);
    *height = UINT(rc.bottom - rc.top);
    return true;
}

bool WindowMinimized(HWND hwnd) { return hwnd && &win32::IsWindowMinimized && win32::IsWindowMinimized(hwnd); }
bool WindowFocused(HWND hwnd) { return !hwnd || !&win32::WindowHasFocus || win32::WindowHasFocus(hwnd); }

void SetFullscreen(HWND hwnd, bool fullscreen, UINT width, UINT height, UINT refresh)
{
    if (!hwnd || !&win32::SetWindowFullscreen)
        return;
    win32::DisplayMode mode{width, height, refresh};
    win32::SetWindowFullscreen(hwnd, fullscreen, fullscreen ? &mode : nullptr);
}

bool PresentFrame(HWND hwnd, const void* pixels, int width, int height, int pitchBytes, bool waitForVsync)
{
    if (hwnd && &win32::PresentToWindow)
        return win32::PresentToWindow(hwnd, pixels, width, height, pitchBytes, waitForVsync);
    if (waitForVsync) {
        // A 60 Hz tick stands in for the retrace.
        using clock = std::chrono::steady_clock;
        static clock::time_point next = clock::now();
        clock::time_point now = clock::now();
        if (next < now)
            next = now;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return true;
}

void ShowDeviceCursor(HWND hwnd, const uint32_t* argb, int w, int h, int hotX, int hotY, bool visible)
{
    if (hwnd && &win32::SetDeviceCursorImage)
        win32::SetDeviceCursorImage(hwnd, argb, w, h, hotX, hotY, visible);
}

} // namespace d3d9
