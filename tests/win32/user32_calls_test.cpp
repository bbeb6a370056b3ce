// user32 calls that the programs do not make, each against its documented behaviour: classes,
// rectangles, window state and placement, the queue status, input state, menus, dialog items and
// formatting.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>

#include "win32_fixture.h"

namespace {

// EqualRect wants addresses; taking const references lets a test compare against a temporary such
// as RECT{0, 0, 0, 0}, and the comparison with FALSE turns the BOOL into a bool.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// Gives a class description that callers complete before registering it. The braces zero every
// field not set here, so there are no extra bytes, icons or background unless a test adds them.
// Only the pointer to the name is stored, so the string must live until the registration call; the
// callers pass literals.
WNDCLASSEXA ClassEx(const char* name)
{
    WNDCLASSEXA wc{};
    // RegisterClassExA checks this size and refuses the structure if it is wrong.
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.lpszClassName = name;
    return wc;
}

using User32Calls = Win32Test;

// ---- Classes ----------------------------------------------------------------------------------

TEST_F(User32Calls, RegisterClassExAndUnregisterClassReportDocumentedErrors)
{
    const HINSTANCE hInst = GetModuleHandleA(NULL);
    WNDCLASSEXA wc = ClassEx("Sample Class");
    wc.cbClsExtra = 16;
    wc.hIconSm = LoadIconA(NULL, IDI_APPLICATION);
    const ATOM atom = RegisterClassExA(&wc);
    ASSERT_NE(atom, 0);
    WNDCLASSA info{};
    EXPECT_TRUE(GetClassInfoA(hInst, "Sample Class", &info));
    EXPECT_EQ(info.lpfnWndProc, &PlainProc);
    // The last error is cleared first because a successful call need not touch it; a stale code
    // could otherwise pass for the one expected here.
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);

    // This window also serves the unregistering check below: the class cannot go away while it
    // exists, so it is destroyed only after that failure has been seen.
    const HWND h =
        CreateWindowExA(0, "Sample Class", "sample", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, hInst, NULL);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetClassLongPtrA(h, GCLP_HICONSM), (ULONG_PTR)wc.hIconSm);
    EXPECT_EQ(GetClassLongPtrA(h, GCW_ATOM), (ULONG_PTR)atom);

    // Unregistering fails while a window of the class exists, and for a class that is not there.
    struct Case {
        const char* name;
        BOOL result;
        DWORD error;
    };
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA("Sample Class", hInst));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_HAS_WINDOWS);
    ASSERT_TRUE(DestroyWindow(h));
    // The rows run in order and depend on each other. The second removes the class under a
    // differently cased name, so the third, with the exact name, finds nothing left. The expected
    // error 0 of the successful row is the value set just before the call.
    const Case cases[] = {
        {"No Such Class", FALSE, ERROR_CLASS_DOES_NOT_EXIST},
        {"SAMPLE CLASS", TRUE, 0}, // class names compare without case
        {"Sample Class", FALSE, ERROR_CLASS_DOES_NOT_EXIST},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(UnregisterClassA(c.name, hInst), c.result) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "Sample Class", "gone", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, hInst, NULL),
              nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    // Registered again once it is gone.
    EXPECT_NE(RegisterClassExA(&wc), 0);
}

