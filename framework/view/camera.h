// The cameras: a base that turns window messages into key, button and wheel state and provides the
// shared update steps (cursor sampling and smoothing, velocity with an optional glide, clamping to
// a box), a first-person camera steered from inside the scene and a model-viewer camera that looks
// at a model from outside. The owner forwards its window messages, calls Update with the elapsed
// time in seconds once a frame and reads the matrices and points.
#pragma once

#include <windows.h>
#include <d3dx9math.h>

#include "view/arcball.h"

// What a key does.
enum CameraAction {
    MoveLeft = 0,
    MoveRight = 1,
    MoveForward = 2,
    MoveBackward = 3,
    MoveUp = 4,
    MoveDown = 5,
    ResetCamera = 6,
    NoAction = 255,
};

// Bits of a key-state byte: KeyHeldBit is set while the key is down; KeyPressedBit is set with it
// when a key that was not held goes down, and key-up clears only KeyHeldBit.
enum CameraKeyBits {
    KeyHeldBit = 0x01,
    KeyPressedBit = 0x80,
};

enum CameraButtonMask {
    ButtonLeft = 1,
    ButtonMiddle = 2,
    ButtonRight = 4,
    ButtonWheel = 8,
};

class CBaseCamera {
public:
    // Key-state bytes, one per action from MoveLeft to ResetCamera.
    static const int kKeyStateCount = 7;

    CBaseCamera();

    // Keys, buttons (with the mouse capture of hWnd) and wheel; 1 for a button press, else 0.
    virtual int HandleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Update(float fElapsedTime) = 0;
    // Back to the home view.
    virtual void Reset();
    virtual CameraAction KeyToAction(UINT nKey);

    // Sets the view and makes it the home view; a null pointer changes nothing.
    void SetView(const D3DXVECTOR3* pvEyePt, const D3DXVECTOR3* pvLookatPt);
    void SetProjection(float fFOV, float fAspect, float fNearPlane, float fFarPlane);

    // Steps for the derived cameras' Update.
    BOOL IsKeyHeld(BYTE key);
    void SampleMouse();
    void ComputeVelocity(float fElapsedTime);
    void ClampToBounds(D3DXVECTOR3* pV);

    D3DXMATRIX matView;
    D3DXMATRIX matProjection;
    BYTE byKeyState[kKeyStateCount];
    POINT ptPrevCursor; // screen coordinates
    bool bLeftDown;
    bool bMiddleDown;
    bool bRightDown;
    int nButtonsDown;           // CameraButtonMask bits of the buttons down
    int nWheelNotches;          // of the last wheel message
    D3DXVECTOR2 vSmoothedDelta; // pixels per sample
    float fSmoothingFrames;
    D3DXVECTOR3 vHomeEye;
    D3DXVECTOR3 vHomeLookAt;
    D3DXVECTOR3 vEye;
    D3DXVECTOR3 vLookAt;
    float fYaw;            // radians about y
    float fPitch;          // radians about x
    D3DXVECTOR3 vVelocity; // camera space, units per second
    bool bGlide;
    D3DXVECTOR3 vGlideDecel; // velocity lost per second of glide
    float fGlideLeft;
    float fGlideDuration;
    D3DXVECTOR2 vTurnRate; // radians from the last sample: x yaw, y pitch
    float fFieldOfView;
    float fAspect;
    float fNearZ;
    float fFarZ;
    float fTurnScale; // radians per pixel
    float fMoveScale; // units per second
    bool bPitchInverted;
    bool bKeyMovement;
    bool bVerticalMovement;
    bool bClampToBounds;
    D3DXVECTOR3 vBoundsMin;
    D3DXVECTOR3 vBoundsMax;
    bool bRecenterCursor;
};

// Dragging with any button turns the view (yaw and pitch); the movement keys move the eye along the
// view.
class CFirstPersonCamera : public CBaseCamera {
public:
    CFirstPersonCamera();

    void Update(float fElapsedTime) override;

    D3DXMATRIX matViewInverse; // the camera's placement in the world
};

// The eye stays fDistance from the look-at point; the camera button's drag turns the camera about
// it, the model button's drag turns the model, the wheel zooms. matWorld places the model's pivot
// at the look-at point.
class CModelViewerCamera : public CBaseCamera {
public:
    CModelViewerCamera();

    int HandleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Update(float fElapsedTime) override;
    void Reset() override;

    CArcBallRotation modelArcBall;
    CArcBallRotation cameraArcBall;
    D3DXVECTOR3 vModelPivot;
    D3DXMATRIX matPrevModelRotation; // model arcball's rotation at the previous Update
    D3DXMATRIX matModelRotation;     // accumulated; its translation row is the look-at point
    D3DXMATRIX matWorld;
    int nModelButtonMask; // one CameraButtonMask bit each, compared for equality
    int nZoomInputMask;
    int nCameraButtonMask;
    float fDistance;
    float fHomeDistance;
    float fMinDistance;
    float fMaxDistance;
};
