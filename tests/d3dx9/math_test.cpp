/*
 * Checks the conventions of the D3DX math types: row vectors multiplied from the left, the
 * direction of rotations, the handedness of cameras and row-major storage. Many tests reach one
 * result by two routes, such as a matrix and a quaternion, and compare them within a tolerance.
 * The helpers do the comparing and transform points by value, so that calls can be nested. Exact
 * equality is used where the values are representable or where two forms of one operation must
 * agree.
 */
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol, const char* what)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a(i, j), b(i, j), tol) << what << " (" << i << ", " << j << ")";
}

void ExpectVecNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tol, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The coordinate transform divides by w, so with a projection matrix the result is already in
// normalised device coordinates.
D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 r;
    D3DXVec3TransformCoord(&r, &v, &m);
    return r;
}

TEST(Math, RotationsTurnAxesAsDocumented)
{
    struct Case {
        const char* name;
        D3DXMATRIX* (*rotate)(D3DXMATRIX*, FLOAT);
        // Each entry names the axis that is turned and the axis it lands on. A rotation with the
        // opposite sign would give the negated target.
        D3DXVECTOR3 from, to; // a quarter turn
    } cases[] = {
        {"x", D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
        {"y", D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {"z", D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        c.rotate(&m, kPi / 2);
        ExpectVecNear(Transform(c.from, m), c.to, 1e-6f, c.name);
        // The same turn through an axis-angle quaternion, the axis not normalised.
        D3DXVECTOR3 axis(c.name[0] == 'x' ? 3.0f : 0.0f, c.name[0] == 'y' ? 3.0f : 0.0f,
                         c.name[0] == 'z' ? 3.0f : 0.0f);
        D3DXQUATERNION q;
        D3DXQuaternionRotationAxis(&q, &axis, 0.7f);
        EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, 1e-6f);
        D3DXMATRIX fromQ, direct, fromAxis;
        D3DXMatrixRotationQuaternion(&fromQ, &q);
        c.rotate(&direct, 0.7f);
        ExpectMatrixNear(fromQ, direct, 1e-6f, c.name);
        D3DXMatrixRotationAxis(&fromAxis, &axis, 0.7f);
        ExpectMatrixNear(fromAxis, direct, 1e-6f, c.name);
    }
}

TEST(Math, YawPitchRollIsRollThenPitchThenYaw)
{
    D3DXMATRIX ypr, rz, rx, ry;
    // The arguments are yaw, pitch, roll, about y, x and z in that order. With row vectors the
    // leftmost matrix acts first, so rz * rx * ry rolls, then pitches, then yaws.
    D3DXMatrixRotationYawPitchRoll(&ypr, 0.3f, -0.4f, 1.1f);
    D3DXMatrixRotationZ(&rz, 1.1f);
    D3DXMatrixRotationX(&rx, -0.4f);
    D3DXMatrixRotationY(&ry, 0.3f);
    ExpectMatrixNear(ypr, rz * rx * ry, 1e-6f, "ypr");
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, -0.4f, 1.1f);
    D3DXMATRIX fromQ;
    D3DXMatrixRotationQuaternion(&fromQ, &q);
    ExpectMatrixNear(fromQ, ypr, 1e-5f, "quaternion ypr");
}

TEST(Math, QuaternionProductAppliesTheFirstThenTheSecond)
{
    // The axes are not parallel, so the two rotations do not commute and a swapped order would
    // show.
    const D3DXVECTOR3 a1(1, 2, 0.5f), a2(-0.3f, 0.2f, 1);
    D3DXQUATERNION q1, q2, q;
    D3DXQuaternionRotationAxis(&q1, &a1, 0.9f);
    D3DXQuaternionRotationAxis(&q2, &a2, -1.3f);
    D3DXQuaternionMultiply(&q, &q1, &q2);
    D3DXMATRIX m1, m2, m;
    D3DXMatrixRotationQuaternion(&m1, &q1);
    D3DXMatrixRotationQuaternion(&m2, &q2);
    D3DXMatrixRotationQuaternion(&m, &q);
    // The quaternion product follows the matrix order: q1 times q2 matches m1 * m2, which applies
    // q1 first.
    ExpectMatrixNear(m, m1 * m2, 1e-5f, "product");
    const D3DXQUATERNION op = q1 * q2;
    EXPECT_TRUE(op == q);
    D3DXQUATERNION inPlace = q1;
    inPlace *= q2;
    EXPECT_TRUE(inPlace == q);
    // Back to a quaternion and to its axis and angle.
    D3DXQUATERNION back;
    D3DXQuaternionRotationMatrix(&back, &m1);
    // The conversion may return q1 or its negative, both the same rotation. The absolute dot
    // product is 1 in either case.
    EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&back, &q1)), 1.0f, 1e-5f);
    D3DXVECTOR3 axis;
    float angle;
    D3DXQuaternionToAxisAngle(&q1, &axis, &angle);
    EXPECT_NEAR(angle, 0.9f, 1e-5f);
}

