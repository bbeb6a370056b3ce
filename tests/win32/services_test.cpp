// Message boxes, debugger output, presentation and screenshots, display modes, full screen,
// cursors, menus, accelerators, dialogs, and the user32 module.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win32/kernel32/debug_lines.h"
#include "win32/user32/cursors.h"
#include "win32/user32/display.h"
#include "win32_fixture.h"

namespace {

using namespace win32::testing;

class Services : public Win32Test {};

// Runs in a child process (its video starts afresh): with the display the environment names, or
// none, the layer ends up headless.
void HeadlessWith(const char* display)
{
    // The tests run with this variable set, which would make the child headless without trying a
    // display.
    unsetenv("PLATFORM_HEADLESS");
    unsetenv("WAYLAND_DISPLAY");
    if (display)
        setenv("DISPLAY", display, 1);
    else
        unsetenv("DISPLAY");
    // Without the exit handlers: the leak check would count what the display libraries keep after
    // their failed start.
    std::_Exit(IsHeadless() ? 0 : 1);
}

// A display that is named but cannot be opened is said in one line, as no display at all is.
TEST(HeadlessDeathTest, RunningHeadlessWithoutBeingToldIsSaid)
{
    // In this style GoogleTest starts the test program again for the child instead of only
    // forking, so no video state of the parent is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message is a regular expression matched against the child's error output, hence the
    // escaped parentheses. Exit code 0 says that IsHeadless was true.
    EXPECT_EXIT(HeadlessWith(":4242"), ::testing::ExitedWithCode(0),
                "platform: the display \\(DISPLAY=:4242\\) could not be opened; running headless");
    EXPECT_EXIT(HeadlessWith(nullptr), ::testing::ExitedWithCode(0),
                "platform: no display is set \\(DISPLAY, WAYLAND_DISPLAY\\); running headless");
}

TEST_F(Services, MessageBoxHeadlessIsRecordedAndAnswersOk)
{
    ASSERT_TRUE(IsHeadless());
    EXPECT_EQ(MessageBoxA(NULL, "Could not reset the Direct3D device.\n\nThis sample will now exit.", "Dulmex9",
                          MB_ICONERROR),
              IDOK);
    // Headless, the answer is IDOK even for a Yes/No box, which has no such button. Null text is
    // recorded as an empty string.
    EXPECT_EQ(MessageBoxA(NULL, NULL, NULL, MB_YESNO | MB_ICONWARNING), IDOK);
    const auto& boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
    EXPECT_EQ(boxes[0].caption, "Dulmex9");
    EXPECT_EQ(boxes[0].type, (UINT)MB_ICONERROR);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[1].text, "");
    EXPECT_EQ(boxes[1].caption, "Error") << "the default caption";
    ClearMessageBoxes();
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Services, MessageBoxHandlerAnswersAndMaySendMessages)
{
    const HWND h = MakeWindow();
    // The handler runs inside MessageBoxA, and its return value becomes the answer. SendMessageA
    // is synchronous, so the window is gone before the box returns.
    SetMessageBoxHandler([h](const MessageBoxRecord& r) {
        SendMessageA(h, WM_CLOSE, 0, 0);
        return r.type == MB_OKCANCEL ? IDCANCEL : IDOK;
    });
    EXPECT_EQ(MessageBoxA(h, "Quit?", "Title", MB_OKCANCEL), IDCANCEL);
    EXPECT_FALSE(IsWindow(h)) << "the box's modal loop may close the window";
    ASSERT_EQ(MessageBoxes().size(), 1u);
    // Only the handle's value is compared; the window it named no longer exists at this point.
    EXPECT_EQ(MessageBoxes()[0].owner, h);
}

TEST_F(Services, DebuggerOutputIsCaptured)
{
    OutputDebugStringA("Error: ");
    // A null string adds nothing, and no newline is put between calls, so the pieces join to one
    // line.
    OutputDebugStringA(NULL);
    OutputDebugStringA("line\n");
    EXPECT_EQ(DebugOutput(), "Error: line\n");
    ClearDebugOutput();
    EXPECT_EQ(DebugOutput(), "");
}

// WriteDebugLine takes a va_list, so this wrapper lets the tests pass plain arguments.
void DebugLine(const char* layer, const char* call, const char* why, ...)
{
    va_list args;
    va_start(args, why);
    win32::WriteDebugLine(layer, call, why, args);
    va_end(args);
}

