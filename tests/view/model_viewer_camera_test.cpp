// The model-viewer camera under injected mouse and keyboard input: zoom and its limits, the camera
// and model drags, the button masks, keys, Reset and the model's pivot.
#include "view/camera.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>

#include "view_math.h"

namespace {

using namespace viewtest;
namespace wt = win32::testing;

// The upper 3 x 3 of a matrix, as a matrix with no translation.
D3DXMATRIX Rotation(const D3DXMATRIX& m)
{
    D3DXMATRIX r = m;
    // D3DX matrices transform row vectors, so the translation is in the fourth row.
    r._41 = r._42 = r._43 = 0.0f;
    r._14 = r._24 = r._34 = 0.0f;
    r._44 = 1.0f;
    return r;
}

// The camera is held by pointer because it may be constructed only once the window exists, and
// Fresh replaces the whole object. Drags and wheel turns change the arcballs or the notch count
// while messages are dispatched; the tests then call Update to turn them into a view and a world
// matrix.
class ModelViewer : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The arcballs take the foreground window's size when the camera is constructed.
        hwnd = MakeClient(640, 480);
        ASSERT_NE(hwnd, (HWND)NULL);
        // Runs before the hook is set: Fresh dispatches a mouse move, and at this point the camera
        // pointer is still null, which the hook would dereference.
        Fresh();
        // Captures the fixture and not the camera, so after each Fresh the messages go to the new
        // object.
        ScriptedProc::Hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l, bool&) -> LRESULT {
            camera->HandleMessage(h, m, w, l);
            return 0;
        };
    }
    void Fresh()
    {
        // The move is dispatched while the previous camera is still in place, so the new one has
        // received no messages when a case begins.
        wt::InjectMouseMove(hwnd, 320, 240);
        DispatchAll();
        camera = std::make_unique<CModelViewerCamera>();
    }
    // A drag with one button from the client centre by (dx, dy), released at the end.
    void DragBy(wt::MouseButton button, int dx, int dy)
    {
        // The whole drag is dispatched in one go, with no Update between press and release. The
        // arcball must therefore keep its rotation after the release for the next Update to apply.
        wt::InjectMouseMove(hwnd, 320, 240);
        wt::InjectMouseButton(hwnd, button, true, 320, 240);
        wt::InjectMouseMove(hwnd, 320 + dx, 240 + dy);
        wt::InjectMouseButton(hwnd, button, false, 320 + dx, 240 + dy);
        DispatchAll();
    }
    void Wheel(int notches)
    {
        wt::InjectMouseWheel(hwnd, notches);
        DispatchAll();
    }
    void Key(int vk, bool down)
    {
        wt::InjectKey(hwnd, vk, down);
        DispatchAll();
    }
    Vec3 Ahead() const
    {
        // The look-at point is fDistance away here, not one unit, so the offset has to be
        // normalised. This needs a distance other than 0.
        const Vec3 d = Sub(V(camera->vLookAt), V(camera->vEye));
        const double len = Length(d);
        return {d[0] / len, d[1] / len, d[2] / len};
    }

    HWND hwnd = NULL;
    std::unique_ptr<CModelViewerCamera> camera;
};

TEST_F(ModelViewer, ConstructedState)
{
    EXPECT_EQ(camera->modelArcBall.nWidth, 640);
    EXPECT_EQ(camera->cameraArcBall.nHeight, 480);
    EXPECT_FALSE(camera->bKeyMovement);
    EXPECT_EQ(camera->nModelButtonMask, ButtonLeft);
    EXPECT_EQ(camera->nCameraButtonMask, ButtonRight);
    EXPECT_EQ(camera->nZoomInputMask, ButtonWheel);
    EXPECT_EQ(camera->fDistance, 5.0f);
    EXPECT_EQ(camera->fMinDistance, 1.0f);
    EXPECT_EQ(camera->fMaxDistance, FLT_MAX);
    EXPECT_TRUE(Near(camera->matWorld, Identity(), 0));

    // matWorld is the identity until this first update, which places the eye at z = 1 - 5 = -4 and
    // moves the model to the look-at point.
    camera->Update(0.01f);
    EXPECT_TRUE(Near(V(camera->vEye), {0, 0, -4}, 1e-6)) << "5 behind the look-at point (0, 0, 1)";
    EXPECT_TRUE(Near(V(camera->vLookAt), {0, 0, 1}, 0));
    EXPECT_TRUE(Near(TransformPoint(camera->matWorld, {0, 0, 0}), {0, 0, 1}, 1e-6)) << "the model at the look-at point";
    EXPECT_TRUE(Near(Rotation(camera->matWorld), Identity(), 1e-6));
}

