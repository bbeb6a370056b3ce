// Settings kept as values of a registry key that the caller opens and closes. Writers give S_OK or
// E_FAIL; readers give S_OK when the stored value was used and S_FALSE when the default was.
#pragma once

#include <windows.h>

HRESULT WriteRegString(HKEY hKey, const char* strRegName, const char* strValue);
HRESULT WriteRegFloat(HKEY hKey, const char* strRegName, float fValue);
HRESULT WriteRegDword(HKEY hKey, const char* strRegName, DWORD dwValue);
HRESULT WriteRegGuid(HKEY hKey, const char* strRegName, GUID guidValue);
HRESULT WriteRegDwordAlt(HKEY hKey, const char* strRegName, DWORD dwValue);

HRESULT ReadRegString(HKEY hKey, const char* strRegName, char* strDest, DWORD dwDest, const char* strDefault);
HRESULT ReadRegStringBytes(HKEY hKey, const char* strRegName, char* strDest, DWORD cbDest, const char* strDefault);
// A missing value gives S_OK with the default as it reads back from its "%f" text; S_FALSE with
// the exact default only comes from a stored text that is not a number.
HRESULT ReadRegFloat(HKEY hKey, const char* strRegName, float* pfDest, float fDefault);
HRESULT ReadRegDword(HKEY hKey, const char* strRegName, DWORD* pdwDest, DWORD dwDefault);
HRESULT ReadRegGuid(HKEY hKey, const char* strRegName, GUID* pGuidDest, const GUID& guidDefault);
HRESULT ReadRegDwordAlt(HKEY hKey, const char* strRegName, DWORD* pdwDest, DWORD dwDefault);
