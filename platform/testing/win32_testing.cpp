/*
 * Connects tests to the layer in two directions. Static initialization fills the layer's hooks
 * with lambdas that record what passes through them in one shared State, or answer from what a
 * test has stored there, while the injection functions build backend events and put them in the
 * layer's own queue. Tests set handlers, templates and scripts first, let the code under test run,
 * then read copies of the records. Reset returns the shared state to empty but leaves the hooks
 * installed. Only the debugger output is guarded by a lock, so the rest of the state belongs to a
 * single thread.
 */
#include "testing/win32_testing.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "win32/hooks.h"
#include "win32/kernel32/paths.h"
#include "win32/user32/internal.h"

namespace win32::testing {

namespace {

// Boxes past this count are not recorded, though a handler still answers them, so a program stuck
// in a box loop cannot exhaust memory.
constexpr size_t kBoxLimit = 100000;
// Checked before a text is appended, so the kept output can pass 64 MiB by the length of the last
// text.
constexpr size_t kDebugOutputLimit = 64u << 20;

// What the tests have asked of the layer, and what it has seen since the last Reset.
struct State {
    std::vector<MessageBoxRecord> boxes;
    std::function<int(const MessageBoxRecord&)> boxHandler;
    std::map<int, DialogTemplate> dialogs;
    std::function<void(HWND)> dialogScript;
    uint64_t retraceWaits = 0;
    bool recording = false;
    std::vector<MessageRecord> recorded; // every message that reached a window procedure
    std::vector<MessageRecord> handled;  // every message DefWindowProcA handled
    // Debugger output may come from any thread.
    std::mutex debugLock;
    std::string debugOutput;
};

State& S()
{
    // Built on first use because the hooks may run during static initialization, before other
    // globals exist. It is never deleted, so calls made while the process exits still find it.
    static State* s = new State;
    return *s;
}

// The layer consults these from the start of the process.
[[maybe_unused]] const bool g_installed = [] {
    // The lambda runs for its side effect. The bool exists only to make static initialization call
    // it.
    Hooks& hooks = TheHooks();
    hooks.debugOutput = [](const char* text) {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.debugLock);
        if (s.debugOutput.size() < kDebugOutputLimit)
            s.debugOutput += text;
    };
    hooks.messageBox = [](HWND owner, const std::string& text, const std::string& caption,
                          UINT type) -> std::optional<int> {
        // A local record, not a reference into boxes: the handler may open another box or clear
        // the list, and either would leave such a reference dangling.
        const MessageBoxRecord record{owner, text, caption, type};
        if (S().boxes.size() < kBoxLimit)
            S().boxes.push_back(record);
        // Without a value the layer picks the result itself. The box has already been recorded by
        // then.
        if (!S().boxHandler)
            return std::nullopt;
        // Copy the handler: it may replace itself while it runs.
        const auto handler = S().boxHandler;
        return handler(record);
    };
    hooks.dialogTemplate = [](int id) -> std::optional<DialogTemplate> {
        const auto it = S().dialogs.find(id);
        if (it == S().dialogs.end())
            return std::nullopt;
        // Hands out a copy, so a later SetDialogTemplate or Reset does not disturb a template
        // already returned.
        return it->second;
    };
    hooks.dialogScript = [](HWND dialog) {
        if (!S().dialogScript)
            return;
        // Copy the script: it may replace itself while it runs.
        auto script = S().dialogScript;
        script(dialog);
    };
    hooks.message = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (S().recording)
            S().recorded.push_back({hwnd, message, wParam, lParam});
    };
    // Shares the recording switch with the message hook. A message that a window procedure passes
    // on therefore shows up in both lists, while one it handles itself appears only in recorded.
    hooks.defaultHandled = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (S().recording)
            S().handled.push_back({hwnd, message, wParam, lParam});
    };
    hooks.retraceWait = [] { ++S().retraceWaits; };
    return true;
}();

// For events that need no more than a position. Fields not set here keep the defaults of
// BackendEvent.
void Queue(BackendEvent::Type type, HWND hwnd, int x = 0, int y = 0)
{
    BackendEvent e;
    e.type = type;
    e.hwnd = hwnd;
    e.x = x;
    e.y = y;
    QueueEvent(e);
}

} // namespace

