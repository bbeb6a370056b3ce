// D3DX vector, matrix and quaternion functions. Outputs may alias inputs: results are formed in
// locals and stored last.
#include <d3dx9math.h>

#include <cmath>

namespace {

// Implements vector, matrix and quaternion operations for row vectors, so translation sits in the
// fourth row and the left factor of a matrix product acts first. Point transforms widen their
// input to four components and end in D3DXVec4Transform. The determinant and the inverse share one
// adjugate routine, the two look-at functions share one basis builder, and rotation about an axis
// goes through a quaternion. Normalizing something of zero length gives zeros instead of a
// division by zero. No state is kept between calls.
D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

} // namespace

D3DXVECTOR2* WINAPI D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV)
{
    // A length of zero or NaN fails the test below and gives the zero vector, so callers cannot
    // count on a unit result.
    const FLOAT len = D3DXVec2Length(pV);
    *pOut = len > 0.0f ? *pV / len : D3DXVECTOR2(0.0f, 0.0f);
    return pOut;
}

D3DXVECTOR4* WINAPI D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    // With w = 1 the fourth row is added in full, which applies the translation; z = 0 drops the
    // third row.
    const D3DXVECTOR4 v(pV->x, pV->y, 0.0f, 1.0f);
    return D3DXVec4Transform(pOut, &v, pM);
}

D3DXVECTOR2* WINAPI D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    // The transform writes four floats while pOut has room for two, so it needs this wider local.
    // For an affine matrix w comes out as 1 and the division changes nothing; with a projection it
    // is the perspective divide.
    D3DXVECTOR4 r;
    D3DXVec2Transform(&r, pV, pM);
    *pOut = D3DXVECTOR2(r.x / r.w, r.y / r.w);
    return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    const FLOAT len = D3DXVec3Length(pV);
    *pOut = len > 0.0f ? *pV / len : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return pOut;
}

D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    // As a point, the vector gets w = 1 and so picks up the fourth row. Directions belong in
    // D3DXVec3TransformNormal.
    const D3DXVECTOR4 v(*pV, 1.0f);
    return D3DXVec4Transform(pOut, &v, pM);
}

D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, pV, pM);
    *pOut = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    // The copy keeps the input intact when pOut is pV. The fourth row and column are not used, so
    // translation has no effect and nothing is divided by w. The result is not normalized again,
    // and under uneven scaling a surface normal stays perpendicular only if the caller passes the
    // inverse transpose.
    const D3DXVECTOR3 v = *pV;
    *pOut = D3DXVECTOR3(v.x * pM->_11 + v.y * pM->_21 + v.z * pM->_31, v.x * pM->_12 + v.y * pM->_22 + v.z * pM->_32,
                        v.x * pM->_13 + v.y * pM->_23 + v.z * pM->_33);
    return pOut;
}

D3DXVECTOR4* WINAPI D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV)
{
    // All four components count towards the length, w included.
    const FLOAT len = D3DXVec4Length(pV);
    *pOut = len > 0.0f ? *pV / len : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    return pOut;
}

D3DXVECTOR4* WINAPI D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM)
{
    // Component j is the dot product of v with column j. The point (1, 2, 3, 1) under a
    // translation by 10 along x gives x = 1 * 1 + 1 * 10 = 11. The sum is built in r because pOut
    // may be pV.
    const D3DXVECTOR4 v = *pV;
    D3DXVECTOR4 r;
    for (int j = 0; j < 4; ++j)
        (&r.x)[j] = v.x * pM->m[0][j] + v.y * pM->m[1][j] + v.z * pM->m[2][j] + v.w * pM->m[3][j];
    *pOut = r;
    return pOut;
}

