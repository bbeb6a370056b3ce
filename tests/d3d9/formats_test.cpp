// Stencil, cube maps, signed bump textures, coordinate indices and 16-bit targets.
#include <cmath>

#include "device_fixture.h"

namespace {

using Formats = DeviceTest;

// The three passes are chained: each one's stencil test depends on the value the pass before it
// left in the buffer, 0 to 1 to 2 in the left square. The stencil buffer itself is not read back;
// the colours show which pixels passed.
TEST_F(Formats, StencilTestAndOperations)
{
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    // Pass 1: write 1 into the stencil where the left square is drawn.
    dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    dev->SetRenderState(D3DRS_STENCILREF, 1);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFF0000FF), 2);
    // Pass 2: a larger square only where the stencil holds 1; it increments what it passes.
    dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 16, 16, 0xFF00FF00), 2);
    EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
    // Pass 3: only where the stencil now holds 2 (that is, where pass 2 drew).
    dev->SetRenderState(D3DRS_STENCILREF, 2);
    dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 16, 16, 0xFFFF0000), 2);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 4), 0xFF000000u);
    // A cleared stencil value is what the test then sees.
    dev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 2);
    // Function EQUAL, reference 2 and operation KEEP carry over from pass 3, so after the clear to
    // 2 the whole 16 x 16 quad passes, with (12, 12) included, which the earlier passes left
    // black.
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 16, 16, 0xFFFFFFFF), 2);
    EXPECT_EQ(Pixel(12, 12), 0xFFFFFFFFu);
}

TEST_F(Formats, CubeMapSampledByDirection)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(dev->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
    const uint32_t faceColor[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    // D3DCUBEMAP_FACES counts +X, -X, +Y, -Y, +Z, -Z from 0 to 5; faceColor and dirs below are in
    // that order, so one index f serves all three.
    for (int f = 0; f < 6; ++f) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 0, &lr, nullptr, 0), S_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = faceColor[f];
        cube->UnlockRect(D3DCUBEMAP_FACES(f), 0);
    }
    struct V {
        float x, y, z, rhw;
        float u, v, w;
    };
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    dev->SetTexture(0, cube);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The component largest in size, with its sign, picks the face: {0.2, -1, 0.1} goes to -Y,
    // face 3, 0xFFFFFF00. All six vertices of a quad carry the same direction, so interpolation
    // leaves it unchanged, and one colour per face means that the layout within a face is not
    // tested.
    const float dirs[6][3] = {{1, 0.2f, 0.1f},  {-1, 0.1f, 0.2f}, {0.1f, 1, 0.2f},
                              {0.2f, -1, 0.1f}, {0.1f, 0.2f, 1},  {0.2f, 0.1f, -1}};
    for (int f = 0; f < 6; ++f) {
        const float* d = dirs[f];
        V q[6] = {{0, 0, 0.5f, 1, d[0], d[1], d[2]}, {8, 0, 0.5f, 1, d[0], d[1], d[2]},
                  {0, 8, 0.5f, 1, d[0], d[1], d[2]}, {8, 0, 0.5f, 1, d[0], d[1], d[2]},
                  {8, 8, 0.5f, 1, d[0], d[1], d[2]}, {0, 8, 0.5f, 1, d[0], d[1], d[2]}};
        dev->BeginScene();
        dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(V));
        dev->EndScene();
        EXPECT_EQ(Pixel(3, 3), faceColor[f]) << "face " << f;
    }
    dev->SetTexture(0, nullptr);
    cube->Release();
}

// Stage 0 holds a V8U8 texture whose texels offset stage 1's coordinates through the bump matrix.
TEST_F(Formats, BumpEnvironmentMapOffsetsTheNextStage)
{
    IDirect3DTexture9* bump = nullptr;
    ASSERT_EQ(dev->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr), S_OK);
    D3DLOCKED_RECT lr;
    bump->LockRect(0, &lr, nullptr, 0);
    static_cast<int8_t*>(lr.pBits)[0] = 127; // du = 1
    static_cast<int8_t*>(lr.pBits)[1] = 0;   // dv = 0
    bump->UnlockRect(0);
    IDirect3DTexture9* color = Texture(2, 1, 1, {{0xFFFF0000, 0xFF0000FF}});
    dev->SetTexture(0, bump);
    dev->SetTexture(1, color);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    float half = 0.5f, zero = 0.0f;
    DWORD h, z;
    // Stage states are DWORDs, so a float goes in as its bit pattern; a plain conversion would
    // turn 0.5 into 0.
    std::memcpy(&h, &half, 4);
    std::memcpy(&z, &zero, 4);
    dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, h); // u moves by 0.5 x du
    dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, z);
    dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, z);
    dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, z);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Stage 1 reads set 1 by default, but these vertices carry one set, so it is pointed at set 0
    // as well.
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    // u = 0.25 picks the red texel; moved by 0.5 it picks the blue one.
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, 0xFFFFFFFF, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f), 2);
    EXPECT_EQ(Pixel(1, 1), 0xFF0000FFu);
    // Control draw: with the matrix all zero the same quad stays at u = 0.25, so the offset alone
    // can have made the first result blue.
    dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, z);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, 0xFFFFFFFF, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f), 2);
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    bump->Release();
    color->Release();
}

