// Dulmex9's device resources, device state and drawing: the colour map, a normal map whose level 0
// carries the specular power table in its alpha, two vertex shaders and three pixel shaders, all
// made once per device.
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

    if (FAILED(CreatePowerTable(pDevice, desc.Width, desc.Height, &pPowerTable)))
        return E_FAIL;

    // Level 0 of the normal map takes the table's blue into its alpha, texel by texel.
    D3DLOCKED_RECT d3dlr, d3dlr2;
    if (FAILED(pNormalMap->LockRect(0, &d3dlr, NULL, 0)))
        return E_FAIL;
    if (FAILED(pPowerTable->LockRect(0, &d3dlr2, NULL, 0))) {
        pNormalMap->UnlockRect(0);
        return E_FAIL;
    }
    BYTE* pDstRow = (BYTE*)d3dlr.pBits;
    const BYTE* pSrcRow = (const BYTE*)d3dlr2.pBits;
    for (UINT y = 0; y < desc.Height; ++y) {
        BYTE* pDst = pDstRow;
        const BYTE* pSrc = pSrcRow;
        for (UINT x = 0; x < desc.Width; ++x) {
            pDst[3] = pSrc[0]; // alpha <- blue (memory order blue, green, red, alpha)
            pDst += 4;
            pSrc += 4;
        }
        pDstRow += d3dlr.Pitch;
        pSrcRow += d3dlr2.Pitch;
    }
    pNormalMap->UnlockRect(0);
    pPowerTable->UnlockRect(0);
    pPowerTable->Release();
    pPowerTable = NULL;

    pDevice->CreateVertexDeclaration(g_tangentSpaceDecl, &pVertexDecl);

    LoadVertexShader(g_strVertexShaderNames[0], &pVertexShader);
    LoadVertexShader(g_strVertexShaderNames[1], &pVertexShader14);
    LoadPixelShader(g_strPixelShaderNames[0], &pPlainPixelShader);
    LoadPixelShader(g_strPixelShaderNames[1], &pPixelShader11);
    LoadPixelShader(g_strPixelShaderNames[2], &pPixelShader14);
    return S_OK;
}

HRESULT CMyD3DApplication::PrepareDeviceState()
{
    pStatsFont->PrepareDeviceState();
    pHelpFont->PrepareDeviceState();

    // The colour map is filtered; the normal map (stage 1) is point-sampled and clamped, so the
    // table in its alpha is read without wrapping.
    SetLinearFiltering(pDevice, 0);
    SetClampAddressing(pDevice, 1);
    SetSceneRenderStates(pDevice, D3DCULL_CCW);
    SetProjectionTrackballAndC33(pDevice, backBufferDesc, &matProjection, &trackball);
    return S_OK;
}

HRESULT CMyD3DApplication::ReleaseDeviceResources()
{
    pStatsFont->ReleaseDeviceResources();
    pHelpFont->ReleaseDeviceResources();

    ReleaseInterface(pNormalMap);
    ReleaseInterface(pColorMap);
    ReleaseInterface(pPowerTable);
    ReleaseInterface(pMeshVB);
    ReleaseInterface(pMeshIB);
    ReleaseInterface(pVertexDecl);
    ReleaseInterface(pVertexShader);
    ReleaseInterface(pVertexShader14);
    ReleaseInterface(pPlainPixelShader);
    ReleaseInterface(pPixelShader11);
    ReleaseInterface(pPixelShader14);
    return S_OK;
}

HRESULT CMyD3DApplication::DrawScene()
{
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, g_dwClearColor, 1.0f, 0);
    if (FAILED(pDevice->BeginScene()))
        return S_OK;

    // With per-pixel lighting off, stage 1 keeps whatever it held.
    if (bPerPixel) {
        pDevice->SetTexture(0, pColorMap);
        pDevice->SetTexture(1, pNormalMap);
        if (bUsePs14) {
            pDevice->SetPixelShader(pPixelShader14);
            pDevice->SetVertexShader(pVertexShader14);
        } else {
            pDevice->SetPixelShader(pPixelShader11);
            pDevice->SetVertexShader(pVertexShader);
        }
    } else {
        pDevice->SetTexture(0, pColorMap);
        pDevice->SetPixelShader(pPlainPixelShader);
        pDevice->SetVertexShader(pVertexShader);
    }

    pDevice->SetStreamSource(0, pMeshVB, 0, sizeof(TangentSpaceVertex));
    pDevice->SetVertexDeclaration(pVertexDecl);
    pDevice->SetIndices(pMeshIB);
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, dwVertexCount, 0, dwFaceCount);

    DrawOverlay(pStatsFont, pHelpFont, strFrameRate, strDeviceDescription, g_strHelpText,
                PixelShaderLine(bUsePs14, bPs14Supported));

    pDevice->EndScene();
    return S_OK;
}