namespace {

// Cofactor expansion in double precision: inverse = adjugate / determinant.
double Adjugate(const D3DXMATRIX& a, double adj[4][4])
{
    // Flattened by rows, so m[4 * i + j] is the element in row i and column j.
    double m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = a.m[i / 4][i % 4];
    double inv[16];
    // The entries are already transposed: inv[1] is the signed cofactor of m[4], and inv[4] that
    // of m[1]. Dividing by the determinant is therefore all the inverse still needs. A changed
    // sign or index in one of these lines spoils a single element of the result, which is easy to
    // miss.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    for (int i = 0; i < 16; ++i)
        adj[i / 4][i % 4] = inv[i];
    // The determinant is expanded along the first row, whose cofactors sit in the first column of
    // the adjugate.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

} // namespace

FLOAT WINAPI D3DXMatrixDeterminant(const D3DXMATRIX* pM)
{
    double adj[4][4];
    // The work is done in double and narrowed once at the end.
    return FLOAT(Adjugate(*pM, adj));
}

D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM)
{
    // Writing straight to pOut would overwrite elements still to be read when both pointers are
    // the same, as they are in D3DXMatrixMultiplyTranspose.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = pM->m[j][i];
    *pOut = r;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    // For row vectors the product applies pM1 first and pM2 second. The local result allows pOut
    // to be either factor.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] + pM1->m[i][2] * pM2->m[2][j] +
                        pM1->m[i][3] * pM2->m[3][j];
    *pOut = r;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    D3DXMatrixMultiply(pOut, pM1, pM2);
    return D3DXMatrixTranspose(pOut, pOut);
}

D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM)
{
    double adj[4][4];
    // The determinant is reported even when the inversion fails, so a caller can look at it after
    // a null result.
    const double det = Adjugate(*pM, adj);
    if (pDeterminant)
        *pDeterminant = FLOAT(det);
    // On failure pOut keeps its old contents. Only an exact zero counts as singular, so a nearly
    // singular matrix still yields an inverse, with very large elements. The finite test catches
    // infinities and NaN coming from the input.
    if (det == 0.0 || !std::isfinite(det))
        return nullptr;
    D3DXMATRIX r;
    // For a diagonal matrix of 2, 4, 5, 1 the determinant is 40 and adj[0][0] is 20, which gives
    // 0.5.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = FLOAT(adj[i][j] / det);
    *pOut = r;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz)
{
    *pOut = Identity();
    pOut->_11 = sx, pOut->_22 = sy, pOut->_33 = sz;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z)
{
    *pOut = Identity();
    // These elements are the fourth row, which a point with w = 1 adds to its result.
    pOut->_41 = x, pOut->_42 = y, pOut->_43 = z;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle)
{
    // Angles are in radians. At a quarter turn the second row becomes (0, 0, 1), so +y turns to
    // +z.
    const FLOAT c = std::cos(Angle), s = std::sin(Angle);
    *pOut = Identity();
    pOut->_22 = c, pOut->_23 = s, pOut->_32 = -s, pOut->_33 = c;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle)
{
    // The minus sign is in the first row here, unlike in the X and Z rotations, because a positive
    // angle about y takes +z to +x.
    const FLOAT c = std::cos(Angle), s = std::sin(Angle);
    *pOut = Identity();
    pOut->_11 = c, pOut->_13 = -s, pOut->_31 = s, pOut->_33 = c;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle)
{
    // A positive angle takes +x towards +y.
    const FLOAT c = std::cos(Angle), s = std::sin(Angle);
    *pOut = Identity();
    pOut->_11 = c, pOut->_12 = s, pOut->_21 = -s, pOut->_22 = c;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT Angle)
{
    D3DXQUATERNION q;
    // The axis may have any length, as it is normalized in this call. A zero axis leaves x, y and
    // z at 0, and the matrix comes out as the identity.
    D3DXQuaternionRotationAxis(&q, pV, Angle);
    return D3DXMatrixRotationQuaternion(pOut, &q);
}

D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ)
{
    // The formula assumes a unit quaternion; another length adds scale and skew, so normalize
    // first. With z = w = 0.7071 it gives _11 = 1 - 2 * 0.5 = 0 and _12 = 1, the same quarter turn
    // as D3DXMatrixRotationZ.
    const FLOAT x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    *pOut = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                       2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                       2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f, 0.0f, 0.0f,
                       0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT Yaw, FLOAT Pitch, FLOAT Roll)
{
    D3DXMATRIX rz, rx, ry;
    D3DXMatrixRotationZ(&rz, Roll);
    D3DXMatrixRotationX(&rx, Pitch);
    D3DXMatrixRotationY(&ry, Yaw);
    // Roll acts first, then pitch, then yaw. D3DXQuaternionRotationYawPitchRoll uses the same
    // order, and the two must stay in step.
    D3DXMATRIX r = rz * rx;
    *pOut = r * ry;
    return pOut;
}

