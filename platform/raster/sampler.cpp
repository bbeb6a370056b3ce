// Texture sampling: addressing, point and linear filtering, mip selection from the derivatives of
// each 2 x 2 quad, cube maps by direction.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/internal.h"
#include "raster/simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {
namespace {

inline int Address(int i, int n, int mode, bool& outside)
{
    switch (mode) {
    case D3DTADDRESS_WRAP:
    default:
        i %= n;
        return i < 0 ? i + n : i;
    case D3DTADDRESS_MIRROR: {
        int period = 2 * n;
        i %= period;
        if (i < 0)
            i += period;
        return i >= n ? period - 1 - i : i;
    }
    case D3DTADDRESS_CLAMP:
        return i < 0 ? 0 : i >= n ? n - 1 : i;
    case D3DTADDRESS_BORDER:
        if (i < 0 || i >= n) {
            outside = true;
            return 0;
        }
        return i;
    case D3DTADDRESS_MIRRORONCE:
        if (i < 0)
            i = -i - 1;
        return i >= n ? n - 1 : i;
    }
}

inline int FloorInt(float f)
{
    // Keeps huge coordinates (and values that are not numbers) inside int range; addressing folds
    // them anyway.
    if (!(f >= -1073741824.0f))
        f = -1073741824.0f;
    if (!(f <= 1073741824.0f))
        f = 1073741824.0f;
    int i = int(f);
    return f < float(i) ? i - 1 : i;
}

// Exact for every finite value: from 2^23 on a float has no fraction.
inline float FloorF(float f) { return std::fabs(f) < 8388608.0f ? float(FloorInt(f)) : f; }

// A level of detail beyond every mip chain is held there, so that its integer part stays exact.
inline float LodInRange(float lod)
{
    return lod > -64.0f ? (lod < 64.0f ? lod : 64.0f) : (lod <= -64.0f ? -64.0f : 0.0f);
}

// Coordinates of any value reach the sampler (shaders compute them): NaN samples at 0, and a
// magnitude beyond a million repeats, which keeps no fraction at texel precision, is held there.
inline void SaneCoordinates(int n, const float* in, float* out)
{
    constexpr float kLimit = 1048576.0f;
#if defined(__SSE2__)
    const __m128 hi = _mm_set1_ps(kLimit), lo = _mm_set1_ps(-kLimit);
    for (int i = 0; i < n; i += 4) { // n is a multiple of 4 (whole quads)
        const __m128 x = _mm_loadu_ps(in + i);
        const __m128 numbers = _mm_and_ps(x, _mm_cmpord_ps(x, x)); // NaN becomes 0
        _mm_storeu_ps(out + i, _mm_min_ps(_mm_max_ps(numbers, lo), hi));
    }
#else
    for (int i = 0; i < n; ++i) {
        const float x = in[i];
        out[i] = x > -kLimit ? (x < kLimit ? x : kLimit) : (x <= -kLimit ? -kLimit : 0.0f);
    }
#endif
}

// log2 for level-of-detail choices: exact on powers of two, within 0.01 elsewhere.
inline float FastLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    float e = float(int((bits >> 23) & 255) - 127);
    bits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &bits, 4); // in [1, 2)
    float t = m - 1.0f;
    return e + t * (1.4425449f + t * (-0.7181452f + t * 0.2755850f));
}

struct Texel {
    float c[4]; // r, g, b, a
};

inline void Decode(uint32_t t, bool isSigned, float* c)
{
    if (!isSigned) {
        const float k = 1.0f / 255.0f;
        c[0] = float((t >> 16) & 255) * k;
        c[1] = float((t >> 8) & 255) * k;
        c[2] = float(t & 255) * k;
        c[3] = float(t >> 24) * k;
    } else {
        const float k = 1.0f / 127.0f;
        c[0] = std::max(-1.0f, float(int8_t((t >> 16) & 255)) * k);
        c[1] = std::max(-1.0f, float(int8_t((t >> 8) & 255)) * k);
        c[2] = std::max(-1.0f, float(int8_t(t & 255)) * k);
        c[3] = std::max(-1.0f, float(int8_t(t >> 24)) * k);
    }
}

inline void Fetch(const SamplerSetup& s, const TextureLevel& l, int x, int y, float* c)
{
    bool outside = false;
    x = Address(x, l.width, s.addressU, outside);
    y = Address(y, l.height, s.addressV, outside);
    if (outside) {
        std::memcpy(c, s.border, sizeof(float) * 4);
        return;
    }
    Decode(l.texels[size_t(y) * l.width + x], s.view->signedTexels, c);
}

inline void SampleLevel(const SamplerSetup& s, const TextureLevel& l, int filter, float u, float v, float* out)
{
    if (filter != D3DTEXF_LINEAR) {
        Fetch(s, l, FloorInt(u * float(l.width)), FloorInt(v * float(l.height)), out);
        return;
    }
    float fx = u * float(l.width) - 0.5f, fy = v * float(l.height) - 0.5f;
    int x0 = FloorInt(fx), y0 = FloorInt(fy);
    float ax = fx - FloorF(fx), ay = fy - FloorF(fy);
    float c00[4], c10[4], c01[4], c11[4];
    Fetch(s, l, x0, y0, c00);
    Fetch(s, l, x0 + 1, y0, c10);
    Fetch(s, l, x0, y0 + 1, c01);
    Fetch(s, l, x0 + 1, y0 + 1, c11);
    for (int k = 0; k < 4; ++k) {
        float top = c00[k] + (c10[k] - c00[k]) * ax;
        float bottom = c01[k] + (c11[k] - c01[k]) * ax;
        out[k] = top + (bottom - top) * ay;
    }
}

