/*
 * Answers test queries from GDI's internal tables; a handle without a font, or a font without a
 * resolved face, gives an empty string.
 */
#include "testing/gdi32_testing.h"

#include "win32/gdi32/internal.h"

namespace win32::testing {

size_t LiveGdiObjects() { return gdi::LiveObjects(); }

std::string FontFamily(HFONT font)
{
    const gdi::Font* f = gdi::FindFont(font);
    return f && f->real ? gdi::FamilyOf(*f->real) : std::string();
}

std::string FontFile(HFONT font)
{
    const gdi::Font* f = gdi::FindFont(font);
    return f && f->real ? gdi::FileOf(*f->real) : std::string();
}

} // namespace win32::testing
