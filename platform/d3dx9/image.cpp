// Box resampling and texel conversion.
#include "d3dx9/image.h"

#include <algorithm>
#include <cmath>

namespace d3dx {
namespace {

// Scales images and float planes by area averaging, and converts single texels between packed
// memory layouts and float RGBA. ResampleBox and ResamplePlane return a plain copy when the size
// does not change. ResampleBox sends sizes that keep or exactly halve each dimension through an
// integer path; other sizes share one template, which turns each axis into weighted source lists
// and moves rows from a source callback to a sink callback. The texel converters are independent
// of this: they agree on sizes through TexelBytes and store the low byte first. Nothing is kept
// between calls.
struct Tap {
    uint32_t index;
    float weight;
};

// For each destination index, the source indices it covers with their share of the area.
std::vector<std::vector<Tap>> Taps(uint32_t src, uint32_t dst)
{
    // The weights of one destination index add up to 1 apart from rounding, so flat areas keep
    // their value. Reducing 3 to 2 gives scale 1.5: index 0 covers 0 to 1.5 and takes source 0 at
    // 0.667 and source 1 at 0.333; index 1 takes source 1 at 0.333 and source 2 at 0.667. src must
    // be at least 1.
    std::vector<std::vector<Tap>> taps(dst);
    const double scale = double(src) / double(dst);
    for (uint32_t i = 0; i < dst; ++i) {
        const double lo = i * scale, hi = (i + 1) * scale;
        uint32_t first = uint32_t(std::floor(lo));
        // Subtracting 1 after ceil leaves out a source index that hi merely touches: hi = 3.0 ends
        // at source 2. The min keeps the index in range should rounding push hi just past src.
        uint32_t last = std::min<uint32_t>(src - 1, uint32_t(std::ceil(hi)) - 1);
        for (uint32_t s = first; s <= last; ++s) {
            const double w = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
            if (w > 0)
                taps[i].push_back({s, float(w / scale)});
        }
    }
    return taps;
}

// Resamples `channels` interleaved planes one destination row at a time: source(y, x, c) reads a
// sample, sink(y, row) takes each finished row of dw * channels values. Each destination row sums,
// in tap order, the source rows it covers, each of them first resampled across in tap order. A
// destination row shares at most two source rows with the row before it (one when reducing, two when
// enlarging), so the two source rows last resampled across are kept and each is done once: the
// working memory is three rows of the destination's width.
template <class Source, class Sink>
void Resample(uint32_t w, uint32_t h, uint32_t channels, uint32_t dw, uint32_t dh, Source&& source, Sink&& sink)
{
    const auto tx = Taps(w, dw), ty = Taps(h, dh);
    std::vector<float> kept[2], out(size_t(dw) * channels);
    // The type is 64-bit signed so that -1 can mark an empty slot without matching a uint32_t row
    // number.
    int64_t keptRow[2] = {-1, -1};
    size_t oldest = 0;
    const auto across = [&](uint32_t sy) -> const std::vector<float>& {
        // Enlarging 2 rows to 3 asks for source rows 0, then 0 and 1, then 1. The lookup turns
        // those four requests into two passes across.
        for (size_t k = 0; k < 2; ++k)
            if (keptRow[k] == sy)
                return kept[k];
        // This overwrites the slot filled longest ago, so a returned reference holds good only
        // until a later miss reuses it. The caller finishes with each row before asking for the
        // next.
        std::vector<float>& a = kept[oldest];
        keptRow[oldest] = sy;
        oldest ^= 1;
        a.assign(size_t(dw) * channels, 0.0f);
        for (uint32_t x = 0; x < dw; ++x)
            for (const Tap& t : tx[x])
                for (uint32_t c = 0; c < channels; ++c)
                    a[size_t(x) * channels + c] += t.weight * source(sy, t.index, c);
        return a;
    };
    for (uint32_t y = 0; y < dh; ++y) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (const Tap& row : ty[y]) {
            const std::vector<float>& a = across(row.index);
            for (size_t i = 0; i < out.size(); ++i)
                out[i] += row.weight * a[i];
        }
        // The same buffer is cleared and refilled for the next row, so the sink has to copy what
        // it needs before it returns.
        sink(y, out.data());
    }
}

// Halving (or keeping) each dimension: every destination texel is the rounded mean of a block of
// 1, 2 or 4 source texels, which is what the general filter gives for these sizes, in integers.
// The four channels are summed two at a time in 16-bit lanes.
void HalveBox(const Image& src, Image& dst)
{
    // Both factors must come out as 1 or 2, which ResampleBox checks before calling.
    const uint32_t fx = src.width / dst.width, fy = src.height / dst.height;
    const uint32_t n = fx * fy, shift = n == 4 ? 2 : n == 2 ? 1 : 0;
    // Adding half of n to each lane makes the shift round to nearest: texel values 1, 2, 2, 2 sum
    // to 7, and (7 + 2) >> 2 is 2. With n = 1 both the bias and the shift are 0.
    const uint64_t half = n / 2, round = half | half << 16 | half << 32 | half << 48;
    for (uint32_t y = 0; y < dst.height; ++y) {
        const uint32_t* top = src.argb.data() + size_t(y) * fy * src.width;
        const uint32_t* bottom = top + (fy == 2 ? src.width : 0);
        uint32_t* out = dst.argb.data() + size_t(y) * dst.width;
        for (uint32_t x = 0; x < dst.width; ++x) {
            // Lanes of 16 bits: blue, red (even bytes) and green, alpha (odd bytes).
            auto spread = [](uint32_t c) {
                // A lane reaches at most 4 * 255 + 2 = 1022, so no carry spills into its
                // neighbour.
                return (uint64_t(c) & 0x00FF00FFu) | (uint64_t(c >> 8) & 0x00FF00FFu) << 32;
            };
            uint64_t sum = spread(top[x * fx]);
            if (fx == 2)
                sum += spread(top[x * 2 + 1]);
            if (fy == 2) {
                sum += spread(bottom[x * fx]);
                if (fx == 2)
                    sum += spread(bottom[x * 2 + 1]);
            }
            // The shift pushes low bits of each lane into the top of the lane below; the mask
            // removes them.
            const uint64_t mean = ((sum + round) >> shift) & 0x00FF00FF00FF00FFull;
            out[x] = uint32_t(mean) | uint32_t(mean >> 32) << 8;
        }
    }
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Maps 0..1 to the nearest of the 2^bits levels: 0.5 in 8 bits is 127.5 + 0.5, hence 128. NaN has
// to be replaced before Clamp01, whose comparisons would both be false and let it through.
uint32_t Unorm(float v, uint32_t bits)
{
    const float top = float((1u << bits) - 1);
    v = Clamp01(std::isnan(v) ? 0.0f : v);
    return uint32_t(v * top + 0.5f);
}
// The result spans -127 to 127, so the byte 0x80 is not produced; -1 becomes 0x81.
uint8_t Snorm8(float v)
{
    v = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    return uint8_t(int8_t(std::lround(v * 127.0f)));
}
float FromUnorm(uint32_t v, uint32_t bits) { return float(v) / float((1u << bits) - 1); }
// The byte 0x80 is -128 and would give slightly less than -1; the max makes it read as -1, like
// 0x81.
float FromSnorm8(uint8_t v) { return std::max(-1.0f, float(int8_t(v)) / 127.0f); }

} // namespace

Image ResampleBox(const Image& src, uint32_t width, uint32_t height)
{
    if (src.width == width && src.height == height)
        return src;
    Image dst;
    dst.width = width;
    dst.height = height;
    dst.argb.resize(size_t(width) * height);
    // Only an exact half qualifies. Going from 5 to 2 fails because 2 * 2 is 4, and takes the
    // weighted path.
    const bool halvesX = width == src.width || width * 2 == src.width;
    const bool halvesY = height == src.height || height * 2 == src.height;
    if (halvesX && halvesY) {
        HalveBox(src, dst);
        return dst;
    }
    Resample(
        src.width, src.height, 4, width, height,
        [&](uint32_t y, uint32_t x, uint32_t c) {
            // Channels 0 to 3 are alpha, red, green and blue; the sink must use the same shifts to
            // put them back.
            return float((src.argb[size_t(y) * src.width + x] >> (24 - 8 * c)) & 0xFF);
        },
        [&](uint32_t y, const float* row) {
            uint32_t* out = dst.argb.data() + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t c = 0;
                // The clamp follows the rounding because float weights may sum to a little over 1,
                // and a 256 would spill into the next channel.
                for (int k = 0; k < 4; ++k)
                    c |= uint32_t(std::clamp(std::lround(row[x * 4 + k]), 0L, 255L)) << (24 - 8 * k);
                out[x] = c;
            }
        });
    return dst;
}

