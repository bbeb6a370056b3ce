// Calls of the device-cursor builder recorded by the shell's tests.
#pragma once

#include <vector>

#include "text/devicehelpers.h"

struct DeviceCursorCall {
    IDirect3DDevice9* device;
    HCURSOR cursor;
    BOOL watermark;
};
extern std::vector<DeviceCursorCall> g_deviceCursorCalls;
