// Shaders through the device: a full-viewport quad drawn with a vertex shader and a pixel shader,
// read back and compared with the same computation done here on the texels (point sampling).
#include <d3d9.h>

#include <cmath>
#include <functional>

#include "shader_util.h"
#include "sphere_scene.h"
#include "testing/d3d9_testing.h"
#include "testing/win32_testing.h"

namespace {

// Checks shader output against a second computation of the same arithmetic, pixel by pixel. A
// drawing test makes random images, binds them, assembles a pixel shader and passes four Affine
// sets to Draw, then hands the same sets to Compare together with a lambda that repeats the
// shader's steps. The sets are the common ground: the device interpolates them from the quad's
// corners, while Compare evaluates them directly at each pixel. The lambda may decline a pixel
// where rounding could select another texel, so these tests also demand a minimum number of
// compared pixels. The last two tests draw nothing and look only at shader creation.
constexpr UINT kSize = 32;

struct Vec {
    float v[4];
    float operator[](int i) const { return v[i]; }
};

// A texture-coordinate set as an affine function of the screen position.
struct Affine {
    // Component k is a[k] + bx[k] * x + by[k] * y. An affine function is reproduced by linear
    // interpolation from the corners, so both triangles of the quad agree with At everywhere,
    // along the shared diagonal too.
    float a[4], bx[4], by[4];
    Vec At(float x, float y) const
    {
        Vec r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = a[k] + bx[k] * x + by[k] * y;
        return r;
    }
};

// The layout must match the vertex declaration built in SetUp: pos at byte 0 and t[k] at byte 16 +
// 16 * k, 80 bytes in total, which Draw passes as the stride.
struct Vertex {
    float pos[4];
    float t[4][4];
};

// Texels are stored row by row, w to a row, with alpha in the top byte, then red, green and blue.
// At expects coordinates already reduced to the image.
struct Image {
    UINT w, h;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[size_t(y) * w + size_t(x)]; }
};

// The index follows shader component order, not bit order: for 0xFF804020, k = 0 gives 0x80 / 255,
// about 0.502, and k = 3 gives 1.
float Channel(uint32_t c, int k) // r, g, b, a
{
    static const int shifts[] = {16, 8, 0, 24};
    return float((c >> shifts[k]) & 255) / 255.0f;
}

// Point sampling with wrapped addressing; false when the coordinate is too near a texel edge for
// rounding differences to be ruled out.
bool PointSample(const Image& img, float u, float v, Vec& out)
{
    const double fx = double(u) * img.w, fy = double(v) * img.h;
    const double ex = fx - std::floor(fx), ey = fy - std::floor(fy);
    // ex and ey are positions within the texel, so the margin is a thousandth of a texel on each
    // side, whatever the image size.
    if (ex < 1e-3 || ex > 1 - 1e-3 || ey < 1e-3 || ey > 1 - 1e-3)
        return false;
    // The remainder of a negative number is negative or zero here, hence the second addition and
    // remainder: with w = 8, fx = -0.3 floors to -1, and (-1 + 8) % 8 selects texel 7.
    const int x = int(((long long)std::floor(fx) % img.w + img.w) % img.w);
    const int y = int(((long long)std::floor(fy) % img.h + img.h) % img.h);
    const uint32_t c = img.At(x, y);
    for (int k = 0; k < 4; ++k)
        out.v[k] = Channel(c, k);
    return true;
}

