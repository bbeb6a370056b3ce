// Windowed and full-screen switching, the fall-back to a rebuilt windowed device, and the device
// dialog (run on a dialog made of the layer's controls from a template the tests supply).
#include "shell_test_app.h"

#include "device_cursor_double.h"

namespace {

using d3d9::testing::AdapterDescription;
using win32::testing::ClickButton;
using win32::testing::ComboItems;
using win32::testing::SelectComboItem;

// Compared whole with the recorded message box text, so the wording and both line breaks must
// match exactly what the program shows.
const char kResetFailed[] = "Could not reset the Direct3D device.\n\nThis sample will now exit.";
const char kLeaked[] = "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned "
                       "up).\n\nThis sample will now exit.";

// Fixture for the tests that switch modes or change devices. It adds to ShellTest a cleared log of
// device cursor calls, a lookup of the current device entry, and short helpers that read dialog
// controls from inside a script.
class SwitchingTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. The cursor log is global and outlives a test, so it is
        // emptied here; without that, FullScreenDeviceCursor could not expect exactly one entry.
        ShellTest::SetUp();
        g_deviceCursorCalls.clear();
    }

    // Follows the two chosen indices through the table afresh on each call. After a dialog has
    // picked another adapter or device, a new call therefore yields the new entry, while a
    // reference kept from an earlier call still names the old one.
    DeviceEntry& ChosenDevice()
    {
        AdapterEntry& a = app->adapterTable[app->dwChosenAdapter];
        return a.deviceTable[a.dwChosenDevice];
    }

    // Runs the dialog procedure over the application's table, driven by script.
    INT_PTR RunDialog(std::function<void(HWND)> script)
    {
        // The template and the script must both be in place before DialogBoxParamA, because that
        // call is modal: the script runs within it, and the result is the value the dialog was
        // ended with, IDOK or IDCANCEL. The application travels to the procedure as the LPARAM.
        // Nothing here acts on the choice afterwards, so tests using this helper check the table
        // entries.
        InstallDeviceDialogTemplate();
        win32::testing::SetDialogScript(script);
        return DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCE(ResDeviceDialog), app->hWnd,
                               CD3DApplication::DeviceDialogProc, (LPARAM)app.get());
    }

    // SendMessageA returns after the control has handled the message, so a script can click a
    // button and read the updated state on its next line.
    static LRESULT Ctl(HWND hDlg, int id, UINT msg, WPARAM w = 0, LPARAM l = 0)
    {
        return SendMessageA(GetDlgItem(hDlg, id), msg, w, l);
    }
    // An index into the list, or -1 (CB_ERR) when nothing is selected.
    static int Selection(HWND hDlg, int id) { return (int)Ctl(hDlg, id, CB_GETCURSEL); }
    static bool Checked(HWND hDlg, int id) { return Ctl(hDlg, id, BM_GETCHECK) == BST_CHECKED; }
    static bool Enabled(HWND hDlg, int id) { return IsWindowEnabled(GetDlgItem(hDlg, id)) != FALSE; }
};

// ---- Windowed and full-screen switching -------------------------------------------------------

