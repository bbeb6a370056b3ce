// Transformed geometry: clipping, the viewport, lighting, lines and points, indexed draws, shaders.
#include <cmath>
#include <cstring>
#include <string>

#include "device_fixture.h"

namespace {

// Draws small scenes through the Direct3D 9 device and checks the pixels read back against values
// worked out in the tests. The fixture adds a lit vertex format, matrix builders, a draw helper
// and a shader assembler to the device, target and pretransformed-vertex helpers inherited from
// DeviceTest. A test sets transforms and states, clears, draws between BeginScene and EndScene,
// and then reads pixels. State stays on the device from one draw to the next, so tests with
// several draws reset what the next one must not see, and bound objects are unbound around their
// release.
struct Transform : DeviceTest {
    // The field order has to follow kFvf: position, normal, diffuse colour. The 28 bytes have no
    // padding, and sizeof(Vertex) is the stride given to the draw.
    struct Vertex {
        float x, y, z;
        float nx, ny, nz;
        D3DCOLOR color;
    };
    // Has no RHW component, so these positions pass through the transforms or a vertex shader,
    // unlike the TLVertex ones.
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

    static D3DMATRIX Identity()
    {
        D3DMATRIX m{};
        m._11 = m._22 = m._33 = m._44 = 1;
        return m;
    }
    // Left-handed perspective with a square aspect.
    static D3DMATRIX Perspective(float fovY, float zn, float zf)
    {
        // The cotangent of half the angle: 1 for 90 degrees, which makes the visible region |x| <=
        // z and |y| <= z.
        float ys = 1.0f / std::tan(fovY / 2);
        D3DMATRIX m{};
        m._11 = ys;
        m._22 = ys;
        // Together with _43 this maps zn to depth 0 and zf to 1 after the divide by w. With 1 and
        // 100 both terms have magnitude 100/99, so z = 1 gives 0 and z = 100 gives 100 / 100.
        m._33 = zf / (zf - zn);
        // Copies view-space z into w for the perspective divide; points behind the eye therefore
        // get a negative w.
        m._34 = 1;
        m._43 = -zn * zf / (zf - zn);
        return m;
    }
    // The eye at the origin looking along +z through a 90 degree frustum (near 1, far 100), unlit,
    // nothing culled.
    void LookAlongZ()
    {
        D3DMATRIX proj = Perspective(3.14159265f / 2, 1.0f, 100.0f), id = Identity();
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        dev->SetTransform(D3DTS_VIEW, &id);
        dev->SetTransform(D3DTS_WORLD, &id);
        // With lighting off the vertex colour reaches the pixels directly, so the normals in the
        // vertices have no effect.
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    // The count is in primitives, not vertices. A failed ASSERT leaves this helper only; the
    // calling test carries on with its own checks.
    void Draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& v, UINT count)
    {
        ASSERT_EQ(dev->SetFVF(kFvf), S_OK);
        ASSERT_EQ(dev->BeginScene(), S_OK);
        EXPECT_EQ(dev->DrawPrimitiveUP(type, count, v.data(), sizeof(Vertex)), S_OK);
        ASSERT_EQ(dev->EndScene(), S_OK);
    }
    static std::vector<DWORD> Assemble(const char* src)
    {
        std::string errors;
        // The assembler's messages are kept so that a failed assembly reports why instead of just
        // an empty token list.
        std::vector<DWORD> tokens = scene::Scene::Assemble(src, &errors);
        EXPECT_FALSE(tokens.empty()) << errors;
        return tokens;
    }
};

// A floor plane y = -1 from z = -10 (behind the eye) to z = 10 seen through a 90 degree frustum
// with near plane 1: a pixel is drawn when its ray meets the floor between the near plane and z = 10.
TEST_F(Transform, TriangleCrossingTheNearPlaneIsClipped)
{
    width = height = 32;
    LookAlongZ();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    const D3DCOLOR c = 0xFFFFFFFF;
    // Two triangles make the floor. The first has two corners behind the eye and the second has
    // one, so near-plane clipping must produce both a triangle and a quadrilateral. The corners at
    // z = -10 have w = -10; dividing by that without clipping would throw them to the wrong side
    // of the picture.
    std::vector<Vertex> v{{-3, -1, -10, 0, 1, 0, c}, {3, -1, -10, 0, 1, 0, c}, {-3, -1, 10, 0, 1, 0, c},
                          {3, -1, -10, 0, 1, 0, c},  {3, -1, 10, 0, 1, 0, c},  {-3, -1, 10, 0, 1, 0, c}};
    Draw(D3DPT_TRIANGLELIST, v, 2);
    std::vector<uint32_t> px = Pixels();
    int checked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Pixel centre (x, y) in normalised device coordinates, then the ray's direction at z = 1.
            float nx = (float(x) - 16.0f) / 16.0f, ny = (16.0f - float(y)) / 16.0f;
            bool drawn = false, certain = true;
            if (ny < 0) {
                // Row 24 has ny = -0.5 and meets the floor at z = 2; at column 20, nx = 0.25 gives
                // xw = 0.5, inside the floor. Row 17 gives z = 16, past its far edge. Rows with ny
                // >= 0 look level or upwards and stay undrawn.
                float z = -1.0f / ny; // where the ray (nx z, ny z, z) meets y = -1
                float xw = nx * z;
                drawn = z >= 1.0f && z <= 10.0f && std::fabs(xw) <= 3.0f;
                // Pixels whose neighbours disagree lie on an edge: skip them.
                float zNext = -1.0f / (ny - 1.0f / 16), zPrev = ny + 1.0f / 16 < 0 ? -1.0f / (ny + 1.0f / 16) : 1e9f;
                // Compares the depth of this row with its neighbours to find rows at the ends of
                // the floor: row 18 has z = 8 while row 17 has 16, so row 18 is skipped. For the
                // sides, one pixel spans z / 16 in world units, and the band left out is 0.4 z
                // wide on either side of |x| = 3.
                if ((zNext < 1.0f) != (z < 1.0f) || (zPrev > 10.0f) != (z > 10.0f) ||
                    std::fabs(std::fabs(xw) - 3.0f) < 0.4f * z)
                    certain = false;
                if (z < 1.0f && zPrev >= 1.0f)
                    certain = false;
            }
            if (!certain)
                continue;
            ++checked;
            // The target was cleared to black and the floor is white, so a nonzero colour means
            // drawn; the mask leaves alpha out of the question.
            EXPECT_EQ((px[size_t(y) * 32 + x] & 0xFFFFFF) != 0, drawn) << x << "," << y;
        }
    // Of the 1024 pixels more than 700 must have been compared, so the skipping of edges cannot
    // quietly empty the test.
    EXPECT_GT(checked, 700);
}

