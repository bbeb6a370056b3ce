// ps_1_1 .. ps_1_4: decoding into a lane program (shader/lanes.h) and its execution over a batch
// of 2x2 quads.
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "shader/exec.h"
#include "shader/lanes.h"
#include "shader/validate.h"

namespace sm1 {

// The program owns its LaneProgram through the smart pointer `code`, so these members have to be
// defined where LaneProgram is a complete type.
PixelProgram::PixelProgram() = default;
PixelProgram::~PixelProgram() = default;

namespace {

// Coordinates handed to a sampler are finite and small enough for any texel arithmetic.
constexpr float kCoordLimit = 262144.0f;

inline Group SafeCoord(Group x)
{
    // Infinities are cut as well: +inf passes the first test and fails the second, giving +262144,
    // while -inf fails the first and gives -262144.
    const Group lo = Splat(-kCoordLimit), hi = Splat(kCoordLimit);
    x = x > lo ? x : lo; // NaN becomes -limit
    return x < hi ? x : hi;
}

// A NaN comes out as lo because x > lo is false for it. The form x < lo ? lo : x would let it
// through, so keep the operand order.
inline float Clamp(float x, float lo, float hi)
{
    x = x > lo ? x : lo;
    return x < hi ? x : hi;
}

// ---- kernels besides the arithmetic of lanes.h -------------------------------------------------

// The texture of op.stage at the coordinates src[0..2] into dst[0..3] (r, g, b, a).
void LSample(const LaneOp& op, LaneFrame& f)
{
    const int n = f.n;
    float* r = f.At(op.dst[0]);
    float* g = f.At(op.dst[1]);
    float* b = f.At(op.dst[2]);
    float* a = f.At(op.dst[3]);
    const TextureSampler& s = f.context->stage[op.stage & 7];
    // A stage without a texture reads as opaque black (0, 0, 0, 1).
    if (!s.ctx || !s.sample) {
        for (float* c : {r, g, b})
            Lanes(n, c, [](int) { return Splat(0.0f); });
        Lanes(n, a, [](int) { return Splat(1.0f); });
        return;
    }
    // The program is decoded without knowing the texture type, so src[2] is always filled in, but
    // it is read here only when the bound sampler needs a third coordinate.
    const int coordinates = s.readsW ? 3 : 2;
    for (int k = 0; k < coordinates; ++k) {
        const float* c = f.At(op.src[k]);
        Lanes(n, f.tmp[k], [c](int i) { return SafeCoord(Load(c + i)); });
    }
    // With two coordinates the index coordinates - 1 is 1, so the third argument repeats the
    // second array. The sampler gets a valid pointer there even though it does not read it.
    s.sample(s.ctx, n, f.tmp[0], f.tmp[1], f.tmp[coordinates - 1], r, g, b, a);
}

// The eye vector src[4..6] reflected about the normal src[0..2]: R = 2 N (N.E) / (N.N) - E.
void LReflect(const LaneOp& op, LaneFrame& f)
{
    const float* nx = f.At(op.src[0]);
    const float* ny = f.At(op.src[1]);
    const float* nz = f.At(op.src[2]);
    const float* ex = f.At(op.src[4]);
    const float* ey = f.At(op.src[5]);
    const float* ez = f.At(op.src[6]);
    float* k = f.tmp[0];
    for (int i = 0; i < f.n; ++i) {
        const float nn = nx[i] * nx[i] + ny[i] * ny[i] + nz[i] * nz[i];
        const float ne = nx[i] * ex[i] + ny[i] * ey[i] + nz[i] * ez[i];
        // A zero normal would divide by zero; k = 0 turns the result into -E. Example: N = (0, 0,
        // 2) and E = (1, 0, 1) give nn = 4, ne = 2, k = 1 and R = (-1, 0, 1).
        k[i] = nn != 0.0f ? 2.0f * ne / nn : 0.0f;
    }
    // Each pass finishes one result while the later ones still read N and E, so no destination may
    // share storage with a source. PixelDecoder::Finish keeps this by giving out result slots
    // before it frees source slots.
    Lanes(f.n, f.At(op.dst[0]), [&](int i) { return Load(k + i) * Load(nx + i) - Load(ex + i); });
    Lanes(f.n, f.At(op.dst[1]), [&](int i) { return Load(k + i) * Load(ny + i) - Load(ey + i); });
    Lanes(f.n, f.At(op.dst[2]), [&](int i) { return Load(k + i) * Load(nz + i) - Load(ez + i); });
}

// texkill: the lanes where src[0], src[1] or src[2] is below zero are discarded.
void LTexKill(const LaneOp& op, LaneFrame& f)
{
    const float* x = f.At(op.src[0]);
    const float* y = f.At(op.src[1]);
    const float* z = f.At(op.src[2]);
    uint8_t* alive = f.batch->alive;
    // Flags are only ever cleared here, so several texkills in one shader add up. A NaN compares
    // false and leaves its lane alive.
    for (int i = 0; i < f.n; ++i)
        if (x[i] < 0.0f || y[i] < 0.0f || z[i] < 0.0f)
            alive[i] = 0;
}

// texdepth / texm3x2depth: depth = src[0] / src[1], 1 where src[1] is 0, kept in [0, 1].
void LDepth(const LaneOp& op, LaneFrame& f)
{
    const float* z = f.At(op.src[0]);
    const float* w = f.At(op.src[1]);
    float* depth = f.batch->depth;
    // The test on w comes before the division, so 0/0 also gives 1. Examples: z = 3, w = 4 gives
    // 0.75; z = 1, w = -2 gives -0.5, which is raised to 0. A later depth operation overwrites an
    // earlier one.
    for (int i = 0; i < f.n; ++i)
        depth[i] = Clamp(w[i] == 0.0f ? 1.0f : z[i] / w[i], 0.0f, 1.0f);
    f.batch->depthWritten = true;
}

// Component op.stage of the result, held in [0, 1] (not a number: 0): whole vector groups, then
// four lanes at a time, so that nothing past the batch's count is written.
template <class V>
inline V Out01(V v)
{
    const V zero = V{}, one = zero + 1.0f;
    // For a NaN this picks 1, which is why the next line has to test v itself and not upper: v >
    // zero is false and the result is 0.
    const V upper = v < one ? v : one;
    return v > zero ? upper : zero;
}
void LOut(const LaneOp& op, LaneFrame& f)
{
    const float* x = f.At(op.src[0]);
    float* out = f.batch->out[op.stage & 3];
    int i = 0;
    for (; i + kGroup <= f.n; i += kGroup)
        Store(out + i, Out01(Load(x + i)));
    typedef float Quad __attribute__((vector_size(16)));
    // Stepping by four ends exactly at n because RunPixelProgram rounds n up to whole quads. With
    // groups of 8 and n = 12, one group covers lanes 0..7 and one quad covers 8..11.
    for (; i < f.n; i += 4) {
        Quad v;
        std::memcpy(&v, x + i, sizeof v);
        v = Out01(v);
        std::memcpy(out + i, &v, sizeof v);
    }
}

// ---- decoding ----------------------------------------------------------------------------------

// An operation while decoding: sources and results are value numbers.
struct DecodedOp {
    // The src and dst refs inside stay unset during decoding; Finish fills them in a copy once
    // every value has a place.
    LaneOp op;
    // An entry of -1 is an unused operand. Dot products keep x in 0..3 and y in 4..7, and LReflect
    // has its eye vector in 4..6.
    int src[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int dst[4] = {-1, -1, -1, -1};
    int results = 1;
    bool effect = false; // texkill, depth and the outputs: kept whatever reads them
    bool live = false;
};

// A value is defined once and never changes. It is a constant if constant >= 0, a computed result
// if producer >= 0, and a batch input if both are -1; Finish relies on these cases excluding each
// other.
struct Value {
    // For constants and computed values this is meaningless until Finish assigns it.
    uint16_t ref = 0;  // inputs: their place in the batch
    int constant = -1; // constants: index in PixelDecoder::consts
    int producer = -1; // computed values: the operation
    bool live = false;
    // Index of the last live operation that reads the value, or -1 when none does. Slot reuse
    // depends on it.
    int lastUse = -1;
};

// A source operand as the operations take it: a value number per component (after the swizzle)
// and the modifier.
struct Operand {
    int v[4] = {-1, -1, -1, -1};
    // Scale and offset shared by all four components. At 1 and 0 the operand is plain, and
    // modified() lets the emitters pick a kernel variant without that step.
    float a = 1.0f, b = 0.0f;
    bool modified() const { return a != 1.0f || b != 0.0f; }
};

// Turns the parsed instructions into a lane program by renaming: a register is just a table entry
// naming the value it currently holds, so overwriting it never disturbs operations already
// decoded. Run walks the code, Texture and Arith emit operations and return the register writes
// they want, Apply installs these, and Finish removes dead work and assigns storage. The
// references must outlive the decoder.
struct PixelDecoder {
    const ParsedShader& sh;
    PixelProgram& prog;
    LaneProgram& lp;
    // Selects Texture14 for texture instructions and makes t registers read as plain coordinates
    // instead of as writable registers.
    bool v14;

