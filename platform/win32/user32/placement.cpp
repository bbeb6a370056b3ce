// Rectangles and placement: window and client rectangles, frame metrics for AdjustWindowRect,
// SetWindowPos and MoveWindow, coordinate mapping and the system metrics.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win32/user32/window_table.h"

using namespace win32;

// Answers geometry questions from the stored window records and turns placement requests into
// changes to them. A top-level window's rectangle is kept in screen coordinates and a child's
// relative to its parent's client area, so conversions go through ClientOriginOnScreen. MoveWindow
// is a thin form of SetWindowPos, which handles the topmost state, showing and hiding, then the
// new rectangle, and last activation. Handles are looked up with FindLiveWindow, and SetWindowPos
// repeats the lookup after steps that may have ended the window.
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (hWnd == DesktopHandle()) {
        *lpRect = ClientRectInParent(*w);
        return TRUE;
    }
    RECT r = w->rect;
    // A child at (10, 5) in a parent whose client area starts at (100, 120) on the screen is
    // reported at (110, 125).
    if (w->style & WS_CHILD) {
        const POINT o = ClientOriginOnScreen(w->parent);
        OffsetRect(&r, o.x, o.y);
    }
    *lpRect = r;
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A minimized window has an empty client area, but the call still succeeds.
    if (w->minimized) {
        *lpRect = RECT{0, 0, 0, 0};
        return TRUE;
    }
    // Only the size survives: a client area of (4, 23)-(324, 263) in its parent is returned as (0,
    // 0)-(320, 240).
    const RECT c = ClientRectInParent(*w);
    *lpRect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The insets are thicknesses per side, not coordinates. With insets of 3, 22, 3 and 3, a
    // client rectangle (0, 0)-(320, 240) grows to (-3, -22)-(323, 243).
    const RECT in = FrameInsets(dwStyle, dwExStyle, bMenu != FALSE);
    lpRect->left -= in.left;
    lpRect->top -= in.top;
    lpRect->right += in.right;
    lpRect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || hWnd == DesktopHandle()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Of the insert-after values only HWND_TOPMOST and HWND_NOTOPMOST have an effect, and only on
    // top-level windows. The style bit is kept even for a window that has no backend window.
    if (!(uFlags & SWP_NOZORDER) && !(w->style & WS_CHILD)) {
        if (hWndInsertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
            if (w->backend)
                backend::SetTopmost(w->backend, true);
        } else if (hWndInsertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            if (w->backend)
                backend::SetTopmost(w->backend, false);
        }
    }
    if ((uFlags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE))
        ShowSequence(hWnd, !(uFlags & SWP_NOACTIVATE));
    if ((uFlags & SWP_HIDEWINDOW))
        HideSequence(hWnd);
    // The window may be gone after the show or hide sequence, so the earlier pointer must not be
    // used past this point.
    w = FindLiveWindow(hWnd);
    if (!w)
        return FALSE;
    // The move comes before the resize because the size is measured from the new corner. (10,
    // 10)-(110, 60) moved to (50, 40) becomes (50, 40)-(150, 90), and a size of 200 by 80 then
    // gives (50, 40)-(250, 120).
    RECT r = w->rect;
    if (!(uFlags & SWP_NOMOVE))
        OffsetRect(&r, X - r.left, Y - r.top);
    if (!(uFlags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    ApplyWindowRect(hWnd, r, uFlags & (SWP_NOACTIVATE | SWP_NOREDRAW | SWP_FRAMECHANGED));
    // Another fresh lookup follows the geometry change. Child, hidden and minimized windows are
    // not activated.
    if (!(uFlags & SWP_NOACTIVATE) && !(uFlags & SWP_HIDEWINDOW)) {
        Window* p = FindLiveWindow(hWnd);
        if (p && !(p->style & WS_CHILD) && (p->style & WS_VISIBLE) && !p->minimized)
            ActivateWindow(hWnd);
    }
    return TRUE;
}

// Neither the stacking order nor the activation changes, so the NULL insert-after handle is
// ignored.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, NULL, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    if (!FindLiveWindow(hWnd) || !lpPoint)
        return FALSE;
    const POINT o = ClientOriginOnScreen(hWnd);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    if (!FindLiveWindow(hWnd) || !lpPoint)
        return FALSE;
    const POINT o = ClientOriginOnScreen(hWnd);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

// A null handle stands for the screen. With client origins (100, 50) and (30, 20) the shift is
// (70, 30), so point (5, 5) becomes (75, 35). The shift is also returned, x in the low word and y
// in the high word, each cut to 16 bits, even when there are no points.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    const POINT from = hWndFrom ? ClientOriginOnScreen(hWndFrom) : POINT{0, 0};
    const POINT to = hWndTo ? ClientOriginOnScreen(hWndTo) : POINT{0, 0};
    const LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    return MAKELONG((WORD)(short)dx, (WORD)(short)dy);
}

// Screen sizes are read from the current desktop mode on each call, while the frame sizes are
// constants. An index that is not listed gives 0.
int GetSystemMetrics(int nIndex)
{
    const DisplayMode d = DesktopMode();
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
        return (int)d.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return (int)d.height;
    case SM_CYFULLSCREEN:
        return (int)d.height - kCaption;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kSizeFrame;
    case SM_CYMENU:
        return kMenuBar;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return kCaption - 1;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return kMinTrackWidth;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return kMinTrackHeight;
    case SM_CXMAXTRACK:
        return (int)d.width + 2 * kSizeFrame * 2 + 24;
    case SM_CYMAXTRACK:
        return (int)d.height + 2 * (kSizeFrame * 2 + kCaption) + 24;
    case SM_CXMAXIMIZED:
        return (int)d.width + 2 * kSizeFrame;
    case SM_CYMAXIMIZED:
        return (int)d.height + 2 * kSizeFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}
