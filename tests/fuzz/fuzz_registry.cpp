// The registry file reader on any file: every line that does not parse is counted, and the first
// ones described with their line numbers; what does parse writes back to text that parses in full
// to the same tree (the same text again).
#include <algorithm>
#include <string>

#include "win32/advapi32/regfile.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    win32::reg::Tree tree;
    win32::reg::Faults faults;
    const bool clean = win32::reg::Parse(text, tree, faults);
    FUZZ_CHECK(clean == (faults.lines == 0));
    FUZZ_CHECK(faults.described.size() == std::min(faults.lines, win32::reg::Faults::kDescribed));
    for (const std::string& fault : faults.described)
        FUZZ_CHECK(fault.rfind("line ", 0) == 0);
    const std::string written = win32::reg::Serialize(tree);
    win32::reg::Tree again;
    FUZZ_CHECK(win32::reg::Parse(written, again, faults));
    FUZZ_CHECK(win32::reg::Serialize(again) == written);
    return 0;
}
