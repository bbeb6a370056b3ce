// Sample: a vs_1_1 / ps_1_1 pair assembled with D3DXAssembleShader draws a textured, coloured quad
// through a vertex declaration. The vertex shader transforms by the world x view x projection matrix
// (right-handed: D3DXMatrixLookAtRH, D3DXMatrixPerspectiveFovRH), handed over transposed with
// D3DXMatrixMultiplyTranspose; the pixel shader multiplies the texel, the vertex colour and a
// constant. The texture is made by D3DXCreateTexture and filled through D3DXFillTexture.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cmath>

#include "sample_app.h"

namespace {

struct CUSTOMVERTEX {
    FLOAT x, y, z;
    D3DCOLOR color;
    FLOAT u, v;
};

const D3DVERTEXELEMENT9 g_Declaration[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                           {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                           {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                           D3DDECL_END()};

const char g_VertexShader[] = "vs_1_1\n"
                              "dcl_position v0\n"
                              "dcl_color v1\n"
                              "dcl_texcoord v2\n"
                              "m4x4 oPos, v0, c0    ; c0-c3: world x view x projection, transposed\n"
                              "mov oD0, v1\n"
                              "mov oT0, v2\n";

const char g_PixelShader[] = "ps_1_1\n"
                             "tex t0\n"
                             "mul r0, t0, v0\n"
                             "mul r0, r0, c0       ; c0: a tint\n";

// Red grows to the right and green upwards, so the colour is an affine function of the position
// on the quad (the corners agree: (-1,-1) + (1,1) = (1,-1) + (-1,1)).
const CUSTOMVERTEX g_Vertices[] = {
    {-1.0f, 1.0f, 0.0f, D3DCOLOR_XRGB(8, 248, 64), 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, D3DCOLOR_XRGB(248, 248, 64), 1.0f, 0.0f},
    {-1.0f, -1.0f, 0.0f, D3DCOLOR_XRGB(8, 8, 64), 0.0f, 1.0f},
    {1.0f, -1.0f, 0.0f, D3DCOLOR_XRGB(248, 8, 64), 1.0f, 1.0f},
};
const float g_Tint[4] = {1.0f, 0.75f, 0.5f, 1.0f};
const FLOAT kFovY = D3DX_PI / 3, kEyeZ = 3.0f;
const UINT kTextureSize = 4;
const D3DCOLOR kClearColor = D3DCOLOR_XRGB(32, 32, 32);

// Texel (i, j) of the 4 x 4 texture: red (i + 1) / 4, green (j + 1) / 4, full blue.
VOID WINAPI FillTexels(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2*, LPVOID)
{
    *pOut = D3DXVECTOR4(std::floor(pTexCoord->x * kTextureSize) / kTextureSize + 1.0f / kTextureSize,
                        std::floor(pTexCoord->y * kTextureSize) / kTextureSize + 1.0f / kTextureSize, 1.0f, 1.0f);
}

LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;
LPDIRECT3DVERTEXDECLARATION9 g_pDecl = NULL;
LPDIRECT3DVERTEXSHADER9 g_pVS = NULL;
LPDIRECT3DPIXELSHADER9 g_pPS = NULL;
LPDIRECT3DTEXTURE9 g_pTexture = NULL;

HRESULT Assemble(const char* source, LPD3DXBUFFER* code)
{
    LPD3DXBUFFER errors = NULL;
    const HRESULT hr = D3DXAssembleShader(source, UINT(strlen(source)), NULL, NULL, 0, code, &errors);
    if (errors) {
        OutputDebugStringA((const char*)errors->GetBufferPointer());
        errors->Release();
    }
    return hr;
}

HRESULT InitScene(LPDIRECT3DDEVICE9 pd3dDevice)
{
    LPD3DXBUFFER code = NULL;
    HRESULT hr = Assemble(g_VertexShader, &code);
    if (SUCCEEDED(hr))
        hr = pd3dDevice->CreateVertexShader((const DWORD*)code->GetBufferPointer(), &g_pVS);
    if (code)
        code->Release();
    code = NULL;
    if (SUCCEEDED(hr))
        hr = Assemble(g_PixelShader, &code);
    if (SUCCEEDED(hr))
        hr = pd3dDevice->CreatePixelShader((const DWORD*)code->GetBufferPointer(), &g_pPS);
    if (code)
        code->Release();
    if (SUCCEEDED(hr))
        hr = pd3dDevice->CreateVertexDeclaration(g_Declaration, &g_pDecl);
    if (SUCCEEDED(hr))
        hr = pd3dDevice->CreateVertexBuffer(sizeof(g_Vertices), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &g_pVB, NULL);
    VOID* p;
    if (SUCCEEDED(hr))
        hr = g_pVB->Lock(0, 0, &p, 0);
    if (FAILED(hr))
        return hr;
    memcpy(p, g_Vertices, sizeof(g_Vertices));
    g_pVB->Unlock();
    hr = D3DXCreateTexture(pd3dDevice, kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_pTexture);
    if (SUCCEEDED(hr))
        hr = D3DXFillTexture(g_pTexture, FillTexels, NULL);
    if (FAILED(hr))
        return hr;

    D3DXMATRIXA16 matView, matProj, matViewProj;
    const D3DXVECTOR3 vEye(0.0f, 0.0f, kEyeZ), vAt(0.0f, 0.0f, 0.0f), vUp(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtRH(&matView, &vEye, &vAt, &vUp);
    D3DXMatrixPerspectiveFovRH(&matProj, kFovY, 4.0f / 3.0f, 1.0f, 10.0f);
    D3DXMatrixMultiplyTranspose(&matViewProj, &matView, &matProj);
    pd3dDevice->SetVertexShaderConstantF(0, matViewProj, 4);
    pd3dDevice->SetPixelShaderConstantF(0, g_Tint, 1);
    pd3dDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    pd3dDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    return S_OK;
}

VOID Render(LPDIRECT3DDEVICE9 pd3dDevice)
{
    pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, kClearColor, 1.0f, 0);
    if (SUCCEEDED(pd3dDevice->BeginScene())) {
        pd3dDevice->SetVertexDeclaration(g_pDecl);
        pd3dDevice->SetVertexShader(g_pVS);
        pd3dDevice->SetPixelShader(g_pPS);
        pd3dDevice->SetTexture(0, g_pTexture);
        pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(CUSTOMVERTEX));
        pd3dDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        pd3dDevice->EndScene();
    }
}

template <class T>
void SafeRelease(T*& p)
{
    if (p)
        p->Release();
    p = NULL;
}

VOID Cleanup()
{
    SafeRelease(g_pTexture);
    SafeRelease(g_pVB);
    SafeRelease(g_pDecl);
    SafeRelease(g_pPS);
    SafeRelease(g_pVS);
}

const samples::Program kShader = {"Sample: Shaders", 256, 192, D3DFMT_UNKNOWN, InitScene, Render, Cleanup};

TEST(ShaderSample, PixelsAreTexelTimesColourTimesTint)
{
    const samples::RunResult run = samples::Run(kShader, 2);
    ASSERT_TRUE(samples::RanCleanly(run, kShader, 2));
    const samples::Frame& f = run.last;

    // The quad lies in the plane z = 0, kEyeZ in front of the eye and parallel to the screen, so a
    // pixel's point on it is an affine function of the pixel: the projection's x and y scales are
    // cot(fovy / 2) / aspect and cot(fovy / 2), divided by the distance.
    const double yScale = 1.0 / std::tan(kFovY / 2), xScale = yScale / (4.0 / 3.0);
    int inside = 0, outside = 0;
    for (int py = 0; py < int(f.height); ++py)
        for (int px = 0; px < int(f.width); ++px) {
            // Pixel centres at integer coordinates of the viewport.
            const double qx = (2.0 * px / f.width - 1) * kEyeZ / xScale,
                         qy = (1 - 2.0 * py / f.height) * kEyeZ / yScale;
            const double u = (qx + 1) / 2, v = (1 - qy) / 2;
            // A pixel whose centre is within one pixel of the quad's edge or of a texel boundary may
            // go either way.
            const double pixel = 2 * kEyeZ / xScale / f.width / 2; // one pixel in u (and about in v)
            const double tu = u * kTextureSize, tv = v * kTextureSize;
            const bool nearTexelEdge = std::fabs(tu - std::round(tu)) < kTextureSize * pixel * 1.5 ||
                                       std::fabs(tv - std::round(tv)) < kTextureSize * pixel * 1.5;
            if (u < -pixel * 1.5 || u > 1 + pixel * 1.5 || v < -pixel * 1.5 || v > 1 + pixel * 1.5) {
                ++outside;
                ASSERT_EQ(f.At(px, py), kClearColor & 0xFFFFFFu) << px << ", " << py;
                continue;
            }
            if (nearTexelEdge || u < 0 || u > 1 || v < 0 || v > 1)
                continue;
            ++inside;
            const double texel[3] = {1.0, (std::floor(tv) + 1) / kTextureSize, (std::floor(tu) + 1) / kTextureSize};
            const double color[3] = {64, 128 + 120 * qy, 128 + 120 * qx}; // blue, green, red
            const double tint[3] = {g_Tint[2], g_Tint[1], g_Tint[0]};
            for (int c = 0; c < 3; ++c)
                // The colour is interpolated and the products are rounded to 8 bits.
                ASSERT_NEAR(samples::Channel(f.At(px, py), 8 * c), texel[c] * color[c] * tint[c], 3.0)
                    << "channel " << c << " at " << px << ", " << py;
        }
    // Set-up guards: the counts follow from the test's own constants alone (enough pixels judged).
    EXPECT_GT(inside, 5000);
    EXPECT_GT(outside, 30000);
}

} // namespace
