// Windows and their messages: the creation sequence the shell relies on, re-entrant sends,
// DefWindowProcA's conversions, the quit message, capture, and user resizing and minimising.
#include <windows.h>

#include <gtest/gtest.h>

#include "win32_fixture.h"

namespace {

using win32::testing::RecordMessages;

// The application window of the framework: class "D3D Window", style 0x90CE0000 and an
// 800 x 600 client area allowing for a menu bar.
class ShellWindow : public Win32Test {
protected:
    // Any hook must be installed before this runs, because CreateWindowExA sends the creation
    // messages before it returns. The result is null when the window procedure refuses creation,
    // so callers check it first.
    HWND CreateShellWindow()
    {
        const HINSTANCE hInstance = GetModuleHandleA(NULL);
        WNDCLASSA wndClass = {0,
                              ScriptedProc::Proc,
                              0,
                              0,
                              hInstance,
                              LoadIconA(hInstance, MAKEINTRESOURCE(101)),
                              LoadCursorA(NULL, IDC_ARROW),
                              NULL,
                              NULL,
                              "D3D Window"};
        EXPECT_NE(RegisterClassA(&wndClass), 0);
        // The style includes WS_VISIBLE, so creating the window also shows and activates it; no
        // ShowWindow call follows.
        const DWORD style = 0x90CE0000;
        RECT rc;
        SetRect(&rc, 0, 0, 800, 600);
        // Turns the client rectangle into the outer one around it. Left and top come out negative,
        // so the size to ask for is right - left and bottom - top, not right and bottom alone.
        // TRUE adds room for a menu bar whether or not a menu is attached later.
        AdjustWindowRect(&rc, style, TRUE);
        outerWidth = rc.right - rc.left;
        outerHeight = rc.bottom - rc.top;
        // Recording starts after registration and just before creation, so the first recorded
        // message is also the first one of the new window.
        RecordMessages(true);
        return CreateWindowExA(0, "D3D Window", "D3D Application", style, CW_USEDEFAULT, CW_USEDEFAULT, outerWidth,
                               outerHeight, NULL, LoadMenuA(hInstance, MAKEINTRESOURCE(141)), hInstance, NULL);
    }
    // The requested outer size, kept so that a test can compare it with what GetWindowRect
    // reports. Both stay 0 until CreateShellWindow has run.
    int outerWidth = 0, outerHeight = 0;
};

TEST_F(ShellWindow, CreationSequenceAndSizeDuringCreation)
{
    // The hook fills in the minimum size and leaves the handled flag alone. The 100 x 100 limit
    // lies far below the requested size, so it does not change the window being created.
    ScriptedProc::Hook() = [](HWND, UINT m, WPARAM, LPARAM l, bool&) -> LRESULT {
        if (m == WM_GETMINMAXINFO)
            ((MINMAXINFO*)l)->ptMinTrackSize = {100, 100};
        return 0;
    };
    const HWND hWnd = CreateShellWindow();
    ASSERT_NE(hWnd, nullptr);
    // The order matters to a window procedure: WM_GETMINMAXINFO arrives before WM_NCCREATE, so it
    // cannot rely on state set up there, and the window is already active and focused when its
    // first WM_SIZE comes.
    const std::vector<std::string> expected = {
        "WM_GETMINMAXINFO",     "WM_NCCREATE",    "WM_NCCALCSIZE", "WM_CREATE",   "WM_SHOWWINDOW",
        "WM_WINDOWPOSCHANGING", "WM_ACTIVATEAPP", "WM_NCACTIVATE", "WM_ACTIVATE", "WM_SETFOCUS",
        "WM_WINDOWPOSCHANGED",  "WM_SIZE",        "WM_MOVE"};
    EXPECT_EQ(RecordedNames(hWnd), expected);

    // The menu was allowed for but could not be loaded: the client area is taller by a menu bar.
    const auto sizes = Recorded(WM_SIZE, hWnd);
    // An assertion and not an expectation, because the lines below index the first element and an
    // empty list would be read out of bounds.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 800);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 600 + GetSystemMetrics(SM_CYMENU));
    // The outer height adds the frame twice, at top and bottom, but the caption and the menu bar
    // once. The width below adds only the two side frames.
    EXPECT_EQ(outerHeight - 600,
              2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(outerWidth - 800, 2 * GetSystemMetrics(SM_CXFRAME));

    // The top bit of the style is set, so the signed LONG is negative; the cast to DWORD lets it
    // compare equal to the unsigned constant.
    EXPECT_EQ((DWORD)GetWindowLongA(hWnd, GWL_STYLE), 0x90CE0000u);
    RECT window, client;
    ASSERT_TRUE(GetWindowRect(hWnd, &window));
    ASSERT_TRUE(GetClientRect(hWnd, &client));
    EXPECT_EQ(window.right - window.left, outerWidth);
    EXPECT_EQ(window.bottom - window.top, outerHeight);
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.right, 800);
    // 620 is the 600 asked for plus the menu bar's unused 20, so this line also fixes SM_CYMENU at
    // 20.
    EXPECT_EQ(client.bottom, 620);
    // A pop-up window at CW_USEDEFAULT is placed at the origin.
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(GetMenu(hWnd), nullptr);
    EXPECT_EQ(GetForegroundWindow(), hWnd);
    EXPECT_EQ(GetFocus(), hWnd);
    EXPECT_TRUE(IsWindowVisible(hWnd));

    // The activation messages say the window became active and the application too.
    EXPECT_EQ(Recorded(WM_ACTIVATE, hWnd)[0].wParam, (WPARAM)WA_ACTIVE);
    EXPECT_EQ(Recorded(WM_ACTIVATEAPP, hWnd)[0].wParam, (WPARAM)TRUE);
    // The first WM_MOVE gives the client origin on the screen.
    const auto moves = Recorded(WM_MOVE, hWnd);
    // WM_MOVE carries the corner of the client area, not of the window. Mapping client point (0,
    // 0) to the screen yields the same point, which differs from window.left and window.top by the
    // frame and caption.
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), origin.x);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), origin.y);
}

