// The first-person camera under injected mouse and keyboard input: turning by drags, movement along
// the view, Home, the box, and the placement matrix.
#include "view/camera.h"

#include <cmath>

#include "view_math.h"

namespace {

using namespace viewtest;
namespace wt = win32::testing;

// Cast to float this becomes 1.57079637, the float nearest to pi/2, so the pitch limits can be
// tested with exact equality.
const double kHalfPi = 1.5707964;

// The direction the camera looks in, from its yaw and pitch (+x right, +y up, +z ahead).
Vec3 Heading(double yaw, double pitch)
{
    // The result has length 1. Positive pitch looks down, hence the minus sign: yaw 0 with pitch
    // 0.05 gives about (0, -0.05, 0.999).
    return {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

// Input reaches the camera in two steps. The helpers inject an event and dispatch it, which runs
// the hook and so HandleMessage; the camera's view changes only at the Update that follows, which
// is why the tests check after an Update.
class FirstPerson : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        hwnd = MakeClient(640, 480);
        ASSERT_NE(hwnd, (HWND)NULL);
        // The hook holds this address for the whole test. Fresh assigns into the same object
        // instead of creating another, so the pointer stays valid.
        CFirstPersonCamera* target = &camera;
        // The owner's window procedure forwards every message to the camera.
        ScriptedProc::Hook() = [target](HWND h, UINT m, WPARAM w, LPARAM l, bool&) -> LRESULT {
            target->HandleMessage(h, m, w, l);
            return 0;
        };
        Fresh();
    }
    // A newly constructed camera with the cursor at the client centre.
    void Fresh()
    {
        // Dispatched before the assignment, so the old camera state takes this message and is then
        // overwritten. The new state starts without any message from an earlier case.
        wt::InjectMouseMove(hwnd, 320, 240);
        DispatchAll();
        camera = CFirstPersonCamera();
    }
    void Press(wt::MouseButton button = wt::ButtonLeft)
    {
        // The button goes down where the cursor already is, so a press adds no movement of its own
        // to the drag.
        const POINT p = ClientCursor(hwnd);
        wt::InjectMouseButton(hwnd, button, true, p.x, p.y);
        DispatchAll();
    }
    void Release(wt::MouseButton button = wt::ButtonLeft)
    {
        const POINT p = ClientCursor(hwnd);
        wt::InjectMouseButton(hwnd, button, false, p.x, p.y);
        DispatchAll();
    }
    // Moves the cursor by (dx, dy) client pixels, then one update of dt seconds.
    void MoveAndUpdate(int dx, int dy, float dt = 0.01f)
    {
        // Relative to the present position, so repeated calls add up. Six moves of 30 down from
        // the centre end at y = 420, still inside the 480-pixel client area.
        const POINT p = ClientCursor(hwnd);
        wt::InjectMouseMove(hwnd, p.x + dx, p.y + dy);
        DispatchAll();
        camera.Update(dt);
    }
    void Key(int vk, bool down)
    {
        wt::InjectKey(hwnd, vk, down);
        DispatchAll();
    }
    // Deliberately not normalised: comparing it with a unit vector also checks that the look-at
    // point is one unit from the eye.
    Vec3 LookDirection() const { return Sub(V(camera.vLookAt), V(camera.vEye)); }

    HWND hwnd = NULL;
    CFirstPersonCamera camera;
};

TEST_F(FirstPerson, DragsTurnTheView)
{
    struct {
        int dx, dy;
        bool inverted;
        double yaw, pitch;
        const char* what;
    } cases[] = {
        // One sample smoothed over two frames: half the movement, 0.01 radians per pixel.
        {10, 0, false, 0.05, 0, "right: toward +x"}, {-10, 0, false, -0.05, 0, "left"},
        {0, 10, false, 0, 0.05, "down: tilts down"}, {0, 10, true, 0, -0.05, "down, inverted: tilts up"},
        {6, -4, false, 0.03, -0.02, "up and right"},
    };
    for (const auto& c : cases) {
        Fresh();
        // Set after Fresh, which would overwrite the flag together with the angles and the
        // smoothed turn rate of the previous case.
        camera.bPitchInverted = c.inverted;
        Press();
        MoveAndUpdate(c.dx, c.dy);
        EXPECT_NEAR(camera.fYaw, c.yaw, 1e-6) << c.what;
        EXPECT_NEAR(camera.fPitch, c.pitch, 1e-6) << c.what;
        EXPECT_TRUE(Near(LookDirection(), Heading(c.yaw, c.pitch), 1e-5)) << c.what;
        Release();
    }
}

TEST_F(FirstPerson, AnyButtonTurns)
{
    for (wt::MouseButton b : {wt::ButtonLeft, wt::ButtonRight, wt::ButtonMiddle}) {
        // The camera is not renewed between buttons, so the yaw keeps growing and each button is
        // compared with the value just before its press.
        const float before = camera.fYaw;
        Press(b);
        MoveAndUpdate(10, 0);
        EXPECT_GT(camera.fYaw, before) << "button " << b;
        Release(b);
    }
}

TEST_F(FirstPerson, PitchStopsAtStraightDownAndUpButYawRunsOn)
{
    // Smoothing over one frame applies each movement in full at its own update, with nothing
    // carried into the next.
    camera.fSmoothingFrames = 1.0f;
    Press();
    // Each update tilts by 30 * 0.01 = 0.3 radians; six would give 1.8, past pi/2, so the limit
    // must cut in.
    for (int i = 0; i < 6; ++i)
        MoveAndUpdate(0, 30);
    EXPECT_EQ(camera.fPitch, (float)kHalfPi);
    // Twelve steps make 3.6 radians, more than the pi between the two limits.
    for (int i = 0; i < 12; ++i)
        MoveAndUpdate(0, -30);
    EXPECT_EQ(camera.fPitch, (float)-kHalfPi);

    camera.fTurnScale = 0.1f;
    // 40 pixels at 0.1 radians are 4 radians per update, 12 after three.
    for (int i = 0; i < 3; ++i)
        MoveAndUpdate(40, 0);
    EXPECT_NEAR(camera.fYaw, 12.0, 1e-4) << "not wrapped at 2 pi";
    // The pitch is still straight up here, where the view direction is parallel to the world's up
    // axis. The first two columns of the view matrix hold the right and up axes, which a cross
    // product of parallel vectors could not supply.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(camera.matView.m[i][0]) && std::isfinite(camera.matView.m[i][1]));
}

TEST_F(FirstPerson, TurningStopsAtRelease)
{
    Press();
    MoveAndUpdate(20, 0);
    const float yaw = camera.fYaw;
    // Makes sure a turn rate is left over at the release; otherwise the check below would prove
    // nothing.
    EXPECT_NE(camera.vTurnRate.x, 0.0f);
    Release();
    MoveAndUpdate(50, 30);
    camera.Update(0.01f);
    EXPECT_EQ(camera.fYaw, yaw) << "a leftover turn rate is not applied";

    wt::InjectMouseWheel(hwnd, 3);
    DispatchAll();
    const D3DXMATRIX view = camera.matView;
    camera.Update(0.01f);
    EXPECT_TRUE(Near(camera.matView, view, 0)) << "the wheel does nothing here";
}

TEST_F(FirstPerson, AnUpdateWithoutInputKeepsTheViewOfSetView)
{
    struct {
        D3DXVECTOR3 eye, at;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{1, 2, 3}, {4, 2, -1}},
        {{-5, 1, 0}, {-4, -1, 2}},
        {{0, 0, -10}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        camera.SetView(&c.eye, &c.at);
        camera.Update(0.02f);
        const Vec3 dir = Sub(V(c.at), V(c.eye));
        const double len = Length(dir);
        EXPECT_TRUE(Near(V(camera.vEye), V(c.eye), 1e-6));
        // For the second case the offset is (3, 0, -4) with length 5, so the direction is (0.6, 0,
        // -0.8) and the look-at point moves from (4, 2, -1) to (1.6, 2, 2.2).
        EXPECT_TRUE(Near(LookDirection(), {dir[0] / len, dir[1] / len, dir[2] / len}, 1e-5))
            << "the look-at point is one unit ahead";
        EXPECT_TRUE(Near(V(camera.vHomeLookAt), V(c.at), 0)) << "the home view stays";
    }
}

TEST_F(FirstPerson, MovementFollowsTheView)
{
    // The view from (0, 0, 0) to (0, -1, 1) is pitched 45 degrees down, so sine and cosine are
    // both 0.707. One second at 5 units per second gives 3.54 along y and z.
    const double s = std::sqrt(0.5);
    struct {
        int key;
        bool vertical;
        Vec3 eye;
        const char* what;
    } cases[] = {
        {'W', true, {0, -5 * s, 5 * s}, "forward while looking down lowers the eye"},
        {'W', false, {0, 0, 5 * s}, "without vertical movement: the height stays, speed times cos pitch"},
        {'E', true, {0, 5 * s, 5 * s}, "up along the camera's tilted up vector"},
        {'E', false, {0, 0, 0}, "up ignored"},
        {VK_RIGHT, true, {5, 0, 0}, "right is level"},
    };
    for (const auto& c : cases) {
        Fresh();
        const D3DXVECTOR3 eye(0, 0, 0), at(0, -1, 1);
        camera.SetView(&eye, &at);
        camera.bVerticalMovement = c.vertical;
        Key(c.key, true);
        camera.Update(1.0f);
        EXPECT_TRUE(Near(V(camera.vEye), c.eye, 1e-5)) << c.what;
        EXPECT_TRUE(Near(LookDirection(), {0, -s, s}, 1e-5)) << c.what;
        Key(c.key, false);
    }
}

TEST_F(FirstPerson, HomeRestoresTheHomeViewBeforeEachUpdatesMovement)
{
    const D3DXVECTOR3 home(0, 0, -5), at(0, 0, 0);
    camera.SetView(&home, &at);
    Press();
    // Turns the view as well as moving the eye later, so that Home has both a yaw and a position
    // to restore.
    MoveAndUpdate(40, 20);
    Release();
    Key('D', true);
    camera.Update(1.0f);
    Key('D', false);
    ASSERT_GT(Length(Sub(V(camera.vEye), V(home))), 1.0);

    Key(VK_HOME, true);
    Key('W', true);
    // Both keys stay down. Each update starts again from (0, 0, -5) and adds 5 forward, so the
    // second ends at the origin too and not at z = 5.
    for (int i = 0; i < 2; ++i) {
        camera.Update(1.0f);
        EXPECT_TRUE(Near(V(camera.vEye), {0, 0, 0}, 1e-5)) << "home, then 5 units forward; update " << i;
        EXPECT_TRUE(Near(LookDirection(), {0, 0, 1}, 1e-5));
        EXPECT_NEAR(camera.fYaw, 0.0, 1e-6);
    }
    Key(VK_HOME, false);
    camera.Update(1.0f);
    EXPECT_TRUE(Near(V(camera.vEye), {0, 0, 5}, 1e-5)) << "without Home the movement accumulates";
}

TEST_F(FirstPerson, TheEyeStaysInTheBox)
{
    camera.bClampToBounds = true;
    Key('W', true);
    Key('D', true);
    // Each second would carry the eye well past the default bounds, which end at 1 in x and z, so
    // the result equals the corner exactly.
    for (int i = 0; i < 5; ++i)
        camera.Update(1.0f);
    EXPECT_TRUE(Near(V(camera.vEye), {1, 0, 1}, 0));
    EXPECT_TRUE(Near(V(camera.vLookAt), {1, 0, 2}, 1e-6)) << "one unit ahead, outside the box";

    // Both keys are still down, so widening the box is enough to set the eye moving again.
    camera.vBoundsMin = D3DXVECTOR3(-10, -10, -10);
    camera.vBoundsMax = D3DXVECTOR3(10, 10, 10);
    camera.Update(1.0f);
    EXPECT_GT(camera.vEye.z, 1.0f) << "a larger box lets it move on";
}

TEST_F(FirstPerson, GlideCarriesTheEyeOnAfterRelease)
{
    camera.bGlide = true;
    Key('W', true);
    camera.Update(0.1f);
    EXPECT_NEAR(camera.vEye.z, 0.5, 1e-6);
    Key('W', false);
    // The velocity of 5 loses 2 per update of 0.1 s. The positions are 0.5 + 0.3, + 0.1, - 0.1,
    // and then no change.
    const double z[] = {0.8, 0.9, 0.8, 0.8}; // velocity 3, 1, -1 (the overshoot), then 0
    for (double expected : z) {
        camera.Update(0.1f);
        EXPECT_NEAR(camera.vEye.z, expected, 1e-5);
    }
}

TEST_F(FirstPerson, PlacementIsTheInverseView)
{
    const D3DXVECTOR3 eye(3, -2, 7), at(0, 1, 0);
    camera.SetView(&eye, &at);
    Press();
    // The drag and the key movement after it give the matrices both a new rotation and a new
    // translation to invert.
    MoveAndUpdate(25, -15);
    Release();
    Key('A', true);
    camera.Update(0.5f);

    EXPECT_TRUE(Near(camera.matView * camera.matViewInverse, Identity(), 1e-5));
    EXPECT_TRUE(Near(TransformPoint(camera.matViewInverse, {0, 0, 0}), V(camera.vEye), 1e-5))
        << "the camera's origin is the eye";
    EXPECT_TRUE(Near(TransformPoint(camera.matViewInverse, {0, 0, 1}), V(camera.vLookAt), 1e-5));
}

} // namespace
