// Output merge: alpha test, depth and stencil tests, blending, colour write mask, and the write to
// the render target's format.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/depth.h"
#include "raster/internal.h"
#include "raster/simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {
namespace {

// Decides which shaded pixels reach the targets and with what value. PrepareMerge turns a draw's
// render states into a MergeSetup, which the other functions read without changing.
// EarlyDepthLanes can then test lanes before they are shaded, and Merge takes the shaded batch
// through the alpha test, the depth and stencil test where it did not run early, and one of three
// colour paths: packed write, blending by quad, or lane by lane. Both depth entries go through
// DepthStencil, so a lane gets the same answer early or late. Work proceeds in batch order, as
// quads of one batch may cover the same pixels.
inline bool Compare(int func, uint32_t a, uint32_t b)
{
    switch (func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return a < b;
    case D3DCMP_EQUAL:
        return a == b;
    case D3DCMP_LESSEQUAL:
        return a <= b;
    case D3DCMP_GREATER:
        return a > b;
    case D3DCMP_NOTEQUAL:
        return a != b;
    case D3DCMP_GREATEREQUAL:
        return a >= b;
    default:
        return true;
    }
}

// The new 8-bit stencil value from the old one s (0..255); the write mask is applied later, in
// WriteStencil. The SAT forms stop at the ends, while INCR takes 255 to 0 and DECR takes 0 to 255
// through the unsigned wrap and the mask. KEEP falls to the default and returns s.
inline uint32_t StencilOp(int op, uint32_t s, uint32_t ref)
{
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return 0;
    case D3DSTENCILOP_REPLACE:
        return ref & 255;
    case D3DSTENCILOP_INCRSAT:
        return s < 255 ? s + 1 : 255;
    case D3DSTENCILOP_DECRSAT:
        return s > 0 ? s - 1 : 0;
    case D3DSTENCILOP_INVERT:
        return ~s & 255;
    case D3DSTENCILOP_INCR:
        return (s + 1) & 255;
    case D3DSTENCILOP_DECR:
        return (s - 1) & 255;
    default:
        return s;
    }
}

// Not a number fails both comparisons and then x == x, so it becomes 0; converting it to an
// integer later would be undefined.
inline float Clamp01(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : (x == x ? x : 0.0f); }

// The pixel of lane i of a batch whose quad q has its top-left pixel at (qx[q], qy[q]).
inline int LaneX(const int* qx, int i) { return qx[i / 4] + (i & 1); }
// Lanes of a quad run left to right, upper row first. Lane 6 is lane 2 of quad 1: bit 0 is clear
// and bit 1 is set, so its pixel is (qx[1], qy[1] + 1).
inline int LaneY(const int* qy, int i) { return qy[i / 4] + ((i >> 1) & 1); }
// Does no bounds check: lane i must lie inside the target, so callers ask for alive lanes only.
inline uint8_t* LaneAddress(const Target& t, int bytes, const int* qx, const int* qy, int i)
{
    return t.bits + size_t(LaneY(qy, i)) * t.pitch + size_t(bytes) * size_t(LaneX(qx, i));
}