TEST_F(ModelViewer, WheelZoomsWithinTheLimits)
{
    // The new distance is the old one times (1 - 0.1 * notches), then limited. Twelve notches give
    // 5 * (1 - 1.2) = -1, which becomes the minimum 1; one notch back gives 5.5, cut to 5.2 where
    // that is the maximum.
    struct {
        int notches;
        float maxDistance;
        double distance;
        const char* what;
    } cases[] = {
        {1, FLT_MAX, 4.5, "one notch forward"},
        {-1, FLT_MAX, 5.5, "one notch back"},
        {3, FLT_MAX, 3.5, "three in one message: 5 (1 - 0.3)"},
        {-4, FLT_MAX, 7.0, "four back"},
        {9, FLT_MAX, 1.0, "0.5 is below the minimum"},
        {12, FLT_MAX, 1.0, "past zero: the minimum"},
        {-1, 5.2f, 5.2, "the maximum"},
        {0, 4.0f, 4.0, "the maximum applies without the wheel"},
    };
    for (const auto& c : cases) {
        Fresh();
        camera->fMaxDistance = c.maxDistance;
        if (c.notches != 0)
            Wheel(c.notches);
        camera->Update(0.01f);
        EXPECT_NEAR(camera->fDistance, c.distance, 1e-5) << c.what;
        EXPECT_NEAR(Length(Sub(V(camera->vLookAt), V(camera->vEye))), c.distance, 1e-5) << c.what;
        // An update uses up the notches, also where a limit cut the zoom short.
        EXPECT_EQ(camera->nWheelNotches, 0) << c.what;
    }

    Fresh();
    Wheel(1);
    camera->Update(0.01f);
    camera->Update(0.01f);
    EXPECT_NEAR(camera->fDistance, 4.5, 1e-6) << "the notches count once";
    Wheel(1);
    camera->Update(0.01f);
    EXPECT_NEAR(camera->fDistance, 4.05, 1e-6) << "each notch takes a tenth of the present distance";
    // Two notches in one message count from the same distance: 4.05 * 1.2 = 4.86, where two
    // separate updates would give 4.05 * 1.1 * 1.1 = 4.90.
    Wheel(-2);
    camera->Update(0.01f);
    EXPECT_NEAR(camera->fDistance, 4.86, 1e-5);
}

TEST_F(ModelViewer, WheelIgnoredWithAnotherZoomInput)
{
    camera->nZoomInputMask = ButtonLeft;
    Wheel(2);
    // This update drops the two notches although it does not zoom. Had they been kept, the update
    // after the mask is restored would give 5 * 0.8 = 4.
    camera->Update(0.01f);
    EXPECT_EQ(camera->fDistance, 5.0f);
    camera->nZoomInputMask = ButtonWheel;
    camera->Update(0.01f);
    EXPECT_EQ(camera->fDistance, 5.0f) << "the notches were discarded";
}

