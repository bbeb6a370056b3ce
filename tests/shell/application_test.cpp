// Start-up, the message loop, shut-down, the nesting pause and the error message boxes.
#include "shell_test_app.h"

#include <cstring>

namespace {

using d3d9::testing::AdapterDescription;

// Closing sentence of a fatal error box. The tests append it to the message text, so its leading
// blank line is part of the exact comparison.
const char kExit[] = "\n\nThis sample will now exit.";
// Closing sentence of the warning shown when start-up goes on with the reference device.
const char kSwitch[] = "\n\nSwitching to the reference rasterizer,\na software device that implements the "
                       "entire\nDirect3D feature set, but runs very slowly.";

class ApplicationTest : public ShellTest {};

// Checks the state before CreateApp, which later tests rely on when they set single members by
// hand. Time counts as running from the start, although the application is neither active nor
// ready.
TEST_F(ApplicationTest, ConstructorDefaults)
{
    EXPECT_EQ(g_pCurrentApp, app.get());
    EXPECT_EQ(app->dwAdapterCount, 0u);
    EXPECT_EQ(app->dwChosenAdapter, 0u);
    EXPECT_EQ(app->pDirect3D, nullptr);
    EXPECT_EQ(app->pDevice, nullptr);
    EXPECT_EQ(app->hWnd, (HWND)NULL);
    EXPECT_EQ(app->hFocusWnd, (HWND)NULL);
    EXPECT_FALSE(app->bActive);
    EXPECT_FALSE(app->bReady);
    EXPECT_EQ(app->dwDeviceBehavior, 0u);
    EXPECT_TRUE(app->bTimeRunning);
    EXPECT_FALSE(app->bStepOnce);
    EXPECT_EQ(app->fFramesPerSecond, 0.0f);
    EXPECT_STREQ(app->strDeviceDescription, "");
    EXPECT_STREQ(app->strFrameRate, "");
    EXPECT_STREQ(app->strCaption, "D3D Application");
    EXPECT_EQ(app->dwStartWidth, 400u);
    EXPECT_EQ(app->dwStartHeight, 300u);
    EXPECT_FALSE(app->bAutoDepthStencil);
    EXPECT_EQ(app->dwDepthBitsMin, 16u);
    EXPECT_EQ(app->dwStencilBitsMin, 0u);
    EXPECT_FALSE(app->bFullscreenDeviceCursor);
    // sizeof gives the capacity here because both members are arrays. The first has only a lower
    // limit, the second an exact size.
    EXPECT_GE(sizeof(app->strFrameRate), 40u);
    EXPECT_EQ(sizeof(app->strDeviceDescription), 90u);
}

TEST_F(ApplicationTest, CreateOpensTheWindowAndTheDevice)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_TRUE(IsWindow(app->hWnd));
    EXPECT_EQ(app->hFocusWnd, app->hWnd);
    EXPECT_TRUE(app->bActive);
    EXPECT_TRUE(app->bReady);
    EXPECT_NE(app->pDevice, nullptr);
    // The order is the contract: one-time set-up, then resources tied to the device, then the
    // state that a device needs before drawing.
    EXPECT_EQ(app->LifeCycleCalls(),
              (std::vector<std::string>{"InitOnce", "CreateDeviceResources", "PrepareDeviceState"}));

    char cls[64] = {0};
    GetClassNameA(app->hWnd, cls, sizeof(cls));
    EXPECT_STREQ(cls, "D3D Window");
    char title[64] = {0};
    GetWindowTextA(app->hWnd, title, sizeof(title));
    EXPECT_STREQ(title, "D3D Application");
    EXPECT_EQ((DWORD)GetWindowLongA(app->hWnd, GWL_STYLE), 0x90CE0000u);
    EXPECT_EQ(app->dwWindowedStyle, 0x90CE0000u);
    EXPECT_EQ(GetMenu(app->hWnd), (HMENU)NULL);
    // GetClassLongA returns a 32-bit value, so it is widened through ULONG_PTR before it becomes a
    // handle.
    EXPECT_EQ((HCURSOR)(ULONG_PTR)GetClassLongA(app->hWnd, GCL_HCURSOR), LoadCursorA(NULL, IDC_ARROW));

