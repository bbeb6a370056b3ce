// The process entry point of every program: the program keeps its Windows entry point.
#include <windows.h>

#include "win32/kernel32/internal.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

int main(int argc, char** argv)
{
    win32::SetCommandLine(argc, argv);
    // WinMain receives the command line without the program name, as on the platform.
    LPSTR cmdLine = GetCommandLineA();
    if (*cmdLine == '"') {
        ++cmdLine;
        while (*cmdLine && *cmdLine != '"')
            ++cmdLine;
        if (*cmdLine)
            ++cmdLine;
    } else {
        while (*cmdLine && *cmdLine != ' ')
            ++cmdLine;
    }
    while (*cmdLine == ' ')
        ++cmdLine;
    return WinMain(GetModuleHandleA(NULL), NULL, cmdLine, SW_SHOWDEFAULT);
}
