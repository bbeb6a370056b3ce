// A fixture that starts and ends every test with a clean Win32 layer, and a window procedure
// that records what it receives.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/win32_testing.h"

// Names of the recorded messages for hwnd (all windows when NULL), in order.
inline std::vector<std::string> RecordedNames(HWND hwnd = NULL)
{
    std::vector<std::string> names;
    for (const auto& m : win32::testing::RecordedMessages())
        if (!hwnd || m.hwnd == hwnd)
            names.push_back(win32::testing::MessageName(m.message));
    return names;
}

// The recorded messages of one kind.
inline std::vector<win32::testing::MessageRecord> Recorded(UINT message, HWND hwnd = NULL)
{
    std::vector<win32::testing::MessageRecord> out;
    for (const auto& m : win32::testing::RecordedMessages())
        if (m.message == message && (!hwnd || m.hwnd == hwnd))
            out.push_back(m);
    return out;
}

// Retrieves and dispatches every waiting message, as a message loop does (WM_PAINT is
// dispatched and validated by DefWindowProcA).
inline int DispatchAll()
{
    MSG msg;
    int n = 0;
    while (n < 1000 && PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++n;
    }
    return n;
}

// A window procedure whose behaviour a test sets per message; everything else goes to
// DefWindowProcA.
struct ScriptedProc {
    static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool&)>& Hook()
    {
        static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool&)> hook;
        return hook;
    }
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (Hook()) {
            bool handled = false;
            const LRESULT r = Hook()(h, m, w, l, handled);
            if (handled)
                return r;
        }
        return DefWindowProcA(h, m, w, l);
    }
};

class Win32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::testing::Reset();
        ScriptedProc::Hook() = nullptr;
    }
    void TearDown() override
    {
        win32::testing::Reset();
        ScriptedProc::Hook() = nullptr;
    }

    // Registers a class with the scripted procedure and the arrow cursor.
    void RegisterScriptedClass(const char* name, HCURSOR cursor = LoadCursorA(NULL, IDC_ARROW))
    {
        WNDCLASSA wc{};
        if (GetClassInfoA(GetModuleHandleA(NULL), name, &wc))
            return;
        wc.lpfnWndProc = ScriptedProc::Proc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.hCursor = cursor;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }

    // A visible overlapped window with a client area of w x h.
    HWND MakeWindow(int w = 320, int h = 200, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE)
    {
        RegisterScriptedClass("TestWindow");
        RECT rc{0, 0, w, h};
        AdjustWindowRect(&rc, style, FALSE);
        return CreateWindowExA(0, "TestWindow", "test", style, 100, 100, rc.right - rc.left, rc.bottom - rc.top, NULL,
                               NULL, GetModuleHandleA(NULL), NULL);
    }
};
