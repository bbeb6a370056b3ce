// What every program's application class shares: construction and destruction, the one-time
// initialisation, the device check, the volatile release, shut-down, the message handling and
// the per-frame update of the shader constants.
#include "app.h"

#include <cstring>

// Keeps the state that input changes and turns it into vertex shader constants once per update.
// HandleMessage only records keys and the light direction. UpdateScene later reads them, rebuilds
// the world and view matrices and loads the registers. The projection it multiplies in comes from
// SetProjectionTrackballAndC33, which therefore has to run before the first update. The free
// functions at the end are set-up and drawing steps that take all they need as arguments.
const char g_strMeshFile[] = "media/sphere.x";
const char g_strColorMapFile[] = "media/earth.bmp";
const char g_strHeightMapFile[] = "media/earthbump.bmp";
const char* const g_strShaderFolder = "Shader";

// No window or device exists yet, so device objects are only set to NULL here. The start-up
// settings can still be changed between construction and Create, as a caller does to choose
// another present interval.
CMyD3DApplication::CMyD3DApplication()
{
    strCaption = g_strWindowTitle;
    dwStartWidth = 800;
    dwStartHeight = 600;
    bAutoDepthStencil = TRUE;
    dwPresentInterval = g_dwPresentInterval;

    pStatsFont = new CTextureFont("Arial", 12, FontBold);
    pHelpFont = new CTextureFont("Arial", 9, FontBold);

    std::memset(byKeyDown, 0, sizeof(byKeyDown));
    bRightButtonDown = FALSE;
    fMouseX = fMouseY = 0.0f;
    bPerPixel = TRUE;
#if DEMO_HAS_PIXEL_SHADERS
    bUsePs14 = FALSE;
    bPs14Supported = FALSE;
#endif
    bMouseZoom = 0;
    // The eye sits on the negative z axis and looks towards the origin, so values nearer to zero
    // are closer to the sphere.
    fEyeDistance = -50.0f;
    // w is 0 because this is a direction. It stays 0 through the mouse handling and the
    // normalisation.
    vLightDir = D3DXVECTOR4(0.0f, 0.0f, 1.0f, 0.0f);

    pVertexShader = NULL;
#if DEMO_HAS_VERTEX_SHADER14
    pVertexShader14 = NULL;
#endif
    pVertexDecl = NULL;
    pMeshVB = NULL;
    pMeshIB = NULL;
#if DEMO_HAS_PIXEL_SHADERS
    pPlainPixelShader = NULL;
    pPixelShader11 = NULL;
    pPixelShader14 = NULL;
#endif
    dwFaceCount = 0;
    dwVertexCount = 0;
    strColorMapFile[0] = 0;
    pColorMap = NULL;
    strHeightMapFile[0] = 0;
    pNormalMap = NULL;
#if DEMO_HAS_POWER_TABLE
    pPowerTable = NULL;
#endif
    D3DXMatrixIdentity(&matWorld);
    D3DXMatrixIdentity(&matView);
    D3DXMatrixIdentity(&matProjection);
}

CMyD3DApplication::~CMyD3DApplication()
{
    if (pStatsFont) {
        delete pStatsFont;
        pStatsFont = NULL;
    }
    if (pHelpFont) {
        delete pHelpFont;
        pHelpFont = NULL;
    }
}

HRESULT CMyD3DApplication::InitOnce()
{
    // The four-headed size-all arrow over the window from now on.
    SetClassLongA(hWnd, GCL_HCURSOR, (LONG)(LONG_PTR)LoadCursorA(NULL, IDC_SIZEALL));

    // lstrcpynA copies at most one character less than the given size and always ends the string,
    // so a longer path would be cut, not overrun the array.
    lstrcpynA(strColorMapFile, g_strColorMapFile, sizeof(strColorMapFile));
    lstrcpynA(strHeightMapFile, g_strHeightMapFile, sizeof(strHeightMapFile));
    return S_OK;
}

HRESULT CMyD3DApplication::CheckDeviceCaps(D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT)
{
    // Software vertex processing runs any vertex shader; the other behaviours need version 1.1.
    if ((dwBehavior & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) &&
        pCaps->VertexShaderVersion < D3DVS_VERSION(1, 1))
        return E_FAIL;
#if DEMO_HAS_PIXEL_SHADERS
    // Unlike the vertex shader test, this one applies to every behaviour: software vertex
    // processing does not supply pixel shaders.
    if (pCaps->PixelShaderVersion < D3DPS_VERSION(1, 1))
        return E_FAIL;
#endif
    return S_OK;
}