TEST_F(SwitchingTest, ToFullScreenAndBack)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // Topmost is set on purpose before the switch, so that the check after the return shows the
    // style being dropped. SWP_NOMOVE and SWP_NOSIZE leave the rectangle alone, so the four zeros
    // have no effect.
    SetWindowPos(app->hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // A copy taken while still windowed; the rectangle after the round trip is compared with it.
    RECT savedWindow = app->rcWindow;
    app->ClearCalls();

    EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
    EXPECT_FALSE(app->bWindowed);
    EXPECT_FALSE(ChosenDevice().bWindowed);
    EXPECT_TRUE(app->bReady);
    // 0x90080000 is WS_POPUP (0x80000000), WS_VISIBLE (0x10000000) and WS_SYSMENU (0x00080000): no
    // caption and no sizing border.
    EXPECT_EQ((DWORD)GetWindowLongA(app->hWnd, GWL_STYLE), 0x90080000u);
    const ModeEntry& mode = ChosenDevice().modeTable[ChosenDevice().dwChosenMode];
    EXPECT_EQ(mode.dwWidth, 640u);
    // The chosen mode must reach the presentation parameters, and below also the description of
    // the back buffer the device really made.
    EXPECT_EQ(app->presentParams.BackBufferWidth, 640u);
    EXPECT_EQ(app->presentParams.BackBufferHeight, 480u);
    EXPECT_EQ(app->presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_FALSE(app->presentParams.Windowed);
    EXPECT_EQ(app->backBufferDesc.Width, 640u);
    EXPECT_EQ(app->backBufferDesc.Height, 480u);
    // A plain switch resets the existing device: just the volatile resources go and come back.
    // ReleaseDeviceResources or CreateDeviceResources in this list would mean that the device had
    // been rebuilt.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"ReleaseVolatileResources", "PrepareDeviceState"}));

    // Full-screen operation: all client area, no moving or sizing, no Windows cursor.
    EXPECT_EQ(Send(WM_NCHITTEST, 0, MAKELPARAM(app->rcWindow.left + 2, app->rcWindow.top + 2)), HTCLIENT);
    // A result of 1 shows that the shell swallowed the command. The window check that follows
    // makes sure none of these closed the program.
    for (WPARAM sc : {SC_MOVE, SC_SIZE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER})
        EXPECT_EQ(Send(WM_SYSCOMMAND, sc), 1) << std::hex << sc;
    EXPECT_TRUE(IsWindow(app->hWnd));
    // A visible cursor is set first, so that the NULL found afterwards must come from handling
    // WM_SETCURSOR and not from an earlier state.
    SetCursor(LoadCursorA(NULL, IDC_ARROW));
    EXPECT_EQ(Send(WM_SETCURSOR, (WPARAM)app->hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(GetCursor(), (HCURSOR)NULL);
    EXPECT_TRUE(g_deviceCursorCalls.empty()) << "no device cursor unless asked for";

    app->ClearCalls();
    EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
    EXPECT_TRUE(app->bWindowed);
    EXPECT_TRUE(ChosenDevice().bWindowed);
    // 0x90CE0000 is WS_POPUP and WS_VISIBLE plus 0x00CE0000, which is WS_CAPTION (0x00C00000),
    // WS_SYSMENU (0x00080000), WS_THICKFRAME (0x00040000) and WS_MINIMIZEBOX (0x00020000).
    EXPECT_EQ((DWORD)GetWindowLongA(app->hWnd, GWL_STYLE), 0x90CE0000u);
    RECT rc;
    GetWindowRect(app->hWnd, &rc);
    EXPECT_TRUE(EqualRect(&rc, &savedWindow));
    EXPECT_FALSE(GetWindowLongA(app->hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(app->presentParams.Windowed);
    // In a window the back buffer takes its width from the client area, not from the chosen mode's
    // 640.
    EXPECT_EQ(app->presentParams.BackBufferWidth, UINT(app->rcClient.right - app->rcClient.left));
    EXPECT_EQ(app->backBufferDesc.Width, app->presentParams.BackBufferWidth);
    EXPECT_EQ(app->calls, (std::vector<std::string>{"ReleaseVolatileResources", "PrepareDeviceState"}));
    // Windowed again: the hit test and the system commands are the default ones.
    EXPECT_NE(Send(WM_NCHITTEST, 0, MAKELPARAM(app->rcWindow.left + 2, app->rcWindow.top + 2)), HTCLIENT);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SwitchingTest, FullScreenDeviceCursor)
{
    // Set before CreateApp, so the empty log after creation shows that the flag alone does nothing
    // while the program is windowed.
    app->bFullscreenDeviceCursor = TRUE;
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_TRUE(g_deviceCursorCalls.empty()) << "windowed: no device cursor";
    // The class cursor is changed to a distinctive shape before the switch. Finding that same
    // shape in the recorded call shows that the device cursor is taken from the window class.
    SetClassLongA(app->hWnd, GCL_HCURSOR, (LONG)(ULONG_PTR)LoadCursorA(NULL, IDC_SIZEALL));
    Send(WM_COMMAND, CmdToggleFullscreen);
    ASSERT_EQ(g_deviceCursorCalls.size(), 1u);
    EXPECT_EQ(g_deviceCursorCalls[0].device, app->pDevice);
    EXPECT_EQ(g_deviceCursorCalls[0].cursor, LoadCursorA(NULL, IDC_SIZEALL));
    EXPECT_TRUE(g_deviceCursorCalls[0].watermark);
    EXPECT_TRUE(d3d9::testing::GetCursorState(app->pDevice).visible);
    // With a device cursor the message still hides the Windows cursor, otherwise two pointers
    // would be drawn; the device's own one must stay visible.
    EXPECT_EQ(Send(WM_SETCURSOR, (WPARAM)app->hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(GetCursor(), (HCURSOR)NULL);
    EXPECT_TRUE(d3d9::testing::GetCursorState(app->pDevice).visible);
}

TEST_F(SwitchingTest, FailedResetIntoFullScreenEndsTheProgram)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // Armed after CreateApp, so the failure meets the reset made by the switch.
    d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
    // Called directly, the method just reports E_FAIL and shows no box. The second half of the
    // test goes through the command, where the same failure brings up the message and destroys the
    // window.
    EXPECT_EQ(app->ToggleWindowedMode(), E_FAIL);
    EXPECT_FALSE(app->bReady);
    EXPECT_TRUE(Boxes().empty());

    // Ends the first application and builds a fresh one, because the failed switch left it not
    // ready. Calling the two as a pair keeps them balanced with the TearDown that the test
    // framework runs at the end.
    TearDown();
    SetUp();
    ASSERT_EQ(CreateApp(), S_OK);
    d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
    // The message result is 0 even when the switch fails, so the failure has to be read from the
    // message box and the destroyed window.
    EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kResetFailed);
    EXPECT_FALSE(IsWindow(app->hWnd));
}

TEST_F(SwitchingTest, FailedResetBackToWindowedRebuildsTheDevice)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // This first switch must succeed, so the failure is armed after it. It then hits the way back
    // to windowed mode, where the program can fall back instead of ending.
    ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
    app->ClearCalls();
    d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
    EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(app->bWindowed);
    EXPECT_TRUE(ChosenDevice().bWindowed);
    EXPECT_TRUE(app->bReady);
    ASSERT_NE(app->pDevice, nullptr);
    EXPECT_TRUE(app->presentParams.Windowed);
    // The first release belongs to the reset that failed. The second, with ReleaseDeviceResources,
    // clears the old device for the rebuild, and the last two set up the new one.
    // ReleaseVolatileResources must therefore bear being called twice in a row.
    EXPECT_EQ(app->calls,
              (std::vector<std::string>{"ReleaseVolatileResources", "ReleaseVolatileResources",
                                        "ReleaseDeviceResources", "CreateDeviceResources", "PrepareDeviceState"}));
    // Drawing a frame shows that the rebuilt device is usable, not merely present.
    EXPECT_EQ(app->RenderFrame(), S_OK);
}

TEST_F(SwitchingTest, FallBackWithLeakedReferencesEndsTheProgram)
{
    // Set before the application is created, so that a reference is still held when the fall-back
    // releases the device.
    app->leakTexture = true;
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
    d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
    app->ClearCalls();
    EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
    // The fall-back's own message, then the switch's.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, kLeaked);
    EXPECT_EQ(Boxes()[1].text, kResetFailed);
    EXPECT_FALSE(IsWindow(app->hWnd));
    // The old device pointer is gone although references were left over, and the fall-back stops
    // there without making a replacement.
    EXPECT_EQ(app->pDevice, nullptr);
    EXPECT_EQ(app->Count("CreateDeviceResources"), 0) << "no new device";
}

TEST_F(SwitchingTest, FallBackWhoseCreationFailsEndsTheProgram)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
    d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
    // The last argument says which call fails. CreateApp already made call 1, so 2 is the first
    // call after it and 3 the next. Both must fail, since otherwise the reference device would
    // keep the program running.
    app->FailStep("CreateDeviceResources", E_OUTOFMEMORY, 2); // the rebuilt HAL device
    app->FailStep("CreateDeviceResources", E_OUTOFMEMORY, 3); // the reference device after it
    EXPECT_EQ(app->FallBackToWindowed(), E_OUTOFMEMORY);
    ASSERT_EQ(Boxes().size(), 2u);
    // The first box is the warning that accompanies the move to the reference device; the second
    // is the final error once that device has failed too.
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONWARNING));
    EXPECT_EQ(Boxes()[1].text, "Not enough memory.\n\nThis sample will now exit.");
    EXPECT_FALSE(IsWindow(app->hWnd));
}

// ---- The device dialog through the command ----------------------------------------------------

TEST_F(SwitchingTest, DialogPickingFullScreenRebuildsTheDeviceInThePickedMode)
{
    ASSERT_EQ(CreateApp(), S_OK);
    InstallDeviceDialogTemplate();
    const DeviceEntry& d = ChosenDevice();
    // The 800 x 600 entry is searched for by size, so the test does not depend on the order of the
    // mode table; -1 marks it as not found. The index also serves as the list position in the
    // script, which relies on the list following the table's order.
    int mode800 = -1;
    for (UINT i = 0; i < d.dwModeCount; i++)
        if (d.modeTable[i].dwWidth == 800 && d.modeTable[i].dwHeight == 600)
            mode800 = (int)i;
    ASSERT_GE(mode800, 0);
    bool pausedInside = false;
    win32::testing::SetDialogScript([&](HWND hDlg) {
        // Sampled while the dialog is open, because both values are back to normal by the time the
        // command returns: bReady is true and the pause count 0.
        pausedInside = !app->bReady && g_nPauseCount == 1;
        // Full screen comes first, since the mode list is disabled as long as the windowed button
        // is checked.
        ClickButton(hDlg, CtlFullscreenButton);
        SelectComboItem(hDlg, CtlModeList, mode800);
        ClickButton(hDlg, IDOK);
    });
    app->ClearCalls();
    EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
    EXPECT_TRUE(pausedInside);
    EXPECT_FALSE(app->bWindowed);
    EXPECT_FALSE(ChosenDevice().bWindowed);
    EXPECT_EQ(ChosenDevice().dwChosenMode, UINT(mode800));
    EXPECT_EQ(app->backBufferDesc.Width, 800u);
    EXPECT_EQ(app->backBufferDesc.Height, 600u);
    EXPECT_FALSE(app->presentParams.Windowed);
    // A change made in the dialog rebuilds the device, so the device resources are released and
    // created as well, unlike in a plain switch between window modes.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"ReleaseVolatileResources", "ReleaseDeviceResources",
                                                    "CreateDeviceResources", "PrepareDeviceState"}));
    EXPECT_TRUE(app->bReady);
    EXPECT_EQ(g_nPauseCount, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SwitchingTest, DialogRebuildCreatesTheDeviceWithThePickedMultisampleType)
{
    AdapterDescription a = DefaultAdapter();
    a.hal.multiSampleTypes = {{D3DFMT_X8R8G8B8, D3DMULTISAMPLE_2_SAMPLES}, {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES}};
    // The adapters have to be described before CreateApp, which fills the application's table from
    // them.
    d3d9::testing::SetAdapters({a});
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->presentParams.MultiSampleType, D3DMULTISAMPLE_NONE);
    InstallDeviceDialogTemplate();
    win32::testing::SetDialogScript([](HWND hDlg) {
        ASSERT_EQ(ComboItems(hDlg, CtlMultiSampleList), (std::vector<std::string>{"none", "2 samples", "4 samples"}));
        // Position 2 is the third item, "4 samples". It is a list position and not a sample count;
        // the value checked later is D3DMULTISAMPLE_4_SAMPLES.
        SelectComboItem(hDlg, CtlMultiSampleList, 2);
        ClickButton(hDlg, IDOK);
    });
    // The software device renders one sample per pixel and refuses a multisampled back buffer, so
    // the rebuilt hardware device fails: its warning box opens while presentParams still holds what
    // CreateDevice was given, and the reference device (its entry keeps none) follows.
    struct Attempt {
        D3DDEVTYPE deviceType;
        D3DMULTISAMPLE_TYPE multiSample;
        DWORD quality;
        BOOL windowed;
    };
    std::vector<Attempt> failed;
    // The handler copies the values at the moment the box opens. Reading them after the command
    // would show the reference device's parameters instead. Returning IDOK dismisses the box, so
    // the creation goes on.
    win32::testing::SetMessageBoxHandler([&](const win32::testing::MessageBoxRecord&) {
        failed.push_back({ChosenDevice().deviceType, app->presentParams.MultiSampleType,
                          app->presentParams.MultiSampleQuality, app->presentParams.Windowed});
        return IDOK;
    });
    app->ClearCalls();
    EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(failed[0].multiSample, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(failed[0].quality, 0u);
    EXPECT_TRUE(failed[0].windowed);
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONWARNING));
    AdapterEntry& adapter = app->adapterTable[0];
    // Entry 0 is the hardware device. It is read by its index because ChosenDevice() no longer
    // leads to it once the reference device has taken over.
    EXPECT_EQ(adapter.deviceTable[0].multiSampleType, D3DMULTISAMPLE_4_SAMPLES) << "the choice stays in the table";
    EXPECT_EQ(app->deviceCaps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(app->presentParams.MultiSampleType, ChosenDevice().multiSampleType);
    // CreateDeviceResources appears once although two devices were tried: the hardware attempt
    // fails in CreateDevice, before there is a device to make resources for.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"ReleaseVolatileResources", "ReleaseDeviceResources",
                                                    "CreateDeviceResources", "PrepareDeviceState"}));
    EXPECT_TRUE(app->bReady);
}

