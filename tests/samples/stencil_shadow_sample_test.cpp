// Sample: a shadow by the stencil buffer. A square hangs above a floor in a directional light; the
// sides of its shadow volume (the square swept along the light) are drawn without colour or depth
// writes, front faces incrementing the stencil and back faces decrementing it where they pass the
// depth test; a screen-sized quad then darkens the pixels whose stencil is not zero. The depth and
// stencil buffer is a surface of the sample's own (CreateDepthStencilSurface). The reference traces
// each pixel's ray: the square, the floor in light or in shadow, or nothing.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "sample_app.h"

namespace {

struct CUSTOMVERTEX {
    D3DXVECTOR3 position;
    D3DCOLOR color;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZ | D3DFVF_DIFFUSE)

struct SHADOWVERTEX {
    FLOAT x, y, z, rhw;
    D3DCOLOR color;
};
#define D3DFVF_SHADOWVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)

const UINT kWidth = 256, kHeight = 192;
const FLOAT kFloorHalf = 3.0f, kSquareHalf = 0.75f, kSquareHeight = 1.0f, kFovY = D3DX_PI / 4;
const D3DXVECTOR3 kEye(0.0f, 6.0f, -6.0f), kLookAt(0.0f, 0.0f, 0.5f), kUp(0.0f, 1.0f, 0.0f);
const D3DXVECTOR3 kLight(0.4f, -1.0f, 0.3f); // the direction the light travels
const D3DCOLOR kFloorColor = D3DCOLOR_XRGB(96, 160, 96), kSquareColor = D3DCOLOR_XRGB(192, 64, 32);
const D3DCOLOR kClearColor = D3DCOLOR_XRGB(0, 0, 48), kShadowColor = D3DCOLOR_ARGB(0x7f, 0, 0, 0);

LPDIRECT3DVERTEXBUFFER9 g_pSceneVB = NULL;  // the floor and the square: 4 triangles
LPDIRECT3DVERTEXBUFFER9 g_pVolumeVB = NULL; // the volume's 4 sides: 8 triangles
LPDIRECT3DSURFACE9 g_pDepthStencil = NULL;

// The two triangles a, b, c and a, c, d.
void Quad(CUSTOMVERTEX* v, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, const D3DXVECTOR3& d,
          D3DCOLOR color)
{
    const D3DXVECTOR3 p[6] = {a, b, c, a, c, d};
    for (int i = 0; i < 6; ++i)
        v[i] = {p[i], color};
}

// Each side joins an edge of the square to the same edge moved along the light, wound clockwise
// seen from outside the volume so that culling tells its front from its back.
void BuildVolume(CUSTOMVERTEX* v)
{
    const FLOAT s = kSquareHalf, h = kSquareHeight;
    const D3DXVECTOR3 corners[4] = {{-s, h, -s}, {-s, h, s}, {s, h, s}, {s, h, -s}};
    const D3DXVECTOR3 centre(0.0f, h, 0.0f);
    D3DXVECTOR3 sweep;
    D3DXVec3Normalize(&sweep, &kLight);
    D3DXVec3Scale(&sweep, &sweep, 3.0f); // far enough to pass below the floor
    for (int e = 0; e < 4; ++e) {
        D3DXVECTOR3 a = corners[e], b = corners[(e + 1) % 4], a2, b2, ab, ab2, normal, outward, mid;
        D3DXVec3Add(&mid, &a, &b);
        D3DXVec3Subtract(&outward, D3DXVec3Scale(&mid, &mid, 0.5f), &centre);
        D3DXVec3Add(&b2, &b, &sweep);
        D3DXVec3Subtract(&ab, &b, &a);
        D3DXVec3Subtract(&ab2, &b2, &a);
        D3DXVec3Cross(&normal, &ab, &ab2);
        if (D3DXVec3Dot(&normal, &outward) < 0)
            std::swap(a, b);
        D3DXVec3Add(&a2, &a, &sweep);
        D3DXVec3Add(&b2, &b, &sweep);
        Quad(v + 6 * e, a, b, b2, a2, 0);
    }
}

HRESULT InitScene(LPDIRECT3DDEVICE9 pd3dDevice)
{
    HRESULT hr = pd3dDevice->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                       &g_pDepthStencil, NULL);
    if (SUCCEEDED(hr))
        hr = pd3dDevice->SetDepthStencilSurface(g_pDepthStencil);
    if (SUCCEEDED(hr))
        hr = pd3dDevice->CreateVertexBuffer(12 * sizeof(CUSTOMVERTEX), D3DUSAGE_WRITEONLY, D3DFVF_CUSTOMVERTEX,
                                            D3DPOOL_MANAGED, &g_pSceneVB, NULL);
    if (SUCCEEDED(hr))
        hr = pd3dDevice->CreateVertexBuffer(24 * sizeof(CUSTOMVERTEX), D3DUSAGE_WRITEONLY, D3DFVF_CUSTOMVERTEX,
                                            D3DPOOL_MANAGED, &g_pVolumeVB, NULL);
    CUSTOMVERTEX* v;
    if (SUCCEEDED(hr))
        hr = g_pSceneVB->Lock(0, 0, (void**)&v, 0);
    if (FAILED(hr))
        return hr;
    const FLOAT f = kFloorHalf, s = kSquareHalf, h = kSquareHeight;
    Quad(v, {-f, 0, -f}, {-f, 0, f}, {f, 0, f}, {f, 0, -f}, kFloorColor);
    Quad(v + 6, {-s, h, -s}, {-s, h, s}, {s, h, s}, {s, h, -s}, kSquareColor);
    g_pSceneVB->Unlock();
    if (FAILED(hr = g_pVolumeVB->Lock(0, 0, (void**)&v, 0)))
        return hr;
    BuildVolume(v);
    g_pVolumeVB->Unlock();