    std::vector<Value> values;
    std::vector<DecodedOp> ops;
    // Every constant ever asked for; only the live ones are copied to the program by Finish.
    std::vector<ConstSource> consts;
    std::map<uint16_t, int> inputValues;
    std::map<std::tuple<int, int, int, uint32_t>, int> constValues;
    std::map<std::vector<uint64_t>, int> known; // operation -> its first op (shared results)

    // Registers as value numbers per component: r0..r5, then t0..t7 of ps_1_1 .. 1_3.
    static constexpr int kTempBase = 0, kTexBase = 6, kRegisters = 14;
    // A component is -1 until its first write, which Read turns into 0.
    int reg[kRegisters][4];

    // A register write held back until Apply, so that an instruction, or a co-issued pair, reads
    // only old register contents.
    struct Write {
        int reg, comp, value;
    };

    PixelDecoder(const ParsedShader& s, PixelProgram& p, LaneProgram& l, bool is14) : sh(s), prog(p), lp(l), v14(is14)
    {
        for (auto& r : reg)
            for (int& c : r)
                c = -1;
    }

    // The same input always gets the same value number. Emit compares numbers, so without this,
    // equal operations on one input would not be recognised as equal.
    int Input(uint16_t ref)
    {
        auto it = inputValues.find(ref);
        if (it != inputValues.end())
            return it->second;
        Value v;
        v.ref = ref;
        values.push_back(v);
        return inputValues[ref] = int(values.size()) - 1;
    }
    // Four components per set: set 2, component 1 is kRefCoord + 9. The mask keeps the set within
    // 0..7.
    int Coord(uint32_t set, int comp) { return Input(uint16_t(kRefCoord + (set & 7) * 4 + comp)); }