TEST_F(SwitchingTest, DialogOkWithoutAChangeIsACancel)
{
    ASSERT_EQ(CreateApp(), S_OK);
    InstallDeviceDialogTemplate();
    win32::testing::SetDialogScript([](HWND hDlg) {
        // Changing a list and going back is no change.
        ClickButton(hDlg, CtlFullscreenButton);
        ClickButton(hDlg, CtlWindowedButton);
        ClickButton(hDlg, IDOK);
    });
    // An unchanged pointer together with an empty call list rules out both a rebuild and a reset.
    IDirect3DDevice9* before = app->pDevice;
    app->ClearCalls();
    EXPECT_EQ(app->SelectDeviceFromDialog(), S_OK);
    EXPECT_EQ(app->pDevice, before);
    EXPECT_TRUE(app->calls.empty());
}

TEST_F(SwitchingTest, DialogOpenedInFullScreenSwitchesToWindowedFirst)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
    ASSERT_FALSE(app->bWindowed);
    bool windowedInside = false;
    InstallDeviceDialogTemplate();
    win32::testing::SetDialogScript([&](HWND hDlg) {
        // Both the program's state and the dialog's button are read while the dialog is open,
        // which proves that the switch came before it and not as a result of closing it.
        windowedInside = app->bWindowed && Checked(hDlg, CtlWindowedButton);
        ClickButton(hDlg, IDCANCEL);
    });
    EXPECT_EQ(app->SelectDeviceFromDialog(), S_OK);
    EXPECT_TRUE(windowedInside);
    // Cancelling does not bring full screen back; the program stays windowed.
    EXPECT_TRUE(app->bWindowed);
}

