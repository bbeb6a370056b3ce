// A program that waits for the vertical retrace defines its own presentation interval, which the
// linker takes in place of the framework's immediate one.
#include "shell_test_app.h"

const UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_DEFAULT;

namespace {

class PresentIntervalTest : public ShellTest {};

TEST_F(PresentIntervalTest, TheProgramsIntervalIsUsedAndPresentWaitsForTheRetrace)
{
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(app->presentParams.PresentationInterval, UINT(D3DPRESENT_INTERVAL_DEFAULT));
    uint64_t waits = win32::testing::VsyncWaitCount();
    EXPECT_EQ(RunFrames(3), 0);
    EXPECT_EQ(win32::testing::VsyncWaitCount() - waits, 3u);
}

} // namespace
