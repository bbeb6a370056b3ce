// Calls of the Direct3D object, the device and its resources that the programs do not make, each
// against its documented behaviour.
#include <d3d9.h>

#include <gtest/gtest.h>

#include "device_fixture.h"

namespace {

D3DMATRIX Matrix(float base)
{
    D3DMATRIX m;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = base + float(i);
    return m;
}

D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = 0;
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

using Calls = DeviceTest;

// The new matrix is pMatrix x State: it applies before the one already set, as in a hierarchy of
// transformations.
TEST_F(Calls, MultiplyTransformPutsTheGivenMatrixFirst)
{
    const D3DTRANSFORMSTATETYPE states[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE1};
    for (D3DTRANSFORMSTATETYPE state : states) {
        const D3DMATRIX current = Matrix(1), given = Matrix(-7);
        ASSERT_EQ(dev->SetTransform(state, &current), S_OK);
        ASSERT_EQ(dev->MultiplyTransform(state, &given), S_OK);
        D3DMATRIX got;
        ASSERT_EQ(dev->GetTransform(state, &got), S_OK);
        const D3DMATRIX expected = Product(given, current);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got.m[i / 4][i % 4], expected.m[i / 4][i % 4]) << state << " " << i;
    }
    EXPECT_EQ(dev->MultiplyTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
    const D3DMATRIX m = Matrix(0);
    EXPECT_EQ(dev->MultiplyTransform(D3DTRANSFORMSTATETYPE(1000), &m), D3DERR_INVALIDCALL);
}

} // namespace