// The cube face of a direction and its coordinates, by the documented face orientation.
bool CubeSample(const Image faces[6], float x, float y, float z, Vec& out)
{
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    const float hi = std::max({ax, ay, az});
    const float mid = ax == hi ? std::max(ay, az) : ay == hi ? std::max(ax, az) : std::max(ax, ay);
    // When the two largest components nearly tie, rounding decides which face is chosen. The check
    // also keeps sc / hi and tc / hi within about 0.999, so the lookup below does not wrap round
    // to the far side of the face.
    if (hi - mid < 1e-3f * hi)
        return false; // too near an edge between two faces
    int face;
    float sc, tc;
    // The largest component picks the face and its sign picks the side, numbered +X, -X, +Y, -Y,
    // +Z, -Z as in D3DCUBEMAP_FACES. Direction (2, 1, 0.5) gives face 0 with sc = -0.5 and tc =
    // -1, hence u = 0.375 and v = 0.25.
    if (ax == hi) {
        face = x > 0 ? 0 : 1;
        sc = x > 0 ? -z : z;
        tc = -y;
    } else if (ay == hi) {
        face = y > 0 ? 2 : 3;
        sc = x;
        tc = y > 0 ? z : -z;
    } else {
        face = z > 0 ? 4 : 5;
        sc = z > 0 ? x : -x;
        tc = -y;
    }
    return PointSample(faces[face], (sc / hi + 1) * 0.5f, (tc / hi + 1) * 0.5f, out);
}

// The same seed gives the same image, so a failing pixel can be reproduced.
Image RandomImage(UINT w, UINT h, uint32_t seed)
{
    shadertest::Rng rng(seed);
    Image img{w, h, {}};
    for (UINT i = 0; i < w * h; ++i)
        img.argb.push_back(rng.Next());
    return img;
}

class ShaderRendering : public ::testing::Test {
protected:
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    IDirect3DVertexDeclaration9* decl = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    // One reference for each object a test creates, given back in TearDown. Anything pushed here
    // must not be released by the test as well.
    std::vector<IUnknown*> owned;

