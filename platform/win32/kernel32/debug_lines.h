// Debugger output in bounded lines, the form of the refusal lines of the layers above (the device's
// and D3DX's): each line holds at most kDebugLine characters, its newline included, however long
// the text it quotes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace win32 {

constexpr size_t kDebugLine = 255;

// Writes "<layer>: <call>: <why>", why formatted as vprintf does.
void WriteDebugLine(const char* layer, const char* call, const char* why, va_list args);
// Writes each line of text as it stands.
void WriteDebugLines(const std::string& text);

} // namespace win32
