// The SDL2 backend of user32: windows, presentation, events, display modes, cursors and message
// boxes. Without a display (or with PLATFORM_HEADLESS=1) SDL's offscreen video driver is used.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "win32/user32/backend.h"

namespace win32::backend {

// Carries out the window layer's requests through SDL2 and turns SDL's event queue into
// BackendEvent records. EnsureVideo picks a driver on first use, and its stored outcome decides
// whether presentation, modes, cursors and message boxes reach a display or take a headless path.
// Each SDL window carries its HWND as window data, which is how PollEvents finds an event's
// target. Two maps keyed by SDL window hold the drawing objects and the geometry changes still to
// be echoed, and Destroy clears both before the window goes. One key table serves both the event
// translation and the lookups by virtual key.
const KeyEntry* EntryFor(int sdlKeycode);

namespace {

// The flags are independent: ok without headless is a real display, ok with headless is the
// offscreen driver, and headless without ok means that no driver started.
struct Video {
    bool tried = false;
    bool ok = false;
    bool headless = false;
};

Video& State()
{
    static Video v;
    return v;
}

// An unset variable, an empty one and "0" all count as not set, so PLATFORM_HEADLESS=0 leaves the
// display in use.
bool EnvSet(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// The display the environment names ("DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0"), empty for none.
std::string NamedDisplay()
{
    std::string named;
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        if (!EnvSet(name))
            continue;
        if (!named.empty())
            named += ", ";
        // The second getenv cannot return null here, since EnvSet has just found a value.
        named += std::string(name) + "=" + std::getenv(name);
    }
    return named;
}

// SDL falls back to drivers that show nothing when no display driver can start.
bool ShowsAnything(const char* driver)
{
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

// Makes one attempt and remembers the outcome. It tries the named display first and goes to the
// offscreen driver if there is none, if it fails, or if PLATFORM_HEADLESS asks for that.
bool EnsureVideo()
{
    Video& v = State();
    if (v.tried)
        return v.ok;
    // Set before the attempt, so a failure is neither retried nor reported again by later calls.
    v.tried = true;
    // The hints must precede SDL's start-up. The first keeps SDL from installing its own handlers
    // for SIGINT and SIGTERM, and the second lets the click that focuses a window also arrive as a
    // click.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Running headless is said in one line, unless PLATFORM_HEADLESS asked for it.
    const std::string named = NamedDisplay();
    const bool told = EnvSet("PLATFORM_HEADLESS");
    if (!told && named.empty())
        std::fprintf(stderr, "platform: no display is set (DISPLAY, WAYLAND_DISPLAY); running headless\n");
    if (!told && !named.empty()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "platform: the display (%s) could not be opened (%s); running headless\n",
                         named.c_str(), SDL_GetError());
        } else if (ShowsAnything(SDL_GetCurrentVideoDriver())) {
            v.ok = true;
            return true;
        } else {
            // SDL did start, but with a driver that shows nothing. It is shut down so that the
            // start below can choose the offscreen driver.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            std::fprintf(stderr, "platform: the display (%s) could not be opened; running headless\n", named.c_str());
        }
    }
    // Set before the offscreen start and kept even if that fails, so callers that test only
    // Headless() also avoid the display when there is no driver at all.
    v.headless = true;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        v.ok = true;
    } else {
        std::fprintf(stderr, "platform: no video driver (%s); windows have no display\n", SDL_GetError());
    }
    return v.ok;
}

SDL_Window* Win(BackendWindow w) { return static_cast<SDL_Window*>(w); }

// Gives null when the window no longer exists or the id names none; PollEvents drops such events.
HWND HwndOf(Uint32 windowId)
{
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    return w ? static_cast<HWND>(SDL_GetWindowData(w, "hwnd")) : nullptr;
}

// The sizes and places the layer itself gave a window: the display reports them back as events,
// which are not the user's doing and are dropped.
struct Expected {
    // Pairs of width and height, and of x and y, in the order they were requested.
    std::vector<std::pair<int, int>> sizes, places;
};

