// vs_1_1 execution: each instruction against its documented result, computed here per lane.
#include <cfloat>
#include <functional>
#include <limits>

#include "shader_util.h"

namespace {

using shadertest::Rng;

// An aggregate without constructors, so the reference functions can return braces such as {{x, y,
// z, w}}. A plain V4 o; starts uninitialised, so a reference must set every component that its
// case's mask names.
struct V4 {
    float v[4];
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kLanes = sm1::kVertexLanes;
constexpr int kConsts = 96;

struct Inputs {
    // Indexed by register, then lane, then component. Index 0 exists only so that r[1] means r1;
    // MakeInputs never fills it.
    V4 r[4][kLanes]; // r1, r2, r3 as loaded from v1..v3 (index 1..3)
    float c[kConsts][4];
};

using Reference = std::function<V4(const V4* r, const float (*c)[4])>;

struct VsCase {
    const char* name;
    const char* body; // writes oT0 from r1, r2, r3 and constants
    // Bit c stands for component c, so 0x5 is x and z. Masked components are compared with ref;
    // the others must still hold the marker value put there before the run.
    uint8_t mask;     // components of oT0 it writes
    Reference ref;
};

// Sums in double, so the expected value is rounded to float only once, at the end. With n = 3 the
// w components take no part.
double Dot(const V4& a, const V4& b, int n)
{
    double s = 0;
    for (int k = 0; k < n; ++k)
        s += double(a[k]) * double(b[k]);
    return s;
}
V4 Splat(double x) { return {{float(x), float(x), float(x), float(x)}}; }
V4 Row(const float (*c)[4], int k) { return {{c[k][0], c[k][1], c[k][2], c[k][3]}}; }

// Component r of the result is the dot product of s with constant row base + r. For m3x2 over c4
// that is s.xyz with c4 and c5; the rows not computed stay 0 and the case's mask leaves them out
// of the comparison.
V4 Matrix(const V4& s, const float (*c)[4], int base, int rows, int comps)
{
    V4 out{{0, 0, 0, 0}};
    for (int r = 0; r < rows; ++r)
        out[r] = float(Dot(s, Row(c, base + r), comps));
    return out;
}

// A body may hold several instructions separated by newlines. Names also become test names with
// punctuation and spaces turned into underscores, so they must stay distinct after that change.
const VsCase kCases[] = {
    {"mov", "mov oT0, r1", 0xF, [](const V4* r, auto) { return r[1]; }},
    {"add", "add oT0, r1, r2", 0xF,
     [](const V4* r, auto) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][k] + r[2][k];
         return o;
     }},
    {"sub", "sub oT0, r1, r2", 0xF,
     [](const V4* r, auto) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][k] - r[2][k];
         return o;
     }},
    {"mul", "mul oT0, r1, r2", 0xF,
     [](const V4* r, auto) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][k] * r[2][k];
         return o;
     }},
    {"mad", "mad oT0, r1, r2, r3", 0xF,
     [](const V4* r, auto) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][k] * r[2][k] + r[3][k];
         return o;
     }},
    {"min", "min oT0, r1, r2", 0xF,
     [](const V4* r, auto) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = std::min(r[1][k], r[2][k]);
         return o;
     }},
    {"max", "max oT0, r1, r2", 0xF,
     [](const V4* r, auto) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = std::max(r[1][k], r[2][k]);
         return o;
     }},
    {"slt", "slt oT0, r1, r2", 0xF,
     [](const V4* r, auto) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][k] < r[2][k] ? 1.0f : 0.0f;
         return o;
     }},
    {"sge", "sge oT0, r1, r2", 0xF,
     [](const V4* r, auto) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][k] >= r[2][k] ? 1.0f : 0.0f;
         return o;
     }},
    {"sge equal operands", "sge oT0, r1, r1", 0xF, [](const V4*, auto) { return Splat(1); }},
    {"dp3", "dp3 oT0, r1, r2", 0xF, [](const V4* r, auto) { return Splat(Dot(r[1], r[2], 3)); }},
    {"dp4", "dp4 oT0, r1, r2", 0xF, [](const V4* r, auto) { return Splat(Dot(r[1], r[2], 4)); }},
    {"frc", "frc oT0, r1", 0xF,
     [](const V4* r, auto) {
         V4 o;
         // Subtracting the floor keeps the fraction non-negative for negative input: -0.5 gives
         // -0.5 - (-1) = 0.5.
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][k] - std::floor(r[1][k]);
         return o;
     }},
    {"rcp", "rcp oT0, r1.x", 0xF,
     [](const V4* r, auto) {
         // -0.0f == 0 holds, so both zeros expect +infinity, where a plain division would give
         // -infinity for the negative one.
         const float f = r[1][0];
         return Splat(f == 0 ? kInf : f == 1 ? 1.0 : 1.0 / double(f));
     }},
    {"rsq", "rsq oT0, r1.y", 0xF,
     [](const V4* r, auto) {
         // The sign is dropped before the root, so -1 expects 1 rather than NaN, and 4 expects
         // 0.5.
         const double f = std::fabs(double(r[1][1]));
         return Splat(f == 0 ? kInf : f == 1 ? 1.0 : 1.0 / std::sqrt(f));
     }},
    {"exp", "exp oT0, r1.z", 0xF, [](const V4* r, auto) { return Splat(std::pow(2.0, double(r[1][2]))); }},
    {"log", "log oT0, r1.w", 0xF,
     [](const V4* r, auto) {
         // The sign is ignored here too, and zero expects the lowest finite float instead of
         // -infinity. Close compares that value exactly.
         const double f = std::fabs(double(r[1][3]));
         return Splat(f != 0 ? std::log2(f) : -FLT_MAX);
     }},
    {"expp", "expp oT0, r1.x", 0xF,
     [](const V4* r, auto) {
         // x is the power of the whole part, y the fraction, z the full power. For v = 0.5 that is
         // 1, 0.5 and about 1.414; for v = -60.4 the floor is -61, so y is 0.6.
         const double v = r[1][0], fl = std::floor(v);
         return V4{{float(std::pow(2.0, fl)), float(v - fl), float(std::pow(2.0, v)), 1.0f}};
     }},
    {"logp", "logp oT0, r1.y", 0xF,
     [](const V4* r, auto) {
         // Zero must return early because log2(0) is -infinity, which would spoil both the
         // exponent and the mantissa.
         const double v = std::fabs(double(r[1][1]));
         if (v == 0)
             return V4{{-FLT_MAX, 1.0f, -FLT_MAX, 1.0f}};
         // Splits |v| into exponent and mantissa, the mantissa being in [1, 2). For v = 3, e = 1,
         // y = 1.5 and z is about 1.585.
         const double e = std::floor(std::log2(v));
         return V4{{float(e), float(v / std::pow(2.0, e)), float(std::log2(v)), 1.0f}};
     }},
    {"lit", "lit oT0, r1", 0xF,
     [](const V4* r, auto) {
         const V4& s = r[1];
         // The power in w is limited before use. Lane 6 holds (1e-30, 4, -130, -1.5), so it
         // expects y = 1e-30 and z = 4^-1.5 = 0.125; its z input is not read.
         const double p = std::clamp(double(s[3]), -127.9961, 127.9961);
         V4 o{{1, 0, 0, 1}};
         // z depends on both tests: lane 4 has x = 0.5 and y = -0.5, so it expects (1, 0.5, 0, 1).
         // With x at or below zero both middle components stay 0, whatever y holds.
         if (s[0] > 0) {
             o[1] = s[0];
             if (s[1] > 0)
                 o[2] = float(std::pow(double(s[1]), p));
         }
         return o;
     }},
    {"dst", "dst oT0, r1, r2", 0xF,
     [](const V4* r, auto) {
         return V4{{1.0f, r[1][1] * r[2][1], r[1][2], r[2][3]}};
     }},
    {"m4x4", "m4x4 oT0, r1, c4", 0xF, [](const V4* r, const float (*c)[4]) { return Matrix(r[1], c, 4, 4, 4); }},
    {"m4x3", "m4x3 oT0.xyz, r1, c4", 0x7, [](const V4* r, const float (*c)[4]) { return Matrix(r[1], c, 4, 3, 4); }},
    {"m3x4", "m3x4 oT0, r1, c4", 0xF, [](const V4* r, const float (*c)[4]) { return Matrix(r[1], c, 4, 4, 3); }},
    {"m3x3", "m3x3 oT0.xyz, r1, c4", 0x7, [](const V4* r, const float (*c)[4]) { return Matrix(r[1], c, 4, 3, 3); }},
    {"m3x2", "m3x2 oT0.xy, r1, c4", 0x3, [](const V4* r, const float (*c)[4]) { return Matrix(r[1], c, 4, 2, 3); }},
    {"m4x4 over temporaries", "mov r4, c4\nmov r5, c5\nmov r6, c6\nmov r7, c7\nm4x4 oT0, r1, r4", 0xF,
     [](const V4* r, const float (*c)[4]) { return Matrix(r[1], c, 4, 4, 4); }},
    {"constant read", "add oT0, r1, c9", 0xF,
     [](const V4* r, const float (*c)[4]) {
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][k] + c[9][k];
         return o;
     }},
    {"swizzle and negation", "add oT0, -r1.wzyx, r2.xxy", 0xF,
     [](const V4* r, auto) {
         // The swizzle is applied first and the negation to its result. The short swizzle .xxy
         // repeats its last letter, so it reads as .xxyy and w adds r2.y.
         return V4{{-r[1][3] + r[2][0], -r[1][2] + r[2][0], -r[1][1] + r[2][1], -r[1][0] + r[2][1]}};
     }},
    {"write mask", "mov oT0.xz, r1", 0x5, [](const V4* r, auto) { return r[1]; }},
    {"self overlap swizzle", "mov r4, r1\nmov r4, r4.yxwz\nmov oT0, r4", 0xF,
     [](const V4* r, auto) {
         // All source components have to be read before any is written. Writing in place one
         // component at a time would put y into x and then copy that new x back into y.
         return V4{{r[1][1], r[1][0], r[1][3], r[1][2]}};
     }},
    {"self overlap replicate", "mov r4, r1\nadd r4, r4.x, r4\nmov oT0, r4", 0xF,
     [](const V4* r, auto) {
         // The replicated r4.x is also the first component written. Expecting r1.x + r1[k] in all
         // four fails an implementation that picks up the doubled x for y, z and w.
         V4 o;
         for (int k = 0; k < 4; ++k)
             o[k] = r[1][0] + r[1][k];
         return o;
     }},
    {"dp4 into its own source", "mov r4, r1\ndp4 r4, r4, r2\nmov oT0, r4", 0xF,
     [](const V4* r, auto) { return Splat(Dot(r[1], r[2], 4)); }},
    {"def replaces the constant", "def c9, 1.5, -2, 0.25, 8\nadd oT0, r1, c9", 0xF,
     [](const V4* r, auto) {
         return V4{{r[1][0] + 1.5f, r[1][1] - 2.0f, r[1][2] + 0.25f, r[1][3] + 8.0f}};
     }},
    {"relative address", "mov a0.x, r1.x\nmov oT0, c[a0.x + 40]", 0xF,
     [](const V4* r, const float (*c)[4]) {
         // The address is rounded to nearest with halves going up: 0.5 selects c41 and -1 selects
         // c39. Lane 5 has -60.4, which rounds to -60 and gives index -20, so it expects zeros.
         // The offset of 40 keeps the random values well inside the table.
         const int idx = int(std::floor(double(r[1][0]) + 0.5)) + 40;
         if (idx < 0 || idx >= kConsts)
             return Splat(0);
         return Row(c, idx);
     }},
    {"relative m4x4", "mov a0.x, r1.w\nm4x4 oT0, r2, c[a0.x + 20]", 0xF,
     [](const V4* r, const float (*c)[4]) {
         // Lane 6 has w = -1.5, which rounds up to -1 and gives base 19; lane 5 has 200, which
         // gives base 220 and puts all four rows out of range.
         const int base = int(std::floor(double(r[1][3]) + 0.5)) + 20;
         V4 o;
         for (int row = 0; row < 4; ++row) {
             const int idx = base + row;
             // The range check is made for each row, so a matrix that straddles the end of the
             // table keeps its valid rows and has 0 only in the others.
             o[row] = idx < 0 || idx >= kConsts ? 0.0f : float(Dot(r[2], Row(c, idx), 4));
         }
         return o;
     }},
};

