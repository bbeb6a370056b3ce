// Fonts: face names resolved through fontconfig (with its aliases, so "Arial" finds a metric-
// compatible face), rasterised with FreeType at the height GDI would use: a negative height is the
// em height in pixels, a positive one the cell height (ascent + descent).
#include "win32/gdi32/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace win32::gdi {

namespace {

// Heights beyond this many pixels are refused.
constexpr double kMaxEmPixels = 4096;
// The height used for a requested height of 0.
constexpr LONG kDefaultHeight = -16;

// The library is initialised on the first call and shared by every face. Faces opened from it need
// it alive until FT_Done_Face. If initialisation fails the result stays null for the rest of the
// process, and Open then refuses every font.
FT_Library Library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

// Initialisation is tried once and its outcome remembered, so a failure makes each later Resolve
// fail without another attempt.
bool FontconfigReady()
{
    static const bool ready = [] {
        if (FcInit() != FcTrue)
            return false;
        std::atexit(FcFini); // frees the configuration, which is otherwise left behind at exit
        return true;
    }();
    return ready;
}

// Characters are bytes of the ANSI code page.
FT_ULong CodePoint(unsigned char c)
{
    const char byte = char(c);
    WCHAR unit = 0;
    // A byte that does not convert to exactly one UTF-16 unit is used as its own code point.
    return MultiByteToWideChar(CP_ACP, 0, &byte, 1, &unit, 1) == 1 ? FT_ULong(unit) : FT_ULong(c);
}

// For these names Resolve accepts whatever font fontconfig picks, since no particular family was
// asked for.
bool IsGeneric(const char* name)
{
    static const char* const generic[] = {"sans-serif", "sans",    "serif",   "monospace",
                                          "mono",       "cursive", "fantasy", "system-ui"};
    for (const char* g : generic)
        if (FcStrCmpIgnoreCase((const FcChar8*)name, (const FcChar8*)g) == 0)
            return true;
    return false;
}

// Used only when the face name is empty. The high four bits hold the family and the low two the
// pitch: FF_MODERN | FIXED_PITCH is 0x31, and 0x31 & 0xF0 = 0x30 selects "monospace".
const char* GenericFor(BYTE pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "serif";
    case FF_MODERN:
        return "monospace";
    case FF_SCRIPT:
        return "cursive";
    case FF_DECORATIVE:
        return "fantasy";
    default:
        // FF_SWISS, FF_DONTCARE and unknown families get here, where the pitch alone decides.
        return (pitchAndFamily & 0x03) == FIXED_PITCH ? "monospace" : "sans-serif";
    }
}

// Family names compare without regard to blanks and ASCII case, as fontconfig compares them.
bool SameFamily(const char* a, const char* b)
{
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    for (;;) {
        // Blanks are skipped on both sides before each comparison, so "Courier New" equals
        // "couriernew" and trailing blanks do not matter.
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        // If only one name has ended, its terminator differs from the other's next character, so a
        // mere prefix does not match.
        if (fold(*a) != fold(*b))
            return false;
        if (!*a)
            return true;
        ++a;
        ++b;
    }
}

int FcWeightFor(LONG weight)
{
    // A weight of 0 means "don't care" and becomes normal. The conversion is needed because
    // fontconfig has its own scale, on which normal 400 is 80 and bold 700 is 200.
    if (weight <= 0)
        weight = FW_NORMAL;
    if (weight > 1000)
        weight = 1000;
    return FcWeightFromOpenType(int(weight));
}

// Holds copies of what Resolve found, so it stays valid after the fontconfig patterns are
// destroyed.
struct Match {
    std::string family;
    std::string file;
    // Selects the face within the file, as a font collection holds several.
    int index = 0;
    bool embolden = false;
    // Set only for a matrix other than identity, so Open installs no transform for ordinary faces.
    bool hasMatrix = false;
    FcMatrix matrix{};
};

