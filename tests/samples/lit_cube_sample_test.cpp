// Sample: a cube lit by the fixed-function pipeline, with a material, one directional light and the
// ambient light, turned by a world matrix built in two steps (SetTransform, then MultiplyTransform)
// and seen through D3DXMatrixLookAtLH and D3DXMatrixPerspectiveLH. Each visible face is flat: at
// its projected centre the colour is ambient x material + diffuse x material x N.L.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sample_app.h"

namespace {

struct CUSTOMVERTEX {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZ | D3DFVF_NORMAL)

const FLOAT kYaw = 0.6f, kPitch = -0.5f; // the top and two sides face the eye
const D3DXVECTOR3 kEye(0.0f, 0.0f, -5.0f);
const D3DXVECTOR3 kLightDirection(0.5f, -1.0f, 1.0f);
const D3DCOLORVALUE kMaterial = {1.0f, 0.75f, 0.5f, 1.0f};
const DWORD kAmbient = 0x00303030;
const D3DCOLOR kClearColor = D3DCOLOR_XRGB(0, 0, 96);
// The view volume at the near plane: 4 : 3 like the window.
const FLOAT kNearWidth = 1.0f, kNearHeight = 0.75f, kNear = 1.0f, kFar = 100.0f;

// The outward normals of the six faces.
const D3DXVECTOR3 kFaceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;
LPDIRECT3DINDEXBUFFER9 g_pIB = NULL;

// Four vertices a face, each with the face's normal, wound clockwise seen from outside.
HRESULT InitGeometry(LPDIRECT3DDEVICE9 pd3dDevice)
{
    HRESULT hr = pd3dDevice->CreateVertexBuffer(24 * sizeof(CUSTOMVERTEX), D3DUSAGE_WRITEONLY, D3DFVF_CUSTOMVERTEX,
                                                D3DPOOL_MANAGED, &g_pVB, NULL);
    if (SUCCEEDED(hr))
        hr = pd3dDevice->CreateIndexBuffer(36 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                           &g_pIB, NULL);
    CUSTOMVERTEX* v;
    WORD* idx;
    if (SUCCEEDED(hr))
        hr = g_pVB->Lock(0, 0, (void**)&v, 0);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = g_pIB->Lock(0, 0, (void**)&idx, 0)))
        return hr;
    for (int f = 0; f < 6; ++f) {
        const D3DXVECTOR3& n = kFaceNormals[f];
        D3DXVECTOR3 a(n.y != 0 ? 1.0f : 0.0f, n.y != 0 ? 0.0f : 1.0f, 0.0f), b;
        D3DXVec3Cross(&b, &n, &a); // a x b = n: the quad below is clockwise seen from outside
        const D3DXVECTOR3 corners[4] = {n - b - a, n - b + a, n + b + a, n + b - a};
        for (int i = 0; i < 4; ++i)
            v[4 * f + i] = {corners[i], n};
        const WORD quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            idx[6 * f + i] = WORD(4 * f + quad[i]);
    }
    g_pIB->Unlock();
    g_pVB->Unlock();

    D3DMATERIAL9 mtrl;
    ZeroMemory(&mtrl, sizeof(mtrl));
    mtrl.Diffuse = mtrl.Ambient = kMaterial;
    pd3dDevice->SetMaterial(&mtrl);

    D3DLIGHT9 light;
    ZeroMemory(&light, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    D3DXVec3Normalize((D3DXVECTOR3*)&light.Direction, &kLightDirection);
    light.Range = 1000.0f;
    pd3dDevice->SetLight(0, &light);
    pd3dDevice->LightEnable(0, TRUE);
    pd3dDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    pd3dDevice->SetRenderState(D3DRS_AMBIENT, kAmbient);
    pd3dDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    return S_OK;
}

VOID SetupMatrices(LPDIRECT3DDEVICE9 pd3dDevice)
{
    // The pitch is the inner transformation: applied to the cube before the yaw.
    D3DXMATRIXA16 matWorld, matPitch;
    D3DXMatrixRotationY(&matWorld, kYaw);
    pd3dDevice->SetTransform(D3DTS_WORLD, &matWorld);
    D3DXMatrixRotationX(&matPitch, kPitch);
    pd3dDevice->MultiplyTransform(D3DTS_WORLD, &matPitch);

    D3DXVECTOR3 vLookatPt(0.0f, 0.0f, 0.0f), vUpVec(0.0f, 1.0f, 0.0f);
    D3DXMATRIXA16 matView, matProj;
    D3DXMatrixLookAtLH(&matView, &kEye, &vLookatPt, &vUpVec);
    pd3dDevice->SetTransform(D3DTS_VIEW, &matView);
    D3DXMatrixPerspectiveLH(&matProj, kNearWidth, kNearHeight, kNear, kFar);
    pd3dDevice->SetTransform(D3DTS_PROJECTION, &matProj);
}

