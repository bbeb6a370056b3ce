/*
 * Converts text between ANSI, wide and generic strings, and GUIDs to and from their braced form,
 * writing into buffers the caller supplies. Three routes do the text work: a bounded copy when
 * both sides are ANSI, and one Windows code page call for each direction to or from wide text. The
 * generic forms and the byte-count twins check or rescale their arguments and hand over to these
 * routes. Nothing is kept between calls, so they can be made in any order.
 */
#include "util/textconvert.h"

#include <cstdio>
#include <cstring>

namespace {

// The byte-count twins of the wide forms pass on whole characters. A negative byte count stays
// negative, so the character-count form refuses it.
int WideCharsInBytes(int cbDestChar) { return cbDestChar / (int)sizeof(WCHAR); }

// 32 hex digits, 4 hyphens and 2 braces make 38, plus the terminator.
constexpr int kGuidTextChars = 39;

// Generic text is ANSI text: the two convert by a bounded copy, the rest of the destination
// filled with zeros and its last character set to 0.
HRESULT CopyText(char* strDestination, const char* strSource, int cchDestChar)
{
    if (strDestination == NULL || strSource == NULL || cchDestChar < 1)
        return E_INVALIDARG;

    // A text that is cut still gives S_OK: with cchDestChar 4, "abcdef" is first copied as "abcd"
    // and the next line leaves "abc".
    std::strncpy(strDestination, strSource, (size_t)cchDestChar);
    strDestination[cchDestChar - 1] = 0;
    return S_OK;
}

} // namespace

HRESULT AnsiToWide(WCHAR* wstrDestination, const char* strSource, int cchDestChar)
{
    if (wstrDestination == NULL || strSource == NULL || cchDestChar < 1)
        return E_INVALIDARG;

    // The length -1 converts the terminator too. A destination that is too small gives 0 and so
    // E_FAIL, possibly with no terminator written, which is why the last element is zeroed before
    // the result is looked at.
    const int nResult = MultiByteToWideChar(CP_ACP, 0, strSource, -1, wstrDestination, cchDestChar);
    wstrDestination[cchDestChar - 1] = 0;
    return nResult == 0 ? E_FAIL : S_OK;
}

HRESULT WideToAnsi(char* strDestination, const WCHAR* wstrSource, int cchDestChar)
{
    if (strDestination == NULL || wstrSource == NULL || cchDestChar < 1)
        return E_INVALIDARG;

    // The size counts bytes, and a character may take more than one in a multi-byte code page.
    // With both last arguments NULL, characters the code page lacks are replaced without a report
    // and the result is still S_OK.
    const int nResult = WideCharToMultiByte(CP_ACP, 0, wstrSource, -1, strDestination, cchDestChar, NULL, NULL);
    strDestination[cchDestChar - 1] = 0;
    return nResult == 0 ? E_FAIL : S_OK;
}

HRESULT GenericToAnsi(char* strDestination, const TCHAR* tstrSource, int cchDestChar)
{
    return CopyText(strDestination, tstrSource, cchDestChar);
}

HRESULT GenericToWide(WCHAR* wstrDestination, const TCHAR* tstrSource, int cchDestChar)
{
    if (wstrDestination == NULL || tstrSource == NULL || cchDestChar < 1)
        return E_INVALIDARG;
    return AnsiToWide(wstrDestination, tstrSource, cchDestChar);
}

HRESULT AnsiToGeneric(TCHAR* tstrDestination, const char* strSource, int cchDestChar)
{
    return CopyText(tstrDestination, strSource, cchDestChar);
}

HRESULT WideToGeneric(TCHAR* tstrDestination, const WCHAR* wstrSource, int cchDestChar)
{
    if (tstrDestination == NULL || wstrSource == NULL || cchDestChar < 1)
        return E_INVALIDARG;
    return WideToAnsi(tstrDestination, wstrSource, cchDestChar);
}

HRESULT AnsiToWideBytes(WCHAR* wstrDestination, const char* strSource, int cbDestChar)
{
    // An odd byte is dropped: 9 bytes hold 4 wide characters, while 1 byte holds none and is
    // refused with E_INVALIDARG.
    return AnsiToWide(wstrDestination, strSource, WideCharsInBytes(cbDestChar));
}

