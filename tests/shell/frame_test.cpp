// One frame: device loss and reset, timing, the program's update and draw, the statistics line and
// presentation; and the device description.
#include "shell_test_app.h"

#include <cstdio>
#include <cstring>

namespace {

using d3d9::testing::AdapterDescription;

// "%.02f fps (%dx%dx%d)" with the given size and depth.
bool IsStatisticsLine(const char* line, const D3DSURFACE_DESC& desc, int bits)
{
    // The rate starts at a value no line can hold, so a parse that stores nothing cannot pass as a
    // rate of 0.
    float rate = -1.0f;
    int consumed = 0;
    // %n is not counted in sscanf's result, so 1 means only that the number was read. consumed
    // stays 0 when the text after the number is not "fps", which is why both are checked.
    if (std::sscanf(line, "%f fps %n", &rate, &consumed) != 1 || consumed == 0 || rate < 0.0f)
        return false;
    const char* dot = std::strchr(line, '.');
    // Exactly two decimals and then a space. The tests run left to right and stop at the first
    // mismatch, so a line that ends right after the point is never read past its terminator.
    if (!dot || dot[1] < '0' || dot[1] > '9' || dot[2] < '0' || dot[2] > '9' || dot[3] != ' ')
        return false;
    char expected[64];
    // The rest must match exactly from four characters after the point: in "59.94 fps
    // (640x480x32)" that is "fps (640x480x32)". A line with a depth suffix therefore does not
    // match.
    std::snprintf(expected, sizeof(expected), "fps (%ux%ux%d)", desc.Width, desc.Height, bits);
    return std::strcmp(dot + 4, expected) == 0;
}

// Adds the device's present counter to the shell fixture. Tests call RenderFrame directly to look
// at one frame at a time, and Run where the way the program ends matters.
class FrameTest : public ShellTest {
protected:
    // Reads the counter of the device the application holds now, so it is only of use after
    // CreateApp. Compare two readings instead of expecting an absolute number.
    uint64_t Presents() { return d3d9::testing::GetDrawCounters(app->pDevice).presents; }
};

TEST_F(FrameTest, FirstStatisticsLineHasARateNearZero)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    // The first span reaches back to the clock's origin, not to the program's start. One frame
    // over 1000 seconds gives 0.001, printed as 0.00; the text needs a clock that already stands
    // above about 200 seconds.
    EXPECT_LT(app->fFramesPerSecond, 0.01f);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "0.00 fps (%ux%ux32)", app->backBufferDesc.Width,
                  app->backBufferDesc.Height);
    EXPECT_STREQ(app->strFrameRate, expected);
    // Writing a line starts a new measurement: the frame count goes back to 0 and the time of the
    // line is kept.
    EXPECT_EQ(g_dwFrameCount, 0u);
    EXPECT_GT(g_fLastStatsTime, 0.0f);
}

TEST_F(FrameTest, StatisticsLineChangesAboutOnceASecond)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    float first = g_fLastStatsTime;
    int updates = 0;
    float previous = first;
    // Just over a second, and on until the second line came (a loaded machine may stall a frame).
    const float start = FrameTimer(TimerClockTime);
    // Runs for at least 1.3 seconds, longer only while no new line has come, and gives up after 5.
    // A line needs more than one second, so 1.3 leaves room for one update and none for a second.
    for (float now = start; (now - start < 1.3f || updates == 0) && now - start < 5.0f;
         now = FrameTimer(TimerClockTime)) {
        ASSERT_EQ(app->RenderFrame(), S_OK);
        // The time of the last line changes only when a line is written, so it serves as the sign
        // of an update.
        if (g_fLastStatsTime != previous) {
            ++updates;
            EXPECT_GT(g_fLastStatsTime - previous, 1.0f);
            previous = g_fLastStatsTime;
        }
        // The pause also bounds the rate: 5 ms a frame allows about 200 frames a second, below the
        // 250 checked after the loop.
        Sleep(5);
    }
    EXPECT_EQ(updates, 1);
    // The rate is the frames drawn over the measured span.
    EXPECT_GT(app->fFramesPerSecond, 1.0f);
    EXPECT_LT(app->fFramesPerSecond, 250.0f);
    EXPECT_TRUE(IsStatisticsLine(app->strFrameRate, app->backBufferDesc, 32)) << app->strFrameRate;
}

