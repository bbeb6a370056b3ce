// The arcball: the window-to-ball mapping, drags measured from the press point, the translation of
// right and middle drags, and its message handling.
#include "view/arcball.h"

#include <cmath>

#include "view_math.h"

namespace {

using namespace viewtest;

// Packs signed coordinates as the mouse messages do. -2000 travels as the word 0xF830, so the
// receiver has to extend the sign to get it back.
LPARAM Point(int x, int y) { return MAKELPARAM((WORD)(short)x, (WORD)(short)y); }

// Sets the size explicitly, so a test does not depend on the foreground window from which the
// constructor takes it.
CArcBallRotation Sized(int w, int h, float radius)
{
    CArcBallRotation ball;
    ball.SetWindowSize(w, h, radius);
    return ball;
}

class ArcBall : public ViewTest {};

TEST_F(ArcBall, ConstructionTakesTheForegroundClientArea)
{
    const HWND hwnd = MakeClient(640, 480);
    // The constructor measures the foreground window, so the sizes below mean something only if
    // that is the window just made.
    ASSERT_EQ(GetForegroundWindow(), hwnd);
    CArcBallRotation ball;
    EXPECT_EQ(ball.nWidth, 640);
    EXPECT_EQ(ball.nHeight, 480);
    EXPECT_EQ(ball.fBallRadius, 0.9f);
    EXPECT_TRUE(Near(V(ball.vPressPoint), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(V(ball.vDragPoint), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(*ball.GetRotationMatrix(), Identity(), 0));
    EXPECT_TRUE(Near(ball.matOffset, Identity(), 0));

    ball.Reset();
    EXPECT_EQ(ball.fBallRadius, 1.0f) << "Reset makes the ball larger than construction does";
    EXPECT_EQ(ball.nWidth, 640) << "Reset keeps the window size";
}

TEST_F(ArcBall, WithoutAForegroundWindowTheBallStaysFinite)
{
    // A precondition: with a window in the foreground the size would not be 0 and the case below
    // would not be reached.
    ASSERT_EQ(GetForegroundWindow(), (HWND)NULL);
    CArcBallRotation ball;
    EXPECT_EQ(ball.nWidth, 0);
    EXPECT_EQ(ball.nHeight, 0);
    // With a size of 0 by 0, dividing by it would give infinity or NaN and spread into the matrix.
    // The test asks only for finite elements, not for a particular rotation.
    ball.BeginDrag(10, 20);
    ball.Drag(300, -40);
    const D3DXMATRIX m = *ball.GetRotationMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m.m[i / 4][i % 4]));
    // Translation steps are also scaled by the window size, so they need the same check.
    ball.HandleMessage(NULL, WM_RBUTTONDOWN, MK_RBUTTON, Point(0, 0));
    ball.HandleMessage(NULL, WM_MOUSEMOVE, MK_RBUTTON, Point(30, 30));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(ball.matOffset.m[i / 4][i % 4]));
}

TEST_F(ArcBall, WindowPointsOnTheBall)
{
    // The rim lies at the half size times the radius: 320 * 0.9 = 288, so x = 608 gives -1 and x =
    // 32 gives 1; vertically 240 * 0.9 = 216 puts it at y = 456. Half of 288 is 144, hence 0.5
    // with z = sqrt(1 - 0.25). The diagonal point comes to (-1, 1), which is longer than 1 and is
    // scaled down to length 1 with z = 0.
    struct {
        int w, h;
        float radius, x, y;
        Vec3 expected;
        const char* what;
    } cases[] = {
        {640, 480, 0.9f, 320, 240, {0, 0, 1}, "centre"},
        {640, 480, 0.9f, 608, 240, {-1, 0, 0}, "right rim: sx grows to the left"},
        {640, 480, 0.9f, 32, 240, {1, 0, 0}, "left rim"},
        {640, 480, 0.9f, 320, 456, {0, 1, 0}, "bottom rim: sy grows downward"},
        {640, 480, 0.9f, 1000, 240, {-1, 0, 0}, "beyond the rim: pulled onto it"},
        {640, 480, 0.9f, 320 + 288, 240 + 216, {-std::sqrt(0.5), std::sqrt(0.5), 0}, "beyond, diagonal"},
        {640, 480, 0.9f, 320 - 144, 240, {0.5, 0, std::sqrt(0.75)}, "halfway"},
        {641, 480, 1.0f, 320, 240, {0, 0, 1}, "odd width: centre at the integer half"},
        {640, 480, 1.0f, 640, 240, {-1, 0, 0}, "radius 1: the rim at the window edge"},
    };
    for (const auto& c : cases) {
        CArcBallRotation ball = Sized(c.w, c.h, c.radius);
        const Vec3 p = V(ball.ScreenToBall(c.x, c.y));
        EXPECT_TRUE(Near(p, c.expected, 1e-6)) << c.what;
        // Inside the rim z makes up the missing length, outside x and y are scaled down. The
        // quaternion built from two such points is a pure rotation only if both have length 1.
        EXPECT_NEAR(Length(p), 1.0, 1e-6) << c.what;
    }
}

