// The sampler on coordinates of any value, as a shader can compute them: NaN samples at 0, a
// magnitude beyond 2^20 is held at 2^20, and an LOD bias beyond every mip chain picks its end.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "raster/internal.h"

namespace {

// Runs the software sampler on small textures with ordinary, huge, infinite and NaN inputs. States
// builds a block of sampler states, SampleQuad prepares a sampler from it and samples one
// coordinate in four equal lanes, and the tests compare the returned channels with known texels.
// For the one-row texture the expected blue comes from ReferenceBlue, which repeats the addressing
// and filtering arithmetic in double precision without calling the sampler. A texture view has to
// be filled in before PrepareSampler is given its address.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// 2^20, the magnitude at which ReferenceBlue holds a coordinate before it scales by the texture
// width.
constexpr float kHeld = 1048576.0f;
constexpr uint32_t kBorder = 0xFF808080u;

// Four texels in a row whose blue channel is 0, 64, 128, 192.
const uint32_t kRow[4] = {0xFF000000u, 0xFF000040u, 0xFF000080u, 0xFF0000C0u};

struct Sampled {
    float r[4], g[4], b[4], a[4];
};

// The four lanes get the same coordinate, so the quad yields one sample four times over. The setup
// is local, so nothing prepared for one coordinate carries over to the next.
Sampled SampleQuad(const raster::TextureView& view, const DWORD* states, float u, float v, float w = 0.0f)
{
    raster::SamplerSetup s;
    raster::PrepareSampler(s, &view, states);
    const float us[4] = {u, u, u, u}, vs[4] = {v, v, v, v}, ws[4] = {w, w, w, w};
    Sampled out;
    raster::SampleQuads(&s, 4, us, vs, ws, out.r, out.g, out.b, out.a);
    return out;
}

std::vector<DWORD> States(DWORD address, DWORD filter, DWORD mip = D3DTEXF_NONE, float bias = 0.0f)
{
    // Sampler state numbers run from 1 to 13 and index the vector directly, so it needs 14 entries
    // with slot 0 unused. States not set below stay 0.
    std::vector<DWORD> ss(14, 0);
    ss[D3DSAMP_ADDRESSU] = address;
    ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_CLAMP;
    ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_CLAMP;
    // Magnification and minification share one filter, so the result does not depend on which of
    // the two the level of detail selects.
    ss[D3DSAMP_MAGFILTER] = filter;
    ss[D3DSAMP_MINFILTER] = filter;
    ss[D3DSAMP_MIPFILTER] = mip;
    ss[D3DSAMP_BORDERCOLOR] = kBorder;
    // A sampler state is a DWORD, so the float bias travels as its bit pattern; a numeric
    // conversion would lose the fraction and could not carry NaN or infinity.
    std::memcpy(&ss[D3DSAMP_MIPMAPLODBIAS], &bias, 4);
    return ss;
}

// Blue channel (0..255) that the sampling rule gives for coordinate u, computed here independently.
float ReferenceBlue(DWORD address, DWORD filter, float u)
{
    // NaN needs its own branch: fmin and fmax return the operand that is a number, so NaN would
    // otherwise come out as 2^20 instead of 0.
    double held = std::isnan(u) ? 0.0 : std::fmax(-kHeld, std::fmin(double(u), kHeld));
    auto fetch = [&](long long x) -> double {
        switch (address) {
        case D3DTADDRESS_WRAP:
            // The remainder of a negative number is negative or zero in C++, hence the added 4 and
            // second remainder: u = -0.3 gives texel floor(-1.2) = -2, which wraps to 2.
            x = ((x % 4) + 4) % 4;
            break;
        case D3DTADDRESS_CLAMP:
            x = x < 0 ? 0 : x > 3 ? 3 : x;
            break;
        case D3DTADDRESS_MIRROR: {
            // The pattern repeats every 8 texels, the second half running backwards: texel 4 reads
            // 3, and texel -1 becomes 7 and reads 0.
            long long m = ((x % 8) + 8) % 8;
            x = m >= 4 ? 7 - m : m;
            break;
        }
        case D3DTADDRESS_BORDER:
            if (x < 0 || x > 3)
                return kBorder & 0xFF;
            break;
        case D3DTADDRESS_MIRRORONCE:
            // Reflects once about zero and then clamps: texel -1 reads 0, and texel -5 becomes 4
            // and reads 3.
            x = x < 0 ? -x - 1 : x;
            x = x > 3 ? 3 : x;
            break;
        }
        return kRow[x] & 0xFF;
    };
    if (filter == D3DTEXF_POINT)
        return float(fetch((long long)std::floor(held * 4)));
    // Texel centres lie at half steps, so 0.5 comes off before the two neighbours are chosen. For
    // u = 0.49, f is 1.46: texel 1 (64) weighs 0.54 and texel 2 (128) weighs 0.46, giving 93.44.
    const double f = held * 4 - 0.5;
    const long long x0 = (long long)std::floor(f);
    const double a = f - double(x0);
    return float(fetch(x0) * (1 - a) + fetch(x0 + 1) * a);
}

TEST(Sampler, CoordinatesOfAnyValue)
{
    raster::TextureView view;
    view.bound = true;
    view.levels = 1;
    view.level[0][0] = {kRow, 4, 1};
    // kHeld + 0.25f is exact in float and shows the hold: wrapped without it the point filter
    // would read texel 1, with it texel 0.
    const float coordinates[] = {kNaN,          kInf,   -kInf, 1e12f,  -1e12f, FLT_MAX, -FLT_MAX,
                                 kHeld + 0.25f, 2.125f, -2.3f, -0.01f, 0.999f, -100.6f, kHeld - 0.7f};
    for (DWORD address :
         {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER, D3DTADDRESS_MIRRORONCE})
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
            for (float u : coordinates) {
                const std::vector<DWORD> ss = States(address, filter);
                const Sampled s = SampleQuad(view, ss.data(), u, 0.5f);
                const float expected = ReferenceBlue(address, filter, u) / 255.0f;
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(s.b[i], expected, 1.5f / 255.0f)
                        << "u " << u << " address " << address << " filter " << filter;
            }
}

// Every lane of a batch samples at its own coordinate, whichever way its group of lanes is sampled
// (some lanes out of every range make their group take the general way).
TEST(Sampler, EachLaneSamplesItsOwnCoordinate)
{
    raster::TextureView view;
    view.bound = true;
    view.levels = 1;
    view.level[0][0] = {kRow, 4, 1};
    // Lanes 9 and 11 carry NaN and 1e9 among moderate values. The view has one level, so the jumps
    // between neighbouring lanes cannot select a different image.
    const float us[16] = {0.1f, -0.3f, 1.7f, 2.26f, -5.9f, 0.49f, 0.51f, 3.0f,
                          0.2f, kNaN,  0.8f, 1e9f,  -0.6f, 0.05f, 7.77f, -1.1f};
    const float vs[16] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                          0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const float ws[16] = {};
    for (DWORD address : {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP})
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
            const std::vector<DWORD> ss = States(address, filter);
            raster::SamplerSetup s;
            raster::PrepareSampler(s, &view, ss.data());
            float r[16], g[16], b[16], a[16];
            raster::SampleQuads(&s, 16, us, vs, ws, r, g, b, a);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(b[i], ReferenceBlue(address, filter, us[i]) / 255.0f, 1.5f / 255.0f)
                    << "lane " << i << " u " << us[i] << " address " << address << " filter " << filter;
        }
}

