// The display backend of user32: the only part of the layer that knows SDL. Events from the
// display arrive as BackendEvents (and injected test events take the same form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "win32/user32/display.h"

namespace win32 {

typedef void* BackendWindow;

struct BackendEvent {
    enum Type {
        Key,
        MouseMove,
        MouseButton,
        MouseWheel,
        Resized, // x, y: the new client size
        Moved,   // x, y: the new client origin on the screen
        Minimized,
        Restored,
        Maximized,
        Close,
        FocusGained,
        FocusLost,
        Exposed,
    };
    Type type = Key;
    HWND hwnd = nullptr;
    int vk = 0;
    int scanCode = 0;
    bool extended = false;
    bool down = false;
    bool repeat = false;
    int x = 0, y = 0; // client coordinates of hwnd for mouse events
    int button = 0;   // 0 left, 1 right, 2 middle
    int wheel = 0;    // notches, positive away from the user
};

struct KeyEntry {
    int sdlKeycode;
    int vk;
    int scanCode;
    bool extended;
};

namespace backend {

// True when the layer runs without a display: PLATFORM_HEADLESS=1, no display to connect to,
// or a display that could not be opened.
bool Headless();

BackendWindow CreateTopLevel(HWND hwnd, const char* title, int x, int y, int w, int h, bool visible, bool resizable,
                             bool bordered);
void Destroy(BackendWindow w);
void SetTitle(BackendWindow w, const char* title);
void SetGeometry(BackendWindow w, int x, int y, int width, int height);
void SetBordered(BackendWindow w, bool bordered, bool resizable);
void Show(BackendWindow w, bool show);
void Minimize(BackendWindow w);
void Restore(BackendWindow w);
void SetTopmost(BackendWindow w, bool topmost);
bool SetFullscreen(BackendWindow w, bool fullscreen, const DisplayMode* mode);
// Draws a frame stretched to the window; waits for the retrace when asked.
void Present(BackendWindow w, const uint32_t* pixels, int width, int height, int pitchBytes, bool vsync);

// Appends the display's pending events; waits up to timeoutMs for one when told to wait.
void PollEvents(std::vector<BackendEvent>& out, int waitMs);

DisplayMode DesktopMode();
std::vector<DisplayMode> Modes();

void SetSystemCursor(int idc); // 0 hides the cursor
void ShowCursor(bool show);
void WarpMouse(int screenX, int screenY);
void CaptureMouse(bool capture);

// A modal message box on the display; the pressed button's id, or -1 when no box could be shown.
int ShowMessageBox(const char* text, const char* caption, UINT type);

const std::vector<KeyEntry>& KeyTable();
int VirtualKeyFromKeycode(int sdlKeycode);
int ScanCodeFor(int vk, bool* extended);

} // namespace backend
} // namespace win32
