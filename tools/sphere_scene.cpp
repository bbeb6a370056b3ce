/*
 * Builds a lit, textured sphere with Direct3D 9 and draws it turned a little further at each call.
 * Create has to succeed first: it fills the buffers from MakeSphere and the textures from
 * ColorTexel, and gets its shader tokens from the two source strings through Assemble. Draw then
 * has Constants load the registers the vertex shader reads, binds the created objects and advances
 * the shared angle. Release drops the objects, also after a Create that stopped halfway.
 */
#include "sphere_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <d3dx9.h>

namespace scene {

// Both coordinate sets carry the same values because ps_1_1 samples stage n with set n. Every
// component of c5 must be 0.5: the mad then maps -1 to 1 and 1 to 0, as a colour output cannot
// carry negative values.
const char* const kVertexShader = "vs_1_1\n"
                                  "dcl_position v0\n"
                                  "dcl_normal v1\n"
                                  "dcl_texcoord v2\n"
                                  "m4x4 oPos, v0, c0\n" // c0-c3: transposed world x view x projection
                                  "mov oT0, v2\n"
                                  "mov oT1, v2\n"
                                  "mad oD0, -v1, c5, c5\n"; // the normal, turned towards the viewer, packed into [0, 1]

// _bx2 expands [0, 1] back to [-1, 1], undoing the packing in the vertex shader, and _sat turns a
// negative dot product into black. r0 is the output colour.
const char* const kPixelShader = "ps_1_1\n"
                                 "tex t0\n"
                                 "tex t1\n"
                                 "dp3_sat r1, t1_bx2, v0_bx2\n"
                                 "mul r0, t0, r1\n";

void MakeSphere(std::vector<Vertex>& v, std::vector<uint16_t>& idx)
{
    v.clear();
    idx.clear();
    for (int r = 0; r <= kRings; ++r) {
        float phi = 3.14159265f * float(r) / kRings;
        // The last column repeats the positions of the first with u = 1 instead of 0; without it
        // the final cells would squeeze the whole texture backwards into one segment.
        for (int s = 0; s <= kSegments; ++s) {
            float theta = 6.2831853f * float(s) / kSegments;
            float x = std::sin(phi) * std::cos(theta), y = std::cos(phi), z = std::sin(phi) * std::sin(theta);
            v.push_back({x, y, z, x, y, z, float(s) / kSegments, float(r) / kRings});
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // a and b are neighbours on ring r, c and d lie below them on ring r + 1. With 100
            // segments a row has 101 vertices, so r = 1, s = 2 gives 103, 104, 204, 205. The
            // largest index is 10200, which fits 16 bits; a much finer mesh would not.
            uint16_t a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + 1), c = uint16_t(a + kSegments + 1),
                     d = uint16_t(c + 1);
            // Clockwise seen from outside (the default culling removes the far side).
            idx.insert(idx.end(), {a, b, c, b, d, c});
        }
}

std::vector<uint32_t> ColorTexel(int w, int h)
{
    std::vector<uint32_t> t(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // 16 x 8 checkerboard: at 512 x 256 each cell is 32 texels square, so texel (32, 0)
            // gives 1 + 0 and is odd.
            int check = ((x * 16 / w) + (y * 8 / h)) & 1;
            uint32_t r = uint32_t(40 + 180 * x / w), g = check ? 200u : 60u, b = uint32_t(40 + 180 * y / h);
            t[size_t(y) * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return t;
}

IDirect3DTexture9* Scene::FilledTexture(IDirect3DDevice9* dev, int w, int h, bool normalMap)
{
    IDirect3DTexture9* t = nullptr;
    if (FAILED(dev->CreateTexture(UINT(w), UINT(h), 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr)))
        return nullptr;
    std::vector<uint32_t> level = ColorTexel(w, h);
    // The mask keeps bit 4 of red and green, so each of them becomes 0x80 or 0x90 while blue stays
    // 0xFF. _bx2 reads that as a vector close to (0, 0, 1).
    if (normalMap)
        for (uint32_t& p : level)
            p = 0xFF8080FFu ^ (p & 0x00101000u); // nearly flat normals
    for (DWORD l = 0; l < t->GetLevelCount(); ++l) {
        D3DSURFACE_DESC d;
        t->GetLevelDesc(l, &d);
        if (l > 0) {
            std::vector<uint32_t> next(size_t(d.Width) * d.Height);
            int pw = int(d.Width) * 2 > w ? w : int(d.Width) * 2;
            for (UINT y = 0; y < d.Height; ++y)
                for (UINT x = 0; x < d.Width; ++x) {
                    uint32_t sum[4] = {0, 0, 0, 0};
                    for (int k = 0; k < 4; ++k) {
                        // The clamps matter once a side has shrunk to 1: going from 2 x 1 to 1 x
                        // 1, row 1 does not exist, so row 0 is counted twice and the division by 4
                        // still holds.
                        int sx = std::min(pw - 1, int(2 * x + (k & 1)));
                        int sy = std::min(int(level.size() / size_t(pw)) - 1, int(2 * y + (k >> 1)));
                        uint32_t p = level[size_t(sy) * pw + sx];
                        for (int c = 0; c < 4; ++c)
                            sum[c] += (p >> (8 * c)) & 255;
                    }
                    next[size_t(y) * d.Width + x] =
                        (sum[0] / 4) | (sum[1] / 4) << 8 | (sum[2] / 4) << 16 | (sum[3] / 4) << 24;
                }
            level.swap(next);
            // w follows the level just built, because the next pass derives its source row length
            // from it.
            w = int(d.Width);
        }
        D3DLOCKED_RECT lr;
        t->LockRect(l, &lr, nullptr, 0);
        // Copied row by row because Pitch, the distance between rows in bytes, may exceed Width *
        // 4.
        for (UINT y = 0; y < d.Height; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch, &level[size_t(y) * d.Width],
                        d.Width * 4);
        t->UnlockRect(l);
    }
    return t;
}

std::vector<DWORD> Scene::Assemble(const char* src, std::string* errors)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    // Messages are requested only when the caller passed errors, and *errors is written only on
    // failure, so it keeps its old content on success.
    const HRESULT hr =
        D3DXAssembleShader(src, UINT(std::strlen(src)), nullptr, nullptr, 0, &code, errors ? &messages : nullptr);
    if (messages) {
        if (FAILED(hr))
            *errors = static_cast<const char*>(messages->GetBufferPointer());
        messages->Release();
    }
    if (FAILED(hr))
        return {};
    const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    std::vector<DWORD> stream(tokens, tokens + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
    return stream;
}

// The device is stored without taking a reference, so it must outlive the scene's use of it. On
// false, the objects made so far stay in the members until Release. Call Release before creating
// again, since the pointers are overwritten.
bool Scene::Create(IDirect3DDevice9* device)
{
    dev = device;
    std::vector<Vertex> v;
    std::vector<uint16_t> idx;
    MakeSphere(v, idx);
    vertexCount = UINT(v.size());
    triangleCount = UINT(idx.size() / 3);
    if (FAILED(dev->CreateVertexBuffer(UINT(v.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb,
                                       nullptr)) ||
        FAILED(dev->CreateIndexBuffer(UINT(idx.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                      nullptr)))
        return false;
    void* p;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v.data(), v.size() * sizeof(Vertex));
    vb->Unlock();
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, idx.data(), idx.size() * 2);
    ib->Unlock();
    color = FilledTexture(dev, kTextureWidth, kTextureHeight, false);
    normal = FilledTexture(dev, kTextureWidth, kTextureHeight, true);
    D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                    D3DDECL_END()};
    dev->CreateVertexDeclaration(elements, &decl);
    std::vector<DWORD> vsTokens = Assemble(kVertexShader), psTokens = Assemble(kPixelShader);
    if (vsTokens.empty() || psTokens.empty() || FAILED(dev->CreateVertexShader(vsTokens.data(), &vs)) ||
        FAILED(dev->CreatePixelShader(psTokens.data(), &ps)))
        return false;
    return color && normal && decl;
}

void Scene::Release()
{
    // Null entries are skipped and released ones are nulled, so a partly created scene or a second
    // call is fine. dev and angle keep their values.
    for (IUnknown** u : {(IUnknown**)&vb, (IUnknown**)&ib, (IUnknown**)&color, (IUnknown**)&normal, (IUnknown**)&decl,
                         (IUnknown**)&vs, (IUnknown**)&ps})
        if (*u) {
            (*u)->Release();
            *u = nullptr;
        }
}

void Scene::Constants(UINT w, UINT h)
{
    float c = std::cos(angle), s = std::sin(angle);
    // Rotation about y, then the eye at z = -50 looking at the origin, field of view 0.05.
    float fov = 0.05f, zn = 1.0f, zf = 100.0f, aspect = float(w) / float(h);
    float ys = 1.0f / std::tan(fov / 2), xs = ys / aspect;
    // Laid out for row vectors, with w equal to the view depth. The origin gets w = 50; there half
    // the view height is 50 * tan(0.025), about 1.25, so the unit sphere fills roughly 80% of the
    // height.
    float m[4][4] = {{c * xs, 0, s * zf / (zf - zn), s},
                     {0, ys, 0, 0},
                     {-s * xs, 0, c * zf / (zf - zn), c},
                     {0, 0, 50 * zf / (zf - zn) - zn * zf / (zf - zn), 50}};
    float t[16];
    // m4x4 takes the dot product of the position with each register, so each register must hold a
    // column of m.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[i * 4 + j] = m[j][i];
    dev->SetVertexShaderConstantF(0, t, 4);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    dev->SetVertexShaderConstantF(5, half, 1);
}

// Needs a depth buffer on the device, as the clear includes it. w and h only set the aspect ratio,
// and presenting is left to the caller.
void Scene::Draw(UINT w, UINT h)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101010, 1.0f, 0);
    dev->BeginScene();
    Constants(w, h);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    dev->SetTexture(0, color);
    dev->SetTexture(1, normal);
    dev->SetVertexDeclaration(decl);
    dev->SetVertexShader(vs);
    dev->SetPixelShader(ps);
    dev->SetStreamSource(0, vb, 0, sizeof(Vertex));
    dev->SetIndices(ib);
    dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, triangleCount);
    dev->EndScene();
    // The step is per call, not per unit of time, so the nth frame always shows the same angle; a
    // full turn takes about 628 draws.
    angle += 0.01f;
}

D3DPRESENT_PARAMETERS Params(UINT w, UINT h, HWND window, D3DFORMAT depth)
{
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = w;
    p.BackBufferHeight = h;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    p.AutoDepthStencilFormat = depth;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

} // namespace scene
