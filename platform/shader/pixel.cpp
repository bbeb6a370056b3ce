// ps_1_1 .. ps_1_4: decoding into operations and execution over a batch of 2x2 quads.
#include "shader/exec.h"
#include "shader/validate.h"

namespace sm1 {

PixelProgram::PixelProgram() = default;
PixelProgram::~PixelProgram() = default;

namespace {

// Register slots of a pixel program.
enum : uint8_t {
    kSlotTemp = 0,       // r0..r5 (storage 0..5)
    kSlotTex = 6,        // t0..t7 values of ps_1_1..1_3 (storage 6..13)
    kSlotScratch0 = 14,  // the first of a co-issued pair (storage 14)
    kSlotScratch1 = 15,  // component hazards (storage 15)
    kSlotColor = 16,     // v0, v1 (the batch)
    kSlotCoord = 18,     // interpolated texture coordinates 0..7 (the batch)
};

// Coordinates handed to a sampler are finite and small enough for any texel arithmetic.
constexpr float kCoordLimit = 262144.0f;

inline float SafeCoord(float x)
{
    x = x > -kCoordLimit ? x : -kCoordLimit;   // NaN becomes -limit
    return x < kCoordLimit ? x : kCoordLimit;
}

// Samples the texture of a stage at the coordinates u, v, w (they may be m.tmp[0..2]); the
// sampler gets them in m.tmp[0..2], made finite and bounded.
void Sample(Machine& m, int stage, const float* u, const float* v, const float* w, float* r, float* g, float* b,
            float* a)
{
    const int n = m.n;
    const TextureSampler& s = m.pctx->stage[stage & 7];
    if (!s.ctx || !s.sample) {
        for (int i = 0; i < n; ++i) {
            r[i] = g[i] = b[i] = 0.0f;
            a[i] = 1.0f;
        }
        return;
    }
    const float* in[3] = {u, v, w};
    for (int k = 0; k < 3; ++k) {
        const float* c = in[k];
        ForLanes(n, m.tmp[k], [c](int i) { return SafeCoord(c[i]); });
    }
    s.sample(s.ctx, n, m.tmp[0], m.tmp[1], m.tmp[2], r, g, b, a);
}

inline float Clamp(float x, float lo, float hi)
{
    x = x > lo ? x : lo;
    return x < hi ? x : hi;
}

// Sampling at the coordinates in m.tmp[0..2] into the four components of the destination slot.
void SampleInto(const Op& op, Machine& m, int stage)
{
    float** d = m.reg[op.dst];
    Sample(m, stage, m.tmp[0], m.tmp[1], m.tmp[2], d[0], d[1], d[2], d[3]);
}

// dot(coordinate set op.stage .xyz, src .rgb) into out.
void CoordDot(const Op& op, Machine& m, float* out)
{
    const float* s[4];
    Fetch(op.src[0], m, 0, s, 0x7);
    const float a = op.src[0].a, b = op.src[0].b;
    float* const* t = m.reg[kSlotCoord + op.stage];
    ForLanes(m.n, out, [&](int i) {
        return t[0][i] * (a * s[0][i] + b) + t[1][i] * (a * s[1][i] + b) + t[2][i] * (a * s[2][i] + b);
    });
}

// ---- ps_1_1 .. 1_3 texture-address instructions ---------------------------------------------

void KTex(const Op& op, Machine& m)
{
    float* const* t = m.reg[kSlotCoord + op.stage];
    float** d = m.reg[op.dst];
    Sample(m, op.stage, t[0], t[1], t[2], d[0], d[1], d[2], d[3]);
}

void KTexCoord(const Op& op, Machine& m)
{
    float* const* t = m.reg[kSlotCoord + op.stage];
    float* const* d = m.reg[op.dst];
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < m.n; ++i)
            d[k][i] = Clamp(t[k][i], 0.0f, 1.0f);
    for (int i = 0; i < m.n; ++i)
        d[3][i] = 1.0f;
}

// texkill: the lanes where x, y or z of the operand is below zero are discarded.
void KTexKill(const Op& op, Machine& m)
{
    float* const* t = m.reg[op.src[0].slot];
    uint8_t* alive = m.pbatch->alive;
    for (int i = 0; i < m.n; ++i)
        if (t[0][i] < 0.0f || t[1][i] < 0.0f || t[2][i] < 0.0f)
            alive[i] = 0;
}

// texbem / texbeml (aux 1): the coordinates of stage m moved by the 2x2 matrix of stage m.
void KTexBem(const Op& op, Machine& m)
{
    const float* s[4];
    Fetch(op.src[0], m, 0, s, op.aux ? 0x7 : 0x3);
    const float a = op.src[0].a, b = op.src[0].b;
    const float* mat = m.pctx->bumpEnvMat[op.stage];
    float* const* t = m.reg[kSlotCoord + op.stage];
    for (int i = 0; i < m.n; ++i) {
        const float du = a * s[0][i] + b, dv = a * s[1][i] + b;
        m.tmp[0][i] = t[0][i] + mat[0] * du + mat[2] * dv;
        m.tmp[1][i] = t[1][i] + mat[1] * du + mat[3] * dv;
        m.tmp[2][i] = t[2][i];
    }
    if (op.aux) {   // the luminance of the source, before the sample overwrites anything
        const float scale = m.pctx->bumpEnvLScale[op.stage], offset = m.pctx->bumpEnvLOffset[op.stage];
        for (int i = 0; i < m.n; ++i)
            m.tmp[3][i] = (a * s[2][i] + b) * scale + offset;
    }
    SampleInto(op, m, op.stage);
    if (op.aux) {
        float** d = m.reg[op.dst];
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < m.n; ++i)
                d[c][i] = Clamp(d[c][i] * m.tmp[3][i], m.lo, m.hi);
    }
}