    // Only literals carry their value here. The other kinds just name a place in the PixelContext
    // and are looked up in each RunPixelProgram, so changing that state needs no new decoding.
    int Const(ConstKind kind, int index, int comp, float value = 0.0f)
    {
        uint32_t bits;
        // The key uses the bit pattern because a NaN has no place in the ordering of a std::map,
        // and because 0 and -0 must stay separate constants.
        std::memcpy(&bits, &value, 4);
        const auto key = std::make_tuple(int(kind), index, comp, bits);
        auto it = constValues.find(key);
        if (it != constValues.end())
            return it->second;
        ConstSource c;
        c.kind = kind;
        c.index = uint8_t(index);
        c.component = uint8_t(comp);
        c.value = value;
        consts.push_back(c);
        Value v;
        v.constant = int(consts.size()) - 1;
        values.push_back(v);
        return constValues[key] = int(values.size()) - 1;
    }
    int Literal(float x) { return Const(ConstKind::Literal, 0, 0, x); }

    // Appends an operation, or finds the same one decoded before; returns its first result.
    int Emit(DecodedOp d)
    {
        std::vector<uint64_t> key;
        // Effects are never shared and have no result to return, so they skip the table and Emit
        // gives back -1 for them.
        if (!d.effect) {
            uint64_t mods[3];
            for (int k = 0; k < 3; ++k) {
                uint32_t a, b;
                std::memcpy(&a, &d.op.a[k], 4);
                std::memcpy(&b, &d.op.b[k], 4);
                mods[k] = uint64_t(a) << 32 | b;
            }
            uint32_t scale;
            std::memcpy(&scale, &d.op.scale, 4);
            // Whatever can change a result has to be in this key, including any field added to
            // LaneOp later; otherwise two different operations would be merged. The last word
            // packs stage in bits 0..7, range in 8..15 and the bits of scale from 16 up.
            key = {uint64_t(reinterpret_cast<uintptr_t>(d.op.fn)), mods[0], mods[1], mods[2],
                   uint64_t(scale) << 16 | uint64_t(d.op.range) << 8 | d.op.stage};
            // Unused sources take part too: -1 becomes all ones, which no value number can equal.
            for (int s : d.src)
                key.push_back(uint64_t(int64_t(s)));
            auto it = known.find(key);
            if (it != known.end())
                return ops[size_t(it->second)].dst[0];
        }
        for (int k = 0; k < d.results; ++k) {
            Value v;
            // This is the index the operation is about to get, so nothing may be appended to ops
            // between here and the push_back below.
            v.producer = int(ops.size());
            values.push_back(v);
            d.dst[k] = int(values.size()) - 1;
        }
        ops.push_back(d);
        if (!d.effect)
            known[key] = int(ops.size()) - 1;
        return d.dst[0];
    }
    // The k-th result of the operation whose first result is `first`.
    int Result(int first, int k) const { return ops[size_t(values[size_t(first)].producer)].dst[k]; }

    static DecodedOp Op(LaneKernel fn, uint8_t range = kRangeNone, float scale = 1.0f)
    {
        DecodedOp d;
        d.op.fn = fn;
        d.op.range = range;
        d.op.scale = scale;
        return d;
    }

    // Also used on unmodified operands where a value has to be brought into a range on its way to
    // a register.
    int Unary(const Operand& x, int c, uint8_t range, float scale = 1.0f)
    {
        DecodedOp d = Op(UnaryKernel<LMov>(x.modified()), range, scale);
        d.src[0] = x.v[c];
        d.op.a[0] = x.a, d.op.b[0] = x.b;
        return Emit(d);
    }
    template <class F>
    int Binary(int x, float ax, float bx, int y, float ay, float by, uint8_t range, float scale = 1.0f)
    {
        DecodedOp d = Op(BinaryKernel<F>(ax != 1.0f || bx != 0.0f, ay != 1.0f || by != 0.0f), range, scale);
        d.src[0] = x, d.src[1] = y;
        d.op.a[0] = ax, d.op.b[0] = bx, d.op.a[1] = ay, d.op.b[1] = by;
        return Emit(d);
    }
    template <class F>
    int Ternary(int x, float ax, float bx, int y, float ay, float by, int z, float az, float bz, uint8_t range,
                float scale = 1.0f)
    {
        DecodedOp d = Op(TernaryKernel<F>(ax != 1.0f || bx != 0.0f, ay != 1.0f || by != 0.0f, az != 1.0f || bz != 0.0f),
                         range, scale);
        d.src[0] = x, d.src[1] = y, d.src[2] = z;
        d.op.a[0] = ax, d.op.b[0] = bx, d.op.a[1] = ay, d.op.b[1] = by, d.op.a[2] = az, d.op.b[2] = bz;
        return Emit(d);
    }
    // The dot product of the first n components of x and y.
    int Dot(int n, const int* x, float ax, float bx, const int* y, float ay, float by, uint8_t range,
            float scale = 1.0f)
    {
        // The plain or modified kernel variant is chosen separately for each operand, while a and
        // b are stored in either case since they are part of the sharing key.
        const bool mx = ax != 1.0f || bx != 0.0f, my = ay != 1.0f || by != 0.0f;
        DecodedOp d = Op(n == 4 ? DotKernel<4>(mx, my) : DotKernel<3>(mx, my), range, scale);
        // n must be 3 or 4. For 3 components, src[3] and src[7] stay -1 so that the unused fourth
        // components are not kept alive.
        for (int k = 0; k < n; ++k) {
            d.src[k] = x[k];
            d.src[4 + k] = y[k];
        }
        d.op.a[0] = ax, d.op.b[0] = bx, d.op.a[1] = ay, d.op.b[1] = by;
        return Emit(d);
    }
    // The texture of a stage at (u, v, w): the value numbers of r, g, b, a.
    void Sample(int stage, int u, int v, int w, int out[4])
    {
        DecodedOp d = Op(LSample);
        d.op.stage = uint8_t(stage & 7);
        d.src[0] = u, d.src[1] = v, d.src[2] = w;
        d.results = 4;
        const int first = Emit(d);
        // Emit returns only the first result, possibly of an earlier identical lookup, so the
        // other three are found through its producer.
        for (int k = 0; k < 4; ++k)
            out[k] = Result(first, k);
    }
    void Effect(LaneKernel fn, int a, int b, int c = -1, uint8_t stage = 0)
    {
        DecodedOp d = Op(fn);
        d.src[0] = a, d.src[1] = b, d.src[2] = c;
        d.op.stage = stage;
        // Marks the operation as a root for Finish: it stays, and so does everything it reads.
        d.effect = true;
        d.results = 0;
        Emit(d);
    }