// Depth as the buffer stores it, and the stencil value of D24S8.
struct DepthAccess {
    // Start of the pixel row in the depth surface; the x of every method counts pixels from here.
    uint8_t* row;
    D3DFORMAT format;
    // Gives the same integer units as Read, so the two compare exactly, EQUAL included. With
    // 16-bit depth, z = 0.5 gives 32768. The clamp must come first, as a z outside [0, 1] would
    // not fit the format.
    uint32_t Quantize(float z) const
    {
        z = Clamp01(z);
        switch (format) {
        case D3DFMT_D16:
        case D3DFMT_D16_LOCKABLE:
            return Depth16(z);
        case D3DFMT_D32:
            return Depth32(z);
        default:
            return Depth24(z);
        }
    }
    uint32_t Read(int x) const
    {
        if (format == D3DFMT_D16 || format == D3DFMT_D16_LOCKABLE) {
            uint16_t v;
            std::memcpy(&v, row + 2 * x, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        // The 24-bit formats keep depth in the upper 24 bits; the low byte is dropped so that
        // stencil bits cannot affect the comparison.
        return format == D3DFMT_D32 ? v : v >> 8;
    }
    uint32_t ReadStencil(int x) const
    {
        if (format != D3DFMT_D24S8)
            return 0;
        // The low byte of the 32-bit value is its first byte in memory on x86, the same byte that
        // Read shifts out.
        return row[4 * x];
    }
    void Write(int x, uint32_t d) const
    {
        if (format == D3DFMT_D16 || format == D3DFMT_D16_LOCKABLE) {
            uint16_t v = uint16_t(d);
            std::memcpy(row + 2 * x, &v, 2);
        } else if (format == D3DFMT_D32) {
            std::memcpy(row + 4 * x, &d, 4);
        } else {
            uint32_t v;
            std::memcpy(&v, row + 4 * x, 4);
            // The low byte is read back and kept, so a depth write leaves alone the stencil value
            // that DepthStencil may just have stored.
            v = (d << 8) | (v & 255);
            std::memcpy(row + 4 * x, &v, 4);
        }
    }
    void WriteStencil(int x, uint32_t s, uint32_t mask) const
    {
        if (format != D3DFMT_D24S8)
            return;
        // Bits outside the mask keep their old value: with 0xF0 stored, s = 0x05 and mask 0x0F,
        // the result is 0xF5.
        row[4 * x] = uint8_t((row[4 * x] & ~mask) | (s & mask));
    }
};

// Reads one pixel as red, green, blue, alpha in [0, 1]. Every format is first widened to
// 0xAARRGGBB, so the split into channels at the end is shared.
inline void ReadColor(const Target& t, int x, int y, float* c)
{
    const uint8_t* p = t.bits + size_t(y) * t.pitch;
    uint32_t v = 0;
    switch (t.format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        std::memcpy(&v, p + 4 * x, 4);
        // The X byte holds whatever was last written there, so destination alpha has to be forced
        // to 1 for the blend factors that read it.
        if (t.format == D3DFMT_X8R8G8B8)
            v |= 0xFF000000u;
        break;
    case D3DFMT_R5G6B5: {
        uint16_t s;
        std::memcpy(&s, p + 2 * x, 2);
        // Widening truncates, yet WriteColor's rounding brings the same value back: 16 of 31
        // becomes 131, and (131 * 31 + 127) / 255 is 16 again. An untouched channel therefore does
        // not drift through repeated blending.
        v = 0xFF000000u | ((s >> 11) * 255 / 31) << 16 | (((s >> 5) & 63) * 255 / 63) << 8 | ((s & 31) * 255 / 31);
        break;
    }
    // The 16-bit formats with 5 bits per colour. The top bit is alpha, all or nothing, and counts
    // as set for X1R5G5B5.
    default: {
        uint16_t s;
        std::memcpy(&s, p + 2 * x, 2);
        v = (t.format == D3DFMT_X1R5G5B5 || (s & 0x8000) ? 0xFF000000u : 0u) | (((s >> 10) & 31) * 255 / 31) << 16 |
            (((s >> 5) & 31) * 255 / 31) << 8 | ((s & 31) * 255 / 31);
        break;
    }
    }
    c[0] = float((v >> 16) & 255) / 255.0f;
    c[1] = float((v >> 8) & 255) / 255.0f;
    c[2] = float(v & 255) / 255.0f;
    c[3] = float(v >> 24) / 255.0f;
}

// Writes one pixel. Mask bits 0 to 3 stand for red, green, blue and alpha; a channel whose bit is
// clear keeps its stored bits. The colour need not be clamped beforehand.
inline void WriteColor(const Target& t, int x, int y, const float* c, uint32_t mask)
{
    uint8_t* p = t.bits + size_t(y) * t.pitch;
    uint32_t r = uint32_t(Clamp01(c[0]) * 255.0f + 0.5f), g = uint32_t(Clamp01(c[1]) * 255.0f + 0.5f),
             b = uint32_t(Clamp01(c[2]) * 255.0f + 0.5f), a = uint32_t(Clamp01(c[3]) * 255.0f + 0.5f);
    uint32_t v = a << 24 | r << 16 | g << 8 | b;
    if (t.format == D3DFMT_A8R8G8B8 || t.format == D3DFMT_X8R8G8B8) {
        // With all channels written the old pixel need not be read; otherwise `keep` collects the
        // bits to take from it.
        if (mask != 0xF) {
            uint32_t keep = 0, old;
            if (!(mask & 1))
                keep |= 0x00FF0000u;
            if (!(mask & 2))
                keep |= 0x0000FF00u;
            if (!(mask & 4))
                keep |= 0x000000FFu;
            if (!(mask & 8))
                keep |= 0xFF000000u;
            std::memcpy(&old, p + 4 * x, 4);
            v = (v & ~keep) | (old & keep);
        }
        std::memcpy(p + 4 * x, &v, 4);
        return;
    }
    uint16_t s;
    std::memcpy(&s, p + 2 * x, 2);
    uint16_t n;
    if (t.format == D3DFMT_R5G6B5) {
        // Rounds to the nearest step in integers; 127 is half of 255, rounded down. Red 128 gives
        // (3968 + 127) / 255 = 16.
        uint16_t rr = uint16_t((r * 31 + 127) / 255), gg = uint16_t((g * 63 + 127) / 255),
                 bb = uint16_t((b * 31 + 127) / 255);
        // Masked channels are taken from the old pixel in their own 5 or 6 bits, without going
        // through 8 bits.
        n = uint16_t((mask & 1 ? rr : (s >> 11)) << 11 | (mask & 2 ? gg : ((s >> 5) & 63)) << 5 |
                     (mask & 4 ? bb : (s & 31)));
    } else {
        uint16_t rr = uint16_t((r * 31 + 127) / 255), gg = uint16_t((g * 31 + 127) / 255),
                 bb = uint16_t((b * 31 + 127) / 255);
        // One alpha bit: 128 and above is opaque, 127 and below transparent.
        uint16_t aa = t.format == D3DFMT_X1R5G5B5 ? 1 : (a >= 128 ? 1 : 0);
        n = uint16_t((mask & 8 ? aa : (s >> 15)) << 15 | (mask & 1 ? rr : ((s >> 10) & 31)) << 10 |
                     (mask & 2 ? gg : ((s >> 5) & 31)) << 5 | (mask & 4 ? bb : (s & 31)));
    }
    std::memcpy(p + 2 * x, &n, 2);
}

// The two overloads let Factor use one expression for a single lane and for four.
inline float Min(float a, float b) { return std::min(a, b); }
inline __m128 Min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }

// Channel c of a blend factor, for one lane (float) or four (__m128).
template <class T>
inline T Factor(int f, int c, const T* src, const T* dst, const float* k)
{
    // Adding a scalar to a zero T spreads it over all lanes, and for float it is simply the
    // scalar.
    const T one = T{} + 1.0f;
    switch (f) {
    case D3DBLEND_ZERO:
        return T{};
    case D3DBLEND_ONE:
        return one;
    case D3DBLEND_SRCCOLOR:
        return src[c];
    case D3DBLEND_INVSRCCOLOR:
        return one - src[c];
    case D3DBLEND_SRCALPHA:
    // PrepareMerge replaces the BOTH values when they are the source factor. They can still arrive
    // here as the destination factor or as one of the separate alpha factors.
    case D3DBLEND_BOTHSRCALPHA:
        return src[3];
    case D3DBLEND_INVSRCALPHA:
    case D3DBLEND_BOTHINVSRCALPHA:
        return one - src[3];
    case D3DBLEND_DESTALPHA:
        return dst[3];
    case D3DBLEND_INVDESTALPHA:
        return one - dst[3];
    case D3DBLEND_DESTCOLOR:
        return dst[c];
    case D3DBLEND_INVDESTCOLOR:
        return one - dst[c];
    case D3DBLEND_SRCALPHASAT:
        // min(source alpha, 1 - destination alpha) for the colours, 1 for alpha. With source alpha
        // 0.75 and destination alpha 0.5 the colour factor is 0.5.
        return c == 3 ? one : Min(src[3], one - dst[3]);
    case D3DBLEND_BLENDFACTOR:
        return T{} + k[c];
    case D3DBLEND_INVBLENDFACTOR:
        return T{} + (1.0f - k[c]);
    default:
        return T{};
    }
}

inline float BlendOp(int op, float s, float d)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return s - d;
    case D3DBLENDOP_REVSUBTRACT:
        return d - s;
    case D3DBLENDOP_MIN:
        return std::min(s, d);
    case D3DBLENDOP_MAX:
        return std::max(s, d);
    default:
        return s + d;
    }
}