    // The outer size allows for a menu bar, so without the menu the client area is taller.
    RECT rc;
    // Works out the outer size for a 400 by 300 client area twice, with and without a menu bar.
    // The difference in height is the room the absent menu leaves to the client area.
    SetRect(&rc, 0, 0, 400, 300);
    AdjustWindowRect(&rc, 0x90CE0000u, TRUE);
    RECT noMenu;
    SetRect(&noMenu, 0, 0, 400, 300);
    AdjustWindowRect(&noMenu, 0x90CE0000u, FALSE);
    EXPECT_EQ(app->rcWindow.right - app->rcWindow.left, rc.right - rc.left);
    EXPECT_EQ(app->rcWindow.bottom - app->rcWindow.top, rc.bottom - rc.top);
    EXPECT_EQ(app->rcClient.right - app->rcClient.left, 400);
    // If a menu bar took 20 pixels, the client area would be 320 high instead of 300. The width is
    // unaffected.
    EXPECT_EQ(app->rcClient.bottom - app->rcClient.top, 300 + (rc.bottom - rc.top) - (noMenu.bottom - noMenu.top));
    EXPECT_GT(app->rcClient.bottom - app->rcClient.top, 300);

    // Presentation parameters of a windowed device.
    const D3DPRESENT_PARAMETERS& pp = app->presentParams;
    // The back buffer follows the real client area and not the requested start size, so its height
    // includes the extra menu space. A client rectangle starts at 0, 0, which makes right and
    // bottom its size.
    EXPECT_EQ(pp.BackBufferWidth, UINT(app->rcClient.right));
    EXPECT_EQ(pp.BackBufferHeight, UINT(app->rcClient.bottom));
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(pp.MultiSampleQuality, 0u);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.hDeviceWindow, app->hWnd);
    EXPECT_TRUE(pp.Windowed);
    EXPECT_FALSE(pp.EnableAutoDepthStencil);
    // The format is filled in even though the automatic depth buffer is off.
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(pp.Flags, 0u);
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(pp.PresentationInterval, UINT(D3DPRESENT_INTERVAL_IMMEDIATE));

    EXPECT_EQ(app->backBufferDesc.Width, pp.BackBufferWidth);
    EXPECT_EQ(app->backBufferDesc.Height, pp.BackBufferHeight);
    EXPECT_EQ(app->dwDeviceBehavior, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));
    EXPECT_EQ(app->deviceCaps.DeviceType, D3DDEVTYPE_HAL);
    // The description joins the device type, the vertex processing mode and the adapter's name, so
    // it has to agree with the behaviour flags checked above.
    EXPECT_EQ(std::string(app->strDeviceDescription), "HAL (pure hw vp): " + DefaultAdapter().description);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ApplicationTest, RunRendersUntilTheWindowClosesAndReturnsZero)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // Both counters are running totals, so the test takes a starting value and compares
    // differences.
    uint64_t presented = win32::testing::PresentedFrameCount();
    uint64_t waits = win32::testing::VsyncWaitCount();
    EXPECT_EQ(RunFrames(5), 0);
    EXPECT_EQ(app->frames, 5);
    EXPECT_EQ(win32::testing::PresentedFrameCount() - presented, 5u);
    EXPECT_EQ(win32::testing::VsyncWaitCount(), waits) << "the immediate interval does not wait";
    EXPECT_FALSE(IsWindow(app->hWnd));
    EXPECT_EQ(app->pDevice, nullptr);
    EXPECT_EQ(app->pDirect3D, nullptr);
    std::vector<std::string> calls = app->LifeCycleCalls();
    // Only the last three calls matter here. CreateApp has already logged three, so stepping back
    // from the end stays within the vector. Volatile resources must go before device resources,
    // and Shutdown comes last.
    std::vector<std::string> tail(calls.end() - 3, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ReleaseVolatileResources", "ReleaseDeviceResources", "Shutdown"}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ApplicationTest, FramesEndAfterTheLayersFrameLimit)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // The limit stops the loop without any window message from the test, and Run must still return
    // 0 after exactly three frames.
    win32::testing::SetExitAfterFrames(3);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->frames, 3);
}

TEST_F(ApplicationTest, EscapePostsTheQuitMessageWithoutReleasingTheRenderer)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // The hook runs after a frame is drawn and injects the key during the second. A total of
    // exactly 2 shows that the loop sees the quit message before it draws again.
    app->afterDraw = [this](int frame) {
        if (frame == 2)
            win32::testing::InjectKey(app->hWnd, VK_ESCAPE, true);
    };
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->frames, 2);
    // Quitting this way skips the window's close path, so window and device are both still alive
    // and Shutdown has not run.
    EXPECT_TRUE(IsWindow(app->hWnd));
    EXPECT_NE(app->pDevice, nullptr);
    EXPECT_EQ(app->Count("Shutdown"), 0);
}

