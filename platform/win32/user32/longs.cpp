// Window and class longs: the documented indexes, the extra bytes of windows and classes, and the
// 32-bit tokens GWL_WNDPROC hands out for procedures.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win32/user32/window_table.h"

using namespace win32;

namespace {

// Reads and writes the numbered values of a window or its class, for both the 32-bit and the
// pointer-sized calls. The exported functions at the end only pick a width and forward to
// GetLongValue, SetLongValue, GetClassValue or SetClassValue. Each of these finds the live window,
// tries the named indexes, and treats what remains as a byte offset into the extra bytes.
// Procedures cannot fit in 32 bits, so narrow calls exchange tokens that index the shared
// procTokens list; ProcToken makes them and ProcFromToken resolves them.
LONG Low32(uintptr_t v) { return (LONG)(uint32_t)(v & 0xFFFFFFFFu); }

// GWL_WNDPROC hands out 32-bit tokens for procedure pointers, which CallWindowProcA and
// SetWindowLongA turn back into the procedure.
LONG ProcToken(WNDPROC proc)
{
    // A null procedure gives 0, which ProcFromToken also turns back into null.
    if (!proc)
        return 0;
    auto& tokens = Table().procTokens;
    // Searching first gives a procedure the same token each time, so a program can compare the
    // values it gets back.
    auto it = std::find(tokens.begin(), tokens.end(), proc);
    size_t index = it - tokens.begin();
    if (it == tokens.end())
        tokens.push_back(proc);
    // The index sits in the low word under a high word of 0xFFFF: the third distinct procedure has
    // index 2 and the token 0xFFFF0002.
    return (LONG)(0xFFFF0000u | (uint32_t)index);
}

} // namespace

WNDPROC win32::ProcFromToken(uintptr_t value)
{
    const uint32_t low = (uint32_t)value;
    const uintptr_t high = value >> 32;
    // A token held in a LONG is negative, so widening it may fill the upper half with ones.
    // 0xFFFF0002 can arrive as 0xFFFFFFFFFFFF0002, and both forms are accepted; other upper halves
    // mean a real pointer.
    if ((low & 0xFFFF0000u) != 0xFFFF0000u || (high != 0 && high != 0xFFFFFFFFu))
        return nullptr;
    const uint32_t index = low & 0xFFFFu;
    return index < Table().procTokens.size() ? Table().procTokens[index] : nullptr;
}

