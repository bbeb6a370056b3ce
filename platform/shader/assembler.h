// Shader-model-1 assembler and disassembler (vs_1_1, ps_1_1..ps_1_4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sm1 {

// Assembles source[0..length) into tokens (version token to end token). On failure returns false
// with every error found in errors, one line each: "file(line): error Xnnnn: message".
// fileName names the source in messages and in the debug information (null: "memory").
// debugInfo adds a comment block after the version token with the file name and the source line
// of each instruction; without it the stream has no comments.
bool Assemble(const char* source, size_t length, const char* fileName, bool debugInfo, std::vector<uint32_t>& tokens,
              std::string& errors);

// Turns a token stream back into source; assembling the text gives the same stream (comment
// tokens become comment lines). Malformed streams give text with the problem marked, never a crash.
std::string Disassemble(const uint32_t* tokens, size_t count);

// The debug information of an assembled stream (for diagnostics and tests).
struct DebugInfo {
    std::string fileName;
    std::vector<std::pair<uint32_t, uint32_t>> lines; // (token offset of the instruction, source line)
};
bool ReadDebugInfo(const uint32_t* tokens, size_t count, DebugInfo& info);

} // namespace sm1