TEST_F(ModelViewer, CameraDragOrbitsTheLookAtPoint)
{
    camera->Update(0.01f);
    DragBy(wt::ButtonRight, 100, 0);
    camera->Update(0.01f);
    EXPECT_TRUE(Near(V(camera->vLookAt), {0, 0, 1}, 1e-6)) << "the look-at point stays";
    EXPECT_NEAR(Length(Sub(V(camera->vLookAt), V(camera->vEye))), 5.0, 1e-5);
    // The eye starts at x = 0, straight behind the look-at point, so a sideways offset at an
    // unchanged distance of 5 means it moved along a circle.
    EXPECT_GT(std::fabs(camera->vEye.x), 1.0f) << "the eye went round";
    EXPECT_NEAR(camera->vEye.y, 0.0, 1e-5) << "a horizontal drag keeps the height";
    // The view puts the look-at point straight ahead, fDistance away.
    EXPECT_TRUE(Near(TransformPoint(camera->matView, V(camera->vLookAt)), {0, 0, 5}, 1e-5));
    EXPECT_TRUE(Near(Rotation(camera->matWorld), Identity(), 1e-6)) << "the model does not turn with the camera";
}

TEST_F(ModelViewer, ModelDragTurnsTheModelAboutTheViewsAxes)
{
    // Turn the camera first, so that view and world axes differ.
    DragBy(wt::ButtonRight, 90, 40);
    camera->Update(0.01f);
    // A fixed seed repeats the same drags on each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> step(-60, 60);
    for (int i = 0; i < 5; ++i) {
        // The state before the drag is copied first, since the coming update overwrites the model
        // rotation. The view taken here still holds afterwards, because the left button does not
        // turn the camera.
        const D3DXMATRIX modelBefore = Rotation(camera->matModelRotation);
        const D3DXMATRIX view = Rotation(camera->matView);
        D3DXMATRIX arcPrevInverse;
        // The transpose of a rotation is its inverse. The arcball's matrix accumulates over drags,
        // so its earlier value has to be divided out to leave the turn of this drag alone.
        D3DXMatrixTranspose(&arcPrevInverse, camera->modelArcBall.GetRotationMatrix());
        DragBy(wt::ButtonLeft, step(rng), step(rng));
        camera->Update(0.01f);
        // In view space the model turns by the arcball's turn since the previous update.
        const D3DXMATRIX arcTurn = arcPrevInverse * *camera->modelArcBall.GetRotationMatrix();
        // With row vectors the products apply from left to right: model to world, world to view,
        // then the arcball's turn. The new model rotation must therefore equal before * view *
        // turn * inverse view.
        EXPECT_TRUE(Near(Rotation(camera->matModelRotation) * view, modelBefore * view * arcTurn, 1e-5))
            << "drag " << i;
    }
    EXPECT_TRUE(Near(TransformPoint(camera->matWorld, {0, 0, 0}), V(camera->vLookAt), 1e-6));

    // The camera button leaves the model's orientation as it is.
    const D3DXMATRIX model = Rotation(camera->matModelRotation);
    DragBy(wt::ButtonRight, -70, 20);
    camera->Update(0.01f);
    EXPECT_TRUE(Near(Rotation(camera->matModelRotation), model, 1e-5));
}

TEST_F(ModelViewer, AccumulatedRotationStaysARotation)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> step(-150, 150);
    // 300 drags with three updates each make 900 small matrix steps, enough for rounding errors to
    // build up. Every seventh drag, from the first on, turns the camera and so changes the axes
    // for the model's next turns.
    for (int i = 0; i < 300; ++i) {
        wt::InjectMouseMove(hwnd, 320, 240);
        wt::InjectMouseButton(hwnd, i % 7 == 0 ? wt::ButtonRight : wt::ButtonLeft, true, 320, 240);
        for (int j = 0; j < 3; ++j) {
            wt::InjectMouseMove(hwnd, 320 + step(rng), 240 + step(rng));
            DispatchAll();
            camera->Update(0.01f);
        }
        wt::InjectMouseButton(hwnd, i % 7 == 0 ? wt::ButtonRight : wt::ButtonLeft, false, 320, 240);
        DispatchAll();
    }
    const D3DXMATRIX r = Rotation(camera->matWorld);
    D3DXMATRIX rt;
    D3DXMatrixTranspose(&rt, &r);
    // A matrix times its transpose is the identity when the rows have length 1 and are
    // perpendicular to each other.
    EXPECT_TRUE(Near(r * rt, Identity(), 1e-5)) << "orthonormal rows";
    // Orthonormal rows would also allow a reflection, whose determinant is -1.
    EXPECT_NEAR(D3DXMatrixDeterminant(&r), 1.0, 1e-5);
}