// Depth and stencil test of one lane; writes stencil results, and depth when asked and passed.
inline bool DepthStencil(const MergeSetup& m, const DepthAccess& da, int x, float z, bool writeDepth)
{
    uint32_t dq = 0;
    bool depthPass = true;
    if (m.depthTest) {
        // Quantized before the comparison, and the same dq is what gets written, so a surface
        // drawn again at equal z finds its own value.
        dq = da.Quantize(z);
        depthPass = Compare(m.depthFunc, dq, da.Read(x));
    }
    if (m.stencil) {
        uint32_t s = da.ReadStencil(x);
        // The reference is the left operand: LESS passes where the reference is below the stored
        // value. Both sides are masked, so reference 0x81 and stored 0x31 are equal under mask
        // 0x0F.
        bool stencilPass = Compare(m.stencilFunc, m.stencilRef & m.stencilMask & 255, s & m.stencilMask);
        // The stencil test outranks the depth test: a lane failing both takes stencilFail. With
        // the depth test off depthPass stays true, leaving stencilFail or stencilPass.
        int op = !stencilPass ? m.stencilFail : !depthPass ? m.stencilZFail : m.stencilPass;
        da.WriteStencil(x, StencilOp(op, s, m.stencilRef), m.stencilWriteMask);
        if (!stencilPass)
            return false;
    }
    // This return has to come after the stencil write, since a lane that fails on depth still
    // applies its stencilZFail operation.
    if (!depthPass)
        return false;
    if (m.depthTest && writeDepth && m.depthWrite)
        da.Write(x, dq);
    return true;
}

} // namespace

