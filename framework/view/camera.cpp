// The camera base: input state from window messages and the shared update steps.
#include "view/camera.h"
#include "view/view_internal.h"

#include <cmath>

namespace {

struct KeyBinding {
    UINT nKey;
    CameraAction action;
};

// Three keys for each action: arrows or Page Up / Page Down, letters, number pad; Home resets.
// clang-format off
const KeyBinding kKeyBindings[] = {
    {VK_LEFT, MoveLeft},      {'A', MoveLeft},      {VK_NUMPAD4, MoveLeft},
    {VK_RIGHT, MoveRight},    {'D', MoveRight},     {VK_NUMPAD6, MoveRight},
    {VK_UP, MoveForward},     {'W', MoveForward},   {VK_NUMPAD8, MoveForward},
    {VK_DOWN, MoveBackward},  {'S', MoveBackward},  {VK_NUMPAD2, MoveBackward},
    {VK_PRIOR, MoveUp},       {'E', MoveUp},        {VK_NUMPAD9, MoveUp},
    {VK_NEXT, MoveDown},      {'Q', MoveDown},      {VK_NUMPAD3, MoveDown},
    {VK_HOME, ResetCamera},
};
// clang-format on

// The key-state byte of an action, or null for NoAction and anything else outside the table (a
// derived KeyToAction may return any value).
BYTE* KeyStateOf(BYTE (&byKeyState)[CBaseCamera::kKeyStateCount], CameraAction action)
{
    const int i = (int)action;
    return (i >= 0 && i < CBaseCamera::kKeyStateCount) ? &byKeyState[i] : nullptr;
}

} // namespace