TEST_F(SwitchingTest, DialogInFullScreenThatCannotSwitchBackEndsTheProgram)
{
    app->leakTexture = true;
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
    // The reset back to windowed fails, and the leaked texture then defeats the fall-back as well.
    // The error is returned before any dialog is needed, which is why this test installs neither a
    // template nor a script.
    d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
    EXPECT_EQ(app->SelectDeviceFromDialog(), E_FAIL);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, kLeaked);
    EXPECT_EQ(Boxes()[1].text, kResetFailed);
    EXPECT_FALSE(IsWindow(app->hWnd));
}

TEST_F(SwitchingTest, DialogRebuildWithTimeStoppedDrawsTheStoppedSceneOnce)
{
    ASSERT_EQ(CreateApp(), S_OK);
    Send(WM_COMMAND, CmdToggleTime);
    // One frame is drawn with time stopped before the scene time is read, so that the value is the
    // frozen one.
    ASSERT_EQ(app->RenderFrame(), S_OK);
    float frozen = FrameTimer(TimerSceneTime);
    InstallDeviceDialogTemplate();
    win32::testing::SetDialogScript([](HWND hDlg) {
        SelectComboItem(hDlg, CtlDeviceList, 1); // the reference device
        ClickButton(hDlg, IDOK);
    });
    EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
    EXPECT_EQ(app->deviceCaps.DeviceType, D3DDEVTYPE_REF);
    // The rebuild requests a single step, because a new device has nothing drawn on it yet and
    // stopped time alone would bring no update.
    EXPECT_TRUE(app->bStepOnce);
    // The records are emptied so that the two frames below are counted alone. The first uses up
    // the single step and updates the scene; the second must add no update, leaving one entry.
    app->updateTimes.clear();
    app->updateDeltas.clear();
    ASSERT_EQ(app->RenderFrame(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    ASSERT_EQ(app->updateTimes.size(), 1u);
    EXPECT_NEAR(app->updateTimes[0], frozen, 1e-4);
    // The step redraws the scene without advancing it: the time stays at the frozen value, within
    // 0.0001, and the elapsed time is exactly zero.
    EXPECT_EQ(app->updateDeltas[0], 0.0f);
}

TEST_F(SwitchingTest, DialogRebuildWithLeakedReferencesEndsThePausedProgram)
{
    app->leakTexture = true;
    ASSERT_EQ(CreateApp(), S_OK);
    InstallDeviceDialogTemplate();
    win32::testing::SetDialogScript([](HWND hDlg) {
        // Item 1 is the reference device. Picking it is a real change, so OK leads to a rebuild,
        // and that is where the leaked reference is found.
        SelectComboItem(hDlg, CtlDeviceList, 1);
        ClickButton(hDlg, IDOK);
    });
    EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kLeaked);
    EXPECT_FALSE(IsWindow(app->hWnd));
    EXPECT_EQ(g_nPauseCount, 1) << "the pause is not ended after a failure";
}

TEST_F(SwitchingTest, DialogRebuildWhoseCreationFailsEndsTheProgram)
{
    AdapterDescription a = DefaultAdapter();
    // Just the reference device is made to fail, so CreateApp still succeeds on the hardware one
    // and the error appears when the dialog picks the other.
    a.ref.createDeviceResult = E_OUTOFMEMORY;
    d3d9::testing::SetAdapters({a});
    ASSERT_EQ(CreateApp(), S_OK);
    InstallDeviceDialogTemplate();
    win32::testing::SetDialogScript([](HWND hDlg) {
        SelectComboItem(hDlg, CtlDeviceList, 1);
        ClickButton(hDlg, IDOK);
    });
    EXPECT_EQ(app->SelectDeviceFromDialog(), E_OUTOFMEMORY);
    ASSERT_EQ(Boxes().size(), 1u) << "a reference device has no fall-back";
    EXPECT_EQ(Boxes()[0].text, "Not enough memory.\n\nThis sample will now exit.");
    EXPECT_FALSE(IsWindow(app->hWnd));
}

// ---- The dialog procedure ---------------------------------------------------------------------

TEST_F(SwitchingTest, DialogListsTheTableAndTheCurrentChoice)
{
    AdapterDescription a = DefaultAdapter();
    a.description = "First";
    // The three modes differ from the second adapter's two, so a list filled from the wrong
    // adapter would be noticed.
    a.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768)};
    AdapterDescription b = DefaultAdapter();
    b.description = "Second";
    b.modes = {Mode(800, 600), Mode(1280, 1024)};
    d3d9::testing::SetAdapters({a, b});
    ASSERT_EQ(CreateApp(), S_OK);
    INT_PTR r = RunDialog([](HWND hDlg) {
        EXPECT_EQ(ComboItems(hDlg, CtlAdapterList), (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(ComboItems(hDlg, CtlDeviceList), (std::vector<std::string>{"HAL", "REF"}));
        EXPECT_EQ(ComboItems(hDlg, CtlModeList),
                  (std::vector<std::string>{"640 x 480 x 32", "800 x 600 x 32", "1024 x 768 x 32"}));
        EXPECT_EQ(ComboItems(hDlg, CtlMultiSampleList), (std::vector<std::string>{"none"}));
        for (int id : {CtlAdapterList, CtlDeviceList, CtlModeList, CtlMultiSampleList})
            EXPECT_EQ(Selection(hDlg, id), 0) << id;
        // Each item carries its table index as item data: 2 for the third mode, 1 for the second
        // adapter. For the multisample list the 0 of "none" equals D3DMULTISAMPLE_NONE.
        EXPECT_EQ(Ctl(hDlg, CtlModeList, CB_GETITEMDATA, 2), 2);
        EXPECT_EQ(Ctl(hDlg, CtlAdapterList, CB_GETITEMDATA, 1), 1);
        EXPECT_EQ(Ctl(hDlg, CtlMultiSampleList, CB_GETITEMDATA, 0), 0);
        EXPECT_TRUE(Checked(hDlg, CtlWindowedButton));
        EXPECT_FALSE(Checked(hDlg, CtlFullscreenButton));
        EXPECT_FALSE(Enabled(hDlg, CtlModeList)) << "windowed: no mode to pick";
        EXPECT_FALSE(Enabled(hDlg, CtlMultiSampleList)) << "only one type";
        EXPECT_TRUE(Enabled(hDlg, CtlWindowedButton));

        // Full screen enables the modes.
        ClickButton(hDlg, CtlFullscreenButton);
        EXPECT_TRUE(Enabled(hDlg, CtlModeList));
        EXPECT_TRUE(Checked(hDlg, CtlFullscreenButton));
        ClickButton(hDlg, IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    // The script had already switched the dialog to full screen, so a windowed entry here shows
    // that the click changed the dialog's own state and not the table.
    EXPECT_TRUE(ChosenDevice().bWindowed) << "cancel writes nothing";
}

TEST_F(SwitchingTest, AnotherAdapterBringsItsRememberedChoice)
{
    AdapterDescription a = DefaultAdapter();
    a.description = "First";
    AdapterDescription b = DefaultAdapter();
    b.description = "Second";
    b.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768), Mode(1280, 1024)};
    d3d9::testing::SetAdapters({a, b});
    ASSERT_EQ(CreateApp(), S_OK);
    // Adapter 1 remembers its reference device, full screen, in its third mode.
    AdapterEntry& second = app->adapterTable[1];
    // Written straight into the table once CreateApp has filled it, as if the user had made these
    // choices earlier.
    second.dwChosenDevice = 1;
    second.deviceTable[1].dwChosenMode = 2;
    second.deviceTable[1].bWindowed = FALSE;
    INT_PTR r = RunDialog([](HWND hDlg) {
        SelectComboItem(hDlg, CtlAdapterList, 1);
        EXPECT_EQ(Selection(hDlg, CtlAdapterList), 1);
        EXPECT_EQ(Selection(hDlg, CtlDeviceList), 1);
        // Four modes are the second adapter's count, so the list was refilled when the adapter
        // changed.
        EXPECT_EQ(ComboItems(hDlg, CtlModeList).size(), 4u);
        EXPECT_EQ(Selection(hDlg, CtlModeList), 2);
        EXPECT_TRUE(Checked(hDlg, CtlFullscreenButton));
        EXPECT_TRUE(Enabled(hDlg, CtlModeList));
        // Back to the first device of that adapter: its own remembered mode and window mode.
        SelectComboItem(hDlg, CtlDeviceList, 0);
        EXPECT_TRUE(Checked(hDlg, CtlWindowedButton));
        // Going to the other device and back before picking the fourth mode shows that the choice
        // lands on device 1, the one selected when OK is pressed.
        SelectComboItem(hDlg, CtlDeviceList, 1);
        SelectComboItem(hDlg, CtlModeList, 3);
        ClickButton(hDlg, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    // OK stores the whole path: the adapter, the device within it, and that device's mode and
    // window mode.
    EXPECT_EQ(app->dwChosenAdapter, 1u);
    EXPECT_EQ(second.dwChosenDevice, 1u);
    EXPECT_EQ(second.deviceTable[1].dwChosenMode, 3u);
    EXPECT_FALSE(second.deviceTable[1].bWindowed);
}

TEST_F(SwitchingTest, MultisampleTypeFollowsThePickedFormat)
{
    // A 16-bit desktop: windowed devices use R5G6B5, full-screen ones X8R8G8B8, and only the
    // latter offers four samples.
    AdapterDescription a = DefaultAdapter();
    // The desktop format differs from the one the multisample types are listed for, so toggling
    // between the two window modes changes which types are offered.
    a.desktopMode.Format = D3DFMT_R5G6B5;
    a.hal.multiSampleTypes = {{D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES},
                              {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONMASKABLE}};
    d3d9::testing::SetAdapters({a});
    ASSERT_EQ(CreateApp(), S_OK);
    INT_PTR r = RunDialog([](HWND hDlg) {
        EXPECT_EQ(ComboItems(hDlg, CtlMultiSampleList), (std::vector<std::string>{"none"}));
        EXPECT_FALSE(Enabled(hDlg, CtlMultiSampleList));
        ClickButton(hDlg, CtlFullscreenButton);
        EXPECT_EQ(ComboItems(hDlg, CtlMultiSampleList), (std::vector<std::string>{"none", "4 samples"}))
            << "the non-maskable type is never offered";
        EXPECT_TRUE(Enabled(hDlg, CtlMultiSampleList));
        EXPECT_EQ(Selection(hDlg, CtlMultiSampleList), 0);
        SelectComboItem(hDlg, CtlMultiSampleList, 1);
        EXPECT_EQ(Selection(hDlg, CtlMultiSampleList), 1) << "the picked type replaces none";
        // Windowed again: four samples are not offered for R5G6B5, so the pick falls back to none.
        ClickButton(hDlg, CtlWindowedButton);
        EXPECT_EQ(ComboItems(hDlg, CtlMultiSampleList), (std::vector<std::string>{"none"}));
        ClickButton(hDlg, CtlFullscreenButton);
        // The pick lost in windowed mode is not remembered. Full screen offers four samples again,
        // but the selection stays at "none" until it is picked once more.
        EXPECT_EQ(Selection(hDlg, CtlMultiSampleList), 0);
        SelectComboItem(hDlg, CtlMultiSampleList, 1);
        ClickButton(hDlg, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(ChosenDevice().multiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_FALSE(ChosenDevice().bWindowed);
}

TEST_F(SwitchingTest, ChangingOnlyTheMultisampleTypeIsAChange)
{
    AdapterDescription a = DefaultAdapter();
    a.hal.multiSampleTypes = {{D3DFMT_X8R8G8B8, D3DMULTISAMPLE_2_SAMPLES}};
    d3d9::testing::SetAdapters({a});
    ASSERT_EQ(CreateApp(), S_OK);
    INT_PTR r = RunDialog([](HWND hDlg) {
        EXPECT_EQ(ComboItems(hDlg, CtlMultiSampleList), (std::vector<std::string>{"none", "2 samples"}));
        SelectComboItem(hDlg, CtlMultiSampleList, 1);
        ClickButton(hDlg, IDOK);
    });
    // The dialog returns IDOK just when something differs from the current choice; here the
    // device, mode and window mode are the same and the sample type alone makes the difference.
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(ChosenDevice().multiSampleType, D3DMULTISAMPLE_2_SAMPLES);
    EXPECT_TRUE(ChosenDevice().bWindowed);
}

TEST_F(SwitchingTest, DialogIgnoresSelectionsOutsideItsLists)
{
    ASSERT_EQ(CreateApp(), S_OK);
    INT_PTR r = RunDialog([](HWND hDlg) {
        // A notification with no selection in the lists.
        for (int id : {CtlAdapterList, CtlDeviceList, CtlModeList, CtlMultiSampleList}) {
            // CB_SETCURSEL with -1 clears the selection but sends no notification to the parent,
            // so the next line sends one by hand, with the control id in the low word and
            // CBN_SELENDOK in the high word.
            Ctl(hDlg, id, CB_SETCURSEL, (WPARAM)-1);
            SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), (LPARAM)GetDlgItem(hDlg, id));
        }
        // The procedure must not use -1 as a table index. It keeps its former choice and shows it
        // again, so these lists are back at their first item.
        EXPECT_EQ(Selection(hDlg, CtlAdapterList), 0);
        EXPECT_EQ(Selection(hDlg, CtlDeviceList), 0);
        EXPECT_EQ(Selection(hDlg, CtlMultiSampleList), 0);
        // Messages other than the dialog's own are not handled.
        EXPECT_EQ(CD3DApplication::DeviceDialogProc(hDlg, WM_TIMER, 0, 0), FALSE);
        // OK with the choice still as it was at the start ends the dialog with IDCANCEL, which
        // confirms that the empty selections left no trace.
        ClickButton(hDlg, IDOK);
    });
    EXPECT_EQ(r, IDCANCEL) << "nothing changed";
}

} // namespace
