// Window classes and windows: creation and destruction with the platform's message sequences,
// window and class longs, rectangles and frame metrics, showing, placement, activation, focus.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/cursors.h"
#include "win32/user32_internal.h"

namespace win32 {
namespace {

// Frame metrics of the layer: the outer rectangle is the client area plus a notional frame.
constexpr int kBorder = 1;      // WS_BORDER alone
constexpr int kDialogFrame = 3; // WS_DLGFRAME (and so WS_CAPTION) without WS_THICKFRAME
constexpr int kSizeFrame = 8;   // WS_THICKFRAME
constexpr int kClientEdge = 2;  // WS_EX_CLIENTEDGE
constexpr int kCaption = 23;
constexpr int kMenuBar = 20;
constexpr int kMinTrackWidth = 136;
constexpr int kMinTrackHeight = 39;

// The desktop's value lies below kFirstHandle, and window handles only count upwards from there,
// so the two cannot clash.
constexpr uintptr_t kDesktopHandle = 0x00010010;
constexpr uintptr_t kFirstHandle = 0x00020000;

// The live map owns the records, and order holds the same ids in creation order. CreateWindowExA
// adds to both together and DestroyWindow removes from both, so a change to one needs the matching
// change to the other.
struct WindowTable {
    std::map<uintptr_t, std::unique_ptr<Window>> live;
    std::vector<uintptr_t> order;                 // creation order of live windows
    std::vector<std::unique_ptr<Window>> retired; // destroyed, kept until Reset for stale pointers
    // Window records hold these pointers too, so a class that has been unregistered stays alive as
    // long as some record still refers to it.
    std::vector<std::shared_ptr<WindowClass>> classes;
    // The position in this list is the token's value, so entries may only be appended. Removing or
    // reordering them would redirect tokens already handed out.
    std::vector<WNDPROC> procTokens;
    uintptr_t nextHandle = kFirstHandle;
    ATOM nextAtom = 0xC000;
    HWND active = nullptr;
    HWND focus = nullptr;
    // Kept apart from active because the application can be inactive while the next activation
    // still has to send WM_ACTIVATEAPP. GetForegroundWindow reports a window only while this is
    // set.
    bool appActive = false;
    // Counts the windows placed by CW_USEDEFAULT, which steps each one down and right of the last.
    int defaultPositions = 0;
    Window desktop;
};

// The table is built on the first call and not deleted, so it can still be reached while static
// objects are being torn down at exit.
WindowTable& Table()
{
    static WindowTable* t = [] {
        auto* table = new WindowTable;
        table->desktop.handle = (HWND)kDesktopHandle;
        table->desktop.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        return table;
    }();
    return *t;
}

// A null string gives an empty result. The cast to unsigned char is needed because tolower is
// undefined for negative char values.
std::string Lower(const char* s)
{
    std::string r;
    for (; s && *s; ++s) r += (char)std::tolower((unsigned char)*s);
    return r;
}

// Accepts either a class name or an atom carried in the pointer's low word, and returns null for a
// null name or no match.
std::shared_ptr<WindowClass> FindClass(LPCSTR name)
{
    if (!name) return nullptr;
    EnsureSystemClasses();
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = (ATOM)(uintptr_t)name;
        for (auto& c : Table().classes)
            if (c->registered && c->atom == atom) return c;
        return nullptr;
    }
    // Stored names are lower case, so lowering the argument makes the search ignore case: "Button"
    // and "BUTTON" find the same class.
    const std::string lower = Lower(name);
    for (auto& c : Table().classes)
        if (c->registered && c->name == lower) return c;
    return nullptr;
}

} // namespace
Window* FindRecordById(uintptr_t id);
namespace {

LONG Low32(uintptr_t v) { return (LONG)(uint32_t)(v & 0xFFFFFFFFu); }

// GWL_WNDPROC hands out 32-bit tokens for procedure pointers, which CallWindowProcA and
// SetWindowLongA turn back into the procedure.
LONG ProcToken(WNDPROC proc)
{
    if (!proc) return 0;
    // A procedure seen before gets its old index back, so equal procedures have equal tokens and
    // the list does not grow with repeated queries.
    auto& tokens = Table().procTokens;
    auto it = std::find(tokens.begin(), tokens.end(), proc);
    size_t index = it - tokens.begin();
    if (it == tokens.end()) tokens.push_back(proc);
    // The upper half is all ones to mark the value as a token and the lower half is the index, so
    // the third procedure becomes 0xFFFF0002.
    return (LONG)(0xFFFF0000u | (uint32_t)index);
}

} // namespace

// Reverses ProcToken and gives null for a value that is not a token or whose index was never
// issued.
WNDPROC ProcFromToken(uintptr_t value)
{
    const uint32_t low = (uint32_t)value;
    const uintptr_t high = value >> 32;
    // A token is negative as a LONG, so widening it to 64 bits may fill the high half with ones.
    // Both forms, 0xFFFF0002 and 0xFFFFFFFFFFFF0002, are therefore accepted.
    if ((low & 0xFFFF0000u) != 0xFFFF0000u || (high != 0 && high != 0xFFFFFFFFu)) return nullptr;
    const uint32_t index = low & 0xFFFFu;
    return index < Table().procTokens.size() ? Table().procTokens[index] : nullptr;
}