// Flat shading keeps the first vertex's colour when clipping at the near plane replaces that vertex.
TEST_F(Transform, FlatShadingOfATriangleClippedAtItsFirstVertex)
{
    LookAlongZ();
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // A floor y = -1 whose first vertex lies behind the eye.
    std::vector<Vertex> v{
        {0, -1, -4, 0, 1, 0, 0xFFFF0000}, {-4, -1, 8, 0, 1, 0, 0xFF00FF00}, {4, -1, 8, 0, 1, 0, 0xFF0000FF}};
    Draw(D3DPT_TRIANGLELIST, v, 1);
    int drawn = 0, wrong = 0;
    for (uint32_t p : Pixels()) {
        if (p == 0xFF000000u)
            continue;
        ++drawn;
        wrong += Channel(p, 16) < 254 || Channel(p, 8) > 1 || Channel(p, 0) > 1; // red within 1
    }
    // An empty picture would also have no wrong pixels, so a minimum of drawn ones is required.
    EXPECT_GT(drawn, 50);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Transform, ViewportMapsClipSpaceWithPixelCentresAtIntegers)
{
    // With an identity projection, and view and world at their identity defaults, vertex positions
    // are already clip coordinates with w = 1.
    D3DMATRIX id = Identity();
    dev->SetTransform(D3DTS_PROJECTION, &id);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DVIEWPORT9 vp{8, 4, 16, 8, 0, 1};
    ASSERT_EQ(dev->SetViewport(&vp), S_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Starts at 30 and is 16 wide, so it would end at 46 on a target 32 wide. The pixel check
    // afterwards also shows that the refused call left the earlier viewport in force.
    D3DVIEWPORT9 bad{30, 0, 16, 8, 0, 1};
    EXPECT_EQ(dev->SetViewport(&bad), D3DERR_INVALIDCALL);
    // The whole clip square covers the viewport exactly and nothing outside it.
    const D3DCOLOR c = 0xFF00FF00;
    std::vector<Vertex> v{{-1, 1, 0.5f, 0, 0, -1, c}, {1, 1, 0.5f, 0, 0, -1, c},  {-1, -1, 0.5f, 0, 0, -1, c},
                          {1, 1, 0.5f, 0, 0, -1, c},  {1, -1, 0.5f, 0, 0, -1, c}, {-1, -1, 0.5f, 0, 0, -1, c}};
    Draw(D3DPT_TRIANGLELIST, v, 2);
    std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Clip x from -1 to 1 maps to 8..24 and y from 1 to -1 to 4..12. Pixels on the left
            // and top edges are filled and those on the right and bottom are not, so column 8 is
            // drawn and column 24 is not.
            bool in = x >= 8 && x < 24 && y >= 4 && y < 12;
            EXPECT_EQ(px[size_t(y) * 32 + x], in ? c : 0xFF000000u) << x << "," << y;
        }
}

