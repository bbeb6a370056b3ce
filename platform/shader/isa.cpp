/*
 * Holds the instruction table and answers lookups on it by scanning from the top and returning the
 * first row that fits. A caller turns a version token into a single bit with VersionBit, then
 * passes that bit to FindOp when it has an opcode or to FindOpByName when it has a mnemonic.
 * Results point into the constant table itself, so they stay valid and must not be freed. Nothing
 * here changes after start-up, and no call depends on an earlier one.
 */
#include "shader/isa.h"

#include "shader/tokens.h"

namespace sm1 {

// name, opcode, versions, destination, sources, class, slots
const OpInfo kOpTable[] = {
    {"nop", kOpNop, kVerAll, 0, 0, OpClass::Nop, 1},
    {"mov", kOpMov, kVerAll, 1, 1, OpClass::Arith, 1},
    {"add", kOpAdd, kVerAll, 1, 2, OpClass::Arith, 1},
    {"sub", kOpSub, kVerAll, 1, 2, OpClass::Arith, 1},
    {"mad", kOpMad, kVerAll, 1, 3, OpClass::Arith, 1},
    {"mul", kOpMul, kVerAll, 1, 2, OpClass::Arith, 1},
    {"rcp", kOpRcp, kVerVs11, 1, 1, OpClass::Arith, 1},
    {"rsq", kOpRsq, kVerVs11, 1, 1, OpClass::Arith, 1},
    {"dp3", kOpDp3, kVerAll, 1, 2, OpClass::Arith, 1},
    {"dp4", kOpDp4, kVerVs11 | kVerPs12Up, 1, 2, OpClass::Arith, 1},
    {"min", kOpMin, kVerVs11, 1, 2, OpClass::Arith, 1},
    {"max", kOpMax, kVerVs11, 1, 2, OpClass::Arith, 1},
    {"slt", kOpSlt, kVerVs11, 1, 2, OpClass::Arith, 1},
    {"sge", kOpSge, kVerVs11, 1, 2, OpClass::Arith, 1},
    {"exp", kOpExp, kVerVs11, 1, 1, OpClass::Arith, 1},
    {"log", kOpLog, kVerVs11, 1, 1, OpClass::Arith, 1},
    {"lit", kOpLit, kVerVs11, 1, 1, OpClass::Arith, 1},
    {"dst", kOpDst, kVerVs11, 1, 2, OpClass::Arith, 1},
    {"lrp", kOpLrp, kVerPs, 1, 3, OpClass::Arith, 1},
    {"frc", kOpFrc, kVerVs11, 1, 1, OpClass::Arith, 1},
    {"m4x4", kOpM4x4, kVerVs11, 1, 2, OpClass::Arith, 4},
    {"m4x3", kOpM4x3, kVerVs11, 1, 2, OpClass::Arith, 3},
    {"m3x4", kOpM3x4, kVerVs11, 1, 2, OpClass::Arith, 4},
    {"m3x3", kOpM3x3, kVerVs11, 1, 2, OpClass::Arith, 3},
    {"m3x2", kOpM3x2, kVerVs11, 1, 2, OpClass::Arith, 2},
    {"dcl", kOpDcl, kVerVs11, 1, 0, OpClass::Dcl, 0},
    {"texcoord", kOpTexCoord, kVerPs1x, 1, 0, OpClass::Texture, 1},
    {"texcrd", kOpTexCoord, kVerPs14, 1, 1, OpClass::Texture, 1},
    {"texkill", kOpTexKill, kVerPs, 1, 0, OpClass::Texture, 1},
    {"tex", kOpTex, kVerPs1x, 1, 0, OpClass::Texture, 1},
    {"texld", kOpTex, kVerPs14, 1, 1, OpClass::Texture, 1},
    {"texbem", kOpTexBem, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"texbeml", kOpTexBemL, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"texreg2ar", kOpTexReg2AR, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"texreg2gb", kOpTexReg2GB, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"texm3x2pad", kOpTexM3x2Pad, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"texm3x2tex", kOpTexM3x2Tex, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"texm3x3pad", kOpTexM3x3Pad, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"texm3x3tex", kOpTexM3x3Tex, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"texm3x3spec", kOpTexM3x3Spec, kVerPs1x, 1, 2, OpClass::Texture, 1},
    {"texm3x3vspec", kOpTexM3x3VSpec, kVerPs1x, 1, 1, OpClass::Texture, 1},
    {"expp", kOpExpP, kVerVs11, 1, 1, OpClass::Arith, 1},
    {"logp", kOpLogP, kVerVs11, 1, 1, OpClass::Arith, 1},
    {"cnd", kOpCnd, kVerPs, 1, 3, OpClass::Arith, 1},
    {"def", kOpDef, kVerAll, 1, 0, OpClass::Def, 0},
    {"texreg2rgb", kOpTexReg2RGB, kVerPs12 | kVerPs13, 1, 1, OpClass::Texture, 1},
    {"texdp3tex", kOpTexDp3Tex, kVerPs12 | kVerPs13, 1, 1, OpClass::Texture, 1},
    {"texm3x2depth", kOpTexM3x2Depth, kVerPs13, 1, 1, OpClass::Texture, 1},
    {"texdp3", kOpTexDp3, kVerPs12 | kVerPs13, 1, 1, OpClass::Texture, 1},
    {"texm3x3", kOpTexM3x3, kVerPs12 | kVerPs13, 1, 1, OpClass::Texture, 1},
    {"texdepth", kOpTexDepth, kVerPs14, 1, 0, OpClass::Texture, 1},
    {"cmp", kOpCmp, kVerPs12Up, 1, 3, OpClass::Arith, 1},
    {"bem", kOpBem, kVerPs14, 1, 2, OpClass::Arith, 1},
    {"phase", kOpPhase, kVerPs14, 0, 0, OpClass::Phase, 0},
};
// The count is taken here because the header declares the array without a bound, so sizeof can't
// be applied to it there. New rows are counted automatically.
const size_t kOpTableSize = sizeof(kOpTable) / sizeof(kOpTable[0]);

// Returns one bit, not a combination. The 0 for an unknown token shares no bit with a row, so both
// lookups then return null.
uint8_t VersionBit(uint32_t v)
{
    switch (v) {
    case kVs11:
        return kVerVs11;
    case kPs11:
        return kVerPs11;
    case kPs12:
        return kVerPs12;
    case kPs13:
        return kVerPs13;
    case kPs14:
        return kVerPs14;
    default:
        return 0;
    }
}

// Covers the same five tokens as VersionBit, so a nonzero bit there means a non-null name here;
// keep the two switches in step.
const char* VersionName(uint32_t v)
{
    switch (v) {
    case kVs11:
        return "vs_1_1";
    case kPs11:
        return "ps_1_1";
    case kPs12:
        return "ps_1_2";
    case kPs13:
        return "ps_1_3";
    case kPs14:
        return "ps_1_4";
    default:
        return nullptr;
    }
}

// The opcode alone is not a unique key: tex and texld share kOpTex. For ps_1_4 the bit is 16; the
// tex row has 2 | 4 | 8 = 14, and 14 & 16 is 0, so the scan goes on to texld. With several bits
// set, the earlier row would win.
const OpInfo* FindOp(uint32_t opcode, uint8_t versionBit)
{
    for (const OpInfo& op : kOpTable)
        if (op.opcode == opcode && (op.versions & versionBit))
            return &op;
    return nullptr;
}

const OpInfo* FindOpByName(std::string_view name, uint8_t versionBit, bool* elsewhere)
{
    // Cleared before the scan so that an unknown name leaves a definite false; the pointer may be
    // null.
    if (elsewhere)
        *elsewhere = false;
    for (const OpInfo& op : kOpTable) {
        if (name != op.name)
            continue;
        if (op.versions & versionBit)
            return &op;
        // The scan continues, since a later row could carry the same name for the wanted version.
        // Asking for texld with the ps_1_1 bit ends with null and true here.
        if (elsewhere)
            *elsewhere = true;
    }
    return nullptr;
}

} // namespace sm1