void Reset()
{
    // Windows, menus and queue go first and the records last, so whatever the teardown itself adds
    // to the records is wiped as well.
    ReleaseCapture();
    DestroyAllWindows();
    DestroyAllMenus();
    ResetMessageQueue();
    ClearInputState();
    ResetCursorState();
    ResetPresentation();
    State& s = S();
    s.boxes.clear();
    SetMessageBoxHandler(nullptr);
    s.dialogs.clear();
    s.dialogScript = nullptr;
    s.retraceWaits = 0;
    s.recording = false;
    ClearRecordedMessages();
    ClearDebugOutput();
}

// The qualification matters: an unqualified call would find this function and recurse without end.
bool IsHeadless() { return win32::IsHeadless(); }

std::vector<MessageBoxRecord> MessageBoxes() { return S().boxes; }

void ClearMessageBoxes() { S().boxes.clear(); }

void SetMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler) { S().boxHandler = std::move(handler); }

std::string DebugOutput()
{
    // The copy is made while the lock is held, since another thread may be appending.
    std::lock_guard<std::mutex> guard(S().debugLock);
    return S().debugOutput;
}

void ClearDebugOutput()
{
    std::lock_guard<std::mutex> guard(S().debugLock);
    S().debugOutput.clear();
}

void InjectKey(HWND hwnd, int vk, bool down, bool autoRepeat)
{
    BackendEvent e;
    e.type = BackendEvent::Key;
    e.hwnd = hwnd;
    e.vk = vk;
    // Fills two fields: the scan code is returned and the extended flag is written through the
    // pointer.
    e.scanCode = backend::ScanCodeFor(vk, &e.extended);
    e.down = down;
    e.repeat = autoRepeat;
    QueueEvent(e);
}

void InjectMouseMove(HWND hwnd, int x, int y) { Queue(BackendEvent::MouseMove, hwnd, x, y); }

void InjectMouseButton(HWND hwnd, MouseButton button, bool down, int x, int y)
{
    BackendEvent e;
    e.type = BackendEvent::MouseButton;
    e.hwnd = hwnd;
    e.button = (int)button;
    e.down = down;
    e.x = x;
    e.y = y;
    QueueEvent(e);
}

void InjectMouseWheel(HWND hwnd, int notches)
{
    BackendEvent e;
    e.type = BackendEvent::MouseWheel;
    e.hwnd = hwnd;
    // Passed on as a count of notches, not as a multiple of WHEEL_DELTA.
    e.wheel = notches;
    QueueEvent(e);
}

// The size travels in the position fields: x carries the width and y the height.
void InjectResize(HWND hwnd, int w, int h) { Queue(BackendEvent::Resized, hwnd, w, h); }
void InjectMove(HWND hwnd, int x, int y) { Queue(BackendEvent::Moved, hwnd, x, y); }
void InjectMinimize(HWND hwnd) { Queue(BackendEvent::Minimized, hwnd); }
void InjectRestore(HWND hwnd) { Queue(BackendEvent::Restored, hwnd); }
void InjectClose(HWND hwnd) { Queue(BackendEvent::Close, hwnd); }
void InjectFocus(HWND hwnd, bool gained) { Queue(gained ? BackendEvent::FocusGained : BackendEvent::FocusLost, hwnd); }
void PumpEvents() { PumpEventsNow(); }

int VirtualKeyFromSdlKeycode(int sdlKeycode) { return backend::VirtualKeyFromKeycode(sdlKeycode); }
int KeyTableSize() { return (int)backend::KeyTable().size(); }

KeyTableEntry KeyTableAt(int i)
{
    const KeyEntry& e = backend::KeyTable().at((size_t)i);
    return {e.sdlKeycode, e.vk, e.scanCode, e.extended};
}

// Switching off keeps what was recorded, so a test can stop first and read afterwards.
void RecordMessages(bool on) { S().recording = on; }

std::vector<MessageRecord> RecordedMessages() { return S().recorded; }
std::vector<MessageRecord> DefaultHandledMessages() { return S().handled; }

void ClearRecordedMessages()
{
    S().recorded.clear();
    S().handled.clear();
}

