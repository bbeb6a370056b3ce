/*
 * Reads textures and meshes back from Direct3D into plain arrays and computes on the CPU what the
 * vertex and pixel stages yield at a screen point. The Evaluator constructor runs the vertex stage
 * once over the scene's vertices; At then searches the triangles for the nearest one covering a
 * point and interpolates the stored results. Sample, Unpack and Renormalise supply the steps of a
 * pixel shader, and ToPixel and ChannelDistance turn a colour into 8-bit form and measure how far
 * two such pixels differ.
 */
#include "reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace demoref {

// Fails before touching the output if the texture is null, has another format or cannot be locked.
// For X8R8G8B8 the unused top byte is forced to 255, so later alpha reads give 1.
bool ReadLevel0(IDirect3DTexture9* texture, Image& out)
{
    if (!texture)
        return false;
    D3DSURFACE_DESC desc;
    if (FAILED(texture->GetLevelDesc(0, &desc)) || (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return false;
    D3DLOCKED_RECT lr;
    if (FAILED(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)))
        return false;
    out.width = int(desc.Width);
    out.height = int(desc.Height);
    out.texels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Pitch counts bytes and may exceed width * 4, so the row is stepped on a byte pointer
        // before the cast.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
        for (int x = 0; x < out.width; ++x)
            out.texels[size_t(y) * out.width + x] = desc.Format == D3DFMT_X8R8G8B8 ? (row[x] | 0xFF000000u) : row[x];
    }
    texture->UnlockRect(0);
    return true;
}

namespace {

// Maps any texel index into 0..n-1. With n = 256, index -1 becomes 0 under Clamp and 255 when
// wrapping.
int AddressOf(int i, int n, Address mode)
{
    if (mode == Clamp)
        return std::clamp(i, 0, n - 1);
    i %= n;
    return i < 0 ? i + n : i;
}

Color Texel(const Sampler& s, int x, int y)
{
    const Image& im = *s.image;
    uint32_t t = im.At(AddressOf(x, im.width, s.address), AddressOf(y, im.height, s.address));
    return {float((t >> 16) & 255) / 255.0f, float((t >> 8) & 255) / 255.0f, float(t & 255) / 255.0f,
            float(t >> 24) / 255.0f};
}

} // namespace

Color Sample(const Sampler& s, float u, float v)
{
    const Image& im = *s.image;
    if (s.filter == Point)
        return Texel(s, int(std::floor(u * im.width)), int(std::floor(v * im.height)));
    // Texel centres lie at half positions, hence the 0.5: with width 256, u = 1/256 gives fx =
    // 0.5, an even blend of texels 0 and 1. At u = 0, x0 is -1 and the address mode picks the
    // neighbour.
    const double fx = double(u) * im.width - 0.5, fy = double(v) * im.height - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float ax = float(fx - x0), ay = float(fy - y0);
    const Color c00 = Texel(s, x0, y0), c10 = Texel(s, x0 + 1, y0), c01 = Texel(s, x0, y0 + 1),
                c11 = Texel(s, x0 + 1, y0 + 1);
    auto mix = [&](float a, float b, float c, float d) {
        const float top = a + (b - a) * ax, bottom = c + (d - c) * ax;
        return top + (bottom - top) * ay;
    };
    return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
            mix(c00.a, c10.a, c01.a, c11.a)};
}

// A failed index buffer lock returns false with the vertices already replaced, so use neither
// vector unless the result is true.
bool ReadMesh(IDirect3DVertexBuffer9* vb, IDirect3DIndexBuffer9* ib, std::vector<Vertex>& vertices,
              std::vector<uint16_t>& indices)
{
    if (!vb || !ib)
        return false;
    D3DVERTEXBUFFER_DESC vd;
    D3DINDEXBUFFER_DESC id;
    if (FAILED(vb->GetDesc(&vd)) || FAILED(ib->GetDesc(&id)) || id.Format != D3DFMT_INDEX16)
        return false;
    void* p = nullptr;
    if (FAILED(vb->Lock(0, 0, &p, D3DLOCK_READONLY)))
        return false;
    // A vertex is 44 bytes, 11 floats: position, normal and tangent with three each, then two for
    // uv.
    const size_t count = vd.Size / 44;
    vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        float f[11];
        std::memcpy(f, static_cast<const uint8_t*>(p) + 44 * i, sizeof(f));
        vertices[i].position = D3DXVECTOR3(f[0], f[1], f[2]);
        vertices[i].normal = D3DXVECTOR3(f[3], f[4], f[5]);
        vertices[i].tangent = D3DXVECTOR3(f[6], f[7], f[8]);
        vertices[i].uv = D3DXVECTOR2(f[9], f[10]);
    }
    vb->Unlock();
    if (FAILED(ib->Lock(0, 0, &p, D3DLOCK_READONLY)))
        return false;
    indices.resize(id.Size / 2);
    std::memcpy(indices.data(), p, indices.size() * 2);
    ib->Unlock();
    return true;
}

