// Dulmex8's device resources, device state and drawing: the 256 x 256 power table (kept and drawn
// with, on stage 2), the colour map, the normal map, one vertex shader and three pixel shaders,
// all made once per device.
#include "app.h"

// Builds, sets up, draws and frees a mesh that is lit per pixel or with a plain shader. The
// resources made first are the ones DrawScene binds afresh for each frame, and
// ReleaseDeviceResources gives them back before the device goes. PrepareDeviceState sets the
// render states that drawing relies on and derives the projection from the back buffer's
// description. bPerPixel and bUsePs14 choose the path through DrawScene.
HRESULT CMyD3DApplication::CreateDeviceResources()
{
    // The version macro keeps the major number above the minor, so 2.0 also passes this test while
    // 1.3 fails.
    bPs14Supported = deviceCaps.PixelShaderVersion >= D3DPS_VERSION(1, 4);

    pStatsFont->CreateDeviceResources(pDevice);
    pHelpFont->CreateDeviceResources(pDevice);

    LoadMesh(g_strMeshFile);

    if (FAILED(CreatePowerTable(pDevice, 256, 256, &pPowerTable)))
        return E_FAIL;

    D3DSURFACE_DESC desc;
    if (FAILED(CreateColorAndNormalMaps(pDevice, strColorMapFile, strHeightMapFile, &pColorMap, &pNormalMap, &desc)))
        return E_FAIL;

    pDevice->CreateVertexDeclaration(g_tangentSpaceDecl, &pVertexDecl);

    LoadVertexShader(g_strVertexShaderNames[0], &pVertexShader);
    LoadPixelShader(g_strPixelShaderNames[0], &pPlainPixelShader);
    LoadPixelShader(g_strPixelShaderNames[1], &pPixelShader11);
    LoadPixelShader(g_strPixelShaderNames[2], &pPixelShader14);
    return S_OK;
}

HRESULT CMyD3DApplication::PrepareDeviceState()
{
    pStatsFont->PrepareDeviceState();
    pHelpFont->PrepareDeviceState();

    SetLinearFiltering(pDevice, 1);
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The power table is read at (N.L, N.H), which may leave [0, 1].
    SetClampAddressing(pDevice, 2);
    pDevice->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

    SetProjectionTrackballAndC33(pDevice, backBufferDesc, &matProjection, &trackball);

    // These later values are the ones that stay in force: with D3DCULL_NONE, triangles of either
    // winding are drawn.
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    return S_OK;
}

HRESULT CMyD3DApplication::ReleaseDeviceResources()
{
    pStatsFont->ReleaseDeviceResources();
    pHelpFont->ReleaseDeviceResources();

    // Direct3D 9 resources hold references to their device, so an interface added to
    // CreateDeviceResources needs its release here too.
    ReleaseInterface(pNormalMap);
    ReleaseInterface(pColorMap);
    ReleaseInterface(pPowerTable);
    ReleaseInterface(pMeshVB);
    ReleaseInterface(pMeshIB);
    ReleaseInterface(pVertexDecl);
    ReleaseInterface(pVertexShader);
    ReleaseInterface(pPlainPixelShader);
    ReleaseInterface(pPixelShader11);
    ReleaseInterface(pPixelShader14);
    return S_OK;
}

HRESULT CMyD3DApplication::DrawScene()
{
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, g_dwClearColor, 1.0f, 0);
    // A failed BeginScene skips the frame's drawing, and the caller still gets success.
    if (FAILED(pDevice->BeginScene()))
        return S_OK;

    // Stage 1 never holds a texture; with per-pixel lighting off, stages 2 and 3 keep theirs.
    if (bPerPixel) {
        // The two paths put different textures in stage 0, so it is bound again each frame.
        pDevice->SetTexture(0, pNormalMap);
        pDevice->SetTexture(2, pPowerTable);
        pDevice->SetTexture(3, pColorMap);
        pDevice->SetPixelShader(bUsePs14 ? pPixelShader14 : pPixelShader11);
    } else {
        pDevice->SetTexture(0, pColorMap);
        pDevice->SetPixelShader(pPlainPixelShader);
    }

    pDevice->SetStreamSource(0, pMeshVB, 0, sizeof(TangentSpaceVertex));
    pDevice->SetVertexDeclaration(pVertexDecl);
    pDevice->SetVertexShader(pVertexShader);
    pDevice->SetIndices(pMeshIB);
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, dwVertexCount, 0, dwFaceCount);

    // The overlay follows the mesh and must stay ahead of EndScene, because draw calls belong
    // inside the scene.
    DrawOverlay(pStatsFont, pHelpFont, strFrameRate, strDeviceDescription, g_strHelpText,
                PixelShaderLine(bUsePs14, bPs14Supported));

    pDevice->EndScene();
    return S_OK;
}
