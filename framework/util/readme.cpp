#include "util/readme.h"

#include <mbstring.h>
#include <shellapi.h>

#include <cstdio>

namespace {

const char* const kDemosKey = "Software\\Lighting Demos";
const char* const kDemosPathValue = "Demos Path";

constexpr int kReadmePathChars = 1024;

// Copies the pieces (up to a NULL) one after another into strPath, cut to the buffer and always
// terminated.
void BuildPath(char (&strPath)[kReadmePathChars], const char* const* pieces)
{
    int nLength = 0;
    for (; *pieces != NULL; ++pieces) {
        for (const char* strPiece = *pieces; *strPiece && nLength < kReadmePathChars - 1;)
            strPath[nLength++] = *strPiece++;
    }
    strPath[nLength] = 0;
}

// Cuts a folder path at its last backslash; nothing happens where there is none.
void CutAtLastBackslash(char* strPath)
{
    if (char* strLastSlash = (char*)_mbsrchr((const unsigned char*)strPath, '\\'))
        *strLastSlash = 0;
}

bool Exists(const char* strPath) { return GetFileAttributesA(strPath) != INVALID_FILE_ATTRIBUTES; }

// Hands the document to the shell's opener, reached by name so the program does not link to it.
bool OpenDocument(HWND hWnd, const char* strPath)
{
    bool bOpened = false;
    HMODULE hShell = LoadLibraryA("shell32.dll");
    if (hShell != NULL) {
        // FARPROC stands for any procedure; the plain function type in between says so to the compiler.
        PFN_ShellExecuteA pShellExecute = (PFN_ShellExecuteA)(void (*)(void))GetProcAddress(hShell, "ShellExecuteA");
        if (pShellExecute != NULL) {
            const HINSTANCE hResult = pShellExecute(hWnd, "open", strPath, NULL, NULL, SW_SHOW);
            bOpened = (INT_PTR)hResult > 32;
        }
        FreeLibrary(hShell);
    }
    return bOpened;
}

} // namespace

void ShowReadme(HWND hWnd, const char* strSampleFolder)
{
    const char* const strFilenames[] = {"readme.htm", "readme.txt"};
    char strReadmePath[kReadmePathChars];
    char strSamplePath[MAX_PATH];
    char strExePath[MAX_PATH];
    char strExeName[MAX_PATH];
    HKEY hKey;
    DWORD dwType;
    DWORD dwSize;

    for (const char* strFilename : strFilenames) {
        bool bFound = false;
        bool bOpened = false;
        lstrcpyA(strReadmePath, "");
        lstrcpyA(strExePath, "");
        lstrcpyA(strExeName, "");
        lstrcpyA(strSamplePath, "");

        // The sample's folder in the demos tree.
        if (strSampleFolder != NULL &&
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDemosKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
            dwSize = MAX_PATH;
            const LONG lResult = RegQueryValueExA(hKey, kDemosPathValue, NULL, &dwType, (BYTE*)strSamplePath, &dwSize);
            strSamplePath[MAX_PATH - 1] = 0;
            RegCloseKey(hKey);
            if (lResult == ERROR_SUCCESS) {
                // A value stored without its terminator ends with its last byte.
                if (dwSize < MAX_PATH)
                    strSamplePath[dwSize] = 0;
                std::snprintf(strReadmePath, kReadmePathChars, "%s\\C++\\%s\\%s", strSamplePath, strSampleFolder,
                              strFilename);
                strReadmePath[kReadmePathChars - 1] = 0;
                bFound = Exists(strReadmePath);
            }
        }

        // The executable's folder and its name without extension.
        GetModuleFileNameA(NULL, strExePath, MAX_PATH);
        strExePath[MAX_PATH - 1] = 0;
        if (char* strLastSlash = (char*)_mbsrchr((const unsigned char*)strExePath, '\\')) {
            _mbsnbcpy((unsigned char*)strExeName, (const unsigned char*)strLastSlash + 1, MAX_PATH);
            strExeName[MAX_PATH - 1] = 0;
            *strLastSlash = 0;
        }
        if (char* strLastDot = (char*)_mbsrchr((const unsigned char*)strExeName, '.'))
            *strLastDot = 0;

        // The folders near the executable: E is its folder, P the parent of E, G the parent of P.
        if (!bFound) {
            char strParentPath[MAX_PATH];
            char strGrandparentPath[MAX_PATH];
            lstrcpyA(strParentPath, strExePath);
            CutAtLastBackslash(strParentPath);
            lstrcpyA(strGrandparentPath, strParentPath);
            CutAtLastBackslash(strGrandparentPath);
            const char* E = strExePath;
            const char* P = strParentPath;
            const char* G = strGrandparentPath;
            const char* N = strExeName;
            const char* R = strFilename;
            const char* const candidates[][6] = {
                {P, "\\", N, "\\", R, NULL},
                {P, "\\BumpMapping\\", N, "\\", R, NULL},
                {P, "\\EnvMapping\\", N, "\\", R, NULL},
                {P, "\\Meshes\\", N, "\\", R, NULL},
                {P, "\\StencilBuffer\\", N, "\\", R, NULL},
                {E, "\\", R, NULL},
                {P, "\\", R, NULL},
                {G, "\\", R, NULL},
            };
            for (const char* const* pieces : candidates) {
                BuildPath(strReadmePath, pieces);
                if (Exists(strReadmePath)) {
                    bFound = true;
                    break;
                }
            }
        }

        if (bFound)
            bOpened = OpenDocument(hWnd, strReadmePath);
        if (bOpened)
            return;
    }

    MessageBoxA(hWnd, "Could not find readme", "Lighting Demo", MB_ICONWARNING);
}
