// What the program builds once per device: the sphere's tangent frames and, where the program has
// one, the specular power table.
#include <cmath>
#include <cstdio>
#include <string>

#include "app_fixture.h"
#include "reference.h"

namespace {

using SceneTest = DemoTest;

// The sphere's normals, tangents and N x T against the surface's own directions: its position, the
// direction of growing u (around the axis) and of growing v (towards the south pole). The shaders
// take N x T as the direction of growing v, which is the normal map's +y.
TEST_F(SceneTest, TangentFramesFollowTheTextureDirections)
{
    ASSERT_EQ(CreateApp(), S_OK);
    std::vector<demoref::Vertex> vertices;
    std::vector<uint16_t> indices;
    ASSERT_TRUE(demoref::ReadMesh(app->pMeshVB, app->pMeshIB, vertices, indices));
    ASSERT_EQ(vertices.size(), app->dwVertexCount);
    int checked = 0;
    const float cosLimit = std::cos(3.0f * float(M_PI) / 180.0f);
    for (const demoref::Vertex& v : vertices) {
        const float theta = float(M_PI) * v.uv.y, phi = 2.0f * float(M_PI) * v.uv.x;
        if (std::sin(theta) < 0.2f)
            continue; // near the poles the frame turns fast from vertex to vertex
        const D3DXVECTOR3 n(std::sin(theta) * std::sin(phi), std::cos(theta), -std::sin(theta) * std::cos(phi));
        const D3DXVECTOR3 du(std::cos(phi), 0.0f, std::sin(phi));
        const D3DXVECTOR3 dv(std::cos(theta) * std::sin(phi), -std::sin(theta), -std::cos(theta) * std::cos(phi));
        D3DXVECTOR3 b;
        D3DXVec3Cross(&b, &v.normal, &v.tangent);
        EXPECT_GT(demoref::Dot(v.normal, n), cosLimit) << "normal at u " << v.uv.x << " v " << v.uv.y;
        EXPECT_GT(demoref::Dot(v.tangent, du), cosLimit) << "tangent at u " << v.uv.x << " v " << v.uv.y;
        EXPECT_GT(demoref::Dot(b, dv), cosLimit) << "N x T at u " << v.uv.x << " v " << v.uv.y;
        ++checked;
    }
    EXPECT_GT(checked, 1500);
}

// The normals the file holds are replaced by computed ones: a sphere whose file normals all
// point inwards is loaded with outward normals.
TEST_F(SceneTest, TheFilesNormalsAreReplaced)
{
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(demotest::ReadFile("media/sphere.x", bytes));
    std::string x(bytes.begin(), bytes.end());
    const size_t begin = x.find("MeshNormals {");
    ASSERT_NE(begin, std::string::npos);
    const size_t first = x.find('\n', x.find('\n', begin) + 1) + 1; // past the count
    size_t at = first;
    std::string normals;
    char line[96];
    for (size_t end; (end = x.find('\n', at)) != std::string::npos; at = end + 1) {
        float nx, ny, nz;
        if (std::sscanf(x.substr(at, end - at).c_str(), " %f;%f;%f;", &nx, &ny, &nz) != 3)
            break; // the normals' face count
        std::snprintf(line, sizeof(line), " %f;%f;%f;%c\n", -nx, -ny, -nz, x[end - 1]);
        normals += line;
    }
    ASSERT_GT(normals.size(), 2000u * 20);
    x = x.substr(0, first) + normals + x.substr(at);
    ASSERT_TRUE(demotest::WriteFile("media/sphere.x", x.data(), x.size()));

    ASSERT_EQ(CreateApp(), S_OK);
    std::vector<demoref::Vertex> vertices;
    std::vector<uint16_t> indices;
    ASSERT_TRUE(demoref::ReadMesh(app->pMeshVB, app->pMeshIB, vertices, indices));
    ASSERT_GT(vertices.size(), 2000u);
    // Every vertex that a triangle uses (a pole vertex of the seam column is used by none).
    std::vector<bool> used(vertices.size());
    for (uint16_t i : indices)
        used[i] = true;
    const float cosLimit = std::cos(3.0f * float(M_PI) / 180.0f);
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (used[i]) {
            ASSERT_GT(demoref::Dot(vertices[i].normal, vertices[i].position), cosLimit)
                << "u " << vertices[i].uv.x << " v " << vertices[i].uv.y;
        }
    }
}

