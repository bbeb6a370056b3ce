// Calls of the Direct3D object, the device and its resources that the programs do not make, each
// against its documented behaviour, or, where the device is a documented subset (no private data,
// priorities, clip planes, gamma ramps or automatic mipmaps), against what the subset promises.
#include <d3d9.h>

#include <gtest/gtest.h>

#include "device_fixture.h"
#include "references.h"

namespace {

// The pixels of a lockable surface (an offscreen plain surface or a system-memory copy).
std::vector<uint32_t> Lock32(IDirect3DSurface9* s)
{
    // The size comes from the surface itself, so one helper serves the 8x8, 16x16 and 64x48 copies
    // used below. The format is not checked: four bytes per pixel are assumed.
    D3DSURFACE_DESC d;
    s->GetDesc(&d);
    // The result is packed, Width pixels to a row with no padding, so callers index it as y *
    // Width + x. The cast makes the product a size_t rather than a UINT.
    std::vector<uint32_t> px(size_t(d.Width) * d.Height);
    D3DLOCKED_RECT lr;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a vector cannot do.
    EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), S_OK);
    // Rows are copied one at a time because Pitch, the distance in bytes between rows, may be
    // larger than Width * 4. A single memcpy would then carry padding into the pixels.
    for (UINT y = 0; y < d.Height; ++y)
        memcpy(&px[size_t(y) * d.Width], static_cast<const uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch, d.Width * 4);
    s->UnlockRect();
    return px;
}

// Writes texel(x, y) to each pixel of a lockable surface with 32-bit pixels. The parameter is a
// plain function pointer, so it takes Pattern or a lambda without captures.
void Fill32(IDirect3DSurface9* s, uint32_t (*texel)(UINT x, UINT y))
{
    D3DSURFACE_DESC d;
    s->GetDesc(&d);
    D3DLOCKED_RECT lr;
    // A failed ASSERT leaves only this helper; the test that called it runs on and fails later on
    // the pixels it reads.
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), S_OK);
    // The row address is worked out in bytes from Pitch before the cast to uint32_t, so x then
    // counts whole pixels.
    for (UINT y = 0; y < d.Height; ++y)
        for (UINT x = 0; x < d.Width; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch)[x] = texel(x, y);
    s->UnlockRect();
}

// Red grows with x, green with y, and blue is 255 where x + y is odd, so a shifted or swapped copy
// shows up. Pattern(3, 2) is 0xFF3020FF: 3 * 16 = 0x30, 2 * 16 = 0x20, and 5 is odd. Coordinates
// must stay below 16, or a product needs more than 8 bits and runs into the next channel.
uint32_t Pattern(UINT x, UINT y) { return 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | ((x + y) & 1) * 255; }

// Sixteen consecutive values row by row: Matrix(1) has 1, 2, 3, 4 in its first row and ends with
// 16. Such small whole numbers are exact in a float.
D3DMATRIX Matrix(float base)
{
    D3DMATRIX m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = base + float(i);
    return m;
}

// Row-by-column product a x b. With Direct3D's row vectors, v x (a x b) applies a first and then
// b, so the order of the arguments matters.
D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = 0;
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

using Calls = DeviceTest;

