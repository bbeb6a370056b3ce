// ps_1_1 .. ps_1_4 execution: each instruction and modifier against its documented result,
// computed here per lane with the test texture.
#include <algorithm>
#include <functional>

#include "shader_util.h"

namespace {

using shadertest::Rng;
using shadertest::TestTexel;
using shadertest::Texel;

// The tests fill, run and check a whole batch of this many lanes, unless a test lowers the batch
// count.
constexpr int kLanes = sm1::kPixelLanes;
// The references clamp to this range and the fixture passes the same value to the program as
// ctx.maxValue. The two must stay equal.
constexpr float kMax = 8.0f; // PixelShader1xMaxValue

// Four components, indexed 0 to 3, which stand for r, g, b, a in colours and x, y, z, w in
// coordinates.
struct V4 {
    float v[4];
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};

// What the program sees in one lane.
struct Lane {
    // The colours and the coordinates are filled in by the Fixture constructor. The members after
    // them are copied from the context by FinishLanes, and have no usable value before that call.
    V4 v0, v1;
    V4 t[8];         // interpolated texture coordinates
    V4 c[8];         // constants after clamping to [-1, 1]
    // One matrix per stage. Elements 0 and 1 are the effect of the first offset on u and v,
    // elements 2 and 3 that of the second.
    float mat[8][4]; // bump matrices
    // The scale and offset that texbeml applies to the blue component, per stage: blue * ls + lo.
    float ls[8], lo[8];
};

using Reference = std::function<V4(const Lane&)>;

// One instruction or modifier under test. The test adds the version line, definitions of c6 and c7
// and a last mad around the body, so a body must not rely on c6 or c7 and must leave room for one
// more arithmetic instruction.
struct PsCase {
    // Together with the version it forms the test's name, so the pair has to be unique. The two
    // cases named x2 differ in their version.
    const char* name;
    const char* version;
    const char* body; // leaves its result in r1
    // May return values outside the register range, because the test clamps the result to [-8, 8]
    // before it compares.
    Reference ref;    // r1 as the model computes it
};

float Clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
V4 ClampMax(V4 a)
{
    for (float& x : a.v)
        x = Clamp(x, -kMax, kMax);
    return a;
}
V4 Splat(float x) { return {{x, x, x, x}}; }
V4 FromTexel(const Texel& t) { return {{t.r, t.g, t.b, t.a}}; }
// Asks the test texture directly for a single lane, while the program reaches it through the
// stage's sampler for the whole batch.
V4 Sample(int stage, float u, float v, float w) { return FromTexel(TestTexel(stage, u, v, w)); }
// Turns a colour in [0, 1] into a signed value in [-1, 1]: 0.25 becomes -0.5.
float Bx2(float x) { return 2 * x - 1; }
V4 Bx2(V4 a)
{
    for (float& x : a.v)
        x = Bx2(x);
    return a;
}
// Leaves out the fourth component; the dp4 case adds that product itself.
float Dot3(const V4& a, const V4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

template <class F>
V4 Map(const V4& a, const V4& b, F f)
{
    V4 o;
    for (int k = 0; k < 4; ++k)
        o[k] = f(a[k], b[k]);
    return o;
}
template <class F>
V4 Map(const V4& a, F f)
{
    V4 o;
    for (int k = 0; k < 4; ++k)
        o[k] = f(a[k]);
    return o;
}

// Moves the coordinate by the offset times the matrix and samples there. The index m chooses both
// the matrix and the sampled stage. With the matrix 1, 0, 0, 1 the offset is simply added to u and
// v; the third coordinate passes through.
V4 Bem(const Lane& L, int m, const V4& coord, float du, float dv)
{
    const float* M = L.mat[m];
    return Sample(m, coord[0] + M[0] * du + M[2] * dv, coord[1] + M[1] * du + M[3] * dv, coord[2]);
}

// Computes 2(n.e)/(n.n) * n - e. Dividing by n.n means that n need not have unit length, but it
// must not be zero. For n = (0, 0, 2) and e = (1, 0, 1), k is 2 * 2 / 4 = 1 and the result is (-1,
// 0, 1).
V4 Reflect(const V4& n, const V4& e)
{
    const float nn = Dot3(n, n), ne = Dot3(n, e);
    const float k = 2 * ne / nn;
    return {{k * n[0] - e[0], k * n[1] - e[1], k * n[2] - e[2], 0}};
}

// The references are written out from plain arithmetic and the test texture, without help from the
// code under test. A constant in a reference is the clamped one from the lane, not the raw context
// value.
const PsCase kCases[] = {
    // arithmetic
    {"mov", "ps_1_1", "mov r1, v0", [](const Lane& L) { return L.v0; }},
    {"add", "ps_1_1", "add r1, v0, v1",
     [](const Lane& L) { return Map(L.v0, L.v1, [](float a, float b) { return a + b; }); }},
    {"sub", "ps_1_1", "sub r1, v0, v1",
     [](const Lane& L) { return Map(L.v0, L.v1, [](float a, float b) { return a - b; }); }},
    {"mul", "ps_1_1", "mul r1, v0, c0",
     [](const Lane& L) { return Map(L.v0, L.c[0], [](float a, float b) { return a * b; }); }},
    {"mad", "ps_1_1", "mad r1, v0, v1, c1",
     [](const Lane& L) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = L.v0[k] * L.v1[k] + L.c[1][k];
         return o;
     }},
    {"lrp", "ps_1_1", "lrp r1, v0, v1, c2",
     [](const Lane& L) {
         // The first source is the weight: where v0 is 1 the result is v1, and where it is 0 the
         // result is c2.
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = L.v0[k] * L.v1[k] + (1 - L.v0[k]) * L.c[2][k];
         return o;
     }},
    {"dp3", "ps_1_1", "dp3 r1, v0_bx2, v1_bx2", [](const Lane& L) { return Splat(Dot3(Bx2(L.v0), Bx2(L.v1))); }},
    {"dp4", "ps_1_2", "dp4 r1, v0, c3", [](const Lane& L) { return Splat(Dot3(L.v0, L.c[3]) + L.v0[3] * L.c[3][3]); }},
    {"cnd ps_1_1", "ps_1_1", "mov r0.a, v0.a\ncnd r1, r0.a, v1, c0",
     [](const Lane& L) { return L.v0[3] > 0.5f ? L.v1 : L.c[0]; }},
    {"cnd ps_1_4", "ps_1_4", "cnd r1, v0, v1, c0",
     [](const Lane& L) {
         // Here each component decides for itself. The ps_1_1 form above makes one decision from
         // r0.a for all four.
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = L.v0[k] > 0.5f ? L.v1[k] : L.c[0][k];
         return o;
     }},
    {"cmp", "ps_1_2", "cmp r1, v0_bias, v1, c0",
     [](const Lane& L) {
         // Lane 0 has v0 = 0.5 throughout, so the biased value is exactly 0 and v1 must be chosen.
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = L.v0[k] - 0.5f >= 0 ? L.v1[k] : L.c[0][k];
         return o;
     }},
    {"cmp ps_1_4", "ps_1_4", "cmp r1, c4, v1, v0",
     [](const Lane& L) {
         // c4 is (3, -2, 0.5, 1.5) in the context, so just the second component is negative and
         // takes v0.
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = L.c[4][k] >= 0 ? L.v1[k] : L.v0[k];
         return o;
     }},
    {"nop", "ps_1_1", "nop\nmov r1, v1", [](const Lane& L) { return L.v1; }},

    // source modifiers and selectors
    {"negate", "ps_1_1", "mov r1, -v0", [](const Lane& L) { return Map(L.v0, [](float a) { return -a; }); }},
    {"bias", "ps_1_1", "mov r1, v0_bias", [](const Lane& L) { return Map(L.v0, [](float a) { return a - 0.5f; }); }},
    {"negated bias", "ps_1_1", "mov r1, -v0_bias",
     [](const Lane& L) { return Map(L.v0, [](float a) { return 0.5f - a; }); }},
    {"invert", "ps_1_1", "mov r1, 1-v0", [](const Lane& L) { return Map(L.v0, [](float a) { return 1 - a; }); }},
    {"bx2", "ps_1_1", "mov r1, v0_bx2", [](const Lane& L) { return Bx2(L.v0); }},
    {"negated bx2", "ps_1_1", "mov r1, -v0_bx2",
     [](const Lane& L) { return Map(L.v0, [](float a) { return 1 - 2 * a; }); }},
    {"x2", "ps_1_4", "mov r1, v0_x2", [](const Lane& L) { return Map(L.v0, [](float a) { return 2 * a; }); }},
    {"negated x2", "ps_1_4", "mov r1, -v0_x2", [](const Lane& L) { return Map(L.v0, [](float a) { return -2 * a; }); }},
    {"alpha replicate", "ps_1_1", "mov r1, v0.a", [](const Lane& L) { return Splat(L.v0[3]); }},
    {"blue replicate", "ps_1_1", "mov r1, v1.b", [](const Lane& L) { return Splat(L.v1[2]); }},
    {"red replicate", "ps_1_4", "mov r1, v0.r", [](const Lane& L) { return Splat(L.v0[0]); }},
    {"green replicate", "ps_1_4", "add r1, v0.g, -c1",
     [](const Lane& L) { return Map(L.c[1], [&](float c) { return L.v0[1] - c; }); }},

    // instruction modifiers and the range of the registers
    {"x2", "ps_1_1", "add_x2 r1, v0, v1",
     [](const Lane& L) { return Map(L.v0, L.v1, [](float a, float b) { return 2 * (a + b); }); }},
    {"x4", "ps_1_1", "add_x4 r1, v0, -v1",
     [](const Lane& L) { return Map(L.v0, L.v1, [](float a, float b) { return 4 * (a - b); }); }},
    {"d2", "ps_1_1", "add_d2 r1, v0, v1",
     [](const Lane& L) { return Map(L.v0, L.v1, [](float a, float b) { return (a + b) / 2; }); }},
    {"sat", "ps_1_1", "sub_sat r1, v0, v1",
     [](const Lane& L) { return Map(L.v0, L.v1, [](float a, float b) { return Clamp(a - b, 0, 1); }); }},
    {"x2 sat", "ps_1_1", "mad_x2_sat r1, v0, v1, c0",
     [](const Lane& L) {
         // The scale is applied before the saturation. A sum of 0.7 is doubled to 1.4 and then cut
         // to 1; the other order would give 1.4.
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = Clamp(2 * (L.v0[k] * L.v1[k] + L.c[0][k]), 0, 1);
         return o;
     }},
    {"x8 clamps at the maximum", "ps_1_4", "add_x8 r1, v0_x2, v1_x2",
     [](const Lane& L) {
         // With v0 and v1 both at 0.5 the sum is 2, times 8 is 16, and the register holds 8.
         return Map(L.v0, L.v1, [](float a, float b) { return Clamp(8 * (2 * a + 2 * b), -kMax, kMax); });
     }},
    {"d4", "ps_1_4", "add_d4 r1, v0, c5",
     [](const Lane& L) { return Map(L.v0, L.c[5], [](float a, float b) { return (a + b) / 4; }); }},
    {"d8", "ps_1_4", "sub_d8 r1, v0, c5",
     [](const Lane& L) { return Map(L.v0, L.c[5], [](float a, float b) { return (a - b) / 8; }); }},
    {"constants hold [-1, 1]", "ps_1_1", "mov r1, c4", [](const Lane& L) { return L.c[4]; }},
    {"def replaces and is clamped", "ps_1_1", "def c5, 2, -3, 0.25, 0.75\nmov r1, c5",
     [](const Lane&) {
         // The values 2 and -3 are outside the range of constants and become 1 and -1, as they
         // would for constants from the context.
         return V4{{1, -1, 0.25f, 0.75f}};
     }},
    {"write masks ps_1_4", "ps_1_4", "mov r1, c1\nmov r1.rg, v0\nmov r1.a, v1.b",
     [](const Lane& L) {
         // Each mov leaves the components outside its mask alone, so blue is still that of c1 at
         // the end.
         return V4{{L.v0[0], L.v0[1], L.c[1][2], L.v1[2]}};
     }},
    {"co-issue reads before writing", "ps_1_1", "mov r1, v1\nmul r1.rgb, v0, c0\n+mov r1.a, r1.b",
     [](const Lane& L) {
         // The alpha half must see r1.b as it was before the pair, which is v1.b, and not the
         // product that the colour half writes.
         return V4{{L.v0[0] * L.c[0][0], L.v0[1] * L.c[0][1], L.v0[2] * L.c[0][2], L.v1[2]}};
     }},
    {"co-issue colour and alpha", "ps_1_1", "mul r1.rgb, v0, v1\n+add r1.a, v0.a, c0.a",
     [](const Lane& L) {
         return V4{{L.v0[0] * L.v1[0], L.v0[1] * L.v1[1], L.v0[2] * L.v1[2], L.v0[3] + L.c[0][3]}};
     }},

    // ps_1_1 .. ps_1_3 texture-address instructions
    {"tex", "ps_1_1", "tex t0\nmov r1, t0", [](const Lane& L) { return Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]); }},
    {"tex on stage 2", "ps_1_1", "tex t2\nmul r1, t2, v0",
     [](const Lane& L) {
         return Map(Sample(2, L.t[2][0], L.t[2][1], L.t[2][2]), L.v0, [](float a, float b) { return a * b; });
     }},
    {"texcoord clamps", "ps_1_1", "texcoord t1\nmov r1, t1",
     [](const Lane& L) {
         // The coordinates run from -2 to 2 here, so both ends of the clamp are used. Alpha is set
         // to 1 whatever the fourth coordinate is.
         return V4{{Clamp(L.t[1][0], 0, 1), Clamp(L.t[1][1], 0, 1), Clamp(L.t[1][2], 0, 1), 1}};
     }},
    {"texbem", "ps_1_1", "tex t0\ntexbem t1, t0\nmov r1, t1",
     [](const Lane& L) {
         // Red and green of the texel from stage 0 are the offsets; the matrix and the coordinate
         // belong to the destination, stage 1.
         const V4 d = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
         return Bem(L, 1, L.t[1], d[0], d[1]);
     }},
    {"texbem bx2", "ps_1_2", "tex t0\ntexbem t2, t0_bx2\nmov r1, t2",
     [](const Lane& L) {
         const V4 d = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
         return Bem(L, 2, L.t[2], Bx2(d[0]), Bx2(d[1]));
     }},
    {"texbeml", "ps_1_1", "tex t0\ntexbeml t1, t0\nmov r1, t1",
     [](const Lane& L) {
         const V4 d = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
         // The sampled colour is multiplied by this factor in all four components, alpha included,
         // and then clamped to the register range.
         const float lum = d[2] * L.ls[1] + L.lo[1];
         return ClampMax(Map(Bem(L, 1, L.t[1], d[0], d[1]), [&](float x) { return x * lum; }));
     }},
    {"texreg2ar", "ps_1_1", "tex t0\ntexreg2ar t1, t0\nmov r1, t1",
     [](const Lane& L) {
         const V4 d = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
         return Sample(1, d[3], d[0], 0);
     }},
    {"texreg2gb", "ps_1_1", "tex t0\ntexreg2gb t1, t0\nmov r1, t1",
     [](const Lane& L) {
         const V4 d = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
         return Sample(1, d[1], d[2], 0);
     }},
    {"texreg2rgb", "ps_1_2", "tex t0\ntexreg2rgb t1, t0\nmov r1, t1",
     [](const Lane& L) {
         const V4 d = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
         return Sample(1, d[0], d[1], d[2]);
     }},
    {"texm3x2tex", "ps_1_1", "tex t0\ntexm3x2pad t1, t0_bx2\ntexm3x2tex t2, t0_bx2\nmov r1, t2",
     [](const Lane& L) {
         // The source is the same for both rows. The pad row t1 gives u and the final row t2 gives
         // v, and the sample comes from the stage of the final instruction.
         const V4 n = Bx2(Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]));
         return Sample(2, Dot3(L.t[1], n), Dot3(L.t[2], n), 0);
     }},
    {"texm3x3tex", "ps_1_1", "tex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r1, t3",
     [](const Lane& L) {
         const V4 n = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
         return Sample(3, Dot3(L.t[1], n), Dot3(L.t[2], n), Dot3(L.t[3], n));
     }},
    {"texm3x3", "ps_1_2", "tex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3 t3, t0_bx2\nmov r1, t3",
     [](const Lane& L) {
         const V4 n = Bx2(Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]));
         // Unlike texm3x3tex, the three products are the result themselves and nothing is sampled
         // with them.
         return ClampMax(V4{{Dot3(L.t[1], n), Dot3(L.t[2], n), Dot3(L.t[3], n), 1}});
     }},
    {"texm3x3spec", "ps_1_1",
     "tex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3spec t3, t0_bx2, c0\nmov r1, t3",
     [](const Lane& L) {
         const V4 t0 = Bx2(Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]));
         // The three matrix rows turn the sampled vector into the normal. The vector to reflect is
         // the constant c0, and the reflection is the coordinate for stage 3.
         const V4 n{{Dot3(L.t[1], t0), Dot3(L.t[2], t0), Dot3(L.t[3], t0), 0}};
         const V4 r = Reflect(n, L.c[0]);
         return Sample(3, r[0], r[1], r[2]);
     }},
    {"texm3x3vspec", "ps_1_1",
     "tex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3vspec t3, t0_bx2\nmov r1, t3",
     [](const Lane& L) {
         const V4 t0 = Bx2(Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]));
         const V4 n{{Dot3(L.t[1], t0), Dot3(L.t[2], t0), Dot3(L.t[3], t0), 0}};
         // The vector to reflect comes from the fourth components of t1, t2 and t3, which the
         // matrix rows do not use.
         const V4 r = Reflect(n, V4{{L.t[1][3], L.t[2][3], L.t[3][3], 0}});
         return Sample(3, r[0], r[1], r[2]);
     }},
    {"texdp3tex", "ps_1_2", "tex t0\ntexdp3tex t1, t0\nmov r1, t1",
     [](const Lane& L) {
         const V4 n = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
         return Sample(1, Dot3(L.t[1], n), 0, 0);
     }},
    {"texdp3", "ps_1_2", "tex t0\ntexdp3 t1, t0_bx2\nmov r1, t1",
     [](const Lane& L) {
         const V4 n = Bx2(Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]));
         return Splat(Clamp(Dot3(L.t[1], n), -kMax, kMax));
     }},

    // ps_1_4
    {"texld", "ps_1_4", "texld r1, t0", [](const Lane& L) { return Sample(1, L.t[0][0], L.t[0][1], L.t[0][2]); }},
    {"texld xyw", "ps_1_4", "texld r1, t3.xyw",
     [](const Lane& L) { return Sample(1, L.t[3][0], L.t[3][1], L.t[3][3]); }},
    {"texld dw", "ps_1_4", "texld r1, t2_dw.xyw",
     [](const Lane& L) { return Sample(1, L.t[2][0] / L.t[2][3], L.t[2][1] / L.t[2][3], 1); }},
    {"texcrd does not clamp to [0, 1]", "ps_1_4", "texcrd r1.rgb, t4\nmov r1.a, c0",
     [](const Lane& L) {
         // The mask leaves out alpha, so a separate mov fills it; without that the final mad would
         // read an unwritten component.
         return V4{{L.t[4][0], L.t[4][1], L.t[4][2], L.c[0][3]}};
     }},
    {"texcrd xyw", "ps_1_4", "texcrd r1.rgb, t4.xyw\nmov r1.a, c0",
     [](const Lane& L) {
         return V4{{L.t[4][0], L.t[4][1], L.t[4][3], L.c[0][3]}};
     }},
    {"texcrd dw", "ps_1_4", "texcrd r1.rg, t5_dw.xyw\nmov r1.ba, c1",
     [](const Lane& L) {
         return V4{{L.t[5][0] / L.t[5][3], L.t[5][1] / L.t[5][3], L.c[1][2], L.c[1][3]}};
     }},
    {"dependent read", "ps_1_4", "texld r2, t0\nphase\ntexld r1, r2",
     [](const Lane& L) {
         // The destination number chooses the stage. r2 samples stage 2, and its colour then
         // serves as the coordinate for stage 1.
         const V4 a = Sample(2, L.t[0][0], L.t[0][1], L.t[0][2]);
         return Sample(1, a[0], a[1], a[2]);
     }},
    {"dependent read dz", "ps_1_4", "texcrd r2.rgb, t5.xyw\nphase\ntexld r1, r2_dz",
     [](const Lane& L) { return Sample(1, L.t[5][0] / L.t[5][3], L.t[5][1] / L.t[5][3], 1); }},
    {"dependent read of arithmetic", "ps_1_4", "texld r3, t1\nmad r4.rgb, r3, c2, c3\nphase\ntexld r1, r4",
     [](const Lane& L) {
         const V4 a = Sample(3, L.t[1][0], L.t[1][1], L.t[1][2]);
         // The loop fills three components and the sample reads just those three.
         V4 c;
         for (int k = 0; k < 3; ++k)
             c[k] = a[k] * L.c[2][k] + L.c[3][k];
         return Sample(1, c[0], c[1], c[2]);
     }},
    {"bem", "ps_1_4", "texld r2, t0\nbem r1.rg, c0, r2_bx2\nphase\nmov r1.ba, c1",
     [](const Lane& L) {
         // The bem instruction yields the moved coordinate and samples nothing, so the Bem helper
         // does not fit. The destination r1 selects matrix 1, and c0 is the coordinate that is
         // moved.
         const V4 d = Bx2(Sample(2, L.t[0][0], L.t[0][1], L.t[0][2]));
         const float* M = L.mat[1];
         return ClampMax(
             V4{{L.c[0][0] + M[0] * d[0] + M[2] * d[1], L.c[0][1] + M[1] * d[0] + M[3] * d[1], L.c[1][2], L.c[1][3]}});
     }},
    {"registers carry across the phase", "ps_1_4",
     "texcrd r3.rgb, t1\nmov r2, c2\nphase\ntexld r0, t0\nadd r1.rgb, r3, r2\nmov r1.a, r0.a",
     [](const Lane& L) {
         // The colour comes from registers written before the phase marker. Alpha comes from a
         // sample taken after it, because alpha written in phase 1 would be lost.
         return ClampMax(V4{{L.t[1][0] + L.c[2][0], L.t[1][1] + L.c[2][1], L.t[1][2] + L.c[2][2],
                             Sample(0, L.t[0][0], L.t[0][1], L.t[0][2])[3]}});
     }},
};

