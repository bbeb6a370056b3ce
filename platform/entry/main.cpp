// The process entry point of every program: the program keeps its Windows entry point.
#include <windows.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    static char cmdLine[1] = "";
    return WinMain(nullptr, nullptr, cmdLine, 10 /* SW_SHOWDEFAULT */);
}