#if defined(DEMO_TEST_DULMEX9)
// Level 0 of the normal map carries v^16 in its alpha: one value per row, growing downwards, 0 in
// the top rows; the colour channels and the other levels keep the normal map's own values.
TEST_F(SceneTest, NormalMapAlphaHoldsThePowerTable)
{
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(app->pPowerTable, nullptr) << "the table is released once copied";
    demoref::Image level0;
    ASSERT_TRUE(demoref::ReadLevel0(app->pNormalMap, level0));
    int previous = -1;
    for (int y = 0; y < level0.height; ++y) {
        const int a = int(level0.At(0, y) >> 24);
        for (int x = 1; x < level0.width; ++x)
            ASSERT_EQ(int(level0.At(x, y) >> 24), a) << "row " << y;
        const float v = (float(y) + 0.5f) / float(level0.height);
        EXPECT_NEAR(a, 255.0f * std::pow(v, 16.0f), 1.0f) << "row " << y;
        EXPECT_GE(a, previous);
        previous = a;
    }
    EXPECT_EQ(level0.At(0, 0) >> 24, 0u);
    EXPECT_GE(level0.At(0, level0.height - 1) >> 24, 240u);

    // The colour channels are the normals of the height map (a computed normal map of the same file).
    IDirect3DTexture9* height = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(app->pDevice, "media/earthbump.bmp", &height), S_OK);
    IDirect3DTexture9* normals = nullptr;
    ASSERT_EQ(D3DXCreateTexture(app->pDevice, 512, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &normals), S_OK);
    ASSERT_EQ(D3DXComputeNormalMap(normals, height, NULL, 0, D3DX_CHANNEL_RED, 10.0f), S_OK);
    demoref::Image plain;
    ASSERT_TRUE(demoref::ReadLevel0(normals, plain));
    for (size_t i = 0; i < plain.texels.size(); ++i)
        ASSERT_EQ(level0.texels[i] & 0xFFFFFF, plain.texels[i] & 0xFFFFFF) << i;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(app->pNormalMap->LockRect(1, &lr, NULL, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(lr.pBits)[0] >> 24, 255u) << "level 1 keeps alpha 1";
    app->pNormalMap->UnlockRect(1);
    normals->Release();
    height->Release();
}
#endif

#if defined(DEMO_TEST_DULMEX8)
// The 256 x 256 table: red, green and blue v^16 and alpha u at each texel centre, every level.
TEST_F(SceneTest, PowerTableHoldsTheSpecularPowers)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_NE(app->pPowerTable, nullptr);
    EXPECT_EQ(app->pPowerTable->GetLevelCount(), 9u);
    for (DWORD level = 0; level < app->pPowerTable->GetLevelCount(); level += 4) {
        D3DSURFACE_DESC d;
        app->pPowerTable->GetLevelDesc(level, &d);
        EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(app->pPowerTable->LockRect(level, &lr, NULL, D3DLOCK_READONLY), S_OK);
        for (UINT y = 0; y < d.Height; ++y)
            for (UINT x = 0; x < d.Width; ++x) {
                const uint32_t t =
                    reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch)[x];
                const float u = (x + 0.5f) / d.Width, v = (y + 0.5f) / d.Height;
                ASSERT_NEAR(float(t >> 24), 255.0f * u, 1.0f) << level << " " << x << " " << y;
                ASSERT_NEAR(float(t & 255), 255.0f * std::pow(v, 16.0f), 1.0f) << level << " " << x << " " << y;
                ASSERT_EQ((t >> 16) & 255, t & 255);
                ASSERT_EQ((t >> 8) & 255, t & 255);
            }
        app->pPowerTable->UnlockRect(level);
    }
    // The normal map keeps the computed alpha.
    demoref::Image normals;
    ASSERT_TRUE(demoref::ReadLevel0(app->pNormalMap, normals));
    EXPECT_EQ(normals.At(10, 0) >> 24, 255u);
}
#endif

} // namespace