// A face the configuration maps the name to: the name itself or one of the aliases bound to it
// strongly (as the metric-compatible substitutes are); the generic fallback does not count.
bool Resolve(const LOGFONTA& lf, Match& out)
{
    if (!FontconfigReady())
        return false;
    char requested[LF_FACESIZE + 1] = {};
    std::memcpy(requested, lf.lfFaceName, LF_FACESIZE);
    // The caller's name may fill the whole array without a terminator; at most LF_FACESIZE - 1
    // characters are used.
    requested[LF_FACESIZE - 1] = '\0';
    const bool generic = requested[0] == '\0' || IsGeneric(requested);
    const char* family = requested[0] ? requested : GenericFor(lf.lfPitchAndFamily);

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFor(lf.lfWeight));
    FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Bitmap fonts are of no use here: Open refuses faces that do not scale.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch. The first also adds the configured aliases
    // to the pattern's family list, which the loops below read back together with their bindings.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    // The matcher returns the closest font it has even for an unknown name, so a result alone does
    // not prove that the family exists.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
        ok = generic;
        // Compares every family name of the matched font with every name in the substituted
        // pattern. One strongly bound pair is enough; weakly bound names are mere fallbacks and
        // are passed over.
        for (int i = 0; !ok; ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, i, &name) != FcResultMatch)
                break;
            for (int j = 0; !ok; ++j) {
                FcValue v;
                FcValueBinding binding;
                if (FcPatternGetWithBinding(pattern, FC_FAMILY, j, &v, &binding) != FcResultMatch)
                    break;
                ok = binding != FcValueBindingWeak && v.type == FcTypeString &&
                     SameFamily((const char*)v.u.s, (const char*)name);
            }
        }
    }
    if (ok) {
        // The strings and the matrix belong to the match pattern, so they are copied before it is
        // destroyed below.
        out.family = (const char*)matchedFamily;
        out.file = (const char*)file;
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcBool embolden = FcFalse;
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        out.embolden = embolden == FcTrue;
        FcMatrix* m = nullptr;
        if (FcPatternGetMatrix(match, FC_MATRIX, 0, &m) == FcResultMatch && m &&
            (m->xx != 1 || m->xy != 0 || m->yx != 0 || m->yy != 1)) {
            out.hasMatrix = true;
            out.matrix = *m;
        }
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return ok;
}

LONG RoundL(double v) { return LONG(std::lround(v)); }

// Fixed-width faces are reported as FF_MODERN whatever their PANOSE data says. Otherwise the first
// PANOSE byte gives the kind, and for Latin text (2) the serif style decides: 2, 11 gives FF_SWISS
// and 2, 2 gives FF_ROMAN.
BYTE FamilyBits(FT_Face face, const TT_OS2* os2)
{
    if (FT_IS_FIXED_WIDTH(face))
        return FF_MODERN;
    if (!os2)
        return FF_DONTCARE;
    switch (os2->panose[0]) {
    case 2:
        return (os2->panose[1] >= 11 && os2->panose[1] <= 15) ? FF_SWISS : FF_ROMAN;
    case 3:
        return FF_SCRIPT;
    case 4:
        return FF_DECORATIVE;
    default:
        return FF_DONTCARE;
    }
}

