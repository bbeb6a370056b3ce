// winmm: the millisecond clock (the monotonic clock of GetTickCount64) and its period requests,
// which the clock needs none of.
#include <windows.h>
#include <mmsystem.h>

DWORD timeGetTime() { return (DWORD)GetTickCount64(); }
MMRESULT timeBeginPeriod(UINT uPeriod) { return uPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO; }
MMRESULT timeEndPeriod(UINT uPeriod) { return uPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO; }
