// The sphere mesh: loaded from an .x file, converted to the tangent-space vertex, with tangents and
// normals computed, and kept as a managed vertex and index buffer.
#include "app.h"

#include <new>

const D3DVERTEXELEMENT9 g_tangentSpaceDecl[5] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, 36, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

HRESULT CMyD3DApplication::LoadMesh(const char* strFile)
{
    ID3DXMesh* pMeshSysMem = NULL;
    if (FAILED(D3DXLoadMeshFromXA(strFile, D3DXMESH_SYSTEMMEM, pDevice, NULL, NULL, NULL, NULL, &pMeshSysMem)))
        return E_FAIL;

    ID3DXMesh* temp = NULL;
    HRESULT hr = pMeshSysMem->CloneMesh(D3DXMESH_MANAGED, g_tangentSpaceDecl, pDevice, &temp);
    pMeshSysMem->Release();
    if (FAILED(hr))
        return E_FAIL;

    dwFaceCount = temp->GetNumFaces();
    dwVertexCount = temp->GetNumVertices();

    // Three neighbours per face; the tangents and the normals are shared through them.
    DWORD* pAdjacency = new (std::nothrow) DWORD[3 * dwFaceCount];
    if (pAdjacency == NULL || FAILED(temp->GenerateAdjacency(1e-5f, pAdjacency))) {
        delete[] pAdjacency;
        temp->Release();
        return E_FAIL;
    }
    if (FAILED(D3DXComputeTangent(temp, 0, 0, D3DX_DEFAULT, 1, pAdjacency)) ||
        FAILED(D3DXComputeNormals(temp, pAdjacency))) {
        delete[] pAdjacency;
        temp->Release();
        return E_FAIL;
    }
    delete[] pAdjacency;

    if (FAILED(temp->GetIndexBuffer(&pMeshIB)) || FAILED(temp->GetVertexBuffer(&pMeshVB))) {
        temp->Release();
        return E_FAIL;
    }
    // The buffers keep their own references.
    temp->Release();
    return S_OK;
}