    void SetUp() override
    {
        d3d9::testing::ResetAll();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = scene::Params(kSize, kSize, nullptr, D3DFMT_UNKNOWN); // no depth buffer
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), S_OK);

        // Offsets and types mirror Vertex; a change to either has to be made in both.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
            {0, 48, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
            {0, 64, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
            D3DDECL_END()};
        ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), S_OK);
        // The vertex shader passes the position and the four sets through unchanged, so what
        // reaches the pixel shader is decided by Draw alone.
        const std::vector<uint32_t> code = shadertest::AssembleOrFail(
            "vs_1_1\ndcl_position v0\ndcl_texcoord0 v1\ndcl_texcoord1 v2\ndcl_texcoord2 v3\ndcl_texcoord3 v4\n"
            "mov oPos, v0\nmov oT0, v1\nmov oT1, v2\nmov oT2, v3\nmov oT3, v4\n");
        ASSERT_EQ(dev->CreateVertexShader(reinterpret_cast<const DWORD*>(code.data()), &vs), S_OK);
    }

    void TearDown() override
    {
        // Direct3D 9 objects keep a reference to their device, so they go first; otherwise the
        // count expected from the device's Release below could not be zero. The null checks matter
        // because TearDown also runs after a SetUp that stopped halfway.
        for (IUnknown* u : owned)
            u->Release();
        if (vs)
            vs->Release();
        if (decl)
            decl->Release();
        if (dev) {
            EXPECT_EQ(dev->Release(), 0u);
        }
        if (d3d)
            d3d->Release();
        d3d9::testing::ResetAll();
    }

    // Returns null after recording a failure if creation is refused. The pointer stays owned by
    // the fixture.
    IDirect3DPixelShader9* PixelShader(const char* source)
    {
        const std::vector<uint32_t> code = shadertest::AssembleOrFail(source, true);
        IDirect3DPixelShader9* ps = nullptr;
        EXPECT_EQ(dev->CreatePixelShader(reinterpret_cast<const DWORD*>(code.data()), &ps), S_OK) << source;
        if (ps)
            owned.push_back(ps);
        return ps;
    }

    void Fill(D3DLOCKED_RECT lr, const Image& img, D3DFORMAT format)
    {
        for (UINT y = 0; y < img.h; ++y) {
            // Rows are Pitch bytes apart, which may be more than the texels of a row need.
            uint8_t* row = static_cast<uint8_t*>(lr.pBits) + size_t(y) * size_t(lr.Pitch);
            for (UINT x = 0; x < img.w; ++x) {
                const uint32_t c = img.At(int(x), int(y));
                // For V8U8 the red byte becomes U and the green byte V, so 0x11223344 is stored as
                // 0x22, 0x33. Texbem's reference takes the same bytes from the image. Any other
                // format is written as four bytes per texel.
                if (format == D3DFMT_V8U8) {
                    row[2 * x] = uint8_t(c >> 16);    // U
                    row[2 * x + 1] = uint8_t(c >> 8); // V
                } else {
                    std::memcpy(row + 4 * x, &c, 4);
                }
            }
        }
    }

    // One mip level and no sampler state: the Direct3D 9 defaults, point filtering and wrapped
    // addressing, are what PointSample computes. A failed ASSERT leaves only this function, and
    // the test carries on.
    void Bind(DWORD stage, const Image& img, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(dev->CreateTexture(img.w, img.h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), S_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
        Fill(lr, img, format);
        t->UnlockRect(0);
        owned.push_back(t);
        EXPECT_EQ(dev->SetTexture(stage, t), S_OK);
    }

    // The faces must be square and of equal size, as the edge length is taken from faces[0]. Index
    // f is the face number that CubeSample returns.
    void BindCube(DWORD stage, const Image faces[6])
    {
        IDirect3DCubeTexture9* t = nullptr;
        ASSERT_EQ(dev->CreateCubeTexture(faces[0].w, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), S_OK);
        for (int f = 0; f < 6; ++f) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(t->LockRect(D3DCUBEMAP_FACES(f), 0, &lr, nullptr, 0), S_OK);
            Fill(lr, faces[f], D3DFMT_A8R8G8B8);
            t->UnlockRect(D3DCUBEMAP_FACES(f), 0);
        }
        owned.push_back(t);
        EXPECT_EQ(dev->SetTexture(stage, t), S_OK);
    }

    // Draws the quad over the whole target with the coordinate sets as affine functions of the
    // screen position (pixel centres at integer coordinates).
    void Draw(IDirect3DPixelShader9* ps, const Affine (&sets)[4])
    {
        Vertex v[4];
        // The right and bottom corners lie at 32, one past the last pixel, 31. Screen x = 0 maps
        // to -1 and x = 32 to +1; y is flipped because clip space points up.
        const float sx[4] = {0, float(kSize), 0, float(kSize)}, sy[4] = {0, 0, float(kSize), float(kSize)};
        for (int i = 0; i < 4; ++i) {
            v[i].pos[0] = sx[i] / float(kSize) * 2 - 1;
            v[i].pos[1] = 1 - sy[i] / float(kSize) * 2;
            v[i].pos[2] = 0.5f;
            // With w = 1 there is no perspective correction, so the sets vary linearly across the
            // screen as Compare assumes.
            v[i].pos[3] = 1;
            for (int s = 0; s < 4; ++s) {
                const Vec t = sets[s].At(sx[i], sy[i]);
                std::memcpy(v[i].t[s], t.v, sizeof t.v);
            }
        }
        EXPECT_EQ(dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
        EXPECT_EQ(dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), S_OK);
        EXPECT_EQ(dev->SetVertexDeclaration(decl), S_OK);
        EXPECT_EQ(dev->SetVertexShader(vs), S_OK);
        EXPECT_EQ(dev->SetPixelShader(ps), S_OK);
        // A pixel the quad misses keeps this green and fails the comparison wherever the reference
        // expects another colour.
        EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), S_OK);
        ASSERT_EQ(dev->BeginScene(), S_OK);
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), S_OK);
        EXPECT_EQ(dev->EndScene(), S_OK);
    }

    // Compares every pixel for which the reference gives a value; returns how many it compared.
    int Compare(const std::function<bool(const Vec t[4], Vec& out)>& reference, const Affine (&sets)[4])
    {
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(d3d9::testing::ReadRenderTarget(dev, px, w, h));
        EXPECT_EQ(w, kSize);
        int compared = 0;
        // The width test keeps a read-back of the wrong width from being indexed with kSize;
        // nothing is compared then and the returned count is 0.
        for (UINT y = 0; y < kSize && w == kSize; ++y)
            for (UINT x = 0; x < kSize; ++x) {
                Vec t[4];
                for (int s = 0; s < 4; ++s)
                    t[s] = sets[s].At(float(x), float(y));
                Vec want;
                if (!reference(t, want))
                    continue;
                ++compared;
                const uint32_t got = px[size_t(y) * kSize + x];
                for (int k = 0; k < 3; ++k) { // the target has no alpha
                    const float c = std::min(std::max(want.v[k], 0.0f), 1.0f);
                    // The texel-based references land on whole steps of 1/255, so this tolerance
                    // accepts a result one step off and rejects two.
                    EXPECT_NEAR(Channel(got, k) * 255.0f, c * 255.0f, 1.5f)
                        << "pixel " << x << "," << y << " channel " << k << std::hex << " got 0x" << got;
                }
            }
        return compared;
    }
};