// Holds the inputs twice: as the context and batch for the program and as lanes for the
// references. The context keeps pointers into tex, so a Fixture must stay where it was built.
struct Fixture {
    sm1::PixelContext ctx{};
    shadertest::TestTexture tex[8];
    std::unique_ptr<sm1::PixelBatch> batch = std::make_unique<sm1::PixelBatch>();
    Lane lanes[kLanes];

    Fixture()
    {
        // The fixed seed gives the same inputs to each case, so a failing lane can be found again.
        Rng rng(11);
        // Just the fifth row is used, for c4. Three of its values lie outside [-1, 1], which the
        // random constants never do, so the clamping of constants is exercised.
        const float contextConst[8][4] = {
            {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3.0f, -2.0f, 0.5f, 1.5f}};
        for (int k = 0; k < 8; ++k) {
            for (int c = 0; c < 4; ++c) {
                ctx.constants[k][c] = k == 4 ? contextConst[4][c] : rng.Uniform(-1, 1);
                ctx.bumpEnvMat[k][c] = rng.Uniform(-1, 1);
            }
            ctx.bumpEnvLScale[k] = rng.Uniform(0.5f, 2.0f);
            ctx.bumpEnvLOffset[k] = rng.Uniform(-0.5f, 0.5f);
            // The texture has to know its stage, so that the program's samples agree with the
            // stage number that the references pass to Sample.
            tex[k].stage = k;
            ctx.stage[k] = {&tex[k], shadertest::SampleTestTexture};
        }
        ctx.maxValue = kMax;
        batch->count = kLanes;
        for (int i = 0; i < kLanes; ++i) {
            Lane& L = lanes[i];
            for (int c = 0; c < 4; ++c) {
                // One random value goes to the batch and to the lane in a single assignment, so
                // the two cannot drift apart.
                L.v0[c] = batch->v[0][c][i] = rng.Uniform(0, 1);
                L.v1[c] = batch->v[1][c][i] = rng.Uniform(0, 1);
                // The fourth coordinate stays between 0.5 and 2, so the cases that divide by it
                // never come near zero. The others run from -2 to 2 and give texkill both signs.
                for (int t = 0; t < 8; ++t)
                    L.t[t][c] = batch->t[t][c][i] = c == 3 ? rng.Uniform(0.5f, 2.0f) : rng.Uniform(-2, 2);
            }
            batch->alive[i] = 1;
            batch->depth[i] = 0.5f;
        }
        // The edges of cnd (0.5 is not above 0.5) and cmp (0 counts as not negative).
        const float edges[2][4] = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.25f, 0.75f}};
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 4; ++c)
                lanes[i].v0[c] = batch->v[0][c][i] = edges[i][c];
    }

    // Copies the context into the lanes. It is separate from the constructor so that a test can
    // change the context first, and it must run before a reference reads c, mat, ls or lo.
    // Definitions inside a shader are not seen here: c6 and c7 of a lane hold the context's
    // values.
    void FinishLanes()
    {
        for (Lane& L : lanes)
            for (int k = 0; k < 8; ++k) {
                for (int c = 0; c < 4; ++c) {
                    // The program sees its constants limited to [-1, 1] although the context may
                    // hold more: 3 in c4 is read as 1.
                    L.c[k][c] = Clamp(ctx.constants[k][c], -1, 1);
                    L.mat[k][c] = ctx.bumpEnvMat[k][c];
                }
                L.ls[k] = ctx.bumpEnvLScale[k];
                L.lo[k] = ctx.bumpEnvLOffset[k];
            }
    }
};

