/*
 * Implements surfaces, textures, cube textures and buffers with the reference counting they share.
 * The application's references are counted apart from the device's bindings, and an object is
 * deleted once both counts are zero; while the application holds it, it holds the device. Texture
 * levels and implicit surfaces pass their references on to the texture or the device instead.
 * Pixels live in SurfaceData, whose version rises with each writable unlock, so that the ARGB copy
 * is converted again only when stale. Locking a surface waits for queued rendering first.
 */
#include "d3d9/resources.h"

#include <algorithm>
#include <cstring>

#include "d3d9/device.h"
#include "d3d9/formats.h"

namespace d3d9 {

// ---- DeviceChild ----------------------------------------------------------------------------------

DeviceChild::DeviceChild(Device* device, bool defaultPool) : device_(device), defaultPool_(defaultPool) {}

// Kept out of the constructor because texture levels share this base class and must not take a
// device reference of their own.
void DeviceChild::Attach() { AddRefExternal(); }

DeviceChild::~DeviceChild() = default;

// Only the step from 0 to 1 touches the device: five external references still hold it once.
ULONG DeviceChild::AddRefExternal()
{
    ULONG n = ++external_;
    if (n == 1) {
        // Back from internal references only (a getter handed out a bound object): it holds its
        // device again.
        device_->AddRef();
        if (defaultPool_)
            device_->CountDefaultPool(+1);
    }
    return n;
}

ULONG DeviceChild::ReleaseExternal()
{
    ULONG left = --external_;
    if (left == 0) {
        // Copied to a local because the object may be deleted before the device is released.
        Device* d = device_;
        if (defaultPool_)
            d->CountDefaultPool(-1);
        // A bound object outlives its last external reference; UnbindInternal then deletes it when
        // the last binding goes.
        if (internal_ == 0) {
            d->FinishRendering(); // a queued draw may still use the object
            delete this;
        }
        // Has to come last: this may be the reference that keeps the device alive, and the steps
        // above still use it.
        d->Release();
    }
    return left;
}

// Drops one binding. No device reference is released here, because ReleaseExternal gave it back
// when the external count reached zero.
void DeviceChild::UnbindInternal()
{
    if (--internal_ == 0 && external_ == 0) {
        device_->FinishRendering(); // a queued draw may still use the object
        delete this;
    }
}

HRESULT DeviceChild::DeviceOf(IDirect3DDevice9** ppDevice) const
{
    if (!ppDevice)
        return Refuse("GetDevice", "ppDevice is null");
    // The caller receives its own reference and must release it.
    device_->AddRef();
    *ppDevice = device_;
    return S_OK;
}

// Shared QueryInterface: answers IUnknown and the listed ids. One pointer serves them all because
// each caller lists only interfaces on the single inheritance chain of the interface it passes as
// self. An unknown id sets *ppv to null and takes no reference.
HRESULT QueryFor(IUnknown* self, REFIID riid, void** ppv, std::initializer_list<const IID*> ids)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || std::any_of(ids.begin(), ids.end(), [&](const IID* id) { return *id == riid; })) {
        self->AddRef();
        *ppv = self;
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// ---- SurfaceData ----------------------------------------------------------------------------------

void SurfaceData::Allocate(D3DFORMAT f, UINT w, UINT h)
{
    const FormatInfo* info = FindFormat(f);
    format = f;
    width = w;
    height = h;
    // A format missing from the table gets 4 bytes per pixel.
    bytesPerPixel = info ? info->bytesPerPixel : 4;
    // Rows are padded to a multiple of 4 bytes: 5 texels of R5G6B5 take 10 bytes and get a pitch
    // of 12. Code that walks rows must therefore step by pitch, not by width.
    pitch = int((size_t(w) * bytesPerPixel + 3) & ~size_t(3));
    bits.assign(size_t(pitch) * h, 0);
    // Drops the old conversion and moves version on, so that ArgbTexels does not reuse texels of
    // the previous contents.
    argb.clear();
    argbVersion = 0;
    ++version;
}

// Gives width x height packed texels. The pointer leads either into the live pixels or into the
// cached copy, so it must not be kept across an Allocate or a later conversion.
const uint32_t* SurfaceData::ArgbTexels()
{
    // Unpadded A8R8G8B8 already has the wanted layout and is returned without a copy. X8R8G8B8 is
    // not, since its alpha has to be forced to 0xFF.
    if (format == D3DFMT_A8R8G8B8 && pitch == int(width) * 4)
        return reinterpret_cast<const uint32_t*>(bits.data());
    if (argbVersion != version) {
        argb.resize(size_t(width) * height);
        for (UINT y = 0; y < height; ++y) {
            const uint8_t* row = Row(y);
            uint32_t* out = argb.data() + size_t(y) * width;
            for (UINT x = 0; x < width; ++x)
                out[x] = TexelToArgb(format, row + size_t(x) * bytesPerPixel);
        }
        argbVersion = version;
    }
    return argb.data();
}

// ---- Surfaces -------------------------------------------------------------------------------------

SurfaceImpl::SurfaceImpl(Device* device, D3DFORMAT format, UINT w, UINT h, DWORD usage, D3DPOOL pool, bool lockable)
    : Resource(device, pool == D3DPOOL_DEFAULT), usage(usage), pool(pool), lockable(lockable)
{
    data.Allocate(format, w, h);
}

// Builds one level of a texture. The owner is kept in two forms: container for binding counts and
// usage, containerInterface for AddRef, Release and QueryInterface.
SurfaceImpl::SurfaceImpl(BaseTextureImpl* container, IUnknown* containerInterface, D3DFORMAT format, UINT w, UINT h,
                         DWORD usage, D3DPOOL pool)
    : Resource(container->OwnerDevice()), usage(usage), pool(pool), lockable(true), container(container),
      containerInterface(containerInterface)
{
    // A level is never attached: it does not keep the device alive on its own; the texture does.
    data.Allocate(format, w, h);
}

// Builds a surface that belongs to the device itself. The unnamed last bool serves only to select
// this overload.
SurfaceImpl::SurfaceImpl(Device* device, D3DFORMAT format, UINT w, UINT h, DWORD usage, bool lockable, bool)
    : Resource(device), usage(usage), pool(D3DPOOL_DEFAULT), lockable(lockable), implicitSurface(true)
{
    data.Allocate(format, w, h);
}

HRESULT SurfaceImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DSurface9*>(this), riid, ppv,
                    {&IID_IDirect3DResource9, &IID_IDirect3DSurface9});
}