TEST_F(User32Calls, ClassLongPtrsReadAndReplaceTheClassValues)
{
    WNDCLASSEXA wc = ClassEx("Longs");
    // Room for two pointer-sized slots, at offsets 0 and sizeof(LONG_PTR). The table writes the
    // second one, and the check at the end reads at the first offset past both.
    wc.cbClsExtra = 2 * sizeof(LONG_PTR);
    ASSERT_NE(RegisterClassExA(&wc), 0);
    const HWND h = CreateWindowExA(0, "Longs", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, wc.hInstance, NULL);
    ASSERT_NE(h, nullptr);
    // Non-negative indexes are byte offsets into the extra bytes, while the GCLP_ constants are
    // negative and name built-in fields. The background and extra-bytes values need more than 32
    // bits, so a call that cut them to a LONG would fail when they are read back. Replacing the
    // class's window procedure affects windows created later; the existing one keeps its own.
    struct Case {
        const char* what;
        int index;
        LONG_PTR value;
    } cases[] = {
        {"cursor", GCLP_HCURSOR, (LONG_PTR)LoadCursorA(NULL, IDC_CROSS)},
        {"icon", GCLP_HICON, (LONG_PTR)LoadIconA(NULL, IDI_WARNING)},
        {"background", GCLP_HBRBACKGROUND, (LONG_PTR)0x123456789LL},
        {"window procedure", GCLP_WNDPROC, (LONG_PTR)&DefWindowProcA},
        {"extra bytes", (int)sizeof(LONG_PTR), (LONG_PTR)0x1122334455667788LL},
    };
    for (const Case& c : cases) {
        // Read before the replacement, so the value returned by the setter is compared with what
        // the class really held, without assuming any default.
        const ULONG_PTR before = GetClassLongPtrA(h, c.index);
        EXPECT_EQ(SetClassLongPtrA(h, c.index, c.value), before) << c.what << ": the previous value";
        EXPECT_EQ(GetClassLongPtrA(h, c.index), (ULONG_PTR)c.value) << c.what;
    }
    // Beyond the class's extra bytes.
    SetLastError(0);
    EXPECT_EQ(GetClassLongPtrA(h, 2 * (int)sizeof(LONG_PTR)), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
}

// ---- Rectangles -------------------------------------------------------------------------------

TEST(User32Rects, RectangleFunctionsFollowTheirDefinitions)
{
    // Starts with four nonzero sides, so a SetRectEmpty that did nothing would be noticed.
    RECT r{1, 2, 3, 4};
    EXPECT_TRUE(SetRectEmpty(&r));
    EXPECT_TRUE(Same(r, RECT{0, 0, 0, 0}));
    const RECT src{-5, 6, 70, 80};
    EXPECT_TRUE(CopyRect(&r, &src));
    EXPECT_TRUE(EqualRect(&r, &src));
    EXPECT_FALSE(CopyRect(nullptr, &src));

    struct Move {
        int dx, dy;
        // Offsetting adds the amounts to both sides of each axis; inflating subtracts them from
        // left and top and adds them to right and bottom. With {3, -4} the inflated left is 10 - 3
        // = 7, top 20 + 4 = 24, right 30 + 3 = 33 and bottom 40 - 4 = 36: the width grows by 6 and
        // the height shrinks by 8.
        RECT offset, inflated; // of {10, 20, 30, 40}
    } moves[] = {
        {3, -4, {13, 16, 33, 36}, {7, 24, 33, 36}},
        {-10, 5, {0, 25, 20, 45}, {20, 15, 20, 45}}, // a negative amount shrinks
        {0, 0, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const Move& m : moves) {
        // Two copies, so that the inflation starts from the original rectangle and not from the
        // one already moved.
        RECT a{10, 20, 30, 40}, b = a;
        EXPECT_TRUE(OffsetRect(&a, m.dx, m.dy));
        EXPECT_TRUE(EqualRect(&a, &m.offset)) << m.dx << ", " << m.dy;
        EXPECT_TRUE(InflateRect(&b, m.dx, m.dy));
        EXPECT_TRUE(EqualRect(&b, &m.inflated)) << m.dx << ", " << m.dy;
    }

    // Empty: no area, right <= left or bottom <= top.
    struct Empty {
        // One bad axis is enough: {0, 9, 4, 3} is 4 wide but its bottom lies above its top, so it
        // is empty. Negative coordinates alone do not matter: {-4, -4, -3, -3} has an area of 1.
        RECT r;
        BOOL empty;
    } empties[] = {{{0, 0, 0, 0}, TRUE}, {{0, 0, 1, 1}, FALSE}, {{5, 0, 5, 9}, TRUE},
                   {{0, 9, 4, 3}, TRUE}, {{3, 0, 1, 5}, TRUE},  {{-4, -4, -3, -3}, FALSE}};
    for (const Empty& e : empties)
        EXPECT_EQ(IsRectEmpty(&e.r), e.empty) << e.r.left << " " << e.r.top;

    // The left and top sides are inside, the right and bottom sides outside.
    const RECT box{10, 20, 30, 40};
    // After two corners that are still inside come four points that each lie just outside one
    // side: right, bottom, left and top, in that order.
    struct Point {
        POINT p;
        BOOL in;
    } points[] = {{{10, 20}, TRUE},  {{29, 39}, TRUE}, {{30, 25}, FALSE},
                  {{15, 40}, FALSE}, {{9, 25}, FALSE}, {{15, 19}, FALSE}};
    for (const Point& p : points)
        EXPECT_EQ(PtInRect(&box, p.p), p.in) << p.p.x << ", " << p.p.y;

    // Disjoint or touching rectangles do not intersect: the result is set empty.
    struct Pair {
        // The intersection takes the larger left and top and the smaller right and bottom: {0, 0,
        // 10, 10} with {5, 5, 15, 15} gives {5, 5, 10, 10}. The union is the bounding rectangle,
        // so for two disjoint squares it also covers area that belongs to neither, as in {0, 0,
        // 30, 30}.
        RECT a, b;
        BOOL intersect;
        RECT intersection;
        BOOL uniteResult;
        RECT unionRect;
    } pairs[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, TRUE, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 30, 30}},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {2, 2, 4, 4}, TRUE, {0, 0, 10, 10}},
        {{0, 0, 0, 0}, {2, 3, 4, 5}, FALSE, {0, 0, 0, 0}, TRUE, {2, 3, 4, 5}}, // an empty one is ignored
    };
    for (const Pair& p : pairs) {
        // Filled with a value that no row expects, so a function that returns the right result but
        // leaves its output alone still fails.
        RECT i{9, 9, 9, 9}, u{9, 9, 9, 9};
        EXPECT_EQ(IntersectRect(&i, &p.a, &p.b), p.intersect);
        EXPECT_TRUE(EqualRect(&i, &p.intersection)) << i.left << " " << i.top << " " << i.right << " " << i.bottom;
        EXPECT_EQ(UnionRect(&u, &p.a, &p.b), p.uniteResult);
        EXPECT_TRUE(EqualRect(&u, &p.unionRect)) << u.left << " " << u.top << " " << u.right << " " << u.bottom;
    }
    RECT u;
    const RECT none{0, 0, 0, 0};
    // With both sources empty there is nothing to enclose, and the result is FALSE, unlike the
    // pair above where only one was empty.
    EXPECT_FALSE(UnionRect(&u, &none, &none));
}

