// The model-viewer camera: the eye orbits the look-at point, the model turns in front of it.
#include "view/camera.h"
#include "view/view_internal.h"

#include <cfloat>

namespace {

// The mask of the button of a button-down or button-up message, 0 for other messages.
int ButtonOfMessage(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return ButtonLeft;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return ButtonMiddle;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return ButtonRight;
    default:
        return 0;
    }
}

// The rotation rows made orthonormal again (the first normalised, the second from the third and
// the first, the third from the first and the second), so that rounding in the running product
// does not shear or scale the model.
void Orthonormalize(D3DXMATRIX* pM)
{
    D3DXVECTOR3 vXBasis(pM->_11, pM->_12, pM->_13);
    D3DXVECTOR3 vZBasis(pM->_31, pM->_32, pM->_33);
    D3DXVECTOR3 vYBasis;
    D3DXVec3Normalize(&vXBasis, &vXBasis);
    D3DXVec3Cross(&vYBasis, &vZBasis, &vXBasis);
    D3DXVec3Normalize(&vYBasis, &vYBasis);
    D3DXVec3Cross(&vZBasis, &vXBasis, &vYBasis);
    pM->_11 = vXBasis.x;
    pM->_12 = vXBasis.y;
    pM->_13 = vXBasis.z;
    pM->_21 = vYBasis.x;
    pM->_22 = vYBasis.y;
    pM->_23 = vYBasis.z;
    pM->_31 = vZBasis.x;
    pM->_32 = vZBasis.y;
    pM->_33 = vZBasis.z;
}

} // namespace

CModelViewerCamera::CModelViewerCamera()
{
    D3DXMatrixIdentity(&matWorld);
    D3DXMatrixIdentity(&matModelRotation);
    D3DXMatrixIdentity(&matPrevModelRotation);
    vModelPivot = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    fDistance = 5.0f;
    fHomeDistance = 5.0f;
    fMinDistance = 1.0f;
    fMaxDistance = FLT_MAX;
    bKeyMovement = false;
    nModelButtonMask = ButtonLeft;
    nZoomInputMask = ButtonWheel;
    nCameraButtonMask = ButtonRight;
}

int CModelViewerCamera::HandleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CBaseCamera::HandleMessage(hWnd, message, wParam, lParam);

    const int x = (short)LOWORD(lParam);
    const int y = (short)HIWORD(lParam);
    const int nButton = ButtonOfMessage(message);
    const bool bButtonDown = message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
    const bool bButtonUp = message == WM_LBUTTONUP || message == WM_MBUTTONUP || message == WM_RBUTTONUP;

    if (bButtonDown && nModelButtonMask == nButton)
        modelArcBall.BeginDrag(x, y);
    if (bButtonDown && nCameraButtonMask == nButton)
        cameraArcBall.BeginDrag(x, y);

    if (message == WM_MOUSEMOVE) {
        modelArcBall.Drag(x, y);
        cameraArcBall.Drag(x, y);
    }

    if (bButtonUp && nModelButtonMask == nButton)
        modelArcBall.EndDrag();
    if (bButtonUp && nCameraButtonMask == nButton)
        cameraArcBall.EndDrag();

    return 0;
}

void CModelViewerCamera::Update(float fElapsedTime)
{
    if (IsKeyHeld(byKeyState[ResetCamera]))
        Reset();

    // The turn rate is not used here; the sample keeps the cursor bookkeeping (and re-centring).
    if (nButtonsDown != 0)
        SampleMouse();

    ComputeVelocity(fElapsedTime);
    const D3DXVECTOR3 vPosDelta = vVelocity * fElapsedTime;

    if (nWheelNotches != 0 && nZoomInputMask == ButtonWheel)
        fDistance -= (float)nWheelNotches * fDistance * 0.1f;
    if (fDistance > fMaxDistance)
        fDistance = fMaxDistance;
    if (fMinDistance > fDistance)
        fDistance = fMinDistance;
    nWheelNotches = 0;

    // A rotation always has an inverse; the identity stands in should rounding ever defeat it.
    D3DXMATRIX mCameraRot;
    D3DXMatrixIdentity(&mCameraRot);
    D3DXMatrixInverse(&mCameraRot, nullptr, cameraArcBall.GetRotationMatrix());

    D3DXVECTOR3 vWorldUp, vWorldAhead, vPosDeltaWorld;
    view::CameraToWorld(mCameraRot, vPosDelta, &vWorldUp, &vWorldAhead, &vPosDeltaWorld);

    vLookAt += vPosDeltaWorld;
    if (bClampToBounds)
        ClampToBounds(&vLookAt);

    vEye = vLookAt - vWorldAhead * fDistance;

    D3DXMatrixLookAtLH(&matView, &vEye, &vLookAt, &vWorldUp);

    // With the eye on the look-at point (a distance of 0) the view has no axes and no inverse.
    D3DXMATRIX mInvView;
    const bool bViewHasAxes = D3DXMatrixInverse(&mInvView, nullptr, &matView) != nullptr;
    mInvView._41 = 0.0f;
    mInvView._42 = 0.0f;
    mInvView._43 = 0.0f;

    D3DXMATRIX mModelLastRotInv;
    D3DXMatrixIdentity(&mModelLastRotInv);
    D3DXMatrixInverse(&mModelLastRotInv, nullptr, &matPrevModelRotation);
    const D3DXMATRIX mModelRot = *modelArcBall.GetRotationMatrix();

    // The model arcball's turn since the previous update, about axes fixed to the view. Without
    // view axes the product would wipe out the accumulated rotation for good, so the model keeps
    // its rotation and that turn is let go.
    if (bViewHasAxes) {
        matModelRotation *= ((matView * mModelLastRotInv) * mModelRot) * mInvView;
        Orthonormalize(&matModelRotation);
    }

    matPrevModelRotation = mModelRot;

    matModelRotation._41 = vLookAt.x;
    matModelRotation._42 = vLookAt.y;
    matModelRotation._43 = vLookAt.z;

    D3DXMATRIX mTrans;
    D3DXMatrixTranslation(&mTrans, -vModelPivot.x, -vModelPivot.y, -vModelPivot.z);
    matWorld = mTrans * matModelRotation;
}

void CModelViewerCamera::Reset()
{
    CBaseCamera::Reset();

    D3DXMatrixIdentity(&matWorld);
    fDistance = fHomeDistance;

    modelArcBall.Reset();
    cameraArcBall.Reset();
}