// Cube map face and face coordinates of a direction.
inline int CubeFace(float x, float y, float z, float& s, float& t)
{
    float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float sc, tc, ma;
    int face;
    if (ax >= ay && ax >= az) {
        ma = ax;
        face = x >= 0 ? 0 : 1;
        sc = x >= 0 ? -z : z;
        tc = -y;
    } else if (ay >= az) {
        ma = ay;
        face = y >= 0 ? 2 : 3;
        sc = x;
        tc = y >= 0 ? z : -z;
    } else {
        ma = az;
        face = z >= 0 ? 4 : 5;
        sc = z >= 0 ? x : -x;
        tc = -y;
    }
    if (ma == 0.0f) {
        s = t = 0.5f;
        return 4;
    }
    s = (sc / ma + 1.0f) * 0.5f;
    t = (tc / ma + 1.0f) * 0.5f;
    return face;
}

// Fast paths for the usual case: a 2D texture of unsigned texels with wrap or clamp addressing.
// Bilinear weights are 8-bit and the channels are blended two at a time in 32-bit words.
template <int A>
inline void Pair(float f, int n, int& i0, int& i1)
{
    if (A == D3DTADDRESS_WRAP) {
        float fn = float(n);
        f -= FloorF(f * (1.0f / fn)) * fn;
        i0 = FloorInt(f);
        // Coordinates too large to fold (or not numbers) land on texel 0.
        if (unsigned(i0) >= unsigned(n))
            i0 = 0;
        i1 = i0 + 1 == n ? 0 : i0 + 1;
    } else {
        int i = FloorInt(f);
        i0 = i < 0 ? 0 : i >= n ? n - 1 : i;
        i1 = i + 1 < 0 ? 0 : i + 1 >= n ? n - 1 : i + 1;
    }
}

