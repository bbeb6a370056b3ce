// Screen text: pre-transformed quads at render-target pixel positions, in one colour.
#include "text_internal.h"

using text::HasGlyph;
using text::QuadBatch;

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

HRESULT CTextureFont::DrawScreenText(float x, float y, D3DCOLOR colour, const char* strText, DWORD dwFlags)
{
    if (pDevice == NULL)
        return E_FAIL;
    // A font whose device steps failed has nothing to draw with.
    if (pGlyphAtlas == NULL || pVertexBuffer == NULL || pSavedState == NULL || pDrawState == NULL ||
        strText == NULL)
        return E_FAIL;

    const float W = (float)dwAtlasWidth;
    const float H = (float)dwAtlasHeight;
    const float m = (float)dwGlyphMargin;
    const float s = fGlyphScale;

    pSavedState->Capture();
    pDrawState->Apply();
    pDevice->SetFVF(kScreenTextFvf);
    pDevice->SetPixelShader(NULL);
    pDevice->SetStreamSource(0, pVertexBuffer, 0, sizeof(ScreenTextVertex));

    if (dwFlags & DrawFiltered) {
        pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }

    // The line height is the space character's cell, in atlas texels.
    const float lineHeight = (fGlyphRects[0][3] - fGlyphRects[0][1]) * H;

    if (dwFlags & DrawCenterX) {
        D3DVIEWPORT9 vp;
        pDevice->GetViewport(&vp);
        float width = 0.0f;
        for (const char* p = strText; *p && *p != '\n'; p++) {
            const int c = (signed char)*p;
            if (!HasGlyph(c))
                continue;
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

    QuadBatch<ScreenTextVertex> batch(pDevice, pVertexBuffer);
    for (const char* p = strText; *p; p++) {
        const int c = (signed char)*p;
        if (c == '\n') {
            x = startX;
            y += lineHeight;
        }
        if (!HasGlyph(c))
            continue;

        const float tx1 = fGlyphRects[c - 32][0];
        const float ty1 = fGlyphRects[c - 32][1];
        const float tx2 = fGlyphRects[c - 32][2];
        const float ty2 = fGlyphRects[c - 32][3];
        const float w = (tx2 - tx1) * W / s;
        const float h = (ty2 - ty1) * H / s;

        if (c != ' ') {
            // -0.5 puts texel centres on pixel centres; both triangles run clockwise on screen.
            const ScreenTextVertex quad[6] = {
                MakeScreenTextVertex(D3DXVECTOR4(x - 0.5f, y + h - 0.5f, 0.9f, 1.0f), colour, tx1, ty2),
                MakeScreenTextVertex(D3DXVECTOR4(x - 0.5f, y - 0.5f, 0.9f, 1.0f), colour, tx1, ty1),
                MakeScreenTextVertex(D3DXVECTOR4(x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f), colour, tx2, ty2),
                MakeScreenTextVertex(D3DXVECTOR4(x + w - 0.5f, y - 0.5f, 0.9f, 1.0f), colour, tx2, ty1),
                MakeScreenTextVertex(D3DXVECTOR4(x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f), colour, tx2, ty2),
                MakeScreenTextVertex(D3DXVECTOR4(x - 0.5f, y - 0.5f, 0.9f, 1.0f), colour, tx1, ty1),
            };
            batch.Add(quad);
        }
        x += w - 2 * m;
    }
    const HRESULT hr = batch.End();

    pSavedState->Apply();
    return hr;
}
