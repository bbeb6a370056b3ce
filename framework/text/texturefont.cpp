// The glyph-atlas font: construction, the atlas built through GDI, the volatile device objects and
// the release steps.
#include "text/texturefont.h"

#include <cmath>
#include <cstring>

namespace {

// The GDI height (negative: an em height in pixels) of a point size at the scaled resolution.
int ScaledFontHeight(int dpi, float fScale, DWORD dwPointSize)
{
    // A point is 1/72 inch, so 12 points at 96 dpi give -16, and at a scale of 0.5 give -8. MulDiv
    // rounds to nearest, so a small enough scale yields 0, which CreateDeviceResources tests for.
    const int scaledDpi = (int)((float)dpi * fScale);
    return -MulDiv((int)dwPointSize, scaledDpi, 72);
}

// The atlas side stops doubling before it would overflow.
constexpr DWORD kMaxAtlasSide = 0x80000000u;

} // namespace

// strFontName must not be NULL, and names too long for the buffer are cut. No device work happens
// here: CreateDeviceResources and then PrepareDeviceState must succeed before anything can be
// drawn.
CTextureFont::CTextureFont(const char* strFontName, DWORD dwPointSizeIn, DWORD dwFlags)
{
    // strncpy leaves no terminator when the name fills the buffer, so the last byte is set by
    // hand.
    std::strncpy(strFaceName, strFontName, sizeof(strFaceName));
    strFaceName[sizeof(strFaceName) - 1] = 0;
    dwPointSize = dwPointSizeIn;
    dwCreateFlags = dwFlags;
    pDevice = NULL;
    pGlyphAtlas = NULL;
    pVertexBuffer = NULL;
    // The glyph data stay empty until CreateDeviceResources fills them, so that nothing reads
    // undefined values before then.
    dwAtlasWidth = 0;
    dwAtlasHeight = 0;
    fGlyphScale = 1.0f;
    std::memset(fGlyphRects, 0, sizeof(fGlyphRects));
    dwGlyphMargin = 0;
    pSavedState = NULL;
    pDrawState = NULL;
}

// Both steps set the pointers they release to NULL, so destruction after an explicit release does
// nothing twice.
CTextureFont::~CTextureFont()
{
    ReleaseVolatileResources();
    ReleaseDeviceResources();
}

// Uses the current fGlyphScale, so the shrinking loop can call it again for a smaller font. The
// caller owns the returned font and must select it out of the DC before deleting it.
HRESULT CTextureFont::MakeGdiFont(HDC hDC, HFONT* pFont)
{
    const int dpi = GetDeviceCaps(hDC, LOGPIXELSY);
    const int height = ScaledFontHeight(dpi, fGlyphScale, dwPointSize);
    const int weight = (dwCreateFlags & FontBold) ? FW_BOLD : FW_NORMAL;
    const DWORD italic = (dwCreateFlags & FontItalic) ? TRUE : FALSE;
    *pFont = CreateFontA(height, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_DONTCARE, strFaceName);
    return *pFont != NULL ? S_OK : E_FAIL;
}

