// What the stages of the pipeline hand each other.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/pipeline.h"

#include "shader/sm1.h"

namespace raster {

using sm1::PixelBatch;
using sm1::PixelContext;
using sm1::TextureSampler;
constexpr int kPixelLanes = sm1::kPixelLanes;

// ---- Vertex stage output ------------------------------------------------------------------------
// Each processed vertex is `stride` floats: x, y, z, w (clip space; for pre-transformed vertices
// screen x, y, z and 1/w), then the attributes the pixel stage reads.
constexpr int kMaxVaryings = 4 * (2 + sm1::kTexCoordSets); // floats of two colours and every set

struct VaryingLayout {
    int count = 0; // attribute floats after the position
    int color[2] = {-1, -1};
    int tex[sm1::kTexCoordSets] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t texMask[sm1::kTexCoordSets] = {}; // components of each set the pixel stage reads (bit 0: u .. bit 3: q)
    int stride() const { return 4 + count; }
};

// ---- Sampling -----------------------------------------------------------------------------------
// One level with one filter, of a 2D texture of unsigned texels with wrap or clamp addressing:
// the usual case, sampled a whole batch at a time.
using FlatSampler = void (*)(const TextureLevel& level, int n, const float* u, const float* v, float* r, float* g,
                             float* b, float* a);

struct SamplerSetup {
    const TextureView* view = nullptr;
    int addressU, addressV, addressW;
    int magFilter, minFilter, mipFilter;
    float lodBias;
    int maxMipLevel;
    float border[4];
    FlatSampler flat = nullptr; // set when the usual case applies, for flatLevel
    const TextureLevel* flatLevel = nullptr;
};
void PrepareSampler(SamplerSetup& s, const TextureView* view, const DWORD* samplerStates);
// The TextureSampler entry point (ctx is a SamplerSetup).
void SampleQuads(const void* ctx, int n, const float* u, const float* v, const float* w, float* r, float* g, float* b,
                 float* a);

// ---- Pixel stage ----------------------------------------------------------------------------------
struct StageSetup {
    int colorOp, alphaOp;
    DWORD colorArg[3], alphaArg[3]; // arg0, arg1, arg2
    bool resultTemp;
    bool readsTexture; // its texture argument is read (by its operations, or after a bump-mapping stage)
    bool samples;      // ... and sampled, as a texture is bound (else it reads white)
    float bump[4], lscale, loffset;
    float constant[4];
};

struct PixelSetup {
    bool shader = false;
    const sm1::PixelProgram* program = nullptr;
    PixelContext context;
    int stageCount = 0;
    StageSetup stages[kTextureStages];
    SamplerSetup samplers[kTextureStages];
    TextureSampler texture[kTextureStages];
    float textureFactor[4];
    bool specularAdd = false;
};
// What the texture stages of a draw do with their textures: the pixel stage runs them so, and the
// rasteriser interpolates the coordinates of the stages that sample and of no others.
struct StagePlan {
    int count = 0;            // the stages that run: up to the first that disables itself and the rest
    uint8_t readsTexture = 0; // the stages that read their texture argument (bit per stage)
    uint8_t samples = 0;      // those of them with a texture bound
};
StagePlan PlanTextureStages(const DWORD (*stageStates)[kStageStates], const TextureView* textures);
// textures: the draw's texture views, where the samplers will read them.
void PreparePixelStage(PixelSetup& p, const DrawState& s, const TextureView* textures);
void RunTextureStages(const PixelSetup& p, PixelBatch& b);

// ---- Output merge ---------------------------------------------------------------------------------
struct MergeSetup {
    bool depthTest = false, depthWrite = false;
    int depthFunc = D3DCMP_LESSEQUAL;
    bool stencil = false;
    int stencilFunc, stencilFail, stencilZFail, stencilPass;
    uint32_t stencilRef, stencilMask, stencilWriteMask;
    bool alphaTest = false;
    int alphaFunc;
    float alphaRef; // 0..255 scale, compared with the 8-bit alpha
    bool blend = false;
    int srcBlend, destBlend, blendOp;
    bool separateAlpha = false;
    int srcBlendAlpha, destBlendAlpha, blendOpAlpha;
    float blendFactor[4];
    uint32_t writeMask = 0xF;
    Target color, depth;
    bool earlyDepth = false; // the test can run before the pixel stage
    bool depth24 = false;    // 24-bit depth, LESS or LESSEQUAL, no stencil: the common early test
    bool depth16 = false;    // the same with 16-bit depth
};
void PrepareMerge(MergeSetup& m, const DrawState& s, bool pixelCanKill, bool pixelWritesDepth);
// Depth (and stencil) test before shading, one lane at a time, of the lanes `cover` (bit per lane)
// of `lanes` lanes: two rows of lanes / 2 pixels from (x, y), the first row's lanes first (a single
// lane: the pixel (x, y)); z holds the lanes' depths. Returns the lanes that pass; writes their
// results. The fast formats' groups (raster/early_depth.h) come here where they cannot go whole.
int EarlyDepthLanes(const MergeSetup& m, int x, int y, int cover, const float* z, int lanes);
// Tests, blends and writes the alive lanes; quad q of the batch has its top-left pixel at
// (qx[q], qy[q]).
void Merge(const MergeSetup& m, PixelBatch& b, const int* qx, const int* qy);

// ---- Triangle setup -------------------------------------------------------------------------------
struct Bounds {
    int minX, minY, maxX, maxY; // inclusive pixel range that may be drawn
};

enum class PrimitiveKind : uint8_t { Triangle, Line, Point };

// A set-up primitive: edge functions from the vertices in 24.8 fixed point, and interpolation planes.
// A pixel (x, y) is inside a triangle where edgeC + edgeA x + edgeB y >= 0 for all three edges (the
// fill rule folded into edgeC); edgeA and edgeB are the edge's extents in 1/256 pixel, so within 32
// bits, and so are an edge's values over any tile it crosses.
struct Setup {
    PrimitiveKind kind;
    int minX, minY, maxX, maxY; // pixel bounds, clipped
    int64_t edgeC[3];           // value at pixel (0, 0)
    int32_t edgeA[3], edgeB[3]; // per pixel in x and y
    float edgeInvA[3];          // 1 / edgeA, 0 where edgeA is 0
    float x0, y0;               // origin of the planes (lines: their first end)
    float z[3];                 // z at origin, dz/dx, dz/dy
    float w[3];                 // 1/w plane
    float lineDx, lineDy;       // lines: from the first end to the second
    // Followed by the planes of the varyings (a/w): attrCount values at the origin, then attrCount
    // d/dx, then attrCount d/dy.
};

struct DrawContext; // everything prepared for one draw (pipeline.cpp)

} // namespace raster
