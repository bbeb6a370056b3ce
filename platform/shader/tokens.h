// The shader token stream of shader model 1: 32-bit little-endian tokens, version token first,
// end token last, comment tokens anywhere after the version. Values are the documented ones.
#pragma once

#include <cstdint>

namespace sm1 {

// Version tokens: 0xFFFE0000 | major << 8 | minor for vertex shaders, 0xFFFF.... for pixel shaders.
constexpr uint32_t kVertexVersionTag = 0xFFFE0000u;
constexpr uint32_t kPixelVersionTag = 0xFFFF0000u;
constexpr uint32_t VertexVersion(int major, int minor)
{
    return kVertexVersionTag | (uint32_t(major) << 8) | uint32_t(minor);
}
constexpr uint32_t PixelVersion(int major, int minor)
{
    return kPixelVersionTag | (uint32_t(major) << 8) | uint32_t(minor);
}
constexpr int VersionMajor(uint32_t v) { return int((v >> 8) & 0xFF); }
constexpr int VersionMinor(uint32_t v) { return int(v & 0xFF); }
constexpr bool IsVertexVersion(uint32_t v) { return (v & 0xFFFF0000u) == kVertexVersionTag; }
constexpr bool IsPixelVersion(uint32_t v) { return (v & 0xFFFF0000u) == kPixelVersionTag; }

constexpr uint32_t kVs11 = VertexVersion(1, 1);
constexpr uint32_t kPs11 = PixelVersion(1, 1);
constexpr uint32_t kPs12 = PixelVersion(1, 2);
constexpr uint32_t kPs13 = PixelVersion(1, 3);
constexpr uint32_t kPs14 = PixelVersion(1, 4);

// Instruction token.
constexpr uint32_t kOpcodeMask = 0x0000FFFFu;
constexpr uint32_t kOpcodeSpecificMask = 0x00FF0000u;
constexpr uint32_t kInstLengthMask = 0x0F000000u; // used from version 2.0 on; zero in model 1
constexpr int kInstLengthShift = 24;
constexpr uint32_t kPredicatedBit = 0x10000000u;
constexpr uint32_t kCoIssueBit = 0x40000000u;
constexpr uint32_t kParamBit = 0x80000000u; // set in every parameter token, clear in instructions

// Opcodes.
enum Opcode : uint32_t {
    kOpNop = 0,
    kOpMov = 1,
    kOpAdd = 2,
    kOpSub = 3,
    kOpMad = 4,
    kOpMul = 5,
    kOpRcp = 6,
    kOpRsq = 7,
    kOpDp3 = 8,
    kOpDp4 = 9,
    kOpMin = 10,
    kOpMax = 11,
    kOpSlt = 12,
    kOpSge = 13,
    kOpExp = 14,
    kOpLog = 15,
    kOpLit = 16,
    kOpDst = 17,
    kOpLrp = 18,
    kOpFrc = 19,
    kOpM4x4 = 20,
    kOpM4x3 = 21,
    kOpM3x4 = 22,
    kOpM3x3 = 23,
    kOpM3x2 = 24,
    kOpDcl = 31,
    kOpTexCoord = 64,
    kOpTexKill = 65,
    kOpTex = 66,
    kOpTexBem = 67,
    kOpTexBemL = 68,
    kOpTexReg2AR = 69,
    kOpTexReg2GB = 70,
    kOpTexM3x2Pad = 71,
    kOpTexM3x2Tex = 72,
    kOpTexM3x3Pad = 73,
    kOpTexM3x3Tex = 74,
    kOpTexM3x3Spec = 76,
    kOpTexM3x3VSpec = 77,
    kOpExpP = 78,
    kOpLogP = 79,
    kOpCnd = 80,
    kOpDef = 81,
    kOpTexReg2RGB = 82,
    kOpTexDp3Tex = 83,
    kOpTexM3x2Depth = 84,
    kOpTexDp3 = 85,
    kOpTexM3x3 = 86,
    kOpTexDepth = 87,
    kOpCmp = 88,
    kOpBem = 89,
    kOpPhase = 0xFFFD,
    kOpComment = 0xFFFE,
    kOpEnd = 0xFFFF,
};

constexpr uint32_t kEndToken = 0x0000FFFFu;
constexpr uint32_t kPhaseToken = 0x0000FFFDu;

// Comment token: opcode 0xFFFE, length in tokens (not counting itself) in bits 16-30.
constexpr uint32_t kCommentSizeMask = 0x7FFF0000u;
constexpr int kCommentSizeShift = 16;
constexpr uint32_t CommentToken(uint32_t sizeInTokens) { return kOpComment | (sizeInTokens << kCommentSizeShift); }
constexpr uint32_t kMaxCommentTokens = 0x7FFF;

// Parameter tokens: register number in bits 0-10, type split over bits 28-30 (low three bits)
// and 11-12 (high two bits).
constexpr uint32_t kRegNumMask = 0x000007FFu;
constexpr uint32_t kRegTypeMask = 0x70000000u;
constexpr int kRegTypeShift = 28;
constexpr uint32_t kRegTypeMask2 = 0x00001800u;
constexpr int kRegTypeShift2 = 8;                   // (type & 0x18) << 8
constexpr uint32_t kAddrModeRelative = 0x00002000u; // vs_1_1: c[a0.x + n]
constexpr uint32_t kAddrModeMask = 0x00002000u;

enum RegType : uint32_t {
    kRegTemp = 0,      // r
    kRegInput = 1,     // v
    kRegConst = 2,     // c
    kRegAddr = 3,      // a0 (vertex shaders)
    kRegTexture = 3,   // t (pixel shaders)
    kRegRastOut = 4,   // oPos, oFog, oPts
    kRegAttrOut = 5,   // oD0, oD1
    kRegTexCrdOut = 6, // oT0..oT7
};
constexpr uint32_t kRastOutPosition = 0, kRastOutFog = 1, kRastOutPointSize = 2;

constexpr uint32_t RegTypeOf(uint32_t t)
{
    return ((t & kRegTypeMask) >> kRegTypeShift) | ((t & kRegTypeMask2) >> kRegTypeShift2);
}
constexpr uint32_t RegNumOf(uint32_t t) { return t & kRegNumMask; }
constexpr uint32_t RegBits(uint32_t type, uint32_t num)
{
    return kParamBit | ((type << kRegTypeShift) & kRegTypeMask) | ((type << kRegTypeShift2) & kRegTypeMask2) |
           (num & kRegNumMask);
}

// Destination parameter.
constexpr uint32_t kWriteMaskShift = 16;
constexpr uint32_t kWriteMaskMask = 0x000F0000u; // x y z w = bits 16 17 18 19
constexpr uint32_t kResultModShift = 20;
constexpr uint32_t kResultModMask = 0x00F00000u;
constexpr uint32_t kResultSaturate = 1; // in the result-modifier field
constexpr uint32_t kResultPartialPrecision = 2;
constexpr uint32_t kDstShiftShift = 24;
constexpr uint32_t kDstShiftMask = 0x0F000000u; // 4-bit signed: 1 x2, 2 x4, 3 x8, -1 d2, -2 d4, -3 d8

// Source parameter.
constexpr uint32_t kSwizzleShift = 16;
constexpr uint32_t kSwizzleMask = 0x00FF0000u; // two bits per component, x in the lowest pair
constexpr uint32_t kSwizzleIdentity = 0xE4;    // .xyzw
constexpr uint32_t kSrcModShift = 24;
constexpr uint32_t kSrcModMask = 0x0F000000u;

enum SrcMod : uint32_t {
    kSrcNone = 0,
    kSrcNeg = 1,
    kSrcBias = 2,
    kSrcBiasNeg = 3,
    kSrcSign = 4,
    kSrcSignNeg = 5,
    kSrcComp = 6,
    kSrcX2 = 7,
    kSrcX2Neg = 8,
    kSrcDz = 9,
    kSrcDw = 10,
};

// DCL: the token after the instruction carries the usage (bits 0-4) and usage index (16-19).
constexpr uint32_t kDclUsageMask = 0x0000001Fu;
constexpr uint32_t kDclUsageIndexShift = 16;
constexpr uint32_t kDclUsageIndexMask = 0x000F0000u;

enum DeclUsage : uint32_t {
    kUsagePosition = 0,
    kUsageBlendWeight = 1,
    kUsageBlendIndices = 2,
    kUsageNormal = 3,
    kUsagePSize = 4,
    kUsageTexCoord = 5,
    kUsageTangent = 6,
    kUsageBinormal = 7,
    kUsageTessFactor = 8,
    kUsagePositionT = 9,
    kUsageColor = 10,
    kUsageFog = 11,
    kUsageDepth = 12,
    kUsageSample = 13,
};

// Debug-information comment written by the assembler with debug information on: the block's
// first token is this four-character tag ("DBUG" in memory order).
constexpr uint32_t kDebugInfoTag = 0x47554244u;

} // namespace sm1
