// Dulmex62's device resources, device state and drawing, shared with Dulmex62s and Dulmex7: the
// colour map, the normal map and the declaration once per device; the shaders after every device
// creation and reset; sampler states on stage 0 only, culling off.
#include "app.h"

HRESULT CMyD3DApplication::CreateDeviceResources()
{
    bPs14Supported = deviceCaps.PixelShaderVersion >= D3DPS_VERSION(1, 4);

    pStatsFont->CreateDeviceResources(pDevice);
    pHelpFont->CreateDeviceResources(pDevice);

    LoadMesh(g_strMeshFile);

    D3DSURFACE_DESC desc;
    if (FAILED(CreateColorAndNormalMaps(pDevice, strColorMapFile, strHeightMapFile, &pColorMap, &pNormalMap, &desc)))
        return E_FAIL;

    pDevice->CreateVertexDeclaration(g_tangentSpaceDecl, &pVertexDecl);
    return S_OK;
}

HRESULT CMyD3DApplication::PrepareDeviceState()
{
    pStatsFont->PrepareDeviceState();
    pHelpFont->PrepareDeviceState();

    // A reset keeps the shaders: the ones of the previous device state go before they are made again.
    ReleaseInterface(pVertexShader);
    ReleaseInterface(pPlainPixelShader);
    ReleaseInterface(pPixelShader11);
    ReleaseInterface(pPixelShader14);
    LoadVertexShader(g_strVertexShaderNames[0], &pVertexShader);
    LoadPixelShader(g_strPixelShaderNames[0], &pPlainPixelShader);
    LoadPixelShader(g_strPixelShaderNames[1], &pPixelShader11);
    LoadPixelShader(g_strPixelShaderNames[2], &pPixelShader14);

    SetLinearFiltering(pDevice, 0);
    SetSceneRenderStates(pDevice, D3DCULL_NONE);
    SetProjectionTrackballAndC33(pDevice, backBufferDesc, &matProjection, &trackball);
    return S_OK;
}

HRESULT CMyD3DApplication::ReleaseDeviceResources()
{
    pStatsFont->ReleaseDeviceResources();
    pHelpFont->ReleaseDeviceResources();

    ReleaseInterface(pNormalMap);
    ReleaseInterface(pColorMap);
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
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, bUsePs14 ? g_dwClearColorPs14 : g_dwClearColor, 1.0f,
                   0);
    if (FAILED(pDevice->BeginScene()))
        return S_OK;

    // With per-pixel lighting off, stage 1 keeps whatever it held.
    if (bPerPixel) {
        pDevice->SetTexture(0, pColorMap);
        pDevice->SetTexture(1, pNormalMap);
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

    DrawOverlay(pStatsFont, pHelpFont, strFrameRate, strDeviceDescription, g_strHelpText,
                PixelShaderLine(bUsePs14, bPs14Supported));

    pDevice->EndScene();
    return S_OK;
}
