// The window closed while a message box or the device dialog of device creation, switching or the
// dialog path is open: their modal loops dispatch the window's messages, and WM_CLOSE releases the
// Direct3D object and the device and destroys the window under the caller's feet. The caller stops
// there: no device is created or released afterwards, and nothing released is used.
#include "shell_test_app.h"

#include "device_cursor_double.h"

namespace {

using d3d9testing::AdapterDescription;

class ClosingTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_deviceCursorCalls.clear();
    }

    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(app->hWnd, msg, w, l); }
    bool QuitPosted()
    {
        MSG msg;
        return PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
    }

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
    void ExpectClosedCleanly(const char* what)
    {
        EXPECT_FALSE(IsWindow(app->hWnd)) << what;
        EXPECT_EQ(app->pDevice, nullptr) << what;
        EXPECT_EQ(app->pDirect3D, nullptr) << what;
        EXPECT_FALSE(app->bActive) << what;
        EXPECT_FALSE(app->bReady) << what;
        EXPECT_EQ(app->Count("Shutdown"), 1) << what;
        EXPECT_EQ(app->Count("CreateDeviceResources"), creationsAtClose) << what << ": a device after the close";
        EXPECT_TRUE(QuitPosted()) << what;
    }

    // The device dialog's controls, as the template 144 must provide them.
    static void InstallDialogTemplate()
    {
        win32::testing::SetDialogTemplate(ResDeviceDialog, "Change device",
                                          {{CtlAdapterList, win32::testing::ControlComboBox, ""},
                                           {CtlDeviceList, win32::testing::ControlComboBox, ""},
                                           {CtlModeList, win32::testing::ControlComboBox, ""},
                                           {CtlMultiSampleList, win32::testing::ControlComboBox, ""},
                                           {CtlWindowedButton, win32::testing::ControlRadioButton, "Windowed"},
                                           {CtlFullscreenButton, win32::testing::ControlRadioButton, "Full screen"},
                                           {IDOK, win32::testing::ControlButton, "OK"},
                                           {IDCANCEL, win32::testing::ControlButton, "Cancel"}});
    }

    int boxesSeen = 0;
    int closedAtBox = 0;
    int creationsAtClose = 0;
};

// ---- The reference-device warning ---------------------------------------------------------------

TEST_F(ClosingTest, DuringTheStartUpWarningOfAFailedHardwareDevice)
{
    struct {
        const char* what;
        bool failCreateDevice; // else the hardware device's CreateDeviceResources fails
    } cases[] = {{"CreateDevice fails", true}, {"CreateDeviceResources fails", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AdapterDescription a = DefaultAdapter();
        if (c.failCreateDevice)
            a.hal.createDeviceResult = D3DERR_NOTAVAILABLE;
        else
            app->FailStep("CreateDeviceResources", D3DERR_OUTOFVIDEOMEMORY, 1);
        d3d9testing::SetAdapters({a});
        CloseAtBox(1);
        const HRESULT hr = CreateApp();
        EXPECT_EQ(hr, c.failCreateDevice ? D3DERR_NOTAVAILABLE : D3DERR_OUTOFVIDEOMEMORY);
        ASSERT_EQ(closedAtBox, 1);
        ExpectClosedCleanly(c.what);
        // The warning, then start-up's own exit message for the failure; no reference device.
        ASSERT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONWARNING));
        EXPECT_EQ(Boxes()[1].type, UINT(MB_ICONERROR));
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
    app->hWnd = CreateWindowExA(0, "Preset Shell Window", "preset", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
                                200, NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(app->hWnd);
    AdapterDescription a = DefaultAdapter();
    a.hal.present = false;
    d3d9testing::SetAdapters({a});
    CloseAtBox(1);
    EXPECT_TRUE(FAILED(CreateApp()));
    ASSERT_EQ(closedAtBox, 1);
    ExpectClosedCleanly("enumeration warning");
    EXPECT_EQ(app->Count("InitOnce"), 0) << "start-up ends at the close";
    EXPECT_EQ(Boxes().size(), 1u) << "nothing failed: no exit message";
}

TEST_F(ClosingTest, DuringTheWarningOfTheFallBackToWindowed)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
    d3d9testing::FailNextResets(D3DERR_INVALIDCALL);
    app->FailStep("CreateDeviceResources", E_OUTOFMEMORY, 2); // the rebuilt hardware device
    CloseAtBox(1);
    EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
    ASSERT_EQ(closedAtBox, 1);
    ExpectClosedCleanly("fall-back warning");
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONWARNING));
}

