// The thread's message queue and input: sending and posting, retrieval with the platform's
// order (posted and input messages, then WM_QUIT, then WM_PAINT), display events turned into
// messages, key state, mouse capture and the cursor position.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "win32/user32/internal.h"

namespace win32 {
namespace {

// Turns display events into window messages and hands them out in order. PumpEventsNow takes
// injected and polled events and passes each through HandleEvent, which either posts messages or
// calls the window procedure directly; GetMessageA and PeekMessageA then pick from the queue
// through Retrieve. WM_QUIT and WM_PAINT are not queued by this code but made on demand from a
// flag and from the windows' invalid marks. Key state is kept twice: once as events arrive and
// once as messages are removed. Window procedures can destroy windows, so handles are looked up
// again after calls to them.
struct Queue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<BackendEvent> pending; // injected events, handled before the display's
    bool pumping = false;
    DWORD lastTime = 0;
    POINT lastPos{0, 0};
    // The QS_ kinds of the messages posted since the last GetQueueStatus, GetMessageA or PeekMessageA.
    UINT added = 0;

    // Input state: keys holds the keys as they are now (GetAsyncKeyState); syncKeys as of the
    // last key or mouse message retrieved (GetKeyState, TranslateMessage), as on the platform.
    BYTE keys[256] = {};
    BYTE syncKeys[256] = {};
    HWND capture = nullptr;
    POINT cursor{0, 0};
};

Queue& Q()
{
    static Queue* q = new Queue;
    return *q;
}

WPARAM MouseKeyFlags()
{
    // The flags come from the live keys, not syncKeys, because they are computed when the event is
    // handled and stored in the message.
    const Queue& q = Q();
    WPARAM f = 0;
    if (q.keys[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (q.keys[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (q.keys[VK_MBUTTON] & 0x80)
        f |= MK_MBUTTON;
    if (q.keys[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (q.keys[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

MSG MakeMsg(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Time and cursor position are stamped at creation, so GetMessageTime and GetMessagePos later
    // describe the moment of posting.
    MSG msg{h, m, w, l, GetTickCount(), Q().cursor};
    return msg;
}

// The GetQueueStatus kind of a posted message.
UINT StatusOf(UINT message)
{
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        return QS_KEY;
    // WM_MOUSEMOVE equals WM_MOUSEFIRST, so it must be tested before the range. The wheel falls in
    // that range and counts as a button.
    if (message == WM_MOUSEMOVE)
        return QS_MOUSEMOVE;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        return QS_MOUSEBUTTON;
    return QS_POSTMESSAGE;
}

void Post(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Queue& q = Q();
    // Recorded before the merge below, so a merged move still counts as newly posted.
    q.added |= StatusOf(m);
    // Mouse moves are coalesced: only the latest position waits in the queue.
    if (m == WM_MOUSEMOVE && !q.posted.empty() && q.posted.back().message == WM_MOUSEMOVE &&
        q.posted.back().hwnd == h) {
        q.posted.back() = MakeMsg(h, m, w, l);
        return;
    }
    q.posted.push_back(MakeMsg(h, m, w, l));
}

bool IsChildOf(HWND parent, HWND h)
{
    // Climbs parent links while the window is a child, so an owner is not taken for a parent. A
    // window is not its own child.
    for (Window* w = FindWindowRecord(h); w && (w->style & WS_CHILD); w = FindWindowRecord(w->parent))
        if (w->parent == parent)
            return true;
    return false;
}

bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi)
{
    // A filter of -1 selects messages that belong to no window, which are those posted with a null
    // handle.
    if (filter == (HWND)-1) {
        if (m.hwnd)
            return false;
    } else if (filter && m.hwnd != filter && !IsChildOf(filter, m.hwnd)) {
        return false;
    }
    // Zero for both limits means no range at all; otherwise both ends are included.
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

// The window under a point of a top-level window's client area (a child control, or itself).
HWND WindowAt(HWND top, POINT client)
{
    // Children are tried in creation order and the first visible one that contains the point wins.
    // The search then goes on inside it with the point made relative to its client area: (15, 25)
    // with a client corner at (10, 20) becomes (5, 5).
    for (HWND child : ChildWindows(top)) {
        Window* c = FindLiveWindow(child);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        if (PtInRect(&c->rect, client)) {
            const RECT cr = ClientRectInParent(*c);
            return WindowAt(child, POINT{client.x - cr.left, client.y - cr.top});
        }
    }
    return top;
}

void SetKey(BYTE* keys, int vk, bool down)
{
    BYTE& k = keys[vk & 0xFF];
    // Bit 0x80 means held and bit 0x01 is the toggle. Starting from 0x00, a press gives 0x81, a
    // release 0x01, the next press 0x80 and its release 0x00. A repeat finds the key held and
    // leaves the toggle alone, so holding Caps Lock does not make it flicker.
    if (down && !(k & 0x80))
        k ^= 0x01; // toggle state flips on each press
    k = down ? (BYTE)(k | 0x80) : (BYTE)(k & ~0x80);
}

void SetKey(int vk, bool down) { SetKey(Q().keys, vk, down); }

// The key state follows the messages as they are retrieved.
void FollowRetrieved(const MSG& m)
{
    // Called only when a message is removed. Peeking without removal must not advance the state,
    // or the same press would be applied twice.
    BYTE* keys = Q().syncKeys;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetKey(keys, (int)m.wParam, true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetKey(keys, (int)m.wParam, false);
        break;
    case WM_LBUTTONDOWN:
        SetKey(keys, VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        SetKey(keys, VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
        SetKey(keys, VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        SetKey(keys, VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
        SetKey(keys, VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        SetKey(keys, VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

void HandleKey(const BackendEvent& e)
{
    Queue& q = Q();
    // Read before SetKey overwrites it; it becomes the previous-state bit of the message. The key
    // state is updated even when no window can take the key, so a release is not lost.
    const bool wasDown = (q.keys[e.vk & 0xFF] & 0x80) != 0;
    SetKey(e.vk, e.down);
    // The focus window comes first, then the active window, then the window the display named.
    HWND target = GetFocus();
    if (!target)
        target = ActiveWindow();
    if (!target)
        target = TopLevelOf(e.hwnd);
    if (!FindLiveWindow(target) || !IsWindowEnabled(TopLevelOf(target)))
        return;
    const bool alt = (q.keys[VK_MENU] & 0x80) != 0;
    const bool ctrl = (q.keys[VK_CONTROL] & 0x80) != 0;
    // Alt combinations and F10 are system keys; Alt with Ctrl is AltGr, an ordinary key.
    const bool system = (alt && !ctrl) || e.vk == VK_F10 || (e.vk == VK_MENU && !ctrl);
    // The low word is a repeat count of 1 and bits 16 to 23 hold the scan code. With scan code
    // 0x1E, a first press gives 0x001E0001 and the release, which adds bits 30 and 31, gives
    // 0xC01E0001.
    LPARAM l = 1 | ((LPARAM)(e.scanCode & 0xFF) << 16);
    if (e.extended)
        l |= (LPARAM)1 << 24;
    if (alt && !ctrl)
        l |= (LPARAM)1 << 29;
    if (e.down) {
        if (wasDown || e.repeat)
            l |= (LPARAM)1 << 30; // previous state: the key was already down
        Post(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, (WPARAM)e.vk, l);
    } else {
        l |= (LPARAM)1 << 30;
        l |= (LPARAM)1u << 31;
        l &= 0xFFFFFFFF;
        Post(target, system ? WM_SYSKEYUP : WM_KEYUP, (WPARAM)e.vk, l);
    }
}

void HandleMouse(const BackendEvent& e)
{
    Queue& q = Q();
    Window* top = FindLiveWindow(e.hwnd);
    if (!top)
        return;
    const POINT origin = ClientOriginOnScreen(e.hwnd);
    // Event coordinates are relative to the client area of the top-level window, while the cursor
    // is kept in screen coordinates. It is set first because the messages made below are stamped
    // with it.
    q.cursor = POINT{origin.x + e.x, origin.y + e.y};
    static const int kButtonVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    UINT msg = WM_MOUSEMOVE;
    if (e.type == BackendEvent::MouseButton) {
        const int b = std::clamp(e.button, 0, 2);
        // The button state changes before MouseKeyFlags runs, so a button-down message includes
        // its own button and a button-up message does not.
        SetKey(kButtonVk[b], e.down);
        msg = e.down ? kDown[b] : kUp[b];
    }
    HWND target = q.capture;
    // While a window holds the capture it gets the mouse wherever the cursor is, and neither hit
    // testing nor WM_SETCURSOR takes place.
    if (FindLiveWindow(target)) {
        if (!IsWindowEnabled(TopLevelOf(target)))
            return;
    } else {
        target = WindowAt(e.hwnd, POINT{e.x, e.y});
        if (!IsWindowEnabled(TopLevelOf(target)))
            return;
        // The window under the cursor chooses the cursor before it sees the mouse message.
        const LRESULT hit = CallWindowProcedure(target, WM_NCHITTEST, 0, MAKELPARAM(q.cursor.x, q.cursor.y));
        // Both calls run program code that may destroy the target, so it is checked after each
        // one.
        if (!FindLiveWindow(target))
            return;
        CallWindowProcedure(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM((WORD)(short)hit, msg));
        if (!FindLiveWindow(target))
            return;
    }
    POINT p = q.cursor;
    ScreenToClient(target, &p);
    // Coordinates are packed as signed 16-bit values: a captured mouse outside the client area
    // gives negative ones.
    Post(target, msg, MouseKeyFlags(), MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y));
}

void HandleWheel(const BackendEvent& e)
{
    HWND target = GetFocus();
    if (!target)
        target = e.hwnd;
    if (!FindLiveWindow(target) || !IsWindowEnabled(TopLevelOf(target)))
        return;
    const Queue& q = Q();
    // The wheel message carries screen coordinates, unlike the other mouse messages. A wheel value
    // of -1 becomes -120, which is 0xFF88 in the high word.
    Post(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), (WORD)(short)(e.wheel * WHEEL_DELTA)),
         MAKELPARAM((WORD)(short)q.cursor.x, (WORD)(short)q.cursor.y));
}

// A resize or move by the user is a modal size/move loop on the platform: the window hears
// WM_ENTERSIZEMOVE, the changes, then WM_EXITSIZEMOVE. A disabled window cannot be dragged: the
// display's window goes back to where the window is.
void HandleResize(const BackendEvent& e)
{
    Window* w = FindLiveWindow(e.hwnd);
    if (!w || w->fullscreen || w->minimized)
        return;
    if (w->style & WS_DISABLED) {
        SyncBackendGeometry(*w);
        return;
    }
    RECT client = ClientRectInParent(*w);
    if (e.type == BackendEvent::Resized) {
        // For a resize, x and y are the client size; for a move, the client corner. An event that
        // matches the present geometry is dropped, so the display reporting back a change made by
        // the layer starts no size/move loop.
        if (client.right - client.left == e.x && client.bottom - client.top == e.y)
            return;
    } else if (client.left == e.x && client.top == e.y) {
        return;
    }
    const HWND h = e.hwnd;
    CallWindowProcedure(h, WM_ENTERSIZEMOVE, 0, 0);
    // The WM_ENTERSIZEMOVE handler may destroy the window or change its style, so the record is
    // fetched again before the frame is measured.
    w = FindLiveWindow(h);
    if (!w)
        return;
    const RECT in = FrameInsets(w->style, w->exStyle, w->menu != nullptr);
    RECT r = w->rect;
    if (e.type == BackendEvent::Resized) {
        // The window record holds the outer rectangle, so the frame is added: a client width of
        // 640 with insets of 8 on both sides gives 656.
        LONG width = e.x + in.left + in.right, height = e.y + in.top + in.bottom;
        MINMAXINFO mmi{};
        // The limits are filled with the system's values first, so a window that ignores
        // WM_GETMINMAXINFO still gets sensible ones.
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        mmi.ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
        CallWindowProcedure(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
        // std::clamp requires that the lower limit does not exceed the upper one. If the handler
        // sets a maximum below the minimum, the minimum wins.
        width = std::clamp<LONG>(width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        height = std::clamp<LONG>(height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        r.right = r.left + width;
        r.bottom = r.top + height;
    } else {
        // The event gives the client corner, so the insets are subtracted to find where the outer
        // corner goes.
        OffsetRect(&r, e.x - in.left - r.left, e.y - in.top - r.top);
    }
    ApplyWindowRect(h, r, 0);
    CallWindowProcedure(h, WM_EXITSIZEMOVE, 0, 0);
}

void HandleEvent(const BackendEvent& e)
{
    switch (e.type) {
    case BackendEvent::Key:
        HandleKey(e);
        break;
    case BackendEvent::MouseMove:
    case BackendEvent::MouseButton:
        HandleMouse(e);
        break;
    case BackendEvent::MouseWheel:
        HandleWheel(e);
        break;
    case BackendEvent::Resized:
    case BackendEvent::Moved:
        HandleResize(e);
        break;
    case BackendEvent::Minimized:
        SetMinimized(e.hwnd, true);
        break;
    case BackendEvent::Restored:
        // The minimised state is tested first: a maximised window that was minimised comes back
        // still maximised, and only a further restore clears that mark.
        if (IsIconic(e.hwnd))
            SetMinimized(e.hwnd, false);
        else if (Window* w = FindLiveWindow(e.hwnd); w && w->maximized) {
            w->maximized = false;
            w->style &= ~WS_MAXIMIZE;
        }
        break;
    case BackendEvent::Maximized:
        if (Window* w = FindLiveWindow(e.hwnd)) {
            w->maximized = true;
            w->style |= WS_MAXIMIZE;
        }
        break;
    case BackendEvent::Close: {
        const Queue& q = Q();
        // Closing goes through the queue as a system command, so the window's procedure decides
        // what happens. A disabled window, such as one behind a modal dialog, ignores it.
        if (IsWindowEnabled(e.hwnd))
            Post(e.hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(q.cursor.x, q.cursor.y));
        break;
    }
    case BackendEvent::FocusGained:
        if (!IsIconic(e.hwnd))
            ActivateWindow(e.hwnd);
        break;
    case BackendEvent::FocusLost:
        if (ActiveWindow() == e.hwnd)
            DeactivateApp();
        break;
    case BackendEvent::Exposed:
        if (Window* w = FindLiveWindow(e.hwnd))
            w->invalid = true;
        break;
    }
}

bool Retrieve(LPMSG out, HWND filter, UINT lo, UINT hi, bool remove)
{
    Queue& q = Q();
    // Any retrieval attempt, even one that finds nothing, starts a new period for the low word of
    // GetQueueStatus.
    q.added = 0;
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(*it, filter, lo, hi))
            continue;
        *out = *it;
        if (remove) {
            // The erase invalidates the iterator, so the message is copied out beforehand and the
            // loop is left right after.
            q.posted.erase(it);
            FollowRetrieved(*out);
        }
        q.lastTime = out->time;
        q.lastPos = out->pt;
        return true;
    }
    // The filters do not apply to WM_QUIT. Posted messages that fail the filter do not hold it
    // back either.
    if (q.quitPosted) {
        *out = MakeMsg(NULL, WM_QUIT, (WPARAM)q.quitCode, 0);
        if (remove)
            q.quitPosted = false;
        return true;
    }
    // WM_PAINT belongs to a window, so a filter for windowless messages can never match it.
    if (filter == (HWND)-1)
        return false;
    if (!(lo == 0 && hi == 0) && (WM_PAINT < lo || WM_PAINT > hi))
        return false;
    // WM_PAINT is made while a window is invalid; it stays until the window is validated.
    for (HWND h : AllWindows()) {
        Window* w = FindLiveWindow(h);
        if (!w || !w->invalid || !IsWindowVisible(h))
            continue;
        if (filter && h != filter && !IsChildOf(filter, h))
            continue;
        *out = MakeMsg(h, WM_PAINT, 0, 0);
        return true;
    }
    return false;
}

} // namespace

void QueueEvent(const BackendEvent& e) { Q().pending.push_back(e); }

void PumpEventsNow()
{
    Queue& q = Q();
    // Event handlers call window procedures, which may peek for messages and come back here. The
    // flag stops such a nested call, so events are handled one at a time and in order.
    if (q.pumping)
        return;
    q.pumping = true;
    std::vector<BackendEvent> events;
    // The events move to a local list, so those queued by a handler wait for the next pump and do
    // not disturb the loop.
    events.swap(q.pending);
    backend::PollEvents(events, 0);
    for (const BackendEvent& e : events)
        HandleEvent(e);
    q.pumping = false;
}

LRESULT CallWindowProcedure(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Uses FindWindowRecord and not FindLiveWindow, so a window still gets its messages while it
    // is being destroyed.
    Window* w = FindWindowRecord(h);
    if (!w || !w->proc) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (const auto& seen = TheHooks().message)
        seen(h, msg, wParam, lParam);
    WNDPROC proc = w->proc;
    return proc(h, msg, wParam, lParam);
}

void RemoveMessagesFor(HWND h)
{
    auto& posted = Q().posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [h](const MSG& m) { return m.hwnd == h; }), posted.end());
}

// Polling into a list that is thrown away discards what the display has waiting, so old events do
// not reach new windows. Key state and capture are left to ClearInputState.
void ResetMessageQueue()
{
    Queue& q = Q();
    q.posted.clear();
    q.quitPosted = false;
    q.quitCode = 0;
    q.added = 0;
    q.pending.clear();
    std::vector<BackendEvent> drained;
    backend::PollEvents(drained, 0);
}

void ClearInputState()
{
    Queue& q = Q();
    std::memset(q.keys, 0, sizeof q.keys);
    std::memset(q.syncKeys, 0, sizeof q.syncKeys);
    // Capture is dropped without WM_CAPTURECHANGED, unlike in ReleaseCapture.
    if (q.capture)
        backend::CaptureMouse(false);
    q.capture = nullptr;
}

void ReleaseCaptureFor(HWND h)
{
    Queue& q = Q();
    // Applies when h holds the capture or is the top-level window above the holder. Going through
    // ReleaseCapture means the holder is told.
    if (q.capture && (q.capture == h || TopLevelOf(q.capture) == h))
        ReleaseCapture();
}

} // namespace win32

using namespace win32;

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        // AllWindows returns a separate list, and each handle is looked up just before its call,
        // so a handler may destroy windows that come later in the list.
        for (HWND h : AllWindows())
            if (Window* w = FindLiveWindow(h); w && !(w->style & WS_CHILD))
                CallWindowProcedure(h, Msg, wParam, lParam);
        return 0;
    }
    if (!FindWindowRecord(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallWindowProcedure(hWnd, Msg, wParam, lParam);
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        for (HWND h : AllWindows())
            if (Window* w = FindLiveWindow(h); w && !(w->style & WS_CHILD))
                Post(h, Msg, wParam, lParam);
        return TRUE;
    }
    // A null window is allowed and posts a message to the thread; DispatchMessageA later ignores
    // it. A window being destroyed is refused here, though SendMessageA still reaches it.
    if (hWnd && !FindLiveWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Post(hWnd, Msg, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    Queue& q = Q();
    // Quitting is a flag and not a queue entry, so several calls produce one WM_QUIT with the last
    // exit code, and it comes after matching posted messages.
    q.quitPosted = true;
    q.quitCode = nExitCode;
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg)
        return FALSE;
    PumpEventsNow();
    return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg) {
        // -1 is an error and is not zero, so a loop that only tests for nonzero keeps running on
        // it.
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != (HWND)-1 && !FindLiveWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        PumpEventsNow();
        if (Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
            return lpMsg->message != WM_QUIT;
        // Nothing waits: sleep until the display reports something.
        std::vector<BackendEvent> events;
        // These events are queued rather than handled here, so that the pump at the top of the
        // loop deals with them under its re-entry guard.
        backend::PollEvents(events, 50);
        for (const BackendEvent& e : events)
            QueueEvent(e);
    }
}

BOOL WaitMessage()
{
    MSG m;
    for (;;) {
        // Nothing is removed, so the message is still there for the next GetMessageA. A pending
        // WM_QUIT or an invalid visible window also ends the wait.
        if (PeekMessageA(&m, NULL, 0, 0, PM_NOREMOVE))
            return TRUE;
        std::vector<BackendEvent> events;
        backend::PollEvents(events, 50);
        for (const BackendEvent& e : events)
            QueueEvent(e);
    }
}

namespace {

// The character a key gives on a US keyboard, or 0.
int CharacterOf(int vk, bool shift, bool caps, bool ctrl)
{
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives control codes 1 to 26: Ctrl+C is 3. The letter key codes equal
        // the capital ASCII letters.
        if (ctrl)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other, so both together give a small letter. Caps Lock
        // has no effect on the other keys.
        return (shift != caps) ? vk : vk - 'A' + 'a';
    }
    if (ctrl)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    struct Pair {
        int vk;
        char plain, shifted;
    };
    static const Pair kPairs[] = {
        {VK_SPACE, ' ', ' '},     {VK_RETURN, '\r', '\r'},   {VK_BACK, '\b', '\b'},   {VK_TAB, '\t', '\t'},
        {VK_ESCAPE, 0x1B, 0x1B},  {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},
        {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
        {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},
        {VK_DIVIDE, '/', '/'},
    };
    for (const Pair& p : kPairs)
        if (p.vk == vk)
            return shift ? p.shifted : p.plain;
    return 0;
}

} // namespace

BOOL TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return FALSE;
    const UINT m = lpMsg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP)
        return FALSE;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        // syncKeys matches the moment of the message being translated; the live keys may already
        // have moved on while it waited in the queue.
        const BYTE* keys = Q().syncKeys;
        const bool alt = (keys[VK_MENU] & 0x80) != 0;
        // Ctrl counts only without Alt, so AltGr combinations are not turned into control codes.
        const int c = CharacterOf((int)lpMsg->wParam, (keys[VK_SHIFT] & 0x80) != 0, (keys[VK_CAPITAL] & 0x01) != 0,
                                  (keys[VK_CONTROL] & 0x80) != 0 && !alt);
        // Keys without a character, such as the arrows, give 0 and add no message, yet the call
        // still returns TRUE.
        if (c) {
            // The character message comes next, before anything else in the queue.
            Q().posted.push_front(
                MakeMsg(lpMsg->hwnd, m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, (WPARAM)c, lpMsg->lParam));
        }
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    if (!FindWindowRecord(lpMsg->hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

DWORD GetMessageTime() { return Q().lastTime; }
DWORD GetMessagePos() { return (DWORD)MAKELONG((WORD)(short)Q().lastPos.x, (WORD)(short)Q().lastPos.y); }

// The high word holds the kinds of message in the queue, the low word those of them posted since
// the last GetQueueStatus, GetMessageA or PeekMessageA.
DWORD GetQueueStatus(UINT flags)
{
    PumpEventsNow();
    Queue& q = Q();
    UINT waiting = 0;
    for (const MSG& m : q.posted)
        waiting |= StatusOf(m.message);
    // A kind counts as new only if a message of that kind is still waiting: a key posted and
    // already removed appears in neither word.
    const UINT added = waiting & q.added;
    q.added = 0;
    return MAKELONG(added & flags, waiting & flags);
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Programs pass back what GetWindowLongA gave them, so a token is resolved first. A value that
    // is not a token is taken as the procedure itself.
    WNDPROC proc = ProcFromToken((uintptr_t)lpPrevWndFunc);
    if (!proc)
        proc = lpPrevWndFunc;
    if (!proc)
        return 0;
    // The hook sees the message again for each procedure in a subclass chain, because
    // CallWindowProcedure has already reported the first call.
    if (const auto& seen = TheHooks().message)
        seen(hWnd, Msg, wParam, lParam);
    return proc(hWnd, Msg, wParam, lParam);
}

// ---- Keyboard and mouse -----------------------------------------------------------------------

SHORT GetKeyState(int nVirtKey)
{
    const BYTE k = Q().syncKeys[nVirtKey & 0xFF];
    // 0x8000 makes the SHORT negative, so callers can test for a held key with < 0; the lowest bit
    // is the toggle.
    return (SHORT)(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reads the keys as of the last event handled, without waiting for messages to be retrieved, and
// reports only whether the key is held.
SHORT GetAsyncKeyState(int vKey) { return (SHORT)((Q().keys[vKey & 0xFF] & 0x80) ? 0x8000 : 0); }

BOOL GetKeyboardState(PBYTE lpKeyState)
{
    if (!lpKeyState)
        return FALSE;
    // The caller's buffer must hold 256 bytes.
    std::memcpy(lpKeyState, Q().syncKeys, 256);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    *lpPoint = Q().cursor;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    const DisplayMode d = DesktopMode();
    // Clamped to the desktop: with a width of 1920, an X of 5000 becomes 1919. The stored position
    // changes at once, so GetCursorPos agrees before the display reports the move.
    Q().cursor = POINT{std::clamp(X, 0, (int)d.width - 1), std::clamp(Y, 0, (int)d.height - 1)};
    backend::WarpMouse(Q().cursor.x, Q().cursor.y);
    return TRUE;
}

HWND SetCapture(HWND hWnd)
{
    Queue& q = Q();
    const HWND previous = q.capture;
    if (!FindLiveWindow(hWnd))
        return previous;
    if (previous == hWnd)
        return previous;
    // Set before the old holder is told, so that its WM_CAPTURECHANGED handler already sees the
    // new window in GetCapture.
    q.capture = hWnd;
    if (previous && FindLiveWindow(previous))
        CallWindowProcedure(previous, WM_CAPTURECHANGED, 0, (LPARAM)hWnd);
    backend::CaptureMouse(true);
    return previous;
}

BOOL ReleaseCapture()
{
    Queue& q = Q();
    const HWND previous = q.capture;
    if (!previous)
        return TRUE;
    // Cleared before the message is sent, so a handler that calls ReleaseCapture itself returns at
    // once instead of recursing.
    q.capture = nullptr;
    backend::CaptureMouse(false);
    // A window being destroyed still has a record here and still hears that it lost the capture.
    if (FindWindowRecord(previous))
        CallWindowProcedure(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// A holder that is being destroyed is reported as no capture, even if the field has not been
// cleared yet.
HWND GetCapture() { return FindLiveWindow(Q().capture) ? Q().capture : NULL; }
BOOL ClipCursor(const RECT*) { return TRUE; }
UINT GetDoubleClickTime() { return 500; }