// The refusal lines of the device and D3DX: one line each, cut at 255 characters with the newline.
TEST_F(Services, DebugLinesAreCutAtTheirLength)
{
    DebugLine("Layer", "Call", "reason %d", 7);
    EXPECT_EQ(DebugOutput(), "Layer: Call: reason 7\n");
    ClearDebugOutput();
    const std::string longText(400, 'x');
    DebugLine("Layer", "Call", "%s", longText.c_str());
    // The prefix "Layer: Call: " has 13 characters and the newline is one more, so kDebugLine - 14
    // characters of text bring the line to exactly kDebugLine.
    EXPECT_EQ(DebugOutput(), "Layer: Call: " + std::string(win32::kDebugLine - 14, 'x') + "\n");
    ClearDebugOutput();
    win32::WriteDebugLines("first\n" + longText + "\nlast");
    // Each line of the text is cut by itself, so the long one does not shorten its neighbours, and
    // the last line gets the newline it lacked.
    EXPECT_EQ(DebugOutput(), "first\n" + std::string(win32::kDebugLine - 1, 'x') + "\nlast\n");
}

// Headless runs (this test runs with PLATFORM_HEADLESS=1) still show the debugger output.
TEST_F(Services, DebuggerOutputGoesToStandardErrorAlsoHeadless)
{
    testing::internal::CaptureStderr();
    OutputDebugStringA("Failed to assemble the vertex shader, errors:\n");
    // Ends the capture as well as returning the text. The comparison is exact, so another line on
    // the error output fails the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to assemble the vertex shader, errors:\n");
}

TEST_F(Services, HeadlessDisplayModes)
{
    const win32::DisplayMode desk = win32::DesktopMode();
    EXPECT_EQ(desk.width, 1280u);
    EXPECT_EQ(desk.height, 1024u);
    EXPECT_EQ(desk.refreshRate, 60u);
    const auto modes = win32::DisplayModes();
    bool hasDesktop = false;
    int sizes800 = 0;
    for (const auto& m : modes) {
        hasDesktop = hasDesktop || (m.width == 1280 && m.height == 1024);
        // The bool adds 1 for each mode of this size, whatever its refresh rate.
        sizes800 += m.width == 800 && m.height == 600;
    }
    EXPECT_TRUE(hasDesktop);
    EXPECT_EQ(sizes800, 2) << "modes that differ only in refresh rate are kept";
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    RECT d;
    GetWindowRect(GetDesktopWindow(), &d);
    EXPECT_EQ(d.right, 1280);
    EXPECT_EQ(d.bottom, 1024);
}

// Each pixel carries its own position: red is x, green is y, blue is 0x33. Pixel (4, 2) is
// 0xFF040233, so a swapped channel or a flipped row shows up. Both sizes must stay within 256, or
// x would spill into alpha and y into red.
std::vector<uint32_t> Gradient(int w, int h)
{
    std::vector<uint32_t> px((size_t)w * (size_t)h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[(size_t)y * (size_t)w + (size_t)x] = 0xFF000000u | (uint32_t)(x << 16) | (uint32_t)(y << 8) | 0x33;
    return px;
}

TEST_F(Services, PresentedFramesAreCountedKeptAndWrittenAsBmp)
{
    const HWND h = MakeWindow(64, 32);
    KeepLastFrame(true);
    const auto px = Gradient(5, 3);
    // The fifth argument is the length of a row in bytes. The frame is smaller than the 64 x 32
    // window, and the copy kept has the frame's size, not the window's.
    EXPECT_TRUE(win32::PresentToWindow(h, px.data(), 5, 3, 5 * 4, false));
    EXPECT_EQ(PresentedFrameCount(), 1u);
    std::vector<uint32_t> back;
    int w = 0, hgt = 0;
    ASSERT_TRUE(LastFrame(back, w, hgt));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(hgt, 3);
    EXPECT_EQ(back, px);

    // The process id keeps test programs that run at the same time from writing the same file.
    const std::string path = ::testing::TempDir() + "frame" + std::to_string(GetCurrentProcessId()) + ".bmp";
    ASSERT_TRUE(WriteScreenshot(path.c_str()));
    std::ifstream f(path, std::ios::binary);
    const std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t row = 16; // 5 pixels * 3 bytes, padded to 4
    // A 14-byte file header and a 40-byte info header make 54, and three padded rows add 48: 102
    // bytes.
    ASSERT_EQ(bmp.size(), 54 + row * 3);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[28], 24) << "24 bits per pixel";
    // Bottom-up: the file's first row is the frame's last; bytes are blue, green, red.
    const unsigned char* first = &bmp[54];
    EXPECT_EQ(first[0], 0x33);
    // Green holds y, and 2 is the last of the three rows, which proves the order of the rows.
    EXPECT_EQ(first[1], 2);
    EXPECT_EQ(first[2], 0);
    // Byte 14 is the red of the fifth pixel, whose x is 4.
    EXPECT_EQ(first[3 * 4 + 2], 4);
    std::remove(path.c_str());

    // Bad arguments are refused and not counted.
    EXPECT_FALSE(win32::PresentToWindow(h, nullptr, 5, 3, 20, false));
    // A row of 5 pixels needs 20 bytes, so a row length of 4 is refused before the pixels are read
    // wrongly.
    EXPECT_FALSE(win32::PresentToWindow(h, px.data(), 5, 3, 4, false));
    EXPECT_FALSE(win32::PresentToWindow((HWND)0x1234, px.data(), 5, 3, 20, false));
    EXPECT_EQ(PresentedFrameCount(), 1u);
}