TEST_F(Formats, TexCoordIndexSelectsTheVertexSet)
{
    struct V {
        float x, y, z, rhw;
        float u0, v0, u1, v1;
    };
    IDirect3DTexture9* t = Texture(2, 1, 1, {{0xFFFF0000, 0xFF00FF00}});
    dev->SetTexture(0, t);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    V q[6] = {{0, 0, 0.5f, 1, 0.25f, 0.5f, 0.75f, 0.5f}, {8, 0, 0.5f, 1, 0.25f, 0.5f, 0.75f, 0.5f},
              {0, 8, 0.5f, 1, 0.25f, 0.5f, 0.75f, 0.5f}, {8, 0, 0.5f, 1, 0.25f, 0.5f, 0.75f, 0.5f},
              {8, 8, 0.5f, 1, 0.25f, 0.5f, 0.75f, 0.5f}, {0, 8, 0.5f, 1, 0.25f, 0.5f, 0.75f, 0.5f}};
    // The vertices stay the same in both rounds; the index alone moves u from 0.25, the red texel,
    // to 0.75, the green one.
    for (DWORD index : {0u, 1u}) {
        dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, index);
        dev->BeginScene();
        dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(V));
        dev->EndScene();
        EXPECT_EQ(Pixel(3, 3), index == 0 ? 0xFFFF0000u : 0xFF00FF00u);
    }
    dev->SetTexture(0, nullptr);
    t->Release();
}

// A 16-bit desktop: the windowed back buffer takes its format, and drawing and reading back work.
TEST_F(Formats, SixteenBitBackBuffer)
{
    // The fixture's own device and object go first, then the adapter description changes, and
    // after that a new object is created, so that it sees the 16-bit desktop. Both are stored back
    // in the fixture's members for its helpers to use.
    dev->Release();
    d3d->Release();
    auto adapters = d3d9::testing::DefaultAdapters();
    adapters[0].desktopMode.Format = D3DFMT_R5G6B5;
    d3d9::testing::SetAdapters(adapters);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = Params(width, height, D3DFMT_D16);
    // An unknown back buffer format in a windowed device asks for the desktop's, and CreateDevice
    // writes its choice back into p.
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), S_OK);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFFFF0000), 2);
    EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0xFF0000FFu);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFF808080), 2);
    // 0x80 is stored as 16 of 31 in red and blue and 32 of 63 in green, which read back as about
    // 132 and 130: hence the tolerance of 5.
    EXPECT_COLOR_NEAR(Pixel(2, 2), 0xFF808080, 5);
    // The 16-bit depth buffer: farther is hidden, nearer is drawn.
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFF00FF00, 0.7f), 2);
    EXPECT_COLOR_NEAR(Pixel(2, 2), 0xFF808080, 5);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFF00FF00, 0.2f), 2);
    EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

// Coordinates that are huge or not numbers draw nothing wrong and never read outside a texture.
TEST_F(Formats, HostileCoordinatesAreSafe)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // Sides of 3 and 5 rule out wrapping by a bit mask, and the single colour makes a texel
    // fetched from elsewhere likely to show.
    IDirect3DTexture9* t = Texture(3, 5, 1, {std::vector<uint32_t>(15, 0xFF336699)});
    dev->SetTexture(0, t);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (DWORD addr :
         {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER, D3DTADDRESS_MIRRORONCE})
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
            for (float c : {nan, inf, -inf, 1e30f, -3e9f, 70.0f}) {
                dev->SetSamplerState(0, D3DSAMP_ADDRESSU, addr);
                dev->SetSamplerState(0, D3DSAMP_ADDRESSV, addr);
                dev->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
                dev->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
                dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
                // Nothing is checked in these 60 draws beyond their completing; the clear below
                // wipes them. u runs from c to -c and v from c to c + 1, so 1e30 and -3e9 are far
                // beyond what a 32-bit integer holds.
                DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFFFFFFFF, 0.5f, c, c, -c, c + 1), 2);
            }
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Both triangles hold at least one vertex with a position that is not a number, infinite or
    // huge, or with rhw 0. As lines and points the same six vertices then go through the other two
    // primitive types.
    std::vector<TLVertex> bad{{nan, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                              {0, inf, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {1e9f, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                              {8, 8, nan, nan, 0xFFFFFFFF, 0, 0},  {0, 8, 0.5f, 0, 0xFFFFFFFF, 0, 0}};
    DrawTL(D3DPT_TRIANGLELIST, bad, 2);
    DrawTL(D3DPT_LINELIST, bad, 3);
    DrawTL(D3DPT_POINTLIST, bad, 6);
    // Which pixels are covered is left open: each just has to be the clear colour, white or the
    // texel's colour.
    for (uint32_t p : Pixels())
        EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu || (p & 0xFFFFFF) == 0x336699) << std::hex << p;
    dev->SetTexture(0, nullptr);
    t->Release();
}

} // namespace
