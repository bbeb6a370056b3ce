// Cursors and icons as handles: the system cursors and icons exist; the programs carry no
// resources of their own, so cursors and icons asked for by resource id are not found.
#include <windows.h>

#include "win32/user32/cursors.h"
#include "win32/user32/internal.h"

namespace win32 {
namespace {

// Turns system cursor and icon ids into handles and back, and keeps the current cursor and its
// show count in one state object that Apply passes to the display. A handle is a base plus the id:
// cursor 32512 (0x7F00) becomes 0x00037F00 and the icon with that id 0x00057F00. The two ranges do
// not overlap, so a handle of one kind is not taken for the other. Handles are plain numbers with
// nothing allocated behind them, hence destroying one frees nothing.
constexpr uintptr_t kCursorBase = 0x00030000;
constexpr uintptr_t kIconBase = 0x00050000;

constexpr int kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                  32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
constexpr int kSystemIcons[] = {32512, 32513, 32514, 32515, 32516, 32517};

struct CursorState {
    HCURSOR current = nullptr;
    int showCount = 0;
};

CursorState& Cursors()
{
    static CursorState s;
    return s;
}

void Apply()
{
    const CursorState& s = Cursors();
    const int id = SystemCursorId(s.current);
    const bool visible = s.showCount >= 0 && s.current;
    // Zero hides the cursor. A visible cursor whose handle is not a system one is shown as system
    // cursor 32512.
    backend::SetSystemCursor(visible ? (id ? id : 32512) : 0);
    backend::ShowCursor(visible);
}

template <size_t N>
bool Known(const int (&ids)[N], int id)
{
    for (int k : ids)
        if (k == id)
            return true;
    return false;
}

} // namespace

HCURSOR SystemCursorHandle(int idc)
{
    return Known(kSystemCursors, idc) ? (HCURSOR)(kCursorBase + (uintptr_t)idc) : NULL;
}

int SystemCursorId(HCURSOR h)
{
    // Keeps the low 32 bits, so upper bits in a 64-bit handle do not affect the match.
    const uintptr_t v = (uintptr_t)h & 0xFFFFFFFFu;
    if (v < kCursorBase || v >= kCursorBase + 0x10000)
        return 0;
    const int id = (int)(v - kCursorBase);
    return Known(kSystemCursors, id) ? id : 0;
}

int SystemIconId(HICON h)
{
    const uintptr_t v = (uintptr_t)h & 0xFFFFFFFFu;
    if (v < kIconBase || v >= kIconBase + 0x10000)
        return 0;
    const int id = (int)(v - kIconBase);
    return Known(kSystemIcons, id) ? id : 0;
}

void ResetCursorState() { Cursors() = CursorState{}; }

} // namespace win32

using namespace win32;

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    // Only a null instance with a known integer id can succeed; names and ids within a module
    // report that the resource was not found.
    if (!hInstance && IS_INTRESOURCE(lpCursorName)) {
        if (HCURSOR h = SystemCursorHandle((int)(uintptr_t)lpCursorName))
            return h;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return NULL;
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (!hInstance && IS_INTRESOURCE(lpIconName)) {
        const int id = (int)(uintptr_t)lpIconName;
        for (int k : kSystemIcons)
            if (k == id)
                return (HICON)(kIconBase + (uintptr_t)id);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return NULL;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    CursorState& s = Cursors();
    const HCURSOR previous = s.current;
    s.current = hCursor;
    if (previous != hCursor)
        Apply();
    return previous;
}

HCURSOR GetCursor() { return Cursors().current; }

int ShowCursor(BOOL bShow)
{
    CursorState& s = Cursors();
    s.showCount += bShow ? 1 : -1;
    // The count starts at 0 and a cursor shows at 0 or above, so visibility turns between 0 and
    // -1; after two hides, the first show gives -1 and the cursor stays hidden.
    if (s.showCount == 0 || s.showCount == -1)
        Apply();
    return s.showCount;
}

// System cursors and icons are shared: destroying one leaves it in place.
BOOL DestroyCursor(HCURSOR hCursor) { return SystemCursorId(hCursor) != 0 ? TRUE : FALSE; }
BOOL DestroyIcon(HICON hIcon) { return SystemIconId(hIcon) != 0 ? TRUE : FALSE; }

BOOL MessageBeep(UINT) { return TRUE; }
