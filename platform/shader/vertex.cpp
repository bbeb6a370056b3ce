// vs_1_1: decoding into operations and execution over a batch of vertices, in full float.
#include <cfloat>

#include "shader/exec.h"
#include "shader/validate.h"

namespace sm1 {

// Turns vs_1_1 tokens into a flat list of operations and runs that list over a batch that holds
// one float array per register component. CreateVertexProgram checks the tokens, then
// VertexDecoder gathers the defined constants and gives each arithmetic instruction a kernel, a
// destination slot, a mask and its sources. RunVertexProgram points each slot at an array of the
// batch or of the Machine's own storage, so the kernels work by slot without knowing which it is,
// and clamps the colours at the end. Decoder and run must agree on the slot numbers, since nothing
// else connects an Op to its data.
VertexProgram::VertexProgram() = default;
VertexProgram::~VertexProgram() = default;

namespace {

// Register slots of a vertex program.
enum : uint8_t {
    // The ranges lie end to end, and Slot adds the register number to the base: v15 is 12 + 15 =
    // 27, just below kSlotPos, and oT3 is 31 + 3 = 34. Widening one range means moving all the
    // later ones.
    kSlotTemp = 0,   // r0..r11 (storage 0..11)
    kSlotInput = 12, // v0..v15 (the batch)
    kSlotPos = 28,
    kSlotColor = 29, // oD0, oD1
    kSlotTex = 31,   // oT0..oT7
    kSlotFog = 39,
    kSlotPts = 40,
    kSlotScratch = 41, // storage 12
};
// Row of m.store behind kSlotScratch. Rows 0 to 11 belong to r0..r11, so the extra rows start at
// 12.
constexpr int kStoreScratch = 12;
constexpr int kStoreDummy = 13; // the unused components of oFog and oPts

// ---- kernels of the vertex model ----------------------------------------------------------

// Scalar instructions: one value from the first component of the source, replicated.
struct FRcp {
    float operator()(float f) const
    {
        // Negative zero compares equal too, so both zeros give plus infinity, where the plain
        // division would give minus infinity for -0.
        if (f == 0.0f)
            return std::numeric_limits<float>::infinity();
        return f == 1.0f ? 1.0f : 1.0f / f;
    }
};
struct FRsq {
    float operator()(float f) const
    {
        // The sign is dropped first, so an input of -4 gives 0.5 and not NaN.
        f = std::fabs(f);
        if (f == 0.0f)
            return std::numeric_limits<float>::infinity();
        return f == 1.0f ? 1.0f : 1.0f / std::sqrt(f);
    }
};
struct FExp {
    float operator()(float f) const { return std::exp2(f); }
};
struct FLog {
    float operator()(float f) const
    {
        // An input of -8 gives 3. Zero gives the finite -FLT_MAX, because the -infinity of log2
        // would become NaN in a later multiplication by 0.
        f = std::fabs(f);
        return f != 0.0f ? std::log2(f) : -FLT_MAX;
    }
};

template <class F>
void KScalar(const Op& op, Machine& m)
{
    // The function runs once per vertex, with the source modifier applied as a * x + b (a negation
    // is a = -1, b = 0). The result is gathered in tmp[0] and copied to the masked components only
    // after the loop, so an instruction such as rcp r0, r0.x has finished reading r0 before it is
    // overwritten.
    const float* s[4];
    Fetch(op.src[0], m, 0, s, 0x1);
    const float a = op.src[0].a, b = op.src[0].b;
    const F f;
    const int n = m.n;
    float* t = m.tmp[0];
    for (int i = 0; i < n; ++i)
        t[i] = f(a * s[0][i] + b);
    for (int c = 0; c < 4; ++c)
        if (op.mask & (1 << c))
            std::memcpy(m.reg[op.dst][c], t, sizeof(float) * size_t(n));
}

// Writes the four temporaries to the masked components.
void WriteTemps(const Op& op, Machine& m)
{
    // Kernels that compute all four results in tmp finish with this. Their sources are fully read
    // by then, so the destination may be the same register as a source, and components outside the
    // mask keep their old values.
    for (int c = 0; c < 4; ++c)
        if (op.mask & (1 << c))
            std::memcpy(m.reg[op.dst][c], m.tmp[c], sizeof(float) * size_t(m.n));
}

// expp: x = 2^floor(v), y = v - floor(v), z = 2^v, w = 1.
void KExpP(const Op& op, Machine& m)
{
    const float* s[4];
    Fetch(op.src[0], m, 0, s, 0x1);
    const float a = op.src[0].a, b = op.src[0].b;
    for (int i = 0; i < m.n; ++i) {
        const float v = a * s[0][i] + b;
        // floor rather than truncation keeps y in [0, 1) for negative input: v = -1.25 gives fl =
        // -2, x = 0.25 and y = 0.75.
        const float fl = std::floor(v);
        m.tmp[0][i] = std::exp2(fl);
        m.tmp[1][i] = v - fl;
        m.tmp[2][i] = std::exp2(v);
        m.tmp[3][i] = 1.0f;
    }
    WriteTemps(op, m);
}

// logp: x = exponent, y = mantissa in [1, 2), z = log2 |v|, w = 1.
void KLogP(const Op& op, Machine& m)
{
    const float* s[4];
    Fetch(op.src[0], m, 0, s, 0x1);
    const float a = op.src[0].a, b = op.src[0].b;
    for (int i = 0; i < m.n; ++i) {
        const float v = std::fabs(a * s[0][i] + b);
        float x, y, z;
        if (v == 0.0f) {
            x = -FLT_MAX;
            y = 1.0f;
            z = -FLT_MAX;
        } else if (!std::isfinite(v)) {
            // Infinity and NaN bypass frexp, which leaves the exponent unspecified for them.
            x = v;
            y = 1.0f;
            z = v;
        } else {
            int e = 0;
            const float mant = std::frexp(v, &e); // v = mant * 2^e, mant in [0.5, 1)
            // Doubling the mantissa into [1, 2) takes one from the exponent: v = 12 is 0.75 * 2^4,
            // so x = 3 and y = 1.5.
            x = float(e - 1);
            y = mant * 2.0f;
            z = std::log2(v);
        }
        m.tmp[0][i] = x;
        m.tmp[1][i] = y;
        m.tmp[2][i] = z;
        m.tmp[3][i] = 1.0f;
    }
    WriteTemps(op, m);
}

// lit: (1, max(x, 0), x > 0 && y > 0 ? y^w : 0, 1) with the power clamped to +-127.9961.
void KLit(const Op& op, Machine& m)
{
    const float* s[4];
    // Mask 0xB asks for x, y and w only; the z component of the source plays no part.
    Fetch(op.src[0], m, 0, s, 0xB);
    const float a = op.src[0].a, b = op.src[0].b;
    for (int i = 0; i < m.n; ++i) {
        const float x = a * s[0][i] + b, y = a * s[1][i] + b;
        float power = a * s[3][i] + b;
        // The comparison is written so that NaN fails it and becomes -127.9961, which keeps NaN
        // out of pow's exponent.
        power = power > -127.9961f ? power : -127.9961f;
        power = power < 127.9961f ? power : 127.9961f;
        float dy = 0.0f, dz = 0.0f;
        // NaN in x or y fails these tests as well and leaves zeros. As a plain case, x = 0.5, y =
        // 0.5 and w = 2 give (1, 0.5, 0.25, 1).
        if (x > 0.0f) {
            dy = x;
            if (y > 0.0f)
                dz = std::pow(y, power);
        }
        m.tmp[0][i] = 1.0f;
        m.tmp[1][i] = dy;
        m.tmp[2][i] = dz;
        m.tmp[3][i] = 1.0f;
    }
    WriteTemps(op, m);
}

// dst: (1, src0.y * src1.y, src0.z, src1.w).
void KDst(const Op& op, Machine& m)
{
    const float* s0[4];
    const float* s1[4];
    // The masks name just the components used below: y and z of the first source, y and w of the
    // second. With d*d in the first and 1/d in the second, the result is (1, d, d*d, 1/d).
    Fetch(op.src[0], m, 0, s0, 0x6);
    Fetch(op.src[1], m, 1, s1, 0xA);
    const float a0 = op.src[0].a, b0 = op.src[0].b, a1 = op.src[1].a, b1 = op.src[1].b;
    for (int i = 0; i < m.n; ++i) {
        m.tmp[0][i] = 1.0f;
        m.tmp[1][i] = (a0 * s0[1][i] + b0) * (a1 * s1[1][i] + b1);
        m.tmp[2][i] = a0 * s0[2][i] + b0;
        m.tmp[3][i] = a1 * s1[3][i] + b1;
    }
    WriteTemps(op, m);
}

// mov a0.x: round to nearest, held in a range where every index stays an int.
void KMovA(const Op& op, Machine& m)
{
    const float* s[4];
    Fetch(op.src[0], m, 0, s, 0x1);
    const float a = op.src[0].a, b = op.src[0].b;
    for (int i = 0; i < m.n; ++i) {
        // Halves round upwards: 2.5 becomes 3 and -2.5 becomes -2.
        float v = std::floor(a * s[0][i] + b + 0.5f);
        v = v > -65536.0f ? v : -65536.0f; // NaN becomes -65536: an out-of-range index
        // Both bounds must be applied before the cast, since converting a float outside the
        // int32_t range is undefined. The result goes to m.a0 directly; op.dst is not used.
        v = v < 65536.0f ? v : 65536.0f;
        m.a0[i] = int32_t(v);
    }
}

// ---- decoding ------------------------------------------------------------------------------

struct VertexDecoder {
    // These are references, so the three objects must outlive the decoder. Run reads sh and fills
    // prog and dp.
    const ParsedShader& sh;
    VertexProgram& prog;
    DecodedProgram& dp;