TEST(Sampler, LodBiasBeyondTheChainPicksItsEnds)
{
    // Levels 4 x 4, 2 x 2, 1 x 1 of flat red 0x10, 0x20, 0x30.
    std::vector<uint32_t> l0(16, 0xFF100000u), l1(4, 0xFF200000u), l2(1, 0xFF300000u);
    raster::TextureView view;
    view.bound = true;
    view.levels = 3;
    view.level[0][0] = {l0.data(), 4, 4};
    view.level[0][1] = {l1.data(), 2, 2};
    view.level[0][2] = {l2.data(), 1, 1};
    // Large finite biases end on the 1 x 1 level or on the base level by their sign. Positive
    // infinity and NaN are both expected at the base level, so an infinite bias is not treated
    // like FLT_MAX.
    struct Case {
        float bias;
        float red;
    } cases[] = {{1e20f, 0x30}, {FLT_MAX, 0x30}, {1000.0f, 0x30}, {-1e20f, 0x10}, {kInf, 0x10}, {kNaN, 0x10}};
    for (DWORD mip : {D3DTEXF_POINT, D3DTEXF_LINEAR})
        for (const Case& c : cases) {
            const std::vector<DWORD> ss = States(D3DTADDRESS_WRAP, D3DTEXF_POINT, mip, c.bias);
            const Sampled s = SampleQuad(view, ss.data(), 0.3f, 0.3f);
            // Each level is one flat colour, so the coordinate is irrelevant, and the tight
            // tolerance rejects a blend of two levels under the linear mip filter.
            EXPECT_NEAR(s.r[0], c.red / 255.0f, 1e-6f) << "bias " << c.bias << " mip filter " << mip;
        }
}

TEST(Sampler, CubeDirectionsOfAnyValue)
{
    // Each face is a single texel with its own blue value from 1 to 6, so a result outside that
    // range did not come from the faces.
    const uint32_t faces[6] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u, 0xFF000006u};
    raster::TextureView view;
    view.bound = true;
    view.cube = true;
    view.levels = 1;
    for (int f = 0; f < 6; ++f)
        view.level[f][0] = {&faces[f], 1, 1};
    const float values[] = {kNaN, kInf, -kInf, 1e30f, 0.0f, -1.0f};
    for (float x : values)
        for (float y : values)
            for (float z : {kNaN, 1.0f, -kInf}) {
                for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
                    const std::vector<DWORD> ss = States(D3DTADDRESS_CLAMP, filter);
                    const Sampled s = SampleQuad(view, ss.data(), x, y, z);
                    // Undoes the scaling to 0..1. Directions with NaN or several infinities have
                    // no definite major axis, so the check accepts whichever face, or blend of
                    // faces, is picked.
                    const int blue = int(std::lround(s.b[0] * 255.0f));
                    EXPECT_TRUE(blue >= 1 && blue <= 6) << x << ", " << y << ", " << z;
                }
            }
}

} // namespace
