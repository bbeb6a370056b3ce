// The window closed while a message box or the device dialog of device creation, switching or the
// dialog path is open: their modal loops dispatch the window's messages, and WM_CLOSE releases the
// Direct3D object and the device and destroys the window under the caller's feet. The caller stops
// there: no device is created or released afterwards, and nothing released is used.
#include "shell_test_app.h"

namespace {

using d3d9::testing::AdapterDescription;
using win32::testing::ClickButton;
using win32::testing::SelectComboItem;

class ClosingTest : public ShellTest {
protected:
    // The user closes the window while the n-th message box from now (1 = the next) is open;
    // every box is answered with OK.
    void CloseAtBox(int n)
    {
        boxesSeen = 0;
        closedAtBox = 0;
        win32::testing::SetMessageBoxHandler([this, n](const win32::testing::MessageBoxRecord&) {
            if (++boxesSeen == n) {
                closedAtBox = n;
                creationsAtClose = app->Count("CreateDeviceResources");
                SendMessageA(app->hWnd, WM_CLOSE, 0, 0);
            }
            return IDOK;
        });
    }

    // What every case must leave: the renderer released once, the window gone, the quit message
    // posted, and no device made after the close.
    void ExpectClosedCleanly()
    {
        EXPECT_FALSE(IsWindow(app->hWnd));
        EXPECT_EQ(app->pDevice, nullptr);
        EXPECT_EQ(app->pDirect3D, nullptr);
        EXPECT_FALSE(app->bActive);
        EXPECT_FALSE(app->bReady);
        EXPECT_EQ(app->Count("Shutdown"), 1);
        EXPECT_EQ(app->Count("CreateDeviceResources"), creationsAtClose) << "a device after the close";
        EXPECT_TRUE(QuitPosted());
    }

    // The device dialog, picking the reference device or a multisample type, then OK.
    static void PickInTheDialog(int control, int item)
    {
        InstallDeviceDialogTemplate();
        win32::testing::SetDialogScript([control, item](HWND hDlg) {
            SelectComboItem(hDlg, control, item);
            ClickButton(hDlg, IDOK);
        });
    }

