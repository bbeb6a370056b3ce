// The mouse arcball: a left drag turns a rotation by the turn between the press point and the
// current point on a unit ball over the window; right and middle drags build a translation. Each
// drag is measured from its press point.
#pragma once

#include <windows.h>
#include <d3dx9math.h>

class CArcBallRotation {
public:
    // Resets, then takes the client size of the foreground window with a ball radius of 0.9.
    CArcBallRotation();

    // Every rotation and translation to the identity, the radius to 1.0; the window size stays.
    void Reset();
    void SetWindowSize(int width, int height, float radius);
    void BeginDrag(int x, int y);
    // Only while a left drag is in progress.
    void Drag(int x, int y);
    void EndDrag();
    // Mouse messages in window client coordinates; TRUE for the ones the arcball handles.
    BOOL HandleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The turn by twice the angle between two unit vectors, about their common normal.
    D3DXQUATERNION QuaternionBetween(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
    // A window point on the unit ball; points beyond the rim are pulled onto it.
    D3DXVECTOR3 ScreenToBall(float x, float y);
    // The current rotation as a matrix (kept in matCurrentRotation).
    const D3DXMATRIX* GetRotationMatrix();

    D3DXMATRIX matCurrentRotation;
    D3DXMATRIX matOffset;     // translation of the right and middle drags
    D3DXMATRIX matOffsetStep; // translation of the latest right or middle move
    int nWidth;               // window size, pixels
    int nHeight;
    float fBallRadius; // fraction of the half width and half height
    float fOffsetScale;
    D3DXQUATERNION quatAtPress; // rotation when the current drag began
    D3DXQUATERNION quatCurrent;
    BOOL bDragging;
    POINT ptPrevMouse; // mouse at the previous right or middle event
    D3DXVECTOR3 vPressPoint;
    D3DXVECTOR3 vDragPoint;
};
