// Presentation and display services for the Direct3D device: display modes, frames copied to
// windows, the frame counter with PLATFORM_EXIT_AFTER_FRAMES, screenshots with
// PLATFORM_SCREENSHOT, the retrace wait, full-screen switching and the device-cursor overlay.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "win32/user32/display.h"
#include "win32/kernel32/paths.h"
#include "win32/user32/internal.h"

namespace win32 {
namespace {

// A cursor image for one top-level window, as tightly packed rows of width pixels from the top
// down. Visibility is separate from the image, so the cursor can be hidden and shown without
// supplying it again.
struct Overlay {
    std::vector<uint32_t> argb;
    int width = 0, height = 0, hotX = 0, hotY = 0;
    bool visible = false;
};

// State shared by all windows: the frame counter, the exit limit, the last kept frame and the
// cursor overlays.
struct Presentation {
    bool configured = false;
    uint64_t frames = 0;
    uint64_t exitAfter = 0; // 0: never
    // Value of the frame counter when the limit was set; the limit counts from here.
    uint64_t exitBase = 0;
    bool exitPosted = false;
    // Frames are copied into last only while this is set, which spares the copy when nobody reads
    // it.
    bool keep = false;
    std::string screenshotPath;
    bool atExitRegistered = false;
    std::vector<uint32_t> last;
    int lastWidth = 0, lastHeight = 0;
    std::map<HWND, Overlay> overlays;
    std::vector<uint32_t> scratch;
};

void WriteScreenshotAtExit();

Presentation& P()
{
    // Never freed, because the screenshot handler still uses it at exit. The environment is read
    // on the first call only, so later changes to the variables have no effect.
    static Presentation* p = new Presentation;
    if (!p->configured) {
        p->configured = true;
        if (const char* n = std::getenv("PLATFORM_EXIT_AFTER_FRAMES")) {
            char* end = nullptr;
            const unsigned long long v = std::strtoull(n, &end, 10);
            // The whole value must be a number: for "30x" parsing stops at the x, and the setting
            // is reported and ignored.
            if (end != n && *end == 0)
                p->exitAfter = v;
            else
                std::fprintf(stderr, "platform: PLATFORM_EXIT_AFTER_FRAMES=%s is not a number; ignored\n", n);
        }
        if (const char* s = std::getenv("PLATFORM_SCREENSHOT"); s && *s) {
            p->screenshotPath = s;
            p->keep = true;
        }
    }
    return *p;
}

void WriteScreenshotAtExit()
{
    Presentation& p = P();
    if (!p.screenshotPath.empty() && !p.last.empty())
        WriteBmp(p.screenshotPath.c_str());
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

// Writes the lowest byte first, as BMP needs, whatever the byte order of the machine.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

// Waits for the next 60 Hz tick of the monotonic clock.
void WaitForTick()
{
    constexpr long long kPeriodNs = 1000000000LL / 60;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long t = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    // Picks the next multiple of the period, strictly after now. At 20,000,000 ns the period of
    // 16,666,666 ns gives 33,333,332. Ticks lie on a fixed grid, so time spent on a frame does not
    // add up as drift.
    const long long next = (t / kPeriodNs + 1) * kPeriodNs;
    timespec target{(time_t)(next / 1000000000LL), (long)(next % 1000000000LL)};
    // The deadline is absolute, so a sleep cut short by a signal is simply started again without
    // waiting longer in total.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) != 0) {
    }
}

// Blends the cursor into a frame so that its hot spot lies on the given point. Pixels outside the
// frame are skipped, so a cursor at the edge is cut off.
void Composite(const Overlay& o, uint32_t* frame, int width, int height, POINT at)
{
    for (int y = 0; y < o.height; ++y) {
        const int fy = at.y - o.hotY + y;
        if (fy < 0 || fy >= height)
            continue;
        for (int x = 0; x < o.width; ++x) {
            const int fx = at.x - o.hotX + x;
            if (fx < 0 || fx >= width)
                continue;
            const uint32_t s = o.argb[(size_t)y * (size_t)o.width + (size_t)x];
            const uint32_t a = s >> 24;
            if (!a)
                continue;
            uint32_t& d = frame[(size_t)fy * (size_t)width + (size_t)fx];
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                // Straight alpha blending, where 127 rounds to the nearest value: 255 over 0 with
                // alpha 128 gives (32640 + 127) / 255 = 128.
                out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
            }
            d = out;
        }
    }
}

} // namespace

