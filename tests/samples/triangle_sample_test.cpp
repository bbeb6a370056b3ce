// Sample: one triangle of pre-transformed, coloured vertices drawn from a vertex buffer. Inside it
// every pixel is the barycentric blend of the three vertex colours at the pixel's centre; outside it
// the clear colour stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sample_app.h"

namespace {

struct CustomVertex {
    FLOAT x, y, z, rhw; // screen position
    DWORD color;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)

// Clockwise on the screen, so the default culling keeps it.
const CustomVertex g_Vertices[] = {
    {128.0f, 16.0f, 0.5f, 1.0f, 0xffff0000},
    {232.0f, 176.0f, 0.5f, 1.0f, 0xff00ff00},
    {24.0f, 176.0f, 0.5f, 1.0f, 0xff0000ff},
};
const D3DCOLOR kClearColor = D3DCOLOR_XRGB(0, 0, 64);

LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;

HRESULT InitVB(LPDIRECT3DDEVICE9 pd3dDevice)
{
    HRESULT hr =
        pd3dDevice->CreateVertexBuffer(sizeof(g_Vertices), 0, D3DFVF_CUSTOMVERTEX, D3DPOOL_DEFAULT, &g_pVB, NULL);
    if (FAILED(hr))
        return hr;
    VOID* pVertices;
    if (FAILED(hr = g_pVB->Lock(0, sizeof(g_Vertices), &pVertices, 0)))
        return hr;
    memcpy(pVertices, g_Vertices, sizeof(g_Vertices));
    return g_pVB->Unlock();
}

VOID Render(LPDIRECT3DDEVICE9 pd3dDevice)
{
    pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, kClearColor, 1.0f, 0);
    if (SUCCEEDED(pd3dDevice->BeginScene())) {
        pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(CustomVertex));
        pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        pd3dDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
        pd3dDevice->EndScene();
    }
}

VOID Cleanup()
{
    if (g_pVB != NULL)
        g_pVB->Release();
    g_pVB = NULL;
}

const samples::Program kTriangle = {"Sample: Triangle", 256, 192, D3DFMT_UNKNOWN, InitVB, Render, Cleanup};

// Signed distance in pixels of (x, y) from the edge a -> b, positive on the triangle's side.
double EdgeDistance(const CustomVertex& a, const CustomVertex& b, const CustomVertex& opposite, double x, double y)
{
    const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
    const double d = (ex * (y - a.y) - ey * (x - a.x)) / len;
    const double side = ex * (opposite.y - a.y) - ey * (opposite.x - a.x);
    return side > 0 ? d : -d;
}

TEST(TriangleSample, InteriorIsTheBarycentricBlendOfTheVertexColours)
{
    const samples::RunResult run = samples::Run(kTriangle, 2);
    ASSERT_TRUE(samples::RanCleanly(run, kTriangle, 2));
    const samples::Frame& f = run.last;

    const CustomVertex* v = g_Vertices;
    const double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    int inside = 0, outside = 0;
    for (int y = 0; y < int(f.height); ++y)
        for (int x = 0; x < int(f.width); ++x) {
            // Pixel centres sit at integer coordinates. Pixels within a pixel of an edge may go
            // either way and are not judged.
            const double d = std::min({EdgeDistance(v[0], v[1], v[2], x, y), EdgeDistance(v[1], v[2], v[0], x, y),
                                       EdgeDistance(v[2], v[0], v[1], x, y)});
            if (d < -1.0) {
                ++outside;
                ASSERT_EQ(f.At(x, y), kClearColor & 0xFFFFFFu) << "outside at " << x << ", " << y;
            } else if (d > 1.0) {
                ++inside;
                // Barycentric weights: each vertex's share is the area of the opposite sub-triangle.
                const double w1 = ((x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (y - v[0].y)) / area;
                const double w2 = ((v[1].x - v[0].x) * (y - v[0].y) - (x - v[0].x) * (v[1].y - v[0].y)) / area;
                const double w[3] = {1.0 - w1 - w2, w1, w2};
                for (int shift = 0; shift < 24; shift += 8) {
                    double expected = 0;
                    for (int i = 0; i < 3; ++i)
                        expected += w[i] * samples::Channel(v[i].color, shift);
                    // Colours are interpolated in floating point and stored in 8 bits.
                    ASSERT_NEAR(samples::Channel(f.At(x, y), shift), expected, 2.0)
                        << "channel " << shift << " at " << x << ", " << y;
                }
            }
        }
    // Set-up guards: the counts follow from the test's own constants alone (enough pixels judged):
    // half of 208 x 160 pixels, less the band along the edges.
    EXPECT_GT(inside, 15000);
    EXPECT_GT(outside, 30000);
}

} // namespace
