// user32 calls that the programs do not make, each against its documented behaviour.
#include <windows.h>

#include <gtest/gtest.h>

#include "win32_fixture.h"

namespace {

using User32Calls = Win32Test;

TEST_F(User32Calls, QueueStatusHighWordIsWhatWaitsLowWordWhatIsNew)
{
    const HWND h = MakeWindow();
    DispatchAll();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    PostMessageA(h, WM_USER, 0, 0);
    struct Step {
        const char* what;
        UINT flags;
        DWORD status;
    } steps[] = {
        {"posted", QS_ALLINPUT, MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE)},
        {"asked again: no longer new", QS_ALLINPUT, MAKELONG(0, QS_POSTMESSAGE)},
        {"other kinds only", QS_KEY | QS_MOUSE, 0},
    };
    for (const Step& s : steps) EXPECT_EQ(GetQueueStatus(s.flags), s.status) << s.what;
    PostMessageA(h, WM_USER + 1, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), (DWORD)MAKELONG(0, QS_POSTMESSAGE)) << "PeekMessage clears what is new";
    DispatchAll();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
}

} // namespace