namespace {

bool IsTopLevel(const Window& w) { return !(w.style & WS_CHILD); }

// Sizes the maximised window so that its client area covers the desktop and its frame falls
// outside. With a sizing frame and caption on an 800 by 600 desktop the insets are 8, 31, 8 and 8,
// which gives a size of 816 by 639 at (-8, -31) and a largest tracking size of 856 by 702.
void FillMinMaxInfo(const Window& w, MINMAXINFO& mmi)
{
    const DisplayMode desk = DesktopMode();
    // The menu bar is left out on purpose of this call, so a window with a menu gets the same
    // limits as one without.
    const RECT in = FrameInsets(w.style, w.exStyle, false);
    std::memset(&mmi, 0, sizeof mmi);
    mmi.ptMaxSize = {(LONG)desk.width + in.left + in.right, (LONG)desk.height + in.top + in.bottom};
    mmi.ptMaxPosition = {-in.left, -in.top};
    mmi.ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
    mmi.ptMaxTrackSize = {(LONG)desk.width + 2 * (in.left + in.right) + 24, (LONG)desk.height + 2 * (in.top + in.bottom) + 24};
}

LRESULT Send(HWND h, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return CallWindowProcedure(h, msg, wParam, lParam); }

// Reports the rectangle as it now stands in the record, so callers must store the new one first.
// Nothing is sent once the window is gone or being destroyed.
void SendPositionChanged(HWND h, UINT flags, HWND after)
{
    Window* w = FindLiveWindow(h);
    if (!w) return;
    WINDOWPOS wp{h, after, (int)w->rect.left, (int)w->rect.top, (int)(w->rect.right - w->rect.left),
                 (int)(w->rect.bottom - w->rect.top), flags};
    Send(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
}

// Sends the show messages around the backend change and the optional activation. It does not test
// whether the window is already visible, so callers do that when they want to avoid a second run.
void ShowSequence(HWND h, bool activate)
{
    Window* w = FindLiveWindow(h);
    if (!w) return;
    Send(h, WM_SHOWWINDOW, TRUE, 0);
    w = FindLiveWindow(h);
    if (!w) return;
    w->style |= WS_VISIBLE;
    WINDOWPOS wp{h, HWND_TOP, (int)w->rect.left, (int)w->rect.top, (int)(w->rect.right - w->rect.left),
                 (int)(w->rect.bottom - w->rect.top), SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE};
    Send(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    w = FindLiveWindow(h);
    if (!w) return;
    if (w->backend) backend::Show(w->backend, true);
    // Child windows are not activated, even when activation is asked for.
    if (activate && IsTopLevel(*w)) ActivateWindow(h);
    // Activation sends messages to this window and to the previously active one, so the record has
    // to be fetched again before it is marked for painting.
    w = FindLiveWindow(h);
    if (!w) return;
    w->invalid = true;
    SendPositionChanged(h, SWP_SHOWWINDOW, HWND_TOP);
}

// Does nothing for a window that is already hidden, so repeated calls send no further messages.
void HideSequence(HWND h)
{
    Window* w = FindLiveWindow(h);
    if (!w || !(w->style & WS_VISIBLE)) return;
    Send(h, WM_SHOWWINDOW, FALSE, 0);
    w = FindLiveWindow(h);
    if (!w) return;
    w->style &= ~WS_VISIBLE;
    // A hidden window has nothing to paint, so a pending repaint is dropped. ShowSequence asks for
    // a new one.
    w->invalid = false;
    if (w->backend) backend::Show(w->backend, false);
    SendPositionChanged(h, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE, HWND_TOP);
    // Deactivation comes last, once the window has left the display. Only the handle is compared,
    // so this works even if a handler destroyed the window.
    if (Table().active == h) DeactivateApp();
}

// Sends the destruction messages for a window and what hangs below it, without removing a record
// of its own. The caller must already have set destroying on the window, and DestroyWindow takes
// the records out afterwards.
void DestroyTree(HWND h)
{
    // Owned windows (dialogs) go first, as on the platform.
    for (uintptr_t id : std::vector<uintptr_t>(Table().order)) {
        // The loop walks a copy of the order list because DestroyWindow erases entries from the
        // real one, and an id in the copy may be gone by the time it is reached.
        Window* o = FindRecordById(id);
        if (o && o->owner == h && !o->destroying) DestroyWindow(o->handle);
    }
    // The parent hears WM_DESTROY before its children and WM_NCDESTROY after them, so its children
    // still exist in the first handler and are finished by the second.
    Send(h, WM_DESTROY);
    for (HWND child : ChildWindows(h)) {
        Window* c = FindWindowRecord(child);
        if (!c || c->destroying) continue;
        // Marking the child first makes a DestroyWindow call on it from a handler return early, so
        // its messages are not sent twice.
        c->destroying = true;
        DestroyTree(child);
    }
    Send(h, WM_NCDESTROY);
}

} // namespace

// The pointer stays owned by the table and may refer to a window that is being destroyed. Code
// that must not touch such a window uses FindLiveWindow.
Window* FindRecordById(uintptr_t id)
{
    auto it = Table().live.find(id);
    return it == Table().live.end() ? nullptr : it->second.get();
}

Window* FindWindowRecord(HWND h)
{
    // Masking lets a handle that went through a 32-bit long come back sign-extended and still
    // match.
    const uintptr_t id = (uintptr_t)h & 0xFFFFFFFFu;
    if (id == kDesktopHandle) return &Table().desktop;
    return FindRecordById(id);
}

// The check the sequences repeat after sending a message. Null means the handle is unknown or its
// destruction has begun, even though the record may still exist.
Window* FindLiveWindow(HWND h)
{
    Window* w = FindWindowRecord(h);
    return (w && !w->destroying) ? w : nullptr;
}

// The handles are copied in creation order, without the desktop and without windows being
// destroyed. Callers can destroy windows while looping, provided they look each handle up again.
std::vector<HWND> AllWindows()
{
    std::vector<HWND> r;
    for (uintptr_t id : Table().order) {
        Window* w = FindRecordById(id);
        if (w && !w->destroying) r.push_back(w->handle);
    }
    return r;
}

// Lists direct children only. It includes those being destroyed, so DestroyTree tests for them
// itself.
std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> r;
    for (uintptr_t id : Table().order) {
        Window* w = FindRecordById(id);
        if (w && (w->style & WS_CHILD) && w->parent == parent) r.push_back(w->handle);
    }
    return r;
}

// Climbs while the window is a child and stops at the last record found if a parent is missing. An
// unknown handle gives null, and a window being destroyed still resolves.
HWND TopLevelOf(HWND h)
{
    Window* w = FindWindowRecord(h);
    while (w && (w->style & WS_CHILD)) {
        Window* p = FindWindowRecord(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

HWND DesktopHandle() { return (HWND)kDesktopHandle; }
HWND ActiveWindow() { return Table().active; }

// Returns how far the outer rectangle extends beyond the client area on each side. The frame kinds
// exclude one another, with the sizing frame winning, and the client edge is added to whichever
// applies.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = kSizeFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = kDialogFrame;
    else if (style & WS_BORDER)
        frame = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE) frame += kClientEdge;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set. A plain
    // non-zero test would give a merely bordered window a caption.
    const int caption = ((style & WS_CAPTION) == WS_CAPTION) ? kCaption : 0;
    return RECT{frame, frame + caption + (menu ? kMenuBar : 0), frame, frame};
}

RECT ClientRectInParent(const Window& w)
{
    // The desktop's own rect is not filled in, so its size is taken from the current display mode
    // at each call.
    if (w.handle == DesktopHandle()) {
        const DisplayMode d = DesktopMode();
        return RECT{0, 0, (LONG)d.width, (LONG)d.height};
    }
    const RECT in = FrameInsets(w.style, w.exStyle, IsTopLevel(w) && w.menu != nullptr);
    RECT r{w.rect.left + in.left, w.rect.top + in.top, w.rect.right - in.right, w.rect.bottom - in.bottom};
    // A window narrower or lower than its frame would turn the rectangle inside out, so the far
    // edge is pulled back to the near one and the size becomes zero.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Adds up client offsets through the chain of parents. A top-level window at (100, 100) with a
// sizing frame and caption has its client origin at (108, 131), and a frameless child at (10, 20)
// in it starts at (118, 151).
POINT ClientOriginOnScreen(HWND h)
{
    Window* w = FindWindowRecord(h);
    if (!w) return POINT{0, 0};
    const RECT c = ClientRectInParent(*w);
    POINT p{c.left, c.top};
    if (w->style & WS_CHILD) {
        const POINT parent = ClientOriginOnScreen(w->parent);
        p.x += parent.x;
        p.y += parent.y;
    }
    return p;
}

// Child windows have no backend window and return at once. A fullscreen window is left alone so
// that a stored rectangle does not override what the display shows.
void SyncBackendGeometry(Window& w)
{
    if (!w.backend || w.fullscreen) return;
    const RECT c = ClientRectInParent(w);
    backend::SetGeometry(w.backend, c.left, c.top, c.right - c.left, c.bottom - c.top);
}

// Carries out each move or size change as a message pair around the update. The rectangle is an
// outer one, in parent client coordinates for a child and screen coordinates for a top-level
// window.
void ApplyWindowRect(HWND h, const RECT& rect, UINT extraFlags)
{
    Window* w = FindLiveWindow(h);
    if (!w) return;
    UINT flags = extraFlags | SWP_NOZORDER;
    WINDOWPOS wp{h, HWND_TOP, (int)rect.left, (int)rect.top, (int)(rect.right - rect.left), (int)(rect.bottom - rect.top), flags};
    Send(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    w = FindLiveWindow(h);
    if (!w) return;
    const RECT old = w->rect;
    // Reads the position back from wp, because a WM_WINDOWPOSCHANGING handler may have altered it.
    // The sizes are raised to at least zero so the rectangle stays in order.
    w->rect = RECT{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
    // The flags describe what really changed and are worked out from the old and new rectangles. A
    // window made wider in place gets SWP_NOMOVE but not SWP_NOSIZE.
    if (w->rect.right - w->rect.left == old.right - old.left && w->rect.bottom - w->rect.top == old.bottom - old.top)
        flags |= SWP_NOSIZE;
    if (w->rect.left == old.left && w->rect.top == old.top) flags |= SWP_NOMOVE;
    // A pure move needs no repaint. Only a new size on a visible window marks it.
    if (!(flags & SWP_NOSIZE) && (w->style & WS_VISIBLE)) w->invalid = true;
    SyncBackendGeometry(*w);
    SendPositionChanged(h, flags, HWND_TOP);
}

// Hands activation from the previous window to this one: the old window is told first, then the
// application if it was inactive, then the new window. Children and dead handles are ignored.
void ActivateWindow(HWND h)
{
    WindowTable& t = Table();
    Window* w = FindLiveWindow(h);
    if (!w || !IsTopLevel(*w)) return;
    if (t.active == h && t.appActive) return;
    const HWND previous = t.active;
    if (previous && previous != h && FindLiveWindow(previous)) {
        Send(previous, WM_NCACTIVATE, FALSE, 0);
        Window* p = FindLiveWindow(previous);
        // The previous window may have been destroyed by the message just before, so the minimised
        // state is read only if its record is still there.
        Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, p && p->minimized), (LPARAM)h);
    }
    // A handler of the previous window may have destroyed this one, and a dead handle must not
    // become the active window.
    if (!FindLiveWindow(h)) return;
    t.active = h;
    // The flag is raised before WM_ACTIVATEAPP, so a nested call for the same window stops at the
    // early return above.
    if (!t.appActive) {
        t.appActive = true;
        Send(h, WM_ACTIVATEAPP, TRUE, 0);
    }
    if (!FindLiveWindow(h)) return;
    Send(h, WM_NCACTIVATE, TRUE, 0);
    w = FindLiveWindow(h);
    if (!w) return;
    Send(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->minimized), (LPARAM)previous);
}

// Takes activation away from the whole application and then drops the focus. Without an active
// window it returns at once and leaves the focus as it is.
void DeactivateApp()
{
    WindowTable& t = Table();
    const HWND h = t.active;
    if (!h) return;
    if (FindLiveWindow(h)) {
        Send(h, WM_NCACTIVATE, FALSE, 0);
        Window* w = FindLiveWindow(h);
        if (w) Send(h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, w->minimized), 0);
        if (t.appActive && FindLiveWindow(h)) Send(h, WM_ACTIVATEAPP, FALSE, 0);
    }
    // The active window is cleared only after its messages, so its handlers still see it as
    // active. The focus is cleared the other way round, before its message.
    t.active = nullptr;
    t.appActive = false;
    if (t.focus) {
        const HWND old = t.focus;
        t.focus = nullptr;
        if (FindLiveWindow(old)) Send(old, WM_KILLFOCUS, 0, 0);
    }
}

void SetMinimized(HWND h, bool minimized)
{
    Window* w = FindLiveWindow(h);
    // A call that asks for the current state stops here, so the messages go out once per change
    // and the flag and the WS_MINIMIZE bit stay equal.
    if (!w || w->minimized == minimized) return;
    w->minimized = minimized;
    if (minimized)
        w->style |= WS_MINIMIZE;
    else
        w->style &= ~WS_MINIMIZE;
    SendPositionChanged(h, SWP_NOZORDER | SWP_FRAMECHANGED, HWND_TOP);
    if (minimized) {
        if (Table().active == h) DeactivateApp();
    } else {
        // A restored window has to be painted again.
        if (Window* restored = FindLiveWindow(h)) restored->invalid = true;
        // ActivateWindow looks the window up itself and ignores children, so no check is needed
        // before the call.
        ActivateWindow(h);
    }
}

void DestroyAllWindows()
{
    WindowTable& t = Table();
    // Destroying a window can take owned windows along, so each handle from the copied list is
    // checked again. Children are skipped because they go with their top-level window.
    for (HWND h : AllWindows())
        if (Window* w = FindLiveWindow(h); w && IsTopLevel(*w)) DestroyWindow(h);
    for (auto& [id, w] : t.live) {
        if (w->backend) backend::Destroy(w->backend);
        w->backend = nullptr;
    }
    t.live.clear();
    t.order.clear();
    // Until this point retired records keep stale pointers readable. Afterwards a pointer taken
    // before the call is dangling.
    t.retired.clear();
    // System classes stay registered for the next run, while the program's own classes are dropped
    // and may be registered again.
    t.classes.erase(std::remove_if(t.classes.begin(), t.classes.end(),
                                   [](const std::shared_ptr<WindowClass>& c) { return !c->system; }),
                    t.classes.end());
    t.active = nullptr;
    t.focus = nullptr;
    t.appActive = false;
    t.defaultPositions = 0;
}

} // namespace win32

