/*
 * Checks the D3DX mesh calls on a Direct3D device, from loading .x text to drawing by attribute.
 * The usual path writes a small mesh text to a test path, loads it, clones it where another vertex
 * layout is wanted, then locks the buffers and compares them with values worked out from the
 * geometry. Adjacency is generated before tangents and normals, because both use it to join
 * vertices split at equal positions. The tests share one tangent vertex layout and a load helper,
 * and release their interfaces by hand. Malformed text, refused declarations and too little memory
 * are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "address_space.h"
#include "device.h"
#include "files.h"
#include "out_of_memory.h"
#include "testing/d3d9_testing.h"

namespace {

using MeshTest = D3dxDeviceTest;

// The 44-byte vertex of the programs: position, normal, tangent, one texture coordinate.
struct TangentVertex {
    // The members sit at byte offsets 0, 12, 24 and 36, the same offsets kTangentDecl gives.
    // Locked vertex buffers are cast to this struct, so the two must change together.
    float p[3], n[3], t[3], uv[2];
};
// 3 + 3 + 3 + 2 floats make 11, and 11 * 4 = 44 bytes. Padding would break indexing a locked
// buffer as an array of this struct.
static_assert(sizeof(TangentVertex) == 44, "44-byte vertex");
// Four elements and the end marker. D3DXGetDeclLength leaves the marker out of its count, so it
// gives 4 for this array, while sizeof covers five entries.
const D3DVERTEXELEMENT9 kTangentDecl[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, 36, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// Writes the text to the path and loads it back, leaving the file there for tests that load it
// again. The checks are EXPECT because ASSERT needs a function that returns void, so a failed load
// still returns here and callers test the pointer for null. The caller owns the returned
// reference.
ID3DXMesh* Load(IDirect3DDevice9* dev, const std::string& path, const std::string& text,
                DWORD options = D3DXMESH_SYSTEMMEM)
{
    EXPECT_TRUE(testfiles::WriteFile(path, text));
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXLoadMeshFromXA(path.c_str(), options, dev, nullptr, nullptr, nullptr, nullptr, &mesh), S_OK)
        << win32::testing::DebugOutput();
    return mesh;
}

TEST_F(MeshTest, LoadsACubeAndClonesItToTheTangentVertex)
{
    ID3DXMesh* mesh = Load(dev, Path("cube.x"), testfiles::CubeX());
    ASSERT_NE(mesh, nullptr);
    // Six sides of two triangles give 12 faces. The sides do not share corners, because a corner
    // has a different normal on each side, so there are 6 * 4 = 24 vertices instead of 8.
    EXPECT_EQ(mesh->GetNumFaces(), 12u);
    EXPECT_EQ(mesh->GetNumVertices(), 24u);
    EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    // Position 12, normal 12 and one texture coordinate pair 8 bytes: 32.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(mesh->GetOptions(), DWORD(D3DXMESH_SYSTEMMEM));

    ID3DXMesh* clone = nullptr;
    // The clone changes layout and pool at once: from 32-byte vertices in system memory to 44-byte
    // vertices in the managed pool.
    ASSERT_EQ(mesh->CloneMesh(D3DXMESH_MANAGED, kTangentDecl, dev, &clone), S_OK);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 44u);
    EXPECT_EQ(clone->GetFVF(), 0u); // a tangent has no FVF code
    // GetDeclaration takes an array of MAX_FVF_DECL_SIZE elements, whatever the length of the
    // declaration it returns.
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(clone->GetDeclaration(decl), S_OK);
    EXPECT_EQ(D3DXGetDeclLength(decl), 4u);
    // The comparison runs over the end marker too, so the clone must hand back the declaration
    // exactly as it was given, in the same element order.
    EXPECT_EQ(std::memcmp(decl, kTangentDecl, sizeof kTangentDecl), 0);

    void* from = nullptr;
    void* to = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &from), S_OK);
    ASSERT_EQ(clone->LockVertexBuffer(D3DLOCK_READONLY, &to), S_OK);
    for (DWORD v = 0; v < 24; ++v) {
        // The source vertex is 8 floats: position at 0, normal at 3, texture coordinate at 6.
        // Vertex 2 therefore starts at float 16, while in the clone it starts at byte 88.
        const float* s = static_cast<const float*>(from) + 8 * v;
        const TangentVertex& d = static_cast<const TangentVertex*>(to)[v];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(d.p[k], s[k]);
            EXPECT_EQ(d.n[k], s[3 + k]);
            EXPECT_EQ(d.t[k], 0.0f); // new element: zero
        }
        EXPECT_EQ(d.uv[0], s[6]);
        EXPECT_EQ(d.uv[1], s[7]);
    }
    mesh->UnlockVertexBuffer();
    clone->UnlockVertexBuffer();

    // 16-bit managed index buffer with the same triangles.
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(clone->GetIndexBuffer(&ib), S_OK);
    D3DINDEXBUFFER_DESC id;
    ASSERT_EQ(ib->GetDesc(&id), S_OK);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    EXPECT_EQ(id.Pool, D3DPOOL_MANAGED);
    // 12 faces * 3 indices * 2 bytes = 72 bytes, with no spare room at the end.
    EXPECT_EQ(id.Size, 12u * 3 * 2);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(clone->GetVertexBuffer(&vb), S_OK);
    D3DVERTEXBUFFER_DESC vd;
    ASSERT_EQ(vb->GetDesc(&vd), S_OK);
    EXPECT_EQ(vd.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(vd.Size, 24u * 44);

    // The buffers outlive the meshes through their own references.
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(mesh->Release(), 0u);
    void* data = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
    // The first triangle begins 0, 1, so a 1 in the second place shows that the indices are still
    // there after both meshes were released.
    EXPECT_EQ(static_cast<const uint16_t*>(data)[1], 1);
    ib->Unlock();
    // A count of 0 here means the released meshes gave back their own references to the buffer.
    EXPECT_EQ(ib->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);

    ID3DXMesh* wide = nullptr;
    mesh = Load(dev, Path("cube32.x"), testfiles::CubeX(), D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT);
    // Cloning to a bare position drops the normal and the texture coordinate, leaving 12 bytes per
    // vertex. The clone is given the 32-bit option again, since its options are passed separately
    // from those of the source.
    ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, D3DFVF_XYZ, dev, &wide), S_OK);
    EXPECT_EQ(wide->GetNumBytesPerVertex(), 12u);
    ASSERT_EQ(wide->GetIndexBuffer(&ib), S_OK);
    ib->GetDesc(&id);
    EXPECT_EQ(id.Format, D3DFMT_INDEX32);
    ib->Release();
    wide->Release();
    mesh->Release();
}

// The options name the pool and usage of each buffer on its own; the clipping, point and patch
// usages go to both.
TEST_F(MeshTest, OptionsGiveEachBufferItsPoolAndUsage)
{
    ID3DXMesh* mesh = Load(dev, Path("options.x"), testfiles::CubeX());
    ASSERT_NE(mesh, nullptr);
    // One row holds a set of mesh options and the pool and usage expected of the two buffers. A
    // buffer whose options name no pool belongs in D3DPOOL_DEFAULT: "dynamic vertices" says
    // nothing about the indices, so they are expected there with usage 0.
    struct Case {
        const char* name;
        DWORD options;
        D3DPOOL vbPool;
        DWORD vbUsage;
        D3DPOOL ibPool;
        DWORD ibUsage;
    } cases[] = {
        {"both managed", D3DXMESH_MANAGED, D3DPOOL_MANAGED, 0, D3DPOOL_MANAGED, 0},
        {"vertices in system memory", D3DXMESH_VB_SYSTEMMEM | D3DXMESH_IB_MANAGED, D3DPOOL_SYSTEMMEM, 0,
         D3DPOOL_MANAGED, 0},
        {"indices in system memory", D3DXMESH_VB_MANAGED | D3DXMESH_IB_SYSTEMMEM, D3DPOOL_MANAGED, 0, D3DPOOL_SYSTEMMEM,
         0},
        {"write-only vertices", D3DXMESH_VB_WRITEONLY | D3DXMESH_IB_SOFTWAREPROCESSING, D3DPOOL_DEFAULT,
         D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, D3DUSAGE_SOFTWAREPROCESSING},
        {"dynamic indices", D3DXMESH_VB_SOFTWAREPROCESSING | D3DXMESH_IB_DYNAMIC | D3DXMESH_IB_WRITEONLY,
         D3DPOOL_DEFAULT, D3DUSAGE_SOFTWAREPROCESSING, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY},
        {"dynamic vertices", D3DXMESH_VB_DYNAMIC, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, 0},
        {"no clipping, points", D3DXMESH_SYSTEMMEM | D3DXMESH_DONOTCLIP | D3DXMESH_POINTS, D3DPOOL_SYSTEMMEM,
         D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS, D3DPOOL_SYSTEMMEM, D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS},
    };
    for (const Case& c : cases) {
        // Puts the row's name into failure messages, which would otherwise give the same source
        // line for seven rows.
        SCOPED_TRACE(c.name);
        ID3DXMesh* clone = nullptr;
        // The clones differ from one another in their options alone, as the source mesh and the
        // vertex format stay the same.
        ASSERT_EQ(mesh->CloneMeshFVF(c.options, D3DFVF_XYZ, dev, &clone), S_OK);
        IDirect3DVertexBuffer9* vb = nullptr;
        IDirect3DIndexBuffer9* ib = nullptr;
        ASSERT_EQ(clone->GetVertexBuffer(&vb), S_OK);
        ASSERT_EQ(clone->GetIndexBuffer(&ib), S_OK);
        D3DVERTEXBUFFER_DESC vd;
        D3DINDEXBUFFER_DESC id;
        ASSERT_EQ(vb->GetDesc(&vd), S_OK);
        ASSERT_EQ(ib->GetDesc(&id), S_OK);
        EXPECT_EQ(vd.Pool, c.vbPool);
        EXPECT_EQ(vd.Usage, c.vbUsage);
        EXPECT_EQ(id.Pool, c.ibPool);
        EXPECT_EQ(id.Usage, c.ibUsage);
        vb->Release();
        ib->Release();
        EXPECT_EQ(clone->Release(), 0u);
    }
    mesh->Release();
}

TEST_F(MeshTest, AdjacencyOfAClosedCube)
{
    ID3DXMesh* mesh = Load(dev, Path("cube.x"), testfiles::CubeX());
    ASSERT_NE(mesh, nullptr);
    // Three entries per face, one per edge: the neighbour across edge e of face f is at 3 * f + e,
    // so face 4 has entries 12 to 14.
    std::vector<DWORD> adj(3 * mesh->GetNumFaces());
    ASSERT_EQ(mesh->GenerateAdjacency(1e-5f, adj.data()), S_OK);
    for (size_t f = 0; f < 12; ++f)
        for (int e = 0; e < 3; ++e) {
            const DWORD g = adj[3 * f + e];
            // An edge without a neighbour is marked 0xFFFFFFFF, which fails this bound, so the
            // check also shows that the cube is closed. It must stop the test, because g is used
            // as an index next.
            ASSERT_LT(g, 12u) << f;
            // Neighbours must be mutual: if g lies across an edge of f, then f must be among the
            // three neighbours of g.
            EXPECT_TRUE(adj[3 * g] == f || adj[3 * g + 1] == f || adj[3 * g + 2] == f) << f << " " << g;
        }
    // Asked for at load time, the adjacency comes from exactly equal positions.
    ID3DXBuffer* adjacency = nullptr;
    ID3DXMesh* again = nullptr;
    // Loads the file that Load wrote above, so the two results describe the same faces in the same
    // order.
    ASSERT_EQ(D3DXLoadMeshFromXA(Path("cube.x").c_str(), D3DXMESH_MANAGED, dev, &adjacency, nullptr, nullptr, nullptr,
                                 &again),
              S_OK);
    ASSERT_EQ(adjacency->GetBufferSize(), 12u * 3 * 4);
    // 12 * 3 * 4 = 144 bytes. The two ways agree because corners of the cube that belong together
    // coincide exactly, so the tolerance of 1e-5 joins no more than equality does.
    EXPECT_EQ(std::memcmp(adjacency->GetBufferPointer(), adj.data(), 12 * 3 * 4), 0);
    adjacency->Release();
    again->Release();
    mesh->Release();
}

TEST_F(MeshTest, MaterialsAreReturnedWhenAskedFor)
{
    // Two triangles where the first uses material 1 and the second material 0, so putting the
    // faces in material order has to swap them. Only the first material names a texture.
    const std::string text = "xof 0303txt 0032\n"
                             "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
                             " MeshMaterialList { 2; 2; 1, 0;;\n"
                             "  Material { 1;0;0;1;; 8; 1;1;1;; 0;0;0;; TextureFilename { \"rock.bmp\"; } }\n"
                             "  Material { 0;1;0;1;; 2; 0;0;0;; 0;0;0;; } } }\n";
    ASSERT_TRUE(testfiles::WriteFile(Path("materials.x"), text));
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* effects = nullptr;
    DWORD count = 0;
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXLoadMeshFromXA(Path("materials.x").c_str(), D3DXMESH_SYSTEMMEM, dev, nullptr, &materials, &effects,
                                 &count, &mesh),
              S_OK);
    ASSERT_EQ(count, 2u);
    const D3DXMATERIAL* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    EXPECT_STREQ(m[0].pTextureFilename, "rock.bmp");
    EXPECT_EQ(m[0].MatD3D.Power, 8.0f);
    // A material without a texture gives a null name, not an empty string, so code that opens
    // textures has to test the pointer.
    EXPECT_EQ(m[1].pTextureFilename, nullptr);
    EXPECT_EQ(m[1].MatD3D.Diffuse.g, 1.0f);
    ASSERT_NE(effects, nullptr);
    // GetAttributeTable is given no capacity, so the array must be large enough beforehand. The
    // mesh has two ranges and the array holds four.
    D3DXATTRIBUTERANGE table[4];
    DWORD size = 0;
    ASSERT_EQ(mesh->GetAttributeTable(table, &size), S_OK);
    ASSERT_EQ(size, 2u); // faces ordered by material
    EXPECT_EQ(table[0].AttribId, 0u);
    EXPECT_EQ(table[1].AttribId, 1u);
    // Material 0 has one face, at position 0, so the range of material 1 starts at face 1.
    EXPECT_EQ(table[1].FaceStart, 1u);
    materials->Release();
    effects->Release();
    mesh->Release();
}

TEST_F(MeshTest, MalformedFilesAreRefusedWithFileAndLine)
{
    // A row gives a bad text and a piece of the message it must cause. In range.x the face names
    // vertex 9 of 3, and that face stands on the fifth line of the text, hence "(5): ". In short.x
    // the text ends after the first of three vertices.
    struct Case {
        const char* file;
        std::string text;
        const char* fault;
    } cases[] = {
        {"binary.x", "xof 0303bin 0032\x01\x02\x03\x04", "binary"},
        {"range.x", "xof 0303txt 0032\nMesh {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1;\n 3;0,1,9;;\n}\n", "(5): "},
        {"short.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;", "end of file"},
    };
    for (const Case& c : cases) {
        // Without this, the message of an earlier row could satisfy the searches below.
        win32::testing::ClearDebugOutput();
        ASSERT_TRUE(testfiles::WriteFile(Path(c.file), c.text));
        // Starts as a non-null value that is not a real mesh, so the null check below passes only
        // if the loader itself clears the pointer on failure.
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
        EXPECT_EQ(D3DXLoadMeshFromXA(Path(c.file).c_str(), D3DXMESH_SYSTEMMEM, dev, nullptr, nullptr, nullptr, nullptr,
                                     &mesh),
                  D3DXERR_INVALIDDATA)
            << c.file;
        EXPECT_EQ(mesh, nullptr);
        const std::string out = Debug();
        EXPECT_NE(out.find(Path(c.file)), std::string::npos) << out;
        EXPECT_NE(out.find(c.fault), std::string::npos) << out;
    }
    // A file that does not exist gives the same error code as a malformed one.
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(
        D3DXLoadMeshFromXA(Path("none.x").c_str(), D3DXMESH_SYSTEMMEM, dev, nullptr, nullptr, nullptr, nullptr, &mesh),
        D3DXERR_INVALIDDATA);
}

// Runs in a child process. A mesh file of 600000 vertices (4 MiB of text) is loaded with too little
// room to read it, then with room to read it but not to parse it: each load fails with
// E_OUTOFMEMORY and one debugger line naming the file, and leaves no mesh. With no limit it loads.
void LoadsAMeshUnderAnAddressSpaceLimit(IDirect3DDevice9* dev, const std::string& path)
{
    out_of_memory::Checks check;
    constexpr size_t kVertices = 600000;
    std::string text = "xof 0303txt 0032\nMesh {\n" + std::to_string(kVertices) + ";\n";
    // Separators matter to the grammar: a comma follows a vertex, and the last one ends in a
    // second semicolon that closes the list. At 7 characters a vertex, 600000 vertices make about
    // 4.2 million characters.
    for (size_t i = 0; i < kVertices; ++i)
        text += i + 1 < kVertices ? "0;0;0;," : "0;0;0;;\n";
    text += "1;\n3;0,1,2;;\n}\n";
    check(testfiles::WriteFile(path, text), "write the mesh file");
    const std::string line = path + ": cannot load the mesh: out of memory\n";
    // The first room, 1 MiB, is smaller than the text. The second holds the text with 1 MiB to
    // spare, but the positions alone need 600000 * 3 * 4 = 7.2 million bytes.
    for (const size_t room : {size_t(1) << 20, text.size() + (size_t(1) << 20)}) {
        win32::testing::ClearDebugOutput();
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
        address_space::Limit(room);
        // The 32-bit option is needed because 600000 vertices are more than 16-bit indices can
        // address. Without it the failure could have another cause than memory.
        const HRESULT hr = D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, dev, nullptr, nullptr,
                                              nullptr, nullptr, &mesh);
        // Lifted before the checks, which build strings and so need memory themselves.
        address_space::Limit(0);
        check(hr == E_OUTOFMEMORY && mesh == nullptr, "E_OUTOFMEMORY and no mesh");
        check(win32::testing::DebugOutput() == "D3DX: " + line, "the one debugger line");
    }
    ID3DXMesh* mesh = nullptr;
    // The same call on the same file now succeeds, which shows that the two failures came from the
    // limit and not from the text. The pointer is tested before the vertex count is read through
    // it.
    check(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, dev, nullptr, nullptr, nullptr, nullptr,
                             &mesh) == S_OK &&
              mesh && mesh->GetNumVertices() == kVertices,
          "loads without the limit");
    if (mesh)
        mesh->Release();
    check.Exit();
}

TEST_F(MeshTest, OutOfMemoryIsReportedNotFatal)
{
    out_of_memory::InChild([&] { LoadsAMeshUnderAnAddressSpaceLimit(dev, Path("huge.x")); });
}

// The mesh path of the programs on a sphere with a texture seam: load, clone to the 44-byte vertex,
// adjacency, tangents, then normals; both come out smooth across the seam.
TEST_F(MeshTest, SpherePathGivesSmoothNormalsAndTangentsAcrossTheSeam)
{
    // 33 columns by 17 rows give 561 vertices. The first and last columns lie at the same
    // positions but have different u, which makes the seam.
    const int segments = 32, rings = 16;
    const auto sphere = testfiles::MakeSphere(segments, rings);
    // Normals in the file point inwards: the computed ones must replace them.
    auto inverted = sphere;
    for (float& n : inverted.normals)
        n = -n;
    ID3DXMesh* loaded = Load(dev, Path("sphere.x"), testfiles::SphereX(inverted));
    ASSERT_NE(loaded, nullptr);
    ID3DXMesh* mesh = nullptr;
    // The file's layout has no tangent, so the mesh needs the wider declaration before
    // D3DXComputeTangent can store its result.
    ASSERT_EQ(loaded->CloneMesh(D3DXMESH_MANAGED, kTangentDecl, dev, &mesh), S_OK);
    loaded->Release();
    const DWORD faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
    EXPECT_EQ(vertices, DWORD((segments + 1) * (rings + 1)));
    std::vector<DWORD> adj(3 * faces);
    ASSERT_EQ(mesh->GenerateAdjacency(1e-5f, adj.data()), S_OK);
    // The arguments after the mesh are texture stage 0, tangent element 0, no binormal output and
    // wrapping on. Wrapping lets u run across the seam without a jump back.
    ASSERT_EQ(D3DXComputeTangent(mesh, 0, 0, D3DX_DEFAULT, 1, adj.data()), S_OK);
    ASSERT_EQ(D3DXComputeNormals(mesh, adj.data()), S_OK);

    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), S_OK);
    const TangentVertex* v = static_cast<const TangentVertex*>(data);
    const double pi = 3.14159265358979323846;
    // Rows 0 and 16 are the poles, where the columns meet in one point and u has no single
    // direction, so they are left out. The column loop runs to 32 inclusive to cover both sides of
    // the seam.
    for (int r = 1; r < rings; ++r)
        for (int k = 0; k <= segments; ++k) {
            const TangentVertex& t = v[r * (segments + 1) + k];
            // On a sphere of radius 1 about the origin, the position is also the outward normal,
            // so this is the cosine of the error. 0.998 allows about 3.6 degrees.
            const double dotN = t.n[0] * t.p[0] + t.n[1] * t.p[1] + t.n[2] * t.p[2];
            EXPECT_GT(dotN, 0.998) << "normal outwards at row " << r << " column " << k;
            const double phi = 2 * pi * k / segments;
            // Around the sphere, u grows along (-sin phi, 0, cos phi). At column 8 of 32, phi is a
            // quarter turn and that direction is (-1, 0, 0).
            const double dotT = t.t[0] * -std::sin(phi) + t.t[2] * std::cos(phi);
            EXPECT_GT(dotT, 0.998) << "tangent along +u at row " << r << " column " << k;
            EXPECT_NEAR(t.n[0] * t.t[0] + t.n[1] * t.t[1] + t.n[2] * t.t[2], 0.0, 0.01);
        }
    for (int r = 1; r < rings; ++r) {
        const TangentVertex& a = v[r * (segments + 1)];
        const TangentVertex& b = v[r * (segments + 1) + segments];
        for (int j = 0; j < 3; ++j) {
            // Normals on both sides of the seam must be identical to the bit, as joined vertices
            // share one result. The tangents get a small tolerance.
            EXPECT_EQ(a.n[j], b.n[j]) << "seam normal, row " << r;
            EXPECT_NEAR(a.t[j], b.t[j], 1e-6) << "seam tangent, row " << r;
        }
    }
    mesh->UnlockVertexBuffer();
    // A mesh without a tangent element is refused.
    ID3DXMesh* plain = Load(dev, Path("sphere.x"), testfiles::SphereX(sphere));
    EXPECT_EQ(D3DXComputeTangent(plain, 0, 0, D3DX_DEFAULT, 1, nullptr), D3DERR_INVALIDCALL);
    // 0xFFFFFFFF marks an edge with no neighbour and is valid, so the single entry 999999, which
    // names no face of the mesh, is what gets the array refused.
    std::vector<DWORD> bad(3 * plain->GetNumFaces(), 0xFFFFFFFF);
    bad[0] = 999999;
    EXPECT_EQ(D3DXComputeNormals(plain, bad.data()), D3DERR_INVALIDCALL);
    plain->Release();
    mesh->Release();
}

TEST_F(MeshTest, DeclarationsAndFvfCodes)
{
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    // Offsets add up as position 12, normal 12, colour 4 and first texture coordinate 8, which
    // puts the second at 36. Its three floats bring the vertex to 48 bytes.
    ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1),
                                    decl),
              S_OK);
    EXPECT_EQ(D3DXGetDeclLength(decl), 5u);
    EXPECT_EQ(decl[2].Type, D3DDECLTYPE_D3DCOLOR);
    EXPECT_EQ(decl[4].Type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(decl[4].Offset, 36);
    EXPECT_EQ(D3DXGetDeclVertexSize(decl, 0), 48u);
    DWORD fvf = 0;
    ASSERT_EQ(D3DXFVFFromDeclarator(decl, &fvf), S_OK);
    EXPECT_EQ(fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1)));
    // An FVF code has no way to name a tangent, so the conversion must fail and not drop the
    // element.
    EXPECT_EQ(D3DXFVFFromDeclarator(kTangentDecl, &fvf), D3DERR_INVALIDCALL);
    // A transformed position is 4 floats, 16 bytes, and the texture coordinate adds 8.
    EXPECT_EQ(D3DXGetFVFVertexSize(D3DFVF_XYZRHW | D3DFVF_TEX1), 24u);

    ID3DXMesh* mesh = nullptr;
    // Both elements claim the position with usage index 0. Their offsets do not overlap, so the
    // repeated usage is the reason for refusal.
    const D3DVERTEXELEMENT9 twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       D3DDECL_END()};
    EXPECT_EQ(D3DXCreateMesh(1, 3, D3DXMESH_SYSTEMMEM, twice, dev, &mesh), D3DERR_INVALIDCALL);
    // 70000 vertices do not fit 16-bit indices, which end at 65535. The same call with the 32-bit
    // option succeeds below.
    EXPECT_EQ(D3DXCreateMeshFVF(1, 70000, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, dev, &mesh), D3DERR_INVALIDCALL);
    ASSERT_EQ(D3DXCreateMeshFVF(1, 70000, D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, D3DFVF_XYZ, dev, &mesh), S_OK);
    mesh->Release();
}

} // namespace

namespace {

TEST_F(MeshTest, DrawSubsetDrawsTheFacesOfOneAttribute)
{
    // Materials 1, 0, 1 leave the faces of material 1 apart in the file. Drawing them with one
    // call works only once the loader has brought them together.
    const std::string text = "xof 0303txt 0032\n"
                             "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 3; 3;0,1,2;, 3;0,2,3;, 3;0,1,3;;\n"
                             " MeshMaterialList { 2; 3; 1, 0, 1;;\n"
                             "  Material { 1;0;0;1;; 8; 1;1;1;; 0;0;0;; }\n"
                             "  Material { 0;1;0;1;; 2; 0;0;0;; 0;0;0;; } } }\n";
    ID3DXMesh* mesh = Load(dev, Path("subsets.x"), text, D3DXMESH_MANAGED);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(dev->BeginScene(), S_OK);
    // Reset just before the draw, so the counts below belong to DrawSubset alone.
    d3d9::testing::ResetCounters(dev);
    ASSERT_EQ(mesh->DrawSubset(1), S_OK);
    d3d9::testing::DrawCounters c = d3d9::testing::GetDrawCounters(dev);
    EXPECT_EQ(c.drawCalls, 1u);
    EXPECT_EQ(c.primitives, 2u);          // the two faces of material 1, made one range by the loader
    ASSERT_EQ(mesh->DrawSubset(7), S_OK); // no such subset: nothing drawn
    // The counters were not reset in between, so 1 is still the call made for subset 1.
    EXPECT_EQ(d3d9::testing::GetDrawCounters(dev).drawCalls, 1u);
    ASSERT_EQ(dev->EndScene(), S_OK);
    mesh->Release();
}

} // namespace

namespace {

// The committed media go through the same path as in the programs.
TEST_F(MeshTest, CommittedMediaLoad)
{
    ID3DXMesh* loaded = nullptr;
    // The path is relative, so the test has to run from the directory that contains media.
    ASSERT_EQ(
        D3DXLoadMeshFromXA("media/sphere.x", D3DXMESH_SYSTEMMEM, dev, nullptr, nullptr, nullptr, nullptr, &loaded),
        S_OK)
        << Debug();
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(loaded->CloneMesh(D3DXMESH_MANAGED, kTangentDecl, dev, &mesh), S_OK);
    loaded->Release();
    std::vector<DWORD> adj(3 * mesh->GetNumFaces());
    ASSERT_EQ(mesh->GenerateAdjacency(1e-5f, adj.data()), S_OK);
    ASSERT_EQ(D3DXComputeTangent(mesh, 0, 0, D3DX_DEFAULT, 1, adj.data()), S_OK);
    ASSERT_EQ(D3DXComputeNormals(mesh, adj.data()), S_OK);
    std::vector<bool> used(mesh->GetNumVertices(), false);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), S_OK);
    // Reading 16-bit indices is right here because the clone was made without the 32-bit option.
    for (DWORD i = 0; i < 3 * mesh->GetNumFaces(); ++i)
        used[static_cast<const uint16_t*>(data)[i]] = true;
    mesh->UnlockIndexBuffer();
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), S_OK);
    const TangentVertex* v = static_cast<const TangentVertex*>(data);
    for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
        if (!used[i])
            continue; // no face, no normal
        // Dividing by the length of the position makes the result a cosine whatever the radius of
        // the sphere. 0.99 allows about 8 degrees.
        const float len = std::sqrt(v[i].p[0] * v[i].p[0] + v[i].p[1] * v[i].p[1] + v[i].p[2] * v[i].p[2]);
        const float dot = (v[i].n[0] * v[i].p[0] + v[i].n[1] * v[i].p[1] + v[i].n[2] * v[i].p[2]) / len;
        EXPECT_GT(dot, 0.99f) << "vertex " << i;
    }
    mesh->UnlockVertexBuffer();
    mesh->Release();
    for (const char* file : {"media/earth.bmp", "media/earthbump.bmp"}) {
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(dev, file, &t), S_OK) << file << Debug();
        D3DSURFACE_DESC d;
        t->GetLevelDesc(0, &d);
        EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8) << file;
        // More than one level shows that a mip chain was made, which this call does without being
        // asked.
        EXPECT_GT(t->GetLevelCount(), 1u);
        t->Release();
    }
}

} // namespace
