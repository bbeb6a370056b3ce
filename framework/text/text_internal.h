// What the font's drawing operations share: which characters have a cell, and the writer that
// fills the vertex buffer six vertices per character and draws it every 100 triangles.
#pragma once

#include "texturefont.h"

namespace text {

// Characters 32 to 126 have a cell in the atlas. Bytes are signed, so 128 to 255 fall below 32
// with the control characters; 127 has no cell and is skipped like them.
inline bool HasGlyph(int c)
{
    return c >= 32 && c < 127;
}

// A batch holds 300 vertices: 100 triangles, 50 characters.
constexpr UINT kBatchVertices = 300;

// Fills the locked vertex buffer, always locked with D3DLOCK_DISCARD, and draws a triangle list
// each time it holds 100 triangles. A failed lock stops the writing; End reports it.
template <class Vertex>
class QuadBatch {
public:
    QuadBatch(IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pVertexBuffer)
        : pDevice_(pDevice), pVertexBuffer_(pVertexBuffer)
    {
        Lock();
    }

    // Six vertices: the two triangles of one character.
    void Add(const Vertex (&quad)[6])
    {
        if (pVertices_ == NULL)
            return;
        for (int i = 0; i < 6; i++)
            pVertices_[dwTriangles_ * 3 + i] = quad[i];
        dwTriangles_ += 2;
        if (dwTriangles_ * 3 > kBatchVertices - 6) {
            pVertexBuffer_->Unlock();
            pDevice_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, dwTriangles_);
            Lock();
        }
    }

    // Unlocks and draws what is left; S_OK unless a lock failed.
    HRESULT End()
    {
        if (pVertices_ != NULL) {
            pVertexBuffer_->Unlock();
            if (dwTriangles_ > 0)
                pDevice_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, dwTriangles_);
            pVertices_ = NULL;
        }
        return hrLock_;
    }

private:
    void Lock()
    {
        void* p = NULL;
        dwTriangles_ = 0;
        hrLock_ = pVertexBuffer_->Lock(0, 0, &p, D3DLOCK_DISCARD);
        pVertices_ = SUCCEEDED(hrLock_) ? static_cast<Vertex*>(p) : NULL;
        if (SUCCEEDED(hrLock_))
            hrLock_ = S_OK;
    }

    IDirect3DDevice9* pDevice_;
    IDirect3DVertexBuffer9* pVertexBuffer_;
    Vertex* pVertices_ = NULL;
    UINT dwTriangles_ = 0;
    HRESULT hrLock_ = S_OK;
};

} // namespace text