namespace {

// Row vector times the upper 3x3 part; the translation row is left out because directions must not
// move with the object.
D3DXVECTOR3 Rotate(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    return D3DXVECTOR3(v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
                       v.x * m._13 + v.y * m._23 + v.z * m._33);
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0 ? v / l : v;
}

using VertexOut = Evaluator::VertexOut;

// The vertex stage's values of one vertex, as the shaders compute them in world space.
VertexOut Transform(const Scene& s, const Vertex& in)
{
    VertexOut o;
    const D3DXMATRIX wvp = s.world * s.view * s.projection;
    D3DXVECTOR4 clip;
    D3DXVECTOR4 p(in.position.x, in.position.y, in.position.z, 1.0f);
    D3DXVec4Transform(&clip, &p, &wvp);
    o.rhw = 1.0f / clip.w;
    o.sx = (clip.x * o.rhw + 1.0f) * 0.5f * float(s.width);
    // Clip y points up and screen y down, so y/w = 1 lands on row 0.
    o.sy = (1.0f - clip.y * o.rhw) * 0.5f * float(s.height);
    o.sz = clip.z * o.rhw;

    const D3DXVECTOR3 n = Rotate(in.normal, s.world), t = Rotate(in.tangent, s.world);
    D3DXVECTOR3 b;
    D3DXVec3Cross(&b, &n, &t);
    const D3DXVECTOR3 l = -s.lightDir;
    D3DXVECTOR4 pw;
    D3DXVec4Transform(&pw, &p, &s.world);
    const D3DXVECTOR3 e = Normalised(s.eye - D3DXVECTOR3(pw.x, pw.y, pw.z));
    const D3DXVECTOR3 h = Normalised(l + e);
    o.u = in.uv.x;
    o.v = in.uv.y;
    o.diffuse = Saturate(Dot(n, l));
    // Reaches 1 once N.L is 0.25, which leaves only a narrow ramp next to the terminator.
    o.shadow = Saturate(4.0f * Dot(n, l));
    // Dot products with t, b and n express the vector in the tangent frame, the space of the
    // normal map's vectors.
    o.light = D3DXVECTOR3(Dot(l, t), Dot(l, b), Dot(l, n));
    o.half = D3DXVECTOR3(Dot(h, t), Dot(h, b), Dot(h, n));
    return o;
}

} // namespace

Evaluator::Evaluator(const Scene& scene) : scene_(scene), out_(scene.vertices.size())
{
    for (size_t i = 0; i < scene.vertices.size(); ++i)
        out_[i] = Transform(scene, scene.vertices[i]);
}

// Returns false and leaves the output unwritten when no triangle covers the point. Indices are
// used unchecked, so each must be below the vertex count.
bool Evaluator::At(float x, float y, Varyings& out) const
{
    const Scene& s = scene_;
    const std::vector<VertexOut>& vo = out_;

    float bestZ = std::numeric_limits<float>::max();
    bool found = false;
    for (size_t f = 0; f + 2 < s.indices.size(); f += 3) {
        const VertexOut& a = vo[s.indices[f]];
        const VertexOut& b = vo[s.indices[f + 1]];
        const VertexOut& c = vo[s.indices[f + 2]];
        const float area = (b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx);
        if (area == 0.0f)
            continue;
        // y grows downwards: a positive area is clockwise on the screen.
        if (s.cullCounterClockwise && area < 0.0f)
            continue;
        // Dividing by the signed area makes the weights positive inside a triangle of either
        // winding.
        const float w0 = ((b.sx - x) * (c.sy - y) - (b.sy - y) * (c.sx - x)) / area;
        const float w1 = ((c.sx - x) * (a.sy - y) - (c.sy - y) * (a.sx - x)) / area;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0)
            continue;
        // Depth after the divide by w is linear on the screen, so it takes the plain weights,
        // unlike the varyings below.
        const float z = w0 * a.sz + w1 * b.sz + w2 * c.sz;
        // At equal depth the earlier triangle stays.
        if (z < 0 || z > 1 || z >= bestZ)
            continue;
        bestZ = z;
        found = true;
        // Perspective-correct weights.
        float p0 = w0 * a.rhw, p1 = w1 * b.rhw, p2 = w2 * c.rhw;
        // Example: weights 0.5, 0.5, 0 with rhw 1, 0.5, 1 give 0.5 and 0.25, sum 0.75, so the
        // nearer vertex counts 2/3.
        const float sum = p0 + p1 + p2;
        p0 /= sum, p1 /= sum, p2 /= sum;
        out.u = p0 * a.u + p1 * b.u + p2 * c.u;
        out.v = p0 * a.v + p1 * b.v + p2 * c.v;
        out.diffuse = p0 * a.diffuse + p1 * b.diffuse + p2 * c.diffuse;
        out.shadow = p0 * a.shadow + p1 * b.shadow + p2 * c.shadow;
        out.light = p0 * a.light + p1 * b.light + p2 * c.light;
        out.half = p0 * a.half + p1 * b.half + p2 * c.half;
    }
    return found;
}

D3DXVECTOR3 Renormalise(const D3DXVECTOR3& v) { return v * (1.5f - 0.5f * Dot(v, v)); }

D3DXVECTOR3 Unpack(const Color& c) { return D3DXVECTOR3(2 * c.r - 1, 2 * c.g - 1, 2 * c.b - 1); }

uint32_t ToPixel(const Color& c)
{
    // Clamps first, then rounds to nearest: 0.5 gives 127.5 and so 128.
    auto q = [](float x) { return uint32_t(std::lround(Saturate(x) * 255.0f)); };
    return (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

// Largest difference over blue, green and red, with the top byte ignored: 0x102030 against
// 0x112530 gives 5.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
}

} // namespace demoref
