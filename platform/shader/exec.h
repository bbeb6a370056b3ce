// The decoded form of a shader program and the interpreter kernels shared by the vertex and the
// pixel models. A program is a flat list of operations; each operation is one kernel (a plain
// function pointer) that runs over all lanes of a batch, component by component, on registers
// stored as structure-of-arrays lanes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "shader/sm1.h"

namespace sm1 {

constexpr int kMaxLanes = kVertexLanes; // the machine runs vertex batches (pixel programs run as lane programs)
constexpr int kMaxSlots = 48;           // register slots of the run-time register table
constexpr int kStoreSlots = 16;         // slots backed by the machine's own storage

// Where a source operand's value comes from.
enum class SrcKind : uint8_t {
    Lanes,    // a register slot
    Const,    // constant register (vertex: the caller's array; pixel: the effective c0..c7)
    RelConst, // vertex: c[a0.x + index]
    Literal,  // a def value known at decode time
};

struct Src {
    SrcKind kind = SrcKind::Lanes;
    uint8_t slot = 0;
    uint16_t index = 0;
    uint8_t swz[4] = {0, 1, 2, 3};
    float a = 1.0f, b = 0.0f; // source modifier as a * x + b
    float lit[4] = {};
};

alignas(64) inline const float kZeroLanes[kMaxLanes] = {};

struct Op;
struct Machine;
using Kernel = void (*)(const Op&, Machine&);

struct Op {
    Kernel fn = nullptr;
    uint8_t dst = 0;    // destination slot
    uint8_t mask = 0xF; // components written
    uint8_t stage = 0;  // texture stage / coordinate set
    uint8_t aux = 0;    // kernel-specific (projection, source selector ...)
    bool saturate = false;
    float scale = 1.0f; // result shift
    Src src[3];
};

struct DecodedProgram {
    std::vector<Op> ops;
    // Vertex: the def values by constant register (-1: none), for relative reads.
    std::vector<int16_t> defMap;
    std::vector<std::array<float, 4>> defValues;
    int maxConst = 0;
    // Pixel: def overrides of c0..c7 (bit n set: defConst[n] replaces the caller's c n).
    uint8_t pixelDefMask = 0;
    float pixelDefs[kPixelConstants][4] = {};
    uint8_t finalR0Mask = 0xF;
    // Vertex: oD components written (clamped at the end).
    uint8_t colorMask[2] = {};
    bool usesA0 = false;
};

struct Machine {
    int n = 0;                                          // lanes in use
    float* reg[kMaxSlots][4];                           // set by the Run functions for the slots they use
    float lo = -std::numeric_limits<float>::infinity(); // arithmetic range (pixel: +-PixelShader1xMaxValue)
    float hi = std::numeric_limits<float>::infinity();

    // Vertex constants.
    const float (*consts)[4] = nullptr;
    int constCount = 0;
    const DecodedProgram* program = nullptr;
    int32_t a0[kMaxLanes];
    // Pixel constants after def and clamping.
    float pconst[kPixelConstants][4];
    const PixelContext* pctx = nullptr;
    PixelBatch* pbatch = nullptr;

    float store[kStoreSlots][4][kMaxLanes]; // temporaries, texture registers, scratch
    float fetched[3][4][kMaxLanes];         // materialised constant sources
    float tmp[4][kMaxLanes];                // kernel temporaries
    const float* zero = kZeroLanes;

    const float* ConstValue(int index) const
    {
        static const float kZero[4] = {0, 0, 0, 0};
        if (pctx)
            return (index >= 0 && index < kPixelConstants) ? pconst[index] : kZero;
        if (index < 0 || index >= program->maxConst)
            return kZero;
        if (size_t(index) < program->defMap.size() && program->defMap[index] >= 0)
            return program->defValues[size_t(program->defMap[index])].data();
        return index < constCount ? consts[index] : kZero;
    }
};

// Runs f over lanes 0..n-1 into d. Whole groups of 8 lanes pass through a local block, so the
// compiler vectorises them without having to prove d apart from the sources (d may be one).
template <class F>
inline void ForLanes(int n, float* d, F&& f)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        float t[8];
        for (int k = 0; k < 8; ++k)
            t[k] = f(i + k);
        for (int k = 0; k < 8; ++k)
            d[i + k] = t[k];
    }
    for (; i < n; ++i)
        d[i] = f(i);
}

