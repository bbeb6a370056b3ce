// The mouse trackball and its quaternion and vector functions.
#include "view/trackball.h"

#include <cmath>

namespace {

// Radius of the virtual ball in ball coordinates.
const float kBallSize = 0.8f;
// Compositions between two renormalisations of the result.
const int kCompositionsPerNormalize = 97;

} // namespace

// ---- CTrackball ---------------------------------------------------------------------------------

CTrackball::CTrackball() {}

void CTrackball::Init(int width, int height)
{
    nWidth = width;
    nHeight = height;
    // Equal end points take the early exit of DragToQuaternion, so this writes the identity (0, 0,
    // 0, 1).
    DragToQuaternion(quatCurrent, 0.0f, 0.0f, 0.0f, 0.0f);
}

D3DXMATRIX CTrackball::GetRotationMatrix()
{
    // The array is filled row by row and read in the same order, so matTemp[0][1] becomes _12 of
    // the result.
    float matTemp[4][4];
    QuaternionToMatrix(matTemp, quatCurrent);
    return D3DXMATRIX(&matTemp[0][0]);
}

void CTrackball::UpdateFromMouse(HWND hWnd, BOOL zoom, float* distance)
{
    // Shared by every trackball of the process.
    static BOOL g_bTrackDragging = FALSE;
    static BOOL g_bTrackZooming = FALSE;
    static int g_nLastZoomY = 0;

    // GetCapture answers for the calling thread, so the poll has to run on the thread that owns
    // the capturing window.
    if (GetCapture() != NULL) {
        POINT pTrackPoint = {0, 0};
        GetCursorPos(&pTrackPoint);
        ScreenToClient(hWnd, &pTrackPoint);
        // Tripling the cursor makes the ball turn faster: 10 pixels to the right on a width of 600
        // give a difference of 30 and an fEndX of -60 / 600 = -0.1. nLastX and nLastY hold tripled
        // values too, so the comparisons below stay in one unit.
        const int x3 = pTrackPoint.x * 3;
        const int y3 = pTrackPoint.y * 3;

        if (!g_bTrackDragging) {
            // The first sample of a capture only records the cursor, so a capture that starts far
            // from the last position causes no jump.
            g_bTrackDragging = TRUE;
            DragToQuaternion(quatDelta, 0.0f, 0.0f, 0.0f, 0.0f);
            nLastX = x3;
            nLastY = y3;
        } else if (x3 != nLastX || y3 != nLastY) {
            // A zero size would put the end point at infinity: the step is dropped and only the
            // cursor is recorded, so the rotation stays finite.
            const bool bSized = nWidth != 0 && nHeight != 0;
            if (bSized) {
                const float fEndX = (float)(-2 * (x3 - nLastX)) / (float)nWidth;
                const float fEndY = (float)(2 * (y3 - nLastY)) / (float)nHeight;
                DragToQuaternion(quatDelta, 0.0f, 0.0f, fEndX, fEndY);
            }
            nLastX = x3;
            nLastY = y3;
            if (bSized)
                ComposeRotations(quatDelta, quatCurrent, quatCurrent);
        }
    } else {
        g_bTrackDragging = FALSE;
    }

    // Zooming runs apart from the capture. The first call with zoom set only records the height;
    // later ones add the difference in plain pixels, so moving from y 100 to y 112 raises
    // *distance by 12. A call without zoom ends the run, and the next one starts without a jump.
    if (zoom != 0) {
        POINT pDragPoint = {0, 0};
        GetCursorPos(&pDragPoint);
        ScreenToClient(hWnd, &pDragPoint);
        if (!g_bTrackZooming) {
            g_bTrackZooming = TRUE;
            g_nLastZoomY = pDragPoint.y;
        } else {
            *distance = (float)(pDragPoint.y - g_nLastZoomY) + *distance;
            g_nLastZoomY = pDragPoint.y;
        }
    } else {
        g_bTrackZooming = FALSE;
    }
}

// ---- Quaternion functions -----------------------------------------------------------------------

void DragToQuaternion(float q[4], float p1x, float p1y, float p2x, float p2y)
{
    // Without this exit the cross product below would be zero, and normalising it would divide by
    // zero.
    if (p1x == p2x && p1y == p2y) {
        Float3Zero(q);
        q[3] = 1.0f;
        return;
    }

    float p1[3], p2[3];
    Float3Set(p1, p1x, p1y, ProjectToBall(kBallSize, p1x, p1y));
    Float3Set(p2, p2x, p2y, ProjectToBall(kBallSize, p2x, p2y));

    float a[3];
    Float3Cross(p2, p1, a);

    float d[3];
    Float3Sub(p1, p2, d);
    // Half the chord over the radius is the sine of half the angle. A chord of 0.8 gives t = 0.8 /
    // 1.6 = 0.5 and a phi of 60 degrees, in radians. Points out on the sheet can lie further apart
    // than the diameter; the clamp keeps asin from returning NaN for them.
    float t = Float3Length(d) / (2.0f * kBallSize);
    if (t > 1.0f)
        t = 1.0f;
    if (t < -1.0f)
        t = -1.0f;
    const float phi = 2.0f * std::asin(t);

    AxisAngleToQuaternion(a, phi, q);
}

