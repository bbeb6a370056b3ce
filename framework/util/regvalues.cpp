#include "util/regvalues.h"

#include <mbstring.h>

#include <cstdio>
#include <cstring>

namespace {

// Text of a float as it is stored: "%f", cut to the buffer and terminated.
constexpr int kFloatTextChars = 256;

void FloatToText(float fValue, char (&strText)[kFloatTextChars])
{
    std::snprintf(strText, kFloatTextChars, "%f", fValue);
    strText[kFloatTextChars - 1] = 0;
}

HRESULT SetValue(HKEY hKey, const char* strRegName, DWORD dwType, const void* pData, DWORD cbData)
{
    return RegSetValueExA(hKey, strRegName, 0, dwType, (const BYTE*)pData, cbData) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

// Reads a value of the given type straight into pDest, with cbDest as the byte limit; false when it
// is missing, longer than the limit or of another type. Returns the bytes read in *pcbRead.
bool QueryValue(HKEY hKey, const char* strRegName, DWORD dwWantedType, void* pDest, DWORD cbDest, DWORD* pcbRead)
{
    DWORD dwType;
    DWORD cbData = cbDest;
    if (RegQueryValueExA(hKey, strRegName, NULL, &dwType, (BYTE*)pDest, &cbData) != ERROR_SUCCESS)
        return false;
    if (pcbRead)
        *pcbRead = cbData;
    return dwType == dwWantedType;
}

} // namespace

// ---- Writers ----------------------------------------------------------------------------------

HRESULT WriteRegString(HKEY hKey, const char* strRegName, const char* strValue)
{
    if (strValue == NULL)
        return E_INVALIDARG;
    return SetValue(hKey, strRegName, REG_SZ, strValue, (DWORD)(lstrlenA(strValue) + 1) * sizeof(char));
}

HRESULT WriteRegFloat(HKEY hKey, const char* strRegName, float fValue)
{
    char strValue[kFloatTextChars];
    FloatToText(fValue, strValue);
    return WriteRegString(hKey, strRegName, strValue);
}

HRESULT WriteRegDword(HKEY hKey, const char* strRegName, DWORD dwValue)
{
    return SetValue(hKey, strRegName, REG_DWORD, &dwValue, sizeof(DWORD));
}

HRESULT WriteRegGuid(HKEY hKey, const char* strRegName, GUID guidValue)
{
    return SetValue(hKey, strRegName, REG_BINARY, &guidValue, sizeof(GUID));
}

HRESULT WriteRegDwordAlt(HKEY hKey, const char* strRegName, DWORD dwValue)
{
    return WriteRegDword(hKey, strRegName, dwValue);
}

// ---- Readers ----------------------------------------------------------------------------------

HRESULT ReadRegString(HKEY hKey, const char* strRegName, char* strDest, DWORD dwDest, const char* strDefault)
{
    if (strDest == NULL || dwDest == 0 || strDefault == NULL)
        return E_INVALIDARG;

    DWORD cbRead = 0;
    if (QueryValue(hKey, strRegName, REG_SZ, strDest, dwDest * sizeof(char), &cbRead)) {
        // A text stored without its terminator is terminated here when there is room for it; one
        // that fills the destination with no terminator does not fit, like a longer one.
        if (std::memchr(strDest, 0, cbRead) != NULL)
            return S_OK;
        if (cbRead < dwDest) {
            strDest[cbRead] = 0;
            return S_OK;
        }
    }

    _mbsnbcpy((unsigned char*)strDest, (const unsigned char*)strDefault, dwDest);
    strDest[dwDest - 1] = 0;
    return S_FALSE;
}

HRESULT ReadRegStringBytes(HKEY hKey, const char* strRegName, char* strDest, DWORD cbDest, const char* strDefault)
{
    // Text is one byte per character.
    return ReadRegString(hKey, strRegName, strDest, cbDest, strDefault);
}

HRESULT ReadRegFloat(HKEY hKey, const char* strRegName, float* pfDest, float fDefault)
{
    if (pfDest == NULL)
        return E_INVALIDARG;

    char strDefault[kFloatTextChars];
    FloatToText(fDefault, strDefault);
    char strValue[kFloatTextChars];
    if (SUCCEEDED(ReadRegString(hKey, strRegName, strValue, kFloatTextChars, strDefault))) {
        float fValue;
        if (std::sscanf(strValue, "%f", &fValue) == 1) {
            *pfDest = fValue;
            return S_OK;
        }
    }
    *pfDest = fDefault;
    return S_FALSE;
}

HRESULT ReadRegDword(HKEY hKey, const char* strRegName, DWORD* pdwDest, DWORD dwDefault)
{
    if (pdwDest == NULL)
        return E_INVALIDARG;
    // A shorter value would leave bytes of *pdwDest as they were: it is no 32-bit value.
    DWORD cbRead = 0;
    if (QueryValue(hKey, strRegName, REG_DWORD, pdwDest, sizeof(DWORD), &cbRead) && cbRead == sizeof(DWORD))
        return S_OK;
    *pdwDest = dwDefault;
    return S_FALSE;
}

HRESULT ReadRegGuid(HKEY hKey, const char* strRegName, GUID* pGuidDest, const GUID& guidDefault)
{
    if (pGuidDest == NULL)
        return E_INVALIDARG;
    // A shorter binary value replaces only the first bytes of *pGuidDest.
    if (QueryValue(hKey, strRegName, REG_BINARY, pGuidDest, sizeof(GUID), NULL))
        return S_OK;
    *pGuidDest = guidDefault;
    return S_FALSE;
}

HRESULT ReadRegDwordAlt(HKEY hKey, const char* strRegName, DWORD* pdwDest, DWORD dwDefault)
{
    return ReadRegDword(hKey, strRegName, pdwDest, dwDefault);
}