// The map is allocated once and never freed, so it can still be used by code that runs while
// static objects are being destroyed at exit.
std::map<SDL_Window*, Expected>& Echoes()
{
    static auto* e = new std::map<SDL_Window*, Expected>;
    return *e;
}

// Reports whether an event matches a requested value, and uses that request up.
bool TakeEcho(std::vector<std::pair<int, int>>& list, int a, int b)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].first == a && list[i].second == b) {
            // Requests older than the match go with it, since the display has moved past them.
            // With 640x480, 800x600 and 1024x768 pending, an event for 800x600 leaves only
            // 1024x768.
            list.erase(list.begin(), list.begin() + (long)i + 1);
            return true;
        }
    return false;
}

// What one window needs for drawing. The texture belongs to the renderer, and width and height are
// those of the texture, not of the window.
struct Surface {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    // Starts at a value that is neither 0 nor 1, so the first Present always applies its setting.
    int vsync = -1;
};

std::map<SDL_Window*, Surface>& Surfaces()
{
    static auto* s = new std::map<SDL_Window*, Surface>;
    return *s;
}

// The texture goes first because destroying a renderer also frees its textures. A window that was
// never drawn has no entry, and nothing happens.
void DropSurface(SDL_Window* w)
{
    auto it = Surfaces().find(w);
    if (it == Surfaces().end())
        return;
    if (it->second.texture)
        SDL_DestroyTexture(it->second.texture);
    if (it->second.renderer)
        SDL_DestroyRenderer(it->second.renderer);
    Surfaces().erase(it);
}

} // namespace

// Starts video if needed, so it can be called before anything else here. It is also true when no
// driver could start.
bool Headless()
{
    EnsureVideo();
    return State().headless;
}

// Returns null without a video driver or when SDL refuses the window. Under the offscreen driver a
// window is still created, so it has a handle although nothing is seen.
BackendWindow CreateTopLevel(HWND hwnd, const char* title, int x, int y, int w, int h, bool visible, bool resizable,
                             bool bordered)
{
    if (!EnsureVideo())
        return nullptr;
    Uint32 flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!bordered)
        flags |= SDL_WINDOW_BORDERLESS;
    // Sizes below 1 are raised to 1, since a window may be asked for with an empty client area.
    SDL_Window* win = SDL_CreateWindow(title ? title : "", x, y, w > 0 ? w : 1, h > 0 ? h : 1, flags);
    if (!win) {
        std::fprintf(stderr, "platform: window not created: %s\n", SDL_GetError());
        return nullptr;
    }
    // HwndOf reads this entry back by the same name; without it the window's events would have no
    // target and be dropped.
    SDL_SetWindowData(win, "hwnd", hwnd);
    return win;
}

// The renderer must go while its window still exists, and both map entries must go because SDL may
// give a later window the same address.
void Destroy(BackendWindow w)
{
    if (!w)
        return;
    DropSurface(Win(w));
    Echoes().erase(Win(w));
    SDL_DestroyWindow(Win(w));
}

void SetTitle(BackendWindow w, const char* title)
{
    if (w)
        SDL_SetWindowTitle(Win(w), title ? title : "");
}

// Moves and resizes the window, noting each request so that PollEvents can tell its echo from a
// change made by the user.
void SetGeometry(BackendWindow w, int x, int y, int width, int height)
{
    if (!w)
        return;
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    int cx, cy, cw, ch;
    SDL_GetWindowPosition(Win(w), &cx, &cy);
    SDL_GetWindowSize(Win(w), &cw, &ch);
    Expected& e = Echoes()[Win(w)];
    // Only a real change is noted. A request that changes nothing may bring no event, and its
    // entry would then swallow a later move by the user to the same place.
    if (cx != x || cy != y) {
        // Echoes that never arrive must not pile up. With 17 entries the oldest is dropped before
        // the new one is added, so the list never exceeds 17.
        if (e.places.size() > 16)
            e.places.erase(e.places.begin());
        e.places.push_back({x, y});
        SDL_SetWindowPosition(Win(w), x, y);
    }
    if (cw != width || ch != height) {
        if (e.sizes.size() > 16)
            e.sizes.erase(e.sizes.begin());
        e.sizes.push_back({width, height});
        SDL_SetWindowSize(Win(w), width, height);
    }
}

