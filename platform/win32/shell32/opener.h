// Internal control of the document opener (used by the testing interface).
#pragma once

#include "testing/gdi_testing.h"

#include <functional>
#include <string>
#include <vector>

namespace win32::shell {

struct OpenerState {
    bool recording = false;
    std::vector<gdi_testing::OpenedDocument> opened;
    std::string program;   // empty: xdg-open
    std::function<bool(const gdi_testing::OpenedDocument&)> refuse;   // while recording
};

OpenerState& Opener();

}  // namespace win32::shell
