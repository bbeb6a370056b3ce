// Code-page conversion: the ANSI code page (Windows-1252, one byte per character) and UTF-8,
// to and from UTF-16, with the platform's counting of terminators and short buffers.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map to the C1 controls of the same
// value, as the platform's table does. Every other byte is its Latin-1 code point.
constexpr char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80..0x9F need the table: 0x80 becomes U+20AC, while 0xE9 stays U+00E9.
char16_t AnsiToUnit(unsigned char c) { return (c >= 0x80 && c <= 0x9F) ? kHighControls[c - 0x80] : (char16_t)c; }

// -1 when the code unit has no byte in the code page.
int UnitToAnsi(char16_t u)
{
    // These ranges are equal in both encodings. The rest is looked up in the table in reverse:
    // U+20AC is entry 0 and gives 0x80, while U+0080 is not listed and gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == u)
            return 0x80 + i;
    return -1;
}

// The symbolic pages, CP_OEMCP among them, are all treated as 1252.
bool IsAnsiPage(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == 1252; }

// Decodes UTF-8 into UTF-16; false on an invalid sequence when strict (else U+FFFD is used).
bool DecodeUtf8(const unsigned char* s, int n, std::u16string& out, bool strict)
{
    // An invalid lead or broken sequence consumes one byte only, and decoding resumes at the next.
    // A text ending in E2 82 therefore yields two U+FFFD, one per byte.
    int i = 0;
    while (i < n) {
        const unsigned c = s[i];
        unsigned cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            // The number of continuation bytes the lead calls for. C0 and C1 could only start
            // overlong forms and F5 upwards would pass U+10FFFF, so they get 0 and count as
            // invalid, like a stray continuation byte.
            const int need = (c >= 0xC2 && c <= 0xDF)   ? 1
                             : (c >= 0xE0 && c <= 0xEF) ? 2
                             : (c >= 0xF0 && c <= 0xF4) ? 3
                                                        : 0;
            bool ok = need > 0;
            unsigned v = need == 1 ? (c & 0x1F) : need == 2 ? (c & 0x0F) : (c & 0x07);
            for (int k = 1; ok && k <= need; ++k) {
                // The length test comes first, so a sequence cut off by the end of the input is
                // not read past it.
                if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                v = (v << 6) | (s[i + k] & 0x3F);
            }
            // Well-formed bytes can still hold a forbidden value: an overlong form (E0 80 80
            // decodes to 0), one above U+10FFFF, or a surrogate. Two-byte forms need no length
            // test because their leads start at C2.
            if (ok && ((need == 2 && v < 0x800) || (need == 3 && (v < 0x10000 || v > 0x10FFFF)) ||
                       (v >= 0xD800 && v <= 0xDFFF)))
                ok = false;
            if (ok) {
                cp = v;
                len = need + 1;
            } else if (strict) {
                return false;
            }
        }
        // Values beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600, whose
        // upper bits give D83D and lower ten bits DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += (char16_t)(0xD800 + (cp >> 10));
            out += (char16_t)(0xDC00 + (cp & 0x3FF));
        } else {
            out += (char16_t)cp;
        }
        i += len;
    }
    return true;
}

void EncodeUtf8(const char16_t* s, int n, std::string& out)
{
    for (int i = 0; i < n; ++i) {
        unsigned cp = s[i];
        // A high surrogate followed by a low one is joined into one code point and both units are
        // consumed. A surrogate on its own becomes U+FFFD, so the output is valid UTF-8 for any
        // input.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += (char)cp;
        } else if (cp < 0x800) {
            // The lead byte carries the top bits and each further byte six more: U+00E9 becomes C3
            // A9.
            out += (char)(0xC0 | (cp >> 6));
            out += (char)(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += (char)(0xE0 | (cp >> 12));
            out += (char)(0x80 | ((cp >> 6) & 0x3F));
            out += (char)(0x80 | (cp & 0x3F));
        } else {
            out += (char)(0xF0 | (cp >> 18));
            out += (char)(0x80 | ((cp >> 12) & 0x3F));
            out += (char)(0x80 | ((cp >> 6) & 0x3F));
            out += (char)(0x80 | (cp & 0x3F));
        }
    }
}

} // namespace

UINT GetACP() { return 1252; }

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar)
{
    // The only negative length accepted is -1. A null output buffer is allowed only with a size of
    // 0, which asks for the length needed.
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr) || (!IsAnsiPage(CodePage) && CodePage != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A length of -1 takes the terminator in and counts it.
    const int n = cbMultiByte == -1 ? (int)std::strlen(lpMultiByteStr) + 1 : cbMultiByte;
    const unsigned char* src = (const unsigned char*)lpMultiByteStr;
    std::u16string units;
    if (CodePage == CP_UTF8) {
        // Strict decoding applies to UTF-8 alone; the ANSI branch has a unit for every byte and
        // cannot fail.
        if (!DecodeUtf8(src, n, units, (dwFlags & MB_ERR_INVALID_CHARS) != 0)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        units.reserve(n);
        for (int i = 0; i < n; ++i)
            units += AnsiToUnit(src[i]);
    }
    // Counts UTF-16 units, not characters, so a surrogate pair adds two. The conversion has
    // already run, so a size query also reports invalid input in strict mode.
    const int needed = (int)units.size();
    if (cchWideChar == 0)
        return needed;
    if (cchWideChar < needed) {
        // The platform fills what fits, then fails.
        std::memcpy(lpWideCharStr, units.data(), (size_t)cchWideChar * sizeof(WCHAR));
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpWideCharStr, units.data(), (size_t)needed * sizeof(WCHAR));
    return needed;
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    (void)dwFlags;
    // The default-character arguments belong to the ANSI page only. UTF-8 can encode every code
    // point, so passing either of them with it is an error.
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr) || (!IsAnsiPage(CodePage) && CodePage != CP_UTF8) ||
        (CodePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int n = cchWideChar == -1 ? lstrlenW(lpWideCharStr) + 1 : cchWideChar;
    std::string bytes;
    bool usedDefault = false;
    if (CodePage == CP_UTF8) {
        EncodeUtf8(lpWideCharStr, n, bytes);
    } else {
        // Only the first byte of the caller's default is used, so each unmapped character costs
        // exactly one byte.
        const char fallback = lpDefaultChar ? lpDefaultChar[0] : '?';
        bytes.reserve(n);
        for (int i = 0; i < n; ++i) {
            const int b = UnitToAnsi(lpWideCharStr[i]);
            if (b < 0) {
                usedDefault = true;
                // A surrogate pair is one character.
                if (lpWideCharStr[i] >= 0xD800 && lpWideCharStr[i] <= 0xDBFF && i + 1 < n &&
                    lpWideCharStr[i + 1] >= 0xDC00 && lpWideCharStr[i + 1] <= 0xDFFF)
                    ++i;
                bytes += fallback;
            } else {
                bytes += (char)b;
            }
        }
    }
    // Set before the size checks, so the caller learns of replacements from a size query or a
    // short buffer too.
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    const int needed = (int)bytes.size();
    if (cbMultiByte == 0)
        return needed;
    // As in the other direction, a short buffer receives the bytes that fit and the call still
    // returns 0. No terminator is added unless the input length took one in.
    if (cbMultiByte < needed) {
        std::memcpy(lpMultiByteStr, bytes.data(), (size_t)cbMultiByte);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpMultiByteStr, bytes.data(), (size_t)needed);
    return needed;
}