using namespace win32;

// ---- Classes ----------------------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    // The extra byte counts are limited to 0 through 40, and a class needs both a name and a
    // procedure.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
        wc->cbClsExtra > 40 || wc->cbWndExtra > 40) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // An atom cannot serve as the name of a new class, so it is refused with the same error as a
    // duplicate name.
    if (IS_INTRESOURCE(wc->lpszClassName) || FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    // Two forms of the name are kept: the lower-case one for lookups and the original spelling for
    // GetClassNameA.
    c->name = Lower(wc->lpszClassName);
    c->registeredName = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // An integer resource id is not a pointer to text, so only a real string is copied.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->extra.assign((size_t)wc->cbClsExtra, 0);
    c->atom = Table().nextAtom++;
    Table().classes.push_back(c);
    return c->atom;
}

// Fills in the larger structure with no small icon and lets RegisterClassExA do the checks.
ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                   wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    std::shared_ptr<WindowClass> c = FindClass(lpClassName);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class with a live window cannot go. Windows being destroyed do not block it, since their
    // records share ownership of the class.
    for (HWND h : AllWindows())
        if (FindWindowRecord(h)->cls == c) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    // The flag makes lookups skip the class even where a window record still holds it.
    c->registered = false;
    auto& classes = Table().classes;
    classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR lpClassName, LPWNDCLASSA wc)
{
    std::shared_ptr<WindowClass> c = FindClass(lpClassName);
    // The caller's own name pointer is handed back in the structure and the menu name is null, so
    // nothing in the result points into the table's strings.
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSA{c->style, c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon, c->cursor, c->background, nullptr,
                    lpClassName};
    return TRUE;
}

