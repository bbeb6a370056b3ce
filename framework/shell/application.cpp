// The application object: defaults, start-up, the message loop, the window procedure, the final
// release of the renderer, the nesting pause and the error message boxes.
#include "shell/application.h"

#include <cstring>

#include "shell/shell_internal.h"

// Runs a Direct3D program from start-up to exit around one application object. Create enumerates
// devices, makes the window if there is none, then calls InitOnce and creates the device; Run then
// pumps messages and renders when the queue is empty. Window messages reach the object through
// g_pCurrentApp, which the constructor sets. bActive and bReady decide whether frames are drawn,
// and Pause changes bReady through a process-wide count. Failures in start-up go through
// ShowErrorMessage, which asks the window to close.
CD3DApplication* g_pCurrentApp = NULL;
// Zero means not paused. Calls to Pause must come in matching pairs, or the count does not get
// back to 0.
int g_nPauseCount = 0;

namespace shell {

// Appends as much of src as fits and terminates the result. dst must already hold a string, and
// src must not overlap it. With capacity 8, "abc" in dst and "defghi" in src, used is 3, room is
// 4, and dst becomes "abcdefg".
void AppendBounded(char* dst, size_t capacity, const char* src)
{
    // capacity is unsigned, so capacity - 1 would wrap to a huge length if 0 got past this test.
    if (capacity == 0)
        return;
    size_t used = strnlen(dst, capacity - 1);
    size_t room = capacity - 1 - used;
    size_t n = strnlen(src, room);
    std::memcpy(dst + used, src, n);
    dst[used + n] = 0;
}

bool RendererClosed(const CD3DApplication* app)
{
    // A NULL hWnd does not count as closed, because Create asks this before it has made its
    // window.
    return app->pDirect3D == NULL || (app->hWnd != NULL && !IsWindow(app->hWnd));
}

} // namespace shell