void PrepareMerge(MergeSetup& m, const DrawState& s, bool pixelCanKill, bool pixelWritesDepth)
{
    const DWORD* rs = s.renderStates;
    m.color = s.color;
    m.depth = s.depth;
    bool hasDepth = s.depth.bits != nullptr;
    // Without a depth surface both tests are off, which keeps later code from forming addresses
    // from a null pointer.
    m.depthTest = hasDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    // Depth writes depend on the test being on: with ZENABLE off nothing is written, whatever
    // ZWRITEENABLE says.
    m.depthWrite = m.depthTest && rs[D3DRS_ZWRITEENABLE] != 0;
    m.depthFunc = int(rs[D3DRS_ZFUNC]);
    m.stencil = hasDepth && rs[D3DRS_STENCILENABLE] != 0 && s.depth.format == D3DFMT_D24S8;
    m.stencilFunc = int(rs[D3DRS_STENCILFUNC]);
    m.stencilFail = int(rs[D3DRS_STENCILFAIL]);
    m.stencilZFail = int(rs[D3DRS_STENCILZFAIL]);
    m.stencilPass = int(rs[D3DRS_STENCILPASS]);
    m.stencilRef = rs[D3DRS_STENCILREF];
    m.stencilMask = rs[D3DRS_STENCILMASK] & 255;
    m.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK] & 255;
    m.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
    m.alphaFunc = int(rs[D3DRS_ALPHAFUNC]);
    m.alphaRef = float(rs[D3DRS_ALPHAREF] & 255);
    m.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    m.srcBlend = int(rs[D3DRS_SRCBLEND]);
    m.destBlend = int(rs[D3DRS_DESTBLEND]);
    // BOTHSRCALPHA sets both factors from the source alpha.
    if (m.srcBlend == D3DBLEND_BOTHSRCALPHA)
        m.srcBlend = D3DBLEND_SRCALPHA, m.destBlend = D3DBLEND_INVSRCALPHA;
    else if (m.srcBlend == D3DBLEND_BOTHINVSRCALPHA)
        m.srcBlend = D3DBLEND_INVSRCALPHA, m.destBlend = D3DBLEND_SRCALPHA;
    m.blendOp = int(rs[D3DRS_BLENDOP]);
    m.separateAlpha = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    m.srcBlendAlpha = int(rs[D3DRS_SRCBLENDALPHA]);
    m.destBlendAlpha = int(rs[D3DRS_DESTBLENDALPHA]);
    m.blendOpAlpha = int(rs[D3DRS_BLENDOPALPHA]);
    DWORD k = rs[D3DRS_BLENDFACTOR];
    m.blendFactor[0] = float((k >> 16) & 255) / 255.0f;
    m.blendFactor[1] = float((k >> 8) & 255) / 255.0f;
    m.blendFactor[2] = float(k & 255) / 255.0f;
    m.blendFactor[3] = float(k >> 24) / 255.0f;
    m.writeMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    // The early test writes depth and stencil at once, so nothing afterwards may drop the lane or
    // change its depth. The alpha test, a pixel program that kills and one that writes depth each
    // force the test to wait for Merge.
    m.earlyDepth = (m.depthTest || m.stencil) && !m.alphaTest && !pixelCanKill && !pixelWritesDepth;
    const bool lessFunc = m.depthFunc == D3DCMP_LESSEQUAL || m.depthFunc == D3DCMP_LESS;
    // These two flags choose the whole-row path in EarlyDepthGroup; whether the test may run early
    // at all is earlyDepth's matter. D32, other comparisons and stencil leave both false and go
    // through EarlyDepthLanes.
    m.depth24 =
        !m.stencil && m.depthTest && lessFunc && (s.depth.format == D3DFMT_D24S8 || s.depth.format == D3DFMT_D24X8);
    m.depth16 = !m.stencil && m.depthTest && lessFunc &&
                (s.depth.format == D3DFMT_D16 || s.depth.format == D3DFMT_D16_LOCKABLE);
}