std::vector<float> ResamplePlane(const std::vector<float>& src, uint32_t w, uint32_t h, uint32_t dw, uint32_t dh)
{
    if (w == dw && h == dh)
        return src;
    std::vector<float> out(size_t(dw) * dh);
    // Samples pass through without clamping or rounding, so planes may hold values outside 0..1.
    Resample(
        w, h, 1, dw, dh, [&](uint32_t y, uint32_t x, uint32_t) { return src[size_t(y) * w + x]; },
        [&](uint32_t y, const float* row) { std::copy(row, row + dw, out.begin() + ptrdiff_t(size_t(y) * dw)); });
    return out;
}

uint32_t TexelBytes(uint32_t format)
{
    switch (format) {
    case fmt::A8R8G8B8:
    case fmt::X8R8G8B8:
    case fmt::A8B8G8R8:
    case fmt::X8B8G8R8:
    case fmt::Q8W8V8U8:
        return 4;
    case fmt::R8G8B8:
        return 3;
    case fmt::R5G6B5:
    case fmt::X1R5G5B5:
    case fmt::A1R5G5B5:
    case fmt::A4R4G4B4:
    case fmt::X4R4G4B4:
    case fmt::A8L8:
    case fmt::V8U8:
        return 2;
    case fmt::R3G3B2:
    case fmt::A8:
    case fmt::L8:
        return 1;
    // P8 has a number in fmt but ends up here, which makes both converters refuse it.
    default:
        return 0;
    }
}

