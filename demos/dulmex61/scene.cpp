// Dulmex61's device resources, device state and drawing: the colour map and the normal map once per
// device, its one vertex shader assembled (and its compiled-shader file written) after every device
// creation and reset; a shader that fails stops the device step. It presents at the vertical retrace.
#include "app.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <dxerr9.h>

// Replaces the framework's immediate presentation.
const UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_DEFAULT;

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
    ID3DXBuffer* pErrors = NULL;
    HRESULT hr = D3DXAssembleShaderFromFileA(g_strVertexShaderSource, NULL, NULL, D3DXSHADER_DEBUG, &pVS, &pErrors);
    if (FAILED(hr)) {
        OutputDebugStringA("Failed to assemble the vertex shader, errors:\n");
        if (pErrors) {
            const char* text = (const char*)pErrors->GetBufferPointer();
            OutputDebugStringA(std::string(text, strnlen(text, pErrors->GetBufferSize())).c_str());
        }
        OutputDebugStringA("\n");
        ReleaseInterface(pErrors);
        return hr;
    }

    FILE* fp = fopen(g_strVertexShaderBinary, "wb");
    if (fp) {
        fwrite(pVS->GetBufferPointer(), pVS->GetBufferSize(), 1, fp);
        fclose(fp);
    }

    hr = pDevice->CreateVertexShader((const DWORD*)pVS->GetBufferPointer(), &pVertexShader);
    if (FAILED(hr)) {
        char szBuffer[128];
        snprintf(szBuffer, sizeof(szBuffer), "Error: %s error description: %s\n", DXGetErrorString9A(hr),
                 DXGetErrorDescription9A(hr));
        OutputDebugStringA("Failed to create the vertex shader, errors:\n");
        OutputDebugStringA(szBuffer);
        OutputDebugStringA("\n");
    }
    ReleaseInterface(pVS);
    ReleaseInterface(pErrors);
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
