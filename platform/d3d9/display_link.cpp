/*
 * Answers the device's questions about the desktop, its modes and its window, and passes mode
 * changes, frames and the cursor on to the win32 layer. A null window is accepted throughout: size
 * and minimized queries answer false, focus answers true, mode and cursor changes do nothing, and
 * presenting only keeps time.
 */
#include "d3d9/display_link.h"

#include <chrono>
#include <thread>

#include "win32/user32/display.h"

namespace d3d9 {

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
    // Leaving full screen passes a null mode, so width, height and refresh matter only when
    // entering it.
    win32::SetWindowFullscreen(hwnd, fullscreen, fullscreen ? &mode : nullptr);
}

bool PresentFrame(HWND hwnd, const void* pixels, int width, int height, int pitchBytes, bool waitForVsync)
{
    if (hwnd)
        return win32::PresentToWindow(hwnd, pixels, width, height, pitchBytes, waitForVsync);
    if (waitForVsync) {
        // No window to present to: a 60 Hz tick stands in for the retrace.
        using clock = std::chrono::steady_clock;
        static clock::time_point next = clock::now();
        clock::time_point now = clock::now();
        // After a late frame the schedule restarts from now, so missed ticks are not made up by a
        // burst of unpaced frames: with next at 100 ms and now at 150 ms, the sleep ends near
        // 166.7 ms.
        if (next < now)
            next = now;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return true;
}

void ShowDeviceCursor(HWND hwnd, const uint32_t* argb, int w, int h, int hotX, int hotY, bool visible)
{
    if (hwnd)
        win32::SetDeviceCursorImage(hwnd, argb, w, h, hotX, hotY, visible);
}

} // namespace d3d9