// dst needs room for TexelBytes(format) bytes and stays untouched when the result is false.
bool EncodeTexel(uint32_t format, const float rgba[4], uint8_t* dst)
{
    const float r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
    uint32_t v;
    switch (format) {
    case fmt::A8R8G8B8:
        v = (Unorm(a, 8) << 24) | (Unorm(r, 8) << 16) | (Unorm(g, 8) << 8) | Unorm(b, 8);
        break;
    case fmt::X8R8G8B8:
        // The unused bits of the X formats are written as ones, so the texel looks opaque if read
        // as its alpha counterpart.
        v = 0xFF000000u | (Unorm(r, 8) << 16) | (Unorm(g, 8) << 8) | Unorm(b, 8);
        break;
    case fmt::A8B8G8R8:
        v = (Unorm(a, 8) << 24) | (Unorm(b, 8) << 16) | (Unorm(g, 8) << 8) | Unorm(r, 8);
        break;
    case fmt::X8B8G8R8:
        v = 0xFF000000u | (Unorm(b, 8) << 16) | (Unorm(g, 8) << 8) | Unorm(r, 8);
        break;
    case fmt::R8G8B8:
        dst[0] = uint8_t(Unorm(b, 8)), dst[1] = uint8_t(Unorm(g, 8)), dst[2] = uint8_t(Unorm(r, 8));
        return true;
    case fmt::R5G6B5:
        v = (Unorm(r, 5) << 11) | (Unorm(g, 6) << 5) | Unorm(b, 5);
        break;
    case fmt::X1R5G5B5:
        v = 0x8000u | (Unorm(r, 5) << 10) | (Unorm(g, 5) << 5) | Unorm(b, 5);
        break;
    case fmt::A1R5G5B5:
        v = (Unorm(a, 1) << 15) | (Unorm(r, 5) << 10) | (Unorm(g, 5) << 5) | Unorm(b, 5);
        break;
    case fmt::A4R4G4B4:
        v = (Unorm(a, 4) << 12) | (Unorm(r, 4) << 8) | (Unorm(g, 4) << 4) | Unorm(b, 4);
        break;
    case fmt::X4R4G4B4:
        v = 0xF000u | (Unorm(r, 4) << 8) | (Unorm(g, 4) << 4) | Unorm(b, 4);
        break;
    case fmt::R3G3B2:
        v = (Unorm(r, 3) << 5) | (Unorm(g, 3) << 2) | Unorm(b, 2);
        break;
    case fmt::A8:
        v = Unorm(a, 8);
        break;
    case fmt::L8:
        // Luminance is taken from red alone, with no weighting of green and blue; DecodeTexel
        // copies it back to all three.
        v = Unorm(r, 8);
        break;
    case fmt::A8L8:
        v = (Unorm(a, 8) << 8) | Unorm(r, 8);
        break;
    case fmt::V8U8:
        v = (uint32_t(Snorm8(g)) << 8) | Snorm8(r);
        break;
    case fmt::Q8W8V8U8:
        v = (uint32_t(Snorm8(a)) << 24) | (uint32_t(Snorm8(b)) << 16) | (uint32_t(Snorm8(g)) << 8) | Snorm8(r);
        break;
    default:
        return false;
    }
    const uint32_t n = TexelBytes(format);
    for (uint32_t i = 0; i < n; ++i)
        dst[i] = uint8_t(v >> (8 * i));
    return true;
}

