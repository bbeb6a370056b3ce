// A program's own presentation interval: the shell creates the device with it, and presenting then
// waits for the vertical retrace.
#include "shell_test_app.h"

namespace {

class PresentIntervalTest : public ShellTest {};

TEST_F(PresentIntervalTest, TheProgramsIntervalIsUsedAndPresentWaitsForTheRetrace)
{
    app->dwPresentInterval = D3DPRESENT_INTERVAL_DEFAULT;
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(app->presentParams.PresentationInterval, UINT(D3DPRESENT_INTERVAL_DEFAULT));
    uint64_t waits = win32::testing::VsyncWaitCount();
    EXPECT_EQ(RunFrames(3), 0);
    EXPECT_EQ(win32::testing::VsyncWaitCount() - waits, 3u);
}

} // namespace
