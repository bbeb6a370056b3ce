// The frame timer's requests on the performance counter and on the millisecond clock. The clock is
// chosen at the first request of a process, so the start-of-process cases and the millisecond
// clock run in a fresh process of their own (a re-executed death-test child).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <mmsystem.h>

#include "shell/application.h"
#include "testing/win32_testing.h"

namespace {

void SleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Inside a child process: reports a failed condition and exits with 1.
#define CHILD_CHECK(cond)                                                    \
    do {                                                                     \
        if (!(cond)) {                                                       \
            std::fprintf(stderr, "failed: %s (line %d)\n", #cond, __LINE__); \
            std::exit(1);                                                    \
        }                                                                    \
    } while (0)

class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A known state: application time from 0, running.
        FrameTimer(TimerRestart);
    }
};

TEST_F(FrameTimerTest, RequestOutsideTheTableGivesMinusOneAndChangesNothing)
{
    FrameTimer(TimerFreeze);
    float before = FrameTimer(TimerSceneTime);
    EXPECT_EQ(FrameTimer((TimerRequest)7), -1.0f);
    EXPECT_EQ(FrameTimer((TimerRequest)-1), -1.0f);
    EXPECT_EQ(FrameTimer((TimerRequest)1000), -1.0f);
    EXPECT_EQ(FrameTimer(TimerSceneTime), before);
    EXPECT_EQ(FrameTimer(TimerDelta), 0.0f);
}

TEST_F(FrameTimerTest, StateRequestsReturnZero)
{
    for (TimerRequest r : {TimerRestart, TimerResume, TimerFreeze, TimerStep})
        EXPECT_EQ(FrameTimer(r), 0.0f) << "request " << r;
}

TEST_F(FrameTimerTest, FreezeStopsSceneTimeAndDelta)
{
    SleepSeconds(0.01);
    FrameTimer(TimerFreeze);
    float frozen = FrameTimer(TimerSceneTime);
    EXPECT_GE(frozen, 0.01f);
    EXPECT_EQ(FrameTimer(TimerDelta), 0.0f); // the freeze set the delta mark
    SleepSeconds(0.02);
    EXPECT_EQ(FrameTimer(TimerSceneTime), frozen);
    EXPECT_EQ(FrameTimer(TimerDelta), 0.0f);

    // A second freeze changes nothing: the frozen time stays where the first one put it.
    FrameTimer(TimerFreeze);
    EXPECT_EQ(FrameTimer(TimerSceneTime), frozen);
}

TEST_F(FrameTimerTest, EachStepAddsATenthOfASecondToAFrozenClock)
{
    FrameTimer(TimerFreeze);
    float base = FrameTimer(TimerSceneTime);
    FrameTimer(TimerDelta);
    for (int i = 1; i <= 3; i++) {
        FrameTimer(TimerStep);
        EXPECT_NEAR(FrameTimer(TimerSceneTime) - base, 0.1f * i, 1e-6) << "step " << i;
    }
    // TimerDelta reports the steps made since the previous TimerDelta, then 0 again.
    EXPECT_NEAR(FrameTimer(TimerDelta), 0.3f, 1e-6);
    EXPECT_EQ(FrameTimer(TimerDelta), 0.0f);
    FrameTimer(TimerStep);
    EXPECT_EQ(FrameTimer(TimerDelta), 0.1f);
}

TEST_F(FrameTimerTest, StepOnARunningClockChangesNothing)
{
    SleepSeconds(0.005);
    FrameTimer(TimerStep);
    float t1 = FrameTimer(TimerSceneTime);
    SleepSeconds(0.02);
    float t2 = FrameTimer(TimerSceneTime);
    // Still running from the restart, not stuck at a frozen time.
    EXPECT_GT(t2, t1);
    EXPECT_LT(t1, 1.0f);
}

TEST_F(FrameTimerTest, ResumeTakesTheFrozenSpanOutOfApplicationTime)
{
    SleepSeconds(0.02);
    FrameTimer(TimerFreeze);
    float frozen = FrameTimer(TimerSceneTime);
    SleepSeconds(0.1);
    FrameTimer(TimerResume);
    float resumed = FrameTimer(TimerSceneTime);
    EXPECT_GE(resumed, frozen);
    EXPECT_LT(resumed - frozen, 0.05f);
    // The resume set a fresh delta mark.
    EXPECT_LT(FrameTimer(TimerDelta), 0.05f);
}

TEST_F(FrameTimerTest, ResumeOnARunningClockMovesOnlyTheDeltaMark)
{
    FrameTimer(TimerDelta);
    SleepSeconds(0.1);
    FrameTimer(TimerResume);
    EXPECT_GE(FrameTimer(TimerSceneTime), 0.1f); // the time base did not move
    EXPECT_LT(FrameTimer(TimerDelta), 0.05f);    // the delta mark did
}