// A level counts on its texture and an implicit surface on the device, so holding either keeps its
// whole owner alive. Release must choose by the same tests in the same order, or counts would
// drift apart.
ULONG SurfaceImpl::AddRef()
{
    if (container)
        return containerInterface->AddRef();
    if (implicitSurface)
        return device_->AddRef();
    return AddRefExternal();
}

ULONG SurfaceImpl::Release()
{
    if (container)
        return containerInterface->Release();
    if (implicitSurface)
        return device_->Release();
    return ReleaseExternal();
}

// Binding a level binds its whole texture, which therefore cannot be deleted while one level is in
// use. Implicit surfaces count no bindings. Unbind mirrors these branches.
void SurfaceImpl::Bind()
{
    if (container)
        container->BindInternal();
    else if (!implicitSurface)
        BindInternal();
}

void SurfaceImpl::Unbind()
{
    if (container)
        container->UnbindInternal();
    else if (!implicitSurface)
        UnbindInternal();
}

HRESULT SurfaceImpl::GetContainer(REFIID riid, void** ppContainer)
{
    if (!ppContainer)
        return Refuse("IDirect3DSurface9::GetContainer", "ppContainer is null");
    if (container)
        return containerInterface->QueryInterface(riid, ppContainer);
    // A surface outside a texture has the device as its container.
    return device_->QueryInterface(riid, ppContainer);
}