TEST_F(ArcBall, DragTurnsByTwiceTheAngleBetweenTheBallPoints)
{
    CArcBallRotation ball = Sized(640, 480, 0.9f);
    ball.BeginDrag(320, 240);
    ball.Drag(608, 240);
    // From (0, 0, 1) to (-1, 0, 0) the cross product is (0, -1, 0) and the dot product 0. Taken as
    // the quaternion's vector and w, they are a turn of 180 degrees about -y.
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, -1, 0, 0}, 1e-6)) << "90 degrees between the points: a half turn";

    // A drag is measured from the press point and not from the last move, so coming back undoes
    // the whole turn.
    ball.Drag(320, 240);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, 0, 0, 1}, 1e-6)) << "back at the press point";

    // A general drag: the quaternion turns the press point's direction by twice the angle to the
    // drag point, about their common normal.
    ball.Drag(400, 200);
    const Vec3 from = V(ball.vPressPoint), to = V(ball.vDragPoint);
    const double angle = std::acos(Dot(from, to));
    // For unit vectors, cross and dot product carry the sine and cosine of the angle between them.
    // A quaternion holds those of half its rotation angle, which is where the factor 2 comes from.
    EXPECT_TRUE(Near(Q(ball.quatCurrent), AxisAngle(Cross(from, to), 2 * angle), 1e-6));
}

TEST_F(ArcBall, DragsComposeOntoTheRotationAtPress)
{
    CArcBallRotation ball = Sized(640, 480, 0.9f);
    EXPECT_FALSE(ball.bDragging);
    ball.Drag(500, 100);
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, 0, 0, 1}, 0)) << "no drag in progress";

    ball.BeginDrag(320, 240);
    ball.Drag(400, 240);
    ball.EndDrag();
    const Quat first = Q(ball.quatCurrent);
    // At the end of a drag its result has become the base for the next one; without that the
    // second drag would start from the old rotation.
    EXPECT_TRUE(Near(Q(ball.quatAtPress), first, 0));

    ball.BeginDrag(300, 300);
    ball.Drag(310, 200);
    // Both points belong to the second drag by now, so this is its own turn without the first.
    const Quat between = Q(ball.QuaternionBetween(ball.vPressPoint, ball.vDragPoint));
    // In q v q* the right-hand factor acts on the vector first, so the earlier drag stands on the
    // right. Swapped factors would give another rotation unless both drags share an axis.
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Hamilton(between, first), 1e-6))
        << "the first drag's rotation, then the second's";

    // The matrix is that of the quaternion, as row vectors: it turns (x, y, z) like q v q*.
    const D3DXMATRIX m = *ball.GetRotationMatrix();
    const Vec3 probe = {0.3, -0.5, 0.8};
    EXPECT_TRUE(Near(TransformDirection(m, probe), Rotate(Q(ball.quatCurrent), probe), 1e-5));
    EXPECT_TRUE(Near(ball.matCurrentRotation, m, 0));
}

TEST_F(ArcBall, MessagesAndTheirResults)
{
    // One ball gets the rows in order, so the left-button rows form a complete drag before the
    // other buttons come in. A right or middle press counts as handled but its release does not,
    // and a move counts as handled even with no button down.
    struct {
        UINT message;
        WPARAM wParam;
        BOOL result;
        const char* what;
    } cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, TRUE, "left down"},
        {WM_MOUSEMOVE, MK_LBUTTON, TRUE, "move with left"},
        {WM_LBUTTONUP, 0, TRUE, "left up"},
        {WM_RBUTTONDOWN, MK_RBUTTON, TRUE, "right down"},
        {WM_MBUTTONDOWN, MK_MBUTTON, TRUE, "middle down"},
        {WM_MOUSEMOVE, 0, TRUE, "move without buttons"},
        {WM_RBUTTONUP, 0, FALSE, "right up"},
        {WM_MBUTTONUP, 0, FALSE, "middle up"},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, FALSE, "left double-click"},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, FALSE, "right double-click"},
        {WM_KEYDOWN, 'W', FALSE, "a key"},
    };
    CArcBallRotation ball = Sized(640, 480, 0.9f);
    for (const auto& c : cases)
        EXPECT_EQ(ball.HandleMessage(NULL, c.message, c.wParam, Point(100, 100)), c.result) << c.what;
}