// The new matrix is pMatrix x State: it applies before the one already set, as in a hierarchy of
// transformations.
TEST_F(Calls, MultiplyTransformPutsTheGivenMatrixFirst)
{
    // World, view, projection and a texture matrix, so that the order of the product is checked
    // for each of these kinds of transform.
    const D3DTRANSFORMSTATETYPE states[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE1};
    for (D3DTRANSFORMSTATETYPE state : states) {
        // These two do not commute, so a product in the wrong order fails. Element [0][0] of given
        // x current is -7*1 - 6*5 - 5*9 - 4*13 = -134; the other way round it is 1*-7 + 2*-3 + 3*1
        // + 4*5 = 10.
        const D3DMATRIX current = Matrix(1), given = Matrix(-7);
        ASSERT_EQ(dev->SetTransform(state, &current), S_OK);
        ASSERT_EQ(dev->MultiplyTransform(state, &given), S_OK);
        D3DMATRIX got;
        ASSERT_EQ(dev->GetTransform(state, &got), S_OK);
        const D3DMATRIX expected = Product(given, current);
        // EXPECT_FLOAT_EQ allows a few units in the last place, so the device may add the products
        // in another order than Product does.
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(got.m[i / 4][i % 4], expected.m[i / 4][i % 4]) << state << " " << i;
    }
    EXPECT_EQ(dev->MultiplyTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
    const D3DMATRIX m = Matrix(0);
    // World matrices for vertex blending end at state 511 (256 + 255), so 1000 names no transform.
    EXPECT_EQ(dev->MultiplyTransform(D3DTRANSFORMSTATETYPE(1000), &m), D3DERR_INVALIDCALL);
}

// Uses d3d, the object the device was created from, and needs nothing drawn or set on the device.
TEST_F(Calls, Direct3DObjectCalls)
{
    // The device has no plug-in software rasteriser.
    EXPECT_EQ(d3d->RegisterSoftwareDevice(nullptr), D3DERR_INVALIDCALL);
    // A monitor for each adapter, none beyond them.
    EXPECT_NE(d3d->GetAdapterMonitor(0), nullptr);
    // Adapters are numbered from 0, so the count itself is the first index without an adapter.
    EXPECT_EQ(d3d->GetAdapterMonitor(d3d->GetAdapterCount()), nullptr);
    // One question to CheckDeviceFormatConversion and its expected answer. Equal formats are
    // accepted for HAL and REF, a change of format is not, and the software device type is refused
    // even where the formats are equal.
    struct Conversion {
        D3DDEVTYPE type;
        D3DFORMAT from, to;
        HRESULT result;
    } conversions[] = {
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, S_OK},
        {D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DFMT_R5G6B5, S_OK},
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
        {D3DDEVTYPE_HAL, D3DFMT_L8, D3DFMT_L8, D3DERR_NOTAVAILABLE}, // not a render-target format
        {D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
    };
    for (const Conversion& c : conversions)
        EXPECT_EQ(d3d->CheckDeviceFormatConversion(0, c.type, c.from, c.to), c.result) << c.from << " " << c.to;
}

// Creates one object of each kind and asks each for its device. Resources go through their shared
// base interface; the other children have none with GetDevice and go through a table of function
// pointers.
TEST_F(Calls, EveryChildKnowsItsDeviceAndResourcesTheirType)
{
    IDirect3DTexture9* texture = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    IDirect3DSurface9* plain = nullptr;
    IDirect3DStateBlock9* block = nullptr;
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    ASSERT_EQ(dev->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
    ASSERT_EQ(dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), S_OK);
    ASSERT_EQ(dev->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), S_OK);
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_ALL, &block), S_OK);
    // One stream with a three-float position at offset 0. D3DDECL_END closes the array, since
    // CreateVertexDeclaration is given no length.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), S_OK);
    // The version token opens the code and the end token closes it. CreateVertexShader takes no
    // size, so the end token is what bounds the reading.
    const DWORD vsCode[] = {0xFFFE0101,                         // vs_1_1
                            0x0000001F, 0x80000000, 0x900F0000, // dcl_position v0
                            0x00000001, 0xC00F0000, 0x90E40000, // mov oPos, v0
                            0x0000FFFF};
    const DWORD psCode[] = {0xFFFF0101,                         // ps_1_1
                            0x00000001, 0x800F0000, 0x90E40000, // mov r0, v0
                            0x0000FFFF};
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(vsCode, &vs), S_OK);
    ASSERT_EQ(dev->CreatePixelShader(psCode, &ps), S_OK);

    // The pointers convert to IDirect3DResource9, the base of all five interfaces, so one loop can
    // test them. The table takes no references, so the objects must outlive the loop.
    struct Resource {
        const char* what;
        IDirect3DResource9* resource;
        D3DRESOURCETYPE type;
    } resources[] = {{"texture", texture, D3DRTYPE_TEXTURE},
                     {"cube", cube, D3DRTYPE_CUBETEXTURE},
                     {"vertex buffer", vb, D3DRTYPE_VERTEXBUFFER},
                     {"index buffer", ib, D3DRTYPE_INDEXBUFFER},
                     {"surface", plain, D3DRTYPE_SURFACE}};
    const GUID tag = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    for (const Resource& r : resources) {
        EXPECT_EQ(r.resource->GetType(), r.type) << r.what;
        IDirect3DDevice9* owner = nullptr;
        // GetDevice adds a reference to the device it returns; the Release below gives it back, or
        // the device would outlive the test.
        ASSERT_EQ(r.resource->GetDevice(&owner), S_OK) << r.what;
        EXPECT_EQ(owner, dev) << r.what;
        owner->Release();
        // A null result pointer must be refused, not written through.
        EXPECT_EQ(r.resource->GetDevice(nullptr), D3DERR_INVALIDCALL) << r.what;
        // No private data and no priorities: nothing is stored, and nothing found.
        const DWORD data = 7;
        // Serves as both the buffer and its length in GetPrivateData, which is expected to find
        // nothing.
        DWORD size = sizeof data;
        EXPECT_EQ(r.resource->SetPrivateData(tag, &data, sizeof data, 0), D3DERR_INVALIDCALL) << r.what;
        EXPECT_EQ(r.resource->GetPrivateData(tag, &size, &size), D3DERR_NOTFOUND) << r.what;
        EXPECT_EQ(r.resource->FreePrivateData(tag), D3DERR_NOTFOUND) << r.what;
        // SetPriority returns the previous priority. That alone would be 0 on a first call anyway,
        // so GetPriority afterwards is what shows that the 5 was not kept.
        EXPECT_EQ(r.resource->SetPriority(5), 0u) << r.what;
        EXPECT_EQ(r.resource->GetPriority(), 0u) << r.what;
        // PreLoad returns nothing; the check is only that the call comes back.
        r.resource->PreLoad();
    }
    // These four interfaces derive from IUnknown and each declares its own GetDevice. The lambda
    // in each row casts the void pointer back to the interface it was made from; a row that pairs
    // an object with another type's lambda would call through the wrong interface.
    struct Child {
        const char* what;
        HRESULT (*getDevice)(void* object, IDirect3DDevice9** out);
        void* object;
    } children[] = {
        {"state block",
         [](void* o, IDirect3DDevice9** d) { return static_cast<IDirect3DStateBlock9*>(o)->GetDevice(d); }, block},
        {"declaration",
         [](void* o, IDirect3DDevice9** d) { return static_cast<IDirect3DVertexDeclaration9*>(o)->GetDevice(d); },
         decl},
        {"vertex shader",
         [](void* o, IDirect3DDevice9** d) { return static_cast<IDirect3DVertexShader9*>(o)->GetDevice(d); }, vs},
        {"pixel shader",
         [](void* o, IDirect3DDevice9** d) { return static_cast<IDirect3DPixelShader9*>(o)->GetDevice(d); }, ps},
    };
    for (const Child& c : children) {
        IDirect3DDevice9* owner = nullptr;
        ASSERT_EQ(c.getDevice(c.object, &owner), S_OK) << c.what;
        EXPECT_EQ(owner, dev) << c.what;
        owner->Release();
        // The same rule as for the resources: no place for the result, no call.
        EXPECT_EQ(c.getDevice(c.object, nullptr), D3DERR_INVALIDCALL) << c.what;
    }
    // One Release for each Create call. The references taken by GetDevice have already been
    // returned in the loops.
    ps->Release();
    vs->Release();
    decl->Release();
    block->Release();
    plain->Release();
    ib->Release();
    vb->Release();
    cube->Release();
    texture->Release();
}

