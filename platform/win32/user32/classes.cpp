// Window classes: registration, look-up by name (without regard to case) or atom, the layer's
// own classes.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win32/user32/window_table.h"

using namespace win32;

namespace {

// Keeps the table of window classes that window creation draws on, and answers queries about it.
// Names are stored lower-cased, so a look-up folds the name it is given before comparing.
// Registration, removal, queries and window creation go through FindClass, which first makes sure
// the layer's own classes are present. Records are shared pointers: a window holds its class
// through one, and removal is refused while a window still does.
std::string Lower(const char* s)
{
    std::string r;
    for (; s && *s; ++s)
        r += (char)std::tolower((unsigned char)*s);
    return r;
}

} // namespace

// Returns null for a null or unknown name without setting an error code; the callers choose their
// own.
std::shared_ptr<WindowClass> win32::FindClass(LPCSTR name)
{
    if (!name)
        return nullptr;
    EnsureSystemClasses();
    // An atom travels in the pointer value itself, with the upper bits zero, so this test must
    // come before anything reads name as a string.
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = (ATOM)(uintptr_t)name;
        for (auto& c : Table().classes)
            if (c->registered && c->atom == atom)
                return c;
        return nullptr;
    }
    const std::string lower = Lower(name);
    for (auto& c : Table().classes)
        if (c->registered && c->name == lower)
            return c;
    return nullptr;
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
        wc->cbClsExtra > 40 || wc->cbWndExtra > 40) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // An atom cannot name a new class. Since names are folded, registering "Viewer" after "VIEWER"
    // fails here too.
    if (IS_INTRESOURCE(wc->lpszClassName) || FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    // The folded name serves comparison; registeredName keeps the caller's spelling, which
    // GetClassNameA reports.
    c->name = Lower(wc->lpszClassName);
    c->registeredName = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        c->menuName = wc->lpszMenuName;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->extra.assign((size_t)wc->cbClsExtra, 0);
    c->atom = Table().nextAtom++;
    Table().classes.push_back(c);
    return c->atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The fields are positional: the structure size goes first and the small icon, which WNDCLASSA
    // lacks, goes last as null.
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    std::shared_ptr<WindowClass> c = FindClass(lpClassName);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows are matched by class record rather than by name, and the class stays registered if
    // one still uses it.
    for (HWND h : AllWindows())
        if (FindWindowRecord(h)->cls == c) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    c->registered = false;
    auto& classes = Table().classes;
    classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR lpClassName, LPWNDCLASSA wc)
{
    std::shared_ptr<WindowClass> c = FindClass(lpClassName);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSA{c->style, c->proc,   c->clsExtra,   c->wndExtra, c->instance,
                    c->icon,  c->cursor, c->background, nullptr,     lpClassName};
    return TRUE;
}

// Registers one of the layer's own classes (dialogs and their controls).
void win32::RegisterSystemClass(const char* name, WNDPROC proc, HCURSOR cursor)
{
    if (FindClass(name))
        return;
    auto c = std::make_shared<WindowClass>();
    c->name = Lower(name);
    c->registeredName = name;
    c->proc = proc;
    c->cursor = cursor;
    c->system = true;
    c->atom = Table().nextAtom++;
    Table().classes.push_back(c);
}
