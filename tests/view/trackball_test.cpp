// The trackball: its ball and quaternion functions against references computed here, and the
// per-frame poll driven by the cursor and the capture of the Win32 layer.
#include "view/trackball.h"

#include <cmath>
#include <random>

#include "view_math.h"

namespace {

using namespace viewtest;

// The rotation of one drag step from the ball's centre to the end point e, computed from the
// geometry of the ball of radius 0.8 (a sphere inside 0.8 / sqrt 2, the sheet z = 0.32 / d outside).
Quat ReferenceStep(double ex, double ey)
{
    // The end point e must not be the centre itself: the cross product below would be zero there
    // and AxisAngle would divide by its zero length.
    const double r = 0.8, d = std::hypot(ex, ey);
    const double ez = d < r / std::sqrt(2.0) ? std::sqrt(r * r - d * d) : (r * r / 2) / d;
    const Vec3 p1 = {0, 0, r}, p2 = {ex, ey, ez};
    // The chord over the diameter is the sine of half the angle. The limit of 1 keeps asin in its
    // domain: for e = (-3, 0) the chord is about 3.08 against a diameter of 1.6, which becomes a
    // turn of pi.
    const double t = std::min(1.0, Length(Sub(p1, p2)) / (2 * r));
    // With p1 on the z axis the product has no z part, so a step from the centre never rolls about
    // the line of sight. For e = (-0.0075, 0) it is (0, 0.006, 0), a turn of about 0.0094 radians
    // about +y.
    return AxisAngle(Cross(p2, p1), 2 * std::asin(t));
}

// ---- Ball and quaternion functions --------------------------------------------------------------

TEST(TrackballBall, HeightOverThePlane)
{
    struct {
        float x, y;
        double z;
        const char* what;
    } cases[] = {
        {0.0f, 0.0f, 0.8, "centre: the top of the ball"},
        {0.3f, 0.4f, std::sqrt(0.64 - 0.25), "inside: the sphere"},
        {-0.5f, 0.2f, std::sqrt(0.64 - 0.29), "inside, negative x"},
        {0.6f, 0.0f, 0.32 / 0.6, "outside: the sheet"},
        {0.0f, -1.0f, 0.32, "outside, negative y"},
        {3.0f, 4.0f, 0.32 / 5.0, "far outside"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ProjectToBall(0.8f, c.x, c.y), c.z, 1e-6) << c.what;

    // The sphere and the sheet meet at d = r / sqrt 2, where both give r / sqrt 2.
    const double rim = 0.8 / std::sqrt(2.0);
    // Both curves fall with slope -1 at the rim, so a point 1e-4 to either side is off by about
    // 1e-4 in height, inside the tolerance of 2e-4.
    EXPECT_NEAR(ProjectToBall(0.8f, (float)(rim - 1e-4), 0.0f), rim, 2e-4);
    EXPECT_NEAR(ProjectToBall(0.8f, (float)(rim + 1e-4), 0.0f), rim, 2e-4);
}

TEST(TrackballBall, EqualPointsGiveExactlyTheIdentity)
{
    const float points[][2] = {{0, 0}, {0.3f, -0.2f}, {-5, 7}};
    for (const auto& p : points) {
        // Filled with a value no unit quaternion holds, so a component the call leaves unwritten
        // fails the checks. The point (-5, 7) lies on the sheet, which has to give the identity
        // just as exactly as the sphere.
        float q[4] = {9, 9, 9, 9};
        DragToQuaternion(q, p[0], p[1], p[0], p[1]);
        EXPECT_EQ(q[0], 0.0f);
        EXPECT_EQ(q[1], 0.0f);
        EXPECT_EQ(q[2], 0.0f);
        EXPECT_EQ(q[3], 1.0f);
    }
}

TEST(TrackballBall, DragStepsMatchTheBallGeometry)
{
    const float ends[][2] = {
        {-0.0075f, 0.0f}, // one pixel right in an 800-pixel buffer
        {0.0f, 0.01f},    // downward
        {0.12f, -0.05f},  // diagonal, on the sphere
        {-0.7f, 0.3f},    // on the sheet
    };
    for (const auto& e : ends) {
        float q[4];
        DragToQuaternion(q, 0.0f, 0.0f, e[0], e[1]);
        EXPECT_TRUE(Near(Q(q), ReferenceStep(e[0], e[1]), 2e-6)) << e[0] << ", " << e[1];
    }
}

TEST(TrackballBall, PointsFartherApartThanTheDiameterTurnByHalfATurn)
{
    float q[4];
    // The cross product is (0, 2.4, 0) and the angle is limited to pi, so w = cos(pi / 2) = 0 and
    // the whole unit length lies in y.
    DragToQuaternion(q, 0.0f, 0.0f, -3.0f, 0.0f);
    EXPECT_NEAR(q[3], 0.0, 1e-6) << "cos of a quarter turn";
    EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), 1.0, 1e-6);
    EXPECT_NEAR(q[1], 1.0, 1e-6) << "about +y";
}

