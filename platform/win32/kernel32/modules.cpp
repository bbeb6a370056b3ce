// Loadable modules: LoadLibraryA / GetProcAddress resolve from the layer's own table, so a
// program can reach a service by module and procedure name as it would on the platform.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every function type converts through void(*)() without a cast warning.
template <typename F>
FARPROC Proc(F* f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

struct ProcEntry {
    const char* name;
    FARPROC proc;
};

struct ModuleEntry {
    const char* name; // lower case, with extension
    std::vector<ProcEntry> procs;
};

// One line per module; a module owner adds its line here.
const std::vector<ModuleEntry>& Modules()
{
    static const std::vector<ModuleEntry> modules = {
        {"kernel32.dll",
         {{"GetTickCount", Proc(&GetTickCount)},
          {"QueryPerformanceCounter", Proc(&QueryPerformanceCounter)},
          {"QueryPerformanceFrequency", Proc(&QueryPerformanceFrequency)},
          {"OutputDebugStringA", Proc(&OutputDebugStringA)},
          {"MulDiv", Proc(&MulDiv)}}},
        {"user32.dll", {{"MessageBoxA", Proc(&MessageBoxA)}, {"wsprintfA", Proc(&wsprintfA)}}},
        {"winmm.dll", {{"timeGetTime", Proc(&timeGetTime)}}},
        {"shell32.dll", {{"ShellExecuteA", Proc(&ShellExecuteA)}}},
    };
    return modules;
}

// The process image and the table's modules have fixed handles; only their low 32 bits count.
constexpr uintptr_t kProcessHandle = 0x00400000;
constexpr uintptr_t kModuleBase = 0x10000000;
constexpr uintptr_t kModuleStride = 0x00010000;

std::vector<int>& LoadCounts()
{
    static std::vector<int> counts(Modules().size(), 0);
    return counts;
}

// "C:\\Windows\\SHELL32.DLL", "shell32" and "shell32.dll" all name "shell32.dll".
std::string CanonicalName(const char* name)
{
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    std::string s;
    for (const char* p = base; *p; ++p)
        s += (char)std::tolower((unsigned char)*p);
    if (s.find('.') == std::string::npos)
        s += ".dll";
    return s;
}

int FindModule(const char* name)
{
    const std::string canonical = CanonicalName(name);
    const auto& modules = Modules();
    for (size_t i = 0; i < modules.size(); ++i)
        if (canonical == modules[i].name)
            return (int)i;
    return -1;
}

HMODULE ModuleHandle(int index) { return (HMODULE)(kModuleBase + (uintptr_t)index * kModuleStride); }

int ModuleIndex(HMODULE h)
{
    const uintptr_t v = (uintptr_t)h & 0xFFFFFFFFu;
    if (v < kModuleBase || (v - kModuleBase) % kModuleStride != 0)
        return -1;
    const uintptr_t index = (v - kModuleBase) / kModuleStride;
    return index < Modules().size() ? (int)index : -1;
}

} // namespace

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName)
        return (HMODULE)kProcessHandle;
    const int index = FindModule(lpModuleName);
    if (index < 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    return ModuleHandle(index);
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    const int index = FindModule(lpLibFileName);
    if (index < 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    ++LoadCounts()[index];
    return ModuleHandle(index);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    const int index = ModuleIndex(hLibModule);
    if (index < 0 || LoadCounts()[index] <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --LoadCounts()[index];
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    const int index = ModuleIndex(hModule);
    if (index < 0) {
        SetLastError(((uintptr_t)hModule & 0xFFFFFFFFu) == kProcessHandle ? ERROR_PROC_NOT_FOUND
                                                                          : ERROR_INVALID_HANDLE);
        return NULL;
    }
    // Lookup by ordinal is not offered.
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return NULL;
    }
    for (const ProcEntry& e : Modules()[index].procs)
        if (std::strcmp(e.name, lpProcName) == 0)
            return e.proc;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return NULL;
}