VOID Render(LPDIRECT3DDEVICE9 pd3dDevice)
{
    pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
    if (SUCCEEDED(pd3dDevice->BeginScene())) {
        SetupMatrices(pd3dDevice);
        pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(CUSTOMVERTEX));
        pd3dDevice->SetIndices(g_pIB);
        pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        pd3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 24, 0, 12);
        pd3dDevice->EndScene();
    }
}

VOID Cleanup()
{
    if (g_pIB != NULL)
        g_pIB->Release();
    if (g_pVB != NULL)
        g_pVB->Release();
    g_pIB = NULL;
    g_pVB = NULL;
}

const samples::Program kLitCube = {"Sample: Lit cube", 256, 192, D3DFMT_D16, InitGeometry, Render, Cleanup};

// ---- The reference, from the documented matrices ----

struct Vec {
    double x, y, z;
};
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Row vectors: RotationX maps (x, y, z) to (x, y cos - z sin, y sin + z cos); RotationY maps it to
// (x cos + z sin, y, -x sin + z cos). The pitch applies first.
Vec ToWorld(const Vec& p)
{
    const double cp = std::cos(kPitch), sp = std::sin(kPitch), cy = std::cos(kYaw), sy = std::sin(kYaw);
    const Vec r{p.x, p.y * cp - p.z * sp, p.y * sp + p.z * cp};
    return {r.x * cy + r.z * sy, r.y, -r.x * sy + r.z * cy};
}

TEST(LitCubeSample, EachVisibleFaceHasItsDiffuseAndAmbientColour)
{
    const samples::RunResult run = samples::Run(kLitCube, 2);
    ASSERT_TRUE(samples::RanCleanly(run, kLitCube, 2));
    const samples::Frame& f = run.last;

    const double len = std::sqrt(Dot({kLightDirection.x, kLightDirection.y, kLightDirection.z},
                                     {kLightDirection.x, kLightDirection.y, kLightDirection.z}));
    const Vec toLight{-kLightDirection.x / len, -kLightDirection.y / len, -kLightDirection.z / len};
    const double material[3] = {kMaterial.b, kMaterial.g, kMaterial.r}; // blue, green, red
    const double ambient = (kAmbient & 0xFF) / 255.0;
    int visible = 0, darkFaces = 0;
    for (const D3DXVECTOR3& n : kFaceNormals) {
        const Vec normal = ToWorld({n.x, n.y, n.z}); // also the face's centre: the cube's half size is 1
        const Vec toEye{kEye.x - normal.x, kEye.y - normal.y, kEye.z - normal.z};
        if (Dot(normal, toEye) <= 0)
            continue;
        ++visible;
        // The view looks along +z from the eye; the projection's scales are 2 zn / w and 2 zn / h.
        const double zv = normal.z - kEye.z;
        const double nx = 2 * kNear / kNearWidth * normal.x / zv, ny = 2 * kNear / kNearHeight * normal.y / zv;
        const int px = int(std::lround((1 + nx) * f.width / 2)), py = int(std::lround((1 - ny) * f.height / 2));
        const double diffuse = std::max(0.0, Dot(normal, toLight));
        if (diffuse == 0)
            ++darkFaces;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                for (int c = 0; c < 3; ++c) {
                    const double expected = std::min(1.0, material[c] * (ambient + diffuse)) * 255;
                    // Vertex colours are computed in floating point and stored in 8 bits.
                    EXPECT_NEAR(samples::Channel(f.At(px + dx, py + dy), 8 * c), expected, 2.0)
                        << "face (" << n.x << ", " << n.y << ", " << n.z << ") channel " << c;
                }
    }
    // Set-up guards: these follow from the test's own constants alone (three faces seen, all lit).
    EXPECT_EQ(visible, 3);
    EXPECT_EQ(darkFaces, 0);
    // Beyond the cube's bounding sphere (radius sqrt 3 at distance 5) nothing is drawn.
    EXPECT_EQ(f.At(4, 4), kClearColor & 0xFFFFFFu);
    EXPECT_EQ(f.At(int(f.width) - 5, int(f.height) - 5), kClearColor & 0xFFFFFFu);
}

} // namespace
