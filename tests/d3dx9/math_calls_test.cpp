// D3DX math functions that the programs do not call, each against its documented formula: the
// vector helpers of every width, the 2D transforms, the transposed product, the right-handed and
// the width-and-height perspective matrices, and the quaternion inverse, normalisation and slerp.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Vectors, quaternions and matrices all convert to a FLOAT pointer, so one helper serves them with
// n = 2, 3, 4 or 16. A tolerance of 0 demands equal values.
void ExpectNear(const FLOAT* a, const FLOAT* b, int n, float tol, const char* what)
{
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << what << " [" << i << "]";
}

// The entries differ across the diagonal, so a mix-up of rows and columns shows. With base 1,
// element (0, 1) is 1.47 and element (1, 0) is 2.52.
D3DXMATRIX Sample(float base)
{
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i)
        m(i / 4, i % 4) = base + 0.5f * float(i) - 0.03f * float(i * i);
    return m;
}

TEST(MathCalls, Vector2Helpers)
{
    const D3DXVECTOR2 a(3, -4), b(-1, 2);
    D3DXVECTOR2 r;
    EXPECT_FLOAT_EQ(D3DXVec2LengthSq(&a), 25);
    EXPECT_FLOAT_EQ(D3DXVec2Dot(&a, &b), -11);
    // The z of the 3D cross product: x1 y2 - y1 x2.
    EXPECT_FLOAT_EQ(D3DXVec2CCW(&a, &b), 3 * 2 - (-4) * (-1));
    // Swapping the operands flips the sign: 6 - 4 = 2 becomes -2.
    EXPECT_FLOAT_EQ(D3DXVec2CCW(&b, &a), -2.0f);
    // The four functions share one signature, so a table can drive them. Minimum and maximum work
    // per component: the smaller parts of (3, -4) and (-1, 2) form (-1, -4), which is neither
    // input.
    struct Case {
        const char* what;
        D3DXVECTOR2* (*f)(D3DXVECTOR2*, const D3DXVECTOR2*, const D3DXVECTOR2*);
        D3DXVECTOR2 expected;
    } cases[] = {
        {"add", D3DXVec2Add, {2, -2}},
        {"subtract", D3DXVec2Subtract, {4, -6}},
        {"minimize", D3DXVec2Minimize, {-1, -4}},
        {"maximize", D3DXVec2Maximize, {3, 2}},
    };
    for (const Case& c : cases) {
        // The returned pointer is what lets the later checks dereference a call directly.
        EXPECT_EQ(c.f(&r, &a, &b), &r) << c.what << ": returns its output";
        ExpectNear(r, c.expected, 2, 0, c.what);
    }
    ExpectNear(*D3DXVec2Scale(&r, &a, -0.5f), D3DXVECTOR2(-1.5f, 2), 2, 0, "scale");
    // a + s (b - a) gives 3 + 0.25 * -4 = 2 and -4 + 0.25 * 6 = -2.5.
    ExpectNear(*D3DXVec2Lerp(&r, &a, &b, 0.25f), D3DXVECTOR2(2, -2.5f), 2, 1e-6f, "lerp");
    ExpectNear(*D3DXVec2Normalize(&r, &a), D3DXVECTOR2(0.6f, -0.8f), 2, 1e-6f, "normalize");
    const D3DXVECTOR2 zero(0, 0);
    ExpectNear(*D3DXVec2Normalize(&r, &zero), zero, 2, 0, "a zero vector stays zero");
}

