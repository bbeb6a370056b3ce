// The benchmark scene, shared by the benchmarks and the tests: an 800 x 600 view of a textured,
// depth-tested UV sphere of 20 000 triangles, drawn with a vertex shader and a four-instruction
// pixel shader. The device's tests draw it too and assemble their shaders with Scene::Assemble;
// the benchmarks and the device, D3DX, shader and text tests make their windowed devices with Params.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <d3d9.h>

namespace scene {

constexpr int kSegments = 100, kRings = 100; // 2 x 100 x 100 = 20 000 triangles
constexpr int kTextureWidth = 512, kTextureHeight = 256;

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

extern const char* const kVertexShader;
extern const char* const kPixelShader;

// Sphere of radius 1: (kSegments + 1) x (kRings + 1) vertices, two triangles per cell.
void MakeSphere(std::vector<Vertex>& v, std::vector<uint16_t>& idx);

// A procedural colour map (its first level).
std::vector<uint32_t> ColorTexel(int w, int h);

struct Scene {
    IDirect3DDevice9* dev = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    IDirect3DTexture9* color = nullptr;
    IDirect3DTexture9* normal = nullptr;
    IDirect3DVertexDeclaration9* decl = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    UINT vertexCount = 0, triangleCount = 0;
    float angle = 0;

    // The colour map (or a nearly flat normal map) in the managed pool, with a full chain of
    // box-filtered levels.
    static IDirect3DTexture9* FilledTexture(IDirect3DDevice9* dev, int w, int h, bool normalMap);
    // The token stream of a shader source; empty when it does not assemble, and then the
    // assembler's messages in *errors when asked.
    static std::vector<DWORD> Assemble(const char* src, std::string* errors = nullptr);

    bool Create(IDirect3DDevice9* device);
    void Release();
    // world x view x projection of the current angle, transposed into c0-c3.
    void Constants(UINT w, UINT h);
    void Draw(UINT w, UINT h);
};

// Windowed presentation of a w x h X8R8G8B8 back buffer with a depth buffer of the format asked
// for (none for D3DFMT_UNKNOWN), presenting immediately.
D3DPRESENT_PARAMETERS Params(UINT w, UINT h, HWND window, D3DFORMAT depth = D3DFMT_D24S8);

} // namespace scene
