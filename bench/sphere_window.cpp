// A small program: the benchmark's sphere, textured and depth-tested, in a window, for a number of
// frames (PLATFORM_EXIT_AFTER_FRAMES ends it; Escape or closing the window too).
#include <windows.h>

#include <d3d9.h>

#include "sphere_scene.h"

namespace {

// Opens a window, creates a HAL device on it and redraws the sphere whenever the message queue is
// empty. Escape only posts WM_CLOSE, so the key and the close button share one path: WM_CLOSE
// destroys the window, WM_DESTROY posts the quit message, and the loop in WinMain sees it and
// stops drawing.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

// The exit code tells which start-up step failed: 1 for the window, 2 for Direct3D or the device,
// 3 for the scene.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = "Sphere Window";
    RegisterClassA(&wc);
    RECT rc{0, 0, 800, 600};
    // Grows the rectangle by the frame and caption, so that the client area, not the window, is
    // 800 x 600.
    AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hwnd =
        CreateWindowExA(0, wc.lpszClassName, "Software device: sphere", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, show);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = scene::Params(800, 600, hwnd);
    IDirect3DDevice9* dev = nullptr;
    if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev)))
        return 2;
    scene::Scene s;
    if (!s.Create(dev))
        return 3;
    MSG msg{};
    bool running = true;
    while (running) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                running = false;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The window is already destroyed at this point, so no further frame may be presented to
        // it.
        if (!running)
            break;
        s.Draw(800, 600);
        dev->Present(nullptr, nullptr, nullptr, nullptr);
    }
    s.Release();
    dev->Release();
    d3d->Release();
    return int(msg.wParam);
}
