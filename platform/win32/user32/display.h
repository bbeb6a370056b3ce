// Display and presentation services of user32 for the rest of the layer (the Direct3D device,
// GDI). The desktop format is always X8R8G8B8.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

namespace win32 {

struct DisplayMode {
    UINT width, height, refreshRate;
};

// The current desktop mode; 1280 x 1024 at 60 Hz when headless.
DisplayMode DesktopMode();
// The modes the display reports (modes that differ only in refresh rate are all kept); a fixed
// realistic list when headless.
std::vector<DisplayMode> DisplayModes();
bool IsHeadless();

// Copies a frame (32-bit X8R8G8B8 rows, top-down) to the window's client area, stretched to it.
// Counts presented frames: PLATFORM_EXIT_AFTER_FRAMES=n posts WM_CLOSE to the window after the
// n-th; PLATFORM_SCREENSHOT=<path> keeps the last frame and writes it as a 24-bit BMP at exit or
// when the window is destroyed. waitForVsync waits for the display's retrace (a 60 Hz tick when
// headless). False for an invalid window or frame.
bool PresentToWindow(HWND hwnd, const void* pixels, int width, int height, int pitchBytes, bool waitForVsync);

// Switches a top-level window to full screen in the given mode (NULL: the desktop mode) or back
// to windowed operation at its saved rectangle.
bool SetWindowFullscreen(HWND hwnd, bool fullscreen, const DisplayMode* mode);
bool IsWindowFullscreen(HWND hwnd);
bool IsWindowMinimized(HWND hwnd);
bool WindowHasFocus(HWND hwnd);

// Overlay for the device cursor: an A8R8G8B8 image drawn at the cursor position in full screen.
// argb may be NULL to keep the current image and change only the visibility.
void SetDeviceCursorImage(HWND hwnd, const uint32_t* argb, int w, int h, int hotX, int hotY, bool visible);

} // namespace win32
