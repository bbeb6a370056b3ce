// Shader model 1 for the software device: validation of vs_1_1 and ps_1_1..ps_1_4 token streams,
// decoding into a compact program, and execution over structure-of-arrays batches.
//
// A program is created once (CreateVertexProgram / CreatePixelProgram validate the stream and
// decode it); running it allocates nothing and makes no virtual call. Every accepted stream runs
// without out-of-bounds access whatever its contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shader/tokens.h"

namespace sm1 {

constexpr int kVertexLanes = 32; // vertices per VertexBatch
constexpr int kPixelLanes = 256; // pixels per PixelBatch (64 quads)

// The lanes of one vector register of the target, as the interpreter's and the pipeline's lane
// loops take them (GCC / Clang vector extension): 16 with AVX-512, 8 with AVX, else 4.
#if defined(__AVX512F__)
constexpr int kGroup = 16;
#elif defined(__AVX__)
constexpr int kGroup = 8;
#else
constexpr int kGroup = 4;
#endif
static_assert(kPixelLanes % kGroup == 0, "whole groups in a batch");

constexpr int kVertexInputs = 16;  // v0..v15
constexpr int kVertexTemps = 12;   // r0..r11
constexpr int kPixelConstants = 8; // c0..c7
constexpr int kTextureStages = 8;
constexpr int kTexCoordSets = 8; // oT0..oT7, t0..t7

// What the device supports (from its caps).
struct Sm1Limits {
    uint32_t vertexShaderVersion = kVs11; // highest accepted vertex version (D3DCAPS9 VertexShaderVersion)
    uint32_t pixelShaderVersion = kPs14;  // highest accepted pixel version (PixelShaderVersion)
    int maxVertexShaderConst = 96;        // MaxVertexShaderConst
    float pixelShader1xMaxValue = 8.0f;   // PixelShader1xMaxValue
};

// ---------------------------------------------------------------------------------------------
// Vertex programs

// One dcl of a vertex input: usage (kUsage*), usage index, input register v<reg>, declared mask.
struct VertexInput {
    uint8_t usage;
    uint8_t usageIndex;
    uint8_t reg;
    uint8_t mask;
};

// Output bits (VertexProgram::outputs).
constexpr uint32_t kOutPosition = 1u << 0;
constexpr uint32_t kOutDiffuse = 1u << 1;  // oD0
constexpr uint32_t kOutSpecular = 1u << 2; // oD1
constexpr uint32_t kOutFog = 1u << 3;
constexpr uint32_t kOutPointSize = 1u << 4;
constexpr uint32_t kOutTexCoord0 = 1u << 8; // oTn is kOutTexCoord0 << n

struct DecodedProgram; // the decoded instructions of a vertex program, private to platform/shader
struct LaneProgram;    // the decoded form of a pixel program, private to platform/shader

class VertexProgram {
public:
    VertexProgram();
    ~VertexProgram();
    VertexProgram(const VertexProgram&) = delete;
    VertexProgram& operator=(const VertexProgram&) = delete;

    uint32_t version = 0;
    std::vector<uint32_t> tokens; // the accepted stream, version token to end token
    size_t SizeInBytes() const { return tokens.size() * sizeof(uint32_t); } // for GetFunction
    std::vector<VertexInput> inputs;                                        // the dcl instructions, in stream order
    uint32_t inputsRead = 0;                                                // bit n: v<n> is read
    uint32_t outputs = 0;                                                   // kOut* bits of the outputs written
    uint8_t texCoordMask[8] = {}; // components written to each oTn (bit 0 x .. bit 3 w)