TEST(TrackballBall, AxisAngleNormalisesTheCallersAxis)
{
    float axis[3] = {0.0f, 3.0f, 4.0f};
    float q[4];
    // The axis is an in-out argument: its length of 5 is divided out in the caller's own array,
    // which then holds (0, 0.6, 0.8). The angle is in radians.
    AxisAngleToQuaternion(axis, 1.0f, q);
    EXPECT_TRUE(Near(Vec3{axis[0], axis[1], axis[2]}, Vec3{0, 0.6, 0.8}, 1e-7));
    EXPECT_TRUE(Near(Q(q), AxisAngle({0, 3, 4}, 1.0), 1e-7));
}

TEST(TrackballQuaternions, CompositionIsTheHamiltonProductWithTheSecondOnTheLeft)
{
    const Quat a = AxisAngle({1, 2, 3}, 0.7), b = AxisAngle({-2, 0.5, 1}, 1.9);
    const float q1[4] = {(float)a[0], (float)a[1], (float)a[2], (float)a[3]};
    const float q2[4] = {(float)b[0], (float)b[1], (float)b[2], (float)b[3]};
    // With vectors rotated as q v q*, the right factor acts first, so this product means a and
    // then b, the order of the arguments q1, q2.
    const Quat expected = Hamilton(b, a);

    float out[4];
    ComposeRotations(q1, q2, out);
    EXPECT_TRUE(Near(Q(out), expected, 1e-6));

    // With dest on top of an input, each component of the product still needs all four old values,
    // so a result written piece by piece would spoil the later components.
    float alias1[4] = {q1[0], q1[1], q1[2], q1[3]};
    ComposeRotations(alias1, q2, alias1);
    EXPECT_TRUE(Near(Q(alias1), expected, 1e-6)) << "dest is q1";

    float alias2[4] = {q2[0], q2[1], q2[2], q2[3]};
    ComposeRotations(q1, alias2, alias2);
    EXPECT_TRUE(Near(Q(alias2), expected, 1e-6)) << "dest is q2";
}

TEST(TrackballQuaternions, EveryNinetyEighthCompositionRenormalises)
{
    // The counter runs across the whole process, so find its phase first: with a quaternion of
    // length 2 the result keeps length 2 unless the call renormalises.
    const float twice[4] = {0, 0, 0, 2}, unit[4] = {0, 0, 0, 1};
    float out[4];
    int calls = 0;
    // The product of lengths 2 and 1 has w = 2, and a renormalising call brings it to 1. The limit
    // of 98 calls inside makes a missing renormalisation fail instead of looping forever.
    do {
        ComposeRotations(twice, unit, out);
        ASSERT_LE(++calls, 98) << "no renormalisation within 98 calls";
    } while (out[3] != 1.0f);

    // Counted from the renormalising call that ended the loop above: 97 plain products, then the
    // next renormalising one. No other composition may come in between, since it would shift the
    // count.
    for (int i = 1; i <= 97; ++i) {
        ComposeRotations(twice, unit, out);
        ASSERT_EQ(out[3], 2.0f) << "call " << i << " after a renormalisation";
    }
    ComposeRotations(twice, unit, out);
    EXPECT_EQ(out[3], 1.0f) << "the 98th call";
}