TEST_F(Services, ExitAfterFramesPostsCloseOnce)
{
    const HWND h = MakeWindow(16, 16);
    DispatchAll();
    SetExitAfterFrames(3);
    const auto px = Gradient(4, 4);
    // The limit of three is passed by two further frames, which must not post a second close.
    for (int i = 0; i < 5; ++i)
        win32::PresentToWindow(h, px.data(), 4, 4, 16, false);
    // Recording begins after the frames and still sees the WM_CLOSE, because it is posted and
    // waits in the queue. The window therefore lives on until messages are dispatched.
    RecordMessages(true);
    DispatchAll();
    EXPECT_EQ(Recorded(WM_CLOSE, h).size(), 1u);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(Services, VsyncWaitsForTheNextTick)
{
    const HWND h = MakeWindow(16, 16);
    const auto px = Gradient(4, 4);
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    // The first wait may end almost at once if a tick is near. The other two last a full period
    // each, which gives the lower bound of 2/60 s, about 33 ms.
    for (int i = 0; i < 3; ++i)
        win32::PresentToWindow(h, px.data(), 4, 4, 16, true);
    QueryPerformanceCounter(&b);
    EXPECT_EQ(VsyncWaitCount(), 3u);
    // Three 60 Hz ticks take more than two periods.
    EXPECT_GT(double(b.QuadPart - a.QuadPart) / double(f.QuadPart), 2.0 / 60.0);
    // Presenting without the wait leaves the counter alone.
    win32::PresentToWindow(h, px.data(), 4, 4, 16, false);
    EXPECT_EQ(VsyncWaitCount(), 3u);
}

TEST_F(Services, FullScreenAndBack)
{
    const DWORD style = 0x90CE0000;
    const HWND h = MakeWindow(800, 600, style);
    DispatchAll();
    RECT before;
    // Kept so that the return from full screen can be compared with the exact place and size.
    GetWindowRect(h, &before);
    // The style changes before each switch, to the borderless one here and back to the framed one
    // before leaving full screen.
    SetWindowLongA(h, GWL_STYLE, (LONG)0x90080000);
    RecordMessages(true);
    const win32::DisplayMode mode{640, 480, 60};
    ASSERT_TRUE(win32::SetWindowFullscreen(h, true, &mode));
    EXPECT_TRUE(win32::IsWindowFullscreen(h));
    const auto sizes = Recorded(WM_SIZE, h);
    // Several size messages may arrive during the switch; the last one counts. Its lParam holds
    // the width in the low word and the height in the high word.
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 640);
    EXPECT_EQ(HIWORD(sizes.back().lParam), 480);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 640);
    // User size events do not move a full-screen window.
    InjectResize(h, 300, 300);
    DispatchAll();
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 640);
    SetWindowLongA(h, GWL_STYLE, (LONG)style);
    ASSERT_TRUE(win32::SetWindowFullscreen(h, false, nullptr));
    GetWindowRect(h, &r);
    EXPECT_TRUE(EqualRect(&r, &before));
    EXPECT_TRUE(win32::WindowHasFocus(h));
    EXPECT_FALSE(win32::IsWindowMinimized(h));
}

