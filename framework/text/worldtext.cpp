// Viewport text (pre-transformed quads sized relative to the viewport), world text (geometry in
// the plane z = 0 placed by the device's transforms) and the extent of a text.
#include "text/text_internal.h"

using text::BeginText;
using text::HasGlyph;
using text::MakeScreenQuad;
using text::QuadBatch;
using text::ReadyToDraw;

WorldTextVertex MakeWorldTextVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float tu, float tv)
{
    WorldTextVertex v;
    v.x = position.x;
    v.y = position.y;
    v.z = position.z;
    v.nx = normal.x;
    v.ny = normal.y;
    v.nz = normal.z;
    v.tu = tu;
    v.tv = tv;
    return v;
}

// Scales atlas cells to pixels, converts the starting point to pixels, then walks the text once,
// adding a quad for each visible character. Null text or a font that is not ready fails before
// BeginText is reached.
HRESULT CTextureFont::DrawViewportText(float x, float y, float z, float fXScale, float fYScale, D3DCOLOR colour,
                                       const char* strText, DWORD dwFlags)
{
    if (pDevice == NULL)
        return E_FAIL;
    const float W = (float)dwAtlasWidth;
    const float H = (float)dwAtlasHeight;
    const float m = (float)dwGlyphMargin;
    // The space's cell supplies the line height: v from 0 to 0.125 in a 256-texel atlas is 32
    // texels.
    const float lineH = (fGlyphRects[0][3] - fGlyphRects[0][1]) * H;
    // Every size is taken relative to the line height, so without one nothing can be placed.
    if (!ReadyToDraw(*this) || strText == NULL || !(lineH > 0.0f))
        return E_FAIL;

    BeginText(*this, kScreenTextFvf, sizeof(ScreenTextVertex), dwFlags);

    D3DVIEWPORT9 vp;
    pDevice->GetViewport(&vp);
    const float VW = (float)vp.Width;
    const float VH = (float)vp.Height;
    // Render-target pixels per atlas texel, across and down.
    const float kx = VH * fXScale / lineH;
    // Both factors use the viewport's height, so equal scales keep the glyphs' proportions. With a
    // height of 600, fYScale 0.1 and 32-texel lines, ky is 1.875 and a line is 60 pixels high.
    const float ky = VH * fYScale / lineH;

    if (dwFlags & DrawCenterX) {
        float width = 0.0f;
        // Measuring stops at the first line break; later lines start at the same left edge as the
        // first.
        for (const char* p = strText; *p && *p != '\n'; p++) {
            const int c = (signed char)*p;
            if (!HasGlyph(c))
                continue;
            width += kx * (fGlyphRects[c - 32][2] - fGlyphRects[c - 32][0]) * W - kx * 2 * m;
        }
        // Chosen so that the conversion below gives (VW - width) / 2: 200 pixels in an 800-pixel
        // viewport give x = -0.25 and a start at 300.
        x = -width / VW;
    }
    if (dwFlags & DrawCenterY)
        y = -lineH / VH;

    // Here -1 is the left or top edge and 1 the right or bottom, so y grows downwards.
    float sx = (x + 1.0f) * VW / 2;
    float sy = (y + 1.0f) * VH / 2;
    // Steps back over the empty left margin, so that the ink rather than the cell begins at x.
    sx -= kx * m;
    const float startX = sx;

    QuadBatch<ScreenTextVertex> batch(pDevice, pVertexBuffer);
    for (const char* p = strText; *p; p++) {
        const int c = (signed char)*p;
        if (c == '\n') {
            sx = startX;
            sy += VH * fYScale;
        }
        if (!HasGlyph(c))
            continue;

        const float* rect = fGlyphRects[c - 32];
        const float w = kx * (rect[2] - rect[0]) * W;
        const float h = ky * (rect[3] - rect[1]) * H;

        if (c != ' ') {
            ScreenTextVertex quad[6];
            MakeScreenQuad(sx, sy, w, h, z, colour, fGlyphRects[c - 32], quad);
            batch.Add(quad);
        }
        // Neighbouring cells overlap by both margins: a 20-texel cell with margin 4 advances by 12
        // texels, times kx.
        sx += w - kx * 2 * m;
    }
    // The result is held until the saved block is applied, so a failed batch still restores the
    // device's states.
    const HRESULT hr = batch.End();

    pSavedState->Apply();
    return hr;
}