    std::unique_ptr<DecodedProgram> code;
};

// Inputs and outputs of a batch of vertices, structure of arrays: [register][component][lane].
struct VertexBatch {
    int count;                                // lanes in use, <= kVertexLanes
    float in[kVertexInputs][4][kVertexLanes]; // v0..v15; inputs the stream does not feed are (0,0,0,1)
    float oPos[4][kVertexLanes];
    float oD[2][4][kVertexLanes]; // clamped to [0, 1]
    float oT[8][4][kVertexLanes];
    float oFog[kVertexLanes];
    float oPts[kVertexLanes];
};

// Validates and decodes; null with the reason in *why (when given) if the stream is refused.
// maxTokens bounds the scan for the end token.
std::unique_ptr<VertexProgram> CreateVertexProgram(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps,
                                                   std::string* why);

// Runs the program over batch.count lanes. constants: c0..c(constantCount-1); registers past
// constantCount (and relative reads out of range) read as (0,0,0,0). Outputs the program does not
// write are left as they were.
void RunVertexProgram(const VertexProgram& program, const float (*constants)[4], int constantCount, VertexBatch& batch);

// ---------------------------------------------------------------------------------------------
// Pixel programs

class PixelProgram {
public:
    PixelProgram();
    ~PixelProgram();
    PixelProgram(const PixelProgram&) = delete;
    PixelProgram& operator=(const PixelProgram&) = delete;

    uint32_t version = 0;
    std::vector<uint32_t> tokens; // the accepted stream, version token to end token
    size_t SizeInBytes() const { return tokens.size() * sizeof(uint32_t); }
    // What the result depends on (instructions whose results nothing reads count for nothing).
    uint8_t stagesSampled = 0;    // bit n: the texture of stage n is sampled
    uint8_t texCoordMask[8] = {}; // components of interpolated coordinate set n that are read
    // texCoordMask without the third component where only sampling reads it, and the stages that
    // sample with set n's third component: a two-dimensional texture does not use it, so set n
    // needs it only if one of these stages holds a cube map.
    uint8_t texCoordMask2D[8] = {};
    uint8_t texCoordWStages[8] = {};
    uint8_t colorsRead = 0;   // bit 0: v0, bit 1: v1
    bool writesDepth = false; // texdepth / texm3x2depth
    bool usesTexKill = false;

    std::unique_ptr<LaneProgram> code;
};

// The texture of one stage as the pipeline samples it, with that stage's sampler states.
struct TextureSampler {
    const void* ctx; // null: no texture bound (sampling gives 0,0,0,1)
    // n lanes (a multiple of 4, 2x2 quads as in PixelBatch), coordinates u, v, w (w is used by cube
    // and volume textures); writes r, g, b, a per lane.
    void (*sample)(const void* ctx, int n, const float* u, const float* v, const float* w, float* r, float* g, float* b,
                   float* a);
    bool readsW = true; // false: the texture is two-dimensional, w may hold anything finite
};

struct PixelContext {
    float constants[kPixelConstants][4]; // SetPixelShaderConstantF; the program's def override them
    TextureSampler stage[kTextureStages];
    float bumpEnvMat[kTextureStages][4]; // D3DTSS_BUMPENVMAT00, 01, 10, 11
    float bumpEnvLScale[kTextureStages];
    float bumpEnvLOffset[kTextureStages];
    float maxValue; // PixelShader1xMaxValue
};

// Lanes 4k..4k+3 are one 2x2 quad in the order (x,y), (x+1,y), (x,y+1), (x+1,y+1).
struct PixelBatch {
    int count;                  // lanes in use: a multiple of 4, <= kPixelLanes
    float t[8][4][kPixelLanes]; // interpolated texture coordinates
    float v[2][4][kPixelLanes]; // interpolated colours
    float out[4][kPixelLanes];  // r0 (rgba) at the end, clamped to [0, 1]
    uint8_t alive[kPixelLanes]; // in: 1 for covered lanes; texkill clears it
    float depth[kPixelLanes];   // in: interpolated depth; replaced by texdepth / texm3x2depth
    bool depthWritten;          // out: depth[] was replaced
};

std::unique_ptr<PixelProgram> CreatePixelProgram(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps,
                                                 std::string* why);

void RunPixelProgram(const PixelProgram& program, const PixelContext& context, PixelBatch& batch);

// ---------------------------------------------------------------------------------------------
// Validation alone (CreateXProgram call it): true when the stream is one this device accepts;
// *lengthTokens gets the stream's length up to and including the end token.
bool ValidateShader(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps, std::string* why,
                    size_t* lengthTokens);

} // namespace sm1