TEST_F(ApplicationTest, WindowPresetBeforeCreateIsUsed)
{
    WNDCLASSA wc{};
    // The window uses the default procedure, so none of the shell's message handling reaches it.
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "Preset Window";
    RegisterClassA(&wc);
    HWND preset = CreateWindowExA(0, "Preset Window", "preset", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                  NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(preset);
    // Must be set before CreateApp, which then adopts this window instead of opening one of its
    // own.
    app->hWnd = preset;
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(app->hWnd, preset);
    EXPECT_EQ(app->hFocusWnd, preset);
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(NULL), "D3D Window", &info)) << "no class is registered";
    // The stored windowed style is taken from the adopted window, not from the shell's default
    // style, and the back buffer takes its width in the same way.
    EXPECT_EQ(app->dwWindowedStyle, (DWORD)GetWindowLongA(preset, GWL_STYLE));
    RECT rc;
    GetClientRect(preset, &rc);
    EXPECT_EQ(app->presentParams.BackBufferWidth, UINT(rc.right));
    // The preset window's procedure is not the shell's, so close the renderer here.
    app->DestroyRenderer();
    // The window goes after the renderer, because the device presents into it. The handle is then
    // cleared so that the application does not keep one to a destroyed window.
    DestroyWindow(preset);
    app->hWnd = NULL;
}

// ---- Start-up failures ------------------------------------------------------------------------

TEST_F(ApplicationTest, NoDirect3DObject)
{
    d3d9::testing::FailDirect3DCreate(true);
    // Set before start-up so that the box shows whether the caption comes from the application's
    // own member.
    app->strCaption = "Caption";
    EXPECT_EQ(CreateApp(), ErrDirect3DInit);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, std::string("Could not initialize Direct3D. You may\nwant to check that the latest "
                                           "version of\nDirect3D is correctly installed on your\nsystem.  Also make "
                                           "sure that this program\nwas compiled with header files that match\nthe "
                                           "installed Direct3D DLLs.") +
                                   kExit);
    EXPECT_EQ(Boxes()[0].caption, "Caption");
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONERROR));
    // The failure comes before any window is opened and before InitOnce, so there is nothing to
    // tear down.
    EXPECT_EQ(app->hWnd, (HWND)NULL);
    EXPECT_TRUE(app->calls.empty());
}

TEST_F(ApplicationTest, NoCompatibleDeviceFailsBeforeAnyWindow)
{
    AdapterDescription a = DefaultAdapter();
    // With neither a hardware nor a reference device the adapter offers nothing to choose from.
    // Direct3D itself was created by then, so the null pointer checked below shows that it was
    // released again.
    a.hal.present = false;
    a.ref.present = false;
    d3d9::testing::SetAdapters({a});
    EXPECT_EQ(CreateApp(), ErrNoCompatibleDevice);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, std::string("Could not find any compatible Direct3D\ndevices.") + kExit);
    EXPECT_EQ(app->hWnd, (HWND)NULL);
    EXPECT_EQ(app->pDirect3D, nullptr);
    EXPECT_TRUE(app->calls.empty());
}

TEST_F(ApplicationTest, InitOnceFailureClosesTheWindowAndReleasesDirect3D)
{
    // InitOnce runs after the window is open but before a device exists, so this failure has to
    // undo the window and the Direct3D object only.
    app->FailStep("InitOnce", E_OUTOFMEMORY);
    EXPECT_EQ(CreateApp(), E_OUTOFMEMORY);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, std::string("Not enough memory.") + kExit);
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONERROR));
    EXPECT_FALSE(IsWindow(app->hWnd)) << "the box's WM_CLOSE tore the window down";
    EXPECT_EQ(app->pDirect3D, nullptr);
    // No device existed, so no release step ran; Shutdown did.
    EXPECT_EQ(app->LifeCycleCalls(), (std::vector<std::string>{"InitOnce", "Shutdown"}));
    MSG msg;
    // Looks for WM_QUIT without removing it: closing the window during start-up also leaves the
    // quit message in the queue.
    EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// A hardware device whose creation or resource step fails: the warning with that code's text,