// ---- Window state and placement ---------------------------------------------------------------

TEST_F(User32Calls, AdjustWindowRectExAddsTheFrameOfTheExtendedStyles)
{
    struct Case {
        const char* what;
        DWORD style, exStyle;
        BOOL menu;
    } cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, 0, FALSE},
        {"overlapped, menu", WS_OVERLAPPEDWINDOW, 0, TRUE},
        {"client edge", WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, FALSE},
        {"modal frame", WS_POPUP, WS_EX_DLGMODALFRAME, FALSE},
        {"popup", WS_POPUP, 0, FALSE},
    };
    for (const Case& c : cases) {
        // Both calls start from the same client rectangle, so any difference between the two
        // results comes from the extended style alone.
        RECT ex{100, 100, 300, 200}, plain = ex;
        ASSERT_TRUE(AdjustWindowRectEx(&ex, c.style, c.menu, c.exStyle)) << c.what;
        AdjustWindowRect(&plain, c.style, c.menu);
        if (c.exStyle == 0) {
            EXPECT_TRUE(EqualRect(&ex, &plain)) << c.what << ": without extended styles as AdjustWindowRect";
        } else {
            // The extended frame lies around the plain one by the same width on every side.
            const LONG d = plain.left - ex.left;
            EXPECT_GT(d, 0) << c.what;
            EXPECT_EQ(plain.top - ex.top, d) << c.what;
            EXPECT_EQ(ex.right - plain.right, d) << c.what;
            EXPECT_EQ(ex.bottom - plain.bottom, d) << c.what;
        }
    }
    RECT r{0, 0, 200, 100};
    ASSERT_TRUE(AdjustWindowRectEx(&r, WS_POPUP, FALSE, WS_EX_DLGMODALFRAME));
    // The client area starts at 0 and a plain popup has no frame of its own, so the distance the
    // left side moved below 0 is the whole width of the dialog frame.
    EXPECT_EQ(-r.left, GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_POPUP, FALSE, 0));
}