HRESULT SurfaceImpl::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return Refuse("IDirect3DSurface9::GetDesc", "pDesc is null");
    pDesc->Format = data.format;
    pDesc->Type = D3DRTYPE_SURFACE;
    pDesc->Usage = usage;
    pDesc->Pool = pool;
    pDesc->MultiSampleType = D3DMULTISAMPLE_NONE;
    pDesc->MultiSampleQuality = 0;
    pDesc->Width = data.width;
    pDesc->Height = data.height;
    return S_OK;
}

HRESULT SurfaceImpl::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    return Lock("IDirect3DSurface9::LockRect", pLockedRect, pRect, Flags);
}

// Shared by the surface's own LockRect and by the textures, which pass their call name so that a
// refusal names the method the application used. State changes only after the checks have passed,
// so a refused lock needs no unlock.
HRESULT SurfaceImpl::Lock(const char* call, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (!pLockedRect)
        return Refuse(call, "pLockedRect is null");
    if (locked)
        return Refuse(call, "the surface is locked already");
    if (!lockable)
        return Refuse(call, "the surface is not lockable");
    device_->FinishRendering(); // queued draws write or read these pixels first
    const FormatInfo* info = FindFormat(data.format);
    // Of the depth formats only D16_LOCKABLE gets through; D16 and D24S8, for example, are
    // refused.
    if (info && info->depth && data.format != D3DFMT_D16_LOCKABLE)
        return Refuse(call, "depth format %d cannot be locked", int(data.format));
    if (container && container->pool == D3DPOOL_DEFAULT && !(container->usage & D3DUSAGE_DYNAMIC))
        return Refuse(call, "a D3DPOOL_DEFAULT texture locks only with D3DUSAGE_DYNAMIC");
    size_t offset = 0;
    if (pRect) {
        // Right and bottom are exclusive: on a 64 x 64 surface (0, 0)-(64, 64) is accepted, while
        // (10, 0)-(10, 5) is empty and refused.
        if (pRect->left < 0 || pRect->top < 0 || pRect->right > LONG(data.width) || pRect->bottom > LONG(data.height) ||
            pRect->left >= pRect->right || pRect->top >= pRect->bottom)
            return Refuse(call, "pRect (%d, %d)-(%d, %d) is empty or outside the %u x %u surface", pRect->left,
                          pRect->top, pRect->right, pRect->bottom, data.width, data.height);
        // For R5G6B5 with a pitch of 512, a rectangle starting at left 8, top 4 begins at 4 * 512
        // + 8 * 2 = 2064.
        offset = size_t(pRect->top) * data.pitch + size_t(pRect->left) * data.bytesPerPixel;
    }
    locked = true;
    // Remembered for Unlock, which receives no flags.
    lockReadOnly_ = (Flags & D3DLOCK_READONLY) != 0;
    // The pitch is that of the full surface even for a partial rectangle, since the pointer leads
    // straight into its pixels.
    pLockedRect->Pitch = data.pitch;
    pLockedRect->pBits = data.bits.data() + offset;
    return S_OK;
}

HRESULT SurfaceImpl::UnlockRect() { return Unlock("IDirect3DSurface9::UnlockRect"); }

HRESULT SurfaceImpl::Unlock(const char* call)
{
    if (!locked)
        return Refuse(call, "the surface is not locked");
    locked = false;
    // A writable lock makes the cached ARGB texels stale. After a read-only lock they stay in use,
    // so changes written through such a lock could go unnoticed by ArgbTexels.
    if (!lockReadOnly_)
        ++data.version;
    return S_OK;
}

// ---- Textures -------------------------------------------------------------------------------------

namespace {

// Counts the levels down to 1 x 1, halving both sides and holding each at 1 or more: 256 x 64 has
// 9, set by the longer side.
UINT FullChain(UINT w, UINT h)
{
    UINT n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++n;
    }
    return n;
}

} // namespace