inline uint32_t Lerp8(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
    uint32_t ag = (((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

template <int AU, int AV, bool Linear>
inline __attribute__((always_inline)) void FastLevel(const TextureLevel& l, float u, float v, uint32_t& out)
{
    if (!Linear) {
        int x0, x1, y0, y1;
        Pair<AU>(u * float(l.width), l.width, x0, x1);
        Pair<AV>(v * float(l.height), l.height, y0, y1);
        out = l.texels[size_t(y0) * l.width + x0];
        return;
    }
    float fx = u * float(l.width) - 0.5f, fy = v * float(l.height) - 0.5f;
    int x0, x1, y0, y1;
    float flx = FloorF(fx), fly = FloorF(fy);
    uint32_t wx = uint32_t((fx - flx) * 256.0f), wy = uint32_t((fy - fly) * 256.0f);
    if (AU == D3DTADDRESS_WRAP)
        Pair<AU>(flx, l.width, x0, x1);
    else
        Pair<AU>(fx, l.width, x0, x1);
    if (AV == D3DTADDRESS_WRAP)
        Pair<AV>(fly, l.height, y0, y1);
    else
        Pair<AV>(fy, l.height, y0, y1);
    const uint32_t* r0 = l.texels + size_t(y0) * l.width;
    const uint32_t* r1 = l.texels + size_t(y1) * l.width;
    out = Lerp8(Lerp8(r0[x0], r0[x1], wx), Lerp8(r1[x0], r1[x1], wx), wy);
}

// Wrapped power-of-two levels: coordinates in 24.8 fixed point, wrapped by masks. Coordinates are
// moved on by 64 periods first so that they stay positive; beyond that the general path runs.
template <bool Linear>
inline __attribute__((always_inline)) bool FastLevelPow2(const TextureLevel& l, float u, float v, uint32_t& out)
{
    if (!(std::fabs(u) < 60.0f && std::fabs(v) < 60.0f))
        return false;
    const int w = l.width, mx = w - 1, my = l.height - 1;
    const float fw = float(w), fh = float(l.height);
    if (!Linear) {
        int x = int((u + 64.0f) * fw) & mx, y = int((v + 64.0f) * fh) & my;
        out = l.texels[size_t(y) * w + x];
        return true;
    }
    int ix = int(((u + 64.0f) * fw - 0.5f) * 256.0f), iy = int(((v + 64.0f) * fh - 0.5f) * 256.0f);
    int x0 = (ix >> 8) & mx, y0 = (iy >> 8) & my;
    int x1 = (x0 + 1) & mx, y1 = (y0 + 1) & my;
    uint32_t wx = uint32_t(ix & 255), wy = uint32_t(iy & 255);
    const uint32_t* r0 = l.texels + size_t(y0) * w;
    const uint32_t* r1 = l.texels + size_t(y1) * w;
    out = Lerp8(Lerp8(r0[x0], r0[x1], wx), Lerp8(r1[x0], r1[x1], wx), wy);
    return true;
}

inline bool Pow2(int n) { return (n & (n - 1)) == 0; }

inline int Log2i(int n)
{
    int l = 0;
    while ((1 << l) < n)
        ++l;
    return l;
}

#if defined(__SSE2__)
// Bilinear blend of four texels per lane in 16-bit channels: (a * (256 - w) + b * w) >> 8.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i w)
{
    const __m128i k256 = _mm_set1_epi16(256);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(k256, w)), _mm_mullo_epi16(b, w)), 8);
}

// Weights of lanes 0,1 (lo) or 2,3 (hi), each repeated over its four channels.
inline __m128i SpreadLo(__m128i w32)
{
    __m128i w16 = _mm_packs_epi32(w32, w32);   // w0 w1 w2 w3 w0 w1 w2 w3
    __m128i lo = _mm_unpacklo_epi16(w16, w16); // w0 w0 w1 w1 w2 w2 w3 w3
    return _mm_unpacklo_epi32(lo, lo);         // w0 x4, w1 x4
}
inline __m128i SpreadHi(__m128i w32)
{
    __m128i w16 = _mm_packs_epi32(w32, w32);
    __m128i lo = _mm_unpacklo_epi16(w16, w16);
    return _mm_unpackhi_epi32(lo, lo); // w2 x4, w3 x4
}

// One quad of a wrapped power-of-two level; false when a coordinate is out of the fast range.
template <bool Linear>
inline bool QuadPow2(const TextureLevel& l, const float* u, const float* v, __m128i& out)
{
    const __m128 u4 = _mm_loadu_ps(u), v4 = _mm_loadu_ps(v);
    const __m128 lim = _mm_set1_ps(60.0f), absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 ok = _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(u4, absMask), lim), _mm_cmplt_ps(_mm_and_ps(v4, absMask), lim));
    if (_mm_movemask_ps(ok) != 15)
        return false;
    const int lw = Log2i(l.width);
    const __m128 fw = _mm_set1_ps(float(l.width)), fh = _mm_set1_ps(float(l.height)), k64 = _mm_set1_ps(64.0f);
    const __m128i mx = _mm_set1_epi32(l.width - 1), my = _mm_set1_epi32(l.height - 1);
    alignas(16) int i00[4], i10[4], i01[4], i11[4];
    if (!Linear) {
        __m128i x = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(u4, k64), fw)), mx);
        __m128i y = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(v4, k64), fh)), my);
        _mm_store_si128(reinterpret_cast<__m128i*>(i00), _mm_or_si128(_mm_slli_epi32(y, lw), x));
        alignas(16) uint32_t t[4] = {l.texels[i00[0]], l.texels[i00[1]], l.texels[i00[2]], l.texels[i00[3]]};
        out = _mm_load_si128(reinterpret_cast<const __m128i*>(t));
        return true;
    }
    const __m128 half = _mm_set1_ps(0.5f), k256 = _mm_set1_ps(256.0f);
    __m128i ix = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(u4, k64), fw), half), k256));
    __m128i iy = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(v4, k64), fh), half), k256));
    const __m128i one = _mm_set1_epi32(1), m255 = _mm_set1_epi32(255);
    __m128i x0 = _mm_and_si128(_mm_srai_epi32(ix, 8), mx), y0 = _mm_and_si128(_mm_srai_epi32(iy, 8), my);
    __m128i x1 = _mm_and_si128(_mm_add_epi32(x0, one), mx), y1 = _mm_and_si128(_mm_add_epi32(y0, one), my);
    __m128i r0 = _mm_slli_epi32(y0, lw), r1 = _mm_slli_epi32(y1, lw);
    _mm_store_si128(reinterpret_cast<__m128i*>(i00), _mm_or_si128(r0, x0));
    _mm_store_si128(reinterpret_cast<__m128i*>(i10), _mm_or_si128(r0, x1));
    _mm_store_si128(reinterpret_cast<__m128i*>(i01), _mm_or_si128(r1, x0));
    _mm_store_si128(reinterpret_cast<__m128i*>(i11), _mm_or_si128(r1, x1));
    const uint32_t* tx = l.texels;
    const __m128i t00 = _mm_setr_epi32(int(tx[i00[0]]), int(tx[i00[1]]), int(tx[i00[2]]), int(tx[i00[3]]));
    const __m128i t10 = _mm_setr_epi32(int(tx[i10[0]]), int(tx[i10[1]]), int(tx[i10[2]]), int(tx[i10[3]]));
    const __m128i t01 = _mm_setr_epi32(int(tx[i01[0]]), int(tx[i01[1]]), int(tx[i01[2]]), int(tx[i01[3]]));
    const __m128i t11 = _mm_setr_epi32(int(tx[i11[0]]), int(tx[i11[1]]), int(tx[i11[2]]), int(tx[i11[3]]));
    const __m128i wx = _mm_and_si128(ix, m255), wy = _mm_and_si128(iy, m255);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wxl = SpreadLo(wx), wxh = SpreadHi(wx), wyl = SpreadLo(wy), wyh = SpreadHi(wy);
    __m128i topL = Lerp16(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t10, zero), wxl);
    __m128i topH = Lerp16(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t10, zero), wxh);
    __m128i botL = Lerp16(_mm_unpacklo_epi8(t01, zero), _mm_unpacklo_epi8(t11, zero), wxl);
    __m128i botH = Lerp16(_mm_unpackhi_epi8(t01, zero), _mm_unpackhi_epi8(t11, zero), wxh);
    out = _mm_packus_epi16(Lerp16(topL, botL, wyl), Lerp16(topH, botH, wyh));
    return true;
}
#endif

