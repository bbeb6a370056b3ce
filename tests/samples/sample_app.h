// The skeleton the sample programs share, written as any Windows Direct3D 9 program is: a window
// class registered with RegisterClassExA, an overlapped window with the asked client area, a device
// on it, and a PeekMessageA loop that draws a frame whenever no message waits; closing the window
// ends the loop with WM_QUIT. The samples are tests, so the back buffer of the last frame is read
// back through the device before it is presented.
#pragma once

#include <d3d9.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace samples {

// Pixels read back from the device, 0x00RRGGBB, top-down rows.
struct Frame {
    UINT width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + size_t(x)] & 0xFFFFFFu; }
};

// The back buffer copied to a system-memory surface (GetRenderTargetData), then locked and read.
HRESULT ReadBackBuffer(IDirect3DDevice9* device, Frame& frame);

// One sample program: what it creates once, what it draws each frame (Clear to EndScene), what it
// releases before the device goes.
struct Program {
    const char* name;           // window class and caption
    UINT width, height;         // client area; the back buffer takes its size
    D3DFORMAT autoDepthStencil; // D3DFMT_UNKNOWN: no automatic depth buffer
    HRESULT (*init)(IDirect3DDevice9* device);
    void (*render)(IDirect3DDevice9* device);
    void (*cleanup)();
};

struct RunResult {
    HRESULT init = E_FAIL;     // the first failure of start-up, or what init returned
    int exitCode = -1;         // wParam of the WM_QUIT that ended the loop
    int frames = 0;            // frames drawn and presented
    BOOL unregistered = FALSE; // UnregisterClassA once the window was gone
    ULONG deviceRefs = ~0u;    // the device's count after its last Release (0: nothing kept it)
    Frame last;                // the last frame as drawn, before Present
};

// Runs the program as its WinMain would, for the given number of frames.
RunResult Run(const Program& program, int frames);

// Success when the run started, drew the frames, ended with exit code 0, unregistered its class
// once the window was gone, left the device without references and read back a frame of the
// client area's size.
::testing::AssertionResult RanCleanly(const RunResult& run, const Program& program, int frames);

// Channel shift (0 blue, 8 green, 16 red) of a pixel or a 0xAARRGGBB colour.
inline int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

} // namespace samples
