// The shell's window messages and menu commands, sent or injected as the display reports them.
#include "shell_test_app.h"
#include "win32_fixture.h"

namespace {

using d3d9::testing::AdapterDescription;

// Sends messages straight to the shell's window procedure, or injects them as user input and
// dispatches them, then looks at the application's state and recorded calls. SentToDefault tells a
// message the shell passed on from one it kept for itself.
class MessagesTest : public ShellTest {
protected:
    // Sends the message with the default handling recorded; true when it reached DefWindowProcA.
    bool SentToDefault(UINT msg, WPARAM w, LPARAM l = 0, LRESULT* result = nullptr)
    {
        // Earlier records go first and recording covers just this one send, so an equal message
        // from before cannot be taken for this one.
        win32::testing::ClearRecordedMessages();
        win32::testing::RecordMessages(true);
        LRESULT r = Send(msg, w, l);
        win32::testing::RecordMessages(false);
        if (result)
            *result = r;
        // The default handling may send further messages that are recorded too, so window, message
        // and wParam must all match.
        for (const auto& m : win32::testing::DefaultHandledMessages())
            if (m.hwnd == app->hWnd && m.message == msg && m.wParam == w)
                return true;
        return false;
    }
};

TEST_F(MessagesTest, SizeFollowsTheWindowsVisibility)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // The expected values alternate, so every step after the first has to change the flag.
    // SIZE_MAXHIDE and SIZE_MAXSHOW report another window being maximised over this one and
    // restored again.
    struct Case {
        WPARAM w;
        BOOL active;
    } cases[] = {{SIZE_MINIMIZED, FALSE}, {SIZE_RESTORED, TRUE}, {SIZE_MAXHIDE, FALSE},
                 {SIZE_MAXIMIZED, TRUE},  {SIZE_MAXHIDE, FALSE}, {SIZE_MAXSHOW, TRUE}};
    for (const Case& c : cases) {
        Send(WM_SIZE, c.w, MAKELPARAM(400, 300));
        EXPECT_EQ(app->bActive, c.active) << c.w;
    }
}

TEST_F(MessagesTest, MinimisedWindowIsNotRenderedUntilRestored)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // No frame has this number, so a WM_APP that never arrives fails the check for 3 at the end.
    int drawnWhileMinimised = -1;
    app->afterDraw = [this](int frame) {
        if (frame == 3) {
            // The minimise comes before the posted WM_APP, so the window is already inactive when
            // that message is handled.
            win32::testing::InjectMinimize(app->hWnd);
            PostMessageA(app->hWnd, WM_APP, 0, 0);
        }
        if (frame == 6)
            PostMessageA(app->hWnd, WM_CLOSE, 0, 0);
    };
    app->onMessage = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_APP) {
            EXPECT_FALSE(app->bActive);
            // The loop waits for messages now: these arrive one by one and nothing is drawn in
            // between.
            drawnWhileMinimised = app->frames;
            // A second message needs another turn of the loop. Had a frame been drawn between the
            // two, the counter compared there would have moved.
            PostMessageA(app->hWnd, WM_APP + 1, 0, 0);
        } else if (msg == WM_APP + 1) {
            EXPECT_EQ(app->frames, drawnWhileMinimised);
            win32::testing::InjectRestore(app->hWnd);
        }
        // False leaves the message to the shell's own handling; this callback only watches.
        return false;
    };
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(drawnWhileMinimised, 3);
    EXPECT_EQ(app->frames, 6) << "restoring resumed the frames";
}

TEST_F(MessagesTest, CloseReleasesEverythingAndQuits)
{
    ASSERT_EQ(CreateApp(), S_OK);
    app->ClearCalls();
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_FALSE(IsWindow(app->hWnd));
    EXPECT_EQ(app->pDevice, nullptr);
    EXPECT_EQ(app->pDirect3D, nullptr);
    EXPECT_FALSE(app->bActive);
    EXPECT_FALSE(app->bReady);
    // Resources go in the reverse order of their dependence: those tied to a reset first, then
    // those tied to the device, and the program's own last.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"ReleaseVolatileResources", "ReleaseDeviceResources", "Shutdown"}));
    EXPECT_TRUE(QuitPosted());
}