TEST(MathCalls, Vector3And4Helpers)
{
    const D3DXVECTOR3 a(1, -2, 3), b(-4, 5, 0.5f);
    D3DXVECTOR3 r;
    struct Case3 {
        const char* what;
        D3DXVECTOR3* (*f)(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*);
        D3DXVECTOR3 expected;
    } cases3[] = {
        {"add", D3DXVec3Add, {-3, 3, 3.5f}},
        {"subtract", D3DXVec3Subtract, {5, -7, 2.5f}},
        {"minimize", D3DXVec3Minimize, {-4, -2, 0.5f}},
        {"maximize", D3DXVec3Maximize, {1, 5, 3}},
    };
    for (const Case3& c : cases3) {
        EXPECT_EQ(c.f(&r, &a, &b), &r) << c.what;
        ExpectNear(r, c.expected, 3, 0, c.what);
    }
    ExpectNear(*D3DXVec3Scale(&r, &a, 2), D3DXVECTOR3(2, -4, 6), 3, 0, "scale");
    ExpectNear(*D3DXVec3Lerp(&r, &a, &b, 0.5f), D3DXVECTOR3(-1.5f, 1.5f, 1.75f), 3, 1e-6f, "lerp");
    // The factor is not clamped to 0..1. At 2 the first component is 1 + 2 * (-4 - 1) = -9, as far
    // beyond b as b is from a.
    ExpectNear(*D3DXVec3Lerp(&r, &a, &b, 2), D3DXVECTOR3(-9, 12, -2), 3, 1e-5f, "lerp beyond the ends");

    const D3DXVECTOR4 p(1, 2, -2, 4), q(0.5f, -1, 3, 2);
    D3DXVECTOR4 s;
    // w takes part in the length like the other components: 1 + 4 + 4 + 16 = 25.
    EXPECT_FLOAT_EQ(D3DXVec4LengthSq(&p), 25);
    EXPECT_FLOAT_EQ(D3DXVec4Length(&p), 5);
    EXPECT_FLOAT_EQ(D3DXVec4Dot(&p, &q), 0.5f - 2 - 6 + 8);
    ExpectNear(*D3DXVec4Add(&s, &p, &q), D3DXVECTOR4(1.5f, 1, 1, 6), 4, 0, "add");
    ExpectNear(*D3DXVec4Subtract(&s, &p, &q), D3DXVECTOR4(0.5f, 3, -5, 2), 4, 0, "subtract");
    ExpectNear(*D3DXVec4Scale(&s, &p, -1), D3DXVECTOR4(-1, -2, 2, -4), 4, 0, "scale");
    ExpectNear(*D3DXVec4Lerp(&s, &p, &q, 0.5f), D3DXVECTOR4(0.75f, 0.5f, 0.5f, 3), 4, 1e-6f, "lerp");
}

TEST(MathCalls, Vector2TransformsTakeZ0AndW1)
{
    const D3DXMATRIX m = Sample(1);
    const D3DXVECTOR2 v(2, -3);
    D3DXVECTOR4 full;
    // Row 2 of the matrix has no influence because z is 0, and row 3 is added once because w is 1.
    EXPECT_EQ(D3DXVec2Transform(&full, &v, &m), &full);
    // (x, y, 0, 1) x M.
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(full[j], v.x * m(0, j) + v.y * m(1, j) + m(3, j), 1e-5f) << "column " << j;
    // For this matrix and vector w is about -2.88, so a version that left out the division by w
    // would fail both checks.
    D3DXVECTOR2 coord;
    EXPECT_EQ(D3DXVec2TransformCoord(&coord, &v, &m), &coord);
    EXPECT_NEAR(coord.x, full.x / full.w, 1e-5f);
    EXPECT_NEAR(coord.y, full.y / full.w, 1e-5f);
}

TEST(MathCalls, MultiplyTransposeIsTheTransposedProduct)
{
    const D3DXMATRIX a = Sample(1), b = Sample(-2);
    // (a b) transposed: element (i, j) is row j of a times column i of b.
    D3DXMATRIX expected;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The indices i and j are swapped on purpose within the sum, so expected is built
            // already transposed and needs no transpose function.
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a(j, k) * b(k, i);
            expected(i, j) = sum;
        }
    D3DXMATRIX transposed;
    EXPECT_EQ(D3DXMatrixMultiplyTranspose(&transposed, &a, &b), &transposed);
    ExpectNear(transposed, expected, 16, 1e-5f, "transposed product");
    // The output may be an input.
    D3DXMATRIX inPlace = a;
    // The destination is also the first factor. The function must therefore finish reading it
    // before it stores results, or later elements would be computed from overwritten ones.
    D3DXMatrixMultiplyTranspose(&inPlace, &inPlace, &b);
    ExpectNear(inPlace, expected, 16, 1e-5f, "in place");
}