int EarlyDepthLanes(const MergeSetup& m, int x, int y, int cover, const float* z, int lanes)
{
    for (int i = 0; i < lanes; ++i) {
        if (!(cover & (1 << i)))
            continue;
        // With 8 lanes a row is 4 pixels, so lane 5 is pixel (x + 1, y + 1). A single lane needs
        // row = 1, as 1 / 2 would be 0 and divide by zero.
        const int row = lanes > 1 ? lanes / 2 : 1;
        const int px = x + i % row, py = y + i / row;
        // The row address is formed for covered lanes alone, so a group may hang over the
        // surface's edge as long as its lanes out there are not covered.
        DepthAccess da{m.depth.bits + size_t(py) * m.depth.pitch, m.depth.format};
        if (!DepthStencil(m, da, px, z[i], true))
            cover &= ~(1 << i);
    }
    return cover;
}

namespace {

// The batch's colours as 0xAARRGGBB, rounded, a group of lanes at a time.
template <int W>
inline void PackGroup(const PixelBatch& b, uint32_t* packed, int i)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    const F zero = F{}, one = zero + 1.0f;
    auto to8 = [&](const float* p) {
        return __builtin_convertvector(MinF<W>(MaxF<W>(LoadF<W>(p + i), zero), one) * 255.0f + 0.5f, I);
    };
    // The batch holds red, green, blue, alpha in out[0] to out[3]; each is at most 255 after the
    // clamp, so the shifted bytes cannot overlap.
    const I c = to8(b.out[3]) << 24 | to8(b.out[0]) << 16 | to8(b.out[1]) << 8 | to8(b.out[2]);
    StoreI<W>(reinterpret_cast<int32_t*>(packed + i), c);
}

void PackColors(const PixelBatch& b, uint32_t* packed)
{
    int i = 0;
    for (; i + kGroup <= b.count; i += kGroup)
        PackGroup<kGroup>(b, packed, i);
    // What is left after the wide groups goes by quads, so b.count has to be a multiple of 4.
    for (; i < b.count; i += 4)
        PackGroup<4>(b, packed, i);
}

