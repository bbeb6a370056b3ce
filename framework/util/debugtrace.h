// printf-style trace to the debugger output, at most 511 characters a call, no line end added.
// It does nothing in the Release configuration (_DEBUG not defined).
#pragma once

#include <windows.h>

void DebugTrace(const char* strMsg, ...);