TEST_F(ShellWindow, FirstMessageRetrievedIsPaintWhichDefaultProcessingValidates)
{
    const HWND hWnd = CreateShellWindow();
    ASSERT_NE(hWnd, nullptr);
    MSG msg{};
    // The creation messages were sent straight to the procedure and not queued, so the pending
    // paint is the first thing a message loop finds.
    ASSERT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_PAINT);
    EXPECT_EQ(msg.hwnd, hWnd);
    // WM_PAINT is produced for as long as part of the window is invalid, not stored like a posted
    // message. Dispatching it lets default processing validate the window; without that, the next
    // peek would find it again.
    DispatchMessageA(&msg);
    EXPECT_FALSE(PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) << "WM_PAINT stays only while the window is invalid";
}

TEST_F(ShellWindow, CreateStructReachesCreateAndNcCreateCanRefuse)
{
    ScriptedProc::Hook() = [](HWND, UINT m, WPARAM, LPARAM l, bool& handled) -> LRESULT {
        if (m == WM_CREATE) {
            const CREATESTRUCTA* cs = (const CREATESTRUCTA*)l;
            EXPECT_STREQ(cs->lpszClass, "D3D Window");
            EXPECT_EQ((DWORD)cs->style, 0x90CE0000u);
        }
        if (m == WM_NCCREATE) {
            // Marking the message as handled makes the hook's own FALSE the answer to WM_NCCREATE,
            // and FALSE there makes CreateWindowExA give up and return null.
            handled = true;
            return FALSE;
        }
        return 0;
    };
    EXPECT_EQ(CreateShellWindow(), nullptr);
    // The failed call gives no handle to filter by, so the messages of every window are read.
    // WM_NCDESTROY still comes last, so cleanup placed there runs for a refused window too.
    EXPECT_EQ(RecordedNames().back(), "WM_NCDESTROY");
}

class Windows : public Win32Test {};