// Places characters 32 to 126 in rows, using the font selected into hDC. The measuring pass and
// the painting pass share this code, so a size that passes the first gives the same positions in
// the second. D3DERR_MOREDATA means that the atlas is too small, and the caller answers it with a
// larger atlas or a smaller font.
HRESULT CTextureFont::LayoutGlyphs(HDC hDC, BOOL bMeasureOnly)
{
    const DWORD W = dwAtlasWidth;
    const DWORD H = dwAtlasHeight;
    char str[2] = "x";
    SIZE size;

    if (!GetTextExtentPoint32A(hDC, str, 1, &size))
        return E_FAIL;
    // The margin leaves room at the sides for ink that overhangs the character's advance width. A
    // height of 16 gives ceil(4.8) = 5.
    dwGlyphMargin = (DWORD)std::ceil(0.3f * (float)size.cy);
    const DWORD m = dwGlyphMargin;

    DWORD x = m;
    DWORD y = 0;
    for (int c = 32; c < 127; c++) {
        str[0] = (char)c;
        if (!GetTextExtentPoint32A(hDC, str, 1, &size))
            return E_FAIL;
        const DWORD cx = (DWORD)size.cx;
        const DWORD cy = (DWORD)size.cy;

        // With W = 128, a margin of 5 and characters 10 wide, x runs 5, 25, 45, 65, 85, 105; at
        // 125 the sum 125 + 10 + 5 passes 128 and a new row starts. The extra texel in y keeps
        // rows apart.
        if (x + cx + m > W) {
            x = m;
            y += cy + 1;
        }
        if (y + cy > H)
            return D3DERR_MOREDATA;

        if (!bMeasureOnly) {
            if (!ExtTextOutA(hDC, (int)x, (int)y, ETO_OPAQUE, NULL, str, 1, NULL))
                return E_FAIL;
            // Left, top, right and bottom as fractions of the atlas, with the margin included at
            // the sides but not above or below. x is at least m, so the unsigned subtraction
            // cannot wrap.
            fGlyphRects[c - 32][0] = (float)(x - m) / (float)W;
            fGlyphRects[c - 32][1] = (float)y / (float)H;
            fGlyphRects[c - 32][2] = (float)(x + cx + m) / (float)W;
            fGlyphRects[c - 32][3] = (float)(y + cy) / (float)H;
        }
        // Two margins, this character's right one and the next one's left, so neighbouring cells
        // touch without overlapping.
        x += cx + 2 * m;
    }
    return S_OK;
}