// The alpha test of the alive lanes, a group at a time: the alpha rounded to 8 bits against the
// reference value.
template <int W>
inline void AlphaTestGroup(const MergeSetup& m, PixelBatch& b, int i)
{
    using F = typename LaneGroup<W>::F;
    using I = typename LaneGroup<W>::I;
    const F zero = F{}, one = zero + 1.0f;
    // Converted to an integer and back so the comparison is between whole numbers: alpha 0.5
    // becomes 128 and passes GREATEREQUAL against a reference of 128.
    const F a8 = __builtin_convertvector(
        __builtin_convertvector(MinF<W>(MaxF<W>(LoadF<W>(b.out[3] + i), zero), one) * 255.0f + 0.5f, I), F);
    const float ref = m.alphaRef;
    I pass;
    switch (m.alphaFunc) {
    case D3DCMP_NEVER:
        pass = I{};
        break;
    case D3DCMP_LESS:
        pass = a8 < ref;
        break;
    case D3DCMP_EQUAL:
        pass = a8 == ref;
        break;
    case D3DCMP_LESSEQUAL:
        pass = a8 <= ref;
        break;
    case D3DCMP_GREATER:
        pass = a8 > ref;
        break;
    case D3DCMP_NOTEQUAL:
        pass = a8 != ref;
        break;
    case D3DCMP_GREATEREQUAL:
        pass = a8 >= ref;
        break;
    default:
        pass = I{} - 1;
        break;
    }
    // A passing lane is all ones, so & 1 makes it 1 and alive stays 0 or 1. Lanes already dead
    // stay dead.
    for (int k = 0; k < W; ++k)
        b.alive[i + k] = uint8_t(b.alive[i + k] & (pass[k] & 1));
}

void AlphaTest(const MergeSetup& m, PixelBatch& b)
{
    int i = 0;
    for (; i + kGroup <= b.count; i += kGroup)
        AlphaTestGroup<kGroup>(m, b, i);
    for (; i < b.count; i += 4)
        AlphaTestGroup<4>(m, b, i);
}

// The lanes of a quad that are alive in `alive` (its four bytes of PixelBatch::alive), as a mask
// of 32-bit lanes.
inline __m128i AliveLanes(uint32_t alive)
{
    // Each byte is doubled twice to fill its 32-bit lane: 1 becomes 0x01010101, which is above
    // zero and gives all ones. The comparison is signed, so alive bytes must stay below 0x80.
    const __m128i bytes = _mm_cvtsi32_si128(int(alive));
    const __m128i words = _mm_unpacklo_epi8(bytes, bytes);
    return _mm_cmpgt_epi32(_mm_unpacklo_epi16(words, words), _mm_setzero_si128());
}

// Whether the quad with its top-left pixel at (x, y) may be read and written as two whole rows: it
// lies inside the target and starts at an even pixel, so inside one tile. A line's or a point's quad
// starts at any pixel; its other pixels may be another tile's, which another thread is drawing.
inline bool WholeQuad(const Target& t, int x, int y) { return !((x | y) & 1) && x + 1 < t.width && y + 1 < t.height; }

// Writes the alive lanes of one quad of 32-bit pixels, in the order of PixelBatch (two pixels of
// its first row, then two of its second). A whole quad's two rows are read, merged and written
// whole; the lanes that are not alive keep what they held.
inline void WriteQuad(const Target& t, int x, int y, uint32_t alive, __m128i pixels)
{
    uint8_t* row = t.bits + size_t(y) * t.pitch + 4 * size_t(x);
    if (WholeQuad(t, x, y)) {
        const __m128i old = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)),
                                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + t.pitch)));
        const __m128i keep = AliveLanes(alive);
        const __m128i out = _mm_or_si128(_mm_and_si128(keep, pixels), _mm_andnot_si128(keep, old));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row), out);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + t.pitch), _mm_unpackhi_epi64(out, out));
        return;
    }
    // Near an edge or at an odd start each alive lane is stored by itself, and no other pixel is
    // read or written.
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), pixels);
    for (int i = 0; i < 4; ++i)
        if ((alive >> (8 * i)) & 1)
            std::memcpy(t.bits + size_t(y + (i >> 1)) * t.pitch + 4 * size_t(x + (i & 1)), &lanes[i], 4);
}