TEST_F(Windows, CloseSentFromAHandlerDestroysBeforeTheSendReturns)
{
    const HWND h = MakeWindow();
    ASSERT_NE(h, nullptr);
    bool destroyedInside = false;
    // The hook captures destroyedInside by reference, so the nested result can be checked once the
    // outer send has returned.
    ScriptedProc::Hook() = [&](HWND hwnd, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m == WM_KEYDOWN) {
            // SendMessageA to a window of the same thread calls its procedure directly. WM_CLOSE
            // is left to default processing, which destroys the window, so hwnd is already dead on
            // the next line while WM_KEYDOWN is still being handled.
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            destroyedInside = !IsWindow(hwnd);
            handled = true;
        }
        return 0;
    };
    RecordMessages(true);
    SendMessageA(h, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(destroyedInside);
    const std::vector<std::string> names = RecordedNames(h);
    // Takes the last three names, which needs at least three recorded messages. Only the ends of
    // the list are pinned, leaving what happens between the key press and the loss of focus open.
    const std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(names.front(), "WM_KEYDOWN");
    EXPECT_EQ(tail, (std::vector<std::string>{"WM_KILLFOCUS", "WM_DESTROY", "WM_NCDESTROY"}));
    EXPECT_NE(std::find(names.begin(), names.end(), "WM_CLOSE"), names.end());
    // A stale handle fails quietly: the send yields 0, and the post and the second DestroyWindow
    // yield FALSE.
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0) << "a destroyed window receives nothing";
    EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(h));
}

