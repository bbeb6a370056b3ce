// The device cursor: a Windows cursor's mask and colour bitmaps read through GDI into a 32-bit
// image with per-pixel transparency, optionally stamped with a small "D3D" mark.
#include "text/devicehelpers.h"

namespace {

// The watermark, five rows of twelve pixels: bit 15 - x of a row's word lights pixel x.
const WORD wMask[5] = {0xCCC0, 0xA2A0, 0xA4A0, 0xA2A0, 0xCCC0};

} // namespace

HRESULT MakeDeviceCursor(IDirect3DDevice9* pDevice, HCURSOR hCursor, BOOL watermark)
{
    HRESULT hr = E_FAIL;
    ICONINFO iconinfo;
    BITMAP bm;
    BITMAPINFO bmi;
    D3DLOCKED_RECT lr;
    IDirect3DSurface9* pCursorSurface = NULL;
    DWORD* pcrArrayMask = NULL;
    DWORD* pcrArrayColor = NULL;
    HDC hdcScreen = NULL;
    HDC hdcMask = NULL;
    HDC hdcColor = NULL;
    HGDIOBJ hgdiobjOld;
    BOOL bBWCursor;
    DWORD dwWidth = 0;
    DWORD dwHeightSrc = 0;
    DWORD dwHeightDest = 0;

    ZeroMemory(&iconinfo, sizeof(iconinfo));
    if (pDevice == NULL || !GetIconInfo(hCursor, &iconinfo))
        goto End;
    if (GetObjectA(iconinfo.hbmMask, sizeof(BITMAP), &bm) == 0)
        goto End;
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0)
        goto End;

    dwWidth = (DWORD)bm.bmWidth;
    dwHeightSrc = (DWORD)bm.bmHeight;
    // A monochrome cursor's mask holds the AND mask over the XOR mask.
    bBWCursor = iconinfo.hbmColor == NULL;
    dwHeightDest = bBWCursor ? dwHeightSrc >> 1 : dwHeightSrc;

    hr = pDevice->CreateOffscreenPlainSurface(dwWidth, dwHeightDest, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &pCursorSurface,
                                              NULL);
    if (FAILED(hr))
        goto End;

    // Zeroed, so that a read that fails leaves defined (opaque black) pixels.
    pcrArrayMask = (DWORD*)GlobalAlloc(GPTR, (SIZE_T)dwWidth * dwHeightSrc * sizeof(DWORD));
    if (pcrArrayMask == NULL) {
        hr = E_OUTOFMEMORY;
        goto End;
    }

    ZeroMemory(&bmi, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = (LONG)dwWidth;
    bmi.bmiHeader.biHeight = (LONG)dwHeightSrc;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;

    hdcScreen = GetDC(NULL);
    hdcMask = CreateCompatibleDC(hdcScreen);
    if (hdcMask == NULL) {
        hr = E_FAIL;
        goto End;
    }
    hgdiobjOld = SelectObject(hdcMask, iconinfo.hbmMask);
    GetDIBits(hdcMask, iconinfo.hbmMask, 0, dwHeightSrc, pcrArrayMask, &bmi, DIB_RGB_COLORS);
    SelectObject(hdcMask, hgdiobjOld);

    if (!bBWCursor) {
        pcrArrayColor = (DWORD*)GlobalAlloc(GPTR, (SIZE_T)dwWidth * dwHeightDest * sizeof(DWORD));
        if (pcrArrayColor == NULL) {
            hr = E_OUTOFMEMORY;
            goto End;
        }
        hdcColor = CreateCompatibleDC(hdcScreen);
        if (hdcColor == NULL) {
            hr = E_FAIL;
            goto End;
        }
        hgdiobjOld = SelectObject(hdcColor, iconinfo.hbmColor);
        GetDIBits(hdcColor, iconinfo.hbmColor, 0, dwHeightDest, pcrArrayColor, &bmi, DIB_RGB_COLORS);
        SelectObject(hdcColor, hgdiobjOld);
    }

    // The arrays hold their rows bottom-up; surface row y is the cursor's row y from the top.
    hr = pCursorSurface->LockRect(&lr, NULL, 0);
    if (FAILED(hr))
        goto End;
    for (DWORD y = 0; y < dwHeightDest; y++) {
        DWORD* pBitmap = (DWORD*)((BYTE*)lr.pBits + (size_t)y * lr.Pitch);
        for (DWORD x = 0; x < dwWidth; x++) {
            DWORD crColor;
            DWORD crMask;
            if (bBWCursor) {
                crColor = pcrArrayMask[(size_t)(dwHeightDest - 1 - y) * dwWidth + x];
                crMask = pcrArrayMask[(size_t)(dwHeightSrc - 1 - y) * dwWidth + x];
            } else {
                crColor = pcrArrayColor[(size_t)(dwHeightDest - 1 - y) * dwWidth + x];
                crMask = pcrArrayMask[(size_t)(dwHeightDest - 1 - y) * dwWidth + x];
            }
            pBitmap[x] = crMask == 0 ? (crColor | 0xFF000000) : 0x00000000;
            if (watermark && x < 12 && y < 5 && (wMask[y] & (1 << (15 - x))))
                pBitmap[x] |= 0xFF808080;
        }
    }
    pCursorSurface->UnlockRect();

    hr = pDevice->SetCursorProperties(iconinfo.xHotspot, iconinfo.yHotspot, pCursorSurface);
    if (SUCCEEDED(hr))
        hr = S_OK;

End:
    if (iconinfo.hbmMask != NULL)
        DeleteObject(iconinfo.hbmMask);
    if (iconinfo.hbmColor != NULL)
        DeleteObject(iconinfo.hbmColor);
    if (hdcScreen != NULL)
        ReleaseDC(NULL, hdcScreen);
    if (hdcColor != NULL)
        DeleteDC(hdcColor);
    if (hdcMask != NULL)
        DeleteDC(hdcMask);
    if (pcrArrayColor != NULL)
        GlobalFree(pcrArrayColor);
    if (pcrArrayMask != NULL)
        GlobalFree(pcrArrayMask);
    if (pCursorSurface != NULL)
        pCursorSurface->Release();
    return hr;
}
