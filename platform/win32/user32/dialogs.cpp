// Dialogs and their controls. The programs carry no dialog templates, so DialogBoxParamA with a
// template id finds nothing and returns -1; a test can supply a template (see the testing
// interface) to run a dialog with combo boxes, buttons and radio buttons by id. The layer draws
// no controls.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "win32/hooks.h"
#include "win32/user32/internal.h"

namespace win32 {
namespace {

constexpr DWORD kControlNotFound = 1421; // ERROR_CONTROL_ID_NOT_FOUND

// Holds the dialog procedure between DialogBoxParamA, which stores it, and TakePendingDialogProc,
// which hands it out once and clears it.
struct Dialogs {
    DLGPROC pending = nullptr;
};

Dialogs& D()
{
    // Allocated once and never freed, so it stays valid while static objects are destroyed at
    // exit.
    static Dialogs* d = new Dialogs;
    return *d;
}

// Messages whose result a dialog procedure returns directly rather than through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg)
{
    return msg == WM_INITDIALOG || msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORDLG || (msg >= 0x0132 && msg <= 0x0138) ||
           msg == WM_QUERYENDSESSION;
}

// Window procedure of the dialog class. The program's dialog procedure sees each message first; a
// non-zero result means it handled the message, and zero lets the defaults below run.
LRESULT CALLBACK DialogWindowProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindowRecord(h);
    if (!w)
        return 0;
    if (DLGPROC proc = w->dialogProc) {
        // Cleared before each call, so that a procedure which sets no result does not return the
        // one left by an earlier message.
        w->dialogMsgResult = 0;
        const INT_PTR r = proc(h, msg, wParam, lParam);
        if (r) {
            if (ReturnsDirectly(msg))
                return r;
            // The dialog procedure may have destroyed the window, so the record is fetched again
            // before its result is read.
            Window* after = FindWindowRecord(h);
            return after ? after->dialogMsgResult : 0;
        }
    }
    switch (msg) {
    // Nothing is closed here. The dialog procedure receives IDCANCEL and decides whether to call
    // EndDialog; if it ignores the command, the dialog stays open.
    case WM_CLOSE:
        // The close box means Cancel.
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(h, IDCANCEL));
        return 0;
    case WM_INITDIALOG:
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProcA(h, msg, wParam, lParam);
    }
}

// Tells the parent about a control event through WM_COMMAND, with the control's id in the low
// word, the code in the high word and the control's handle in lParam.
void Notify(HWND control, WORD code)
{
    Window* w = FindLiveWindow(control);
    if (!w)
        return;
    const HWND parent = w->parent;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM((WORD)w->id, code), (LPARAM)control);
}

// Serves push buttons, check boxes and radio buttons alike; the low style bits decide what a click
// does. BM_SETCHECK changes the state of this one button and notifies nobody, while BM_CLICK acts
// like a user's click.
LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindLiveWindow(h);
    if (!w)
        return 0;
    switch (msg) {
    case BM_GETCHECK:
        return w->checkState;
    case BM_SETCHECK:
        w->checkState = (int)wParam;
        return 0;
    case BM_GETSTATE:
        return w->checkState;
    case BM_CLICK: {
        if (w->style & WS_DISABLED)
            return 0;
        const DWORD kind = w->style & 0x0F;
        if (kind == BS_AUTORADIOBUTTON) {
            // One button of the dialog's radio group is on.
            for (HWND sibling : ChildWindows(w->parent)) {
                Window* s = FindLiveWindow(sibling);
                if (s && s->control == ControlType::RadioButton)
                    s->checkState = sibling == h ? BST_CHECKED : BST_UNCHECKED;
            }
        } else if (kind == BS_AUTOCHECKBOX) {
            w->checkState = w->checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        }
        // The parent is told after the state has changed, so a handler that calls
        // IsDlgButtonChecked reads the new value. The handler may destroy the button, so w must
        // not be used after this.
        Notify(h, BN_CLICKED);
        return 0;
    }
    default:
        return DefWindowProcA(h, msg, wParam, lParam);
    }
}