// Uses two textures that differ only in their pool to show which calls depend on it, then asks
// surfaces for the object that contains them.
TEST_F(Calls, TextureLevelsLodAndContainers)
{
    IDirect3DTexture9* managed = nullptr;
    IDirect3DTexture9* system = nullptr;
    // Zero levels asks for the full chain: 16, 8, 4, 2, 1 makes five levels, so the last is level
    // 4. The clamped LOD in the table below relies on this.
    ASSERT_EQ(dev->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), S_OK);
    ASSERT_EQ(dev->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr), S_OK);
    // SetLOD returns the previous LOD and clamps to the last level; only managed textures take it.
    struct Lod {
        // The rows depend on their order, since each previous value is the LOD the row before
        // left: 0, then 2, 1, 4. Setting 99 gives 4, the last level, and the next row must get
        // back 4, not 99.
        DWORD set, previous, now;
    } lods[] = {{2, 0, 2}, {1, 2, 1}, {99, 1, 4}, {0, 4, 0}};
    for (const Lod& l : lods) {
        EXPECT_EQ(managed->SetLOD(l.set), l.previous) << l.set;
        EXPECT_EQ(managed->GetLOD(), l.now) << l.set;
    }
    // The 0 returned here would also be the answer of a texture that stored the 3; GetLOD on the
    // next line tells them apart.
    EXPECT_EQ(system->SetLOD(3), 0u);
    EXPECT_EQ(system->GetLOD(), 0u) << "not a managed texture";
    // No automatic mipmaps: the filter cannot be set and generation does nothing.
    EXPECT_EQ(managed->SetAutoGenFilterType(D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
    EXPECT_EQ(managed->GetAutoGenFilterType(), D3DTEXF_NONE);
    managed->GenerateMipSubLevels();
    RECT dirty{0, 0, 4, 4};
    EXPECT_EQ(managed->AddDirtyRect(&dirty), S_OK);
    EXPECT_EQ(managed->AddDirtyRect(nullptr), S_OK) << "NULL: the whole texture";

    // A level's container is its texture, asked for by its interface; the device only through a
    // stand-alone surface.
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(managed->GetSurfaceLevel(1, &level), S_OK);
    void* container = nullptr;
    // GetContainer returns the interface with a reference of its own, which is why the container
    // is released after the comparison.
    ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture9, &container), S_OK);
    EXPECT_EQ(container, static_cast<void*>(managed));
    static_cast<IDirect3DTexture9*>(container)->Release();
    // The level belongs to the texture and not directly to the device, so a request for the device
    // interface finds nothing, and there is nothing to release.
    EXPECT_EQ(level->GetContainer(IID_IDirect3DDevice9, &container), E_NOINTERFACE);
    EXPECT_EQ(level->GetContainer(IID_IDirect3DTexture9, nullptr), D3DERR_INVALIDCALL);
    level->Release();
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), S_OK);
    // The opposite case to the level: this surface was created on its own, so the device is its
    // container and a texture interface is not available.
    ASSERT_EQ(plain->GetContainer(IID_IDirect3DDevice9, &container), S_OK);
    EXPECT_EQ(container, static_cast<void*>(dev));
    static_cast<IDirect3DDevice9*>(container)->Release();
    EXPECT_EQ(plain->GetContainer(IID_IDirect3DTexture9, &container), E_NOINTERFACE);
    plain->Release();
    system->Release();
    managed->Release();
}