// Registers one of the layer's own classes (dialogs and their controls).
void win32::RegisterSystemClass(const char* name, WNDPROC proc, HCURSOR cursor)
{
    // A second registration under the same name is ignored, so the call may be repeated.
    if (FindClass(name)) return;
    auto c = std::make_shared<WindowClass>();
    c->name = Lower(name);
    c->registeredName = name;
    c->proc = proc;
    c->cursor = cursor;
    // This mark lets the class survive DestroyAllWindows.
    c->system = true;
    c->atom = Table().nextAtom++;
    Table().classes.push_back(c);
}

// ---- Creation and destruction -----------------------------------------------------------------

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    // The checks come before a record exists, so a refusal up to that point leaves no trace. Once
    // the window is in the table, a failure has to go through DestroyWindow.
    WindowTable& t = Table();
    std::shared_ptr<WindowClass> cls = FindClass(lpClassName);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return NULL;
    }
    const bool child = (dwStyle & WS_CHILD) != 0;
    // For a child the parent handle is a real parent and is required. For other windows it names
    // the owner and may be null or HWND_MESSAGE.
    if (child && !FindLiveWindow(hWndParent)) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return NULL;
    }
    if (hWndParent && !child && !FindLiveWindow(hWndParent) && hWndParent != HWND_MESSAGE) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    // For a child hMenu carries the control id, so only other windows have it checked as a menu.
    if (!child && hMenu && !IsMenuHandle(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return NULL;
    }
    // Overlapped windows always have a caption; CW_USEDEFAULT places and sizes only them.
    const bool overlapped = !(dwStyle & (WS_POPUP | WS_CHILD));
    if (overlapped) dwStyle |= WS_CLIPSIBLINGS | WS_CAPTION;
    if (X == CW_USEDEFAULT) {
        if (overlapped) {
            // Windows placed by default step 26 pixels each and start over after eight: the third
            // lands at (92, 92), the ninth back at (40, 40). The Y argument is ignored in this
            // case.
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
            // The default is three quarters of the desktop, 768 by 576 on a 1024 by 768 screen,
            // and replaces the height argument as well.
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
    // The procedure is copied from the class, so replacing it on one window does not affect
    // others, and a later change to the class reaches only new windows.
    w.proc = cls->proc;
    // The visible bit is held back until ShowSequence sets it, so during the creation messages the
    // window counts as hidden.
    w.style = dwStyle & ~WS_VISIBLE;
    w.exStyle = dwExStyle;
    w.text = lpWindowName ? lpWindowName : "";
    w.instance = hInstance;
    w.extra.assign((size_t)cls->wndExtra, 0);
    if (child) {
        w.parent = hWndParent;
        w.id = (int)(intptr_t)hMenu;
    } else {
        // A message-only parent is not a window record, so such a window is stored without an
        // owner.
        w.owner = (hWndParent == HWND_MESSAGE) ? nullptr : hWndParent;
        w.menu = hMenu;
    }
    if (cls->name == "#32770") {
        w.control = ControlType::Dialog;
        w.dialogProc = TakePendingDialogProc();
    }
    w.rect = RECT{X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};
    const HWND h = w.handle;
    // Moving the pointer into the map does not move the Window itself, so the reference w stays
    // usable until the first message goes out. From then on only the copied handle is relied upon.
    t.live[id] = std::move(record);
    t.order.push_back(id);

    // The tracking limits are asked for first and bound the initial size of a sizable window.
    if (!child && (dwStyle & (WS_THICKFRAME | WS_CAPTION))) {
        MINMAXINFO mmi;
        FillMinMaxInfo(w, mmi);
        Send(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
        // Windows without a sizing frame are asked for their limits too, but keep their size.
        if (Window* p = FindLiveWindow(h); p && (dwStyle & WS_THICKFRAME)) {
            // The upper bound is raised to the lower one where needed, because std::clamp requires
            // them in order and a handler may have set them otherwise. A width of 100 against a
            // minimum of 136 becomes 136.
            const LONG width = std::clamp<LONG>(p->rect.right - p->rect.left, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            const LONG height = std::clamp<LONG>(p->rect.bottom - p->rect.top, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
            p->rect.right = p->rect.left + width;
            p->rect.bottom = p->rect.top + height;
        }
    }
    // Only top-level windows get a backend window. Children exist purely as records.
    if (Window* p = FindLiveWindow(h); p && !child) {
        const RECT c = ClientRectInParent(*p);
        p->backend = backend::CreateTopLevel(h, p->text.c_str(), c.left, c.top, c.right - c.left, c.bottom - c.top, false,
                                             (dwStyle & WS_THICKFRAME) != 0, (dwStyle & WS_CAPTION) == WS_CAPTION);
    }

    // The style passed on still includes WS_VISIBLE if the caller gave it, although the record
    // does not show it yet.
    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, (LONG)dwStyle, lpWindowName,
                     lpClassName, dwExStyle};
    if (FindLiveWindow(h)) {
        // The size is taken from the record again because the tracking limits may have changed it.
        cs.cx = (int)(FindLiveWindow(h)->rect.right - FindLiveWindow(h)->rect.left);
        cs.cy = (int)(FindLiveWindow(h)->rect.bottom - FindLiveWindow(h)->rect.top);
    }
    // A zero answer to WM_NCCREATE refuses the window. The live check comes after the send, since
    // the handler may also have destroyed it.
    bool created = Send(h, WM_NCCREATE, 0, (LPARAM)&cs) != 0 && FindLiveWindow(h);
    if (created) {
        NCCALCSIZE_PARAMS calc{};
        calc.rgrc[0] = FindLiveWindow(h)->rect;
        Send(h, WM_NCCALCSIZE, FALSE, (LPARAM)&calc.rgrc[0]);
        // WM_CREATE refuses with -1, and the window must still be alive both before and after it.
        created = FindLiveWindow(h) && Send(h, WM_CREATE, 0, (LPARAM)&cs) != -1 && FindLiveWindow(h);
    }
    if (!created) {
        // The window may already have been destroyed by its own handler, so only a remaining
        // record is torn down. The error is set afterwards, so that nothing done during
        // destruction replaces it.
        if (FindWindowRecord(h)) DestroyWindow(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (dwStyle & WS_VISIBLE) {
        ShowSequence(h, !child);
    } else {
        // A hidden window learns its size and place at creation.
        const RECT c = ClientRectInParent(*FindLiveWindow(h));
        // The packed size is that of the client area, not the outer rectangle.
        Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
        if (FindLiveWindow(h)) {
            // WM_MOVE gives a child's position within its parent's client area and a top-level
            // window's position on the screen.
            const POINT o = child ? POINT{c.left, c.top} : ClientOriginOnScreen(h);
            Send(h, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
        }
    }
    // The last messages may have destroyed the window, in which case the caller gets no handle.
    return FindLiveWindow(h) ? h : NULL;
}

// Destroys a window together with its owned windows and children, in a fixed order: deactivation,
// loss of focus and capture, destruction messages, removal of records, and finally activation of
// the owner.
BOOL DestroyWindow(HWND hWnd)
{
    Window* w = FindWindowRecord(hWnd);
    if (!w || hWnd == DesktopHandle()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A handler that calls DestroyWindow again during its own destruction gets success and starts
    // nothing new.
    if (w->destroying) return TRUE;
    // From here on FindLiveWindow rejects the window, so IsWindow is false and the show, move and
    // activation sequences ignore it.
    w->destroying = true;
    WindowTable& t = Table();
    const bool wasActive = t.active == hWnd;
    const HWND owner = w->owner;
    if (w->backend) backend::Show(w->backend, false);
    if (wasActive) {
        // The messages are sent directly because DeactivateApp would skip them for a window that
        // no longer counts as live.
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
    // The ids are collected first, since erasing from the order list inside this loop would
    // invalidate its iterators. A record belongs to the tree if climbing its parents reaches the
    // window.
    for (uintptr_t id : t.order) {
        Window* r = FindRecordById(id);
        bool inTree = false;
        for (Window* a = r; a && !inTree; a = (a->style & WS_CHILD) ? FindWindowRecord(a->parent) : nullptr)
            inTree = a->handle == hWnd;
        if (r && r->destroying && inTree) gone.push_back(id);
    }
    for (uintptr_t id : gone) {
        Window* r = FindRecordById(id);
        RemoveMessagesFor(r->handle);
        ForgetWindowFrames(r->handle);
        if (r->backend) backend::Destroy(r->backend);
        r->backend = nullptr;
        // A top-level window owns its menu and takes it along. The handle is tested because the
        // program may have destroyed the menu already.
        if (!(r->style & WS_CHILD) && r->menu && IsMenuHandle(r->menu)) DestroyMenu(r->menu);
        // The record is parked rather than freed, so callers further up the stack that still hold
        // a pointer to it do not read freed memory.
        t.retired.push_back(std::move(t.live[id]));
        t.live.erase(id);
        t.order.erase(std::remove(t.order.begin(), t.order.end(), id), t.order.end());
    }
    if (wasActive) {
        // The owner is activated only after the records are gone. appActive is still set unless a
        // handler changed it, so the owner gets no second WM_ACTIVATEAPP.
        if (owner && FindLiveWindow(owner))
            ActivateWindow(owner);
        else if (t.appActive) {
            t.appActive = false;
        }
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return FindLiveWindow(hWnd) != nullptr; }

// A window is visible only if it and each ancestor up to the top-level window have the visible
// bit. A parent that is no longer live makes the answer FALSE.
BOOL IsWindowVisible(HWND hWnd)
{
    for (Window* w = FindLiveWindow(hWnd); w; w = (w->style & WS_CHILD) ? FindLiveWindow(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!(w->style & WS_CHILD)) return TRUE;
    }
    return FALSE;
}

// Tests the window's own bit alone, so a child of a disabled parent can still count as enabled.
BOOL IsWindowEnabled(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    return w && !(w->style & WS_DISABLED);
}

// Returns whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing is sent when the window is already in the wanted state.
    if ((bEnable != 0) == !wasDisabled) return wasDisabled;
    if (!bEnable) {
        // A window about to be disabled first gives up its mouse capture.
        Send(hWnd, WM_CANCELMODE, 0, 0);
        if (!(w = FindLiveWindow(hWnd))) return wasDisabled;
    }
    if (bEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // The style changes before the focus is given up, so the WM_KILLFOCUS handler already finds
    // the window disabled.
    if (!bEnable && Table().focus == hWnd) SetFocus(NULL);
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

// Returns whether the window was visible beforehand, so a first show returns FALSE although it
// worked.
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
        // A hidden window that is to be minimised is first shown without activation, then reduced.
        if (!wasVisible) ShowSequence(hWnd, false);
        if (Window* p = FindLiveWindow(hWnd); p && p->backend) backend::Minimize(p->backend);
        SetMinimized(hWnd, true);
        break;
    case SW_MAXIMIZE: {
        if (!wasVisible) ShowSequence(hWnd, true);
        Window* p = FindLiveWindow(hWnd);
        if (!p) break;
        // A minimised window is restored before it is maximised, which also sends messages, hence
        // the new lookup that follows.
        if (p->minimized) SetMinimized(hWnd, false);
        p = FindLiveWindow(hWnd);
        if (!p || p->maximized) break;
        p->maximized = true;
        p->style |= WS_MAXIMIZE;
        // The current rectangle is saved before ApplyWindowRect replaces it. SW_RESTORE brings it
        // back.
        p->restoreRect = p->rect;
        MINMAXINFO mmi;
        FillMinMaxInfo(*p, mmi);
        ApplyWindowRect(hWnd, RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                                   mmi.ptMaxPosition.y + mmi.ptMaxSize.y},
                        0);
        break;
    }
    default: {
        const bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE;
        if (!wasVisible) ShowSequence(hWnd, activate);
        Window* p = FindLiveWindow(hWnd);
        if (!p) break;
        // Only these three commands bring a window back from the minimised state. Others, such as
        // SW_SHOW, leave it minimised.
        if (p->minimized && (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWDEFAULT)) {
            if (p->backend) backend::Restore(p->backend);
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

// Sends WM_PAINT directly if a repaint is pending. The flag is not cleared here but when the
// window is validated.
BOOL UpdateWindow(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) return FALSE;
    if (w->invalid && (w->style & WS_VISIBLE)) Send(hWnd, WM_PAINT);
    return TRUE;
}

// Invalidation is one flag for the whole window, so the rectangle is ignored. A null handle marks
// each live window.
BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL)
{
    if (!hWnd) {
        for (HWND h : AllWindows()) FindLiveWindow(h)->invalid = true;
        return TRUE;
    }
    Window* w = FindLiveWindow(hWnd);
    if (!w) return FALSE;
    w->invalid = true;
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT*)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) return FALSE;
    w->invalid = false;
    return TRUE;
}

// With a repaint pending the whole client area is reported, otherwise an empty rectangle. The
// rectangle may be null when only the answer matters.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) return FALSE;
    if (lpRect) {
        *lpRect = RECT{0, 0, 0, 0};
        if (w->invalid) GetClientRect(hWnd, lpRect);
    }
    return w->invalid;
}

// A child yields its parent, and any other window its owner, which may be null.
HWND GetParent(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) return NULL;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) return NULL;
    if (uCmd == GW_OWNER) return (w->style & WS_CHILD) ? NULL : w->owner;
    if (uCmd == GW_CHILD) {
        const std::vector<HWND> children = ChildWindows(hWnd);
        // The first child is the one created first, because the listing follows creation order.
        return children.empty() ? NULL : children.front();
    }
    // Only children have siblings here. For a top-level window the first, last, next and previous
    // commands give NULL.
    const std::vector<HWND> siblings = (w->style & WS_CHILD) ? ChildWindows(w->parent) : std::vector<HWND>{};
    if (siblings.empty()) return NULL;
    const auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1 < siblings.end()) ? *(it + 1) : NULL;
    case GW_HWNDPREV: return it > siblings.begin() ? *(it - 1) : NULL;
    default: return NULL;
    }
}

HWND GetDesktopWindow() { return DesktopHandle(); }
HWND GetForegroundWindow() { return Table().appActive ? Table().active : NULL; }

// A child handle is accepted and brings its top-level window forward.
BOOL SetForegroundWindow(HWND hWnd)
{
    Window* w = FindLiveWindow(TopLevelOf(hWnd));
    if (!w) return FALSE;
    ActivateWindow(w->handle);
    return TRUE;
}

HWND GetActiveWindow() { return Table().active; }

HWND SetActiveWindow(HWND hWnd)
{
    const HWND previous = Table().active;
    if (!FindLiveWindow(hWnd)) return NULL;
    ActivateWindow(TopLevelOf(hWnd));
    return previous;
}

HWND GetFocus() { return Table().focus; }

// Moves the focus, activating the window's top-level window first if needed, and returns the
// window that had it before. A null handle just removes the focus.
HWND SetFocus(HWND hWnd)
{
    WindowTable& t = Table();
    const HWND previous = t.focus;
    if (hWnd && !FindLiveWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    if (hWnd == previous) return previous;
    if (hWnd && TopLevelOf(hWnd) != t.active) ActivateWindow(TopLevelOf(hWnd));
    // Activation runs window procedures, which may call SetFocus themselves. If they already chose
    // this window, its messages have been sent.
    if (t.focus == hWnd) return previous; // activation moved it already
    const HWND old = t.focus;
    // The new focus is stored before either message, so GetFocus already gives the new window
    // inside both handlers.
    t.focus = hWnd;
    if (old && FindLiveWindow(old)) Send(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere. Then this window is not told
    // that it gained it.
    if (hWnd && FindLiveWindow(hWnd) && t.focus == hWnd) Send(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
    return previous;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    if (!FindLiveWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text travels as a message, so the window procedure decides what is stored and what is
    // returned.
    return (BOOL)Send(hWnd, WM_SETTEXT, 0, (LPARAM)lpString);
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0) return 0;
    // The buffer is ended first, so the caller has an empty string if the handle turns out to be
    // dead.
    lpString[0] = 0;
    if (!FindLiveWindow(hWnd)) return 0;
    return (int)Send(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
}

int GetWindowTextLengthA(HWND hWnd) { return FindLiveWindow(hWnd) ? (int)Send(hWnd, WM_GETTEXTLENGTH) : 0; }

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || !w->cls || !lpClassName || nMaxCount <= 0) return 0;
    lstrcpynA(lpClassName, w->cls->registeredName.c_str(), nMaxCount);
    // The length is that of the copied text: "Button" into a buffer of 4 gives "But" and returns
    // 3.
    return lstrlenA(lpClassName);
}

// ---- Window and class longs -------------------------------------------------------------------

namespace {

// The sign is tested before the cast, which would turn a negative index into a huge one. With 8
// extra bytes, index 4 is valid for a 4-byte value but not for an 8-byte one.
bool ExtraIndexOk(const std::vector<BYTE>& extra, int index, size_t size)
{
    return index >= 0 && (size_t)index + size <= extra.size();
}

// Serves both the 32-bit and the pointer-sized getters, with wide choosing between them. In the
// narrow form procedures become tokens and other pointers are cut to their low half.
LONG_PTR GetLongValue(HWND hWnd, int nIndex, bool wide)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Dialogs keep these three values in fields of the record, so the offsets are caught before
    // the general extra bytes are consulted.
    if (w->control == ControlType::Dialog && nIndex >= 0) {
        if (nIndex == DWLP_MSGRESULT) return w->dialogMsgResult;
        if (nIndex == DWLP_DLGPROC) return wide ? (LONG_PTR)w->dialogProc : ProcToken((WNDPROC)w->dialogProc);
        if (nIndex == DWLP_USER) return w->dialogUser;
    }
    switch (nIndex) {
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exStyle;
    case GWL_WNDPROC: return wide ? (LONG_PTR)w->proc : ProcToken(w->proc);
    case GWL_HINSTANCE: return wide ? (LONG_PTR)w->instance : Low32((uintptr_t)w->instance);
    case GWL_HWNDPARENT: return wide ? (LONG_PTR)GetParent(hWnd) : Low32((uintptr_t)GetParent(hWnd));
    case GWL_ID: return w->id;
    case GWL_USERDATA: return wide ? w->userData : (LONG)w->userData;
    default: break;
    }
    const size_t size = wide ? sizeof(LONG_PTR) : sizeof(LONG);
    if (!ExtraIndexOk(w->extra, nIndex, size)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (wide) {
        LONG_PTR v;
        // The index need not be aligned, so the value is copied bytewise rather than read through
        // a pointer.
        std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
        return v;
    }
    LONG v;
    std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
    return v;
}

// Stores a value and returns the one it replaced, choosing the width as GetLongValue does.
LONG_PTR SetLongValue(HWND hWnd, int nIndex, LONG_PTR value, bool wide)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG_PTR old = GetLongValue(hWnd, nIndex, wide);
    // Zero can be a genuine old value, so the error is cleared here. A zero result with no error
    // set then means success.
    SetLastError(0);
    if (w->control == ControlType::Dialog && nIndex >= 0) {
        if (nIndex == DWLP_MSGRESULT) {
            w->dialogMsgResult = value;
            return old;
        }
        if (nIndex == DWLP_DLGPROC) {
            DLGPROC p = wide ? (DLGPROC)value : (DLGPROC)ProcFromToken((uintptr_t)value);
            // A value that is not a known token leaves the dialog procedure as it was.
            if (p) w->dialogProc = p;
            return old;
        }
        if (nIndex == DWLP_USER) {
            w->dialogUser = value;
            return old;
        }
    }
    switch (nIndex) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        const DWORD before = nIndex == GWL_STYLE ? w->style : w->exStyle;
        DWORD after = (DWORD)value;
        if (nIndex == GWL_STYLE) {
            // Visibility and the minimised state follow ShowWindow, not the style bits.
            after = (after & ~(DWORD)(WS_VISIBLE | WS_MINIMIZE)) | (before & (WS_VISIBLE | WS_MINIMIZE));
        }
        // Both style messages receive this pair, laid out like the platform's STYLESTRUCT. A
        // WM_STYLECHANGING handler may edit newStyle, and the edited value is what gets stored.
        struct {
            DWORD oldStyle, newStyle;
        } change{before, after};
        Send(hWnd, WM_STYLECHANGING, (WPARAM)nIndex, (LPARAM)&change);
        w = FindLiveWindow(hWnd);
        if (!w) return old;
        if (nIndex == GWL_STYLE)
            w->style = change.newStyle;
        else
            w->exStyle = change.newStyle;
        if (w->backend && nIndex == GWL_STYLE) {
            // The frame kind decides the client insets, so the backend needs both its border
            // settings and its geometry renewed.
            backend::SetBordered(w->backend, (w->style & WS_CAPTION) == WS_CAPTION, (w->style & WS_THICKFRAME) != 0);
            SyncBackendGeometry(*w);
        }
        Send(hWnd, WM_STYLECHANGED, (WPARAM)nIndex, (LPARAM)&change);
        return old;
    }
    case GWL_WNDPROC: {
        WNDPROC p = wide ? (WNDPROC)value : ProcFromToken((uintptr_t)value);
        // Without a valid procedure the window could not handle messages, so an unknown token is
        // refused and the old procedure stays.
        if (!p) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->proc = p;
        return old;
    }
    case GWL_HINSTANCE: w->instance = (HINSTANCE)(wide ? (uintptr_t)value : (uintptr_t)(uint32_t)value); return old;
    case GWL_ID: w->id = (int)value; return old;
    // The narrow form keeps 32 bits and sign-extends them, so a stored -1 reads back as -1 through
    // either getter.
    case GWL_USERDATA: w->userData = wide ? value : (LONG_PTR)(LONG)value; return old;
    case GWL_HWNDPARENT:
        // Only the owner can be changed this way. For a child the call returns the old parent and
        // changes nothing.
        if (!(w->style & WS_CHILD)) w->owner = (HWND)(wide ? (uintptr_t)value : (uintptr_t)(uint32_t)value);
        return old;
    default: break;
    }
    const size_t size = wide ? sizeof(LONG_PTR) : sizeof(LONG);
    if (!ExtraIndexOk(w->extra, nIndex, size)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (wide) {
        std::memcpy(w->extra.data() + nIndex, &value, sizeof value);
    } else {
        const LONG v = (LONG)value;
        std::memcpy(w->extra.data() + nIndex, &v, sizeof v);
    }
    return old;
}

// Reads from the class shared by its windows, so the handle serves only to find that class.
ULONG_PTR GetClassValue(HWND hWnd, int nIndex, bool wide)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || !w->cls) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const WindowClass& c = *w->cls;
    auto handle = [&](const void* p) -> ULONG_PTR { return wide ? (ULONG_PTR)p : (ULONG_PTR)(uint32_t)(uintptr_t)p; };
    switch (nIndex) {
    case GCL_HCURSOR: return handle(c.cursor);
    case GCL_HICON: return handle(c.icon);
    case GCL_HICONSM: return handle(c.iconSmall);
    case GCL_HBRBACKGROUND: return handle(c.background);
    case GCL_HMODULE: return handle(c.instance);
    case GCL_WNDPROC: return wide ? (ULONG_PTR)c.proc : (ULONG_PTR)(uint32_t)ProcToken(c.proc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return (ULONG_PTR)c.wndExtra;
    case GCL_CBCLSEXTRA: return (ULONG_PTR)c.clsExtra;
    case GCW_ATOM: return c.atom;
    case GCL_MENUNAME: return 0;
    default: break;
    }
    const size_t size = wide ? sizeof(ULONG_PTR) : sizeof(DWORD);
    if (!ExtraIndexOk(c.extra, nIndex, size)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Cleared first because the narrow form copies only four of its bytes.
    ULONG_PTR v = 0;
    std::memcpy(&v, c.extra.data() + nIndex, size);
    return v;
}

// Changes the shared class and so affects the other windows using it, except for their procedures,
// which were copied at creation.
ULONG_PTR SetClassValue(HWND hWnd, int nIndex, LONG_PTR value, bool wide)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || !w->cls) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const ULONG_PTR old = GetClassValue(hWnd, nIndex, wide);
    WindowClass& c = *w->cls;
    // 32-bit handle values are zero-extended: only their low 32 bits are significant.
    const uintptr_t h = wide ? (uintptr_t)value : (uintptr_t)(uint32_t)value;
    switch (nIndex) {
    case GCL_HCURSOR: c.cursor = (HCURSOR)h; return old;
    case GCL_HICON: c.icon = (HICON)h; return old;
    case GCL_HICONSM: c.iconSmall = (HICON)h; return old;
    case GCL_HBRBACKGROUND: c.background = (HBRUSH)h; return old;
    case GCL_HMODULE: c.instance = (HINSTANCE)h; return old;
    case GCL_STYLE: c.style = (UINT)value; return old;
    case GCL_WNDPROC: {
        WNDPROC p = wide ? (WNDPROC)value : ProcFromToken((uintptr_t)value);
        // An unknown token is ignored and the class keeps its procedure.
        if (p) c.proc = p;
        return old;
    }
    default: break;
    }
    const size_t size = wide ? sizeof(LONG_PTR) : sizeof(LONG);
    if (!ExtraIndexOk(c.extra, nIndex, size)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(c.extra.data() + nIndex, &value, size);
    return old;
}

} // namespace

// The four narrow and wide pairs below differ only in the flag they pass. Code that stores full
// pointers must use the wide ones.
LONG GetWindowLongA(HWND hWnd, int nIndex) { return (LONG)GetLongValue(hWnd, nIndex, false); }
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) { return (LONG)SetLongValue(hWnd, nIndex, dwNewLong, false); }
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) { return GetLongValue(hWnd, nIndex, true); }
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR v) { return SetLongValue(hWnd, nIndex, v, true); }
DWORD GetClassLongA(HWND hWnd, int nIndex) { return (DWORD)GetClassValue(hWnd, nIndex, false); }
DWORD SetClassLongA(HWND hWnd, int nIndex, LONG v) { return (DWORD)SetClassValue(hWnd, nIndex, v, false); }
ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex) { return GetClassValue(hWnd, nIndex, true); }
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR v) { return SetClassValue(hWnd, nIndex, v, true); }