// Inputs: random values in [-4, 4], with the special values of the scalar instructions in the
// first lanes (0, 1, -1, -0 and the rounding edges of a0).
void MakeInputs(Inputs& in, uint32_t seed)
{
    // The registers are drawn before the constants from one generator, so changing the order or
    // number of draws changes all later values for the same seed.
    Rng rng(seed);
    for (int k = 1; k <= 3; ++k)
        for (int i = 0; i < kLanes; ++i)
            for (int c = 0; c < 4; ++c)
                in.r[k][i][c] = rng.Uniform(-4.0f, 4.0f);
    // The columns matter because the scalar cases read different components: x feeds rcp, expp and
    // a0, y feeds rsq and logp, z feeds exp, and w feeds log and the relative matrix.
    const float specials[][4] = {{0, 0, 0, 0},
                                 {1, 1, 1, 1},
                                 {-1, -1, -1, -1},
                                 {-0.0f, -0.0f, -0.0f, -0.0f},
                                 {0.5f, -0.5f, 2.5f, 1.49f},
                                 {-60.4f, 3.0f, 127.0f, 200.0f},
                                 {1e-30f, 4.0f, -130, -1.5f}};
    // Row s overwrites lane s of r1 only, so r2 and r3 stay random there. There must be at least
    // as many lanes as rows.
    for (size_t s = 0; s < sizeof specials / sizeof specials[0]; ++s)
        for (int c = 0; c < 4; ++c)
            in.r[1][s][c] = specials[s][c];
    for (int k = 0; k < kConsts; ++k)
        for (int c = 0; c < 4; ++c)
            in.c[k][c] = rng.Uniform(-2.0f, 2.0f);
}

