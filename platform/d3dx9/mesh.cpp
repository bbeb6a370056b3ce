// ID3DXMesh over a device's vertex and index buffers.
#include "d3dx9/mesh.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "d3dx9/internal.h"
#include "d3dx9/meshcore.h"
#include "d3dx9/vertex.h"

namespace d3dx {
namespace {

// Builds indexed triangle meshes on Direct3D 9 buffers, then draws, clones and recomputes them.
// The exported create functions and both clone methods go through CreateMesh, which checks the
// arguments before it constructs a Mesh and runs Init, so the object's size arithmetic relies on
// those checks. Vertices and indices live in device buffers, while per-face attribute ids live in
// a plain vector from which the attribute table is rebuilt on demand. The normal and tangent calls
// copy buffer data into float and 32-bit index arrays, run the array code of meshcore on them, and
// write the results back through the mesh interface.
constexpr DWORD kMax16BitVertices = 0xFFFF;
// Cap on either buffer, 1 GiB. It lies below 2^32, so a size that CreateMesh accepted in 64 bits
// still fits the UINT the device takes.
constexpr uint64_t kMaxBufferBytes = uint64_t(1) << 30;

// The option bits that belong to one of the mesh's two buffers.
struct BufferOptions {
    // Each field holds the D3DXMESH bit for that property, not a truth value. One set per buffer
    // lets BufferUsage and BufferPool serve both.
    DWORD writeOnly, dynamic, softwareProcessing, systemMem, managed;
};
constexpr BufferOptions kVertexBufferOptions = {D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_DYNAMIC,
                                                D3DXMESH_VB_SOFTWAREPROCESSING, D3DXMESH_VB_SYSTEMMEM,
                                                D3DXMESH_VB_MANAGED};
constexpr BufferOptions kIndexBufferOptions = {D3DXMESH_IB_WRITEONLY, D3DXMESH_IB_DYNAMIC,
                                               D3DXMESH_IB_SOFTWAREPROCESSING, D3DXMESH_IB_SYSTEMMEM,
                                               D3DXMESH_IB_MANAGED};

// Translates mesh options into D3DUSAGE flags for the buffer that b describes. D3DXMESH_VB_DYNAMIC
// alone gives D3DUSAGE_DYNAMIC with the vertex set and 0 with the index set, so the two buffers
// can differ.
DWORD BufferUsage(DWORD o, const BufferOptions& b)
{
    DWORD u = 0;
    if (o & b.writeOnly)
        u |= D3DUSAGE_WRITEONLY;
    if (o & b.dynamic)
        u |= D3DUSAGE_DYNAMIC;
    if (o & b.softwareProcessing)
        u |= D3DUSAGE_SOFTWAREPROCESSING;
    // These apply to both buffers.
    if (o & D3DXMESH_DONOTCLIP)
        u |= D3DUSAGE_DONOTCLIP;
    if (o & D3DXMESH_POINTS)
        u |= D3DUSAGE_POINTS;
    if (o & D3DXMESH_RTPATCHES)
        u |= D3DUSAGE_RTPATCHES;
    if (o & D3DXMESH_NPATCHES)
        u |= D3DUSAGE_NPATCHES;
    return u;
}
D3DPOOL BufferPool(DWORD o, const BufferOptions& b)
{
    // System memory wins when both pool bits are set. With neither, the buffer lands in the
    // default pool, whose resources must be released before a device reset.
    return (o & b.systemMem) ? D3DPOOL_SYSTEMMEM : (o & b.managed) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
}

// Owns one reference on the device, on each buffer and on the vertex declaration if one was made.
// The private destructor leaves Release as the way for outside code to end an object. A Mesh is
// usable only after Init has succeeded.
class Mesh final : public ID3DXMesh {
public:
    // decl must already be validated, since nothing here checks that it fits decl_. elements
    // leaves out the end marker, hence the extra one copied below. Faces start with attribute id
    // 0, so an untouched mesh is a single subset.
    Mesh(IDirect3DDevice9* device, DWORD faces, DWORD vertices, DWORD options, const D3DVERTEXELEMENT9* decl,
         UINT elements, UINT vertexSize)
        : device_(device), faces_(faces), vertices_(vertices), options_(options), vertexSize_(vertexSize),
          attributes_(faces, 0)
    {
        device_->AddRef();
        std::memcpy(decl_, decl, sizeof(D3DVERTEXELEMENT9) * (elements + 1));
        FvfFromDeclarator(decl_, &fvf_); // 0 when no FVF describes the declaration
    }

