// Helpers of the shader tests: assembling a source into a program, a procedural test texture.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shader/assembler.h"
#include "shader/sm1.h"

namespace shadertest {

inline std::vector<uint32_t> AssembleOrFail(const std::string& source, bool debug = false)
{
    std::vector<uint32_t> tokens;
    std::string errors;
    const bool ok = sm1::Assemble(source.data(), source.size(), "test.sh", debug, tokens, errors);
    EXPECT_TRUE(ok) << "source:\n" << source << "errors:\n" << errors;
    return tokens;
}

inline std::unique_ptr<sm1::VertexProgram> VertexProgramFrom(const std::string& source)
{
    const std::vector<uint32_t> tokens = AssembleOrFail(source);
    std::string why;
    auto p = sm1::CreateVertexProgram(tokens.data(), tokens.size(), sm1::Sm1Limits(), &why);
    EXPECT_TRUE(p) << why << "source:\n" << source;
    return p;
}

inline std::unique_ptr<sm1::PixelProgram> PixelProgramFrom(const std::string& source)
{
    const std::vector<uint32_t> tokens = AssembleOrFail(source);
    std::string why;
    auto p = sm1::CreatePixelProgram(tokens.data(), tokens.size(), sm1::Sm1Limits(), &why);
    EXPECT_TRUE(p) << why << "source:\n" << source;
    return p;
}

inline float Frac(float x) { return x - std::floor(x); }

// The procedural texture of stage s: a smooth function of the raw coordinates, so a test can
// compute what any sample must return (and rounding in the coordinates moves it only a little).
struct Texel {
    float r, g, b, a;
};
inline Texel TestTexel(int stage, float u, float v, float w)
{
    const float s = float(stage);
    return {0.5f + 0.5f * std::sin(1.7f * u + 0.3f * s), 0.5f + 0.5f * std::sin(1.3f * v + 0.5f * s + 1.0f),
            0.5f + 0.5f * std::sin(1.1f * w + 0.7f * s + 2.0f), 0.5f + 0.5f * std::cos(0.9f * (u + v) + s)};
}

// Sampler context: the stage number, and a count of calls.
struct TestTexture {
    int stage;
    mutable int calls = 0;
};

inline void SampleTestTexture(const void* ctx, int n, const float* u, const float* v, const float* w, float* r,
                              float* g, float* b, float* a)
{
    const TestTexture* t = static_cast<const TestTexture*>(ctx);
    ++t->calls;
    for (int i = 0; i < n; ++i) {
        const Texel x = TestTexel(t->stage, u[i], v[i], w[i]);
        r[i] = x.r;
        g[i] = x.g;
        b[i] = x.b;
        a[i] = x.a;
    }
}

// Deterministic pseudo-random numbers.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * float(Next() >> 8) / float(1u << 24); }
};

} // namespace shadertest