TEST(TrackballQuaternions, MatrixRotatesColumnVectorsLikeTheQuaternion)
{
    const Quat quats[] = {
        {0, 0, 0, 1}, AxisAngle({0, 1, 0}, 0.5), AxisAngle({1, 0, 0}, -2.0), AxisAngle({1, -2, 0.5}, 2.8)};
    const Vec3 probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, -0.4, 0.5}};
    for (const Quat& qd : quats) {
        const float q[4] = {(float)qd[0], (float)qd[1], (float)qd[2], (float)qd[3]};
        float m[4][4];
        QuaternionToMatrix(m, q);
        for (const Vec3& v : probes) {
            Vec3 mv;
            for (int r = 0; r < 3; ++r)
                mv[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
            EXPECT_TRUE(Near(mv, Rotate(qd, v), 1e-6)) << Str(qd) << " on " << Str(v);
        }
        // The fourth row and column stay those of the identity, so the matrix carries no
        // translation or projection.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m[i][3], 0.0f);
            EXPECT_EQ(m[3][i], 0.0f);
        }
        EXPECT_EQ(m[3][3], 1.0f);
    }
}

TEST(TrackballVectors, OutputsMayAliasInputs)
{
    float a[3] = {1, 2, 3};
    const float b[3] = {-2, 0.5f, 4};
    // Each component of the cross product reads two components of a, so the inputs have to be read
    // before the first one is overwritten.
    Float3Cross(a, b, a);
    EXPECT_TRUE(Near(Vec3{a[0], a[1], a[2]}, Cross({1, 2, 3}, {-2, 0.5, 4}), 1e-6)) << "cross into its first input";

    float c[3] = {1, 2, 3};
    // The difference is (3, 1.5, -1), and adding b again restores (1, 2, 3). Both calls write over
    // their first input.
    Float3Sub(c, b, c);
    Float3Add(c, b, c);
    EXPECT_TRUE(Near(Vec3{c[0], c[1], c[2]}, Vec3{1, 2, 3}, 1e-6));

    float n[3] = {3, 0, -4};
    Float3Normalize(n);
    EXPECT_NEAR(Float3Length(n), 1.0, 1e-7);
    EXPECT_NEAR(Float3Dot(n, n), 1.0, 1e-6);

    float q[4] = {1, 2, 3, 4}, conj[4];
    ConjugateQuaternion(q, conj);
    EXPECT_TRUE(Near(Q(conj), Quat{-1, -2, -3, 4}, 0));
}

// ---- The per-frame poll -------------------------------------------------------------------------

class TrackballPoll : public ViewTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before a window is made through it.
        ViewTest::SetUp();
        hwnd = MakeClient(800, 600);
        ASSERT_NE(hwnd, (HWND)NULL);
        // The drag and zoom state is process-wide: a frame without capture and without the zoom
        // flag ends whatever an earlier test left.
        ReleaseCapture();
        ball.Init(800, 600);
        // This poll has to follow the release: one that still saw a capture would carry on the old
        // drag. The null distance goes with a zoom flag of 0.
        ball.UpdateFromMouse(hwnd, 0, nullptr);
    }
    // One frame with the cursor at client (x, y).
    void Frame(int x, int y, BOOL zoom = 0, float* distance = nullptr)
    {
        // The poll is given no coordinates and finds the cursor itself, so the cursor has to be in
        // place before the call.
        PlaceCursor(hwnd, x, y);
        ball.UpdateFromMouse(hwnd, zoom, distance);
    }

    HWND hwnd = NULL;
    CTrackball ball;
};