    // If the index buffer fails, vb_ is already set; the destructor releases it when CreateMesh
    // drops the object.
    HRESULT Init()
    {
        const BufferOptions& v = kVertexBufferOptions;
        // The cast to UINT loses nothing, because CreateMesh refuses products above
        // kMaxBufferBytes. 1000 vertices of 32 bytes ask for 32000 bytes.
        HRESULT hr = device_->CreateVertexBuffer(UINT(uint64_t(vertices_) * vertexSize_), BufferUsage(options_, v),
                                                 fvf_, BufferPool(options_, v), &vb_, nullptr);
        if (FAILED(hr))
            return hr;
        const BufferOptions& i = kIndexBufferOptions;
        const UINT indexSize = (options_ & D3DXMESH_32BIT) ? 4 : 2;
        // Three indices per face: 500 faces take 3000 bytes with 16-bit indices and 6000 with
        // 32-bit ones.
        return device_->CreateIndexBuffer(UINT(uint64_t(faces_) * 3 * indexSize), BufferUsage(options_, i),
                                          indexSize == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, BufferPool(options_, i),
                                          &ib_, nullptr);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ID3DXBaseMesh || riid == IID_ID3DXMesh) {
            AddRef();
            *ppv = static_cast<ID3DXMesh*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object may be gone when it is returned. refs_
        // is atomic, so of several threads releasing at once just one sees zero.
        const ULONG left = --refs_;
        if (!left)
            delete this;
        return left;
    }

