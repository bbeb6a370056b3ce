// The decoded form of a pixel program: a flat list of lane operations in single-assignment form.
// Each operation computes one or more values, one float per lane of the batch, from the batch's
// inputs, from constants and from values computed before it. Swizzles, write masks, co-issue and
// read-after-write hazards are resolved when the program is decoded; components that carry the
// same value share it (a dp3 replicated over rgba is computed once), and values the result does
// not need are not computed. A run makes one pass over the list with no allocation and no
// virtual call; every lane loop is a fixed-size block the compiler turns into vector code.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "shader/sm1.h"

namespace sm1 {

// Where a value lives: a region in the top four bits, an index below.
enum : uint16_t {
    kRefCoord = 0x0000, // batch.t[set][component]: index set * 4 + component
    kRefColor = 0x1000, // batch.v[register][component]
    kRefConst = 0x2000, // LaneFrame::consts[index], filled for each batch
    kRefStore = 0x3000, // LaneFrame::store[index]
    kRefIndexMask = 0x0FFF,
};

constexpr int kMaxLaneConsts = 96;
constexpr int kMaxLaneSlots = 96;

// Result ranges of an operation (LaneFrame::lo / hi).
enum : uint8_t { kRangeNone = 0, kRangeSaturate = 1, kRangeMax = 2 };

struct LaneFrame;
struct LaneOp;
using LaneKernel = void (*)(const LaneOp&, LaneFrame&);

struct LaneOp {
    LaneKernel fn = nullptr;
    uint16_t dst[4] = {};
    uint16_t src[8] = {};
    float a[3] = {1.0f, 1.0f, 1.0f}; // source modifier a * x + b, per source (dot products: per vector)
    float b[3] = {0.0f, 0.0f, 0.0f};
    float scale = 1.0f; // result shift
    uint8_t range = kRangeNone;
    uint8_t stage = 0; // sampling: the texture stage; output: the component
};

// What a constant value of the program is, filled into LaneFrame::consts for each batch.
enum class ConstKind : uint8_t {
    Literal,    // value
    Pixel,      // c[index][component] of the context, held in [-1, 1]
    BumpMatrix, // bumpEnvMat[index][component]
    BumpScale,  // bumpEnvLScale[index]
    BumpOffset, // bumpEnvLOffset[index]
};
struct ConstSource {
    ConstKind kind = ConstKind::Literal;
    uint8_t index = 0, component = 0;
    float value = 0.0f;
};

struct LaneProgram {
    std::vector<LaneOp> ops;
    std::vector<ConstSource> consts; // LaneFrame::consts[i] holds consts[i]
};

struct LaneFrame {
    int n = 0;           // lanes of the batch: a multiple of 4
    float* base[4] = {}; // of the four regions
    float lo[3], hi[3];  // by range
    const PixelContext* context = nullptr;
    PixelBatch* batch = nullptr;
    alignas(64) float tmp[3][kPixelLanes];
    alignas(64) float consts[kMaxLaneConsts][kPixelLanes];
    alignas(64) float store[kMaxLaneSlots][kPixelLanes];