    D3DXMATRIXA16 matWorld, matView, matProj;
    D3DXMatrixIdentity(&matWorld);
    D3DXMatrixLookAtLH(&matView, &kEye, &kLookAt, &kUp);
    D3DXMatrixPerspectiveFovLH(&matProj, kFovY, FLOAT(kWidth) / kHeight, 1.0f, 50.0f);
    pd3dDevice->SetTransform(D3DTS_WORLD, &matWorld);
    pd3dDevice->SetTransform(D3DTS_VIEW, &matView);
    pd3dDevice->SetTransform(D3DTS_PROJECTION, &matProj);
    pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    return S_OK;
}

VOID RenderShadowVolume(LPDIRECT3DDEVICE9 pd3dDevice)
{
    pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    pd3dDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    pd3dDevice->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    pd3dDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    pd3dDevice->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    pd3dDevice->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    pd3dDevice->SetStreamSource(0, g_pVolumeVB, 0, sizeof(CUSTOMVERTEX));
    pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
    // Front faces (clockwise) first, then back faces, so the count never goes below zero.
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    pd3dDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    pd3dDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 8);
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    pd3dDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
    pd3dDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 8);
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pd3dDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

VOID DrawShadow(LPDIRECT3DDEVICE9 pd3dDevice)
{
    const SHADOWVERTEX quad[4] = {{0, 0, 0, 1, kShadowColor},
                                  {FLOAT(kWidth), 0, 0, 1, kShadowColor},
                                  {0, FLOAT(kHeight), 0, 1, kShadowColor},
                                  {FLOAT(kWidth), FLOAT(kHeight), 0, 1, kShadowColor}};
    pd3dDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Only where the count is at least 1.
    pd3dDevice->SetRenderState(D3DRS_STENCILREF, 1);
    pd3dDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    pd3dDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    pd3dDevice->SetFVF(D3DFVF_SHADOWVERTEX);
    pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SHADOWVERTEX));
    pd3dDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    pd3dDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

VOID Render(LPDIRECT3DDEVICE9 pd3dDevice)
{
    pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClearColor, 1.0f, 0);
    if (SUCCEEDED(pd3dDevice->BeginScene())) {
        pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        pd3dDevice->SetStreamSource(0, g_pSceneVB, 0, sizeof(CUSTOMVERTEX));
        pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        pd3dDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4);
        RenderShadowVolume(pd3dDevice);
        DrawShadow(pd3dDevice);
        pd3dDevice->EndScene();
    }
}