// Blending into an 8-bit ARGB target with one operation that uses its factors, a quad at a time
// (the quads of a batch may cover the same pixels, so each reads what the ones before it wrote).
bool BlendsByQuad(const MergeSetup& m)
{
    // A full mask is required because WriteQuad replaces whole pixels, and one factor pair has to
    // serve all four channels. MIN and MAX stay out, as they take no factors.
    return m.blend && m.writeMask == 0xF && !m.separateAlpha &&
           (m.color.format == D3DFMT_X8R8G8B8 || m.color.format == D3DFMT_A8R8G8B8) &&
           (m.blendOp == D3DBLENDOP_ADD || m.blendOp == D3DBLENDOP_SUBTRACT || m.blendOp == D3DBLENDOP_REVSUBTRACT);
}

void BlendQuads(const MergeSetup& m, const PixelBatch& b, const int* qx, const int* qy)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), k255 = _mm_set1_ps(255.0f);
    const __m128i mask8 = _mm_set1_epi32(255);
    const uint32_t forceAlpha = m.color.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    for (int q = 0; q < b.count; q += 4) {
        uint32_t alive;
        // Four alive bytes read as one word, so a dead quad is skipped with one comparison.
        std::memcpy(&alive, b.alive + q, 4);
        if (!alive)
            continue;
        const int x = qx[q / 4], y = qy[q / 4];
        // In a partial quad the lanes that are not alive stay 0; they are blended along with the
        // rest, but WriteQuad does not store them.
        alignas(16) uint32_t old[4] = {0, 0, 0, 0};
        if (WholeQuad(m.color, x, y)) {
            const uint8_t* row = m.color.bits + size_t(y) * m.color.pitch + 4 * size_t(x);
            std::memcpy(&old[0], row, 8);
            std::memcpy(&old[2], row + m.color.pitch, 8);
        } else {
            for (int i = 0; i < 4; ++i)
                if (b.alive[q + i])
                    std::memcpy(&old[i], LaneAddress(m.color, 4, qx, qy, q + i), 4);
        }
        const __m128i o =
            _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(old)), _mm_set1_epi32(int(forceAlpha)));
        __m128 src[4], dst[4];
        // _mm_max_ps returns its second operand when the first is not a number, so such a colour
        // becomes 0, as in Clamp01. The order of the operands matters.
        for (int c = 0; c < 4; ++c)
            src[c] = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(b.out[c] + q), zero), one);
        // Bit positions of red, green, blue and alpha in the 32-bit pixel, used both to unpack the
        // target and to pack the result.
        static constexpr int kShift[4] = {16, 8, 0, 24};
        for (int c = 0; c < 4; ++c)
            dst[c] =
                _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srl_epi32(o, _mm_cvtsi32_si128(kShift[c])), mask8)), k255);
        __m128i packed = _mm_setzero_si128();
        for (int c = 0; c < 4; ++c) {
            const __m128 s = _mm_mul_ps(src[c], Factor(m.srcBlend, c, src, dst, m.blendFactor));
            const __m128 d = _mm_mul_ps(dst[c], Factor(m.destBlend, c, src, dst, m.blendFactor));
            const __m128 r = m.blendOp == D3DBLENDOP_ADD        ? _mm_add_ps(s, d)
                             : m.blendOp == D3DBLENDOP_SUBTRACT ? _mm_sub_ps(s, d)
                                                                : _mm_sub_ps(d, s);
            // Adding 0.5 and truncating rounds to nearest. Source red 1 at alpha 0.5 over black,
            // with SRCALPHA and INVSRCALPHA, gives 127.5 + 0.5 = 128.
            const __m128i v =
                _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_max_ps(r, zero), one), k255), _mm_set1_ps(0.5f)));
            packed = _mm_or_si128(packed, _mm_sll_epi32(v, _mm_cvtsi32_si128(kShift[c])));
        }
        WriteQuad(m.color, x, y, alive, packed);
    }
}

// Writes the alive lanes' colours packed, in lane order.
void WritePacked(const MergeSetup& m, const PixelBatch& b, const int* qx, const int* qy)
{
    // The alignment is needed by the aligned load below; each quad's four values start at a
    // multiple of 16 bytes. Dead lanes are packed too and dropped in WriteQuad.
    alignas(32) uint32_t packed[kPixelLanes];
    PackColors(b, packed);
    for (int q = 0; q < b.count; q += 4) {
        uint32_t alive;
        std::memcpy(&alive, b.alive + q, 4);
        if (alive)
            WriteQuad(m.color, qx[q / 4], qy[q / 4], alive,
                      _mm_load_si128(reinterpret_cast<const __m128i*>(packed + q)));
    }
}

} // namespace