// GoogleTest calls this to name the parameter in its messages; without it the raw bytes of the
// case would be printed.
void PrintTo(const PsCase& c, std::ostream* os) { *os << c.version << " " << c.name; }

class PixelInstruction : public ::testing::TestWithParam<PsCase> {};

// Builds the full shader around the case, runs one batch and compares each lane and component with
// the reference. The last mad maps -8 to 0, 0 to 0.5 and 8 to 1, so negative and large results
// survive the clamp of the output.
TEST_P(PixelInstruction, MatchesDocumentedResult)
{
    const PsCase& tc = GetParam();
    // The result in r1 is brought into the output range: r0 = r1 / 16 + 1/2.
    const std::string source = std::string(tc.version) +
                               "\ndef c6, 0.5, 0.5, 0.5, 0.5\ndef c7, 0.0625, 0.0625, 0.0625, 0.0625\n" + tc.body +
                               "\nmad r0, r1, c7, c6\n";
    auto prog = shadertest::PixelProgramFrom(source);
    ASSERT_TRUE(prog);
    Fixture f;
    // If this value were used in place of the definition, red would come out 0.4 too high.
    f.ctx.constants[6][0] = 0.9f; // replaced by the def
    f.FinishLanes();
    sm1::RunPixelProgram(*prog, f.ctx, *f.batch);
    for (int i = 0; i < kLanes; ++i) {
        const V4 r1 = ClampMax(tc.ref(f.lanes[i]));
        for (int c = 0; c < 4; ++c) {
            // The same mapping as the shader's last mad, applied to the reference.
            const float want = Clamp(r1[c] / 16 + 0.5f, 0, 1);
            // The tolerance applies after the division by 16, so it allows a difference of about
            // 3.2e-4 in r1.
            EXPECT_NEAR(f.batch->out[c][i], want, 2e-5f) << tc.name << " lane " << i << " component " << c;
        }
        // None of the cases uses texkill, so no lane may be discarded.
        EXPECT_EQ(f.batch->alive[i], 1);
    }
    EXPECT_FALSE(f.batch->depthWritten);
}