    uint8_t Slot(uint32_t type, uint32_t num) const
    {
        switch (type) {
        case kRegTemp:
            return uint8_t(kSlotTemp + num);
        case kRegInput:
            return uint8_t(kSlotInput + num);
        case kRegRastOut:
            return num == kRastOutPosition ? kSlotPos : num == kRastOutFog ? kSlotFog : kSlotPts;
        case kRegAttrOut:
            return uint8_t(kSlotColor + num);
        case kRegTexCrdOut:
            return uint8_t(kSlotTex + num);
        default:
            // The address register ends up here. Its slot number has no effect, because KMovA
            // writes m.a0 instead of a register slot.
            return kSlotScratch;
        }
    }

    // Resolves one operand as far as decoding allows. row is added to the register number, which
    // is how the matrix instructions step through consecutive registers.
    Src MakeSrc(const SrcOperand& s, uint32_t row) const
    {
        Src r;
        for (int c = 0; c < 4; ++c)
            r.swz[c] = uint8_t(s.Component(c));
        ModifierAffine(s.mod, r.a, r.b);
        const uint32_t num = s.num + row;
        if (s.type == kRegConst) {
            // The register finally read depends on a0, which differs from vertex to vertex, so no
            // defined value can be folded in here and only the base index is kept.
            if (s.relative) {
                r.kind = SrcKind::RelConst;
                r.index = uint16_t(num);
            } else if (num < dp.defMap.size() && dp.defMap[num] >= 0) {
                // A register set by def carries its values inside the operand, so the constants
                // passed to RunVertexProgram do not affect it.
                r.kind = SrcKind::Literal;
                const auto& v = dp.defValues[size_t(dp.defMap[num])];
                for (int c = 0; c < 4; ++c)
                    r.lit[c] = v[size_t(c)];
            } else {
                r.kind = SrcKind::Const;
                r.index = uint16_t(num);
            }
        } else {
            r.kind = SrcKind::Lanes;
            r.slot = Slot(s.type, num);
            // One bit per input register: reading v3 sets bit 3, value 8.
            if (s.type == kRegInput)
                prog.inputsRead |= 1u << num;
        }
        return r;
    }