TEST_F(ModelViewer, TheModelKeepsItsRotationThroughADistanceOfZero)
{
    // With a minimum at or below 0 the wheel can bring the eye onto the look-at point, where the
    // view has no axes to turn the model about.
    struct {
        // Ten notches give 5 * (1 - 1) = 0 exactly. Twelve give -1, raised to the minimum 0. In
        // the last case 0 lies above the minimum of -1, so the distance is reached without the
        // limit.
        float minDistance;
        int notches;
    } cases[] = {{0.0f, 10}, {0.0f, 12}, {-1.0f, 10}};
    for (const auto& c : cases) {
        Fresh();
        camera->fMinDistance = c.minDistance;
        DragBy(wt::ButtonRight, 60, 25); // view and world axes differ
        camera->Update(0.01f);
        DragBy(wt::ButtonLeft, 80, -30);
        camera->Update(0.01f);
        const D3DXMATRIX turned = Rotation(camera->matModelRotation);
        // Without a clear rotation to lose, the comparisons with the value of turned would pass
        // for a model reset to the identity.
        ASSERT_FALSE(Near(turned, Identity(), 1e-2));

        Wheel(c.notches);
        camera->Update(0.01f);
        ASSERT_EQ(camera->fDistance, 0.0f) << c.minDistance << ", " << c.notches;
        EXPECT_TRUE(Near(Rotation(camera->matModelRotation), turned, 1e-6)) << "at the minimum";
        EXPECT_TRUE(Near(Rotation(camera->matWorld), turned, 1e-6));
        // A model drag there has no view axes to turn about and leaves the model as it is.
        DragBy(wt::ButtonLeft, -40, 50);
        camera->Update(0.01f);
        EXPECT_TRUE(Near(Rotation(camera->matModelRotation), turned, 1e-6)) << "dragged at the minimum";

        // Out again (the owner raises the minimum): the same rotation, and drags turn it as before.
        camera->fMinDistance = 1.0f;
        camera->Update(0.01f);
        ASSERT_EQ(camera->fDistance, 1.0f);
        EXPECT_TRUE(Near(Rotation(camera->matModelRotation), turned, 1e-6)) << "back out";
        const D3DXMATRIX view = Rotation(camera->matView);
        D3DXMATRIX arcPrevInverse;
        // Read after the drag at distance 0, whose turn is still in the arcball's matrix, so that
        // only the next drag is measured.
        D3DXMatrixTranspose(&arcPrevInverse, camera->modelArcBall.GetRotationMatrix());
        DragBy(wt::ButtonLeft, 30, 45);
        camera->Update(0.01f);
        const D3DXMATRIX arcTurn = arcPrevInverse * *camera->modelArcBall.GetRotationMatrix();
        EXPECT_TRUE(Near(Rotation(camera->matModelRotation) * view, turned * view * arcTurn, 1e-5));
    }
}

TEST_F(ModelViewer, ButtonMasks)
{
    struct {
        // A button is matched by its whole mask, not by a shared bit: with ButtonLeft |
        // ButtonRight for the model, pressing the left button alone turns nothing.
        int model, camera;
        wt::MouseButton button;
        bool modelTurns, cameraTurns;
        const char* what;
    } cases[] = {
        {ButtonLeft, ButtonRight, wt::ButtonLeft, true, false, "left turns the model"},
        {ButtonLeft, ButtonRight, wt::ButtonRight, false, true, "right turns the camera"},
        {ButtonLeft, ButtonRight, wt::ButtonMiddle, false, false, "middle turns nothing"},
        {ButtonLeft | ButtonRight, ButtonRight, wt::ButtonLeft, false, false, "two bits match no button"},
        {ButtonMiddle, ButtonMiddle, wt::ButtonMiddle, true, true, "equal masks turn both"},
    };
    for (const auto& c : cases) {
        Fresh();
        camera->nModelButtonMask = c.model;
        camera->nCameraButtonMask = c.camera;
        DragBy(c.button, 60, 30);
        camera->Update(0.01f);
        // The world rotation shows the model's turn alone, as camera drags leave it unchanged; the
        // eye leaves (0, 0, -4) only when the camera orbits.
        const bool modelTurned = !Near(Rotation(camera->matWorld), Identity(), 1e-4);
        const bool cameraTurned = !Near(V(camera->vEye), {0, 0, -4}, 1e-4);
        EXPECT_EQ(modelTurned, c.modelTurns) << c.what;
        EXPECT_EQ(cameraTurned, c.cameraTurns) << c.what;
        EXPECT_FALSE(camera->modelArcBall.bDragging) << c.what;
        EXPECT_FALSE(camera->cameraArcBall.bDragging) << c.what;
    }
}