TEST_F(ClosingTest, DuringTheWarningOfADialogRebuild)
{
    AdapterDescription a = DefaultAdapter();
    a.hal.multiSampleTypes = {{D3DFMT_X8R8G8B8, D3DMULTISAMPLE_2_SAMPLES}};
    d3d9testing::SetAdapters({a});
    ASSERT_EQ(CreateApp(), S_OK);
    InstallDialogTemplate();
    win32::testing::SetDialogScript([](HWND hDlg) {
        win32::testing::SelectComboItem(hDlg, CtlMultiSampleList, 1);
        win32::testing::ClickButton(hDlg, IDOK);
    });
    // The rebuilt hardware device fails (the software device renders one sample per pixel).
    CloseAtBox(1);
    EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
    ASSERT_EQ(closedAtBox, 1);
    ExpectClosedCleanly("dialog rebuild warning");
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONWARNING));
}

// ---- The device dialog ------------------------------------------------------------------------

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
        InstallDialogTemplate();
        win32::testing::SetDialogScript([this, &c](HWND hDlg) {
            win32::testing::SelectComboItem(hDlg, CtlDeviceList, 1); // the reference device
            if (c.okFirst)
                win32::testing::ClickButton(hDlg, IDOK);
            SendMessageA(app->hWnd, WM_CLOSE, 0, 0);
            if (!c.okFirst && IsWindow(hDlg))
                win32::testing::ClickButton(hDlg, IDOK);
        });
        EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
        ExpectClosedCleanly(c.what);
        EXPECT_TRUE(Boxes().empty()) << "the user closed the window: nothing to report";
    }
}

// ---- The exit messages ------------------------------------------------------------------------

TEST_F(ClosingTest, DuringAnExitMessage)
{
    const UINT warn = MB_ICONWARNING, exit = MB_ICONERROR;
    struct {
        const char* what;
        int closeAt;
        std::vector<UINT> boxes; // the icons of every box shown
        std::function<void()> act;
    } cases[] = {
        {"start-up failure", 1, {exit},
         [this] {
             app->FailStep("InitOnce", E_OUTOFMEMORY);
             EXPECT_EQ(CreateApp(), E_OUTOFMEMORY);
         }},
        {"failed resize reset", 1, {exit},
         [this] {
             ASSERT_EQ(CreateApp(), S_OK);
             d3d9testing::FailNextResets(D3DERR_INVALIDCALL);
             SetWindowPos(app->hWnd, NULL, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
             EXPECT_EQ(Send(WM_EXITSIZEMOVE), 0);
         }},
        {"failed switch to full screen", 1, {exit},
         [this] {
             ASSERT_EQ(CreateApp(), S_OK);
             d3d9testing::FailNextResets(D3DERR_INVALIDCALL);
             EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
         }},
        {"fall-back whose reference device fails", 2, {warn, exit, exit},
         [this] {
             ASSERT_EQ(CreateApp(), S_OK);
             ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
             d3d9testing::FailNextResets(D3DERR_INVALIDCALL);
             app->FailStep("CreateDeviceResources", E_OUTOFMEMORY, 2);
             app->FailStep("CreateDeviceResources", E_OUTOFMEMORY, 3);
             EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
         }},
        {"leaked references at a dialog rebuild", 1, {exit},
         [this] {
             app->leakTexture = true;
             ASSERT_EQ(CreateApp(), S_OK);
             InstallDialogTemplate();
             win32::testing::SetDialogScript([](HWND hDlg) {
                 win32::testing::SelectComboItem(hDlg, CtlDeviceList, 1);
                 win32::testing::ClickButton(hDlg, IDOK);
             });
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
        ExpectClosedCleanly(c.what);
        std::vector<UINT> icons;
        for (const auto& box : Boxes())
            icons.push_back(box.type);
        EXPECT_EQ(icons, c.boxes);
    }
}

} // namespace
