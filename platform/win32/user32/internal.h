// State shared by the user32 files: window classes, window records, the message queue and the
// input state. One thread (the window thread) uses all of it; nothing here is locked.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "win32/hooks.h"
#include "win32/user32/backend.h"
#include "win32/user32/display.h"

namespace win32 {

struct WindowClass {
    std::string name;           // lower case: class names compare without regard to case
    std::string registeredName; // as registered, for GetClassNameA
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    int clsExtra = 0;
    int wndExtra = 0;
    ATOM atom = 0;
    std::vector<BYTE> extra;
    bool registered = true;
    bool system = false; // the layer's own classes survive a testing reset
};

struct ComboItem {
    std::string text;
    LRESULT data = 0;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HWND parent = nullptr; // child windows only
    HWND owner = nullptr;  // top-level windows only
    HMENU menu = nullptr;  // top-level windows: the menu bar
    int id = 0;            // child windows: the control id
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    RECT rect{};        // outer rectangle: screen coordinates, or the parent's client coordinates
    RECT restoreRect{}; // outer rectangle before full screen
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    bool invalid = false; // needs WM_PAINT
    bool destroying = false;
    BackendWindow backend = nullptr;

    // Controls and dialogs.
    ControlType control = ControlType::None;
    std::vector<ComboItem> comboItems;
    int comboSelection = -1;
    int checkState = 0;
    DLGPROC dialogProc = nullptr;
    LONG_PTR dialogMsgResult = 0;
    LONG_PTR dialogUser = 0;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
};

// ---- Windows (window_table.cpp, classes.cpp, longs.cpp) ---------------------------------------
Window* FindRecordById(uintptr_t id);
WNDPROC ProcFromToken(uintptr_t value); // GWL_WNDPROC tokens; NULL when value is not one
void RegisterSystemClass(const char* name, WNDPROC proc, HCURSOR cursor);
Window* FindWindowRecord(HWND h); // NULL for an invalid or destroyed handle
Window* FindLiveWindow(HWND h);   // also NULL while the window is being destroyed
std::vector<HWND> AllWindows();   // every live window, in creation order
std::vector<HWND> ChildWindows(HWND parent);
HWND TopLevelOf(HWND h);
RECT ClientRectInParent(const Window& w); // the client area in the coordinates of w.rect
POINT ClientOriginOnScreen(HWND h);
HWND DesktopHandle();
// Frame metrics: how far the outer rectangle reaches beyond the client area on each side.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);
// Moves and sizes a window as the display or the layer did it, with the messages of a change
// (WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED and through it WM_SIZE and WM_MOVE).
void ApplyWindowRect(HWND h, const RECT& rect, UINT extraFlags);
void SetMinimized(HWND h, bool minimized);
void ActivateWindow(HWND h);
void DeactivateApp();
HWND ActiveWindow();
void SyncBackendGeometry(Window& w);
void DestroyAllWindows();

// ---- Messages (messages.cpp) -----------------------------------------------------------------
LRESULT CallWindowProcedure(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
void RemoveMessagesFor(HWND h);
void ResetMessageQueue();
void PumpEventsNow();
void QueueEvent(const BackendEvent& e);
void ClearInputState();
void ReleaseCaptureFor(HWND h);

// ---- Cursors (cursors.cpp) -------------------------------------------------------------------
void ResetCursorState();

// ---- Menus and dialogs (menus.cpp, dialogs.cpp) ------------------------------------------------
bool IsMenuHandle(HMENU h);
void DestroyAllMenus();
DLGPROC TakePendingDialogProc(); // the procedure of the dialog being created
void EnsureSystemClasses();      // dialogs, buttons, combo boxes, statics

// ---- Presentation (display.cpp) --------------------------------------------------------------
void ForgetWindowFrames(HWND h); // window destroyed: write the screenshot, drop its state
void ResetPresentation();
uint64_t FrameCount();
void SetExitAfter(uint64_t frames);
void KeepFrames(bool keep);
bool CopyLastFrame(std::vector<uint32_t>& pixels, int& width, int& height);
bool WriteBmp(const char* path);

} // namespace win32
