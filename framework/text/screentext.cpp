// Screen text: pre-transformed quads at render-target pixel positions, in one colour.
#include "text/text_internal.h"

using text::BeginText;
using text::HasGlyph;
using text::MakeScreenQuad;
using text::QuadBatch;
using text::ReadyToDraw;

ScreenTextVertex MakeScreenTextVertex(const D3DXVECTOR4& position, D3DCOLOR colour, float tu, float tv)
{
    ScreenTextVertex v;
    v.x = position.x;
    v.y = position.y;
    v.z = position.z;
    v.rhw = position.w;
    v.colour = colour;
    v.tu = tu;
    v.tv = tv;
    return v;
}

// BeginText dereferences the buffer and both state blocks, so the checks come first; a font
// without them returns E_FAIL with the device untouched.
HRESULT CTextureFont::DrawScreenText(float x, float y, D3DCOLOR colour, const char* strText, DWORD dwFlags)
{
    if (pDevice == NULL)
        return E_FAIL;
    // A font whose device steps failed has nothing to draw with.
    if (!ReadyToDraw(*this) || strText == NULL)
        return E_FAIL;

    const float W = (float)dwAtlasWidth;
    const float H = (float)dwAtlasHeight;
    const float m = (float)dwGlyphMargin;
    const float s = fGlyphScale;

    BeginText(*this, kScreenTextFvf, sizeof(ScreenTextVertex), dwFlags);

    // The line height is the space character's cell, in atlas texels.
    const float lineHeight = (fGlyphRects[0][3] - fGlyphRects[0][1]) * H;

    if (dwFlags & DrawCenterX) {
        D3DVIEWPORT9 vp;
        pDevice->GetViewport(&vp);
        float width = 0.0f;
        // Just the first line is measured, and later lines start at the same x.
        for (const char* p = strText; *p && *p != '\n'; p++) {
            const int c = (signed char)*p;
            if (!HasGlyph(c))
                continue;
            // At scale 1, a character 10 wide with a margin of 5 has a cell of 20 and adds 20 - 2
            // * 5 = 10, the same step the drawing loop takes.
            width += (fGlyphRects[c - 32][2] - fGlyphRects[c - 32][0]) * W / s - 2 * m;
        }
        x = ((float)vp.Width - width) / 2;
    }
    if (dwFlags & DrawCenterY) {
        D3DVIEWPORT9 vp;
        pDevice->GetViewport(&vp);
        y = ((float)vp.Height - lineHeight) / 2;
    }

    // The quads span the cells, margins included; the ink begins m texels in.
    x -= m;
    const float startX = x;

    // The constructor locks the vertex buffer, so End must run to unlock it and draw the last
    // partial batch.
    QuadBatch<ScreenTextVertex> batch(pDevice, pVertexBuffer);
    for (const char* p = strText; *p; p++) {
        const int c = (signed char)*p;
        if (c == '\n') {
            x = startX;
            y += lineHeight;
        }
        if (!HasGlyph(c))
            continue;

        const float* rect = fGlyphRects[c - 32];
        const float w = (rect[2] - rect[0]) * W / s;
        const float h = (rect[3] - rect[1]) * H / s;

        // A space has no ink, so it moves x without using up vertices.
        if (c != ' ') {
            ScreenTextVertex quad[6];
            MakeScreenQuad(x, y, w, h, 0.9f, colour, fGlyphRects[c - 32], quad);
            batch.Add(quad);
        }
        x += w - 2 * m;
    }
    const HRESULT hr = batch.End();

    // Runs even after a failed lock. It restores the recorded states, but not the vertex format,
    // pixel shader or stream that BeginText set.
    pSavedState->Apply();
    return hr;
}
