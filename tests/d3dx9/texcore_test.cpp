#include "d3dx9/texcore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "d3dx9/errors.h"

namespace {

TEST(NormalMap, RampGivesTheSlopeAndSign)
{
    // Heights rise by 0.1 per texel to the right; with amplitude 10 the normal is (-1, 0, 1) / sqrt 2.
    const uint32_t w = 8, h = 4;
    std::vector<float> heights(w * h), rgba(w * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            heights[y * w + x] = 0.1f * x;
    d3dx::NormalMapOptions o;
    o.amplitude = 10.0f;
    d3dx::NormalMapFromHeights(heights.data(), w, h, o, rgba.data());
    const float k = 1.0f / std::sqrt(2.0f);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 1; x + 1 < w; ++x) {
            const float* t = &rgba[(y * w + x) * 4];
            EXPECT_NEAR(t[0], 0.5f - 0.5f * k, 1e-6);
            EXPECT_NEAR(t[1], 0.5f, 1e-6);
            EXPECT_NEAR(t[2], 0.5f + 0.5f * k, 1e-6);
            EXPECT_EQ(t[3], 1.0f);
        }
    // Edges wrap around: texel 0 sees texel 7 (0.7) on its left, so the slope there is (0.1 - 0.7) / 2.
    const double nx = 3.0, len = std::sqrt(nx * nx + 1.0);
    EXPECT_NEAR(rgba[0], 0.5 + 0.5 * nx / len, 1e-6);
    // Mirrored edges read the edge texel itself: slope (0.1 - 0) / 2.
    o.mirrorU = true;
    d3dx::NormalMapFromHeights(heights.data(), w, h, o, rgba.data());
    const double mx = -0.5, mlen = std::sqrt(mx * mx + 1.0);
    EXPECT_NEAR(rgba[0], 0.5 + 0.5 * mx / mlen, 1e-6);
    o.mirrorU = false;
    o.invertSign = true;
    d3dx::NormalMapFromHeights(heights.data(), w, h, o, rgba.data());
    EXPECT_NEAR(rgba[4], 0.5f + 0.5f * k, 1e-6);
}

TEST(NormalMap, RaisedBumpLeansAwayFromItsTop)
{
    const uint32_t n = 9;
    std::vector<float> heights(n * n, 0.0f), rgba(n * n * 4);
    heights[4 * n + 4] = 1.0f;
    d3dx::NormalMapOptions o;
    o.amplitude = 2.0f;
    d3dx::NormalMapFromHeights(heights.data(), n, n, o, rgba.data());
    auto at = [&](uint32_t x, uint32_t y, int c) { return rgba[(y * n + x) * 4 + c]; };
    EXPECT_GT(at(5, 4, 0), 0.5f); // right of the top: towards +u
    EXPECT_LT(at(3, 4, 0), 0.5f);
    EXPECT_GT(at(4, 5, 1), 0.5f); // below the top (v grows downwards): towards +v
    EXPECT_LT(at(4, 3, 1), 0.5f);
    EXPECT_FLOAT_EQ(at(4, 4, 0), 0.5f);
    EXPECT_FLOAT_EQ(at(4, 4, 2), 1.0f);
}

TEST(NormalMap, HeightChannels)
{
    const float t[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(d3dx::HeightOf(t, d3dx::HeightChannel::Red), 0.1f);
    EXPECT_EQ(d3dx::HeightOf(t, d3dx::HeightChannel::Green), 0.2f);
    EXPECT_EQ(d3dx::HeightOf(t, d3dx::HeightChannel::Blue), 0.3f);
    EXPECT_EQ(d3dx::HeightOf(t, d3dx::HeightChannel::Alpha), 0.4f);
    const float white[4] = {1, 1, 1, 0};
    EXPECT_NEAR(d3dx::HeightOf(white, d3dx::HeightChannel::Luminance), 1.0f, 1e-6);
}

} // namespace