// Values of the needed logical components of a source, as lane pointers.
inline void Fetch(const Src& s, Machine& m, int which, const float* out[4], uint8_t need)
{
    const int n = m.n;
    switch (s.kind) {
    case SrcKind::Lanes:
        for (int c = 0; c < 4; ++c)
            out[c] = m.reg[s.slot][s.swz[c]];
        return;
    case SrcKind::Const:
    case SrcKind::Literal: {
        const float* v = s.kind == SrcKind::Literal ? s.lit : m.ConstValue(s.index);
        for (int c = 0; c < 4; ++c) {
            if (!(need & (1 << c))) {
                out[c] = m.zero;
                continue;
            }
            float* f = m.fetched[which][c];
            const float x = v[s.swz[c]];
            ForLanes(n, f, [x](int) { return x; });
            out[c] = f;
        }
        return;
    }
    case SrcKind::RelConst:
        for (int c = 0; c < 4; ++c) {
            if (!(need & (1 << c))) {
                out[c] = m.zero;
                continue;
            }
            float* f = m.fetched[which][c];
            for (int i = 0; i < n; ++i)
                f[i] = m.ConstValue(m.a0[i] + int(s.index))[s.swz[c]];
            out[c] = f;
        }
        return;
    }
}

// The result range of an operation: none for vertex shaders; +-max (or [0, 1] with _sat) for pixel.
template <bool Clamp>
struct Range {
    float scale, lo, hi;
    Range(const Op& op, const Machine& m)
        : scale(op.scale), lo(op.saturate ? 0.0f : m.lo), hi(op.saturate ? 1.0f : m.hi)
    {
    }
    float operator()(float x) const
    {
        if constexpr (Clamp) {
            x *= scale;
            x = x > lo ? x : lo; // NaN becomes lo
            x = x < hi ? x : hi;
        }
        return x;
    }
};

// ---- component-wise operations ------------------------------------------------------------

struct FMov {
    float operator()(float x) const { return x; }
};
struct FAdd {
    float operator()(float x, float y) const { return x + y; }
};
struct FSub {
    float operator()(float x, float y) const { return x - y; }
};
struct FMul {
    float operator()(float x, float y) const { return x * y; }
};
struct FMin {
    float operator()(float x, float y) const { return x < y ? x : y; }
};
struct FMax {
    float operator()(float x, float y) const { return x >= y ? x : y; }
};
struct FSlt {
    float operator()(float x, float y) const { return x < y ? 1.0f : 0.0f; }
};
struct FSge {
    float operator()(float x, float y) const { return x >= y ? 1.0f : 0.0f; }
};
struct FMad {
    float operator()(float x, float y, float z) const { return x * y + z; }
};
struct FLrp {
    float operator()(float x, float y, float z) const { return x * y + (1.0f - x) * z; }
};
struct FCnd {
    float operator()(float x, float y, float z) const { return x > 0.5f ? y : z; }
};
struct FCmp {
    float operator()(float x, float y, float z) const { return x >= 0.0f ? y : z; }
};
struct FFrc {
    float operator()(float x) const { return x - std::floor(x); }
};

template <class F, bool Clamp>
void KUnary(const Op& op, Machine& m)
{
    const float* s0[4];
    Fetch(op.src[0], m, 0, s0, op.mask);
    const Range<Clamp> r(op, m);
    const float a0 = op.src[0].a, b0 = op.src[0].b;
    const F f;
    const int n = m.n;
    for (int c = 0; c < 4; ++c) {
        if (!(op.mask & (1 << c)))
            continue;
        const float* x = s0[c];
        ForLanes(n, m.reg[op.dst][c], [&](int i) { return r(f(a0 * x[i] + b0)); });
    }
}

template <class F, bool Clamp>
void KBinary(const Op& op, Machine& m)
{
    const float* s0[4];
    const float* s1[4];
    Fetch(op.src[0], m, 0, s0, op.mask);
    Fetch(op.src[1], m, 1, s1, op.mask);
    const Range<Clamp> r(op, m);
    const float a0 = op.src[0].a, b0 = op.src[0].b, a1 = op.src[1].a, b1 = op.src[1].b;
    const F f;
    const int n = m.n;
    for (int c = 0; c < 4; ++c) {
        if (!(op.mask & (1 << c)))
            continue;
        const float* x = s0[c];
        const float* y = s1[c];
        ForLanes(n, m.reg[op.dst][c], [&](int i) { return r(f(a0 * x[i] + b0, a1 * y[i] + b1)); });
    }
}