// Texel centres of an 8 x 8 texture across the 32 x 32 target.
const Affine kTexelCentres = {{0.5f / 32, 0.5f / 32, 0, 1}, {1.0f / 32, 0, 0, 0}, {0, 1.0f / 32, 0, 0}};
const Affine kNone = {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};

// Repeats the _bx2 source modifier, which maps 0..1 to -1..1. The argument is a copy, so the
// caller's value is untouched.
Vec Bx2(Vec a)
{
    for (float& x : a.v)
        x = 2 * x - 1;
    return a;
}
float Dot3(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST_F(ShaderRendering, Tex)
{
    const Image base = RandomImage(8, 8, 1);
    Bind(0, base);
    const Affine sets[4] = {kTexelCentres, kNone, kNone, kNone};
    Draw(PixelShader("ps_1_1\ntex t0\nmov r0, t0\n"), sets);
    const int n = Compare([&](const Vec t[4], Vec& out) { return PointSample(base, t[0][0], t[0][1], out); }, sets);
    // Exact equality is possible because kTexelCentres keeps clear of texel edges; the dependent
    // reads below can only ask for a share.
    EXPECT_EQ(n, int(kSize * kSize));
}

TEST_F(ShaderRendering, Texm3x2tex)
{
    const Image normals = RandomImage(8, 8, 2), lookup = RandomImage(16, 16, 3);
    Bind(0, normals);
    Bind(2, lookup);
    const Affine sets[4] = {kTexelCentres,
                            {{0.3f, -0.2f, 0.5f, 0}, {0.02f, 0.01f, 0, 0}, {-0.01f, 0.015f, 0.01f, 0}},
                            {{-0.4f, 0.6f, 0.1f, 0}, {0.005f, -0.02f, 0.01f, 0}, {0.02f, 0, -0.01f, 0}},
                            kNone};
    Draw(PixelShader("ps_1_1\ntex t0\ntexm3x2pad t1, t0_bx2\ntexm3x2tex t2, t0_bx2\nmov r0, t2\n"), sets);
    const int n = Compare(
        [&](const Vec t[4], Vec& out) {
            Vec nrm;
            if (!PointSample(normals, t[0][0], t[0][1], nrm))
                return false;
            nrm = Bx2(nrm);
            // The two dot products are the u and v of the second lookup. They are often negative
            // or above 1, so this exercises wrapping too.
            return PointSample(lookup, Dot3(t[1], nrm), Dot3(t[2], nrm), out);
        },
        sets);
    EXPECT_GT(n, int(kSize * kSize * 9 / 10));
}

TEST_F(ShaderRendering, Texm3x3spec)
{
    // Each face of the cube map is 2 x 2 texels of its own colours, so the face and its orientation both show.
    Image faces[6];
    for (int f = 0; f < 6; ++f)
        faces[f] = RandomImage(2, 2, 10 + uint32_t(f));
    const Image normals = RandomImage(8, 8, 4);
    Bind(0, normals);
    BindCube(3, faces);
    const float eye[4] = {0.3f, -0.5f, 0.8f, 0};
    EXPECT_EQ(dev->SetPixelShaderConstantF(0, eye, 1), S_OK);
    const Affine sets[4] = {kTexelCentres,
                            {{1, 0.1f, 0, 0}, {0.01f, 0, 0, 0}, {0, 0.01f, 0, 0}},
                            {{0, 1, 0.2f, 0}, {0, 0.01f, 0.01f, 0}, {-0.01f, 0, 0, 0}},
                            {{0.1f, 0, 1, 0}, {-0.01f, 0, 0, 0}, {0, -0.01f, 0.01f, 0}}};
    Draw(PixelShader("ps_1_1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3spec t3, t0_bx2, c0\n"
                     "mov r0, t3\n"),
         sets);
    const Vec e{{eye[0], eye[1], eye[2], 0}};
    const int n = Compare(
        [&](const Vec t[4], Vec& out) {
            Vec nrm;
            if (!PointSample(normals, t[0][0], t[0][1], nrm))
                return false;
            nrm = Bx2(nrm);
            // Sets 1 to 3 are the rows of a matrix applied to the normal. They stay close to the
            // identity, with a slight drift over the screen.
            const Vec N{{Dot3(t[1], nrm), Dot3(t[2], nrm), Dot3(t[3], nrm), 0}};
            const float nn = Dot3(N, N), ne = Dot3(N, e);
            if (nn < 1e-4f)
                return false;
            // Reflects e about N, and dividing by nn makes normalising N unnecessary. N = (0, 0,
            // 2) gives ne = 1.6, nn = 4 and k = 0.8, so the direction is (-0.3, 0.5, 0.8). A tiny
            // nn would magnify rounding, hence the skip above.
            const float k = 2 * ne / nn;
            return CubeSample(faces, k * N[0] - e[0], k * N[1] - e[1], k * N[2] - e[2], out);
        },
        sets);
    EXPECT_GT(n, int(kSize * kSize * 8 / 10));
}

TEST_F(ShaderRendering, Texbem)
{
    const Image bump = RandomImage(8, 8, 5), env = RandomImage(16, 16, 6);
    Bind(0, bump, D3DFMT_V8U8);
    Bind(1, env);
    const float m[4] = {0.25f, 0.1f, -0.15f, 0.3f};
    const D3DTEXTURESTAGESTATETYPE states[4] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10,
                                                D3DTSS_BUMPENVMAT11};
    for (int k = 0; k < 4; ++k) {
        DWORD bits;
        // The matrix states take the bit pattern of a float in a DWORD; a numeric conversion would
        // turn 0.25 into 0.
        std::memcpy(&bits, &m[k], 4);
        EXPECT_EQ(dev->SetTextureStageState(1, states[k], bits), S_OK);
    }
    const Affine sets[4] = {
        kTexelCentres, {{0.1f, 0.2f, 0, 1}, {0.02f, 0.005f, 0, 0}, {0.004f, 0.02f, 0, 0}}, kNone, kNone};
    Draw(PixelShader("ps_1_1\ntex t0\ntexbem t1, t0\nmov r0, t1\n"), sets);
    const int n = Compare(
        [&](const Vec t[4], Vec& out) {
            const double fx = double(t[0][0]) * 8, fy = double(t[0][1]) * 8;
            const uint32_t texel = bump.At(int(fx) & 7, int(fy) & 7);
            // Signed bytes run from -128 to 127, and -128 / 127 would fall just below -1, so it is
            // clamped.
            const float du = std::max(-1.0f, float(int8_t(texel >> 16)) / 127.0f);
            const float dv = std::max(-1.0f, float(int8_t(texel >> 8)) / 127.0f);
            // The matrix is applied by columns: du = 1 and dv = -1 move u by 0.25 + 0.15 = 0.4 and
            // v by 0.1 - 0.3 = -0.2.
            return PointSample(env, t[1][0] + m[0] * du + m[2] * dv, t[1][1] + m[1] * du + m[3] * dv, out);
        },
        sets);
    EXPECT_GT(n, int(kSize * kSize * 9 / 10));
}