// Faces are written through the cube's own lock and read through their surfaces, so both ways must
// lead to the same memory.
TEST_F(Calls, CubeFacesAreSurfacesOfTheCube)
{
    IDirect3DCubeTexture9* cube = nullptr;
    // Zero levels again means the full chain: 8, 4, 2, 1, four levels numbered 0 to 3.
    ASSERT_EQ(dev->CreateCubeTexture(8, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    for (UINT level = 0; level < 4; ++level) {
        D3DSURFACE_DESC d;
        ASSERT_EQ(cube->GetLevelDesc(level, &d), S_OK);
        // Each level halves the one above: 8 >> 0 is 8 and 8 >> 3 is 1.
        EXPECT_EQ(d.Width, 8u >> level);
        EXPECT_EQ(d.Height, 8u >> level);
        EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    }
    D3DSURFACE_DESC d;
    // Level 4 is the first one past the end of the chain.
    EXPECT_EQ(cube->GetLevelDesc(4, &d), D3DERR_INVALIDCALL);
    // Each face's surface holds what the face's lock wrote.
    for (int face = 0; face < 6; ++face) {
        // All six faces are written before any is read. If two faces shared memory, the later
        // write would replace the earlier and the second loop would see it.
        D3DLOCKED_RECT lr;
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 1, &lr, nullptr, 0), S_OK);
        // The first texel gets a different value for each face, 0xFF000001 to 0xFF000006.
        static_cast<uint32_t*>(lr.pBits)[0] = 0xFF000000u | uint32_t(face + 1);
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 1);
    }
    for (int face = 0; face < 6; ++face) {
        IDirect3DSurface9* s = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 1, &s), S_OK);
        s->GetDesc(&d);
        // Level 1 of an 8-texel cube is 4 wide, so the surface is that of the level asked for and
        // not of the top one.
        EXPECT_EQ(d.Width, 4u);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), S_OK);
        EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[0], 0xFF000000u | uint32_t(face + 1)) << face;
        s->UnlockRect();
        void* container = nullptr;
        // As with a texture level, the container comes with a reference that must be released.
        ASSERT_EQ(s->GetContainer(IID_IDirect3DCubeTexture9, &container), S_OK);
        EXPECT_EQ(container, static_cast<void*>(cube));
        static_cast<IDirect3DCubeTexture9*>(container)->Release();
        s->Release();
    }
    IDirect3DSurface9* s = nullptr;
    // Faces run from 0 to 5, so 6 is the first invalid one. The next call has a valid face and a
    // level past the end, so each argument is refused by itself.
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(6), 0, &s), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 4, &s), D3DERR_INVALIDCALL);
    RECT dirty{0, 0, 2, 2};
    EXPECT_EQ(cube->AddDirtyRect(D3DCUBEMAP_FACE_NEGATIVE_Z, &dirty), S_OK);
    cube->Release();
}

TEST_F(Calls, DeviceInformationCalls)
{
    // A whole number of megabytes.
    const UINT memory = dev->GetAvailableTextureMem();
    EXPECT_GT(memory, 0u);
    EXPECT_EQ(memory % (1u << 20), 0u);
    EXPECT_EQ(dev->EvictManagedResources(), S_OK);
    // Starts with the opposite of what is expected, so the checks fail if the call succeeds
    // without writing the fields.
    D3DRASTER_STATUS rs{FALSE, 99};
    ASSERT_EQ(dev->GetRasterStatus(0, &rs), S_OK);
    EXPECT_TRUE(rs.InVBlank);
    EXPECT_EQ(rs.ScanLine, 0u) << "0 during the vertical blank";
    EXPECT_EQ(dev->GetRasterStatus(1, &rs), D3DERR_INVALIDCALL) << "one swap chain";
    EXPECT_EQ(dev->GetRasterStatus(0, nullptr), D3DERR_INVALIDCALL);
    // Starts at 0 so that the 1 must come from the call.
    DWORD passes = 0;
    EXPECT_EQ(dev->ValidateDevice(&passes), S_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(dev->ValidateDevice(nullptr), D3DERR_INVALIDCALL);

    // Without D3DCAPS2_FULLSCREENGAMMA a ramp is taken without an error and has no effect: the
    // ramp stays the identity.
    D3DCAPS9 caps;
    dev->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA, 0u);
    D3DGAMMARAMP ramp;
    // A falling ramp, from 65535 at entry 0 to 65535 - 255 * 257 = 0 at entry 255. It differs from
    // the identity i * 257 at every entry, so a ramp that was stored could not pass.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(65535 - i * 257);
    dev->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    // Reads into the same structure: if nothing were written, the falling values would still be
    // there and the checks would fail.
    dev->GetGammaRamp(0, &ramp);
    // Steps of 51 reach six entries, 0, 51, 102, 153, 204 and 255, so both ends are included.
    for (int i = 0; i < 256; i += 51) {
        EXPECT_EQ(ramp.red[i], WORD(i * 257)) << i;
        EXPECT_EQ(ramp.blue[i], WORD(i * 257)) << i;
    }
}