namespace view {

// The matrix should be a pure rotation: the transform takes w as 1, so a translation row would be
// added to the two directions as well as to the movement.
void CameraToWorld(const D3DXMATRIX& mCameraRot, const D3DXVECTOR3& vPosDelta, D3DXVECTOR3* pWorldUp,
                   D3DXVECTOR3* pWorldAhead, D3DXVECTOR3* pPosDeltaWorld)
{
    const D3DXVECTOR3 vLocalUp(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 vLocalAhead(0.0f, 0.0f, 1.0f);
    D3DXVec3TransformCoord(pWorldUp, &vLocalUp, &mCameraRot);
    D3DXVec3TransformCoord(pWorldAhead, &vLocalAhead, &mCameraRot);
    D3DXVec3TransformCoord(pPosDeltaWorld, &vPosDelta, &mCameraRot);
}

} // namespace view

CBaseCamera::CBaseCamera()
{
    for (int i = 0; i < kKeyStateCount; ++i)
        byKeyState[i] = 0;

    const D3DXVECTOR3 vEyePt(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 vLookatPt(0.0f, 0.0f, 1.0f);
    SetView(&vEyePt, &vLookatPt);
    SetProjection(D3DX_PI / 4, 1.0f, 1.0f, 1000.0f);

    ptPrevCursor.x = 0;
    ptPrevCursor.y = 0;
    // The zeros above remain the starting point if the cursor cannot be read.
    GetCursorPos(&ptPrevCursor);

    bLeftDown = false;
    bMiddleDown = false;
    bRightDown = false;
    nButtonsDown = 0;
    nWheelNotches = 0;
    vSmoothedDelta = D3DXVECTOR2(0.0f, 0.0f);
    fSmoothingFrames = 2.0f;
    // Matches the view set above, which looks along +z, where SetView finds no turn either.
    fYaw = 0.0f;
    fPitch = 0.0f;
    vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    bGlide = false;
    vGlideDecel = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    fGlideLeft = 0.0f;
    fGlideDuration = 0.25f;
    vTurnRate = D3DXVECTOR2(0.0f, 0.0f);
    fTurnScale = 0.01f;
    fMoveScale = 5.0f;
    bPitchInverted = false;
    bKeyMovement = true;
    bVerticalMovement = true;
    bClampToBounds = false;
    vBoundsMin = D3DXVECTOR3(-1.0f, -1.0f, -1.0f);
    vBoundsMax = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    bRecenterCursor = false;
}

int CBaseCamera::HandleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_KEYDOWN: {
        // An auto-repeated key-down of a held key changes nothing.
        BYTE* pKey = KeyStateOf(byKeyState, KeyToAction((UINT)wParam));
        if (pKey && !IsKeyHeld(*pKey))
            *pKey = KeyHeldBit | KeyPressedBit;
        return 0;
    }
    case WM_KEYUP: {
        BYTE* pKey = KeyStateOf(byKeyState, KeyToAction((UINT)wParam));
        // KeyPressedBit stays, so a key pressed and released between two updates can still be
        // noticed.
        if (pKey)
            *pKey &= (BYTE)~KeyHeldBit;
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (message == WM_LBUTTONDOWN) {
            bLeftDown = true;
            nButtonsDown |= ButtonLeft;
        } else if (message == WM_MBUTTONDOWN) {
            bMiddleDown = true;
            nButtonsDown |= ButtonMiddle;
        } else {
            bRightDown = true;
            nButtonsDown |= ButtonRight;
        }
        // Capture keeps moves and the button-up coming while the cursor is outside the window.
        // Reading the cursor now makes the next sample start from the press instead of an older
        // position.
        SetCapture(hWnd);
        GetCursorPos(&ptPrevCursor);
        return 1;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        if (message == WM_LBUTTONUP) {
            bLeftDown = false;
            nButtonsDown &= ~ButtonLeft;
        } else if (message == WM_MBUTTONUP) {
            bMiddleDown = false;
            nButtonsDown &= ~ButtonMiddle;
        } else {
            bRightDown = false;
            nButtonsDown &= ~ButtonRight;
        }
        // Capture ends with the last button, so letting go of one of two does not cut the drag
        // short.
        if (!bLeftDown && !bRightDown && !bMiddleDown)
            ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL:
        // The high word is signed and the division rounds toward zero: 240 gives 2, -120 gives -1
        // and 60 gives 0. Each message replaces the count instead of adding to it.
        nWheelNotches = (short)HIWORD(wParam) / WHEEL_DELTA;
        return 0;
    default:
        return 0;
    }
}

// Restores the view and the angles taken from it; key, button, velocity and smoothing state stay
// as they are.
void CBaseCamera::Reset() { SetView(&vHomeEye, &vHomeLookAt); }

CameraAction CBaseCamera::KeyToAction(UINT nKey)
{
    // No key appears twice in the table, so the order of its rows does not matter.
    for (const KeyBinding& binding : kKeyBindings)
        if (binding.nKey == nKey)
            return binding.action;
    return NoAction;
}

void CBaseCamera::SetView(const D3DXVECTOR3* pvEyePt, const D3DXVECTOR3* pvLookatPt)
{
    if (pvEyePt == nullptr || pvLookatPt == nullptr)
        return;

    // Copies first: the arguments may be the home points themselves.
    const D3DXVECTOR3 vEyePt = *pvEyePt;
    const D3DXVECTOR3 vLookatPt = *pvLookatPt;
    vEye = vEyePt;
    vHomeEye = vEye;
    vLookAt = vLookatPt;
    vHomeLookAt = vLookAt;

    const D3DXVECTOR3 vUp(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&matView, &vEyePt, &vLookatPt, &vUp);

    // The inverse view's third row is the view direction. A view along the up vector, or with the
    // eye on the look-at point, has no inverse: the direction then comes from the points.
    D3DXMATRIX mInvView;
    D3DXVECTOR3 d;
    if (D3DXMatrixInverse(&mInvView, nullptr, &matView) != nullptr) {
        d = D3DXVECTOR3(mInvView._31, mInvView._32, mInvView._33);
    } else {
        // With the eye on the look-at point this direction is zero, and both angles below come out
        // as 0.
        const D3DXVECTOR3 vAhead = vLookatPt - vEyePt;
        D3DXVec3Normalize(&d, &vAhead);
    }
    // Yaw is 0 along +z and grows toward +x, so the direction (1, 0, 0) gives pi/2. Pitch is
    // negated because a positive turn about x tips +z downwards: looking up at 45 degrees gives
    // -pi/4.
    fYaw = std::atan2(d.x, d.z);
    fPitch = -std::atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x));
}

void CBaseCamera::SetProjection(float fFOV, float fAspectRatio, float fNearPlane, float fFarPlane)
{
    fFieldOfView = fFOV;
    fAspect = fAspectRatio;
    fNearZ = fNearPlane;
    fFarZ = fFarPlane;
    D3DXMatrixPerspectiveFovLH(&matProjection, fFOV, fAspectRatio, fNearPlane, fFarPlane);
}

BOOL CBaseCamera::IsKeyHeld(BYTE key) { return (key & KeyHeldBit) ? TRUE : FALSE; }