TEST_F(MessagesTest, EscapeQuitsAndOtherKeysDoNot)
{
    ASSERT_EQ(CreateApp(), S_OK);
    Send(WM_KEYDOWN, 'W', 0);
    Send(WM_KEYDOWN, VK_F2, 0);
    EXPECT_FALSE(QuitPosted());
    EXPECT_TRUE(SentToDefault(WM_KEYDOWN, VK_ESCAPE)) << "Escape still gets the default handling";
    EXPECT_TRUE(QuitPosted());
    // Escape only posts the quit message. The window is still there, unlike after WM_CLOSE.
    EXPECT_TRUE(IsWindow(app->hWnd));
}

TEST_F(MessagesTest, MinimumTrackingSize)
{
    ASSERT_EQ(CreateApp(), S_OK);
    MINMAXINFO mmi{};
    // Filled in so that the structure looks as it does in a real request; only the minimum is
    // checked.
    mmi.ptMaxTrackSize = {5000, 5000};
    Send(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    EXPECT_EQ(mmi.ptMinTrackSize.x, 100);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 100);
    Send(WM_GETMINMAXINFO, 0, 0); // no structure: nothing to write
}

TEST_F(MessagesTest, PowerBroadcastAgreesToSuspend)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // TRUE grants the request to suspend.
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), TRUE);
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND), TRUE);
}

TEST_F(MessagesTest, MenuLoopPauses)
{
    ASSERT_EQ(CreateApp(), S_OK);
    Send(WM_ENTERMENULOOP, FALSE);
    EXPECT_FALSE(app->bReady);
    // Pauses are counted, so the menu's enter and exit have to balance for the application to
    // become ready again.
    EXPECT_EQ(g_nPauseCount, 1);
    float frozen = FrameTimer(TimerSceneTime);
    Sleep(10);
    // The frozen clock returns the same float each time, so exact equality is right here.
    EXPECT_EQ(FrameTimer(TimerSceneTime), frozen);
    Send(WM_EXITMENULOOP, FALSE);
    EXPECT_TRUE(app->bReady);
    EXPECT_EQ(g_nPauseCount, 0);
}

TEST_F(MessagesTest, PaintShowsTheLastFrameAgainOnlyWhileNotReadyAndWindowed)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    uint64_t presents = d3d9::testing::GetDrawCounters(app->pDevice).presents;
    // A ready application draws in its loop, so WM_PAINT adds no present of its own.
    Send(WM_PAINT);
    EXPECT_EQ(d3d9::testing::GetDrawCounters(app->pDevice).presents, presents);
    // A paused application draws no frames, so an uncovered window would stay blank. WM_PAINT then
    // presents the last frame once more, which is the single extra count below.
    app->Pause(TRUE);
    Send(WM_PAINT);
    EXPECT_EQ(d3d9::testing::GetDrawCounters(app->pDevice).presents, presents + 1);
    app->Pause(FALSE);

    // In full screen the device owns the display: no present from WM_PAINT, paused or not.
    ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    // Read again because the switch and the new frame may have moved the counter; the paints below
    // are compared with this value.
    presents = d3d9::testing::GetDrawCounters(app->pDevice).presents;
    app->Pause(TRUE);
    Send(WM_PAINT);
    app->Pause(FALSE);
    Send(WM_PAINT);
    EXPECT_EQ(d3d9::testing::GetDrawCounters(app->pDevice).presents, presents);
}

TEST_F(MessagesTest, FullScreenRefusesExactlyTheListedSystemCommands)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->ToggleWindowedMode(), S_OK);
    // Neither 0 nor 1, so the 1 expected below must have come from the shell.
    LRESULT r = -1;
    // The answer 1 without default handling is how a command is refused, which keeps a full-screen
    // window from being moved, sized or blanked.
    for (WPARAM sc : {SC_MOVE, SC_SIZE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER}) {
        EXPECT_FALSE(SentToDefault(WM_SYSCOMMAND, sc, 0, &r)) << std::hex << sc;
        EXPECT_EQ(r, 1) << std::hex << sc;
    }
    // Codes that only share the upper bits of a listed one: the caption drag (SC_MOVE | HTCAPTION),
    // sizing from an edge, the caption's double click. They go to the default handling.
    for (WPARAM sc : {WPARAM(0xF012), WPARAM(SC_SIZE | 1), WPARAM(SC_SIZE | 8), WPARAM(SC_MAXIMIZE | 2)})
        EXPECT_TRUE(SentToDefault(WM_SYSCOMMAND, sc)) << std::hex << sc;
    // SC_MAXIMIZE | 2 is 0xF032. The shell compares the whole code and lets it through, while
    // Windows ignores the low four bits and acts on 0xF030.
    EXPECT_TRUE(IsZoomed(app->hWnd)) << "the default handling maximised on the double click";
}

