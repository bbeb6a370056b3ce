// DefWindowProcA: the default handling the platform gives every window.
#include <windows.h>

#include <cstring>

#include "win32/user32/internal.h"

using namespace win32;

namespace {

// Maps a screen point to an HT code for WM_NCHITTEST. The tests run from specific to general:
// outside the window, minimized, client area, frame edges, menu, caption. Each step relies on the
// earlier ones having returned, so reordering them changes the answers.
LRESULT HitTest(HWND hWnd, POINT screen)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w)
        return HTNOWHERE;
    RECT outer;
    GetWindowRect(hWnd, &outer);
    if (!PtInRect(&outer, screen))
        return HTNOWHERE;
    // A minimized window has no client area or borders to tell apart, so the whole of it acts as a
    // caption.
    if (w->minimized)
        return HTCAPTION;
    const POINT origin = ClientOriginOnScreen(hWnd);
    RECT client;
    GetClientRect(hWnd, &client);
    // GetClientRect gives a rectangle at 0,0, so it is moved to screen coordinates to be compared
    // with the point.
    OffsetRect(&client, origin.x, origin.y);
    if (PtInRect(&client, screen))
        return HTCLIENT;
    const RECT in = FrameInsets(w->style, w->exStyle, false);
    const bool left = screen.x < outer.left + in.left, right = screen.x >= outer.right - in.right;
    // The top band is as thick as the left border. Using in.top here would take in the rows that
    // the menu and caption tests below must still see.
    const bool top = screen.y < outer.top + in.left, bottom = screen.y >= outer.bottom - in.bottom;
    if (w->style & WS_THICKFRAME) {
        // Corners come before edges, because a point in a corner also satisfies both of the edge
        // tests.
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    } else if (left || right || top || bottom) {
        return HTBORDER;
    }
    // The menu bar is the strip directly above the client area. With client.top at 50 and a menu
    // height of 20, rows 30 to 49 give HTMENU.
    if (screen.y < client.top && (w->menu && !(w->style & WS_CHILD)) &&
        screen.y >= client.top - GetSystemMetrics(SM_CYMENU))
        return HTMENU;
    if ((w->style & WS_CAPTION) == WS_CAPTION)
        return HTCAPTION;
    return HTBORDER;
}

} // namespace