// The lighting equation for a directional, a point and a spot light against a hand computation.
TEST_F(Transform, FixedFunctionLighting)
{
    D3DMATRIX id = Identity();
    dev->SetTransform(D3DTS_PROJECTION, &id);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    D3DMATERIAL9 mat{};
    mat.Diffuse = {0.8f, 0.6f, 0.4f, 1.0f};
    mat.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    mat.Emissive = {0.05f, 0.0f, 0.0f, 0.0f};
    dev->SetMaterial(&mat);
    dev->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(0, 0x20, 0x20, 0x20));
    // By default the diffuse material comes from the vertex colour, which is 0 in this quad;
    // without this state the diffuse term would vanish.
    dev->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    auto to8 = [](float f) { return int(std::lround(std::min(1.0f, std::max(0.0f, f)) * 255)); };
    // A small quad facing the viewer at z = 0.5 around (0, 0), normal towards -z.
    const float nz = -1;
    std::vector<Vertex> quad{{-0.2f, 0.2f, 0.5f, 0, 0, nz, 0},  {0.2f, 0.2f, 0.5f, 0, 0, nz, 0},
                             {-0.2f, -0.2f, 0.5f, 0, 0, nz, 0}, {0.2f, 0.2f, 0.5f, 0, 0, nz, 0},
                             {0.2f, -0.2f, 0.5f, 0, 0, nz, 0},  {-0.2f, -0.2f, 0.5f, 0, 0, nz, 0}};
    // One light setup with the share of the diffuse material that it should add. Ambient and
    // emissive light are the same for the whole table and are added in the loop.
    struct Case {
        const char* name;
        D3DLIGHT9 light;
        float factor; // attenuation x spot x N.L at the quad's centre
    };
    D3DLIGHT9 dir{};
    dir.Type = D3DLIGHT_DIRECTIONAL;
    dir.Diffuse = {1, 1, 1, 1};
    // A unit vector along the light's travel. Reversed, it is (0, 0.6, -0.8), whose dot product
    // with the normal (0, 0, -1) is 0.8.
    dir.Direction = {0, -0.6f, 0.8f}; // N.L = 0.8
    D3DLIGHT9 point{};
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = {1, 1, 1, 1};
    point.Position = {0, 0, -1.5f}; // 2 in front of the quad's centre
    point.Range = 10;
    point.Attenuation0 = 0.5f;
    point.Attenuation1 = 0.25f;
    point.Attenuation2 = 0.125f;
    // Both spots copy the point light and so share its position, range and attenuation; only the
    // cone settings below tell them apart.
    D3DLIGHT9 spotIn = point, spotOut = point;
    spotIn.Type = spotOut.Type = D3DLIGHT_SPOT;
    // Aimed at the quad's centre. The corners lie about 0.14 radians off the axis, within half of
    // Theta (0.25), so the cone does not dim them and the point light's factor applies unchanged.
    spotIn.Direction = {0, 0, 1};
    spotIn.Theta = 0.5f;
    spotIn.Phi = 1.0f;
    spotIn.Falloff = 1;
    spotOut.Direction = {0, 1, 0}; // pointing away from the quad
    spotOut.Theta = 0.5f;
    spotOut.Phi = 1.0f;
    spotOut.Falloff = 1;
    D3DLIGHT9 outOfRange = point;
    // Shorter than the distance of about 2.02 to the corners, so the light contributes nothing
    // whatever its attenuation.
    outOfRange.Range = 1.0f;
    // Lighting is per vertex; at every corner of the quad the light is 2.02 away.
    const float dist = std::sqrt(0.08f + 4.0f),
                pointFactor = (2.0f / dist) / (0.5f + 0.25f * dist + 0.125f * dist * dist);
    Case cases[] = {{"directional", dir, 0.8f},
                    {"point", point, pointFactor},
                    {"spot inside", spotIn, pointFactor},
                    {"spot outside", spotOut, 0.0f},
                    {"out of range", outOfRange, 0.0f}};
    for (const Case& c : cases) {
        // Light 0 is overwritten for each case, so the contributions of earlier cases do not add
        // up.
        dev->SetLight(0, &c.light);
        dev->LightEnable(0, TRUE);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        Draw(D3DPT_TRIANGLELIST, quad, 2);
        uint32_t got = Pixel(16, 16);
        const float amb = float(0x20) / 255;
        float expect[3];
        for (int ch = 0; ch < 3; ++ch) {
            float md = ch == 0 ? 0.8f : ch == 1 ? 0.6f : 0.4f;
            float me = ch == 0 ? 0.05f : 0.0f;
            // For the directional case red is 0.05 + 0.1255 + 0.8 x 0.8 = 0.8155, or 208 of 255.
            // With a factor of 0 the emissive and ambient terms remain: red 45, green and blue 32.
            expect[ch] = me + amb + md * c.factor;
        }
        SCOPED_TRACE(c.name);
        EXPECT_COLOR_NEAR(got, D3DCOLOR_ARGB(255, to8(expect[0]), to8(expect[1]), to8(expect[2])), 2);
    }
    // Lighting off: the vertex colour as it is.
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (Vertex& v : quad)
        v.color = 0xFF4080C0;
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    Draw(D3DPT_TRIANGLELIST, quad, 2);
    // Exact equality, since an unlit constant colour involves no lighting arithmetic that would
    // need a tolerance.
    EXPECT_EQ(Pixel(16, 16), 0xFF4080C0u);
}

