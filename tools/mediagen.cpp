// Deterministic generator of the programs' media: a UV sphere in the text .x format, a painted
// planet and its height map as 24-bit BMP files. Everything is computed from integer hashes and
// fixed formulas, so the same build writes the same bytes every time.
#include "mediagen.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mediagen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- .x sphere ------------------------------------------------------------------------------

void AppendF(std::string& out, const char* fmt, double a, double b, double c, const char* tail)
{
    char line[128];
    std::snprintf(line, sizeof line, fmt, a, b, c);
    out += line;
    out += tail;
}

// Prints -0.000000 as 0.000000 so the file does not depend on the sign of rounding noise.
double Clean(double v) { return std::fabs(v) < 5e-7 ? 0.0 : v; }

} // namespace

std::string SphereX(int segments, int rings)
{
    // Ring j runs from the north pole (y = +1, v = 0) to the south pole (y = -1, v = 1); segment i
    // runs around the axis with u = i / segments. The seam column (i = segments) repeats the
    // positions of i = 0 with u = 1, so the texture wraps once without a stretched face.
    const int columns = segments + 1;
    const int vertexCount = columns * (rings + 1);
    std::vector<double> pos(3 * vertexCount);
    std::vector<double> uv(2 * vertexCount);
    for (int j = 0; j <= rings; ++j) {
        const double theta = kPi * j / rings;
        for (int i = 0; i <= segments; ++i) {
            const double phi = 2.0 * kPi * (i % segments) / segments;
            const int k = j * columns + i;
            // Seen from the eye on the -z axis, u grows to the right on the facing hemisphere.
            pos[3 * k + 0] = Clean(std::sin(theta) * std::sin(phi));
            pos[3 * k + 1] = Clean(std::cos(theta));
            pos[3 * k + 2] = Clean(-std::sin(theta) * std::cos(phi));
            uv[2 * k + 0] = double(i) / segments;
            uv[2 * k + 1] = double(j) / rings;
        }
    }

    // Faces are clockwise seen from outside (the front faces of a left-handed view with
    // counter-clockwise culling). The pole rows have one triangle per segment.
    std::vector<int> faces;
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            const int a = j * columns + i, b = a + 1, c = a + columns, d = c + 1;
            if (j != 0)
                faces.insert(faces.end(), {a, b, d});
            if (j != rings - 1)
                faces.insert(faces.end(), {a, d, c});
        }
    }
    const int faceCount = int(faces.size() / 3);

    std::string out = "xof 0303txt 0032\n";
    out += "// Unit sphere: " + std::to_string(segments) + " segments, " + std::to_string(rings) +
           " rings, texture seam at u = 0 / 1.\n\n";
    out += "Mesh Sphere {\n";
    auto vectors = [&](const std::vector<double>& v, int count) {
        out += " " + std::to_string(count) + ";\n";
        for (int k = 0; k < count; ++k)
            AppendF(out, " %.6f;%.6f;%.6f;", v[3 * k], v[3 * k + 1], v[3 * k + 2], k + 1 < count ? ",\n" : ";\n");
    };
    auto faceList = [&]() {
        out += " " + std::to_string(faceCount) + ";\n";
        for (int f = 0; f < faceCount; ++f) {
            char line[64];
            std::snprintf(line, sizeof line, " 3;%d,%d,%d;", faces[3 * f], faces[3 * f + 1], faces[3 * f + 2]);
            out += line;
            out += f + 1 < faceCount ? ",\n" : ";\n";
        }
    };
    vectors(pos, vertexCount);
    faceList();
    // On a unit sphere the outward normal is the position.
    out += "\n MeshNormals {\n";
    vectors(pos, vertexCount);
    faceList();
    out += " }\n\n MeshTextureCoords {\n";
    out += " " + std::to_string(vertexCount) + ";\n";
    for (int k = 0; k < vertexCount; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, " %.6f;%.6f;", uv[2 * k], uv[2 * k + 1]);
        out += line;
        out += k + 1 < vertexCount ? ",\n" : ";\n";
    }
    out += " }\n}\n";
    return out;
}

// ---- planet ---------------------------------------------------------------------------------