TEST_F(FrameTimerTest, DeltaMeasuresTimeSinceThePreviousDelta)
{
    FrameTimer(TimerDelta);
    SleepSeconds(0.03);
    float d1 = FrameTimer(TimerDelta);
    EXPECT_GE(d1, 0.03f);
    EXPECT_LT(d1, 1.0f);
    float d2 = FrameTimer(TimerDelta);
    EXPECT_LT(d2, d1);
    EXPECT_GT(d2, 0.0f); // the counter resolves two requests in a row
}

TEST_F(FrameTimerTest, RestartStartsApplicationTimeAgainRunning)
{
    // Also from a frozen clock whose frozen time was stepped past the present.
    SleepSeconds(0.02);
    FrameTimer(TimerFreeze);
    FrameTimer(TimerStep);
    FrameTimer(TimerRestart);
    float t = FrameTimer(TimerSceneTime);
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 0.01f);
    SleepSeconds(0.02);
    EXPECT_GE(FrameTimer(TimerSceneTime), 0.02f);
}

TEST_F(FrameTimerTest, ClockTimeRunsWhileFrozen)
{
    FrameTimer(TimerFreeze);
    LARGE_INTEGER freq, now;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    ASSERT_TRUE(QueryPerformanceCounter(&now));
    float clock = FrameTimer(TimerClockTime);
    // Seconds of the counter from its own origin, not application time.
    EXPECT_NEAR(clock, (double)now.QuadPart / (double)freq.QuadPart, 0.01 + clock * 1e-6);
}

// The first requests of a process: the clock starts frozen with no frozen time, so reads see the
// live clock from its origin until the first resume moves the time base to the present.
void FirstRequestsOfAProcess()
{
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    double live = (double)now.QuadPart / (double)freq.QuadPart;
    float scene = FrameTimer(TimerSceneTime);
    CHILD_CHECK(std::fabs(scene - live) < 0.01 + live * 1e-6);
    // A freeze before the first resume changes nothing (the clock counts as frozen already).
    FrameTimer(TimerFreeze);
    SleepSeconds(0.01);
    CHILD_CHECK(FrameTimer(TimerSceneTime) > scene);
    FrameTimer(TimerResume);
    float t = FrameTimer(TimerSceneTime);
    CHILD_CHECK(t >= 0.0f && t < 0.01f);
    std::exit(0);
}

// No request may come before the child's: the fixture of these leaves the clock alone.
class FrameTimerProcessTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FrameTimerProcessTest, FirstResumeOfTheProcessStartsApplicationTimeAtZero)
{
    EXPECT_EXIT(FirstRequestsOfAProcess(), ::testing::ExitedWithCode(0), "");
}

// Without a performance counter the clock is timeGetTime's milliseconds.
void MillisecondClock()
{
    win32::testing::SetPerformanceCounterAvailable(false);
    FrameTimer(TimerResume);
    double ms = timeGetTime() * 0.001;
    CHILD_CHECK(std::fabs(FrameTimer(TimerClockTime) - ms) < 0.01 + ms * 1e-6);

    // One-millisecond resolution: two requests in a row measure exactly no time.
    bool sawZero = false;
    FrameTimer(TimerDelta);
    for (int i = 0; i < 1000 && !sawZero; i++)
        sawZero = FrameTimer(TimerDelta) == 0.0f;
    CHILD_CHECK(sawZero);

    SleepSeconds(0.02);
    float d = FrameTimer(TimerDelta);
    CHILD_CHECK(d >= 0.019f && d < 1.0f);

    // A step adds 0.1 in single precision to the frozen time.
    FrameTimer(TimerFreeze);
    float frozen = FrameTimer(TimerSceneTime);
    FrameTimer(TimerDelta);
    FrameTimer(TimerStep);
    CHILD_CHECK(FrameTimer(TimerDelta) == 0.1f);
    CHILD_CHECK(std::fabs(FrameTimer(TimerSceneTime) - frozen - 0.1f) < 1e-5);

    // Resume takes the frozen span out (the step stays in).
    SleepSeconds(0.1);
    FrameTimer(TimerResume);
    float resumed = FrameTimer(TimerSceneTime);
    CHILD_CHECK(std::fabs(resumed - frozen - 0.1f) < 0.05f);

    CHILD_CHECK(FrameTimer((TimerRequest)7) == -1.0f);
    std::exit(0);
}

TEST_F(FrameTimerProcessTest, MillisecondClockWithoutACounter)
{
    EXPECT_EXIT(MillisecondClock(), ::testing::ExitedWithCode(0), "");
}

} // namespace
