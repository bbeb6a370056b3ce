// D3DXLoadMeshFromXA: text .x files into a mesh, with adjacency and materials when asked for.
#include <d3dx9.h>

#include <cstring>
#include <memory>

#include "d3dx9/internal.h"
#include "d3dx9/mesh.h"
#include "d3dx9/meshcore.h"
#include "d3dx9/xfile.h"

namespace {

// Turns a text .x file into a D3DX mesh. The entry point clears the caller's outputs and checks
// the pointers; LoadMesh then reads the file (at most 64 MiB), parses it into plain arrays and
// creates a mesh whose vertex layout follows what the file holds. Vertices, indices and attributes
// are copied in through locks, and after them the optional adjacency, material and effect buffers
// are made. One HRESULT carries success or failure through these steps, while owning pointers hold
// the results until all have succeeded.
constexpr size_t kMaxMeshFileSize = size_t(64) << 20;

// The materials as D3DXMATERIAL records followed by their texture names.
HRESULT MaterialBuffer(const std::vector<d3dx::XMaterial>& materials, ID3DXBuffer** out)
{
    // Records and names share one allocation. Two materials, one of them with the texture "a.bmp",
    // take 2 * sizeof(D3DXMATERIAL) + 6 bytes; a material without a texture adds nothing for its
    // name.
    size_t size = materials.size() * sizeof(D3DXMATERIAL);
    for (const auto& m : materials)
        if (!m.textureFile.empty())
            size += m.textureFile.size() + 1;
    HRESULT hr = d3dx::CreateBuffer(nullptr, size, out);
    if (FAILED(hr))
        return hr;
    auto* records = static_cast<D3DXMATERIAL*>((*out)->GetBufferPointer());
    // The names start right behind the last record, so the pointers stored below point into this
    // same buffer and stay valid just as long as it does.
    char* names = reinterpret_cast<char*>(records + materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        const d3dx::XMaterial& m = materials[i];
        D3DMATERIAL9& d = records[i].MatD3D;
        d.Diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
        d.Ambient = {0, 0, 0, 1};
        d.Specular = {m.specular[0], m.specular[1], m.specular[2], 1};
        d.Emissive = {m.emissive[0], m.emissive[1], m.emissive[2], 1};
        d.Power = m.power;
        records[i].pTextureFilename = nullptr;
        if (!m.textureFile.empty()) {
            // The extra byte is the terminating zero, which the size sum above has counted too.
            std::memcpy(names, m.textureFile.c_str(), m.textureFile.size() + 1);
            records[i].pTextureFilename = names;
            names += m.textureFile.size() + 1;
        }
    }
    return S_OK;
}

// Releases a mesh or buffer that a load made unless the load hands it over.
struct Release {
    // unique_ptr calls its deleter only for a non-null pointer, so p needs no check.
    void operator()(IUnknown* p) const { p->Release(); }
};
template <class T>
using Made = std::unique_ptr<T, Release>;

// Loads the file; the outputs are set only when everything is made (memory that runs out on the way
// leaves nothing behind).
HRESULT LoadMesh(const char* file, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** ppAdjacency,
                 ID3DXBuffer** ppMaterials, ID3DXBuffer** ppEffectInstances, DWORD* pNumMaterials, ID3DXMesh** ppMesh)
{
    std::string data, why;
    if (d3dx::ReadWholeFile(file, kMaxMeshFileSize, data, why) != d3dx::ReadStatus::Ok) {
        d3dx::Trace(std::string(file) + ": cannot read the mesh file (" + why + ")");
        return D3DXERR_INVALIDDATA;
    }
    d3dx::XMeshData x;
    d3dx::XFault fault;
    if (!d3dx::ParseXFile(data.data(), data.size(), x, fault)) {
        char line[32] = "";
        // A fault line of 0 leaves the position out: "file: text" instead of "file(12): text".
        if (fault.line)
            std::snprintf(line, sizeof line, "(%u)", fault.line);
        d3dx::Trace(std::string(file) + line + ": " + fault.text);
        return D3DXERR_INVALIDDATA;
    }
    data.clear();

    // The copy loop below writes position, normal and texture coordinates in this order and
    // without gaps, so both must change together. With all three a vertex takes 12 + 12 + 8 = 32
    // bytes.
    const DWORD fvf = D3DFVF_XYZ | (x.hasNormals ? D3DFVF_NORMAL : 0) | (x.hasTexcoords ? D3DFVF_TEX1 : 0);
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    D3DXDeclaratorFromFVF(fvf, decl);
    const DWORD nv = DWORD(x.VertexCount()), nf = DWORD(x.FaceCount());
    ID3DXMesh* created = nullptr;
    HRESULT hr = d3dx::CreateMesh(nf, nv, options, decl, device, &created, &why);
    if (FAILED(hr)) {
        d3dx::Trace(std::string(file) + ": cannot make the mesh: " + why);
        return hr;
    }
    // From here on an early return or an exception releases the mesh.
    Made<ID3DXMesh> mesh(created);
    void* p = nullptr;
    // Each step below runs only while hr is still a success, so the first failure skips the rest
    // and ends at the one check after them.
    if (SUCCEEDED(hr = mesh->LockVertexBuffer(0, &p))) {
        float* v = static_cast<float*>(p);
        for (DWORD i = 0; i < nv; ++i) {
            for (int k = 0; k < 3; ++k)
                *v++ = x.positions[3 * size_t(i) + k];
            if (x.hasNormals)
                for (int k = 0; k < 3; ++k)
                    *v++ = x.normals[3 * size_t(i) + k];
            if (x.hasTexcoords)
                for (int k = 0; k < 2; ++k)
                    *v++ = x.texcoords[2 * size_t(i) + k];
        }
        mesh->UnlockVertexBuffer();
    }
    if (SUCCEEDED(hr) && SUCCEEDED(hr = mesh->LockIndexBuffer(0, &p))) {
        // Without D3DXMESH_32BIT the indices are narrowed to 16 bits, which keeps their value only
        // up to 65535.
        if (options & D3DXMESH_32BIT) {
            std::memcpy(p, x.indices.data(), x.indices.size() * 4);
        } else {
            uint16_t* i16 = static_cast<uint16_t*>(p);
            for (uint32_t i : x.indices)
                *i16++ = uint16_t(i);
        }
        mesh->UnlockIndexBuffer();
    }
    DWORD* attributes = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(hr = mesh->LockAttributeBuffer(0, &attributes))) {
        std::memcpy(attributes, x.attributes.data(), x.attributes.size() * sizeof(DWORD));
        mesh->UnlockAttributeBuffer();
    }
    ID3DXBuffer* buffer = nullptr;
    Made<ID3DXBuffer> adjacency, materials, effects;
    // Three DWORDs per face, so 100 faces take 1200 bytes. This has to follow the vertex and index
    // copies, because the adjacency is worked out from the mesh's contents; epsilon 0 joins only
    // vertices at equal positions.
    if (SUCCEEDED(hr) && ppAdjacency && SUCCEEDED(hr = d3dx::CreateBuffer(nullptr, size_t(nf) * 3 * 4, &buffer))) {
        adjacency.reset(buffer);
        hr = mesh->GenerateAdjacency(0.0f, static_cast<DWORD*>(adjacency->GetBufferPointer()));
    }
    // A file without materials is no failure: the owner stays empty, the caller gets a null buffer
    // and the count is 0.
    if (SUCCEEDED(hr) && ppMaterials && !x.materials.empty() && SUCCEEDED(hr = MaterialBuffer(x.materials, &buffer)))
        materials.reset(buffer);
    if (SUCCEEDED(hr) && ppEffectInstances && !x.materials.empty() &&
        SUCCEEDED(hr = d3dx::CreateBuffer(nullptr, x.materials.size() * sizeof(D3DXEFFECTINSTANCE), &buffer)))
        effects.reset(buffer);
    if (FAILED(hr)) {
        d3dx::Trace(std::string(file) + ": cannot fill the mesh");
        return hr;
    }
    // Nothing below can fail. release() passes the reference on to the caller, and an empty owner
    // yields null.
    if (ppAdjacency)
        *ppAdjacency = adjacency.release();
    if (ppMaterials)
        *ppMaterials = materials.release();
    if (ppEffectInstances)
        *ppEffectInstances = effects.release();
    if (pNumMaterials)
        *pNumMaterials = DWORD(x.materials.size());
    *ppMesh = mesh.release();
    return S_OK;
}

} // namespace

