// The program's image read back from the device and compared with a CPU evaluation written here:
// the same textures, the program's sampler states as its description gives them, the vertex
// values in tangent space interpolated at the pixel, and each pixel shader's lighting.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "app_fixture.h"
#include "reference.h"

namespace {

using demoref::Color;
using demoref::Dot;
using demoref::Sampler;
using demoref::Saturate;
using demoref::Varyings;

// Largest channel difference allowed between a read-back pixel and its evaluation, in 8-bit
// levels: the device and the evaluation round differently (interpolation, 8-bit output).
constexpr int kTolerance = 3;
// A pixel is compared only where the evaluation a third of a pixel away differs from the one at
// its centre by at most this much: elsewhere a texel, triangle or highlight edge passes nearby and
// the rounding of the two computations may put the pixel on either side.
constexpr int kStableSpread = 1;

struct Maps {
    demoref::Image color, normal, table;
};

[[maybe_unused]] Color Scale(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
[[maybe_unused]] Color Add(const Color& c, float k) { return {c.r + k, c.g + k, c.b + k, c.a + k}; }
[[maybe_unused]] Color Mad(const Color& c, float k, const Color& add)
{
    return {c.r * k + add.r, c.g * k + add.g, c.b * k + add.b, 0};
}
[[maybe_unused]] float Power16(float x)
{
    x *= x;
    x *= x;
    x *= x;
    return x * x;
}

// What the program's pixel stage makes of the interpolated values.
Color Shade(const Maps& m, const Varyings& in, bool perPixel, bool ps14)
{
#if defined(DEMO_TEST_DULMEX9)
    const Color colour = demoref::Sample({&m.color, demoref::Linear, demoref::Wrap}, in.u, in.v);
    if (!perPixel)
        return Scale(colour, in.diffuse);
    const Sampler normals{&m.normal, demoref::Point, demoref::Clamp};
    const D3DXVECTOR3 n = demoref::Unpack(demoref::Sample(normals, in.u, in.v));
    // Both terms fade out with the self-shadow factor; their sum is not saturated before.
    if (!ps14)
        return Scale(Add(Scale(colour, Saturate(Dot(n, in.light))), Power16(Saturate(Dot(n, in.half)))), in.shadow);
    // The power comes from the table in the normal map's alpha.
    const float d = Saturate(Dot(n, demoref::Renormalise(in.light)));
    const float s = Saturate(Dot(n, demoref::Renormalise(in.half)));
    return Scale(Add(Scale(colour, d), demoref::Sample(normals, s, s).a), in.shadow);
#elif defined(DEMO_TEST_DULMEX8)
    if (!perPixel)
        return Scale(demoref::Sample({&m.color, demoref::Point, demoref::Wrap}, in.u, in.v), in.diffuse);
    const D3DXVECTOR3 n = demoref::Unpack(demoref::Sample({&m.normal, demoref::Point, demoref::Wrap}, in.u, in.v));
    const D3DXVECTOR3 l = ps14 ? demoref::Renormalise(in.light) : in.light;
    const D3DXVECTOR3 h = ps14 ? demoref::Renormalise(in.half) : in.half;
    const Color table = demoref::Sample({&m.table, demoref::Point, demoref::Clamp}, Dot(n, l), Dot(n, h));
    const Color colour = demoref::Sample({&m.color, demoref::Point, demoref::Wrap}, in.u, in.v);
    return Scale(Mad(colour, table.a, table), in.shadow);
#elif defined(DEMO_TEST_DULMEX7)
    const Color colour = demoref::Sample({&m.color, demoref::Linear, demoref::Wrap}, in.u, in.v);
    if (!perPixel)
        return Scale(colour, in.diffuse);
    const D3DXVECTOR3 n = demoref::Unpack(demoref::Sample({&m.normal, demoref::Point, demoref::Wrap}, in.u, in.v));
    const D3DXVECTOR3 h = ps14 ? demoref::Renormalise(in.half) : in.half;
    // Only the bump-mapped highlight fades out with the self-shadow factor.
    return Add(Scale(colour, in.diffuse), Power16(Saturate(Dot(n, h))) * in.shadow);
#elif defined(DEMO_TEST_DULMEX61)
    (void)perPixel;
    (void)ps14;
    // The default texture stages: the colour map times the vertex colour, whatever stage 1 holds.
    return Scale(demoref::Sample({&m.color, demoref::Linear, demoref::Wrap}, in.u, in.v), in.diffuse);
#else // Dulmex62, Dulmex62s
    const Color colour = demoref::Sample({&m.color, demoref::Linear, demoref::Wrap}, in.u, in.v);
    if (!perPixel)
        return Scale(colour, in.diffuse);
    const D3DXVECTOR3 n = demoref::Unpack(demoref::Sample({&m.normal, demoref::Point, demoref::Wrap}, in.u, in.v));
    const D3DXVECTOR3 l = ps14 ? demoref::Renormalise(in.light) : in.light;
    return Scale(colour, Saturate(Dot(n, l)) * in.shadow);
#endif
}

float Luminance(uint32_t p) { return 0.3f * ((p >> 16) & 255) + 0.59f * ((p >> 8) & 255) + 0.11f * (p & 255); }

class RenderTest : public DemoTest {
protected:
    Maps maps;
    UINT width = 0, height = 0;

    void SetUp() override
    {
        DemoTest::SetUp();
        ASSERT_EQ(CreateApp(), S_OK);
        width = app->backBufferDesc.Width;
        height = app->backBufferDesc.Height;
        ASSERT_TRUE(demoref::ReadLevel0(app->pColorMap, maps.color));
        ASSERT_TRUE(demoref::ReadLevel0(app->pNormalMap, maps.normal));
#if DEMO_HAS_POWER_TABLE && defined(DEMO_TEST_DULMEX8)
        ASSERT_TRUE(demoref::ReadLevel0(app->pPowerTable, maps.table));
#endif
    }

    // One update and drawing with the given light (as the right drag leaves it) and toggles.
    std::vector<uint32_t> Render(const D3DXVECTOR3& light, bool perPixel, bool ps14)
    {
        app->vLightDir = D3DXVECTOR4(light.x, light.y, light.z, 0.0f);
        SetToggles(perPixel, ps14);
        Frame();
        return ReadBack();
    }

    demoref::Scene Scene(const D3DXVECTOR3& light)
    {
        demoref::Scene s;
        EXPECT_TRUE(demoref::ReadMesh(app->pMeshVB, app->pMeshIB, s.vertices, s.indices));
        s.world = app->trackball.GetRotationMatrix();
        D3DXVECTOR3 eye(0, 0, app->fEyeDistance), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&s.view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&s.projection, 0.05f, float(width) / float(height), 1.0f, 10000.0f);
        s.width = int(width);
        s.height = int(height);
        s.cullCounterClockwise = kExpect.cullMode == D3DCULL_CCW;
        D3DXVec3Normalize(&s.lightDir, &light);
        s.eye = eye;
        return s;
    }

    // The outward normal of the unit sphere where the ray through pixel (x, y) meets it, in world
    // space (the eye on the -z axis looking at the origin); false where the ray misses it.
    bool SurfaceNormal(float x, float y, D3DXVECTOR3& n) const
    {
        const float t = std::tan(0.025f);
        const D3DXVECTOR3 eye(0, 0, app->fEyeDistance);
        const D3DXVECTOR3 d((2.0f * x / float(width) - 1.0f) * t * float(width) / float(height),
                            (1.0f - 2.0f * y / float(height)) * t, 1.0f);
        // |eye + s d| = 1, the nearer root.
        const float a = Dot(d, d), b = 2.0f * Dot(eye, d), c = Dot(eye, eye) - 1.0f;
        const float disc = b * b - 4.0f * a * c;
        if (disc < 0)
            return false;
        n = eye + d * ((-b - std::sqrt(disc)) / (2.0f * a));
        return true;
    }

    // The sphere's radius on the screen, from the projection of a unit radius at the eye distance.
    float SphereRadius() const { return float(height) * 0.5f / (std::tan(0.025f) * -app->fEyeDistance); }

    // Compares the image with the evaluation at a grid of pixels over the sphere, skipping the
    // pixels that are not stable (kStableSpread); returns the number of pixels compared.
    int Compare(const std::vector<uint32_t>& image, const demoref::Scene& scene, bool perPixel, bool ps14)
    {
        const demoref::Evaluator eval(scene);
        const float cx = width * 0.5f, cy = height * 0.5f, r = SphereRadius() * 0.92f;
        int compared = 0, failed = 0;
        for (float y = cy - r; y <= cy + r; y += 17.0f)
            for (float x = cx - r; x <= cx + r; x += 17.0f) {
                const int px = int(x), py = int(y);
                if ((px - cx) * (px - cx) + (py - cy) * (py - cy) > r * r || (py < 110 && px < 380))
                    continue;
                Varyings v;
                if (!eval.At(float(px), float(py), v))
                    continue;
                const uint32_t expected = demoref::ToPixel(Shade(maps, v, perPixel, ps14));
                bool stable = true;
                for (const float d : {-0.33f, 0.33f})
                    for (int axis = 0; axis < 2 && stable; ++axis) {
                        Varyings w;
                        if (!eval.At(px + (axis == 0 ? d : 0.0f), py + (axis == 1 ? d : 0.0f), w) ||
                            demoref::ChannelDistance(demoref::ToPixel(Shade(maps, w, perPixel, ps14)), expected) >
                                kStableSpread)
                            stable = false;
                    }
                if (!stable)
                    continue;
                ++compared;
                const uint32_t got = image[size_t(py) * width + px] & 0xFFFFFF;
                if (demoref::ChannelDistance(got, expected) > kTolerance && ++failed <= 10)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << "): read back 0x" << std::hex << got
                                  << ", evaluated 0x" << expected << std::dec << " (u " << v.u << ", v " << v.v << ")";
            }
        EXPECT_EQ(failed, 0);
        return compared;
    }

    struct Path {
        bool perPixel, ps14;
        const char* name;
    };
    std::vector<Path> Paths() const
    {
#if DEMO_HAS_PIXEL_SHADERS
        return {{false, false, "plain"}, {true, false, "pixel shader 1.1"}, { true, true, "pixel shader 1.4" }};
#else
        return {{false, false, "B off"}, { true, false, "B on" }};
#endif
    }
};

// Pixels that differ by more than the tolerance.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += demoref::ChannelDistance(a[i] & 0xFFFFFF, b[i] & 0xFFFFFF) > kTolerance;
    return n;
}