TEST_F(Services, CursorHandles)
{
    const HCURSOR arrow = LoadCursorA(NULL, IDC_ARROW);
    const HCURSOR sizeAll = LoadCursorA(NULL, IDC_SIZEALL);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(sizeAll, nullptr);
    EXPECT_NE(arrow, sizeAll);
    EXPECT_EQ(LoadCursorA(NULL, IDC_ARROW), arrow) << "system cursors are shared";
    EXPECT_EQ(win32::SystemCursorId(sizeAll), 32646);
    EXPECT_EQ(win32::SystemCursorHandle(32646), sizeAll);
    // An unknown handle gives 0, which stands for "not a system cursor".
    EXPECT_EQ(win32::SystemCursorId((HCURSOR)0x1234), 0);
    EXPECT_EQ((uintptr_t)sizeAll >> 32, 0u) << "only the low 32 bits are significant";
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(NULL), MAKEINTRESOURCE(5)), nullptr) << "the programs carry no cursors";
    EXPECT_EQ(LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCE(101)), nullptr) << "nor icons";
    EXPECT_NE(LoadIconA(NULL, IDI_APPLICATION), nullptr);
    // SetCursor returns the cursor it replaces, and none was set before this call.
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(SetCursor(sizeAll), arrow);
    // ShowCursor keeps a counter, and the cursor shows while it is zero or more. Hiding takes it
    // from 0 to -1, so each hide needs one matching show.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    // A system cursor is shared: destroying it reports success, but the handle stays in use and
    // the next load returns it again.
    EXPECT_TRUE(DestroyCursor(arrow));
    EXPECT_EQ(LoadCursorA(NULL, IDC_ARROW), arrow);
}

TEST_F(Services, MissingResourcesAndRuntimeMenus)
{
    const HINSTANCE inst = GetModuleHandleA(NULL);
    EXPECT_EQ(LoadMenuA(inst, MAKEINTRESOURCE(141)), nullptr);
    EXPECT_EQ(LoadMenuA(NULL, MAKEINTRESOURCE(142)), nullptr);
    EXPECT_EQ(GetSubMenu(NULL, 0), nullptr);
    EXPECT_FALSE(DestroyMenu(NULL));
    const HWND h = MakeWindow();
    EXPECT_FALSE(TrackPopupMenuEx(NULL, TPM_VERTICAL, 10, 10, h, NULL));
    EXPECT_EQ(LoadAcceleratorsA(NULL, MAKEINTRESOURCE(113)), nullptr);
    MSG msg{h, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
    // Without a table no key is translated. The result 0 tells the message loop to go on with its
    // normal handling.
    EXPECT_EQ(TranslateAcceleratorA(h, NULL, &msg), 0);

    // A popup menu built at run time opens and closes its menu loop.
    const HMENU bar = CreateMenu();
    const HMENU popup = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(popup, MF_STRING, 40004, "Toggle time"));
    // For MF_POPUP the id argument carries the submenu's handle, and from here on the popup
    // belongs to the bar.
    ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, (UINT_PTR)popup, "Menu"));
    EXPECT_EQ(GetSubMenu(bar, 0), popup);
    EXPECT_EQ(GetMenuItemID(popup, 0), 40004u);
    RecordMessages(true);
    EXPECT_TRUE(TrackPopupMenuEx(GetSubMenu(bar, 0), TPM_VERTICAL, 10, 10, h, NULL));
    // With no user to choose an item, the loop closes again at once. The call succeeds, and no
    // WM_COMMAND appears among the messages.
    EXPECT_EQ(RecordedNames(h), (std::vector<std::string>{"WM_ENTERMENULOOP", "WM_INITMENUPOPUP", "WM_EXITMENULOOP"}));
    // A menu bar takes room from the client area.
    RECT c1, c2;
    GetClientRect(h, &c1);
    ASSERT_TRUE(SetMenu(h, bar));
    GetClientRect(h, &c2);
    // The window keeps its outer size, so the client area loses exactly the height of the bar.
    EXPECT_EQ(c1.bottom - c2.bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(GetMenu(h), bar);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetSubMenu(bar, 0), nullptr);
    // The popup was destroyed along with the bar and must not be destroyed a second time; -1 is
    // the error result for a handle that is no menu.
    EXPECT_EQ(GetMenuItemCount(popup), -1) << "submenus go with their menu";
}