// Window procedures end up here for messages they leave alone. Several cases send further messages
// to the same window or its parent, so a program's own handler can run, and even destroy the
// window, before the case finishes. Pointers to the window record must be looked up again after
// such a send.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // The hook runs before the window lookup, so it also sees messages for handles that have no
    // record.
    if (const auto& handled = TheHooks().defaultHandled)
        handled(hWnd, Msg, wParam, lParam);
    Window* w = FindWindowRecord(hWnd);
    if (!w)
        return 0;
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE:
        // lParam may point to a RECT or to NCCALCSIZE_PARAMS. The latter begins with the proposed
        // window rectangle, so one cast serves both forms.
        if (lParam) {
            // The client area follows from the frame metrics of the style.
            RECT* r = (RECT*)lParam;
            const RECT in = FrameInsets(w->style, w->exStyle, !(w->style & WS_CHILD) && w->menu);
            r->left += in.left;
            r->top += in.top;
            r->right -= in.right;
            r->bottom -= in.bottom;
            // A window smaller than its frame gets an empty client area, not an inverted one. With
            // left 0, right 6 and insets of 4, left becomes 4 and right 2, so right is raised to
            // 4.
            if (r->right < r->left)
                r->right = r->left;
            if (r->bottom < r->top)
                r->bottom = r->top;
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hWnd)
            ReleaseCapture();
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063
        // becomes 0xF060, which is SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // WM_CLOSE is sent rather than the window destroyed here, so that the program can ask
            // for confirmation or refuse.
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hWnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hWnd, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held down.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_RBUTTONUP: {
        // The context menu's position is in screen coordinates.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hWnd, &p);
        SendMessageA(hWnd, WM_CONTEXTMENU, (WPARAM)hWnd, MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // A parent that is itself a child and uses this default passes the message on again, so it
        // climbs to the top-level window. wParam is kept, so WM_CONTEXTMENU still names the window
        // that was clicked.
        if ((w->style & WS_CHILD) && FindLiveWindow(w->parent))
            return SendMessageA(w->parent, Msg, wParam, lParam);
        return 0;
    case WM_SETCURSOR: {
        // The parent is asked first, and a TRUE result means it has set the cursor, which must
        // then be left alone.
        if ((w->style & WS_CHILD) && FindLiveWindow(w->parent) && SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The parent's handler may have destroyed this window, so the old pointer can't be used.
        w = FindLiveWindow(hWnd);
        if (!w)
            return FALSE;
        // The hit code is signed: HTERROR is -2 and arrives as 0xFFFE, which would not match
        // without the cast.
        const short hit = (short)LOWORD(lParam);
        if (hit == HTCLIENT) {
            if (w->cls && w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        if (hit == HTERROR) {
            const UINT mouse = HIWORD(lParam);
            if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
                MessageBeep(0);
            return FALSE;
        }
        static const struct {
            short hit;
            LPCSTR cursor;
        } kBorders[] = {{HTLEFT, IDC_SIZEWE},       {HTRIGHT, IDC_SIZEWE},       {HTTOP, IDC_SIZENS},
                        {HTBOTTOM, IDC_SIZENS},     {HTTOPLEFT, IDC_SIZENWSE},   {HTBOTTOMRIGHT, IDC_SIZENWSE},
                        {HTTOPRIGHT, IDC_SIZENESW}, {HTBOTTOMLEFT, IDC_SIZENESW}};
        LPCSTR cursor = IDC_ARROW;
        for (const auto& b : kBorders)
            if (b.hit == hit)
                cursor = b.cursor;
        SetCursor(LoadCursorA(NULL, cursor));
        return TRUE;
    }
    case WM_NCHITTEST:
        return HitTest(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_PAINT:
        // Without validation the update region would stay and WM_PAINT would keep coming back.
        ValidateRect(hWnd, NULL);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* wp = (const WINDOWPOS*)lParam;
        if (!wp)
            return 0;
        // A frame change can alter the client area even when the outer size stays the same, so it
        // also leads to WM_SIZE.
        if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
            RECT c;
            GetClientRect(hWnd, &c);
            const WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessageA(hWnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
        }
        // The WM_SIZE handler may have destroyed the window, so it is looked up again and w is not
        // used from here on.
        if (!(wp->flags & SWP_NOMOVE) && FindLiveWindow(hWnd)) {
            POINT o{0, 0};
            Window* p = FindLiveWindow(hWnd);
            // WM_MOVE reports a child's position in its parent's client area, but a top-level
            // window's position on the screen.
            if (p->style & WS_CHILD) {
                const RECT c = ClientRectInParent(*p);
                o = POINT{c.left, c.top};
            } else {
                o = ClientOriginOnScreen(hWnd);
            }
            SendMessageA(hWnd, WM_MOVE, 0, MAKELPARAM((WORD)(short)o.x, (WORD)(short)o.y));
        }
        return 0;
    }
    case WM_ACTIVATE:
        // A non-zero high word means the window is minimized, and then it takes no focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hWnd);
        return 0;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_GETTEXT: {
        char* out = (char*)lParam;
        if (!out || wParam == 0)
            return 0;
        // wParam counts the terminator. With the text "Hello" and wParam 4, the buffer gets "Hel"
        // and the result is 3.
        lstrcpynA(out, w->text.c_str(), (int)wParam);
        return lstrlenA(out);
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_SETTEXT:
        w->text = lParam ? (const char*)lParam : "";
        if (w->backend)
            backend::SetTitle(w->backend, w->text.c_str());
        return TRUE;
    case WM_QUERYENDSESSION:
    case WM_POWERBROADCAST:
        return TRUE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_GETICON:
    case WM_GETMINMAXINFO:
    default:
        return 0;
    }
}