    void Emit(Op op, int numSrc, bool componentwise)
    {
        // A result written one component at a time can destroy a source still needed: in mov
        // r0.xy, r0.yx, writing x first loses the old x that y should receive. Such an operation
        // is split in two, first into the scratch slot and then a copy to the real destination.
        if (componentwise && ComponentHazard(op, numSrc)) {
            const uint8_t real = op.dst;
            op.dst = kSlotScratch;
            dp.ops.push_back(op);
            Op copy;
            copy.fn = KCopy;
            copy.dst = real;
            // The same mask on the copy keeps components that the instruction does not write from
            // being overwritten with stale scratch data.
            copy.mask = op.mask;
            copy.src[0].slot = kSlotScratch;
            dp.ops.push_back(copy);
            return;
        }
        dp.ops.push_back(op);
    }

    void NoteOutput(const DstOperand& d)
    {
        switch (d.type) {
        case kRegRastOut:
            prog.outputs |= d.num == kRastOutPosition ? kOutPosition : d.num == kRastOutFog ? kOutFog : kOutPointSize;
            break;
        case kRegAttrOut:
            prog.outputs |= d.num == 0 ? kOutDiffuse : kOutSpecular;
            // Masks from several writes add up. RunVertexProgram uses the total to clamp just the
            // colour components that the program writes.
            dp.colorMask[d.num] |= d.mask;
            break;
        case kRegTexCrdOut:
            prog.outputs |= kOutTexCoord0 << d.num;
            prog.texCoordMask[d.num] |= d.mask;
            break;
        default:
            break;
        }
    }