// Sizes the face for the requested height and fills the metrics as GDI reports them.
bool SizeFace(RealFont& f, const LOGFONTA& lf)
{
    FT_Face face = f.face;
    const double units = face->units_per_EM ? face->units_per_EM : 2048;
    const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    const TT_HoriHeader* hhea = (const TT_HoriHeader*)FT_Get_Sfnt_Table(face, FT_SFNT_HHEA);
    // FreeType's descender is negative below the baseline, while the Windows descent is a positive
    // distance, hence the sign change.
    double winAscent = face->ascender, winDescent = -face->descender;
    // The Windows ascent and descent from the OS/2 table are preferred because GDI builds its cell
    // from them. Version 0xFFFF is FreeType's mark for a missing table.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    // Without usable metrics an 80/20 split of the em is assumed, which also keeps the divisions
    // by the sum below away from zero.
    if (winAscent + winDescent <= 0) {
        winAscent = units * 0.8;
        winDescent = units * 0.2;
    }

    const LONG height = lf.lfHeight ? lf.lfHeight : kDefaultHeight;
    double em;
    LONG ascent, descent;
    // Example with 2048 units, ascent 1854 and descent 434: height -16 gives em 16, ascent 14.48
    // rounded up to 15 and descent 3.39 rounded up to 4, a cell of 19. The 1e-9 stops
    // floating-point noise from pushing a whole number up by a pixel.
    if (height < 0) {
        // Character height: the em square; the cell grows to hold the whole ascent and descent.
        em = -double(height);
        ascent = LONG(std::ceil(winAscent * em / units - 1e-9));
        descent = LONG(std::ceil(winDescent * em / units - 1e-9));
    } else {
        // Cell height: ascent + descent is exactly the height asked for.
        em = double(height) * units / (winAscent + winDescent);
        // Only the ascent is rounded and the descent takes the rest, so the sum is exact. In the
        // same face height 19 gives em 17.007, ascent 15 and descent 4.
        ascent = RoundL(double(height) * winAscent / (winAscent + winDescent));
        descent = height - ascent;
    }
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(em >= 1) || em > kMaxEmPixels)
        return false;

    const double avgUnits = (os2 && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : units / 2;
    double emX = em;
    // A requested width scales the face horizontally until its average character is that wide:
    // with 2048 units, an average of 1024 and width 8, emX is 16. Without one the face keeps its
    // proportions.
    if (lf.lfWidth > 0)
        emX = double(lf.lfWidth) * units / avgUnits;
    if (!(emX >= 1) || emX > kMaxEmPixels)
        return false;
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so em 16 is passed as 1024.
    if (FT_Set_Char_Size(face, FT_F26Dot6(std::lround(emX * 64)), FT_F26Dot6(std::lround(em * 64)), 72, 72) != 0)
        return false;

    const double scale = em / units, scaleX = emX / units;
    TEXTMETRICA& tm = f.metrics;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = ascent + descent;
    tm.tmInternalLeading = tm.tmHeight - RoundL(em);
    double gap = 0;
    // Part of the line gap may already lie inside the Windows cell, so only what exceeds the hhea
    // height is added. Line_Gap 67 with equal heights gives 67 * 16 / 2048 = 0.52, rounded to 1
    // pixel; a negative result counts as 0.
    if (hhea)
        gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
    tm.tmExternalLeading = gap > 0 ? RoundL(gap * scale) : 0;
    // The extra pixel matches the one GlyphOf adds to each advance of an emboldened font.
    tm.tmAveCharWidth = RoundL(avgUnits * scaleX) + (f.embolden ? 1 : 0);
    tm.tmMaxCharWidth = RoundL((hhea ? hhea->advance_Width_Max : units) * scaleX) + (f.embolden ? 1 : 0);
    tm.tmWeight = f.embolden ? FW_BOLD : (os2 && os2->usWeightClass ? os2->usWeightClass : FW_NORMAL);
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = (lf.lfItalic || (face->style_flags & FT_STYLE_FLAG_ITALIC)) ? 255 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
    // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts, as Windows defines it.
    tm.tmPitchAndFamily =
        BYTE(TMPF_TRUETYPE | TMPF_VECTOR | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH) | FamilyBits(face, os2));
    tm.tmCharSet = ANSI_CHARSET;

    const double ulThickness = face->underline_thickness > 0 ? face->underline_thickness : units / 20;
    f.underlineThickness = std::max<LONG>(1, RoundL(ulThickness * scale));
    // The font gives the position as negative below the baseline; it is stored as a positive
    // distance downwards, at least one pixel. The strikeout position below is a distance upwards.
    f.underlinePosition = std::max<LONG>(1, RoundL(-face->underline_position * scale));
    const double soThickness = (os2 && os2->yStrikeoutSize > 0) ? os2->yStrikeoutSize : ulThickness;
    const double soPosition = (os2 && os2->yStrikeoutPosition > 0) ? os2->yStrikeoutPosition : units * 0.25;
    f.strikeoutThickness = std::max<LONG>(1, RoundL(soThickness * scale));
    f.strikeoutPosition = RoundL(soPosition * scale);
    return true;
}

