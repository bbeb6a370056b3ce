// D3DX 9 shader assembly: Direct3D shader assembly source to the shader token stream.
#pragma once

#include "d3dx9core.h"

#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXSHADER_SKIPVALIDATION (1 << 1)
#define D3DXSHADER_SKIPOPTIMIZATION (1 << 2)
#define D3DXSHADER_PACKMATRIX_ROWMAJOR (1 << 3)
#define D3DXSHADER_PACKMATRIX_COLUMNMAJOR (1 << 4)
#define D3DXSHADER_PARTIALPRECISION (1 << 5)
#define D3DXSHADER_FORCE_VS_SOFTWARE_NOOPT (1 << 6)
#define D3DXSHADER_FORCE_PS_SOFTWARE_NOOPT (1 << 7)
#define D3DXSHADER_NO_PRESHADER (1 << 8)
#define D3DXSHADER_AVOID_FLOW_CONTROL (1 << 9)
#define D3DXSHADER_PREFER_FLOW_CONTROL (1 << 10)

typedef struct _D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
} D3DXMACRO, *LPD3DXMACRO;

typedef enum _D3DXINCLUDE_TYPE { D3DXINC_LOCAL, D3DXINC_SYSTEM, D3DXINC_FORCE_DWORD = 0x7fffffff } D3DXINCLUDE_TYPE;

interface ID3DXInclude {
    virtual HRESULT STDMETHODCALLTYPE Open(D3DXINCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData,
                                           LPCVOID* ppData, UINT* pBytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close(LPCVOID pData) = 0;

protected:
    ~ID3DXInclude() = default;
};
typedef ID3DXInclude* LPD3DXINCLUDE;

// Assembles vs_1_1 and ps_1_1 to ps_1_4 source. D3DXSHADER_DEBUG adds a comment block with the
// source file name and the line of each instruction; the other flags have no effect on assembly.
// Macro definitions and include handlers are not supported: pass NULL (or an empty macro list).
// ppShader receives the token stream; ppErrorMsgs (optional) the assembler's messages as text, one
// "file(line): error Xnnnn: ..." line each, or NULL when there are none. Failures: D3DXERR_INVALIDDATA
// (the source does not assemble, or the file cannot be read), D3DERR_INVALIDCALL (bad arguments).
HRESULT WINAPI D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                  DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs);
HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                           DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs);
#define D3DXAssembleShaderFromFile D3DXAssembleShaderFromFileA

// The text form of a token stream (ending with its end token).
HRESULT WINAPI D3DXDisassembleShader(const DWORD* pShader, BOOL EnableColorCode, LPCSTR pComments,
                                     LPD3DXBUFFER* ppDisassembly);
// The version token, or 0 for NULL.
DWORD WINAPI D3DXGetShaderVersion(const DWORD* pFunction);
// The size in bytes up to and including the end token, or 0 for NULL.
UINT WINAPI D3DXGetShaderSize(const DWORD* pFunction);
