// The instruction table of shader model 1: one row per instruction with its name, opcode, the
// versions that have it and its operands. The assembler, the disassembler, the validator and the
// decoders all read this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sm1 {

// One bit per shader version.
enum : uint8_t {
    kVerVs11 = 1,
    kVerPs11 = 2,
    kVerPs12 = 4,
    kVerPs13 = 8,
    kVerPs14 = 16,
    kVerPs1x = kVerPs11 | kVerPs12 | kVerPs13, // ps_1_1 .. ps_1_3
    kVerPs = kVerPs1x | kVerPs14,
    kVerPs12Up = kVerPs12 | kVerPs13 | kVerPs14,
    kVerAll = kVerVs11 | kVerPs,
};

// The version bit of a version token, 0 for versions this model does not have.
uint8_t VersionBit(uint32_t versionToken);
const char* VersionName(uint32_t versionToken); // "vs_1_1", "ps_1_4", or null

enum class OpClass : uint8_t {
    Arith,   // arithmetic (vertex instructions are all of this class)
    Texture, // texture-address instructions of the pixel models
    Def,     // def c#, x, y, z, w
    Dcl,     // dcl_usage v#
    Phase,   // ps_1_4 phase marker
    Nop,
};

struct OpInfo {
    const char* name;
    uint16_t opcode;
    uint8_t versions; // kVer* bits
    uint8_t hasDst;   // 1: the first parameter is a destination
    uint8_t numSrc;   // source parameters after it
    OpClass cls;
    uint8_t slots; // instruction slots it takes (the matrix macros take several)
};

extern const OpInfo kOpTable[];
extern const size_t kOpTableSize;

// The entry of an opcode in one version; null when that version has no such instruction.
const OpInfo* FindOp(uint32_t opcode, uint8_t versionBit);
// The entry of a name (lower case) in one version; null when the version has none. *elsewhere is
// set when some other version has an instruction of that name.
const OpInfo* FindOpByName(std::string_view name, uint8_t versionBit, bool* elsewhere);

// Number of parameter tokens after the instruction token (def: 1 + 4 values; dcl: 2).
inline int ParamCount(const OpInfo& op)
{
    if (op.cls == OpClass::Def)
        return 5;
    if (op.cls == OpClass::Dcl)
        return 2;
    return op.hasDst + op.numSrc;
}

} // namespace sm1