TEST_F(User32Calls, WindowStateCalls)
{
    const HWND h = MakeWindow(320, 200);
    ASSERT_NE(h, nullptr);
    DispatchAll();

    // Maximised and restored.
    EXPECT_FALSE(IsZoomed(h));
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_FALSE(IsZoomed(nullptr));

    // UpdateWindow sends WM_PAINT straight to the procedure while the window is invalid, and
    // nothing once it is valid; ValidateRect with NULL validates the whole client area.
    int paints = 0;
    // The hook counts through a reference to the local variable, so it must be removed before the
    // test ends.
    ScriptedProc::Hook() = [&](HWND, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m == WM_PAINT)
            ++paints, handled = true; // painted without BeginPaint: stays invalid
        return 0;
    };
    // Gives the window an update region; without one UpdateWindow would send nothing.
    InvalidateRect(h, NULL, FALSE);
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_EQ(paints, 1) << "sent, not posted";
    // A nonzero result means that the update region is not empty. The last argument FALSE asks for
    // no background erase, so the query itself does not disturb the count.
    RECT update;
    EXPECT_TRUE(GetUpdateRect(h, &update, FALSE)) << "the procedure did not validate";
    EXPECT_TRUE(ValidateRect(h, NULL));
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
    // The call still succeeds with nothing to paint; the unchanged count shows that no second
    // message was sent.
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_EQ(paints, 1);
    // Removed here so that the moves and caption changes below no longer reach a hook that
    // swallows WM_PAINT.
    ScriptedProc::Hook() = nullptr;

    // The caption's length, without the terminator.
    SetWindowTextA(h, "Sample caption");
    EXPECT_EQ(GetWindowTextLengthA(h), 14);
    EXPECT_EQ(GetWindowTextLengthA(nullptr), 0);

    // MoveWindow places the whole window.
    ASSERT_TRUE(MoveWindow(h, 40, 50, 300, 200, TRUE));
    RECT wr;
    GetWindowRect(h, &wr);
    // MoveWindow takes a size while RECT holds edges: 40 + 300 = 340 and 50 + 200 = 250.
    EXPECT_TRUE(Same(wr, RECT{40, 50, 340, 250}));
    EXPECT_FALSE(MoveWindow(nullptr, 0, 0, 1, 1, FALSE));
}

TEST_F(User32Calls, ActivationAndForeground)
{
    const HWND a = MakeWindow();
    const HWND b = MakeWindow();
    DispatchAll();
    EXPECT_EQ(GetActiveWindow(), b) << "the last window shown is active";
    // Window b has to be active at this point for the return value to mean anything, which the
    // line before establishes.
    EXPECT_EQ(SetActiveWindow(a), b) << "returns the window that was active";
    EXPECT_EQ(GetActiveWindow(), a);
    // Bringing b to the foreground also activates it, so the activation given to a just above is
    // undone; both states are checked.
    EXPECT_TRUE(SetForegroundWindow(b));
    EXPECT_EQ(GetForegroundWindow(), b);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_FALSE(SetForegroundWindow(nullptr));
}

TEST_F(User32Calls, MapWindowPointsMovesPointsBetweenClientAreas)
{
    const HWND parent = MakeWindow(320, 200);
    RegisterScriptedClass("Child");
    // For a child window the menu argument carries the control identifier, here 7, which
    // GetDlgCtrlID reads back at the end. The style has no border, so the child's client origin is
    // its position in the parent, (30, 20).
    const HWND child = CreateWindowExA(0, "Child", "", WS_CHILD | WS_VISIBLE, 30, 20, 100, 50, parent, (HMENU)7,
                                       GetModuleHandleA(NULL), NULL);
    ASSERT_NE(child, nullptr);
    // The second point has a negative coordinate, to show that the offset is simply added: 5 + 30
    // = 35 and -3 + 20 = 17.
    POINT pts[2] = {{0, 0}, {5, -3}};
    // The low word is the horizontal offset added, the high word the vertical one.
    const int r = MapWindowPoints(child, parent, pts, 2);
    // The offsets are signed 16-bit values, so each word is cast to short; mapping the other way,
    // from parent to child, would give -30 and -20.
    EXPECT_EQ((short)LOWORD(r), 30);
    EXPECT_EQ((short)HIWORD(r), 20);
    EXPECT_EQ(pts[0].x, 30);
    EXPECT_EQ(pts[0].y, 20);
    EXPECT_EQ(pts[1].x, 35);
    EXPECT_EQ(pts[1].y, 17);
    // To the screen (NULL) it is ClientToScreen.
    POINT p{1, 2}, q{1, 2};
    // The screen position depends on where the parent stands, so the result is compared with
    // ClientToScreen instead of with fixed numbers.
    MapWindowPoints(child, NULL, &p, 1);
    ClientToScreen(child, &q);
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgCtrlID(parent), 0) << "a top-level window has no identifier";
}

