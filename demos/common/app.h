// The application class of the lighting programs. Every program declares the same members in the
// same order; a member that a program lacks is left out through the switches of its demo_config.h
// (found on the program's include path), which also holds the program's own data: title, shader
// names, clear colours, help text, eye step and the form of its shader loaders.
#pragma once

#include <cstddef>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include "shell/application.h"
#include "text/texturefont.h"
#include "view/trackball.h"

// Forms of the shader loaders (DEMO_SHADER_FORM): each program and build configuration has one.
#define DEMO_SHADERS_OWN 0                // no loaders: the program assembles its one shader itself
#define DEMO_SHADERS_ASSEMBLE_AND_WRITE 1 // assemble the source, write the compiled-shader file, create
#define DEMO_SHADERS_ASSEMBLE 2           // assemble the source and create; no file is written
#define DEMO_SHADERS_READ 3               // read the compiled-shader file and create; no assembler

#include "demo_config.h"

// ---- Vertex layout ---------------------------------------------------------------------------

// The one vertex of every program's mesh: stream 0, 44 bytes.
struct TangentSpaceVertex {
    float x, y, z;    // position
    float nx, ny, nz; // normal
    float tx, ty, tz; // tangent
    float u, v;       // texture coordinate
};
static_assert(sizeof(TangentSpaceVertex) == 44, "TangentSpaceVertex is a 44-byte record");
static_assert(offsetof(TangentSpaceVertex, nx) == 12 && offsetof(TangentSpaceVertex, tx) == 24 &&
                  offsetof(TangentSpaceVertex, u) == 36,
              "TangentSpaceVertex offsets");

// Position, normal, tangent and texture coordinate of stream 0; no binormal.
extern const D3DVERTEXELEMENT9 g_tangentSpaceDecl[5];

// ---- Program data shared by every program ---------------------------------------------------

extern const char g_strMeshFile[];
extern const char g_strColorMapFile[];
extern const char g_strHeightMapFile[];
// Folder of the shader sources and the compiled-shader files, relative to the current directory.
extern const char* const g_strShaderFolder;

// ---- The application ------------------------------------------------------------------------

class CMyD3DApplication : public CD3DApplication {
public:
    CTextureFont* pStatsFont; // the two statistics lines, yellow
    CTextureFont* pHelpFont;  // the key help and the pixel-shader line, white
    D3DXMATRIX matWorld;
    D3DXMATRIX matView;
    D3DXMATRIX matProjection;
    D3DXVECTOR4 vLightDir; // x, y, z set by the right-button drag; normalised every update
    BOOL bRightButtonDown;
    float fMouseX; // last cursor position of a mouse message, client pixels
    float fMouseY;
    BYTE byKeyDown[256]; // 1 while the key with that virtual-key code is down
    BOOL bPerPixel;      // bump-mapped path on; key B flips it
#if DEMO_HAS_PIXEL_SHADERS
    BOOL bUsePs14;       // pixel shader version 1.4 in use; key P flips it
    BOOL bPs14Supported; // the device in use supports pixel shader version 1.4
#endif
    CTrackball trackball;
    BYTE bMouseZoom;    // zoom flag handed to the trackball; nothing changes it
    float fEyeDistance; // z of the eye; W and S move it
    IDirect3DVertexShader9* pVertexShader;
#if DEMO_HAS_VERTEX_SHADER14
    IDirect3DVertexShader9* pVertexShader14; // vertex shader of the version 1.4 path
#endif
    IDirect3DVertexDeclaration9* pVertexDecl;
    IDirect3DVertexBuffer9* pMeshVB;
    IDirect3DIndexBuffer9* pMeshIB;
#if DEMO_HAS_PIXEL_SHADERS
    IDirect3DPixelShader9* pPlainPixelShader; // while bPerPixel is off
    IDirect3DPixelShader9* pPixelShader11;    // per-pixel path, pixel shader 1.1
    IDirect3DPixelShader9* pPixelShader14;    // per-pixel path, pixel shader 1.4
#endif
    DWORD dwFaceCount;
    DWORD dwVertexCount;
    char strColorMapFile[64];
    IDirect3DTexture9* pColorMap;
    char strHeightMapFile[64];
    IDirect3DTexture9* pNormalMap;
#if DEMO_HAS_POWER_TABLE
    IDirect3DTexture9* pPowerTable;
#endif

    CMyD3DApplication();
    ~CMyD3DApplication();
    // Owns its fonts: the one application object is neither copied nor assigned.
    CMyD3DApplication(const CMyD3DApplication&) = delete;
    CMyD3DApplication& operator=(const CMyD3DApplication&) = delete;