TEST_F(FrameTest, DepthSuffixOfTheChosenMode)
{
    // The last two formats have no name in the statistics line, so an empty suffix is expected
    // although a depth buffer is in use.
    struct Case {
        D3DFORMAT format;
        const char* suffix;
    } cases[] = {
        {D3DFMT_D32, " (D32)"},     {D3DFMT_D15S1, " (D15S1)"},     {D3DFMT_D24S8, " (D24S8)"},
        {D3DFMT_D24X8, " (D24X8)"}, {D3DFMT_D24X4S4, " (D24X4S4)"}, {D3DFMT_D16, " (D16)"},
        {D3DFMT_D16_LOCKABLE, ""},  {D3DFMT_UNKNOWN, ""},
    };
    // Must be set before CreateApp, because the presentation parameters take it over while the
    // device is being made.
    app->bAutoDepthStencil = TRUE;
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_TRUE(app->presentParams.EnableAutoDepthStencil);
    DeviceEntry& d = app->adapterTable[0].deviceTable[0];
    for (const Case& c : cases) {
        // The suffix is taken from the chosen mode's table entry, so changing the entry is enough;
        // the device keeps the depth buffer it was created with.
        d.modeTable[d.dwChosenMode].fmtDepthStencil = c.format;
        // With the last line dated to the clock's origin more than a second seems to have passed,
        // so the very next frame writes a new line. Without this the old text would stay for the
        // following cases.
        g_fLastStatsTime = 0.0f;
        ASSERT_EQ(app->RenderFrame(), S_OK);
        std::string line = app->strFrameRate;
        // Keeps what follows the bracket that closes the size: "0.00 fps (640x480x32) (D24S8)"
        // gives " (D24S8)". With no bracket at all npos + 1 wraps to 0, and the whole line is
        // compared and fails.
        std::string tail = line.substr(line.find(')') + 1);
        EXPECT_EQ(tail, c.suffix) << line;
    }
    // Without a depth buffer there is no suffix.
    app->bAutoDepthStencil = FALSE;
    // D16 has a suffix of its own, so its absence can only come from the cleared flag.
    d.modeTable[d.dwChosenMode].fmtDepthStencil = D3DFMT_D16;
    g_fLastStatsTime = 0.0f;
    ASSERT_EQ(app->RenderFrame(), S_OK);
    EXPECT_EQ(std::string(app->strFrameRate).back(), ')');
    EXPECT_EQ(std::string(app->strFrameRate).find("D16"), std::string::npos);
}

