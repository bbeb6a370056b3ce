/*
 * Runs a sample program as a windowed Direct3D 9 application for a given number of frames and
 * records how it went. Run() registers a window class, makes the window and the device, calls the
 * program's init, and renders whenever the message queue is empty. The last frame is copied by
 * ReadBackBuffer() before it is presented, and then the window is asked to close. Tear-down runs
 * in the reverse order of creation, and RanCleanly() turns the record into a test result.
 */
#include "sample_app.h"

#include <cstring>

namespace samples {
namespace {

// WM_CLOSE goes to DefWindowProcA, which destroys the window; the WM_DESTROY that follows posts
// WM_QUIT and so ends the loop in Run().
LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    // While part of the window stays invalid, Windows keeps producing WM_PAINT, and Run() would
    // not find the queue empty to draw a frame.
    case WM_PAINT:
        // The frames are drawn by the loop; the window only has to be marked as painted.
        ValidateRect(hWnd, NULL);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// An overlapped window whose client area is width x height.
HWND CreateSampleWindow(const Program& program, HINSTANCE hInst)
{
    const DWORD style = WS_OVERLAPPEDWINDOW, exStyle = WS_EX_APPWINDOW;
    RECT rc;
    SetRect(&rc, 0, 0, int(program.width), int(program.height));
    // Grows the rectangle outwards by the frame and caption, so left and top turn negative and the
    // window's size is the difference of the sides. With 8-pixel borders, a width of 256 becomes
    // -8 to 264, or 272.
    AdjustWindowRectEx(&rc, style, FALSE, exStyle);
    return CreateWindowExA(exStyle, program.name, program.name, style, 100, 100, rc.right - rc.left, rc.bottom - rc.top,
                           NULL, NULL, hInst, NULL);
}

HRESULT CreateDevice(IDirect3D9* d3d, HWND hWnd, D3DFORMAT depth, IDirect3DDevice9** device)
{
    D3DPRESENT_PARAMETERS pp;
    ZeroMemory(&pp, sizeof pp);
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_UNKNOWN; // the desktop's format; the size follows the window
    // D3DFMT_UNKNOWN from the program means that it wants no depth buffer.
    pp.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    pp.AutoDepthStencilFormat = depth;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                             device);
}

} // namespace

// Each step runs only if the ones before it succeeded, and both surfaces are released on every
// path. On failure the frame is left as it was. Call it before Present: with D3DSWAPEFFECT_DISCARD
// the back buffer's contents are undefined afterwards.
HRESULT ReadBackBuffer(IDirect3DDevice9* device, Frame& frame)
{
    IDirect3DSurface9* back = NULL;
    IDirect3DSurface9* copy = NULL;
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(hr))
        hr = back->GetDesc(&desc);
    // The copy below takes 4 bytes a pixel, so only the two 32-bit formats are accepted.
    if (SUCCEEDED(hr) && desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8)
        hr = E_FAIL;
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source.
    if (SUCCEEDED(hr))
        hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, NULL);
    if (SUCCEEDED(hr))
        hr = device->GetRenderTargetData(back, copy);
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(hr))
        hr = copy->LockRect(&lr, NULL, D3DLOCK_READONLY);
    if (SUCCEEDED(hr)) {
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.pixels.resize(size_t(desc.Width) * desc.Height);
        // Copies row by row because the pitch may exceed width * 4; the frame's rows are packed
        // without padding.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&frame.pixels[size_t(y) * desc.Width],
                        static_cast<const BYTE*>(lr.pBits) + size_t(y) * lr.Pitch, desc.Width * 4);
        copy->UnlockRect();
    }
    if (copy)
        copy->Release();
    if (back)
        back->Release();
    return hr;
}

RunResult Run(const Program& program, int frames)
{
    RunResult result;
    const HINSTANCE hInst = GetModuleHandleA(NULL);
    WNDCLASSEXA wc = {
        sizeof(WNDCLASSEXA), CS_CLASSDC, MsgProc, 0, 0, hInst, NULL, LoadCursorA(NULL, IDC_ARROW), NULL, NULL,
        program.name,        NULL};
    if (!RegisterClassExA(&wc))
        return result;
    HWND hWnd = CreateSampleWindow(program, hInst);
    IDirect3D9* d3d = hWnd ? Direct3DCreate9(D3D_SDK_VERSION) : NULL;
    IDirect3DDevice9* device = NULL;
    // E_FAIL stands for a missing window or Direct3D object. Every later step depends on
    // result.init, but the tear-down below runs either way.
    result.init = d3d ? CreateDevice(d3d, hWnd, program.autoDepthStencil, &device) : E_FAIL;
    if (SUCCEEDED(result.init))
        result.init = program.init(device);
    if (SUCCEEDED(result.init)) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        UpdateWindow(hWnd);
        MSG msg;
        ZeroMemory(&msg, sizeof msg);
        while (msg.message != WM_QUIT) {
            if (PeekMessageA(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            } else if (IsWindow(hWnd)) {
                program.render(device);
                // For frames = 2 the second pass reads the image, presents it and posts WM_CLOSE.
                // That message is taken from the queue before another render, so the count stays
                // at 2. frames must be at least 1, since the count is compared after it is
                // incremented.
                if (++result.frames == frames)
                    ReadBackBuffer(device, result.last);
                device->Present(NULL, NULL, NULL, NULL);
                if (result.frames == frames)
                    PostMessageA(hWnd, WM_CLOSE, 0, 0);
            }
        }
        // WM_QUIT carries the code given to PostQuitMessage.
        result.exitCode = int(msg.wParam);
    }
    // Runs even if init failed or was never reached, so it must cope with resources that were not
    // created. It comes before the device's Release because the program's resources hold
    // references to the device, which would keep deviceRefs above 0.
    program.cleanup();
    if (device)
        result.deviceRefs = device->Release();
    if (d3d)
        d3d->Release();
    // After a full run the window is already gone; it is still there if start-up failed.
    // UnregisterClassA fails while a window of the class exists.
    if (IsWindow(hWnd))
        DestroyWindow(hWnd);
    result.unregistered = UnregisterClassA(program.name, hInst);
    return result;
}

::testing::AssertionResult RanCleanly(const RunResult& run, const Program& program, int frames)
{
    // Stricter than Run(), which carries on with any success code: only S_OK passes. The first
    // check that fails supplies the message.
    if (run.init != S_OK)
        return ::testing::AssertionFailure() << "start-up failed: 0x" << std::hex << run.init;
    if (run.frames != frames)
        return ::testing::AssertionFailure() << run.frames << " frames drawn";
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "exit code " << run.exitCode;
    if (!run.unregistered)
        return ::testing::AssertionFailure() << "the window class stayed registered";
    if (run.deviceRefs != 0)
        return ::testing::AssertionFailure() << run.deviceRefs << " device references left";
    if (run.last.width != program.width || run.last.height != program.height)
        return ::testing::AssertionFailure() << "a frame of " << run.last.width << " x " << run.last.height;
    return ::testing::AssertionSuccess();
}

} // namespace samples
