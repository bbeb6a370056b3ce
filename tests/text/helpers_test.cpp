// Format names, cube-map face views and the cursor's rotation over a virtual ball.
#include "text/devicehelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "win32_fixture.h"

namespace {

// Checks three helpers against expectations worked out here independently. Format names are
// compared with a hand-written table, in full and with the prefix cut off. Each cube face's view
// matrix is judged by where it sends that face's look and up directions, not by its elements. The
// cursor tests place the real cursor over a window through a shared fixture, ask for the rotation
// at a given radius, and compare its angle and axis with ball geometry recomputed in the test.
struct NamedFormat {
    D3DFORMAT format;
    const char* name;
};
// Written out by hand: every name with its Direct3D 9 value.
const NamedFormat kFormats[] = {
    {D3DFORMAT(0), "D3DFMT_UNKNOWN"},
    {D3DFORMAT(20), "D3DFMT_R8G8B8"},
    {D3DFORMAT(21), "D3DFMT_A8R8G8B8"},
    {D3DFORMAT(22), "D3DFMT_X8R8G8B8"},
    {D3DFORMAT(23), "D3DFMT_R5G6B5"},
    {D3DFORMAT(24), "D3DFMT_X1R5G5B5"},
    {D3DFORMAT(25), "D3DFMT_A1R5G5B5"},
    {D3DFORMAT(26), "D3DFMT_A4R4G4B4"},
    {D3DFORMAT(27), "D3DFMT_R3G3B2"},
    {D3DFORMAT(28), "D3DFMT_A8"},
    {D3DFORMAT(29), "D3DFMT_A8R3G3B2"},
    {D3DFORMAT(30), "D3DFMT_X4R4G4B4"},
    {D3DFORMAT(31), "D3DFMT_A2B10G10R10"},
    {D3DFORMAT(32), "D3DFMT_A8B8G8R8"},
    {D3DFORMAT(33), "D3DFMT_X8B8G8R8"},
    {D3DFORMAT(34), "D3DFMT_G16R16"},
    {D3DFORMAT(35), "D3DFMT_A2R10G10B10"},
    {D3DFORMAT(36), "D3DFMT_A16B16G16R16"},
    {D3DFORMAT(40), "D3DFMT_A8P8"},
    {D3DFORMAT(41), "D3DFMT_P8"},
    {D3DFORMAT(50), "D3DFMT_L8"},
    {D3DFORMAT(51), "D3DFMT_A8L8"},
    {D3DFORMAT(52), "D3DFMT_A4L4"},
    {D3DFORMAT(60), "D3DFMT_V8U8"},
    {D3DFORMAT(61), "D3DFMT_L6V5U5"},
    {D3DFORMAT(62), "D3DFMT_X8L8V8U8"},
    {D3DFORMAT(63), "D3DFMT_Q8W8V8U8"},
    {D3DFORMAT(64), "D3DFMT_V16U16"},
    {D3DFORMAT(67), "D3DFMT_A2W10V10U10"},
    {D3DFORMAT(70), "D3DFMT_D16_LOCKABLE"},
    {D3DFORMAT(71), "D3DFMT_D32"},
    {D3DFORMAT(73), "D3DFMT_D15S1"},
    {D3DFORMAT(75), "D3DFMT_D24S8"},
    {D3DFORMAT(77), "D3DFMT_D24X8"},
    {D3DFORMAT(79), "D3DFMT_D24X4S4"},
    {D3DFORMAT(80), "D3DFMT_D16"},
    {D3DFORMAT(81), "D3DFMT_L16"},
    {D3DFORMAT(100), "D3DFMT_VERTEXDATA"},
    {D3DFORMAT(101), "D3DFMT_INDEX16"},
    {D3DFORMAT(102), "D3DFMT_INDEX32"},
    {D3DFORMAT(110), "D3DFMT_Q16W16V16U16"},
    {D3DFORMAT(111), "D3DFMT_R16F"},
    {D3DFORMAT(112), "D3DFMT_G16R16F"},
    {D3DFORMAT(113), "D3DFMT_A16B16G16R16F"},
    {D3DFORMAT(114), "D3DFMT_R32F"},
    {D3DFORMAT(115), "D3DFMT_G32R32F"},
    {D3DFORMAT(116), "D3DFMT_A32B32G32R32F"},
    {D3DFORMAT(117), "D3DFMT_CxV8U8"},
    {D3DFORMAT(0x3154454D), "D3DFMT_MULTI2_ARGB8"}, // 'MET1'
    {D3DFORMAT(0x31545844), "D3DFMT_DXT1"},
    {D3DFORMAT(0x32545844), "D3DFMT_DXT2"},
    {D3DFORMAT(0x32595559), "D3DFMT_YUY2"},
    {D3DFORMAT(0x33545844), "D3DFMT_DXT3"},
    {D3DFORMAT(0x34545844), "D3DFMT_DXT4"},
    {D3DFORMAT(0x35545844), "D3DFMT_DXT5"},
    {D3DFORMAT(0x59565955), "D3DFMT_UYVY"},
};
// Adding or dropping a row stops the build until this count is changed too, so a name cannot
// silently leave the test.
static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == 56, "56 names");

} // namespace