TEST_F(FrameTest, StatisticsLineStaysWithinItsBuffer)
{
    app->bAutoDepthStencil = TRUE;
    ASSERT_EQ(CreateApp(), S_OK);
    DeviceEntry& d = app->adapterTable[0].deviceTable[0];
    d.modeTable[d.dwChosenMode].fmtDepthStencil = D3DFMT_D24X4S4;
    // The widest fields: ten-digit sizes and the most frames counted over just over a second.
    app->backBufferDesc.Width = 0x7FFFFFFF;
    // 0x7FFFFFFF is 2147483647, the largest size that still prints as ten digits without a sign.
    app->backBufferDesc.Height = 0x7FFFFFFF;
    // 4294967280 leaves room for the frame about to be counted without wrapping to 0. Over about
    // 1.01 seconds the rate is near 4.25 billion, ten digits before the point.
    g_dwFrameCount = 0xFFFFFFF0u;
    // Just past the one second a new line needs. A longer span would lower the rate and could cost
    // a digit.
    g_fLastStatsTime = FrameTimer(TimerClockTime) - 1.01f;
    ASSERT_EQ(app->RenderFrame(), S_OK);
    // The number takes 13 characters and the tail 41, so 54 and the terminator have to fit.
    EXPECT_LT(std::strlen(app->strFrameRate), sizeof(app->strFrameRate));
    std::string line = app->strFrameRate;
    const std::string tail = " fps (2147483647x2147483647x32) (D24X4S4)";
    // Guards the subtraction below, which is unsigned and would wrap if the line were shorter than
    // the tail.
    ASSERT_GT(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << "the whole line fits";
}

TEST_F(FrameTest, SixteenBitDesktopShowsADepthOfSixteen)
{
    AdapterDescription a = DefaultAdapter();
    // The windowed back buffer takes the desktop's format. R5G6B5 holds 5 + 6 + 5 = 16 bits, the
    // number expected as the third field.
    a.desktopMode.Format = D3DFMT_R5G6B5;
    d3d9::testing::SetAdapters({a});
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(app->presentParams.BackBufferFormat, D3DFMT_R5G6B5);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    std::string line = app->strFrameRate;
    EXPECT_NE(line.find("x16)"), std::string::npos) << line;
    EXPECT_EQ(line.back(), ')');
}

TEST_F(FrameTest, LostDeviceSkipsFramesThenResets)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    app->ClearCalls();
    uint64_t presents = Presents();
    // Kept to show that lost frames stay out of the statistics: a counted frame that was never
    // drawn would raise the rate.
    DWORD counted = g_dwFrameCount;

    d3d9::testing::ForceDeviceLoss(app->pDevice);
    // A lost device is not an error to the caller: the frame returns S_OK, so the message loop
    // goes on and tries again.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(app->RenderFrame(), S_OK);
    EXPECT_TRUE(app->calls.empty()) << "nothing drawn while lost";
    EXPECT_EQ(Presents(), presents);
    EXPECT_EQ(g_dwFrameCount, counted);

    // The device can be reset: the frame resets it (with the desktop's current format) and draws
    // nothing; the next frame draws.
    d3d9::testing::EndDeviceLoss(app->pDevice);
    // Both formats are made wrong on purpose. They can only return to X8R8G8B8 if the reset reads
    // the desktop's mode again before it fills in the presentation parameters.
    app->adapterTable[0].desktopMode.Format = D3DFMT_R5G6B5;
    app->presentParams.BackBufferFormat = D3DFMT_R5G6B5;
    EXPECT_EQ(app->RenderFrame(), S_OK);
    // Neither UpdateScene nor DrawScene appears: the frame that resets the device ends there.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"ReleaseVolatileResources", "PrepareDeviceState"}));
    EXPECT_EQ(app->adapterTable[0].desktopMode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(app->presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Presents(), presents);
    EXPECT_EQ(app->RenderFrame(), S_OK);
    EXPECT_EQ(app->Count("DrawScene"), 1);
    EXPECT_EQ(Presents(), presents + 1);
}

TEST_F(FrameTest, FailedResetInsideAFrameClosesTheWindowWithoutABox)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // Runs inside the second frame. Loss followed at once by its end leaves a device that wants a
    // reset, so the third frame tries one and fails before it draws; the frame count stays at 2.
    app->afterDraw = [this](int frame) {
        if (frame == 2) {
            d3d9::testing::ForceDeviceLoss(app->pDevice);
            d3d9::testing::EndDeviceLoss(app->pDevice);
            d3d9::testing::FailNextResets(D3DERR_INVALIDCALL);
            // Forgets the calls made while starting up, so the list compared below begins with the
            // failing reset.
            app->ClearCalls();
        }
    };
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->frames, 2);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(IsWindow(app->hWnd));
    // The reset's first step, then the close: the volatile release runs twice in a row.
    EXPECT_EQ(app->LifeCycleCalls(), (std::vector<std::string>{"ReleaseVolatileResources", "ReleaseVolatileResources",
                                                               "ReleaseDeviceResources", "Shutdown"}));
}

