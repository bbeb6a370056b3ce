// The frame timer: one process-wide clock over the performance counter, or over the millisecond
// clock where there is no counter.
#include <windows.h>
#include <mmsystem.h>

#include "shell/application.h"

float FrameTimer(TimerRequest request)
{
    // The clock is chosen at the first call and kept for the life of the process. The 64-bit
    // fields serve the performance counter, the double fields the millisecond clock.
    static BOOL g_bClockReady = FALSE;
    static BOOL g_bHighResClock = FALSE;
    static LONGLONG g_llTicksPerSecond = 0;
    static LONGLONG g_llTimeBase = 0;
    static LONGLONG g_llFrozenAt = 0;
    static LONGLONG g_llLastDeltaAt = 0;
    static double g_dTimeBase = 0.0;
    static double g_dFrozenAt = 0.0;
    static double g_dLastDeltaAt = 0.0;
    // Frozen from the start with no frozen time: reads before the first resume see the live
    // clock, and that resume moves the time base to the present.
    static BOOL g_bClockFrozen = TRUE;

    if (!g_bClockReady) {
        g_bClockReady = TRUE;
        LARGE_INTEGER qwTicksPerSec;
        qwTicksPerSec.QuadPart = 0;
        g_bHighResClock = QueryPerformanceFrequency(&qwTicksPerSec);
        // A counter without a frequency cannot measure time.
        if (g_bHighResClock && qwTicksPerSec.QuadPart <= 0)
            g_bHighResClock = FALSE;
        if (g_bHighResClock)
            g_llTicksPerSecond = qwTicksPerSec.QuadPart;
    }

    // A frozen clock reads its frozen time, except where the request needs the present: a restart
    // (so that application time starts at 0), a resume and the clock time.
    if (g_bHighResClock) {
        LARGE_INTEGER qwTime;
        if (g_llFrozenAt != 0 && request != TimerRestart && request != TimerResume && request != TimerClockTime)
            qwTime.QuadPart = g_llFrozenAt;
        else
            QueryPerformanceCounter(&qwTime);
        const double ticks = (double)g_llTicksPerSecond;

        switch (request) {
        case TimerRestart:
            g_llTimeBase = qwTime.QuadPart;
            g_llLastDeltaAt = qwTime.QuadPart;
            g_llFrozenAt = 0;
            g_bClockFrozen = FALSE;
            return 0.0f;
        case TimerResume:
            if (g_bClockFrozen)
                g_llTimeBase += qwTime.QuadPart - g_llFrozenAt;
            g_llFrozenAt = 0;
            g_llLastDeltaAt = qwTime.QuadPart;
            g_bClockFrozen = FALSE;
            return 0.0f;
        case TimerFreeze:
            if (!g_bClockFrozen) {
                g_llFrozenAt = qwTime.QuadPart;
                g_llLastDeltaAt = qwTime.QuadPart;
                g_bClockFrozen = TRUE;
            }
            return 0.0f;
        case TimerStep:
            // Only a frozen time moves; a step on a running clock would make a frozen time out
            // of the clock's origin.
            if (g_bClockFrozen && g_llFrozenAt != 0)
                g_llFrozenAt += g_llTicksPerSecond / 10;
            return 0.0f;
        case TimerClockTime:
            return (float)((double)qwTime.QuadPart / ticks);
        case TimerSceneTime:
            return (float)((double)(qwTime.QuadPart - g_llTimeBase) / ticks);
        case TimerDelta: {
            double fElapsed = (double)(qwTime.QuadPart - g_llLastDeltaAt) / ticks;
            g_llLastDeltaAt = qwTime.QuadPart;
            return (float)fElapsed;
        }
        }
        return -1.0f;
    }

    double fTime;
    if (g_dFrozenAt != 0.0 && request != TimerRestart && request != TimerResume && request != TimerClockTime)
        fTime = g_dFrozenAt;
    else
        fTime = timeGetTime() * 0.001;

    switch (request) {
    case TimerRestart:
        g_dTimeBase = fTime;
        g_dLastDeltaAt = fTime;
        g_dFrozenAt = 0.0;
        g_bClockFrozen = FALSE;
        return 0.0f;
    case TimerResume:
        if (g_bClockFrozen)
            g_dTimeBase += fTime - g_dFrozenAt;
        g_dFrozenAt = 0.0;
        g_dLastDeltaAt = fTime;
        g_bClockFrozen = FALSE;
        return 0.0f;
    case TimerFreeze:
        if (!g_bClockFrozen) {
            g_dFrozenAt = fTime;
            g_dLastDeltaAt = fTime;
            g_bClockFrozen = TRUE;
        }
        return 0.0f;
    case TimerStep:
        if (g_bClockFrozen && g_dFrozenAt != 0.0)
            g_dFrozenAt += 0.1f;
        return 0.0f;
    case TimerClockTime:
        return (float)fTime;
    case TimerSceneTime:
        return (float)(fTime - g_dTimeBase);
    case TimerDelta: {
        double fElapsed = fTime - g_dLastDeltaAt;
        g_dLastDeltaAt = fTime;
        return (float)fElapsed;
    }
    }
    return -1.0f;
}
