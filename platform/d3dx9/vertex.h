// Internal: vertex declarations of meshes (one stream), FVF codes, element conversion.
#pragma once

#include <d3dx9.h>

#include <string>

namespace d3dx {

// Bytes of one element type, 0 for D3DDECLTYPE_UNUSED and unknown types.
UINT DeclTypeSize(BYTE type);
// Element as four floats (missing components 0, w 1) and back.
void ReadElement(BYTE type, const uint8_t* src, float out[4]);
void WriteElement(BYTE type, const float in[4], uint8_t* dst);

// Checks a mesh declaration: ends within MAX_FVF_DECL_SIZE, one stream (0), known types and usages,
// no usage and index twice. Gives the element count (without the end) and the vertex size.
bool ValidateDecl(const D3DVERTEXELEMENT9* decl, UINT& count, UINT& vertexSize, std::string& why);
// The element of (usage, index) or null.
const D3DVERTEXELEMENT9* FindElement(const D3DVERTEXELEMENT9* decl, BYTE usage, BYTE index);

// D3DXDeclaratorFromFVF and D3DXFVFFromDeclarator without the debugger output, for D3DX's own
// questions: null when done, else why there is no answer (FvfFromDeclarator then gives FVF 0).
const char* DeclaratorFromFvf(DWORD fvf, D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE]);
const char* FvfFromDeclarator(const D3DVERTEXELEMENT9* decl, DWORD* fvf);

} // namespace d3dx