// Lays cells along +x and steps lines towards -y; y0 is the bottom edge of the current line's
// glyphs, not the top.
HRESULT CTextureFont::DrawWorldText(const char* strText, DWORD dwFlags)
{
    if (pDevice == NULL)
        return E_FAIL;
    if (!ReadyToDraw(*this) || strText == NULL)
        return E_FAIL;

    const float W = (float)dwAtlasWidth;
    const float H = (float)dwAtlasHeight;
    const float m = (float)dwGlyphMargin;
    const float s = fGlyphScale;
    const float lineH = (fGlyphRects[0][3] - fGlyphRects[0][1]) * H;

    BeginText(*this, kWorldTextFvf, sizeof(WorldTextVertex), dwFlags);

    float x0 = 0.0f;
    float y0 = 0.0f;
    SIZE sz;
    if (dwFlags & DrawCenterX) {
        MeasureText(strText, &sz);
        // MeasureText reports the widest line, so that line is the one centred and the others
        // share its left edge. At scale 1, 200 texels are 20 units and start at -10.
        x0 = -((float)sz.cx / 10.0f) / 2.0f;
    }
    if (dwFlags & DrawCenterY) {
        MeasureText(strText, &sz);
        y0 = -((float)sz.cy / 10.0f) / 2.0f;
    }
    // The culling goes back to its value with the saved block.
    if (dwFlags & DrawTwoSided)
        pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    x0 -= m / 10.0f;
    const float startX = x0;
    const D3DXVECTOR3 normal(0.0f, 0.0f, -1.0f);

    QuadBatch<WorldTextVertex> batch(pDevice, pVertexBuffer);
    for (const char* p = strText; *p; p++) {
        const int c = (signed char)*p;
        if (c == '\n') {
            x0 = startX;
            y0 -= lineH / 10.0f;
        }
        if (!HasGlyph(c))
            continue;

        // v grows downwards in the atlas while y grows upwards here, so ty2 belongs to y0 and ty1
        // to y0 + h.
        const float tx1 = fGlyphRects[c - 32][0];
        const float ty1 = fGlyphRects[c - 32][1];
        const float tx2 = fGlyphRects[c - 32][2];
        const float ty2 = fGlyphRects[c - 32][3];
        // Glyph sizes shrink with the scale; the margin and the line step do not.
        const float w = (tx2 - tx1) * W / (10.0f * s);
        // Dividing by the scale undoes a reduced atlas font: 20 texels at scale 0.5 give 4 units,
        // as 40 would at 1.
        const float h = (ty2 - ty1) * H / (10.0f * s);

        if (c != ' ') {
            // Seen from -z both triangles run clockwise.
            const WorldTextVertex quad[6] = {
                MakeWorldTextVertex(D3DXVECTOR3(x0, y0, 0.0f), normal, tx1, ty2),
                MakeWorldTextVertex(D3DXVECTOR3(x0, y0 + h, 0.0f), normal, tx1, ty1),
                MakeWorldTextVertex(D3DXVECTOR3(x0 + w, y0, 0.0f), normal, tx2, ty2),
                MakeWorldTextVertex(D3DXVECTOR3(x0 + w, y0 + h, 0.0f), normal, tx2, ty1),
                MakeWorldTextVertex(D3DXVECTOR3(x0 + w, y0, 0.0f), normal, tx2, ty2),
                MakeWorldTextVertex(D3DXVECTOR3(x0, y0 + h, 0.0f), normal, tx1, ty1),
            };
            batch.Add(quad);
        }
        x0 += w - 2 * m / 10.0f;
    }
    const HRESULT hr = batch.End();

    pSavedState->Apply();
    return hr;
}

// Needs no device, just the filled glyph rectangles. With 20-texel cells, margin 4 and 32-texel
// lines, "AB\nC" measures 24 by 64. Empty text is 0 wide but still one line high.
HRESULT CTextureFont::MeasureText(const char* strText, SIZE* pSize)
{
    if (strText == NULL || pSize == NULL)
        return E_FAIL;

    const float W = (float)dwAtlasWidth;
    const float H = (float)dwAtlasHeight;
    const float m = (float)dwGlyphMargin;
    const float lineH = (fGlyphRects[0][3] - fGlyphRects[0][1]) * H;

    float rowWidth = 0.0f;
    float maxWidth = 0.0f;
    float height = lineH;
    for (const char* p = strText; *p; p++) {
        const int c = (signed char)*p;
        if (c == '\n') {
            rowWidth = 0.0f;
            height += lineH;
        }
        if (!HasGlyph(c))
            continue;
        rowWidth += (fGlyphRects[c - 32][2] - fGlyphRects[c - 32][0]) * W - 2 * m;
        if (rowWidth > maxWidth)
            maxWidth = rowWidth;
    }
    pSize->cx = (LONG)maxWidth;
    pSize->cy = (LONG)height;
    return S_OK;
}