TEST_F(ShaderRendering, Ps14DependentRead)
{
    const Image offsets = RandomImage(8, 8, 7), target = RandomImage(16, 16, 8);
    // In ps_1_4 the destination register of texld names the stage, so r1 reads stage 1 and r3
    // reads stage 3.
    Bind(1, offsets);
    Bind(3, target);
    const Affine sets[4] = {
        kNone, kTexelCentres, {{0.05f, -0.1f, 0.3f, 0}, {0.01f, 0.002f, 0, 0}, {0.003f, 0.01f, 0, 0}}, kNone};
    Draw(PixelShader("ps_1_4\ntexld r1, t1\ntexcrd r2.rgb, t2\nadd r3.rgb, r1, r2\nphase\ntexld r3, r3\nmov r0, r3\n"),
         sets);
    const int n = Compare(
        [&](const Vec t[4], Vec& out) {
            Vec off;
            if (!PointSample(offsets, t[1][0], t[1][1], off))
                return false;
            return PointSample(target, off[0] + t[2][0], off[1] + t[2][1], out);
        },
        sets);
    EXPECT_GT(n, int(kSize * kSize * 9 / 10));
}

TEST_F(ShaderRendering, RefusedStreamsGiveInvalidCallAndAReason)
{
    win32::testing::ClearDebugOutput();
    // The device cannot know a stream's length: these streams show their fault before their end.
    const DWORD bad[] = {0xFFFF0104, 0x0000003F, 0x800F0000, 0x0000FFFF}; // unknown opcode
    // Starts as a non-null value so that the check below proves the failed call cleared it.
    IDirect3DPixelShader9* ps = reinterpret_cast<IDirect3DPixelShader9*>(1);
    EXPECT_EQ(dev->CreatePixelShader(bad, &ps), D3DERR_INVALIDCALL);
    EXPECT_EQ(ps, nullptr);
    const DWORD vs20[] = {0xFFFE0200, 0x0000FFFF};
    IDirect3DVertexShader9* v = nullptr;
    EXPECT_EQ(dev->CreateVertexShader(vs20, &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(v, nullptr);
    const std::string out = win32::testing::DebugOutput();
    // rfind with position 0 matches only at the very start, so the refusal must be the first
    // output since the clear above.
    EXPECT_EQ(out.rfind("Direct3D9: CreatePixelShader: the validator refused the shader:\n", 0), 0u) << out;
    EXPECT_NE(out.find("Direct3D9: CreateVertexShader: the validator refused the shader:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("unknown opcode 63"), std::string::npos) << out;
    EXPECT_NE(out.find("vertex shader version 2.0 is not supported"), std::string::npos) << out;
}

TEST_F(ShaderRendering, GetFunctionGivesTheStreamBack)
{
    const std::vector<uint32_t> code = shadertest::AssembleOrFail("ps_1_1\ntex t0\nmov r0, t0\n", true);
    std::vector<uint32_t> padded = code;
    padded.push_back(0xDEADBEEF); // past the end token: not part of the shader
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(dev->CreatePixelShader(reinterpret_cast<const DWORD*>(padded.data()), &ps), S_OK);
    owned.push_back(ps);
    UINT size = 0;
    // A null buffer asks only for the size, in bytes; the second call then copies the stream. The
    // extra token must count in neither.
    EXPECT_EQ(ps->GetFunction(nullptr, &size), S_OK);
    EXPECT_EQ(size, code.size() * 4);
    std::vector<uint32_t> back(code.size());
    EXPECT_EQ(ps->GetFunction(back.data(), &size), S_OK);
    EXPECT_EQ(back, code);
}

} // namespace
