// Keys: the SDL key table, the lParam bits of key messages, character translation, key state.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "win32_fixture.h"

namespace {

using namespace win32::testing;

// The mapping loses the side of a key: both Shift keys give VK_SHIFT, and the keypad's Enter gives
// VK_RETURN like the main one.
TEST(KeyTable, SdlKeysToVirtualKeys)
{
    struct {
        int sdl, vk;
    } cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_w, 'W'},
        {SDLK_s, 'S'},
        {SDLK_b, 'B'},
        {SDLK_p, 'P'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, VK_F1},
        {SDLK_F2, VK_F2},
        {SDLK_F10, VK_F10},
        {SDLK_F12, VK_F12},
        {SDLK_UP, VK_UP},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_RIGHT, VK_RIGHT},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_TAB, VK_TAB},
        {SDLK_LSHIFT, VK_SHIFT},
        {SDLK_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, VK_CONTROL},
        {SDLK_RALT, VK_MENU},
        {SDLK_HOME, VK_HOME},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_KP_8, VK_NUMPAD8},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_PAUSE, VK_PAUSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromSdlKeycode(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
    // Zero stands for "no virtual key", so a caller has to test for it before making a key
    // message.
    EXPECT_EQ(VirtualKeyFromSdlKeycode(SDLK_UNKNOWN), 0);
    EXPECT_EQ(VirtualKeyFromSdlKeycode(SDLK_AUDIOPLAY), 0) << "keys without a virtual key are dropped";
}

TEST(KeyTable, EveryEntryIsDistinctAndHasAScanCode)
{
    // Uniqueness is asked of the SDL keycodes and not of the virtual keys, since several keycodes
    // may share one virtual key.
    std::set<int> keycodes;
    std::set<int> letters;
    for (int i = 0; i < KeyTableSize(); ++i) {
        const KeyTableEntry e = KeyTableAt(i);
        EXPECT_TRUE(keycodes.insert(e.sdlKeycode).second) << "keycode listed twice: " << SDL_GetKeyName(e.sdlKeycode);
        EXPECT_GT(e.scanCode, 0) << SDL_GetKeyName(e.sdlKeycode);
        // The scan code stays within seven bits. The extended mark travels apart from it, in bit
        // 24 of lParam, as the left arrow shows further down.
        EXPECT_LT(e.scanCode, 0x80) << SDL_GetKeyName(e.sdlKeycode);
        if (e.vk >= 'A' && e.vk <= 'Z')
            letters.insert(e.vk);
    }
    // A set counts a repeated letter once, so 26 is reached only if each of A to Z has an entry.
    EXPECT_EQ(letters.size(), 26u);
}

class Keys : public Win32Test {};

TEST_F(Keys, RepeatCountPreviousStateAndTransitionBits)
{
    const HWND h = MakeWindow();
    // Empties the queue of what creating the window left there, so that the recording starts with
    // the keys.
    DispatchAll();
    RecordMessages(true);
    InjectKey(h, 'B', true);
    InjectKey(h, 'B', true, true);
    InjectKey(h, 'B', true, true);
    InjectKey(h, 'B', false);
    DispatchAll();
    const auto downs = Recorded(WM_KEYDOWN, h);
    const auto ups = Recorded(WM_KEYUP, h);
    ASSERT_EQ(downs.size(), 3u);
    ASSERT_EQ(ups.size(), 1u);
    // The cast to unsigned comes before the shift, so no sign bit is drawn in from above.
    auto bit = [](LPARAM l, int n) { return (int)(((uint64_t)l >> n) & 1); };
    for (const auto& m : downs) {
        EXPECT_EQ(m.wParam, (WPARAM)'B');
        // Auto-repeat arrives as separate messages with a count of 1 each, not as one message with
        // a count of 2.
        EXPECT_EQ(m.lParam & 0xFFFF, 1) << "repeat count";
        EXPECT_EQ((m.lParam >> 16) & 0xFF, 0x30) << "scan code of B";
        EXPECT_EQ(bit(m.lParam, 31), 0);
    }
    EXPECT_EQ(bit(downs[0].lParam, 30), 0) << "first press: the key was up";
    EXPECT_EQ(bit(downs[1].lParam, 30), 1) << "auto-repeat: the key was down";
    EXPECT_EQ(bit(downs[2].lParam, 30), 1);
    EXPECT_EQ(bit(ups[0].lParam, 30), 1);
    EXPECT_EQ(bit(ups[0].lParam, 31), 1) << "release";
    EXPECT_EQ(ups[0].lParam & 0xFFFF, 1);
    // The release of B is 0xC0300001: count 1, scan code 0x30, bits 30 and 31. Sign extension of
    // that 32-bit value would fill the upper half.
    EXPECT_EQ(ups[0].lParam >> 32, 0) << "lParam holds a 32-bit value";
}