std::shared_ptr<RealFont> Open(const LOGFONTA& lf)
{
    Match m;
    if (!Library() || !Resolve(lf, m))
        return nullptr;
    auto f = std::make_shared<RealFont>();
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), m.file.c_str(), m.index, &face) != 0)
        return nullptr;
    // The object owns the face from here on, so every early return below releases it through the
    // destructor.
    f->face = face;
    if (!FT_IS_SCALABLE(face))
        return nullptr;
    f->family = m.family;
    f->file = m.file;
    f->antialiased = lf.lfQuality != NONANTIALIASED_QUALITY;
    f->embolden = m.embolden;
    // Boldness is synthesised only if the face is not heavy enough itself: a request for 700
    // served by a face of class 400 is emboldened, one served by class 600 is not.
    if (!m.embolden && lf.lfWeight >= FW_SEMIBOLD && !(face->style_flags & FT_STYLE_FLAG_BOLD)) {
        // A bold request served by a face with no bold weight of its own.
        const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
        f->embolden = !os2 || os2->usWeightClass < 600;
    }
    // The matrix, typically a synthetic slant, goes into 16.16 fixed point and is applied by
    // FreeType to each glyph loaded from this face.
    if (m.hasMatrix) {
        FT_Matrix matrix;
        matrix.xx = FT_Fixed(m.matrix.xx * 65536);
        matrix.xy = FT_Fixed(m.matrix.xy * 65536);
        matrix.yx = FT_Fixed(m.matrix.yx * 65536);
        matrix.yy = FT_Fixed(m.matrix.yy * 65536);
        FT_Set_Transform(face, &matrix, nullptr);
    }
    // Must come after embolden is settled, because the widths and the weight in the metrics depend
    // on it.
    if (!SizeFace(*f, lf))
        return nullptr;
    return f;
}

} // namespace

RealFont::~RealFont()
{
    // Open drops an object without a face when FT_New_Face fails.
    if (face)
        FT_Done_Face(face);
}

std::shared_ptr<RealFont> RealizeFont(const LOGFONTA& lf)
{
    // Fonts made from the same description share one realisation.
    static std::map<std::string, std::weak_ptr<RealFont>> cache;
    LOGFONTA key = lf;
    const size_t n = strnlen(lf.lfFaceName, LF_FACESIZE - 1);
    // All bytes of the structure form the key, so leftovers behind the name's terminator would
    // make equal descriptions look different.
    std::memset(key.lfFaceName + n, 0, LF_FACESIZE - n);
    const std::string k((const char*)&key, sizeof key);
    // The cache holds weak references and keeps no font alive; once the last owner is gone, lock()
    // returns null and the font is opened again.
    if (auto it = cache.find(k); it != cache.end())
        if (auto f = it->second.lock())
            return f;
    auto f = Open(lf);
    // Failures are not cached, so the next request tries again.
    if (!f)
        return f;
    // Entries whose font is gone are removed whenever a new one is added, which keeps the map from
    // growing with every description ever used.
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.expired() ? cache.erase(it) : std::next(it);
    cache[k] = f;
    return f;
}

std::string FamilyOf(const RealFont& f) { return f.family; }
std::string FileOf(const RealFont& f) { return f.file; }