namespace {

// Builds a view matrix with the camera axes in its columns, and the eye position, projected on
// those axes and negated, in its fourth row. With the eye at (0, 0, -5) looking at the origin, the
// left-handed z axis is (0, 0, 1) and the origin lands at depth 5.
D3DXMATRIX* LookAt(D3DXMATRIX* pOut, const D3DXVECTOR3& eye, const D3DXVECTOR3& zaxisIn, const D3DXVECTOR3& up,
                   bool left)
{
    D3DXVECTOR3 zaxis, xaxis, yaxis;
    D3DXVec3Normalize(&zaxis, &zaxisIn);
    // up need not be perpendicular to the view direction or of unit length, but it must not be
    // parallel to it or zero: the cross product would vanish and leave the x and y columns zero.
    D3DXVec3Cross(&xaxis, &up, &zaxis);
    D3DXVec3Normalize(&xaxis, &xaxis);
    // No normalizing is needed here, since zaxis and xaxis are perpendicular unit vectors.
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    // Reversing two axes together keeps the matrix a rotation and not a mirror image. It has to
    // happen before the dot products below, so that the fourth row uses the final axes.
    if (!left)
        xaxis = -xaxis, zaxis = -zaxis;
    *pOut = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f, xaxis.y, yaxis.y, zaxis.y, 0.0f, xaxis.z, yaxis.z, zaxis.z,
                       0.0f, -D3DXVec3Dot(&xaxis, &eye), -D3DXVec3Dot(&yaxis, &eye), -D3DXVec3Dot(&zaxis, &eye), 1.0f);
    return pOut;
}

} // namespace

D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp)
{
    return LookAt(pOut, *pEye, *pAt - *pEye, *pUp, true);
}

D3DXMATRIX* WINAPI D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp)
{
    // The right-handed view looks down -z: its x and z axes are the left-handed ones reversed.
    return LookAt(pOut, *pEye, *pAt - *pEye, *pUp, false);
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf)
{
    // fovy is the full vertical angle in radians, so a right angle gives yScale = 1. The 1 in the
    // third row copies view z into w for the later divide. Depth maps zn to 0 and zf to 1: with 1
    // and 100, z = 1 gives 100/99 - 100/99 = 0. zn and zf must differ.
    const FLOAT yScale = 1.0f / std::tan(fovy / 2.0f), xScale = yScale / Aspect;
    *pOut = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf)
{
    // Visible points have negative z here, so the -1 makes w = -z positive; z = -zn still maps to
    // depth 0 and z = -zf to 1.
    const FLOAT yScale = 1.0f / std::tan(fovy / 2.0f), xScale = yScale / Aspect;
    *pOut = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
    return pOut;
}

// w and h measure the view volume at the near plane: a point with x = w / 2 and z = zn becomes zn
// before the divide and 1 after it.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *pOut = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0);
    return pOut;
}

// The fourth column leaves w at 1, so size does not change with distance. Depth runs linearly from
// 0 at zn to 1 at zf.
D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *pOut = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return pOut;
}

