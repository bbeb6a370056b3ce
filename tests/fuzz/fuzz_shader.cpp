// Compiled-shader files through the shader core: the validator on the token stream with its exact
// length, then every accepted stream decoded and run over a batch of vertices or of pixel quads.
// The bytes after the end token, when there are any, become the batch's inputs and constants.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "shader/assembler.h"
#include "shader/sm1.h"
#include "shader/tokens.h"
#include "fuzz_check.h"

namespace {

// Sampling gives a smooth function of the coordinates; coordinates of any value (NaN and the
// infinities too) give colours in [0, 1].
void Sample(const void* ctx, int n, const float* u, const float* v, const float* w, float* r, float* g, float* b,
            float* a)
{
    FUZZ_CHECK(n > 0 && n % 4 == 0 && n <= sm1::kPixelLanes);
    // The context is the stage's entry in kStageIds, so the same coordinates give different red
    // and blue on different stages.
    const float s = float(*static_cast<const int*>(ctx));
    // The test is on the final argument, so a sum of finite coordinates that overflows to infinity
    // also gives 0 rather than a NaN from sin.
    auto unit = [](float x) { return std::isfinite(x) ? 0.5f + 0.5f * std::sin(x) : 0.0f; };
    for (int i = 0; i < n; ++i) {
        r[i] = unit(u[i] + s);
        g[i] = unit(v[i] * 1.3f);
        b[i] = unit(w[i] * 0.7f - s);
        a[i] = unit(u[i] + v[i]);
    }
}

const int kStageIds[sm1::kTextureStages] = {0, 1, 2, 3, 4, 5, 6, 7};

// One byte chooses the form: below 32 (one value in eight) the next four bytes are a raw bit
// pattern, otherwise one byte is scaled to [-4, 4]. If the tail ends right after the choice, the
// missing bytes read as zero, which gives 0.0 or -4.0, not the 0.5 of an empty tail.
float InputValue(fuzz::Bytes& tail)
{
    if (tail.Empty())
        return 0.5f;
    const uint8_t kind = tail.U8();
    return kind < 32 ? tail.RawFloat() : tail.Float(-4.0f, 4.0f);
}

void RunVertex(const sm1::VertexProgram& program, fuzz::Bytes& tail)
{
    static sm1::VertexBatch batch;
    static float constants[96][4];
    // From 1 to kVertexLanes vertices; an empty tail gives 1. The loops below fill all the lanes,
    // whatever the count.
    batch.count = 1 + tail.U8() % sm1::kVertexLanes;
    for (auto& reg : batch.in)
        for (auto& comp : reg)
            for (float& x : comp)
                x = InputValue(tail);
    for (auto& c : constants)
        for (float& x : c)
            x = InputValue(tail);
    // The batch is static, so the colours are set to a value inside the checked range before each
    // run and nothing from the previous input remains in them.
    for (auto& comp : batch.oD[0])
        for (float& x : comp)
            x = 0.25f;
    for (auto& comp : batch.oD[1])
        for (float& x : comp)
            x = 0.25f;
    sm1::RunVertexProgram(program, constants, 96, batch);
    // A NaN fails both comparisons, so this catches it as well as values out of range.
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < batch.count; ++i)
                FUZZ_CHECK(batch.oD[k][c][i] >= 0.0f && batch.oD[k][c][i] <= 1.0f);
}

void RunPixel(const sm1::PixelProgram& program, fuzz::Bytes& tail)
{
    static sm1::PixelBatch batch;
    static sm1::PixelContext context;
    // Whole quads only, from 4 lanes up to kPixelLanes, which is what Sample checks for.
    batch.count = 4 * (1 + tail.U8() % (sm1::kPixelLanes / 4));
    for (auto& set : batch.t)
        for (auto& comp : set)
            for (float& x : comp)
                x = InputValue(tail);
    for (auto& colour : batch.v)
        for (auto& comp : colour)
            for (float& x : comp)
                x = tail.Empty() ? 0.5f : tail.Float(0.0f, 1.0f);
    for (int i = 0; i < sm1::kPixelLanes; ++i) {
        batch.alive[i] = 1;
        batch.depth[i] = 0.5f;
    }
    // Bit s binds stage s: 0x05 gives a context to stages 0 and 2 and null to the others. With no
    // tail, all eight are bound.
    const uint8_t bound = tail.Empty() ? 0xFF : tail.U8();
    for (int s = 0; s < sm1::kTextureStages; ++s) {
        context.stage[s].ctx = (bound >> s) & 1 ? &kStageIds[s] : nullptr;
        context.stage[s].sample = Sample;
        for (float& m : context.bumpEnvMat[s])
            m = InputValue(tail);
        context.bumpEnvLScale[s] = InputValue(tail);
        context.bumpEnvLOffset[s] = InputValue(tail);
    }
    for (auto& c : context.constants)
        for (float& x : c)
            x = InputValue(tail);
    context.maxValue = 8.0f;
    sm1::RunPixelProgram(program, context, batch);
    FUZZ_CHECK(!batch.depthWritten || program.writesDepth);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < batch.count; ++i)
            FUZZ_CHECK(batch.out[c][i] >= 0.0f && batch.out[c][i] <= 1.0f);
    // Only a program with a texture kill may clear a lane's alive flag, and they were all set to 1
    // above.
    if (!program.usesTexKill)
        for (int i = 0; i < batch.count; ++i)
            FUZZ_CHECK(batch.alive[i] == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One to three odd bytes at the end form no token and are left out here, but they still belong
    // to the tail below.
    std::vector<uint32_t> tokens(size / 4);
    if (!tokens.empty())
        std::memcpy(tokens.data(), data, tokens.size() * 4);
    (void)sm1::Disassemble(tokens.data(), tokens.size());

    const sm1::Sm1Limits caps;
    std::string why;
    size_t length = 0;
    const bool valid = sm1::ValidateShader(tokens.data(), tokens.size(), caps, &why, &length);
    // The shortest accepted stream is a version token and an end token. A refusal must give a
    // reason and leave the length at 0.
    FUZZ_CHECK(valid ? length >= 2 && length <= tokens.size() && tokens[length - 1] == sm1::kEndToken
                     : !why.empty() && length == 0);

    std::unique_ptr<sm1::VertexProgram> vs = sm1::CreateVertexProgram(tokens.data(), tokens.size(), caps, &why);
    std::unique_ptr<sm1::PixelProgram> ps = sm1::CreatePixelProgram(tokens.data(), tokens.size(), caps, &why);
    // Both creators see the same tokens. Together these two checks demand exactly one program for
    // a valid stream and none for an invalid one.
    FUZZ_CHECK(!(vs && ps));
    FUZZ_CHECK(bool(vs || ps) == valid);
    if (!valid)
        return 0;

    // A device of a lower version refuses what it does not support.
    sm1::Sm1Limits ps11 = caps;
    ps11.pixelShaderVersion = sm1::kPs11;
    if (ps && tokens[0] > sm1::kPs11)
        FUZZ_CHECK(!sm1::CreatePixelProgram(tokens.data(), tokens.size(), ps11, nullptr));

    // Starts after the end token: with 30 bytes and a length of 5 tokens, the tail is the 10 bytes
    // from offset 20.
    fuzz::Bytes tail(data + length * 4, size - length * 4);
    if (vs) {
        FUZZ_CHECK(vs->SizeInBytes() == length * 4);
        RunVertex(*vs, tail);
    } else {
        FUZZ_CHECK(ps->SizeInBytes() == length * 4);
        RunPixel(*ps, tail);
    }
    return 0;
}