TEST_F(RenderTest, LightAlongTheViewAxisAgreesWithTheEvaluation)
{
    const D3DXVECTOR3 light(0, 0, 1);
    for (const Path& p : Paths()) {
        SCOPED_TRACE(p.name);
        const std::vector<uint32_t> image = Render(light, p.perPixel, p.ps14);
        EXPECT_GE(Compare(image, Scene(light), p.perPixel, p.ps14), 200);
    }
}

// A light from the upper left in front: the sign of each tangent-space axis shows.
TEST_F(RenderTest, LightFromTheSideAgreesWithTheEvaluation)
{
    const D3DXVECTOR3 light(0.7f, -0.5f, 0.6f);
    for (const Path& p : Paths()) {
        SCOPED_TRACE(p.name);
        const std::vector<uint32_t> image = Render(light, p.perPixel, p.ps14);
        EXPECT_GE(Compare(image, Scene(light), p.perPixel, p.ps14), 200);
    }
}

// The trackball's rotation and a nearer eye reach the shaders through c0-c3, c8-c11 and c24.
TEST_F(RenderTest, TurnedSphereAndNearerEyeAgreeWithTheEvaluation)
{
    const float angle = 0.9f, s = std::sin(angle / 2);
    D3DXVECTOR3 axis(0.3f, 1.0f, 0.2f);
    D3DXVec3Normalize(&axis, &axis);
    const float q[4] = {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
    std::memcpy(app->trackball.quatCurrent, q, sizeof(q));
    app->fEyeDistance = -44.0f;
    const D3DXVECTOR3 light(-0.4f, 0.3f, 1.0f);
    for (const Path& p : Paths()) {
        SCOPED_TRACE(p.name);
        const std::vector<uint32_t> image = Render(light, p.perPixel, p.ps14);
        EXPECT_GE(Compare(image, Scene(light), p.perPixel, p.ps14), 200);
    }
}

// On a uniform grey planet without relief, every path lights the centre and leaves the rim dark.
using FlatRenderTest = DemoTest;

TEST_F(FlatRenderTest, CentreIsLitAndRimIsDark)
{
    ASSERT_TRUE(demotest::WriteUniformBmp("media/earth.bmp", 64, 32, 0xC0C0C0));
    ASSERT_TRUE(demotest::WriteUniformBmp("media/earthbump.bmp", 64, 32, 0x808080));
    ASSERT_EQ(CreateApp(), S_OK);
    const UINT width = app->backBufferDesc.Width, height = app->backBufferDesc.Height;
    const float cx = width * 0.5f, cy = height * 0.5f;
    const float r = float(height) * 0.5f / (std::tan(0.025f) * 50.0f);
    const std::vector<std::pair<bool, bool>> paths = {{false, false}, {true, false}, {true, true}};
    for (const auto& [perPixel, ps14] : paths) {
        SCOPED_TRACE(perPixel ? (ps14 ? "1.4" : "1.1") : "plain");
        SetToggles(perPixel, ps14);
        Frame();
        const std::vector<uint32_t> image = ReadBack();
        float centre = 0, rim = 0;
        int nc = 0, nr = 0;
        for (int k = 0; k < 64; ++k) {
            const float a = 2.0f * float(M_PI) * k / 64;
            for (const float f : {0.0f, 0.1f, 0.2f}) {
                centre += Luminance(image[size_t(cy + f * r * std::sin(a)) * width + size_t(cx + f * r * std::cos(a))]);
                ++nc;
            }
            rim +=
                Luminance(image[size_t(cy + 0.985f * r * std::sin(a)) * width + size_t(cx + 0.985f * r * std::cos(a))]);
            ++nr;
        }
        centre /= nc;
        rim /= nr;
        EXPECT_GT(centre, 180.0f) << "0xC0 grey, fully lit";
        EXPECT_LT(rim, 60.0f);
        EXPECT_GT(rim, 5.0f) << "the rim is still the sphere";
    }
}

// With the light from the side, as a right drag to the window's left or right edge leaves it, the
// hemisphere turned away from the light stays dark: a bumped normal that faces the light lights
// nothing where the surface itself faces away. The lit side keeps its relief: many of its pixels
// differ from the same lighting with a flat normal map. And with the light behind the eye no pixel
// in the middle of the disc is much darker than with the flat map, as it would be where a cliff at
// a coast tilts the normals far away from the light (a dark outline).
TEST_F(RenderTest, SideLightLeavesTheFarSideDarkAndTheLitSideInRelief)
{
    // Largest channel of a pixel more than 11 degrees beyond the terminator (cos 101 = -0.2).
    constexpr int kDarkSide = 2;
    // Share of the lit pixels (N.L above 0.5) more than 12 levels away from the flat map's lighting.
    constexpr float kRelief = 0.02f;
    // Lowest luminance, against the flat map's, within 25 degrees of the light behind the eye (both
    // plus 4 levels, so that nearly black pixels do not divide by almost nothing): a normal tilted
    // by 33 degrees, the steepest of the generated relief, keeps about cos 58 / cos 25.
    constexpr float kOutline = 0.5f;
    Maps flat = maps;
    for (uint32_t& t : flat.normal.texels)
        t = (t & 0xFF000000u) | 0x008080FFu; // (0, 0, 1), the power table kept
    const float cx = width * 0.5f, cy = height * 0.5f, r = SphereRadius() * 0.97f;
    const D3DXVECTOR3 lights[] = {D3DXVECTOR3(1.0f, 0.04f, 1.0f), D3DXVECTOR3(-1.0f, 0.04f, 1.0f),
                                  D3DXVECTOR3(0, 0, 1.0f)};
    const char* const names[] = {"light from the left", "light from the right", "light behind the eye"};
    for (int i = 0; i < 3; ++i) {
        const D3DXVECTOR3& light = lights[i];
        D3DXVECTOR3 towards;
        D3DXVec3Normalize(&towards, &light);
        towards = -towards;
        for (const Path& p : Paths()) {
            SCOPED_TRACE(std::string(p.name) + ", " + names[i]);
            const bool bumps = DEMO_HAS_PIXEL_SHADERS && p.perPixel;
            if (light.x == 0 && !bumps)
                continue; // nothing is asserted of it
            const std::vector<uint32_t> image = Render(light, p.perPixel, p.ps14);
            // The evaluation is the slow part: only the bumped paths compare with the flat map.
            std::optional<demoref::Scene> scene;
            std::optional<demoref::Evaluator> eval;
            if (bumps) {
                scene.emplace(Scene(light));
                eval.emplace(*scene);
            }
            // Where the evaluation is needed (it is the slow part): the lit side, or the middle.
            const float evaluated = light.x != 0 ? 0.5f : 0.9f;
            int dark = 0, brightest = 0, lit = 0, relief = 0;
            float darkest = 1.0f;
            for (int py = int(cy - r); py <= int(cy + r); ++py)
                for (int px = int(cx - r); px <= int(cx + r); ++px) {
                    D3DXVECTOR3 n;
                    if ((px - cx) * (px - cx) + (py - cy) * (py - cy) > r * r || (py < 110 && px < 380) ||
                        !SurfaceNormal(float(px), float(py), n))
                        continue;
                    const uint32_t got = image[size_t(py) * width + px] & 0xFFFFFF;
                    const float nl = Dot(n, towards);
                    if (nl < -0.2f) {
                        ++dark;
                        brightest = std::max(brightest, demoref::ChannelDistance(got, 0));
                    }
                    Varyings v;
                    if (!bumps || nl < evaluated || px % 3 || py % 3 || !eval->At(float(px), float(py), v))
                        continue;
                    const uint32_t even = demoref::ToPixel(Shade(flat, v, p.perPixel, p.ps14));
                    ++lit;
                    relief += demoref::ChannelDistance(got, even) > 12;
                    darkest = std::min(darkest, (Luminance(got) + 4.0f) / (Luminance(even) + 4.0f));
                }
            if (light.x != 0) {
                EXPECT_GT(dark, 5000);
                EXPECT_LE(brightest, kDarkSide);
                if (bumps) {
                    EXPECT_GT(lit, 5000);
                    EXPECT_GE(float(relief), kRelief * float(lit)) << relief << " of " << lit;
                }
            } else if (bumps) {
                EXPECT_GE(darkest, kOutline);
            }
        }
    }
}

TEST_F(RenderTest, BAndPChangeTheImage)
{
    const D3DXVECTOR3 light(0.2f, -0.2f, 1.0f);
    const std::vector<uint32_t> plain = Render(light, false, false);
    const std::vector<uint32_t> perPixel = Render(light, true, false);
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_GT(Differing(plain, perPixel), 10000) << "B switches the bump mapping";
    const std::vector<uint32_t> ps14 = Render(light, true, true);
#if defined(DEMO_TEST_DULMEX9) || defined(DEMO_TEST_DULMEX8) || defined(DEMO_TEST_DULMEX7)
    EXPECT_GT(Differing(perPixel, ps14), 200) << "P switches to the version 1.4 shader's highlight";
#else
    (void)ps14;
#endif
#else
    // With the default texture stages the normal map on stage 1 is bound but never read.
    EXPECT_EQ(Differing(plain, perPixel), 0);
#endif
}

TEST_F(RenderTest, BackgroundIsTheClearColour)
{
    std::vector<uint32_t> image = Render(D3DXVECTOR3(0, 0, 1), true, false);
    const size_t corner = size_t(height - 3) * width + (width - 3);
    EXPECT_EQ(image[corner] & 0xFFFFFF, kExpect.clear & 0xFFFFFF);
#if DEMO_HAS_PIXEL_SHADERS
    // The background follows the pixel-shader choice also with the bump mapping off.
    image = Render(D3DXVECTOR3(0, 0, 1), false, true);
    EXPECT_EQ(image[corner] & 0xFFFFFF, kExpect.clearPs14 & 0xFFFFFF);
#endif
}

} // namespace
