// Dulmex61's device resources, device state and drawing: the colour map and the normal map once per
// device, its one vertex shader assembled (and its compiled-shader file written) after every device
// creation and reset; a shader that fails stops the device step. It presents at the vertical retrace.
#include "app.h"

HRESULT CMyD3DApplication::CreateDeviceResources()
{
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

    ReleaseInterface(pVertexShader);

    ID3DXBuffer* pVS = NULL;
    HRESULT hr = AssembleShader(g_strVertexShaderSource, "Failed to assemble the vertex shader, errors:\n", &pVS);
    if (FAILED(hr))
        return hr;

    WriteCompiledShader(g_strVertexShaderBinary, pVS);

    hr = pDevice->CreateVertexShader((const DWORD*)pVS->GetBufferPointer(), &pVertexShader);
    if (FAILED(hr))
        ReportCreationFailure("Failed to create the vertex shader, errors:\n", hr);
    ReleaseInterface(pVS);
    if (FAILED(hr))
        return hr;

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
    return S_OK;
}

HRESULT CMyD3DApplication::DrawScene()
{
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, g_dwClearColor, 1.0f, 0);
    if (FAILED(pDevice->BeginScene()))
        return S_OK;

    // No pixel shader and no texture-stage state: the default stages modulate the colour map by the
    // vertex colour. With B off, stage 1 keeps whatever it held.
    pDevice->SetTexture(0, pColorMap);
    if (bPerPixel)
        pDevice->SetTexture(1, pNormalMap);

    pDevice->SetStreamSource(0, pMeshVB, 0, sizeof(TangentSpaceVertex));
    pDevice->SetVertexDeclaration(pVertexDecl);
    pDevice->SetVertexShader(pVertexShader);
    pDevice->SetIndices(pMeshIB);
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, dwVertexCount, 0, dwFaceCount);

    DrawOverlay(pStatsFont, pHelpFont, strFrameRate, strDeviceDescription, g_strHelpText, NULL);

    pDevice->EndScene();
    return S_OK;
}