namespace {

// The whole value must fit: with 8 extra bytes, index 4 is good for a 4-byte value but not for an
// 8-byte one. Negative indexes are refused before the cast, which would turn them into huge
// offsets.
bool ExtraIndexOk(const std::vector<BYTE>& extra, int index, size_t size)
{
    return index >= 0 && (size_t)index + size <= extra.size();
}

LONG_PTR GetLongValue(HWND hWnd, int nIndex, bool wide)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // In a dialog these three offsets name fields of the record, so they are tested before the
    // extra bytes. Other non-negative offsets fall through to the extra bytes.
    if (w->control == ControlType::Dialog && nIndex >= 0) {
        if (nIndex == DWLP_MSGRESULT)
            return w->dialogMsgResult;
        if (nIndex == DWLP_DLGPROC)
            return wide ? (LONG_PTR)w->dialogProc : ProcToken((WNDPROC)w->dialogProc);
        if (nIndex == DWLP_USER)
            return w->dialogUser;
    }
    switch (nIndex) {
    case GWL_STYLE:
        return (LONG)w->style;
    case GWL_EXSTYLE:
        return (LONG)w->exStyle;
    case GWL_WNDPROC:
        return wide ? (LONG_PTR)w->proc : ProcToken(w->proc);
    case GWL_HINSTANCE:
        return wide ? (LONG_PTR)w->instance : Low32((uintptr_t)w->instance);
    case GWL_HWNDPARENT:
        // The parent is asked for through GetParent, while a write to this index changes only the
        // owner field.
        return wide ? (LONG_PTR)GetParent(hWnd) : Low32((uintptr_t)GetParent(hWnd));
    case GWL_ID:
        return w->id;
    case GWL_USERDATA:
        return wide ? w->userData : (LONG)w->userData;
    default:
        break;
    }
    const size_t size = wide ? sizeof(LONG_PTR) : sizeof(LONG);
    if (!ExtraIndexOk(w->extra, nIndex, size)) {
        // Zero is also a legal stored value, so the error code is what tells a bad index from a
        // real 0.
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (wide) {
        LONG_PTR v;
        // The offset need not be aligned for the type, hence a copy of bytes and not a cast of the
        // pointer.
        std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
        return v;
    }
    LONG v;
    std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
    return v;
}

LONG_PTR SetLongValue(HWND hWnd, int nIndex, LONG_PTR value, bool wide)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The old value is read before anything changes, in the same width as the write. That read may
    // set an error, so the error is then cleared: a caller who gets 0 can tell an old value of 0
    // from a failure.
    const LONG_PTR old = GetLongValue(hWnd, nIndex, wide);
    SetLastError(0);
    if (w->control == ControlType::Dialog && nIndex >= 0) {
        if (nIndex == DWLP_MSGRESULT) {
            w->dialogMsgResult = value;
            return old;
        }
        if (nIndex == DWLP_DLGPROC) {
            DLGPROC p = wide ? (DLGPROC)value : (DLGPROC)ProcFromToken((uintptr_t)value);
            // An unknown token resolves to null and leaves the present dialog procedure in place.
            if (p)
                w->dialogProc = p;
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
        // The pair has the layout of STYLESTRUCT, which both style messages point to. The window
        // procedure may edit newStyle during WM_STYLECHANGING, so the stored style is read back
        // from here.
        struct {
            DWORD oldStyle, newStyle;
        } change{before, after};
        Send(hWnd, WM_STYLECHANGING, (WPARAM)nIndex, (LPARAM)&change);
        // The handler may have destroyed the window, so the record is looked up again before it is
        // written.
        w = FindLiveWindow(hWnd);
        if (!w)
            return old;
        if (nIndex == GWL_STYLE)
            w->style = change.newStyle;
        else
            w->exStyle = change.newStyle;
        if (w->backend && nIndex == GWL_STYLE) {
            // WS_CAPTION is made of two bits, so the test compares against the whole mask; a
            // window with WS_BORDER alone has no caption. The frame changes with the style, so the
            // geometry is synchronised afterwards.
            backend::SetBordered(w->backend, (w->style & WS_CAPTION) == WS_CAPTION, (w->style & WS_THICKFRAME) != 0);
            SyncBackendGeometry(*w);
        }
        Send(hWnd, WM_STYLECHANGED, (WPARAM)nIndex, (LPARAM)&change);
        return old;
    }
    case GWL_WNDPROC: {
        WNDPROC p = wide ? (WNDPROC)value : ProcFromToken((uintptr_t)value);
        if (!p) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->proc = p;
        return old;
    }
    case GWL_HINSTANCE:
        // Handles are zero-extended from 32 bits, whereas the user data below is sign-extended, so
        // that a stored -1 reads back as -1 in either width.
        w->instance = (HINSTANCE)(wide ? (uintptr_t)value : (uintptr_t)(uint32_t)value);
        return old;
    case GWL_ID:
        w->id = (int)value;
        return old;
    case GWL_USERDATA:
        w->userData = wide ? value : (LONG_PTR)(LONG)value;
        return old;
    case GWL_HWNDPARENT:
        // A child keeps its parent: the write is ignored, yet the old value is still returned.
        if (!(w->style & WS_CHILD))
            w->owner = (HWND)(wide ? (uintptr_t)value : (uintptr_t)(uint32_t)value);
        return old;
    default:
        break;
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

// The record belongs to the class, so windows that share it read the same values and see each
// other's changes.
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
    case GCL_HCURSOR:
        return handle(c.cursor);
    case GCL_HICON:
        return handle(c.icon);
    case GCL_HICONSM:
        return handle(c.iconSmall);
    case GCL_HBRBACKGROUND:
        return handle(c.background);
    case GCL_HMODULE:
        return handle(c.instance);
    case GCL_WNDPROC:
        return wide ? (ULONG_PTR)c.proc : (ULONG_PTR)(uint32_t)ProcToken(c.proc);
    case GCL_STYLE:
        return c.style;
    case GCL_CBWNDEXTRA:
        return (ULONG_PTR)c.wndExtra;
    case GCL_CBCLSEXTRA:
        return (ULONG_PTR)c.clsExtra;
    case GCW_ATOM:
        return c.atom;
    case GCL_MENUNAME:
        return 0;
    default:
        break;
    }
    const size_t size = wide ? sizeof(ULONG_PTR) : sizeof(DWORD);
    if (!ExtraIndexOk(c.extra, nIndex, size)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // A narrow read fills only four bytes, so the rest must start as zero.
    ULONG_PTR v = 0;
    std::memcpy(&v, c.extra.data() + nIndex, size);
    return v;
}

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
    case GCL_HCURSOR:
        c.cursor = (HCURSOR)h;
        return old;
    case GCL_HICON:
        c.icon = (HICON)h;
        return old;
    case GCL_HICONSM:
        c.iconSmall = (HICON)h;
        return old;
    case GCL_HBRBACKGROUND:
        c.background = (HBRUSH)h;
        return old;
    case GCL_HMODULE:
        c.instance = (HINSTANCE)h;
        return old;
    case GCL_STYLE:
        c.style = (UINT)value;
        return old;
    case GCL_WNDPROC: {
        WNDPROC p = wide ? (WNDPROC)value : ProcFromToken((uintptr_t)value);
        // Only the class record changes. Existing windows keep their own proc field, which is the
        // one CallWindowProcedure calls.
        if (p)
            c.proc = p;
        return old;
    }
    // Indexes that can be read but not set, such as GCW_ATOM, arrive here too; being negative,
    // they fail the range check with ERROR_INVALID_INDEX.
    default:
        break;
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

LONG GetWindowLongA(HWND hWnd, int nIndex) { return (LONG)GetLongValue(hWnd, nIndex, false); }
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    // The LONG is sign-extended on its way to LONG_PTR, which is why ProcFromToken accepts an
    // upper half of ones.
    return (LONG)SetLongValue(hWnd, nIndex, dwNewLong, false);
}
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) { return GetLongValue(hWnd, nIndex, true); }
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR v) { return SetLongValue(hWnd, nIndex, v, true); }
DWORD GetClassLongA(HWND hWnd, int nIndex) { return (DWORD)GetClassValue(hWnd, nIndex, false); }
DWORD SetClassLongA(HWND hWnd, int nIndex, LONG v) { return (DWORD)SetClassValue(hWnd, nIndex, v, false); }
ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex) { return GetClassValue(hWnd, nIndex, true); }
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR v) { return SetClassValue(hWnd, nIndex, v, true); }
