// Menus and accelerator tables. The programs carry no menu or accelerator resources, so loading
// one by id finds nothing; menus and tables built at run time work. The layer draws no menu bar
// and no popup menu: TrackPopupMenuEx runs the menu loop's messages and returns no choice.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/user32/internal.h"

namespace win32 {
namespace {

// Keeps menus and accelerator tables as plain records in two maps keyed by handle number, and
// answers the menu calls from them. A submenu is an item whose id is the handle of another menu,
// so searching and destroying follow those handles recursively. Windows hold only a menu handle,
// which DestroyMenu clears when the menu goes. Menu tracking and accelerators reach the program by
// sending messages straight to the window procedure, which may destroy the window before the call
// returns.
struct MenuItem {
    UINT flags;
    UINT_PTR id; // the command id, or the submenu handle for MF_POPUP
    std::string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// The two counters start in separate ranges and only move forward. DestroyAllMenus does not reset
// them, so a stale handle does not come to name a newer menu.
struct Tables {
    std::map<uintptr_t, Menu> menus;
    std::map<uintptr_t, std::vector<ACCEL>> accelerators;
    uintptr_t nextMenu = 0x00070000;
    uintptr_t nextAccel = 0x00090000;
};

Tables& T()
{
    // Allocated once and never freed, so the tables still exist while static objects are being
    // destroyed at exit.
    static Tables* t = new Tables;
    return *t;
}

Menu* FindMenu(HMENU h)
{
    // Only the low 32 bits count, so a handle that went through a 32-bit value and was
    // sign-extended still finds its menu. The pointer returned is good until that menu is erased.
    auto it = T().menus.find((uintptr_t)h & 0xFFFFFFFFu);
    return it == T().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup)
{
    const uintptr_t id = T().nextMenu;
    T().nextMenu += 2;
    T().menus[id].popup = popup;
    return (HMENU)id;
}

// By position, only this menu is looked at. By command, the search goes depth first through the
// submenus and the first match wins; a popup item itself is never matched by its id, since that
// field holds a handle. The result points into the items vector, so appending to that menu can
// invalidate it.
MenuItem* FindItem(HMENU h, UINT item, UINT flags)
{
    Menu* m = FindMenu(h);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return item < m->items.size() ? &m->items[item] : nullptr;
    for (MenuItem& i : m->items) {
        if (i.flags & MF_POPUP) {
            if (MenuItem* sub = FindItem((HMENU)i.id, item, flags))
                return sub;
        } else if (i.id == item) {
            return &i;
        }
    }
    return nullptr;
}

} // namespace

bool IsMenuHandle(HMENU h) { return FindMenu(h) != nullptr; }

void DestroyAllMenus()
{
    T().menus.clear();
    T().accelerators.clear();
}

} // namespace win32

using namespace win32;

HMENU LoadMenuA(HINSTANCE, LPCSTR)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return NULL;
}

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    Menu* m = FindMenu(hMenu);
    // For a popup item the id must already name a menu, so the submenu has to be created before it
    // is attached.
    if (!m || ((uFlags & MF_POPUP) && !FindMenu((HMENU)uIDNewItem))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Separators and null strings are stored with empty text, so the string is never built from a
    // null pointer.
    m->items.push_back({uFlags, uIDNewItem, (lpNewItem && !(uFlags & MF_SEPARATOR)) ? lpNewItem : ""});
    return TRUE;
}