TEST_F(FrameTest, FailedResetStepsStopTheReset)
{
    // Each case lists the calls made up to the failure. The device's own Reset comes between the
    // two program steps and is not in the recorded calls, so its case ends with the volatile
    // release.
    struct Case {
        const char* failStep;
        HRESULT hr;
        std::vector<std::string> calls;
    } cases[] = {
        {"ReleaseVolatileResources", E_FAIL, {"ReleaseVolatileResources"}},
        {"Reset", D3DERR_INVALIDCALL, {"ReleaseVolatileResources"}},
        {"PrepareDeviceState", E_OUTOFMEMORY, {"ReleaseVolatileResources", "PrepareDeviceState"}},
    };
    for (const Case& c : cases) {
        // The cases share one test body, so SetUp and TearDown are run by hand around each to keep
        // a failure prepared for one from reaching the next.
        SetUp();
        ASSERT_EQ(CreateApp(), S_OK);
        app->ClearCalls();
        // Reset is a call on the device and not a step of the program, so its failure is prepared
        // in the Direct3D test layer.
        if (std::string(c.failStep) == "Reset")
            d3d9::testing::FailNextResets(c.hr);
        else
            app->FailStep(c.failStep, c.hr);
        // A successful reset schedules a step only while time is stopped. With time running the
        // bStepOnce check below would hold for a successful reset too.
        app->bTimeRunning = FALSE;
        EXPECT_EQ(app->ResetRenderDevice(), c.hr) << c.failStep;
        EXPECT_EQ(app->calls, c.calls) << c.failStep;
        EXPECT_FALSE(app->bStepOnce) << "a failed reset schedules no step";
        app->results.clear();
        TearDown();
    }
}

TEST_F(FrameTest, FailedUpdateOrDrawEndsTheProgramWithoutABox)
{
    for (const char* step : {"UpdateScene", "DrawScene"}) {
        SetUp();
        ASSERT_EQ(CreateApp(), S_OK);
        // The third call of the step fails, so two whole frames come before it.
        app->FailStep(step, E_FAIL, 3);
        // Run closes the window and releases the device, so the presents are counted outside the
        // device, as a difference from this reading.
        uint64_t presented = win32::testing::PresentedFrameCount();
        EXPECT_EQ(app->Run(), 0) << step;
        EXPECT_EQ(app->Count(step), 3) << step;
        EXPECT_EQ(win32::testing::PresentedFrameCount() - presented, 2u)
            << step << ": the failed frame is not presented";
        EXPECT_TRUE(Boxes().empty()) << step;
        EXPECT_FALSE(IsWindow(app->hWnd)) << step;
        TearDown();
    }
}

TEST_F(FrameTest, TimeStoppedDrawsWithoutUpdating)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    // The last values handed out while time ran. Stopped frames must leave them exactly as they
    // are, hence the equality checks below.
    float time = app->fSceneTime, delta = app->fFrameDelta;
    SendMessageA(app->hWnd, WM_COMMAND, CmdToggleTime, 0);
    EXPECT_FALSE(app->bTimeRunning);
    app->ClearCalls();
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(app->RenderFrame(), S_OK);
        Sleep(1);
    }
    EXPECT_EQ(app->Count("DrawScene"), 4);
    EXPECT_EQ(app->Count("UpdateScene"), 0);
    EXPECT_EQ(app->fSceneTime, time);
    EXPECT_EQ(app->fFrameDelta, delta);

    // Time on again: the stopped span is not counted.
    Sleep(100);
    SendMessageA(app->hWnd, WM_COMMAND, CmdToggleTime, 0);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    // The 100 ms of sleep alone would add 0.1, so a limit of 0.05 tells a skipped span from a
    // counted one and still allows for a slow machine.
    EXPECT_LT(app->fSceneTime - time, 0.05f);
    EXPECT_LT(app->fFrameDelta, 0.05f);
}

TEST_F(FrameTest, StepOnceWhileStoppedAdvancesOneTenth)
{
    ASSERT_EQ(CreateApp(), S_OK);
    SendMessageA(app->hWnd, WM_COMMAND, CmdToggleTime, 0);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    float frozen = FrameTimer(TimerSceneTime);
    app->updateTimes.clear();
    app->updateDeltas.clear();

    SendMessageA(app->hWnd, WM_COMMAND, CmdStepOnce, 0);
    EXPECT_TRUE(app->bStepOnce);
    EXPECT_FALSE(app->bTimeRunning);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    // The first frame uses up the step; the second shows that it is not repeated.
    ASSERT_EQ(app->RenderFrame(), S_OK);
    ASSERT_EQ(app->updateDeltas.size(), 1u) << "one update for one step";
    EXPECT_NEAR(app->updateDeltas[0], 0.1f, 1e-6);
    // A wider tolerance than for the delta, because this is the difference of two separately
    // rounded floats.
    EXPECT_NEAR(app->updateTimes[0] - frozen, 0.1f, 1e-5);
    EXPECT_FALSE(app->bStepOnce);
}