bool DecodeTexel(uint32_t format, const uint8_t* src, float rgba[4])
{
    const uint32_t n = TexelBytes(format);
    // Unknown formats leave before src is read or rgba is written.
    if (!n)
        return false;
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i)
        v |= uint32_t(src[i]) << (8 * i);
    float& r = rgba[0];
    float& g = rgba[1];
    float& b = rgba[2];
    float& a = rgba[3];
    r = g = b = 0.0f;
    a = 1.0f;
    switch (format) {
    case fmt::A8R8G8B8:
        // The alpha formats read their extra bits, then fall into the X case for the colour; X
        // formats keep the alpha of 1 set above.
        a = FromUnorm(v >> 24, 8);
        [[fallthrough]];
    case fmt::X8R8G8B8:
    case fmt::R8G8B8:
        r = FromUnorm((v >> 16) & 0xFF, 8), g = FromUnorm((v >> 8) & 0xFF, 8), b = FromUnorm(v & 0xFF, 8);
        break;
    case fmt::A8B8G8R8:
        a = FromUnorm(v >> 24, 8);
        [[fallthrough]];
    case fmt::X8B8G8R8:
        b = FromUnorm((v >> 16) & 0xFF, 8), g = FromUnorm((v >> 8) & 0xFF, 8), r = FromUnorm(v & 0xFF, 8);
        break;
    case fmt::R5G6B5:
        // No mask is needed on the top field because only two bytes were loaded. 0xF800 gives 31 /
        // 31, exactly 1.
        r = FromUnorm(v >> 11, 5), g = FromUnorm((v >> 5) & 0x3F, 6), b = FromUnorm(v & 0x1F, 5);
        break;
    case fmt::A1R5G5B5:
        a = FromUnorm(v >> 15, 1);
        [[fallthrough]];
    case fmt::X1R5G5B5:
        r = FromUnorm((v >> 10) & 0x1F, 5), g = FromUnorm((v >> 5) & 0x1F, 5), b = FromUnorm(v & 0x1F, 5);
        break;
    case fmt::A4R4G4B4:
        a = FromUnorm(v >> 12, 4);
        [[fallthrough]];
    case fmt::X4R4G4B4:
        r = FromUnorm((v >> 8) & 0xF, 4), g = FromUnorm((v >> 4) & 0xF, 4), b = FromUnorm(v & 0xF, 4);
        break;
    case fmt::R3G3B2:
        r = FromUnorm(v >> 5, 3), g = FromUnorm((v >> 2) & 7, 3), b = FromUnorm(v & 3, 2);
        break;
    case fmt::A8:
        a = FromUnorm(v, 8);
        break;
    case fmt::L8:
        r = g = b = FromUnorm(v, 8);
        break;
    case fmt::A8L8:
        r = g = b = FromUnorm(v & 0xFF, 8), a = FromUnorm(v >> 8, 8);
        break;
    case fmt::V8U8:
        r = FromSnorm8(uint8_t(v)), g = FromSnorm8(uint8_t(v >> 8));
        break;
    case fmt::Q8W8V8U8:
        r = FromSnorm8(uint8_t(v)), g = FromSnorm8(uint8_t(v >> 8)), b = FromSnorm8(uint8_t(v >> 16));
        a = FromSnorm8(uint8_t(v >> 24));
        break;
    default:
        return false;
    }
    return true;
}

} // namespace d3dx