// Sets each kind of state and reads it back, with the refused cases next to each. Result variables
// mostly start with a value the call must change.
TEST_F(Calls, StateThatIsSetIsReadBack)
{
    // Cleared first so that the fields not named below have known values; the memcmp compares the
    // whole structure.
    D3DMATERIAL9 material{};
    material.Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    material.Power = 12;
    ASSERT_EQ(dev->SetMaterial(&material), S_OK);
    D3DMATERIAL9 got{};
    ASSERT_EQ(dev->GetMaterial(&got), S_OK);
    EXPECT_EQ(memcmp(&got, &material, sizeof got), 0);
    EXPECT_EQ(dev->GetMaterial(nullptr), D3DERR_INVALIDCALL);

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1, 0.5f, 0.25f, 1};
    light.Position = {1, 2, 3};
    light.Range = 10;
    light.Attenuation0 = 1;
    // Light 3 is set while 0 to 2 are not: indices need not be consecutive, and setting one does
    // not create those below it.
    ASSERT_EQ(dev->SetLight(3, &light), S_OK);
    D3DLIGHT9 back{};
    ASSERT_EQ(dev->GetLight(3, &back), S_OK);
    EXPECT_EQ(memcmp(&back, &light, sizeof back), 0);
    EXPECT_EQ(dev->GetLight(2, &back), D3DERR_INVALIDCALL) << "never set";
    // Starts as TRUE, so the FALSE expected for a light that was only set has to come from the
    // call.
    BOOL enabled = TRUE;
    ASSERT_EQ(dev->GetLightEnable(3, &enabled), S_OK);
    EXPECT_FALSE(enabled);
    dev->LightEnable(3, TRUE);
    ASSERT_EQ(dev->GetLightEnable(3, &enabled), S_OK);
    // Compared with FALSE and not with TRUE, because any non-zero BOOL means enabled.
    EXPECT_NE(enabled, FALSE);
    // Light 5 was neither set nor enabled, so it does not exist, which is different from existing
    // and being off.
    EXPECT_EQ(dev->GetLightEnable(5, &enabled), D3DERR_INVALIDCALL);
    // Enabling a light never set gives it the default light.
    dev->LightEnable(6, TRUE);
    ASSERT_EQ(dev->GetLight(6, &back), S_OK);
    EXPECT_EQ(back.Type, D3DLIGHT_DIRECTIONAL);
    // The default light shines along +z.
    EXPECT_EQ(back.Direction.z, 1.0f);

    // No user clip planes (MaxUserClipPlanes 0): every index is out of range.
    D3DCAPS9 caps;
    dev->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.MaxUserClipPlanes, 0u);
    const float plane[4] = {0, 1, 0, 0};
    float planeBack[4];
    EXPECT_EQ(dev->SetClipPlane(0, plane), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetClipPlane(0, planeBack), D3DERR_INVALIDCALL);

    // Pixel shader constants, and the range they may take.
    const float constants[8] = {1, 2, 3, 4, -5, -6, -7, -8};
    // Two registers of four floats each, 30 and 31. The same count from 31 would also need
    // register 32, which is refused below.
    ASSERT_EQ(dev->SetPixelShaderConstantF(30, constants, 2), S_OK);
    float c[8] = {};
    ASSERT_EQ(dev->GetPixelShaderConstantF(30, c, 2), S_OK);
    EXPECT_EQ(memcmp(c, constants, sizeof c), 0);
    EXPECT_EQ(dev->GetPixelShaderConstantF(31, c, 2), D3DERR_INVALIDCALL) << "past the last register";
    EXPECT_EQ(dev->GetPixelShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);

    // The index buffer set comes back with a reference.
    IDirect3DIndexBuffer9* ib = nullptr;
    // A non-null start value, never dereferenced, so that the null expected with no index buffer
    // set must have been written by GetIndices.
    IDirect3DIndexBuffer9* current = reinterpret_cast<IDirect3DIndexBuffer9*>(1);
    ASSERT_EQ(dev->GetIndices(&current), S_OK);
    EXPECT_EQ(current, nullptr);
    ASSERT_EQ(dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
    dev->SetIndices(ib);
    // Counted after SetIndices, so whatever the device holds for the binding is already in the
    // number. The checks below look only at the change made by GetIndices and its Release.
    const ULONG held = References(ib);
    ASSERT_EQ(dev->GetIndices(&current), S_OK);
    EXPECT_EQ(current, ib);
    EXPECT_EQ(References(ib), held + 1);
    current->Release();
    EXPECT_EQ(References(ib), held);
    // Unbound before the last Release, so that the device no longer refers to the buffer.
    dev->SetIndices(nullptr);
    ib->Release();
}