    // Place of a register in reg: r0..r5 are 0..5 and t0..t7 are 6..13, so t2 is 8. Anything else
    // is -1, which Read takes as 0 and Apply ignores; in ps_1_4 this includes the t registers.
    int RegIndex(uint32_t type, uint32_t num) const
    {
        if (type == kRegTemp && num < 6)
            return kTempBase + int(num);
        if (type == kRegTexture && !v14 && num < 8)
            return kTexBase + int(num);
        return -1;
    }

    // The value of one register component as it stands (undefined reads as 0).
    int Read(uint32_t type, uint32_t num, int comp)
    {
        switch (type) {
        case kRegInput:
            // Two colours of four components: v1 component 2 is kRefColor + 6.
            return Input(uint16_t(kRefColor + (num & 1) * 4 + comp));
        case kRegConst: {
            if (num >= uint32_t(kPixelConstants))
                return Literal(0.0f);
            // Constant registers hold [-1, 1]; def replaces the application's value.
            for (const Instruction& in : sh.code)
                if (in.info->cls == OpClass::Def && in.dst.num == num)
                    return Literal(Clamp(in.def[comp], -1.0f, 1.0f));
            // The application's value is limited to the same [-1, 1] when RunPixelProgram loads
            // it.
            return Const(ConstKind::Pixel, int(num), comp);
        }
        case kRegTexture:
            if (v14)
                return Coord(num, comp);
            [[fallthrough]];
        default: {
            const int r = RegIndex(type, num);
            // The test on r has to come first, since r is also the array index.
            if (r < 0 || reg[r][comp] < 0)
                return Literal(0.0f);
            return reg[r][comp];
        }
        }
    }

    Operand Src(const SrcOperand& s)
    {
        Operand o;
        // Swizzles are resolved here by choosing value numbers, so they cost nothing when the
        // program runs.
        for (int c = 0; c < 4; ++c)
            o.v[c] = Read(s.type, s.num, s.Component(c));
        ModifierAffine(s.mod, o.a, o.b);
        return o;
    }

    // ---- texture-address instructions ----

    void WriteAll(std::vector<Write>& w, int r, const int v[4], uint8_t mask = 0xF)
    {
        for (int c = 0; c < 4; ++c)
            if (mask & (1 << c))
                w.push_back({r, c, v[c]});
    }

    // dot(coordinate set m .xyz, src .rgb with its modifier), not clamped.
    int CoordDot(uint32_t m, const Operand& s)
    {
        const int t[3] = {Coord(m, 0), Coord(m, 1), Coord(m, 2)};
        return Dot(3, t, 1.0f, 0.0f, s.v, s.a, s.b, kRangeNone);
    }

    void Texture14(const Instruction& in, std::vector<Write>& w)
    {
        // The destination number also names the texture stage.
        const uint32_t m = in.dst.num & 7;
        const int r = RegIndex(in.dst.type, in.dst.num);
        switch (in.info->opcode) {
        case kOpTex:
        case kOpTexCoord: {
            const SrcOperand& s = in.src[0];
            Operand o = Src(s);
            int c[3] = {o.v[0], o.v[1], o.v[2]};
            // Projection: the first two components are divided by the third after the swizzle, and
            // the third becomes 1. For example (4, 2, 2) gives (2, 1, 1).
            if (s.mod == kSrcDz || s.mod == kSrcDw) {
                c[0] = Binary<LDiv>(o.v[0], 1, 0, o.v[2], 1, 0, kRangeNone);
                c[1] = Binary<LDiv>(o.v[1], 1, 0, o.v[2], 1, 0, kRangeNone);
                c[2] = Literal(1.0f);
            }
            if (in.info->opcode == kOpTex) {
                int out[4];
                Sample(int(m), c[0], c[1], c[2], out);
                WriteAll(w, r, out);
            } else {
                Operand sel;
                for (int k = 0; k < 3; ++k)
                    sel.v[k] = c[k];
                int out[4];
                // Components outside the mask stay -1 and are not emitted; WriteAll skips them by
                // the same mask.
                for (int k = 0; k < 3; ++k)
                    out[k] = (in.dst.mask & (1 << k)) ? Unary(sel, k, kRangeMax) : -1;
                out[3] = Literal(1.0f); // not defined by the model; keep it a plain value
                WriteAll(w, r, out, in.dst.mask);
            }
            return;
        }
        case kOpTexKill: {
            int c[3];
            // The operand of texkill sits in the destination field but is read here: a t register
            // gives coordinates, an r register its current contents. texdepth below works the same
            // way.
            for (int k = 0; k < 3; ++k)
                c[k] = Read(in.dst.type, in.dst.num, k);
            Effect(LTexKill, c[0], c[1], c[2]);
            prog.usesTexKill = true;
            return;
        }
        case kOpTexDepth:
            Effect(LDepth, Read(in.dst.type, in.dst.num, 0), Read(in.dst.type, in.dst.num, 1));
            prog.writesDepth = true;
            return;
        default:
            return;
        }
    }

