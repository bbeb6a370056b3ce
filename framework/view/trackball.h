// The mouse trackball: cursor movement while the mouse is captured becomes a small rotation on a
// virtual ball each frame, composed onto an accumulated rotation that is read as a matrix. It keeps
// its quaternions (x, y, z, w; w the scalar part) and vectors (x, y, z) as plain float arrays.
#pragma once

#include <windows.h>
#include <d3dx9math.h>

class CTrackball {
public:
    // Leaves every field unset: Init gives the size and the orientation, the first captured
    // sample the rest.
    CTrackball();

    // Sets the back-buffer size and returns the orientation to the identity. A drag in progress
    // goes on from its recorded cursor position.
    void Init(int width, int height);
    // The accumulated rotation as a row-vector matrix.
    D3DXMATRIX GetRotationMatrix();
    // The per-frame poll: while any window of the thread holds the capture, the cursor movement
    // in hWnd's client coordinates turns the rotation; while zoom is non-zero, the vertical movement
    // is added to *distance. The drag and zoom state is shared by every trackball of the process.
    void UpdateFromMouse(HWND hWnd, BOOL zoom, float* distance);

    float quatCurrent[4]; // the accumulated rotation
    float quatDelta[4];   // the rotation of the latest drag step
    int nLastX;           // cursor of the last sample, client pixels times 3
    int nLastY;
    int nWidth; // size given to Init, pixels
    int nHeight;
};

// ---- Quaternion functions -----------------------------------------------------------------------

// q = the rotation for a drag from p1 to p2 in ball coordinates (origin at the ball's centre).
void DragToQuaternion(float q[4], float p1x, float p1y, float p2x, float p2y);
// Height of the ball of radius r over (x, y): the sphere near the centre, a hyperbolic sheet outside.
float ProjectToBall(float r, float x, float y);
// q = the rotation by phi radians about axis; axis is normalised in place.
void AxisAngleToQuaternion(float axis[3], float phi, float q[4]);
// dest = q2 q1 (q2 on the left); dest may be q1 or q2. Every 98th call of the process renormalises.
void ComposeRotations(const float q1[4], const float q2[4], float dest[4]);
void NormalizeQuaternion(float q[4]);
// The rotation matrix m[row][column] of a unit quaternion.
void QuaternionToMatrix(float m[4][4], const float q[4]);
void ConjugateQuaternion(const float q[4], float out[4]);

// ---- Vector functions (outputs may alias inputs) -------------------------------------------------

void Float3Zero(float v[3]);
void Float3Set(float v[3], float x, float y, float z);
void Float3Sub(const float a[3], const float b[3], float out[3]);
void Float3Copy(const float src[3], float dst[3]);
void Float3Cross(const float a[3], const float b[3], float out[3]);
float Float3Length(const float v[3]);
void Float3Scale(float v[3], float s);
// No guard for a zero vector.
void Float3Normalize(float v[3]);
float Float3Dot(const float a[3], const float b[3]);
void Float3Add(const float a[3], const float b[3], float out[3]);
