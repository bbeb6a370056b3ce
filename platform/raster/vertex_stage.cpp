// Vertex fetch and the vertex stage: fixed-function transform and lighting, pre-transformed
// vertices, or the vertex shader over batches of vertices.
#include "raster/vertex_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace raster {
namespace {

// Turns raw vertex buffers into records of a position followed by the varyings the output layout
// asks for. PrepareVertexStage resolves the draw state once into a VertexSetup; DrawVertexRange
// gives the span of vertices a draw touches, and VerticesInRange tells whether the streams hold
// it. RunFixedFunction or RunShader then processes the span in order, both reading attributes
// through ElementData and FetchElement and writing the same record shape. ElementData answers null
// past a buffer and FetchElement does not test for it, so the range test belongs before either
// run.
float Half(uint16_t h)
{
    uint32_t sign = uint32_t(h >> 15) << 31, exp = (h >> 10) & 31, mant = h & 1023;
    uint32_t bits;
    if (exp == 0) {
        if (mant == 0) {
            bits = sign;
        } else {
            // A subnormal half is mant * 2^-24, which a float holds as a normal number, so it is
            // computed rather than shifted into place: mant 1 gives about 5.96e-8.
            float f = std::ldexp(float(mant), -24);
            return sign ? -f : f;
        }
    } else if (exp == 31) {
        bits = sign | 0x7F800000u | (mant << 13);
    } else {
        // Rebiases the exponent by 127 - 15 = 112 and widens the mantissa from 10 to 23 bits:
        // 0x3C00 has exp 15, giving 127 and the value 1.0.
        bits = sign | ((exp + 112) << 23) | (mant << 13);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Vertex data may sit at any byte offset, so values are copied out rather than read through a cast
// pointer, which would need alignment.
template <class T>
T Load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Row vector times matrix: translation sits in the fourth row and takes effect through v[3], 1 for
// points and 0 for directions. out must not overlap v, as v is read again for each component.
void Mul(const float* v, const D3DMATRIX& m, float* out)
{
    for (int j = 0; j < 4; ++j)
        out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}

// With row vectors the left factor applies first, so Product(world, view) goes through the world
// matrix and then the view.
D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Inverse transpose of the upper 3 x 3 part, for normals.
void NormalMatrix(const D3DMATRIX& m, float out[3][3])
{
    float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A matrix that cannot be inverted gives k = 0 and an all-zero result, which turns normals
    // into zero vectors instead of dividing by a vanishing determinant.
    float k = std::fabs(det) > 1e-30f ? 1.0f / det : 0.0f;
    // Inverse transpose = cofactor matrix / det.
    out[0][0] = A * k;
    out[0][1] = B * k;
    out[0][2] = C * k;
    out[1][0] = -(b * i - c * h) * k;
    out[1][1] = (a * i - c * g) * k;
    out[1][2] = -(a * h - b * g) * k;
    out[2][0] = (b * f - c * e) * k;
    out[2][1] = -(a * f - c * d) * k;
    out[2][2] = (a * e - b * d) * k;
}

inline void Normalize3(float* v)
{
    float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f) {
        v[0] /= l;
        v[1] /= l;
        v[2] /= l;
    }
}

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void ColorValue(const D3DCOLORVALUE& c, float* out)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// The smallest and largest index of the call, in plain loops per index size (they vectorise).
template <class T>
void IndexRangeOf(const void* data, UINT count, UINT& lo, UINT& hi)
{
    if (count == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    T a = T(~T(0)), b = 0;
    for (UINT i = 0; i < count; ++i) {
        T x;
        std::memcpy(&x, p + size_t(i) * sizeof(T), sizeof(T));
        a = x < a ? x : a;
        b = x > b ? x : b;
    }
    lo = a, hi = b;
}

void IndexRange(const DrawCall& c, UINT& lo, UINT& hi)
{
    if (c.indexSize == 2)
        IndexRangeOf<uint16_t>(c.indices, c.vertexCount, lo, hi);
    else
        IndexRangeOf<uint32_t>(c.indices, c.vertexCount, lo, hi);
}

} // namespace

// Widens one element to four floats; components the type lacks keep their part of (0, 0, 0, 1), as
// do all four for an unknown type. p must point at ElementSize(type) readable bytes.
void FetchElement(int type, const uint8_t* p, float* o)
{
    o[0] = 0.0f;
    o[1] = 0.0f;
    o[2] = 0.0f;
    o[3] = 1.0f;
    switch (type) {
    case D3DDECLTYPE_FLOAT4:
        o[3] = Load<float>(p + 12);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT3:
        o[2] = Load<float>(p + 8);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT2:
        o[1] = Load<float>(p + 4);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT1:
        o[0] = Load<float>(p);
        break;
    // A D3DCOLOR lies in memory as blue, green, red, alpha, so red comes from byte 2.
    case D3DDECLTYPE_D3DCOLOR:
        o[0] = float(p[2]) / 255.0f;
        o[1] = float(p[1]) / 255.0f;
        o[2] = float(p[0]) / 255.0f;
        o[3] = float(p[3]) / 255.0f;
        break;
    case D3DDECLTYPE_UBYTE4:
        for (int i = 0; i < 4; ++i)
            o[i] = float(p[i]);
        break;
    case D3DDECLTYPE_UBYTE4N:
        for (int i = 0; i < 4; ++i)
            o[i] = float(p[i]) / 255.0f;
        break;
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
        for (int i = 0; i < (type == D3DDECLTYPE_SHORT2 ? 2 : 4); ++i)
            o[i] = float(Load<int16_t>(p + 2 * i));
        break;
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_SHORT4N:
        // -32768 / 32767 falls just below -1, hence the clamp; both -32768 and -32767 give -1.
        for (int i = 0; i < (type == D3DDECLTYPE_SHORT2N ? 2 : 4); ++i)
            o[i] = std::max(-1.0f, float(Load<int16_t>(p + 2 * i)) / 32767.0f);
        break;
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_USHORT4N:
        for (int i = 0; i < (type == D3DDECLTYPE_USHORT2N ? 2 : 4); ++i)
            o[i] = float(Load<uint16_t>(p + 2 * i)) / 65535.0f;
        break;
    case D3DDECLTYPE_UDEC3: {
        uint32_t v = Load<uint32_t>(p);
        o[0] = float(v & 1023);
        o[1] = float((v >> 10) & 1023);
        o[2] = float((v >> 20) & 1023);
        break;
    }
    case D3DDECLTYPE_DEC3N: {
        uint32_t v = Load<uint32_t>(p);
        for (int i = 0; i < 3; ++i) {
            int32_t s = int32_t((v >> (10 * i)) & 1023);
            // Sign-extends the 10-bit field: 1023 becomes -1, and 512 becomes -512, which the
            // clamp below brings to -1.
            if (s & 512)
                s -= 1024;
            o[i] = std::max(-1.0f, float(s) / 511.0f);
        }
        break;
    }
    case D3DDECLTYPE_FLOAT16_2:
    case D3DDECLTYPE_FLOAT16_4:
        for (int i = 0; i < (type == D3DDECLTYPE_FLOAT16_2 ? 2 : 4); ++i)
            o[i] = Half(Load<uint16_t>(p + 2 * i));
        break;
    default:
        break;
    }
}

// Bytes per element, indexed by the D3DDECLTYPE value, so the table's order must follow that enum
// from FLOAT1 to FLOAT16_4. Other types count as 0 bytes.
int ElementSize(int type)
{
    static const int kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type >= 0 && type < 17 ? kSizes[type] : 0;
}

void PrepareVertexStage(VertexSetup& v, const DrawState& s, const VaryingLayout& out)
{
    v.out = out;
    v.layout = s.layout;
    for (int i = 0; i < kStreams; ++i)
        v.streams[i] = s.streams[i];
    // -1 marks an attribute the layout does not supply; the run functions test for it before
    // indexing the elements.
    v.position = v.positionT = v.normal = v.color[0] = v.color[1] = -1;
    for (int t = 0; t < sm1::kTexCoordSets; ++t)
        v.texcoord[t] = -1;
    // When the same usage appears twice the later element wins, as in RunShader's search.
    for (int i = 0; i < s.layout->count; ++i) {
        const VertexElement& e = s.layout->elements[i];
        if (e.usage == D3DDECLUSAGE_POSITION && e.usageIndex == 0)
            v.position = i;
        else if (e.usage == D3DDECLUSAGE_POSITIONT && e.usageIndex == 0)
            v.positionT = i;
        else if (e.usage == D3DDECLUSAGE_NORMAL && e.usageIndex == 0)
            v.normal = i;
        else if (e.usage == D3DDECLUSAGE_COLOR && e.usageIndex < 2)
            v.color[e.usageIndex] = i;
        else if (e.usage == D3DDECLUSAGE_TEXCOORD && e.usageIndex < sm1::kTexCoordSets)
            v.texcoord[e.usageIndex] = i;
    }
    // Transformed positions bypass vertex processing, a bound vertex shader included.
    v.pretransformed = v.positionT >= 0;
    v.program = v.pretransformed ? nullptr : s.vertexProgram;
    v.constants = s.vsConstants;
    v.constantCount = s.vsConstantCount;

    const DWORD* rs = s.renderStates;
    D3DMATRIX wv = Product(*s.world, *s.view);
    v.wvp = Product(wv, *s.projection);
    v.worldView = wv;
    NormalMatrix(wv, v.normalMatrix);
    v.lighting = rs[D3DRS_LIGHTING] != 0 && !v.pretransformed;
    v.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    v.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    v.specular = rs[D3DRS_SPECULARENABLE] != 0;
    v.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
    v.diffuseSource = int(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
    v.specularSource = int(rs[D3DRS_SPECULARMATERIALSOURCE]);
    v.ambientSource = int(rs[D3DRS_AMBIENTMATERIALSOURCE]);
    v.emissiveSource = int(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
    DWORD amb = rs[D3DRS_AMBIENT];
    v.ambient[0] = float((amb >> 16) & 255) / 255.0f;
    v.ambient[1] = float((amb >> 8) & 255) / 255.0f;
    v.ambient[2] = float(amb & 255) / 255.0f;
    v.ambient[3] = float(amb >> 24) / 255.0f;
    v.material = s.material;
    v.lightCount = s.lightCount;
    // Lights in camera space.
    for (int i = 0; i < s.lightCount; ++i) {
        const D3DLIGHT9& l = s.lights[i];
        CameraLight& c = v.lights[i];
        c.type = int(l.Type);
        ColorValue(l.Diffuse, c.diffuse);
        ColorValue(l.Specular, c.specular);
        ColorValue(l.Ambient, c.ambient);
        // The fourth component 1 lets the view matrix move the position; the 0 of the direction
        // below limits it to the upper 3 x 3 part, whose scale the normalising then removes.
        float p[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f}, pc[4];
        Mul(p, *s.view, pc);
        std::memcpy(c.position, pc, sizeof(float) * 3);
        float d[4] = {l.Direction.x, l.Direction.y, l.Direction.z, 0.0f}, dc[4];
        Mul(d, *s.view, dc);
        std::memcpy(c.direction, dc, sizeof(float) * 3);
        Normalize3(c.direction);
        c.range = l.Range;
        c.falloff = l.Falloff;
        c.att[0] = l.Attenuation0;
        c.att[1] = l.Attenuation1;
        c.att[2] = l.Attenuation2;
        // Theta and Phi are full cone angles, so half of each is used: a Phi of 120 degrees gives
        // cosPhi = cos 60 = 0.5. Light can then compare cosines without an inverse cosine per
        // vertex.
        c.cosTheta = std::cos(l.Theta * 0.5f);
        c.cosPhi = std::cos(l.Phi * 0.5f);
    }
    // Without a pixel program the texture stages consume the coordinates, so RunShader must apply
    // their coordinate indices; a pixel program gets the output sets under their own numbers.
    v.stageCoordinates = s.pixelProgram == nullptr;
    // Texture coordinates of each output set: the stage's coordinate index and transform.
    for (int t = 0; t < kTextureStages; ++t) {
        DWORD index = s.stageStates[t][D3DTSS_TEXCOORDINDEX];
        v.texSource[t] = int(index & 0xFFFF) & 7;
        DWORD flags = s.stageStates[t][D3DTSS_TEXTURETRANSFORMFLAGS];
        v.texTransform[t] = (flags & 0xFF) != D3DTTFF_DISABLE;
        v.texMatrix[t] = s.textureTransforms[t];
    }
}

namespace {

// Takes a material colour from the vertex when colorVertex and the source ask for it and the
// vertex has that colour; otherwise, a null vc0 or vc1 included, from the material.
void Material(const VertexSetup& v, int source, const D3DCOLORVALUE& fallback, const float* vc0, const float* vc1,
              float* out)
{
    if (v.colorVertex && source == D3DMCS_COLOR1 && vc0) {
        std::memcpy(out, vc0, 16);
        return;
    }
    if (v.colorVertex && source == D3DMCS_COLOR2 && vc1) {
        std::memcpy(out, vc1, 16);
        return;
    }
    ColorValue(fallback, out);
}

// Works in camera space, so posCam and nrm must both be given there. nrm is used as it comes: a
// length other than 1 scales the light. diffuse receives the emissive, ambient and diffuse parts
// together, while specular stays separate for its own varying.
void Light(const VertexSetup& v, const float* posCam, const float* nrm, const float* vc0, const float* vc1,
           float* diffuse, float* specular)
{
    float md[4], ms[4], ma[4], me[4];
    Material(v, v.diffuseSource, v.material.Diffuse, vc0, vc1, md);
    Material(v, v.specularSource, v.material.Specular, vc0, vc1, ms);
    Material(v, v.ambientSource, v.material.Ambient, vc0, vc1, ma);
    Material(v, v.emissiveSource, v.material.Emissive, vc0, vc1, me);
    float amb[3] = {v.ambient[0], v.ambient[1], v.ambient[2]}, dif[3] = {0, 0, 0}, spe[3] = {0, 0, 0};
    // Towards the viewer: from the vertex to the eye, or with the viewer at infinity straight back
    // against the view direction (+z).
    float view[3] = {0.0f, 0.0f, -1.0f};
    if (v.localViewer) {
        view[0] = -posCam[0];
        view[1] = -posCam[1];
        view[2] = -posCam[2];
        Normalize3(view);
    }
    for (int i = 0; i < v.lightCount; ++i) {
        const CameraLight& l = v.lights[i];
        float ldir[3];
        float atten = 1.0f, spot = 1.0f;
        if (l.type == D3DLIGHT_DIRECTIONAL) {
            ldir[0] = -l.direction[0];
            ldir[1] = -l.direction[1];
            ldir[2] = -l.direction[2];
        } else {
            ldir[0] = l.position[0] - posCam[0];
            ldir[1] = l.position[1] - posCam[1];
            ldir[2] = l.position[2] - posCam[2];
            float d = std::sqrt(Dot3(ldir, ldir));
            // Beyond its range a light adds nothing, its ambient part included.
            if (d > l.range)
                continue;
            // A vertex exactly at the light keeps a zero direction, so it gets ambient light but
            // no diffuse or specular.
            if (d > 0.0f)
                ldir[0] /= d, ldir[1] /= d, ldir[2] /= d;
            // Attenuation of (1, 0, 0.25) at distance 2 gives 1 / (1 + 0 + 1) = 0.5; a divisor of
            // 0 or less counts as no attenuation.
            float den = l.att[0] + l.att[1] * d + l.att[2] * d * d;
            atten = den > 0.0f ? 1.0f / den : 1.0f;
            if (l.type == D3DLIGHT_SPOT) {
                float rho = -Dot3(l.direction, ldir);
                if (rho <= l.cosPhi)
                    spot = 0.0f;
                else if (rho < l.cosTheta) {
                    // Here cosPhi < rho < cosTheta, so the divisor is positive. With cosPhi 0.5,
                    // cosTheta 0.9 and rho 0.7, t is 0.5, and a falloff of 2 makes it 0.25.
                    float t = (rho - l.cosPhi) / (l.cosTheta - l.cosPhi);
                    spot = l.falloff == 1.0f ? t : std::pow(t, l.falloff);
                }
            }
        }
        float k = atten * spot;
        for (int c = 0; c < 3; ++c)
            amb[c] += k * l.ambient[c];
        float nl = Dot3(nrm, ldir);
        if (nl > 0.0f) {
            for (int c = 0; c < 3; ++c)
                dif[c] += k * nl * l.diffuse[c];
            if (v.specular && v.material.Power >= 0.0f) { // the power ranges from 0 up
                float h[3] = {ldir[0] + view[0], ldir[1] + view[1], ldir[2] + view[2]};
                Normalize3(h);
                float nh = Dot3(nrm, h);
                if (nh > 0.0f) {
                    float p = std::pow(nh, v.material.Power); // 1 at power 0
                    for (int c = 0; c < 3; ++c)
                        spe[c] += k * p * l.specular[c];
                }
            }
        }
    }
    // Emissive light is added as it is, while the ambient and diffuse sums are scaled by the
    // material: me 0.1, ma 0.5, amb 0.2, md 0.8 and dif 0.5 give 0.1 + 0.1 + 0.4 = 0.6.
    for (int c = 0; c < 3; ++c) {
        diffuse[c] = std::min(1.0f, std::max(0.0f, me[c] + ma[c] * amb[c] + md[c] * dif[c]));
        specular[c] = std::min(1.0f, std::max(0.0f, ms[c] * spe[c]));
    }
    // Alpha comes straight from the material or vertex colour; lights do not change it.
    diffuse[3] = std::min(1.0f, std::max(0.0f, md[3]));
    specular[3] = std::min(1.0f, std::max(0.0f, ms[3]));
}

// Pointer to element i of vertex `index`, or null when it lies past the buffer.
inline const uint8_t* ElementData(const VertexSetup& v, int i, UINT index)
{
    const VertexElement& e = v.layout->elements[i];
    const StreamSource& s = v.streams[e.stream];
    size_t at = size_t(index) * s.stride + size_t(e.offset);
    if (at + size_t(ElementSize(e.type)) > s.size)
        return nullptr;
    return s.data + at;
}

} // namespace

// For an indexed draw the span runs from the lowest to the highest index, gaps included: indices 4
// to 9 with base 100 give first 104, count 6 and lowestIndex 4, and the record of index i is then
// number i - lowestIndex. Returns false if the base moves the start below 0.
bool DrawVertexRange(const DrawCall& call, UINT& first, UINT& count, UINT& lowestIndex)
{
    first = call.firstVertex;
    count = call.vertexCount;
    lowestIndex = 0;
    if (!call.indices)
        return true;
    UINT lo = 0xFFFFFFFFu, hi = 0;
    IndexRange(call, lo, hi);
    // Signed 64-bit arithmetic, since the base may be negative and the sum may pass 32 bits.
    const int64_t start = int64_t(call.baseVertex) + lo;
    if (start < 0)
        return false;
    first = UINT(start);
    count = hi - lo + 1;
    lowestIndex = lo;
    return true;
}

// Checking the last vertex is enough, as an element's end never shrinks with a higher vertex
// index. Stride 32, offset 12, a FLOAT3 and 4 vertices from 0 end at 96 + 12 + 12 = 120, which
// fits a 128-byte stream.
bool VerticesInRange(const VertexSetup& v, UINT first, UINT count)
{
    if (count == 0)
        return true;
    uint64_t last = uint64_t(first) + count - 1;
    // The run functions compute vertex indices as 32-bit values, so a span past that limit would
    // wrap round.
    if (last > 0xFFFFFFFFull)
        return false;
    for (int i = 0; i < v.layout->count; ++i) {
        const VertexElement& e = v.layout->elements[i];
        const StreamSource& s = v.streams[e.stream];
        uint64_t end = last * s.stride + uint64_t(e.offset) + uint64_t(ElementSize(e.type));
        if (end > s.size)
            return false;
    }
    return true;
}

// out needs room for count * stride floats. A record holds the position in floats 0 to 3 and then
// the varyings, whose layout offsets count from float 4; a negative offset means that varying is
// not carried.
void RunFixedFunction(const VertexSetup& v, UINT first, int count, float* out)
{
    const int stride = v.out.stride();
    for (int k = 0; k < count; ++k) {
        UINT index = first + UINT(k);
        float* o = out + size_t(k) * stride;
        float pos[4], col0[4], col1[4];
        bool has0 = false, has1 = false;
        // A colour missing from the layout or lying past its buffer counts as absent, so the
        // defaults or the material apply.
        if (v.color[0] >= 0 && ElementData(v, v.color[0], index)) {
            FetchElement(v.layout->elements[v.color[0]].type, ElementData(v, v.color[0], index), col0);
            has0 = true;
        }
        if (v.color[1] >= 0 && ElementData(v, v.color[1], index)) {
            FetchElement(v.layout->elements[v.color[1]].type, ElementData(v, v.color[1], index), col1);
            has1 = true;
        }
        float diffuse[4] = {1, 1, 1, 1}, specular[4] = {0, 0, 0, 0};
        if (v.pretransformed) {
            FetchElement(v.layout->elements[v.positionT].type, ElementData(v, v.positionT, index), pos);
            o[0] = pos[0];
            o[1] = pos[1];
            o[2] = pos[2];
            o[3] = pos[3]; // 1/w
            if (has0)
                std::memcpy(diffuse, col0, 16);
            if (has1)
                std::memcpy(specular, col1, 16);
        } else {
            if (v.position >= 0)
                FetchElement(v.layout->elements[v.position].type, ElementData(v, v.position, index), pos);
            else
                pos[0] = pos[1] = pos[2] = 0.0f, pos[3] = 1.0f;
            // Overrides any fourth component the element supplied, so the transform treats the
            // position as a point.
            pos[3] = 1.0f;
            Mul(pos, v.wvp, o);
            if (v.lighting) {
                // A layout without normals leaves n zero; diffuse and specular light then vanish,
                // while ambient and emissive remain.
                float pc[4], n[4] = {0, 0, 0, 0}, nc[3];
                Mul(pos, v.worldView, pc);
                if (v.normal >= 0)
                    FetchElement(v.layout->elements[v.normal].type, ElementData(v, v.normal, index), n);
                for (int r = 0; r < 3; ++r)
                    nc[r] = n[0] * v.normalMatrix[0][r] + n[1] * v.normalMatrix[1][r] + n[2] * v.normalMatrix[2][r];
                // Scaling changes a normal's length: a uniform scale by 2 halves it through the
                // inverse transpose, and with this state off the lighting dims accordingly.
                if (v.normalize)
                    Normalize3(nc);
                Light(v, pc, nc, has0 ? col0 : nullptr, has1 ? col1 : nullptr, diffuse, specular);
            } else {
                if (has0)
                    std::memcpy(diffuse, col0, 16);
                if (has1)
                    std::memcpy(specular, col1, 16);
            }
        }
        if (v.out.color[0] >= 0)
            std::memcpy(o + 4 + v.out.color[0], diffuse, 16);
        if (v.out.color[1] >= 0)
            std::memcpy(o + 4 + v.out.color[1], specular, 16);
        for (int t = 0; t < sm1::kTexCoordSets; ++t) {
            if (v.out.tex[t] < 0)
                continue;
            float tc[4] = {0, 0, 0, 1};
            int src = v.texSource[t];
            // Outputs may share a source: with coordinate index 0 on stages 0 and 1, both take
            // input set 0, each with its own matrix. A missing set stays (0, 0, 0, 1) and is still
            // transformed.
            if (v.texcoord[src] >= 0)
                FetchElement(v.layout->elements[v.texcoord[src]].type, ElementData(v, v.texcoord[src], index), tc);
            if (v.texTransform[t]) {
                float r[4];
                Mul(tc, v.texMatrix[t], r);
                std::memcpy(tc, r, 16);
            }
            std::memcpy(o + 4 + v.out.tex[t], tc, 16);
        }
    }
}

// Spreads vertices into one array per component, runs the program on up to kVertexLanes at a time
// and gathers the outputs into records. v.program must be set, which rules out pre-transformed
// draws. batch is scratch space, overwritten by each pass.
void RunShader(const VertexSetup& v, UINT first, int count, float* out, sm1::VertexBatch& batch)
{
    const int stride = v.out.stride();
    const sm1::VertexProgram& prog = *v.program;
    for (int base = 0; base < count; base += sm1::kVertexLanes) {
        int n = std::min(sm1::kVertexLanes, count - base);
        batch.count = n;
        // Inputs the program reads start as (0, 0, 0, 1); the declared ones are then fetched.
        for (int r = 0; r < sm1::kVertexInputs; ++r)
            if (prog.inputsRead & (1u << r))
                for (int c = 0; c < 4; ++c)
                    std::fill(batch.in[r][c], batch.in[r][c] + n, c == 3 ? 1.0f : 0.0f);
        for (const sm1::VertexInput& in : prog.inputs) {
            int element = -1;
            for (int i = 0; i < v.layout->count; ++i)
                if (v.layout->elements[i].usage == in.usage && v.layout->elements[i].usageIndex == in.usageIndex)
                    element = i;
            // An input the layout lacks keeps the default filled in above.
            if (element < 0 || in.reg >= sm1::kVertexInputs)
                continue;
            int type = v.layout->elements[element].type;
            for (int k = 0; k < n; ++k) {
                float f[4];
                FetchElement(type, ElementData(v, element, first + UINT(base + k)), f);
                for (int c = 0; c < 4; ++c)
                    batch.in[in.reg][c][k] = f[c];
            }
        }
        // Outputs the program does not write keep these values.
        for (int c = 0; c < 4; ++c) {
            // The batch is reused, so without these fills values of earlier vertices would show up
            // in outputs the program leaves alone.
            if (!(prog.outputs & sm1::kOutPosition))
                std::fill(batch.oPos[c], batch.oPos[c] + n, c == 3 ? 1.0f : 0.0f);
            if (!(prog.outputs & sm1::kOutDiffuse))
                std::fill(batch.oD[0][c], batch.oD[0][c] + n, 1.0f);
            if (!(prog.outputs & sm1::kOutSpecular))
                std::fill(batch.oD[1][c], batch.oD[1][c] + n, 0.0f);
            // Tested per component: a program that writes x and y of a set, mask 3, gets z = 0 and
            // w = 1.
            for (int t = 0; t < sm1::kTexCoordSets; ++t)
                if ((prog.texCoordMask[t] & (1 << c)) == 0)
                    std::fill(batch.oT[t][c], batch.oT[t][c] + n, c == 3 ? 1.0f : 0.0f);
        }
        sm1::RunVertexProgram(prog, v.constants, v.constantCount, batch);
        for (int k = 0; k < n; ++k) {
            float* o = out + size_t(base + k) * stride;
            for (int c = 0; c < 4; ++c)
                o[c] = batch.oPos[c][k];
            for (int d = 0; d < 2; ++d)
                if (v.out.color[d] >= 0)
                    for (int c = 0; c < 4; ++c)
                        o[4 + v.out.color[d] + c] = batch.oD[d][c][k];
            for (int t = 0; t < sm1::kTexCoordSets; ++t) {
                if (v.out.tex[t] < 0)
                    continue;
                // Texture stages read the shader's output set their coordinate index names.
                const int from = v.stageCoordinates ? v.texSource[t] : t;
                // With no pixel program and coordinate index 2 on stage 0, the shader's output set
                // 2 lands in varying set 0. No texture matrix is applied on this path.
                for (int c = 0; c < 4; ++c)
                    o[4 + v.out.tex[t] + c] = batch.oT[from][c][k];
            }
        }
    }
}

} // namespace raster
