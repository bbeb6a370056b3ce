/*
 * Turns clip-space or pretransformed vertices into setup records (bounds, edge functions and
 * interpolation planes) appended to a SetupArena. PrepareSetup must run first, since it condenses
 * the draw state into the SetupContext that all later steps read. ProjectVertices then fills a
 * screen form and a code byte for each vertex, and SetupPrimitives gathers the corners of a range
 * of primitives and sends them down the triangle, line or point path. Triangles reuse the
 * projected forms and return to clip space only when a plane cuts them, while lines and points
 * project their own corners. Culling, fill mode and rejection against the bounds come last, in
 * screen space, so one primitive may yield no record or several.
 */
#include "raster/setup.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace raster {
namespace {

constexpr int kMaxFloats = 4 + kMaxVaryings; // position and every varying
// A convex polygon gains at most one corner per plane, so a triangle cut by six planes has at most
// 9 corners and fits.
constexpr int kMaxClipVerts = 16;

// A vertex in screen space: x, y, z, 1/w, then the varyings divided by w.
struct ScreenVertex {
    float f[kMaxFloats];
};

// Writes 4 + attrCount floats to f. Returns false when the vertex cannot be drawn, and f may then
// be partly written.
bool Project(const SetupContext& c, const float* v, float* f)
{
    if (c.pretransformed) {
        float rhw = v[3];
        // The negated comparison also catches NaN. A zero, NaN or infinite rhw becomes 1, which
        // leaves the varyings undivided.
        if (!(std::fabs(rhw) > 0.0f) || !std::isfinite(rhw))
            rhw = 1.0f;
        f[0] = v[0];
        f[1] = v[1];
        f[2] = v[2];
        f[3] = rhw;
        for (int i = 0; i < c.attrCount; ++i)
            f[4 + i] = v[4 + i] * rhw;
    } else {
        // Rejects zero, negative and NaN w before the division below.
        if (!(v[3] > 0.0f))
            return false;
        float iw = 1.0f / v[3];
        f[0] = c.vpX + c.vpHalfW * (1.0f + v[0] * iw);
        // Clip-space y points up and screen y points down, hence the minus: y/w = 1 lands on the
        // top edge of the viewport, vpY.
        f[1] = c.vpY + c.vpHalfH * (1.0f - v[1] * iw);
        f[2] = c.minZ + c.zScale * (v[2] * iw);
        f[3] = iw;
        for (int i = 0; i < c.attrCount; ++i)
            f[4 + i] = v[4 + i] * iw;
    }
    // The fixed-point rasteriser covers the guard band; anything beyond it is not drawn.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(f[i]))
            return false;
    // The limit also keeps the fixed-point maths in range: 30000 * 256 = 7,680,000, so an edge
    // delta is at most 15,360,000 and fits int32_t, while products of two deltas need the int64_t
    // used later.
    return std::fabs(f[0]) < 30000.0f && std::fabs(f[1]) < 30000.0f;
}

// Adds one record and returns its header, with *planes set to the floats after it: attrCount base
// values, then attrCount x steps, then attrCount y steps. Both pointers lead into out.words, so
// they hold only until the next Append, which may move the storage. The offsets are word positions
// and stay valid when it grows.
Setup* Append(SetupArena& out, int attrCount, float** planes)
{
    const size_t at = out.words.size();
    out.words.resize(at + SetupWords(attrCount));
    out.offsets.push_back(uint32_t(at));
    *planes = reinterpret_cast<float*>(out.words.data() + at + kSetupHeaderWords);
    return reinterpret_cast<Setup*>(out.words.data() + at);
}

// Signed distance of a clip-space vertex from a plane, zero or more on the inside. It is linear in
// the vertex, which lets the clippers find a crossing from the two end distances. The plane number
// is also the bit number in the vertex codes.
inline float Dist(int plane, const float* v, float gx, float gy)
{
    switch (plane) {
    case 0:
        return v[2]; // near: z >= 0
    case 1:
        return v[3] - v[2]; // far: z <= w
    case 2:
        return v[0] + gx * v[3]; // left
    case 3:
        return gx * v[3] - v[0]; // right
    case 4:
        return v[1] + gy * v[3]; // bottom
    default:
        return gy * v[3] - v[1]; // top
    }
}

void TriangleFromScreen(const SetupContext& c, const float* const sv[3], const float* flat, SetupArena& out);

void ScreenLine(const SetupContext& c, const float* a, const float* b, SetupArena& out)
{
    // Pixel centres lie on whole coordinates, so the ends round to the nearest pixel: a span from
    // 10.4 to 12.6 covers 10 to 13.
    const int x0 = int(std::floor(std::min(a[0], b[0]) + 0.5f)), x1 = int(std::floor(std::max(a[0], b[0]) + 0.5f));
    const int y0 = int(std::floor(std::min(a[1], b[1]) + 0.5f)), y1 = int(std::floor(std::max(a[1], b[1]) + 0.5f));
    const int minX = std::max(x0, c.bounds.minX), maxX = std::min(x1, c.bounds.maxX);
    const int minY = std::max(y0, c.bounds.minY), maxY = std::min(y1, c.bounds.maxY);
    if (minX > maxX || minY > maxY)
        return;
    float* planes;
    Setup* s = Append(out, c.attrCount, &planes);
    s->kind = PrimitiveKind::Line;
    s->minX = minX;
    s->maxX = maxX;
    s->minY = minY;
    s->maxY = maxY;
    // The start and delta are those of the whole line, not of the part within the bounds, so
    // trimming the box does not shift the interpolation.
    s->x0 = a[0];
    s->y0 = a[1];
    s->lineDx = b[0] - a[0];
    s->lineDy = b[1] - a[1];
    s->z[0] = a[2];
    // For a line, the second plane term is the difference from end to end, not a step per pixel as
    // in a triangle, and the third is unused and zero.
    s->z[1] = b[2] - a[2];
    s->z[2] = 0.0f;
    s->w[0] = a[3];
    s->w[1] = b[3] - a[3];
    s->w[2] = 0.0f;
    for (int i = 0; i < c.attrCount; ++i) {
        planes[i] = a[4 + i];
        planes[c.attrCount + i] = b[4 + i] - a[4 + i];
        planes[2 * c.attrCount + i] = 0.0f;
    }
}

void ScreenPoint(const SetupContext& c, const float* a, SetupArena& out)
{
    int x = int(std::floor(a[0] + 0.5f)), y = int(std::floor(a[1] + 0.5f));
    if (x < c.bounds.minX || x > c.bounds.maxX || y < c.bounds.minY || y > c.bounds.maxY)
        return;
    float* planes;
    Setup* s = Append(out, c.attrCount, &planes);
    s->kind = PrimitiveKind::Point;
    s->minX = s->maxX = x;
    s->minY = s->maxY = y;
    s->x0 = a[0];
    s->y0 = a[1];
    s->z[0] = a[2];
    // A point has one value throughout, so both steps are zero.
    s->z[1] = s->z[2] = 0.0f;
    s->w[0] = a[3];
    s->w[1] = s->w[2] = 0.0f;
    for (int i = 0; i < c.attrCount; ++i) {
        planes[i] = a[4 + i];
        planes[c.attrCount + i] = planes[2 * c.attrCount + i] = 0.0f;
    }
}

void TriangleFromScreen(const SetupContext& c, const float* const sv[3], const float* flat, SetupArena& out)
{
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        // Round to the nearest 1/256 (halves away from zero).
        double x = double(sv[i][0]) * 256.0, y = double(sv[i][1]) * 256.0;
        X[i] = int64_t(x < 0 ? x - 0.5 : x + 0.5);
        Y[i] = int64_t(y < 0 ? y - 0.5 : y + 0.5);
    }
    // Twice the signed area, in exact integers. Screen corners (0,0), (10,0), (0,10) give 2560 *
    // 2560 = 6553600, which is positive and so clockwise.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return;
    // area > 0: clockwise on the screen (y grows downwards).
    bool clockwise = area > 0;
    // Culling precedes the fill mode test, so culled faces leave no lines or points either.
    if ((c.cull == D3DCULL_CCW && !clockwise) || (c.cull == D3DCULL_CW && clockwise))
        return;
    if (c.fill == D3DFILL_WIREFRAME) {
        ScreenLine(c, sv[0], sv[1], out);
        ScreenLine(c, sv[1], sv[2], out);
        ScreenLine(c, sv[2], sv[0], out);
        return;
    }
    if (c.fill == D3DFILL_POINT) {
        for (int i = 0; i < 3; ++i)
            ScreenPoint(c, sv[i], out);
        return;
    }
    // The edge functions need clockwise corners to be positive inside. Only the edges use this
    // order; the planes below come out the same for either winding.
    int order[3] = {0, 1, 2};
    if (!clockwise)
        std::swap(order[1], order[2]);
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    // The minimum rounds up and the maximum down to whole pixels: 2.25 is 576, and (576 + 255) >>
    // 8 = 3, while 5.75 is 1472, and 1472 >> 8 = 5. A sliver between pixel centres gives an empty
    // box and is dropped.
    int bx0 = std::max(int((minX + 255) >> 8), c.bounds.minX), bx1 = std::min(int(maxX >> 8), c.bounds.maxX);
    int by0 = std::max(int((minY + 255) >> 8), c.bounds.minY), by1 = std::min(int(maxY >> 8), c.bounds.maxY);
    if (bx0 > bx1 || by0 > by1)
        return;