TEST_F(ModelViewer, ReleasingTheOtherButtonKeepsACameraDrag)
{
    wt::InjectMouseMove(hwnd, 320, 240);
    wt::InjectMouseButton(hwnd, wt::ButtonRight, true, 320, 240);
    wt::InjectMouseButton(hwnd, wt::ButtonLeft, true, 320, 240);
    // The left button is pressed and released inside the right button's drag. This release must
    // end the model drag but neither the camera drag nor the mouse capture, since the right button
    // is still down.
    wt::InjectMouseButton(hwnd, wt::ButtonLeft, false, 320, 240);
    wt::InjectMouseMove(hwnd, 400, 240);
    DispatchAll();
    EXPECT_TRUE(camera->cameraArcBall.bDragging);
    EXPECT_FALSE(camera->modelArcBall.bDragging);
    EXPECT_EQ(GetCapture(), hwnd) << "the right button still holds the capture";
    camera->Update(0.01f);
    EXPECT_GT(std::fabs(camera->vEye.x), 0.5f) << "the camera turned";
}

TEST_F(ModelViewer, MessagesAlwaysReturnZero)
{
    // Each button press in the list is followed by its release, so no capture may remain at the
    // end. The result is 0 for handled messages too.
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_KEYDOWN})
        EXPECT_EQ(camera->HandleMessage(hwnd, m, 0, MAKELPARAM(10, 10)), 0) << m;
    EXPECT_EQ(GetCapture(), (HWND)NULL);
}

TEST_F(ModelViewer, KeysMoveOnlyWhenAskedAndHomeResets)
{
    Key('W', true);
    camera->Update(1.0f);
    EXPECT_TRUE(Near(V(camera->vLookAt), {0, 0, 1}, 0)) << "no key movement by default";
    Key('W', false);

    // With key movement the keys move the look-at point, and the eye with it, in camera space;
    // the vertical part of a forward move stays whatever bVerticalMovement says.
    DragBy(wt::ButtonRight, 0, 80);
    camera->Update(0.01f);
    const Vec3 ahead = Ahead();
    // If the view were level, the forward move would have no vertical part and the check below
    // could not show that it is kept.
    ASSERT_GT(std::fabs(ahead[1]), 0.1) << "the camera looks up or down";
    camera->bKeyMovement = true;
    camera->bVerticalMovement = false;
    const Vec3 lookAt = V(camera->vLookAt);
    Key('W', true);
    Key('E', true);
    camera->Update(1.0f);
    // The full 5 units are expected although E is held too: the ignored key must not shorten the
    // forward move, as normalising a diagonal of both would, to about 3.5.
    EXPECT_TRUE(Near(Sub(V(camera->vLookAt), lookAt), {5 * ahead[0], 5 * ahead[1], 5 * ahead[2]}, 1e-4))
        << "forward along the view, up ignored";
    EXPECT_NEAR(Length(Sub(V(camera->vLookAt), V(camera->vEye))), 5.0, 1e-5);
    Key('W', false);
    Key('E', false);

    // The movement keys are up by now, so the home view is not moved on within the same update.
    Key(VK_HOME, true);
    camera->Update(0.01f);
    Key(VK_HOME, false);
    EXPECT_TRUE(Near(V(camera->vLookAt), {0, 0, 1}, 1e-6)) << "home look-at point";
    EXPECT_TRUE(Near(V(camera->vEye), {0, 0, -4}, 1e-5));
}