    float* At(uint16_t ref) const { return base[ref >> 12] + size_t(ref & kRefIndexMask) * kPixelLanes; }
};

// A group of lanes held in one vector register of the target (kGroup lanes): arithmetic on it
// compiles to the target's SIMD instructions.
typedef float Group __attribute__((vector_size(kGroup * sizeof(float))));

inline Group Load(const float* p)
{
    Group g;
    std::memcpy(&g, p, sizeof g);
    return g;
}
inline void Store(float* p, Group g) { std::memcpy(p, &g, sizeof g); }
inline Group Splat(float x) { return x - Group{}; }

// f(i) for the groups of lanes 0 .. n-1 (n a multiple of 4; with groups of 8 or 16 the last group
// may reach up to kGroup - 4 lanes past n, inside the batch's arrays) into d; d may be one of the
// sources.
template <class F>
inline void Lanes(int n, float* d, F&& f)
{
    for (int i = 0; i < n; i += kGroup)
        Store(d + i, f(i));
}

template <bool Modified>
inline Group Mod(Group x, float a, float b)
{
    if constexpr (Modified)
        return a * x + b;
    else
        return x;
}

// The result shift, then the range (a value that is not a number becomes lo).
inline Group Ranged(Group x, float scale, Group lo, Group hi)
{
    x *= scale;
    x = x > lo ? x : lo;
    return x < hi ? x : hi;
}

// ---- arithmetic -------------------------------------------------------------------------------

struct LMov {
    Group operator()(Group x) const { return x; }
};
struct LAdd {
    Group operator()(Group x, Group y) const { return x + y; }
};
struct LSub {
    Group operator()(Group x, Group y) const { return x - y; }
};
struct LMul {
    Group operator()(Group x, Group y) const { return x * y; }
};
struct LDiv {
    Group operator()(Group x, Group y) const { return x / y; }
};
struct LMad {
    Group operator()(Group x, Group y, Group z) const { return x * y + z; }
};
struct LLrp {
    Group operator()(Group x, Group y, Group z) const { return x * y + (1.0f - x) * z; }
};
struct LCnd {
    Group operator()(Group x, Group y, Group z) const { return x > 0.5f ? y : z; }
};
struct LCmp {
    Group operator()(Group x, Group y, Group z) const { return x >= 0.0f ? y : z; }
};

template <class F, bool M0>
void LUnary(const LaneOp& op, LaneFrame& f)
{
    const float* x = f.At(op.src[0]);
    const float a0 = op.a[0], b0 = op.b[0], s = op.scale;
    const Group lo = Splat(f.lo[op.range]), hi = Splat(f.hi[op.range]);
    Lanes(f.n, f.At(op.dst[0]), [&](int i) { return Ranged(F()(Mod<M0>(Load(x + i), a0, b0)), s, lo, hi); });
}

template <class F, bool M0, bool M1>
void LBinary(const LaneOp& op, LaneFrame& f)
{
    const float* x = f.At(op.src[0]);
    const float* y = f.At(op.src[1]);
    const float a0 = op.a[0], b0 = op.b[0], a1 = op.a[1], b1 = op.b[1], s = op.scale;
    const Group lo = Splat(f.lo[op.range]), hi = Splat(f.hi[op.range]);
    Lanes(f.n, f.At(op.dst[0]),
          [&](int i) { return Ranged(F()(Mod<M0>(Load(x + i), a0, b0), Mod<M1>(Load(y + i), a1, b1)), s, lo, hi); });
}

template <class F, bool M0, bool M1, bool M2>
void LTernary(const LaneOp& op, LaneFrame& f)
{
    const float* x = f.At(op.src[0]);
    const float* y = f.At(op.src[1]);
    const float* z = f.At(op.src[2]);
    const float a0 = op.a[0], b0 = op.b[0], a1 = op.a[1], b1 = op.b[1], a2 = op.a[2], b2 = op.b[2], s = op.scale;
    const Group lo = Splat(f.lo[op.range]), hi = Splat(f.hi[op.range]);
    Lanes(f.n, f.At(op.dst[0]), [&](int i) {
        return Ranged(F()(Mod<M0>(Load(x + i), a0, b0), Mod<M1>(Load(y + i), a1, b1), Mod<M2>(Load(z + i), a2, b2)), s,
                      lo, hi);
    });
}

// dp3 / dp4 of the vectors src[0 .. N-1] and src[4 .. 4+N-1].
template <int N, bool M0, bool M1>
void LDot(const LaneOp& op, LaneFrame& f)
{
    const float* x[N];
    const float* y[N];
    for (int k = 0; k < N; ++k) {
        x[k] = f.At(op.src[k]);
        y[k] = f.At(op.src[4 + k]);
    }
    const float a0 = op.a[0], b0 = op.b[0], a1 = op.a[1], b1 = op.b[1], s = op.scale;
    const Group lo = Splat(f.lo[op.range]), hi = Splat(f.hi[op.range]);
    Lanes(f.n, f.At(op.dst[0]), [&](int i) {
        Group sum = Mod<M0>(Load(x[0] + i), a0, b0) * Mod<M1>(Load(y[0] + i), a1, b1);
        for (int k = 1; k < N; ++k)
            sum += Mod<M0>(Load(x[k] + i), a0, b0) * Mod<M1>(Load(y[k] + i), a1, b1);
        return Ranged(sum, s, lo, hi);
    });
}

// The kernel of an operation for the modifiers its sources carry.
template <class F>
LaneKernel UnaryKernel(bool m0)
{
    return m0 ? LUnary<F, true> : LUnary<F, false>;
}
template <class F>
LaneKernel BinaryKernel(bool m0, bool m1)
{
    static constexpr LaneKernel k[4] = {LBinary<F, false, false>, LBinary<F, true, false>, LBinary<F, false, true>,
                                        LBinary<F, true, true>};
    return k[int(m0) | int(m1) << 1];
}
template <class F>
LaneKernel TernaryKernel(bool m0, bool m1, bool m2)
{
    static constexpr LaneKernel k[8] = {LTernary<F, false, false, false>, LTernary<F, true, false, false>,
                                        LTernary<F, false, true, false>,  LTernary<F, true, true, false>,
                                        LTernary<F, false, false, true>,  LTernary<F, true, false, true>,
                                        LTernary<F, false, true, true>,   LTernary<F, true, true, true>};
    return k[int(m0) | int(m1) << 1 | int(m2) << 2];
}
template <int N>
LaneKernel DotKernel(bool m0, bool m1)
{
    static constexpr LaneKernel k[4] = {LDot<N, false, false>, LDot<N, true, false>, LDot<N, false, true>,
                                        LDot<N, true, true>};
    return k[int(m0) | int(m1) << 1];
}

} // namespace sm1
