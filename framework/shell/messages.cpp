// The shell's handling of the main window's messages and menu commands.
#include "shell/application.h"

LRESULT CD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_SIZE:
        bActive = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? FALSE : TRUE;
        break;

    case WM_PAINT:
        // Shows the last frame again while the application is paused or being reset.
        if (pDevice && !bReady && bWindowed)
            pDevice->Present(NULL, NULL, NULL, NULL);
        break;

    case WM_CLOSE:
        DestroyRenderer();
        DestroyMenu(GetMenu(hWnd));
        DestroyWindow(hWnd);
        PostQuitMessage(0);
        return 0;

    case WM_SETCURSOR:
        // Full screen: no Windows cursor over the device's image.
        if (bActive && bReady && !bWindowed) {
            SetCursor(NULL);
            if (bFullscreenDeviceCursor && pDevice)
                pDevice->ShowCursor(TRUE);
            return TRUE;
        }
        break;

    case WM_GETMINMAXINFO:
        if (lParam) {
            MINMAXINFO* pMinMax = (MINMAXINFO*)lParam;
            pMinMax->ptMinTrackSize.x = 100;
            pMinMax->ptMinTrackSize.y = 100;
        }
        break;

    case WM_CONTEXTMENU:
        if (bWindowed) {
            // Screen coordinates, signed for monitors left of or above the primary one.
            int x = (short)LOWORD(lParam);
            int y = (short)HIWORD(lParam);
            TrackPopupMenuEx(GetSubMenu(LoadMenuA(NULL, MAKEINTRESOURCE(ResContextMenu)), 0), TPM_VERTICAL, x, y, hWnd,
                             NULL);
        }
        break;

    case WM_NCHITTEST:
        // Full screen: the whole window is client area, so it cannot be moved or sized.
        if (!bWindowed)
            return HTCLIENT;
        break;

    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            PostQuitMessage(0);
        break;

    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case CmdChangeDevice:
            if (bActive && bReady && pDevice) {
                Pause(TRUE);
                // After a failure the window is already closed and the pause is not ended.
                if (SUCCEEDED(SelectDeviceFromDialog()))
                    Pause(FALSE);
            }
            return 0;

        case CmdToggleFullscreen:
            if (bActive && bReady && pDevice) {
                if (FAILED(ToggleWindowedMode()))
                    ShowErrorMessage(ErrResetFailed, ActionExit);
            }
            return 0;

        case CmdToggleTime:
            bTimeRunning = !bTimeRunning;
            if (bTimeRunning)
                FrameTimer(TimerResume);
            else
                FrameTimer(TimerFreeze);
            break;

        case CmdStepOnce:
            if (bTimeRunning)
                FrameTimer(TimerFreeze);
            else
                FrameTimer(TimerStep);
            bTimeRunning = FALSE;
            bStepOnce = TRUE;
            break;

        case CmdExit:
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            return 0;
        }
        break;

    case WM_SYSCOMMAND:
        // Full screen: no moving, sizing, maximising, keyboard menu or monitor power-down.
        if (!bWindowed) {
            switch (wParam) {
            case SC_MOVE:
            case SC_SIZE:
            case SC_MAXIMIZE:
            case SC_KEYMENU:
            case SC_MONITORPOWER:
                return 1;
            }
        }
        break;

    case WM_MOUSEMOVE:
        if (bActive && bReady && pDevice) {
            POINT ptCursor;
            GetCursorPos(&ptCursor);
            ScreenToClient(this->hWnd, &ptCursor);
            pDevice->SetCursorPosition(ptCursor.x, ptCursor.y, 0);
        }
        break;

    case WM_ENTERMENULOOP:
        Pause(TRUE);
        break;

    case WM_EXITMENULOOP:
        Pause(FALSE);
        break;

    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND)
            return TRUE;
        break;

    case WM_ENTERSIZEMOVE:
        // A move or size drag takes no application time.
        if (bTimeRunning)
            FrameTimer(TimerFreeze);
        break;

    case WM_EXITSIZEMOVE:
        if (bTimeRunning)
            FrameTimer(TimerResume);

        if (bActive && bWindowed) {
            RECT rcClientOld = rcClient;

            // The rectangles the switch back to windowed operation restores.
            GetWindowRect(this->hWnd, &rcWindow);
            GetClientRect(this->hWnd, &rcClient);

            // A move, or a size drag back to the old size, keeps the back buffer.
            if (rcClientOld.right - rcClientOld.left != rcClient.right - rcClient.left ||
                rcClientOld.bottom - rcClientOld.top != rcClient.bottom - rcClient.top) {
                if (pDevice) {
                    bReady = FALSE;
                    presentParams.BackBufferWidth = rcClient.right - rcClient.left;
                    presentParams.BackBufferHeight = rcClient.bottom - rcClient.top;
                    if (FAILED(ResetRenderDevice())) {
                        ShowErrorMessage(ErrResetFailed, ActionExit);
                        return 0;
                    }
                    bReady = TRUE;
                }
            }
        }
        break;
    }

    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}