TextureImpl::TextureImpl(Device* device, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TextureOf(device, pool, usage)
{
    UINT full = FullChain(w, h);
    // Zero asks for the full chain and a larger request is cut to it: a 16 x 16 texture asked for
    // 10 levels gets 5.
    levelCount = levels == 0 ? full : std::min(levels, full);
    for (UINT i = 0; i < levelCount; ++i) {
        // Levels shrink in order: 8 x 2, 4 x 1, 2 x 1, 1 x 1. The level takes its device from this
        // texture, which works here because the base class is already constructed.
        surfaces.push_back(
            std::make_unique<SurfaceImpl>(this, static_cast<IDirect3DTexture9*>(this), format, w, h, usage, pool));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
}

HRESULT TextureImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DTexture9*>(this), riid, ppv,
                    {&IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DTexture9});
}

HRESULT TextureImpl::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    if (Level >= levelCount)
        return Refuse("IDirect3DTexture9::GetSurfaceLevel", "level %u (the texture has %u)", Level, levelCount);
    if (!ppSurfaceLevel)
        return Refuse("IDirect3DTexture9::GetSurfaceLevel", "ppSurfaceLevel is null");
    // The reference goes to the texture, as the level has no count of its own; releasing the
    // returned surface gives it back.
    AddRef();
    *ppSurfaceLevel = surfaces[Level].get();
    return S_OK;
}

HRESULT TextureImpl::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    const char* call = "IDirect3DTexture9::LockRect";
    if (Level >= levelCount)
        return Refuse(call, "level %u (the texture has %u)", Level, levelCount);
    // Each level keeps its own lock state, so different levels can be locked at the same time.
    return surfaces[Level]->Lock(call, pLockedRect, pRect, Flags);
}

HRESULT TextureImpl::UnlockRect(UINT Level)
{
    const char* call = "IDirect3DTexture9::UnlockRect";
    if (Level >= levelCount)
        return Refuse(call, "level %u (the texture has %u)", Level, levelCount);
    return surfaces[Level]->Unlock(call);
}

CubeTextureImpl::CubeTextureImpl(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TextureOf(device, pool, usage)
{
    cube = true;
    UINT full = FullChain(edge, edge);
    levelCount = levels == 0 ? full : std::min(levels, full);
    // Stores all levels of one face before the next face, so face f, level i is entry f *
    // levelCount + i: with 4 levels, face 2, level 1 is entry 9.
    for (int face = 0; face < 6; ++face) {
        UINT e = edge;
        for (UINT i = 0; i < levelCount; ++i) {
            surfaces.push_back(std::make_unique<SurfaceImpl>(this, static_cast<IDirect3DCubeTexture9*>(this), format, e,
                                                             e, usage, pool));
            e = std::max(1u, e / 2);
        }
    }
}

namespace {

// S_OK for a face and level the cube texture has; else the refusal.
HRESULT RefuseFace(const char* call, D3DCUBEMAP_FACES face, UINT level, UINT levels)
{
    // The unsigned cast turns a negative face into a large number, so this one test covers both
    // ends.
    if (UINT(face) > 5)
        return Refuse(call, "face %u (0 to 5)", UINT(face));
    if (level >= levels)
        return Refuse(call, "level %u (the texture has %u)", level, levels);
    return S_OK;
}

} // namespace

HRESULT CubeTextureImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DCubeTexture9*>(this), riid, ppv,
                    {&IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DCubeTexture9});
}

HRESULT CubeTextureImpl::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface)
{
    if (const HRESULT hr = RefuseFace("IDirect3DCubeTexture9::GetCubeMapSurface", FaceType, Level, levelCount);
        FAILED(hr))
        return hr;
    if (!ppCubeMapSurface)
        return Refuse("IDirect3DCubeTexture9::GetCubeMapSurface", "ppCubeMapSurface is null");
    // Counts on the cube texture, which the face surface forwards its own Release to.
    AddRef();
    *ppCubeMapSurface = this->Level(UINT(FaceType), Level);
    return S_OK;
}