namespace {

uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    uint32_t h = seed ^ 0x9E3779B9u;
    h ^= uint32_t(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xC2B2AE35u;
    h = (h << 11) | (h >> 21);
    h ^= uint32_t(z) * 0x27D4EB2Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double Lattice(int32_t x, int32_t y, int32_t z, uint32_t seed) { return Hash(x, y, z, seed) / 4294967295.0; }

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in three dimensions, sampled on the sphere so the map wraps without a seam.
double ValueNoise(double x, double y, double z, uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int32_t ix = int32_t(fx), iy = int32_t(fy), iz = int32_t(fz);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
    double c[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int d = 0; d < 2; ++d)
                c[a][b][d] = Lattice(ix + a, iy + b, iz + d, seed);
    auto lerp = [](double p, double q, double t) { return p + (q - p) * t; };
    const double x00 = lerp(c[0][0][0], c[1][0][0], tx), x10 = lerp(c[0][1][0], c[1][1][0], tx);
    const double x01 = lerp(c[0][0][1], c[1][0][1], tx), x11 = lerp(c[0][1][1], c[1][1][1], tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

double Fractal(double x, double y, double z, uint32_t seed, int octaves)
{
    double sum = 0.0, amplitude = 0.5, total = 0.0, scale = 1.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * ValueNoise(x * scale, y * scale, z * scale, seed + uint32_t(o) * 101u);
        total += amplitude;
        amplitude *= 0.5;
        scale *= 2.03;
    }
    return sum / total;
}

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t Byte(double v)
{
    const long q = std::lround(v);
    return uint8_t(q < 0 ? 0 : (q > 255 ? 255 : q));
}

void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// 24-bit bottom-up BMP with a BITMAPINFOHEADER; pixels are given top row first as r, g, b.
std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint8_t>& rgbTopDown)
{
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(height);
    std::vector<uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    PutLE(out, 54 + imageSize, 4); // file size
    PutLE(out, 0, 4);              // reserved
    PutLE(out, 54, 4);             // offset of the bits
    PutLE(out, 40, 4);             // biSize
    PutLE(out, uint32_t(width), 4);
    PutLE(out, uint32_t(height), 4); // positive: bottom-up
    PutLE(out, 1, 2);                // planes
    PutLE(out, 24, 2);               // bit count
    PutLE(out, 0, 4);                // BI_RGB
    PutLE(out, imageSize, 4);
    PutLE(out, 2835, 4); // 72 dpi
    PutLE(out, 2835, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = &rgbTopDown[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < width; ++x) {
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x + 0]);
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

} // namespace

Planet PaintPlanet(int width, int height)
{
    Planet planet;
    std::vector<uint8_t> color(size_t(width) * size_t(height) * 3);
    std::vector<uint8_t> bump(color.size());
    const double seaLevel = 0.52;
    for (int y = 0; y < height; ++y) {
        // Texel centres, matching the sphere's mapping: v = 0 at the north pole.
        const double theta = kPi * (y + 0.5) / height;
        const double latitude = 90.0 - 180.0 * (y + 0.5) / height;
        for (int x = 0; x < width; ++x) {
            const double phi = 2.0 * kPi * (x + 0.5) / width;
            const double px = std::sin(theta) * std::sin(phi), py = std::cos(theta),
                         pz = -std::sin(theta) * std::cos(phi);
            const double elevation = Fractal(1.6 * px + 7.0, 1.6 * py + 3.0, 1.6 * pz + 5.0, 1234u, 7);
            const double moisture = Fractal(2.5 * px + 11.0, 2.5 * py + 2.0, 2.5 * pz + 9.0, 777u, 4);
            const double iceNoise = Fractal(4.0 * px, 4.0 * py, 4.0 * pz, 4321u, 3);
            const double absLat = std::fabs(latitude);

            Rgb c;
            double height01;
            if (elevation < seaLevel) {
                const double depth = (seaLevel - elevation) / seaLevel;
                c = Mix({40, 95, 170}, {8, 24, 78}, depth * 2.2);
                height01 = 0.0;
            } else {
                const double land = (elevation - seaLevel) / (1.0 - seaLevel);
                const Rgb lowland =
                    Mix({62, 118, 48}, {196, 176, 118}, (moisture - 0.35) * 3.0 * (1.0 - absLat / 60.0));
                c = Mix(lowland, {118, 98, 66}, land * 2.4);
                c = Mix(c, {150, 146, 140}, (land - 0.45) * 3.0);
                c = Mix(c, {245, 245, 248}, (land - 0.72) * 5.0);
                // The land rises from the sea level with its elevation, so a coast climbs over
                // as many texels as the elevation takes to grow: the normal map scales height
                // differences by 10, and a step at the coast would stand as a cliff there.
                height01 = land;
            }
            // Polar ice caps, ragged at their edges; the ice thickens over three times the
            // width of its colour's edge, for the same reason.
            const double ice = (absLat - 68.0 + 18.0 * (iceNoise - 0.5)) / 4.0;
            if (ice > 0.0) {
                c = Mix(c, {236, 242, 248}, ice);
                const double thickness = std::fmin(ice / 3.0, 1.0);
                if (height01 < 0.3)
                    height01 = 0.3 * thickness + height01 * (1.0 - thickness);
            }
            const size_t k = (size_t(y) * size_t(width) + size_t(x)) * 3;
            color[k + 0] = Byte(c.r);
            color[k + 1] = Byte(c.g);
            color[k + 2] = Byte(c.b);
            const uint8_t h = Byte(255.0 * height01);
            bump[k + 0] = h; // the height is read from the red channel
            bump[k + 1] = h;
            bump[k + 2] = h;
        }
    }
    planet.colorBmp = Bmp24(width, height, color);
    planet.heightBmp = Bmp24(width, height, bump);
    return planet;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool WriteMedia(const std::string& folder)
{
    const std::string sphere = SphereX(kSphereSegments, kSphereRings);
    const Planet planet = PaintPlanet(kMapWidth, kMapHeight);
    return WriteFile(folder + "/sphere.x", sphere.data(), sphere.size()) &&
           WriteFile(folder + "/earth.bmp", planet.colorBmp.data(), planet.colorBmp.size()) &&
           WriteFile(folder + "/earthbump.bmp", planet.heightBmp.data(), planet.heightBmp.size());
}

} // namespace mediagen