TEST_F(MessagesTest, MouseMoveMovesTheDeviceCursor)
{
    ASSERT_EQ(CreateApp(), S_OK);
    win32::testing::InjectMouseMove(app->hWnd, 37, 51);
    // The injected move waits in the queue; the window procedure sees it only when it is
    // dispatched.
    DispatchAll();
    d3d9::testing::CursorState cursor = d3d9::testing::GetCursorState(app->pDevice);
    EXPECT_EQ(cursor.x, 37);
    EXPECT_EQ(cursor.y, 51);
}

TEST_F(MessagesTest, ContextMenuWithoutItsResourceShowsNothing)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // -20 is kept as 0xFFEC in the low word, as for a point on a monitor left of the primary one.
    Send(WM_CONTEXTMENU, (WPARAM)app->hWnd, MAKELPARAM(-20, 30));
    EXPECT_TRUE(IsWindow(app->hWnd));
    EXPECT_TRUE(app->bReady);
}

TEST_F(MessagesTest, WindowedCursorIsTheClassCursor)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // Clears the cursor first, so the arrow found below was set by the message and not left from
    // earlier.
    SetCursor(NULL);
    Send(WM_SETCURSOR, (WPARAM)app->hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(NULL, IDC_ARROW));
}

// ---- Commands ---------------------------------------------------------------------------------

TEST_F(MessagesTest, ToggleTimeTwiceLeavesTheStoppedSpanOut)
{
    ASSERT_EQ(CreateApp(), S_OK);
    float before = FrameTimer(TimerSceneTime);
    Send(WM_COMMAND, CmdToggleTime);
    EXPECT_FALSE(app->bTimeRunning);
    // A counted stop would add at least 0.1 seconds, twice the limit checked below.
    Sleep(100);
    Send(WM_COMMAND, CmdToggleTime);
    EXPECT_TRUE(app->bTimeRunning);
    EXPECT_LT(FrameTimer(TimerSceneTime) - before, 0.05f);
}

TEST_F(MessagesTest, OnlyTheLowWordOfTheCommandCounts)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // The high word makes wParam 65536 more than the plain command, so comparing the whole value
    // would miss it.
    Send(WM_COMMAND, MAKEWPARAM(CmdToggleTime, 1)); // from an accelerator
    EXPECT_FALSE(app->bTimeRunning);
}

TEST_F(MessagesTest, ExitCommandClosesTheWindow)
{
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(Send(WM_COMMAND, CmdExit), 0);
    EXPECT_FALSE(IsWindow(app->hWnd));
    EXPECT_EQ(app->Count("Shutdown"), 1);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(MessagesTest, DeviceCommandsNeedAnActiveReadyDevice)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // Each case takes away one condition and gives it back afterwards, so the two are tested
    // apart.
    struct Case {
        const char* name;
        std::function<void()> setUp, tearDown;
    } cases[] = {
        {"paused", [this] { app->Pause(TRUE); }, [this] { app->Pause(FALSE); }},
        {"inactive", [this] { app->bActive = FALSE; }, [this] { app->bActive = TRUE; }},
    };
    for (const Case& c : cases) {
        c.setUp();
        app->ClearCalls();
        EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0) << c.name;
        EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0) << c.name;
        EXPECT_TRUE(app->bWindowed) << c.name;
        EXPECT_TRUE(app->calls.empty()) << c.name;
        c.tearDown();
    }
    // A refused command must not leave a pause behind, or the application would never be ready
    // again.
    EXPECT_EQ(g_nPauseCount, 0);
}

