// Parsing and validation of shader-model-1 token streams: the stream is split into instructions
// with their operands decoded, then checked against the rules of its version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shader/isa.h"
#include "shader/sm1.h"

namespace sm1 {

struct DstOperand {
    uint32_t type = 0, num = 0;
    uint8_t mask = 0xF; // x y z w in bits 0..3
    bool saturate = false;
    int shift = 0; // 1 x2, 2 x4, 3 x8, -1 d2, -2 d4, -3 d8
    bool relative = false;
};

struct SrcOperand {
    uint32_t type = 0, num = 0;
    uint8_t swizzle = kSwizzleIdentity; // two bits per component
    uint32_t mod = kSrcNone;
    bool relative = false;

    int Component(int c) const { return (swizzle >> (2 * c)) & 3; }
};

struct Instruction {
    const OpInfo* info = nullptr;
    uint32_t offset = 0; // token index of the instruction token
    bool coissue = false;
    DstOperand dst;
    int numSrc = 0;
    SrcOperand src[3];
    float def[4] = {};                  // def
    uint32_t usage = 0, usageIndex = 0; // dcl
    int phase = 2;                      // ps_1_4: 1 before the phase marker, 2 after it (or with no marker)
};

struct ParsedShader {
    uint32_t version = 0;
    uint8_t versionBit = 0;
    size_t length = 0;             // tokens, version token to end token
    std::vector<Instruction> code; // comments left out
    bool hasPhase = false;
    uint8_t finalR0Mask = 0; // pixel shaders: components of r0 that hold a value at the end
};

struct Diagnostic {
    uint32_t offset; // token index of the instruction (0: the stream as a whole)
    std::string text;
};

// Parses and validates; on failure the diagnostics say why (every problem found, in stream
// order; a stream whose structure is broken stops at the first).
bool CheckShader(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps, ParsedShader& out,
                 std::vector<Diagnostic>& diagnostics);

// The diagnostics as text, one line each ("token N: ..." where they concern one instruction).
std::string Explain(const std::vector<Diagnostic>& diagnostics);

// Helpers shared with the assembler and disassembler.
const char* RegisterPrefix(uint32_t type, bool vertex); // "r", "v", "c", "a", "t", "oPos" ...
std::string MaskText(uint8_t mask);                     // ".xyz"; "" for the full mask

} // namespace sm1