// The specular term Ms Ls (N.H)^P of a directional light on a quad facing the camera, against the
// half vector computed here: with the viewer at infinity the vector towards it is (0, 0, -1) in view
// space; with a local viewer it is from the vertex to the eye. Power 0 gives the full term.
TEST_F(Transform, SpecularHighlights)
{
    D3DMATRIX id = Identity();
    dev->SetTransform(D3DTS_PROJECTION, &id);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    // The specular colour is added to the pixel only with this state on. Material and light are
    // zeroed below except for their specular parts, so the added term is all that shows.
    dev->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    dev->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    const float ms[3] = {1.0f, 0.5f, 0.25f};
    auto to8 = [](float f) { return int(std::lround(std::min(1.0f, std::max(0.0f, f)) * 255)); };
    auto normalize = [](float* v) {
        float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
    };
    // The quad's corners at z = 0.5, normal towards the camera; the centre pixel lies halfway along
    // the shared diagonal from (0.2, 0.2) to (-0.2, -0.2).
    std::vector<Vertex> quad{{-0.2f, 0.2f, 0.5f, 0, 0, -1, 0},  {0.2f, 0.2f, 0.5f, 0, 0, -1, 0},
                             {-0.2f, -0.2f, 0.5f, 0, 0, -1, 0}, {0.2f, 0.2f, 0.5f, 0, 0, -1, 0},
                             {0.2f, -0.2f, 0.5f, 0, 0, -1, 0},  {-0.2f, -0.2f, 0.5f, 0, 0, -1, 0}};
    // The light directions are unit length and face the quad, so N.L is positive throughout and
    // the specular term is not suppressed.
    struct Case {
        BOOL localViewer;
        float power;
        D3DVECTOR direction; // of the light's travel
    } cases[] = {
        {FALSE, 10, {0, 0, 1}},      {FALSE, 0, {0, -0.6f, 0.8f}}, {FALSE, 4, {0, -0.6f, 0.8f}},
        {TRUE, 0, {0, -0.6f, 0.8f}}, {TRUE, 4, {0, -0.6f, 0.8f}},  {TRUE, 30, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        D3DMATERIAL9 mat{};
        mat.Specular = {ms[0], ms[1], ms[2], 1};
        mat.Power = c.power;
        dev->SetMaterial(&mat);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Specular = {1, 1, 1, 1};
        light.Direction = c.direction;
        dev->SetLight(0, &light);
        dev->LightEnable(0, TRUE);
        dev->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        Draw(D3DPT_TRIANGLELIST, quad, 2);
        float term = 0;
        // Lighting is computed at the vertices, and the centre pixel lies midway between these
        // two, so the expected term is the mean of theirs. For the distant viewer both are equal;
        // for a local viewer the direction to the eye differs per corner.
        for (float corner : {0.2f, -0.2f}) {
            // The light's direction is the way it travels; the half vector needs the way back to
            // the light.
            float l[3] = {-c.direction.x, -c.direction.y, -c.direction.z};
            normalize(l);
            float v[3] = {0, 0, -1};
            if (c.localViewer) {
                // The eye is at the origin, so the vector from the vertex (corner, corner, 0.5) to
                // it is the negated position.
                v[0] = -corner, v[1] = -corner, v[2] = -0.5f;
                normalize(v);
            }
            float h[3] = {l[0] + v[0], l[1] + v[1], l[2] + v[2]};
            normalize(h);
            // For direction (0, -0.6, 0.8) with the distant viewer, the sum of the two vectors is
            // (0, 0.6, -1.8), so N.H = 0.9487 and its fourth power is 0.81. Power 0 gives 1 at
            // both corners, which leaves the material's specular colour itself.
            term += 0.5f * std::pow(-h[2], c.power); // N = (0, 0, -1)
        }
        SCOPED_TRACE(testing::Message() << "local viewer " << c.localViewer << " power " << c.power << " direction y "
                                        << c.direction.y);
        EXPECT_COLOR_NEAR(Pixel(16, 16), D3DCOLOR_ARGB(255, to8(ms[0] * term), to8(ms[1] * term), to8(ms[2] * term)),
                          2);
    }
}

TEST_F(Transform, LinesPointsAndFillModes)
{
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Pretransformed vertices carry target pixels directly, with 1 as the reciprocal of w, so no
    // transform can shift the line.
    std::vector<TLVertex> line{{2, 5, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {20, 5, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    DrawTL(D3DPT_LINELIST, line, 1);
    std::vector<uint32_t> px = Pixels();
    // Both end pixels are expected, 2 and 20: D3DRS_LASTPIXEL is on by default, so the line
    // includes its end.
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(px[size_t(5) * 32 + x] == 0xFFFFFFFFu, x >= 2 && x <= 20) << x;
    EXPECT_EQ(px[size_t(4) * 32 + 10], 0xFF000000u);

    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    std::vector<TLVertex> points{{3, 3, 0.5f, 1, 0xFFFF0000, 0, 0}, {10, 7, 0.5f, 1, 0xFF00FF00, 0, 0}};
    DrawTL(D3DPT_POINTLIST, points, 2);
    px = Pixels();
    int lit = 0;
    for (uint32_t p : px)
        lit += (p & 0xFFFFFF) != 0;
    // Counting over the whole target shows that each point covers one pixel and leaves its
    // neighbours dark.
    EXPECT_EQ(lit, 2);
    EXPECT_EQ(px[size_t(3) * 32 + 3], 0xFFFF0000u);
    EXPECT_EQ(px[size_t(7) * 32 + 10], 0xFF00FF00u);

    // Wireframe: the outline of a rectangle, not its inside.
    dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(4, 4, 20, 20, 0xFFFFFFFF), 2);
    EXPECT_EQ(Pixel(4, 10), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(10, 4), 0xFFFFFFFFu);
    // This pixel is inside the rectangle and on neither of its diagonals, so the edge shared by
    // the two triangles does not cross it, whichever way the rectangle is split.
    EXPECT_EQ(Pixel(8, 14), 0xFF000000u);
    dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(4, 4, 20, 20, 0xFFFFFFFF), 2);
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFFFu);
    // On the top edge between two corners: lit in wireframe, dark here because just the vertices
    // are drawn.
    EXPECT_EQ(Pixel(10, 4), 0xFF000000u);
}

TEST_F(Transform, IndexedDrawsWithBothIndexSizesAndBaseVertex)
{
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Two junk vertices first; the quad's four follow (base vertex 2).
    std::vector<TLVertex> v{{0, 0, 0, 1, 0, 0, 0},
                            {0, 0, 0, 1, 0, 0, 0},
                            {4, 4, 0.5f, 1, 0xFF00FFFF, 0, 0},
                            {12, 4, 0.5f, 1, 0xFF00FFFF, 0, 0},
                            {4, 12, 0.5f, 1, 0xFF00FFFF, 0, 0},
                            {12, 12, 0.5f, 1, 0xFF00FFFF, 0, 0}};
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(UINT(v.size() * sizeof(TLVertex)), 0, kTLFvf, D3DPOOL_MANAGED, &vb, nullptr),
              S_OK);
    void* p;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v.data(), v.size() * sizeof(TLVertex));
    vb->Unlock();
    for (D3DFORMAT f : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
        IDirect3DIndexBuffer9* ib = nullptr;
        // Relative to the base vertex: with base 2 the triangles use vertices 2, 3, 4 and 3, 5, 4.
        // If the base were ignored, the junk vertices at the origin would be drawn from instead.
        const uint32_t idx[6] = {0, 1, 2, 1, 3, 2};
        UINT size = f == D3DFMT_INDEX16 ? 2 : 4;
        ASSERT_EQ(dev->CreateIndexBuffer(6 * size, 0, f, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
        ib->Lock(0, 0, &p, 0);
        for (int i = 0; i < 6; ++i) {
            if (size == 2) {
                // The value is narrowed to 16 bits before copying, so the two bytes written do not
                // depend on how the 32-bit value lies in memory.
                uint16_t s = uint16_t(idx[i]);
                std::memcpy(static_cast<uint8_t*>(p) + 2 * i, &s, 2);
            } else {
                std::memcpy(static_cast<uint8_t*>(p) + 4 * i, &idx[i], 4);
            }
        }
        ib->Unlock();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        dev->SetFVF(kTLFvf);
        dev->SetStreamSource(0, vb, 0, sizeof(TLVertex));
        dev->SetIndices(ib);
        dev->BeginScene();
        // Base vertex 2, lowest index 0, 4 vertices in range, first index 0, 2 triangles.
        EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2), S_OK);
        // Two triangles starting at index 3 would need indices 3 to 8, but the buffer holds six.
        EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 3, 2), D3DERR_INVALIDCALL); // past the indices
        // Base 4 plus the largest index 3 is vertex 7, and the buffer ends at vertex 5.
        EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2),
                  D3DERR_INVALIDCALL); // past the vertices
        dev->EndScene();
        // Read after the refused draws as well, so the picture also shows that they left no pixels
        // behind.
        std::vector<uint32_t> px = Pixels();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(px[size_t(y) * 32 + x], (x >= 4 && x < 12 && y >= 4 && y < 12) ? 0xFF00FFFFu : 0xFF000000u)
                    << "format " << f << " " << x << "," << y;
        // Unbound before the release, so the device is not left with this buffer while the next
        // one is made.
        dev->SetIndices(nullptr);
        ib->Release();
    }
    // Indices far apart over a stream of stride 0 would need a huge vertex range: refused, not drawn.
    {
        const uint32_t far[3] = {0, 1, 0xFFFFFFF0u};
        IDirect3DIndexBuffer9* ib = nullptr;
        ASSERT_EQ(dev->CreateIndexBuffer(sizeof far, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
        ib->Lock(0, 0, &p, 0);
        std::memcpy(p, far, sizeof far);
        ib->Unlock();
        dev->SetFVF(kTLFvf);
        // With stride 0 each index addresses the first vertex, so a check on the vertex buffer's
        // size alone would let this draw through; the span of the indices has to be checked too.
        dev->SetStreamSource(0, vb, 0, 0);
        dev->SetIndices(ib);
        dev->BeginScene();
        EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
        dev->EndScene();
        dev->SetIndices(nullptr);
        ib->Release();
        D3DCAPS9 caps;
        dev->GetDeviceCaps(&caps);
        dev->BeginScene();
        // The stream still has stride 0, so the size of the vertex buffer does not rule this draw
        // out; the primitive count, one above the advertised limit, does.
        EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, caps.MaxPrimitiveCount + 1), D3DERR_INVALIDCALL);
        dev->EndScene();
    }
    // A strip and the user-pointer indexed draw give the same square.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // These indices point straight into v, since the user-pointer draw takes no base vertex. Two
    // strip triangles need four indices, and the lowest index 2 with a count of 4 leaves out the
    // junk vertices.
    const uint16_t strip[4] = {2, 3, 4, 5};
    dev->BeginScene();
    EXPECT_EQ(
        dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, 4, 2, strip, D3DFMT_INDEX16, v.data(), sizeof(TLVertex)),
        S_OK);
    dev->EndScene();
    EXPECT_EQ(Pixel(5, 5), 0xFF00FFFFu);
    EXPECT_EQ(Pixel(11, 11), 0xFF00FFFFu);
    EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
    dev->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