// Keeps a combo box's items and selection in the window record. comboSelection is -1 for no
// selection and otherwise a valid index, which each message that adds or removes items has to
// preserve. None of these messages notifies the parent.
LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindLiveWindow(h);
    if (!w)
        return 0;
    auto& items = w->comboItems;
    // A wParam of -1 turns into a huge unsigned value, so the single test against items.size()
    // rejects negative indexes too.
    const size_t index = (size_t)wParam;
    switch (msg) {
    case CB_ADDSTRING:
        // Items keep their insertion order (no CBS_SORT).
        items.push_back({lParam ? (const char*)lParam : "", 0});
        return (LRESULT)items.size() - 1;
    case CB_INSERTSTRING: {
        const int at = (int)(intptr_t)wParam;
        // An index equal to the item count is allowed and appends, as does a negative one.
        // Anything higher is an error.
        if (at > (int)items.size())
            return CB_ERR;
        const size_t pos = at < 0 ? items.size() : (size_t)at;
        items.insert(items.begin() + (long)pos, ComboItem{lParam ? (const char*)lParam : "", 0});
        // Keeps the same item selected: with item 2 selected, an insertion at 1 moves the
        // selection to 3. No selection, -1, is below any position and stays.
        if (w->comboSelection >= (int)pos)
            ++w->comboSelection;
        return (LRESULT)pos;
    }
    case CB_DELETESTRING:
        if (index >= items.size())
            return CB_ERR;
        items.erase(items.begin() + (long)index);
        // Deleting the selected item clears the selection, and deleting one before it moves it
        // down: with 3 selected, removing item 1 leaves 2 selected.
        if (w->comboSelection == (int)index)
            w->comboSelection = -1;
        else if (w->comboSelection > (int)index)
            --w->comboSelection;
        return (LRESULT)items.size();
    case CB_RESETCONTENT:
        items.clear();
        w->comboSelection = -1;
        return CB_OKAY;
    case CB_GETCOUNT:
        return (LRESULT)items.size();
    case CB_GETCURSEL:
        return w->comboSelection >= 0 ? w->comboSelection : CB_ERR;
    case CB_SETCURSEL:
        // Passing -1 is the usual way to clear the selection. It also returns CB_ERR, so that
        // result does not always mean a failure.
        if (index >= items.size()) {
            w->comboSelection = -1;
            return CB_ERR;
        }
        w->comboSelection = (int)index;
        return (LRESULT)index;
    case CB_GETITEMDATA:
        return index < items.size() ? items[index].data : CB_ERR;
    case CB_SETITEMDATA:
        if (index >= items.size())
            return CB_ERR;
        items[index].data = lParam;
        return TRUE;
    case CB_GETLBTEXTLEN:
        return index < items.size() ? (LRESULT)items[index].text.size() : CB_ERR;
    case CB_GETLBTEXT:
        if (index >= items.size() || !lParam)
            return CB_ERR;
        // The terminator is copied as well, so the caller's buffer must hold one byte more than
        // CB_GETLBTEXTLEN returns.
        std::memcpy((char*)lParam, items[index].text.c_str(), items[index].text.size() + 1);
        return (LRESULT)items[index].text.size();
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
    case CB_FINDSTRING: {
        if (!lParam)
            return CB_ERR;
        const std::string wanted = (const char*)lParam;
        const int start = (int)(intptr_t)wParam;
        for (size_t k = 0; k < items.size(); ++k) {
            // The search begins after the start item and wraps round. With three items and start 1
            // the order is 2, 0, 1; start -1 begins at item 0. An empty list never enters the
            // loop, so there is no division by zero.
            const size_t i = (size_t)(start + 1 + (int)k) % items.size();
            // CB_FINDSTRINGEXACT compares the whole text and the other two only its beginning, all
            // ignoring case: "med" finds "Medium" only as a prefix.
            const bool match = msg == CB_FINDSTRINGEXACT
                                   ? lstrcmpiA(items[i].text.c_str(), wanted.c_str()) == 0
                                   : strncasecmp(items[i].text.c_str(), wanted.c_str(), wanted.size()) == 0;
            if (match) {
                // Only CB_SELECTSTRING moves the selection, and without a match the old selection
                // stays.
                if (msg == CB_SELECTSTRING)
                    w->comboSelection = (int)i;
                return (LRESULT)i;
            }
        }
        return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        return TRUE;
    default:
        return DefWindowProcA(h, msg, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(h, msg, wParam, lParam);
}

} // namespace

void EnsureSystemClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registrations, so a nested call returns at once and no class is registered
    // twice.
    done = true;
    RegisterSystemClass("#32770", DialogWindowProc, LoadCursorA(NULL, IDC_ARROW));
    RegisterSystemClass("BUTTON", ButtonProc, LoadCursorA(NULL, IDC_ARROW));
    RegisterSystemClass("COMBOBOX", ComboProc, LoadCursorA(NULL, IDC_ARROW));
    RegisterSystemClass("STATIC", StaticProc, LoadCursorA(NULL, IDC_ARROW));
}