template <int AU, int AV, bool Linear>
inline void FastLanes(const TextureLevel& la, const TextureLevel& lb, uint32_t blend, int q, const float* u,
                      const float* v, float* r, float* g, float* b, float* a)
{
    const float k = 1.0f / 255.0f;
    constexpr bool wrap = AU == D3DTADDRESS_WRAP && AV == D3DTADDRESS_WRAP;
    const bool pow2 = wrap && Pow2(la.width) && Pow2(la.height) && Pow2(lb.width) && Pow2(lb.height);
    alignas(16) uint32_t texel[4];
#if defined(__SSE2__)
    if (pow2 && !blend) {
        __m128i t4;
        if (QuadPow2<Linear>(la, u + q, v + q, t4)) {
            _mm_store_si128(reinterpret_cast<__m128i*>(texel), t4);
            goto convert;
        }
    }
#endif
    for (int i = 0; i < 4; ++i) {
        uint32_t& c = texel[i];
        if (!pow2 || !FastLevelPow2<Linear>(la, u[q + i], v[q + i], c))
            FastLevel<AU, AV, Linear>(la, u[q + i], v[q + i], c);
        if (blend) {
            uint32_t d;
            if (!pow2 || !FastLevelPow2<Linear>(lb, u[q + i], v[q + i], d))
                FastLevel<AU, AV, Linear>(lb, u[q + i], v[q + i], d);
            c = Lerp8(c, d, blend);
        }
    }
#if defined(__SSE2__)
convert:
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texel));
    const __m128i mask = _mm_set1_epi32(255);
    const __m128 scale = _mm_set1_ps(k);
    _mm_storeu_ps(r + q, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(t, 16), mask)), scale));
    _mm_storeu_ps(g + q, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(t, 8), mask)), scale));
    _mm_storeu_ps(b + q, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(t, mask)), scale));
    _mm_storeu_ps(a + q, _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(t, 24)), scale));
#else
    for (int i = 0; i < 4; ++i) {
        uint32_t c = texel[i];
        r[q + i] = float((c >> 16) & 255) * k;
        g[q + i] = float((c >> 8) & 255) * k;
        b[q + i] = float(c & 255) * k;
        a[q + i] = float(c >> 24) * k;
    }
#endif
}

// The level of detail of one quad from its differences along x (lanes 0, 1) and y (lanes 0, 2).
inline float QuadLod(const float* u, const float* v, float w0, float h0, float bias)
{
    float dudx = (u[1] - u[0]) * w0, dvdx = (v[1] - v[0]) * h0;
    float dudy = (u[2] - u[0]) * w0, dvdy = (v[2] - v[0]) * h0;
    float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    return LodInRange((rho2 > 0.0f ? 0.5f * FastLog2(rho2) : -100.0f) + bias);
}

// QuadLod of every quad of a batch, four quads at a time.
void QuadLods(int n, const float* u, const float* v, float w0, float h0, float bias, float* lods)
{
    int q = 0;
#if defined(__SSE2__)
    const __m128 vw = _mm_set1_ps(w0), vh = _mm_set1_ps(h0);
    for (; q + 16 <= n; q += 16) {
        __m128 u0 = _mm_loadu_ps(u + q), u1 = _mm_loadu_ps(u + q + 4), u2 = _mm_loadu_ps(u + q + 8),
               u3 = _mm_loadu_ps(u + q + 12);
        __m128 v0 = _mm_loadu_ps(v + q), v1 = _mm_loadu_ps(v + q + 4), v2 = _mm_loadu_ps(v + q + 8),
               v3 = _mm_loadu_ps(v + q + 12);
        _MM_TRANSPOSE4_PS(u0, u1, u2, u3); // u0: lane 0 of the four quads, u1: lane 1, ...
        _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
        __m128 dudx = _mm_mul_ps(_mm_sub_ps(u1, u0), vw), dvdx = _mm_mul_ps(_mm_sub_ps(v1, v0), vh);
        __m128 dudy = _mm_mul_ps(_mm_sub_ps(u2, u0), vw), dvdy = _mm_mul_ps(_mm_sub_ps(v2, v0), vh);
        __m128 rho2 = _mm_max_ps(_mm_add_ps(_mm_mul_ps(dudx, dudx), _mm_mul_ps(dvdx, dvdx)),
                                 _mm_add_ps(_mm_mul_ps(dudy, dudy), _mm_mul_ps(dvdy, dvdy)));
        // FastLog2, four at a time.
        __m128i bits = _mm_castps_si128(rho2);
        __m128 e = _mm_cvtepi32_ps(
            _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(255)), _mm_set1_epi32(127)));
        __m128 t = _mm_sub_ps(
            _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F800000))),
            _mm_set1_ps(1.0f));
        __m128 poly = _mm_add_ps(_mm_set1_ps(-0.7181452f), _mm_mul_ps(t, _mm_set1_ps(0.2755850f)));
        poly = _mm_add_ps(_mm_set1_ps(1.4425449f), _mm_mul_ps(t, poly));
        __m128 lg = _mm_add_ps(e, _mm_mul_ps(t, poly));
        __m128 positive = _mm_cmpgt_ps(rho2, _mm_setzero_ps());
        __m128 lod = _mm_or_ps(_mm_and_ps(positive, _mm_mul_ps(_mm_set1_ps(0.5f), lg)),
                               _mm_andnot_ps(positive, _mm_set1_ps(-100.0f)));
        lod = _mm_add_ps(lod, _mm_set1_ps(bias));
        lod = _mm_and_ps(lod, _mm_cmpord_ps(lod, lod)); // not a number: 0
        lod = _mm_min_ps(_mm_max_ps(lod, _mm_set1_ps(-64.0f)), _mm_set1_ps(64.0f));
        _mm_storeu_ps(lods + q / 4, lod);
    }
