// Creation and destruction with the platform's message sequences, showing and painting, the window
// relations, activation and focus, window texts.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win32/user32/window_table.h"

using namespace win32;

namespace {

// Carries windows from creation to destruction and changes their visibility, activation, focus and
// text in between, sending the messages a window procedure expects along the way. The shared
// WindowTable holds the live records, their order and the active and focused handles. Send runs
// the window procedure at once, and that procedure may destroy the window, so code here often
// looks a record up again by handle after sending instead of relying on an earlier pointer.
// DestroyWindow marks a record first, sends the farewell messages, and takes it out of the table
// last.
void FillMinMaxInfo(const Window& w, MINMAXINFO& mmi)
{
    const DisplayMode desk = DesktopMode();
    const RECT in = FrameInsets(w.style, w.exStyle, false);
    std::memset(&mmi, 0, sizeof mmi);
    mmi.ptMaxSize = {(LONG)desk.width + in.left + in.right, (LONG)desk.height + in.top + in.bottom};
    mmi.ptMaxPosition = {-in.left, -in.top};
    mmi.ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
    mmi.ptMaxTrackSize = {(LONG)desk.width + 2 * (in.left + in.right) + 24,
                          (LONG)desk.height + 2 * (in.top + in.bottom) + 24};
}

// Owned windows get a complete DestroyWindow of their own, while children are only marked and sent
// their messages; the DestroyWindow call that started the walk removes the children's records. A
// parent gets WM_DESTROY before its children and WM_NCDESTROY after them.
void DestroyTree(HWND h)
{
    // Owned windows (dialogs) go first, as on the platform.
    for (uintptr_t id : std::vector<uintptr_t>(Table().order)) {
        // The loop walks a copy of the order because nested destruction erases entries; an id from
        // the copy may therefore have no record any more.
        Window* o = FindRecordById(id);
        if (o && o->owner == h && !o->destroying)
            DestroyWindow(o->handle);
    }
    Send(h, WM_DESTROY);
    for (HWND child : ChildWindows(h)) {
        Window* c = FindWindowRecord(child);
        if (!c || c->destroying)
            continue;
        c->destroying = true;
        DestroyTree(child);
    }
    Send(h, WM_NCDESTROY);
}

} // namespace

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                     int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    WindowTable& t = Table();
    std::shared_ptr<WindowClass> cls = FindClass(lpClassName);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return NULL;
    }
    const bool child = (dwStyle & WS_CHILD) != 0;
    if (child && !FindLiveWindow(hWndParent)) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return NULL;
    }
    // For a window that is not a child, hWndParent names the owner. HWND_MESSAGE is let through
    // without a live record, and is stored below as no owner.
    if (hWndParent && !child && !FindLiveWindow(hWndParent) && hWndParent != HWND_MESSAGE) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    // For a child, hMenu carries the control id rather than a menu, so only other windows have it
    // checked.
    if (!child && hMenu && !IsMenuHandle(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return NULL;
    }
    // Overlapped windows always have a caption; CW_USEDEFAULT places and sizes only them.
    const bool overlapped = !(dwStyle & (WS_POPUP | WS_CHILD));
    if (overlapped)
        dwStyle |= WS_CLIPSIBLINGS | WS_CAPTION;
    if (X == CW_USEDEFAULT) {
        if (overlapped) {
            // The counter steps the window diagonally and wraps after eight: with a count of 3 it
            // lands at 118, 118, and with 8 it is back at 40, 40. A Y given by the caller is
            // overridden.
            X = 40 + 26 * (t.defaultPositions % 8);
            Y = 40 + 26 * (t.defaultPositions % 8);
            ++t.defaultPositions;
        } else {
            X = Y = 0;
        }
    }
    if (nWidth == CW_USEDEFAULT) {
        if (overlapped) {
            const DisplayMode d = DesktopMode();
            nWidth = (int)d.width * 3 / 4;
            nHeight = (int)d.height * 3 / 4;
        } else {
            nWidth = nHeight = 0;
        }
    }

    auto record = std::make_unique<Window>();
    const uintptr_t id = t.nextHandle;
    t.nextHandle += 2;
    Window& w = *record;
    w.handle = (HWND)id;
    w.cls = cls;
    w.proc = cls->proc;
    // The record starts hidden even if the caller asked for WS_VISIBLE, so handlers that run early
    // in creation see a hidden window; dwStyle keeps the bit for the decision at the end.
    w.style = dwStyle & ~WS_VISIBLE;
    w.exStyle = dwExStyle;
    w.text = lpWindowName ? lpWindowName : "";
    w.instance = hInstance;
    w.extra.assign((size_t)cls->wndExtra, 0);
    if (child) {
        w.parent = hWndParent;
        w.id = (int)(intptr_t)hMenu;
    } else {
        w.owner = (hWndParent == HWND_MESSAGE) ? nullptr : hWndParent;
        w.menu = hMenu;
    }
    if (cls->name == "#32770") {
        w.control = ControlType::Dialog;
        w.dialogProc = TakePendingDialogProc();
    }
    // A negative size counts as zero: X = 10 with nWidth = -5 gives left 10 and right 10, so the
    // edges do not swap.
    w.rect = RECT{X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};
    const HWND h = w.handle;
    // The record must be in the table before the first message goes out, because the code below
    // finds the window by its handle. Moving the unique_ptr leaves the object where it is, so w
    // stays valid.
    t.live[id] = std::move(record);
    t.order.push_back(id);

    // The tracking limits are asked for first and bound the initial size of a sizable window.
    if (!child && (dwStyle & (WS_THICKFRAME | WS_CAPTION))) {
        MINMAXINFO mmi;
        FillMinMaxInfo(w, mmi);
        Send(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
        if (Window* p = FindLiveWindow(h); p && (dwStyle & WS_THICKFRAME)) {
            // The handler may have changed the limits. Raising the upper bound to at least the
            // lower one keeps std::clamp defined: with a minimum of 200 and a maximum of 150, a
            // width of 500 becomes 200.
            const LONG width = std::clamp<LONG>(p->rect.right - p->rect.left, mmi.ptMinTrackSize.x,
                                                std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            const LONG height = std::clamp<LONG>(p->rect.bottom - p->rect.top, mmi.ptMinTrackSize.y,
                                                 std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
            p->rect.right = p->rect.left + width;
            p->rect.bottom = p->rect.top + height;
        }
    }
    if (Window* p = FindLiveWindow(h); p && !child) {
        // The display window covers just the client area, so it gets the client rectangle and not
        // the outer one. It is created hidden; the show step comes after WM_CREATE has succeeded.
        const RECT c = ClientRectInParent(*p);
        p->backend =
            backend::CreateTopLevel(h, p->text.c_str(), c.left, c.top, c.right - c.left, c.bottom - c.top, false,
                                    (dwStyle & WS_THICKFRAME) != 0, (dwStyle & WS_CAPTION) == WS_CAPTION);
    }

    CREATESTRUCTA cs{lpParam, hInstance, hMenu,         hWndParent,   nHeight,     nWidth,
                     Y,       X,         (LONG)dwStyle, lpWindowName, lpClassName, dwExStyle};
    if (FindLiveWindow(h)) {
        cs.cx = (int)(FindLiveWindow(h)->rect.right - FindLiveWindow(h)->rect.left);
        cs.cy = (int)(FindLiveWindow(h)->rect.bottom - FindLiveWindow(h)->rect.top);
    }
    // A handler refuses the window with 0 from WM_NCCREATE or -1 from WM_CREATE. The live check
    // after these messages also ends creation if the handler destroyed the window itself.
    bool created = Send(h, WM_NCCREATE, 0, (LPARAM)&cs) != 0 && FindLiveWindow(h);
    if (created) {
        NCCALCSIZE_PARAMS calc{};
        calc.rgrc[0] = FindLiveWindow(h)->rect;
        Send(h, WM_NCCALCSIZE, FALSE, (LPARAM)&calc.rgrc[0]);
        created = FindLiveWindow(h) && Send(h, WM_CREATE, 0, (LPARAM)&cs) != -1 && FindLiveWindow(h);
    }
    if (!created) {
        // A refused window already has a record and perhaps a display window, so it goes through
        // the ordinary destruction, unless a handler has done that already.
        if (FindWindowRecord(h))
            DestroyWindow(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (dwStyle & WS_VISIBLE) {
        ShowSequence(h, !child);
    } else {
        // A hidden window learns its size and place at creation.
        const RECT c = ClientRectInParent(*FindLiveWindow(h));
        Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
        if (FindLiveWindow(h)) {
            const POINT o = child ? POINT{c.left, c.top} : ClientOriginOnScreen(h);
            Send(h, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
        }
    }
    return FindLiveWindow(h) ? h : NULL;
}

BOOL DestroyWindow(HWND hWnd)
{
    Window* w = FindWindowRecord(hWnd);
    if (!w || hWnd == DesktopHandle()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A handler for WM_DESTROY may call DestroyWindow again; the mark makes that nested call
    // succeed without sending the messages twice.
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    WindowTable& t = Table();
    const bool wasActive = t.active == hWnd;
    const HWND owner = w->owner;
    if (w->backend)
        backend::Show(w->backend, false);
    if (wasActive) {
        Send(hWnd, WM_NCACTIVATE, FALSE, 0);
        Send(hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
        t.active = nullptr;
    }
    // Focus and capture leave the window (and its children) before it is destroyed.
    if (t.focus && (t.focus == hWnd || TopLevelOf(t.focus) == TopLevelOf(hWnd))) {
        const HWND old = t.focus;
        t.focus = nullptr;
        Send(old, WM_KILLFOCUS, 0, 0);
    }
    ReleaseCaptureFor(hWnd);
    DestroyTree(hWnd);

    // Remove the records of the window and of its children.
    std::vector<uintptr_t> gone;
    for (uintptr_t id : t.order) {
        Window* r = FindRecordById(id);
        bool inTree = false;
        // Climbs from the record through its parents until it meets hWnd or passes a window
        // without WS_CHILD. Ownership is not followed, since owned windows are destroyed by their
        // own calls.
        for (Window* a = r; a && !inTree; a = (a->style & WS_CHILD) ? FindWindowRecord(a->parent) : nullptr)
            inTree = a->handle == hWnd;
        if (r && r->destroying && inTree)
            gone.push_back(id);
    }
    for (uintptr_t id : gone) {
        Window* r = FindRecordById(id);
        RemoveMessagesFor(r->handle);
        ForgetWindowFrames(r->handle);
        if (r->backend)
            backend::Destroy(r->backend);
        r->backend = nullptr;
        // A child's hMenu went into its id, and a handler may have destroyed the menu before this
        // point, hence both tests.
        if (!(r->style & WS_CHILD) && r->menu && IsMenuHandle(r->menu))
            DestroyMenu(r->menu);
        // The record moves to the retired list instead of being freed here, so a Window pointer
        // held further up the call stack still points at an object while it stays there.
        t.retired.push_back(std::move(t.live[id]));
        t.live.erase(id);
        t.order.erase(std::remove(t.order.begin(), t.order.end(), id), t.order.end());
    }
    if (wasActive) {
        if (owner && FindLiveWindow(owner))
            ActivateWindow(owner);
        else if (t.appActive) {
            t.appActive = false;
        }
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return FindLiveWindow(hWnd) != nullptr; }

BOOL IsWindowVisible(HWND hWnd)
{
    // A child counts as visible only if it and its ancestors up to the first non-child window
    // carry WS_VISIBLE; a visible button in a hidden dialog gives FALSE.
    for (Window* w = FindLiveWindow(hWnd); w; w = (w->style & WS_CHILD) ? FindLiveWindow(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!(w->style & WS_CHILD))
            return TRUE;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w)
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    // No change, no messages: enabling an enabled window compares true with true and returns
    // FALSE, the earlier disabled state.
    if ((bEnable != 0) == !wasDisabled)
        return wasDisabled;
    if (!bEnable) {
        // A window about to be disabled first gives up its mouse capture.
        Send(hWnd, WM_CANCELMODE, 0, 0);
        if (!(w = FindLiveWindow(hWnd)))
            return wasDisabled;
    }
    if (bEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (!bEnable && Table().focus == hWnd)
        SetFocus(NULL);
    Send(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsIconic(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    return w && w->minimized;
}

BOOL IsZoomed(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    return w && w->maximized;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    switch (nCmdShow) {
    case SW_HIDE:
        HideSequence(hWnd);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        if (!wasVisible)
            ShowSequence(hWnd, false);
        if (Window* p = FindLiveWindow(hWnd); p && p->backend)
            backend::Minimize(p->backend);
        SetMinimized(hWnd, true);
        break;
    case SW_MAXIMIZE: {
        if (!wasVisible)
            ShowSequence(hWnd, true);
        Window* p = FindLiveWindow(hWnd);
        if (!p)
            break;
        if (p->minimized)
            SetMinimized(hWnd, false);
        p = FindLiveWindow(hWnd);
        if (!p || p->maximized)
            break;
        p->maximized = true;
        p->style |= WS_MAXIMIZE;
        // The normal rectangle must be saved before ApplyWindowRect replaces it; SW_RESTORE brings
        // it back. The maximized test above keeps a second SW_MAXIMIZE from saving the maximized
        // rectangle over it.
        p->restoreRect = p->rect;
        MINMAXINFO mmi;
        FillMinMaxInfo(*p, mmi);
        ApplyWindowRect(hWnd,
                        RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                             mmi.ptMaxPosition.y + mmi.ptMaxSize.y},
                        0);
        break;
    }
    default: {
        const bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE;
        if (!wasVisible)
            ShowSequence(hWnd, activate);
        Window* p = FindLiveWindow(hWnd);
        if (!p)
            break;
        // One call undoes one state: while minimized is set, SW_RESTORE clears that and leaves
        // restoreRect for a later call.
        if (p->minimized && (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWDEFAULT)) {
            if (p->backend)
                backend::Restore(p->backend);
            SetMinimized(hWnd, false);
        } else if (p->maximized && nCmdShow == SW_RESTORE) {
            p->maximized = false;
            p->style &= ~WS_MAXIMIZE;
            ApplyWindowRect(hWnd, p->restoreRect, 0);
        } else if (wasVisible && activate && !(p->style & WS_CHILD)) {
            ActivateWindow(hWnd);
        }
        break;
    }
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w)
        return FALSE;
    if (w->invalid && (w->style & WS_VISIBLE))
        Send(hWnd, WM_PAINT);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL)
{
    if (!hWnd) {
        for (HWND h : AllWindows())
            FindLiveWindow(h)->invalid = true;
        return TRUE;
    }
    Window* w = FindLiveWindow(hWnd);
    if (!w)
        return FALSE;
    // One flag stands for the whole client area, so the rectangle is ignored; GetUpdateRect
    // likewise reports all or nothing.
    w->invalid = true;
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT*)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w)
        return FALSE;
    w->invalid = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w)
        return FALSE;
    if (lpRect) {
        *lpRect = RECT{0, 0, 0, 0};
        if (w->invalid)
            GetClientRect(hWnd, lpRect);
    }
    return w->invalid;
}

HWND GetParent(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w)
        return NULL;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w)
        return NULL;
    if (uCmd == GW_OWNER)
        return (w->style & WS_CHILD) ? NULL : w->owner;
    if (uCmd == GW_CHILD) {
        const std::vector<HWND> children = ChildWindows(hWnd);
        return children.empty() ? NULL : children.front();
    }
    // Top-level windows get no sibling list, so the sibling commands return NULL for them.
    const std::vector<HWND> siblings = (w->style & WS_CHILD) ? ChildWindows(w->parent) : std::vector<HWND>{};
    if (siblings.empty())
        return NULL;
    const auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return (it + 1 < siblings.end()) ? *(it + 1) : NULL;
    case GW_HWNDPREV:
        return it > siblings.begin() ? *(it - 1) : NULL;
    default:
        return NULL;
    }
}

HWND GetDesktopWindow() { return DesktopHandle(); }
HWND GetForegroundWindow() { return Table().appActive ? Table().active : NULL; }

BOOL SetForegroundWindow(HWND hWnd)
{
    Window* w = FindLiveWindow(TopLevelOf(hWnd));
    if (!w)
        return FALSE;
    ActivateWindow(w->handle);
    return TRUE;
}

HWND GetActiveWindow() { return Table().active; }

HWND SetActiveWindow(HWND hWnd)
{
    const HWND previous = Table().active;
    if (!FindLiveWindow(hWnd))
        return NULL;
    ActivateWindow(TopLevelOf(hWnd));
    return previous;
}

HWND GetFocus() { return Table().focus; }

HWND SetFocus(HWND hWnd)
{
    WindowTable& t = Table();
    const HWND previous = t.focus;
    if (hWnd && !FindLiveWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    if (hWnd == previous)
        return previous;
    // Keyboard focus needs its top-level window active, so activation comes first; previous was
    // read earlier, so the result is still the holder from before the call.
    if (hWnd && TopLevelOf(hWnd) != t.active)
        ActivateWindow(TopLevelOf(hWnd));
    if (t.focus == hWnd)
        return previous; // activation moved it already
    const HWND old = t.focus;
    // Stored before either message, so a WM_KILLFOCUS handler that calls GetFocus sees the new
    // window. If that handler moves the focus again, the test before WM_SETFOCUS stops a stale
    // notice.
    t.focus = hWnd;
    if (old && FindLiveWindow(old))
        Send(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
    if (hWnd && FindLiveWindow(hWnd) && t.focus == hWnd)
        Send(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
    return previous;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    if (!FindLiveWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return (BOOL)Send(hWnd, WM_SETTEXT, 0, (LPARAM)lpString);
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    // Ends the buffer first, so a dead window or a handler that writes nothing leaves an empty
    // string.
    lpString[0] = 0;
    if (!FindLiveWindow(hWnd))
        return 0;
    return (int)Send(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
}

int GetWindowTextLengthA(HWND hWnd) { return FindLiveWindow(hWnd) ? (int)Send(hWnd, WM_GETTEXTLENGTH) : 0; }

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || !w->cls || !lpClassName || nMaxCount <= 0)
        return 0;
    lstrcpynA(lpClassName, w->cls->registeredName.c_str(), nMaxCount);
    return lstrlenA(lpClassName);
}