std::string MessageName(UINT message)
{
    static const struct {
        UINT id;
        const char* name;
    } kNames[] = {
        {WM_NULL, "WM_NULL"},
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
        {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_POWERBROADCAST, "WM_POWERBROADCAST"},
        {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"},
        {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
    };
    // A linear search is enough for naming messages in test output. A message missing from the
    // table falls through to the hex form.
    for (const auto& n : kNames)
        if (n.id == message)
            return n.name;
    char buf[16];
    // Pads to at least four digits, so 0x405 gives "0x0405". The longest result, "0xFFFFFFFF",
    // takes 11 bytes with its terminator and fits.
    std::snprintf(buf, sizeof buf, "0x%04X", message);
    return buf;
}

uint64_t PresentedFrameCount() { return FrameCount(); }
void SetExitAfterFrames(uint64_t n) { SetExitAfter(n); }
void KeepLastFrame(bool keep) { KeepFrames(keep); }
bool LastFrame(std::vector<uint32_t>& pixels, int& width, int& height) { return CopyLastFrame(pixels, width, height); }
bool WriteScreenshot(const char* path) { return WriteBmp(path); }
uint64_t VsyncWaitCount() { return S().retraceWaits; }

void SetDialogTemplate(int templateId, const std::string& caption, const std::vector<DialogControl>& controls)
{
    DialogTemplate t;
    t.caption = caption;
    for (const DialogControl& c : controls) {
        // The starting value also covers a kind outside the enum, which becomes a static text.
        ControlType type = ControlType::Static;
        switch (c.kind) {
        case ControlButton:
            type = ControlType::Button;
            break;
        case ControlRadioButton:
            type = ControlType::RadioButton;
            break;
        case ControlCheckBox:
            type = ControlType::CheckBox;
            break;
        case ControlComboBox:
            type = ControlType::ComboBox;
            break;
        case ControlStatic:
            type = ControlType::Static;
            break;
        }
        t.controls.push_back({c.id, type, c.text});
    }
    // Replaces an earlier template with the same id.
    S().dialogs[templateId] = t;
}

void SetDialogScript(std::function<void(HWND hDlg)> script) { S().dialogScript = std::move(script); }

void SelectComboItem(HWND hDlg, int controlId, int index)
{
    const HWND combo = GetDlgItem(hDlg, controlId);
    if (!combo)
        return;
    // In Win32 CB_SETCURSEL sends no notification, so the two that a user's choice causes are sent
    // by hand below.
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(controlId, CBN_SELENDOK), (LPARAM)combo);
    // The dialog may close itself on CBN_SELENDOK and destroy the combo box with it. The second
    // notification is then dropped rather than sent with a dead handle.
    if (IsWindow(combo))
        SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(controlId, CBN_SELCHANGE), (LPARAM)combo);
}

void ClickButton(HWND hDlg, int controlId)
{
    const HWND button = GetDlgItem(hDlg, controlId);
    // A present button gets BM_CLICK, so its own click handling runs. A dialog without an OK or
    // Cancel button can still be ended, as Enter and Escape do in Win32: the command goes straight
    // to it, with no control handle. Other missing ids do nothing.
    if (button)
        SendMessageA(button, BM_CLICK, 0, 0);
    else if (controlId == IDOK || controlId == IDCANCEL)
        SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED), 0);
}

std::vector<std::string> ComboItems(HWND hDlg, int controlId)
{
    std::vector<std::string> items;
    const HWND combo = GetDlgItem(hDlg, controlId);
    // A missing combo box counts as zero items. The count stays signed, so an error result of -1
    // also skips the loop.
    const LRESULT n = combo ? SendMessageA(combo, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < n; ++i) {
        std::string text((size_t)SendMessageA(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0), '\0');
        // CB_GETLBTEXT also writes a terminator. It lands on the zero that std::string keeps
        // behind its last character, so the string needs no extra byte.
        SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text.data());
        items.push_back(text);
    }
    return items;
}

// The hook stores the opposite sense, hence the negation.
void SetPerformanceCounterAvailable(bool available) { TheHooks().noPerformanceCounter = !available; }

void SetModuleFileName(const std::string& hostPath) { TheHooks().moduleFileName = hostPath; }
// Qualified for the same reason as IsHeadless: the plain name would call this function again.
std::string WindowsPath(const std::string& hostPath) { return win32::WindowsPath(hostPath); }

} // namespace win32::testing
