// The window table behind user32's window functions (classes.cpp, creation.cpp, longs.cpp,
// placement.cpp, rects.cpp): live windows and classes, activation and focus, and the steps the
// window functions share. One thread (the window thread) uses it; nothing is locked.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/user32/internal.h"

namespace win32 {

// Frame metrics of the layer: the outer rectangle is the client area plus a notional frame.
inline constexpr int kBorder = 1;      // WS_BORDER alone
inline constexpr int kDialogFrame = 3; // WS_DLGFRAME (and so WS_CAPTION) without WS_THICKFRAME
inline constexpr int kSizeFrame = 8;   // WS_THICKFRAME
inline constexpr int kClientEdge = 2;  // WS_EX_CLIENTEDGE
inline constexpr int kCaption = 23;
inline constexpr int kMenuBar = 20;
inline constexpr int kMinTrackWidth = 136;
inline constexpr int kMinTrackHeight = 39;

inline constexpr uintptr_t kDesktopHandle = 0x00010010;
inline constexpr uintptr_t kFirstHandle = 0x00020000;

struct WindowTable {
    std::map<uintptr_t, std::unique_ptr<Window>> live;
    std::vector<uintptr_t> order;                 // creation order of live windows
    std::vector<std::unique_ptr<Window>> retired; // destroyed, kept until Reset for stale pointers
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<WNDPROC> procTokens;
    uintptr_t nextHandle = kFirstHandle;
    ATOM nextAtom = 0xC000;
    HWND active = nullptr;
    HWND focus = nullptr;
    bool appActive = false;
    int defaultPositions = 0;
    Window desktop;
};
WindowTable& Table();

// The registered class of that name or atom (classes.cpp).
std::shared_ptr<WindowClass> FindClass(LPCSTR name);

LRESULT Send(HWND h, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, the display, activation when asked, WM_WINDOWPOSCHANGED.
void ShowSequence(HWND h, bool activate);
void HideSequence(HWND h);

} // namespace win32