void SetBordered(BackendWindow w, bool bordered, bool resizable)
{
    if (!w)
        return;
    SDL_SetWindowBordered(Win(w), bordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(Win(w), resizable ? SDL_TRUE : SDL_FALSE);
}

void Show(BackendWindow w, bool show)
{
    if (!w)
        return;
    if (show)
        SDL_ShowWindow(Win(w));
    else
        SDL_HideWindow(Win(w));
}

void Minimize(BackendWindow w)
{
    if (w)
        SDL_MinimizeWindow(Win(w));
}

void Restore(BackendWindow w)
{
    if (w)
        SDL_RestoreWindow(Win(w));
}

void SetTopmost(BackendWindow w, bool topmost)
{
    if (w)
        SDL_SetWindowAlwaysOnTop(Win(w), topmost ? SDL_TRUE : SDL_FALSE);
}

// Returns whether the switch succeeded; a null window counts as success because there is nothing
// to switch.
bool SetFullscreen(BackendWindow w, bool fullscreen, const DisplayMode* mode)
{
    if (!w)
        return true;
    if (!fullscreen)
        return SDL_SetWindowFullscreen(Win(w), 0) == 0;
    // The request is matched to the closest mode of the first display. If there is none, the
    // window keeps the mode it had. The mode is set before entering fullscreen so that the switch
    // uses it.
    if (mode) {
        SDL_DisplayMode want{};
        want.w = (int)mode->width;
        want.h = (int)mode->height;
        want.refresh_rate = (int)mode->refreshRate;
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(0, &want, &closest))
            SDL_SetWindowDisplayMode(Win(w), &closest);
    }
    return SDL_SetWindowFullscreen(Win(w), SDL_WINDOW_FULLSCREEN) == 0;
}