// Checks the rectangle first as state, then by its effect on the pixels of a draw that covers the
// whole target.
TEST_F(Calls, ScissorRectFollowsTheTargetAndClipsDraws)
{
    RECT r;
    ASSERT_EQ(dev->GetScissorRect(&r), S_OK);
    EXPECT_EQ(r.right, LONG(width));
    EXPECT_EQ(r.bottom, LONG(height));
    // Right and bottom are exclusive: columns 4 to 19 and rows 8 to 11, 16 x 4 = 64 pixels.
    const RECT scissor{4, 8, 20, 12};
    ASSERT_EQ(dev->SetScissorRect(&scissor), S_OK);
    ASSERT_EQ(dev->GetScissorRect(&r), S_OK);
    EXPECT_TRUE(EqualRect(&r, &scissor));
    // Left is 10 and right is 5. The two refused calls must leave the earlier rectangle in place,
    // since the pixels below are compared with it.
    const RECT inverted{10, 10, 5, 20};
    EXPECT_EQ(dev->SetScissorRect(&inverted), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetScissorRect(nullptr), D3DERR_INVALIDCALL);
    // With the test on, only the pixels inside are drawn.
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Cleared before the scissor test is turned on, because Clear is limited by the scissor
    // rectangle too; pixels outside it would otherwise not be sure to be black.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
    dev->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, float(width), float(height), 0xFFFFFFFF), 2);
    const std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x) {
            // PtInRect also counts left and top in and right and bottom out, so it matches the
            // scissor rule at the edges: x = 4 is drawn, x = 20 is not.
            POINT p{x, y};
            // ASSERT stops at the first wrong pixel instead of printing a message for each one.
            // The mask drops the top byte, which is not part of the colour.
            ASSERT_EQ(px[size_t(y) * width + x] & 0xFFFFFF, PtInRect(&scissor, p) ? 0xFFFFFFu : 0u) << x << ", " << y;
        }
}

