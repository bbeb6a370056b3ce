// Internal: the table of HRESULT names and descriptions (walked by tests).
#pragma once

#include <windows.h>

namespace d3dx {

struct ErrorEntry {
    HRESULT code;
    const char* name;
    const char* description;
};

const ErrorEntry* ErrorTable(size_t& count);

} // namespace d3dx