    void Texture(const Instruction& in, std::vector<Write>& w)
    {
        if (v14)
            return Texture14(in, w);
        const uint32_t m = in.dst.num & 7;
        const int r = RegIndex(in.dst.type, in.dst.num);
        // Asking for a constant that ends up unused is harmless, since Finish leaves out constants
        // that no live operation reads.
        const int zero = Literal(0.0f);
        int out[4];
        Operand s;
        if (in.numSrc > 0)
            s = Src(in.src[0]);
        // The dot product that a pad instruction left in x of its register.
        auto padded = [&](uint32_t n) { return Read(kRegTexture, n, 0); };
        switch (in.info->opcode) {
        case kOpTex:
            Sample(int(m), Coord(m, 0), Coord(m, 1), Coord(m, 2), out);
            WriteAll(w, r, out);
            return;
        case kOpTexCoord: {
            Operand t;
            for (int k = 0; k < 3; ++k)
                t.v[k] = Coord(m, k);
            // Here texcoord limits its result to [0, 1], unlike the ps_1_4 form, which allows the
            // full range of a register.
            for (int k = 0; k < 3; ++k)
                out[k] = Unary(t, k, kRangeSaturate);
            out[3] = Literal(1.0f);
            WriteAll(w, r, out);
            return;
        }
        case kOpTexKill:
            Effect(LTexKill, Coord(m, 0), Coord(m, 1), Coord(m, 2));
            prog.usesTexKill = true;
            return;
        case kOpTexBem:
        case kOpTexBemL: {
            // The coordinates of stage m moved by its 2x2 matrix applied to src.rg.
            const int m00 = Const(ConstKind::BumpMatrix, int(m), 0), m01 = Const(ConstKind::BumpMatrix, int(m), 1);
            const int m10 = Const(ConstKind::BumpMatrix, int(m), 2), m11 = Const(ConstKind::BumpMatrix, int(m), 3);
            // The matrix constants are numbered 00, 01, 10, 11, and u uses the column 00, 10: u +
            // m00 * r + m10 * g. With u = 0.1, m00 = 1, m10 = 2, r = 0.5 and g = 0.25 it becomes
            // 1.1. Neither step is clamped, because these are coordinates and not colours.
            int u = Ternary<LMad>(m00, 1, 0, s.v[0], s.a, s.b, Coord(m, 0), 1, 0, kRangeNone);
            u = Ternary<LMad>(m10, 1, 0, s.v[1], s.a, s.b, u, 1, 0, kRangeNone);
            int v = Ternary<LMad>(m01, 1, 0, s.v[0], s.a, s.b, Coord(m, 1), 1, 0, kRangeNone);
            v = Ternary<LMad>(m11, 1, 0, s.v[1], s.a, s.b, v, 1, 0, kRangeNone);
            Sample(int(m), u, v, Coord(m, 2), out);
            if (in.info->opcode == kOpTexBemL) {
                // The luminance of the source: its blue times the scale, plus the offset.
                const int lum = Ternary<LMad>(s.v[2], s.a, s.b, Const(ConstKind::BumpScale, int(m), 0), 1, 0,
                                              Const(ConstKind::BumpOffset, int(m), 0), 1, 0, kRangeNone);
                for (int k = 0; k < 4; ++k)
                    out[k] = Binary<LMul>(out[k], 1, 0, lum, 1, 0, kRangeMax);
            }
            WriteAll(w, r, out);
            return;
        }
        case kOpTexReg2AR:
            // Alpha serves as u and red as v; the GB form below takes green and blue instead.
            Sample(int(m), s.v[3], s.v[0], zero, out);
            WriteAll(w, r, out);
            return;
        case kOpTexReg2GB:
            Sample(int(m), s.v[1], s.v[2], zero, out);
            WriteAll(w, r, out);
            return;
        case kOpTexReg2RGB:
            Sample(int(m), s.v[0], s.v[1], s.v[2], out);
            WriteAll(w, r, out);
            return;
        case kOpTexM3x2Pad:
        case kOpTexM3x3Pad:
            // Only x of the register is written, and without a clamp, since the closing
            // instruction of the matrix sequence uses it as a coordinate through padded().
            w.push_back({r, 0, CoordDot(m, s)});
            return;
        case kOpTexM3x2Tex:
            // The pad at stage m - 1 supplied the first row of the matrix product and this
            // instruction supplies the second.
            Sample(int(m), padded(m - 1), CoordDot(m, s), zero, out);
            WriteAll(w, r, out);
            return;
        case kOpTexM3x2Depth:
            Effect(LDepth, padded(m - 1), CoordDot(m, s));
            prog.writesDepth = true;
            return;
        case kOpTexM3x3Tex:
            // For m = 3 the coordinates are x of t1, x of t2 and the dot product computed here, so
            // the two pads must have run on the two stages just before.
            Sample(int(m), padded(m - 2), padded(m - 1), CoordDot(m, s), out);
            WriteAll(w, r, out);
            return;
        case kOpTexM3x3: {
            const Operand n{{padded(m - 2), padded(m - 1), CoordDot(m, s), -1}};
            // The rows were kept unclamped up to now; this copy brings them into the register
            // range.
            for (int k = 0; k < 3; ++k)
                out[k] = Unary(n, k, kRangeMax);
            out[3] = Literal(1.0f);
            WriteAll(w, r, out);
            return;
        }
        case kOpTexM3x3Spec:
        case kOpTexM3x3VSpec: {
            DecodedOp d = Op(LReflect);
            // The three matrix rows form the normal, which need not have unit length because
            // LReflect divides by N.N.
            d.src[0] = padded(m - 2), d.src[1] = padded(m - 1), d.src[2] = CoordDot(m, s);
            if (in.info->opcode == kOpTexM3x3Spec) {
                // The eye vector is a constant, read without its modifier.
                const Operand e = Src(in.src[1]);
                for (int k = 0; k < 3; ++k)
                    d.src[4 + k] = e.v[k];
            } else {
                // The eye vector is in w of the three coordinate sets.
                for (int k = 0; k < 3; ++k)
                    d.src[4 + k] = Coord(m - 2 + uint32_t(k), 3);
            }
            d.results = 3;
            const int first = Emit(d);
            Sample(int(m), Result(first, 0), Result(first, 1), Result(first, 2), out);
            WriteAll(w, r, out);
            return;
        }
        case kOpTexDp3Tex:
            Sample(int(m), CoordDot(m, s), zero, zero, out);
            WriteAll(w, r, out);
            return;
        case kOpTexDp3: {
            const Operand d{{CoordDot(m, s), -1, -1, -1}};
            // Computed once and then written to all four components.
            const int v = Unary(d, 0, kRangeMax);
            const int all[4] = {v, v, v, v};
            WriteAll(w, r, all);
            return;
        }
        default:
            return;
        }
    }

