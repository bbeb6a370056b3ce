// Reference math of the view tests, written apart from the code under test: quaternions as
// (x, y, z, w) in double precision, the Hamilton product, rotation of vectors, and matchers.
#pragma once

#include <windows.h>
#include <d3dx9math.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "win32_fixture.h"

namespace viewtest {

using Quat = std::array<double, 4>; // x, y, z, w
using Vec3 = std::array<double, 3>;

inline Quat Hamilton(const Quat& a, const Quat& b)
{
    // (a.w + a.v)(b.w + b.v) = a.w b.w - a.v.b.v + a.w b.v + b.w a.v + a.v x b.v
    return {
        a[3] * b[0] + b[3] * a[0] + a[1] * b[2] - a[2] * b[1],
        a[3] * b[1] + b[3] * a[1] + a[2] * b[0] - a[0] * b[2],
        a[3] * b[2] + b[3] * a[2] + a[0] * b[1] - a[1] * b[0],
        a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
    };
}

inline Quat AxisAngle(Vec3 axis, double angle)
{
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double s = std::sin(angle / 2) / len;
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle / 2)};
}

// q v q* : the rotation of a column vector by the unit quaternion q.
inline Vec3 Rotate(const Quat& q, const Vec3& v)
{
    const Quat r = Hamilton(Hamilton(q, {v[0], v[1], v[2], 0.0}), {-q[0], -q[1], -q[2], q[3]});
    return {r[0], r[1], r[2]};
}

inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The row vector (x, y, z, 1) times m, divided by w.
inline Vec3 TransformPoint(const D3DXMATRIX& m, const Vec3& p)
{
    double r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}
// The row vector (x, y, z, 0) times m.
inline Vec3 TransformDirection(const D3DXMATRIX& m, const Vec3& v)
{
    Vec3 r;
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c];
    return r;
}

inline Vec3 V(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }
inline Quat Q(const float q[4]) { return {q[0], q[1], q[2], q[3]}; }
inline Quat Q(const D3DXQUATERNION& q) { return {q.x, q.y, q.z, q.w}; }

inline std::string Str(const Vec3& v)
{
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
}
inline std::string Str(const Quat& q)
{
    return "(" + std::to_string(q[0]) + ", " + std::to_string(q[1]) + ", " + std::to_string(q[2]) + ", " +
           std::to_string(q[3]) + ")";
}

inline ::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, double tol)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tol))
            return ::testing::AssertionFailure() << Str(actual) << " is not " << Str(expected) << " within " << tol;
    return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult Near(const Quat& actual, const Quat& expected, double tol)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tol))
            return ::testing::AssertionFailure() << Str(actual) << " is not " << Str(expected) << " within " << tol;
    return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult Near(const D3DXMATRIX& actual, const D3DXMATRIX& expected, double tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= tol))
                return ::testing::AssertionFailure()
                       << "element (" << r << ", " << c << ") is " << actual.m[r][c] << ", not " << expected.m[r][c];
    return ::testing::AssertionSuccess();
}

inline D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// A fixture with one visible window of a given client size, and the cursor placed in its client
// coordinates (through the layer's SetCursorPos, which GetCursorPos then reports).
class ViewTest : public Win32Test {
protected:
    HWND MakeClient(int w, int h)
    {
        const HWND hwnd = MakeWindow(w, h);
        DispatchAll();
        return hwnd;
    }
    static void PlaceCursor(HWND hwnd, int x, int y)
    {
        POINT p = {x, y};
        ClientToScreen(hwnd, &p);
        SetCursorPos(p.x, p.y);
    }
    static POINT ClientCursor(HWND hwnd)
    {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        return p;
    }
};

} // namespace viewtest