TEST_F(Windows, DestroyingAParentDestroysChildrenInOrder)
{
    const HWND parent = MakeWindow();
    // For a WS_CHILD window the menu argument is the child's identifier, which is why GetDlgItem
    // finds it below by the number 7.
    const HWND child =
        CreateWindowExA(0, "TestWindow", "child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent, (HMENU)7, NULL, NULL);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetDlgItem(parent, 7), child);
    RecordMessages(true);
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::string> order;
    for (const auto& m : win32::testing::RecordedMessages())
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY)
            order.push_back((m.hwnd == parent ? "parent " : "child ") + win32::testing::MessageName(m.message));
    // WM_DESTROY reaches the parent before the child, but WM_NCDESTROY reaches the child first. A
    // parent can therefore still use its children in WM_DESTROY and no longer in WM_NCDESTROY.
    EXPECT_EQ(order, (std::vector<std::string>{"parent WM_DESTROY", "child WM_DESTROY", "child WM_NCDESTROY",
                                               "parent WM_NCDESTROY"}));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(Windows, DestroyingAChildTakesItsChildrenAlong)
{
    const HWND top = MakeWindow();
    const HWND child = CreateWindowExA(0, "TestWindow", "", WS_CHILD, 0, 0, 50, 50, top, (HMENU)1, NULL, NULL);
    const HWND grandchild = CreateWindowExA(0, "TestWindow", "", WS_CHILD, 0, 0, 5, 5, child, (HMENU)2, NULL, NULL);
    ASSERT_NE(grandchild, nullptr);
    // Destroys the middle of a three-level chain: the grandchild goes with it, while the top
    // window survives and no longer lists a child.
    ASSERT_TRUE(DestroyWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_TRUE(IsWindow(top));
    EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
}

TEST_F(Windows, DefWindowProcConversions)
{
    const HWND h = MakeWindow(320, 200);
    // DefWindowProcA is called directly below, so the record holds only the messages it sends on
    // to the window, not the ones passed in.
    RecordMessages(true);
    // Right-button up becomes a context menu at screen coordinates.
    DefWindowProcA(h, WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
    const auto menus = Recorded(WM_CONTEXTMENU, h);
    ASSERT_EQ(menus.size(), 1u);
    // WM_RBUTTONUP carries client coordinates and WM_CONTEXTMENU screen coordinates, so (30, 40)
    // must be converted before comparing. The converted point is used again for the hit test
    // below.
    POINT p{30, 40};
    ClientToScreen(h, &p);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), p.x);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), p.y);
    EXPECT_EQ((HWND)menus[0].wParam, h);

    // Hit testing in screen coordinates.
    RECT wr;
    GetWindowRect(h, &wr);
    EXPECT_EQ(DefWindowProcA(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCLIENT);
    // The probes sit where one answer applies: 12 pixels down is past the top frame but still in
    // the caption, and 2 pixels in but 60 down is on the left frame away from the corner.
    EXPECT_EQ(DefWindowProcA(h, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 40, wr.top + 12)), HTCAPTION);
    EXPECT_EQ(DefWindowProcA(h, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 2, wr.top + 60)), HTLEFT);
    // Right and bottom of a window rectangle are exclusive, so subtracting 1 gives the last pixel
    // inside.
    EXPECT_EQ(DefWindowProcA(h, WM_NCHITTEST, 0, MAKELPARAM(wr.right - 1, wr.bottom - 1)), HTBOTTOMRIGHT);
    EXPECT_EQ(DefWindowProcA(h, WM_NCHITTEST, 0, MAKELPARAM(wr.right + 5, wr.top)), HTNOWHERE);

    // The class cursor shows over the client area; the shell stores its cursor as a 32-bit value.
    const HCURSOR sizeAll = LoadCursorA(NULL, IDC_SIZEALL);
    // The handle is cut to 32 bits on the way in and widened on the way out, so this works only
    // while cursor handles fit in 32 bits; the next line checks the round trip.
    SetClassLongA(h, GCL_HCURSOR, (LONG)(LONG_PTR)sizeAll);
    EXPECT_EQ((HCURSOR)(ULONG_PTR)GetClassLongA(h, GCL_HCURSOR), sizeAll);
    // Clearing the cursor first means that the one found afterwards was set by DefWindowProcA.
    SetCursor(NULL);
    EXPECT_EQ(DefWindowProcA(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(GetCursor(), sizeAll);
    // The low word of lParam is the hit-test code. HTCLIENT selected the class cursor above;
    // HTLEFT selects the sizing arrow of the border instead.
    DefWindowProcA(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(HTLEFT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(NULL, IDC_SIZEWE));

    // WM_GETMINMAXINFO is left to the window; WM_PAINT validates.
    MINMAXINFO mmi{};
    EXPECT_EQ(DefWindowProcA(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi), 0);
    // Makes the window invalid first; otherwise the empty update region below would say nothing
    // about WM_PAINT.
    InvalidateRect(h, NULL, FALSE);
    DefWindowProcA(h, WM_PAINT, 0, 0);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));

    // The close command becomes WM_CLOSE, which destroys the window.
    win32::testing::ClearRecordedMessages();
    // Comes last in the test because it destroys the window that the earlier checks use.
    DefWindowProcA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    const auto names = RecordedNames(h);
    EXPECT_EQ(names.front(), "WM_CLOSE");
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, PostQuitMessageEndsGetMessageAfterPostedMessages)
{
    const HWND h = MakeWindow();
    // Drains what creation left waiting, so that the posted messages are the first ones the peek
    // can find.
    DispatchAll();
    PostMessageA(h, WM_USER + 1, 11, 0);
    PostMessageA(h, WM_USER + 2, 22, 0);
    // The quit request does not queue behind the posts as a message of its own: it is reported
    // once no posted message is left, with the exit code 7 in wParam.
    PostQuitMessage(7);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 1) << "PM_NOREMOVE leaves the message";
    EXPECT_EQ(GetMessageA(&msg, NULL, 0, 0), TRUE);
    EXPECT_EQ(msg.message, (UINT)WM_USER + 1);
    EXPECT_EQ(GetMessageA(&msg, NULL, 0, 0), TRUE);
    EXPECT_EQ(msg.wParam, 22u);
    // GetMessageA returns FALSE only for WM_QUIT, which is what ends an ordinary message loop. The
    // message structure is still filled in, so the exit code can be read from it.
    EXPECT_EQ(GetMessageA(&msg, NULL, 0, 0), FALSE);
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) << "the quit message is retrieved once";
    // A filtered range leaves other messages waiting.
    PostMessageA(h, WM_USER + 5, 0, 0);
    PostMessageA(h, WM_KEYDOWN, 'A', 0);
    // WM_USER + 5 was posted first but lies outside the keyboard range, so the filter passes over
    // it and the key press comes out ahead of it. The unfiltered peek then finds it.
    EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    EXPECT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 5);
}

TEST_F(Windows, CapturedMouseReportsCoordinatesOutsideTheClientArea)
{
    const HWND h = MakeWindow(320, 200);
    DispatchAll();
    // SetCapture returns the previous capture window, null here since nothing held it.
    EXPECT_EQ(SetCapture(h), nullptr);
    EXPECT_EQ(GetCapture(), h);
    RecordMessages(true);
    win32::testing::InjectMouseMove(h, -20, -5);
    DispatchAll();
    win32::testing::InjectMouseMove(h, 900, 700);
    DispatchAll();
    const auto moves = Recorded(WM_MOUSEMOVE, h);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -20);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), -5);
    // The low word holds -20 as 16 bits: 65536 - 20 = 65516. GET_X_LPARAM extends the sign and
    // gives -20 back, while LOWORD does not, so captured moves should be read with the former.
    EXPECT_EQ(LOWORD(moves[0].lParam), 65516) << "read unsigned, a negative coordinate is large";
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), 900);
    POINT cursor;
    GetCursorPos(&cursor);
    // GetCursorPos answers in screen coordinates, so the point is mapped back before it is
    // compared with the injected client position.
    ScreenToClient(h, &cursor);
    EXPECT_EQ(cursor.x, 900);
    EXPECT_EQ(cursor.y, 700);
    // Captured mouse messages skip hit testing.
    EXPECT_TRUE(Recorded(WM_SETCURSOR, h).empty());
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Recorded(WM_CAPTURECHANGED, h).size(), 1u);
}

