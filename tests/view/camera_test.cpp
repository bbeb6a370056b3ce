// The camera base: key map and key state, buttons and capture, wheel, cursor sampling, velocity
// with and without glide, the clamp to the box, and the view and projection it keeps.
#include "view/camera.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "view_math.h"

namespace {

using namespace viewtest;

// The base with an Update that does nothing, so its own steps can be driven one by one.
class BareCamera : public CBaseCamera {
public:
    void Update(float) override {}
};

LPARAM Point(int x, int y) { return MAKELPARAM((WORD)(short)x, (WORD)(short)y); }

// Gives each test its own 640 by 480 window, because the cursor and capture checks need a real
// handle.
class CameraBase : public ViewTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, as the window is made on top of what it prepares.
        ViewTest::SetUp();
        hwnd = MakeClient(640, 480);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null handle.
        ASSERT_NE(hwnd, (HWND)NULL);
    }
    static void Key(CBaseCamera& camera, UINT vk, bool down)
    {
        // lParam is 0 even for a repeated press, so the camera has to recognise auto-repeat from
        // its own key state and not from the message's repeat bit.
        camera.HandleMessage(NULL, down ? WM_KEYDOWN : WM_KEYUP, vk, 0);
    }
    HWND hwnd = NULL;
};

TEST_F(CameraBase, KeyMap)
{
    // A movement has an arrow or page key, a letter and a numpad digit; the reset has Home alone.
    // Key messages carry virtual key codes, in which letters are upper case: 'a' is 0x61, the code
    // of VK_NUMPAD1, and maps to nothing. The last row would become 'W' if the code were cut to 16
    // bits.
    struct {
        UINT vk;
        CameraAction action;
    } cases[] = {
        {VK_LEFT, MoveLeft},
        {'A', MoveLeft},
        {VK_NUMPAD4, MoveLeft},
        {VK_RIGHT, MoveRight},
        {'D', MoveRight},
        {VK_NUMPAD6, MoveRight},
        {VK_UP, MoveForward},
        {'W', MoveForward},
        {VK_NUMPAD8, MoveForward},
        {VK_DOWN, MoveBackward},
        {'S', MoveBackward},
        {VK_NUMPAD2, MoveBackward},
        {VK_PRIOR, MoveUp},
        {'E', MoveUp},
        {VK_NUMPAD9, MoveUp},
        {VK_NEXT, MoveDown},
        {'Q', MoveDown},
        {VK_NUMPAD3, MoveDown},
        {VK_HOME, ResetCamera},
        {VK_END, NoAction},
        {'X', NoAction},
        {'a', NoAction},
        {VK_NUMPAD5, NoAction},
        {VK_SPACE, NoAction},
        {0, NoAction},
        {0x10000 + 'W', NoAction},
    };
    BareCamera camera;
    for (const auto& c : cases)
        EXPECT_EQ(camera.KeyToAction(c.vk), c.action) << "key " << c.vk;
}

TEST_F(CameraBase, KeyStateBytes)
{
    BareCamera camera;
    for (BYTE b : camera.byKeyState)
        EXPECT_EQ(b, 0);

    Key(camera, 'W', true);
    // 0x01 says that the key is held and 0x80 marks a new press, so a first key-down sets both.
    EXPECT_EQ(camera.byKeyState[MoveForward], 0x81);
    EXPECT_TRUE(camera.IsKeyHeld(camera.byKeyState[MoveForward]));

    // An owner that consumed the press leaves the held bit; auto-repeat must not set it again.
    camera.byKeyState[MoveForward] = KeyHeldBit;
    // VK_UP and not 'W' on purpose: the state belongs to the action, so a second key for an action
    // already held counts as a repeat and sets no new mark.
    Key(camera, VK_UP, true);
    EXPECT_EQ(camera.byKeyState[MoveForward], 0x01) << "auto-repeat of a held action";

    Key(camera, 'W', false);
    EXPECT_EQ(camera.byKeyState[MoveForward], 0x00);
    camera.byKeyState[MoveForward] = 0x81;
    Key(camera, 'W', false);
    // Because the mark outlives the release, a tap that begins and ends between two looks at the
    // state can still be noticed.
    EXPECT_EQ(camera.byKeyState[MoveForward], 0x80) << "key-up clears only the held bit";
    EXPECT_FALSE(camera.IsKeyHeld(camera.byKeyState[MoveForward]));
    Key(camera, 'W', true);
    EXPECT_EQ(camera.byKeyState[MoveForward], 0x81);

    // Keys without an action must leave the whole array alone, on release as well as on press.
    const std::vector<BYTE> before(camera.byKeyState, camera.byKeyState + CBaseCamera::kKeyStateCount);
    Key(camera, 'X', true);
    Key(camera, VK_END, false);
    EXPECT_EQ(std::vector<BYTE>(camera.byKeyState, camera.byKeyState + CBaseCamera::kKeyStateCount), before);
}