    // ---- arithmetic ----

    void Arith(const Instruction& in, std::vector<Write>& w)
    {
        const DstOperand& d = in.dst;
        const int r = RegIndex(d.type, d.num);
        // Every arithmetic result is bounded, by [0, 1] when saturated and otherwise by the
        // context's maxValue, which is filled in only when the program runs.
        const uint8_t range = d.saturate ? kRangeSaturate : kRangeMax;
        const float scale = ShiftScale(d.shift);
        Operand s[3];
        // All sources are resolved before any write takes effect, so in mul r0, r0, r0.a the
        // components all see the old alpha.
        for (int k = 0; k < in.numSrc; ++k)
            s[k] = Src(in.src[k]);
        const uint32_t opc = in.info->opcode;
        if (opc == kOpDp3 || opc == kOpDp4) {
            const int v = Dot(opc == kOpDp4 ? 4 : 3, s[0].v, s[0].a, s[0].b, s[1].v, s[1].a, s[1].b, range, scale);
            const int all[4] = {v, v, v, v};
            WriteAll(w, r, all, d.mask);
            return;
        }
        if (opc == kOpBem) {
            // dst.rg = src0.rg + the bump matrix of stage (dst number) applied to src1.rg.
            const int m = int(d.num & 7);
            const int mat[4] = {Const(ConstKind::BumpMatrix, m, 0), Const(ConstKind::BumpMatrix, m, 1),
                                Const(ConstKind::BumpMatrix, m, 2), Const(ConstKind::BumpMatrix, m, 3)};
            for (int c = 0; c < 2; ++c) {
                if (!(d.mask & (1 << c)))
                    continue;
                // Only the second step is clamped, so a large partial sum is not cut too early.
                // With a limit of 1, a partial sum of 3 followed by -2.5 gives 0.5; clamping both
                // steps would give -1.5.
                int v = Ternary<LMad>(mat[c], 1, 0, s[1].v[0], s[1].a, s[1].b, s[0].v[c], s[0].a, s[0].b, kRangeNone);
                v = Ternary<LMad>(mat[2 + c], 1, 0, s[1].v[1], s[1].a, s[1].b, v, 1, 0, kRangeMax);
                w.push_back({r, c, v});
            }
            return;
        }
        for (int c = 0; c < 4; ++c) {
            if (!(d.mask & (1 << c)))
                continue;
            int v = -1;
            switch (opc) {
            case kOpMov:
                v = Unary(s[0], c, range, scale);
                break;
            case kOpAdd:
                v = Binary<LAdd>(s[0].v[c], s[0].a, s[0].b, s[1].v[c], s[1].a, s[1].b, range, scale);
                break;
            case kOpSub:
                v = Binary<LSub>(s[0].v[c], s[0].a, s[0].b, s[1].v[c], s[1].a, s[1].b, range, scale);
                break;
            case kOpMul:
                v = Binary<LMul>(s[0].v[c], s[0].a, s[0].b, s[1].v[c], s[1].a, s[1].b, range, scale);
                break;
            case kOpMad:
            case kOpLrp:
            case kOpCnd:
            case kOpCmp: {
                // The four instances share one signature, so a member pointer selects the kernel
                // and the operands are passed in one place.
                auto ternary = opc == kOpMad   ? &PixelDecoder::Ternary<LMad>
                               : opc == kOpLrp ? &PixelDecoder::Ternary<LLrp>
                               : opc == kOpCnd ? &PixelDecoder::Ternary<LCnd>
                                               : &PixelDecoder::Ternary<LCmp>;
                v = (this->*ternary)(s[0].v[c], s[0].a, s[0].b, s[1].v[c], s[1].a, s[1].b, s[2].v[c], s[2].a, s[2].b,
                                     range, scale);
                break;
            }
            default:
                return;
            }
            w.push_back({r, c, v});
        }
    }

    void Apply(const std::vector<Write>& writes)
    {
        // Writes to something that is not a register, or without a value, are dropped. If two
        // writes hit the same component, the later one wins.
        for (const Write& x : writes)
            if (x.reg >= 0 && x.value >= 0)
                reg[x.reg][x.comp] = x.value;
    }