// ---- The queue and input ----------------------------------------------------------------------

TEST_F(User32Calls, QueueStatusHighWordIsWhatWaitsLowWordWhatIsNew)
{
    const HWND h = MakeWindow();
    DispatchAll();
    // Confirms an empty queue, and the call also resets what counts as new, so the first row below
    // reports only the message posted next.
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    PostMessageA(h, WM_USER, 0, 0);
    struct Step {
        const char* what;
        UINT flags;
        // MAKELONG takes the low word first, so the new kinds come before the waiting ones. The
        // rows run in order on one unretrieved message: the first query uses up its newness, and
        // the second finds it only waiting. The flags mask both words, so the third gives 0
        // although the message is still there.
        DWORD status;
    } steps[] = {
        {"posted", QS_ALLINPUT, MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE)},
        {"asked again: no longer new", QS_ALLINPUT, MAKELONG(0, QS_POSTMESSAGE)},
        {"other kinds only", QS_KEY | QS_MOUSE, 0},
    };
    for (const Step& s : steps)
        EXPECT_EQ(GetQueueStatus(s.flags), s.status) << s.what;
    // A second message makes the posted kind new again; without it the low word would already be 0
    // and the check after PeekMessage would prove nothing.
    PostMessageA(h, WM_USER + 1, 0, 0);
    MSG msg;
    // PM_NOREMOVE leaves both messages in the queue, so the high word must stay set while the low
    // word is cleared.
    ASSERT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), (DWORD)MAKELONG(0, QS_POSTMESSAGE)) << "PeekMessage clears what is new";
    DispatchAll();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
}