DisplayMode DesktopMode() { return backend::DesktopMode(); }
std::vector<DisplayMode> DisplayModes() { return backend::Modes(); }
bool IsHeadless() { return backend::Headless(); }

// Takes one finished frame through counting, the optional copy for screenshots, the wait for the
// retrace, the cursor overlay and the backend, and finally checks the exit limit. Headless runs
// skip only the drawing, so counting and screenshots work the same there.
bool PresentToWindow(HWND hwnd, const void* pixels, int width, int height, int pitchBytes, bool waitForVsync)
{
    const HWND top = TopLevelOf(hwnd);
    Window* w = FindLiveWindow(top);
    // A row needs four bytes a pixel: a width of 640 requires a pitch of at least 2560, and a
    // larger pitch is padding.
    if (!w || top == DesktopHandle() || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4)
        return false;
    Presentation& p = P();
    ++p.frames;
    if (p.keep) {
        p.last.resize((size_t)width * (size_t)height);
        // Copied row by row to drop any padding, since readers of last expect exactly width pixels
        // a row.
        for (int y = 0; y < height; ++y)
            std::memcpy(&p.last[(size_t)y * (size_t)width], (const uint8_t*)pixels + (size_t)y * (size_t)pitchBytes,
                        (size_t)width * 4);
        p.lastWidth = width;
        p.lastHeight = height;
        if (!p.screenshotPath.empty() && !p.atExitRegistered) {
            p.atExitRegistered = true;
            std::atexit(WriteScreenshotAtExit);
        }
    }
    if (waitForVsync && TheHooks().retraceWait)
        TheHooks().retraceWait();
    if (backend::Headless()) {
        // With a display the backend gets waitForVsync and does the waiting; headless, the 60 Hz
        // tick sets the pace instead.
        if (waitForVsync)
            WaitForTick();
    } else if (w->backend && !w->minimized) {
        const uint32_t* source = (const uint32_t*)pixels;
        int pitch = pitchBytes;
        auto it = p.overlays.find(top);
        if (it != p.overlays.end() && it->second.visible && w->fullscreen && !it->second.argb.empty()) {
            // The cursor is drawn into a copy, because the caller's pixels are read-only and the
            // kept frame should not contain it.
            p.scratch.resize((size_t)width * (size_t)height);
            for (int y = 0; y < height; ++y)
                std::memcpy(&p.scratch[(size_t)y * (size_t)width],
                            (const uint8_t*)pixels + (size_t)y * (size_t)pitchBytes, (size_t)width * 4);
            POINT at;
            GetCursorPos(&at);
            ScreenToClient(top, &at);
            Composite(it->second, p.scratch.data(), width, height, at);
            source = p.scratch.data();
            pitch = width * 4;
        }
        backend::Present(w->backend, source, width, height, pitch, waitForVsync);
    }
    // With exitBase 100 and a limit of 5 the close is posted at frame 105. exitPosted keeps it to
    // one message, even if the program goes on presenting.
    if (p.exitAfter && !p.exitPosted && p.frames - p.exitBase >= p.exitAfter) {
        p.exitPosted = true;
        PostMessageA(top, WM_CLOSE, 0, 0);
    }
    return true;
}

bool SetWindowFullscreen(HWND hwnd, bool fullscreen, const DisplayMode* mode)
{
    const HWND h = TopLevelOf(hwnd);
    Window* w = FindLiveWindow(h);
    if (!w || h == DesktopHandle())
        return false;
    if (fullscreen) {
        const DisplayMode m = mode ? *mode : DesktopMode();
        // Saved only when coming from windowed operation. A change of mode in full screen would
        // otherwise replace the windowed rectangle with the full-screen one.
        if (!w->fullscreen)
            w->restoreRect = w->rect;
        // If the backend refuses the mode, the function leaves before the flag and the window
        // rectangle change.
        if (!backend::SetFullscreen(w->backend, true, &m))
            return false;
        w->fullscreen = true;
        ApplyWindowRect(h, RECT{0, 0, (LONG)m.width, (LONG)m.height}, 0);
        return true;
    }
    if (!w->fullscreen)
        return true;
    backend::SetFullscreen(w->backend, false, nullptr);
    w->fullscreen = false;
    ApplyWindowRect(h, w->restoreRect, 0);
    return true;
}

bool IsWindowFullscreen(HWND hwnd)
{
    Window* w = FindLiveWindow(TopLevelOf(hwnd));
    return w && w->fullscreen;
}