    void Run(int maxConst)
    {
        dp.maxConst = maxConst;
        // -1 marks a register without a def; other values index defValues.
        dp.defMap.assign(size_t(maxConst), -1);
        // All defs are collected before any source is decoded, because MakeSrc looks them up in
        // defMap. A def numbered at or above maxConst is ignored, and a repeated def reuses its
        // entry, so the last one wins.
        for (const Instruction& in : sh.code) {
            if (in.info->cls == OpClass::Def && in.dst.num < dp.defMap.size()) {
                if (dp.defMap[in.dst.num] < 0) {
                    dp.defMap[in.dst.num] = int16_t(dp.defValues.size());
                    dp.defValues.push_back({});
                }
                auto& v = dp.defValues[size_t(dp.defMap[in.dst.num])];
                for (int c = 0; c < 4; ++c)
                    v[size_t(c)] = in.def[c];
            }
        }

        for (const Instruction& in : sh.code) {
            const OpInfo& info = *in.info;
            if (info.cls == OpClass::Dcl) {
                prog.inputs.push_back({uint8_t(in.usage), uint8_t(in.usageIndex), uint8_t(in.dst.num), in.dst.mask});
                continue;
            }
            if (info.cls != OpClass::Arith)
                continue;
            const DstOperand& d = in.dst;
            NoteOutput(d);
            Op op;
            op.dst = Slot(d.type, d.num);
            op.mask = d.mask;
            for (int k = 0; k < in.numSrc; ++k)
                op.src[k] = MakeSrc(in.src[k], 0);

            int rows = 0, comps = 0;
            switch (info.opcode) {
            case kOpMov:
                if (d.type == kRegAddr) {
                    op.fn = KMovA;
                    dp.usesA0 = true;
                    // Pushed directly, past the relative-source check further down, which is why
                    // usesA0 is set here.
                    dp.ops.push_back(op);
                    continue;
                }
                op.fn = KUnary<FMov, false>;
                break;
            case kOpAdd:
                op.fn = KBinary<FAdd, false>;
                break;
            case kOpSub:
                op.fn = KBinary<FSub, false>;
                break;
            case kOpMul:
                op.fn = KBinary<FMul, false>;
                break;
            case kOpMin:
                op.fn = KBinary<FMin, false>;
                break;
            case kOpMax:
                op.fn = KBinary<FMax, false>;
                break;
            case kOpSlt:
                op.fn = KBinary<FSlt, false>;
                break;
            case kOpSge:
                op.fn = KBinary<FSge, false>;
                break;
            case kOpMad:
                op.fn = KTernary<FMad, false>;
                break;
            case kOpFrc:
                op.fn = KUnary<FFrc, false>;
                break;
            case kOpDp3:
                op.fn = KDot<3, false>;
                break;
            case kOpDp4:
                op.fn = KDot<4, false>;
                break;
            case kOpRcp:
                op.fn = KScalar<FRcp>;
                break;
            case kOpRsq:
                op.fn = KScalar<FRsq>;
                break;
            case kOpExp:
                op.fn = KScalar<FExp>;
                break;
            case kOpLog:
                op.fn = KScalar<FLog>;
                break;
            case kOpExpP:
                op.fn = KExpP;
                break;
            case kOpLogP:
                op.fn = KLogP;
                break;
            case kOpLit:
                op.fn = KLit;
                break;
            case kOpDst:
                op.fn = KDst;
                break;
            case kOpM4x4:
                rows = 4;
                comps = 4;
                break;
            case kOpM4x3:
                rows = 3;
                comps = 4;
                break;
            case kOpM3x4:
                rows = 4;
                comps = 3;
                break;
            case kOpM3x3:
                rows = 3;
                comps = 3;
                break;
            case kOpM3x2:
                rows = 2;
                comps = 3;
                break;
            default:
                continue;
            }
            // A relative read needs a0 even if the program never writes it; the flag makes
            // RunVertexProgram zero a0 first.
            for (int k = 0; k < in.numSrc; ++k)
                if (in.src[k].relative)
                    dp.usesA0 = true;
            if (rows) {
                // The matrix instructions run as one dot product per row; the validator keeps the
                // destination apart from the sources.
                for (int r = 0; r < rows; ++r) {
                    // A row outside the write mask produces no operation. For m4x3 r0.xyz, v0, c4
                    // the loop emits three four-component dot products, of v0 with c4, c5 and c6,
                    // into r0.x, r0.y and r0.z.
                    if (!(d.mask & (1 << r)))
                        continue;
                    Op row = op;
                    row.fn = comps == 4 ? KDot<4, false> : KDot<3, false>;
                    row.mask = uint8_t(1 << r);
                    // Only the second source advances with the row; the first is the same vector
                    // for each dot product.
                    row.src[1] = MakeSrc(in.src[1], uint32_t(r));
                    dp.ops.push_back(row);
                }
                continue;
            }
            // Only these operations are offered to the hazard check. KScalar and the kernels
            // ending in WriteTemps already buffer their results in tmp.
            const bool componentwise = info.opcode == kOpMov || info.opcode == kOpAdd || info.opcode == kOpSub ||
                                       info.opcode == kOpMul || info.opcode == kOpMin || info.opcode == kOpMax ||
                                       info.opcode == kOpSlt || info.opcode == kOpSge || info.opcode == kOpMad ||
                                       info.opcode == kOpFrc;
            Emit(op, in.numSrc, componentwise);
        }
    }
};

} // namespace

std::unique_ptr<VertexProgram> CreateVertexProgram(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps,
                                                   std::string* why)
{
    ParsedShader sh;
    std::vector<Diagnostic> diags;
    // Tokens that pass the check but belong to another shader version are refused too; the fixed
    // message covers the case where there are no diagnostics. why may be null, and is emptied on
    // success.
    if (!CheckShader(tokens, maxTokens, caps, sh, diags) || sh.versionBit != kVerVs11) {
        if (why)
            *why = diags.empty() ? "not a vertex shader\n" : Explain(diags);
        return nullptr;
    }
    auto prog = std::make_unique<VertexProgram>();
    prog->version = sh.version;
    // Copies sh.length tokens, the parsed length, not maxTokens, so the program does not depend on
    // the caller's array afterwards.
    prog->tokens.assign(tokens, tokens + sh.length);
    prog->code = std::make_unique<DecodedProgram>();
    VertexDecoder dec{sh, *prog, *prog->code};
    // A negative limit becomes 0, since Run converts it to size_t and would otherwise ask for a
    // huge table.
    dec.Run(caps.maxVertexShaderConst > 0 ? caps.maxVertexShaderConst : 0);
    if (why)
        why->clear();
    return prog;
}

void RunVertexProgram(const VertexProgram& program, const float (*constants)[4], int constantCount, VertexBatch& batch)
{
    const DecodedProgram* dp = program.code.get();
    if (!dp)
        return;
    Machine m;
    // At most kVertexLanes vertices are processed in one call; a caller with more has to split
    // them into batches.
    m.n = batch.count < 0 ? 0 : batch.count > kVertexLanes ? kVertexLanes : batch.count;
    if (m.n == 0)
        return;
    m.program = dp;
    m.consts = constants;
    // Without a constant array the count is 0, whatever the caller passed.
    m.constCount = constants && constantCount > 0 ? constantCount : 0;

    for (int r = 0; r < kVertexTemps; ++r)
        for (int c = 0; c < 4; ++c)
            m.reg[kSlotTemp + r][c] = m.store[r][c];
    // Inputs and outputs are pointers into the batch, not copies. Kernels therefore write results
    // straight to the caller's arrays, and output components that the program does not write keep
    // what was there.
    for (int v = 0; v < kVertexInputs; ++v)
        for (int c = 0; c < 4; ++c)
            m.reg[kSlotInput + v][c] = batch.in[v][c];
    for (int c = 0; c < 4; ++c) {
        m.reg[kSlotPos][c] = batch.oPos[c];
        m.reg[kSlotColor][c] = batch.oD[0][c];
        m.reg[kSlotColor + 1][c] = batch.oD[1][c];
        for (int t = 0; t < 8; ++t)
            m.reg[kSlotTex + t][c] = batch.oT[t][c];
        // Fog and point size have a single array each. Their y, z and w share a dummy row, so a
        // write with a full mask still has a valid target.
        m.reg[kSlotFog][c] = c == 0 ? batch.oFog : m.store[kStoreDummy][c];
        m.reg[kSlotPts][c] = c == 0 ? batch.oPts : m.store[kStoreDummy][c];
        m.reg[kSlotScratch][c] = m.store[kStoreScratch][c];
    }
    if (dp->usesA0)
        for (int i = 0; i < m.n; ++i)
            m.a0[i] = 0;

    RunOps(*dp, m);

    // Clamping waits until all operations have run, so it sees the final colours: 1.7 becomes 1,
    // -0.2 becomes 0 and 0.4 stays.
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 4; ++c) {
            if (!(dp->colorMask[k] & (1 << c)))
                continue;
            float* d = batch.oD[k][c];
            for (int i = 0; i < m.n; ++i) {
                const float x = d[i];
                d[i] = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; // NaN becomes 0
            }
        }
}

} // namespace sm1