TEST_F(User32Calls, MessageTimeAndPositionAreThoseOfTheLastMessageRetrieved)
{
    const HWND h = MakeWindow();
    DispatchAll();
    PostMessageA(h, WM_USER, 0, 0);
    // WaitMessage returns at once when a message waits, and leaves it in the queue.
    EXPECT_TRUE(WaitMessage());
    MSG msg;
    // The equal lower and upper limits admit WM_USER alone, so no other message can become the
    // last one retrieved.
    ASSERT_TRUE(PeekMessageA(&msg, h, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(GetMessageTime(), msg.time);
    // The position is packed with x in the low word and y in the high word, 16 bits each, so the
    // message's point is packed the same way to compare.
    EXPECT_EQ(GetMessagePos(), (DWORD)MAKELONG((WORD)msg.pt.x, (WORD)msg.pt.y));
}

TEST_F(User32Calls, KeyboardStateFollowsTheRetrievedKeyMessages)
{
    // The virtual-key code of a letter is its upper-case character code, which makes it usable as
    // an index into the 256 key states.
    const int kKey = 'K';
    const HWND h = MakeWindow();
    DispatchAll();
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    // The high bit of each byte means that the key is down. The low bit is a toggle that changes
    // with each press, so it is masked out in all these checks.
    EXPECT_EQ(keys[kKey] & 0x80, 0);
    win32::testing::InjectKey(h, kKey, true);
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_EQ(keys[kKey] & 0x80, 0) << "not before its message is retrieved";
    // Retrieving the injected message is what updates the thread's key state, so the same query
    // now gives a different answer.
    DispatchAll();
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_EQ(keys[kKey] & 0x80, 0x80);
    // GetKeyState reports the same fact in bit 0x8000 of a 16-bit value, so it is translated to
    // 0x80 before comparing.
    EXPECT_EQ(keys[kKey] & 0x80, (GetKeyState(kKey) & 0x8000) ? 0x80 : 0);
    win32::testing::InjectKey(h, kKey, false);
    DispatchAll();
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_EQ(keys[kKey] & 0x80, 0);
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

TEST_F(User32Calls, CursorIconAndBeepServices)
{
    // Nonzero on success; the documented default double-click time is 500 ms.
    const RECT clip{0, 0, 100, 100};
    EXPECT_TRUE(ClipCursor(&clip));
    // NULL lifts the confinement set just before, so the cursor is not left locked in the
    // rectangle after the test.
    EXPECT_TRUE(ClipCursor(NULL));
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_TRUE(MessageBeep(MB_OK));
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_TRUE(DestroyIcon(LoadIconA(NULL, IDI_APPLICATION)));
    EXPECT_FALSE(DestroyIcon(NULL));
}

// ---- Menus ------------------------------------------------------------------------------------

TEST_F(User32Calls, MenuItemStatesReturnThePreviousState)
{
    const HMENU menu = CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    AppendMenuA(menu, MF_STRING, 101, "First");
    AppendMenuA(menu, MF_STRING, 102, "Second");
    // The rows run in order, and each expected value is the state left by the earlier ones.
    // Positions count from 0, so position 1 is item 102: it is checked by position and the next
    // row sees that by command. A missing item gives -1, which as a DWORD is 0xFFFFFFFF.
    struct Check {
        UINT item, flags;
        DWORD previous;
    } checks[] = {
        {101, MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED},
        {101, MF_BYCOMMAND | MF_CHECKED, MF_CHECKED},
        {101, MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED},
        {1, MF_BYPOSITION | MF_CHECKED, MF_UNCHECKED}, // the second item
        {102, MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED},
        {999, MF_BYCOMMAND | MF_CHECKED, (DWORD)-1}, // no such item
        {5, MF_BYPOSITION | MF_CHECKED, (DWORD)-1},
    };
    for (const Check& c : checks)
        EXPECT_EQ(CheckMenuItem(menu, c.item, c.flags), c.previous) << c.item;
    // This table depends on its order too. Grayed and disabled are separate states: position 0 is
    // item 101, which is set to disabled and must be reported as MF_DISABLED, not MF_GRAYED, by
    // the next row. Here the result is a signed BOOL, so -1 needs no cast.
    struct Enable {
        UINT item, flags;
        BOOL previous;
    } enables[] = {
        {102, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED},  {102, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED},
        {0, MF_BYPOSITION | MF_DISABLED, MF_ENABLED}, {101, MF_BYCOMMAND | MF_ENABLED, MF_DISABLED},
        {999, MF_BYCOMMAND | MF_GRAYED, -1},
    };
    for (const Enable& e : enables)
        EXPECT_EQ(EnableMenuItem(menu, e.item, e.flags), e.previous) << e.item;

    const HWND h = MakeWindow();
    EXPECT_TRUE(DrawMenuBar(h));
    EXPECT_FALSE(DrawMenuBar(nullptr));
    // Nothing is chosen: with TPM_RETURNCMD the result is 0.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, h, NULL), 0);
    SetLastError(0);
    EXPECT_FALSE(TrackPopupMenu((HMENU)0x7777, 0, 10, 10, 0, h, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_MENU_HANDLE);
    // The menu was never attached to a window, so destroying a window would not free it and the
    // test must do so itself.
    EXPECT_TRUE(DestroyMenu(menu));
}

// ---- Dialog items -----------------------------------------------------------------------------

INT_PTR CALLBACK ItemsDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(User32Calls, DialogItemCallsReachTheControlsById)
{
    const HWND owner = MakeWindow();
    DispatchAll();
    // The template is stored under 300, the number that MAKEINTRESOURCE passes to DialogBoxParamA
    // below. The radio buttons have consecutive identifiers because CheckRadioButton works on a
    // range, here 11 to 13.
    win32::testing::SetDialogTemplate(300, "Items",
                                      {{10, win32::testing::ControlCheckBox, "Check"},
                                       {11, win32::testing::ControlRadioButton, "One"},
                                       {12, win32::testing::ControlRadioButton, "Two"},
                                       {13, win32::testing::ControlRadioButton, "Three"},
                                       {14, win32::testing::ControlComboBox, ""},
                                       {15, win32::testing::ControlStatic, "Label"},
                                       {IDCANCEL, win32::testing::ControlButton, "Cancel"}});
    // Set before the dialog is opened, because DialogBoxParamA is modal and does not return until
    // the dialog has ended.
    win32::testing::SetDialogScript([](HWND dlg) {
        EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, 12)), 12);
        EXPECT_TRUE(CheckDlgButton(dlg, 10, BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg, 10), (UINT)BST_CHECKED);
        EXPECT_TRUE(CheckDlgButton(dlg, 10, BST_UNCHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg, 10), (UINT)BST_UNCHECKED);
        EXPECT_FALSE(CheckDlgButton(dlg, 99, BST_CHECKED)) << "no such control";
        // One radio button of the range is checked, the others cleared.
        struct Radio {
            // states[i] belongs to button 11 + i, so checking 12 expects the mark at index 1. Each
            // row moves the mark from where the previous one put it: the row for 13 passes only if
            // 12 was cleared.
            int check;
            UINT states[3];
        } radios[] = {{12, {BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}},
                      {13, {BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED}},
                      {11, {BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED}}};
        for (const Radio& r : radios) {
            EXPECT_TRUE(CheckRadioButton(dlg, 11, 13, r.check));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(IsDlgButtonChecked(dlg, 11 + i), r.states[i]) << r.check << " " << i;
        }
        // CB_ADDSTRING returns the zero-based index of the new entry. The strings are added in
        // alphabetical order, so the indexes 0 and 1 hold whether or not the list sorts.
        EXPECT_EQ(SendDlgItemMessageA(dlg, 14, CB_ADDSTRING, 0, (LPARAM) "alpha"), 0);
        EXPECT_EQ(SendDlgItemMessageA(dlg, 14, CB_ADDSTRING, 0, (LPARAM) "beta"), 1);
        EXPECT_EQ(SendDlgItemMessageA(dlg, 14, CB_GETCOUNT, 0, 0), 2);
        // The combo box 14 has just reported 2 entries, so this 0 comes from the absent control
        // and not from an empty list.
        EXPECT_EQ(SendDlgItemMessageA(dlg, 99, CB_GETCOUNT, 0, 0), 0) << "no such control";
        EXPECT_TRUE(SetDlgItemTextA(dlg, 15, "New label"));
        char text[32];
        GetWindowTextA(GetDlgItem(dlg, 15), text, sizeof text);
        EXPECT_STREQ(text, "New label");
        EXPECT_FALSE(SetDlgItemTextA(dlg, 99, "x"));
        // Default processing of the close box is Cancel.
        EXPECT_EQ(DefDlgProcA(dlg, WM_CLOSE, 0, 0), 0);
    });
    // The result is the value with which the dialog ended, here the Cancel identifier.
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCE(300), owner, ItemsDialogProc, 0), IDCANCEL);
}