TEST_F(FrameTest, StepOnceWhileRunningStopsTimeAfterOneUpdate)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    SendMessageA(app->hWnd, WM_COMMAND, CmdStepOnce, 0);
    EXPECT_FALSE(app->bTimeRunning);
    // Stepping a running clock freezes it and adds no tenth. The one update that follows sees this
    // frozen time and a delta of 0.
    float frozen = FrameTimer(TimerSceneTime);
    app->updateTimes.clear();
    app->updateDeltas.clear();
    for (int i = 0; i < 3; i++) {
        // If the clock still ran, these pauses would show up in the update times.
        Sleep(2);
        ASSERT_EQ(app->RenderFrame(), S_OK);
    }
    ASSERT_EQ(app->updateTimes.size(), 1u);
    EXPECT_EQ(app->updateTimes[0], frozen);
    EXPECT_EQ(app->updateDeltas[0], 0.0f);
    EXPECT_EQ(FrameTimer(TimerSceneTime), frozen) << "time stays stopped";
}

TEST_F(FrameTest, ResetWhileStoppedUpdatesOnceWithNoTimePassing)
{
    ASSERT_EQ(CreateApp(), S_OK);
    SendMessageA(app->hWnd, WM_COMMAND, CmdToggleTime, 0);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    float frozen = FrameTimer(TimerSceneTime);
    app->updateTimes.clear();
    app->updateDeltas.clear();
    Sleep(20);
    ASSERT_EQ(app->ResetRenderDevice(), S_OK);
    // The reset asks for one step although time is stopped, so the scene is updated once more on
    // the reset device.
    EXPECT_TRUE(app->bStepOnce);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    ASSERT_EQ(app->updateTimes.size(), 1u);
    // Only the instant between the reset's resume and freeze passes.
    EXPECT_NEAR(app->updateTimes[0], frozen, 1e-4);
    EXPECT_EQ(app->updateDeltas[0], 0.0f);
}

TEST_F(FrameTest, RunningFramesGetFreshTimes)
{
    ASSERT_EQ(CreateApp(), S_OK);
    for (int i = 0; i < 3; i++) {
        // Sets the lower bound of 0.005 checked below: each delta spans at least this sleep.
        Sleep(5);
        ASSERT_EQ(app->RenderFrame(), S_OK);
    }
    ASSERT_EQ(app->updateTimes.size(), 3u);
    EXPECT_LT(app->updateTimes[0], app->updateTimes[1]);
    EXPECT_LT(app->updateTimes[1], app->updateTimes[2]);
    for (float d : app->updateDeltas) {
        EXPECT_GE(d, 0.005f);
        EXPECT_LT(d, 1.0f);
    }
}

// The device description is bounded by its 90 characters whatever the adapter is called.
TEST_F(FrameTest, DeviceDescriptionStaysWithinItsBuffer)
{
    // The prefix "HAL (pure hw vp): " has 18 characters. A name of 71 fills the 89 that fit before
    // the terminator, and one of 72 loses its last letter. 511 is the longest description
    // Direct3D's 512-character field can hold.
    for (size_t length : {size_t(0), size_t(20), size_t(71), size_t(72), size_t(300), size_t(511)}) {
        SetUp();
        AdapterDescription a = DefaultAdapter();
        a.description.clear();
        // Running letters instead of one repeated character make a shifted or wrongly cut name
        // visible.
        for (size_t i = 0; i < length; i++)
            a.description += char('a' + i % 26);
        d3d9::testing::SetAdapters({a});
        ASSERT_EQ(CreateApp(), S_OK) << length;
        std::string expected = ("HAL (pure hw vp): " + a.description).substr(0, 89);
        EXPECT_EQ(std::string(app->strDeviceDescription), expected) << length;
        TearDown();
    }
}