VOID Cleanup()
{
    if (g_pVolumeVB)
        g_pVolumeVB->Release();
    if (g_pSceneVB)
        g_pSceneVB->Release();
    if (g_pDepthStencil)
        g_pDepthStencil->Release();
    g_pVolumeVB = g_pSceneVB = NULL;
    g_pDepthStencil = NULL;
}

const samples::Program kShadow = {
    "Sample: Stencil shadow", kWidth, kHeight, D3DFMT_UNKNOWN, InitScene, Render, Cleanup};

// ---- The reference: a ray through each pixel ----

struct Vec {
    double x, y, z;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
};
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Normal(const Vec& v) { return v * (1 / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)); }
Vec FromD3dx(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }

enum Seen { Nothing, Square, Lit, Shadowed };

// What the ray through the screen point (sx, sy) meets first.
Seen Trace(double sx, double sy)
{
    // The eye's axes as the left-handed look-at defines them, and the projection's scales.
    const Vec eye = FromD3dx(kEye), z = Normal(FromD3dx(kLookAt) - eye), x = Normal(Cross(FromD3dx(kUp), z)),
              y = Cross(z, x);
    const double yScale = 1 / std::tan(kFovY / 2), xScale = yScale * kHeight / kWidth;
    const double nx = 2 * sx / kWidth - 1, ny = 1 - 2 * sy / kHeight;
    const Vec dir = x * (nx / xScale) + y * (ny / yScale) + z;
    const Vec onSquare = eye + dir * ((kSquareHeight - eye.y) / dir.y);
    if (std::fabs(onSquare.x) <= kSquareHalf && std::fabs(onSquare.z) <= kSquareHalf)
        return Square;
    const Vec onFloor = eye + dir * (-eye.y / dir.y);
    if (std::fabs(onFloor.x) > kFloorHalf || std::fabs(onFloor.z) > kFloorHalf)
        return Nothing;
    // Back towards the light up to the square's height.
    const Vec light = Normal(FromD3dx(kLight));
    const Vec towards = onFloor - light * (kSquareHeight / -light.y);
    return std::fabs(towards.x) <= kSquareHalf && std::fabs(towards.z) <= kSquareHalf ? Shadowed : Lit;
}

TEST(StencilShadowSample, TheSquaresShadowIsDarkenedWhereTheLightIsBlocked)
{
    const samples::RunResult run = samples::Run(kShadow, 2);
    ASSERT_TRUE(samples::RanCleanly(run, kShadow, 2));
    const samples::Frame& f = run.last;

    // The shadow quad blends black at alpha 127: what is behind keeps 128 / 255 of itself.
    const double keep = 1 - 127.0 / 255;
    int counts[4] = {};
    for (int py = 0; py < int(kHeight); ++py)
        for (int px = 0; px < int(kWidth); ++px) {
            // Pixel centres at integer coordinates; a pixel whose corners do not all see the same
            // thing lies on an edge and is not judged.
            const Seen seen = Trace(px, py);
            bool edge = false;
            for (double d : {-0.75, 0.75})
                for (double e : {-0.75, 0.75})
                    edge = edge || Trace(px + d, py + e) != seen;
            if (edge)
                continue;
            ++counts[seen];
            const uint32_t got = f.At(px, py);
            for (int c = 0; c < 24; c += 8) {
                const int floor = samples::Channel(kFloorColor, c);
                const double expected = seen == Nothing  ? samples::Channel(kClearColor, c)
                                        : seen == Square ? samples::Channel(kSquareColor, c)
                                        : seen == Lit    ? floor
                                                         : floor * keep;
                ASSERT_NEAR(samples::Channel(got, c), expected, seen == Shadowed ? 1.5 : 0.0)
                    << "channel " << c << " at " << px << ", " << py << " (seen " << seen << ")";
            }
        }
    // Set-up guards: the counts follow from the test's own constants alone (each case judged).
    EXPECT_GT(counts[Nothing], 1000);
    EXPECT_GT(counts[Square], 500);
    EXPECT_GT(counts[Lit], 5000);
    EXPECT_GT(counts[Shadowed], 500);
}

} // namespace