TEST(MathCalls, PerspectiveMatricesFollowTheirFormulas)
{
    struct Fov {
        float fovy, aspect, zn, zf;
    } fovs[] = {{D3DX_PI / 4, 4.0f / 3, 1, 100}, {D3DX_PI / 2, 1, 0.1f, 10}, {1.0f, 16.0f / 9, 2, 50}};
    for (const Fov& f : fovs) {
        // yScale = cot(fovy / 2), xScale = yScale / aspect; depth zf / (zn - zf), -1 into w.
        const float y = 1 / std::tan(f.fovy / 2), x = y / f.aspect;
        // The constructor takes the elements row by row. For the second case, a right angle with
        // aspect 1, both scales are 1, the depth factor is 10 / (0.1 - 10) = -1.0101 and the
        // offset below it is -0.10101.
        const D3DXMATRIX expected(x, 0, 0, 0, 0, y, 0, 0, 0, 0, f.zf / (f.zn - f.zf), -1, 0, 0,
                                  f.zn * f.zf / (f.zn - f.zf), 0);
        D3DXMATRIX m;
        EXPECT_EQ(D3DXMatrixPerspectiveFovRH(&m, f.fovy, f.aspect, f.zn, f.zf), &m);
        ExpectNear(m, expected, 16, 1e-5f, "right-handed field of view");
        // A point on the near plane in front of a right-handed eye (negative z) gets depth 0, one on
        // the far plane depth 1.
        D3DXVECTOR3 nearPoint(0, 0, -f.zn), farPoint(0, 0, -f.zf), out;
        EXPECT_NEAR(D3DXVec3TransformCoord(&out, &nearPoint, &m)->z, 0, 1e-5f);
        EXPECT_NEAR(D3DXVec3TransformCoord(&out, &farPoint, &m)->z, 1, 1e-5f);
    }
    struct Size {
        float w, h, zn, zf;
    } sizes[] = {{2, 1.5f, 1, 100}, {0.5f, 0.5f, 0.25f, 8}};
    for (const Size& s : sizes) {
        // Here w and h are the size of the view volume at the near plane, not an angle and a
        // ratio. For the first case the scales are 2 * 1 / 2 = 1 and 2 * 1 / 1.5 = 1.3333.
        const D3DXMATRIX expected(2 * s.zn / s.w, 0, 0, 0, 0, 2 * s.zn / s.h, 0, 0, 0, 0, s.zf / (s.zf - s.zn), 1, 0, 0,
                                  s.zn * s.zf / (s.zn - s.zf), 0);
        D3DXMATRIX m;
        EXPECT_EQ(D3DXMatrixPerspectiveLH(&m, s.w, s.h, s.zn, s.zf), &m);
        ExpectNear(m, expected, 16, 1e-5f, "width and height");
        // The corner of the view volume on the near plane goes to the corner of the clip square.
        D3DXVECTOR3 corner(s.w / 2, s.h / 2, s.zn), out;
        D3DXVec3TransformCoord(&out, &corner, &m);
        ExpectNear(out, D3DXVECTOR3(1, 1, 0), 3, 1e-5f, "near corner");
    }
}

