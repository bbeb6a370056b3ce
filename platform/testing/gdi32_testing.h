// Test control of GDI (gdi32): the objects that are live, and the faces fonts resolved to.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace win32::testing {

// GDI objects created and not yet deleted (device contexts, bitmaps, fonts, brushes; stock
// objects are not counted).
size_t LiveGdiObjects();
// The family and the file a font's face name resolved to (empty for a handle that is not a font).
std::string FontFamily(HFONT font);
std::string FontFile(HFONT font);

} // namespace win32::testing
