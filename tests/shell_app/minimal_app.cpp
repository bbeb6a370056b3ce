// A minimal program over the shell. It clears each frame to a colour of its own and shows the
// shell's two lines where it can without a font: the statistics line in the window title, and
// both lines on the debugger output whenever the statistics change.
#include <windows.h>
#include <d3d9.h>

#include <cstring>

#include "shell/application.h"

class CMinimalApp : public CD3DApplication {
public:
    CMinimalApp()
    {
        strCaption = "Shell";
        dwStartWidth = 640;
        dwStartHeight = 480;
        bAutoDepthStencil = TRUE;
        strShown[0] = 0;
    }

    HRESULT DrawScene() override
    {
        pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
        if (SUCCEEDED(pDevice->BeginScene()))
            pDevice->EndScene();

        if (std::strcmp(strShown, strFrameRate) != 0) {
            lstrcpynA(strShown, strFrameRate, sizeof(strShown));
            char strTitle[128];
            wsprintfA(strTitle, "%s - %s", strCaption, strFrameRate);
            SetWindowTextA(hWnd, strTitle);
            char strLine[160];
            wsprintfA(strLine, "%s\n", strFrameRate);
            OutputDebugStringA(strLine);
            wsprintfA(strLine, "%s\n", strDeviceDescription);
            OutputDebugStringA(strLine);
        }
        return S_OK;
    }

    static const D3DCOLOR kClearColor = 0xFF3366AA;

private:
    char strShown[sizeof(strFrameRate)];
};

CMinimalApp g_minimalApp;

INT WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, INT)
{
    if (FAILED(g_minimalApp.Create(hInstance)))
        return 0;
    return g_minimalApp.Run();
}