TEST_F(FrameTest, DeviceDescriptionNamesTheBehaviour)
{
    // The third case reports hardware processing but lets the capability callback accept only the
    // mixed behaviour, so the choice has to move past the hardware ones. The last has no hardware
    // processing and falls to software.
    struct Case {
        DWORD devCaps;
        std::function<HRESULT(const D3DCAPS9&, DWORD, D3DFORMAT)> caps;
        const char* text;
    } cases[] = {
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, nullptr, "HAL (pure hw vp): Adapter"},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, nullptr, "HAL (hw vp): Adapter"},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT,
         [](const D3DCAPS9&, DWORD b, D3DFORMAT) { return b == D3DCREATE_MIXED_VERTEXPROCESSING ? S_OK : E_FAIL; },
         "HAL (mixed vp): Adapter"},
        {0, nullptr, "HAL (sw vp): Adapter"},
    };
    for (const Case& c : cases) {
        SetUp();
        AdapterDescription a = DefaultAdapter();
        a.description = "Adapter";
        // Clears only the two bits under test and adds the case's own, so the adapter's other
        // capabilities stay as they were.
        a.hal.caps.DevCaps =
            (a.hal.caps.DevCaps & ~(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE)) | c.devCaps;
        d3d9::testing::SetAdapters({a});
        app->checkCaps = c.caps;
        ASSERT_EQ(CreateApp(), S_OK) << c.text;
        EXPECT_STREQ(app->strDeviceDescription, c.text);
        TearDown();
    }
    // The reference device names its vertex processing as simulated and no adapter.
    SetUp();
    AdapterDescription a = DefaultAdapter();
    // With no hardware device present the reference device is the one left to choose. Its pure bit
    // is cleared below so that the text is the plain hardware one.
    a.hal.present = false;
    a.ref.caps.DevCaps &= ~D3DDEVCAPS_PUREDEVICE;
    d3d9::testing::SetAdapters({a});
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_STREQ(app->strDeviceDescription, "REF (simulated hw vp)");
}

// With the millisecond clock two frames less than a millisecond apart measure no time, and the
// second is skipped while time runs.
void FramesOnTheMillisecondClock()
{
    // Has to come before the first timer request, since the clock is chosen once per process. Exit
    // codes tell the parent what failed: 2 creation, 3 a skipped frame that was updated or
    // counted, 4 no frame skipped, 5 a stopped frame not drawn.
    win32::testing::SetPerformanceCounterAvailable(false);
    win32::testing::Reset();
    auto app = std::make_unique<TestApp>();
    if (FAILED(app->Create(GetModuleHandleA(NULL))))
        std::exit(2);
    int skipped = 0;
    // Whether two frames fall in the same millisecond is up to chance, so up to 200 are tried and
    // the first skip ends the loop.
    for (int i = 0; i < 200 && skipped == 0; i++) {
        int before = app->Count("DrawScene");
        DWORD counted = g_dwFrameCount;
        app->RenderFrame();
        if (app->Count("DrawScene") == before) {
            // Comparing updates with the number of draws works because each frame so far did one
            // of both or neither.
            if (g_dwFrameCount != counted || app->Count("UpdateScene") != before)
                std::exit(3);
            ++skipped;
        }
    }
    if (skipped == 0)
        std::exit(4);
    // With time stopped the same frames are drawn.
    app->bTimeRunning = FALSE;
    // Clearing the flag does not stop the clock, so the freeze is requested as well. Each of the
    // ten frames then has a delta of 0, and is drawn all the same.
    FrameTimer(TimerFreeze);
    int before = app->Count("DrawScene");
    for (int i = 0; i < 10; i++)
        app->RenderFrame();
    if (app->Count("DrawScene") != before + 10)
        std::exit(5);
    SendMessageA(app->hWnd, WM_CLOSE, 0, 0);
    std::exit(0);
}

TEST_F(FrameTest, ZeroElapsedTimeSkipsTheFrameWhileTimeRuns)
{
    // Starts the child by running the test program again, which gives it a process where no clock
    // has been chosen yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FramesOnTheMillisecondClock(), ::testing::ExitedWithCode(0), "");
}

} // namespace
