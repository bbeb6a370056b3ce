// The device's view of the display: desktop, modes, windows and presentation. Everything the
// device asks of user32 goes through here.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

namespace d3d9 {

struct DisplayModeInfo {
    UINT width, height, refreshRate;
};

DisplayModeInfo DesktopMode();
std::vector<DisplayModeInfo> DisplayModes();

// Client size of a window; false when it cannot be had.
bool WindowClientSize(HWND hwnd, UINT* width, UINT* height);
bool WindowMinimized(HWND hwnd);
bool WindowFocused(HWND hwnd);
void SetFullscreen(HWND hwnd, bool fullscreen, UINT width, UINT height, UINT refresh);

// Shows one X8R8G8B8 frame (rows top-down) in the window; waits for the retrace when asked.
bool PresentFrame(HWND hwnd, const void* pixels, int width, int height, int pitchBytes, bool waitForVsync);

void ShowDeviceCursor(HWND hwnd, const uint32_t* argb, int w, int h, int hotX, int hotY, bool visible);

} // namespace d3d9
