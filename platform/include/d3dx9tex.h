// D3DX 9 textures: creation with mip chains, loading from image files, filling through a callback,
// and normal maps from height maps.
#pragma once

#include "d3d9.h"
#include "d3dx9core.h"
#include "d3dx9math.h"

#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (1 << 19)
#define D3DX_FILTER_DITHER_DIFFUSION (2 << 19)

#define D3DX_NORMALMAP_MIRROR_U (1 << 16)
#define D3DX_NORMALMAP_MIRROR_V (2 << 16)
#define D3DX_NORMALMAP_MIRROR (3 << 16)
#define D3DX_NORMALMAP_INVERTSIGN (8 << 16)
#define D3DX_NORMALMAP_COMPUTE_OCCLUSION (16 << 16)

#define D3DX_CHANNEL_RED (1 << 0)
#define D3DX_CHANNEL_BLUE (1 << 1)
#define D3DX_CHANNEL_GREEN (1 << 2)
#define D3DX_CHANNEL_ALPHA (1 << 3)
#define D3DX_CHANNEL_LUMINANCE (1 << 4)

typedef enum _D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
    D3DXIFF_FORCE_DWORD = 0x7fffffff
} D3DXIMAGE_FILEFORMAT;

typedef struct _D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

// Called once per texel: pTexCoord is the texel's centre ((x + 0.5) / width, (y + 0.5) / height),
// pTexelSize is (1 / width, 1 / height); pOut receives x, y, z, w, stored as red, green, blue, alpha.
typedef VOID(WINAPI* LPD3DXFILL2D)(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2* pTexelSize,
                                   LPVOID pData);

// Width and Height 0 or D3DX_DEFAULT: 256 (or the other one when only one is given); rounded up to
// powers of two when the device needs them, limited to its maximum size. MipLevels 0 or D3DX_DEFAULT:
// the full chain down to 1 x 1. Format D3DFMT_UNKNOWN: D3DFMT_A8R8G8B8; a format the device cannot
// texture from: D3DFMT_A8R8G8B8 or D3DFMT_X8R8G8B8, as it has alpha or not.
HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE9 pDevice, UINT* pWidth, UINT* pHeight, UINT* pNumMipLevels,
                                            DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool);
HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE9* ppTexture);

// BMP files only (1, 4 and 8 bits paletted, 16, 24 and 32 bits; BI_RGB and BI_BITFIELDS; top-down and
// bottom-up). The defaults: the file's size, the full mip chain made with a box filter, the format
// that holds the file (24 bits and paletted: X8R8G8B8; 32 bits with an alpha mask: A8R8G8B8; 16 bits:
// its own 16-bit format), the managed pool. Other files give D3DXERR_INVALIDDATA and a line on the
// debugger output naming the file and the fault. Every filter is a box filter; a non-zero ColorKey
// turns texels of that colour (0xAARRGGBB) into transparent black.
HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE9* ppTexture);
HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE9* ppTexture);
HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo);
#define D3DXCreateTextureFromFile D3DXCreateTextureFromFileA
#define D3DXCreateTextureFromFileEx D3DXCreateTextureFromFileExA
#define D3DXGetImageInfoFromFile D3DXGetImageInfoFromFileA

// Calls pFunction for every texel of every level; values are clamped and rounded to the format.
HRESULT WINAPI D3DXFillTexture(LPDIRECT3DTEXTURE9 pTexture, LPD3DXFILL2D pFunction, LPVOID pData);

// Fills every level of pTexture with the normals of the height map pSrcTexture (the source level of
// the same size, or a box-filtered copy of its level 0). Heights come from the Channel (several
// channels: their average) in [0, 1]; the slope is the central difference over the neighbours in
// height units per texel, wrapping around at the edges (mirrored with D3DX_NORMALMAP_MIRROR_U/V).
// The normal (-dh/du * Amplitude, -dh/dv * Amplitude, 1), normalised, is stored as 0.5 n + 0.5 in
// red, green and blue, with alpha 1. u grows to the right and v downwards, so with the tangent
// along growing u and the binormal along growing v a raised bump lights as raised. INVERTSIGN
// negates x and y; COMPUTE_OCCLUSION is not supported (E_NOTIMPL).
HRESULT WINAPI D3DXComputeNormalMap(LPDIRECT3DTEXTURE9 pTexture, LPDIRECT3DTEXTURE9 pSrcTexture,
                                    const PALETTEENTRY* pSrcPalette, DWORD Flags, DWORD Channel, FLOAT Amplitude);