TEST_F(Services, AcceleratorsSendCommands)
{
    const HWND h = MakeWindow();
    // An entry with FVIRTKEY is matched against the virtual key of a key-down message, one without
    // it against the character of WM_CHAR. FALT also asks for Alt to be held.
    ACCEL table[] = {{FVIRTKEY, VK_F2, 40002}, {FVIRTKEY | FALT, VK_RETURN, 40003}, {0, 'p', 40004}};
    const HACCEL acc = CreateAcceleratorTableA(table, 3);
    ASSERT_NE(acc, nullptr);
    DispatchAll();
    RecordMessages(true);
    MSG msg{h, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(h, acc, &msg), 1);
    msg.wParam = VK_RETURN;
    EXPECT_EQ(TranslateAcceleratorA(h, acc, &msg), 0) << "Alt is not down";
    msg = MSG{h, WM_CHAR, 'p', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(h, acc, &msg), 1);
    // The commands are there without any dispatching in between, as TranslateAcceleratorA sends
    // WM_COMMAND straight to the window. The refused Alt+Enter added none.
    const auto commands = Recorded(WM_COMMAND, h);
    ASSERT_EQ(commands.size(), 2u);
    // The high word 1 marks a command that came from an accelerator; a menu would give 0.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(40002, 1));
    EXPECT_EQ(LOWORD(commands[1].wParam), 40004);
    EXPECT_TRUE(DestroyAcceleratorTable(acc));
}

// A dialog like the device dialog: two combo boxes, radio buttons, OK and Cancel.
struct DialogState {
    // A dialog procedure is a plain function without an object, so its results are kept in static
    // members. They outlive a dialog, and a test that reads them has to reset them first.
    static inline int initCount = 0;
    static inline LPARAM initParam = 0;
    static inline std::vector<int> selections;
    // Fills the controls on WM_INITDIALOG, notes each choice in the first combo box and ends the
    // dialog on OK or Cancel.
    static INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        const HWND list = GetDlgItem(hDlg, 1002);
        switch (msg) {
        case WM_INITDIALOG:
            ++initCount;
            initParam = lParam;
            SendMessageA(list, CB_RESETCONTENT, 0, 0);
            for (int i = 0; i < 3; ++i) {
                char text[32];
                wsprintfA(text, "%ld x %ld x %ld", 640L + i, 480L, 32L);
                // The data is attached to the index the control returned and not to i, which would
                // be wrong in a list box that sorts its items.
                const LRESULT index = SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)text);
                // The items carry 10, 11 and 12, values that differ from their indexes, so a
                // mix-up of index and data would show.
                SendMessageA(list, CB_SETITEMDATA, (WPARAM)index, 10 + i);
            }
            SendMessageA(list, CB_SETCURSEL, 0, 0);
            SendMessageA(GetDlgItem(hDlg, 1016), BM_SETCHECK, BST_CHECKED, 0);
            EnableWindow(GetDlgItem(hDlg, 1003), FALSE);
            // TRUE lets the dialog manager give the focus to its default control.
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // OK counts only while radio button 1018 is checked; otherwise the dialog ends
                // with IDCANCEL.
                EndDialog(hDlg,
                          SendMessageA(GetDlgItem(hDlg, 1018), BM_GETCHECK, 0, 0) == BST_CHECKED ? IDOK : IDCANCEL);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(hDlg, IDCANCEL);
                return TRUE;
            }
            // For a control's notification the low word holds its id and the high word the code.
            // Choosing the third item therefore stores 12.
            if (HIWORD(wParam) == CBN_SELENDOK && LOWORD(wParam) == 1002)
                selections.push_back(
                    (int)SendMessageA(list, CB_GETITEMDATA, (WPARAM)SendMessageA(list, CB_GETCURSEL, 0, 0), 0));
            return TRUE;
        default:
            return FALSE;
        }
    }
};

