#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mediagen.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

} // namespace

// The committed media are the generator's output, byte for byte.
TEST(Media, CommittedFilesMatchTheGenerator)
{
    const std::string sphere = mediagen::SphereX(mediagen::kSphereSegments, mediagen::kSphereRings);
    const mediagen::Planet planet = mediagen::PaintPlanet(mediagen::kMapWidth, mediagen::kMapHeight);
    const std::vector<uint8_t> sphereBytes(sphere.begin(), sphere.end());
    EXPECT_TRUE(ReadAll("media/sphere.x") == sphereBytes) << "media/sphere.x differs; run build/tools/mediagen media";
    EXPECT_TRUE(ReadAll("media/earth.bmp") == planet.colorBmp) << "media/earth.bmp differs";
    EXPECT_TRUE(ReadAll("media/earthbump.bmp") == planet.heightBmp) << "media/earthbump.bmp differs";
}

TEST(Media, BitmapsAre24BitPowerOfTwo)
{
    const mediagen::Planet planet = mediagen::PaintPlanet(mediagen::kMapWidth, mediagen::kMapHeight);
    for (const auto* bmp : {&planet.colorBmp, &planet.heightBmp}) {
        ASSERT_GE(bmp->size(), 54u);
        EXPECT_EQ((*bmp)[0], 'B');
        EXPECT_EQ((*bmp)[1], 'M');
        EXPECT_EQ(U32(*bmp, 2), bmp->size());
        EXPECT_EQ(U32(*bmp, 18), 512u);
        EXPECT_EQ(U32(*bmp, 22), 256u);
        EXPECT_EQ((*bmp)[28], 24);
        EXPECT_EQ(bmp->size(), 54u + 512u * 256u * 3u);
    }
    // The height map is grey: red carries the height; oceans are at zero, land above it.
    const auto& h = planet.heightBmp;
    int zero = 0, raised = 0;
    for (size_t i = 54; i < h.size(); i += 3) {
        EXPECT_EQ(h[i], h[i + 2]);
        (h[i + 2] == 0 ? zero : raised)++;
    }
    EXPECT_GT(zero, 10000);
    EXPECT_GT(raised, 10000);
}

// The programs compute their normal map from the heights with an amplitude of 10 (central
// differences, the map wrapping in u): a coast that stepped from the sea to the land within a
// texel would stand as a cliff whose normals tilt by 37 degrees and more, drawn as a dark outline.
// The generated relief stays below 35 degrees everywhere, the coasts and the ice included.
TEST(Media, NormalsOfTheHeightMapTiltByAtMost35Degrees)
{
    const mediagen::Planet planet = mediagen::PaintPlanet(mediagen::kMapWidth, mediagen::kMapHeight);
    const int w = mediagen::kMapWidth, h = mediagen::kMapHeight;
    ASSERT_EQ(planet.heightBmp.size(), 54u + size_t(w) * size_t(h) * 3u);
    // Red channel of texel (x, y), rows from the top (the file is bottom-up).
    auto height = [&](int x, int y) {
        x = (x + w) % w;
        y = y < 0 ? 0 : (y >= h ? h - 1 : y);
        return planet.heightBmp[54 + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3 + 2] / 255.0;
    };
    double steepest = 0;
    int atX = 0, atY = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double du = (height(x + 1, y) - height(x - 1, y)) * 0.5 * 10.0;
            const double dv = (height(x, y + 1) - height(x, y - 1)) * 0.5 * 10.0;
            const double tilt = std::atan(std::sqrt(du * du + dv * dv)) * 180.0 / 3.14159265358979323846;
            if (tilt > steepest)
                steepest = tilt, atX = x, atY = y;
        }
    EXPECT_LE(steepest, 35.0) << "at texel (" << atX << ", " << atY << ")";
}

// Counts, seam and winding of the generated sphere, checked from the text itself.
TEST(Media, SphereHasSeamAndClockwiseFaces)
{
    const int segments = 8, rings = 4;
    const std::string x = mediagen::SphereX(segments, rings);
    ASSERT_EQ(x.rfind("xof 0303txt 0032\n", 0), 0u);
    const size_t meshAt = x.find("Mesh Sphere {");
    ASSERT_NE(meshAt, std::string::npos);
    const char* p = x.c_str() + x.find('\n', meshAt) + 1;
    char* end = nullptr;
    const long vertexCount = std::strtol(p, &end, 10);
    EXPECT_EQ(vertexCount, (segments + 1) * (rings + 1));
    std::vector<float> pos;
    p = end + 1;
    for (long i = 0; i < 3 * vertexCount; ++i) {
        pos.push_back(std::strtof(p, &end));
        p = end + 1;
        while (*p == ',' || *p == ';' || *p == '\n' || *p == ' ')
            ++p;
    }
    const long faceCount = std::strtol(p, &end, 10);
    EXPECT_EQ(faceCount, 2 * segments * (rings - 1));
    p = end + 1;
    for (long f = 0; f < faceCount; ++f) {
        while (*p == '\n' || *p == ' ')
            ++p;
        ASSERT_EQ(std::strtol(p, &end, 10), 3);
        long idx[3];
        p = end + 1;
        for (long& i : idx) {
            i = std::strtol(p, &end, 10);
            ASSERT_GE(i, 0);
            ASSERT_LT(i, vertexCount);
            p = end + 1;
        }
        p += 1;
        // A face that is clockwise seen from outside in a left-handed frame has (b - a) x (c - a)
        // along the outward direction (towards its centroid's side).
        const float* a = &pos[3 * idx[0]];
        const float* b = &pos[3 * idx[1]];
        const float* c = &pos[3 * idx[2]];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        const float centroid[3] = {a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
        EXPECT_GT(n[0] * centroid[0] + n[1] * centroid[1] + n[2] * centroid[2], 0.0f) << "face " << f;
    }
    // The seam column repeats the first column's positions.
    for (int j = 0; j <= rings; ++j)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pos[3 * (j * (segments + 1) + segments) + k], pos[3 * (j * (segments + 1)) + k]);
}