HRESULT CMyD3DApplication::ReleaseVolatileResources()
{
    // Everything of the program's own is managed or survives a reset; only the fonts hold
    // default-pool objects.
    pStatsFont->ReleaseVolatileResources();
    pHelpFont->ReleaseVolatileResources();
    return S_OK;
}

HRESULT CMyD3DApplication::Shutdown() { return S_OK; }

// Messages answered with return 0 stop here. Those that break out of the switch also reach the
// base class, which is how it still sees keys, mouse moves and the right button.
LRESULT CMyD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    // Swallowed because the right button drags the light, and releasing it would otherwise ask for
    // a context menu.
    case WM_CONTEXTMENU:
        return 0;

    case WM_LBUTTONDOWN:
        // The capture is what makes the trackball turn the sphere while the button is held.
        SetCapture(hWnd);
        return 0;

    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;

    case WM_RBUTTONDOWN:
        fMouseX = (float)LOWORD(lParam);
        fMouseY = (float)HIWORD(lParam);
        bRightButtonDown = TRUE;
        break;

    case WM_RBUTTONUP:
        bRightButtonDown = FALSE;
        break;

    case WM_MOUSEMOVE:
        // With an outer width of 800, a mouse at (600, 300) gives fx = 0.5 and fy = 0.75 - 0.7 =
        // 0.05, so the light becomes (-0.5, 0.05, 1). It is left unnormalised until UpdateScene.
        if (bRightButtonDown) {
            fMouseX = (float)LOWORD(lParam);
            fMouseY = (float)HIWORD(lParam);
            // Both coordinates are divided by the outer width of the window.
            RECT rc;
            GetWindowRect(this->hWnd, &rc);
            float fWidth = (float)(rc.right - rc.left);
            float fx = fMouseX / fWidth * 2.0f - 1.0f;
            float fy = fMouseY / fWidth * 2.0f - 0.7f;
            vLightDir.x = -fx;
            vLightDir.y = fy;
            vLightDir.z = 1.0f;
        }
        break;

    // Virtual-key codes run from 0 to 255; a message carrying a larger value has no entry.
    case WM_KEYDOWN:
        if (wParam < sizeof(byKeyDown))
            byKeyDown[wParam] = 1;
        break;

    case WM_KEYUP:
        if (wParam < sizeof(byKeyDown))
            byKeyDown[wParam] = 0;
        break;
    }
    return CD3DApplication::HandleMessage(hWnd, uMsg, wParam, lParam);
}