TEST(FormatName, EveryKnownFormatWithAndWithoutThePrefix)
{
    for (const NamedFormat& f : kFormats) {
        EXPECT_STREQ(FormatName(f.format, true), f.name);
        // Skips the seven characters of "D3DFMT_", so "D3DFMT_CxV8U8" must come back as "CxV8U8".
        // Every name in the table must therefore carry the prefix.
        EXPECT_STREQ(FormatName(f.format, false), f.name + 7) << f.name;
        // Static text: the same pointer each time.
        EXPECT_EQ(FormatName(f.format, true), FormatName(f.format, true));
    }
    // Literal strings and SDK constants, so these two hold without the table or its offset of 7.
    EXPECT_STREQ(FormatName(D3DFMT_A8R8G8B8, false), "A8R8G8B8");
    EXPECT_STREQ(FormatName(D3DFMT_UNKNOWN, false), "UNKNOWN");
    // Values in the gaps and just outside the runs (19 before 20, 118 after 117), extremes of the
    // DWORD range, and one real format that is expected to have no name. The fallback text has no
    // prefix, so the flag must not change it.
    for (DWORD unknown : {83u, 1u, 19u, 118u, 0x7FFFFFFFu, 0xFFFFFFFFu, DWORD(D3DFMT_R8G8_B8G8)}) {
        EXPECT_STREQ(FormatName(D3DFORMAT(unknown), true), "Unknown format") << unknown;
        EXPECT_STREQ(FormatName(D3DFORMAT(unknown), false), "Unknown format") << unknown;
    }
}

TEST(CubeFaceViewMatrix, LooksThroughEachFace)
{
    // Indexed by face number: +x, -x, +y, -y, +z, -z. The two y faces take their up direction from
    // z, because an up parallel to the look direction would define no view.
    const struct {
        D3DXVECTOR3 look, up;
    } faces[6] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
        {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
    };
    for (DWORD face = 0; face < 6; ++face) {
        const D3DXMATRIX v = CubeFaceViewMatrix(face);
        // The face's look direction becomes the view's +z and its up direction the view's +y.
        D3DXVECTOR3 look, up, origin;
        const D3DXVECTOR3 zero(0, 0, 0);
        // TransformNormal ignores translation, so look and up test the rotation alone; the origin
        // goes through TransformCoord, which would reveal any offset.
        D3DXVec3TransformNormal(&look, &faces[face].look, &v);
        D3DXVec3TransformNormal(&up, &faces[face].up, &v);
        D3DXVec3TransformCoord(&origin, &zero, &v);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR((&look.x)[i], i == 2 ? 1.0f : 0.0f, 1e-6f) << "face " << face;
            EXPECT_NEAR((&up.x)[i], i == 1 ? 1.0f : 0.0f, 1e-6f) << "face " << face;
            EXPECT_NEAR((&origin.x)[i], 0.0f, 1e-6f) << "face " << face;
        }
        // A rotation of a left-handed frame: determinant 1.
        EXPECT_NEAR(D3DXMatrixDeterminant(&v), 1.0f, 1e-6f) << "face " << face;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Face 4 already looks along +z with +y up, so its view is exactly the identity. Face 6 is one
    // past the last and must give the identity as well.
    EXPECT_EQ(CubeFaceViewMatrix(4), identity);
    EXPECT_EQ(CubeFaceViewMatrix(6), identity);
}

// The client area is 200 by 100, so its centre is (100, 50); the tests' coordinates and divisors
// depend on that size.
class CursorToRotationTest : public Win32Test {
protected:
    HWND hwnd = nullptr;
    void SetUp() override
    {
        Win32Test::SetUp();
        hwnd = MakeWindow(200, 100);
        ASSERT_NE(hwnd, nullptr);
    }
    void CursorAtClient(int x, int y)
    {
        POINT pt{x, y};
        ASSERT_TRUE(ClientToScreen(hwnd, &pt));
        ASSERT_TRUE(SetCursorPos(pt.x, pt.y));
    }
    // q and -q are the same rotation, hence the absolute value; the result lies between 0 and pi.
    // The cap at 1 keeps a w rounded slightly above 1 from making acos return NaN.
    static float Angle(const D3DXQUATERNION& q) { return 2.0f * std::acos(std::fmin(1.0f, std::fabs(q.w))); }
};