TEST_F(TrackballPoll, InitGivesTheIdentityAndTheSize)
{
    EXPECT_TRUE(Near(ball.GetRotationMatrix(), Identity(), 0));
    EXPECT_EQ(ball.nWidth, 800);
    EXPECT_EQ(ball.nHeight, 600);
}

TEST_F(TrackballPoll, FirstCapturedFrameOnlyRecordsTheCursor)
{
    // A step is a difference from the recorded cursor, and at the start of a capture that record
    // is stale or unset. Using it would turn the ball by a movement that was never dragged.
    SetCapture(hwnd);
    Frame(200, 150);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, 0, 0, 1}, 0)) << "no jump at the start of a capture";
    EXPECT_TRUE(Near(Q(ball.quatDelta), Quat{0, 0, 0, 1}, 0));
    EXPECT_EQ(ball.nLastX, 600) << "client pixels times 3";
    EXPECT_EQ(ball.nLastY, 450);
}

TEST_F(TrackballPoll, OnePixelToTheRightTurnsByTheStepOfThreePixels)
{
    SetCapture(hwnd);
    Frame(400, 300);
    Frame(401, 300);
    // One pixel counts as three, and the buffer width spans two units: -2 * 3 * 1 / 800 = -0.0075.
    // The sign is reversed in x.
    const Quat expected = ReferenceStep(-0.0075, 0.0);
    EXPECT_TRUE(Near(Q(ball.quatDelta), expected, 1e-7));
    EXPECT_TRUE(Near(Q(ball.quatCurrent), expected, 1e-7));
    EXPECT_EQ(ball.nLastX, 1203);
}

TEST_F(TrackballPoll, FramesWithoutMovementChangeNothing)
{
    SetCapture(hwnd);
    Frame(400, 300);
    Frame(410, 290);
    // quatDelta keeps the last step while the cursor rests, so a still frame must not apply it
    // again, or the ball would go on turning.
    const Quat current = Q(ball.quatCurrent), delta = Q(ball.quatDelta);
    for (int i = 0; i < 3; ++i)
        Frame(410, 290);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), current, 0));
    EXPECT_TRUE(Near(Q(ball.quatDelta), delta, 0));
}

TEST_F(TrackballPoll, AccumulatesStepsWithTheNewestOnTheRight)
{
    SetCapture(hwnd);
    // The move from (390, 320) to (350, 250) ends at (0.3, -0.7), about 0.76 from the centre and
    // so on the sheet; the others stay on the sphere.
    const int path[][2] = {{400, 300}, {405, 300}, {405, 310}, {390, 320}, {350, 250}, {352, 251}};
    Frame(path[0][0], path[0][1]);
    Quat expected = {0, 0, 0, 1};
    for (size_t i = 1; i < sizeof(path) / sizeof(path[0]); ++i) {
        Frame(path[i][0], path[i][1]);
        // Five pixels right give -2 * 3 * 5 / 800 = -0.0375 and ten pixels down give 2 * 3 * 10 /
        // 600 = 0.1. Each axis is scaled by its own size.
        const double ex = -2.0 * 3 * (path[i][0] - path[i - 1][0]) / 800;
        const double ey = 2.0 * 3 * (path[i][1] - path[i - 1][1]) / 600;
        // Rotations do not commute: the first step turns about y and the second about x, so the
        // opposite order would already differ at the second step.
        expected = Hamilton(expected, ReferenceStep(ex, ey));
        ASSERT_TRUE(Near(Q(ball.quatCurrent), expected, 1e-5)) << "after step " << i;
    }
}

