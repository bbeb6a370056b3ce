// The program's one application object and its entry point. Static initialisation constructs the
// object before WinMain runs and registers its destruction with the run-time library's atexit.
#include "app.h"

#include <cstdlib>
#include <new>

namespace {

alignas(CMyD3DApplication) unsigned char g_demoAppStorage[sizeof(CMyD3DApplication)];

void DestroyGlobalApp() { g_demoApp.~CMyD3DApplication(); }

CMyD3DApplication& ConstructGlobalApp()
{
    CMyD3DApplication* pApp = new (g_demoAppStorage) CMyD3DApplication();
    atexit(DestroyGlobalApp);
    return *pApp;
}

} // namespace

CMyD3DApplication& g_demoApp = ConstructGlobalApp();

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    if (FAILED(g_demoApp.Create(hInstance)))
        return 0;
    return g_demoApp.Run();
}