TEST(MathCalls, QuaternionInverseNormalizeAndConjugate)
{
    const D3DXQUATERNION q(1, -2, 2, 4); // length 5
    D3DXQUATERNION r;
    EXPECT_FLOAT_EQ(D3DXQuaternionLengthSq(&q), 25);
    ExpectNear(*D3DXQuaternionConjugate(&r, &q), D3DXQUATERNION(-1, 2, -2, 4), 4, 0, "conjugate");
    ExpectNear(*D3DXQuaternionNormalize(&r, &q), D3DXQUATERNION(0.2f, -0.4f, 0.4f, 0.8f), 4, 1e-6f, "normalize");
    const D3DXQUATERNION zero(0, 0, 0, 0);
    ExpectNear(*D3DXQuaternionNormalize(&r, &zero), zero, 4, 0, "a zero quaternion stays zero");

    // The inverse undoes the quaternion; for a unit quaternion it is the conjugate.
    struct Case {
        // The first and last entries are not of unit length, so for them the conjugate alone is
        // not enough. It must also be divided by the squared length: (0, 0, 0, -2) has the inverse
        // (0, 0, 0, -0.5).
        D3DXQUATERNION q;
    } cases[] = {{q}, {D3DXQUATERNION(0, 0, 0, 1)}, {D3DXQUATERNION(0.6f, 0, 0, 0.8f)}, {D3DXQUATERNION(0, 0, 0, -2)}};
    for (const Case& c : cases) {
        D3DXQUATERNION inverse, product, identity;
        EXPECT_EQ(D3DXQuaternionInverse(&inverse, &c.q), &inverse);
        D3DXQuaternionMultiply(&product, &c.q, &inverse);
        // The product is compared with the identity quaternion (0, 0, 0, 1), which checks the
        // inverse without repeating its formula.
        ExpectNear(product, *D3DXQuaternionIdentity(&identity), 4, 1e-6f, "q x inverse");
        // Only the two unit quaternions in the list get here, because the conjugate equals the
        // inverse only at length 1.
        if (std::fabs(D3DXQuaternionLengthSq(&c.q) - 1) < 1e-6f) {
            D3DXQUATERNION conjugate;
            ExpectNear(inverse, *D3DXQuaternionConjugate(&conjugate, &c.q), 4, 1e-6f, "unit: the conjugate");
        }
    }
}

TEST(MathCalls, SlerpTurnsAtAConstantRateTheShortWay)
{
    const D3DXVECTOR3 axis(1, 2, -2);
    D3DXQUATERNION a, b, r, expected;
    // Both rotations share one axis, so the angle in between is simply 0.2 + 1.2 t. At t = 0.25
    // that is 0.5, and at t = 0.9 it is 1.28.
    D3DXQuaternionRotationAxis(&a, &axis, 0.2f);
    D3DXQuaternionRotationAxis(&b, &axis, 1.4f);
    struct Case {
        float t, angle;
    } cases[] = {{0, 0.2f}, {1, 1.4f}, {0.5f, 0.8f}, {0.25f, 0.5f}, {0.9f, 1.28f}};
    for (const Case& c : cases) {
        EXPECT_EQ(D3DXQuaternionSlerp(&r, &a, &b, c.t), &r);
        D3DXQuaternionRotationAxis(&expected, &axis, c.angle);
        ExpectNear(r, expected, 4, 1e-5f, "slerp");
        EXPECT_NEAR(D3DXQuaternionLength(&r), 1, 1e-5f);
        // -b is the same rotation: the path stays the short one.
        const D3DXQUATERNION negated = -b;
        D3DXQUATERNION other;
        D3DXQuaternionSlerp(&other, &a, &negated, c.t);
        // The results are compared as matrices because a quaternion and its negative describe the
        // same rotation. r and other may differ in sign although both are right.
        D3DXMATRIX m1, m2;
        D3DXMatrixRotationQuaternion(&m1, &r);
        D3DXMatrixRotationQuaternion(&m2, &other);
        ExpectNear(m1, m2, 16, 1e-5f, "the same rotation from -b");
    }
    // Nearly equal quaternions interpolate without dividing by a vanishing sine.
    D3DXQuaternionRotationAxis(&b, &axis, 0.2001f);
    // The half angles differ by only 0.00005. The cosine of that rounds to 1 in single precision,
    // so a plain slerp could divide zero by zero.
    D3DXQuaternionSlerp(&r, &a, &b, 0.5f);
    EXPECT_NEAR(D3DXQuaternionLength(&r), 1, 1e-4f);
    // A NaN or an infinity in one component is reported for that component.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(r[i]));
}

} // namespace