TEST_F(TrackballPoll, ReleaseMakesTheNextCaptureStartAfresh)
{
    SetCapture(hwnd);
    Frame(400, 300);
    Frame(420, 300);
    const Quat turned = Q(ball.quatCurrent);

    // The poll learns of a release by finding no capture when it runs, so a frame is needed
    // between the release and the new capture to end the drag.
    ReleaseCapture();
    Frame(100, 500);
    SetCapture(hwnd);
    Frame(700, 50);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), turned, 0)) << "the cursor moved far while released: no jump";
    EXPECT_EQ(ball.nLastX, 2100);

    // The step counts from the position recorded at the new capture, x = 700, and is added to the
    // rotation kept from the first drag.
    Frame(701, 50);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Hamilton(turned, ReferenceStep(-0.0075, 0)), 1e-6));
}

TEST_F(TrackballPoll, AnyCaptureOfTheThreadCounts)
{
    // The other window has its own size and position, yet the step stays that of one pixel in 800,
    // so neither its origin nor its size enters the result.
    const HWND other = MakeWindow(100, 100);
    SetCapture(other);
    Frame(400, 300);
    Frame(401, 300);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), ReferenceStep(-0.0075, 0), 1e-7))
        << "measured in hWnd's client coordinates whoever holds the capture";
}

TEST_F(TrackballPoll, InitDuringADragKeepsTheRecordedCursor)
{
    SetCapture(hwnd);
    Frame(400, 300);
    Frame(430, 280);
    // Init resets the rotation but not the running drag, so the next frame steps from x = 430, not
    // from a first sample: -2 * 3 * 1 / 640.
    ball.Init(640, 480);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, 0, 0, 1}, 0));
    Frame(431, 280);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), ReferenceStep(-6.0 / 640, 0), 1e-7))
        << "one pixel from the recorded position, in the new size";
}

TEST_F(TrackballPoll, ZeroSizeKeepsTheRotationFinite)
{
    // Scaling a movement by these sizes would divide by zero, and one infinity or NaN in the
    // quaternion would spoil all later products. The step is dropped instead.
    ball.Init(0, 0);
    SetCapture(hwnd);
    Frame(400, 300);
    Frame(450, 250);
    for (float f : ball.quatCurrent)
        EXPECT_TRUE(std::isfinite(f));
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, 0, 0, 1}, 0));
    EXPECT_EQ(ball.nLastX, 1350) << "the cursor is still recorded";

    // Now just the height is zero and the cursor moves sideways, so the vertical part would be 0 /
    // 0 if it were divided out.
    ball.Init(800, 0);
    Frame(451, 250);
    for (float f : ball.quatCurrent)
        EXPECT_TRUE(std::isfinite(f));
}

TEST_F(TrackballPoll, NearestPointFollowsTheCursorAtEveryOrientation)
{
    // As a world matrix (row vectors) with the eye on -z: the object point nearest the eye moves
    // right in a rightward drag and down in a downward one, whatever the orientation reached.
    std::mt19937 rng(7);
    // Both bounds are included, so the cursor stays between 360 and 440 in x and between 260 and
    // 340 in y before the small test steps.
    std::uniform_int_distribution<int> jump(-40, 40);
    SetCapture(hwnd);
    Frame(400, 300);
    // The world position, after one more step to (x, y), of the object point now nearest the eye.
    auto nearestAfterStep = [&](int x, int y) {
        D3DXMATRIX inverse; // of a rotation: its transpose
        // Taken as a copy before Frame changes the rotation. The transpose carries the world point
        // (0, 0, -1) back to object space, and the matrix after the step shows where that same
        // point went.
        const D3DXMATRIX before = ball.GetRotationMatrix();
        D3DXMatrixTranspose(&inverse, &before);
        const Vec3 nearest = TransformPoint(inverse, {0, 0, -1});
        Frame(x, y);
        return TransformPoint(ball.GetRotationMatrix(), nearest);
    };
    for (int trial = 0; trial < 20; ++trial) {
        const int x = 400 + jump(rng), y = 300 + jump(rng);
        Frame(x, y);

        // Two pixels give an offset of 0.015 and a turn of about 0.019 radians, which moves the
        // point on the unit sphere by about 0.019, well above the bound.
        const Vec3 right = nearestAfterStep(x + 2, y);
        EXPECT_GT(right[0], 0.005) << "rightward drag, trial " << trial;
        EXPECT_NEAR(right[1], 0.0, 1e-5);

        // The cursor already stands at x + 2, so this step is purely vertical. World y points up,
        // so moving down the screen makes y negative, by about 0.025.
        const Vec3 down = nearestAfterStep(x + 2, y + 2);
        EXPECT_LT(down[1], -0.005) << "downward drag, trial " << trial;
        EXPECT_NEAR(down[0], 0.0, 1e-5);
    }
}