#endif
    for (; q < n; q += 4)
        lods[q / 4] = QuadLod(u + q, v + q, w0, h0, bias);
}

template <int AU, int AV>
void FastQuads(const SamplerSetup& s, int n, const float* u, const float* v, float* r, float* g, float* b, float* a)
{
    const TextureView& view = *s.view;
    const int base = s.maxMipLevel, last = view.levels - 1;
    const TextureLevel& l0 = view.level[0][base];
    const float w0 = float(l0.width), h0 = float(l0.height);
    if (s.mipFilter == D3DTEXF_NONE && s.minFilter == s.magFilter) {
        // One level and one filter whatever the level of detail.
        for (int q = 0; q < n; q += 4) {
            if (s.minFilter == D3DTEXF_LINEAR)
                FastLanes<AU, AV, true>(l0, l0, 0, q, u, v, r, g, b, a);
            else
                FastLanes<AU, AV, false>(l0, l0, 0, q, u, v, r, g, b, a);
        }
        return;
    }
    float lods[kPixelLanes / 4];
    QuadLods(n, u, v, w0, h0, s.lodBias, lods);
    for (int q = 0; q < n; q += 4) {
        const float lod = lods[q / 4];
        int filter = lod > 0.0f ? s.minFilter : s.magFilter;
        int levelA = base, levelB = base;
        uint32_t blend = 0;
        if (s.mipFilter == D3DTEXF_POINT && lod > 0.0f) {
            levelA = std::min(last, base + FloorInt(lod + 0.5f));
        } else if (s.mipFilter == D3DTEXF_LINEAR && lod > 0.0f) {
            int li = FloorInt(lod);
            levelA = std::min(last, base + li);
            levelB = std::min(last, levelA + 1);
            blend = levelB == levelA ? 0 : uint32_t((lod - float(li)) * 256.0f);
        }
        const TextureLevel& la = view.level[0][levelA];
        const TextureLevel& lb = view.level[0][levelB];
        if (filter == D3DTEXF_LINEAR)
            FastLanes<AU, AV, true>(la, lb, blend, q, u, v, r, g, b, a);
        else
            FastLanes<AU, AV, false>(la, lb, blend, q, u, v, r, g, b, a);
    }
}

// ---- One level with one filter, a whole batch at a time ------------------------------------------
// The same arithmetic as FastLevel, on groups of W lanes held in vector registers (GCC / Clang
// vector extension): the usual case of the programs' textures.

// A level as the group code reads it, with its sizes as floats.
struct FlatLevel {
    const uint32_t* texels;
    int width, height;
    float fw, fh, invW, invH;
    explicit FlatLevel(const TextureLevel& l)
        : texels(l.texels), width(l.width), height(l.height), fw(float(l.width)), fh(float(l.height)),
          invW(1.0f / float(l.width)), invH(1.0f / float(l.height))
    {
    }
};

// FloorInt of a group.
template <int W>
inline typename LaneGroup<W>::I FloorI(typename LaneGroup<W>::F f)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    f = MinF<W>(MaxF<W>(f, F{} - 1073741824.0f), F{} + 1073741824.0f);
    const I i = __builtin_convertvector(f, I);
    return i + (__builtin_convertvector(i, F) > f); // -1 where truncation went up
}
// FloorF of a group.
template <int W>
inline typename LaneGroup<W>::F FloorG(typename LaneGroup<W>::F f)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    const F t = __builtin_convertvector(__builtin_convertvector(f, I), F);
    const F down = t + __builtin_convertvector(t > f, F);
    const F a = MaxF<W>(f, -f);
    return a < (F{} + 8388608.0f) ? down : f;
}

// Pair of a group: the texel index of f along an axis of n texels, and the next one.
template <int A, int W>
inline void PairG(typename LaneGroup<W>::F f, int n, float fn, float inv, typename LaneGroup<W>::I& i0,
                  typename LaneGroup<W>::I& i1)
{
    using I = typename LaneGroup<W>::I;
    const I zero = I{}, last = zero + (n - 1);
    if (A == D3DTADDRESS_WRAP) {
        f -= FloorG<W>(f * inv) * fn;
        i0 = FloorI<W>(f);
        // Coordinates too large to fold (or not numbers) land on texel 0.
        i0 = ((i0 < zero) | (i0 > last)) ? zero : i0;
        i1 = i0 == last ? zero : i0 + 1;
    } else {
        const I i = FloorI<W>(f);
        i0 = i < zero ? zero : i > last ? last : i;
        const I j = i + 1;
        i1 = j < zero ? zero : j > last ? last : j;
    }
}

// The texels at the given indices of a level: sixteen lanes with the gather instruction, fewer
// with one load each (on the processor this was measured on, eight loads took less time than an
// eight-lane gather, and a sixteen-lane gather less than sixteen loads).
template <int W>
inline typename LaneGroup<W>::I GatherAt(const FlatLevel& l, typename LaneGroup<W>::I index)
{
    using I = typename LaneGroup<W>::I;
#if defined(__AVX512F__)
    if constexpr (W == 16)
        return I(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, __m512i(index),
                                             reinterpret_cast<const int*>(l.texels), 4));
#endif
    I t;
    for (int k = 0; k < W; ++k)
        t[k] = int32_t(l.texels[index[k]]);
    return t;
}

