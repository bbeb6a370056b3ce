// Reading back the layer's screenshots: 24-bit BMP files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A 24-bit image as 0x00RRGGBB pixels, rows from the top.
struct Bmp24 {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[size_t(y) * width + x]; }
};

// An uncompressed 24-bit BMP file, bottom-up or top-down; false for any other file and for one cut
// short.
inline bool ReadBmp24(const std::string& path, Bmp24& image)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return false;
    auto u16 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const uint32_t offset = u32(10);
    const int32_t w = int32_t(u32(18)), h = int32_t(u32(22));
    // 24 bits per pixel, no compression.
    if (u16(28) != 24 || u32(30) != 0 || w <= 0 || h == 0 || h == INT32_MIN)
        return false;
    const int height = h < 0 ? -h : h;
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (offset > b.size() || stride * size_t(height) > b.size() - offset)
        return false;
    image.width = w;
    image.height = height;
    image.px.assign(size_t(w) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = &b[offset + stride * size_t(h < 0 ? y : height - 1 - y)];
        for (int x = 0; x < w; ++x)
            image.px[size_t(y) * w + x] = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    }
    return true;
}