TEST_F(Windows, MouseButtonsCarryKeyFlagsAndSetTheCursorFirst)
{
    const HWND h = MakeWindow(320, 200);
    DispatchAll();
    RecordMessages(true);
    // The position works out as (310, 100), just inside the 320 x 200 client area, so the hit test
    // gives HTCLIENT.
    win32::testing::InjectMouseButton(h, win32::testing::ButtonRight, true, 400 - 90, 300 - 200);
    win32::testing::InjectMouseMove(h, 5, 6);
    win32::testing::InjectMouseMove(h, 7, 8);
    win32::testing::InjectMouseButton(h, win32::testing::ButtonRight, false, 7, 8);
    DispatchAll();
    const std::vector<std::string> names = RecordedNames(h);
    // Four injections give four pairs of WM_NCHITTEST and WM_SETCURSOR, all ahead of the first
    // input message. The two moves merge into one WM_MOUSEMOVE but keep a pair each.
    // WM_CONTEXTMENU is added by default processing of the button release.
    const std::vector<std::string> expected = {"WM_NCHITTEST",   "WM_SETCURSOR", "WM_NCHITTEST", "WM_SETCURSOR",
                                               "WM_NCHITTEST",   "WM_SETCURSOR", "WM_NCHITTEST", "WM_SETCURSOR",
                                               "WM_RBUTTONDOWN", "WM_MOUSEMOVE", "WM_RBUTTONUP", "WM_CONTEXTMENU"};
    EXPECT_EQ(names, expected) << "mouse moves in a row are coalesced";
    const auto down = Recorded(WM_RBUTTONDOWN, h)[0];
    // The flags give the button state after the event: set on the press and on the move while it
    // is held, clear on the release.
    EXPECT_EQ(down.wParam & MK_RBUTTON, (WPARAM)MK_RBUTTON);
    EXPECT_EQ(LOWORD(down.lParam), 310);
    EXPECT_EQ(HIWORD(down.lParam), 100);
    EXPECT_EQ(Recorded(WM_MOUSEMOVE, h)[0].wParam & MK_RBUTTON, (WPARAM)MK_RBUTTON);
    EXPECT_EQ(Recorded(WM_RBUTTONUP, h)[0].wParam & MK_RBUTTON, 0u);
    // The first WM_SETCURSOR names the message that caused it in its high word, here the button
    // press.
    EXPECT_EQ(Recorded(WM_SETCURSOR, h)[0].lParam, MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN));
}

