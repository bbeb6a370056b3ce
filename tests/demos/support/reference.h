// An independent CPU evaluation of the programs' scene, for comparison with the device's pixels:
// the sphere's triangles projected with the test's own matrices, the vertex values that the
// shaders hand on computed per vertex and interpolated perspective-correctly at a pixel centre,
// and the textures sampled as the programs' sampler states say.
#pragma once

#include <cstdint>
#include <vector>

#include <d3dx9.h>

namespace demoref {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// Level 0 of a texture as 0xAARRGGBB texels, rows top-down.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> texels;
    uint32_t At(int x, int y) const { return texels[size_t(y) * width + x]; }
};
// Reads level 0 of an A8R8G8B8 or X8R8G8B8 texture (alpha 255 for X8R8G8B8); false otherwise.
bool ReadLevel0(IDirect3DTexture9* texture, Image& out);

enum Filter { Point, Linear };
enum Address { Wrap, Clamp };
struct Sampler {
    const Image* image = nullptr;
    Filter filter = Point;
    Address address = Wrap;
};
// Point: the texel under (u, v); linear: the four texels around (u W - 0.5, v H - 0.5).
Color Sample(const Sampler& s, float u, float v);

struct Vertex {
    D3DXVECTOR3 position, normal, tangent;
    D3DXVECTOR2 uv;
};
// The 44-byte vertices and the 16-bit indices of the program's buffers.
bool ReadMesh(IDirect3DVertexBuffer9* vb, IDirect3DIndexBuffer9* ib, std::vector<Vertex>& vertices,
              std::vector<uint16_t>& indices);

struct Scene {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    D3DXMATRIX world, view, projection;
    int width = 0, height = 0; // render target
    bool cullCounterClockwise = false;
    D3DXVECTOR3 lightDir{0, 0, 1}; // the direction the light travels, normalised
    D3DXVECTOR3 eye{0, 0, -50};
};

// What the vertex stage hands on, interpolated at a pixel: the texture coordinate, the
// per-vertex diffuse term (saturated at the vertex), the self-shadow factor of the bump-mapped
// paths (four times the diffuse term, saturated at the vertex: zero where the surface faces away
// from the light), and the light and half vectors in tangent space (x along the tangent, y along
// N x T, z along the normal), not renormalised.
struct Varyings {
    float u = 0, v = 0;
    float diffuse = 0, shadow = 0;
    D3DXVECTOR3 light, half;
};

// The scene's vertices through the vertex stage, ready to be evaluated at screen points.
class Evaluator {
public:
    explicit Evaluator(const Scene& scene);
    // Values at screen point (x, y) of the nearest triangle that covers it; false where none does.
    bool At(float x, float y, Varyings& out) const;

    struct VertexOut {
        float sx, sy, sz, rhw; // screen position and 1 / w
        float u, v, diffuse, shadow;
        D3DXVECTOR3 light, half;
    };

private:
    const Scene& scene_;
    std::vector<VertexOut> out_;
};

// One Newton step towards unit length: v (3 - v.v) / 2.
D3DXVECTOR3 Renormalise(const D3DXVECTOR3& v);
// A normal-map texel as a vector: 2 c - 1.
D3DXVECTOR3 Unpack(const Color& c);
inline float Saturate(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
inline float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// 0x00RRGGBB of a colour, saturated and rounded.
uint32_t ToPixel(const Color& c);
// Largest channel difference of two 0x..RRGGBB values.
int ChannelDistance(uint32_t a, uint32_t b);

} // namespace demoref