// The texels at rows y, columns x (y * width + x is below 2^24, exact in floats).
template <int W>
inline typename LaneGroup<W>::I Gather(const FlatLevel& l, typename LaneGroup<W>::I x, typename LaneGroup<W>::I y)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    return GatherAt<W>(
        l, __builtin_convertvector(__builtin_convertvector(y, F) * l.fw + __builtin_convertvector(x, F), I));
}

// Texels of a group as the channels' lanes in [0, 1].
template <int W>
inline void StoreChannels(typename LaneGroup<W>::I t, float* r, float* g, float* b, float* a)
{
    using F = typename LaneGroup<W>::F;
    const float k = 1.0f / 255.0f;
    StoreF<W>(r, __builtin_convertvector((t >> 16) & 255, F) * k);
    StoreF<W>(g, __builtin_convertvector((t >> 8) & 255, F) * k);
    StoreF<W>(b, __builtin_convertvector(t & 255, F) * k);
    StoreF<W>(a, __builtin_convertvector((t >> 24) & 255, F) * k);
}

// Lerp8 of a group: two channels at a time in the 16-bit halves of each lane.
template <int W>
inline typename LaneGroup<W>::I LerpG(typename LaneGroup<W>::I a, typename LaneGroup<W>::I b,
                                      typename LaneGroup<W>::I w)
{
    using I = typename LaneGroup<W>::I;
    using H = typename LaneGroup<W>::H;
    const H w16 = H(w | (w << 16)), v16 = 256 - w16;
    const H rb = (H(a & 0x00FF00FF) * v16 + H(b & 0x00FF00FF) * w16) >> 8;
    const H ag = (H((a >> 8) & 0x00FF00FF) * v16 + H((b >> 8) & 0x00FF00FF) * w16) >> 8;
    return I(rb) | (I(ag) << 8);
}

template <int W, int AU, int AV, bool Linear>
inline void FlatGroup(const FlatLevel& l, const float* u, const float* v, float* r, float* g, float* b, float* a)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    // SaneCoordinates: not a number samples at 0, magnitudes are held at 2^20.
    auto sane = [](F x) {
        x = x == x ? x : F{};
        return MinF<W>(MaxF<W>(x, F{} - 1048576.0f), F{} + 1048576.0f);
    };
    const F uu = sane(LoadF<W>(u)), vv = sane(LoadF<W>(v));
    I t;
    if (!Linear) {
        I x0, x1, y0, y1;
        PairG<AU, W>(uu * l.fw, l.width, l.fw, l.invW, x0, x1);
        PairG<AV, W>(vv * l.fh, l.height, l.fh, l.invH, y0, y1);
        t = Gather<W>(l, x0, y0);
    } else {
        const F fx = uu * l.fw - 0.5f, fy = vv * l.fh - 0.5f;
        const F flx = FloorG<W>(fx), fly = FloorG<W>(fy);
        const I wx = __builtin_convertvector((fx - flx) * 256.0f, I),
                wy = __builtin_convertvector((fy - fly) * 256.0f, I);
        I x0, x1, y0, y1;
        PairG<AU, W>(AU == D3DTADDRESS_WRAP ? flx : fx, l.width, l.fw, l.invW, x0, x1);
        PairG<AV, W>(AV == D3DTADDRESS_WRAP ? fly : fy, l.height, l.fh, l.invH, y0, y1);
        const I top = LerpG<W>(Gather<W>(l, x0, y0), Gather<W>(l, x1, y0), wx);
        const I bottom = LerpG<W>(Gather<W>(l, x0, y1), Gather<W>(l, x1, y1), wx);
        t = LerpG<W>(top, bottom, wy);
    }
    StoreChannels<W>(t, r, g, b, a);
}

// Floor of a group whose values lie within +-2^30, as integers.
template <int W>
inline typename LaneGroup<W>::I FloorSmall(typename LaneGroup<W>::F f)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
#if defined(__AVX512F__)
    if constexpr (W == 16)
        return __builtin_convertvector(
            F(_mm512_maskz_roundscale_ps(0xFFFF, __m512(f), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)), I);
#endif
#if defined(__AVX__)
    if constexpr (W == 8)
        return __builtin_convertvector(F(_mm256_floor_ps(__m256(f))), I);
#endif
#if defined(__SSE4_1__)
    if constexpr (W == 4)
        return __builtin_convertvector(F(_mm_floor_ps(__m128(f))), I);
#endif
    const I i = __builtin_convertvector(f, I);
    return i + (__builtin_convertvector(i, F) > f); // -1 where truncation went up
}

// The texel of a point-sampled axis of n texels at f = coordinate x n: floor(f) wrapped (n a power of
// two, |f| below 2^22) or clamped (any f; not a number gives texel 0).
template <int A, int W>
inline typename LaneGroup<W>::I PointTexel(typename LaneGroup<W>::F f, int n)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    if constexpr (A == D3DTADDRESS_WRAP)
        return FloorSmall<W>(f) & (n - 1);
    else
        return __builtin_convertvector(MinF<W>(MaxF<W>(f, F{}), F{} + float(n - 1)), I);
}