const Glyph& GlyphOf(RealFont& font, unsigned char c)
{
    Glyph& g = font.glyphs[c];
    if (g.loaded)
        return g;
    // Set before the work starts, so a glyph that fails is not tried again. A failed load leaves
    // the advance unset, while a failed render keeps the advance but has no coverage.
    g.loaded = true;
    FT_Face face = font.face;
    const FT_UInt index = FT_Get_Char_Index(face, CodePoint(c));
    const FT_Int32 flags = FT_LOAD_DEFAULT | (font.antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    if (FT_Load_Glyph(face, index, flags) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    // 64 is one pixel in 26.6 units, added in width only. It must happen before rendering, which
    // replaces the outline with a bitmap.
    if (font.embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    // Rounds 26.6 units to whole pixels: 600 is 9.375 pixels, and (600 + 32) >> 6 = 9.
    g.advance = int((slot->advance.x + 32) >> 6) + (font.embolden ? 1 : 0);
    if (FT_Render_Glyph(slot, font.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int y = 0; y < g.height; ++y) {
        // A negative pitch stores the rows bottom-up.
        const unsigned char* row = bm.buffer + size_t(bm.pitch < 0 ? g.height - 1 - y : y) * size_t(pitch);
        uint8_t* out = g.coverage.data() + size_t(y) * size_t(g.width);
        for (int x = 0; x < g.width; ++x) {
            // Both formats end up as one byte of coverage per pixel, 0 to 255. Monochrome rows
            // pack eight pixels to a byte, the leftmost in the highest bit.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                out[x] = bm.num_grays == 256 ? row[x] : uint8_t(row[x] * 255 / (bm.num_grays - 1));
        }
    }
    return g;
}

// Adds up whole-pixel advances without kerning. With a count of 0 the text is not touched, so
// GetTextExtentPoint32A may pass a null string then.
int TextWidth(RealFont& font, const char* text, int count)
{
    int width = 0;
    for (int i = 0; i < count; ++i)
        width += GlyphOf(font, (unsigned char)text[i]).advance;
    return width;
}

} // namespace win32::gdi

using namespace win32::gdi;

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                         DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Any nonzero flag becomes 1. A plain cast to BYTE would turn 256 into 0, and differing true
    // values would give equal fonts separate cache keys.
    lf.lfItalic = BYTE(bItalic ? 1 : 0);
    lf.lfUnderline = BYTE(bUnderline ? 1 : 0);
    lf.lfStrikeOut = BYTE(bStrikeOut ? 1 : 0);
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    if (pszFaceName) {
        // The face name holds at most LF_FACESIZE - 1 characters.
        const size_t n = strnlen(pszFaceName, LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, pszFaceName, n);
    }
    return CreateFontIndirectA(&lf);
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The font is realised at creation, so a face name that cannot be resolved fails here and not
    // when text is drawn.
    std::shared_ptr<RealFont> real = RealizeFont(*lplf);
    if (!real) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HGDIOBJ h = nullptr;
    Object& o = Add(Kind::Font, &h);
    // The handle has to be tested before the object is filled in.
    if (!h)
        return nullptr;
    o.font.logfont = *lplf;
    o.font.logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
    // This reference keeps the shared realisation alive for as long as the font object holds it.
    o.font.real = std::move(real);
    return (HFONT)h;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    DC* dc = FindDC(hdc);
    RealFont* font = dc ? FontOf(*dc) : nullptr;
    if (!font || !psizl || c < 0 || (c > 0 && !lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    psizl->cx = TextWidth(*font, lpString, c);
    // The height is that of the font's cell and does not depend on the text, not even for an empty
    // string.
    psizl->cy = font->metrics.tmHeight;
    return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    DC* dc = FindDC(hdc);
    RealFont* font = dc ? FontOf(*dc) : nullptr;
    if (!font || !lptm)
        return FALSE;
    *lptm = font->metrics;
    return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName)
{
    DC* dc = FindDC(hdc);
    RealFont* font = dc ? FontOf(*dc) : nullptr;
    if (!font)
        return 0;
    // The name reported is that of the family found, which may differ from the one requested.
    const int length = int(font->family.size());
    if (!lpName)
        return length + 1;
    if (c <= 0)
        return 0;
    // Leaves room for the terminator: a 15-character name with c = 8 is cut to 7 characters, and
    // the result is 8. Sizes of 0 or less were turned away above because not even the terminator
    // would fit.
    const int n = length < c - 1 ? length : c - 1;
    std::memcpy(lpName, font->family.data(), size_t(n));
    lpName[n] = '\0';
    return n + 1;
}