TEST_F(MessagesTest, DeviceCommandsBeforeAnyDeviceDoNothing)
{
    // During the start-up warning box no device exists yet.
    AdapterDescription a = DefaultAdapter();
    // Creating the hardware device fails, so the shell warns before it turns to the reference
    // device. The handler below runs at that point, with a window but no device.
    a.hal.createDeviceResult = D3DERR_NOTAVAILABLE;
    d3d9::testing::SetAdapters({a});
    bool sent = false;
    win32::testing::SetMessageBoxHandler([&](const win32::testing::MessageBoxRecord&) {
        // The box may also be shown without a window, and the commands are to be sent once only.
        if (app->hWnd && !sent) {
            sent = true;
            app->bActive = TRUE;
            // Both flags are forced on, so the missing device is the only thing left that can stop
            // the commands.
            app->bReady = TRUE;
            EXPECT_EQ(Send(WM_COMMAND, CmdToggleFullscreen), 0);
            EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
            app->bReady = FALSE;
        }
        return IDOK;
    });
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(app->bWindowed);
    EXPECT_EQ(g_nPauseCount, 0);
    // The handler refers to a local variable of this test and must not outlive it.
    win32::testing::SetMessageBoxHandler(nullptr);
}

TEST_F(MessagesTest, ChangeDeviceWithoutADialogTemplateChangesNothing)
{
    ASSERT_EQ(CreateApp(), S_OK);
    IDirect3DDevice9* device = app->pDevice;
    app->ClearCalls();
    EXPECT_EQ(Send(WM_COMMAND, CmdChangeDevice), 0);
    // The same pointer shows that the device was neither released nor created again.
    EXPECT_EQ(app->pDevice, device);
    EXPECT_TRUE(app->calls.empty());
    // The command pauses the application before it tries to open the dialog, so the pause has to
    // end on the failing path as well.
    EXPECT_TRUE(app->bReady) << "the pause ended";
    EXPECT_EQ(g_nPauseCount, 0);
    EXPECT_TRUE(Boxes().empty());
}

// ---- Moves and resizes ------------------------------------------------------------------------

TEST_F(MessagesTest, ResizeDragResetsTheDeviceToTheNewClientSize)
{
    ASSERT_EQ(CreateApp(), S_OK);
    app->ClearCalls();
    win32::testing::InjectResize(app->hWnd, 520, 410);
    DispatchAll();
    // A resize resets the device without creating a new one, so the resources tied to the device
    // are not released.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"ReleaseVolatileResources", "PrepareDeviceState"}));
    EXPECT_EQ(app->rcClient.right - app->rcClient.left, 520);
    EXPECT_EQ(app->rcClient.bottom - app->rcClient.top, 410);
    // The new size passes from the client rectangle to the presentation parameters and, after the
    // reset, to the back buffer's description. All three have to agree.
    EXPECT_EQ(app->presentParams.BackBufferWidth, 520u);
    EXPECT_EQ(app->presentParams.BackBufferHeight, 410u);
    EXPECT_EQ(app->backBufferDesc.Width, 520u);
    EXPECT_EQ(app->backBufferDesc.Height, 410u);
    RECT rc;
    GetWindowRect(app->hWnd, &rc);
    EXPECT_TRUE(EqualRect(&rc, &app->rcWindow));
    EXPECT_TRUE(app->bReady);
}

