/*
 * Formats into a zeroed 512-byte stack buffer and sends the result to the debugger; a null format
 * sends nothing.
 */
#include "util/debugtrace.h"

#include <cstdarg>
#include <cstdio>

void DebugTrace(const char* strMsg, ...)
{
#if defined(_DEBUG)
    if (strMsg == NULL)
        return;
    char strBuffer[512] = {};
    va_list args;
    va_start(args, strMsg);
    std::vsnprintf(strBuffer, 512, strMsg, args);
    va_end(args);
    strBuffer[511] = 0;
    OutputDebugStringA(strBuffer);
#else
    (void)strMsg;
#endif
}