    float* planes;
    Setup* s = Append(out, c.attrCount, &planes);
    s->kind = PrimitiveKind::Triangle;
    s->minX = bx0;
    s->maxX = bx1;
    s->minY = by0;
    s->maxY = by1;
    for (int e = 0; e < 3; ++e) {
        int a = order[e], b = order[(e + 1) % 3];
        int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        // In clockwise order with y downwards, an edge going up is a left edge and a level edge
        // going right is a top edge. A neighbour sharing the edge walks it the other way, so a
        // pixel exactly on it belongs to just one of the two.
        bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        // At pixel (x, y) the edge is 256 (dx y - dy x) + c, with c = dy Xa - dx Ya, less 1 off the
        // top and left edges; it is >= 0 exactly where dx y - dy x + floor(c / 256) is.
        s->edgeA[e] = int32_t(-dy);
        s->edgeB[e] = int32_t(dx);
        // The reciprocal of edgeA. A level edge has no x crossing to solve for and gets 0 instead
        // of a division by zero.
        s->edgeInvA[e] = dy != 0 ? -1.0f / float(dy) : 0.0f;
        // The 1 must come off before the shift. With c = 0 on an edge that is neither top nor
        // left, -1 >> 8 is -1, so a pixel exactly on the edge gets 0 - 1 and is left out.
        s->edgeC[e] = (-dx * Y[a] + dy * X[a] - (topLeft ? 0 : 1)) >> 8;
    }
    // Interpolation planes from the snapped positions, relative to vertex 0.
    float fx[3], fy[3];
    for (int i = 0; i < 3; ++i) {
        fx[i] = float(X[i]) / 256.0f;
        fy[i] = float(Y[i]) / 256.0f;
    }
    float ex1 = fx[1] - fx[0], ey1 = fy[1] - fy[0], ex2 = fx[2] - fx[0], ey2 = fy[2] - fy[0];
    float det = ex1 * ey2 - ex2 * ey1;
    float inv = 1.0f / det;
    s->x0 = fx[0];
    s->y0 = fy[0];
    // Solves for the value at vertex 0 and its steps per pixel in x and y. With corners (0,0),
    // (10,0), (0,10) and values 0, 10, 20, det is 100, the x step is 10 * 10 / 100 = 1 and the y
    // step is 20 * 10 / 100 = 2.
    auto plane = [&](float q0, float q1, float q2, float* p) {
        float d1 = q1 - q0, d2 = q2 - q0;
        p[0] = q0;
        p[1] = (d1 * ey2 - d2 * ey1) * inv;
        p[2] = (d2 * ex1 - d1 * ex2) * inv;
    };
    plane(sv[0][2], sv[1][2], sv[2][2], s->z);
    plane(sv[0][3], sv[1][3], sv[2][3], s->w);
    // The varyings' planes, four at a time (every varying has four components).
    const int n = c.attrCount;
    const __m128 vey1 = _mm_set1_ps(ey1), vey2 = _mm_set1_ps(ey2), vex1 = _mm_set1_ps(ex1), vex2 = _mm_set1_ps(ex2);
    const __m128 vinv = _mm_set1_ps(inv);
    // attrCount must be a multiple of four, or the last round would read and write past the
    // varyings.
    for (int i = 0; i < n; i += 4) {
        const __m128 q0 = _mm_loadu_ps(sv[0] + 4 + i), q1 = _mm_loadu_ps(sv[1] + 4 + i),
                     q2 = _mm_loadu_ps(sv[2] + 4 + i);
        const __m128 d1 = _mm_sub_ps(q1, q0), d2 = _mm_sub_ps(q2, q0);
        _mm_storeu_ps(planes + i, q0);
        _mm_storeu_ps(planes + n + i, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d1, vey2), _mm_mul_ps(d2, vey1)), vinv));
        _mm_storeu_ps(planes + 2 * n + i, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, vex1), _mm_mul_ps(d1, vex2)), vinv));
    }
    if (c.flat) {
        // Flat shading: the colours of the flat vertex everywhere (kept perspective-divided).
        for (int k = 0; k < 2; ++k) {
            // A negative entry means there is no such colour varying.
            if (c.colorAttr[k] < 0)
                continue;
            for (int j = 0; j < 4; ++j) {
                const int a = c.colorAttr[k] + j;
                // flat points to a clip-space vertex, whose varyings are not yet divided by w.
                // Scaling the 1/w plane by the value gives a plane that divides back to the same
                // constant at each pixel.
                const float value = flat[4 + a];
                planes[a] = value * s->w[0];
                planes[n + a] = value * s->w[1];
                planes[2 * n + a] = value * s->w[2];
            }
        }
    }
}