INSTANTIATE_TEST_SUITE_P(Instructions, PixelInstruction, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PsCase>& info) {
                             std::string n = std::string(info.param.version) + "_";
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so other characters become underscores. The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(PixelExecution, TexkillDiscardsLanesWithANegativeCoordinate)
{
    // The coordinate is tested straight from t3 in both versions, and in ps_1_4 also from a
    // register that texcrd filled.
    for (const char* src : {"ps_1_1\ntexkill t3\nmov r0, v0\n", "ps_1_4\ntexkill t3\nmov r0, v0\n",
                            "ps_1_4\ntexcrd r2.rgb, t3\ntexkill r2\nmov r0, v0\n"}) {
        auto prog = shadertest::PixelProgramFrom(src);
        ASSERT_TRUE(prog);
        EXPECT_TRUE(prog->usesTexKill);
        Fixture f;
        f.batch->alive[5] = 0; // not covered: stays discarded
        sm1::RunPixelProgram(*prog, f.ctx, *f.batch);
        int killed = 0;
        for (int i = 0; i < kLanes; ++i) {
            const V4& t = f.lanes[i].t[3];
            // Three components count; the fourth has no part in the decision.
            const bool kill = t[0] < 0 || t[1] < 0 || t[2] < 0;
            EXPECT_EQ(f.batch->alive[i], (kill || i == 5) ? 0 : 1) << src << " lane " << i;
            killed += kill;
        }
        // The inputs must hold lanes of both kinds, or the comparison above would pass without
        // having tested one of them.
        EXPECT_GT(killed, 0);
        EXPECT_LT(killed, kLanes);
    }
}

TEST(PixelExecution, DepthReplacement)
{
    {
        auto prog =
            shadertest::PixelProgramFrom("ps_1_3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\nmov r0, v0\n");
        ASSERT_TRUE(prog);
        EXPECT_TRUE(prog->writesDepth);
        Fixture f;
        sm1::RunPixelProgram(*prog, f.ctx, *f.batch);
        EXPECT_TRUE(f.batch->depthWritten);
        for (int i = 0; i < kLanes; ++i) {
            const Lane& L = f.lanes[i];
            const V4 n = Sample(0, L.t[0][0], L.t[0][1], L.t[0][2]);
            // The pad row gives the numerator and the final row the denominator: 0.5 and 2 give a
            // depth of 0.25. A denominator of 0 gives 1, and the quotient is clamped to [0, 1].
            const float z = Dot3(L.t[1], n), w = Dot3(L.t[2], n);
            EXPECT_NEAR(f.batch->depth[i], Clamp(w == 0 ? 1 : z / w, 0, 1), 1e-5f) << i;
        }
    }
    {
        // Writing r5 alone does not replace the depth. The program counts as writing depth when
        // texdepth is present, as in the second shader.
        auto prog = shadertest::PixelProgramFrom(
            "ps_1_4\ndef c0, 0.25, 0.5, 0, 0\ndef c1, 0, 0, 0, 0\ntexcrd r5.rgb, t0\nphase\nmov r0, v0\n");
        ASSERT_TRUE(prog);
        EXPECT_FALSE(prog->writesDepth);
        auto depth = shadertest::PixelProgramFrom("ps_1_4\ntexcrd r5.rgb, t0\nphase\ntexdepth r5\nmov r0, v0\n");
        ASSERT_TRUE(depth);
        EXPECT_TRUE(depth->writesDepth);
        Fixture f;
        sm1::RunPixelProgram(*depth, f.ctx, *f.batch);
        EXPECT_TRUE(f.batch->depthWritten);
        for (int i = 0; i < kLanes; ++i) {
            const V4& t = f.lanes[i].t[0];
            // The texdepth instruction divides the red of r5 by its green, here t0.x by t0.y.
            // Coordinates of opposite sign give a negative quotient, which becomes 0.
            EXPECT_NEAR(f.batch->depth[i], Clamp(t[1] == 0 ? 1 : t[0] / t[1], 0, 1), 1e-6f) << i;
        }
    }
}

// In phase 2 the colour is 4 * (r0 + c0) = (8, -8, 4), which leaves the shader as (1, 0, 1).
TEST(PixelExecution, OutputIsClampedAndAlphaDoesNotSurviveThePhase)
{
    // r0.a written in phase 1 only reads as 0 at the end; the colour comes out clamped to [0, 1].
    auto prog =
        shadertest::PixelProgramFrom("ps_1_4\ndef c0, 1, -1, 0.5, 1\nmov r0, c0\nphase\nadd_x4 r0.rgb, r0, c0\n");
    ASSERT_TRUE(prog);
    Fixture f;
    sm1::RunPixelProgram(*prog, f.ctx, *f.batch);
    for (int i = 0; i < kLanes; ++i) {
        EXPECT_EQ(f.batch->out[0][i], 1.0f);
        EXPECT_EQ(f.batch->out[1][i], 0.0f);
        EXPECT_EQ(f.batch->out[2][i], 1.0f);
        EXPECT_EQ(f.batch->out[3][i], 0.0f);
    }
}

TEST(PixelExecution, UnboundStageSamplesOpaqueBlackAndEachStageIsSampledOncePerBatch)
{
    // The dot product with t1 is multiplied by t0, which comes from the unbound stage. Black makes
    // the colour 0, and an alpha of 1 lets the dot product through in alpha, so one output shows
    // both.
    auto prog = shadertest::PixelProgramFrom("ps_1_1\ntex t0\ntex t1\ndp3_sat r0, t1_bx2, v0_bx2\nmul r0, r0, t0\n");
    ASSERT_TRUE(prog);
    // One bit per stage, here 0 and 1. The coordinate mask has one bit per component, so 0x7 means
    // that x, y and z are read and w is not; the colour mask has the bit of v0 alone.
    EXPECT_EQ(prog->stagesSampled, 0x3);
    EXPECT_EQ(prog->texCoordMask[0], 0x7);
    EXPECT_EQ(prog->texCoordMask[2], 0);
    EXPECT_EQ(prog->colorsRead, 0x1);
    Fixture f;
    f.ctx.stage[0] = {nullptr, nullptr};
    // A partly filled batch. The value placed in lane 8, just after the last one in use, shows
    // whether the program writes beyond the count.
    f.batch->count = 8;
    f.batch->out[0][8] = 42.0f;
    sm1::RunPixelProgram(*prog, f.ctx, *f.batch);
    // The sampler takes many lanes at a time, so eight lanes must still cost a single call.
    EXPECT_EQ(f.tex[1].calls, 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.batch->out[0][i], 0.0f);
        const Lane& L = f.lanes[i];
        const float dp = Clamp(Dot3(Bx2(Sample(1, L.t[1][0], L.t[1][1], L.t[1][2])), Bx2(L.v0)), 0, 1);
        EXPECT_NEAR(f.batch->out[3][i], dp, 1e-5f) << i;
    }
    EXPECT_EQ(f.batch->out[0][8], 42.0f); // past count: untouched
}