// Draws one frame. The renderer and texture are made on first use and kept for later frames;
// headless runs return before making either.
void Present(BackendWindow w, const uint32_t* pixels, int width, int height, int pitchBytes, bool vsync)
{
    if (!w || Headless())
        return;
    Surface& s = Surfaces()[Win(w)];
    if (!s.renderer) {
        // A display without accelerated rendering still gets a picture through the software
        // renderer.
        s.renderer = SDL_CreateRenderer(Win(w), -1, SDL_RENDERER_ACCELERATED);
        if (!s.renderer)
            s.renderer = SDL_CreateRenderer(Win(w), -1, SDL_RENDERER_SOFTWARE);
        if (!s.renderer) {
            std::fprintf(stderr, "platform: no renderer for the window: %s\n", SDL_GetError());
            // The lookup above created an entry, which is removed so that the next frame starts
            // afresh. The reference s is dangling after this line.
            Surfaces().erase(Win(w));
            return;
        }
    }
    if (s.vsync != (int)vsync) {
        SDL_RenderSetVSync(s.renderer, vsync ? 1 : 0);
        s.vsync = vsync;
    }
    // A texture has a fixed size, so a frame of another size needs a new one. Frames of the same
    // size reuse it.
    if (!s.texture || s.width != width || s.height != height) {
        if (s.texture)
            SDL_DestroyTexture(s.texture);
        // Each pixel is a 32-bit value laid out as 0xAARRGGBB. If creation fails, the null texture
        // makes the next call try again.
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        s.width = width;
        s.height = height;
        if (!s.texture)
            return;
    }
    // The pitch is the distance between rows in bytes: 2560 for 640 pixels without padding.
    SDL_UpdateTexture(s.texture, nullptr, pixels, pitchBytes);
    // With no rectangles given, the whole texture is stretched over the whole window, so the frame
    // and the window may differ in size.
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

// Appends to out without clearing it. Only the wait for the first event can block; the rest of the
// queue is then drained without waiting.
void PollEvents(std::vector<BackendEvent>& out, int waitMs)
{
    if (!EnsureVideo()) {
        // There is no event queue to wait on, so the time is slept away; otherwise a caller's
        // message loop would spin.
        if (waitMs > 0)
            SDL_Delay((Uint32)waitMs);
        return;
    }
    SDL_Event e;
    bool have = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
    // A continue anywhere in the switches below moves on to the next event and drops the current
    // one, while a break leads to the push at the end.
    for (; have; have = SDL_PollEvent(&e) != 0) {
        BackendEvent b;
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            b.type = BackendEvent::Key;
            b.hwnd = HwndOf(e.key.windowID);
            {
                // Keys that are not in the table produce no event.
                const KeyEntry* entry = EntryFor(e.key.keysym.sym);
                if (!entry)
                    continue;
                b.vk = entry->vk;
                b.scanCode = entry->scanCode;
                b.extended = entry->extended;
            }
            b.down = e.type == SDL_KEYDOWN;
            b.repeat = e.key.repeat != 0;
            break;
        case SDL_MOUSEMOTION:
            b.type = BackendEvent::MouseMove;
            b.hwnd = HwndOf(e.motion.windowID);
            b.x = e.motion.x;
            b.y = e.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Buttons other than left, right and middle are dropped, which keeps the numbering
            // below to 0, 1 and 2.
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
                e.button.button != SDL_BUTTON_MIDDLE)
                continue;
            b.type = BackendEvent::MouseButton;
            b.hwnd = HwndOf(e.button.windowID);
            b.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            b.down = e.type == SDL_MOUSEBUTTONDOWN;
            b.x = e.button.x;
            b.y = e.button.y;
            break;
        case SDL_MOUSEWHEEL:
            b.type = BackendEvent::MouseWheel;
            b.hwnd = HwndOf(e.wheel.windowID);
            // A flipped device reports the opposite sign, so -2 becomes 2 and callers see one
            // convention. Purely horizontal scrolling has y = 0 and is dropped below.
            b.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (!b.wheel)
                continue;
            break;
        case SDL_WINDOWEVENT:
            b.hwnd = HwndOf(e.window.windowID);
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // A size that SetGeometry asked for is dropped here; any other size is passed on.
                if (TakeEcho(Echoes()[SDL_GetWindowFromID(e.window.windowID)].sizes, e.window.data1, e.window.data2))
                    continue;
                // For this event x and y carry the new width and height, not a position.
                b.type = BackendEvent::Resized;
                b.x = e.window.data1;
                b.y = e.window.data2;
                break;
            case SDL_WINDOWEVENT_MOVED:
                if (TakeEcho(Echoes()[SDL_GetWindowFromID(e.window.windowID)].places, e.window.data1, e.window.data2))
                    continue;
                b.type = BackendEvent::Moved;
                b.x = e.window.data1;
                b.y = e.window.data2;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                b.type = BackendEvent::Minimized;
                break;
            case SDL_WINDOWEVENT_RESTORED:
                b.type = BackendEvent::Restored;
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                b.type = BackendEvent::Maximized;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                b.type = BackendEvent::Close;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                b.type = BackendEvent::FocusGained;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                b.type = BackendEvent::FocusLost;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                b.type = BackendEvent::Exposed;
                break;
            default:
                continue;
            }
            break;
        default:
            continue;
        }
        // An event whose window is gone, or carries no HWND, has nobody to receive it.
        if (b.hwnd)
            out.push_back(b);
    }
}

// Describes the first display. A refresh rate of 0 means SDL does not know it, and 60 is used
// instead. Headless runs and failed queries get a fixed 1280x1024 at 60, which is also in the
// fallback list of Modes.
DisplayMode DesktopMode()
{
    if (!Headless()) {
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0)
            return {(UINT)m.w, (UINT)m.h, (UINT)(m.refresh_rate > 0 ? m.refresh_rate : 60)};
    }
    return {1280, 1024, 60};
}

