#include "util/mediasearch.h"

#include <mbstring.h>

#include <cstdarg>
#include <cstdio>

namespace {

const char* const kDemosKey = "Software\\Lighting Demos";
const char* const kDemosPathValue = "Demos Path";
const char* const kMediaSuffix = "\\Media\\";

// Formats a candidate path, cut to the buffer and always terminated.
void FormatPath(char (&strPath)[MAX_PATH], const char* strFormat, ...)
{
    va_list args;
    va_start(args, strFormat);
    std::vsnprintf(strPath, MAX_PATH, strFormat, args);
    va_end(args);
    strPath[MAX_PATH - 1] = 0;
}

bool Exists(const char* strPath) { return GetFileAttributesA(strPath) != INVALID_FILE_ATTRIBUTES; }

} // namespace

HRESULT GetSdkMediaFolder(char* strDest, int cchDest)
{
    if (strDest == NULL || cchDest < 1)
        return E_INVALIDARG;

    lstrcpyA(strDest, "");

    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDemosKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return E_FAIL;

    DWORD dwType;
    DWORD dwSize = (DWORD)cchDest;
    const LONG lResult = RegQueryValueExA(hKey, kDemosPathValue, NULL, &dwType, (BYTE*)strDest, &dwSize);
    strDest[cchDest - 1] = 0;
    RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS) {
        // What a failed read leaves in the buffer is undefined; hand back the empty text.
        strDest[0] = 0;
        return E_FAIL;
    }
    // A value stored without its terminator ends with its last byte, not at whatever the buffer
    // held after it.
    if (dwSize < (DWORD)cchDest)
        strDest[dwSize] = 0;

    if (lstrlenA(strDest) + lstrlenA(kMediaSuffix) >= cchDest)
        return E_INVALIDARG;
    lstrcatA(strDest, kMediaSuffix);
    return S_OK;
}

HRESULT GetSdkMediaFolderBytes(char* strDest, int cbDest)
{
    // Text is one byte per character.
    return GetSdkMediaFolder(strDest, cbDest);
}

HRESULT LocateMediaFile(char* strDestPath, int cchDest, const char* strFilename)
{
    if (strFilename == NULL || strDestPath == NULL || cchDest < 10)
        return E_INVALIDARG;

    char strSearchPath[MAX_PATH];
    char strLeafName[MAX_PATH];
    char strExePath[MAX_PATH];
    char strExeName[MAX_PATH];
    char strMediaDir[MAX_PATH];

    lstrcpyA(strDestPath, "");
    lstrcpyA(strLeafName, "");
    lstrcpyA(strExePath, "");
    lstrcpyA(strExeName, "");

    // Each candidate is formatted into strSearchPath; a folder of that name counts as found.
    auto Found = [&strSearchPath](const char* strFormat, auto... args) {
        FormatPath(strSearchPath, strFormat, args...);
        return Exists(strSearchPath);
    };

    // The name as given, folders included, relative to the current folder.
    char* strFilePart = NULL;
    const DWORD dwLength = GetFullPathNameA(strFilename, MAX_PATH, strSearchPath, &strFilePart);
    if (dwLength == 0 || dwLength >= MAX_PATH)
        return E_FAIL;
    if (strFilePart != NULL)
        lstrcpynA(strLeafName, strFilePart, MAX_PATH);
    if (Exists(strSearchPath) || Found("..\\%s", strLeafName) || Found("..\\..\\%s", strLeafName)) {
        lstrcpynA(strDestPath, strSearchPath, cchDest);
        return S_OK;
    }

    // Around the executable: its folder, the two above it, and a sibling folder named after it.
    GetModuleFileNameA(NULL, strExePath, MAX_PATH);
    strExePath[MAX_PATH - 1] = 0;
    if (char* strLastSlash = (char*)_mbsrchr((const unsigned char*)strExePath, '\\')) {
        lstrcpynA(strExeName, strLastSlash + 1, MAX_PATH);
        *strLastSlash = 0;
        if (char* strLastDot = (char*)_mbsrchr((const unsigned char*)strExeName, '.'))
            *strLastDot = 0;
    }
    if (Found("%s\\%s", strExePath, strLeafName) || Found("%s\\..\\%s", strExePath, strLeafName) ||
        Found("%s\\..\\..\\%s", strExePath, strLeafName) ||
        Found("%s\\..\\%s\\%s", strExePath, strExeName, strLeafName)) {
        lstrcpynA(strDestPath, strSearchPath, cchDest);
        return S_OK;
    }

    // The media folder of the demos tree.
    const HRESULT hr = GetSdkMediaFolder(strMediaDir, MAX_PATH);
    if (FAILED(hr))
        return hr;
    if (Found("%s%s", strMediaDir, strLeafName)) {
        lstrcpynA(strDestPath, strSearchPath, cchDest);
        return S_OK;
    }

    lstrcpynA(strDestPath, strFilename, cchDest);
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

HRESULT LocateMediaFileBytes(char* strDestPath, int cbDest, const char* strFilename)
{
    return LocateMediaFile(strDestPath, cbDest, strFilename);
}
