// The BMP loader's core as D3DXCreateTextureFromFileA runs it: decode the file, convert the top
// level to the texture's format, box-filter the full mip chain, and compute the normal map of the
// red channel on every level (the height-map path of the programs).
#include <algorithm>
#include <string>
#include <vector>

#include "d3dx9/bmp.h"
#include "d3dx9/image.h"
#include "d3dx9/texcore.h"
#include "fuzz_check.h"

namespace {

// Images above this many pixels are decoded only: the chain of a large image adds time per input
// and no new paths.
constexpr uint64_t kChainPixels = uint64_t(1) << 14;

uint32_t Half(uint32_t v) { return v > 1 ? v / 2 : 1; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    d3dx::BmpInfo info;
    std::string fault;
    const bool infoOk = d3dx::DecodeBmp(data, size, info, nullptr, fault);
    FUZZ_CHECK(infoOk || !fault.empty());

    d3dx::Image image;
    fault.clear();
    if (!d3dx::DecodeBmp(data, size, info, &image, fault)) {
        FUZZ_CHECK(!fault.empty());
        FUZZ_CHECK(image.argb.empty());
        return 0;
    }
    FUZZ_CHECK(infoOk); // the pixels can refuse a file whose headers pass, never the reverse
    FUZZ_CHECK(info.width > 0 && info.height > 0);
    FUZZ_CHECK(info.width <= d3dx::kMaxImageDimension && info.height <= d3dx::kMaxImageDimension);
    FUZZ_CHECK(image.width == info.width && image.height == info.height);
    FUZZ_CHECK(image.argb.size() == size_t(info.width) * info.height);
    const uint32_t bytes = d3dx::TexelBytes(info.textureFormat);
    FUZZ_CHECK(bytes != 0);
    if (uint64_t(info.width) * info.height > kChainPixels)
        return 0;

    uint8_t texel[4];
    for (uint32_t c : image.argb) {
        const float rgba[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                               (c >> 24) / 255.0f};
        FUZZ_CHECK(d3dx::EncodeTexel(info.textureFormat, rgba, texel));
        float back[4];
        FUZZ_CHECK(d3dx::DecodeTexel(info.textureFormat, texel, back));
    }

    std::vector<float> heights(image.argb.size());
    for (size_t i = 0; i < heights.size(); ++i) {
        const float rgba[4] = {((image.argb[i] >> 16) & 0xFF) / 255.0f, 0, 0, 1};
        heights[i] = d3dx::HeightOf(rgba, d3dx::HeightChannel::Red);
    }
    d3dx::NormalMapOptions options;
    options.amplitude = 10.0f;
    d3dx::Image level = image;
    uint32_t w = image.width, h = image.height;
    std::vector<float> rgba;
    for (;;) {
        const std::vector<float> plane = d3dx::ResamplePlane(heights, image.width, image.height, w, h);
        FUZZ_CHECK(plane.size() == size_t(w) * h);
        rgba.assign(size_t(w) * h * 4, 0.0f);
        d3dx::NormalMapFromHeights(plane.data(), w, h, options, rgba.data());
        for (float v : rgba)
            FUZZ_CHECK(v >= -1e-6f && v <= 1.0f + 1e-6f); // 0.5 n + 0.5 of a unit n
        if (w == 1 && h == 1)
            break;
        w = Half(w), h = Half(h);
        level = d3dx::ResampleBox(level, w, h);
        FUZZ_CHECK(level.width == w && level.height == h && level.argb.size() == size_t(w) * h);
        options.mirrorU = !options.mirrorU;
    }
    return 0;
}