// texreg2ar (aux 0), texreg2gb (1), texreg2rgb (2): a source register read as coordinates.
void KTexReg2(const Op& op, Machine& m)
{
    static const uint8_t kComps[3][3] = {{3, 0, 2}, {1, 2, 2}, {0, 1, 2}};
    const float* s[4];
    Fetch(op.src[0], m, 0, s, 0xF);
    const uint8_t* comp = kComps[op.aux];
    for (int i = 0; i < m.n; ++i) {
        m.tmp[0][i] = s[comp[0]][i];
        m.tmp[1][i] = s[comp[1]][i];
        m.tmp[2][i] = op.aux == 2 ? s[comp[2]][i] : 0.0f;
    }
    SampleInto(op, m, op.stage);
}

// The pad instructions keep their dot product in x of their register.
void KTexPad(const Op& op, Machine& m)
{
    CoordDot(op, m, m.reg[op.dst][0]);
}

void KTexM3x2Tex(const Op& op, Machine& m)
{
    std::memcpy(m.tmp[0], m.reg[op.dst - 1][0], sizeof(float) * size_t(m.n));
    CoordDot(op, m, m.tmp[1]);
    for (int i = 0; i < m.n; ++i)
        m.tmp[2][i] = 0.0f;
    SampleInto(op, m, op.stage);
}

// Depth is z / w, 1 where w is 0, kept in [0, 1].
void KTexM3x2Depth(const Op& op, Machine& m)
{
    CoordDot(op, m, m.tmp[1]);
    const float* z = m.reg[op.dst - 1][0];
    float* depth = m.pbatch->depth;
    for (int i = 0; i < m.n; ++i) {
        const float w = m.tmp[1][i];
        depth[i] = Clamp(w == 0.0f ? 1.0f : z[i] / w, 0.0f, 1.0f);
    }
    m.pbatch->depthWritten = true;
}

// The normal of the three matrix rows in tmp[0..2].
void Normal3x3(const Op& op, Machine& m)
{
    std::memcpy(m.tmp[0], m.reg[op.dst - 2][0], sizeof(float) * size_t(m.n));
    std::memcpy(m.tmp[1], m.reg[op.dst - 1][0], sizeof(float) * size_t(m.n));
    CoordDot(op, m, m.tmp[2]);
}

void KTexM3x3Tex(const Op& op, Machine& m)
{
    Normal3x3(op, m);
    SampleInto(op, m, op.stage);
}

void KTexM3x3(const Op& op, Machine& m)
{
    Normal3x3(op, m);
    float** d = m.reg[op.dst];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < m.n; ++i)
            d[c][i] = Clamp(m.tmp[c][i], m.lo, m.hi);
    for (int i = 0; i < m.n; ++i)
        d[3][i] = 1.0f;
}