TEST_F(ModelViewer, TheLookAtPointStaysInTheBox)
{
    camera->bKeyMovement = true;
    camera->bClampToBounds = true;
    Key('D', true);
    Key('W', true);
    // Ten seconds would carry the point far beyond the box. It starts at z = 1, already on the
    // limit, so only x changes, from 0 to 1.
    camera->Update(10.0f);
    EXPECT_TRUE(Near(V(camera->vLookAt), {1, 0, 1}, 0));
    // The box limits the look-at point alone; the eye follows from it at z = 1 - 5 = -4.
    EXPECT_TRUE(Near(V(camera->vEye), {1, 0, -4}, 1e-5)) << "the eye is outside, 5 behind";
}

TEST_F(ModelViewer, ResetUndoesTheDragsAtTheNextUpdate)
{
    const D3DXVECTOR3 home(0, 0, -10), at(0, 2, 0);
    camera->SetView(&home, &at);
    camera->Update(0.01f);
    DragBy(wt::ButtonLeft, 70, -50);
    camera->Update(0.01f);
    ASSERT_FALSE(Near(Rotation(camera->matWorld), Identity(), 1e-3));
    Wheel(2);
    camera->Update(0.01f);
    // SetView leaves fDistance at 5 although the two points are about 10.2 apart, so two notches
    // give 5 * 0.8 = 4.
    ASSERT_NEAR(camera->fDistance, 4.0, 1e-5);
    camera->fHomeDistance = 8.0f;

    camera->Reset();
    // Reset sets these values at once; the eye and the arcballs' matrices are checked after the
    // update below.
    EXPECT_TRUE(Near(camera->matWorld, Identity(), 0));
    EXPECT_EQ(camera->fDistance, 8.0f);
    EXPECT_EQ(camera->modelArcBall.fBallRadius, 1.0f);
    camera->Update(0.01f);
    EXPECT_TRUE(Near(*camera->modelArcBall.GetRotationMatrix(), Identity(), 0));
    EXPECT_TRUE(Near(*camera->cameraArcBall.GetRotationMatrix(), Identity(), 0));
    // The eye is level with the look-at point at z = 0 - 8, so the home eye (0, 0, -10) given to
    // SetView does not decide its position.
    EXPECT_TRUE(Near(V(camera->vEye), {0, 2, -8}, 1e-5)) << "fHomeDistance behind the home look-at point";
    EXPECT_TRUE(Near(Rotation(camera->matWorld), Identity(), 1e-5))
        << "the update appends the inverse of the model arcball's rotation before the reset";
    EXPECT_TRUE(Near(TransformPoint(camera->matWorld, {0, 0, 0}), {0, 2, 0}, 1e-6));
}

TEST_F(ModelViewer, ThePivotSitsAtTheLookAtPoint)
{
    camera->vModelPivot = D3DXVECTOR3(0, 1, 0);
    camera->Update(0.01f);
    // The pivot is moved to the origin before the turn and to the look-at point after it, so model
    // point (0, 1, 0) lands on (0, 0, 1) and the model's origin one unit below.
    EXPECT_TRUE(Near(TransformPoint(camera->matWorld, {0, 1, 0}), {0, 0, 1}, 1e-6));
    EXPECT_TRUE(Near(TransformPoint(camera->matWorld, {0, 0, 0}), {0, -1, 1}, 1e-6));
    DragBy(wt::ButtonLeft, 80, 60);
    camera->Update(0.01f);
    EXPECT_TRUE(Near(TransformPoint(camera->matWorld, {0, 1, 0}), {0, 0, 1}, 1e-5)) << "the model turns about it";
    // The origin is off the pivot, so it has to swing round; this shows that the drag turned the
    // model at all.
    EXPECT_FALSE(Near(TransformPoint(camera->matWorld, {0, 0, 0}), {0, -1, 1}, 1e-3));
}

} // namespace