UINT IndexAt(const DrawCall& c, UINT i)
{
    // An index size other than 2 is read as four bytes. memcpy lets the index data start at any
    // alignment.
    if (c.indexSize == 2) {
        uint16_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(c.indices) + size_t(i) * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(c.indices) + size_t(i) * 4, 4);
    return v;
}

// The vertex numbers (within the call) of primitive p.
inline void PrimitiveVertices(D3DPRIMITIVETYPE type, UINT p, UINT* v)
{
    switch (type) {
    case D3DPT_POINTLIST:
        v[0] = p;
        break;
    case D3DPT_LINELIST:
        v[0] = 2 * p, v[1] = 2 * p + 1;
        break;
    case D3DPT_LINESTRIP:
        v[0] = p, v[1] = p + 1;
        break;
    case D3DPT_TRIANGLELIST:
        v[0] = 3 * p, v[1] = 3 * p + 1, v[2] = 3 * p + 2;
        break;
    case D3DPT_TRIANGLESTRIP:
        // Odd triangles swap two vertices so that every triangle keeps the strip's winding (their
        // first vertex as submitted, the flat-shading one, is then v[1]).
        if (p & 1)
            v[0] = p + 1, v[1] = p, v[2] = p + 2;
        else
            v[0] = p, v[1] = p + 1, v[2] = p + 2;
        break;
    default: // fan
        // The hub goes last, which keeps the winding and puts the flat-shading vertex in v[0]:
        // triangle 2 of a fan is 3, 4, 0.
        v[0] = p + 1, v[1] = p + 2, v[2] = 0;
        break;
    }
}