// Reflects the eye vector about the normal in tmp[0..2]: R = 2 N (N.E) / (N.N) - E.
void Reflect(Machine& m, const float* ex, const float* ey, const float* ez)
{
    for (int i = 0; i < m.n; ++i) {
        const float nx = m.tmp[0][i], ny = m.tmp[1][i], nz = m.tmp[2][i];
        const float nn = nx * nx + ny * ny + nz * nz;
        const float ne = nx * ex[i] + ny * ey[i] + nz * ez[i];
        const float k = nn != 0.0f ? 2.0f * ne / nn : 0.0f;
        m.tmp[0][i] = k * nx - ex[i];
        m.tmp[1][i] = k * ny - ey[i];
        m.tmp[2][i] = k * nz - ez[i];
    }
}

// texm3x3spec: the eye vector is a constant (src[1]).
void KTexM3x3Spec(const Op& op, Machine& m)
{
    Normal3x3(op, m);
    const float* e[4];
    Fetch(op.src[1], m, 1, e, 0x7);
    Reflect(m, e[0], e[1], e[2]);
    SampleInto(op, m, op.stage);
}

// texm3x3vspec: the eye vector is in w of the three coordinate sets.
void KTexM3x3VSpec(const Op& op, Machine& m)
{
    Normal3x3(op, m);
    Reflect(m, m.reg[kSlotCoord + op.stage - 2][3], m.reg[kSlotCoord + op.stage - 1][3], m.reg[kSlotCoord + op.stage][3]);
    SampleInto(op, m, op.stage);
}

void KTexDp3Tex(const Op& op, Machine& m)
{
    CoordDot(op, m, m.tmp[0]);
    for (int i = 0; i < m.n; ++i)
        m.tmp[1][i] = m.tmp[2][i] = 0.0f;
    SampleInto(op, m, op.stage);
}

void KTexDp3(const Op& op, Machine& m)
{
    CoordDot(op, m, m.tmp[0]);
    float** d = m.reg[op.dst];
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < m.n; ++i)
            d[c][i] = Clamp(m.tmp[0][i], m.lo, m.hi);
}

// ---- ps_1_4 ----------------------------------------------------------------------------------

// The coordinates a texld/texcrd source selects; aux 1 divides x and y by the third selected
// component (_dz / _dw), into m.tmp[0..2].
void SelectCoords(const Op& op, Machine& m, const float* out[3])
{
    const float* s[4];
    Fetch(op.src[0], m, 0, s, 0x7);
    if (!op.aux) {
        for (int k = 0; k < 3; ++k)
            out[k] = s[k];
        return;
    }
    const float* x = s[0];
    const float* y = s[1];
    const float* z = s[2];
    ForLanes(m.n, m.tmp[0], [&](int i) { return x[i] / z[i]; });
    ForLanes(m.n, m.tmp[1], [&](int i) { return y[i] / z[i]; });
    ForLanes(m.n, m.tmp[2], [](int) { return 1.0f; });
    for (int k = 0; k < 3; ++k)
        out[k] = m.tmp[k];
}

void KTexLd(const Op& op, Machine& m)
{
    const float* c[3];
    SelectCoords(op, m, c);
    float** d = m.reg[op.dst];
    Sample(m, op.stage, c[0], c[1], c[2], d[0], d[1], d[2], d[3]);
}

void KTexCrd(const Op& op, Machine& m)
{
    const float* c[3];
    SelectCoords(op, m, c);
    float** d = m.reg[op.dst];
    const float lo = m.lo, hi = m.hi;
    for (int k = 0; k < 3; ++k) {
        if (!(op.mask & (1 << k)))
            continue;
        const float* x = c[k];
        ForLanes(m.n, d[k], [&](int i) { return Clamp(x[i], lo, hi); });
    }
    if (op.mask & 8)   // not defined by the model; keep it a plain value
        ForLanes(m.n, d[3], [](int) { return 1.0f; });
}

// texdepth r5: depth = r5.r / r5.g, 1 where g is 0, kept in [0, 1].
void KTexDepth(const Op& op, Machine& m)
{
    float* const* r = m.reg[op.dst];
    float* depth = m.pbatch->depth;
    for (int i = 0; i < m.n; ++i) {
        const float g = r[1][i];
        depth[i] = Clamp(g == 0.0f ? 1.0f : r[0][i] / g, 0.0f, 1.0f);
    }
    m.pbatch->depthWritten = true;
}