TEST_F(CameraBase, KeysGoThroughTheOverriddenMapAndStayInBounds)
{
    class Remapped : public BareCamera {
    public:
        CameraAction KeyToAction(UINT nKey) override
        {
            if (nKey == 'Z')
                return MoveUp;
            // The first value past the seven actions, which an index check that is off by one
            // would let through.
            if (nKey == '7')
                return (CameraAction)7;
            // A value far outside, for a check that would catch only the nearest one.
            if (nKey == '9')
                return (CameraAction)100;
            return NoAction;
        }
    };
    // Key messages have to reach the override through the virtual call. As an override can return
    // any number, the range check belongs in the message handling and not in the map.
    Remapped camera;
    Key(camera, 'W', true);
    EXPECT_EQ(camera.byKeyState[MoveForward], 0) << "the base map is replaced";
    Key(camera, 'Z', true);
    EXPECT_EQ(camera.byKeyState[MoveUp], 0x81);

    // Values beyond the seven actions touch nothing in the camera.
    std::vector<unsigned char> before(sizeof(Remapped)), after(sizeof(Remapped));
    // Compares the bytes of the whole object, because a write past the key array would land in a
    // neighbouring member and not in the array itself.
    std::memcpy(before.data(), (const void*)&camera, sizeof(Remapped));
    Key(camera, '7', true);
    Key(camera, '9', true);
    Key(camera, '7', false);
    Key(camera, '9', false);
    std::memcpy(after.data(), (const void*)&camera, sizeof(Remapped));
    EXPECT_EQ(before, after);
}

TEST_F(CameraBase, ButtonsAndCapture)
{
    BareCamera camera;
    PlaceCursor(hwnd, 50, 60);
    EXPECT_EQ(camera.HandleMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(50, 60)), 1);
    EXPECT_TRUE(camera.bLeftDown);
    EXPECT_EQ(camera.nButtonsDown, ButtonLeft);
    EXPECT_EQ(GetCapture(), hwnd);
    // ptPrevCursor is compared with GetCursorPos, so it holds screen coordinates and not the
    // client point carried in lParam.
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(camera.ptPrevCursor.x, cursor.x) << "restarts at the press";
    EXPECT_EQ(camera.ptPrevCursor.y, cursor.y);

    EXPECT_EQ(camera.HandleMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, 0), 1);
    EXPECT_EQ(camera.HandleMessage(hwnd, WM_MBUTTONDOWN, MK_MBUTTON, 0), 1);
    EXPECT_EQ(camera.nButtonsDown, ButtonLeft | ButtonRight | ButtonMiddle);

    // A release returns 0 although it changes the state, while a press returns 1.
    EXPECT_EQ(camera.HandleMessage(hwnd, WM_LBUTTONUP, 0, 0), 0);
    EXPECT_EQ(camera.HandleMessage(hwnd, WM_MBUTTONUP, 0, 0), 0);
    EXPECT_EQ(GetCapture(), hwnd) << "the right button is still down";
    EXPECT_EQ(camera.nButtonsDown, ButtonRight);
    EXPECT_FALSE(camera.bLeftDown);
    EXPECT_FALSE(camera.bMiddleDown);
    // The capture goes with the last button only. Giving it up at the first release would lose the
    // moves outside the window for a button still down.
    EXPECT_EQ(camera.HandleMessage(hwnd, WM_RBUTTONUP, 0, 0), 0);
    EXPECT_EQ(GetCapture(), (HWND)NULL);
    EXPECT_EQ(camera.nButtonsDown, 0);

    // Windows sends these in place of the second button-down to window classes that ask for
    // double-clicks. The camera ignores them, so the second press of a double-click starts no
    // drag.
    for (UINT dbl : {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK}) {
        EXPECT_EQ(camera.HandleMessage(hwnd, dbl, 0, 0), 0);
        EXPECT_EQ(camera.nButtonsDown, 0);
        EXPECT_EQ(GetCapture(), (HWND)NULL) << "a double-click takes no capture";
    }
}

