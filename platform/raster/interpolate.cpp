// The varyings of a draw: which ones the pixel stage reads (the vertex stage writes only those,
// after the position), where the rasteriser puts each in the batch, and their perspective-correct
// interpolation over the batch's lanes.
#include <cstddef>

#include "raster/draw_context.h"
#include "raster/simd.h"

namespace raster {
namespace {

// Which varyings the pixel stage reads, packed after the position.
VaryingLayout ChooseVaryings(const DrawState& s)
{
    VaryingLayout v;
    auto add = [&](int& slot) {
        slot = v.count;
        v.count += 4;
    };
    if (s.pixelProgram) {
        if (s.pixelProgram->colorsRead & 1)
            add(v.color[0]);
        if (s.pixelProgram->colorsRead & 2)
            add(v.color[1]);
        for (int t = 0; t < sm1::kTexCoordSets; ++t) {
            // The third coordinate only where something besides the sampling of 2D textures reads it.
            uint8_t mask = s.pixelProgram->texCoordMask2D[t];
            for (int k = 0; k < kTextureStages; ++k)
                if ((s.pixelProgram->texCoordWStages[t] & (1 << k)) && s.textures[k].cube)
                    mask |= 0x4;
            if (mask) {
                add(v.tex[t]);
                v.texMask[t] = mask;
            }
        }
        return v;
    }
    // The stages that run, and the coordinates of those that sample their texture.
    const StagePlan plan = PlanTextureStages(s.stageStates, s.textures);
    add(v.color[0]);
    if (s.renderStates[D3DRS_SPECULARENABLE])
        add(v.color[1]);
    else {
        // Texture stages may still read the specular colour as an argument.
        for (int i = 0; i < plan.count; ++i)
            for (int a : {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1,
                          D3DTSS_ALPHAARG2})
                if ((s.stageStates[i][a] & D3DTA_SELECTMASK) == D3DTA_SPECULAR && v.color[1] < 0)
                    add(v.color[1]);
    }
    for (int i = 0; i < plan.count; ++i)
        if ((plan.samples >> i) & 1) {
            add(v.tex[i]);
            v.texMask[i] = s.textures[i].cube ? 0x7 : 0x3; // the stages read u, v (and w for cube maps)
        }
    return v;
}

// The place of lane 0 of a batch array, in floats from the batch's start.
int BatchOffset(size_t array, int row)
{
    return int((array + sizeof(float) * size_t(row) * kPixelLanes) / sizeof(float));
}

// The varyings of W lanes from lane i of one primitive: perspective-correct, a / w interpolated
// and multiplied by w.
template <int W>
inline void InterpolateGroup(const DrawContext& ctx, const Setup& s, const float* planes, RasterScratch& r, int i)
{
    using F = typename LaneGroup<W>::F;
    PixelBatch& b = r.batch;
    const F fx = LoadF<W>(r.fx + i), fy = LoadF<W>(r.fy + i);
    const F iw = s.w[0] + s.w[1] * fx + s.w[2] * fy;
    const F zero = F{}, one = zero + 1.0f;
    const F w = iw != zero ? one / iw : zero;
    const int n = ctx.varyings.count;
    float* lanes = reinterpret_cast<float*>(&b) + i;
    for (int k = 0; k < ctx.colorCount; ++k) {
        const Interpolant& e = ctx.interpolants[k];
        const float* p = planes + e.attr;
        const F v = (p[0] + p[n] * fx + p[2 * n] * fy) * w;
        StoreF<W>(lanes + e.offset, MinF<W>(MaxF<W>(v, zero), one));
    }
    for (int k = ctx.colorCount; k < ctx.interpolantCount; ++k) {
        const Interpolant& e = ctx.interpolants[k];
        const float* p = planes + e.attr;
        StoreF<W>(lanes + e.offset, (p[0] + p[n] * fx + p[2 * n] * fy) * w);
    }
}

} // namespace

void PrepareInterpolants(DrawContext& ctx, const DrawState& s)
{
    ctx.varyings = ChooseVaryings(s);
    ctx.interpolantCount = 0;
    for (int d = 0; d < 2; ++d)
        if (ctx.varyings.color[d] >= 0)
            for (int c = 0; c < 4; ++c)
                ctx.interpolants[ctx.interpolantCount++] = {ctx.varyings.color[d] + c,
                                                            BatchOffset(offsetof(PixelBatch, v), d * 4 + c)};
    ctx.colorCount = ctx.interpolantCount;
    for (int t = 0; t < sm1::kTexCoordSets; ++t)
        if (ctx.varyings.tex[t] >= 0)
            for (int c = 0; c < 4; ++c)
                if (ctx.varyings.texMask[t] & (1 << c))
                    ctx.interpolants[ctx.interpolantCount++] = {ctx.varyings.tex[t] + c,
                                                                BatchOffset(offsetof(PixelBatch, t), t * 4 + c)};
}

void Interpolate(const DrawContext& ctx, RasterScratch& r)
{
    const int quads = r.batch.count / 4;
    for (int k = 0; k < r.runCount; ++k) {
        const RasterScratch::Run& run = r.runs[k];
        const int end = 4 * (k + 1 < r.runCount ? r.runs[k + 1].first : quads);
        int i = 4 * run.first;
        for (; i + kGroup <= end; i += kGroup)
            InterpolateGroup<kGroup>(ctx, *run.setup, run.planes, r, i);
        for (; i < end; i += 4)
            InterpolateGroup<4>(ctx, *run.setup, run.planes, r, i);
    }
}

} // namespace raster
