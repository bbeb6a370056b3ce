// Control of the Win32 half of the layer for tests (user32, kernel32 and winmm; the other modules
// have testing headers of their own): headless state, injected input and window events (they take
// the same path as the display's events), captured message boxes and debugger output, presented
// frames, scripted dialogs, the clocks and the executable's path. Only tests and benchmarks link
// it; the programs never carry it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace win32::testing {

// Destroys every window and class, empties the message queue, releases capture, clears the key
// state, the captures, the recorded frames, the handlers and the dialog scripts, and forgets a
// posted quit message. For test fixtures (SetUp / TearDown).
void Reset();

bool IsHeadless();

// ---- Message boxes ----------------------------------------------------------------------------
struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
// Every MessageBoxA call since the last Reset or ClearMessageBoxes, in order.
std::vector<MessageBoxRecord> MessageBoxes();
void ClearMessageBoxes();
// While a handler is installed every box is recorded and the handler's result is returned
// (headless without a handler: IDOK). The handler may send messages (it runs inside the box's
// modal loop). An empty function removes it.
void SetMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler);

// ---- Debugger output --------------------------------------------------------------------------
// Everything OutputDebugStringA wrote since the last Reset or ClearDebugOutput.
std::string DebugOutput();
void ClearDebugOutput();

// ---- Input and window events ------------------------------------------------------------------
// Each call queues one event as the display would report it; it becomes messages at the next
// PeekMessageA / GetMessageA (or PumpEvents). Coordinates are client pixels of hwnd.
enum MouseButton { ButtonLeft = 0, ButtonRight = 1, ButtonMiddle = 2 };
void InjectKey(HWND hwnd, int vk, bool down, bool autoRepeat = false);
void InjectMouseMove(HWND hwnd, int x, int y);
void InjectMouseButton(HWND hwnd, MouseButton button, bool down, int x, int y);
void InjectMouseWheel(HWND hwnd, int notches);
// The user resized the client area to w x h (a drag of the frame).
void InjectResize(HWND hwnd, int w, int h);
// The user moved the window so that its client area starts at screen (x, y).
void InjectMove(HWND hwnd, int x, int y);
void InjectMinimize(HWND hwnd);
void InjectRestore(HWND hwnd);
void InjectClose(HWND hwnd);
void InjectFocus(HWND hwnd, bool gained);
// Turns queued events into messages now, without retrieving any.
void PumpEvents();

// The SDL keycode's virtual key, 0 for keys without one (the key table).
int VirtualKeyFromSdlKeycode(int sdlKeycode);
// The number of entries of the key table and its i-th entry, for tests that walk it.
struct KeyTableEntry {
    int sdlKeycode;
    int vk;
    int scanCode;
    bool extended;
};
int KeyTableSize();
KeyTableEntry KeyTableAt(int i);

// ---- Messages seen ----------------------------------------------------------------------------
// Records every message that reaches a window procedure (sent or dispatched), in order, while on.
// The records come back as copies, which stay as they are while more messages are recorded.
struct MessageRecord {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
void RecordMessages(bool on);
std::vector<MessageRecord> RecordedMessages();
// The messages that reached DefWindowProcA while recording was on, in order: those a window
// procedure passed on to the default handling.
std::vector<MessageRecord> DefaultHandledMessages();
// Forgets both records.
void ClearRecordedMessages();
// The name of a message number ("WM_SIZE"), or its number in hex.
std::string MessageName(UINT message);

// ---- Presented frames -------------------------------------------------------------------------
uint64_t PresentedFrameCount();
// Posts WM_CLOSE to the window after the n-th presented frame from now (0: never).
void SetExitAfterFrames(uint64_t n);
// Keeps a copy of each presented frame (also on when PLATFORM_SCREENSHOT is set).
void KeepLastFrame(bool keep);
// The last kept frame as X8R8G8B8 rows, top-down; false if none.
bool LastFrame(std::vector<uint32_t>& pixels, int& width, int& height);
// Writes the last kept frame as a 24-bit bottom-up BMP; false if none or on a write error.
bool WriteScreenshot(const char* path);
// Vertical retrace waits (each one a 60 Hz tick when headless) since the last Reset.
uint64_t VsyncWaitCount();

// ---- Dialogs ----------------------------------------------------------------------------------
// The programs carry no dialog templates; a test can supply one by id, so that DialogBoxParamA
// creates the dialog with these child controls and runs its modal loop.
enum ControlKind { ControlButton, ControlRadioButton, ControlCheckBox, ControlComboBox, ControlStatic };
struct DialogControl {
    int id;
    ControlKind kind;
    std::string text;
};
void SetDialogTemplate(int templateId, const std::string& caption, const std::vector<DialogControl>& controls);
// Called inside the modal loop once the dialog has handled WM_INITDIALOG (with the dialog window);
// it drives the dialog like a user (SendMessageA of CBN_SELENDOK / BN_CLICKED notifications, IDOK).
// If the dialog is still open when it returns, headless runs end it with IDCANCEL.
void SetDialogScript(std::function<void(HWND hDlg)> script);
// Selects item index of a combo box and notifies the dialog as a user's choice does
// (CB_SETCURSEL, then WM_COMMAND with CBN_SELCHANGE and CBN_SELENDOK).
void SelectComboItem(HWND hDlg, int controlId, int index);
// Clicks a button: radio buttons of the same group are checked exclusively, then WM_COMMAND with
// BN_CLICKED (IDOK and IDCANCEL included).
void ClickButton(HWND hDlg, int controlId);
// The texts of a combo box's items, in order.
std::vector<std::string> ComboItems(HWND hDlg, int controlId);

// ---- Clocks -----------------------------------------------------------------------------------
// false: QueryPerformanceFrequency and QueryPerformanceCounter fail, as on a system without a
// performance counter (timeGetTime still runs). Not undone by Reset.
void SetPerformanceCounterAvailable(bool available);

// ---- Paths ------------------------------------------------------------------------------------
// The executable path that GetModuleFileNameA reports from now on, given as a host path (empty:
// the process's own), so that a test can place the executable in a folder tree of its own. Not
// undone by Reset.
void SetModuleFileName(const std::string& hostPath);
// A host path in the Windows form the layer hands out ('/' becomes '\\').
std::string WindowsPath(const std::string& hostPath);

} // namespace win32::testing