TEST_F(CameraBase, WheelNotches)
{
    // One notch is 120, and the division drops the remainder toward zero: -119 gives 0 and -121
    // gives -1. Rounding down would make -1 of -119.
    struct {
        int delta;
        int notches;
    } cases[] = {{120, 1}, {-240, -2}, {60, 0}, {-119, 0}, {-121, -1}, {360, 3}, {0, 0}};
    BareCamera camera;
    for (const auto& c : cases) {
        // A value no row expects, so a delta below one notch has to store 0 and cannot pass by
        // leaving the old count.
        camera.nWheelNotches = 99;
        // The delta is the signed high word of wParam; read as unsigned, -240 would become 65296.
        camera.HandleMessage(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)c.delta), 0);
        EXPECT_EQ(camera.nWheelNotches, c.notches) << c.delta;
    }
    camera.HandleMessage(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    camera.HandleMessage(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
    EXPECT_EQ(camera.nWheelNotches, -1) << "the second message replaces the first";
}

TEST_F(CameraBase, SampledMovementIsSmoothed)
{
    BareCamera camera;
    PlaceCursor(hwnd, 100, 100);
    // lParam is 0 while the cursor stands elsewhere, which does no harm because the drag starts
    // from the cursor position that is read at the press.
    camera.HandleMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);

    PlaceCursor(hwnd, 110, 96);
    camera.SampleMouse();
    // The movement is (10, -4), and half of it plus half of the previous (0, 0) is (5, -2).
    EXPECT_EQ(camera.vSmoothedDelta, D3DXVECTOR2(5, -2)) << "two frames: the mean with the previous (0, 0)";
    // The turn rate is the smoothed movement times 0.01, so 5 pixels give 0.05.
    EXPECT_NEAR(camera.vTurnRate.x, 0.05, 1e-7);
    EXPECT_NEAR(camera.vTurnRate.y, -0.02, 1e-7);

    PlaceCursor(hwnd, 130, 96);
    camera.SampleMouse();
    // The new movement (20, 0) is averaged with the smoothed (5, -2) and not with the raw (10,
    // -4), which would give 15 for x.
    EXPECT_EQ(camera.vSmoothedDelta, D3DXVECTOR2(12.5f, -1));

    camera.fSmoothingFrames = 1.0f;
    PlaceCursor(hwnd, 127, 100);
    camera.SampleMouse();
    EXPECT_EQ(camera.vSmoothedDelta, D3DXVECTOR2(-3, 4)) << "one frame: the last delta";

    // The smoothed movement carries over to the next drag, which measures from its own press.
    camera.fSmoothingFrames = 2.0f;
    camera.HandleMessage(hwnd, WM_LBUTTONUP, 0, 0);
    PlaceCursor(hwnd, 300, 300);
    camera.HandleMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PlaceCursor(hwnd, 301, 300);
    camera.SampleMouse();
    // Half of (1, 0) plus half of the old (-3, 4). If the jump to (300, 300) counted as movement,
    // x would be far larger.
    EXPECT_EQ(camera.vSmoothedDelta, D3DXVECTOR2(-1, 2));
}