BOOL DestroyMenu(HMENU hMenu)
{
    Menu* m = FindMenu(hMenu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Submenus go with their menu.
    const std::vector<MenuItem> items = m->items;
    // The items were copied because this erase frees them. Erasing before the recursion also means
    // that a submenu leading back to this handle finds nothing and stops there.
    T().menus.erase((uintptr_t)hMenu & 0xFFFFFFFFu);
    for (const MenuItem& i : items)
        if (i.flags & MF_POPUP)
            DestroyMenu((HMENU)i.id);
    // Top-level windows that show this menu lose the handle. For a child window the menu field is
    // not used, as GetMenu and SetMenu also assume.
    for (HWND h : AllWindows())
        if (Window* w = FindLiveWindow(h); w && !(w->style & WS_CHILD) && w->menu == hMenu)
            w->menu = nullptr;
    return TRUE;
}

HMENU GetMenu(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    return (w && !(w->style & WS_CHILD)) ? w->menu : NULL;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    Window* w = FindLiveWindow(hWnd);
    if (!w || (w->style & WS_CHILD) || (hMenu && !FindMenu(hMenu))) {
        // A bad menu handle is reported ahead of a bad window; a null menu is allowed and removes
        // the bar.
        SetLastError(hMenu && !FindMenu(hMenu) ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The menu bar takes its height from the client area.
    w->menu = hMenu;
    // The frame insets depend on whether there is a menu, so the geometry comes first and WM_SIZE
    // then carries the new client size.
    SyncBackendGeometry(*w);
    RECT c;
    GetClientRect(hWnd, &c);
    SendMessageA(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    return TRUE;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    Menu* m = FindMenu(hMenu);
    // The sign test must precede the cast to size_t. An item that opens no submenu gives NULL
    // without setting an error.
    if (!m || nPos < 0 || (size_t)nPos >= m->items.size() || !(m->items[(size_t)nPos].flags & MF_POPUP))
        return NULL;
    return (HMENU)m->items[(size_t)nPos].id;
}

int GetMenuItemCount(HMENU hMenu)
{
    Menu* m = FindMenu(hMenu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return (int)m->items.size();
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    Menu* m = FindMenu(hMenu);
    // A popup item has no command id, so it gives -1 just as a bad position does.
    if (!m || nPos < 0 || (size_t)nPos >= m->items.size() || (m->items[(size_t)nPos].flags & MF_POPUP))
        return (UINT)-1;
    return (UINT)m->items[(size_t)nPos].id;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    // uCheck serves twice: its MF_BYPOSITION bit says how to find the item and its MF_CHECKED bit
    // gives the new state.
    MenuItem* i = FindItem(hMenu, uIDCheckItem, uCheck);
    if (!i)
        return (DWORD)-1;
    const DWORD previous = i->flags & MF_CHECKED;
    i->flags = (i->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    MenuItem* i = FindItem(hMenu, uIDEnableItem, uEnable);
    // -1 means no such item; 0 means the item was enabled before.
    if (!i)
        return -1;
    const BOOL previous = (BOOL)(i->flags & (MF_GRAYED | MF_DISABLED));
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL DrawMenuBar(HWND hWnd) { return FindLiveWindow(hWnd) ? TRUE : FALSE; }

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int, int, HWND hWnd, LPTPMPARAMS)
{
    if (!FindMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!FindLiveWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The menu loop opens and closes with nothing chosen.
    const bool notify = !(uFlags & TPM_NONOTIFY);
    if (notify)
        SendMessageA(hWnd, WM_ENTERMENULOOP, TRUE, 0);
    // Each handler may destroy the window, so it is looked up again before the next message.
    if (notify && FindLiveWindow(hWnd))
        SendMessageA(hWnd, WM_INITMENUPOPUP, (WPARAM)hMenu, 0);
    if (notify && FindLiveWindow(hWnd))
        SendMessageA(hWnd, WM_EXITMENULOOP, TRUE, 0);
    // With TPM_RETURNCMD the result is a command id, and 0 stands for no choice; otherwise it only
    // reports success.
    return (uFlags & TPM_RETURNCMD) ? 0 : TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

// ---- Accelerators -----------------------------------------------------------------------------

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return NULL;
}

HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel)
{
    if (!paccel || cAccel <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    const uintptr_t id = T().nextAccel;
    T().nextAccel += 2;
    // The entries are copied, so the caller may free its array.
    T().accelerators[id].assign(paccel, paccel + cAccel);
    return (HACCEL)id;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    return T().accelerators.erase((uintptr_t)hAccel & 0xFFFFFFFFu) ? TRUE : FALSE;
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    auto it = T().accelerators.find((uintptr_t)hAccTable & 0xFFFFFFFFu);
    if (it == T().accelerators.end() || !lpMsg || !FindLiveWindow(hWnd)) {
        // A null table is simply no match; only an unknown handle sets the error.
        if (hAccTable && it == T().accelerators.end())
            SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    const UINT m = lpMsg->message;
    const bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    const bool character = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    // GetKeyState gives the keys as of the last retrieved message, so the modifiers belong to this
    // key press even if they have been released since.
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : it->second) {
        const bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages and character entries only character
        // messages, so one press does not fire an entry of the wrong kind.
        if (virt != keyDown)
            continue;
        if (a.key != (WORD)lpMsg->wParam)
            continue;
        if (virt && (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                     ((a.fVirt & FALT) != 0) != alt))
            continue;
        // For a character, Shift and Ctrl have already shaped the code being compared, so only Alt
        // is checked.
        if (!virt && ((a.fVirt & FALT) != 0) != alt)
            continue;
        // A command from an accelerator has 1 in the high word.
        SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        // Nonzero tells the message loop that the message is used up and should not be translated
        // or dispatched.
        return 1;
    }
    return 0;
}
