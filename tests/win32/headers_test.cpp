// Every public Win32 header compiles on its own and together, with the documented values the
// programs rely on.
#include <windows.h>
#include <io.h>
#include <mbstring.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <tchar.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Addition equals a bitwise OR only while no two styles share a bit: 0x80000000 + 0x10000000 +
// 0x00C00000 + 0x00080000 + 0x00040000 + 0x00020000 = 0x90CE0000. An overlapping value would carry
// into another style.
static_assert(WS_POPUP + WS_VISIBLE + WS_CAPTION + WS_SYSMENU + WS_THICKFRAME + WS_MINIMIZEBOX == 0x90CE0000,
              "the shell's windowed style");
static_assert((WS_POPUP | WS_VISIBLE | WS_SYSMENU) == 0x90080000, "the shell's full-screen style");
// Three POINTs of 8 bytes each come before this member.
static_assert(offsetof(MINMAXINFO, ptMinTrackSize) == 24, "MINMAXINFO layout");
// hwnd takes 8 bytes, message 4 and 4 of padding, wParam and lParam 16, time 4: 36. POINT needs
// only 4-byte alignment, so it follows at once.
static_assert(offsetof(MSG, pt) == 36, "MSG layout");
// The 4 bytes of style and of dwExStyle are each padded to 8, as pointers follow the one and the
// end of the structure the other.
static_assert(sizeof(CREATESTRUCTA) == 80, "CREATESTRUCTA layout of 64-bit Windows");
static_assert(sizeof(WINDOWPOS) == 40, "WINDOWPOS layout of 64-bit Windows");

TEST(Win32Headers, DocumentedValues)
{
    // A signed 64-bit type holds message numbers, negative indexes and handles alike.
    // CW_USEDEFAULT needs the int cast on its expected value, or 0x80000000 would widen to a
    // positive number and differ.
    struct {
        long long value, expected;
        const char* name;
    } table[] = {
        {WM_SIZE, 0x0005, "WM_SIZE"},
        {WM_CLOSE, 0x0010, "WM_CLOSE"},
        {WM_GETMINMAXINFO, 0x0024, "WM_GETMINMAXINFO"},
        {WM_NCCREATE, 0x0081, "WM_NCCREATE"},
        {WM_KEYDOWN, 0x0100, "WM_KEYDOWN"},
        {WM_SYSCOMMAND, 0x0112, "WM_SYSCOMMAND"},
        {WM_MOUSEMOVE, 0x0200, "WM_MOUSEMOVE"},
        {WM_ENTERSIZEMOVE, 0x0231, "WM_ENTERSIZEMOVE"},
        {WM_POWERBROADCAST, 0x0218, "WM_POWERBROADCAST"},
        {WM_CONTEXTMENU, 0x007B, "WM_CONTEXTMENU"},
        {SC_CLOSE, 0xF060, "SC_CLOSE"},
        {SC_MONITORPOWER, 0xF170, "SC_MONITORPOWER"},
        {VK_ESCAPE, 0x1B, "VK_ESCAPE"},
        {VK_F2, 0x71, "VK_F2"},
        {VK_NUMPAD9, 0x69, "VK_NUMPAD9"},
        {(long long)(intptr_t)IDC_SIZEALL, 32646, "IDC_SIZEALL"},
        {GCL_HCURSOR, -12, "GCL_HCURSOR"},
        {GWL_STYLE, -16, "GWL_STYLE"},
        {(long long)(intptr_t)HWND_NOTOPMOST, -2, "HWND_NOTOPMOST"},
        {SWP_SHOWWINDOW, 0x40, "SWP_SHOWWINDOW"},
        {TPM_VERTICAL, 0x40, "TPM_VERTICAL"},
        {CBN_SELENDOK, 9, "CBN_SELENDOK"},
        {CB_GETITEMDATA, 0x0150, "CB_GETITEMDATA"},
        {BM_GETCHECK, 0x00F0, "BM_GETCHECK"},
        {MB_ICONERROR, 0x10, "MB_ICONERROR"},
        {MB_ICONWARNING, 0x30, "MB_ICONWARNING"},
        {CW_USEDEFAULT, (int)0x80000000, "CW_USEDEFAULT"},
        {_O_BINARY, 0x8000, "_O_BINARY"},
        {SE_ERR_NOASSOC, 31, "SE_ERR_NOASSOC"},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.value, row.expected) << row.name;
}

} // namespace
