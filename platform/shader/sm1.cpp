// Shader programs: creation and execution (first landing: interfaces only).
#include "shader/sm1.h"
#include "shader/assembler.h"

namespace sm1 {

// VertexProgram holds this type in a unique_ptr, whose deleter needs it complete where the
// destructor is defined, so the definition must stay above ~VertexProgram.
struct DecodedProgram {};

VertexProgram::VertexProgram() = default;
VertexProgram::~VertexProgram() = default;
PixelProgram::PixelProgram() = default;
PixelProgram::~PixelProgram() = default;

bool ValidateShader(const uint32_t*, size_t, const Sm1Limits&, std::string* why, size_t* lengthTokens)
{
    if (why)
        *why = "shader execution is not available yet";
    if (lengthTokens)
        *lengthTokens = 0;
    return false;
}

std::unique_ptr<VertexProgram> CreateVertexProgram(const uint32_t* tokens, size_t maxTokens,
                                                   const Sm1Limits& caps, std::string* why)
{
    // Called for its message alone: it fills *why, and the null length pointer is accepted because
    // ValidateShader tests it before writing.
    ValidateShader(tokens, maxTokens, caps, why, nullptr);
    return nullptr;
}

std::unique_ptr<PixelProgram> CreatePixelProgram(const uint32_t* tokens, size_t maxTokens,
                                                 const Sm1Limits& caps, std::string* why)
{
    ValidateShader(tokens, maxTokens, caps, why, nullptr);
    return nullptr;
}

void RunVertexProgram(const VertexProgram&, const float (*)[4], int, VertexBatch&) {}
void RunPixelProgram(const PixelProgram&, const PixelContext&, PixelBatch&) {}

bool Assemble(const char*, size_t, const char* fileName, bool, std::vector<uint32_t>& tokens,
              std::string& errors)
{
    // Clearing first means a caller that reuses the vector does not keep tokens from an earlier
    // call next to a false result.
    tokens.clear();
    // A null fileName becomes "memory", so the text starts "memory(1): error X1000".
    errors = std::string(fileName ? fileName : "memory") + "(1): error X1000: the assembler is not available yet\n";
    return false;
}

std::string Disassemble(const uint32_t*, size_t) { return std::string(); }

bool ReadDebugInfo(const uint32_t*, size_t, DebugInfo&) { return false; }

} // namespace sm1