TEST_F(Windows, UserResizeIsAModalSizeLoopBoundedByTheTrackingSize)
{
    const HWND h = MakeWindow(320, 200);
    ScriptedProc::Hook() = [](HWND, UINT m, WPARAM, LPARAM l, bool&) -> LRESULT {
        if (m == WM_GETMINMAXINFO)
            ((MINMAXINFO*)l)->ptMinTrackSize = {100, 100};
        return 0;
    };
    DispatchAll();
    RecordMessages(true);
    // The size given is that of the client area, as the checks on GetClientRect below show.
    win32::testing::InjectResize(h, 640, 480);
    DispatchAll();
    // The size change is bracketed by WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE, and the window is
    // asked for its limits before the new size is applied. The paint follows only after the loop
    // has ended.
    EXPECT_EQ(RecordedNames(h),
              (std::vector<std::string>{"WM_ENTERSIZEMOVE", "WM_GETMINMAXINFO", "WM_WINDOWPOSCHANGING",
                                        "WM_WINDOWPOSCHANGED", "WM_SIZE", "WM_EXITSIZEMOVE", "WM_PAINT"}));
    RECT c;
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 640);
    EXPECT_EQ(c.bottom, 480);
    // Below the tracking size the window stops at 100 x 100 outside.
    win32::testing::InjectResize(h, 10, 10);
    DispatchAll();
    RECT w;
    GetWindowRect(h, &w);
    EXPECT_EQ(w.right - w.left, 100);
    EXPECT_EQ(w.bottom - w.top, 100);
    // A move changes the place and not the size.
    win32::testing::ClearRecordedMessages();
    // The move places the client origin, not the window corner, at (300, 250), hence the
    // comparison through ClientToScreen.
    win32::testing::InjectMove(h, 300, 250);
    DispatchAll();
    POINT o{0, 0};
    ClientToScreen(h, &o);
    EXPECT_EQ(o.x, 300);
    EXPECT_EQ(o.y, 250);
    EXPECT_TRUE(Recorded(WM_SIZE, h).empty());
    EXPECT_EQ(Recorded(WM_MOVE, h).size(), 1u);
    EXPECT_EQ(Recorded(WM_EXITSIZEMOVE, h).size(), 1u);
    // The same size again changes nothing.
    win32::testing::ClearRecordedMessages();
    GetClientRect(h, &c);
    // Not even the enter and exit messages of the size loop appear when the client size is already
    // the requested one.
    win32::testing::InjectResize(h, c.right, c.bottom);
    DispatchAll();
    EXPECT_TRUE(RecordedNames(h).empty());
}

TEST_F(Windows, MinimiseAndRestore)
{
    const HWND h = MakeWindow(320, 200);
    DispatchAll();
    RecordMessages(true);
    win32::testing::InjectMinimize(h);
    DispatchAll();
    EXPECT_TRUE(IsIconic(h));
    auto sizes = Recorded(WM_SIZE, h);
    ASSERT_EQ(sizes.size(), 1u);
    // Minimising also sends a WM_SIZE, so a handler that resizes things has to look at wParam
    // before using the dimensions.
    EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_MINIMIZED);
    EXPECT_EQ(GetForegroundWindow(), nullptr) << "a minimised window loses activation";
    win32::testing::ClearRecordedMessages();
    win32::testing::InjectRestore(h);
    DispatchAll();
    EXPECT_FALSE(IsIconic(h));
    sizes = Recorded(WM_SIZE, h);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 320);
    EXPECT_EQ(GetForegroundWindow(), h);
    EXPECT_EQ(Recorded(WM_PAINT, h).size(), 1u) << "a restored window is painted again";
}

TEST_F(Windows, CloseButtonArrivesAsSystemCommand)
{
    const HWND h = MakeWindow();
    DispatchAll();
    RecordMessages(true);
    // The button does not send WM_CLOSE itself. It gives WM_SYSCOMMAND with SC_CLOSE, which
    // default processing turns into WM_CLOSE and then destruction, so a window can stop the close
    // at either step.
    win32::testing::InjectClose(h);
    DispatchAll();
    const auto commands = Recorded(WM_SYSCOMMAND, h);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, (WPARAM)SC_CLOSE);
    EXPECT_FALSE(IsWindow(h)) << "default processing closes and destroys";
}

TEST_F(Windows, FocusLossAndGainActivate)
{
    const HWND h = MakeWindow();
    DispatchAll();
    RecordMessages(true);
    win32::testing::InjectFocus(h, false);
    DispatchAll();
    // The two sequences are not mirror images: WM_ACTIVATEAPP comes after the window's own
    // deactivation on loss but before its activation on gain. The focus message is last in both.
    EXPECT_EQ(RecordedNames(h),
              (std::vector<std::string>{"WM_NCACTIVATE", "WM_ACTIVATE", "WM_ACTIVATEAPP", "WM_KILLFOCUS"}));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    win32::testing::ClearRecordedMessages();
    win32::testing::InjectFocus(h, true);
    DispatchAll();
    EXPECT_EQ(RecordedNames(h),
              (std::vector<std::string>{"WM_ACTIVATEAPP", "WM_NCACTIVATE", "WM_ACTIVATE", "WM_SETFOCUS"}));
    EXPECT_EQ(GetForegroundWindow(), h);
}