    int boxesSeen = 0;
    int closedAtBox = 0;
    int creationsAtClose = 0;
};

TEST_F(ClosingTest, DuringAMessageBox)
{
    const UINT warn = MB_ICONWARNING, exit = MB_ICONERROR;
    struct {
        const char* what;
        int closeAt;             // the box during which the window is closed
        std::vector<UINT> boxes; // the icons of every box shown
        std::function<void()> act;
    } cases[] = {
        // The reference-device warning: no reference device follows it.
        {"start-up warning, the hardware device's CreateDevice failed",
         1,
         {warn, exit},
         [this] {
             AdapterDescription a = DefaultAdapter();
             a.hal.createDeviceResult = D3DERR_NOTAVAILABLE;
             d3d9::testing::SetAdapters({a});
             EXPECT_EQ(CreateApp(), D3DERR_NOTAVAILABLE);
         }},
        {"start-up warning, the hardware device's resources failed",
         1,
         {warn, exit},
         [this] {
             app->FailStep("CreateDeviceResources", D3DERR_OUTOFVIDEOMEMORY, 1);
             EXPECT_EQ(CreateApp(), D3DERR_OUTOFVIDEOMEMORY);
         }},
        {"warning of the fall-back to windowed",
         1,
         {warn, exit, exit},
         [this] {
             ASSERT_EQ(CreateApp(), S_OK);
             ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
             d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
             app->FailStep("CreateDeviceResources", E_OUTOFMEMORY, 2); // the rebuilt hardware device
             EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
         }},
        {"warning of a dialog rebuild",
         1,
         {warn, exit},
         [this] {
             // The software device renders one sample per pixel: the rebuilt hardware device fails.
             AdapterDescription a = DefaultAdapter();
             a.hal.multiSampleTypes = {{D3DFMT_X8R8G8B8, D3DMULTISAMPLE_2_SAMPLES}};
             d3d9::testing::SetAdapters({a});
             ASSERT_EQ(CreateApp(), S_OK);
             PickInTheDialog(CtlMultiSampleList, 1);
             EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
         }},
        // The exit messages, which close the window themselves right after.
        {"start-up failure",
         1,
         {exit},
         [this] {
             app->FailStep("InitOnce", E_OUTOFMEMORY);
             EXPECT_EQ(CreateApp(), E_OUTOFMEMORY);
         }},
        {"failed resize reset",
         1,
         {exit},
         [this] {
             ASSERT_EQ(CreateApp(), S_OK);
             d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
             SetWindowPos(app->hWnd, NULL, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
             EXPECT_EQ(Send(WM_EXITSIZEMOVE), 0);
         }},
        {"failed switch to full screen",
         1,
         {exit},
         [this] {
             ASSERT_EQ(CreateApp(), S_OK);
             d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
             EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
         }},
        {"fall-back whose reference device fails",
         2,
         {warn, exit, exit},
         [this] {
             ASSERT_EQ(CreateApp(), S_OK);
             ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
             d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
             app->FailStep("CreateDeviceResources", E_OUTOFMEMORY, 2);
             app->FailStep("CreateDeviceResources", E_OUTOFMEMORY, 3);
             EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
         }},
        {"leaked references at a dialog rebuild",
         1,
         {exit},
         [this] {
             app->leakTexture = true;
             ASSERT_EQ(CreateApp(), S_OK);
             PickInTheDialog(CtlDeviceList, 1);
             EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        CloseAtBox(c.closeAt);
        c.act();
        ASSERT_EQ(closedAtBox, c.closeAt);
        ExpectClosedCleanly();
        std::vector<UINT> icons;
        for (const auto& box : Boxes())
            icons.push_back(box.type);
        EXPECT_EQ(icons, c.boxes);
    }
}

TEST_F(ClosingTest, DuringTheEnumerationWarningOfAPresetWindow)
{
    // A window of the shell's class made before Create: the warning that no hardware device exists
    // comes while it is open.
    WNDCLASSA wc{};
    wc.lpfnWndProc = CD3DApplication::StaticWindowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "Preset Shell Window";
    RegisterClassA(&wc);
    app->hWnd = CreateWindowExA(0, "Preset Shell Window", "preset", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(app->hWnd);
    AdapterDescription a = DefaultAdapter();
    a.hal.present = false;
    d3d9::testing::SetAdapters({a});
    CloseAtBox(1);
    EXPECT_TRUE(FAILED(CreateApp()));
    ASSERT_EQ(closedAtBox, 1);
    ExpectClosedCleanly();
    EXPECT_EQ(app->Count("InitOnce"), 0) << "start-up ends at the close";
    EXPECT_EQ(Boxes().size(), 1u) << "nothing failed: no exit message";
}

TEST_F(ClosingTest, WhileTheDeviceDialogIsOpen)
{
    struct {
        const char* what;
        bool okFirst; // OK with a change, then the close; else the close, then whatever is left
    } cases[] = {{"OK, then the close", true}, {"the close, then OK", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_EQ(CreateApp(), S_OK);
        creationsAtClose = app->Count("CreateDeviceResources");
        InstallDeviceDialogTemplate();
        win32::testing::SetDialogScript([this, &c](HWND hDlg) {
            SelectComboItem(hDlg, CtlDeviceList, 1); // the reference device
            if (c.okFirst)
                ClickButton(hDlg, IDOK);
            SendMessageA(app->hWnd, WM_CLOSE, 0, 0);
            if (!c.okFirst && IsWindow(hDlg))
                ClickButton(hDlg, IDOK);
        });
        EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
        ExpectClosedCleanly();
        EXPECT_TRUE(Boxes().empty()) << "the user closed the window: nothing to report";
    }
}

} // namespace
