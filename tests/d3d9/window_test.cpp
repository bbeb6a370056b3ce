// The device with a real window: presentation, the retrace wait, full-screen loss on minimise and
// loss of focus, and the device cursor overlay.
#include <windows.h>

#include <d3d9.h>

#include <gtest/gtest.h>

#include "testing/d3d9_testing.h"
#include "testing/win32_testing.h"

namespace {

namespace wt = win32::testing;

struct WindowDevice : ::testing::Test {
    HWND hwnd = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;

    void SetUp() override
    {
        // The simulated window system and the adapter state are shared by the whole process, so
        // both are reset here and again in TearDown; otherwise counters and injected events would
        // leak from one test into the next.
        wt::Reset();
        d3d9::testing::ResetAll();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "DeviceTestWindow";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, wc.lpszClassName, "device", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
        // A failure here ends SetUp before d3d is set. GoogleTest still runs TearDown, which is
        // why it checks both pointers for null.
        ASSERT_NE(hwnd, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    void TearDown() override
    {
        // The device goes before the interface that made it, and both before the window. A test
        // that releases dev itself must set it to null, or it would be released a second time
        // here.
        if (dev)
            dev->Release();
        if (d3d)
            d3d->Release();
        DestroyWindow(hwnd);
        d3d9::testing::ResetAll();
        wt::Reset();
    }
    D3DPRESENT_PARAMETERS Params(bool windowed, UINT interval)
    {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = windowed ? 0 : 640;
        p.BackBufferHeight = windowed ? 0 : 480;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = hwnd;
        p.Windowed = windowed;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        p.PresentationInterval = interval;
        return p;
    }
};

TEST_F(WindowDevice, WindowedPresentsTheBackBufferAndWaitsOnlyWhenAsked)
{
    D3DPRESENT_PARAMETERS p = Params(true, D3DPRESENT_INTERVAL_IMMEDIATE);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), S_OK);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // CreateDevice writes the size it chose back into p, so p no longer holds the zeros that
    // Params gave it.
    EXPECT_EQ(p.BackBufferWidth, UINT(rc.right - rc.left)); // a zero size takes the client area
    wt::KeepLastFrame(true);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    // The counters are compared as differences, so whatever was counted before this point does not
    // matter.
    uint64_t frames = wt::PresentedFrameCount(), waits = wt::VsyncWaitCount();
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(wt::PresentedFrameCount(), frames + 1);
    EXPECT_EQ(wt::VsyncWaitCount(), waits);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(wt::LastFrame(px, w, h));
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x204060u);

    D3DPRESENT_PARAMETERS vsync = Params(true, D3DPRESENT_INTERVAL_DEFAULT);
    ASSERT_EQ(dev->Reset(&vsync), S_OK);
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    // waits dates from before the first Present, which added none, so the one extra wait belongs
    // to the Present after the Reset.
    EXPECT_EQ(wt::VsyncWaitCount(), waits + 1);
}

TEST_F(WindowDevice, FullScreenDeviceIsLostWhileMinimisedOrUnfocused)
{
    D3DPRESENT_PARAMETERS p = Params(false, D3DPRESENT_INTERVAL_IMMEDIATE);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), S_OK);
    D3DDISPLAYMODE mode;
    d3d->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, 640u); // the adapter runs in the device's mode
    EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
    wt::InjectMinimize(hwnd);
    wt::PumpEvents();
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // While the window is minimised Reset is refused too, so a program has to poll
    // TestCooperativeLevel until it reports D3DERR_DEVICENOTRESET.
    EXPECT_EQ(dev->Reset(&p), D3DERR_DEVICELOST);
    wt::InjectRestore(hwnd);
    wt::InjectFocus(hwnd, true);
    wt::PumpEvents();
    // Getting the window back does not revive the device: it moves from lost to not reset, and the
    // Reset below makes it usable.
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(dev->Reset(&p), S_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);

    // Losing focus alone, with the window still restored, is enough to lose the device.
    wt::InjectFocus(hwnd, false);
    wt::PumpEvents();
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    wt::InjectFocus(hwnd, true);
    wt::PumpEvents();
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The device is released while it still awaits a Reset, and the display mode must come back
    // even so.
    dev->Release();
    dev = nullptr;
    d3d->GetAdapterDisplayMode(0, &mode);
    EXPECT_NE(mode.Width, 640u); // the desktop is back
}

} // namespace