// bem: dst.rg = src0.rg + the bump matrix of stage (dst number) applied to src1.rg.
void KBem(const Op& op, Machine& m)
{
    const float* s0[4];
    const float* s1[4];
    Fetch(op.src[0], m, 0, s0, 0x3);
    Fetch(op.src[1], m, 1, s1, 0x3);
    const float a0 = op.src[0].a, b0 = op.src[0].b, a1 = op.src[1].a, b1 = op.src[1].b;
    const float* mat = m.pctx->bumpEnvMat[op.stage];
    for (int i = 0; i < m.n; ++i) {
        const float du = a1 * s1[0][i] + b1, dv = a1 * s1[1][i] + b1;
        m.tmp[0][i] = a0 * s0[0][i] + b0 + mat[0] * du + mat[2] * dv;
        m.tmp[1][i] = a0 * s0[1][i] + b0 + mat[1] * du + mat[3] * dv;
    }
    float** d = m.reg[op.dst];
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < m.n; ++i)
            d[c][i] = Clamp(m.tmp[c][i], m.lo, m.hi);
}

// ---- decoding ------------------------------------------------------------------------------

bool SamplesTexture(uint32_t opcode)
{
    switch (opcode) {
    case kOpTex: case kOpTexBem: case kOpTexBemL: case kOpTexReg2AR: case kOpTexReg2GB: case kOpTexReg2RGB:
    case kOpTexM3x2Tex: case kOpTexM3x3Tex: case kOpTexM3x3Spec: case kOpTexM3x3VSpec: case kOpTexDp3Tex:
        return true;
    default:
        return false;
    }
}

struct PixelDecoder {
    const ParsedShader& sh;
    PixelProgram& prog;
    DecodedProgram& dp;
    bool v14;

    uint8_t Slot(uint32_t type, uint32_t num) const
    {
        switch (type) {
        case kRegTemp: return uint8_t(kSlotTemp + num);
        case kRegTexture: return uint8_t((v14 ? kSlotCoord : kSlotTex) + num);
        case kRegInput: return uint8_t(kSlotColor + num);
        default: return kSlotScratch1;
        }
    }

    Src MakeSrc(const SrcOperand& s)
    {
        Src r;
        for (int c = 0; c < 4; ++c)
            r.swz[c] = uint8_t(s.Component(c));
        ModifierAffine(s.mod, r.a, r.b);
        if (s.type == kRegConst) {
            r.kind = SrcKind::Const;
            r.index = uint16_t(s.num);
        } else {
            r.kind = SrcKind::Lanes;
            r.slot = Slot(s.type, s.num);
            if (s.type == kRegInput)
                prog.colorsRead |= uint8_t(1 << s.num);
        }
        return r;
    }

    static bool Reads(const Instruction& in, const DstOperand& d)
    {
        for (int k = 0; k < in.numSrc; ++k)
            if (in.src[k].type == d.type && in.src[k].num == d.num)
                return true;
        return false;
    }

