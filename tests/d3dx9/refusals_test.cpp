// Refused calls of the D3DX functions: each kind of D3DERR_INVALIDCALL writes one line on the
// debugger output that names the function and what is at fault; the questions D3DX asks itself
// write nothing.
#include <gtest/gtest.h>

#include <string>

#include "device.h"
#include "refusal_line.h"

namespace {

using Refusal = RefusalCase<HRESULT (*)(IDirect3DDevice9* dev)>;

// The offsets step by 12 bytes, the size of a FLOAT3, so a vertex takes 36 bytes. FVF codes exist
// for the position and the normal but not for a tangent, so the last element alone puts the
// declaration beyond any FVF. The conversion case and the test at the end of the file both rely on
// that.
const D3DVERTEXELEMENT9 kPositionNormalTangent[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    D3DDECL_END(),
};

// Runs call with a one-triangle mesh of the FVF (released afterwards).
template <class F>
HRESULT WithMesh(IDirect3DDevice9* dev, DWORD fvf, F call)
{
    ID3DXMesh* mesh = nullptr;
    HRESULT hr = D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, fvf, dev, &mesh);
    // A failed creation is returned as it is and call never runs, so call may count on a valid
    // mesh.
    if (FAILED(hr))
        return hr;
    hr = call(mesh);
    // The result is already in hr, so the mesh is released whether the call was refused or not.
    mesh->Release();
    return hr;
}

// Each entry holds the test's name, the function the debugger line must name, the reason it must
// give, and the call to make. The run member is a plain function pointer, so these outer lambdas
// cannot capture anything: the device reaches them only as the parameter.
const Refusal kRefusals[] = {
    {"DeclaratorOfAnUnknownPositionType", "D3DXDeclaratorFromFVF", "FVF 0x4004: unknown position type",
     [](IDirect3DDevice9*) {
         D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
         // 0x4004 joins the bit of D3DFVF_XYZRHW (0x004) with the 0x4000 bit of D3DFVF_XYZW
         // (0x4002), a mix that is no position type.
         return D3DXDeclaratorFromFVF(0x4004, decl);
     }},
    {"FvfOfATangent", "D3DXFVFFromDeclarator", "a usage that no FVF code describes",
     [](IDirect3DDevice9*) {
         DWORD fvf = 0;
         return D3DXFVFFromDeclarator(kPositionNormalTangent, &fvf);
     }},
    {"MeshWithoutAPosition", "D3DXCreateMesh", "the declaration has no position",
     [](IDirect3DDevice9* dev) {
         const D3DVERTEXELEMENT9 normalOnly[] = {
             {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0}, D3DDECL_END()};
         ID3DXMesh* mesh = nullptr;
         return D3DXCreateMesh(1, 3, D3DXMESH_SYSTEMMEM, normalOnly, dev, &mesh);
     }},
    {"MeshOfAnFvfWithNineTextureSets", "D3DXCreateMeshFVF", "FVF 0x902: more than 8 texture coordinate sets",
     [](IDirect3DDevice9* dev) {
         ID3DXMesh* mesh = nullptr;
         // D3DFVF_XYZ is 0x002 and 9 << 8 is 0x900, which gives the 0x902 of the expected text.
         // The count field is four bits wide, so 9 fits in it without touching other flags.
         return D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | (9 << D3DFVF_TEXCOUNT_SHIFT), dev, &mesh);
     }},
    {"CloneToAnUnknownFvf", "ID3DXMesh::CloneMeshFVF", "FVF 0x4004: unknown position type",
     [](IDirect3DDevice9* dev) {
         // The inner lambda may capture dev because WithMesh takes any callable type, unlike the
         // table's function pointer.
         return WithMesh(dev, D3DFVF_XYZ, [dev](ID3DXMesh* mesh) {
             ID3DXMesh* clone = nullptr;
             return mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, 0x4004, dev, &clone);
         });
     }},
    {"CloneToADeclarationWithoutAPosition", "ID3DXMesh::CloneMesh", "the declaration has no position",
     [](IDirect3DDevice9* dev) {
         return WithMesh(dev, D3DFVF_XYZ, [dev](ID3DXMesh* mesh) {
             const D3DVERTEXELEMENT9 normalOnly[] = {
                 {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0}, D3DDECL_END()};
             ID3DXMesh* clone = nullptr;
             return mesh->CloneMesh(D3DXMESH_SYSTEMMEM, normalOnly, dev, &clone);
         });
     }},
    {"NormalsOfAMeshWithoutNormals", "D3DXComputeNormals", "the mesh has no NORMAL 0 element",
     [](IDirect3DDevice9* dev) {
         return WithMesh(dev, D3DFVF_XYZ, [](ID3DXMesh* mesh) { return D3DXComputeNormals(mesh, nullptr); });
     }},
    {"TangentsOfAMeshWithoutTangents", "D3DXComputeTangent", "the mesh has no TANGENT 0 element",
     [](IDirect3DDevice9* dev) {
         // D3DFVF_TEX1 gives the mesh the texture coordinates of stage 0, which leaves the tangent
         // element as what is missing.
         return WithMesh(dev, D3DFVF_XYZ | D3DFVF_TEX1,
                         [](ID3DXMesh* mesh) { return D3DXComputeTangent(mesh, 0, 0, D3DX_DEFAULT, 0, nullptr); });
     }},
    {"TangentsOfATextureStageAbove15", "D3DXComputeTangent", "TexStage 16",
     [](IDirect3DDevice9* dev) {
         // This mesh has no tangent element either, so the expected text also fixes the order of
         // the checks: the stage number has to be refused before the missing TANGENT 0 is.
         return WithMesh(dev, D3DFVF_XYZ | D3DFVF_TEX1,
                         [](ID3DXMesh* mesh) { return D3DXComputeTangent(mesh, 16, 0, D3DX_DEFAULT, 0, nullptr); });
     }},
    {"LockAMeshsVerticesWithoutOutput", "ID3DXMesh::LockVertexBuffer", "ppData is null",
     [](IDirect3DDevice9* dev) {
         return WithMesh(dev, D3DFVF_XYZ, [](ID3DXMesh* mesh) { return mesh->LockVertexBuffer(0, nullptr); });
     }},
    {"LoadAMeshWithoutADevice", "D3DXLoadMeshFromXA", "pD3DDevice is null",
     [](IDirect3DDevice9*) {
         ID3DXMesh* mesh = nullptr;
         return D3DXLoadMeshFromXA("media/sphere.x", D3DXMESH_SYSTEMMEM, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &mesh);
     }},
    {"TextureWithoutOutput", "D3DXCreateTexture", "ppTexture is null",
     [](IDirect3DDevice9* dev) {
         return D3DXCreateTexture(dev, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr);
     }},
    {"NormalMapFromNoChannel", "D3DXComputeNormalMap", "Channel 0x0",
     [](IDirect3DDevice9* dev) {
         IDirect3DTexture9* t = nullptr;
         HRESULT hr = D3DXCreateTexture(dev, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
         if (FAILED(hr))
             return hr;
         // The same valid texture serves as target and source, so the channel argument of 0 is
         // what remains to refuse.
         hr = D3DXComputeNormalMap(t, t, nullptr, 0, 0, 1.0f);
         t->Release();
         return hr;
     }},
    {"AssembleWithMacros", "D3DXAssembleShader", "macro definitions are not supported",
     [](IDirect3DDevice9*) {
         const char source[] = "vs_1_1\nmov oPos, c0\n";
         // The entry of two null pointers ends the macro list.
         const D3DXMACRO defines[] = {{"X", "1"}, {nullptr, nullptr}};
         ID3DXBuffer* code = nullptr;
         return D3DXAssembleShader(source, sizeof(source) - 1, defines, nullptr, 0, &code, nullptr);
     }},
    {"DisassembleNothing", "D3DXDisassembleShader", "pShader is null",
     [](IDirect3DDevice9*) {
         ID3DXBuffer* text = nullptr;
         return D3DXDisassembleShader(nullptr, FALSE, nullptr, &text);
     }},
    {"BufferWithoutOutput", "D3DXCreateBuffer", "ppBuffer is null",
     [](IDirect3DDevice9*) { return D3DXCreateBuffer(16, nullptr); }},
};