void WINAPI D3DXQuaternionToAxisAngle(const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, FLOAT* pAngle)
{
    // Either output may be null. The axis is copied without normalizing, so for a unit quaternion
    // its length is the sine of half the angle, and zero for no rotation.
    if (pAxis)
        *pAxis = D3DXVECTOR3(pQ->x, pQ->y, pQ->z);
    // Rounding can push w slightly outside -1..1, where acos would return NaN. The angle lies
    // between 0 and 2 pi.
    if (pAngle)
        *pAngle = 2.0f * std::acos(pQ->w < -1.0f ? -1.0f : (pQ->w > 1.0f ? 1.0f : pQ->w));
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    // For a pure rotation the trace is 4w² - 1. Each branch makes s four times one component and
    // divides by it, and the choice of branch keeps that component well away from zero. The
    // identity has trace 3, giving s = 4 and the quaternion (0, 0, 0, 1). The input must be free
    // of scale.
    const FLOAT trace = m._11 + m._22 + m._33;
    D3DXQUATERNION q;
    if (trace > 0.0f) {
        const FLOAT s = std::sqrt(trace + 1.0f) * 2.0f;
        q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
    } else if (m._11 > m._22 && m._11 > m._33) {
        // A half turn about x has the diagonal 1, -1, -1 and trace -1, so w is 0 and cannot be the
        // divisor. Here s is 4 and x comes out as 1.
        const FLOAT s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._31 + m._13) / s, (m._23 - m._32) / s);
    } else if (m._22 > m._33) {
        const FLOAT s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2.0f;
        q = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
    } else {
        // Reached when z is the largest component, or when it ties with y and x does not lead.
        const FLOAT s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2.0f;
        q = D3DXQUATERNION((m._31 + m._13) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
    }
    *pOut = q;
    return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT Angle)
{
    D3DXVECTOR3 axis;
    D3DXVec3Normalize(&axis, pV);
    // A quaternion holds half the rotation angle: a quarter turn gives 0.7071 for both s and c.
    // For a zero axis the result is (0, 0, 0, c), which in general is not of unit length.
    const FLOAT s = std::sin(Angle / 2.0f), c = std::cos(Angle / 2.0f);
    *pOut = D3DXQUATERNION(axis.x * s, axis.y * s, axis.z * s, c);
    return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT Yaw, FLOAT Pitch, FLOAT Roll)
{
    const D3DXVECTOR3 ax(1, 0, 0), ay(0, 1, 0), az(0, 0, 1);
    D3DXQUATERNION qz, qx, qy;
    D3DXQuaternionRotationAxis(&qz, &az, Roll);
    D3DXQuaternionRotationAxis(&qx, &ax, Pitch);
    D3DXQuaternionRotationAxis(&qy, &ay, Yaw);
    // The quaternion product applies its left factor first, so this is roll, then pitch, then yaw.
    D3DXQUATERNION r = qz * qx;
    *pOut = r * qy;
    return pOut;
}

// The rotation of pQ1 is applied first and that of pQ2 second, matching the order of
// D3DXMatrixMultiply. Swapping the operands changes the result in general. Both inputs are copied
// before pOut is written, so it may be either of them.
D3DXQUATERNION* WINAPI D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                              const D3DXQUATERNION* pQ2)
{
    // The product a b with a = pQ2, b = pQ1.
    const D3DXQUATERNION a = *pQ2, b = *pQ1;
    *pOut =
        D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    // A zero quaternion stays zero and does not become the identity.
    const FLOAT len = D3DXQuaternionLength(pQ);
    *pOut = len > 0.0f ? *pQ / len : D3DXQUATERNION(0, 0, 0, 0);
    return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    // Dividing the conjugate by the squared length makes this a true inverse for quaternions of
    // other lengths too; for a unit one it is simply the conjugate. Zero has no inverse and gives
    // zero.
    const FLOAT n = D3DXQuaternionLengthSq(pQ);
    D3DXQUATERNION c;
    D3DXQuaternionConjugate(&c, pQ);
    *pOut = n > 0.0f ? c / n : D3DXQUATERNION(0, 0, 0, 0);
    return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                                           FLOAT t)
{
    D3DXQUATERNION b = *pQ2;
    // q and -q describe the same rotation, so a negative dot product means that negating one end
    // shortens the path.
    FLOAT cosine = D3DXQuaternionDot(pQ1, pQ2);
    if (cosine < 0.0f)
        cosine = -cosine, b = -b; // the shorter arc
    FLOAT k0 = 1.0f - t, k1 = t;
    // Close to cosine 1 the sine in the divisor approaches 0, so the linear weights set above are
    // kept; their result is not normalized again. Otherwise, ends with cosine 0 and t = 0.5 get
    // sin(45°) / 1 = 0.7071 each, which keeps unit inputs at unit length.
    if (cosine < 0.9999f) {
        const FLOAT angle = std::acos(cosine), s = std::sin(angle);
        k0 = std::sin((1.0f - t) * angle) / s;
        k1 = std::sin(t * angle) / s;
    }
    *pOut = *pQ1 * k0 + b * k1;
    return pOut;
}