HRESULT WINAPI D3DXLoadMeshFromXA(LPCSTR pFilename, DWORD Options, LPDIRECT3DDEVICE9 pD3DDevice,
                                  LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials, LPD3DXBUFFER* ppEffectInstances,
                                  DWORD* pNumMaterials, LPD3DXMESH* ppMesh)
{
    // The outputs are cleared before any check, so a refused call leaves no stale pointer or count
    // behind.
    if (ppAdjacency)
        *ppAdjacency = nullptr;
    if (ppMaterials)
        *ppMaterials = nullptr;
    if (ppEffectInstances)
        *ppEffectInstances = nullptr;
    if (pNumMaterials)
        *pNumMaterials = 0;
    if (!ppMesh)
        return d3dx::Refuse("D3DXLoadMeshFromXA", "ppMesh is null");
    *ppMesh = nullptr;
    // When both are null the message names pFilename. The check must come before the std::string
    // below, which cannot be built from null.
    if (!pFilename || !pD3DDevice)
        return d3dx::Refuse("D3DXLoadMeshFromXA", "%s is null", pFilename ? "pD3DDevice" : "pFilename");
    return d3dx::OrOutOfMemory(std::string(pFilename) + ": cannot load the mesh", [&] {
        return LoadMesh(pFilename, Options, pD3DDevice, ppAdjacency, ppMaterials, ppEffectInstances, pNumMaterials,
                        ppMesh);
    });
}