    // Binds the buffers and vertex format, then issues one draw call for each run of faces with
    // this id. An id that no face carries draws nothing and still returns S_OK. The bindings stay
    // set on the device afterwards.
    HRESULT STDMETHODCALLTYPE DrawSubset(DWORD AttribId) override
    {
        HRESULT hr = device_->SetStreamSource(0, vb_, 0, vertexSize_);
        if (FAILED(hr))
            return hr;
        if (FAILED(hr = device_->SetIndices(ib_)))
            return hr;
        // A layout that an FVF describes needs no declaration object. Other layouts get one on the
        // first draw, kept in declaration_ for later draws.
        if (fvf_) {
            hr = device_->SetFVF(fvf_);
        } else {
            if (!declaration_ && FAILED(hr = device_->CreateVertexDeclaration(decl_, &declaration_)))
                return hr;
            hr = device_->SetVertexDeclaration(declaration_);
        }
        if (FAILED(hr))
            return hr;
        UpdateTable();
        for (const D3DXATTRIBUTERANGE& r : table_) {
            if (r.AttribId != AttribId)
                continue;
            // A run starting at face 4 begins at index 12. The whole vertex range is passed, since
            // the table does not track which vertices a run uses.
            hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices_, r.FaceStart * 3, r.FaceCount);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }
    DWORD STDMETHODCALLTYPE GetNumFaces() override { return faces_; }
    DWORD STDMETHODCALLTYPE GetNumVertices() override { return vertices_; }
    DWORD STDMETHODCALLTYPE GetFVF() override { return fvf_; }
    HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9 Declaration[MAX_FVF_DECL_SIZE]) override
    {
        if (!Declaration)
            return Refuse("ID3DXMesh::GetDeclaration", "Declaration is null");
        // D3DXGetDeclLength does not count the end marker, so one more element is copied; Clone,
        // for one, needs it to stop its walk.
        std::memcpy(Declaration, decl_, sizeof(D3DVERTEXELEMENT9) * (D3DXGetDeclLength(decl_) + 1));
        return S_OK;
    }
    DWORD STDMETHODCALLTYPE GetNumBytesPerVertex() override { return vertexSize_; }
    DWORD STDMETHODCALLTYPE GetOptions() override { return options_; }
    HRESULT STDMETHODCALLTYPE GetDevice(LPDIRECT3DDEVICE9* ppDevice) override
    {
        if (!ppDevice)
            return Refuse("ID3DXMesh::GetDevice", "ppDevice is null");
        // As in the two buffer getters below, the caller gets its own reference and must release
        // it.
        device_->AddRef();
        *ppDevice = device_;
        return S_OK;
    }
    // The output is cleared before the FVF is looked at, so a refused clone leaves null rather
    // than a stale pointer. Expanding the FVF into a declaration lets both clone calls share one
    // path.
    HRESULT STDMETHODCALLTYPE CloneMeshFVF(DWORD Options, DWORD FVF, LPDIRECT3DDEVICE9 pD3DDevice,
                                           LPD3DXMESH* ppCloneMesh) override
    {
        if (!ppCloneMesh)
            return Refuse("ID3DXMesh::CloneMeshFVF", "ppCloneMesh is null");
        *ppCloneMesh = nullptr;
        D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
        if (const char* fault = DeclaratorFromFvf(FVF, decl))
            return Refuse("ID3DXMesh::CloneMeshFVF", "FVF 0x%X: %s", FVF, fault);
        return Clone("ID3DXMesh::CloneMeshFVF", Options, decl, pD3DDevice, ppCloneMesh);
    }
    HRESULT STDMETHODCALLTYPE CloneMesh(DWORD Options, const D3DVERTEXELEMENT9* pDeclaration,
                                        LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppCloneMesh) override
    {
        if (!ppCloneMesh)
            return Refuse("ID3DXMesh::CloneMesh", "ppCloneMesh is null");
        *ppCloneMesh = nullptr;
        return Clone("ID3DXMesh::CloneMesh", Options, pDeclaration, pD3DDevice, ppCloneMesh);
    }
    HRESULT STDMETHODCALLTYPE GetVertexBuffer(LPDIRECT3DVERTEXBUFFER9* ppVB) override
    {
        if (!ppVB)
            return Refuse("ID3DXMesh::GetVertexBuffer", "ppVB is null");
        vb_->AddRef();
        *ppVB = vb_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIndexBuffer(LPDIRECT3DINDEXBUFFER9* ppIB) override
    {
        if (!ppIB)
            return Refuse("ID3DXMesh::GetIndexBuffer", "ppIB is null");
        ib_->AddRef();
        *ppIB = ib_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockVertexBuffer(DWORD Flags, LPVOID* ppData) override
    {
        // Offset 0 with size 0 locks the whole buffer.
        return ppData ? vb_->Lock(0, 0, ppData, Flags) : Refuse("ID3DXMesh::LockVertexBuffer", "ppData is null");
    }
    HRESULT STDMETHODCALLTYPE UnlockVertexBuffer() override { return vb_->Unlock(); }
    HRESULT STDMETHODCALLTYPE LockIndexBuffer(DWORD Flags, LPVOID* ppData) override
    {
        return ppData ? ib_->Lock(0, 0, ppData, Flags) : Refuse("ID3DXMesh::LockIndexBuffer", "ppData is null");
    }
    HRESULT STDMETHODCALLTYPE UnlockIndexBuffer() override { return ib_->Unlock(); }
    // Either pointer may be null, so a caller can ask for the size first, allocate, and call
    // again. The array must have room for the full table.
    HRESULT STDMETHODCALLTYPE GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) override
    {
        UpdateTable();
        if (pAttribTableSize)
            *pAttribTableSize = DWORD(table_.size());
        if (pAttribTable)
            std::copy(table_.begin(), table_.end(), pAttribTable);
        return S_OK;
    }
    // Works on copies: ReadIndices and ReadElements drop their locks before the matching starts.
    // pAdjacency must hold three entries per face. The mesh needs a POSITION element; one that has
    // just POSITIONT is refused here.
    HRESULT STDMETHODCALLTYPE GenerateAdjacency(FLOAT Epsilon, DWORD* pAdjacency) override
    {
        const char* call = "ID3DXMesh::GenerateAdjacency";
        if (!pAdjacency)
            return Refuse(call, "pAdjacency is null");
        std::vector<uint32_t> indices;
        std::vector<float> positions;
        HRESULT hr = ReadIndices(this, indices);
        if (SUCCEEDED(hr))
            hr = ReadElements(call, this, D3DDECLUSAGE_POSITION, 0, 3, positions);
        if (FAILED(hr))
            return hr;
        // The array code returns false for one reason, an index at or above vertices_, which is
        // why a fixed message fits.
        return d3dx::GenerateAdjacency(positions.data(), vertices_, indices.data(), faces_, Epsilon, pAdjacency)
                   ? S_OK
                   : Refuse(call, "%s", kIndexOutOfRange);
    }
    // The ids are in ordinary memory, so there is no device lock and the flags go unused. The
    // caller writes straight into attributes_, one DWORD per face.
    HRESULT STDMETHODCALLTYPE LockAttributeBuffer(DWORD, DWORD** ppData) override
    {
        if (!ppData)
            return Refuse("ID3DXMesh::LockAttributeBuffer", "ppData is null");
        *ppData = attributes_.data();
        tableValid_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnlockAttributeBuffer() override
    {
        // Invalidated a second time because a draw or GetAttributeTable between lock and unlock
        // may have rebuilt the table before the caller finished writing.
        tableValid_ = false;
        return S_OK;
    }

    // Lets Clone set the ids without a lock. This does not touch tableValid_, which is fine for a
    // new mesh whose table has not been built yet. The size must stay at one id per face.
    std::vector<DWORD>& Attributes() { return attributes_; }

private:
    // CloneMesh and CloneMeshFVF once their arguments are read (call: the one a refusal names).
    HRESULT Clone(const char* call, DWORD Options, const D3DVERTEXELEMENT9* pDeclaration, LPDIRECT3DDEVICE9 pD3DDevice,
                  LPD3DXMESH* ppCloneMesh);

    ~Mesh()
    {
        // Null when an FVF sufficed or nothing was drawn. The buffers can be null too, after an
        // Init that failed part way. The device is released last, after the objects created from
        // it.
        if (declaration_)
            declaration_->Release();
        if (ib_)
            ib_->Release();
        if (vb_)
            vb_->Release();
        device_->Release();
    }

    // Groups neighbouring faces with equal ids into runs, without sorting. Ids 0, 0, 1, 0 give
    // three runs: id 0 at face 0 with two faces, id 1 at face 2 with one, id 0 at face 3 with one.
    // An id can therefore occur more than once, and DrawSubset keeps scanning after a match.
    void UpdateTable()
    {
        if (tableValid_)
            return;
        table_.clear();
        for (DWORD f = 0; f < faces_; ++f) {
            // A run opens with FaceCount 0; the increment below counts its first face like the
            // later ones.
            if (table_.empty() || table_.back().AttribId != attributes_[f])
                table_.push_back({attributes_[f], f, 0, 0, vertices_});
            ++table_.back().FaceCount;
        }
        tableValid_ = true;
    }

    // Starts at 1 for the reference that CreateMesh hands to its caller.
    std::atomic<ULONG> refs_{1};
    IDirect3DDevice9* device_;
    DWORD faces_, vertices_, options_;
    UINT vertexSize_;
    DWORD fvf_ = 0;
    D3DVERTEXELEMENT9 decl_[MAX_FVF_DECL_SIZE];
    IDirect3DVertexBuffer9* vb_ = nullptr;
    IDirect3DIndexBuffer9* ib_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    std::vector<DWORD> attributes_;
    std::vector<D3DXATTRIBUTERANGE> table_;
    // False until the first UpdateTable and again after an attribute lock or unlock. table_ must
    // not be read while this is false.
    bool tableValid_ = false;
};

// Locks a mesh buffer for the lifetime of the object.
template <bool Vertex>
class MeshLock {
public:
    // A failed lock is only recorded, so users must test Result before touching Data.
    MeshLock(ID3DXBaseMesh* m, DWORD flags) : mesh_(m)
    {
        void* p = nullptr;
        hr_ = Vertex ? m->LockVertexBuffer(flags, &p) : m->LockIndexBuffer(flags, &p);
        data_ = static_cast<uint8_t*>(p);
    }
    ~MeshLock()
    {
        // Unlocks only what was locked, so early returns keep the calls paired.
        if (SUCCEEDED(hr_))
            Vertex ? mesh_->UnlockVertexBuffer() : mesh_->UnlockIndexBuffer();
    }
    HRESULT Result() const { return hr_; }
    uint8_t* Data() const { return data_; }

private:
    // Borrowed without a reference: the mesh must outlive the lock.
    ID3DXBaseMesh* mesh_;
    HRESULT hr_;
    uint8_t* data_ = nullptr;
};

// Creates a mesh of the same counts in the requested layout, then fills in vertices, indices and
// face ids. Elements are matched by usage and usage index, so those absent from the new
// declaration are dropped. *ppCloneMesh is set last, once everything has succeeded.
HRESULT Mesh::Clone(const char* call, DWORD Options, const D3DVERTEXELEMENT9* pDeclaration,
                    LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppCloneMesh)
{
    ID3DXMesh* clone = nullptr;
    std::string why;
    HRESULT hr = d3dx::CreateMesh(faces_, vertices_, Options, pDeclaration, pD3DDevice, &clone, &why);
    // An invalid call comes with its reason in why; other failures, such as lack of memory, go
    // back as they are.
    if (hr == D3DERR_INVALIDCALL)
        return Refuse(call, "%s", why.c_str());
    if (FAILED(hr))
        return hr;
    D3DVERTEXELEMENT9 to[MAX_FVF_DECL_SIZE];
    clone->GetDeclaration(to);
    const UINT toSize = clone->GetNumBytesPerVertex();
    {
        // The inner block ends all four locks before the clone is released or handed out.
        MeshLock<true> src(this, D3DLOCK_READONLY), dst(clone, 0);
        MeshLock<false> srcI(this, D3DLOCK_READONLY), dstI(clone, 0);
        hr = FAILED(src.Result())    ? src.Result()
             : FAILED(dst.Result())  ? dst.Result()
             : FAILED(srcI.Result()) ? srcI.Result()
                                     : dstI.Result();
        if (SUCCEEDED(hr)) {
            // Without this, elements that have no source, and any gaps in the layout, would keep
            // whatever the buffer held.
            std::memset(dst.Data(), 0, size_t(vertices_) * toSize);
            // Stream 0xFF marks the end of a declaration.
            for (UINT i = 0; to[i].Stream != 0xFF; ++i) {
                const D3DVERTEXELEMENT9* from = FindElement(decl_, to[i].Usage, to[i].UsageIndex);
                if (!from)
                    continue; // new elements stay zero
                for (DWORD v = 0; v < vertices_; ++v) {
                    // With 32-byte vertices and an element at offset 12, vertex 2 is read from
                    // byte 76.
                    const uint8_t* s = src.Data() + size_t(v) * vertexSize_ + from->Offset;
                    uint8_t* d = dst.Data() + size_t(v) * toSize + to[i].Offset;
                    // Equal types are copied byte for byte, which keeps values exact. Differing
                    // types are converted through four floats.
                    if (from->Type == to[i].Type) {
                        std::memcpy(d, s, DeclTypeSize(from->Type));
                    } else {
                        float value[4];
                        ReadElement(from->Type, s, value);
                        WriteElement(to[i].Type, value, d);
                    }
                }
            }
            const bool from32 = options_ & D3DXMESH_32BIT, to32 = Options & D3DXMESH_32BIT;
            for (size_t k = 0; k < size_t(faces_) * 3; ++k) {
                uint32_t index;
                if (from32)
                    std::memcpy(&index, srcI.Data() + 4 * k, 4);
                else {
                    uint16_t i16;
                    std::memcpy(&i16, srcI.Data() + 2 * k, 2);
                    index = i16;
                }
                if (to32)
                    std::memcpy(dstI.Data() + 4 * k, &index, 4);
                else {
                    // Narrowing keeps valid indices intact: CreateMesh refuses a 16-bit clone with
                    // more than 65535 vertices, so the largest valid index is 65534.
                    const uint16_t i16 = uint16_t(index);
                    std::memcpy(dstI.Data() + 2 * k, &i16, 2);
                }
            }
        }
    }
    if (FAILED(hr)) {
        // This is the only reference, so the half-filled clone is destroyed.
        clone->Release();
        return hr;
    }
    // The cast holds because CreateMesh constructs nothing but Mesh objects.
    static_cast<Mesh*>(clone)->Attributes() = attributes_;
    *ppCloneMesh = clone;
    return S_OK;
}

} // namespace

// The checks form one chain, so later tests can rely on earlier ones: FindElement sees a
// declaration that passed ValidateDecl, and the size test a vertexSize it filled in. On success
// the caller owns the one reference in *out. why may be null.
HRESULT CreateMesh(DWORD faces, DWORD vertices, DWORD options, const D3DVERTEXELEMENT9* decl, IDirect3DDevice9* device,
                   ID3DXMesh** out, std::string* why)
{
    std::string reason;
    UINT elements = 0, vertexSize = 0;
    // Refusals use this code, apart from the size test, which switches to E_OUTOFMEMORY. That test
    // counts 12 bytes per face, three 32-bit indices, even for a 16-bit mesh, so either kind stops
    // at 89478485 faces.
    HRESULT hr = D3DERR_INVALIDCALL;
    if (!out || !device)
        reason = "no device or no output";
    else if (!faces || !vertices)
        reason = "a mesh needs at least one face and one vertex";
    else if (!(options & D3DXMESH_32BIT) && vertices > kMax16BitVertices)
        reason = "more than 65535 vertices need 32-bit indices (D3DXMESH_32BIT)";
    else if (!ValidateDecl(decl, elements, vertexSize, reason))
        reason = "bad vertex declaration: " + reason;
    else if (!FindElement(decl, D3DDECLUSAGE_POSITION, 0) && !FindElement(decl, D3DDECLUSAGE_POSITIONT, 0))
        reason = "the declaration has no position";
    else if (uint64_t(vertices) * vertexSize > kMaxBufferBytes || uint64_t(faces) * 12 > kMaxBufferBytes)
        reason = "the mesh is too large", hr = E_OUTOFMEMORY;
    // Comes after the chain because out may itself be the missing argument; reason is then set and
    // the function returns below.
    if (out)
        *out = nullptr;
    if (!reason.empty()) {
        if (why)
            *why = reason;
        return hr;
    }
    Mesh* mesh = new (std::nothrow) Mesh(device, faces, vertices, options, decl, elements, vertexSize);
    if (!mesh)
        return E_OUTOFMEMORY;
    if (FAILED(hr = mesh->Init())) {
        if (why)
            *why = "the device refused the mesh's buffers";
        // Drops the only reference, which also frees a vertex buffer that was created before the
        // index buffer failed.
        mesh->Release();
        return hr;
    }
    *out = mesh;
    return S_OK;
}

const char* const kIndexOutOfRange = "an index of the mesh lies outside its vertices";

HRESULT RefuseMissing(const char* call, BYTE usage, BYTE index)
{
    // Indexed by the D3DDECLUSAGE value, so the order matters: TEXCOORD is 5. Usages past the end
    // are reported by number instead.
    static const char* const kUsages[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",     "PSIZE",
                                          "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                          "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
    if (usage < sizeof(kUsages) / sizeof(kUsages[0]))
        return Refuse(call, "the mesh has no %s %u element", kUsages[usage], unsigned(index));
    return Refuse(call, "the mesh has no element of usage %u, index %u", unsigned(usage), unsigned(index));
}

// 16-bit indices are widened one by one, 32-bit ones copied in one block. Values are not compared
// with the vertex count here; the meshcore functions do that. A failed lock leaves the vector
// untouched.
HRESULT ReadIndices(ID3DXBaseMesh* mesh, std::vector<uint32_t>& indices)
{
    const size_t n = size_t(mesh->GetNumFaces()) * 3;
    MeshLock<false> lock(mesh, D3DLOCK_READONLY);
    if (FAILED(lock.Result()))
        return lock.Result();
    indices.resize(n);
    if (mesh->GetOptions() & D3DXMESH_32BIT) {
        std::memcpy(indices.data(), lock.Data(), n * 4);
    } else {
        for (size_t i = 0; i < n; ++i) {
            uint16_t v;
            std::memcpy(&v, lock.Data() + 2 * i, 2);
            indices[i] = v;
        }
    }
    return S_OK;
}

// components must be from 1 to 4, as each vertex is unpacked into four floats and that many are
// kept. The results are packed: with 3 components, vertex 2 starts at out[6].
HRESULT ReadElements(const char* call, ID3DXBaseMesh* mesh, BYTE usage, BYTE index, int components,
                     std::vector<float>& out)
{
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    HRESULT hr = mesh->GetDeclaration(decl);
    if (FAILED(hr))
        return hr;
    // e points into the local decl, so the array has to live as long as e is used.
    const D3DVERTEXELEMENT9* e = FindElement(decl, usage, index);
    if (!e)
        return RefuseMissing(call, usage, index);
    const DWORD n = mesh->GetNumVertices(), stride = mesh->GetNumBytesPerVertex();
    MeshLock<true> lock(mesh, D3DLOCK_READONLY);
    if (FAILED(lock.Result()))
        return lock.Result();
    out.resize(size_t(n) * components);
    for (DWORD v = 0; v < n; ++v) {
        float value[4];
        ReadElement(e->Type, lock.Data() + size_t(v) * stride + e->Offset, value);
        std::copy(value, value + components, out.begin() + ptrdiff_t(v) * components);
    }
    return S_OK;
}

HRESULT WriteElements(const char* call, ID3DXBaseMesh* mesh, BYTE usage, BYTE index, int components,
                      const std::vector<float>& in)
{
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    HRESULT hr = mesh->GetDeclaration(decl);
    if (FAILED(hr))
        return hr;
    const D3DVERTEXELEMENT9* e = FindElement(decl, usage, index);
    if (!e)
        return RefuseMissing(call, usage, index);
    const DWORD n = mesh->GetNumVertices(), stride = mesh->GetNumBytesPerVertex();
    // Tested before the lock, so too short an array leaves the mesh unchanged.
    if (in.size() < size_t(n) * components)
        return Refuse(call, "%zu values for %u vertices of %d components", in.size(), n, components);
    MeshLock<true> lock(mesh, 0);
    if (FAILED(lock.Result()))
        return lock.Result();
    for (DWORD v = 0; v < n; ++v) {
        // Components the caller does not supply are written as 0, and the fourth as 1: a normal
        // goes to WriteElement as (x, y, z, 1).
        float value[4] = {0, 0, 0, 1};
        std::copy(in.begin() + ptrdiff_t(v) * components, in.begin() + ptrdiff_t(v + 1) * components, value);
        WriteElement(e->Type, value, lock.Data() + size_t(v) * stride + e->Offset);
    }
    return S_OK;
}

} // namespace d3dx

namespace {

// CreateMesh with its refusal's reason on the debugger output.
HRESULT CreateMeshAs(const char* call, DWORD faces, DWORD vertices, DWORD options, const D3DVERTEXELEMENT9* decl,
                     IDirect3DDevice9* device, ID3DXMesh** out)
{
    std::string why;
    const HRESULT hr = d3dx::CreateMesh(faces, vertices, options, decl, device, out, &why);
    // Success and other failures, E_OUTOFMEMORY among them, pass through without a message.
    return hr == D3DERR_INVALIDCALL ? d3dx::Refuse(call, "%s", why.c_str()) : hr;
}

} // namespace

HRESULT WINAPI D3DXCreateMesh(DWORD NumFaces, DWORD NumVertices, DWORD Options, const D3DVERTEXELEMENT9* pDeclaration,
                              LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppMesh)
{
    return CreateMeshAs("D3DXCreateMesh", NumFaces, NumVertices, Options, pDeclaration, pD3DDevice, ppMesh);
}

HRESULT WINAPI D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                                 LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppMesh)
{
    // Cleared here too, because an FVF refusal returns before CreateMesh could do it.
    if (ppMesh)
        *ppMesh = nullptr;
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    if (const char* fault = d3dx::DeclaratorFromFvf(FVF, decl))
        return d3dx::Refuse("D3DXCreateMeshFVF", "FVF 0x%X: %s", FVF, fault);
    return CreateMeshAs("D3DXCreateMeshFVF", NumFaces, NumVertices, Options, decl, pD3DDevice, ppMesh);
}

// Without adjacency, reps stays empty and each vertex is its own point, so vertices duplicated
// along a seam get separate normals; with it, joined vertices share one. A mesh without a NORMAL
// element is refused by the final write.
HRESULT WINAPI D3DXComputeNormals(LPD3DXBASEMESH pMesh, const DWORD* pAdjacency)
{
    const char* call = "D3DXComputeNormals";
    if (!pMesh)
        return d3dx::Refuse(call, "pMesh is null");
    std::vector<uint32_t> indices, reps;
    std::vector<float> positions;
    HRESULT hr = d3dx::ReadIndices(pMesh, indices);
    if (SUCCEEDED(hr))
        hr = d3dx::ReadElements(call, pMesh, D3DDECLUSAGE_POSITION, 0, 3, positions);
    if (FAILED(hr))
        return hr;
    const size_t nv = pMesh->GetNumVertices(), nf = pMesh->GetNumFaces();
    std::string fault;
    if (pAdjacency &&
        !d3dx::PointRepsFromAdjacency(positions.data(), nv, indices.data(), nf, pAdjacency, reps, fault)) {
        return d3dx::Refuse(call, "%s", fault.c_str());
    }
    std::vector<float> normals(nv * 3);
    if (!d3dx::ComputeNormals(positions.data(), nv, indices.data(), nf, reps, normals.data()))
        return d3dx::Refuse(call, "%s", d3dx::kIndexOutOfRange);
    return d3dx::WriteElements(call, pMesh, D3DDECLUSAGE_NORMAL, 0, 3, normals);
}

HRESULT WINAPI D3DXComputeTangent(LPD3DXMESH Mesh, DWORD TexStage, DWORD TangentIndex, DWORD BinormIndex, DWORD Wrap,
                                  const DWORD* pAdjacency)
{
    const char* call = "D3DXComputeTangent";
    if (!Mesh)
        return d3dx::Refuse(call, "Mesh is null");
    // Checked first because the indices are narrowed to BYTE below, where 256 would become 0.
    // D3DX_DEFAULT is let through for the binormal and means that none are wanted.
    if (TexStage > MAXD3DDECLUSAGEINDEX || TangentIndex > MAXD3DDECLUSAGEINDEX ||
        (BinormIndex != D3DX_DEFAULT && BinormIndex > MAXD3DDECLUSAGEINDEX))
        return d3dx::Refuse(call, "TexStage %u, TangentIndex %u, BinormIndex %u (each at most %d)", TexStage,
                            TangentIndex, BinormIndex, MAXD3DDECLUSAGEINDEX);
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    HRESULT hr = Mesh->GetDeclaration(decl);
    if (FAILED(hr))
        return hr;
    // Both outputs are looked up before any work, so a missing binormal element cannot surface
    // after the tangents have been written.
    if (!d3dx::FindElement(decl, D3DDECLUSAGE_TANGENT, BYTE(TangentIndex)))
        return d3dx::RefuseMissing(call, D3DDECLUSAGE_TANGENT, BYTE(TangentIndex));
    if (BinormIndex != D3DX_DEFAULT && !d3dx::FindElement(decl, D3DDECLUSAGE_BINORMAL, BYTE(BinormIndex)))
        return d3dx::RefuseMissing(call, D3DDECLUSAGE_BINORMAL, BYTE(BinormIndex));
    std::vector<uint32_t> indices, reps;
    std::vector<float> positions, texcoords, normals;
    hr = d3dx::ReadIndices(Mesh, indices);
    if (SUCCEEDED(hr))
        hr = d3dx::ReadElements(call, Mesh, D3DDECLUSAGE_POSITION, 0, 3, positions);
    if (SUCCEEDED(hr))
        hr = d3dx::ReadElements(call, Mesh, D3DDECLUSAGE_TEXCOORD, BYTE(TexStage), 2, texcoords);
    if (FAILED(hr))
        return hr;
    // Normals are optional. Looking for the element first keeps ReadElements from reporting a
    // refusal for a mesh without one; if the read fails, the tangents are computed without
    // normals.
    const bool hasNormals = d3dx::FindElement(decl, D3DDECLUSAGE_NORMAL, 0) &&
                            SUCCEEDED(d3dx::ReadElements(call, Mesh, D3DDECLUSAGE_NORMAL, 0, 3, normals));
    const size_t nv = Mesh->GetNumVertices(), nf = Mesh->GetNumFaces();
    std::string fault;
    if (pAdjacency &&
        !d3dx::PointRepsFromAdjacency(positions.data(), nv, indices.data(), nf, pAdjacency, reps, fault)) {
        return d3dx::Refuse(call, "%s", fault.c_str());
    }
    const bool binormals = BinormIndex != D3DX_DEFAULT;
    std::vector<float> tangents(nv * 3), bin(binormals ? nv * 3 : 0);
    if (!d3dx::ComputeTangentFrames(positions.data(), texcoords.data(), hasNormals ? normals.data() : nullptr, nv,
                                    indices.data(), nf, reps, Wrap != 0, tangents.data(),
                                    binormals ? bin.data() : nullptr))
        return d3dx::Refuse(call, "%s", d3dx::kIndexOutOfRange);
    hr = d3dx::WriteElements(call, Mesh, D3DDECLUSAGE_TANGENT, BYTE(TangentIndex), 3, tangents);
    if (SUCCEEDED(hr) && binormals)
        hr = d3dx::WriteElements(call, Mesh, D3DDECLUSAGE_BINORMAL, BYTE(BinormIndex), 3, bin);
    return hr;
}
