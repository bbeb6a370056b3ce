// ID3DXBuffer: a reference-counted block of memory.
#include "d3dx9/internal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "shader/stream_bounds.h"

namespace d3dx {
namespace {

// Owns one malloc-family block and hands it out through ID3DXBuffer until the last reference goes.
// The constructor registers the block's address and size with the shader code, and the destructor
// withdraws them. CreateBuffer allocates and fills the block before wrapping it; CreateTextBuffer
// and D3DXCreateBuffer both go through it.
class Buffer final : public ID3DXBuffer {
public:
    // The device reads shader code from a buffer without being told its size: it learns it here.
    Buffer(void* data, DWORD size) : data_(data), size_(size) { sm1::RegisterStreamBlock(data_, size_); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ID3DXBuffer) {
            AddRef();
            *ppv = static_cast<ID3DXBuffer*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --refs_;
        if (!left)
            delete this;
        // The count was copied to a local because refs_ no longer exists after the delete.
        return left;
    }
    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return data_; }
    DWORD STDMETHODCALLTYPE GetBufferSize() override { return size_; }

private:
    ~Buffer()
    {
        // Withdrawn before the free, so that no registration outlives the block while its address
        // can be reused.
        sm1::UnregisterStreamBlock(data_);
        std::free(data_);
    }

    void* data_;
    DWORD size_;
    // Starts at one: the creator's own reference, so CreateBuffer needs no AddRef.
    std::atomic<ULONG> refs_{1};
};

} // namespace

HRESULT CreateBuffer(const void* data, size_t size, ID3DXBuffer** out)
{
    if (!out)
        return Refuse("D3DXCreateBuffer", "ppBuffer is null");
    *out = nullptr;
    if (size > kMaxBufferSize)
        return E_OUTOFMEMORY;
    // Asks for at least one byte, so a null result means failure even for size 0. Zero filling
    // defines the contents when data is null.
    void* mem = std::calloc(size ? size : 1, 1);
    if (!mem)
        return E_OUTOFMEMORY;
    if (data)
        std::memcpy(mem, data, size);
    Buffer* b = new (std::nothrow) Buffer(mem, DWORD(size));
    if (!b) {
        // The block has no owner until a Buffer exists, so it is freed by hand here.
        std::free(mem);
        return E_OUTOFMEMORY;
    }
    *out = b;
    return S_OK;
}

HRESULT CreateTextBuffer(const std::string& text, ID3DXBuffer** out)
{
    return CreateBuffer(text.c_str(), text.size() + 1, out);
}

} // namespace d3dx

HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer)
{
    return d3dx::CreateBuffer(nullptr, NumBytes, ppBuffer);
}