TEST_F(Services, DialogWithoutTemplateGivesMinusOne)
{
    const HWND h = MakeWindow();
    SetLastError(0);
    // No template is registered for 144, and -1 tells this failure apart from a result given to
    // EndDialog here.
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCE(144), h, DialogState::Proc, 0), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(Services, ScriptedDialogDrivesControlsById)
{
    const HWND h = MakeWindow();
    DispatchAll();
    SetDialogTemplate(144, "Select device",
                      {{1002, ControlComboBox, ""},
                       {1003, ControlComboBox, ""},
                       {1016, ControlRadioButton, "Windowed"},
                       {1018, ControlRadioButton, "Full screen"},
                       {IDOK, ControlButton, "OK"},
                       {IDCANCEL, ControlButton, "Cancel"}});
    bool ownerDisabled = false;
    std::vector<std::string> items;
    // The script runs while DialogBoxParamA is still waiting, so it may capture locals by
    // reference. Failed expectations inside it still count for this test.
    SetDialogScript([&](HWND dlg) {
        ownerDisabled = !IsWindowEnabled(h);
        items = ComboItems(dlg, 1002);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1003)));
        SelectComboItem(dlg, 1002, 2);
        ClickButton(dlg, 1018);
        // WM_INITDIALOG checked button 1016, and the click on 1018 has to clear it.
        EXPECT_EQ(SendMessageA(GetDlgItem(dlg, 1016), BM_GETCHECK, 0, 0), BST_UNCHECKED)
            << "radio buttons are exclusive";
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1018), (UINT)BST_CHECKED);
        // Has to follow the click on 1018, since the procedure answers IDOK only with that button
        // checked.
        ClickButton(dlg, IDOK);
    });
    // The procedure also runs in another test, so counts left over from it would spoil the
    // comparison.
    DialogState::initCount = 0;
    DialogState::selections.clear();
    // The last argument reaches the procedure as the lParam of WM_INITDIALOG.
    const INT_PTR r = DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCE(144), h, DialogState::Proc, (LPARAM)0x55);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(DialogState::initCount, 1);
    EXPECT_EQ(DialogState::initParam, 0x55);
    EXPECT_EQ(items, (std::vector<std::string>{"640 x 480 x 32", "641 x 480 x 32", "642 x 480 x 32"}));
    EXPECT_EQ(DialogState::selections, (std::vector<int>{12}));
    EXPECT_TRUE(ownerDisabled) << "the owner is disabled while the dialog runs";
    // The owner has to be enabled again by the time the call returns, or the program could take no
    // more input.
    EXPECT_TRUE(IsWindowEnabled(h));
    EXPECT_EQ(GetForegroundWindow(), h);
}

TEST_F(Services, UnansweredHeadlessDialogIsCancelled)
{
    const HWND h = MakeWindow();
    SetDialogTemplate(144, "Select device", {{IDOK, ControlButton, "OK"}, {IDCANCEL, ControlButton, "Cancel"}});
    // No script is set, so nobody presses a button. The dialog still has to end, as a headless run
    // would otherwise wait forever.
    EXPECT_EQ(DialogBoxParamA(NULL, MAKEINTRESOURCE(144), h, DialogState::Proc, 0), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(h));
}

TEST_F(Services, ComboBoxEdges)
{
    const HWND h = MakeWindow();
    const HWND combo =
        CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 20, h, (HMENU)5, NULL, NULL);
    ASSERT_NE(combo, nullptr);
    // An empty list has neither a selection nor item data, and both queries answer CB_ERR.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM) "b"), 0);
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM) "a"), 1) << "insertion order is kept";
    // Index 5 is past the two items: the call fails and nothing is selected afterwards.
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    // A start of -1 searches from the first item. The comparison ignores case, so "A" finds "a" at
    // index 1.
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "A"), 1);
    // Resetting drops the items and the selection together, so no index is left that points past
    // the end.
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Services, User32ModuleResolvesMessageBox)
{
    const HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_NE(user32, nullptr);
    using Box = int (*)(HWND, LPCSTR, LPCSTR, UINT);
    // The signature has to match MessageBoxA exactly, because the cast removes the compiler's
    // check of the arguments.
    const Box box = reinterpret_cast<Box>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "MessageBoxA")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box(NULL, "Could not find readme", "Readme", MB_OK), IDOK);
    // The box lands in the same record as a direct call, so the looked-up address leads to the
    // layer's own message box.
    EXPECT_EQ(MessageBoxes().back().text, "Could not find readme");
    FreeLibrary(user32);
}

} // namespace