    HRESULT CheckDeviceCaps(D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT format) override;
    HRESULT InitOnce() override;
    HRESULT CreateDeviceResources() override;
    HRESULT PrepareDeviceState() override;
    HRESULT UpdateScene() override;
    HRESULT DrawScene() override;
    HRESULT ReleaseVolatileResources() override;
    HRESULT ReleaseDeviceResources() override;
    HRESULT Shutdown() override;
    LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    HRESULT LoadMesh(const char* strFile);
#if DEMO_SHADER_FORM != DEMO_SHADERS_OWN
    HRESULT LoadVertexShader(const char* strName, IDirect3DVertexShader9** ppShader);
    HRESULT LoadPixelShader(const char* strName, IDirect3DPixelShader9** ppShader);
#endif
};

#if DEMO_HAS_POWER_TABLE
// D3DXFillTexture callback: (v^p, v^p, v^p, u) for the texel's coordinate (u, v), p at pData.
void WINAPI FillPowerTable(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2* pTexelSize,
                           LPVOID pData);

// The power table: width x height with a full chain, A8R8G8B8 in the managed pool, every level
// filled by FillPowerTable with the exponent 16. E_FAIL when it cannot be made or filled; a texture
// that was made stays in *ppPowerTable for the release step.
HRESULT CreatePowerTable(IDirect3DDevice9* pDevice, UINT width, UINT height, IDirect3DTexture9** ppPowerTable);
#endif

// ---- Steps that several programs share ----------------------------------------------------------

// The colour map from its file, then the normal map: the height map's level-0 size with a full
// chain, A8R8G8B8 in the managed pool, computed from the height map's red channel with amplitude
// 10. E_FAIL when a texture cannot be made; what was made stays in the members for the release
// step. *pHeightDesc receives the height map's level-0 description.
HRESULT CreateColorAndNormalMaps(IDirect3DDevice9* pDevice, const char* strColorMapFile, const char* strHeightMapFile,
                                 IDirect3DTexture9** ppColorMap, IDirect3DTexture9** ppNormalMap,
                                 D3DSURFACE_DESC* pHeightDesc);

// Minification and magnification filters of one sampler stage: linear.
void SetLinearFiltering(IDirect3DDevice9* pDevice, DWORD dwStage);

// Addressing of one sampler stage in u and v: clamped.
void SetClampAddressing(IDirect3DDevice9* pDevice, DWORD dwStage);

// The render states of the lit sphere: lighting off, alpha blending off, dithering on, depth test
// on, then the given culling.
void SetSceneRenderStates(IDirect3DDevice9* pDevice, D3DCULL cullMode);

// The projection (field of view 0.05 radians, the back buffer's aspect, near 1.0, far 10000.0) into
// *pProjection, the trackball's Init with the back buffer's size, and (0.5, 0.5, 0.5, 0.5) into c33.
void SetProjectionTrackballAndC33(IDirect3DDevice9* pDevice, const D3DSURFACE_DESC& backBufferDesc,
                                  D3DXMATRIX* pProjection, CTrackball* pTrackball);

// The overlay text: the frame-rate and device lines in yellow, the key help in white and, unless
// it is NULL, the pixel-shader line below it.
void DrawOverlay(CTextureFont* pStatsFont, CTextureFont* pHelpFont, const char* strFrameRate,
                 const char* strDeviceDescription, const char* strHelp, const char* strPixelShaderLine);

// The pixel-shader line for the two flags.
const char* PixelShaderLine(BOOL bUsePs14, BOOL bPs14Supported);

// The shaders' diagnostics and compiled-shader files (shaders.cpp), in the forms that use them.
// A refused creation: the header, the error line with the code's name and description, an empty line.
void ReportCreationFailure(const char* strHeader, HRESULT hr);
#if DEMO_SHADER_FORM != DEMO_SHADERS_READ
// Assembles szFile with debug information into *ppCode; a failure writes the header, the
// assembler's text and an empty line, and gives the assembler's result.
HRESULT AssembleShader(const char* szFile, const char* strHeader, ID3DXBuffer** ppCode);
#endif
#if DEMO_SHADER_FORM == DEMO_SHADERS_ASSEMBLE_AND_WRITE || DEMO_SHADER_FORM == DEMO_SHADERS_OWN
// The code buffer as it is, in one write; a file that cannot be written is passed over in silence.
void WriteCompiledShader(const char* szFileBin, ID3DXBuffer* pCode);
#endif

// Releases an interface that the program holds, when it holds one, and forgets it.
template <class T>
inline void ReleaseInterface(T*& p)
{
    if (p) {
        p->Release();
        p = NULL;
    }
}

// The program's one application object (its own file, with WinMain).
extern CMyD3DApplication& g_demoApp;
