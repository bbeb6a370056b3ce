// The mouse arcball.
#include "view/arcball.h"

#include <cmath>

CArcBallRotation::CArcBallRotation()
{
    // Has to come before SetWindowSize, because Reset puts the radius back to 1.0 and would undo
    // the 0.9.
    Reset();
    vPressPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    vDragPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    ptPrevMouse.x = 0;
    ptPrevMouse.y = 0;

    // Without a foreground window the size is 0 x 0 until SetWindowSize.
    RECT rc = {0, 0, 0, 0};
    GetClientRect(GetForegroundWindow(), &rc);
    SetWindowSize(rc.right, rc.bottom, 0.9f);
}

void CArcBallRotation::Reset()
{
    D3DXQuaternionIdentity(&quatAtPress);
    D3DXQuaternionIdentity(&quatCurrent);
    D3DXMatrixIdentity(&matCurrentRotation);
    D3DXMatrixIdentity(&matOffset);
    D3DXMatrixIdentity(&matOffsetStep);
    bDragging = FALSE;
    fOffsetScale = 1.0f;
    fBallRadius = 1.0f;
}

void CArcBallRotation::SetWindowSize(int width, int height, float radius)
{
    nWidth = width;
    nHeight = height;
    fBallRadius = radius;
}

void CArcBallRotation::BeginDrag(int x, int y)
{
    bDragging = TRUE;
    // The starting rotation needs no copy here: quatAtPress already holds what the last EndDrag or
    // Reset left.
    vPressPoint = ScreenToBall((float)x, (float)y);
}

void CArcBallRotation::Drag(int x, int y)
{
    if (!bDragging)
        return;
    vDragPoint = ScreenToBall((float)x, (float)y);
    const D3DXQUATERNION qBetween = QuaternionBetween(vPressPoint, vDragPoint);
    // Built from the rotation at the press, not from the previous move, so rounding does not pile
    // up and returning to the press point restores the starting rotation.
    D3DXQuaternionMultiply(&quatCurrent, &quatAtPress, &qBetween);
}

void CArcBallRotation::EndDrag()
{
    bDragging = FALSE;
    quatAtPress = quatCurrent;
}

BOOL CArcBallRotation::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast through short keeps the sign: with the mouse captured, a point left of the window
    // arrives as 0xFFFF and must read as -1, not 65535.
    const int x = (short)LOWORD(lParam);
    const int y = (short)HIWORD(lParam);

    switch (message) {
    case WM_LBUTTONDOWN:
        BeginDrag(x, y);
        return TRUE;
    case WM_LBUTTONUP:
        EndDrag();
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        ptPrevMouse.x = x;
        ptPrevMouse.y = y;
        return TRUE;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) {
            Drag(x, y);
        } else if (wParam & (MK_RBUTTON | MK_MBUTTON)) {
            // A zero-sized window moves nothing along that axis.
            const float dx = nWidth != 0 ? (float)(ptPrevMouse.x - x) * fOffsetScale / (float)nWidth : 0.0f;
            const float dy = nHeight != 0 ? (float)(ptPrevMouse.y - y) * fOffsetScale / (float)nHeight : 0.0f;
            // In a window 800 wide with scale 1, a right drag of 80 pixels to the right gives dx =
            // -0.1 and a shift of +0.2 in x. A middle drag upwards moves along +z.
            if (wParam & MK_RBUTTON)
                D3DXMatrixTranslation(&matOffsetStep, -2.0f * dx, 2.0f * dy, 0.0f);
            else
                D3DXMatrixTranslation(&matOffsetStep, 0.0f, 0.0f, 5.0f * dy);
            D3DXMatrixMultiply(&matOffset, &matOffset, &matOffsetStep);
            ptPrevMouse.x = x;
            ptPrevMouse.y = y;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

D3DXQUATERNION CArcBallRotation::QuaternionBetween(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    D3DXVECTOR3 vPart;
    D3DXVec3Cross(&vPart, &from, &to);
    // The cross product has length sin(a) and the dot product is cos(a), which a quaternion reads
    // as half its angle: points 30 degrees apart give w = 0.866, a turn of 60 degrees.
    return D3DXQUATERNION(vPart.x, vPart.y, vPart.z, D3DXVec3Dot(&from, &to));
}

D3DXVECTOR3 CArcBallRotation::ScreenToBall(float x, float y)
{
    const float cx = (float)(nWidth / 2);
    const float cy = (float)(nHeight / 2);
    // A zero-sized axis (or radius) maps every point to the ball's centre line on that axis.
    const float fHalfW = (float)nWidth * fBallRadius / 2.0f;
    const float fHalfH = (float)nHeight * fBallRadius / 2.0f;
    // x is mirrored and y is not. For 800 x 600 and radius 0.9, fHalfW is 360, so the point (580,
    // 300) gives sx = -0.5, sy = 0 and sz = 0.866.
    float sx = fHalfW != 0.0f ? -(x - cx) / fHalfW : 0.0f;
    float sy = fHalfH != 0.0f ? (y - cy) / fHalfH : 0.0f;
    float sz = 0.0f;

    const float mag = sx * sx + sy * sy;
    if (mag > 1.0f) {
        const float scale = 1.0f / std::sqrt(mag);
        sx *= scale;
        sy *= scale;
    } else {
        sz = std::sqrt(1.0f - mag);
    }
    return D3DXVECTOR3(sx, sy, sz);
}

const D3DXMATRIX* CArcBallRotation::GetRotationMatrix()
{
    return D3DXMatrixRotationQuaternion(&matCurrentRotation, &quatCurrent);
}
