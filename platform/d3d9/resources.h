// Resources of the software device: surfaces, textures, vertex and index buffers.
//
// Reference counting: the external count is the COM count the application sees; while it is above
// zero the resource holds a reference on its device. The device's own bindings (stream sources,
// textures, state blocks) hold internal references, which keep the object alive but not the device.
// Draws consume their vertices and indices when they are made, so locks of buffers never wait and
// DISCARD / NOOVERWRITE need no renaming; a lock of a surface first lets the queued draws finish.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <d3d9.h>

#include "d3d9/refusal.h"

namespace d3d9 {

class Device;

// Builds a device object and attaches it; E_OUTOFMEMORY (nothing changed) when memory runs out.
template <class T, class Interface, class... Args>
HRESULT MakeChild(Interface** out, Args&&... args)
{
    T* object;
    try {
        object = new T(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    object->Attach();
    *out = object;
    return S_OK;
}

// Shared reference logic of everything a device creates. An object starts with no reference on its
// device; Attach, once it is fully built, takes the application's first reference (so a construction
// that fails, out of memory, leaves the device as it was).
class DeviceChild {
public:
    explicit DeviceChild(Device* device, bool defaultPool = false);
    virtual ~DeviceChild();
    void Attach();

    ULONG AddRefExternal();
    ULONG ReleaseExternal();
    void BindInternal() { ++internal_; }
    void UnbindInternal();
    Device* OwnerDevice() const { return device_; }
    HRESULT DeviceOf(IDirect3DDevice9** ppDevice) const; // GetDevice of every child

protected:
    Device* device_;
    std::atomic<ULONG> external_{0};
    std::atomic<int> internal_{0};
    bool defaultPool_;
};

// QueryInterface for an object that answers to the listed interface identifiers.
HRESULT QueryFor(IUnknown* self, REFIID riid, void** ppv, std::initializer_list<const IID*> ids);

// What every device child's interface I has in common: reference counts and
// GetDevice. Base is DeviceChild or a class derived from it.
template <class I, class Base = DeviceChild>
class Child : public I, public Base {
public:
    using Base::Base;
    ULONG STDMETHODCALLTYPE AddRef() override { return this->AddRefExternal(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->ReleaseExternal(); }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override { return this->DeviceOf(ppDevice); }
};

// IDirect3DResource9's calls that the device does not use: no private data, no priorities.
template <class I, class Base = DeviceChild>
class Resource : public Child<I, Base> {
public:
    using Child<I, Base>::Child;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override
    {
        return Refuse("SetPrivateData", "the device keeps no private data");
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3DERR_NOTFOUND; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
};

// Pixel storage of one surface (texture level, render target, depth buffer, plain surface).
// Allocates on cache-line boundaries, so threads writing neighbouring tiles of a surface whose rows
// are a multiple of 64 bytes never share a line.
template <class T>
struct LineAllocator {
    using value_type = T;
    LineAllocator() = default;
    template <class U>
    LineAllocator(const LineAllocator<U>&)
    {
    }
    // Through the plain operator new, with the block's start kept just before the aligned bytes.
    T* allocate(size_t n)
    {
        if (n > (SIZE_MAX - 64 - sizeof(void*)) / sizeof(T))
            throw std::bad_alloc();
        void* raw = ::operator new(n * sizeof(T) + 64 + sizeof(void*));
        const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + 63) & ~uintptr_t(63);
        reinterpret_cast<void**>(at)[-1] = raw;
        return reinterpret_cast<T*>(at);
    }
    void deallocate(T* p, size_t) { ::operator delete(reinterpret_cast<void**>(p)[-1]); }
    template <class U>
    bool operator==(const LineAllocator<U>&) const
    {
        return true;
    }
};

struct SurfaceData {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0;
    int bytesPerPixel = 0;
    int pitch = 0;
    std::vector<uint8_t, LineAllocator<uint8_t>> bits;
    uint64_t version = 1; // bumped whenever the contents may have changed
    // 0xAARRGGBB copy for sampling, rebuilt when `version` moves on.
    std::vector<uint32_t> argb;
    uint64_t argbVersion = 0;

    void Allocate(D3DFORMAT f, UINT w, UINT h);
    uint8_t* Row(UINT y) { return bits.data() + size_t(y) * pitch; }
    const uint32_t* ArgbTexels(); // decoded copy (A8R8G8B8 storage is returned directly)
};

class SurfaceImpl;
class BaseTextureImpl;

// A texture's level or a stand-alone surface.
class SurfaceImpl final : public Resource<IDirect3DSurface9> {
public:
    // Stand-alone surface (render target, depth stencil, offscreen plain).
    SurfaceImpl(Device* device, D3DFORMAT format, UINT w, UINT h, DWORD usage, D3DPOOL pool, bool lockable);
    // A level of a texture: reference counting goes to the container.
    SurfaceImpl(BaseTextureImpl* container, IUnknown* containerInterface, D3DFORMAT format, UINT w, UINT h, DWORD usage,
                D3DPOOL pool);
    // An implicit surface of the device (back buffer, auto depth stencil): counts go to the device.
    SurfaceImpl(Device* device, D3DFORMAT format, UINT w, UINT h, DWORD usage, bool lockable, bool implicitSurface);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;
    // The same for a texture's level: call is the one a refusal names.
    HRESULT Lock(const char* call, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags);
    HRESULT Unlock(const char* call);

    SurfaceData data;
    DWORD usage;
    D3DPOOL pool;
    bool lockable;
    bool locked = false;
    BaseTextureImpl* container = nullptr;
    IUnknown* containerInterface = nullptr;
    bool implicitSurface = false;
    bool lockReadOnly_ = false;

    // Internal references that work for every kind of surface.
    void Bind();
    void Unbind();
};

// What textures share: levels of surfaces (six faces for cube maps), pool, usage.
class BaseTextureImpl : public DeviceChild {
public:
    BaseTextureImpl(Device* device, D3DPOOL pool, DWORD usage)
        : DeviceChild(device, pool == D3DPOOL_DEFAULT), pool(pool), usage(usage)
    {
    }
    D3DPOOL pool;
    DWORD usage;
    DWORD lod = 0;
    bool cube = false;
    UINT levelCount = 0;
    std::vector<std::unique_ptr<SurfaceImpl>> surfaces; // face-major: face * levelCount + level
    SurfaceImpl* Level(UINT face, UINT level) { return surfaces[size_t(face) * levelCount + level].get(); }
    virtual IDirect3DBaseTexture9* AsBase() = 0;
};

// What the two texture interfaces share.
template <class I>
class TextureOf : public Resource<I, BaseTextureImpl> {
public:
    using Resource<I, BaseTextureImpl>::Resource;
    DWORD STDMETHODCALLTYPE SetLOD(DWORD LODNew) override
    {
        DWORD old = this->lod;
        if (this->pool == D3DPOOL_MANAGED)
            this->lod = LODNew < this->levelCount ? LODNew : this->levelCount - 1;
        return old;
    }
    DWORD STDMETHODCALLTYPE GetLOD() override { return this->lod; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return this->levelCount; }
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override
    {
        return Refuse("SetAutoGenFilterType", "the device generates no mip levels");
    }
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
    void STDMETHODCALLTYPE GenerateMipSubLevels() override {}
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override
    {
        const char* call = std::is_same_v<I, IDirect3DTexture9> ? "IDirect3DTexture9::GetLevelDesc"
                                                                : "IDirect3DCubeTexture9::GetLevelDesc";
        if (Level >= this->levelCount)
            return Refuse(call, "level %u (the texture has %u)", Level, this->levelCount);
        if (!pDesc)
            return Refuse(call, "pDesc is null");
        return this->surfaces[Level]->GetDesc(pDesc);
    }
    IDirect3DBaseTexture9* AsBase() override { return this; }
};

class TextureImpl final : public TextureOf<IDirect3DTexture9> {
public:
    TextureImpl(Device* device, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                       DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT*) override { return S_OK; }
};

class CubeTextureImpl final : public TextureOf<IDirect3DCubeTexture9> {
public:
    CubeTextureImpl(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                                IDirect3DSurface9** ppCubeMapSurface) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                                       const RECT* pRect, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return S_OK; }
};

// The implementation behind a texture interface pointer the application hands back.
BaseTextureImpl* ToImpl(IDirect3DBaseTexture9* texture);

// The range check of a buffer lock (call: the one a refusal names).
HRESULT LockBytes(const char* call, std::vector<uint8_t>& bytes, UINT offset, UINT size, void** out, int& lockCount);

// Vertex and index buffers: bytes, usage, pool, bounded locks.
template <class I>
class BufferOf : public Resource<I> {
public:
    BufferOf(Device* device, UINT length, DWORD usage, D3DPOOL pool)
        : Resource<I>(device, pool == D3DPOOL_DEFAULT), bytes(length), usage(usage), pool(pool)
    {
    }
    HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD) override
    {
        return LockBytes(kVertex ? "IDirect3DVertexBuffer9::Lock" : "IDirect3DIndexBuffer9::Lock", bytes, OffsetToLock,
                         SizeToLock, ppbData, lockCount);
    }
    HRESULT STDMETHODCALLTYPE Unlock() override
    {
        if (lockCount == 0)
            return Refuse(kVertex ? "IDirect3DVertexBuffer9::Unlock" : "IDirect3DIndexBuffer9::Unlock",
                          "the buffer is not locked");
        --lockCount;
        return S_OK;
    }

    std::vector<uint8_t> bytes;
    DWORD usage;
    D3DPOOL pool;
    int lockCount = 0;

private:
    static constexpr bool kVertex = std::is_same_v<I, IDirect3DVertexBuffer9>;
};

class VertexBufferImpl final : public BufferOf<IDirect3DVertexBuffer9> {
public:
    VertexBufferImpl(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : BufferOf(device, length, usage, pool), fvf(fvf)
    {
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;
    DWORD fvf;
};

class IndexBufferImpl final : public BufferOf<IDirect3DIndexBuffer9> {
public:
    IndexBufferImpl(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : BufferOf(device, length, usage, pool), format(format)
    {
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;
    D3DFORMAT format;
};

} // namespace d3d9