// Replaces the device's target and depth buffer with its own, clears and reads back, and puts the
// first pair back at the end.
TEST_F(Calls, RenderTargetsAndDepthStencilSurfaces)
{
    // Kept so that both can be set again at the end; each Get call adds a reference, returned by
    // the last two Releases.
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* autoDepth = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(0, &backBuffer), S_OK);
    ASSERT_EQ(dev->GetDepthStencilSurface(&autoDepth), S_OK);
    D3DSURFACE_DESC d;
    autoDepth->GetDesc(&d);
    EXPECT_EQ(d.Format, D3DFMT_D24S8);
    EXPECT_EQ(d.Usage, DWORD(D3DUSAGE_DEPTHSTENCIL));

    // One creation and its result: two depth formats are accepted, a colour format is refused, and
    // so is a depth format with four samples.
    struct Depth {
        D3DFORMAT format;
        D3DMULTISAMPLE_TYPE samples;
        HRESULT result;
    } depths[] = {{D3DFMT_D16, D3DMULTISAMPLE_NONE, S_OK},
                  {D3DFMT_D24S8, D3DMULTISAMPLE_NONE, S_OK},
                  {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, D3DERR_INVALIDCALL},
                  {D3DFMT_D16, D3DMULTISAMPLE_4_SAMPLES, D3DERR_INVALIDCALL}};
    for (const Depth& c : depths) {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(dev->CreateDepthStencilSurface(64, 48, c.format, c.samples, 0, FALSE, &s, nullptr), c.result)
            << c.format;
        // The pointer starts as null and stays so when creation fails, so it also tells whether
        // there is a surface to describe and release.
        if (s) {
            s->GetDesc(&d);
            EXPECT_EQ(d.Width, 64u);
            EXPECT_EQ(d.Usage, DWORD(D3DUSAGE_DEPTHSTENCIL));
            s->Release();
        } else {
            EXPECT_EQ(c.result, D3DERR_INVALIDCALL);
        }
    }

    // A new render target resets the viewport to its size; the depth buffer is the one set.
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(dev->CreateRenderTarget(64, 48, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), S_OK);
    ASSERT_EQ(dev->CreateDepthStencilSurface(64, 48, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
              S_OK);
    ASSERT_EQ(dev->SetRenderTarget(0, target), S_OK);
    ASSERT_EQ(dev->SetDepthStencilSurface(depth), S_OK);
    D3DVIEWPORT9 vp;
    // Nobody has called SetViewport, so 64 x 48 can only come from SetRenderTarget.
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 64u);
    EXPECT_EQ(vp.Height, 48u);
    IDirect3DSurface9* current = nullptr;
    ASSERT_EQ(dev->GetDepthStencilSurface(&current), S_OK);
    EXPECT_EQ(current, depth);
    current->Release();
    // This and the three refused calls after it must leave target and depth bound, since the clear
    // that follows is expected to land in target.
    EXPECT_EQ(dev->SetDepthStencilSurface(target), D3DERR_INVALIDCALL) << "not a depth surface";
    EXPECT_EQ(dev->SetRenderTarget(0, depth), D3DERR_INVALIDCALL) << "not a render target";
    EXPECT_EQ(dev->SetRenderTarget(1, target), D3DERR_INVALIDCALL) << "one render target";
    EXPECT_EQ(dev->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    // Drawn into the new target: a clear, read back through a system-memory copy.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1, 0);
    // GetRenderTargetData needs a system-memory surface of the same size and format as the target.
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), S_OK);
    ASSERT_EQ(dev->GetRenderTargetData(target, copy), S_OK);
    // Index 64 * 47 + 63 = 3071 is the last of 64 * 48 = 3072 pixels, the bottom right corner, so
    // the clear reached the far edge of the new target.
    EXPECT_EQ(Lock32(copy)[64 * 47 + 63] & 0xFFFFFF, 0x336699u);
    copy->Release();

    // Without a depth buffer: D3DERR_NOTFOUND and NULL.
    ASSERT_EQ(dev->SetDepthStencilSurface(nullptr), S_OK);
    // A plain pointer copy without a reference, there only so that the null checked below must
    // have been written by the call. It needs no Release.
    current = target;
    EXPECT_EQ(dev->GetDepthStencilSurface(&current), D3DERR_NOTFOUND);
    EXPECT_EQ(current, nullptr);
    // The first target and depth buffer go back before the surfaces are released, so the device no
    // longer uses the ones made here.
    dev->SetRenderTarget(0, backBuffer);
    dev->SetDepthStencilSurface(autoDepth);
    depth->Release();
    target->Release();
    autoDepth->Release();
    backBuffer->Release();
}