TEST_F(TrackballPoll, ZoomAddsTheVerticalMovement)
{
    float distance = 50.0f;
    Frame(400, 300, TRUE, &distance);
    EXPECT_EQ(distance, 50.0f) << "the first frame with the flag only records";
    // The distance changes by plain client pixels, 310 - 300 = 10, without the factor of three
    // that the rotation uses.
    Frame(400, 310, TRUE, &distance);
    EXPECT_EQ(distance, 60.0f) << "10 pixels down, no capture needed";
    Frame(400, 305, TRUE, &distance);
    EXPECT_EQ(distance, 55.0f) << "upward subtracts";

    // This frame ends the zoom. Without it the next one would count from y = 305 and take 105 off
    // the distance.
    Frame(400, 400, 0, nullptr); // the distance is not touched without the flag
    Frame(400, 200, TRUE, &distance);
    EXPECT_EQ(distance, 55.0f) << "a new zoom starts with a first sample";

    SetCapture(hwnd);
    Frame(400, 200, TRUE, &distance);
    // The low byte of 0x100 is zero and the value differs from TRUE, so the flag has to be tested
    // as a whole against zero.
    Frame(400, 190, 0x100, &distance);
    EXPECT_EQ(distance, 45.0f) << "any non-zero flag, during a drag as well";
}

TEST_F(TrackballPoll, DrivenByInjectedButtonsAndMoves)
{
    // The programs capture on left-button down and release on left-button up.
    ScriptedProc::Hook() = [](HWND h, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m == WM_LBUTTONDOWN) {
            SetCapture(h);
            handled = true;
        } else if (m == WM_LBUTTONUP) {
            ReleaseCapture();
            handled = true;
        }
        return 0;
    };
    // Injected input takes effect through the message queue, so each injection is dispatched
    // before the poll that should see it.
    win32::testing::InjectMouseMove(hwnd, 400, 300);
    DispatchAll();
    ball.UpdateFromMouse(hwnd, 0, nullptr);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, 0, 0, 1}, 0)) << "no capture: no rotation";

    win32::testing::InjectMouseButton(hwnd, win32::testing::ButtonLeft, true, 400, 300);
    DispatchAll();
    ASSERT_EQ(GetCapture(), hwnd);
    // The first poll under the capture records x = 400. The four pixels that follow give -2 * 3 *
    // 4 / 800 = -0.03.
    ball.UpdateFromMouse(hwnd, 0, nullptr);
    win32::testing::InjectMouseMove(hwnd, 404, 300);
    DispatchAll();
    ball.UpdateFromMouse(hwnd, 0, nullptr);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), ReferenceStep(-0.03, 0), 1e-6));

    // Release and move are both dispatched before one poll, which then finds no capture and
    // ignores the 96 pixels moved.
    win32::testing::InjectMouseButton(hwnd, win32::testing::ButtonLeft, false, 404, 300);
    win32::testing::InjectMouseMove(hwnd, 500, 300);
    DispatchAll();
    ball.UpdateFromMouse(hwnd, 0, nullptr);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), ReferenceStep(-0.03, 0), 1e-6)) << "released";
}

} // namespace