// A vertex shader transforms by a constant matrix and passes colour and coordinates; a pixel
// shader multiplies the texture by the colour.
TEST_F(Transform, VertexAndPixelShaders)
{
    std::vector<DWORD> vs = Assemble("vs_1_1\n dcl_position v0\n dcl_color v1\n dcl_texcoord v2\n"
                                     " m4x4 oPos, v0, c0\n mov oD0, v1\n mov oT0, v2\n");
    std::vector<DWORD> ps = Assemble("ps_1_1\n tex t0\n mul r0, t0, v0\n");
    IDirect3DVertexShader9* vsh = nullptr;
    IDirect3DPixelShader9* psh = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(vs.data(), &vsh), S_OK);
    ASSERT_EQ(dev->CreatePixelShader(ps.data(), &psh), S_OK);
    UINT size = 0;
    // With no buffer given, the call reports the size in bytes, hence the four bytes per token
    // below.
    vsh->GetFunction(nullptr, &size);
    EXPECT_EQ(size, vs.size() * 4);
    // The stream carries no length: a dcl cut off by the end token is refused without reading
    // past the end token.
    const DWORD truncated[] = {0xFFFE0101, 0x0000001F, 0x0000FFFF};
    IDirect3DVertexShader9* bad = nullptr;
    EXPECT_EQ(dev->CreateVertexShader(truncated, &bad), D3DERR_INVALIDCALL);

    // The offsets 0, 12 and 16 in the declaration below must match these fields; sizeof(V) is the
    // stride.
    struct V {
        float x, y, z;
        D3DCOLOR c;
        float u, v;
    };
    D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                D3DDECL_END()};
    IDirect3DVertexDeclaration9* d = nullptr;
    dev->CreateVertexDeclaration(decl, &d);
    // c0-c3: the transpose of a matrix that halves x and y.
    float m[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    dev->SetVertexShaderConstantF(0, m, 4);
    IDirect3DTexture9* t = Texture(2, 2, 1, {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}});
    dev->SetTexture(0, t);
    dev->SetVertexDeclaration(d);
    dev->SetVertexShader(vsh);
    dev->SetPixelShader(psh);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DCOLOR c = 0xFF808080;
    V v[6] = {{-1, 1, 0.5f, c, 0, 0}, {1, 1, 0.5f, c, 1, 0},  {-1, -1, 0.5f, c, 0, 1},
              {1, 1, 0.5f, c, 1, 0},  {1, -1, 0.5f, c, 1, 1}, {-1, -1, 0.5f, c, 0, 1}};
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->BeginScene();
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(V)), S_OK);
    dev->EndScene();
    // The quad covers the middle half of the target: pixels 8..23. Its four quarters show the texels
    // at half intensity.
    EXPECT_EQ(Pixel(7, 7), 0xFF000000u);
    // Pixel 10 is 2/16 across the quad and so falls in the first texel, and pixel 21 at 13/16
    // falls in the second. Multiplying by the vertex colour 0x80 turns a full channel into 0x80.
    EXPECT_COLOR_NEAR(Pixel(10, 10), 0xFF800000, 1);
    EXPECT_COLOR_NEAR(Pixel(21, 10), 0xFF008000, 1);
    EXPECT_COLOR_NEAR(Pixel(10, 21), 0xFF000080, 1);
    EXPECT_COLOR_NEAR(Pixel(21, 21), 0xFF808080, 1);
    EXPECT_EQ(Pixel(24, 24), 0xFF000000u);
    // Shaders, texture and declaration come off the device before the test gives up its references
    // to them.
    dev->SetVertexShader(nullptr);
    dev->SetPixelShader(nullptr);
    dev->SetTexture(0, nullptr);
    dev->SetVertexDeclaration(nullptr);
    d->Release();
    t->Release();
    vsh->Release();
    psh->Release();
}

