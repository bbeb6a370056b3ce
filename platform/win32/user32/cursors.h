// System cursor handles shared with GDI (which draws their bitmaps for GetIconInfo).
#pragma once

#include <windows.h>

namespace win32 {

// The handle LoadCursorA(NULL, MAKEINTRESOURCE(idc)) returns; NULL for an unknown id.
HCURSOR SystemCursorHandle(int idc);
// The IDC_* number of a system cursor handle, 0 for any other handle.
int SystemCursorId(HCURSOR h);
// The IDI_* number of a system icon handle, 0 for any other handle.
int SystemIconId(HICON h);

} // namespace win32