// Returns the waiting dialog procedure and clears it, so that a second window created meanwhile
// does not receive it too.
DLGPROC TakePendingDialogProc()
{
    DLGPROC p = D().pending;
    D().pending = nullptr;
    return p;
}

} // namespace win32

using namespace win32;

// Runs a modal dialog: finds the template, creates the window and its controls, disables the
// owner, sends WM_INITDIALOG and then pumps messages until EndDialog sets dialogEnded. It returns
// the value given to EndDialog, or -1 if the dialog could not be created. Program code runs at
// many of these steps and may destroy the dialog, hence the repeated FindLiveWindow calls.
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    EnsureSystemClasses();
    const auto& find = TheHooks().dialogTemplate;
    // Only integer resource ids can be looked up; a template given by name counts as not found.
    const std::optional<DialogTemplate> found =
        find && IS_INTRESOURCE(lpTemplateName) ? find((int)(uintptr_t)lpTemplateName) : std::nullopt;
    if (!found) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (hWndParent && !FindLiveWindow(hWndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    const DialogTemplate tmpl = *found;
    // The owner is the top-level window, even when the caller passes one of its children, because
    // that whole window has to be disabled.
    const HWND owner = hWndParent ? TopLevelOf(hWndParent) : NULL;
    // Each control takes a row of 28 pixels, the same step as y below. Three controls give a
    // height of 40 + 84 = 124.
    const int width = 320, height = 40 + 28 * (int)tmpl.controls.size();
    RECT placed{0, 0, width, height};
    if (owner) {
        RECT r;
        GetWindowRect(owner, &r);
        // Centers the dialog on its owner. For an owner from 100 to 900 the left edge is (1000 -
        // 320) / 2 = 340, and the dialog's middle lies at 500.
        OffsetRect(&placed, (r.left + r.right - width) / 2, (r.top + r.bottom - height) / 2);
    }
    // Must be set before CreateWindowExA, so that the procedure can be picked up while the window
    // is being created.
    D().pending = lpDialogFunc;
    const HWND dlg = CreateWindowExA(WS_EX_DLGMODALFRAME, "#32770", tmpl.caption.c_str(),
                                     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, placed.left, placed.top, width,
                                     height, owner, NULL, hInstance, NULL);
    // If creation failed before the procedure was taken, a later dialog must not inherit it.
    D().pending = nullptr;
    if (!dlg)
        return -1;
    HWND first = NULL;
    int y = 8;
    bool firstRadio = true;
    for (const DialogTemplate::Control& c : tmpl.controls) {
        const char* cls = "STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        switch (c.type) {
        case ControlType::Button:
            cls = "BUTTON";
            style |= WS_TABSTOP | (c.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            break;
        case ControlType::RadioButton:
            cls = "BUTTON";
            // Only the first radio button starts a group and is a tab stop, so the Tab key treats
            // the radio buttons as one unit.
            style |= BS_AUTORADIOBUTTON | (firstRadio ? WS_GROUP | WS_TABSTOP : 0);
            firstRadio = false;
            break;
        case ControlType::CheckBox:
            cls = "BUTTON";
            style |= WS_TABSTOP | BS_AUTOCHECKBOX;
            break;
        case ControlType::ComboBox:
            cls = "COMBOBOX";
            style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            break;
        default:
            break;
        }
        const HWND control = CreateWindowExA(0, cls, c.text.c_str(), style, 8, y, width - 24, 22, dlg,
                                             (HMENU)(intptr_t)c.id, hInstance, NULL);
        // ButtonProc finds the members of a radio group by this type, so it has to be recorded
        // before any button is clicked.
        if (Window* w = FindLiveWindow(control))
            w->control = c.type;
        // The first control with a tab stop is passed to WM_INITDIALOG as the default focus.
        if (!first && control && (style & WS_TABSTOP))
            first = control;
        y += 28;
    }
    if (!FindLiveWindow(dlg))
        return -1;
    // Remembers whether this call disables the owner. An owner that was already disabled, for
    // example by another dialog, must not be enabled at the end.
    const bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner)
        EnableWindow(owner, FALSE);
    // TRUE from WM_INITDIALOG asks for the default focus; FALSE means the dialog procedure has
    // chosen the focus itself.
    if (SendMessageA(dlg, WM_INITDIALOG, (WPARAM)first, dwInitParam) && first && FindLiveWindow(dlg))
        SetFocus(first);
    // A dialog that was ended during WM_INITDIALOG is never shown.
    if (FindLiveWindow(dlg) && !FindLiveWindow(dlg)->dialogEnded)
        ShowWindow(dlg, SW_SHOW);

    // A test's script drives the dialog like a user.
    if (TheHooks().dialogScript && FindLiveWindow(dlg) && !FindLiveWindow(dlg)->dialogEnded) {
        // Works on a copy, so the script may replace the hook while it runs.
        auto script = TheHooks().dialogScript;
        script(dlg);
    }
    int quitCode = 0;
    bool quit = false;
    // The window is looked up on every pass, because any dispatched message can end or destroy the
    // dialog.
    while (Window* w = FindLiveWindow(dlg)) {
        if (w->dialogEnded)
            break;
        MSG m;
        // No window filter is given, so the program's other windows keep receiving their messages
        // while the dialog is open.
        if (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                quit = true;
                quitCode = (int)m.wParam;
                break;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
            continue;
        }
        // Without a display nobody can answer the dialog.
        if (IsHeadless()) {
            EndDialog(dlg, IDCANCEL);
            break;
        }
        WaitMessage();
    }
    // Stays IDCANCEL when the loop ended through WM_QUIT or because the dialog was destroyed
    // without EndDialog.
    INT_PTR result = IDCANCEL;
    if (Window* w = FindLiveWindow(dlg)) {
        if (w->dialogEnded)
            result = w->dialogResult;
    }
    // The owner is enabled before the dialog is destroyed, so that activation can return to it. A
    // disabled window can't take it.
    if (disabledOwner && FindLiveWindow(owner))
        EnableWindow(owner, TRUE);
    if (FindLiveWindow(dlg))
        DestroyWindow(dlg);
    if (owner && FindLiveWindow(owner))
        SetActiveWindow(owner);
    // A quit message ends the dialog and is left for the caller's loop.
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

// Only marks the dialog as ended and hides it. The loop in DialogBoxParamA notices the flag,
// destroys the window and returns nResult, so the dialog procedure can safely go on using the
// handle until it returns.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    Window* w = FindLiveWindow(hDlg);
    if (!w || w->control != ControlType::Dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->dialogEnded = true;
    w->dialogResult = nResult;
    ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    for (HWND child : ChildWindows(hDlg))
        if (Window* c = FindLiveWindow(child); c && c->id == nIDDlgItem)
            return child;
    // The error tells a missing control from an invalid dialog handle.
    SetLastError(FindLiveWindow(hDlg) ? kControlNotFound : ERROR_INVALID_WINDOW_HANDLE);
    return NULL;
}

int GetDlgCtrlID(HWND hWnd)
{
    Window* w = FindLiveWindow(hWnd);
    return (w && (w->style & WS_CHILD)) ? w->id : 0;
}

// A missing control gives 0, which looks the same as a control answering 0; the last error set by
// GetDlgItem tells more.
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SendMessageA(control, Msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    const HWND control = GetDlgItem(hDlg, nIDButton);
    if (!control)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

// A missing button reads as BST_UNCHECKED, since that is 0.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    return (UINT)SendDlgItemMessageA(hDlg, nIDButton, BM_GETCHECK, 0, 0);
}

// Goes by the id range and not by the type of control. With the range 10 to 12 and 11 to be
// checked, 10 and 12 are cleared; an id outside the range clears them all.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!FindLiveWindow(hDlg))
        return FALSE;
    for (HWND child : ChildWindows(hDlg)) {
        Window* c = FindLiveWindow(child);
        if (c && c->id >= nIDFirstButton && c->id <= nIDLastButton)
            SendMessageA(child, BM_SETCHECK, c->id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    const HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SetWindowTextA(control, lpString) : FALSE;
}

// Takes the same path as the built-in dialog class: the dialog procedure first, then the defaults.
LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return DialogWindowProc(hDlg, Msg, wParam, lParam);
}