void CBaseCamera::SampleMouse()
{
    // Starting from the previous position makes the movement zero if the cursor cannot be read.
    POINT ptCurMousePos = ptPrevCursor;
    GetCursorPos(&ptCurMousePos);
    POINT ptCurMouseDelta;
    ptCurMouseDelta.x = ptCurMousePos.x - ptPrevCursor.x;
    ptCurMouseDelta.y = ptCurMousePos.y - ptPrevCursor.y;
    ptPrevCursor = ptCurMousePos;

    if (bRecenterCursor) {
        RECT rcDesktop = {0, 0, 0, 0};
        GetWindowRect(GetDesktopWindow(), &rcDesktop);
        POINT ptCenter;
        ptCenter.x = (rcDesktop.right - rcDesktop.left) / 2;
        ptCenter.y = (rcDesktop.bottom - rcDesktop.top) / 2;
        SetCursorPos(ptCenter.x, ptCenter.y);
        // The next sample is measured from the centre; otherwise the jump made here would count as
        // mouse movement. The delta of this sample was taken before the jump.
        ptPrevCursor = ptCenter;
    }

    // A running average that needs fSmoothingFrames to be at least 1, where 1 means no smoothing.
    // With 2, a single move of 10 pixels gives 5 in this sample, then 2.5 and 1.25 while the mouse
    // rests.
    const float fPercentOfNew = 1.0f / fSmoothingFrames;
    const float fPercentOfOld = 1.0f - fPercentOfNew;
    vSmoothedDelta.x = vSmoothedDelta.x * fPercentOfOld + (float)ptCurMouseDelta.x * fPercentOfNew;
    vSmoothedDelta.y = vSmoothedDelta.y * fPercentOfOld + (float)ptCurMouseDelta.y * fPercentOfNew;

    // An angle for this sample, not a speed, so it is not to be multiplied by the elapsed time: 5
    // smoothed pixels at 0.01 give 0.05 radians.
    vTurnRate = vSmoothedDelta * fTurnScale;
}

void CBaseCamera::ComputeVelocity(float fElapsedTime)
{
    D3DXVECTOR3 vAccel(0.0f, 0.0f, 0.0f);

    if (bKeyMovement) {
        // Opposite keys add up to zero, so holding both stands still on that axis.
        if (IsKeyHeld(byKeyState[MoveForward]))
            vAccel.z += 1.0f;
        if (IsKeyHeld(byKeyState[MoveBackward]))
            vAccel.z -= 1.0f;
        if (bVerticalMovement) {
            if (IsKeyHeld(byKeyState[MoveUp]))
                vAccel.y += 1.0f;
            if (IsKeyHeld(byKeyState[MoveDown]))
                vAccel.y -= 1.0f;
        }
        if (IsKeyHeld(byKeyState[MoveRight]))
            vAccel.x += 1.0f;
        if (IsKeyHeld(byKeyState[MoveLeft]))
            vAccel.x -= 1.0f;
    }

    // Keeps diagonal movement at the same speed as straight movement: forward and right become
    // 0.707 each, 3.54 after the default scale of 5. With no key down the vector stays zero.
    D3DXVec3Normalize(&vAccel, &vAccel);
    vAccel *= fMoveScale;

    if (bGlide) {
        if (D3DXVec3LengthSq(&vAccel) > 0.0f) {
            // While a key is down the full speed applies at once and the glide is rearmed every
            // frame. fGlideDuration must not be zero here: 5 units per second over 0.25 seconds
            // gives a loss of 20 per second.
            vVelocity = vAccel;
            fGlideLeft = fGlideDuration;
            vGlideDecel = vAccel / fGlideDuration;
        } else if (fGlideLeft > 0.0f) {
            // The speed falls in a straight line: with that loss, a frame of 0.05 seconds takes 1
            // unit per second off, and five such frames use up the glide.
            vVelocity -= vGlideDecel * fElapsedTime;
            fGlideLeft -= fElapsedTime;
        } else {
            // Removes what the last glide step left over, since frame times seldom add up exactly
            // to the duration.
            vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        }
    } else {
        vVelocity = vAccel;
    }
}

void CBaseCamera::ClampToBounds(D3DXVECTOR3* pV)
{
    // Written as "not greater" and "not less" so that a NaN component ends at a bound.
    if (!(pV->x > vBoundsMin.x))
        pV->x = vBoundsMin.x;
    if (!(pV->y > vBoundsMin.y))
        pV->y = vBoundsMin.y;
    if (!(pV->z > vBoundsMin.z))
        pV->z = vBoundsMin.z;

    // The upper bounds come second, so they win on an axis whose minimum lies above its maximum. A
    // NaN component has already become the lower bound by now.
    if (!(pV->x < vBoundsMax.x))
        pV->x = vBoundsMax.x;
    if (!(pV->y < vBoundsMax.y))
        pV->y = vBoundsMax.y;
    if (!(pV->z < vBoundsMax.z))
        pV->z = vBoundsMax.z;
}