float ProjectToBall(float r, float x, float y)
{
    const float d = std::sqrt(x * x + y * y);
    // The centre, d = 0, falls in this branch, which keeps the division below away from zero. For
    // r = 0.8 the border is d = 0.566, where both formulas give a height of 0.566.
    if (r * 0.7071067811865476 > d)
        return std::sqrt(r * r - d * d);
    // Outside r / sqrt(2) the ball continues as the sheet z = (r^2 / 2) / d, which meets the
    // sphere there.
    const float s = (float)(r / 1.4142135623730951);
    return s * s / d;
}

void AxisAngleToQuaternion(float axis[3], float phi, float q[4])
{
    Float3Normalize(axis);
    Float3Copy(axis, q);
    Float3Scale(q, (float)std::sin((double)phi / 2.0));
    q[3] = (float)std::cos((double)phi / 2.0);
}

void ComposeRotations(const float q1[4], const float q2[4], float dest[4])
{
    static int g_nCompositionCount = 0;

    // The vector part is q1 * w2 + q2 * w1 + q2 x q1. It is worked out in locals before dest is
    // written, because UpdateFromMouse passes quatCurrent as both q2 and dest.
    float t1[4], t2[4], t3[4], tf[4];
    Float3Copy(q1, t1);
    Float3Scale(t1, q2[3]);
    Float3Copy(q2, t2);
    Float3Scale(t2, q1[3]);
    Float3Cross(q2, q1, t3);
    Float3Add(t1, t2, tf);
    Float3Add(t3, tf, tf);
    tf[3] = q1[3] * q2[3] - Float3Dot(q1, q2);

    dest[0] = tf[0];
    dest[1] = tf[1];
    dest[2] = tf[2];
    dest[3] = tf[3];

    // Renormalising at every step would cost more than the drift it removes.
    if (++g_nCompositionCount > kCompositionsPerNormalize) {
        g_nCompositionCount = 0;
        NormalizeQuaternion(dest);
    }
}

// q must not be all zero, as its length is the divisor. ComposeRotations calls this to hold the
// running product at length 1, which QuaternionToMatrix relies on.
void NormalizeQuaternion(float q[4])
{
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i)
        q[i] /= len;
}

// The formulas need a length of 1; another length would distort the axes. For q = (0, 0, 0.7071,
// 0.7071) the first row becomes (0, -1, 0) and the second (1, 0, 0).
void QuaternionToMatrix(float m[4][4], const float q[4])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = (float)(1.0 - 2.0 * (y * y + z * z));
    m[0][1] = (float)(2.0 * (x * y - z * w));
    m[0][2] = (float)(2.0 * (z * x + y * w));
    m[0][3] = 0.0f;

    m[1][0] = (float)(2.0 * (x * y + z * w));
    m[1][1] = (float)(1.0 - 2.0 * (z * z + x * x));
    m[1][2] = (float)(2.0 * (y * z - x * w));
    m[1][3] = 0.0f;

    m[2][0] = (float)(2.0 * (z * x - y * w));
    m[2][1] = (float)(2.0 * (y * z + x * w));
    m[2][2] = (float)(1.0 - 2.0 * (y * y + x * x));
    m[2][3] = 0.0f;

    m[3][0] = 0.0f;
    m[3][1] = 0.0f;
    m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

// For a unit quaternion this is the inverse rotation.
void ConjugateQuaternion(const float q[4], float out[4])
{
    out[0] = -q[0];
    out[1] = -q[1];
    out[2] = -q[2];
    out[3] = q[3];
}

// ---- Vector functions ---------------------------------------------------------------------------

void Float3Zero(float v[3])
{
    v[0] = 0.0f;
    v[1] = 0.0f;
    v[2] = 0.0f;
}

void Float3Set(float v[3], float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void Float3Sub(const float a[3], const float b[3], float out[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

void Float3Copy(const float src[3], float dst[3])
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

void Float3Cross(const float a[3], const float b[3], float out[3])
{
    // Writing to out directly would overwrite a component that the next lines still read when out
    // is a or b.
    float temp[3];
    temp[0] = a[1] * b[2] - a[2] * b[1];
    temp[1] = a[2] * b[0] - a[0] * b[2];
    temp[2] = a[0] * b[1] - a[1] * b[0];
    Float3Copy(temp, out);
}

float Float3Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void Float3Scale(float v[3], float s)
{
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}

void Float3Normalize(float v[3]) { Float3Scale(v, (float)(1.0 / Float3Length(v))); }

float Float3Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Float3Add(const float a[3], const float b[3], float out[3])
{
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
    out[2] = a[2] + b[2];
}