// The device fixture supplies dev and Debug(), and WithParamInterface adds GetParam(). They are
// joined here so that D3dxDeviceTest itself stays usable with plain TEST_F.
struct Refusals : D3dxDeviceTest, ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, GiveInvalidCallAndOneLineNamingTheFunctionAndTheReason)
{
    const Refusal& c = GetParam();
    // Anything written before the call, by the set-up for example, would otherwise be counted with
    // the refusal. The meshes and textures that a case creates first come after this point, so
    // their creation has to stay silent too.
    win32::testing::ClearDebugOutput();
    EXPECT_EQ(c.run(dev), D3DERR_INVALIDCALL);
    const std::string out = Debug();
    ExpectRefusalLine(out, "D3DX", c.call, c.reason);
}

// The case's name becomes the last part of the test's name, so names in the table must be unique
// and made of letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Cases, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A mesh whose declaration no FVF code describes asks itself for one, as the programs' tangent
// meshes do on every run: the answer is no FVF, and nothing is written.
TEST_F(D3dxDeviceTest, QuestionsD3dxAsksItselfWriteNothing)
{
    win32::testing::ClearDebugOutput();
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMesh(1, 3, D3DXMESH_MANAGED, kPositionNormalTangent, dev, &mesh), S_OK);
    // D3DXFVFFromDeclarator refuses this same declaration with a line in the table above; asked
    // through the mesh, the answer is just 0.
    EXPECT_EQ(mesh->GetFVF(), 0u);
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(mesh->CloneMesh(D3DXMESH_SYSTEMMEM, kPositionNormalTangent, dev, &clone), S_OK);
    EXPECT_EQ(clone->GetFVF(), 0u);
    clone->Release();
    mesh->Release();
    // The same code makes D3DXDeclaratorFromFVF write a line; the size query answers 0 instead.
    EXPECT_EQ(D3DXGetFVFVertexSize(0x4004), 0u);
    // The output is read once at the end, so it covers the creation, the clone, both GetFVF calls
    // and the size query together.
    EXPECT_EQ(Debug(), "");
}

} // namespace
