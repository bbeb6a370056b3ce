// The one seam between the Win32 half of the layer and its testing library: what a test can
// change or watch. Every member is empty by default and the programs never set one, so the layer
// then behaves as described everywhere else.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

// The kinds of dialog control a dialog template can hold.
enum class ControlType { None, Button, RadioButton, CheckBox, ComboBox, Static, Dialog };

// A dialog as DialogBoxParamA builds it from a template id: its caption and its child controls.
struct DialogTemplate {
    std::string caption;
    struct Control {
        int id;
        ControlType type;
        std::string text;
    };
    std::vector<Control> controls;
};

// What ShellExecuteA gives for a document it opened (any value above 32 reports success).
constexpr INT_PTR kDocumentOpened = 42;

struct Hooks {
    // ---- kernel32
    // Sees every text OutputDebugStringA writes (to standard error).
    std::function<void(const char* text)> debugOutput;
    // QueryPerformanceFrequency and QueryPerformanceCounter fail, as on a system without a counter.
    bool noPerformanceCounter = false;
    // The executable path GetModuleFileNameA reports, as a host path (empty: the process's own).
    std::string moduleFileName;

    // ---- user32
    // Sees every message box before it opens. An answer is the box's result in its place: the box
    // is printed to standard error, not shown. It may send messages (it runs inside the box's modal
    // loop).
    std::function<std::optional<int>(HWND owner, const std::string& text, const std::string& caption, UINT type)>
        messageBox;
    // The dialog of a template id (the programs carry none): DialogBoxParamA finds nothing without it.
    std::function<std::optional<DialogTemplate>(int id)> dialogTemplate;
    // Runs inside a dialog's modal loop once it has handled WM_INITDIALOG.
    std::function<void(HWND dialog)> dialogScript;
    // Told of every message that reaches a window procedure (sent, dispatched or passed on with
    // CallWindowProcA), before the procedure runs.
    std::function<void(HWND, UINT, WPARAM, LPARAM)> message;
    // Told of every message DefWindowProcA handles.
    std::function<void(HWND, UINT, WPARAM, LPARAM)> defaultHandled;
    // Told of every wait for the vertical retrace.
    std::function<void()> retraceWait;

    // ---- advapi32
    // The file the registry is kept in, in place of the layer's setting (empty: the setting).
    std::string registryFile;
    // Called while a change is written, after half of the temporary file is out and before it is
    // flushed and renamed over the registry file.
    std::function<void()> registryWriteInterruption;
    // How long a writer waits for another process's lock, in milliseconds (none: 5 s).
    std::optional<int> registryLockWait;

    // ---- shell32
    // Opens, in ShellExecuteA's place, every document it would open once its arguments have passed
    // the checks: the value is the call's result and nothing is started.
    std::function<INT_PTR(HWND owner, const std::string& verb, const std::string& file, const std::string& parameters,
                          const std::string& directory, int show)>
        openDocument;
    // The program started with the document's path as its one argument (empty: xdg-open from PATH).
    std::string documentOpener;
};

Hooks& TheHooks();

} // namespace win32