// ---- Rectangles and placement -----------------------------------------------------------------

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The desktop has no stored rectangle, so its size comes from the display mode by way of
    // ClientRectInParent.
    if (hWnd == DesktopHandle()) {
        *lpRect = ClientRectInParent(*w);
        return TRUE;
    }
    RECT r = w->rect;
    if (w->style & WS_CHILD) {
        // A child's rectangle is relative to its parent's client area, so the parent's client
        // origin is added to reach screen coordinates.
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
    // A minimised window keeps its normal rectangle in the record but reports an empty client
    // area.
    if (w->minimized) {
        *lpRect = RECT{0, 0, 0, 0};
        return TRUE;
    }
    const RECT c = ClientRectInParent(*w);
    *lpRect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

// The reverse of ClientRectInParent: it grows a wanted client area to the outer rectangle. With a
// sizing frame and caption, 640 by 480 at the origin becomes (-8, -31, 648, 488).
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT in = FrameInsets(dwStyle, dwExStyle, bMenu != FALSE);
    lpRect->left -= in.left;
    lpRect->top -= in.top;
    lpRect->right += in.right;
    lpRect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) { return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0); }

// Works in a fixed order: topmost state, show or hide, move and size, then activation. The steps
// in between send messages, so the window is looked up again.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || hWnd == DesktopHandle()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Of the insert-after values only the two topmost ones have an effect, and only on windows
    // that are not children.
    if (!(uFlags & SWP_NOZORDER) && !(w->style & WS_CHILD)) {
        if (hWndInsertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
            if (w->backend) backend::SetTopmost(w->backend, true);
        } else if (hWndInsertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            if (w->backend) backend::SetTopmost(w->backend, false);
        }
    }
    if ((uFlags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) ShowSequence(hWnd, !(uFlags & SWP_NOACTIVATE));
    if ((uFlags & SWP_HIDEWINDOW)) HideSequence(hWnd);
    w = FindLiveWindow(hWnd);
    if (!w) return FALSE;
    RECT r = w->rect;
    // Shifting by the difference moves the rectangle without altering its size, and the size step
    // below then measures from the new corner.
    if (!(uFlags & SWP_NOMOVE)) OffsetRect(&r, X - r.left, Y - r.top);
    if (!(uFlags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    ApplyWindowRect(hWnd, r, uFlags & (SWP_NOACTIVATE | SWP_NOREDRAW | SWP_FRAMECHANGED));
    if (!(uFlags & SWP_NOACTIVATE) && !(uFlags & SWP_HIDEWINDOW)) {
        Window* p = FindLiveWindow(hWnd);
        // Children, hidden windows and minimised ones are not activated by a move.
        if (p && !(p->style & WS_CHILD) && (p->style & WS_VISIBLE) && !p->minimized) ActivateWindow(hWnd);
    }
    return TRUE;
}

// Changes neither stacking nor activation, and passes SWP_NOREDRAW on when no repaint is wanted.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, NULL, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    if (!FindLiveWindow(hWnd) || !lpPoint) return FALSE;
    const POINT o = ClientOriginOnScreen(hWnd);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    if (!FindLiveWindow(hWnd) || !lpPoint) return FALSE;
    const POINT o = ClientOriginOnScreen(hWnd);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

// A null handle stands for the screen. Each point is shifted by the difference of the two client
// origins: from (108, 131) to (58, 31) adds 50 and 100, so (10, 10) becomes (60, 110).
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    const POINT from = hWndFrom ? ClientOriginOnScreen(hWndFrom) : POINT{0, 0};
    const POINT to = hWndTo ? ClientOriginOnScreen(hWndTo) : POINT{0, 0};
    const LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The shift is returned with x in the low word and y in the high word, each cut to 16 bits.
    return MAKELONG((WORD)(short)dx, (WORD)(short)dy);
}

int GetSystemMetrics(int nIndex)
{
    const DisplayMode d = DesktopMode();
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return (int)d.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return (int)d.height;
    case SM_CYFULLSCREEN: return (int)d.height - kCaption;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizeFrame;
    case SM_CYMENU: return kMenuBar;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSIZE:
    case SM_CYSIZE: return kCaption - 1;
    case SM_CXMIN:
    case SM_CXMINTRACK: return kMinTrackWidth;
    case SM_CYMIN:
    case SM_CYMINTRACK: return kMinTrackHeight;
    // Matches the limit FillMinMaxInfo gives a window with a sizing frame and caption, so the two
    // have to be changed together. A desktop 800 wide gives 856.
    case SM_CXMAXTRACK: return (int)d.width + 2 * kSizeFrame * 2 + 24;
    case SM_CYMAXTRACK: return (int)d.height + 2 * (kSizeFrame * 2 + kCaption) + 24;
    case SM_CXMAXIMIZED: return (int)d.width + 2 * kSizeFrame;
    case SM_CYMAXIMIZED: return (int)d.height + 2 * kSizeFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_MOUSEPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CMONITORS: return 1;
    // Metrics not listed above read as zero.
    default: return 0;
    }
}

// ---- Rectangle helpers ------------------------------------------------------------------------

BOOL SetRect(LPRECT r, int l, int t, int rt, int b)
{
    if (!r) return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT d, const RECT* s)
{
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

// Negative amounts shrink the rectangle. Nothing stops it from turning inside out, which
// IsRectEmpty then reports as empty.
BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

// The right and bottom edges lie outside, so two rectangles that share an edge do not both contain
// a point on it.
BOOL PtInRect(const RECT* r, POINT p) { return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }

// A null pointer on either side gives FALSE, even if both are null.
BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b) return FALSE;
    // The result is built in a local first, so the destination may be one of the two sources.
    // Rectangles that only touch give zero width or height and count as not intersecting.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(d);
        return FALSE;
    }
    *d = r;
    return TRUE;
}

BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b) return FALSE;
    // An empty rectangle adds nothing to the union, whatever its position, so the other one is
    // copied. If both are empty the result is FALSE.
    if (IsRectEmpty(a)) return CopyRect(d, b) && !IsRectEmpty(b);
    if (IsRectEmpty(b)) return CopyRect(d, a);
    *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return TRUE;
}