// The two texels and the 8-bit weight of a linearly filtered axis of n texels at f = coordinate x n
// (|f| below 2^22): floor(f - 0.5) and the next, wrapped (n a power of two) or clamped, from f - 0.5
// in 24.8 fixed point.
template <int A, int W>
inline void LinearTexels(typename LaneGroup<W>::F f, int n, typename LaneGroup<W>::I& i0, typename LaneGroup<W>::I& i1,
                         typename LaneGroup<W>::I& weight)
{
    using I = typename LaneGroup<W>::I;
    const I fixed = FloorSmall<W>(f * 256.0f - 128.0f);
    const I i = fixed >> 8;
    weight = fixed & 255;
    if constexpr (A == D3DTADDRESS_WRAP) {
        i0 = i & (n - 1);
        i1 = (i + 1) & (n - 1);
    } else {
        const I zero = I{}, last = zero + (n - 1), j = i + 1;
        i0 = i < zero ? zero : i > last ? last : i;
        i1 = j < zero ? zero : j > last ? last : j;
    }
}

// FlatGroup for the levels whose wrapped axes are powers of two, in integers: the same texels and
// weights while |u| width and |v| height stay below 2^22 (and are numbers); false otherwise.
template <int W, int AU, int AV, bool Linear>
inline bool FlatGroupFixed(const FlatLevel& l, int widthShift, float limitU, float limitV, const float* u,
                           const float* v, float* r, float* g, float* b, float* a)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    const F uu = LoadF<W>(u), vv = LoadF<W>(v);
    const F absU = MaxF<W>(uu, -uu), absV = MaxF<W>(vv, -vv);
    if (SignBits<W>((absU < limitU) & (absV < limitV)) != (1 << W) - 1)
        return false;
    auto index = [&](I x, I y) { return widthShift >= 0 ? (y << widthShift) | x : y * l.width + x; };
    I t;
    if (!Linear) {
        t = GatherAt<W>(l, index(PointTexel<AU, W>(uu * l.fw, l.width), PointTexel<AV, W>(vv * l.fh, l.height)));
    } else {
        I x0, x1, y0, y1, wx, wy;
        LinearTexels<AU, W>(uu * l.fw, l.width, x0, x1, wx);
        LinearTexels<AV, W>(vv * l.fh, l.height, y0, y1, wy);
        const I top = LerpG<W>(GatherAt<W>(l, index(x0, y0)), GatherAt<W>(l, index(x1, y0)), wx);
        const I bottom = LerpG<W>(GatherAt<W>(l, index(x0, y1)), GatherAt<W>(l, index(x1, y1)), wx);
        t = LerpG<W>(top, bottom, wy);
    }
    StoreChannels<W>(t, r, g, b, a);
    return true;
}

template <int AU, int AV, bool Linear, bool Fixed>
void FlatLanes(const TextureLevel& level, int n, const float* u, const float* v, float* r, float* g, float* b, float* a)
{
    const FlatLevel l(level);
    // The fixed-point groups' range: 2^22 texels along each axis.
    const int widthShift = Pow2(l.width) ? Log2i(l.width) : -1;
    const float limitU = 4194304.0f * l.invW, limitV = 4194304.0f * l.invH;
    // Integer lanes as wide as the float ones where the processor has them.
#if defined(__AVX2__)
    constexpr int kWide = kGroup;
#else
    constexpr int kWide = 4;
#endif
    int i = 0;
    for (; i + kWide <= n; i += kWide)
        if (!Fixed || !FlatGroupFixed<kWide, AU, AV, Linear>(l, widthShift, limitU, limitV, u + i, v + i, r + i, g + i,
                                                             b + i, a + i))
            FlatGroup<kWide, AU, AV, Linear>(l, u + i, v + i, r + i, g + i, b + i, a + i);
    for (; i < n; i += 4) // n is a multiple of 4 (whole quads)
        if (!Fixed ||
            !FlatGroupFixed<4, AU, AV, Linear>(l, widthShift, limitU, limitV, u + i, v + i, r + i, g + i, b + i, a + i))
            FlatGroup<4, AU, AV, Linear>(l, u + i, v + i, r + i, g + i, b + i, a + i);
}

template <int AU, int AV>
FlatSampler FlatFor(bool linear, bool fixed)
{
    if (fixed)
        return linear ? FlatLanes<AU, AV, true, true> : FlatLanes<AU, AV, false, true>;
    return linear ? FlatLanes<AU, AV, true, false> : FlatLanes<AU, AV, false, false>;
}

} // namespace