    // Call it once per decoder: the register table is not reset, and Finish appends to the lane
    // program.
    void Run()
    {
        const std::vector<Instruction>& code = sh.code;
        std::vector<Write> pending, partner;
        for (size_t i = 0; i < code.size(); ++i) {
            const Instruction& in = code[i];
            pending.clear();
            if (in.info->cls == OpClass::Texture)
                Texture(in, pending);
            else if (in.info->cls == OpClass::Arith)
                Arith(in, pending);
            else
                continue;
            // A co-issued partner reads its sources before this instruction's results land.
            if (i + 1 < code.size() && code[i + 1].coissue && code[i + 1].info->cls == OpClass::Arith) {
                partner.clear();
                // Decoded before Apply(pending). In a pair like mul r0.rgb, r0, v0 with mov r0.a,
                // r0.g, the mov must take the green from before the mul.
                Arith(code[i + 1], partner);
                Apply(pending);
                Apply(partner);
                // The partner is already decoded, so the loop must not meet it again.
                ++i;
                continue;
            }
            Apply(pending);
        }
        // r0 as the result; components that hold no value at the end come out as 0.
        for (int c = 0; c < 4; ++c) {
            // A component missing from finalR0Mask is output as 0 even if something was written to
            // it. All four outputs are emitted in any case, so the batch's colour is always fully
            // set by the program.
            int v = (sh.finalR0Mask & (1 << c)) ? reg[kTempBase][c] : -1;
            Effect(LOut, v >= 0 ? v : Literal(0.0f), -1, -1, uint8_t(c));
        }
        Finish();
    }