TEST_F(CameraBase, RecentringPutsTheCursorAtTheDesktopCentre)
{
    BareCamera camera;
    camera.bRecenterCursor = true;
    // A single frame switches the averaging off, so the raw movement can be compared directly.
    camera.fSmoothingFrames = 1.0f;
    PlaceCursor(hwnd, 100, 100);
    camera.HandleMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PlaceCursor(hwnd, 104, 100);
    camera.SampleMouse();
    EXPECT_EQ(camera.vSmoothedDelta, D3DXVECTOR2(4, 0));

    const int cx = GetSystemMetrics(SM_CXSCREEN) / 2, cy = GetSystemMetrics(SM_CYSCREEN) / 2;
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, cx);
    EXPECT_EQ(cursor.y, cy);

    // The step is taken from the centre. If the previous position were still the one sampled
    // before recentring, the camera's own jump to the centre would show up as mouse movement.
    SetCursorPos(cx + 7, cy - 3);
    camera.SampleMouse();
    EXPECT_EQ(camera.vSmoothedDelta, D3DXVECTOR2(7, -3)) << "measured from the centre";
}

TEST_F(CameraBase, VelocityFromTheHeldKeys)
{
    // The speed of 5 is shared between the axes: 5 / sqrt(2) is about 3.54 for two and 5 / sqrt(3)
    // about 2.89 for three. Without normalising the direction, a diagonal would be faster than a
    // straight move.
    const double d = 5.0 / std::sqrt(2.0), t = 5.0 / std::sqrt(3.0);
    // Opposite keys cancel before the direction is normalised, so left, right and down together
    // give the full 5 downward. The vertical part is also dropped first, which keeps forward at 5
    // when down is held too.
    struct {
        std::vector<UINT> keys;
        bool keyMovement, verticalMovement;
        Vec3 velocity;
        const char* what;
    } cases[] = {
        {{}, true, true, {0, 0, 0}, "no key"},
        {{'W'}, true, true, {0, 0, 5}, "forward"},
        {{VK_DOWN}, true, true, {0, 0, -5}, "backward"},
        {{'W', 'D'}, true, true, {d, 0, d}, "diagonal: still 5 units per second"},
        {{'A', VK_NUMPAD8, 'E'}, true, true, {-t, t, t}, "three axes"},
        {{'W', 'S'}, true, true, {0, 0, 0}, "opposite keys cancel"},
        {{'A', 'D', 'Q'}, true, true, {0, -5, 0}, "left and right cancel"},
        {{'E'}, true, false, {0, 0, 0}, "up without vertical movement"},
        {{VK_NEXT, 'W'}, true, false, {0, 0, 5}, "down ignored, forward kept"},
        {{'W', 'D', 'E'}, false, true, {0, 0, 0}, "key movement off"},
        {{VK_HOME}, true, true, {0, 0, 0}, "Home moves nothing"},
    };
    for (const auto& c : cases) {
        // A new camera for each row, as keys held in one would otherwise still count in the next.
        BareCamera camera;
        camera.bKeyMovement = c.keyMovement;
        camera.bVerticalMovement = c.verticalMovement;
        for (UINT k : c.keys)
            Key(camera, k, true);
        // The result is in units per second, so without glide the elapsed time does not enter it:
        // half a second gives the same 5.
        camera.ComputeVelocity(0.5f);
        EXPECT_TRUE(Near(V(camera.vVelocity), c.velocity, 1e-5)) << c.what;
    }

    BareCamera scaled;
    // The scale is the speed itself, so 2 takes the place of the default 5.
    scaled.fMoveScale = 2.0f;
    Key(scaled, 'S', true);
    scaled.ComputeVelocity(0.1f);
    EXPECT_TRUE(Near(V(scaled.vVelocity), {0, 0, -2}, 1e-6));
}

