// The fixed-function pixel stage: up to eight texture stages combining diffuse, specular, texture,
// factor, temporary and constant arguments, and the pixel-shader hook's context.
#include <algorithm>
#include <cstring>

#include "raster/internal.h"

namespace raster {
namespace {

// Turns Direct3D 9 texture-stage state into a compact plan once per draw, then runs it over
// batches of pixels held as one array of lanes per channel. PreparePixelStage must fill a
// PixelSetup first; it asks PlanTextureStages how far the cascade runs and which stages need
// texels. RunTextureStages then walks those stages, loading arguments with LoadArg, combining them
// with Apply, and carrying the current and temporary registers and a pending bump offset from
// stage to stage. With a pixel program bound, preparation fills the program's context instead of
// the stage plan.
constexpr int L = kPixelLanes;

// Unpacks 0xAARRGGBB into red, green, blue, alpha order in 0..1: 0x80FF0000 gives (1, 0, 0,
// 0.502).
void Color(DWORD c, float* out)
{
    out[0] = float((c >> 16) & 255) / 255.0f;
    out[1] = float((c >> 8) & 255) / 255.0f;
    out[2] = float(c & 255) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

// Float-valued states arrive as the bits of a float inside a DWORD, so the bits are copied, not
// converted: 0x3F800000 gives 1.0.
float AsFloat(DWORD d)
{
    float f;
    std::memcpy(&f, &d, 4);
    return f;
}

bool ArgUsesTexture(DWORD a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

// These operations take texels whatever their arguments select, so testing the arguments alone
// would miss them.
bool OpUsesTexture(int op)
{
    return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM || op == D3DTOP_BUMPENVMAP ||
           op == D3DTOP_BUMPENVMAPLUMINANCE;
}

// Callers test bit a for argument a: 2 means arg1 alone, 4 arg2 alone, 6 both, 7 all three.
int ArgsOf(int op)
{
    // Which of arg0, arg1, arg2 an operation reads (bits 0, 1, 2).
    switch (op) {
    case D3DTOP_SELECTARG1:
        return 2;
    case D3DTOP_SELECTARG2:
        return 4;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP:
        return 7;
    case D3DTOP_DISABLE:
        return 0;
    default:
        return 6;
    }
}

// The operation a running stage's alpha does; D3DTOP_DISABLE: it passes the current alpha on. A
// stage without a texture whose alpha operation reads it as the first argument does that.
int AlphaOpOf(const DWORD* t, bool bound)
{
    const int op = int(t[D3DTSS_ALPHAOP]);
    if (op > D3DTOP_LERP || (!bound && (ArgsOf(op) & 2) && ArgUsesTexture(t[D3DTSS_ALPHAARG1])))
        return D3DTOP_DISABLE;
    return op;
}

// Whether a stage runs (the ones before it do). A stage without a texture whose colour operation
// would read it as the first argument acts as disabled: it and the rest.
bool StageRuns(const DWORD* t, bool bound)
{
    const int op = int(t[D3DTSS_COLOROP]);
    if (op == D3DTOP_DISABLE || op > D3DTOP_LERP)
        return false;
    return bound || !((ArgsOf(op) & 2) && ArgUsesTexture(t[D3DTSS_COLORARG1]));
}

// Working registers of one batch, indexed by channel (red, green, blue, alpha) and then lane. tex
// keeps an earlier stage's texels when a stage reads none, and arg holds stale values in slots the
// operation does not read.
struct Regs {
    float cur[4][L];
    float tmp[4][L];
    float tex[4][L];
    float arg[3][4][L];
};

// Copies the selected source into out and applies the modifier bits of sel there, so the registers
// themselves stay unchanged.
void LoadArg(const PixelSetup& p, const StageSetup& st, DWORD sel, const PixelBatch& b, const Regs& r, int n,
             float (*out)[L], bool alpha)
{
    (void)st;
    int which = int(sel & D3DTA_SELECTMASK);
    // Four channels are loaded even for a colour operation, because some of them, such as
    // D3DTOP_MODULATEALPHA_ADDCOLOR, use the first argument's alpha while working on red, green
    // and blue.
    for (int c = 0; c < 4; ++c) {
        const float* src = nullptr;
        float k = 0.0f;
        switch (which) {
        case D3DTA_DIFFUSE:
            src = b.v[0][c];
            break;
        case D3DTA_CURRENT:
            src = r.cur[c];
            break;
        case D3DTA_TEXTURE:
            src = r.tex[c];
            break;
        case D3DTA_SPECULAR:
            src = b.v[1][c];
            break;
        case D3DTA_TEMP:
            src = r.tmp[c];
            break;
        case D3DTA_TFACTOR:
            k = p.textureFactor[c];
            break;
        case D3DTA_CONSTANT:
            k = st.constant[c];
            break;
        default:
            k = 0.0f;
            break;
        }
        if (src)
            std::memcpy(out[c], src, sizeof(float) * n);
        else
            for (int i = 0; i < n; ++i)
                out[c][i] = k;
    }
    if (sel & D3DTA_ALPHAREPLICATE)
        for (int c = 0; c < 3; ++c)
            std::memcpy(out[c], out[3], sizeof(float) * n);
    if (sel & D3DTA_COMPLEMENT)
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < n; ++i)
                out[c][i] = 1.0f - out[c][i];
    (void)alpha;
}

inline float Sat(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

// Applies one operation to channels [c0, c1) of the arguments into dst.
void Apply(int op, Regs& r, const PixelBatch& b, const PixelSetup& p, int c0, int c1, int n, float (*dst)[L])
{
    float(*a0)[L] = r.arg[0];
    float(*a1)[L] = r.arg[1];
    float(*a2)[L] = r.arg[2];
    for (int c = c0; c < c1; ++c) {
        float* d = dst[c];
        const float *x = a1[c], *y = a2[c], *z = a0[c];
        switch (op) {
        case D3DTOP_SELECTARG1:
            for (int i = 0; i < n; ++i)
                d[i] = x[i];
            break;
        case D3DTOP_SELECTARG2:
            for (int i = 0; i < n; ++i)
                d[i] = y[i];
            break;
        case D3DTOP_MODULATE:
            for (int i = 0; i < n; ++i)
                d[i] = x[i] * y[i];
            break;
        case D3DTOP_MODULATE2X:
            for (int i = 0; i < n; ++i)
                d[i] = 2.0f * x[i] * y[i];
            break;
        case D3DTOP_MODULATE4X:
            for (int i = 0; i < n; ++i)
                d[i] = 4.0f * x[i] * y[i];
            break;
        case D3DTOP_ADD:
            for (int i = 0; i < n; ++i)
                d[i] = x[i] + y[i];
            break;
        case D3DTOP_ADDSIGNED:
            for (int i = 0; i < n; ++i)
                d[i] = x[i] + y[i] - 0.5f;
            break;
        case D3DTOP_ADDSIGNED2X:
            for (int i = 0; i < n; ++i)
                d[i] = 2.0f * (x[i] + y[i] - 0.5f);
            break;
        case D3DTOP_SUBTRACT:
            for (int i = 0; i < n; ++i)
                d[i] = x[i] - y[i];
            break;
        case D3DTOP_ADDSMOOTH:
            for (int i = 0; i < n; ++i)
                d[i] = x[i] + y[i] - x[i] * y[i];
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDCURRENTALPHA:
        case D3DTOP_BLENDFACTORALPHA: {
            // s is the per-pixel weight of the first argument. The factor's alpha is one value for
            // the whole batch, so D3DTOP_BLENDFACTORALPHA takes its own branch and ignores s.
            const float* s = op == D3DTOP_BLENDDIFFUSEALPHA   ? b.v[0][3]
                             : op == D3DTOP_BLENDTEXTUREALPHA ? r.tex[3]
                                                              : r.cur[3];
            if (op == D3DTOP_BLENDFACTORALPHA)
                for (int i = 0; i < n; ++i)
                    d[i] = x[i] * p.textureFactor[3] + y[i] * (1.0f - p.textureFactor[3]);
            else
                for (int i = 0; i < n; ++i)
                    d[i] = x[i] * s[i] + y[i] * (1.0f - s[i]);
            break;
        }
        case D3DTOP_BLENDTEXTUREALPHAPM:
            for (int i = 0; i < n; ++i)
                d[i] = x[i] + y[i] * (1.0f - r.tex[3][i]);
            break;
        case D3DTOP_PREMODULATE:
            for (int i = 0; i < n; ++i)
                d[i] = x[i];
            break;
        // In this and the next three operations the alpha channel passes the first argument on,
        // while the colour channels also use that argument's alpha, a1[3].
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            for (int i = 0; i < n; ++i)
                d[i] = c == 3 ? x[i] : x[i] + a1[3][i] * y[i];
            break;
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            for (int i = 0; i < n; ++i)
                d[i] = c == 3 ? x[i] : x[i] * y[i] + a1[3][i];
            break;
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            for (int i = 0; i < n; ++i)
                d[i] = c == 3 ? x[i] : (1.0f - a1[3][i]) * y[i] + x[i];
            break;
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            for (int i = 0; i < n; ++i)
                d[i] = c == 3 ? x[i] : (1.0f - x[i]) * y[i] + a1[3][i];
            break;
        // Maps 0..1 inputs to -1..1 before the dot product: (2a - 1)(2b - 1) is 4(a - 0.5)(b -
        // 0.5). Two arguments of (0.5, 0.5, 1) give 4 * 0.25 = 1, written alike to each requested
        // channel.
        case D3DTOP_DOTPRODUCT3:
            for (int i = 0; i < n; ++i)
                d[i] = 4.0f * ((a1[0][i] - 0.5f) * (a2[0][i] - 0.5f) + (a1[1][i] - 0.5f) * (a2[1][i] - 0.5f) +
                               (a1[2][i] - 0.5f) * (a2[2][i] - 0.5f));
            break;
        case D3DTOP_MULTIPLYADD:
            for (int i = 0; i < n; ++i)
                d[i] = z[i] + x[i] * y[i];
            break;
        case D3DTOP_LERP:
            for (int i = 0; i < n; ++i)
                d[i] = z[i] * x[i] + (1.0f - z[i]) * y[i];
            break;
        default: // bump-mapping stages pass the current colour on
            std::memcpy(d, r.cur[c], sizeof(float) * n);
            break;
        }
        // Clamping after the operation means a later stage cannot recover an overflow:
        // D3DTOP_MODULATE2X of 0.8 and 0.9 makes 1.44, stored as 1.
        for (int i = 0; i < n; ++i)
            d[i] = Sat(d[i]);
    }
}

} // namespace

// Stops at the first stage that does not run, so later stages are ignored even if enabled.
// readsTexture marks stages that want texels, samples those that also have a texture bound. If
// stage 0 modulates with a bound texture and stage 1, without one, has texture as its second
// argument, count is 2, readsTexture 0b11 and samples 0b01.
StagePlan PlanTextureStages(const DWORD (*stageStates)[kStageStates], const TextureView* textures)
{
    static constexpr D3DTEXTURESTAGESTATETYPE kColorArgs[3] = {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2};
    static constexpr D3DTEXTURESTAGESTATETYPE kAlphaArgs[3] = {D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    StagePlan plan;
    bool bumped = false; // the stage before perturbs this one's coordinates and reads its texture
    for (int i = 0; i < kTextureStages; ++i) {
        const DWORD* t = stageStates[i];
        const bool bound = textures[i].bound;
        if (!StageRuns(t, bound))
            break;
        const int colorOp = int(t[D3DTSS_COLOROP]), alphaOp = AlphaOpOf(t, bound);
        // A stage after a bump stage counts as reading its texture even if no argument names it,
        // because RunTextureStages uses up the pending offset and luminance in that step.
        bool reads = bumped || OpUsesTexture(colorOp) || OpUsesTexture(alphaOp);
        for (int a = 0; a < 3; ++a)
            reads = reads || (((ArgsOf(colorOp) >> a) & 1) && ArgUsesTexture(t[kColorArgs[a]])) ||
                    (((ArgsOf(alphaOp) >> a) & 1) && ArgUsesTexture(t[kAlphaArgs[a]]));
        if (reads) {
            plan.readsTexture |= uint8_t(1 << i);
            if (bound)
                plan.samples |= uint8_t(1 << i);
        }
        bumped = colorOp == D3DTOP_BUMPENVMAP || colorOp == D3DTOP_BUMPENVMAPLUMINANCE;
        plan.count = i + 1;
    }
    return plan;
}

void PreparePixelStage(PixelSetup& p, const DrawState& s, const TextureView* textures)
{
    Color(s.renderStates[D3DRS_TEXTUREFACTOR], p.textureFactor);
    p.specularAdd = s.renderStates[D3DRS_SPECULARENABLE] != 0;
    for (int i = 0; i < kTextureStages; ++i) {
        PrepareSampler(p.samplers[i], &textures[i], s.samplerStates[i]);
        // ctx points into p itself, so p must stay in place while these bindings are used; a copy
        // would still point at the samplers here.
        p.texture[i].ctx = textures[i].bound ? &p.samplers[i] : nullptr;
        p.texture[i].sample = SampleQuads;
        p.texture[i].readsW = textures[i].cube;
    }
    p.shader = s.pixelProgram != nullptr;
    p.program = s.pixelProgram;
    // The program samples through the same bindings as the stages. The early return leaves
    // stageCount and stages as they were, so RunTextureStages does not apply to such a setup.
    if (p.shader) {
        for (int i = 0; i < sm1::kPixelConstants; ++i)
            std::memcpy(p.context.constants[i], s.psConstants[i], 16);
        for (int i = 0; i < kTextureStages; ++i) {
            p.context.stage[i] = p.texture[i];
            const DWORD* t = s.stageStates[i];
            p.context.bumpEnvMat[i][0] = AsFloat(t[D3DTSS_BUMPENVMAT00]);
            p.context.bumpEnvMat[i][1] = AsFloat(t[D3DTSS_BUMPENVMAT01]);
            p.context.bumpEnvMat[i][2] = AsFloat(t[D3DTSS_BUMPENVMAT10]);
            p.context.bumpEnvMat[i][3] = AsFloat(t[D3DTSS_BUMPENVMAT11]);
            p.context.bumpEnvLScale[i] = AsFloat(t[D3DTSS_BUMPENVLSCALE]);
            p.context.bumpEnvLOffset[i] = AsFloat(t[D3DTSS_BUMPENVLOFFSET]);
        }
        p.context.maxValue = s.pixelShaderMaxValue;
        return;
    }
    const StagePlan plan = PlanTextureStages(s.stageStates, textures);
    p.stageCount = plan.count;
    for (int i = 0; i < plan.count; ++i) {
        const DWORD* t = s.stageStates[i];
        StageSetup& st = p.stages[i];
        st.colorOp = int(t[D3DTSS_COLOROP]);
        st.alphaOp = AlphaOpOf(t, textures[i].bound);
        // A pass-through alpha becomes a selection of the current register, so the run loop needs
        // no special case, and a stage that targets the temporary register copies the current
        // alpha there.
        if (st.alphaOp == D3DTOP_DISABLE)
            st.alphaOp = D3DTOP_SELECTARG1, st.alphaArg[1] = D3DTA_CURRENT;
        else
            st.alphaArg[1] = t[D3DTSS_ALPHAARG1];
        st.colorArg[0] = t[D3DTSS_COLORARG0];
        st.colorArg[1] = t[D3DTSS_COLORARG1];
        st.colorArg[2] = t[D3DTSS_COLORARG2];
        st.alphaArg[0] = t[D3DTSS_ALPHAARG0];
        st.alphaArg[2] = t[D3DTSS_ALPHAARG2];
        st.resultTemp = (t[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        st.readsTexture = (plan.readsTexture >> i) & 1;
        st.samples = (plan.samples >> i) & 1;
        st.bump[0] = AsFloat(t[D3DTSS_BUMPENVMAT00]);
        st.bump[1] = AsFloat(t[D3DTSS_BUMPENVMAT01]);
        st.bump[2] = AsFloat(t[D3DTSS_BUMPENVMAT10]);
        st.bump[3] = AsFloat(t[D3DTSS_BUMPENVMAT11]);
        st.lscale = AsFloat(t[D3DTSS_BUMPENVLSCALE]);
        st.loffset = AsFloat(t[D3DTSS_BUMPENVLOFFSET]);
        Color(t[D3DTSS_CONSTANT], st.constant);
    }
}

// Expects a setup prepared without a pixel program and a batch of at most kPixelLanes pixels, the
// size of the local arrays.
void RunTextureStages(const PixelSetup& p, PixelBatch& b)
{
    const int n = b.count;
    Regs r;
    // The first stage sees the diffuse colour as its current colour; with no stage running, that
    // colour is the result.
    for (int c = 0; c < 4; ++c) {
        std::memcpy(r.cur[c], b.v[0][c], sizeof(float) * n);
        std::fill(r.tmp[c], r.tmp[c] + n, 0.0f);
    }
    float du[L], dv[L], lum[L];
    bool bumpPending = false, lumPending = false;
    for (int s = 0; s < p.stageCount; ++s) {
        const StageSetup& st = p.stages[s];
        if (st.readsTexture) {
            if (st.samples) {
                // Only these stages' coordinates are interpolated.
                float* u = b.t[s][0];
                float* v = b.t[s][1];
                float bu[L], bv[L];
                if (bumpPending) {
                    // The flag was set by the stage just before, since the plan marks the stage
                    // after a bump as reading its texture, so s is at least 1 here. With bump[0] =
                    // 0.1, du = 0.5 and dv = 0, u moves by 0.05.
                    const StageSetup& prev = p.stages[s - 1];
                    for (int i = 0; i < n; ++i) {
                        bu[i] = u[i] + prev.bump[0] * du[i] + prev.bump[2] * dv[i];
                        bv[i] = v[i] + prev.bump[1] * du[i] + prev.bump[3] * dv[i];
                    }
                    u = bu;
                    v = bv;
                }
                p.texture[s].sample(p.texture[s].ctx, n, u, v, b.t[s][2], r.tex[0], r.tex[1], r.tex[2], r.tex[3]);
            } else {
                for (int c = 0; c < 4; ++c)
                    std::fill(r.tex[c], r.tex[c] + n, 1.0f); // no texture: the argument reads white
            }
            // Luminance scales red, green and blue but not alpha, whether the texels were sampled
            // or are the white default.
            if (lumPending)
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < n; ++i)
                        r.tex[c][i] *= lum[i];
            bumpPending = lumPending = false;
        }
        if (st.colorOp == D3DTOP_BUMPENVMAP || st.colorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
            std::memcpy(du, r.tex[0], sizeof(float) * n);
            std::memcpy(dv, r.tex[1], sizeof(float) * n);
            if (st.colorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
                for (int i = 0; i < n; ++i)
                    lum[i] = Sat(r.tex[2][i] * st.lscale + st.loffset);
                lumPending = true;
            }
            bumpPending = true;
            // A bump stage leaves the current and temporary registers untouched, and its alpha
            // operation is not run.
            continue;
        }
        float(*dst)[L] = st.resultTemp ? r.tmp : r.cur;
        float result[4][L];
        for (int a = 0; a < 3; ++a)
            if ((ArgsOf(st.colorOp) >> a) & 1)
                LoadArg(p, st, st.colorArg[a], b, r, n, r.arg[a], false);
        // The colour half must finish before the alpha arguments load, as both use the same r.arg
        // slots. D3DTOP_DOTPRODUCT3 writes its scalar to alpha too, so the alpha operation is
        // skipped.
        Apply(st.colorOp, r, b, p, 0, st.colorOp == D3DTOP_DOTPRODUCT3 ? 4 : 3, n, result);
        if (st.colorOp != D3DTOP_DOTPRODUCT3) {
            for (int a = 0; a < 3; ++a)
                if ((ArgsOf(st.alphaOp) >> a) & 1)
                    LoadArg(p, st, st.alphaArg[a], b, r, n, r.arg[a], true);
            Apply(st.alphaOp, r, b, p, 3, 4, n, result);
        }
        for (int c = 0; c < 4; ++c)
            std::memcpy(dst[c], result[c], sizeof(float) * n);
    }
    // The temporary register is dropped here: a last stage that targets it has no effect on the
    // output.
    for (int c = 0; c < 4; ++c)
        std::memcpy(b.out[c], r.cur[c], sizeof(float) * n);
    // Specular goes on top after the stages, to the colour channels alone, and is clamped again:
    // 0.7 + 0.5 gives 1.
    if (p.specularAdd)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < n; ++i)
                b.out[c][i] = Sat(b.out[c][i] + b.v[1][c][i]);
}

} // namespace raster