TEST_F(CursorToRotationTest, IdentityAtTheCentre)
{
    CursorAtClient(100, 50);
    const D3DXQUATERNION q = CursorToRotation(hwnd, 1.0f);
    EXPECT_EQ(q, D3DXQUATERNION(0, 0, 0, 1));
    // No window, no client area: the identity too.
    EXPECT_EQ(CursorToRotation(nullptr, 1.0f), D3DXQUATERNION(0, 0, 0, 1));
}

TEST_F(CursorToRotationTest, OnTheSphereTheAngleBetweenTheBallPointAndTheFront)
{
    const struct {
        int x, y;
        float radius;
    } cases[] = {{120, 50, 1.0f}, {100, 30, 1.0f}, {130, 70, 1.0f}, {110, 55, 0.8f}, {40, 50, 2.0f}};
    for (const auto& c : cases) {
        CursorAtClient(c.x, c.y);
        const D3DXQUATERNION q = CursorToRotation(hwnd, c.radius);
        // Maps the client area to -1..1 on both axes, y downwards. For (130, 70) this gives 0.3
        // and 0.4, so d2 = 0.25, z = 0.866 and the expected angle is 30 degrees at radius 1.
        const float sx = c.x / 100.0f - 1.0f, sy = c.y / 50.0f - 1.0f;
        const float d2 = sx * sx + sy * sy;
        // Sphere and hyperbolic sheet meet at d = r / sqrt 2, where both give z = r / sqrt 2.
        // Beyond it the square root below would be the wrong expectation.
        ASSERT_LT(d2, c.radius * c.radius / 2) << "the case lies on the sphere part";
        // The ball point and the front point, both on the sphere of the radius.
        const double z = std::sqrt(double(c.radius) * c.radius - d2);
        const double cosAngle = z / c.radius;
        EXPECT_NEAR(Angle(q), std::acos(cosAngle), 1e-5) << c.x << "," << c.y;
        EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, 1e-5f);
        // The axis is perpendicular to both points: along (sy, -sx, 0) (p1 x p2 with p2 on +z).
        const double len = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
        ASSERT_GT(len, 0.0);
        const double r = std::sqrt(d2);
        EXPECT_NEAR(q.x / len, sy / r, 1e-5);
        EXPECT_NEAR(q.y / len, -sx / r, 1e-5);
        EXPECT_NEAR(q.z / len, 0.0, 1e-6);
    }
}

TEST_F(CursorToRotationTest, OutsideTheSphereTheHyperbolicSheet)
{
    // Right at the edge: sx = 0.9, d = 0.9 > r / sqrt 2, so z = r^2 / (2 d).
    CursorAtClient(190, 50);
    const float sx = 0.9f;
    const float z = 1.0f / (2.0f * sx);
    // Distance from the front point (0, 0, 1) to the ball point, about 1.004 here, or a turn of
    // about 60 degrees. The sheet point is not at distance r from the centre, so the angle follows
    // from the chord, not from a dot product.
    const double chord = std::sqrt(double(sx) * sx + double(1.0f - z) * (1.0f - z));
    const D3DXQUATERNION q = CursorToRotation(hwnd, 1.0f);
    EXPECT_NEAR(Angle(q), 2.0 * std::asin(chord / 2.0), 1e-5);
    // Far outside the window the chord is clamped: at most a half turn.
    CursorAtClient(5000, 50);
    // The chord far exceeds the ball's diameter of 0.2; a ratio above 1 passed to asin would give
    // NaN and fail the comparison.
    const D3DXQUATERNION far = CursorToRotation(hwnd, 0.1f);
    EXPECT_NEAR(Angle(far), D3DX_PI, 1e-4);
}

TEST_F(CursorToRotationTest, IdentityForARadiusThatIsNotPositive)
{
    // Off the centre, where a ball of any positive radius would turn.
    CursorAtClient(150, 20);
    const D3DXQUATERNION turned = CursorToRotation(hwnd, 1.0f);
    // Proves the cursor position does turn a valid ball; otherwise the identities below could come
    // from the position instead of the radius.
    ASSERT_GT(Angle(turned), 0.1f);
    // NaN fails every ordered comparison, so a check for radius <= 0 would let it through. The
    // square of -1e-30f underflows to zero in float, and squaring also hides the sign of -1.
    for (float radius : {0.0f, -0.0f, -1e-30f, -1.0f, -INFINITY, NAN}) {
        const D3DXQUATERNION q = CursorToRotation(hwnd, radius);
        EXPECT_EQ(q, D3DXQUATERNION(0, 0, 0, 1))
            << "radius " << radius << ": (" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
    }
}