bool IsWindowMinimized(HWND hwnd)
{
    Window* w = FindLiveWindow(TopLevelOf(hwnd));
    return w && w->minimized;
}

bool WindowHasFocus(HWND hwnd) { return hwnd && GetForegroundWindow() == TopLevelOf(hwnd); }

// Stores the image under the top-level window, where PresentToWindow looks for it. An image that
// is missing, empty or larger than 256 pixels a side leaves the old one in place, but the
// visibility is still applied.
void SetDeviceCursorImage(HWND hwnd, const uint32_t* argb, int w, int h, int hotX, int hotY, bool visible)
{
    const HWND top = TopLevelOf(hwnd);
    if (!FindLiveWindow(top))
        return;
    Overlay& o = P().overlays[top];
    if (argb && w > 0 && h > 0 && w <= 256 && h <= 256) {
        // Copies the pixels, so the caller may release its own after the call.
        o.argb.assign(argb, argb + (size_t)w * (size_t)h);
        o.width = w;
        o.height = h;
        o.hotX = hotX;
        o.hotY = hotY;
    }
    o.visible = visible;
}

// Writes the screenshot while the last frame is at hand and drops the window's overlay, so that a
// new window with the same handle value does not inherit it.
void ForgetWindowFrames(HWND h)
{
    Presentation& p = P();
    if (!p.screenshotPath.empty() && !p.last.empty())
        WriteBmp(p.screenshotPath.c_str());
    p.overlays.erase(h);
}

// Returns to a state without frames or a limit. A limit from the environment is not restored, as
// it is read only once, while a screenshot path stays in force.
void ResetPresentation()
{
    Presentation& p = P();
    p.frames = 0;
    p.exitAfter = 0;
    p.exitBase = 0;
    p.exitPosted = false;
    p.keep = !p.screenshotPath.empty();
    p.last.clear();
    p.lastWidth = p.lastHeight = 0;
    p.overlays.clear();
}

uint64_t FrameCount() { return P().frames; }

// Counts from the current frame and allows a new close message; 0 turns the limit off.
void SetExitAfter(uint64_t frames)
{
    Presentation& p = P();
    p.exitAfter = frames;
    p.exitBase = p.frames;
    p.exitPosted = false;
}

// A screenshot path keeps the copying on even when the caller asks to stop it.
void KeepFrames(bool keep) { P().keep = keep || !P().screenshotPath.empty(); }

bool CopyLastFrame(std::vector<uint32_t>& pixels, int& width, int& height)
{
    const Presentation& p = P();
    if (p.last.empty())
        return false;
    pixels = p.last;
    width = p.lastWidth;
    height = p.lastHeight;
    return true;
}

bool WriteBmp(const char* path)
{
    const Presentation& p = P();
    if (!path || p.last.empty())
        return false;
    const int w = p.lastWidth, h = p.lastHeight;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t row = ((size_t)w * 3 + 3) & ~(size_t)3;
    const size_t image = row * (size_t)h;
    // The 54 bytes are the 14-byte file header and the 40-byte info header; the zero fill also
    // covers the unused fields and the row padding.
    std::vector<uint8_t> b(54 + image, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, (uint32_t)b.size());
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, (uint32_t)w);
    Put32(b, 22, (uint32_t)h); // positive height: bottom-up rows
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    Put32(b, 34, (uint32_t)image);
    Put32(b, 38, 3780); // 96 dpi
    Put32(b, 42, 3780);
    for (int y = 0; y < h; ++y) {
        // Rows are stored from the bottom up, so with a height of 3 the top row goes into the last
        // place, index 2.
        uint8_t* out = &b[54 + row * (size_t)(h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            const uint32_t px = p.last[(size_t)y * (size_t)w + (size_t)x];
            // BMP stores blue, green, red, which is the order of the low bytes of the pixel; the
            // top byte is dropped.
            out[x * 3 + 0] = (uint8_t)px;
            out[x * 3 + 1] = (uint8_t)(px >> 8);
            out[x * 3 + 2] = (uint8_t)(px >> 16);
        }
    }
    std::FILE* f = std::fopen(HostPath(path).c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "platform: cannot write the screenshot %s\n", path);
        return false;
    }
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose comes first in the expression, so the file is closed even after a short write. Its
    // result counts too, because buffered data may fail to be written only then.
    return (std::fclose(f) == 0) && ok;
}

} // namespace win32