// then the reference device.
TEST_F(ApplicationTest, HardwareFailureFallsBackToTheReferenceDevice)
{
    struct Case {
        const char* name;
        HRESULT createDevice; // HAL CreateDevice result
        // Null when CreateDevice itself fails. Each case uses one of the two kinds of failure and
        // leaves the other at success.
        const char* failStep; // or a resource step that fails on the first call
        HRESULT stepResult;
        const char* text;
        // The expected log covers both devices. If CreateDevice fails there is nothing to release
        // and the resource steps run once; if a resource step fails, both release steps run before
        // the reference device starts over.
        std::vector<std::string> calls;
    } cases[] = {
        {"CreateDevice",
         D3DERR_NOTAVAILABLE,
         nullptr,
         S_OK,
         "Generic application error. Enable\ndebug output for detailed information.",
         {"InitOnce", "CreateDeviceResources", "PrepareDeviceState"}},
        {"CreateDeviceResources",
         S_OK,
         "CreateDeviceResources",
         D3DERR_OUTOFVIDEOMEMORY,
         "Not enough video memory.",
         {"InitOnce", "CreateDeviceResources", "ReleaseVolatileResources", "ReleaseDeviceResources",
          "CreateDeviceResources", "PrepareDeviceState"}},
        {"PrepareDeviceState",
         S_OK,
         "PrepareDeviceState",
         E_OUTOFMEMORY,
         "Not enough memory.",
         {"InitOnce", "CreateDeviceResources", "PrepareDeviceState", "ReleaseVolatileResources",
          "ReleaseDeviceResources", "CreateDeviceResources", "PrepareDeviceState"}},
    };
    for (const Case& c : cases) {
        // SetUp and TearDown are called by hand around each case, because the framework runs them
        // only once for the whole test. Without this the boxes and the call log would add up from
        // case to case.
        SetUp();
        AdapterDescription a = DefaultAdapter();
        a.hal.createDeviceResult = c.createDevice;
        d3d9::testing::SetAdapters({a});
        // The last argument limits the failure to one call, so the same step succeeds when it is
        // repeated on the reference device.
        if (c.failStep)
            app->FailStep(c.failStep, c.stepResult, 1);
        ASSERT_EQ(CreateApp(), S_OK) << c.name;
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        EXPECT_EQ(Boxes()[0].text, std::string(c.text) + kSwitch) << c.name;
        EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONWARNING)) << c.name;
        EXPECT_EQ(app->LifeCycleCalls(), c.calls) << c.name;
        EXPECT_EQ(app->deviceCaps.DeviceType, D3DDEVTYPE_REF) << c.name;
        // Entry 0 is the hardware device and entry 1 the reference device, so the fallback must
        // also move the stored choice and not just the live device.
        EXPECT_EQ(app->adapterTable[0].dwChosenDevice, 1u) << c.name;
        EXPECT_STREQ(app->strDeviceDescription, "REF (simulated pure hw vp)") << c.name;
        EXPECT_TRUE(IsWindow(app->hWnd)) << c.name;
        TearDown();
    }
}

TEST_F(ApplicationTest, ReferenceDeviceFailureEndsStartUp)
{
    AdapterDescription a = DefaultAdapter();
    a.hal.createDeviceResult = D3DERR_NOTAVAILABLE;
    // The two devices fail with different codes, which shows that the value returned belongs to
    // the second attempt. The first failure still produces its warning, the second the fatal box.
    a.ref.createDeviceResult = D3DERR_OUTOFVIDEOMEMORY;
    d3d9::testing::SetAdapters({a});
    EXPECT_EQ(CreateApp(), D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONWARNING));
    EXPECT_EQ(Boxes()[1].text, std::string("Not enough video memory.") + kExit);
    EXPECT_EQ(Boxes()[1].type, UINT(MB_ICONERROR));
    EXPECT_FALSE(IsWindow(app->hWnd));
    EXPECT_EQ(app->pDirect3D, nullptr);
}

TEST_F(ApplicationTest, WithoutAReferenceDeviceTheFirstFailureIsReturned)
{
    AdapterDescription a = DefaultAdapter();
    a.ref.present = false;
    d3d9::testing::SetAdapters({a});
    // No limit is given, so the step would fail on a second attempt as well. The count of 1 at the
    // end shows that no second attempt was made.
    app->FailStep("CreateDeviceResources", E_FAIL);
    EXPECT_EQ(CreateApp(), E_FAIL);
    // The warning comes first even though there is no device to switch to, followed by the fatal
    // box for the same error.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONWARNING));
    EXPECT_EQ(Boxes()[1].text,
              std::string("Generic application error. Enable\ndebug output for detailed information.") + kExit);
    EXPECT_EQ(app->Count("CreateDeviceResources"), 1);
}

