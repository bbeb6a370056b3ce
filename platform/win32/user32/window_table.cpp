// The window table and the services the rest of user32 reaches windows through: finding records,
// frame metrics, client rectangles, moves with their messages, showing, activation and minimising.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "win32/user32/window_table.h"

namespace win32 {

// Resolves window handles to records in one process-wide table and runs the message sequences that
// show, hide, move, activate and minimise windows. Handles pass through FindWindowRecord to the
// desktop record or the live map, and FindLiveWindow also rejects windows already being destroyed.
// The sequences send messages, and a window procedure may destroy a window meanwhile, so the
// record is looked up again after a send before it is used. ActivateWindow and DeactivateApp share
// the active, focus and appActive fields, which must change in step with the messages they send.
WindowTable& Table()
{
    static WindowTable* t = [] {
        auto* table = new WindowTable;
        // The desktop record lives outside the live map and the order list, so it needs its handle
        // and style set by hand and turns up in no window listing.
        table->desktop.handle = (HWND)kDesktopHandle;
        table->desktop.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        return table;
    }();
    return *t;
}

LRESULT Send(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) { return CallWindowProcedure(h, msg, wParam, lParam); }

namespace {

bool IsTopLevel(const Window& w) { return !(w.style & WS_CHILD); }

void SendPositionChanged(HWND h, UINT flags, HWND after)
{
    Window* w = FindLiveWindow(h);
    if (!w)
        return;
    WINDOWPOS wp{h,
                 after,
                 (int)w->rect.left,
                 (int)w->rect.top,
                 (int)(w->rect.right - w->rect.left),
                 (int)(w->rect.bottom - w->rect.top),
                 flags};
    Send(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
}

} // namespace

void ShowSequence(HWND h, bool activate)
{
    Window* w = FindLiveWindow(h);
    if (!w)
        return;
    Send(h, WM_SHOWWINDOW, TRUE, 0);
    w = FindLiveWindow(h);
    if (!w)
        return;
    // The visible bit is set before WM_WINDOWPOSCHANGING goes out, so the handlers already see the
    // window as visible.
    w->style |= WS_VISIBLE;
    WINDOWPOS wp{h,
                 HWND_TOP,
                 (int)w->rect.left,
                 (int)w->rect.top,
                 (int)(w->rect.right - w->rect.left),
                 (int)(w->rect.bottom - w->rect.top),
                 SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE};
    Send(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    w = FindLiveWindow(h);
    if (!w)
        return;
    if (w->backend)
        backend::Show(w->backend, true);
    if (activate && IsTopLevel(*w))
        ActivateWindow(h);
    w = FindLiveWindow(h);
    if (!w)
        return;
    w->invalid = true;
    SendPositionChanged(h, SWP_SHOWWINDOW, HWND_TOP);
}

void HideSequence(HWND h)
{
    Window* w = FindLiveWindow(h);
    if (!w || !(w->style & WS_VISIBLE))
        return;
    Send(h, WM_SHOWWINDOW, FALSE, 0);
    w = FindLiveWindow(h);
    if (!w)
        return;
    w->style &= ~WS_VISIBLE;
    w->invalid = false;
    if (w->backend)
        backend::Show(w->backend, false);
    SendPositionChanged(h, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE, HWND_TOP);
    if (Table().active == h)
        DeactivateApp();
}

// Returns a pointer the table still owns, or null for an unknown id. Windows being destroyed are
// found too, which the teardown code relies on.
Window* FindRecordById(uintptr_t id)
{
    auto it = Table().live.find(id);
    return it == Table().live.end() ? nullptr : it->second.get();
}

// Only the low 32 bits of a handle count, so one that was sign-extended from a 32-bit value still
// finds its record.
Window* FindWindowRecord(HWND h)
{
    const uintptr_t id = (uintptr_t)h & 0xFFFFFFFFu;
    if (id == kDesktopHandle)
        return &Table().desktop;
    return FindRecordById(id);
}

Window* FindLiveWindow(HWND h)
{
    Window* w = FindWindowRecord(h);
    return (w && !w->destroying) ? w : nullptr;
}

// Returns a copy of the handles in creation order, so a caller may destroy windows while walking
// it. Each handle must then be looked up again, because an earlier step may have removed it.
std::vector<HWND> AllWindows()
{
    std::vector<HWND> r;
    for (uintptr_t id : Table().order) {
        Window* w = FindRecordById(id);
        if (w && !w->destroying)
            r.push_back(w->handle);
    }
    return r;
}

// Unlike AllWindows, this keeps children that are already being destroyed, so callers have to
// check for that themselves.
std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> r;
    for (uintptr_t id : Table().order) {
        Window* w = FindRecordById(id);
        if (w && (w->style & WS_CHILD) && w->parent == parent)
            r.push_back(w->handle);
    }
    return r;
}

HWND TopLevelOf(HWND h)
{
    Window* w = FindWindowRecord(h);
    while (w && (w->style & WS_CHILD)) {
        Window* p = FindWindowRecord(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

HWND DesktopHandle() { return (HWND)kDesktopHandle; }
HWND ActiveWindow() { return Table().active; }

// One frame width applies to the four sides, and caption and menu bar add to the top alone. A
// sizing frame with caption and menu gives 8 left, right and bottom, and 8 + 23 + 20 = 51 on top.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = kSizeFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = kDialogFrame;
    else if (style & WS_BORDER)
        frame = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += kClientEdge;
    const int caption = ((style & WS_CAPTION) == WS_CAPTION) ? kCaption : 0;
    return RECT{frame, frame + caption + (menu ? kMenuBar : 0), frame, frame};
}

// A child's result is relative to its parent's client area, a top-level window's to the screen. A
// window smaller than its frame gets an empty client area rather than a negative one.
RECT ClientRectInParent(const Window& w)
{
    if (w.handle == DesktopHandle()) {
        const DisplayMode d = DesktopMode();
        return RECT{0, 0, (LONG)d.width, (LONG)d.height};
    }
    const RECT in = FrameInsets(w.style, w.exStyle, IsTopLevel(w) && w.menu != nullptr);
    RECT r{w.rect.left + in.left, w.rect.top + in.top, w.rect.right - in.right, w.rect.bottom - in.bottom};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

POINT ClientOriginOnScreen(HWND h)
{
    Window* w = FindWindowRecord(h);
    if (!w)
        return POINT{0, 0};
    const RECT c = ClientRectInParent(*w);
    POINT p{c.left, c.top};
    if (w->style & WS_CHILD) {
        const POINT parent = ClientOriginOnScreen(w->parent);
        p.x += parent.x;
        p.y += parent.y;
    }
    return p;
}

// The backend is given the client area, not the outer rectangle, since the frame is only notional.
// A fullscreen window keeps the geometry it has.
void SyncBackendGeometry(Window& w)
{
    if (!w.backend || w.fullscreen)
        return;
    const RECT c = ClientRectInParent(w);
    backend::SetGeometry(w.backend, c.left, c.top, c.right - c.left, c.bottom - c.top);
}

void ApplyWindowRect(HWND h, const RECT& rect, UINT extraFlags)
{
    Window* w = FindLiveWindow(h);
    if (!w)
        return;
    UINT flags = extraFlags | SWP_NOZORDER;
    WINDOWPOS wp{
        h,    HWND_TOP, (int)rect.left, (int)rect.top, (int)(rect.right - rect.left), (int)(rect.bottom - rect.top),
        flags};
    Send(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    w = FindLiveWindow(h);
    if (!w)
        return;
    const RECT old = w->rect;
    // The rectangle is built from wp and not from the argument, so a WM_WINDOWPOSCHANGING handler
    // can adjust the move. Negative sizes become zero.
    w->rect = RECT{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
    if (w->rect.right - w->rect.left == old.right - old.left && w->rect.bottom - w->rect.top == old.bottom - old.top)
        flags |= SWP_NOSIZE;
    if (w->rect.left == old.left && w->rect.top == old.top)
        flags |= SWP_NOMOVE;
    if (!(flags & SWP_NOSIZE) && (w->style & WS_VISIBLE))
        w->invalid = true;
    SyncBackendGeometry(*w);
    SendPositionChanged(h, flags, HWND_TOP);
}

void ActivateWindow(HWND h)
{
    WindowTable& t = Table();
    Window* w = FindLiveWindow(h);
    if (!w || !IsTopLevel(*w))
        return;
    if (t.active == h && t.appActive)
        return;
    const HWND previous = t.active;
    if (previous && previous != h && FindLiveWindow(previous)) {
        Send(previous, WM_NCACTIVATE, FALSE, 0);
        Window* p = FindLiveWindow(previous);
        Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, p && p->minimized), (LPARAM)h);
    }
    if (!FindLiveWindow(h))
        return;
    // Both active and appActive are set before the messages they lead to, so a handler that
    // activates the same window again returns at once instead of recursing.
    t.active = h;
    if (!t.appActive) {
        t.appActive = true;
        Send(h, WM_ACTIVATEAPP, TRUE, 0);
    }
    if (!FindLiveWindow(h))
        return;
    Send(h, WM_NCACTIVATE, TRUE, 0);
    w = FindLiveWindow(h);
    if (!w)
        return;
    Send(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->minimized), (LPARAM)previous);
}

void DeactivateApp()
{
    WindowTable& t = Table();
    const HWND h = t.active;
    if (!h)
        return;
    if (FindLiveWindow(h)) {
        Send(h, WM_NCACTIVATE, FALSE, 0);
        Window* w = FindLiveWindow(h);
        if (w)
            Send(h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, w->minimized), 0);
        if (t.appActive && FindLiveWindow(h))
            Send(h, WM_ACTIVATEAPP, FALSE, 0);
    }
    t.active = nullptr;
    t.appActive = false;
    if (t.focus) {
        const HWND old = t.focus;
        // Focus is cleared before WM_KILLFOCUS is sent, so the handler already finds no focused
        // window.
        t.focus = nullptr;
        if (FindLiveWindow(old))
            Send(old, WM_KILLFOCUS, 0, 0);
    }
}

void SetMinimized(HWND h, bool minimized)
{
    Window* w = FindLiveWindow(h);
    if (!w || w->minimized == minimized)
        return;
    w->minimized = minimized;
    if (minimized)
        w->style |= WS_MINIMIZE;
    else
        w->style &= ~WS_MINIMIZE;
    // The rectangle has not changed here, the message only reports the new state. The backend is
    // not told, so that is left to the caller.
    SendPositionChanged(h, SWP_NOZORDER | SWP_FRAMECHANGED, HWND_TOP);
    if (minimized) {
        if (Table().active == h)
            DeactivateApp();
    } else {
        // A restored window has to be painted again.
        if (Window* restored = FindLiveWindow(h))
            restored->invalid = true;
        ActivateWindow(h);
    }
}

void DestroyAllWindows()
{
    WindowTable& t = Table();
    for (HWND h : AllWindows())
        if (Window* w = FindLiveWindow(h); w && IsTopLevel(*w))
            DestroyWindow(h);
    // Records still left after the top-level windows are gone have their backend windows released
    // here, before the map frees the records.
    for (auto& [id, w] : t.live) {
        if (w->backend)
            backend::Destroy(w->backend);
        w->backend = nullptr;
    }
    t.live.clear();
    t.order.clear();
    // This frees the retired records, so a Window pointer kept from before the call must not be
    // used afterwards. The handle counter is not reset, so old handles do not match new windows.
    t.retired.clear();
    t.classes.erase(std::remove_if(t.classes.begin(), t.classes.end(),
                                   [](const std::shared_ptr<WindowClass>& c) { return !c->system; }),
                    t.classes.end());
    t.active = nullptr;
    t.focus = nullptr;
    t.appActive = false;
    t.defaultPositions = 0;
}

} // namespace win32