HRESULT WideToAnsiBytes(char* strDestination, const WCHAR* wstrSource, int cbDestChar)
{
    return WideToAnsi(strDestination, wstrSource, cbDestChar);
}

HRESULT GenericToAnsiBytes(char* strDestination, const TCHAR* tstrSource, int cbDestChar)
{
    return GenericToAnsi(strDestination, tstrSource, cbDestChar);
}

HRESULT GenericToWideBytes(WCHAR* wstrDestination, const TCHAR* tstrSource, int cbDestChar)
{
    return GenericToWide(wstrDestination, tstrSource, WideCharsInBytes(cbDestChar));
}

HRESULT AnsiToGenericBytes(TCHAR* tstrDestination, const char* strSource, int cbDestChar)
{
    return AnsiToGeneric(tstrDestination, strSource, cbDestChar);
}

HRESULT WideToGenericBytes(TCHAR* tstrDestination, const WCHAR* wstrSource, int cbDestChar)
{
    return WideToGeneric(tstrDestination, wstrSource, cbDestChar);
}

HRESULT GuidToString(const GUID* pGuidSrc, char* strDest, int cchDestChar)
{
    if (pGuidSrc == NULL || strDest == NULL)
        return E_INVALIDARG;
    if (cchDestChar < kGuidTextChars) {
        // No part of the text is handed out.
        if (cchDestChar > 0)
            strDest[0] = 0;
        return E_FAIL;
    }
    // Zero padding keeps the length fixed, so a Data1 of 0x1A prints as 0000001A. The first two
    // bytes of Data4 form the fourth group and the other six the last one.
    std::snprintf(strDest, (size_t)cchDestChar, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  (unsigned)pGuidSrc->Data1, (unsigned)pGuidSrc->Data2, (unsigned)pGuidSrc->Data3, pGuidSrc->Data4[0],
                  pGuidSrc->Data4[1], pGuidSrc->Data4[2], pGuidSrc->Data4[3], pGuidSrc->Data4[4], pGuidSrc->Data4[5],
                  pGuidSrc->Data4[6], pGuidSrc->Data4[7]);
    return S_OK;
}

HRESULT GuidToStringBytes(const GUID* pGuidSrc, char* strDest, int cbDestChar)
{
    return GuidToString(pGuidSrc, strDest, cbDestChar);
}

HRESULT StringToGuid(const char* strSrc, GUID* pGuidDest)
{
    // A null source does not return here: it goes on to the failure branch, which clears the GUID
    // first.
    if (pGuidDest == NULL)
        return E_INVALIDARG;

    // The scan takes lower-case digits and fields shorter than their width, and does not look at
    // the closing brace or anything after the eleventh field.
    unsigned int aiTmp[10];
    // Each %X stores a whole unsigned int, too wide for the 16-bit and 8-bit members, so those
    // fields go through aiTmp. Data1 is written directly, so a scan that stops early may already
    // have changed it; the failure branch clears that.
    const int nFields = strSrc == NULL ? 0
                                       : std::sscanf(strSrc, "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}",
                                                     &pGuidDest->Data1, &aiTmp[0], &aiTmp[1], &aiTmp[2], &aiTmp[3],
                                                     &aiTmp[4], &aiTmp[5], &aiTmp[6], &aiTmp[7], &aiTmp[8], &aiTmp[9]);
    if (nFields < 11) {
        std::memset(pGuidDest, 0, sizeof(GUID));
        return strSrc == NULL ? E_INVALIDARG : E_FAIL;
    }
    pGuidDest->Data2 = (WORD)aiTmp[0];
    pGuidDest->Data3 = (WORD)aiTmp[1];
    // The first two entries went to Data2 and Data3, so byte i comes from entry i + 2, ending at
    // aiTmp[9].
    for (int i = 0; i < 8; ++i)
        pGuidDest->Data4[i] = (BYTE)aiTmp[i + 2];
    return S_OK;
}