TEST_F(MessagesTest, MoveOrSameSizeDragResetsNothing)
{
    ASSERT_EQ(CreateApp(), S_OK);
    app->ClearCalls();
    RECT before = app->rcWindow;
    win32::testing::InjectMove(app->hWnd, 200, 150);
    DispatchAll();
    EXPECT_TRUE(app->calls.empty());
    // The window rectangle follows a move even though nothing is reset.
    EXPECT_NE(app->rcWindow.left, before.left);
    RECT rc;
    GetWindowRect(app->hWnd, &rc);
    EXPECT_TRUE(EqualRect(&rc, &app->rcWindow));

    // One size drag out and back to the old size: the client area changes twice during the drag
    // and ends as it began.
    const RECT client = app->rcClient;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // Sent by hand, so that both size changes fall within one drag.
    Send(WM_ENTERSIZEMOVE);
    SetWindowPos(app->hWnd, NULL, 0, 0, w + 60, h + 40, SWP_NOMOVE | SWP_NOZORDER);
    RECT during;
    GetClientRect(app->hWnd, &during);
    // Without a real change in between, the checks below would pass without testing anything.
    ASSERT_NE(during.right, client.right) << "the drag went out";
    SetWindowPos(app->hWnd, NULL, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
    Send(WM_EXITSIZEMOVE);
    // The size is compared when the drag ends, not at each WM_SIZE, so going out and back costs no
    // reset.
    EXPECT_TRUE(app->calls.empty());
    EXPECT_TRUE(EqualRect(&client, &app->rcClient));
    EXPECT_EQ(app->presentParams.BackBufferWidth, UINT(client.right - client.left));
    EXPECT_TRUE(app->bReady);
}

TEST_F(MessagesTest, DragTakesNoApplicationTime)
{
    ASSERT_EQ(CreateApp(), S_OK);
    Send(WM_ENTERSIZEMOVE);
    float frozen = FrameTimer(TimerSceneTime);
    Sleep(100);
    // The drag freezes the clock on entry; the 100 ms spent holding the border do not reach the
    // scene.
    EXPECT_EQ(FrameTimer(TimerSceneTime), frozen);
    Send(WM_EXITSIZEMOVE);
    EXPECT_LT(FrameTimer(TimerSceneTime) - frozen, 0.05f);
    Sleep(5);
    // Shows that the clock runs on after the drag and is not merely resumed at the same value.
    EXPECT_GT(FrameTimer(TimerSceneTime), frozen);
}

TEST_F(MessagesTest, DragEndingWhileInactiveOnlyResumesTheClock)
{
    ASSERT_EQ(CreateApp(), S_OK);
    app->ClearCalls();
    Send(WM_ENTERSIZEMOVE);
    SetWindowPos(app->hWnd, NULL, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    // Has to follow SetWindowPos: the resize sends WM_SIZE with SIZE_RESTORED, which would make
    // the application active again.
    app->bActive = FALSE;
    RECT client = app->rcClient;
    Send(WM_EXITSIZEMOVE);
    EXPECT_TRUE(EqualRect(&client, &app->rcClient)) << "the rectangles are not read";
    EXPECT_TRUE(app->calls.empty());
    float t = FrameTimer(TimerSceneTime);
    // The clock is resumed even when the rest is skipped; otherwise it would stay frozen after the
    // window came back.
    Sleep(5);
    EXPECT_GT(FrameTimer(TimerSceneTime), t) << "the clock runs again";
}

TEST_F(MessagesTest, DragBeforeAnyDeviceUpdatesTheRectanglesOnly)
{
    // The start-up warning box is open while no device exists; the user resizes the window.
    AdapterDescription a = DefaultAdapter();
    a.hal.createDeviceResult = D3DERR_NOTAVAILABLE;
    d3d9::testing::SetAdapters({a});
    win32::testing::SetMessageBoxHandler([this](const win32::testing::MessageBoxRecord&) {
        // The handler runs while CreateApp is still in progress, so the new size arrives between
        // the failed device and the next one.
        SetWindowPos(app->hWnd, NULL, 0, 0, 640, 520, SWP_NOMOVE | SWP_NOZORDER);
        Send(WM_EXITSIZEMOVE);
        return IDOK;
    });
    ASSERT_EQ(CreateApp(), S_OK);
    win32::testing::SetMessageBoxHandler(nullptr);
    RECT rc;
    GetClientRect(app->hWnd, &rc);
    EXPECT_TRUE(EqualRect(&rc, &app->rcClient));
    // The reference device was then created for the new client area.
    EXPECT_EQ(app->presentParams.BackBufferWidth, UINT(rc.right));
    EXPECT_EQ(app->presentParams.BackBufferHeight, UINT(rc.bottom));
    // With no device there is nothing to reset, so the end of the drag must not start the release
    // steps.
    EXPECT_EQ(app->Count("ReleaseVolatileResources"), 0);
}

TEST_F(MessagesTest, FailedResizeResetEndsTheProgram)
{
    ASSERT_EQ(CreateApp(), S_OK);
    d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
    // Changing the size does not reset the device by itself. The prepared failure is used up by
    // the WM_EXITSIZEMOVE that follows.
    SetWindowPos(app->hWnd, NULL, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Send(WM_EXITSIZEMOVE), 0);
    // Here the user is told before the window closes, while a reset that fails inside a frame
    // closes it without a box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
    EXPECT_EQ(Boxes()[0].type, UINT(MB_ICONERROR));
    EXPECT_FALSE(IsWindow(app->hWnd));
    EXPECT_TRUE(QuitPosted());
}

} // namespace