// Clips a triangle that crosses the planes `outside` (bit per plane, as ProjectVertices codes them)
// in clip space, and sets up the pieces.
void ClipTriangle(const SetupContext& c, const float* const in[3], int outside, const float* flat, SetupArena& out)
{
    // Sutherland-Hodgman in clip space.
    const int n = c.stride;
    // Holds the corners made by clipping. poly and next only point into this array or the input,
    // so a slot is not reused while the polygon is being cut.
    float store[kMaxClipVerts * 2][kMaxFloats];
    int used = 0;
    const float* poly[kMaxClipVerts];
    const float* next[kMaxClipVerts];
    int count = 3;
    for (int i = 0; i < 3; ++i)
        poly[i] = in[i];
    for (int pl = 0; pl < 6 && count >= 3; ++pl) {
        // If no corner is outside a plane, no cut made by another plane can be either, so it can
        // be skipped.
        if (!(outside & (1 << pl)))
            continue;
        int m = 0;
        for (int i = 0; i < count && m < kMaxClipVerts - 1; ++i) {
            const float* a = poly[i];
            const float* b = poly[(i + 1) % count];
            float da = Dist(pl, a, c.guardX, c.guardY), db = Dist(pl, b, c.guardX, c.guardY);
            if (da >= 0.0f)
                next[m++] = a;
            if ((da >= 0.0f) != (db >= 0.0f) && used < kMaxClipVerts * 2 && m < kMaxClipVerts - 1) {
                // The ends lie on different sides, so the divisor is not zero: da = 3 and db = -1
                // give t = 0.75. Position and varyings can be blended linearly because nothing has
                // been divided by w yet.
                float t = da / (da - db);
                float* v = store[used++];
                for (int k = 0; k < n; ++k)
                    v[k] = a[k] + (b[k] - a[k]) * t;
                next[m++] = v;
            }
        }
        count = m;
        std::copy(next, next + m, poly);
    }
    if (count < 3)
        return;
    ScreenVertex sv[kMaxClipVerts];
    for (int i = 0; i < count; ++i)
        if (!Project(c, poly[i], sv[i].f))
            return;
    // Fans the convex polygon out from corner 0, keeping the winding; five corners make three
    // triangles. The original flat vertex goes along, since clipping may have removed it from the
    // polygon.
    for (int i = 1; i + 1 < count; ++i) {
        const float* p[3] = {sv[0].f, sv[i].f, sv[i + 1].f};
        TriangleFromScreen(c, p, flat, out);
    }
}