// A disabled window (the owner of an open modal dialog) hears nothing of the user: no keys, mouse
// or wheel, no resize or move drag and no close button, and the display's window is put back
// where the drag left it. Disabling it ends its mouse capture first (WM_CANCELMODE). Enabled
// again, it takes input as before.
TEST_F(Windows, ADisabledWindowReceivesNoUserInput)
{
    const HWND h = MakeWindow(320, 200);
    DispatchAll();
    // The capture is taken first so that disabling the window has one to end.
    SetCapture(h);
    RecordMessages(true);
    // EnableWindow returns whether the window was disabled before the call, not whether it
    // succeeded: FALSE here, and TRUE when it is enabled again further down.
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(RecordedNames(h),
              (std::vector<std::string>{"WM_CANCELMODE", "WM_CAPTURECHANGED", "WM_KILLFOCUS", "WM_ENABLE"}));

    RECT before;
    GetWindowRect(h, &before);
    // One set of input serves both the disabled and the enabled run, so the silence of the first
    // cannot come from input that never works. The close must stay last, since it destroys an
    // enabled window.
    auto injectAll = [h] {
        win32::testing::InjectKey(h, 'W', true);
        win32::testing::InjectKey(h, 'W', false);
        win32::testing::InjectMouseMove(h, 10, 10);
        win32::testing::InjectMouseButton(h, win32::testing::ButtonLeft, true, 10, 10);
        win32::testing::InjectMouseButton(h, win32::testing::ButtonLeft, false, 10, 10);
        win32::testing::InjectMouseWheel(h, 1);
        win32::testing::InjectResize(h, 640, 480);
        win32::testing::InjectMove(h, 300, 250);
        win32::testing::InjectClose(h);
    };
    win32::testing::ClearRecordedMessages();
    injectAll();
    DispatchAll();
    EXPECT_TRUE(RecordedNames(h).empty()) << ::testing::PrintToString(RecordedNames(h));
    ASSERT_TRUE(IsWindow(h));
    RECT after;
    GetWindowRect(h, &after);
    EXPECT_TRUE(EqualRect(&before, &after));

    // A capture taken while disabled hears nothing either.
    SetCapture(h);
    win32::testing::ClearRecordedMessages();
    win32::testing::InjectMouseMove(h, 20, 20);
    DispatchAll();
    EXPECT_TRUE(Recorded(WM_MOUSEMOVE, h).empty());
    // Gives the capture up before the enabled run, so that its mouse input goes through ordinary
    // hit testing.
    ReleaseCapture();

    EXPECT_TRUE(EnableWindow(h, TRUE));
    win32::testing::ClearRecordedMessages();
    injectAll();
    DispatchAll();
    // The window is gone by now, but its recorded messages can still be looked up by the old
    // handle.
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_SIZE, WM_MOVE,
                   WM_SYSCOMMAND})
        EXPECT_FALSE(Recorded(m, h).empty()) << win32::testing::MessageName(m);
}

TEST_F(Windows, WindowLongsRoundTrip)
{
    const HWND h = MakeWindow();
    SetWindowLongA(h, GWL_USERDATA, 0x12345678);
    EXPECT_EQ(GetWindowLongA(h, GWL_USERDATA), 0x12345678);
    // This value needs more than 32 bits, so it survives only through the pointer-sized call.
    SetWindowLongPtrA(h, GWLP_USERDATA, (LONG_PTR)0x123456789ABCLL);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), (LONG_PTR)0x123456789ABCLL);

    // Subclassing through the 32-bit procedure token.
    static LONG previous = 0;
    static int seen = 0;
    struct Sub {
        static LRESULT CALLBACK Proc(HWND hwnd, UINT m, WPARAM w, LPARAM l)
        {
            if (m == WM_USER + 9)
                ++seen;
            // The old procedure is held as a 32-bit value, so it is passed to CallWindowProcA to
            // be resolved and is not called as a pointer.
            return CallWindowProcA((WNDPROC)(LONG_PTR)previous, hwnd, m, w, l);
        }
    };
    // Must be read before the new procedure is installed; read afterwards, it would name
    // Sub::Proc, which would then forward to itself.
    previous = GetWindowLongA(h, GWL_WNDPROC);
    ASSERT_NE(previous, 0);
    SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)Sub::Proc);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), (LONG_PTR)Sub::Proc);
    SendMessageA(h, WM_USER + 9, 0, 0);
    EXPECT_EQ(seen, 1);
    SetWindowLongA(h, GWL_WNDPROC, previous);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), (LONG_PTR)ScriptedProc::Proc);

    // The style can be changed; the client area follows the new frame.
    SetWindowLongA(h, GWL_STYLE, (LONG)(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    RECT w, c;
    GetWindowRect(h, &w);
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, w.right - w.left);
    EXPECT_EQ(c.bottom, w.bottom - w.top);
    EXPECT_NE(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE, 0);
    // Out-of-range extra bytes fail cleanly.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongA(h, 64), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
    EXPECT_EQ(GetWindowLongA((HWND)0x7654, GWL_STYLE), 0);
}