TEST(Math, InverseAndDeterminant)
{
    D3DXMATRIX r, t, s, m, inv;
    D3DXMatrixRotationYawPitchRoll(&r, 0.5f, 0.2f, -0.7f);
    D3DXMatrixTranslation(&t, 3, -2, 7);
    D3DXMatrixScaling(&s, 2, 2, 2);
    // Rotation and translation leave the determinant at 1, so the scale alone gives 2 * 2 * 2 = 8.
    m = s * r * t;
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
    EXPECT_NEAR(det, 8.0f, 1e-4f);
    EXPECT_NEAR(D3DXMatrixDeterminant(&m), 8.0f, 1e-4f);
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    ExpectMatrixNear(m * inv, id, 1e-5f, "m x inverse");
    // This overwrites m, so the product with inv has to be checked before it. The determinant
    // pointer may be null.
    ASSERT_NE(D3DXMatrixInverse(&m, nullptr, &m), nullptr); // in place, no determinant asked for
    ExpectMatrixNear(m, inv, 1e-6f, "in place");

    // The second row is twice the first, so the determinant is 0. out and det start with known
    // values to show that a failed call leaves the matrix alone but still stores the determinant.
    D3DXMATRIX singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 0, 1), out = id;
    det = 5;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &singular), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_TRUE(out == id); // untouched
}

TEST(Math, LookAtAndPerspectiveAreLeftHanded)
{
    // Eye and target differ only by 5 along z, so the view is a pure translation and the expected
    // points can be read off directly.
    const D3DXVECTOR3 eye(1, 2, -5), at(1, 2, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectVecNear(Transform(eye, view), D3DXVECTOR3(0, 0, 0), 1e-6f, "eye");
    ExpectVecNear(Transform(at, view), D3DXVECTOR3(0, 0, 5), 1e-6f, "target ahead on +z");
    ExpectVecNear(Transform(D3DXVECTOR3(2, 2, -5), view), D3DXVECTOR3(1, 0, 0), 1e-6f, "+x stays right");
    D3DXMATRIX rh;
    D3DXMatrixLookAtRH(&rh, &eye, &at, &up);
    ExpectVecNear(Transform(at, rh), D3DXVECTOR3(0, 0, -5), 1e-6f, "right-handed looks down -z");

    // A general eye: the view is a rigid motion taking the eye to the origin and the target onto +z.
    const D3DXVECTOR3 e2(3, -1, 4), a2(-2, 5, 1);
    D3DXMatrixLookAtLH(&view, &e2, &a2, &up);
    const D3DXVECTOR3 d = a2 - e2;
    // The target lands at its distance from the eye, here the length of (-5, 6, -3), about 8.37.
    ExpectVecNear(Transform(a2, view), D3DXVECTOR3(0, 0, D3DXVec3Length(&d)), 1e-5f, "general target");

    D3DXMATRIX proj;
    const float fov = 0.8f, aspect = 4.0f / 3.0f, zn = 1.0f, zf = 100.0f;
    D3DXMatrixPerspectiveFovLH(&proj, fov, aspect, zn, zf);
    EXPECT_NEAR(Transform(D3DXVECTOR3(0, 0, zn), proj).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Transform(D3DXVECTOR3(0, 0, zf), proj).z, 1.0f, 1e-6f);
    // Half the vertical angle is 0.4, so the edge is 10 * tan(0.4), about 4.23. It must map to y =
    // 1, and the same height times the aspect ratio to x = 1.
    const float edge = 10.0f * std::tan(fov / 2); // top of the view at depth 10
    EXPECT_NEAR(Transform(D3DXVECTOR3(0, edge, 10), proj).y, 1.0f, 1e-5f);
    EXPECT_NEAR(Transform(D3DXVECTOR3(edge * aspect, 0, 10), proj).x, 1.0f, 1e-5f);
    // A 1 here copies the view depth into w, and the 0 in _44 keeps any constant out of it. A
    // right-handed projection has -1 in this place.
    EXPECT_EQ(proj._34, 1.0f);
    EXPECT_EQ(proj._44, 0.0f);
}

TEST(Math, VectorFunctions)
{
    D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z;
    D3DXVec3Cross(&z, &x, &y);
    EXPECT_TRUE(z == D3DXVECTOR3(0, 0, 1));
    // Writing x.x early would spoil the other components, so the function needs a temporary. y
    // keeps its value and is used again in the dot product below.
    D3DXVec3Cross(&x, &x, &y); // output aliasing an input
    EXPECT_TRUE(x == D3DXVECTOR3(0, 0, 1));
    const D3DXVECTOR3 v(3, 4, 12);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 13.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &y), 4.0f);
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &v);
    EXPECT_NEAR(D3DXVec3Length(&n), 1.0f, 1e-6f);
    const D3DXVECTOR3 zero(0, 0, 0);
    // A zero vector has no direction. The result is zero rather than the NaN that a division by
    // the length would give.
    D3DXVec3Normalize(&n, &zero);
    EXPECT_TRUE(n == zero);
    D3DXVECTOR4 v4(1, 1, 1, 1), n4;
    D3DXVec4Normalize(&n4, &v4);
    // All four components count: the length is 2, so each becomes 0.5.
    EXPECT_FLOAT_EQ(n4.w, 0.5f);
    const D3DXVECTOR4 zero4(0, 0, 0, 0);
    D3DXVec4Normalize(&n4, &zero4);
    EXPECT_TRUE(n4 == zero4);

    // TransformCoord divides by w; TransformNormal ignores the translation.
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 5, 0, 0);
    // With _44 = 2 the w of a point is 2, and (1 + 5) / 2 = 3, 2 / 2 = 1, 3 / 2 = 1.5. The full
    // transform below keeps w = 2 undivided.
    m._44 = 2.0f;
    const D3DXVECTOR3 p(1, 2, 3);
    ExpectVecNear(Transform(p, m), D3DXVECTOR3(3, 1, 1.5f), 1e-6f, "coord");
    D3DXVECTOR3 dir;
    D3DXVec3TransformNormal(&dir, &p, &m);
    EXPECT_TRUE(dir == p);
    D3DXVECTOR4 h;
    D3DXVec3Transform(&h, &p, &m);
    EXPECT_EQ(h.w, 2.0f);
}

