// Cube-map face views, the cursor's rotation over a virtual ball, and surface format names.
#include "text/devicehelpers.h"

#include <cmath>
#include <cstring>

namespace {

// The up vector must not be parallel to the look direction, or D3DXMatrixLookAtLH cannot derive a
// sideways axis from the two. That is why the +y and -y faces take -z and +z as up, while the
// other four take +y.
struct CubeFace {
    D3DXVECTOR3 vLookDir;
    D3DXVECTOR3 vUpDir;
};

// In Direct3D's face order: +x, -x, +y, -y, +z, -z.
const CubeFace kCubeFaces[6] = {
    {D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
    {D3DXVECTOR3(-1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
    {D3DXVECTOR3(0.0f, 1.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, -1.0f)},
    {D3DXVECTOR3(0.0f, -1.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f)},
    {D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
    {D3DXVECTOR3(0.0f, 0.0f, -1.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
};

// The name is the enumerator's own spelling, produced by the # operator in FORMAT_ENTRY, so it
// begins with D3DFMT_. FormatName relies on that when it strips the prefix.
struct FormatEntry {
    D3DFORMAT format;
    const char* name;
};

// clang-format off
#define FORMAT_ENTRY(f) {f, #f}
// clang-format on

// In order of value; the last eight are four-character codes.
const FormatEntry kFormatNames[] = {
    FORMAT_ENTRY(D3DFMT_UNKNOWN),
    FORMAT_ENTRY(D3DFMT_R8G8B8),
    FORMAT_ENTRY(D3DFMT_A8R8G8B8),
    FORMAT_ENTRY(D3DFMT_X8R8G8B8),
    FORMAT_ENTRY(D3DFMT_R5G6B5),
    FORMAT_ENTRY(D3DFMT_X1R5G5B5),
    FORMAT_ENTRY(D3DFMT_A1R5G5B5),
    FORMAT_ENTRY(D3DFMT_A4R4G4B4),
    FORMAT_ENTRY(D3DFMT_R3G3B2),
    FORMAT_ENTRY(D3DFMT_A8),
    FORMAT_ENTRY(D3DFMT_A8R3G3B2),
    FORMAT_ENTRY(D3DFMT_X4R4G4B4),
    FORMAT_ENTRY(D3DFMT_A2B10G10R10),
    FORMAT_ENTRY(D3DFMT_A8B8G8R8),
    FORMAT_ENTRY(D3DFMT_X8B8G8R8),
    FORMAT_ENTRY(D3DFMT_G16R16),
    FORMAT_ENTRY(D3DFMT_A2R10G10B10),
    FORMAT_ENTRY(D3DFMT_A16B16G16R16),
    FORMAT_ENTRY(D3DFMT_A8P8),
    FORMAT_ENTRY(D3DFMT_P8),
    FORMAT_ENTRY(D3DFMT_L8),
    FORMAT_ENTRY(D3DFMT_A8L8),
    FORMAT_ENTRY(D3DFMT_A4L4),
    FORMAT_ENTRY(D3DFMT_V8U8),
    FORMAT_ENTRY(D3DFMT_L6V5U5),
    FORMAT_ENTRY(D3DFMT_X8L8V8U8),
    FORMAT_ENTRY(D3DFMT_Q8W8V8U8),
    FORMAT_ENTRY(D3DFMT_V16U16),
    FORMAT_ENTRY(D3DFMT_A2W10V10U10),
    FORMAT_ENTRY(D3DFMT_D16_LOCKABLE),
    FORMAT_ENTRY(D3DFMT_D32),
    FORMAT_ENTRY(D3DFMT_D15S1),
    FORMAT_ENTRY(D3DFMT_D24S8),
    FORMAT_ENTRY(D3DFMT_D24X8),
    FORMAT_ENTRY(D3DFMT_D24X4S4),
    FORMAT_ENTRY(D3DFMT_D16),
    FORMAT_ENTRY(D3DFMT_L16),
    FORMAT_ENTRY(D3DFMT_VERTEXDATA),
    FORMAT_ENTRY(D3DFMT_INDEX16),
    FORMAT_ENTRY(D3DFMT_INDEX32),
    FORMAT_ENTRY(D3DFMT_Q16W16V16U16),
    FORMAT_ENTRY(D3DFMT_R16F),
    FORMAT_ENTRY(D3DFMT_G16R16F),
    FORMAT_ENTRY(D3DFMT_A16B16G16R16F),
    FORMAT_ENTRY(D3DFMT_R32F),
    FORMAT_ENTRY(D3DFMT_G32R32F),
    FORMAT_ENTRY(D3DFMT_A32B32G32R32F),
    FORMAT_ENTRY(D3DFMT_CxV8U8),
    FORMAT_ENTRY(D3DFMT_MULTI2_ARGB8),
    FORMAT_ENTRY(D3DFMT_DXT1),
    FORMAT_ENTRY(D3DFMT_DXT2),
    FORMAT_ENTRY(D3DFMT_YUY2),
    FORMAT_ENTRY(D3DFMT_DXT3),
    FORMAT_ENTRY(D3DFMT_DXT4),
    FORMAT_ENTRY(D3DFMT_DXT5),
    FORMAT_ENTRY(D3DFMT_UYVY),
};

#undef FORMAT_ENTRY

// Adding or dropping a table row stops the build until this count is changed with it.
static_assert(sizeof(kFormatNames) / sizeof(kFormatNames[0]) == 56, "the known surface formats");

const char kFormatPrefix[] = "D3DFMT_";

} // namespace

D3DXMATRIX CubeFaceViewMatrix(DWORD face)
{
    D3DXMATRIX mView;
    // The table has six entries, so a larger index must leave before the lookups below.
    if (face >= 6) {
        D3DXMatrixIdentity(&mView);
        return mView;
    }
    const D3DXVECTOR3 vEyePt(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 vLookDir = kCubeFaces[face].vLookDir;
    const D3DXVECTOR3 vUpDir = kCubeFaces[face].vUpDir;
    D3DXMatrixLookAtLH(&mView, &vEyePt, &vLookDir, &vUpDir);
    return mView;
}

D3DXQUATERNION CursorToRotation(HWND hWnd, float radius)
{
    const D3DXQUATERNION qIdentity(0.0f, 0.0f, 0.0f, 1.0f);
    // A ball without a positive radius has no point under the cursor to turn from.
    if (!(radius > 0.0f))
        return qIdentity;
    POINT pt;
    RECT rc;
    if (!GetCursorPos(&pt) || !GetClientRect(hWnd, &rc) || !ScreenToClient(hWnd, &pt))
        return qIdentity;
    // An empty client area has no centre to measure from.
    if (rc.right - rc.left <= 0 || rc.bottom - rc.top <= 0)
        return qIdentity;

    // Client pixels map to -1 at the left and top edges and +1 at the right and bottom. In a
    // window 800 wide, x = 600 gives 600 * 2 / 800 - 1 = 0.5. sy grows downwards, as client
    // coordinates do.
    const float sx = (float)pt.x * 2.0f / (float)(rc.right - rc.left) - 1.0f;
    const float sy = (float)pt.y * 2.0f / (float)(rc.bottom - rc.top) - 1.0f;
    // At the exact centre p1 and p2 coincide and their cross product is zero, which is no axis to
    // rotate about.
    if (sx == 0.0f && sy == 0.0f)
        return qIdentity;

    const float r = radius;
    // Both surfaces have height r / sqrt(2) where they meet, so the rotation does not jump as the
    // cursor leaves the sphere. With r = 1 and the cursor at the middle of the right edge, d = 1
    // and the sheet gives z = 0.5.
    const float d = std::sqrt(sx * sx + sy * sy);
    // The sphere inside r / sqrt(2), the hyperbolic sheet outside it.
    const float z = (r * 0.7071067811865476f > d) ? std::sqrt(r * r - d * d) : (r * r) / (2.0f * d);

    const D3DXVECTOR3 p1(sx, sy, z);
    const D3DXVECTOR3 p2(0.0f, 0.0f, r);
    D3DXVECTOR3 vAxis;
    // p2 lies on the z axis, so the axis is (sy * r, -sx * r, 0): the ball tilts but does not roll
    // about the view direction.
    D3DXVec3Cross(&vAxis, &p1, &p2);
    const D3DXVECTOR3 vecDiff = p2 - p1;

    // On a sphere, a chord of length c spans an angle of 2 * asin(c / 2r). Points on the sheet are
    // not at distance r from the centre, so the ratio can pass 1 and is clamped to stay within
    // asin's domain. For p1 = (1, 0, 0.5) and r = 1 the chord is 1.118, t is 0.559 and the angle
    // about 68 degrees.
    float t = D3DXVec3Length(&vecDiff) / (2.0f * r);
    if (t > 1.0f)
        t = 1.0f;
    if (t < -1.0f)
        t = -1.0f;
    const float angle = 2.0f * std::asin(t);

    D3DXQUATERNION quat;
    D3DXQuaternionRotationAxis(&quat, &vAxis, angle);
    return quat;
}

const char* FormatName(D3DFORMAT format, bool withPrefix)
{
    const char* pstr = "Unknown format";
    for (const FormatEntry& entry : kFormatNames) {
        if (entry.format == format) {
            pstr = entry.name;
            break;
        }
    }
    // "Unknown format" does not contain the prefix and is returned whole. sizeof counts the
    // terminating zero, hence the - 1: seven characters are skipped and "D3DFMT_R5G6B5" becomes
    // "R5G6B5".
    if (!withPrefix && std::strstr(pstr, kFormatPrefix) != NULL)
        pstr += sizeof(kFormatPrefix) - 1;
    return pstr;
}