// Pixels start in source, go to target, are stretched into big and come back through small or
// copy. The steps build on each other: the stretch expects the whole pattern in target.
TEST_F(Calls, SurfaceCopiesStretchAndFill)
{
    IDirect3DSurface9* source = nullptr;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* big = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), S_OK);
    ASSERT_EQ(dev->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), S_OK);
    ASSERT_EQ(dev->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &big, nullptr), S_OK);
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(16, 16, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), S_OK);
    // Coordinates run to 7 here, well inside the range Pattern can show.
    Fill32(source, Pattern);

    // UpdateSurface: system memory to the default pool, a rectangle to a point.
    ASSERT_EQ(dev->ColorFill(target, nullptr, 0xFF000000), S_OK);
    // Four columns by three rows, 2 to 5 and 1 to 3. Placed at (3, 4) they fill columns 3 to 6 and
    // rows 4 to 6 of the target.
    const RECT part{2, 1, 6, 4};
    const POINT at{3, 4};
    ASSERT_EQ(dev->UpdateSurface(source, &part, target, &at), S_OK);
    IDirect3DSurface9* small = nullptr;
    // A second copy surface is needed because copy is 16 x 16 and the target is 8 x 8.
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr), S_OK);
    ASSERT_EQ(dev->GetRenderTargetData(target, small), S_OK);
    std::vector<uint32_t> px = Lock32(small);
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) {
            // The move is 3 - 2 = 1 column and 4 - 1 = 3 rows, hence Pattern(x - 1, y - 3): target
            // pixel (3, 4) holds source pixel (2, 1). The rest must keep the black of the fill.
            const bool copied = x >= 3 && x < 7 && y >= 4 && y < 7;
            EXPECT_EQ(px[y * 8 + x] & 0xFFFFFF, copied ? Pattern(x - 1, y - 3) & 0xFFFFFF : 0u) << x << ", " << y;
        }
    // Four columns from 6 would end at 10, past the width of 8. The copy is refused, not clipped.
    const POINT outside{6, 6};
    EXPECT_EQ(dev->UpdateSurface(source, &part, target, &outside), D3DERR_INVALIDCALL) << "does not fit";
    EXPECT_EQ(dev->UpdateSurface(target, nullptr, source, nullptr), D3DERR_INVALIDCALL) << "pools the wrong way";

    // StretchRect with point filtering: each target pixel takes the source pixel under its centre.
    ASSERT_EQ(dev->UpdateSurface(source, nullptr, target, nullptr), S_OK);
    ASSERT_EQ(dev->StretchRect(target, nullptr, big, nullptr, D3DTEXF_POINT), S_OK);
    ASSERT_EQ(dev->GetRenderTargetData(big, copy), S_OK);
    px = Lock32(copy);
    // The scale is 2, so the centre of column 5 lies at 5.5 / 2 = 2.75 in the source, which is
    // column 2 = 5 / 2 in whole numbers.
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 16; ++x)
            ASSERT_EQ(px[y * 16 + x] & 0xFFFFFF, Pattern(x / 2, y / 2) & 0xFFFFFF) << x << ", " << y;
    // Only the result code is checked here, for a source rectangle and D3DTEXF_NONE.
    const RECT half{0, 0, 4, 4};
    EXPECT_EQ(dev->StretchRect(target, &half, big, nullptr, D3DTEXF_NONE), S_OK);
    EXPECT_EQ(dev->StretchRect(source, nullptr, big, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL)
        << "the source is in system memory";
    EXPECT_EQ(dev->StretchRect(target, nullptr, big, nullptr, D3DTEXF_LINEAR), D3DERR_INVALIDCALL)
        << "a filter outside StretchRectFilterCaps";

    // ColorFill: a rectangle of a default-pool surface.
    const RECT box{1, 2, 5, 3};
    // The whole surface first and the box second, or the first fill would hide it. The box is
    // columns 1 to 4 of row 2, just four pixels, so a fill that counted its right or bottom edge
    // in would show.
    ASSERT_EQ(dev->ColorFill(big, nullptr, 0xFF102030), S_OK);
    ASSERT_EQ(dev->ColorFill(big, &box, 0xFFF0E0D0), S_OK);
    ASSERT_EQ(dev->GetRenderTargetData(big, copy), S_OK);
    px = Lock32(copy);
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 16; ++x) {
            POINT p{LONG(x), LONG(y)};
            EXPECT_EQ(px[y * 16 + x] & 0xFFFFFF, PtInRect(&box, p) ? 0xF0E0D0u : 0x102030u) << x << ", " << y;
        }
    EXPECT_EQ(dev->ColorFill(source, nullptr, 0), D3DERR_INVALIDCALL) << "system memory";
    // One column too many for a width of 16: a rectangle that leaves the surface is refused, not
    // clipped.
    const RECT beyond{0, 0, 17, 1};
    EXPECT_EQ(dev->ColorFill(big, &beyond, 0), D3DERR_INVALIDCALL);
    small->Release();
    copy->Release();
    big->Release();
    target->Release();
    source->Release();
}

// Each level gets its own contents, so a copy that stopped at the top level would be noticed.
TEST_F(Calls, UpdateTextureCopiesEveryLevel)
{
    IDirect3DTexture9* system = nullptr;
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 2, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr), S_OK);
    // Created as a render target so that its levels can be read back with GetRenderTargetData.
    ASSERT_EQ(dev->CreateTexture(8, 8, 2, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              S_OK);
    for (UINT level = 0; level < 2; ++level) {
        IDirect3DSurface9* s = nullptr;
        system->GetSurfaceLevel(level, &s);
        // Level 1 is 4 x 4, so x + 4 * y numbers its texels from 0 to 15, each value once. The
        // lambda has no captures and so converts to the same function pointer type as Pattern.
        Fill32(s, level ? [](UINT x, UINT y) { return 0xFF000000u | (x + 4 * y); } : Pattern);
        s->Release();
    }
    ASSERT_EQ(dev->UpdateTexture(system, target), S_OK);
    for (UINT level = 0; level < 2; ++level) {
        IDirect3DSurface9* s = nullptr;
        IDirect3DSurface9* copy = nullptr;
        target->GetSurfaceLevel(level, &s);
        // 8 for level 0 and 4 for level 1; the copy must match the level's size.
        const UINT size = 8 >> level;
        ASSERT_EQ(dev->CreateOffscreenPlainSurface(size, size, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  S_OK);
        ASSERT_EQ(dev->GetRenderTargetData(s, copy), S_OK);
        const std::vector<uint32_t> px = Lock32(copy);
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                EXPECT_EQ(px[y * size + x] & 0xFFFFFF, (level ? 0xFF000000u | (x + 4 * y) : Pattern(x, y)) & 0xFFFFFF)
                    << level << ": " << x << ", " << y;
        copy->Release();
        s->Release();
    }
    // UpdateTexture goes from system memory to the default pool only, so the same pair the other
    // way round is refused.
    EXPECT_EQ(dev->UpdateTexture(target, system), D3DERR_INVALIDCALL) << "pools the wrong way";
    EXPECT_EQ(dev->UpdateTexture(nullptr, target), D3DERR_INVALIDCALL);
    target->Release();
    system->Release();
}

} // namespace