// An adapter dropped ahead of a kept one: the table index is not the adapter's ordinal, and the
// device is still created on the adapter the entry describes.
TEST_F(ApplicationTest, DeviceIsCreatedOnTheAdapterOfTheEntry)
{
    AdapterDescription dropped = DefaultAdapter();
    // With both devices absent this adapter gets no entry, so the kept one moves to table index 0
    // while its Direct3D ordinal stays 1.
    dropped.description = "No devices";
    dropped.hal.present = false;
    dropped.ref.present = false;
    AdapterDescription kept = DefaultAdapter();
    kept.description = "Kept";
    d3d9::testing::SetAdapters({dropped, kept});
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->dwAdapterCount, 1u);
    EXPECT_EQ(app->dwChosenAdapter, 0u);
    // Using the table index as the ordinal would give 0 here and address the adapter without
    // devices.
    EXPECT_EQ(app->deviceCaps.AdapterOrdinal, 1u);
    EXPECT_EQ(app->deviceCaps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_STREQ(app->strDeviceDescription, "HAL (pure hw vp): Kept");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(app->RenderFrame(), S_OK);
}

// ---- Shut-down --------------------------------------------------------------------------------

TEST_F(ApplicationTest, DestroyRendererWithoutADeviceStillReleasesDirect3DAndShutsDown)
{
    // Sets the members directly instead of calling CreateApp, so there is a Direct3D object but no
    // device. The release steps must then be skipped, as the call log confirms.
    app->pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    app->bActive = app->bReady = TRUE;
    // S_FALSE differs from S_OK without being an error, so it shows that DestroyRenderer passes on
    // the result of Shutdown.
    app->FailStep("Shutdown", S_FALSE);
    EXPECT_EQ(app->DestroyRenderer(), S_FALSE);
    EXPECT_EQ(app->pDirect3D, nullptr);
    EXPECT_FALSE(app->bActive);
    EXPECT_FALSE(app->bReady);
    EXPECT_EQ(app->LifeCycleCalls(), (std::vector<std::string>{"Shutdown"}));
}

// ---- Pause ------------------------------------------------------------------------------------

TEST_F(ApplicationTest, PauseNests)
{
    FrameTimer(TimerRestart);
    app->bReady = TRUE;
    app->Pause(TRUE);
    EXPECT_FALSE(app->bReady);
    // Read after the first pause has frozen the clock, so later readings can be compared for exact
    // equality.
    float frozen = FrameTimer(TimerSceneTime);
    // The nesting count goes from 1 to 2 and back to 1. The application becomes ready again only
    // when the count returns to 0.
    app->Pause(TRUE);
    app->Pause(FALSE);
    EXPECT_FALSE(app->bReady);
    Sleep(100);
    EXPECT_EQ(FrameTimer(TimerSceneTime), frozen) << "still frozen after one of two unpauses";
    app->Pause(FALSE);
    EXPECT_TRUE(app->bReady);
    EXPECT_EQ(g_nPauseCount, 0);
    float resumed = FrameTimer(TimerSceneTime);
    // The test slept for 100 ms while paused. If that span counted, the difference would be about
    // 0.1 s, twice the limit allowed here.
    EXPECT_LT(resumed - frozen, 0.05f) << "the paused span is not application time";
    Sleep(10);
    EXPECT_GT(FrameTimer(TimerSceneTime), resumed) << "running again";
}

TEST_F(ApplicationTest, UnmatchedUnpauseLeavesTheApplicationNotReady)
{
    app->bReady = TRUE;
    app->Pause(FALSE);
    // Readiness follows from the count being exactly 0, not from its sign. An extra unpause gives
    // -1 and clears the flag, and the next pause returns to 0 and sets it, the reverse of the
    // usual effect.
    EXPECT_EQ(g_nPauseCount, -1);
    EXPECT_FALSE(app->bReady);
    app->Pause(TRUE);
    EXPECT_EQ(g_nPauseCount, 0);
    EXPECT_TRUE(app->bReady);
}