bool Close(float got, float want)
{
    // Infinities need the exact test, since infinity minus infinity is NaN and would never pass
    // the tolerance below.
    if (std::isinf(want) || want == -FLT_MAX || want == FLT_MAX)
        return got == want;
    // The tolerance is absolute up to magnitude 1 and relative above it: 2e-5 for an expected
    // 0.125, 0.02 for an expected 1000. A NaN result fails, because the comparison is then false.
    return std::fabs(double(got) - double(want)) <= 2e-5 * std::max(1.0, std::fabs(double(want)));
}

// GoogleTest finds this overload by argument type and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const VsCase& c, std::ostream* os) { *os << c.name; }

class VertexInstruction : public ::testing::TestWithParam<VsCase> {};

TEST_P(VertexInstruction, MatchesDocumentedResult)
{
    const VsCase& tc = GetParam();
    // def lines go before the instructions.
    std::string defs, body;
    // Splits the body at newlines and sorts the lines by prefix. For "def c9, ...\nadd oT0, r1,
    // c9" the first line goes to defs and the second to body, each with its newline restored.
    for (const char* p = tc.body; *p;) {
        const char* e = std::strchr(p, '\n');
        const std::string line(p, e ? e : p + std::strlen(p));
        (line.rfind("def", 0) == 0 ? defs : body) += line + "\n";
        // The last line has no newline, so its length takes p to the terminator and ends the loop.
        p = e ? e + 1 : p + line.size();
    }
    // The inputs are copied to r1, r2 and r3 first, so the bodies work on temporaries and can use
    // r4 upwards as scratch.
    const std::string source = "vs_1_1\n" + defs +
                               "dcl_position v0\ndcl_texcoord0 v1\ndcl_texcoord1 v2\ndcl_texcoord2 v3\n"
                               "mov oPos, v0\nmov r1, v1\nmov r2, v2\nmov r3, v3\n" +
                               body;
    auto prog = shadertest::VertexProgramFrom(source);
    ASSERT_TRUE(prog);

    Inputs in;
    MakeInputs(in, 7);
    auto batch = std::make_unique<sm1::VertexBatch>();
    batch->count = kLanes;
    for (int i = 0; i < kLanes; ++i)
        for (int c = 0; c < 4; ++c) {
            // The batch is laid out by register, component and lane, the last two swapped from
            // Inputs. v0 carries the lane number, so the oPos check below shows whether lanes were
            // mixed up.
            batch->in[0][c][i] = float(i);
            for (int k = 1; k <= 3; ++k)
                batch->in[k][c][i] = in.r[k][i][c];
            batch->oT[0][c][i] = 777.0f; // components the instruction must not touch
        }
    sm1::RunVertexProgram(*prog, in.c, kConsts, *batch);

    for (int i = 0; i < kLanes; ++i) {
        // The empty first element lets a reference use the register number as its index, as in the
        // assembly text.
        const V4 r[4] = {{}, in.r[1][i], in.r[2][i], in.r[3][i]};
        const V4 want = tc.ref(r, in.c);
        for (int c = 0; c < 4; ++c) {
            const float got = batch->oT[0][c][i];
            if (tc.mask & (1 << c))
                EXPECT_TRUE(Close(got, want[c]))
                    << tc.name << " lane " << i << " component " << c << ": got " << got << ", want " << want[c];
            else
                EXPECT_EQ(got, 777.0f) << tc.name << " lane " << i << " component " << c << " was written";
            EXPECT_EQ(batch->oPos[c][i], float(i));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Instructions, VertexInstruction, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<VsCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "m4x4 over temporaries" becomes "m4x4_over_temporaries". The cast
                             // matters because isalnum is undefined for negative char values.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(VertexExecution, OutputsAreRoutedAndColoursClamped)
{
    auto prog = shadertest::VertexProgramFrom(
        "vs_1_1\ndcl_position v0\ndcl_color v5\n"
        "mov oPos, v0\nmov oD0, v5\nmov oD1, -v5\nmov oFog, v5.y\nmov oPts, v5.z\nmov oT7, v5.wzyx\n");
    ASSERT_TRUE(prog);
    EXPECT_EQ(prog->outputs, sm1::kOutPosition | sm1::kOutDiffuse | sm1::kOutSpecular | sm1::kOutFog |
                                 sm1::kOutPointSize | (sm1::kOutTexCoord0 << 7));
    EXPECT_EQ(prog->texCoordMask[7], 0xF);
    // One bit for each v register read, so v0 and v5 give 0x21. The inputs list is instead packed
    // in declaration order, which is why v5 is entry 1.
    EXPECT_EQ(prog->inputsRead, (1u << 0) | (1u << 5));
    ASSERT_EQ(prog->inputs.size(), 2u);
    EXPECT_EQ(prog->inputs[1].usage, sm1::kUsageColor);
    EXPECT_EQ(prog->inputs[1].reg, 5);

    auto b = std::make_unique<sm1::VertexBatch>();
    b->count = 3;
    // One row for each lane. 2.0 and -3.0 exceed the colour range on either side, and oD1 takes
    // the negated values, so -3.0 expects 0 in oD0 and 1 in oD1.
    const float col[3][4] = {{0.25f, 2.0f, -3.0f, 0.5f}, {-1.0f, 0.75f, 1.5f, 1.0f}, {std::nanf(""), 0, 1, 0.1f}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c) {
            b->in[0][c][i] = 1.0f;
            b->in[5][c][i] = col[i][c];
        }
    b->oPos[0][3] = 99.0f; // lanes past count stay as they were
    // The program names no constants, so a null table with a count of 0 is enough.
    sm1::RunVertexProgram(*prog, nullptr, 0, *b);
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 4; ++c) {
            const float x = col[i][c];
            const float clamped = x > 0 ? std::min(x, 1.0f) : 0.0f; // NaN reads as 0
            EXPECT_EQ(b->oD[0][c][i], clamped) << i << " " << c;
            const float neg = -x > 0 ? std::min(-x, 1.0f) : 0.0f;
            EXPECT_EQ(b->oD[1][c][i], neg) << i << " " << c;
        }
        // Fog and point size are expected unclamped, unlike the colours: lane 0 gives 2.0 and
        // -3.0. The reversed swizzle puts w into the x component of oT7.
        EXPECT_TRUE(b->oFog[i] == col[i][1]);
        EXPECT_TRUE(b->oPts[i] == col[i][2]);
        EXPECT_EQ(b->oT[7][0][i], col[i][3]);
    }
    EXPECT_EQ(b->oPos[0][3], 99.0f);
}

TEST(VertexExecution, ConstantsPastTheCallersCountReadZero)
{
    auto prog = shadertest::VertexProgramFrom("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oT0, c5\nmov oT1, c1\n");
    ASSERT_TRUE(prog);
    // Only c0 and c1 are supplied. c1 is the last valid row and must come through unchanged, while
    // c5 lies past the count of 2 and must read as zero.
    const float c[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    auto b = std::make_unique<sm1::VertexBatch>();
    b->count = 1;
    for (int k = 0; k < 4; ++k)
        b->in[0][k][0] = 0;
    sm1::RunVertexProgram(*prog, c, 2, *b);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(b->oT[0][k][0], 0.0f);
        EXPECT_EQ(b->oT[1][k][0], c[1][k]);
    }
}

} // namespace