// A triangle of vertices that went through ProjectVertices: set up from their screen forms, or
// clipped where a plane cuts it.
void SetupProjectedTriangle(const SetupContext& c, const float* const clip[3], const float* const screen[3],
                            const uint8_t* const codes[3], const float* flat, SetupArena& out)
{
    const int any = *codes[0] | *codes[1] | *codes[2];
    // The codes must share a plane bit: 0x04, 0x05 and 0x04 are dropped, but 0x04, 0x08 and 0x04
    // are not, since that triangle may still cross the view.
    if (*codes[0] & *codes[1] & *codes[2] & 0x3F)
        return; // wholly outside one plane
    // Near and far are cut even with clipping off: 0 <= z <= w implies w >= 0, so corners behind
    // the eye do not reach the division by w.
    const int outside = any & (c.clipping ? 0x3F : 0x3);
    if (!outside) {
        // Bit 0x80 means that projection failed and the screen form is unusable. It matters only
        // here, because the clipping path projects its corners again.
        if (!(any & 0x80))
            TriangleFromScreen(c, screen, flat, out);
        return;
    }
    ClipTriangle(c, clip, outside, flat, out);
}

// Lines are clipped against near and far only; the guard band covers the sides.
void SetupLine(const SetupContext& c, const float* v0, const float* v1, SetupArena& out)
{
    ScreenVertex a, b;
    if (!c.pretransformed) {
        float da = v0[2], db = v1[2], fa = v0[3] - v0[2], fb = v1[3] - v1[2];
        if ((da < 0 && db < 0) || (fa < 0 && fb < 0))
            return;
        float pa[kMaxFloats], pb[kMaxFloats];
        // Copies, because cut moves an end in place and the caller's vertices are shared with
        // other primitives.
        std::memcpy(pa, v0, sizeof(float) * c.stride);
        std::memcpy(pb, v1, sizeof(float) * c.stride);
        auto cut = [&](float d0, float d1, float* p, const float* q) {
            float t = d0 / (d0 - d1);
            for (int k = 0; k < c.stride; ++k)
                p[k] = p[k] + (q[k] - p[k]) * t;
        };
        if (da < 0)
            cut(da, db, pa, v1);
        else if (db < 0)
            cut(db, da, pb, v0);
        // The near cut may have moved an end, so the far distances must be taken again.
        fa = pa[3] - pa[2], fb = pb[3] - pb[2];
        if (fa < 0)
            cut(fa, fb, pa, pb);
        else if (fb < 0)
            cut(fb, fa, pb, pa);
        if (!Project(c, pa, a.f) || !Project(c, pb, b.f))
            return;
    } else if (!Project(c, v0, a.f) || !Project(c, v1, b.f)) {
        return;
    }
    ScreenLine(c, a.f, b.f, out);
}

void SetupPoint(const SetupContext& c, const float* v0, SetupArena& out)
{
    // A point cannot be cut, so one outside any plane is dropped whole, whatever the clipping
    // state. Pretransformed points have no clip-space position to test.
    if (!c.pretransformed) {
        for (int pl = 0; pl < 6; ++pl)
            if (Dist(pl, v0, c.guardX, c.guardY) < 0.0f)
                return;
    }
    ScreenVertex a;
    if (Project(c, v0, a.f))
        ScreenPoint(c, a.f, out);
}

} // namespace

// Bits 0 to 5 of a code mark the planes the vertex is outside of, and bit 7 a failed projection. A
// vertex outside a plane that will be clipped is not projected, so its screen entry stays
// unwritten and must not be read. Both arrays step by c.stride floats, which must cover the 4 +
// attrCount that Project writes.
void ProjectVertices(const SetupContext& c, const float* verts, int count, float* screen, uint8_t* codes)
{
    const int n = c.stride;
    const int needed = c.clipping ? 0x3F : 0x3;
    for (int k = 0; k < count; ++k) {
        const float* v = verts + size_t(k) * n;
        uint8_t code = 0;
        if (!c.pretransformed)
            for (int pl = 0; pl < 6; ++pl)
                if (Dist(pl, v, c.guardX, c.guardY) < 0.0f)
                    code |= uint8_t(1 << pl);
        if (!(code & needed) && !Project(c, v, screen + size_t(k) * n))
            code |= 0x80;
        codes[k] = code;
    }
}

