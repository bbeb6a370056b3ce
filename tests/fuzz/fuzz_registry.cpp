// The registry file reader on any file: a file that does not parse is refused with a reason; one
// that parses writes back to text that parses to the same tree (the same text again).
#include <string>

#include "win32/advapi32/regfile.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    win32::reg::Tree tree;
    std::string why;
    if (!win32::reg::Parse(text, tree, why)) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    const std::string written = win32::reg::Serialize(tree);
    win32::reg::Tree again;
    FUZZ_CHECK(win32::reg::Parse(written, again, why));
    FUZZ_CHECK(win32::reg::Serialize(again) == written);
    return 0;
}
