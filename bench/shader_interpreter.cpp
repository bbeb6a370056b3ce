// The pixel-shader interpreter over an 800 x 600 frame of 2x2 quads, on one thread: a 4-instruction
// ps_1_1 bump shader and an 8-instruction two-phase ps_1_4 shader, with a point sampler over
// 256 x 256 A8R8G8B8 textures. Reports shaded pixels per second per core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shader/assembler.h"
#include "shader/sm1.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kTexSize = 256;

struct Texture {
    std::vector<uint32_t> texels;
};

// Point sampling with wrapped addressing; the coordinates of this benchmark stay above -1024, so
// after the offset truncation is the floor.
void SamplePoint(const void* ctx, int n, const float* u, const float* v, const float*, float* r, float* g, float* b,
                 float* a)
{
    const uint32_t* t = static_cast<const Texture*>(ctx)->texels.data();
    const float k = 1.0f / 255.0f;
    const float offset = 1024.0f * kTexSize;
    for (int i = 0; i < n; ++i) {
        const int x = int(int64_t(u[i] * kTexSize + offset) & (kTexSize - 1));
        const int y = int(int64_t(v[i] * kTexSize + offset) & (kTexSize - 1));
        const uint32_t c = t[y * kTexSize + x];
        r[i] = float((c >> 16) & 255) * k;
        g[i] = float((c >> 8) & 255) * k;
        b[i] = float(c & 255) * k;
        a[i] = float(c >> 24) * k;
    }
}

std::unique_ptr<sm1::PixelProgram> Program(const char* source)
{
    std::vector<uint32_t> tokens;
    std::string errors;
    if (!sm1::Assemble(source, std::strlen(source), "bench", false, tokens, errors))
        return nullptr;
    return sm1::CreatePixelProgram(tokens.data(), tokens.size(), sm1::Sm1Limits(), nullptr);
}

constexpr int kFramePixels = kWidth * kHeight;

// Batches as a tile of the pipeline fills them: quads of one screen area, with coordinates that
// move with the pixel. A frame runs them over and over, as one thread's scratch batch stays in cache.
std::vector<sm1::PixelBatch> TileBatches()
{
    std::vector<sm1::PixelBatch> batches;
    sm1::PixelBatch b{};
    b.count = 0;
    for (int qy = 0; qy < 64; qy += 2)
        for (int qx = 0; qx < 64; qx += 2) {
            for (int k = 0; k < 4; ++k) {
                const int i = b.count + k;
                const float x = float(qx + (k & 1)), y = float(qy + (k >> 1));
                for (int s = 0; s < 8; ++s) {
                    b.t[s][0][i] = x / kWidth * (1 + s);
                    b.t[s][1][i] = y / kHeight * (1 + s);
                    b.t[s][2][i] = 0.5f;
                    b.t[s][3][i] = 1.0f;
                }
                for (int c = 0; c < 4; ++c) {
                    b.v[0][c][i] = 0.25f + 0.5f * x / kWidth;
                    b.v[1][c][i] = 0.75f - 0.5f * y / kHeight;
                }
                b.alive[i] = 1;
                b.depth[i] = 0.5f;
            }
            b.count += 4;
            if (b.count == sm1::kPixelLanes) {
                batches.push_back(b);
                b.count = 0;
            }
        }
    if (b.count)
        batches.push_back(b);
    return batches;
}

void Run(benchmark::State& state, const char* source)
{
    auto program = Program(source);
    if (!program) {
        state.SkipWithError("the shader does not assemble");
        return;
    }
    static Texture textures[4];
    for (int s = 0; s < 4; ++s) {
        textures[s].texels.resize(kTexSize * kTexSize);
        for (int i = 0; i < kTexSize * kTexSize; ++i)
            textures[s].texels[size_t(i)] = uint32_t(i * 2654435761u + uint32_t(s) * 40503u);
    }
    sm1::PixelContext ctx{};
    for (int s = 0; s < 8; ++s)
        ctx.stage[s] = {&textures[s & 3], SamplePoint};
    for (int c = 0; c < 4; ++c) {
        ctx.constants[0][c] = 0.5f;
        ctx.constants[1][c] = 0.125f;
    }
    ctx.maxValue = 8.0f;
    std::vector<sm1::PixelBatch> tile = TileBatches();
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int done = 0; done < kFramePixels;) {
            for (sm1::PixelBatch& b : tile) {
                sm1::RunPixelProgram(*program, ctx, b);
                done += b.count;
                if (done >= kFramePixels)
                    break;
            }
        }
        pixels += kFramePixels;
        benchmark::DoNotOptimize(tile.back().out[0][0]);
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Ps11FourInstructions(benchmark::State& state)
{
    Run(state, "ps_1_1\ntex t0\ntex t1\ndp3_sat r0, t1_bx2, v0_bx2\nmul r0, r0, t0\n");
}

void Ps14EightInstructionsTwoPhases(benchmark::State& state)
{
    Run(state, "ps_1_4\n"
               "texld r1, t1\ntexcrd r2.rgb, t2\ndp3_sat r3.rgb, r1_bx2, r2_bx2\nmul r3.rgb, r3, c0\n"
               "phase\n"
               "texld r0, t0\ntexld r4, r3\nmul r0.rgb, r0, r4\n+mov r0.a, c1.a\n");
}

void Ps11ArithmeticOnly(benchmark::State& state)
{
    Run(state, "ps_1_1\nmul r0, v0, v1\nmad r0, r0, c0, v0\ndp3_sat r1, v0_bx2, v1_bx2\nmul r0, r0, r1\n");
}

} // namespace

BENCHMARK(Ps11FourInstructions)->Unit(benchmark::kMillisecond);
BENCHMARK(Ps14EightInstructionsTwoPhases)->Unit(benchmark::kMillisecond);
BENCHMARK(Ps11ArithmeticOnly)->Unit(benchmark::kMillisecond);