// Transformed positions are not processed: a vertex shader left bound (one that would move every
// vertex off the target) does not apply to them.
TEST_F(Transform, PretransformedVerticesBypassTheVertexShader)
{
    // The shader writes the constant position (5, 5, 0, 1) for each vertex, which is outside the
    // clip volume.
    std::vector<DWORD> vs = Assemble("vs_1_1\n dcl_position v0\n def c0, 5, 5, 0, 1\n mov oPos, c0\n");
    IDirect3DVertexShader9* vsh = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(vs.data(), &vsh), S_OK);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->SetVertexShader(vsh);
    // The half-pixel corners keep the edges away from pixel centres: 7.5 to 23.5 covers pixels 8
    // to 23 with no tie to settle at an edge.
    DrawTL(D3DPT_TRIANGLELIST, Quad(7.5f, 7.5f, 23.5f, 23.5f, 0xFF30A050), 2);
    EXPECT_EQ(Pixel(8, 8), 0xFF30A050u);
    EXPECT_EQ(Pixel(23, 23), 0xFF30A050u);
    EXPECT_EQ(Pixel(24, 24), 0xFF000000u);
    EXPECT_EQ(Pixel(7, 7), 0xFF000000u);
    // Untransformed vertices still go through it: nothing is drawn.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Covers the lower left half of the target, including pixel (8, 20) tested below, so the pixel
    // would turn white if the shader were bypassed here too.
    const Vertex tri[3] = {
        {-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF}, {-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFF}, {1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF}};
    Draw(D3DPT_TRIANGLELIST, std::vector<Vertex>(tri, tri + 3), 1);
    EXPECT_EQ(Pixel(8, 20), 0xFF000000u);
    dev->SetVertexShader(nullptr);
    vsh->Release();
}

