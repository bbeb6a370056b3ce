// The first-person camera: turned by mouse drags, moved along its view by the movement keys.
#include "view/camera.h"
#include "view/view_internal.h"

CFirstPersonCamera::CFirstPersonCamera()
{
    // The placement of the constructor's view, until the first Update.
    D3DXMatrixIdentity(&matViewInverse);
}

void CFirstPersonCamera::Update(float fElapsedTime)
{
    if (IsKeyHeld(byKeyState[ResetCamera]))
        Reset();

    const bool bButtonDown = bLeftDown || bMiddleDown || bRightDown;
    if (bButtonDown)
        SampleMouse();

    ComputeVelocity(fElapsedTime);
    const D3DXVECTOR3 vPosDelta = vVelocity * fElapsedTime;

    if (bButtonDown) {
        const float fYawDelta = vTurnRate.x;
        float fPitchDelta = vTurnRate.y;
        if (bPitchInverted)
            fPitchDelta = -fPitchDelta;
        fPitch += fPitchDelta;
        fYaw += fYawDelta;

        // Straight up or down at most; the yaw is not wrapped.
        const float fHalfPi = D3DX_PI / 2.0f;
        if (-fHalfPi > fPitch)
            fPitch = -fHalfPi;
        if (fPitch > fHalfPi)
            fPitch = fHalfPi;
    }

    D3DXMATRIX mCameraRot;
    D3DXMatrixRotationYawPitchRoll(&mCameraRot, fYaw, fPitch, 0.0f);

    D3DXVECTOR3 vWorldUp, vWorldAhead, vPosDeltaWorld;
    view::CameraToWorld(mCameraRot, vPosDelta, &vWorldUp, &vWorldAhead, &vPosDeltaWorld);

    if (!bVerticalMovement)
        vPosDeltaWorld.y = 0.0f;

    vEye += vPosDeltaWorld;
    if (bClampToBounds)
        ClampToBounds(&vEye);

    vLookAt = vEye + vWorldAhead;

    D3DXMatrixLookAtLH(&matView, &vEye, &vLookAt, &vWorldUp);
    D3DXMatrixInverse(&matViewInverse, nullptr, &matView);
}