void PrepareSetup(SetupContext& c, const DrawState& s, const VaryingLayout& varyings, bool pretransformed)
{
    c.stride = varyings.stride();
    c.attrCount = varyings.count;
    c.pretransformed = pretransformed;
    c.clipping = s.renderStates[D3DRS_CLIPPING] != 0;
    const D3DVIEWPORT9& vp = s.viewport;
    c.vpX = float(vp.X);
    c.vpY = float(vp.Y);
    c.vpHalfW = float(vp.Width) * 0.5f;
    c.vpHalfH = float(vp.Height) * 0.5f;
    c.minZ = vp.MinZ;
    c.zScale = vp.MaxZ - vp.MinZ;
    // Sets the side planes 8000 pixels from the viewport centre: a width of 640 gives 8000 / 320 =
    // 25, so x is cut only beyond 25 w. The floor of 1 avoids dividing by zero for an empty
    // viewport.
    c.guardX = 8000.0f / std::max(1.0f, c.vpHalfW);
    c.guardY = 8000.0f / std::max(1.0f, c.vpHalfH);
    // Bounds are inclusive: X = 0 and Width = 640 give 0 to 639. They may end up empty, with min
    // above max, and the setup functions then reject everything.
    Bounds b{int(vp.X), int(vp.Y), int(vp.X + vp.Width) - 1, int(vp.Y + vp.Height) - 1};
    if (s.renderStates[D3DRS_SCISSORTESTENABLE]) {
        b.minX = std::max<int>(b.minX, s.scissor.left);
        b.minY = std::max<int>(b.minY, s.scissor.top);
        b.maxX = std::min<int>(b.maxX, s.scissor.right - 1);
        b.maxY = std::min<int>(b.maxY, s.scissor.bottom - 1);
    }
    b.maxX = std::min(b.maxX, s.color.width - 1);
    b.maxY = std::min(b.maxY, s.color.height - 1);
    // Without depth bits, the depth surface's size does not limit drawing.
    if (s.depth.bits) {
        b.maxX = std::min(b.maxX, s.depth.width - 1);
        b.maxY = std::min(b.maxY, s.depth.height - 1);
    }
    c.bounds = b;
    c.cull = int(s.renderStates[D3DRS_CULLMODE]);
    c.fill = int(s.renderStates[D3DRS_FILLMODE]);
    c.flat = s.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    c.colorAttr[0] = varyings.color[0];
    c.colorAttr[1] = varyings.color[1];
}

// Handles primitives first up to but not including end, appending records in primitive order. The
// vertices they use must already have been through ProjectVertices with the same context.
void SetupPrimitives(const SetupContext& c, const DrawCall& call, const ProcessedVertices& v, UINT first, UINT end,
                     SetupArena& out)
{
    const bool indexed = call.indices != nullptr;
    // Relies on the order of the D3DPRIMITIVETYPE values: both line types come after points and
    // before the triangle types.
    const int corners = call.type == D3DPT_POINTLIST ? 1 : call.type <= D3DPT_LINESTRIP ? 2 : 3;
    for (UINT p = first; p < end; ++p) {
        UINT vi[3];
        PrimitiveVertices(call.type, p, vi);
        const float* clip[3];
        const float* screen[3];
        const uint8_t* codes[3];
        for (int k = 0; k < corners; ++k) {
            // The vertex arrays start at the lowest index used, so index 105 with lowestIndex 100
            // is entry 5. lowestIndex must not be above an index in the range, or the unsigned
            // subtraction wraps.
            const size_t n = indexed ? IndexAt(call, vi[k]) - v.lowestIndex : vi[k];
            clip[k] = v.clip + n * size_t(c.stride);
            screen[k] = v.screen + n * size_t(c.stride);
            codes[k] = v.codes + n;
        }
        // The flat-shading vertex is corner 0, except in odd strip triangles, where the swap moved
        // it to corner 1: triangle 3 is 4, 3, 5 and takes its colour from 3.
        if (corners == 3)
            SetupProjectedTriangle(c, clip, screen, codes, clip[call.type == D3DPT_TRIANGLESTRIP && (p & 1) ? 1 : 0],
                                   out);
        else if (corners == 2)
            SetupLine(c, clip[0], clip[1], out);
        else
            SetupPoint(c, clip[0], out);
    }
}

} // namespace raster
