// Token stream back to source text. The output assembles to the same tokens (comment tokens come
// out as comment lines); a malformed stream is printed up to the point where it breaks, with a
// comment that says what is wrong.
#include <cstdio>
#include <cstring>

#include "shader/assembler.h"
#include "shader/isa.h"
#include "shader/tokens.h"

namespace sm1 {

namespace {

// Looks up the name that follows "dcl_", using the usage number as an index. Values past the end
// of the table give null, which the caller must test before building a string; Disassemble prints
// "?" instead.
const char* UsageText(uint32_t usage)
{
    static const char* const kNames[] = {"position", "blendweight", "blendindices", "normal",     "psize",
                                         "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                         "color",    "fog",         "depth",        "sample"};
    return usage < sizeof kNames / sizeof kNames[0] ? kNames[usage] : nullptr;
}

// Formats the operands of one instruction. Disassemble makes a new one per instruction, because
// the choice of component letters depends on the opcode as well as on the shader type.
struct Printer {
    bool vertex;
    bool colorLetters; // rgba rather than xyzw

    char Letter(int c) const { return (colorLetters ? "rgba" : "xyzw")[c & 3]; }

    std::string Register(uint32_t t) const
    {
        const uint32_t type = RegTypeOf(t), num = RegNumOf(t);
        char buf[48];
        // These outputs have names of their own instead of a prefix and number. A number above 2
        // drops through to the general path and comes out with the "?" prefix, so the names array
        // is never read out of range.
        if (vertex && type == kRegRastOut) {
            static const char* const names[] = {"oPos", "oFog", "oPts"};
            if (num < 3)
                return names[num];
        }
        // A relative constant carries its offset in the register number: 5 gives "c[a0.x + 5]",
        // while 0 is shortened to "c[a0.x]".
        if (type == kRegConst && (t & kAddrModeRelative)) {
            if (num == 0)
                return "c[a0.x]";
            snprintf(buf, sizeof buf, "c[a0.x + %u]", num);
            return buf;
        }
        const char* prefix = "?";
        switch (type) {
        case kRegTemp:
            prefix = "r";
            break;
        case kRegInput:
            prefix = "v";
            break;
        case kRegConst:
            prefix = "c";
            break;
        case kRegAddr:
            // One register type value serves both shader kinds, so the letter can't be chosen
            // without knowing which kind is being printed.
            prefix = vertex ? "a" : "t";
            break;
        case kRegAttrOut:
            prefix = "oD";
            break;
        case kRegTexCrdOut:
            prefix = "oT";
            break;
        default:
            break;
        }
        snprintf(buf, sizeof buf, "%s%u", prefix, num);
        return buf;
    }

    // A full mask is the default and prints nothing. Otherwise bit c selects letter c: mask 0x5
    // has bits 0 and 2 set and gives ".xz", or ".rb" with color letters.
    std::string Mask(uint32_t t) const
    {
        const uint32_t mask = (t & kWriteMaskMask) >> kWriteMaskShift;
        if (mask == 0xF)
            return std::string();
        std::string s = ".";
        for (int c = 0; c < 4; ++c)
            if (mask & (1u << c))
                s += Letter(c);
        return s;
    }

    // The field packs four 2-bit component numbers, the first in the lowest bits. For example 0x54
    // unpacks to 0, 1, 1, 1, which is trimmed to ".xy".
    std::string Swizzle(uint32_t t) const
    {
        const uint32_t swz = (t & kSwizzleMask) >> kSwizzleShift;
        if (swz == kSwizzleIdentity)
            return std::string();
        int comps[4];
        for (int c = 0; c < 4; ++c)
            comps[c] = int((swz >> (2 * c)) & 3);
        // The shortest spelling: trailing repeats of the last letter are implied.
        int len = 4;
        // Stops at the first pair that differs and keeps at least one letter, so four equal
        // components become a single one such as ".x".
        while (len > 1 && comps[len - 1] == comps[len - 2])
            --len;
        std::string s = ".";
        for (int c = 0; c < len; ++c)
            s += Letter(comps[c]);
        return s;
    }

    // Negation and "1-" go before the register, the other modifiers between the register and its
    // swizzle, as in "-r0_bx2.a". An unlisted modifier value is made visible as "_?".
    std::string Source(uint32_t t) const
    {
        const std::string reg = Register(t), swz = Swizzle(t);
        switch ((t & kSrcModMask) >> kSrcModShift) {
        case kSrcNone:
            return reg + swz;
        case kSrcNeg:
            return "-" + reg + swz;
        case kSrcBias:
            return reg + "_bias" + swz;
        case kSrcBiasNeg:
            return "-" + reg + "_bias" + swz;
        case kSrcSign:
            return reg + "_bx2" + swz;
        case kSrcSignNeg:
            return "-" + reg + "_bx2" + swz;
        case kSrcComp:
            return "1-" + reg + swz;
        case kSrcX2:
            return reg + "_x2" + swz;
        case kSrcX2Neg:
            return "-" + reg + "_x2" + swz;
        case kSrcDz:
            return reg + "_dz" + swz;
        case kSrcDw:
            return reg + "_dw" + swz;
        default:
            return reg + "_?" + swz;
        }
    }

    // The shift is a 4-bit signed number: 1 to 3 multiply by 2, 4 and 8, while 0xF, 0xE and 0xD
    // are -1 to -3 and divide. The shift suffix comes before saturation, as in "_x2_sat".
    static std::string Modifiers(uint32_t dst)
    {
        std::string s;
        switch ((dst & kDstShiftMask) >> kDstShiftShift) {
        case 1:
            s += "_x2";
            break;
        case 2:
            s += "_x4";
            break;
        case 3:
            s += "_x8";
            break;
        case 0xF:
            s += "_d2";
            break;
        case 0xE:
            s += "_d4";
            break;
        case 0xD:
            s += "_d8";
            break;
        default:
            break;
        }
        if (((dst & kResultModMask) >> kResultModShift) & kResultSaturate)
            s += "_sat";
        return s;
    }
};

// Nine significant digits are enough for any finite float to read back as the same bits;
// 0x3DCCCCCD prints as 0.100000001. The copy through memcpy reinterprets the bits without breaking
// aliasing rules.
std::string Float(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    char buf[32];
    snprintf(buf, sizeof buf, "%.9g", double(f));
    return buf;
}

} // namespace

std::string Disassemble(const uint32_t* tokens, size_t count)
{
    std::string out;
    char buf[96];
    if (!tokens || count == 0)
        return "// empty stream\n";
    const uint32_t version = tokens[0];
    // The version bit is zero for an unrecognized version. Later it also limits the opcode lookup
    // to instructions that exist in this version.
    const uint8_t vbit = VersionBit(version);
    if (!vbit) {
        snprintf(buf, sizeof buf, "// not a shader model 1 version token: 0x%08X\n", version);
        return buf;
    }
    out += VersionName(version);
    out += "\n";
    const bool vertex = vbit == kVerVs11;

    size_t pos = 1;
    while (pos < count) {
        const uint32_t t = tokens[pos];
        if (t == kEndToken)
            return out;
        // The parameter bit is part of the comparison, so a parameter token whose low bits happen
        // to match the comment opcode isn't taken for a comment.
        if ((t & (kOpcodeMask | kParamBit)) == kOpComment) {
            const size_t n = (t & kCommentSizeMask) >> kCommentSizeShift;
            // Since pos is below count, the subtraction can't wrap. Comparing against the tokens
            // that remain keeps the skip below from going past the end.
            if (n > count - pos - 1) {
                out += "// a comment runs past the end of the stream\n";
                return out;
            }
            // Just the size is printed, not the contents. The n >= 1 test must come first, as an
            // empty comment has no tag token to read.
            snprintf(buf, sizeof buf, "// comment of %zu tokens%s\n", n,
                     n >= 1 && tokens[pos + 1] == kDebugInfoTag ? " (debug information)" : "");
            out += buf;
            pos += 1 + n;
            continue;
        }
        // A parameter token where an instruction should start is rejected like an unknown opcode.
        // Without a known opcode the parameter count is unknown too, so the next instruction can't
        // be found and printing ends here.
        const OpInfo* op = (t & kParamBit) ? nullptr : FindOp(t & kOpcodeMask, vbit);
        if (!op) {
            snprintf(buf, sizeof buf, "// token %zu (0x%08X) is not an instruction of %s\n", pos, t,
                     VersionName(version));
            out += buf;
            return out;
        }
        const size_t params = size_t(ParamCount(*op));
        // Must come before the operands are read: everything below indexes p on the strength of
        // this check.
        if (params > count - pos - 1) {
            snprintf(buf, sizeof buf, "// %s at token %zu is cut off by the end of the stream\n", op->name, pos);
            out += buf;
            return out;
        }
        const uint32_t* p = tokens + pos + 1;
        // In ps_1_4 these two opcodes work on texture coordinates, so their operands use xyzw
        // although other pixel shader instructions use rgba.
        const bool texAddress14 = vbit == kVerPs14 && (op->opcode == kOpTex || op->opcode == kOpTexCoord);
        const Printer pr{vertex, !vertex && !texAddress14};
        std::string line = (t & kCoIssueBit) ? "+" : "";
        if (op->cls == OpClass::Dcl) {
            // A declaration has the usage token first and the register second. Index 0 is left
            // out, so texcoord 0 prints as "dcl_texcoord" and texcoord 1 as "dcl_texcoord1".
            const char* usage = UsageText(p[0] & kDclUsageMask);
            const uint32_t index = (p[0] & kDclUsageIndexMask) >> kDclUsageIndexShift;
            line += "dcl_" + std::string(usage ? usage : "?");
            if (index)
                line += std::to_string(index);
            line += " " + pr.Register(p[1]) + pr.Mask(p[1]);
        } else if (op->cls == OpClass::Def) {
            // The four tokens after the register are raw float bits, not source operands, so they
            // must not go through Source.
            line += "def " + pr.Register(p[0]) + pr.Mask(p[0]);
            for (int k = 1; k <= 4; ++k)
                line += ", " + Float(p[k]);
        } else {
            line += op->name;
            // k counts operands already printed and so picks the separator: the first one follows
            // a space, later ones a comma. With a destination the loop starts at 1.
            size_t k = 0;
            if (op->hasDst) {
                line += Printer::Modifiers(p[0]) + " " + pr.Register(p[0]) + pr.Mask(p[0]);
                k = 1;
            }
            for (; k < params; ++k)
                line += (k == 0 ? " " : ", ") + pr.Source(p[k]);
        }
        out += line + "\n";
        pos += 1 + params;
    }
    // Reached when the tokens run out exactly at an instruction or comment boundary; the text
    // above it is complete up to there.
    out += "// no end token\n";
    return out;
}

} // namespace sm1