    // Drops what the result does not need, places every value and writes the lane program.
    void Finish()
    {
        // One backward pass is enough: an operation can only read values created before it, so all
        // its readers have been visited by the time it is judged. An operation with several
        // results stays if any of them is live.
        for (size_t i = ops.size(); i-- > 0;) {
            DecodedOp& d = ops[i];
            bool live = d.effect;
            for (int k = 0; k < d.results && !live; ++k)
                live = values[size_t(d.dst[k])].live;
            d.live = live;
            if (!live)
                continue;
            for (int s : d.src)
                if (s >= 0)
                    values[size_t(s)].live = true;
        }
        // What the program reads of the batch and the context.
        for (auto& m : prog.texCoordMask)
            m = 0;
        prog.stagesSampled = 0;
        prog.colorsRead = 0;
        // Only live operations count, so a texture whose result is never used is not reported as
        // sampled. Going forward, the last assignment to lastUse is the highest reader.
        for (size_t i = 0; i < ops.size(); ++i) {
            const DecodedOp& d = ops[i];
            if (!d.live)
                continue;
            if (d.op.fn == LSample)
                prog.stagesSampled |= uint8_t(1 << d.op.stage);
            for (int k = 0; k < 8; ++k) {
                const int s = d.src[k];
                if (s < 0)
                    continue;
                Value& v = values[size_t(s)];
                v.lastUse = int(i);
                if (v.producer >= 0 || v.constant >= 0)
                    continue;
                // Below the space bits the index counts components, four per register: 9 is set 2,
                // component 1.
                const int index = v.ref & kRefIndexMask;
                if ((v.ref & ~kRefIndexMask) == kRefColor) {
                    prog.colorsRead |= uint8_t(1 << (index / 4));
                    continue;
                }
                const int set = index / 4, comp = index % 4;
                prog.texCoordMask[set] |= uint8_t(1 << comp);
                // The third coordinate of a lookup matters only if that stage's sampler reads it,
                // which is unknown here. It is therefore noted per stage, apart from the
                // components needed whatever texture is bound.
                if (d.op.fn == LSample && k == 2)
                    prog.texCoordWStages[set] |= uint8_t(1 << d.op.stage);
                else
                    prog.texCoordMask2D[set] |= uint8_t(1 << comp);
            }
        }
        // Constants in use, in order.
        std::vector<int> constRef(consts.size(), -1);
        for (Value& v : values) {
            if (v.constant < 0 || !v.live)
                continue;
            if (constRef[size_t(v.constant)] < 0) {
                constRef[size_t(v.constant)] = int(lp.consts.size());
                lp.consts.push_back(consts[size_t(v.constant)]);
            }
            v.ref = uint16_t(kRefConst + constRef[size_t(v.constant)]);
        }
        // Store slots: taken by a result, given back after its last use. Results nothing reads
        // share one slot that nothing reads either.
        std::vector<uint16_t> freeSlots;
        // Counts the distinct slots ever opened, which is the storage the program needs.
        int slots = 0;
        int sink = -1;
        auto take = [&]() -> int {
            if (!freeSlots.empty()) {
                const int s = freeSlots.back();
                freeSlots.pop_back();
                return s;
            }
            return slots++;
        };
        for (size_t i = 0; i < ops.size(); ++i) {
            DecodedOp& d = ops[i];
            if (!d.live)
                continue;
            // Results get their slots before the sources below are freed, so an operation never
            // writes over its own input. Freeing first would break kernels such as LReflect that
            // still read sources after writing a result.
            for (int k = 0; k < d.results; ++k) {
                Value& v = values[size_t(d.dst[k])];
                // For example, when a shader uses only the colour of a texture, the alpha still
                // has to be written somewhere. The sink is never given back, so it cannot overlap
                // a value in use.
                if (v.lastUse < 0) {
                    if (sink < 0)
                        sink = take();
                    v.ref = uint16_t(kRefStore + sink);
                } else {
                    v.ref = uint16_t(kRefStore + take());
                }
            }
            for (int s : d.src) {
                if (s < 0)
                    continue;
                const Value& v = values[size_t(s)];
                // Inputs and constants have storage of their own; only computed values occupy
                // slots.
                if (v.producer >= 0 && v.lastUse == int(i)) {
                    // Once per value, even when the operation reads it twice.
                    const uint16_t slot = uint16_t(v.ref & kRefIndexMask);
                    // In mul r0, r1, r1 both sources name one slot. Listing it twice would hand
                    // the same storage to two later results.
                    bool given = false;
                    for (uint16_t f : freeSlots)
                        given |= f == slot;
                    if (!given)
                        freeSlots.push_back(slot);
                }
            }
        }
        // RunPixelProgram fills the frame's constants without checking their number, so the limits
        // must hold here.
        if (slots > kMaxLaneSlots || int(lp.consts.size()) > kMaxLaneConsts) {
            // Beyond what a validated program can hold; refuse to run rather than overflow.
            lp.ops.clear();
            lp.consts.clear();
            return;
        }
        for (const DecodedOp& d : ops) {
            if (!d.live)
                continue;
            LaneOp op = d.op;
            // Unused operands get the first place of a valid space instead of an unset ref.
            for (int k = 0; k < 8; ++k)
                op.src[k] = d.src[k] >= 0 ? values[size_t(d.src[k])].ref : uint16_t(kRefConst);
            for (int k = 0; k < 4; ++k)
                op.dst[k] = d.dst[k] >= 0 ? values[size_t(d.dst[k])].ref : uint16_t(kRefStore);
            lp.ops.push_back(op);
        }
    }
};

} // namespace

std::unique_ptr<PixelProgram> CreatePixelProgram(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps,
                                                 std::string* why)
{
    ParsedShader sh;
    std::vector<Diagnostic> diags;
    // A valid vertex shader passes the check but is rejected by its version. It may leave no
    // diagnostics, hence the fixed message below.
    if (!CheckShader(tokens, maxTokens, caps, sh, diags) || sh.versionBit == kVerVs11) {
        if (why)
            *why = diags.empty() ? "not a pixel shader\n" : Explain(diags);
        return nullptr;
    }
    auto prog = std::make_unique<PixelProgram>();
    prog->version = sh.version;
    // A copy of just the parsed length, so the program does not depend on the caller's token
    // buffer.
    prog->tokens.assign(tokens, tokens + sh.length);
    prog->code = std::make_unique<LaneProgram>();
    PixelDecoder dec{sh, *prog, *prog->code, sh.versionBit == kVerPs14};
    dec.Run();
    // Success leaves an empty string, so text from an earlier failure does not linger.
    if (why)
        why->clear();
    return prog;
}

void RunPixelProgram(const PixelProgram& program, const PixelContext& context, PixelBatch& batch)
{
    const LaneProgram* lp = program.code.get();
    // Reset before the early returns, so a reused batch cannot show the flag of an earlier run.
    batch.depthWritten = false;
    if (!lp || lp->ops.empty())
        return;
    int n = batch.count < 0 ? 0 : batch.count > kPixelLanes ? kPixelLanes : batch.count;
    // A count of 5 becomes 8, so the inputs of the filled-up lanes are read and their outputs
    // written as well.
    n = (n + 3) & ~3; // whole quads
    if (n == 0)
        return;
    LaneFrame f;
    f.n = n;
    f.context = &context;
    f.batch = &batch;
    // The bits of a ref from 12 up select one of these four bases, and the bits below give the
    // component within it.
    f.base[kRefCoord >> 12] = &batch.t[0][0][0];
    f.base[kRefColor >> 12] = &batch.v[0][0][0];
    f.base[kRefConst >> 12] = &f.consts[0][0];
    f.base[kRefStore >> 12] = &f.store[0][0];
    // Zero, negative and NaN limits all fail the test and fall back to 1.
    const float maxValue = context.maxValue > 0.0f ? context.maxValue : 1.0f;
    const float inf = std::numeric_limits<float>::infinity();
    // Indexed by the range code of an operation. Infinite bounds stand for no limit, so maxValue
    // can change between runs without touching the program.
    f.lo[kRangeNone] = -inf, f.hi[kRangeNone] = inf;
    f.lo[kRangeSaturate] = 0.0f, f.hi[kRangeSaturate] = 1.0f;
    f.lo[kRangeMax] = -maxValue, f.hi[kRangeMax] = maxValue;
    for (size_t i = 0; i < lp->consts.size(); ++i) {
        const ConstSource& c = lp->consts[i];
        const int k = c.index & 7, comp = c.component & 3;
        float x = c.value;
        switch (c.kind) {
        case ConstKind::Literal:
            break;
        case ConstKind::Pixel:
            x = Clamp(context.constants[k][comp], -1.0f, 1.0f);
            break;
        case ConstKind::BumpMatrix:
            x = context.bumpEnvMat[k][comp];
            break;
        case ConstKind::BumpScale:
            x = context.bumpEnvLScale[k];
            break;
        case ConstKind::BumpOffset:
            x = context.bumpEnvLOffset[k];
            break;
        }
        // Each constant is spread over all lanes, so kernels read it exactly like an input or a
        // computed value.
        Lanes(n, f.consts[i], [x](int) { return Splat(x); });
    }
    // The order is fixed: slots are reused, so moving an operation could make it read a value that
    // has already been replaced.
    for (const LaneOp& op : lp->ops)
        op.fn(op, f);
}

} // namespace sm1
