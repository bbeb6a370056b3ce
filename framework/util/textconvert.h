// Text conversions between ANSI (the ANSI code page), wide (UTF-16 WCHAR) and generic text (the
// framework's TCHAR, which is ANSI here), and between a GUID and its text form. Each takes
// (destination, source, destination size): the plain forms count characters, the Bytes twins bytes.
// After the argument checks the destination always holds a terminated text.
#pragma once

#include <windows.h>

HRESULT AnsiToWide(WCHAR* wstrDestination, const char* strSource, int cchDestChar);
HRESULT WideToAnsi(char* strDestination, const WCHAR* wstrSource, int cchDestChar);
HRESULT GenericToAnsi(char* strDestination, const TCHAR* tstrSource, int cchDestChar);
HRESULT GenericToWide(WCHAR* wstrDestination, const TCHAR* tstrSource, int cchDestChar);
HRESULT AnsiToGeneric(TCHAR* tstrDestination, const char* strSource, int cchDestChar);
HRESULT WideToGeneric(TCHAR* tstrDestination, const WCHAR* wstrSource, int cchDestChar);

HRESULT AnsiToWideBytes(WCHAR* wstrDestination, const char* strSource, int cbDestChar);
HRESULT WideToAnsiBytes(char* strDestination, const WCHAR* wstrSource, int cbDestChar);
HRESULT GenericToAnsiBytes(char* strDestination, const TCHAR* tstrSource, int cbDestChar);
HRESULT GenericToWideBytes(WCHAR* wstrDestination, const TCHAR* tstrSource, int cbDestChar);
HRESULT AnsiToGenericBytes(TCHAR* tstrDestination, const char* strSource, int cbDestChar);
HRESULT WideToGenericBytes(TCHAR* tstrDestination, const WCHAR* wstrSource, int cbDestChar);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters, so the destination needs 39.
HRESULT GuidToString(const GUID* pGuidSrc, char* strDest, int cchDestChar);
HRESULT GuidToStringBytes(const GUID* pGuidSrc, char* strDest, int cbDestChar);
// E_FAIL with the all-zero GUID when fewer than the eleven fields are read.
HRESULT StringToGuid(const char* strSrc, GUID* pGuidDest);