    void Texture(const Instruction& in)
    {
        const uint32_t opc = in.info->opcode;
        const uint32_t m = in.dst.num & 7;
        Op op;
        op.dst = Slot(in.dst.type, in.dst.num);
        op.mask = in.dst.mask;
        op.stage = uint8_t(m);
        for (int k = 0; k < in.numSrc; ++k)
            op.src[k] = MakeSrc(in.src[k]);
        if (SamplesTexture(opc))
            prog.stagesSampled |= uint8_t(1 << m);
        auto coords = [&](uint32_t set, uint8_t mask) { prog.texCoordMask[set & 7] |= mask; };

        if (v14) {
            switch (opc) {
            case kOpTex:
            case kOpTexCoord: {
                const SrcOperand& s = in.src[0];
                op.fn = opc == kOpTex ? KTexLd : KTexCrd;
                op.aux = (s.mod == kSrcDz || s.mod == kSrcDw) ? 1 : 0;
                if (opc == kOpTex)
                    prog.stagesSampled |= uint8_t(1 << m);
                if (s.type == kRegTexture)
                    coords(s.num, s.swizzle == 0xF4 ? 0xB : 0x7);
                break;
            }
            case kOpTexKill:
                op.fn = KTexKill;
                op.src[0].slot = Slot(in.dst.type, in.dst.num);
                prog.usesTexKill = true;
                if (in.dst.type == kRegTexture)
                    coords(in.dst.num, 0x7);
                break;
            case kOpTexDepth:
                op.fn = KTexDepth;
                prog.writesDepth = true;
                break;
            default:
                return;
            }
            dp.ops.push_back(op);
            return;
        }

        switch (opc) {
        case kOpTex: op.fn = KTex; coords(m, 0x7); break;
        case kOpTexCoord: op.fn = KTexCoord; coords(m, 0x7); break;
        case kOpTexKill:
            op.fn = KTexKill;
            op.src[0].slot = uint8_t(kSlotCoord + m);
            prog.usesTexKill = true;
            coords(m, 0x7);
            break;
        case kOpTexBem: op.fn = KTexBem; coords(m, 0x7); break;
        case kOpTexBemL: op.fn = KTexBem; op.aux = 1; coords(m, 0x7); break;
        case kOpTexReg2AR: op.fn = KTexReg2; op.aux = 0; break;
        case kOpTexReg2GB: op.fn = KTexReg2; op.aux = 1; break;
        case kOpTexReg2RGB: op.fn = KTexReg2; op.aux = 2; break;
        case kOpTexM3x2Pad: case kOpTexM3x3Pad: op.fn = KTexPad; coords(m, 0x7); break;
        case kOpTexM3x2Tex: op.fn = KTexM3x2Tex; coords(m, 0x7); break;
        case kOpTexM3x2Depth: op.fn = KTexM3x2Depth; coords(m, 0x7); prog.writesDepth = true; break;
        case kOpTexM3x3Tex: op.fn = KTexM3x3Tex; coords(m, 0x7); break;
        case kOpTexM3x3: op.fn = KTexM3x3; coords(m, 0x7); break;
        case kOpTexM3x3Spec: op.fn = KTexM3x3Spec; coords(m, 0x7); break;
        case kOpTexM3x3VSpec:
            op.fn = KTexM3x3VSpec;
            coords(m - 2, 0xF);
            coords(m - 1, 0xF);
            coords(m, 0xF);
            break;
        case kOpTexDp3Tex: op.fn = KTexDp3Tex; coords(m, 0x7); break;
        case kOpTexDp3: op.fn = KTexDp3; coords(m, 0x7); break;
        default: return;
        }
        dp.ops.push_back(op);
    }

    void Run()
    {
        const std::vector<Instruction>& code = sh.code;
        for (const Instruction& in : code) {
            if (in.info->cls == OpClass::Def && in.dst.num < kPixelConstants) {
                dp.pixelDefMask |= uint8_t(1 << in.dst.num);
                for (int c = 0; c < 4; ++c)
                    dp.pixelDefs[in.dst.num][c] = in.def[c];
            }
        }
        dp.finalR0Mask = sh.finalR0Mask;

        Op deferredCopy;
        bool hasDeferred = false;
        for (size_t i = 0; i < code.size(); ++i) {
            const Instruction& in = code[i];
            if (in.info->cls == OpClass::Texture) {
                Texture(in);
                continue;
            }
            if (in.info->cls != OpClass::Arith)
                continue;
            const DstOperand& d = in.dst;
            Op op;
            op.dst = Slot(d.type, d.num);
            op.mask = d.mask;
            op.saturate = d.saturate;
            op.scale = ShiftScale(d.shift);
            op.stage = uint8_t(d.num & 7);
            for (int k = 0; k < in.numSrc; ++k)
                op.src[k] = MakeSrc(in.src[k]);
            bool componentwise = true;
            switch (in.info->opcode) {
            case kOpMov: op.fn = KUnary<FMov, true>; break;
            case kOpAdd: op.fn = KBinary<FAdd, true>; break;
            case kOpSub: op.fn = KBinary<FSub, true>; break;
            case kOpMul: op.fn = KBinary<FMul, true>; break;
            case kOpMad: op.fn = KTernary<FMad, true>; break;
            case kOpLrp: op.fn = KTernary<FLrp, true>; break;
            case kOpCnd: op.fn = KTernary<FCnd, true>; break;
            case kOpCmp: op.fn = KTernary<FCmp, true>; break;
            case kOpDp3: op.fn = KDot<3, true>; componentwise = false; break;
            case kOpDp4: op.fn = KDot<4, true>; componentwise = false; break;
            case kOpBem: op.fn = KBem; componentwise = false; break;
            default: continue;
            }

            // A co-issued partner reads its sources before this instruction's result lands.
            const uint8_t realDst = op.dst;
            bool deferThis = false;
            if (i + 1 < code.size() && code[i + 1].coissue && Reads(code[i + 1], d)) {
                op.dst = kSlotScratch0;
                deferThis = true;
            }
            if (!deferThis && componentwise && ComponentHazard(op, in.numSrc)) {
                op.dst = kSlotScratch1;
                dp.ops.push_back(op);
                Op copy;
                copy.fn = KCopy;
                copy.dst = realDst;
                copy.mask = op.mask;
                copy.src[0].slot = kSlotScratch1;
                dp.ops.push_back(copy);
            } else {
                dp.ops.push_back(op);
            }
            if (hasDeferred) {   // this instruction was the co-issued partner
                dp.ops.push_back(deferredCopy);
                hasDeferred = false;
            }
            if (deferThis) {
                deferredCopy = Op();
                deferredCopy.fn = KCopy;
                deferredCopy.dst = realDst;
                deferredCopy.mask = op.mask;
                deferredCopy.src[0].slot = kSlotScratch0;
                hasDeferred = true;
            }
        }
        if (hasDeferred)
            dp.ops.push_back(deferredCopy);
    }
};

} // namespace