TEST(PixelExecution, SamplerSeesOnlyFiniteBoundedCoordinates)
{
    // 0/0 and x/0 projections reach the sampler as finite numbers.
    auto prog = shadertest::PixelProgramFrom("ps_1_4\ntexld r0, t0_dw.xyw\n");
    ASSERT_TRUE(prog);
    Fixture f;
    // With w at 0, odd lanes compute 0/0 in u and even lanes 1/0.
    for (int i = 0; i < kLanes; ++i) {
        f.batch->t[0][3][i] = 0.0f;
        f.batch->t[0][0][i] = i % 2 ? 0.0f : 1.0f;
    }
    // Stands in for the texture sampler, checks the coordinates it is given and answers with a
    // constant grey.
    struct Check {
        static void Sample(const void*, int n, const float* u, const float* v, const float* w, float* r, float* g,
                           float* b, float* a)
        {
            for (int i = 0; i < n; ++i) {
                EXPECT_TRUE(std::isfinite(u[i]) && std::isfinite(v[i]) && std::isfinite(w[i]));
                EXPECT_LE(std::fabs(u[i]), 262144.0f);
                r[i] = g[i] = b[i] = a[i] = 0.5f;
            }
        }
    };
    // The replacement sampler ignores its first argument; the address just keeps the stage from
    // looking unbound.
    static int dummy;
    f.ctx.stage[0] = {&dummy, Check::Sample};
    sm1::RunPixelProgram(*prog, f.ctx, *f.batch);
    // The grey arriving in the output shows that the sampler was really called, so its checks did
    // run.
    EXPECT_EQ(f.batch->out[0][0], 0.5f);
}

} // namespace