TEST_F(CameraBase, GlideRunsOutLinearlyAndOvershootsOnce)
{
    BareCamera camera;
    camera.bGlide = true;
    Key(camera, 'W', true);
    // While a key is held, a call sets the full velocity and starts the glide time afresh. The
    // deceleration is 5 / 0.25 = 20, what it takes to lose the speed in that time.
    camera.ComputeVelocity(0.1f);
    EXPECT_TRUE(Near(V(camera.vVelocity), {0, 0, 5}, 1e-6));
    EXPECT_EQ(camera.fGlideLeft, 0.25f);
    EXPECT_TRUE(Near(V(camera.vGlideDecel), {0, 0, 20}, 1e-5)) << "the speed lost over the glide's 0.25 s";

    Key(camera, 'W', false);
    // 5 units per second falling by 20 per second for 0.1 s at a time; the last step takes the
    // full amount although only 0.05 s of glide were left.
    const double expected[] = {3, 1, -1, 0, 0};
    // Each call takes off 20 * 0.1 = 2. The time left goes from 0.25 to 0.15 and 0.05, so the
    // third call still finds some and goes from 1 to -1; the fourth finds none and sets zero.
    // Limiting the last step to the time left would change these numbers.
    for (double z : expected) {
        camera.ComputeVelocity(0.1f);
        EXPECT_TRUE(Near(V(camera.vVelocity), {0, 0, z}, 1e-5)) << "expected z " << z;
    }

    // Turning key movement off does not stop a glide in progress.
    Key(camera, 'D', true);
    camera.ComputeVelocity(0.1f);
    camera.bKeyMovement = false;
    // 'D' is still held, but with key movement off it no longer counts. The call is therefore a
    // glide step, from 5 to 3.
    camera.ComputeVelocity(0.1f);
    EXPECT_TRUE(Near(V(camera.vVelocity), {3, 0, 0}, 1e-5));

    // With no glide time the velocity is zero at the first update without a key.
    BareCamera abrupt;
    abrupt.bGlide = true;
    // Dividing the speed by this duration would give an infinite deceleration, which must not
    // reach the velocity.
    abrupt.fGlideDuration = 0.0f;
    Key(abrupt, 'W', true);
    abrupt.ComputeVelocity(0.1f);
    EXPECT_TRUE(Near(V(abrupt.vVelocity), {0, 0, 5}, 1e-6));
    Key(abrupt, 'W', false);
    abrupt.ComputeVelocity(0.1f);
    EXPECT_TRUE(Near(V(abrupt.vVelocity), {0, 0, 0}, 0));

    // Without glide the velocity follows the keys at once.
    BareCamera direct;
    Key(direct, 'W', true);
    direct.ComputeVelocity(0.1f);
    Key(direct, 'W', false);
    direct.ComputeVelocity(0.1f);
    EXPECT_TRUE(Near(V(direct.vVelocity), {0, 0, 0}, 0));
}

TEST_F(CameraBase, ClampToTheBox)
{
    const float nan = std::nanf("");
    // The rows fix the order of the two limits. The lower one comes first and catches NaN, for
    // which every comparison is false. The upper one comes last and wins if the bounds are
    // crossed: 0 is raised to 2 and then cut to 1. The NaN row has different bounds per axis, so
    // mixing up the axes would show.
    struct {
        D3DXVECTOR3 in, lower, upper;
        Vec3 out;
        const char* what;
    } cases[] = {
        {{0.5f, -0.5f, 0}, {-1, -1, -1}, {1, 1, 1}, {0.5, -0.5, 0}, "inside"},
        {{1, -1, 1}, {-1, -1, -1}, {1, 1, 1}, {1, -1, 1}, "on the bounds"},
        {{7, -9, 1.5f}, {-1, -1, -1}, {1, 1, 1}, {1, -1, 1}, "outside"},
        {{nan, 0, nan}, {-1, -2, -3}, {1, 2, 3}, {-1, 0, -3}, "NaN: the lower bound"},
        {{0, 5, -5}, {2, 2, 2}, {1, 1, 1}, {1, 1, 1}, "lower above upper: the upper bound"},
        {{FLT_MAX, -FLT_MAX, 0}, {-1, -1, -1}, {1, 1, 1}, {1, -1, 0}, "extremes"},
    };
    for (const auto& c : cases) {
        BareCamera camera;
        camera.vBoundsMin = c.lower;
        camera.vBoundsMax = c.upper;
        D3DXVECTOR3 v = c.in;
        camera.ClampToBounds(&v);
        EXPECT_TRUE(Near(V(v), c.out, 0)) << c.what;
    }
}