// A vertex shader feeding the texture stages: a stage reads the output set its coordinate index names.
TEST_F(Transform, VertexShaderOutputsFeedTheTextureStagesByIndex)
{
    // The texture coordinates come from constants, not from the vertex, so they are the same over
    // the whole triangle and the declaration needs a position only.
    std::vector<DWORD> vs = Assemble("vs_1_1\n dcl_position v0\n mov oPos, v0\n mov oT0, c0\n mov oT1, c1\n");
    IDirect3DVertexShader9* vsh = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(vs.data(), &vsh), S_OK);
    IDirect3DTexture9* t = Texture(2, 1, 1, {{0xFFFF0000, 0xFF00FF00}});
    D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* d = nullptr;
    dev->CreateVertexDeclaration(decl, &d);
    // In a texture two texels wide, 0.25 and 0.75 are the texel centres.
    const float c[8] = {0.25f, 0.5f, 0, 1, 0.75f, 0.5f, 0, 1}; // oT0 picks red, oT1 green
    dev->SetVertexShaderConstantF(0, c, 2);
    dev->SetVertexDeclaration(d);
    dev->SetVertexShader(vsh);
    dev->SetTexture(0, t);
    // Shows the texture argument alone, so the diffuse colour, which this shader does not write,
    // cannot affect the result.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    float v[9] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f};
    // Both draws hit the same pixel with depth testing off, so the second replaces the first
    // without a clear in between.
    for (DWORD index : {0u, 1u}) {
        dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, index);
        dev->BeginScene();
        dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 12);
        dev->EndScene();
        EXPECT_EQ(Pixel(2, 2), index == 0 ? 0xFFFF0000u : 0xFF00FF00u);
    }
    dev->SetVertexShader(nullptr);
    dev->SetVertexDeclaration(nullptr);
    dev->SetTexture(0, nullptr);
    d->Release();
    t->Release();
    vsh->Release();
}