std::vector<DisplayMode> Modes()
{
    std::vector<DisplayMode> modes;
    if (!Headless()) {
        const int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0)
                continue;
            const DisplayMode d{(UINT)m.w, (UINT)m.h, (UINT)(m.refresh_rate > 0 ? m.refresh_rate : 60)};
            // SDL can list one size and rate several times with different pixel formats. The
            // format is not kept here, so those would become identical entries.
            bool seen = false;
            for (const DisplayMode& x : modes)
                seen = seen || (x.width == d.width && x.height == d.height && x.refreshRate == d.refreshRate);
            if (!seen)
                modes.push_back(d);
        }
        // A display that yields no usable mode falls through to the fixed list, so the result is
        // never empty.
        if (!modes.empty())
            return modes;
    }
    // A realistic monitor's list; modes that differ only in refresh rate are separate entries.
    return {{640, 480, 60},  {640, 480, 75},  {800, 600, 60},  {800, 600, 75},   {1024, 768, 60}, {1024, 768, 75},
            {1152, 864, 75}, {1280, 720, 60}, {1280, 960, 60}, {1280, 1024, 60}, {1280, 1024, 75}};
}

// Chooses the pointer's shape from a cursor number. Numbers without a case get the arrow, and 0
// hides the pointer.
void SetSystemCursor(int idc)
{
    if (Headless())
        return;
    static std::map<int, SDL_Cursor*> cache;
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (idc) {
    case 0:
        // The other cases change only the shape, so the pointer stays hidden until
        // ShowCursor(true).
        SDL_ShowCursor(SDL_DISABLE);
        return;
    case 32513:
        id = SDL_SYSTEM_CURSOR_IBEAM;
        break;
    case 32514:
        id = SDL_SYSTEM_CURSOR_WAIT;
        break;
    case 32515:
        id = SDL_SYSTEM_CURSOR_CROSSHAIR;
        break;
    case 32642:
        id = SDL_SYSTEM_CURSOR_SIZENWSE;
        break;
    case 32643:
        id = SDL_SYSTEM_CURSOR_SIZENESW;
        break;
    case 32644:
        id = SDL_SYSTEM_CURSOR_SIZEWE;
        break;
    case 32645:
        id = SDL_SYSTEM_CURSOR_SIZENS;
        break;
    case 32640:
    case 32646:
        id = SDL_SYSTEM_CURSOR_SIZEALL;
        break;
    case 32648:
        id = SDL_SYSTEM_CURSOR_NO;
        break;
    case 32649:
        id = SDL_SYSTEM_CURSOR_HAND;
        break;
    case 32650:
        id = SDL_SYSTEM_CURSOR_WAITARROW;
        break;
    default:
        break;
    }
    // The reference points into the cache, so a new cursor is stored by the assignment below and
    // each shape is created once. A failed creation leaves null and is tried again next time.
    SDL_Cursor*& c = cache[id];
    if (!c)
        c = SDL_CreateSystemCursor(id);
    if (c)
        SDL_SetCursor(c);
}

// Sets the state directly and keeps no count: one call with true shows the pointer however often
// it was hidden.
void ShowCursor(bool show)
{
    if (!Headless())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// The coordinates are those of the whole desktop, not of a window.
void WarpMouse(int screenX, int screenY)
{
    if (!Headless())
        SDL_WarpMouseGlobal(screenX, screenY);
}

// While captured, the mouse keeps reporting to the window even outside it, as a drag across the
// border needs.
void CaptureMouse(bool capture)
{
    if (!Headless())
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

// Blocks until the box is answered and returns the ID of the chosen button. It returns -1 when no
// box could be shown, on which MessageBoxA prints the text and answers IDOK.
int ShowMessageBox(const char* text, const char* caption, UINT type)
{
    if (Headless())
        return -1;
    struct Button {
        int id;
        const char* label;
    };
    // Indexed by the button-set bits of type, so the rows must stay in the order of MB_OK (0) to
    // MB_CANCELTRYCONTINUE (6).
    static const std::vector<Button> kButtons[] = {
        {{IDOK, "OK"}},
        {{IDOK, "OK"}, {IDCANCEL, "Cancel"}},
        {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}},
        {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}},
        {{IDYES, "Yes"}, {IDNO, "No"}},
        {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}},
        {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}},
    };
    // Type 0x124, which is MB_YESNO, MB_ICONQUESTION and MB_DEFBUTTON2, gives kind 4, the Yes and
    // No row, and default index 1, the No button. An unknown kind falls back to a single OK.
    const UINT kind = type & MB_TYPEMASK;
    const std::vector<Button>& buttons = kButtons[kind < 7 ? kind : 0];
    // A default beyond the last button falls back to the first: MB_DEFBUTTON3 on a Yes and No box
    // gives index 2, which is not below 2, so Yes is the default.
    const size_t defaultIndex = ((type & MB_DEFMASK) >> 8) < buttons.size() ? ((type & MB_DEFMASK) >> 8) : 0;
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = i == defaultIndex ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        // Escape answers with Cancel where there is one, or with the only button. In other boxes
        // no button is tied to Escape.
        if (buttons[i].id == IDCANCEL || (buttons.size() == 1))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].id, buttons[i].label});
    }
    const UINT icon = type & MB_ICONMASK;
    const Uint32 flags = icon == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                         : icon == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
    // The box refers to the button data by pointer, so data must not change or go out of scope
    // before the call below returns.
    const SDL_MessageBoxData box{flags,       nullptr, caption ? caption : "Error", text ? text : "", (int)data.size(),
                                 data.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return -1;
    // Closing the box without a button counts as its cancel button, or OK.
    if (pressed < 0)
        pressed = (kind == MB_OK) ? IDOK : (kind == MB_YESNO ? IDNO : IDCANCEL);
    return pressed;
}