CD3DApplication::CD3DApplication()
{
    // Must be set before any window of this class exists: StaticWindowProc uses the pointer for
    // messages that arrive while CreateWindowExA is still running.
    g_pCurrentApp = this;
    dwAdapterCount = 0;
    dwChosenAdapter = 0;
    pDirect3D = NULL;
    pDevice = NULL;
    hWnd = NULL;
    hFocusWnd = NULL;
    bActive = FALSE;
    bReady = FALSE;
    dwDeviceBehavior = 0;
    bTimeRunning = TRUE;
    bStepOnce = FALSE;
    fFramesPerSecond = 0.0f;
    strDeviceDescription[0] = 0;
    strFrameRate[0] = 0;
    strCaption = "D3D Application";
    dwStartWidth = 400;
    dwStartHeight = 300;
    bAutoDepthStencil = FALSE;
    // With these two minimums PickDepthStencilFormat tries D3DFMT_D16 first and passes over
    // D3DFMT_D15S1, which has 15 depth bits.
    dwDepthBitsMin = 16;
    dwStencilBitsMin = 0;
    bFullscreenDeviceCursor = FALSE;
    dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

// ---- Base behaviour of the overridable operations ---------------------------------------------

HRESULT CD3DApplication::CheckDeviceCaps(D3DCAPS9*, DWORD, D3DFORMAT) { return S_OK; }
HRESULT CD3DApplication::InitOnce() { return S_OK; }
HRESULT CD3DApplication::CreateDeviceResources() { return S_OK; }
HRESULT CD3DApplication::PrepareDeviceState() { return S_OK; }
HRESULT CD3DApplication::UpdateScene() { return S_OK; }
HRESULT CD3DApplication::DrawScene() { return S_OK; }
HRESULT CD3DApplication::ReleaseVolatileResources() { return S_OK; }
HRESULT CD3DApplication::ReleaseDeviceResources() { return S_OK; }
HRESULT CD3DApplication::Shutdown() { return S_OK; }

// ---- Start-up ---------------------------------------------------------------------------------

HRESULT CD3DApplication::Create(HINSTANCE hInstance)
{
    HRESULT hr;

    pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (pDirect3D == NULL)
        return ShowErrorMessage(ErrDirect3DInit, ActionExit);

    // Every later failure releases the Direct3D object before its message box.
    auto release = [this] {
        // DestroyRenderer releases the same pointer, so the test and the reset to NULL keep the
        // object from being released twice.
        if (pDirect3D) {
            pDirect3D->Release();
            pDirect3D = NULL;
        }
    };
    // ShowErrorMessage hands the code back, so Create returns the original failure.
    auto fail = [this, &release](HRESULT code) {
        release();
        return ShowErrorMessage(code, ActionExit);
    };

    if (FAILED(hr = EnumerateDevices()))
        return fail(hr);

    // A window made before start-up was closed while enumeration's warning was open: nothing
    // failed, and start-up ends here.
    if (shell::RendererClosed(this)) {
        release();
        return E_ABORT;
    }

    // A program that has set hWnd beforehand keeps its own window, and no class is registered
    // here.
    if (hWnd == NULL) {
        WNDCLASSA wndClass = {0,
                              StaticWindowProc,
                              0,
                              0,
                              hInstance,
                              LoadIconA(hInstance, MAKEINTRESOURCE(ResMainIcon)),
                              LoadCursorA(NULL, IDC_ARROW),
                              (HBRUSH)GetStockObject(WHITE_BRUSH),
                              NULL,
                              "D3D Window"};
        RegisterClassA(&wndClass);

        dwWindowedStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

        // The menu bar is allowed for whether or not the menu can be loaded.
        RECT rc;
        // The start size is that of the client area. AdjustWindowRect moves the left and top edges
        // below zero to make room for the frame, so the window's size is right - left by bottom -
        // top, not right by bottom.
        SetRect(&rc, 0, 0, dwStartWidth, dwStartHeight);
        AdjustWindowRect(&rc, dwWindowedStyle, TRUE);

        HMENU hMenu = LoadMenuA(hInstance, MAKEINTRESOURCE(ResMainMenu));
        hWnd = CreateWindowExA(0, "D3D Window", strCaption, dwWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                               rc.right - rc.left, rc.bottom - rc.top, NULL, hMenu, hInstance, NULL);
    }

    if (hFocusWnd == NULL)
        hFocusWnd = hWnd;

    // Read back from the window itself, which covers a window that was not made above.
    dwWindowedStyle = (DWORD)GetWindowLongA(hWnd, GWL_STYLE);
    GetWindowRect(hWnd, &rcWindow);
    GetClientRect(hWnd, &rcClient);

    // InitOnce runs before there is a device, so an override must leave device objects to
    // CreateDeviceResources.
    if (FAILED(hr = InitOnce()))
        return fail(hr);

    if (FAILED(hr = CreateRenderDevice()))
        return fail(hr);

    // The first request of the process: application time starts at 0 here.
    FrameTimer(TimerResume);

    // Set last, because Run draws no frame until bReady is TRUE.
    bReady = TRUE;
    return S_OK;
}

// ---- Message loop -----------------------------------------------------------------------------

INT CD3DApplication::Run()
{
    HACCEL hAccel = LoadAcceleratorsA(NULL, MAKEINTRESOURCE(ResAccelerators));

    MSG msg;
    ZeroMemory(&msg, sizeof(msg));
    // Looks at the queue without removing anything. If a quit message is already waiting, msg
    // receives it and the loop below does not run; if the queue is empty, the zeroed msg lets the
    // loop start.
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);

    while (msg.message != WM_QUIT) {
        BOOL bGotMsg;
        // An active program polls, so that an empty queue leaves time for a frame. An inactive one
        // blocks in GetMessageA and uses no processor time while it waits.
        if (bActive)
            bGotMsg = PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE);
        else
            bGotMsg = GetMessageA(&msg, NULL, 0, 0);

        if (bGotMsg) {
            if (TranslateAcceleratorA(hWnd, hAccel, &msg) == 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else {
            // GetMessageA returns 0 for WM_QUIT and so also ends up in this branch; testing
            // bActive again keeps a frame from being drawn then. A failed frame closes the window
            // by message, and the loop goes on until WM_QUIT arrives.
            if (bActive && bReady && FAILED(RenderFrame()))
                SendMessageA(hWnd, WM_CLOSE, 0, 0);
        }
    }

    // For WM_QUIT, wParam is the exit code that was given to PostQuitMessage.
    return (INT)msg.wParam;
}

LRESULT CALLBACK CD3DApplication::StaticWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return g_pCurrentApp->HandleMessage(hWnd, uMsg, wParam, lParam);
}