// Measures, sizes, paints and copies the atlas. The device pointer is stored without taking a
// reference. ReleaseDeviceResources must come before a second call, because CreateTexture
// overwrites pGlyphAtlas.
HRESULT CTextureFont::CreateDeviceResources(IDirect3DDevice9* pd3dDevice)
{
    // The handles start as NULL so that Cleanup can tell what was made, and they are declared up
    // here because a goto may not jump over an initialised variable.
    HRESULT hr = S_OK;
    HFONT hFont = NULL;
    HGDIOBJ hOwnFont = NULL;
    HBITMAP hbmBitmap = NULL;
    HGDIOBJ hOwnBitmap = NULL;
    DWORD* pBitmapBits = NULL;
    D3DCAPS9 d3dCaps;
    BITMAPINFO bmi;
    D3DLOCKED_RECT d3dlr;
    HDC hDC = NULL;

    pDevice = pd3dDevice;
    fGlyphScale = 1.0f;
    if (pDevice == NULL)
        return D3DERR_INVALIDCALL;

    hDC = CreateCompatibleDC(NULL);
    if (hDC == NULL)
        return E_FAIL;
    SetMapMode(hDC, MM_TEXT);

    hr = MakeGdiFont(hDC, &hFont);
    if (FAILED(hr))
        goto Cleanup;
    hOwnFont = SelectObject(hDC, hFont);

    // The smallest power-of-two square, from 128 up, that holds every character.
    dwAtlasWidth = dwAtlasHeight = 128;
    // This pass only measures, so no bitmap is needed yet. If the side reaches the limit and the
    // characters still do not fit, D3DERR_MOREDATA is returned.
    while ((hr = LayoutGlyphs(hDC, TRUE)) == D3DERR_MOREDATA && dwAtlasWidth < kMaxAtlasSide) {
        dwAtlasWidth *= 2;
        dwAtlasHeight *= 2;
    }
    if (FAILED(hr))
        goto Cleanup;

    // Larger than the device allows: shrink the font until the characters fit the largest texture.
    std::memset(&d3dCaps, 0, sizeof(d3dCaps));
    // The structure was zeroed, so a query that fills nothing leaves a limit of 0; the scale is
    // then 0 and the zero-height test below ends the call.
    pDevice->GetDeviceCaps(&d3dCaps);
    if (dwAtlasWidth > d3dCaps.MaxTextureWidth) {
        // An atlas of 4096 on a device limited to 2048 starts at a scale of 0.5 and then tries
        // 0.45, 0.405 and so on. DrawScreenText divides by this scale to bring the quads back to
        // the requested size.
        fGlyphScale = (float)d3dCaps.MaxTextureWidth / (float)dwAtlasWidth;
        dwAtlasWidth = dwAtlasHeight = d3dCaps.MaxTextureWidth;
        const int dpi = GetDeviceCaps(hDC, LOGPIXELSY);
        bool bFirstPass = true;
        do {
            if (!bFirstPass)
                fGlyphScale *= 0.9f;
            bFirstPass = false;
            // A font shrunk to no height at all cannot fit: GDI would give it its default size.
            if (ScaledFontHeight(dpi, fGlyphScale, dwPointSize) == 0) {
                hr = D3DERR_MOREDATA;
                goto Cleanup;
            }
            // A font must not be deleted while it is selected into a DC, so the DC's own font goes
            // back first. Clearing hFont keeps Cleanup from deleting it again if MakeGdiFont
            // fails.
            SelectObject(hDC, hOwnFont);
            DeleteObject(hFont);
            hFont = NULL;
            hr = MakeGdiFont(hDC, &hFont);
            if (FAILED(hr))
                goto Cleanup;
            SelectObject(hDC, hFont);
            hr = LayoutGlyphs(hDC, TRUE);
        } while (hr == D3DERR_MOREDATA);
        if (FAILED(hr))
            goto Cleanup;
    }

    // A managed texture survives a device reset, which is why ReleaseVolatileResources leaves it
    // alone. Once created it belongs to the font, and Cleanup does not release it.
    hr =
        pDevice->CreateTexture(dwAtlasWidth, dwAtlasHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &pGlyphAtlas, NULL);
    if (FAILED(hr))
        goto Cleanup;

    // A 32-bit top-down bitmap to paint the characters into, white on black.
    std::memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = (LONG)dwAtlasWidth;
    // The negative height makes the bitmap top-down, so its row i is the texture's row i in the
    // copy below.
    bmi.bmiHeader.biHeight = -(LONG)dwAtlasHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    hbmBitmap = CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, (void**)&pBitmapBits, NULL, 0);
    if (hbmBitmap == NULL || pBitmapBits == NULL) {
        hr = E_FAIL;
        goto Cleanup;
    }
    hOwnBitmap = SelectObject(hDC, hbmBitmap);
    SetTextColor(hDC, RGB(255, 255, 255));
    SetBkColor(hDC, 0x00000000);
    SetTextAlign(hDC, TA_LEFT | TA_TOP);

    // The painting pass, which also fills fGlyphRects. It must follow the final choice of font and
    // atlas size, as the positions depend on both.
    hr = LayoutGlyphs(hDC, FALSE);
    if (FAILED(hr))
        goto Cleanup;

    // Painted white on black with antialiasing, a pixel's blue channel is the coverage.
    hr = pGlyphAtlas->LockRect(0, &d3dlr, NULL, 0);
    if (FAILED(hr))
        goto Cleanup;
    // Texture rows are Pitch bytes apart, which may exceed the width, while the 32-bit bitmap rows
    // have no padding.
    for (DWORD i = 0; i < dwAtlasHeight; i++) {
        WORD* pDst = (WORD*)((BYTE*)d3dlr.pBits + (size_t)i * d3dlr.Pitch);
        const DWORD* pSrc = pBitmapBits + (size_t)dwAtlasWidth * i;
        for (DWORD j = 0; j < dwAtlasWidth; j++)
            pDst[j] = AtlasTexel(pSrc[j]);
    }
    pGlyphAtlas->UnlockRect(0);
    hr = S_OK;

Cleanup:
    // The DC's original objects are selected back before the bitmap and font are deleted, and the
    // DC goes last. pBitmapBits is freed along with the bitmap.
    if (hOwnBitmap)
        SelectObject(hDC, hOwnBitmap);
    if (hOwnFont)
        SelectObject(hDC, hOwnFont);
    if (hbmBitmap)
        DeleteObject(hbmBitmap);
    if (hFont)
        DeleteObject(hFont);
    DeleteDC(hDC);
    return hr;
}

