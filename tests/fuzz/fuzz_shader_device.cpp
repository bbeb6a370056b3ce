// Compiled-shader files as the reading form of the shader loaders hands them to the device: the
// whole file in a D3DX buffer, its start given to CreateVertexShader and CreatePixelShader (no
// length), and every accepted shader used for a small draw on a single-threaded device. The bytes
// after the end token, when there are any, become vertex data, constants and texture bindings.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <d3d9.h>
#include <d3dx9.h>

#include "testing/d3d9_testing.h"
#include "fuzz_check.h"

namespace {

constexpr UINT kSize = 8; // render target width and height

// Created once in LLVMFuzzerInitialize and shared by every input, so device state set for one
// input stays until a later one sets it again.
IDirect3DDevice9* g_device = nullptr;
IDirect3DVertexDeclaration9* g_decl = nullptr;
IDirect3DBaseTexture9* g_textures[4] = {}; // 2D A8R8G8B8, 2D V8U8, cube A8R8G8B8, 2D L8

// The vertex layout of the vertex-shader draw: every usage a shader of this model may declare.
struct ShaderVertex {
    // Each member is made of 4-byte parts without padding, which lets DrawWithVertexShader fill
    // the vertex as an array of 36 floats.
    float position[4];
    float normal[3];
    D3DCOLOR diffuse, specular;
    float tex[4][4];
    float tangent[3], binormal[3];
    float weight[4];
    float psize;
};
// The offsets are written by hand and must follow ShaderVertex: the tangent, for example, is at 16
// + 12 + 8 + 64 = 100. The size assertion below does not notice two members changing places.
const D3DVERTEXELEMENT9 kElements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                       {0, 16, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                                       {0, 28, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                       {0, 32, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1},
                                       {0, 36, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                       {0, 52, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
                                       {0, 68, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
                                       {0, 84, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
                                       {0, 100, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
                                       {0, 112, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
                                       {0, 124, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                       {0, 140, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_PSIZE, 0},
                                       D3DDECL_END()};
static_assert(sizeof(ShaderVertex) == 144, "vertex layout");

// The vertex of the pixel-shader draw: pre-transformed, two colours, eight 4D coordinate sets.
struct ScreenVertex {
    // The member order is the one a flexible vertex format prescribes, and kScreenFvf must
    // describe the same fields. Each coordinate set needs its TEXCOORDSIZE4 entry, because a set
    // has two floats by default.
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float tex[8][4];
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX8 | D3DFVF_TEXCOORDSIZE4(0) |
                             D3DFVF_TEXCOORDSIZE4(1) | D3DFVF_TEXCOORDSIZE4(2) | D3DFVF_TEXCOORDSIZE4(3) |
                             D3DFVF_TEXCOORDSIZE4(4) | D3DFVF_TEXCOORDSIZE4(5) | D3DFVF_TEXCOORDSIZE4(6) |
                             D3DFVF_TEXCOORDSIZE4(7);

// Writes a byte pattern that differs by level and by seed and wraps at 256: at level 0 with seed
// 0, x = 3 and y = 2 give 111 + 182 = 293, stored as 37. Rows are addressed by the pitch, which
// may be larger than the row's own bytes.
void FillLevels(IDirect3DTexture9* t, int seed)
{
    for (DWORD level = 0; level < t->GetLevelCount(); ++level) {
        D3DSURFACE_DESC d;
        D3DLOCKED_RECT r;
        FUZZ_CHECK(SUCCEEDED(t->GetLevelDesc(level, &d)) && SUCCEEDED(t->LockRect(level, &r, nullptr, 0)));
        const int bytes = d.Format == D3DFMT_A8R8G8B8 ? 4 : d.Format == D3DFMT_V8U8 ? 2 : 1;
        for (UINT y = 0; y < d.Height; ++y)
            for (UINT x = 0; x < d.Width * UINT(bytes); ++x)
                static_cast<uint8_t*>(r.pBits)[y * UINT(r.Pitch) + x] = uint8_t(37 * x + 91 * y + 13 * seed + level);
        t->UnlockRect(level);
    }
}

void MakeResources()
{
    IDirect3DTexture9* t = nullptr;
    // D3DFMT_UNKNOWN marks the slot that gets the cube texture. The order must stay that of
    // g_textures.
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_V8U8, D3DFMT_UNKNOWN, D3DFMT_L8};
    for (int i = 0; i < 4; ++i) {
        if (formats[i] == D3DFMT_UNKNOWN) {
            IDirect3DCubeTexture9* cube = nullptr;
            FUZZ_CHECK(
                SUCCEEDED(g_device->CreateCubeTexture(4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr)));
            for (int face = 0; face < 6; ++face) {
                D3DLOCKED_RECT r;
                FUZZ_CHECK(SUCCEEDED(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &r, nullptr, 0)));
                // A row of the 4 x 4 face is 16 bytes, four for each texel.
                for (UINT y = 0; y < 4; ++y)
                    for (UINT x = 0; x < 16; ++x)
                        static_cast<uint8_t*>(r.pBits)[y * UINT(r.Pitch) + x] = uint8_t(40 * face + 7 * x + 3 * y);
                cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
            }
            g_textures[i] = cube;
            continue;
        }
        FUZZ_CHECK(SUCCEEDED(g_device->CreateTexture(4, 4, 0, 0, formats[i], D3DPOOL_MANAGED, &t, nullptr)));
        FillLevels(t, i);
        g_textures[i] = t;
    }
    FUZZ_CHECK(SUCCEEDED(g_device->CreateVertexDeclaration(kElements, &g_decl)));
}

// Uses two bytes of the tail for a scaled value or five for a raw one, which is chosen when the
// first is below 16. With lo = -2 and hi = 2, a second byte of 51 gives -2 + 4 * 51 / 255 = -1.2.
// The fallback applies only if the tail is already empty on entry.
float Value(fuzz::Bytes& tail, float lo, float hi, float fallback)
{
    if (tail.Empty())
        return fallback;
    const uint8_t kind = tail.U8();
    return kind < 16 ? tail.RawFloat() : tail.Float(lo, hi);
}

// Stage bindings, sampler filters and bump-mapping states from the tail.
void BindTextures(fuzz::Bytes& tail)
{
    for (DWORD s = 0; s < 8; ++s) {
        // One byte decides the binding and the sampler states together. For example 0x5B (91)
        // binds texture 91 % 5 = 1, sets linear minification and magnification, mip filter 2
        // (linear) and address mode 1 + 1 = 2 (mirror). With no tail, stages 0 to 3 get the four
        // textures, stage 4 none, and 5 to 7 the first three again.
        const uint8_t pick = tail.Empty() ? uint8_t(s % 5) : tail.U8();
        g_device->SetTexture(s, pick % 5 == 4 ? nullptr : g_textures[pick % 5]);
        g_device->SetSamplerState(s, D3DSAMP_MINFILTER, (pick & 8) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        g_device->SetSamplerState(s, D3DSAMP_MAGFILTER, (pick & 16) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        g_device->SetSamplerState(s, D3DSAMP_MIPFILTER, (pick >> 5) % 3);
        g_device->SetSamplerState(s, D3DSAMP_ADDRESSU, 1 + (pick >> 6) % 3);
        float m[6];
        for (float& x : m)
            x = Value(tail, -2.0f, 2.0f, 0.5f);
        const D3DTEXTURESTAGESTATETYPE bump[6] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01,  D3DTSS_BUMPENVMAT10,
                                                  D3DTSS_BUMPENVMAT11, D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET};
        for (int k = 0; k < 6; ++k) {
            // These states carry a float in a DWORD, so the bits are copied; a numeric conversion
            // would change the value.
            DWORD bits;
            std::memcpy(&bits, &m[k], 4);
            g_device->SetTextureStageState(s, bump[k], bits);
        }
    }
}

void DrawWithVertexShader(IDirect3DVertexShader9* vs, fuzz::Bytes& tail)
{
    static float constants[96][4];
    // The fallback puts 1 where i % 4 == c, so every group of four registers is an identity
    // matrix, wherever a shader expects its transform.
    for (int i = 0; i < 96; ++i)
        for (int c = 0; c < 4; ++c)
            constants[i][c] = Value(tail, -2.0f, 2.0f, i % 4 == c ? 1.0f : 0.0f); // identity matrices
    FUZZ_CHECK(SUCCEEDED(g_device->SetVertexShaderConstantF(0, &constants[0][0], 96)));
    // Two triangles over the whole target (in clip space, through the identity matrices).
    static const float corners[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    ShaderVertex v[6];
    for (int i = 0; i < 6; ++i) {
        float* f = reinterpret_cast<float*>(&v[i]);
        for (size_t k = 0; k < sizeof(ShaderVertex) / 4; ++k)
            f[k] = Value(tail, -2.0f, 2.0f, 0.5f);
        // Tested after the fill, so a vertex that used up the last bytes also gets its corner.
        // Without tail bytes the draw therefore has a known shape, while longer inputs choose
        // their own positions.
        if (tail.Empty()) {
            v[i].position[0] = corners[i][0], v[i].position[1] = corners[i][1];
            v[i].position[2] = 0.5f, v[i].position[3] = 1.0f;
        }
        // Replaces whatever the float fill left in the colours. The XOR makes them differ by
        // vertex: 0xFF808080 for the first, 0xFF919191 for the second.
        v[i].diffuse = 0xFF808080u ^ uint32_t(i * 0x111111);
        v[i].specular = 0xFF204060u;
    }
    // Set for each draw, because SetFVF in DrawWithPixelShader replaces the current declaration.
    g_device->SetVertexDeclaration(g_decl);
    g_device->SetVertexShader(vs);
    g_device->SetPixelShader(nullptr);
    BindTextures(tail);
    g_device->BeginScene();
    g_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ShaderVertex));
    g_device->EndScene();
    // Unbound here so that the device no longer uses the shader when the caller releases it and
    // expects a count of 0.
    g_device->SetVertexShader(nullptr);
}

void DrawWithPixelShader(IDirect3DPixelShader9* ps, fuzz::Bytes& tail)
{
    float constants[8][4];
    for (auto& c : constants)
        for (float& x : c)
            x = Value(tail, -1.5f, 1.5f, 0.5f);
    FUZZ_CHECK(SUCCEEDED(g_device->SetPixelShaderConstantF(0, &constants[0][0], 8)));
    static const float corners[4][2] = {{0, 0}, {kSize, 0}, {0, kSize}, {kSize, kSize}};
    ScreenVertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift makes the
        // quad run from -0.5 to 7.5 and cover the 8 x 8 target exactly. The positions are already
        // in screen space and need no vertex shader.
        v[i].x = corners[i][0] - 0.5f, v[i].y = corners[i][1] - 0.5f, v[i].z = 0.5f, v[i].rhw = 1.0f;
        v[i].diffuse = 0xFF806040u + uint32_t(i * 0x10);
        v[i].specular = 0x80402010u;
        for (auto& set : v[i].tex)
            for (float& x : set)
                x = Value(tail, -3.0f, 3.0f, 0.25f * float(i + 1));
    }
    g_device->SetFVF(kScreenFvf);
    g_device->SetPixelShader(ps);
    BindTextures(tail);
    g_device->BeginScene();
    g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    g_device->EndScene();
    g_device->SetPixelShader(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Must come before Direct3DCreate9, so that the variable is in place for everything the
    // library does from its first call.
    setenv("PLATFORM_HEADLESS", "1", 1);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    FUZZ_CHECK(d3d);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = kSize;
    pp.BackBufferHeight = kSize;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    FUZZ_CHECK(
        SUCCEEDED(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device)));
    // Input-chosen positions and constants can turn a triangle either way round, so culling is
    // off. The depth test is off too: the clear for each input resets only the colour.
    g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    MakeResources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reading form: the file's length, one buffer, one read.
    ID3DXBuffer* buffer = nullptr;
    FUZZ_CHECK(SUCCEEDED(D3DXCreateBuffer(DWORD(size), &buffer)));
    if (size)
        std::memcpy(buffer->GetBufferPointer(), data, size);
    const DWORD* function = static_cast<const DWORD*>(buffer->GetBufferPointer());

    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    const HRESULT hv = g_device->CreateVertexShader(function, &vs);
    const HRESULT hp = g_device->CreatePixelShader(function, &ps);
    // The only failure code accepted is D3DERR_INVALIDCALL, and a refused shader must leave the
    // pointer null. The code below relies on that, as it tests the pointers and not the results.
    FUZZ_CHECK(SUCCEEDED(hv) ? vs != nullptr : hv == D3DERR_INVALIDCALL && vs == nullptr);
    FUZZ_CHECK(SUCCEEDED(hp) ? ps != nullptr : hp == D3DERR_INVALIDCALL && ps == nullptr);
    FUZZ_CHECK(!(vs && ps));

    // GetFunction with a null buffer only reports the size in bytes. If both creators refuse the
    // file, the length stays 0 and no draw takes place.
    UINT length = 0;
    if (vs)
        FUZZ_CHECK(SUCCEEDED(vs->GetFunction(nullptr, &length)));
    if (ps)
        FUZZ_CHECK(SUCCEEDED(ps->GetFunction(nullptr, &length)));
    // Must hold before the next line, where size - length would otherwise wrap round to a huge
    // tail.
    FUZZ_CHECK(length <= size);
    fuzz::Bytes tail(data + length, size - length);
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    if (vs)
        DrawWithVertexShader(vs, tail);
    if (ps)
        DrawWithPixelShader(ps, tail);
    std::vector<uint32_t> pixels;
    UINT w, h;
    // Runs for refused files too, in which case the target has only been cleared.
    FUZZ_CHECK(d3d9::testing::ReadRenderTarget(g_device, pixels, w, h) && w == kSize && h == kSize);

    // A count other than 0 means that something still holds the shader after its draw.
    if (vs)
        FUZZ_CHECK(vs->Release() == 0);
    if (ps)
        FUZZ_CHECK(ps->Release() == 0);
    buffer->Release();
    return 0;
}