void Merge(const MergeSetup& m, PixelBatch& b, const int* qx, const int* qy)
{
    const bool fastWrite =
        !m.blend && m.writeMask == 0xF && (m.color.format == D3DFMT_X8R8G8B8 || m.color.format == D3DFMT_A8R8G8B8);
    // The tests, in lane order: the alpha test, then depth and stencil where they could not run
    // before the pixel stage. They touch only the depth buffer, so the colours can follow.
    if (m.alphaTest)
        AlphaTest(m, b);
    // One lane at a time, since a later quad of the batch may cover the same pixel and must see
    // the depth and stencil an earlier one stored.
    if (!m.earlyDepth && (m.depthTest || m.stencil))
        for (int i = 0; i < b.count; ++i) {
            if (!b.alive[i])
                continue;
            DepthAccess da{m.depth.bits + size_t(LaneY(qy, i)) * m.depth.pitch, m.depth.format};
            if (!DepthStencil(m, da, LaneX(qx, i), b.depth[i], true))
                b.alive[i] = 0;
        }
    // Leaves after the tests, not before them: a draw that writes no colour still has to update
    // depth and stencil.
    if (m.writeMask == 0)
        return;
    if (fastWrite)
        return WritePacked(m, b, qx, qy);
    if (BlendsByQuad(m))
        return BlendQuads(m, b, qx, qy);
    // The general path: 16-bit targets, partial write masks, separate alpha, MIN and MAX. Each
    // lane is read, blended and written before the next, so overlapping quads build on each other.
    for (int i = 0; i < b.count; ++i) {
        if (!b.alive[i])
            continue;
        float src[4] = {b.out[0][i], b.out[1][i], b.out[2][i], b.out[3][i]};
        if (m.blend) {
            float dst[4];
            ReadColor(m.color, LaneX(qx, i), LaneY(qy, i), dst);
            for (int c = 0; c < 4; ++c)
                src[c] = Clamp01(src[c]);
            // Results go to their own array because the factors of later channels still read src
            // and dst, the source alpha above all.
            float res[4];
            // MIN and MAX compare the colours themselves; the factors take no part.
            auto noFactors = [](int op) { return op == D3DBLENDOP_MIN || op == D3DBLENDOP_MAX; };
            // Alpha follows blendOpAlpha when it is separate, otherwise blendOp. This loop and the
            // code after it divide the channels by operation, so each res[c] is set exactly once.
            for (int c = 0; c < 4; ++c)
                if (noFactors(c == 3 && m.separateAlpha ? m.blendOpAlpha : m.blendOp))
                    res[c] = BlendOp(c == 3 && m.separateAlpha ? m.blendOpAlpha : m.blendOp, src[c], dst[c]);
            for (int c = 0; c < 3; ++c)
                if (!noFactors(m.blendOp))
                    res[c] = BlendOp(m.blendOp, src[c] * Factor(m.srcBlend, c, src, dst, m.blendFactor),
                                     dst[c] * Factor(m.destBlend, c, src, dst, m.blendFactor));
            // Alpha under MIN or MAX was already set in the first loop, hence the empty branch.
            if (noFactors(m.separateAlpha ? m.blendOpAlpha : m.blendOp))
                ;
            else if (m.separateAlpha)
                res[3] = BlendOp(m.blendOpAlpha, src[3] * Factor(m.srcBlendAlpha, 3, src, dst, m.blendFactor),
                                 dst[3] * Factor(m.destBlendAlpha, 3, src, dst, m.blendFactor));
            else
                res[3] = BlendOp(m.blendOp, src[3] * Factor(m.srcBlend, 3, src, dst, m.blendFactor),
                                 dst[3] * Factor(m.destBlend, 3, src, dst, m.blendFactor));
            std::memcpy(src, res, sizeof res);
        }
        // Without blending src arrives here unclamped; WriteColor clamps it and applies the mask.
        WriteColor(m.color, LaneX(qx, i), LaneY(qy, i), src, m.writeMask);
    }
}

} // namespace raster
