// kernel32 subset of the platform layer: clocks, modules, paths and files, strings, code pages,
// debugger output, memory, errors.
#pragma once

#include <cstring>

#include "types.h"
#include "error.h"

#define INFINITE 0xFFFFFFFF

// ---- Errors -----------------------------------------------------------------------------------

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// ---- Clocks -----------------------------------------------------------------------------------

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
// Counts ticks, not time: divide a difference by the value from QueryPerformanceFrequency to get
// seconds.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
// Wraps after about 49.7 days. Unsigned subtraction still gives the right interval across the
// wrap: 5 - 0xFFFFFFFB is 10.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD dwMilliseconds);

// ---- Process, modules and libraries -----------------------------------------------------------

HMODULE GetModuleHandleA(LPCSTR lpModuleName);
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
// The result must be cast to the function's real signature before the call, as PFN_ShellExecuteA
// allows. The compiler cannot check that the cast matches.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
HANDLE GetCurrentProcess();
LPSTR GetCommandLineA();
DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA
#define LoadLibrary LoadLibraryA

// ---- Paths and files --------------------------------------------------------------------------
// Every path argument accepts both '\\' and '/' as separators; paths handed out use '\\'.

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
// Compare the attributes with INVALID_FILE_ATTRIBUTES before testing this bit: the error value has
// all bits set, so a failed lookup would otherwise look like a directory.
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080

// A return value larger than nBufferLength is the size needed, not a length written. lpFilePart
// receives a pointer into lpBuffer, so it lives no longer than that buffer.
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
DWORD GetFileAttributesA(LPCSTR lpFileName);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
BOOL DeleteFileA(LPCSTR lpFileName);
#define GetFullPathName GetFullPathNameA
#define GetFileAttributes GetFileAttributesA

// ---- Strings ----------------------------------------------------------------------------------

LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
// iMaxLength includes the terminator: with 4, "abcdef" becomes "abc". Unlike strncpy, the result
// is terminated when the text is cut.
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int lstrlenA(LPCSTR lpString);
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat lstrcatA
#define lstrlen lstrlenA
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA

// ---- Code pages -------------------------------------------------------------------------------
// The ANSI code page is Windows-1252, one byte per character.

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

UINT GetACP();
// Pass 0 for cchWideChar to get the required length in WCHARs. With cbMultiByte as -1 the
// terminator is converted and counted; with an explicit length no terminator is added.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
// The output size is in bytes, which for CP_UTF8 can exceed the number of WCHARs: one non-ASCII
// unit may need up to 3.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
// The wide helpers work on 16-bit WCHAR; wcslen and its relatives expect wchar_t, which has a
// different size here.
int lstrlenW(LPCWSTR lpString);
LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);

// ---- Debugger output --------------------------------------------------------------------------

void OutputDebugStringA(LPCSTR lpOutputString);
BOOL IsDebuggerPresent();
void DebugBreak();
#define OutputDebugString OutputDebugStringA

// ---- Arithmetic -------------------------------------------------------------------------------

// nNumber * nNumerator / nDenominator in 64 bits, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// ---- Memory -----------------------------------------------------------------------------------

#define GMEM_FIXED 0x0000
// The handle from a moveable allocation is not the memory address. Take the pointer from
// GlobalLock and pair each lock with a GlobalUnlock.
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL GlobalFree(HGLOBAL hMem);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL LocalFree(HLOCAL hMem);

// These macros count bytes, not elements: pass sizeof the whole array. They expand to plain calls,
// which is why <cstring> is included above.
#define ZeroMemory(dest, len) memset((dest), 0, (len))
#define FillMemory(dest, len, fill) memset((dest), (fill), (len))
// Source and destination must not overlap; use MoveMemory when they may.
#define CopyMemory(dest, src, len) memcpy((dest), (src), (len))
#define MoveMemory(dest, src, len) memmove((dest), (src), (len))
#define SecureZeroMemory ZeroMemory