void PrepareSampler(SamplerSetup& s, const TextureView* view, const DWORD* ss)
{
    s.view = view;
    s.addressU = int(ss[D3DSAMP_ADDRESSU]);
    s.addressV = int(ss[D3DSAMP_ADDRESSV]);
    s.addressW = int(ss[D3DSAMP_ADDRESSW]);
    s.magFilter = int(ss[D3DSAMP_MAGFILTER]);
    s.minFilter = int(ss[D3DSAMP_MINFILTER]);
    s.mipFilter = int(ss[D3DSAMP_MIPFILTER]);
    float bias;
    std::memcpy(&bias, &ss[D3DSAMP_MIPMAPLODBIAS], 4);
    s.lodBias = std::isfinite(bias) ? bias : 0.0f;
    // The most detailed level sampled, of the view (which starts at the texture's LOD): without
    // mipmapping the view's first; with it the coarser of that and MAXMIPLEVEL.
    s.maxMipLevel = 0;
    if (view && view->levels > 0 && s.mipFilter != D3DTEXF_NONE && ss[D3DSAMP_MAXMIPLEVEL] > DWORD(view->firstLevel))
        s.maxMipLevel =
            int(std::min<DWORD>(ss[D3DSAMP_MAXMIPLEVEL] - DWORD(view->firstLevel), DWORD(view->levels - 1)));
    DWORD b = ss[D3DSAMP_BORDERCOLOR];
    s.border[0] = float((b >> 16) & 255) / 255.0f;
    s.border[1] = float((b >> 8) & 255) / 255.0f;
    s.border[2] = float(b & 255) / 255.0f;
    s.border[3] = float(b >> 24) / 255.0f;
    // The usual case: one level reachable, one filter.
    s.flat = nullptr;
    s.flatLevel = nullptr;
    if (!view || !view->bound || view->cube || view->signedTexels || view->levels <= 0 || s.minFilter != s.magFilter ||
        (s.mipFilter != D3DTEXF_NONE && s.maxMipLevel != view->levels - 1))
        return;
    const bool wu = s.addressU == D3DTADDRESS_WRAP, cu = s.addressU == D3DTADDRESS_CLAMP;
    const bool wv = s.addressV == D3DTADDRESS_WRAP, cv = s.addressV == D3DTADDRESS_CLAMP;
    const bool linear = s.minFilter == D3DTEXF_LINEAR;
    const TextureLevel& level = view->level[0][s.maxMipLevel];
    // Integer texel arithmetic where every wrapped axis is a power of two.
    const bool fixed = (!wu || Pow2(level.width)) && (!wv || Pow2(level.height));
    if (wu && wv)
        s.flat = FlatFor<D3DTADDRESS_WRAP, D3DTADDRESS_WRAP>(linear, fixed);
    else if (cu && cv)
        s.flat = FlatFor<D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP>(linear, fixed);
    else if (wu && cv)
        s.flat = FlatFor<D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP>(linear, fixed);
    else if (cu && wv)
        s.flat = FlatFor<D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP>(linear, fixed);
    if (s.flat)
        s.flatLevel = &level;
}

void SampleQuads(const void* ctx, int n, const float* u, const float* v, const float* w, float* r, float* g, float* b,
                 float* a)
{
    const SamplerSetup& s = *static_cast<const SamplerSetup*>(ctx);
    if (s.flat)
        return s.flat(*s.flatLevel, n, u, v, r, g, b, a);
    const TextureView& view = *s.view;
    float su[kPixelLanes], sv[kPixelLanes];
    int face[kPixelLanes];
    if (view.cube) {
        for (int i = 0; i < n; ++i)
            face[i] = CubeFace(u[i], v[i], w[i], su[i], sv[i]);
        SaneCoordinates(n, su, su);
        SaneCoordinates(n, sv, sv);
    } else {
        SaneCoordinates(n, u, su);
        SaneCoordinates(n, v, sv);
    }
    u = su;
    v = sv;
    if (!view.cube && !view.signedTexels) {
        bool wu = s.addressU == D3DTADDRESS_WRAP, cu = s.addressU == D3DTADDRESS_CLAMP;
        bool wv = s.addressV == D3DTADDRESS_WRAP, cv = s.addressV == D3DTADDRESS_CLAMP;
        if (wu && wv)
            return FastQuads<D3DTADDRESS_WRAP, D3DTADDRESS_WRAP>(s, n, u, v, r, g, b, a);
        if (cu && cv)
            return FastQuads<D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP>(s, n, u, v, r, g, b, a);
        if (wu && cv)
            return FastQuads<D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP>(s, n, u, v, r, g, b, a);
        if (cu && wv)
            return FastQuads<D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP>(s, n, u, v, r, g, b, a);
    }
    const int base = s.maxMipLevel;
    for (int q = 0; q < n; q += 4) {
        const TextureLevel& l0 = view.level[view.cube ? face[q] : 0][base];
        float dudx = (u[q + 1] - u[q]) * float(l0.width), dvdx = (v[q + 1] - v[q]) * float(l0.height);
        float dudy = (u[q + 2] - u[q]) * float(l0.width), dvdy = (v[q + 2] - v[q]) * float(l0.height);
        float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
        float lod = (rho2 > 0.0f ? 0.5f * FastLog2(rho2) : -100.0f) + s.lodBias;
        lod = LodInRange(lod);
        int filter = lod > 0.0f ? s.minFilter : s.magFilter;
        int levelA = base, levelB = base;
        float blend = 0.0f;
        int last = view.levels - 1;
        if (s.mipFilter == D3DTEXF_POINT && lod > 0.0f) {
            levelA = std::min(last, base + FloorInt(lod + 0.5f));
        } else if (s.mipFilter == D3DTEXF_LINEAR && lod > 0.0f) {
            int l = FloorInt(lod);
            blend = lod - float(l);
            levelA = std::min(last, base + l);
            levelB = std::min(last, levelA + 1);
            if (levelB == levelA)
                blend = 0.0f;
        }
        for (int i = q; i < q + 4; ++i) {
            int f = view.cube ? face[i] : 0;
            float c[4];
            SampleLevel(s, view.level[f][levelA], filter, u[i], v[i], c);
            if (blend > 0.0f) {
                float d[4];
                SampleLevel(s, view.level[f][levelB], filter, u[i], v[i], d);
                for (int k = 0; k < 4; ++k)
                    c[k] += (d[k] - c[k]) * blend;
            }
            r[i] = c[0];
            g[i] = c[1];
            b[i] = c[2];
            a[i] = c[3];
        }
    }
}

} // namespace raster