TEST_F(Keys, ExtendedKeysAndKeyState)
{
    const HWND h = MakeWindow();
    DispatchAll();
    RecordMessages(true);
    InjectKey(h, VK_LEFT, true);
    // Takes the injected event in without retrieving its message. That is the moment when the two
    // key states differ: the asynchronous one has changed, while GetKeyState follows the messages
    // the thread has retrieved.
    PumpEvents();
    EXPECT_NE(GetAsyncKeyState(VK_LEFT) & 0x8000, 0) << "the key is down now";
    EXPECT_GE(GetKeyState(VK_LEFT), 0) << "no message retrieved yet says so";
    DispatchAll();
    // GetKeyState returns a signed SHORT, so a set high bit makes the value negative.
    EXPECT_LT(GetKeyState(VK_LEFT), 0) << "down keys have the high bit";
    InjectKey(h, VK_LEFT, false);
    DispatchAll();
    EXPECT_GE(GetKeyState(VK_LEFT), 0);
    const auto downs = Recorded(WM_KEYDOWN, h);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ((downs[0].lParam >> 24) & 1, 1) << "arrow keys are extended";
    // The left arrow shares scan code 0x4B with the keypad's 4; only the extended bit tells them
    // apart.
    EXPECT_EQ((downs[0].lParam >> 16) & 0xFF, 0x4B);
}

// The first W gives 'w'. With Shift held, W gives 'W' and 1 gives '!'. Escape gives the control
// character 0x1B.
TEST_F(Keys, TranslateMessageMakesCharacters)
{
    const HWND h = MakeWindow();
    DispatchAll();
    RecordMessages(true);
    InjectKey(h, 'W', true);
    InjectKey(h, 'W', false);
    InjectKey(h, VK_SHIFT, true);
    InjectKey(h, 'W', true);
    InjectKey(h, '1', true);
    InjectKey(h, VK_SHIFT, false);
    InjectKey(h, VK_F2, true);
    InjectKey(h, VK_ESCAPE, true);
    DispatchAll();
    std::string chars;
    for (const auto& m : Recorded(WM_CHAR, h))
        chars += (char)m.wParam;
    EXPECT_EQ(chars, "wW!\x1B") << "F2 and Shift give no character";
    // The character follows its key-down message at once.
    const auto names = RecordedNames(h);
    const auto firstDown = std::find(names.begin(), names.end(), "WM_KEYDOWN");
    // The iterator is dereferenced next, so the test has to stop here if no key-down was recorded.
    ASSERT_NE(firstDown, names.end());
    // A character queued behind the waiting input would come after the WM_KEYUP of W instead.
    EXPECT_EQ(*(firstDown + 1), "WM_CHAR");
}

TEST_F(Keys, AltMakesSystemKeysAndAltF4Closes)
{
    const HWND h = MakeWindow();
    DispatchAll();
    RecordMessages(true);
    InjectKey(h, VK_MENU, true);
    InjectKey(h, VK_F4, true);
    DispatchAll();
    const auto sys = Recorded(WM_SYSKEYDOWN, h);
    // Alt itself arrives as a system key, so the list holds Alt first and F4 second.
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ((sys[1].lParam >> 29) & 1, 1) << "context code: Alt is down";
    EXPECT_FALSE(IsWindow(h)) << "Alt+F4 closes through WM_SYSCOMMAND";
}

TEST_F(Keys, KeysGoToTheFocusWindow)
{
    const HWND a = MakeWindow();
    const HWND child =
        CreateWindowExA(0, "TestWindow", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, (HMENU)3, NULL, NULL);
    DispatchAll();
    SetFocus(child);
    RecordMessages(true);
    // The key is injected for the parent, yet the message has to reach the child, because the
    // focus decides the receiver and not the window the event came in on.
    InjectKey(a, 'S', true);
    DispatchAll();
    EXPECT_EQ(Recorded(WM_KEYDOWN, child).size(), 1u);
    EXPECT_TRUE(Recorded(WM_KEYDOWN, a).empty());
}

} // namespace