TEST(Math, TypesAndOperators)
{
    D3DXVECTOR3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_TRUE(a + b == D3DXVECTOR3(5, 7, 9));
    EXPECT_TRUE(b - a == D3DXVECTOR3(3, 3, 3));
    EXPECT_TRUE(a * 2.0f == 2.0f * a);
    EXPECT_TRUE(b / 2.0f == D3DXVECTOR3(2, 2.5f, 3));
    EXPECT_TRUE(-a == D3DXVECTOR3(-1, -2, -3));
    a += b;
    EXPECT_TRUE(a != b);
    const float* pf = a;
    // a is now (5, 7, 9), so index 2 is z. The conversion relies on the components lying next to
    // each other.
    EXPECT_EQ(pf[2], 9.0f);
    const D3DVECTOR plain = {7, 8, 9};
    D3DXVECTOR3 fromPlain(plain);
    EXPECT_EQ(fromPlain.z, 9.0f);

    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The call operator counts from 0 and the member names from 1, so (3, 0) and _41 are the same
    // element. It also returns a reference, so the assignment below changes the matrix.
    EXPECT_EQ(m(3, 0), 13.0f); // (row, column)
    EXPECT_EQ(m._41, 13.0f);
    m(0, 1) = 20;
    EXPECT_EQ(m._12, 20.0f);
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&id));
    // Exact comparison works here because small integers and their products are represented
    // exactly in a float.
    EXPECT_TRUE(m * id == m);
    EXPECT_TRUE((m + m) == m * 2.0f);
    EXPECT_TRUE((m * 2.0f) / 2.0f == m);
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    EXPECT_EQ(t._21, 20.0f);
    D3DXMATRIX prod = m;
    // The compound form multiplies from the right, so prod becomes m * t and not t * m.
    prod *= t;
    D3DXMATRIX ref;
    D3DXMatrixMultiply(&ref, &m, &t);
    EXPECT_TRUE(prod == ref);
    const float* mf = m;
    EXPECT_EQ(mf[4], 5.0f); // row-major
    D3DXMATRIX fromArray(mf);
    EXPECT_TRUE(fromArray == m);

    D3DXQUATERNION q(0, 0, 0, 1);
    EXPECT_TRUE(D3DXQuaternionIsIdentity(&q));
    D3DXVECTOR2 v2(3, 4);
    EXPECT_FLOAT_EQ(D3DXVec2Length(&v2), 5.0f);
}

} // namespace