HRESULT CubeTextureImpl::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                  DWORD Flags)
{
    const char* call = "IDirect3DCubeTexture9::LockRect";
    if (const HRESULT hr = RefuseFace(call, FaceType, Level, levelCount); FAILED(hr))
        return hr;
    return this->Level(UINT(FaceType), Level)->Lock(call, pLockedRect, pRect, Flags);
}

HRESULT CubeTextureImpl::UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level)
{
    const char* call = "IDirect3DCubeTexture9::UnlockRect";
    if (const HRESULT hr = RefuseFace(call, FaceType, Level, levelCount); FAILED(hr))
        return hr;
    return this->Level(UINT(FaceType), Level)->Unlock(call);
}

// Finds the implementation behind an interface pointer by its reported type; null and other types,
// such as volume textures, give null. The downcasts are unchecked, so the pointer must come from
// this implementation. Going through the exact interface lets the compiler adjust the address for
// the class's several bases.
BaseTextureImpl* ToImpl(IDirect3DBaseTexture9* texture)
{
    if (!texture)
        return nullptr;
    switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE:
        return static_cast<TextureImpl*>(static_cast<IDirect3DTexture9*>(texture));
    case D3DRTYPE_CUBETEXTURE:
        return static_cast<CubeTextureImpl*>(static_cast<IDirect3DCubeTexture9*>(texture));
    default:
        return nullptr;
    }
}

// ---- Buffers --------------------------------------------------------------------------------------

HRESULT LockBytes(const char* call, std::vector<uint8_t>& bytes, UINT offset, UINT size, void** out, int& lockCount)
{
    if (!out)
        return Refuse(call, "ppbData is null");
    // Testing offset first keeps the subtraction from wrapping, and no sum of offset and size is
    // formed that could overflow. In a 100-byte buffer, 20 bytes at offset 90 are refused because
    // only 10 remain. Size 0 passes at any offset up to and including the end.
    if (offset > bytes.size() || (size != 0 && size > bytes.size() - offset)) {
        *out = nullptr;
        return Refuse(call, "%u bytes at offset %u of a %zu-byte buffer", size, offset, bytes.size());
    }
    // A count rather than a flag, so a buffer, unlike a surface, can be locked again while it is
    // locked.
    ++lockCount;
    *out = bytes.data() + offset;
    return S_OK;
}

HRESULT VertexBufferImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DVertexBuffer9*>(this), riid, ppv,
                    {&IID_IDirect3DResource9, &IID_IDirect3DVertexBuffer9});
}

HRESULT VertexBufferImpl::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return Refuse("IDirect3DVertexBuffer9::GetDesc", "pDesc is null");
    // Vertex buffers have no texel format and report this fixed value; the layout is given by FVF.
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Usage = usage;
    pDesc->Pool = pool;
    pDesc->Size = UINT(bytes.size());
    pDesc->FVF = fvf;
    return S_OK;
}

HRESULT IndexBufferImpl::QueryInterface(REFIID riid, void** ppv)
{
    return QueryFor(static_cast<IDirect3DIndexBuffer9*>(this), riid, ppv,
                    {&IID_IDirect3DResource9, &IID_IDirect3DIndexBuffer9});
}

HRESULT IndexBufferImpl::GetDesc(D3DINDEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return Refuse("IDirect3DIndexBuffer9::GetDesc", "pDesc is null");
    // Here the format is the buffer's own, as it tells the size of an index.
    pDesc->Format = format;
    pDesc->Type = D3DRTYPE_INDEXBUFFER;
    pDesc->Usage = usage;
    pDesc->Pool = pool;
    pDesc->Size = UINT(bytes.size());
    return S_OK;
}

} // namespace d3d9