TEST_F(ArcBall, LeftButtonMessagesDriveTheDrag)
{
    CArcBallRotation ball = Sized(640, 480, 0.9f);
    // The messages have to lead to the same half turn as BeginDrag(320, 240) and Drag(608, 240)
    // called directly.
    ball.HandleMessage(NULL, WM_LBUTTONDOWN, MK_LBUTTON, Point(320, 240));
    EXPECT_TRUE(ball.bDragging);
    ball.HandleMessage(NULL, WM_MOUSEMOVE, MK_LBUTTON, Point(608, 240));
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, -1, 0, 0}, 1e-6));
    ball.HandleMessage(NULL, WM_LBUTTONUP, 0, Point(608, 240));
    EXPECT_FALSE(ball.bDragging);
    ball.HandleMessage(NULL, WM_MOUSEMOVE, MK_LBUTTON, Point(320, 240));
    EXPECT_TRUE(Near(Q(ball.quatCurrent), Quat{0, -1, 0, 0}, 1e-6)) << "ended: moves are ignored";

    // Coordinates are signed words: a captured mouse left of the window drags onto the left rim.
    ball.HandleMessage(NULL, WM_LBUTTONDOWN, MK_LBUTTON, Point(320, 240));
    // Read as an unsigned word, -2000 would arrive as 63536 and end on the right rim, (-1, 0, 0).
    ball.HandleMessage(NULL, WM_MOUSEMOVE, MK_LBUTTON, Point(-2000, 240));
    EXPECT_TRUE(Near(V(ball.vDragPoint), {1, 0, 0}, 1e-6));
}

TEST_F(ArcBall, RightAndMiddleDragsTranslate)
{
    // For the right button x is 2 * 64 / 640 = 0.2 and y is 2 * 48 / 480 = 0.2, with the sign of
    // dy turned round. For the middle button the same 48 of 480 pixels give 0.5, a factor of 5.
    struct {
        WPARAM buttons;
        int dx, dy;
        Vec3 step;
        const char* what;
    } cases[] = {
        {MK_RBUTTON, 64, -48, {0.2, 0.2, 0}, "right: twice the movement in window sizes, right and up positive"},
        {MK_RBUTTON, -32, 24, {-0.1, -0.1, 0}, "right: left and down"},
        {MK_MBUTTON, 64, -48, {0, 0, 0.5}, "middle: z from the vertical movement only"},
        {MK_RBUTTON | MK_MBUTTON, 64, -48, {0.2, 0.2, 0}, "both: right wins"},
        {0, 64, -48, {0, 0, 0}, "no button"},
    };
    for (const auto& c : cases) {
        CArcBallRotation ball = Sized(640, 480, 0.9f);
        // The row without buttons also begins with a right press, so that the move has a previous
        // point and only its missing button flag can keep the offset at zero.
        ball.HandleMessage(NULL, c.buttons & MK_MBUTTON && !(c.buttons & MK_RBUTTON) ? WM_MBUTTONDOWN : WM_RBUTTONDOWN,
                           c.buttons, Point(100, 100));
        ball.HandleMessage(NULL, WM_MOUSEMOVE, c.buttons, Point(100 + c.dx, 100 + c.dy));
        EXPECT_TRUE(Near(TransformPoint(ball.matOffset, {0, 0, 0}), c.step, 1e-6)) << c.what;
        // Without a button only the total offset is fixed; the test leaves open what a bare move
        // does to the step and the previous point.
        if (c.buttons) {
            EXPECT_TRUE(Near(TransformPoint(ball.matOffsetStep, {0, 0, 0}), c.step, 1e-6)) << c.what;
            EXPECT_EQ(ball.ptPrevMouse.x, 100 + c.dx) << c.what;
        }
    }

    // Steps accumulate, each measured from the previous move.
    CArcBallRotation ball = Sized(640, 480, 0.9f);
    // With this scale each move of 32 pixels gives 2 * 2 * 32 / 640 = 0.2. Two moves add up to 0.4
    // in matOffset, while matOffsetStep holds just the last 0.2.
    ball.fOffsetScale = 2.0f;
    ball.HandleMessage(NULL, WM_RBUTTONDOWN, MK_RBUTTON, Point(100, 100));
    ball.HandleMessage(NULL, WM_MOUSEMOVE, MK_RBUTTON, Point(132, 100));
    ball.HandleMessage(NULL, WM_MOUSEMOVE, MK_RBUTTON, Point(164, 100));
    EXPECT_TRUE(Near(TransformPoint(ball.matOffset, {0, 0, 0}), {0.4, 0, 0}, 1e-6));
    EXPECT_TRUE(Near(TransformPoint(ball.matOffsetStep, {0, 0, 0}), {0.2, 0, 0}, 1e-6));

    ball.Reset();
    EXPECT_TRUE(Near(ball.matOffset, Identity(), 0));
    EXPECT_TRUE(Near(ball.matOffsetStep, Identity(), 0));
    EXPECT_EQ(ball.fOffsetScale, 1.0f);
}

} // namespace
