// What the font's drawing operations share: which characters have a cell, and the writer that
// fills the vertex buffer six vertices per character and draws it every 100 triangles.
#pragma once

#include "text/texturefont.h"

namespace text {

// Characters 32 to 126 have a cell in the atlas. Bytes are signed, so 128 to 255 fall below 32
// with the control characters; 127 has no cell and is skipped like them.
inline bool HasGlyph(int c) { return c >= 32 && c < 127; }

// Whether the font's device steps gave it everything drawing needs.
inline bool ReadyToDraw(const CTextureFont& font)
{
    return font.pGlyphAtlas != NULL && font.pVertexBuffer != NULL && font.pSavedState != NULL &&
           font.pDrawState != NULL;
}

// The start of every drawing operation: the device's values of the font's states are captured and
// the font's applied; the vertex format, the fixed-function pixel stage and the stream, which the
// blocks do not hold, are set; filtering is linear when asked.
inline void BeginText(const CTextureFont& font, DWORD fvf, UINT stride, DWORD dwFlags)
{
    IDirect3DDevice9* pDevice = font.pDevice;
    font.pSavedState->Capture();
    font.pDrawState->Apply();
    pDevice->SetFVF(fvf);
    pDevice->SetPixelShader(NULL);
    pDevice->SetStreamSource(0, font.pVertexBuffer, 0, stride);
    if (dwFlags & DrawFiltered) {
        pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
}

// The two triangles of a character's pre-transformed quad with its top-left corner at (x, y):
// -0.5 puts texel centres on pixel centres, and both triangles run clockwise on screen.
inline void MakeScreenQuad(float x, float y, float w, float h, float z, D3DCOLOR colour, const float (&rect)[4],
                           ScreenTextVertex (&quad)[6])
{
    const float tx1 = rect[0], ty1 = rect[1], tx2 = rect[2], ty2 = rect[3];
    quad[0] = MakeScreenTextVertex(D3DXVECTOR4(x - 0.5f, y + h - 0.5f, z, 1.0f), colour, tx1, ty2);
    quad[1] = MakeScreenTextVertex(D3DXVECTOR4(x - 0.5f, y - 0.5f, z, 1.0f), colour, tx1, ty1);
    quad[2] = MakeScreenTextVertex(D3DXVECTOR4(x + w - 0.5f, y + h - 0.5f, z, 1.0f), colour, tx2, ty2);
    quad[3] = MakeScreenTextVertex(D3DXVECTOR4(x + w - 0.5f, y - 0.5f, z, 1.0f), colour, tx2, ty1);
    quad[4] = MakeScreenTextVertex(D3DXVECTOR4(x + w - 0.5f, y + h - 0.5f, z, 1.0f), colour, tx2, ty2);
    quad[5] = MakeScreenTextVertex(D3DXVECTOR4(x - 0.5f, y - 0.5f, z, 1.0f), colour, tx1, ty1);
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