// Every declaration type the layer fetches, read through a vertex shader into the colour.
TEST_F(Transform, DeclarationTypesFetch)
{
    std::vector<DWORD> vs = Assemble("vs_1_1\n dcl_position v0\n dcl_color v1\n mov oPos, v0\n mov oD0, v1\n");
    IDirect3DVertexShader9* vsh = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(vs.data(), &vsh), S_OK);
    // Encodes a positive value as a 16-bit float: 0.75 has m = 0.75 and e = 0, so exponent 14 and
    // mantissa 512 give 0x3A00. Zero is handled apart because frexp returns m = 0 and e = 0, which
    // the formula would encode as 0.5. The sign bit is not produced.
    auto half = [](float f) -> uint16_t { // exact for the values below
        if (f == 0.0f)
            return 0;
        int e;
        float m = std::frexp(f, &e); // f = m * 2^e, m in [0.5, 1)
        return uint16_t(((e + 14) << 10) | (uint16_t(std::lround((m * 2 - 1) * 1024)) & 1023));
    };
    // Raw bytes of one vertex attribute and the four components the shader should see. Components
    // that a type does not store read as 0, except the fourth, which reads as 1.
    struct Case {
        const char* name;
        BYTE type;
        std::vector<uint8_t> bytes;
        float expect[4];
    };
    // Splits words into bytes with the lowest first, the order in which the vertex data is laid
    // out in memory.
    auto pack = [](std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> b;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(w >> (8 * i)));
        return b;
    };
    // The masks reduce a value to its low 16 bits, so signed shorts, unsigned ones up to 65535 and
    // half floats can share this helper.
    auto shorts = [](std::initializer_list<int> v) {
        std::vector<uint8_t> b;
        for (int x : v) {
            b.push_back(uint8_t(x & 255));
            b.push_back(uint8_t((x >> 8) & 255));
        }
        return b;
    };
    // The components stay within 0..1 because the colour output is clamped to that range. D3DCOLOR
    // is stored blue first, so its third byte arrives as red, while UBYTE4N keeps byte order.
    // Integer types without normalisation, such as UBYTE4, SHORT2 and UDEC3, deliver 1 for a
    // stored 1, whereas DEC3N divides by 511.
    const Case cases[] = {
        {"FLOAT1", D3DDECLTYPE_FLOAT1, pack({0x3F000000}), {0.5f, 0, 0, 1}},
        {"FLOAT2", D3DDECLTYPE_FLOAT2, pack({0x3F000000, 0x3E800000}), {0.5f, 0.25f, 0, 1}},
        {"FLOAT3", D3DDECLTYPE_FLOAT3, pack({0x3F000000, 0x3E800000, 0x3F800000}), {0.5f, 0.25f, 1, 1}},
        {"FLOAT4", D3DDECLTYPE_FLOAT4, pack({0x3F000000, 0x3E800000, 0x3F800000, 0x3F000000}), {0.5f, 0.25f, 1, 0.5f}},
        {"D3DCOLOR", D3DDECLTYPE_D3DCOLOR, {0x40, 0x80, 0xC0, 0xFF}, {0xC0 / 255.f, 0x80 / 255.f, 0x40 / 255.f, 1}},
        {"UBYTE4", D3DDECLTYPE_UBYTE4, {1, 0, 1, 0}, {1, 0, 1, 0}},
        {"UBYTE4N", D3DDECLTYPE_UBYTE4N, {0x40, 0x80, 0xC0, 0xFF}, {0x40 / 255.f, 0x80 / 255.f, 0xC0 / 255.f, 1}},
        {"SHORT2", D3DDECLTYPE_SHORT2, shorts({1, 0}), {1, 0, 0, 1}},
        {"SHORT4", D3DDECLTYPE_SHORT4, shorts({0, 1, 1, 0}), {0, 1, 1, 0}},
        {"SHORT2N", D3DDECLTYPE_SHORT2N, shorts({16384, 32767}), {16384 / 32767.f, 1, 0, 1}},
        {"SHORT4N", D3DDECLTYPE_SHORT4N, shorts({32767, 0, 8192, 32767}), {1, 0, 8192 / 32767.f, 1}},
        {"USHORT2N", D3DDECLTYPE_USHORT2N, shorts({32768, 65535}), {32768 / 65535.f, 1, 0, 1}},
        {"USHORT4N", D3DDECLTYPE_USHORT4N, shorts({0, 65535, 16384, 65535}), {0, 1, 16384 / 65535.f, 1}},
        {"UDEC3", D3DDECLTYPE_UDEC3, pack({1u | (0u << 10) | (1u << 20)}), {1, 0, 1, 1}},
        {"DEC3N", D3DDECLTYPE_DEC3N, pack({511u | (256u << 10) | (0u << 20)}), {1, 256 / 511.f, 0, 1}},
        {"FLOAT16_2", D3DDECLTYPE_FLOAT16_2, shorts({half(0.5f), half(0.75f)}), {0.5f, 0.75f, 0, 1}},
        {"FLOAT16_4",
         D3DDECLTYPE_FLOAT16_4,
         shorts({half(0.25f), half(1.0f), half(0.5f), half(0.125f)}),
         {0.25f, 1, 0.5f, 0.125f}},
    };
    dev->SetVertexShader(vsh);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Passes the diffuse colour written by the shader straight to the target, without a texture.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 12 bytes of position and room for the largest attribute in the table, the 16 bytes of
        // FLOAT4. Smaller types leave the rest of the vertex zero.
        const WORD stride = 12 + 16;
        D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                    {0, 12, c.type, 0, D3DDECLUSAGE_COLOR, 0},
                                    D3DDECL_END()};
        IDirect3DVertexDeclaration9* d = nullptr;
        ASSERT_EQ(dev->CreateVertexDeclaration(decl, &d), S_OK);
        dev->SetVertexDeclaration(d);
        const float pos[3][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}};
        std::vector<uint8_t> data(3 * stride, 0);
        for (int v = 0; v < 3; ++v) {
            std::memcpy(&data[v * stride], pos[v], 12);
            // The three vertices get the same attribute, so interpolation leaves it constant and
            // one pixel inside the triangle is enough to read it.
            std::memcpy(&data[v * stride + 12], c.bytes.data(), c.bytes.size());
        }
        dev->BeginScene();
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, data.data(), stride), S_OK);
        dev->EndScene();
        uint32_t got = Pixel(2, 2);
        auto to8 = [](float f) { return int(std::lround(std::min(1.0f, std::max(0.0f, f)) * 255)); };
        // Compares the first three components as red, green and blue, with a tolerance of one step
        // for rounding.
        EXPECT_COLOR_NEAR(got, D3DCOLOR_ARGB(255, to8(c.expect[0]), to8(c.expect[1]), to8(c.expect[2])), 1);
        // Drops the test's own reference while the declaration is still set; the next case
        // replaces it on the device, and the reset after the loop removes the last one.
        d->Release();
    }
    dev->SetVertexShader(nullptr);
    dev->SetVertexDeclaration(nullptr);
    vsh->Release();
}

} // namespace