TEST_F(Windows, ClassNamesKeepTheirCaseAndCompareWithoutIt)
{
    RegisterScriptedClass("Mixed Case Class");
    const HWND h =
        CreateWindowExA(0, "MIXED case class", "x", WS_POPUP, 0, 0, 10, 10, NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(h);
    char name[32] = {0};
    // The count leaves out the terminating null: 5 + 1 + 4 + 1 + 5 = 16. The text returned has the
    // case used at registration, not the case used to create the window.
    EXPECT_EQ(GetClassNameA(h, name, sizeof(name)), 16);
    EXPECT_STREQ(name, "Mixed Case Class");
    WNDCLASSA wc;
    EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(NULL), "mixed case class", &wc));
}

TEST_F(Windows, SetWindowPosMovesSizesAndShows)
{
    RegisterScriptedClass("TestWindow");
    // WS_OVERLAPPEDWINDOW does not include WS_VISIBLE, so the window starts hidden and
    // SetWindowPos has something to show.
    const HWND h =
        CreateWindowExA(0, "TestWindow", "hidden", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, NULL, NULL, NULL, NULL);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(IsWindowVisible(h));
    RecordMessages(true);
    // The last two numbers are a width and a height, not a corner: 50 + 400 = 450 on the right and
    // 60 + 300 = 360 at the bottom.
    ASSERT_TRUE(SetWindowPos(h, HWND_NOTOPMOST, 50, 60, 400, 300, SWP_SHOWWINDOW));
    EXPECT_TRUE(IsWindowVisible(h));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 450);
    EXPECT_EQ(r.bottom, 360);
    EXPECT_FALSE(Recorded(WM_SHOWWINDOW, h).empty());
    EXPECT_FALSE(Recorded(WM_SIZE, h).empty());
    // The same rectangle again sends no WM_SIZE.
    win32::testing::ClearRecordedMessages();
    SetWindowPos(h, HWND_NOTOPMOST, 50, 60, 400, 300, SWP_SHOWWINDOW);
    EXPECT_TRUE(Recorded(WM_SIZE, h).empty());
    EXPECT_TRUE(Recorded(WM_MOVE, h).empty());
}

TEST_F(Windows, AdjustWindowRectTable)
{
    const int f = GetSystemMetrics(SM_CXFRAME), d = GetSystemMetrics(SM_CXDLGFRAME), b = GetSystemMetrics(SM_CXBORDER);
    const int cap = GetSystemMetrics(SM_CYCAPTION), menu = GetSystemMetrics(SM_CYMENU);
    // Each row gives the outer rectangle expected around an 800 x 600 client area at the origin. A
    // caption without a sizing border takes the dialog frame, WS_BORDER alone the thin one, and
    // WS_SYSMENU alone adds nothing.
    struct {
        DWORD style;
        BOOL menu;
        RECT expected;
    } cases[] = {
        {0x90CE0000, TRUE, {-f, -(f + cap + menu), 800 + f, 600 + f}},
        {0x90CE0000, FALSE, {-f, -(f + cap), 800 + f, 600 + f}},
        {WS_POPUP | WS_VISIBLE | WS_SYSMENU, FALSE, {0, 0, 800, 600}},
        {WS_POPUP | WS_CAPTION, FALSE, {-d, -(d + cap), 800 + d, 600 + d}},
        {WS_POPUP | WS_BORDER, FALSE, {-b, -b, 800 + b, 600 + b}},
    };
    for (const auto& c : cases) {
        // AdjustWindowRect changes the rectangle in place, so each row starts from a fresh one.
        RECT r{0, 0, 800, 600};
        AdjustWindowRect(&r, c.style, c.menu);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << std::hex << c.style << " menu " << c.menu << ": " << std::dec
                                                << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

} // namespace
