// Validation of token streams at shader creation: malformed streams are refused with a reason,
// and every stream that is accepted runs without touching memory it should not.
#include "shader/tokens.h"
#include "shader_util.h"

namespace {

using namespace sm1;
using shadertest::AssembleOrFail;

// Feeds token streams to ValidateShader, CreateVertexProgram and CreatePixelProgram and checks
// both the verdict and the text explaining it. A table of hand-built faulty streams goes through
// all three functions. Further tests settle how the length is found, that the two kinds of program
// are not interchangeable, and that the limits passed in decide versions and constants. The last
// test damages assembled programs at random and executes whatever creation still accepts, so that
// a gap in the validation can show itself while a program runs.
constexpr uint32_t kEnd = kEndToken;
// Operand tokens for register 0 of their files; the register number sits in the low bits, so
// 0x800F0002 is r2 and 0xA0E40060 is c96. V0 and V0Dcl name the same register, once as a source
// and once as the destination of a declaration.
constexpr uint32_t R0 = 0x800F0000, V0 = 0x90E40000, C0 = 0xA0E40000, V0Dcl = 0x900F0000, OPos = 0xC00F0000;

struct BadStream {
    const char* name;
    std::vector<uint32_t> tokens;
    // Searched for as a substring, so it can leave out whatever else the message says.
    const char* reason; // part of the explanation
    // Rows that leave this out are judged by the default limits; only the rows about device
    // versions set their own.
    Sm1Limits caps = Sm1Limits();
};

// Changes the pixel shader version only, so a refusal under these limits comes from that version
// and not from another limit.
Sm1Limits PixelCaps(uint32_t ps)
{
    Sm1Limits c;
    c.pixelShaderVersion = ps;
    return c;
}
Sm1Limits NoVertexShaders()
{
    Sm1Limits c;
    // Zero lies below every vertex shader version, so even vs_1_1 counts as above the device's.
    c.vertexShaderVersion = 0;
    return c;
}

// A row should break one rule and otherwise be well formed, because the validator may report a
// different fault first and the reason would not match. That is why many vertex rows carry a
// position declaration and a write to oPos although they test something else. When adding a row,
// put the smallest valid program around the fault: for c96, the number is just one past c95, the
// last of 96 constants.
const BadStream kBadStreams[] = {
    {"empty", {}, "empty"},
    {"version only", {kPs11}, "no end token within 1 tokens"},
    {"no end token", {kPs11, 0x1, R0, V0}, "no end token"},
    {"cut in an instruction", {kVs11, 0x14, OPos}, "cut off by the end"},
    {"not a version token", {0x12345678, kEnd}, "does not start with a version token"},
    {"vs_2_0", {0xFFFE0200, kEnd}, "vertex shader version 2.0 is not supported"},
    {"ps_2_0", {0xFFFF0200, kEnd}, "pixel shader version 2.0 is not supported"},
    {"ps_1_0", {0xFFFF0100, kEnd}, "not supported"},
    {"ps_1_4 on a ps_1_1 device",
     {kPs14, 0x1, R0, V0, kEnd},
     "above the device's pixel shader version",
     PixelCaps(kPs11)},
    {"vs_1_1 on a device without vertex shaders",
     {kVs11, kEnd},
     "above the device's vertex shader version",
     NoVertexShaders()},
    {"unknown opcode", {kPs11, 63, R0, V0, kEnd}, "unknown opcode 63"},
    {"vertex opcode in a pixel shader", {kPs11, kOpRcp, R0, V0, kEnd}, "rcp (token 1) is not available in ps_1_1"},
    {"pixel opcode in a vertex shader", {kVs11, kOpTex, R0, kEnd}, "tex (token 1) is not available in vs_1_1"},
    {"ps_1_4 opcode in ps_1_1", {kPs11, kOpBem, R0, V0, V0, kEnd}, "bem (token 1) is not available in ps_1_1"},
    {"phase in ps_1_1", {kPs11, kPhaseToken, kEnd}, "phase (token 1) is not available in ps_1_1"},
    {"comment past the end", {kPs11, CommentToken(100), 0, kEnd}, "runs past the end"},
    {"operand where an instruction belongs", {kPs11, R0, kEnd}, "is an operand where an instruction was expected"},
    {"instruction where an operand belongs", {kPs11, 0x1, 0x000F0000, V0, kEnd}, "is not an operand token"},
    {"reserved instruction bits", {kPs11, 0x20000001, R0, V0, kEnd}, "reserved bits are set in the instruction token"},
    {"wrong length field", {kPs11, 0x01000001, R0, V0, kEnd}, "length field 1 does not match"},
    {"reserved operand bits", {kPs11, 0x1, R0 | 0x4000, V0, kEnd}, "reserved bits are set in the destination"},
    {"partial precision", {kPs11, 0x1, R0 | (2u << 20), V0, kEnd}, "result modifier 0x2"},
    {"r2 in ps_1_1", {kPs11, 0x1, 0x800F0002, V0, kEnd}, "r2 cannot be written"},
    {"c8 in ps_1_4", {kPs14, 0x1, R0, 0xA0E40008, kEnd}, "c8 is out of range"},
    {"t4 in ps_1_1", {kPs11, kOpTex, 0xB00F0004, 0x1, R0, 0xB0E40004, kEnd}, "t0..t3"},
    {"v2 in a pixel shader", {kPs11, 0x1, R0, 0x90E40002, kEnd}, "v2 is out of range"},
    {"r12 in vs_1_1",
     {kVs11, 0x1F, 0x80000000, V0Dcl, 0x1, OPos, V0, 0x1, 0x800F000C, V0, kEnd},
     "r12 is out of range"},
    {"c96 on a 96-constant device",
     {kVs11, 0x1F, 0x80000000, V0Dcl, 0x1, OPos, 0xA0E40060, kEnd},
     "c96 is out of range"},
    {"rasteriser output 3", {kVs11, 0x1F, 0x80000000, V0Dcl, 0x1, 0xC00F0003, V0, kEnd}, "rasteriser output 3"},
    {"relative addressing in a pixel shader",
     {kPs11, 0x1, R0, 0xA0E42000, kEnd},
     "relative addressing is not available"},
    {"two phase markers",
     {kPs14, 0x1, R0, C0, kPhaseToken, kPhaseToken, 0x1, R0, V0, kEnd},
     "more than one phase marker"},
    {"v before the phase marker",
     {kPs14, 0x1, R0, V0, kPhaseToken, 0x1, R0, C0, kEnd},
     "v0 is not available in phase 1"},
    {"bem after the phase marker",
     {kPs14, 0x1, R0, C0, kPhaseToken, kOpBem, 0x80030001, 0x80E40000, 0x80E40000, 0x1, R0, C0, kEnd},
     "bem is only available in phase 1"},
    {"texld after arithmetic in its phase",
     {kPs14, 0x1, R0, C0, kOpTex, 0x800F0001, 0xB0E40000, kPhaseToken, 0x1, R0, C0, kEnd},
     "texture instructions must come before the arithmetic instructions of their phase"},
    {"texld from r in phase 1",
     {kPs14, kOpTex, 0x800F0001, 0x80E40000, kPhaseToken, 0x1, R0, C0, kEnd},
     "texld reads r registers only in phase 2"},
    {"texld from an r register not written in phase 1",
     {kPs14, kOpTex, 0x800F0001, 0xB0E40000, kPhaseToken, kOpTex, 0x800F0002, 0x80E40003, 0x1, R0, 0x80E40002, kEnd},
     "r3.xyz must be written in phase 1"},
    {"texture instruction after arithmetic",
     {kPs11, 0x1, R0, V0, kOpTex, 0xB00F0000, kEnd},
     "must come before the arithmetic"},
    {"unpaired texm3x3pad",
     {kPs11, kOpTex, 0xB00F0000, kOpTexM3x3Pad, 0xB00F0001, 0xB0E40000, 0x1, R0, 0xB0E40000, kEnd},
     "texm3x3pad must be followed"},
    {"co-issue without a partner",
     {kPs11, 0x40000001, 0x80080000, V0, kEnd},
     "needs an arithmetic instruction before it"},
    {"co-issue in a vertex shader",
     {kVs11, 0x1F, 0x80000000, V0Dcl, 0x40000001, OPos, V0, kEnd},
     "co-issue is not available"},
    {"read before write", {kPs11, 0x1, R0, 0x80E40001, kEnd}, "r1.xyzw is read before it is written"},
    {"undeclared input", {kVs11, 0x1, OPos, V0, kEnd}, "v0 is read but not declared"},
    {"unknown usage", {kVs11, 0x1F, 0x8000001F, V0Dcl, 0x1, OPos, V0, kEnd}, "unknown usage 31"},
    {"no oPos", {kVs11, 0x1F, 0x80000000, V0Dcl, kEnd}, "oPos is never written"},
    {"no r0", {kPs11, kOpTex, 0xB00F0000, kEnd}, "r0 is never written"},
};

TEST(Validation, MalformedStreamsAreRefusedWithAReason)
{
    for (const BadStream& bad : kBadStreams) {
        std::string why;
        // Starts at a value no refusal should leave behind, so the check for 0 proves that the
        // validator writes the length on failure too.
        size_t length = 99;
        EXPECT_FALSE(ValidateShader(bad.tokens.data(), bad.tokens.size(), bad.caps, &why, &length)) << bad.name;
        EXPECT_EQ(length, 0u) << bad.name;
        // Checking the text and not just the refusal catches a stream that is turned down for the
        // wrong cause.
        EXPECT_NE(why.find(bad.reason), std::string::npos) << bad.name << ": want '" << bad.reason << "', got: " << why;
        // Creation refuses it the same way, for either kind of program.
        std::string whyV, whyP;
        // One of the two calls gets a stream of the other kind, or one with no valid version, so
        // its explanation may differ from the table's. Only a non-empty text is required here.
        EXPECT_EQ(CreateVertexProgram(bad.tokens.data(), bad.tokens.size(), bad.caps, &whyV), nullptr) << bad.name;
        EXPECT_EQ(CreatePixelProgram(bad.tokens.data(), bad.tokens.size(), bad.caps, &whyP), nullptr) << bad.name;
        EXPECT_FALSE(whyV.empty());
        EXPECT_FALSE(whyP.empty());
    }
}

TEST(Validation, LengthIsFoundByWalkingTheStructure)
{
    // The end token inside a comment and the float bits of def do not end the stream; data after
    // the end token is not part of it.
    const uint32_t endBits = kEnd;
    float asFloat;
    std::memcpy(&asFloat, &endBits, 4);
    // The value of the end token stands at index 2 inside the comment, at index 7 as a constant of
    // def, and at index 13 as the real end. Searching for the value would stop at 2; stepping over
    // whole instructions reaches 13, for a length of 14 with the end token included.
    const std::vector<uint32_t> tokens = {
        kPs11, CommentToken(2), kEnd, 0xFFFFFFFF, kOpDef, 0xA00F0000, 0, kEnd, 0, 0, 0x1,
        R0,    0xA0E40000,      kEnd, 0xDEADBEEF, 0x1234};
    std::string why;
    size_t length = 0;
    EXPECT_TRUE(ValidateShader(tokens.data(), tokens.size(), Sm1Limits(), &why, &length)) << why;
    EXPECT_EQ(length, 14u);
    auto prog = CreatePixelProgram(tokens.data(), tokens.size(), Sm1Limits(), &why);
    ASSERT_TRUE(prog) << why;
    EXPECT_EQ(prog->SizeInBytes(), 14u * 4);
    // The program keeps just the 14 tokens of the shader, without the two that follow the end.
    EXPECT_EQ(prog->tokens.back(), kEnd);
    // A bounded scan stops at the bound.
    EXPECT_FALSE(ValidateShader(tokens.data(), 13, Sm1Limits(), &why, &length));
    // With 13 tokens, indices 0 to 12, the real end token is just out of reach, and the two
    // lookalikes must not be taken for it.
    EXPECT_NE(why.find("no end token within 13 tokens"), std::string::npos) << why;
}

TEST(Validation, KindOfProgramMustMatch)
{
    const std::vector<uint32_t> ps = AssembleOrFail("ps_1_1\nmov r0, v0\n");
    const std::vector<uint32_t> vs = AssembleOrFail("vs_1_1\ndcl_position v0\nmov oPos, v0\n");
    std::string why;
    // Both streams are valid for their own kind, as the last two checks confirm, so the mismatch
    // alone explains these refusals.
    EXPECT_EQ(CreateVertexProgram(ps.data(), ps.size(), Sm1Limits(), &why), nullptr);
    EXPECT_EQ(CreatePixelProgram(vs.data(), vs.size(), Sm1Limits(), &why), nullptr);
    EXPECT_NE(CreateVertexProgram(vs.data(), vs.size(), Sm1Limits(), &why), nullptr);
    EXPECT_NE(CreatePixelProgram(ps.data(), ps.size(), Sm1Limits(), &why), nullptr);
}

TEST(Validation, DeviceCapsDecideTheVersionsAndConstants)
{
    const std::vector<uint32_t> ps12 = AssembleOrFail("ps_1_2\nmov r0, v0\n");
    // The device's version is an upper bound: ps_1_2 passes at 1.2 and 1.4 and fails at 1.1, and
    // at 0, which stands for no pixel shaders. The null pointers show that the reason and the
    // length are optional.
    EXPECT_TRUE(ValidateShader(ps12.data(), ps12.size(), PixelCaps(kPs12), nullptr, nullptr));
    EXPECT_TRUE(ValidateShader(ps12.data(), ps12.size(), PixelCaps(kPs14), nullptr, nullptr));
    EXPECT_FALSE(ValidateShader(ps12.data(), ps12.size(), PixelCaps(kPs11), nullptr, nullptr));
    EXPECT_FALSE(ValidateShader(ps12.data(), ps12.size(), PixelCaps(0), nullptr, nullptr));

    // c200 needs at least 201 constants, so it fails with the default 96 and passes with 256. The
    // assembler lets it through, which leaves the decision to validation.
    const std::vector<uint32_t> vs = AssembleOrFail("vs_1_1\ndcl_position v0\nmov oPos, c200\n");
    Sm1Limits caps;
    EXPECT_FALSE(ValidateShader(vs.data(), vs.size(), caps, nullptr, nullptr));
    caps.maxVertexShaderConst = 256;
    EXPECT_TRUE(ValidateShader(vs.data(), vs.size(), caps, nullptr, nullptr));
}

// Random damage to valid streams: validation never misbehaves, and whatever it accepts runs
// (under the sanitizers, any out-of-bounds access fails the test).
TEST(Validation, DamagedStreamsNeverCrashAndAcceptedOnesRun)
{
    // Between them the sources cover address-relative constants, texture matrices, depth output,
    // co-issue and both phases of ps_1_4, so that damage lands on many different rules.
    const char* const sources[] = {
        "vs_1_1\ndcl_position v0\ndcl_normal v1\nm4x4 oPos, v0, c0\nmov a0.x, v1.x\nmov oT0, c[a0.x + 8]\n"
        "dp3 r0, v1, c4\nlit r1, r0\nmov oD0, r1\nexpp r2, r0.y\nlogp r3, r0.z\nmov oT1, r2\nmov oT2, r3\n",
        "ps_1_1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3spec t3, t0_bx2, c0\n"
        "mul r0.rgb, t3, v0\n+mov r0.a, v1.a\n",
        "ps_1_3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\ntexkill t0\nmov r0, t0\n",
        "ps_1_4\ntexld r0, t0\ntexcrd r1.rgb, t1.xyw\ntexcrd r5.rgb, t2\nbem r2.rg, r0, r1\nmov r2.b, c1\nphase\n"
        "texld r3, r1_dz\ntexld r4, r2\n"
        "texdepth r5\nmul r0.rgb, r3, r4\n+mov r0.a, c0.a\n",
    };
    // A fixed seed makes the run repeatable: the same edits come up in the same order. An
    // additional call to rng anywhere in the loops changes everything after it.
    shadertest::Rng rng(99);
    shadertest::TestTexture tex[8];
    PixelContext ctx{};
    for (int s = 0; s < 8; ++s) {
        tex[s].stage = s;
        // The context stores pointers to tex, so the array has to outlive the runs below. All
        // eight stages are filled because a damaged register number may select a stage the source
        // did not use.
        ctx.stage[s] = {&tex[s], shadertest::SampleTestTexture};
    }
    ctx.maxValue = 8;
    auto pb = std::make_unique<PixelBatch>();
    auto vb = std::make_unique<VertexBatch>();
    // Gives defined values to the fields the loops below do not fill. The batches are reused, so
    // later runs still see what earlier ones left there.
    std::memset(pb.get(), 0, sizeof *pb);
    std::memset(vb.get(), 0, sizeof *vb);
    float constants[96][4] = {};
    int accepted = 0, refused = 0;
    for (const char* src : sources) {
        const std::vector<uint32_t> original = AssembleOrFail(src);
        for (int n = 0; n < 1500; ++n) {
            // A fresh copy each time, so damage does not pile up over the 1500 rounds of a source.
            std::vector<uint32_t> t = original;
            // One edit in about three quarters of the rounds and two in the rest.
            const int edits = 1 + int(rng.Next() % 4 == 0);
            for (int e = 0; e < edits; ++e) {
                // Index 0 is left out, so the version token survives and the stream keeps its
                // kind. The remainder needs a size of at least 2, which the check at the end of
                // the loop body secures for a second edit.
                const size_t at = 1 + rng.Next() % (t.size() - 1);
                switch (rng.Next() % 8) {
                case 0:
                    t[at] ^= 1u << (rng.Next() % 32);
                    break;
                case 1:
                    t[at] = rng.Next();
                    break;
                case 2:
                    // Keeps tokens 0 to at - 1, so at least the last token is lost; with at = 1
                    // only the version token remains.
                    t.resize(at);
                    break;
                case 3:
                    // Replaces the low 11 bits and leaves the register type and modifiers as they
                    // were, which tends to give a well-formed operand with a number out of range.
                    t[at] = (t[at] & 0xFFFFF800u) | (rng.Next() & 0x7FF);
                    break; // register number
                // Cases 4 to 7 land here, so half of the edits flip one of bits 16 to 27.
                default:
                    t[at] ^= 1u << (16 + rng.Next() % 12);
                    break; // mask, swizzle, modifiers
                }
                if (t.size() < 2)
                    break;
            }
            std::string why;
            Sm1Limits caps;
            if (sm1::IsVertexVersion(t[0])) {
                auto prog = CreateVertexProgram(t.data(), t.size(), caps, &why);
                if (!prog) {
                    ++refused;
                    EXPECT_FALSE(why.empty());
                    continue;
                }
                ++accepted;
                vb->count = kVertexLanes;
                // Values up to a million matter for the first source: a0.x is loaded from v1.x, so
                // c[a0.x + 8] can point far outside the 96 constants whose count is passed to the
                // run.
                for (int i = 0; i < kVertexLanes; ++i)
                    for (int r = 0; r < kVertexInputs; ++r)
                        for (int c = 0; c < 4; ++c)
                            vb->in[r][c][i] = rng.Uniform(-1e6f, 1e6f);
                RunVertexProgram(*prog, constants, 96, *vb);
            } else {
                auto prog = CreatePixelProgram(t.data(), t.size(), caps, &why);
                if (!prog) {
                    ++refused;
                    EXPECT_FALSE(why.empty());
                    continue;
                }
                ++accepted;
                pb->count = kPixelLanes;
                // Sets all eight coordinate sets, including those the undamaged source does not
                // read, as an accepted edit may have redirected a register.
                for (int i = 0; i < kPixelLanes; ++i)
                    for (int s = 0; s < 8; ++s)
                        for (int c = 0; c < 4; ++c)
                            pb->t[s][c][i] = rng.Uniform(-1e3f, 1e3f);
                RunPixelProgram(*prog, ctx, *pb);
                for (int c = 0; c < 4; ++c)
                    for (int i = 0; i < kPixelLanes; ++i)
                        EXPECT_TRUE(pb->out[c][i] >= 0.0f && pb->out[c][i] <= 1.0f);
            }
        }
    }
    // The 6000 rounds are split between the two counters. The lower bounds make sure that the run
    // really executed programs and really met refusals, so edits that are too harsh or too mild
    // are noticed.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 1000);
}

} // namespace