TEST_F(ApplicationTest, PauseWithTimeStoppedLeavesTheClockAlone)
{
    FrameTimer(TimerRestart);
    // The clock is frozen by hand and time marked as stopped, so the matching pause and unpause
    // must not start it again.
    FrameTimer(TimerFreeze);
    float frozen = FrameTimer(TimerSceneTime);
    app->bTimeRunning = FALSE;
    app->Pause(TRUE);
    app->Pause(FALSE);
    Sleep(10);
    EXPECT_EQ(FrameTimer(TimerSceneTime), frozen) << "no resume with time stopped";

    // The reverse case: the clock runs while bTimeRunning is still FALSE, so a pause must not
    // freeze it.
    FrameTimer(TimerResume);
    app->Pause(TRUE);
    Sleep(10);
    EXPECT_GT(FrameTimer(TimerSceneTime), frozen) << "no freeze with time stopped";
    // Brings the global pause count back to 0.
    app->Pause(FALSE);
}

// ---- Error messages ---------------------------------------------------------------------------

TEST_F(ApplicationTest, ErrorTexts)
{
    struct Case {
        HRESULT hr;
        // The text without its closing sentence, which the loop adds according to the action. The
        // last three entries have no text of their own and share the generic one; S_FALSE among
        // them shows that a success code is handled the same way.
        const char* text;
    } cases[] = {
        {ErrDirect3DInit, "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirect3D "
                          "is correctly installed on your\nsystem.  Also make sure that this program\nwas compiled "
                          "with header files that match\nthe installed Direct3D DLLs."},
        {ErrNoCompatibleDevice, "Could not find any compatible Direct3D\ndevices."},
        {ErrDesktopModeUnusable, "This sample cannot run in a desktop\nwindow with the current display "
                                 "settings.\nPlease change your desktop settings to a\n16- or 32-bit display mode "
                                 "and re-run this\nsample."},
        {ErrNoHardwareDevice, "No hardware-accelerated Direct3D devices\nwere found."},
        {ErrHardwareLacksFeatures,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
        {ErrHardwareCannotWindow, "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while "
                                  "the app is running to see a\nlist of available devices and modes."},
        {ErrHardwareCannotWindowOnDesktop,
         "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
         "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
        {ErrHardwareLacksFeaturesOnDesktop,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
         "current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available devices "
         "and modes."},
        {ErrLeakedReferences,
         "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
        {ErrMediaMissing, "Could not load required media."},
        {ErrResetFailed, "Could not reset the Direct3D device."},
        {E_OUTOFMEMORY, "Not enough memory."},
        {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
        {S_FALSE, "Generic application error. Enable\ndebug output for detailed information."},
        {E_FAIL, "Generic application error. Enable\ndebug output for detailed information."},
        {(HRESULT)0x82000002u, "Generic application error. Enable\ndebug output for detailed information."},
    };
    app->strCaption = "Errors";
    for (const Case& c : cases) {
        for (ErrorAction action : {ActionExit, ActionSwitchToReference}) {
            // Cleared before each call, so that box 0 belongs to this code and action.
            win32::testing::ClearMessageBoxes();
            // The code comes back unchanged, which lets a caller show the box and return the error
            // in one statement.
            EXPECT_EQ(app->ShowErrorMessage(c.hr, action), c.hr);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].text, std::string(c.text) + (action == ActionExit ? kExit : kSwitch))
                << std::hex << c.hr;
            EXPECT_EQ(Boxes()[0].caption, "Errors");
            // No window has been created in this test, so the box has no owner.
            EXPECT_EQ(Boxes()[0].owner, (HWND)NULL);
            EXPECT_EQ(Boxes()[0].type, UINT(action == ActionExit ? MB_ICONERROR : MB_ICONWARNING));
        }
    }
    // The longest text with its sentence fits the 512-character buffer whole.
    EXPECT_LT(std::strlen(cases[7].text) + std::strlen(kSwitch), 512u);
}

TEST_F(ApplicationTest, ExitActionClosesTheWindowAndTheWarningDoesNot)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // A warning leaves the application as it was: the window stays open and it is ready again once
    // the box is gone.
    app->ShowErrorMessage(ErrMediaMissing, ActionSwitchToReference);
    EXPECT_TRUE(IsWindow(app->hWnd));
    EXPECT_TRUE(app->bReady);
    // The same error with the exit action closes the window, and that takes the device with it.
    app->ShowErrorMessage(ErrMediaMissing, ActionExit);
    EXPECT_FALSE(IsWindow(app->hWnd));
    EXPECT_EQ(app->pDevice, nullptr);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    // The quit message carries 0 even after an error, the same exit code as a normal close.
    EXPECT_EQ(msg.wParam, 0u);
}

} // namespace