// ---- Shut-down --------------------------------------------------------------------------------

HRESULT CD3DApplication::DestroyRenderer()
{
    // Cleared first, so that Run's test refuses further frames once the release has begun.
    bActive = FALSE;
    bReady = FALSE;

    if (pDevice) {
        // Resources go before the device that made them, and the device goes before the Direct3D
        // object.
        ReleaseVolatileResources();
        ReleaseDeviceResources();
        pDevice->Release();
        pDevice = NULL;
    }

    if (pDirect3D) {
        pDirect3D->Release();
        pDirect3D = NULL;
    }

    // Runs even if no device was ever created, and again on a repeated call, so an override of
    // Shutdown must cope with both.
    return Shutdown();
}

// ---- Pause ------------------------------------------------------------------------------------

void CD3DApplication::Pause(BOOL bPause)
{
    // Two Pause(TRUE) calls bring the count to 2. The first Pause(FALSE) leaves 1 and bReady stays
    // FALSE; the second reaches 0 and frames may be drawn again.
    g_nPauseCount += bPause ? +1 : -1;
    bReady = g_nPauseCount == 0 ? TRUE : FALSE;

    // Only the first of nested pauses freezes the clock and only the return to 0 resumes it.
    if (bPause && g_nPauseCount == 1 && bTimeRunning)
        FrameTimer(TimerFreeze);
    // If bTimeRunning is FALSE the clock was stopped separately, and the end of a pause must not
    // start it.
    if (g_nPauseCount == 0 && bTimeRunning)
        FrameTimer(TimerResume);
}

// ---- Error and warning messages ---------------------------------------------------------------

namespace {

struct ErrorText {
    HRESULT hr;
    const char* text;
};

// Searched from the top by exact code. A code without an entry gets kGenericErrorText.
const ErrorText kErrorTexts[] = {
    {ErrDirect3DInit,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirect3D is correctly "
     "installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that "
     "match\nthe installed Direct3D DLLs."},
    {ErrNoCompatibleDevice, "Could not find any compatible Direct3D\ndevices."},
    {ErrDesktopModeUnusable,
     "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
     "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample."},
    {ErrNoHardwareDevice, "No hardware-accelerated Direct3D devices\nwere found."},
    {ErrHardwareLacksFeatures,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
    {ErrHardwareCannotWindow,
     "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to "
     "see a\nlist of available devices and modes."},
    {ErrHardwareCannotWindowOnDesktop,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
     "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    {ErrHardwareLacksFeaturesOnDesktop,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with "
     "the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available "
     "devices and modes."},
    {ErrLeakedReferences,
     "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
    {ErrMediaMissing, "Could not load required media."},
    {ErrResetFailed, "Could not reset the Direct3D device."},
    {E_OUTOFMEMORY, "Not enough memory."},
    {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
};

const char kGenericErrorText[] = "Generic application error. Enable\ndebug output for detailed information.";

} // namespace

// Shows the text for hr and returns hr unchanged, so that a caller can report and return in one
// statement.
HRESULT CD3DApplication::ShowErrorMessage(HRESULT hr, ErrorAction action)
{
    char strMsg[512];

    const char* text = kGenericErrorText;
    for (const ErrorText& e : kErrorTexts) {
        if (e.hr == hr) {
            text = e.text;
            break;
        }
    }
    // AppendBounded measures what the buffer already holds, so it has to start as an empty string.
    strMsg[0] = 0;
    shell::AppendBounded(strMsg, sizeof(strMsg), text);

    if (action == ActionExit) {
        shell::AppendBounded(strMsg, sizeof(strMsg), "\n\nThis sample will now exit.");
        // The box has no owner because hWnd may still be NULL here. An existing window therefore
        // stays enabled and can be closed while the box is open.
        MessageBoxA(NULL, strMsg, strCaption, MB_ICONERROR);

        // Closes the window and posts the quit message before returning.
        if (hWnd)
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
    } else {
        // This branch sends no WM_CLOSE: the caller carries on with the reference device.
        shell::AppendBounded(strMsg, sizeof(strMsg),
                             "\n\nSwitching to the reference rasterizer,\na software device that implements the "
                             "entire\nDirect3D feature set, but runs very slowly.");
        MessageBoxA(NULL, strMsg, strCaption, MB_ICONWARNING);
    }

    return hr;
}
