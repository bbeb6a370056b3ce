// The assembler: token encodings, round trips through the disassembler, debug information, and
// the error messages for bad sources.
#include <set>

#include "shader/isa.h"
#include "shader/tokens.h"
#include "shader_util.h"

namespace {

using shadertest::AssembleOrFail;

// A corpus that uses every instruction of both models.
const char* const kCorpus[] = {
    // vs_1_1: every instruction, usage, register kind, swizzle and relative addressing
    "vs_1_1\n"
    "def c90, 1, 0.5, -2.5, 0.001\n"
    "dcl_position v0\ndcl_normal v1\ndcl_tangent v2\ndcl_texcoord v3\ndcl_texcoord1 v4\ndcl_color v5\n"
    "dcl_color1 v6\ndcl_blendweight v7\ndcl_blendindices v8\ndcl_psize v9\ndcl_binormal v10\ndcl_fog v11\n"
    "dcl_depth v12\ndcl_sample v13\ndcl_tessfactor v14\ndcl_positiont v15\n"
    "m4x4 oPos, v0, c0\n"
    "mov r0, v1\nmov r1, v2\n"
    "m4x3 r2.xyz, v1, c4\nm3x4 r3, v2, c8\nm3x3 r4.xyz, r0, c12\nm3x2 r5.xy, r1, c16\n"
    "add r6, r0, r1\nsub r7, r0, -r1.wzyx\nmul r8, r0.xxyy, c20\nmad r9, r0, r1, c21\n"
    "dp3 r10, r0, r1\ndp4 r11.w, r1, c22\nmin r6, r0, r1\nmax r7, r0, r1.y\nslt r8, r0, c23.x\nsge r9, r0, r1\n"
    "rcp r10.x, r0.w\nrsq r10.y, r0.x\nexp r11, r0.y\nexpp r6, r0.z\nlog r7, r0.z\nlogp r8, r0.w\n"
    "lit r9, r1\ndst r10, r1, r0\nfrc r11.xy, r1\n"
    "mov a0.x, r6.x\nmov r2, c[a0.x + 24]\nmov r3, c[a0.x]\nnop\n"
    "mov oD0, r0\nmov oD1, r1\nmov oT0, v3\nmov oT7.xy, r2\nmov oFog, r3.x\nmov oPts, r3.y\n"
    "m4x4 oT1, v4, c[a0.x + 30]\n",

    // ps_1_1: bump instructions, arithmetic, modifiers, co-issue
    "ps_1_1\n"
    "def c0, 1, 0, 0.5, 1\ndef c7, -1, -0.25, 0, 0.75\n"
    "tex t0\ntexbem t1, t0\ntexbeml t2, t0\ntexreg2ar t3, t0\n"
    "add r0, t0, t1\nsub r1, -t1_bias, 1-t2\nmul_x2 r1.rgb, t3, v0_bx2\n+mad_d2 r1.a, -v1_bx2.a, c0, r0.b\n"
    "lrp_sat r0, c0, r0, r1\ndp3_x4 r1, r0_bx2, c7\nmov r0.a, v1.a\ncnd r0, r0.a, r1, v0\nnop\n",

    "ps_1_1\ntexcoord t0\ntexreg2gb t1, t0\ntexm3x2pad t2, t0_bx2\ntexm3x2tex t3, t0_bx2\nmov r0, t3\n",
    "ps_1_1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3spec t3, t0_bx2, c5\nmov r0, t3\n",
    "ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3vspec t3, t0\nmul r0, t3, t0\n",
    "ps_1_1\ntexkill t0\ntex t1\nmul r0, t1, v0\n",
    "ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmul r0, t3, t0\n",

    // ps_1_2, ps_1_3
    "ps_1_2\ntex t0\ntexreg2rgb t1, t0\ntexdp3tex t2, t0_bx2\ntexdp3 t3, t0\n"
    "dp4 r0, t1, t2\ncmp r1, t3_bias, t1, -t2\nadd r0, r0, r1\n",
    "ps_1_2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3\n",
    "ps_1_2\ntex t0\ntexbem t1, t0_bx2\nmov r0, t1\n",
    "ps_1_3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\nmov r0, t0\n",

    // ps_1_4: both phases, every selector and modifier
    "ps_1_4\n"
    "def c0, 0.5, 0.25, 1, 0\n"
    "texld r0, t0\ntexld r1, t1.xyz\ntexld r2, t2.xyw\ntexld r3, t3_dw.xyw\ntexcrd r4.rgb, t4\ntexcrd r5.rg, t5_dw.xyw\n"
    "bem r1.rg, r0, r1_bx2\nmul_x8 r4.rgb, r4, c0\n+mov_sat r4.a, c0.b\n"
    "phase\n"
    "texld r1, r1\ntexld r2, r4_dz\ntexkill r0\ntexdepth r5\n"
    "cnd r0, r1.r, r2, -c0_x2\ncmp_d4 r1, r2.g, r0_bias, 1-r2\nadd_d8 r2.rb, r0, -r1\nsub_x2 r3, r1_x2, c0.a\n"
    "lrp r0.rgb, r1, r2, r3\n+mov r0.a, r2.a\n",
    "ps_1_4\ntexld r0, t0\ntexcrd r1.xyz, t1.xyw\ntexkill t2\nphase\ntexld r2, t2\nmul r0.rgb, r0, r2\n+mov r0.a, r2.a\n",
};

// Whole streams are compared, so a wrong opcode, register number, mask, swizzle or modifier bit
// shows up. In the m4x4 case -v0.yxzw becomes 0x91E10000, where plain v0 is 0x90E40000: the byte
// 0xE1 holds the swizzle at two bits per component from the lowest up (1, 0, 2, 3), and the 1
// after the leading 9 is the negation. The co-issued mov has 0x40000000 added to its opcode token.
TEST(Assembler, EncodesTheDocumentedTokens)
{
    struct Case {
        const char* source;
        // The expected stream, from the version token to the end token 0x0000FFFF. An empty vector
        // marks a source that must be refused, so this field also chooses which checks the loop
        // runs.
        std::vector<uint32_t> tokens;
    } cases[] = {
        {"vs_1_1\ndcl_position v0\nmov oPos, v0\n",
         {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF}},
        {"vs_1_1\ndcl_texcoord3 v7\nmov oPos, c[a0.x + 2]\n", {}}, // a0 not written: refused (checked below)
        {"vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c8\nmov oT1.xy, -v0.yxzw\nmov oD0, c[1]\n",
         {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40008, 0x00000001,
          0xE0030001, 0x91E10000, 0x00000001, 0xD00F0000, 0xA0E40001, 0x0000FFFF}},
        {"ps_1_1\ndef c1, 1.0, 0.5, 0, -1\ntex t0\nmul_x2_sat r0.rgb, t0_bx2, 1-v1.a\n+mov r0.a, -c1_bias\n",
         {0xFFFF0101, 0x00000051, 0xA00F0001, 0x3F800000, 0x3F000000, 0x00000000, 0xBF800000, 0x00000042, 0xB00F0000,
          0x00000005, 0x81170000, 0xB4E40000, 0x96FF0001, 0x40000001, 0x80080000, 0xA3E40001, 0x0000FFFF}},
        {"ps_1_4\ntexld r0, t0_dw.xyw\nphase\nadd_d2 r0.rg, r0, v0\n",
         {0xFFFF0104, 0x00000042, 0x800F0000, 0xBAF40000, 0x0000FFFD, 0x00000002, 0x8F030000, 0x80E40000, 0x90E40000,
          0x0000FFFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> tokens;
        std::string errors;
        // The fourth argument asks for debug information. It is off here, because the comment
        // block it inserts after the version token would shift the tokens that follow.
        const bool ok = sm1::Assemble(c.source, std::strlen(c.source), "t.sh", false, tokens, errors);
        // The refused source reads c[a0.x + 2] with no earlier write to a0.x. The message is
        // searched for instead of compared whole, and the continue skips the stream comparison,
        // which has nothing to compare with.
        if (c.tokens.empty()) {
            EXPECT_FALSE(ok) << c.source;
            EXPECT_NE(errors.find("a0.x is used before it is written"), std::string::npos) << errors;
            continue;
        }
        ASSERT_TRUE(ok) << c.source << errors;
        EXPECT_EQ(tokens, c.tokens) << c.source;
    }
}

// Two properties are checked over the corpus: assembling the disassembly gives back the same
// tokens, and the instruction table holds no entry that the corpus leaves out. An instruction
// added to the table therefore fails this test until a corpus shader uses it.
TEST(Assembler, CorpusCoversEveryInstructionAndRoundTripsThroughTheDisassembler)
{
    // The opcode alone does not identify an instruction: tex in ps_1_1 and texld in ps_1_4 both
    // encode as 0x42. The second number keeps them apart: 0 for vs_1_1, 2 for ps_1_4 and 1 for the
    // other pixel versions.
    std::set<std::pair<uint32_t, int>> seen; // (opcode, version family)
    for (const char* source : kCorpus) {
        const std::vector<uint32_t> tokens = AssembleOrFail(source);
        // The checks below read tokens[0], so an empty stream has to end the test here.
        ASSERT_FALSE(tokens.empty());
        const std::string text = sm1::Disassemble(tokens.data(), tokens.size());
        // The second assembly is compared by tokens and not by text, since the disassembler may
        // spell an operand in another way than the corpus does.
        const std::vector<uint32_t> again = AssembleOrFail(text);
        EXPECT_EQ(again, tokens) << "source:\n" << source << "disassembly:\n" << text;

        // The device accepts every corpus shader.
        std::string why;
        EXPECT_TRUE(sm1::ValidateShader(tokens.data(), tokens.size(), sm1::Sm1Limits(), &why, nullptr))
            << why << source;

        // The version bit comes from the first token and narrows the table lookup to the
        // instructions of that version.
        const uint8_t vbit = sm1::VersionBit(tokens[0]);
        // The walk starts after the version token and moves from opcode to opcode. It has no case
        // for comment blocks, so it relies on a corpus assembled without debug information.
        for (size_t pos = 1; pos < tokens.size() && tokens[pos] != sm1::kEndToken;) {
            const sm1::OpInfo* op = sm1::FindOp(tokens[pos] & 0xFFFF, vbit);
            // An unknown opcode must stop the test, because the operand count that leads to the
            // next instruction comes from this entry.
            ASSERT_NE(op, nullptr);
            seen.insert({op->opcode, vbit == sm1::kVerVs11 ? 0 : vbit == sm1::kVerPs14 ? 2 : 1});
            // One step covers the opcode token and its operand tokens. A mov has a destination and
            // a source, so it moves the position by three; a def has a register and four numbers,
            // so it moves it by six.
            pos += 1 + size_t(sm1::ParamCount(*op));
        }
    }
    // The check now runs the other way, from the table to the corpus, which finds instructions
    // that no shader uses.
    for (size_t i = 0; i < sm1::kOpTableSize; ++i) {
        const sm1::OpInfo& op = sm1::kOpTable[i];
        // One family is enough. An instruction that several families share counts as covered once
        // it was seen in one of them.
        bool covered = false;
        for (int family = 0; family < 3; ++family) {
            const uint8_t bits = family == 0 ? sm1::kVerVs11 : family == 1 ? sm1::kVerPs1x : sm1::kVerPs14;
            // Both conditions are needed: the entry must exist in this family and its opcode must
            // have been seen there. Without the first, a table entry could be covered by a
            // different instruction that has the same opcode in another family.
            if ((op.versions & bits) && seen.count({op.opcode, family}))
                covered = true;
        }
        EXPECT_TRUE(covered) << op.name << " is not in the corpus";
    }
}

TEST(Assembler, SyntaxVariantsGiveTheSameTokens)
{
    const std::pair<const char*, const char*> same[] = {
        {"ps.1.1\ntex t0\nmov r0, t0\n", "ps_1_1\n  TEX   t0 ; comment\n/* block\ncomment */ mov r0 , t0 // more\n"},
        {"vs_1_1\ndcl_position v0\nmov oPos, v0.xyzw\n", "vs_1_1\r\ndcl_position0 v0.xyzw\r\nMOV OPOS, V0\r\n"},
        {"vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[a0.x + 3]\n",
         "vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[ 3 + a0.x ]\n"},
        {"ps_1_1\nmov r0, v0.a\n", "ps_1_1\nmov r0.rgba, v0.aaaa\n"},
        {"ps_1_4\ntexld r0, t0_da.xyw\n", "ps_1_4\ntexld r0, t0.xyw_dw\n"},
        {"vs_1_1\ndef c0, 1, 2, 3, 4\ndcl_position v0\nmov oPos, c0\n",
         "vs_1_1\ndef c0, 1.0f, +2., 3e0, 0.4e1\ndcl_position v0\nmov oPos, c0\n"},
        {"ps_1_1\nmov r0.rgb, v0\n+mov r0.a, v1\n", "ps_1_1\nmov r0.xyz, v0\n + mov r0.w, v1\n"},
    };
    for (const auto& [a, b] : same) {
        std::vector<uint32_t> ta, tb;
        std::string ea, eb;
        const bool okA = sm1::Assemble(a, std::strlen(a), "a", false, ta, ea);
        const bool okB = sm1::Assemble(b, std::strlen(b), "b", false, tb, eb);
        // Both results are checked before the streams are compared. A failed assembly leaves its
        // stream empty, so two failures would otherwise compare as equal.
        EXPECT_TRUE(okA) << ea;
        EXPECT_TRUE(okB) << eb;
        EXPECT_EQ(ta, tb) << a << "\n---\n" << b;
    }
}

// The same source is assembled without and with debug information. The second stream must be the
// first one plus a single comment block, and the block must lead from token offsets back to source
// lines.
TEST(Assembler, DebugInformationCarriesFileAndLines)
{
    const char* source = "vs_1_1\n\ndcl_position v0 ; input\n// nothing\nm4x4 oPos, v0, c0\n\nmov oD0, c4\n";
    std::vector<uint32_t> plain, debug;
    std::string errors;
    ASSERT_TRUE(sm1::Assemble(source, std::strlen(source), "Shader/06_v_diff.vsh", false, plain, errors)) << errors;
    ASSERT_TRUE(sm1::Assemble(source, std::strlen(source), "Shader/06_v_diff.vsh", true, debug, errors)) << errors;

    // Without it there is no comment; with it one block follows the version and nothing else changes.
    for (uint32_t t : plain)
        EXPECT_NE(t & 0x8000FFFF, 0x0000FFFEu);
    sm1::DebugInfo info;
    // A stream without the block must be reported as having no debug information, not as having an
    // empty record.
    EXPECT_FALSE(sm1::ReadDebugInfo(plain.data(), plain.size(), info));
    ASSERT_TRUE(sm1::ReadDebugInfo(debug.data(), debug.size(), info));
    EXPECT_EQ(info.fileName, "Shader/06_v_diff.vsh");
    // The length of the block is in bits 16 to 30 of its first token and does not include that
    // token, hence the 1. A token 0x0003FFFE would give 1 + 3 = 4.
    const size_t commentLen = 1 + ((debug[1] & 0x7FFF0000u) >> 16);
    // The size has to match before the comparison below, which would otherwise read past the end
    // of the debug stream.
    ASSERT_EQ(debug.size(), plain.size() + commentLen);
    // The version token is skipped on both sides, and on the debug side the comment block as well.
    // What remains must be identical up to the end token.
    EXPECT_TRUE(std::equal(plain.begin() + 1, plain.end(), debug.begin() + 1 + long(commentLen)));
    // The loop below indexes three entries, so any other count ends the test here.
    ASSERT_EQ(info.lines.size(), 3u);
    const uint32_t lines[] = {3, 5, 7};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(info.lines[k].second, lines[k]);
        // The offset names the instruction's token in the debug stream.
        const uint32_t opcode = debug[info.lines[k].first] & 0xFFFF;
        // The entries are in program order: the declaration, the matrix multiply and the mov. An
        // offset that ignored the inserted block would point at some other token.
        EXPECT_EQ(opcode, k == 0 ? sm1::kOpDcl : k == 1 ? sm1::kOpM4x4 : sm1::kOpMov);
    }
    // The device takes the debug stream as it is.
    std::string why;
    // The validator reports through this how many tokens the shader takes. It must count the
    // comment block and the end token, so that it equals the size of the whole stream.
    size_t length = 0;
    EXPECT_TRUE(sm1::ValidateShader(debug.data(), debug.size(), sm1::Sm1Limits(), &why, &length)) << why;
    EXPECT_EQ(length, debug.size());
}

// One source that must be refused, with what the error output has to contain. The test looks for
// the position and code together, and for the message text on its own.
struct BadSource {
    const char* source;
    int line;
    const char* code;    // "X2002"
    const char* message; // part of the message
};

// The first entries fail while the text is read, with X2xxx codes; most of the later ones parse
// but break a rule of the shader model and give X5000. Each source should have just the fault it
// names, since a second fault could hide a change in how the first is reported.
const BadSource kBadSources[] = {
    {"", 1, "X2001", "missing version line"},
    {"; only a comment\n", 1, "X2001", "missing version line"},
    {"mov r0, v0\nps_1_1\n", 1, "X2001", "must start with a version line"},
    {"ps_2_0\nmov r0, v0\n", 1, "X2001", "not supported"},
    {"ps_1_1\nmov r0, v0\nps_1_1\n", 3, "X2000", "second version line"},
    {"ps_1_1\nfoo r0, v0\n", 2, "X2002", "unknown instruction 'foo'"},
    {"ps_1_1\ntexld r0, t0\n", 2, "X2003", "not available in ps_1_1"},
    {"ps_1_4\ntex t0\n", 2, "X2003", "not available in ps_1_4"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v0\nlrp r0, v0, v0, v0\n", 4, "X2003", "'lrp' is not available in vs_1_1"},
    {"ps_1_1\nmov r0, t4\n", 2, "X2005", "t4 is out of range"},
    {"ps_1_1\nmov r2, v0\n", 2, "X2005", "r2 is out of range"},
    {"ps_1_4\nmov r0, c8\n", 2, "X2005", "c8 is out of range"},
    {"vs_1_1\ndcl_position v0\nmov r12, v0\n", 3, "X2005", "r12 is out of range"},
    {"vs_1_1\ndcl_position v16\n", 2, "X2005", "v16 is out of range"},
    {"vs_1_1\ndcl_position v0\nmov oPos, t0\n", 3, "X2004", "not available in vs_1_1"},
    {"ps_1_1\nmov oPos, v0\n", 2, "X2004", "not available in ps_1_1"},
    {"ps_1_1\nmov r0, x0\n", 2, "X2004", "is not a register"},
    {"ps_1_1\nmov r0.rb, v0\n", 2, "X5000", "write mask .xz is not available"},
    {"ps_1_1\nmov r0.xyy, v0\n", 2, "X2006", "must be in order"},
    {"ps_1_1\nmov r0.q, v0\n", 2, "X2006", "malformed write mask"},
    {"ps_1_1\nmov r0, v0.gr\n", 2, "X2007", "not available here"},
    {"ps_1_1\nmov r0, v0.r\n", 2, "X2007", "use .b or .a"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v0.xyzwx\n", 3, "X2007", "malformed swizzle"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v0\nrcp r0, v0\n", 4, "X2007", "rcp needs a replicate swizzle"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v0\nlogp r0, v0.xy\n", 4, "X2007", "logp needs a replicate swizzle"},
    {"ps_1_1\nmov r0, v0_x2\n", 2, "X2008", "only available in ps_1_4"},
    {"ps_1_1\nmov r0, v0_foo\n", 2, "X2008", "unknown source modifier"},
    {"ps_1_1\nmov r0, -1-v0\n", 2, "X2008", "cannot be combined"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v0_bx2\n", 3, "X2008", "only negation"},
    {"ps_1_4\nmov r0, v0_dz\n", 2, "X2008", "_dz and _dw only go on"},
    {"vs_1_1\ndcl_position v0\nmov_sat oPos, v0\n", 3, "X2009", "not available"},
    {"ps_1_1\nmul_x8 r0, v0, v1\n", 2, "X2009", "only available in ps_1_4"},
    {"ps_1_1\nmul_x2_x4 r0, v0, v1\n", 2, "X2009", "repeated"},
    {"ps_1_1\ntex_sat t0\n", 2, "X2009", "not available"},
    {"ps_1_1\nmov r0, v0, v1\n", 2, "X2010", "takes 2 operands, not 3"},
    {"ps_1_1\nadd r0, v0\n", 2, "X2010", "takes 3 operands"},
    {"ps_1_1\ndef c0, 1, 2, x, 4\n", 2, "X2011", "malformed number 'x'"},
    {"ps_1_1\ndef c0, 1, 2, 1.5.5, 4\n", 2, "X2011", "malformed number"},
    {"ps_1_1\ndef c0, 1, 2, 3\n", 2, "X2010", "takes 5 operands"},
    {"vs_1_1\ndcl_blah v0\n", 2, "X2012", "unknown usage 'blah'"},
    {"vs_1_1\ndcl v0\n", 2, "X2012", "needs a usage"},
    {"ps_1_1\ntex t0\n+tex t1\n", 3, "X2013", "co-issue"},
    {"ps_1_1\n#define X 1\n", 2, "X2000", "preprocessor"},
    // Validation of the assembled stream, at the line of the instruction.
    {"ps_1_1\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\n",
     1, "X5000", "9 arithmetic instructions"},
    {"ps_1_1\ntex t0\ntex t1\ntex t2\ntex t3\ntexkill t0\nmov r0, t0\n", 1, "X5000", "5 texture instructions"},
    {"ps_1_1\nmov r0, v0\ntex t0\n", 3, "X5000", "must come before the arithmetic"},
    {"ps_1_1\nmov r0, r1\n", 2, "X5000", "r1.xyzw is read before it is written"},
    {"ps_1_1\nmov r0, t0\n", 2, "X5000", "t0.xyzw is read before it is written"},
    {"ps_1_1\ntex t0\nmov t1.a, t0\nmov t2, t1\nmov r0, t2\n", 4, "X5000", "t1.xyz is read before it is written"},
    {"ps_1_1\ntex t0\ntexm3x2pad t1, t0\nmov r0, t0\n", 3, "X5000", "texm3x2pad must be followed"},
    {"ps_1_1\ntex t0\ntexm3x2tex t1, t0\nmov r0, t1\n", 3, "X5000", "must follow texm3x2pad"},
    {"ps_1_1\ntexbem t0, t1\nmov r0, t0\n", 2, "X5000", "earlier texture register"},
    {"ps_1_1\nmov r0.rgb, v0\n+mov r0.rgb, v1\n", 3, "X5000", "colour (.rgb) and the alpha (.a)"},
    {"ps_1_1\ncnd r0, v0.a, v0, v1\n", 2, "X5000", "must be r0.a"},
    {"ps_1_1\nmov r1, v0\n", 1, "X5000", "r0 is never written"},
    {"ps_1_4\ntexld r0, t0\nphase\nmov r1, r0.a\nmov r0, r1\n", 4, "X5000", "alpha does not survive"},
    {"ps_1_4\nmov r0, v0\nphase\nmov r0, c0\n", 2, "X5000", "v0 is not available in phase 1"},
    {"ps_1_4\ntexld r0, r1\n", 2, "X5000", "only in phase 2"},
    {"ps_1_4\nmov r0, c0\nphase\nphase\n", 4, "X5000", "more than one phase marker"},
    {"ps_1_4\nmov r1, c0\nphase\nbem r0.rg, r1, r1\nmov r0.ba, c0\n", 4, "X5000", "bem is only available in phase 1"},
    {"ps_1_4\ntexld r0, t0\ntexld r0, t1\n", 3, "X5000", "two texture instructions in one phase"},
    {"ps_1_4\ntexld r0, t0.xyw\ntexld r1, t0\nadd r0, r0, r1\n", 3, "X5000", "both .xyz and .xyw"},
    {"ps_1_4\nmov r0, t0\n", 2, "X5000", "can only be read by texld"},
    {"ps_1_4\ntexcrd r0.rgb, t0\nphase\ntexdepth r4\nmov r0, c0\n", 4, "X5000", "r5 only"},
    {"vs_1_1\ndcl_position v0\nmov r0, v0\n", 1, "X5000", "oPos is never written"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v1\n", 3, "X5000", "v1 is read but not declared"},
    {"vs_1_1\ndcl_position v0\ndcl_normal v1\nmad oPos, v0, v1, c0\n", 4, "X5000", "more than one input register"},
    {"vs_1_1\ndcl_position v0\nmad oPos, v0, c1, c0\n", 3, "X5000", "more than one constant register"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v0\ndcl_normal v1\n", 4, "X5000", "must come before the first instruction"},
    {"vs_1_1\ndcl_position v0\ndcl_normal v0\nmov oPos, v0\n", 3, "X5000", "declared twice"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v0\nm4x4 r0, r0, c0\n", 4, "X5000", "read before it is written"},
    {"vs_1_1\ndcl_position v0\nmov r0, v0\nm4x4 r0, r0, c0\nmov oPos, r0\n", 4, "X5000", "cannot also be a source"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v0\nmul a0.x, v0, c0\n", 4, "X5000", "only mov can write a0"},
};

TEST(Assembler, BadSourcesGiveClearErrors)
{
    for (const BadSource& bad : kBadSources) {
        // The vector starts with three tokens, so that finding it empty afterwards shows that a
        // failed call clears its output and does not merely leave it alone.
        std::vector<uint32_t> tokens{1, 2, 3};
        std::string errors;
        EXPECT_FALSE(sm1::Assemble(bad.source, std::strlen(bad.source), "bad.psh", false, tokens, errors))
            << bad.source;
        EXPECT_TRUE(tokens.empty());
        // The head of an error line. For the source with the unknown instruction foo it is
        // "bad.psh(2): error X2002: ".
        const std::string head = "bad.psh(" + std::to_string(bad.line) + "): error " + bad.code + ": ";
        EXPECT_NE(errors.find(head), std::string::npos) << "want " << head << "\nsource:\n"
                                                        << bad.source << "got:\n"
                                                        << errors;
        EXPECT_NE(errors.find(bad.message), std::string::npos) << "want '" << bad.message << "'\nsource:\n"
                                                               << bad.source << "got:\n"
                                                               << errors;
        // The output ends in a newline, so that further text can follow it and lines can be
        // counted, as the next test does.
        EXPECT_EQ(errors.back(), '\n');
    }
}

TEST(Assembler, EveryErrorIsReportedOnItsLine)
{
    const char* source = "ps_1_1\nfoo r0\nmov r0, r9\nmov r0, v0\nmul_q r0, v0, v0\n";
    std::vector<uint32_t> tokens;
    std::string errors;
    // With no file name the errors are reported under the name "memory".
    EXPECT_FALSE(sm1::Assemble(source, std::strlen(source), nullptr, false, tokens, errors));
    EXPECT_NE(errors.find("memory(2): error X2002"), std::string::npos) << errors;
    EXPECT_NE(errors.find("memory(3): error X2005"), std::string::npos) << errors;
    EXPECT_NE(errors.find("memory(5): error X2009"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3);
}

// Random and damaged sources must either give a stream that the validator accepts, or errors and
// no tokens. The remainders by 2, 3 and 5 choose the kind of characters, the starting text and the
// debug flag, so within 30 rounds all their combinations occur.
TEST(Assembler, AnyByteSequenceGivesAResultAndNoCrash)
{
    shadertest::Rng rng(5);
    // Characters of the assembler's own syntax, which get further into the parser than random
    // bytes do, and one byte outside ASCII.
    const std::string alphabet = "vps_1234.,+-[]ax rtcodDTPF;/\n\t*0x_bx2_sat\xff";
    // Both outputs are kept from round to round, so a failing call has to clear what the round
    // before it left.
    std::vector<uint32_t> tokens;
    std::string errors;
    for (int n = 0; n < 3000; ++n) {
        std::string s;
        const bool printable = n % 2 == 0;
        const size_t len = rng.Next() % 200;
        // A third of the rounds start from a working shader, so the damage also lands in sources
        // that are otherwise well formed.
        if (n % 3 == 0)
            s = kCorpus[rng.Next() % (sizeof kCorpus / sizeof kCorpus[0])];
        for (size_t k = 0; k < len; ++k) {
            const char c = printable ? alphabet[rng.Next() % alphabet.size()] : char(rng.Next());
            // About one character in four overwrites an earlier one, and the rest are appended.
            // The check for an empty string comes first, because the remainder by its size would
            // divide by zero.
            if (!s.empty() && rng.Next() % 4 == 0)
                s[rng.Next() % s.size()] = c;
            else
                s += c;
        }
        // The size is passed along because the random bytes can contain zeros, where a search for
        // the end of the string would stop too early.
        const bool ok = sm1::Assemble(s.data(), s.size(), "fuzz", n % 5 == 0, tokens, errors);
        if (ok) {
            std::string why;
            sm1::Sm1Limits caps;
            caps.maxVertexShaderConst = 256; // the assembler's own limit
            // Whatever the assembler accepts the validator must accept too, and the disassembler
            // must get through it.
            EXPECT_TRUE(sm1::ValidateShader(tokens.data(), tokens.size(), caps, &why, nullptr)) << why;
            (void)sm1::Disassemble(tokens.data(), tokens.size());
        } else {
            EXPECT_FALSE(errors.empty());
            EXPECT_TRUE(tokens.empty());
        }
    }
    // A null source of length zero has to be refused without being read.
    EXPECT_FALSE(sm1::Assemble(nullptr, 0, "none", false, tokens, errors));
}

} // namespace