TEST_F(CameraBase, ConstructedView)
{
    // The cursor is placed before construction, because the camera takes its starting point then;
    // otherwise the first sample would contain the way from some other point.
    PlaceCursor(hwnd, 33, 44);
    BareCamera camera;
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(camera.ptPrevCursor.x, cursor.x);
    EXPECT_EQ(camera.ptPrevCursor.y, cursor.y);

    EXPECT_TRUE(Near(camera.matView, Identity(), 0)) << "from the origin toward +z";
    EXPECT_TRUE(Near(V(camera.vEye), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(V(camera.vLookAt), {0, 0, 1}, 0));
    EXPECT_TRUE(Near(V(camera.vHomeLookAt), {0, 0, 1}, 0));
    EXPECT_EQ(camera.fYaw, 0.0f);
    EXPECT_EQ(camera.fPitch, 0.0f);
    // A quarter of pi in radians, that is 45 degrees.
    EXPECT_EQ(camera.fFieldOfView, 0.7853982f);
    EXPECT_EQ(camera.fAspect, 1.0f);
    EXPECT_EQ(camera.fNearZ, 1.0f);
    EXPECT_EQ(camera.fFarZ, 1000.0f);
    // Left-handed projection: the near plane maps to depth 0, the far plane to 1.
    EXPECT_NEAR(TransformPoint(camera.matProjection, {0, 0, 1})[2], 0.0, 1e-6);
    EXPECT_NEAR(TransformPoint(camera.matProjection, {0, 0, 1000})[2], 1.0, 1e-6);
    // At depth 10 the view reaches tan(fov / 2) * 10 to the side, and a point there lands on the
    // edge, x = 1.
    EXPECT_NEAR(TransformPoint(camera.matProjection, {std::tan(0.7853982 / 2) * 10, 0, 10})[0], 1.0, 1e-5);

    camera.SetProjection(1.0f, 2.0f, 0.5f, 50.0f);
    EXPECT_EQ(camera.fFieldOfView, 1.0f);
    EXPECT_EQ(camera.fAspect, 2.0f);
    EXPECT_EQ(camera.fNearZ, 0.5f);
    EXPECT_EQ(camera.fFarZ, 50.0f);
    // The field of view is the vertical one: at depth 20, y = tan(0.5) * 20 reaches the edge. With
    // an aspect of 2, x has to go twice as far.
    EXPECT_NEAR(TransformPoint(camera.matProjection, {0, std::tan(0.5) * 20, 20})[1], 1.0, 1e-5);
    EXPECT_NEAR(TransformPoint(camera.matProjection, {2 * std::tan(0.5) * 20, 0, 20})[0], 1.0, 1e-5);
    EXPECT_NEAR(TransformPoint(camera.matProjection, {0, 0, 50})[2], 1.0, 1e-6);
}

TEST_F(CameraBase, SetViewDerivesYawAndPitch)
{
    const double pi = 3.14159265358979;
    // Yaw is atan2(x, z) of the direction to the look-at point, and pitch is the angle to the
    // horizontal with downward positive. From (1, 2, 3) to (1, 1, 4) the direction is (0, -1, 1),
    // so yaw is 0 and pitch pi / 4. Straight up or down x and z are both 0, and the expected yaw
    // is 0.
    struct {
        D3DXVECTOR3 eye, at;
        double yaw, pitch;
        const char* what;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 0, 0, "ahead"},
        {{0, 0, 0}, {1, 0, 0}, pi / 2, 0, "toward +x: yaw to the right"},
        {{0, 0, 0}, {-2, 0, 2}, -pi / 4, 0, "left diagonal"},
        {{1, 2, 3}, {1, 1, 4}, 0, pi / 4, "looking down: positive pitch"},
        {{0, 0, 0}, {3, 4, 0}, pi / 2, -std::atan2(4.0, 3.0), "up and right"},
        {{0, 0, 0}, {0, 5, 0}, 0, -pi / 2, "straight up"},
        {{0, 3, 0}, {0, -1, 0}, 0, pi / 2, "straight down"},
    };
    for (const auto& c : cases) {
        BareCamera camera;
        camera.SetView(&c.eye, &c.at);
        EXPECT_NEAR(camera.fYaw, c.yaw, 1e-6) << c.what;
        EXPECT_NEAR(camera.fPitch, c.pitch, 1e-6) << c.what;
        EXPECT_TRUE(Near(V(camera.vEye), V(c.eye), 0)) << c.what;
        // SetView also stores its arguments as the home view, to which Reset returns.
        EXPECT_TRUE(Near(V(camera.vHomeEye), V(c.eye), 0)) << c.what;
        EXPECT_TRUE(Near(V(camera.vHomeLookAt), V(c.at), 0)) << c.what;
        // Leaves out straight up and down, where pitch is about 1.571 in size. There the view
        // direction runs along the y axis, and a look-at matrix with y as its up vector has no
        // defined sideways axis.
        if (c.pitch > -1.5 && c.pitch < 1.5) {
            // The view matrix puts the look-at point straight ahead.
            const Vec3 at = TransformPoint(camera.matView, V(c.at));
            EXPECT_TRUE(Near(at, {0, 0, Length(Sub(V(c.at), V(c.eye)))}, 1e-5)) << c.what;
        }
    }

    BareCamera behind;
    const D3DXVECTOR3 origin(0, 0, 0), back(0, 0, -1);
    behind.SetView(&origin, &back);
    // atan2 gives pi or -pi for this direction depending on the sign of a zero x, and both mean
    // the same view.
    EXPECT_NEAR(std::fabs(behind.fYaw), pi, 1e-6) << "looking back";

    BareCamera same;
    const D3DXVECTOR3 p(1, 2, 3);
    same.SetView(&p, &p);
    // A direction of length 0 has no right angles, so the test asks only that they stay finite.
    EXPECT_TRUE(std::isfinite(same.fYaw) && std::isfinite(same.fPitch)) << "eye on the look-at point";
}