std::unique_ptr<PixelProgram> CreatePixelProgram(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps,
                                                 std::string* why)
{
    ParsedShader sh;
    std::vector<Diagnostic> diags;
    if (!CheckShader(tokens, maxTokens, caps, sh, diags) || sh.versionBit == kVerVs11) {
        if (why)
            *why = diags.empty() ? "not a pixel shader\n" : Explain(diags);
        return nullptr;
    }
    auto prog = std::make_unique<PixelProgram>();
    prog->version = sh.version;
    prog->tokens.assign(tokens, tokens + sh.length);
    prog->code = std::make_unique<DecodedProgram>();
    PixelDecoder dec{sh, *prog, *prog->code, sh.versionBit == kVerPs14};
    dec.Run();
    if (why)
        why->clear();
    return prog;
}

void RunPixelProgram(const PixelProgram& program, const PixelContext& context, PixelBatch& batch)
{
    const DecodedProgram* dp = program.code.get();
    batch.depthWritten = false;
    if (!dp)
        return;
    Machine m;
    int n = batch.count < 0 ? 0 : batch.count > kPixelLanes ? kPixelLanes : batch.count;
    n = (n + 3) & ~3;   // whole quads
    if (n == 0)
        return;
    m.n = n;
    m.pctx = &context;
    m.pbatch = &batch;
    const float maxValue = context.maxValue > 0.0f ? context.maxValue : 1.0f;
    m.lo = -maxValue;
    m.hi = maxValue;
    // Constant registers of ps_1_x hold [-1, 1]; def replaces the application's values.
    for (int k = 0; k < kPixelConstants; ++k) {
        const float* v = (dp->pixelDefMask & (1 << k)) ? dp->pixelDefs[k] : context.constants[k];
        for (int c = 0; c < 4; ++c)
            m.pconst[k][c] = Clamp(v[c], -1.0f, 1.0f);
    }
    for (int s = 0; s < kSlotColor; ++s)
        for (int c = 0; c < 4; ++c)
            m.reg[s][c] = m.store[s][c];
    for (int c = 0; c < 4; ++c) {
        m.reg[kSlotColor][c] = batch.v[0][c];
        m.reg[kSlotColor + 1][c] = batch.v[1][c];
        for (int t = 0; t < 8; ++t)
            m.reg[kSlotCoord + t][c] = batch.t[t][c];
    }

    RunOps(*dp, m);

    for (int c = 0; c < 4; ++c) {
        float* out = batch.out[c];
        if (!(dp->finalR0Mask & (1 << c))) {
            for (int i = 0; i < n; ++i)
                out[i] = 0.0f;
            continue;
        }
        const float* r0 = m.store[kSlotTemp][c];
        ForLanes(n, out, [r0](int i) {
            const float x = r0[i];
            return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;   // NaN becomes 0
        });
    }
}

} // namespace sm1