// ---- Formatting -------------------------------------------------------------------------------

int Format(char* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // wvsprintfA is given no buffer size, so the caller must supply enough room. The count is kept
    // in a variable because va_end has to run before the return.
    const int n = wvsprintfA(out, format, args);
    va_end(args);
    return n;
}

TEST(User32Format, WvsprintfTakesItsArgumentsFromAVaList)
{
    // The rows differ in the number and types of their arguments, which a table cannot hold as
    // data, so each one wraps its call in a lambda without captures that converts to a plain
    // function pointer. Among the values, 3000000000 is beyond a signed int and needs %u, and
    // 0xFFFF cut to 16 bits reads as -1 with %hd but 65535 with %hu.
    struct Case {
        const char* expected;
        int (*format)(char* out);
    } cases[] = {
        {"-42|7|3000000000", [](char* b) { return Format(b, "%d|%i|%u", -42, 7, 3000000000u); }},
        {"ff|FF|0000beef|0x10", [](char* b) { return Format(b, "%x|%X|%08lx|%#x", 255, 255, (DWORD)0xBEEF, 16); }},
        {"[   42][42   ][00042]", [](char* b) { return Format(b, "[%5d][%-5d][%05d]", 42, 42, 42); }},
        {"text and ok", [](char* b) { return Format(b, "%s and %c%c", "text", 'o', 'k'); }},
        {"abc|%", [](char* b) { return Format(b, "%.3s|%%", "abcdef"); }},
        {"-1|65535", [](char* b) { return Format(b, "%hd|%hu", 0xFFFF, 0xFFFF); }},
    };
    for (const Case& c : cases) {
        // 1024 bytes is the documented limit of what wvsprintfA writes, so no row can run past the
        // end.
        char buf[1024];
        // The count of characters written, without the terminator.
        EXPECT_EQ(c.format(buf), (int)strlen(c.expected)) << c.expected;
        EXPECT_STREQ(buf, c.expected);
    }
}

} // namespace
