// The shader assembler on any source text: every error is reported as a message line, never a
// crash; an accepted source gives a stream the validator accepts, the disassembly of that stream
// assembles to the same stream, and the debug information adds one comment block and nothing else.
#include <string>
#include <vector>

#include "shader/assembler.h"
#include "shader/sm1.h"
#include "shader/tokens.h"
#include "fuzz_check.h"

namespace {

bool EveryLineIsAnError(const std::string& errors)
{
    size_t at = 0;
    while (at < errors.size()) {
        const size_t end = errors.find('\n', at);
        const std::string line = errors.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind("fuzz.sh(", 0) != 0 || line.find("): error X") == std::string::npos)
            return false;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* source = reinterpret_cast<const char*>(data);
    std::vector<uint32_t> plain, debug;
    std::string errors, debugErrors;
    const bool ok = sm1::Assemble(source, size, "fuzz.sh", false, plain, errors);
    const bool debugOk = sm1::Assemble(source, size, "fuzz.sh", true, debug, debugErrors);
    FUZZ_CHECK(ok == debugOk);
    if (!ok) {
        FUZZ_CHECK(!errors.empty() && EveryLineIsAnError(errors));
        FUZZ_CHECK(errors == debugErrors);
        FUZZ_CHECK(plain.empty());
        return 0;
    }
    FUZZ_CHECK(plain.size() >= 2 && plain.back() == sm1::kEndToken);
    // The assembler checks against the model, not a device: vertex constants go up to c255.
    sm1::Sm1Limits model;
    model.maxVertexShaderConst = 256;
    size_t length = 0;
    std::string why;
    FUZZ_CHECK(sm1::ValidateShader(plain.data(), plain.size(), model, &why, &length));
    FUZZ_CHECK(length == plain.size());

    const std::string text = sm1::Disassemble(plain.data(), plain.size());
    std::vector<uint32_t> again;
    std::string againErrors;
    FUZZ_CHECK(sm1::Assemble(text.data(), text.size(), "fuzz.sh", false, again, againErrors));
    FUZZ_CHECK(again == plain);

    // Debug information: one comment block right after the version token.
    FUZZ_CHECK(debug.size() >= plain.size() + 1 && debug[0] == plain[0]);
    FUZZ_CHECK((debug[1] & 0xFFFF) == sm1::kOpComment);
    const size_t n = (debug[1] & sm1::kCommentSizeMask) >> sm1::kCommentSizeShift;
    FUZZ_CHECK(debug.size() == plain.size() + 1 + n);
    FUZZ_CHECK(std::vector<uint32_t>(debug.begin() + 2 + long(n), debug.end()) ==
               std::vector<uint32_t>(plain.begin() + 1, plain.end()));
    sm1::DebugInfo info;
    FUZZ_CHECK(sm1::ReadDebugInfo(debug.data(), debug.size(), info));
    FUZZ_CHECK(info.fileName == "fuzz.sh");
    FUZZ_CHECK(sm1::ValidateShader(debug.data(), debug.size(), model, &why, &length));
    return 0;
}