// Call it after CreateDeviceResources, since the state blocks record pGlyphAtlas, and again after
// ReleaseVolatileResources and a device reset.
HRESULT CTextureFont::PrepareDeviceState()
{
    HRESULT hr = pDevice ? S_OK : E_FAIL;
    if (FAILED(hr))
        return hr;

    // Room for 300 vertices of up to 32 bytes, the batch size QuadBatch fills; a larger vertex
    // type would overrun it. Dynamic usage is what permits the D3DLOCK_DISCARD it locks with.
    hr = pDevice->CreateVertexBuffer(32 * 300, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                     &pVertexBuffer, NULL);
    if (FAILED(hr))
        return hr;

    // Blending is used unless the render target's format reports that it cannot blend.
    bool bSupportsAlphaBlend = true;
    IDirect3D9* pd3d9 = NULL;
    if (SUCCEEDED(pDevice->GetDirect3D(&pd3d9))) {
        D3DCAPS9 Caps;
        D3DDISPLAYMODE Mode;
        IDirect3DSurface9* pSurf = NULL;
        D3DSURFACE_DESC Desc;
        pDevice->GetDeviceCaps(&Caps);
        pDevice->GetDisplayMode(0, &Mode);
        if (SUCCEEDED(pDevice->GetRenderTarget(0, &pSurf))) {
            pSurf->GetDesc(&Desc);
            // The answer depends on the render target bound at this moment, and is fixed into both
            // blocks until they are recorded again.
            if (FAILED(pd3d9->CheckDeviceFormat(Caps.AdapterOrdinal, Caps.DeviceType, Mode.Format,
                                                D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                                D3DRTYPE_SURFACE, Desc.Format)))
                bSupportsAlphaBlend = false;
            pSurf->Release();
        }
        pd3d9->Release();
    }

    // Two blocks of the same states: the first captures the device's values before drawing, the
    // second holds the font's. Recording sets nothing on the device.
    for (int which = 0; which < 2; which++) {
        // A block that cannot be begun stays NULL, and ReadyToDraw then makes DrawScreenText
        // return E_FAIL.
        if (FAILED(pDevice->BeginStateBlock()))
            continue;
        pDevice->SetTexture(0, pGlyphAtlas);
        pDevice->SetRenderState(D3DRS_ZENABLE, (dwCreateFlags & FontDepthTest) ? D3DZB_TRUE : D3DZB_FALSE);
        if (bSupportsAlphaBlend) {
            pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        } else {
            pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        }
        // Drops pixels with alpha below 8 of 255, which keeps empty cell areas from being drawn
        // even without blending. The atlas's lowest non-zero 4-bit alpha is 17 of 255, so it
        // passes with an opaque colour, but not with a colour alpha under 120.
        pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        pDevice->SetRenderState(D3DRS_ALPHAREF, 0x08);
        pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        // Counter-clockwise triangles are culled, so quads must run clockwise on screen, as those
        // of MakeScreenQuad do.
        pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        pDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_CLIPPING, TRUE);
        pDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        pDevice->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
        pDevice->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                            D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
        // Texel times vertex colour, for both colour and alpha, so one white atlas serves any text
        // colour.
        pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        pDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Point sampling is the default. BeginText overrides these two filters after applying the
        // font's block, and since they are recorded here, the saved block puts the device's values
        // back.
        pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        // A block covers just the states set while recording. The values in the first are
        // placeholders that Capture replaces before each drawing.
        pDevice->EndStateBlock(which == 0 ? &pSavedState : &pDrawState);
    }
    return S_OK;
}

// The vertex buffer is in the default pool and, like state blocks, must be released before a
// Direct3D 9 device can be reset. Cleared pointers make ReadyToDraw fail until PrepareDeviceState
// runs again.
HRESULT CTextureFont::ReleaseVolatileResources()
{
    if (pVertexBuffer) {
        pVertexBuffer->Release();
        pVertexBuffer = NULL;
    }
    if (pSavedState) {
        pSavedState->Release();
        pSavedState = NULL;
    }
    if (pDrawState) {
        pDrawState->Release();
        pDrawState = NULL;
    }
    return S_OK;
}

HRESULT CTextureFont::ReleaseDeviceResources()
{
    if (pGlyphAtlas) {
        pGlyphAtlas->Release();
        pGlyphAtlas = NULL;
    }
    // The pointer was borrowed, so it is cleared and not released; drawing and PrepareDeviceState
    // then return E_FAIL.
    pDevice = NULL;
    return S_OK;
}