HRESULT CMyD3DApplication::UpdateScene()
{
    // The trackball receives a pointer to the eye distance, so it has to run before the view is
    // built from that distance.
    trackball.UpdateFromMouse(hWnd, bMouseZoom, &fEyeDistance);
    matWorld = trackball.GetRotationMatrix();

    // The view is built before the keys are read, so a change of the distance shows next time.
    D3DXVECTOR3 vEyePt(0.0f, 0.0f, fEyeDistance);
    D3DXVECTOR3 vLookatPt(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vUpVec(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&matView, &vEyePt, &vLookatPt, &vUpVec);

    // W and S stay set while held and move the eye on each update. B and P clear their flag, so
    // one key-down message switches the mode once and not on every update.
    if (byKeyDown['W'])
        fEyeDistance += g_fEyeStep;
    if (byKeyDown['S'])
        fEyeDistance -= g_fEyeStep;
    if (byKeyDown['B']) {
        byKeyDown['B'] = 0;
        bPerPixel = !bPerPixel;
    }
#if DEMO_HAS_PIXEL_SHADERS
    if (byKeyDown['P'] && bPs14Supported) {
        byKeyDown['P'] = 0;
        bUsePs14 = !bUsePs14;
    }
#endif

    // z is set to 1 whenever the mouse moves the light, so the vector never has zero length here.
    D3DXVec4Normalize(&vLightDir, &vLightDir);
    pDevice->SetVertexShaderConstantF(12, (const float*)&vLightDir, 1);

    D3DXMATRIX matTemp;
    // Direct3D matrices multiply row vectors, hence world first and projection last. The transpose
    // puts each column into one register, so the shader can form every output component with a
    // single dot product.
    D3DXMATRIX matWorldViewProj = matWorld * matView * matProjection;
    D3DXMatrixTranspose(&matTemp, &matWorldViewProj);
    pDevice->SetVertexShaderConstantF(8, (const float*)&matTemp, 4);
    D3DXMatrixTranspose(&matTemp, &matWorld);
    pDevice->SetVertexShaderConstantF(0, (const float*)&matTemp, 4);

#if DEMO_HAS_EYE_CONSTANT
    // The eye of this update's view, as a point.
    D3DXVECTOR4 vEye(vEyePt.x, vEyePt.y, vEyePt.z, 1.0f);
    pDevice->SetVertexShaderConstantF(24, (const float*)&vEye, 1);
#endif
    return S_OK;
}

// The caller owns whatever was stored through the pointers, even on failure: if the height map
// cannot be loaded, *ppColorMap is already set. pHeightDesc receives the size of the height map's
// top level.
HRESULT CreateColorAndNormalMaps(IDirect3DDevice9* pDevice, const char* strColorMapFile, const char* strHeightMapFile,
                                 IDirect3DTexture9** ppColorMap, IDirect3DTexture9** ppNormalMap,
                                 D3DSURFACE_DESC* pHeightDesc)
{
    if (FAILED(D3DXCreateTextureFromFileA(pDevice, strColorMapFile, ppColorMap)))
        return E_FAIL;

    IDirect3DTexture9* pHeightMap = NULL;
    if (FAILED(D3DXCreateTextureFromFileA(pDevice, strHeightMapFile, &pHeightMap)))
        return E_FAIL;
    pHeightMap->GetLevelDesc(0, pHeightDesc);
    // The normal map takes the height map's size, and a level count of 0 asks for a full mipmap
    // chain.
    if (FAILED(D3DXCreateTexture(pDevice, pHeightDesc->Width, pHeightDesc->Height, 0, 0, D3DFMT_A8R8G8B8,
                                 D3DPOOL_MANAGED, ppNormalMap))) {
        pHeightMap->Release();
        return E_FAIL;
    }
    // Heights are read from the red channel and scaled by 10, which makes the slopes steeper. The
    // height map is only an input and is released straight after.
    D3DXComputeNormalMap(*ppNormalMap, pHeightMap, NULL, 0, D3DX_CHANNEL_RED, 10.0f);
    pHeightMap->Release();
    return S_OK;
}

// The mipmap filter is not touched, so it keeps its current setting.
void SetLinearFiltering(IDirect3DDevice9* pDevice, DWORD dwStage)
{
    pDevice->SetSamplerState(dwStage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    pDevice->SetSamplerState(dwStage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
}

void SetClampAddressing(IDirect3DDevice9* pDevice, DWORD dwStage)
{
    pDevice->SetSamplerState(dwStage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    pDevice->SetSamplerState(dwStage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void SetSceneRenderStates(IDirect3DDevice9* pDevice, D3DCULL cullMode)
{
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    pDevice->SetRenderState(D3DRS_CULLMODE, cullMode);
}

// Depends on the back buffer's size, so it has to run again whenever that changes, or the aspect
// ratio and the trackball would be wrong.
void SetProjectionTrackballAndC33(IDirect3DDevice9* pDevice, const D3DSURFACE_DESC& backBufferDesc,
                                  D3DXMATRIX* pProjection, CTrackball* pTrackball)
{
    float fAspect = (float)backBufferDesc.Width / (float)backBufferDesc.Height;
    // The field of view is 0.05 radians, about 2.9 degrees. From the starting distance of 50 the
    // view is about 2 x 50 x tan(0.025) = 2.5 units high at the origin.
    D3DXMatrixPerspectiveFovLH(pProjection, 0.05f, fAspect, 1.0f, 10000.0f);

    pTrackball->Init(backBufferDesc.Width, backBufferDesc.Height);

    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    pDevice->SetVertexShaderConstantF(33, half, 1);
}

void DrawOverlay(CTextureFont* pStatsFont, CTextureFont* pHelpFont, const char* strFrameRate,
                 const char* strDeviceDescription, const char* strHelp, const char* strPixelShaderLine)
{
    pStatsFont->DrawScreenText(2, 0, 0xFFFFFF00, strFrameRate, 0);
    pStatsFont->DrawScreenText(2, 20, 0xFFFFFF00, strDeviceDescription, 0);
    pHelpFont->DrawScreenText(2, 40, 0xFFFFFFFF, strHelp, 0);
    // NULL leaves this line out. The gap from 40 to 85 leaves room for help text of several lines.
    if (strPixelShaderLine)
        pHelpFont->DrawScreenText(2, 85, 0xFFFFFFFF, strPixelShaderLine, 0);
}

// Support is checked along with the choice, so a set bUsePs14 on a device without 1.4 still gives
// the "Not Supported" line.
const char* PixelShaderLine(BOOL bUsePs14, BOOL bPs14Supported)
{
    if (bUsePs14 && bPs14Supported)
        return "P - Pixel Shader ps.1.4";
    if (bPs14Supported)
        return "P - Pixel Shader ps.1.1";
    return "ps.1.4 Not Supported";
}
