// The device-cursor builder as the shell's tests see it: it records each call, so a test can tell
// when the shell asked for the device cursor and with which Windows cursor.
#include "device_cursor_double.h"

#include <vector>

std::vector<DeviceCursorCall> g_deviceCursorCalls;

HRESULT MakeDeviceCursor(IDirect3DDevice9* pDevice, HCURSOR hCursor, BOOL watermark)
{
    g_deviceCursorCalls.push_back({pDevice, hCursor, watermark});
    return S_OK;
}