TEST_F(CameraBase, HomeViewAndNullArguments)
{
    BareCamera camera;
    const D3DXVECTOR3 eye(1, 2, -5), at(0, 0, 0);
    camera.SetView(&eye, &at);
    const D3DXMATRIX view = camera.matView;

    // The valid pointer in each of these calls holds a value other than the current one, so
    // storing just that half would be noticed.
    camera.SetView(nullptr, &eye);
    camera.SetView(&at, nullptr);
    EXPECT_TRUE(Near(V(camera.vEye), V(eye), 0)) << "a null pointer changes nothing";
    EXPECT_TRUE(Near(camera.matView, view, 0));

    // Written past SetView, so the home view keeps its values and Reset has a difference to undo.
    camera.vEye = D3DXVECTOR3(9, 9, 9);
    camera.vLookAt = D3DXVECTOR3(9, 9, 10);
    camera.fYaw = 3.0f;
    camera.Reset();
    EXPECT_TRUE(Near(V(camera.vEye), V(eye), 0));
    EXPECT_TRUE(Near(V(camera.vLookAt), V(at), 0));
    EXPECT_TRUE(Near(camera.matView, view, 0));
    // The yaw has to be derived again and not just set to 0: from (1, 2, -5) to the origin the
    // direction is (-1, -2, 5), and atan2(-1, 5) is about -0.197.
    EXPECT_NEAR(camera.fYaw, std::atan2(-1.0, 5.0), 1e-6);
}

} // namespace
