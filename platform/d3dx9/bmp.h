// Internal BMP decoder core: decodes a whole file held in memory. Never reads outside [data, data + size).
#pragma once

#include "d3dx9/image.h"

namespace d3dx {

struct BmpInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitCount = 0;
    bool topDown = false;
    bool hasAlpha = false;      // an alpha mask in a bit-field header
    uint32_t fileFormat = 0;    // the format the file stores (fmt::P8, fmt::R8G8B8, fmt::R5G6B5 ...)
    uint32_t textureFormat = 0; // the texture format that holds it without loss
};

// Decodes data (the whole file) into image (optional: info only when null). On failure returns false
// and describes the fault in one line (no file name: the caller adds it).
bool DecodeBmp(const uint8_t* data, size_t size, BmpInfo& info, Image* image, std::string& fault);

// True when data starts like a BMP file.
bool LooksLikeBmp(const uint8_t* data, size_t size);

} // namespace d3dx
