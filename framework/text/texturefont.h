// A text renderer over a glyph atlas: the printable characters of one GDI font rendered once per
// device into a white texture with a 4-bit alpha, drawn as two textured triangles per character
// between two state blocks (the font's states set for the text, then restored).
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// Bits of the creation flags.
enum FontCreateFlags : DWORD {
    FontBold = 1,      // FW_BOLD instead of FW_NORMAL
    FontItalic = 2,    // italic GDI font
    FontDepthTest = 4, // depth test on while text is drawn
};

// Bits of the drawing flags.
enum FontDrawFlags : DWORD {
    DrawCenterX = 1,  // the first line centred in the viewport's width
    DrawCenterY = 2,  // one line centred in the viewport's height
    DrawTwoSided = 4, // world text: culling off while it is drawn
    DrawFiltered = 8, // linear instead of point filtering
};

// A pre-transformed vertex of screen and viewport text.
struct ScreenTextVertex {
    float x, y, z, rhw; // render-target pixels, y downwards; rhw always 1
    D3DCOLOR colour;
    float tu, tv;
};
static_assert(sizeof(ScreenTextVertex) == 28, "ScreenTextVertex is a 28-byte record");
constexpr DWORD kScreenTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A vertex of world text: a position in the plane z = 0, a normal facing -z, and no colour.
struct WorldTextVertex {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};
static_assert(sizeof(WorldTextVertex) == 32, "WorldTextVertex is a 32-byte record");
constexpr DWORD kWorldTextFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

ScreenTextVertex MakeScreenTextVertex(const D3DXVECTOR4& position, D3DCOLOR colour, float tu, float tv);
WorldTextVertex MakeWorldTextVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float tu, float tv);

// The atlas texel (A4R4G4B4) of one pixel of the white-on-black glyph bitmap (0x00RRGGBB): the
// upper four bits of blue are the coverage, the texel is white with that alpha, or 0 without it.
inline WORD AtlasTexel(DWORD pixel)
{
    const WORD a = WORD((pixel & 0xFF) >> 4);
    return a > 0 ? WORD((a << 12) | 0x0FFF) : WORD(0);
}

class CTextureFont {
public:
    char strFaceName[80];
    DWORD dwPointSize;
    DWORD dwCreateFlags;                   // FontCreateFlags
    IDirect3DDevice9* pDevice;             // borrowed: no reference is held
    IDirect3DTexture9* pGlyphAtlas;        // A4R4G4B4, one level, managed
    IDirect3DVertexBuffer9* pVertexBuffer; // 300 vertices of up to 32 bytes, dynamic, default pool
    DWORD dwAtlasWidth;
    DWORD dwAtlasHeight;               // always equal to the width
    float fGlyphScale;                 // below 1 when the atlas had to fit the device's limit
    float fGlyphRects[96][4];          // u1, v1, u2, v2 of character c at c - 32
    DWORD dwGlyphMargin;               // empty texels left and right of each character
    IDirect3DStateBlock9* pSavedState; // the device's values of the font's states
    IDirect3DStateBlock9* pDrawState;  // the font's values of the same states

    CTextureFont(const char* strFontName, DWORD dwPointSizeIn, DWORD dwFlags = 0);
    ~CTextureFont();
    // Owns device objects: a font is neither copied nor assigned.
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    // The device-resource steps: the atlas once per device, the vertex buffer and the state blocks
    // after every creation and reset of it.
    HRESULT CreateDeviceResources(IDirect3DDevice9* pd3dDevice);
    HRESULT PrepareDeviceState();
    HRESULT ReleaseVolatileResources();
    HRESULT ReleaseDeviceResources();

    // The GDI font for the current fGlyphScale.
    HRESULT MakeGdiFont(HDC hDC, HFONT* pFont);
    // Places characters 32 to 126 with the font selected into hDC; unless only measuring, paints
    // them and fills fGlyphRects. D3DERR_MOREDATA when they do not fit the atlas size.
    HRESULT LayoutGlyphs(HDC hDC, BOOL bMeasureOnly);

    // Text at a position in render-target pixels: x where the ink begins, y the top of the line.
    HRESULT DrawScreenText(float x, float y, D3DCOLOR colour, const char* strText, DWORD dwFlags = 0);
    // Text at viewport coordinates from -1 to 1, with the line height a fraction of the viewport's.
    HRESULT DrawViewportText(float x, float y, float z, float fXScale, float fYScale, D3DCOLOR colour,
                             const char* strText, DWORD dwFlags = 0);
    // Text in the plane z = 0 of world space, 10 atlas texels to the unit.
    HRESULT DrawWorldText(const char* strText, DWORD dwFlags = 0);
    // The extent of a text in atlas texels.
    HRESULT MeasureText(const char* strText, SIZE* pSize);
};
