// The media generator: the sphere mesh and the planet's colour and height maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

constexpr int kSphereSegments = 64;
constexpr int kSphereRings = 32;
constexpr int kMapWidth = 512;
constexpr int kMapHeight = 256;

// Text .x file of a unit sphere centred at the origin, with normals and texture coordinates.
std::string SphereX(int segments, int rings);

struct Planet {
    std::vector<uint8_t> colorBmp;  // 24-bit BMP: oceans, continents, ice caps
    std::vector<uint8_t> heightBmp; // 24-bit BMP: height in the red channel (grey)
};
Planet PaintPlanet(int width, int height);

bool WriteFile(const std::string& path, const void* data, size_t size);

// Writes sphere.x, earth.bmp and earthbump.bmp into folder.
bool WriteMedia(const std::string& folder);

} // namespace mediagen