template <class F, bool Clamp>
void KTernary(const Op& op, Machine& m)
{
    const float* s0[4];
    const float* s1[4];
    const float* s2[4];
    Fetch(op.src[0], m, 0, s0, op.mask);
    Fetch(op.src[1], m, 1, s1, op.mask);
    Fetch(op.src[2], m, 2, s2, op.mask);
    const Range<Clamp> r(op, m);
    const float a0 = op.src[0].a, b0 = op.src[0].b, a1 = op.src[1].a, b1 = op.src[1].b;
    const float a2 = op.src[2].a, b2 = op.src[2].b;
    const F f;
    const int n = m.n;
    for (int c = 0; c < 4; ++c) {
        if (!(op.mask & (1 << c)))
            continue;
        const float* x = s0[c];
        const float* y = s1[c];
        const float* z = s2[c];
        ForLanes(n, m.reg[op.dst][c], [&](int i) { return r(f(a0 * x[i] + b0, a1 * y[i] + b1, a2 * z[i] + b2)); });
    }
}

// dp3 / dp4: the sum lands in a temporary first, so the destination may be a source.
template <int Comps, bool Clamp>
void KDot(const Op& op, Machine& m)
{
    const float* s0[4];
    const float* s1[4];
    const uint8_t need = Comps == 4 ? 0xF : 0x7;
    Fetch(op.src[0], m, 0, s0, need);
    Fetch(op.src[1], m, 1, s1, need);
    const float a0 = op.src[0].a, b0 = op.src[0].b, a1 = op.src[1].a, b1 = op.src[1].b;
    const int n = m.n;
    float* t = m.tmp[0];
    ForLanes(n, t, [&](int i) {
        float sum = (a0 * s0[0][i] + b0) * (a1 * s1[0][i] + b1);
        sum += (a0 * s0[1][i] + b0) * (a1 * s1[1][i] + b1);
        sum += (a0 * s0[2][i] + b0) * (a1 * s1[2][i] + b1);
        if constexpr (Comps == 4)
            sum += (a0 * s0[3][i] + b0) * (a1 * s1[3][i] + b1);
        return sum;
    });
    const Range<Clamp> r(op, m);
    for (int c = 0; c < 4; ++c)
        if (op.mask & (1 << c))
            ForLanes(n, m.reg[op.dst][c], [&](int i) { return r(t[i]); });
}

// Copies a scratch slot to the real destination (hazards and co-issued pairs).
inline void KCopy(const Op& op, Machine& m)
{
    const int n = m.n;
    for (int c = 0; c < 4; ++c)
        if (op.mask & (1 << c))
            std::memcpy(m.reg[op.dst][c], m.reg[op.src[0].slot][c], sizeof(float) * size_t(n));
}

inline void RunOps(const DecodedProgram& p, Machine& m)
{
    for (const Op& op : p.ops)
        op.fn(op, m);
}

// Source modifier as a * x + b.
inline void ModifierAffine(uint32_t mod, float& a, float& b)
{
    switch (mod) {
    case kSrcNeg:
        a = -1.0f;
        b = 0.0f;
        break;
    case kSrcBias:
        a = 1.0f;
        b = -0.5f;
        break;
    case kSrcBiasNeg:
        a = -1.0f;
        b = 0.5f;
        break;
    case kSrcSign:
        a = 2.0f;
        b = -1.0f;
        break;
    case kSrcSignNeg:
        a = -2.0f;
        b = 1.0f;
        break;
    case kSrcComp:
        a = -1.0f;
        b = 1.0f;
        break;
    case kSrcX2:
        a = 2.0f;
        b = 0.0f;
        break;
    case kSrcX2Neg:
        a = -2.0f;
        b = 0.0f;
        break;
    default:
        a = 1.0f;
        b = 0.0f;
        break; // none, and the projection selectors _dz / _dw
    }
}

inline float ShiftScale(int shift) { return shift >= 0 ? float(1 << shift) : 1.0f / float(1 << -shift); }

// Does a component-wise operation read, in a later component, what it wrote in an earlier one?
inline bool ComponentHazard(const Op& op, int numSrc)
{
    for (int k = 0; k < numSrc; ++k) {
        const Src& s = op.src[k];
        if (s.kind != SrcKind::Lanes || s.slot != op.dst)
            continue;
        for (int c = 0; c < 4; ++c) {
            if (!(op.mask & (1 << c)))
                continue;
            const int from = s.swz[c];
            if (from < c && (op.mask & (1 << from)))
                return true;
        }
    }
    return false;
}

} // namespace sm1