// ---- The key table ----------------------------------------------------------------------------
// SDL keycode -> virtual key, with the key's set-1 scan code and extended flag for lParam.

const std::vector<KeyEntry>& KeyTable()
{
    // Built on first use and never changed afterwards, so the pointers that EntryFor hands out
    // stay valid.
    static const std::vector<KeyEntry> table = [] {
        std::vector<KeyEntry> t;
        // Indexed by the letter's place in the alphabet, while the codes follow the keyboard's
        // rows, so they cannot be computed from the letter.
        static const int kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        for (int i = 0; i < 26; ++i)
            t.push_back({SDLK_a + i, 'A' + i, kLetterScan[i], false});
        // The digits 1 to 9 have consecutive codes, 0x02 to 0x0A. Zero sits after 9 on the
        // keyboard and is added separately with 0x0B.
        for (int i = 1; i <= 9; ++i)
            t.push_back({SDLK_0 + i, '0' + i, 0x01 + i, false});
        t.push_back({SDLK_0, '0', 0x0B, false});
        // F1 to F10 run from 0x3B to 0x44. F11 and F12 do not continue that run and are listed
        // below.
        for (int i = 0; i < 10; ++i)
            t.push_back({SDLK_F1 + i, VK_F1 + i, 0x3B + i, false});
        // Order matters where keys share a virtual key, because ScanCodeFor takes the first match:
        // left Shift, Ctrl and Alt come before the right ones, and the main Enter before the
        // keypad's. The extended flag separates keys that share a scan code, such as Up and keypad
        // 8, both 0x48.
        const KeyEntry rest[] = {
            {SDLK_F11, VK_F11, 0x57, false},
            {SDLK_F12, VK_F12, 0x58, false},
            {SDLK_ESCAPE, VK_ESCAPE, 0x01, false},
            {SDLK_BACKSPACE, VK_BACK, 0x0E, false},
            {SDLK_TAB, VK_TAB, 0x0F, false},
            {SDLK_RETURN, VK_RETURN, 0x1C, false},
            {SDLK_SPACE, VK_SPACE, 0x39, false},
            {SDLK_LSHIFT, VK_SHIFT, 0x2A, false},
            {SDLK_RSHIFT, VK_SHIFT, 0x36, false},
            {SDLK_LCTRL, VK_CONTROL, 0x1D, false},
            {SDLK_RCTRL, VK_CONTROL, 0x1D, true},
            {SDLK_LALT, VK_MENU, 0x38, false},
            {SDLK_RALT, VK_MENU, 0x38, true},
            {SDLK_CAPSLOCK, VK_CAPITAL, 0x3A, false},
            {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
            {SDLK_SCROLLLOCK, VK_SCROLL, 0x46, false},
            {SDLK_PAUSE, VK_PAUSE, 0x45, false},
            {SDLK_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
            {SDLK_UP, VK_UP, 0x48, true},
            {SDLK_DOWN, VK_DOWN, 0x50, true},
            {SDLK_LEFT, VK_LEFT, 0x4B, true},
            {SDLK_RIGHT, VK_RIGHT, 0x4D, true},
            {SDLK_HOME, VK_HOME, 0x47, true},
            {SDLK_END, VK_END, 0x4F, true},
            {SDLK_PAGEUP, VK_PRIOR, 0x49, true},
            {SDLK_PAGEDOWN, VK_NEXT, 0x51, true},
            {SDLK_INSERT, VK_INSERT, 0x52, true},
            {SDLK_DELETE, VK_DELETE, 0x53, true},
            {SDLK_KP_0, VK_NUMPAD0, 0x52, false},
            {SDLK_KP_1, VK_NUMPAD1, 0x4F, false},
            {SDLK_KP_2, VK_NUMPAD2, 0x50, false},
            {SDLK_KP_3, VK_NUMPAD3, 0x51, false},
            {SDLK_KP_4, VK_NUMPAD4, 0x4B, false},
            {SDLK_KP_5, VK_NUMPAD5, 0x4C, false},
            {SDLK_KP_6, VK_NUMPAD6, 0x4D, false},
            {SDLK_KP_7, VK_NUMPAD7, 0x47, false},
            {SDLK_KP_8, VK_NUMPAD8, 0x48, false},
            {SDLK_KP_9, VK_NUMPAD9, 0x49, false},
            {SDLK_KP_PERIOD, VK_DECIMAL, 0x53, false},
            {SDLK_KP_PLUS, VK_ADD, 0x4E, false},
            {SDLK_KP_MINUS, VK_SUBTRACT, 0x4A, false},
            {SDLK_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
            {SDLK_KP_DIVIDE, VK_DIVIDE, 0x35, true},
            {SDLK_KP_ENTER, VK_RETURN, 0x1C, true},
            {SDLK_SEMICOLON, VK_OEM_1, 0x27, false},
            {SDLK_EQUALS, VK_OEM_PLUS, 0x0D, false},
            {SDLK_COMMA, VK_OEM_COMMA, 0x33, false},
            {SDLK_MINUS, VK_OEM_MINUS, 0x0C, false},
            {SDLK_PERIOD, VK_OEM_PERIOD, 0x34, false},
            {SDLK_SLASH, VK_OEM_2, 0x35, false},
            {SDLK_BACKQUOTE, VK_OEM_3, 0x29, false},
            {SDLK_LEFTBRACKET, VK_OEM_4, 0x1A, false},
            {SDLK_BACKSLASH, VK_OEM_5, 0x2B, false},
            {SDLK_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
            {SDLK_QUOTE, VK_OEM_7, 0x28, false},
            {SDLK_LGUI, VK_LWIN, 0x5B, true},
            {SDLK_RGUI, VK_RWIN, 0x5C, true},
            {SDLK_APPLICATION, VK_APPS, 0x5D, true},
        };
        for (const KeyEntry& e : rest)
            t.push_back(e);
        return t;
    }();
    return table;
}

// Returns null for a key that is not listed. The pointer refers into the shared table and must not
// be freed.
const KeyEntry* EntryFor(int sdlKeycode)
{
    for (const KeyEntry& e : KeyTable())
        if (e.sdlKeycode == sdlKeycode)
            return &e;
    return nullptr;
}

// Left and right modifiers give the same result, for example VK_SHIFT for either Shift key; an
// unlisted key gives 0.
int VirtualKeyFromKeycode(int sdlKeycode)
{
    const KeyEntry* e = EntryFor(sdlKeycode);
    return e ? e->vk : 0;
}

// The reverse lookup cannot tell left from right: VK_CONTROL gives 0x1D without the extended flag,
// the left key. The extended pointer may be null, and an unknown key gives 0 and clears the flag.
int ScanCodeFor(int vk, bool* extended)
{
    for (const KeyEntry& e : KeyTable())
        if (e.vk == vk) {
            if (extended)
                *extended = e.extended;
            return e.scanCode;
        }
    if (extended)
        *extended = false;
    return 0;
}

} // namespace win32::backend
