// Internal: the mesh object and the helpers that read and write mesh data through its interface.
#pragma once

#include <d3dx9.h>

#include <string>
#include <vector>

namespace d3dx {

// Creates a mesh with validated arguments (counts, options, declaration); why explains a refusal.
HRESULT CreateMesh(DWORD faces, DWORD vertices, DWORD options, const D3DVERTEXELEMENT9* decl, IDirect3DDevice9* device,
                   ID3DXMesh** out, std::string* why);

// The mesh's indices as 32-bit values.
HRESULT ReadIndices(ID3DXBaseMesh* mesh, std::vector<uint32_t>& indices);
// One element of every vertex as `components` floats (from an element of any type). call: the one a
// refusal names (the mesh has no such element).
HRESULT ReadElements(const char* call, ID3DXBaseMesh* mesh, BYTE usage, BYTE index, int components,
                     std::vector<float>& out);
// Writes `components` floats per vertex into an element.
HRESULT WriteElements(const char* call, ID3DXBaseMesh* mesh, BYTE usage, BYTE index, int components,
                      const std::vector<float>& in);
// The refusal of a call that needs an element the mesh does not have.
HRESULT RefuseMissing(const char* call, BYTE usage, BYTE index);
// Why the mesh computations refuse a mesh.
extern const char* const kIndexOutOfRange;

} // namespace d3dx
