/*
 * Builds BMP files in memory and checks that d3dx::DecodeBmp either gives the right ARGB texels or
 * refuses the file with a fault text that names the reason. DepthCases supplies one file layout
 * for each pixel format and serves both the decoding test and the test that cuts each file at
 * every length. Valid8 supplies a good file which the refusal test damages afresh for each case.
 * The Image tests need no file: they compare ResampleBox with means worked out independently and
 * pass colours through EncodeTexel and DecodeTexel.
 */
#include "d3dx9/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "files.h"

using testfiles::BmpLayout;
using testfiles::WriteBmp;

namespace {

// Both functions take the texel's place in the picture, with y counted from the top, whatever
// order the file stores its rows in. That lets a top-down case share its functions with the
// bottom-up one.
struct DepthCase {
    const char* name;
    BmpLayout layout;
    std::function<uint32_t(int, int)> raw;      // value stored in the file
    std::function<uint32_t(int, int)> expected; // ARGB the decoder must give
    uint32_t textureFormat;
};
// Test listings and failures show the case by its name.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

// Widens a value of the given number of bits to 0 .. 255, rounded to nearest by adding half the
// divisor first. For 5 bits, 3 gives (765 + 15) / 31 = 25, where plain division would give 24.
uint32_t Expand(uint32_t v, int bits) { return (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); }

std::vector<DepthCase> DepthCases()
{
    std::vector<DepthCase> cases;
    // The sixteen colours all differ, so a wrong index always shows as a wrong texel.
    const std::vector<uint32_t> pal16 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456,
                                         0xABCDEF, 0xFFFFFF, 0x010203, 0x040506, 0x070809, 0x0A0B0C,
                                         0x0D0E0F, 0x101112, 0x131415, 0x161718};
    // Neighbours in a row differ by 3, so swapped half-bytes are noticed. At x 1, y 0 the index is
    // 3 and the expected texel is 0xFF0000FF.
    auto paletted = [&](int x, int y) { return uint32_t(x * 3 + y) % 16; };
    // Captures pal16 by value because the returned cases outlive this function; a captured
    // reference would dangle.
    auto fromPal = [=](int x, int y) { return 0xFF000000u | pal16[(x * 3 + y) % 16]; };
    {
        BmpLayout s;
        s.bits = 1;
        // 13 pixels fill one byte and five bits of the next, so the decoder has to skip the unused
        // bits as well as the padding to four bytes.
        s.width = 13;
        s.height = 3;
        s.palette = {0x102030, 0xF0E0D0};
        cases.push_back({"bits1", s, [](int x, int y) { return uint32_t(x + y) & 1; },
                         [](int x, int y) { return (x + y) & 1 ? 0xFFF0E0D0u : 0xFF102030u; }, d3dx::fmt::X8R8G8B8});
    }
    {
        BmpLayout s;
        s.bits = 4;
        // An odd width leaves half of the last pixel byte in each row unused.
        s.width = 7;
        s.palette = pal16;
        cases.push_back({"bits4", s, paletted, fromPal, d3dx::fmt::X8R8G8B8});
    }
    {
        BmpLayout s;
        s.bits = 8;
        s.width = 5;
        s.palette = pal16;
        // Only 16 entries are stored. A count of zero would mean the full 256 for this depth, and
        // the pixels would begin elsewhere.
        s.clrUsed = 16;
        cases.push_back({"bits8", s, paletted, fromPal, d3dx::fmt::X8R8G8B8});
    }
    {
        BmpLayout s;
        s.bits = 8;
        s.width = 5;
        s.palette = pal16;
        // The texel functions are those of bits8, so the decoded picture must be the same although
        // the rows are stored in the opposite order.
        s.topDown = true;
        s.clrUsed = 16;
        cases.push_back({"bits8TopDown", s, paletted, fromPal, d3dx::fmt::X8R8G8B8});
    }
    {
        BmpLayout s;
        s.bits = 4;
        s.width = 6;
        // The 12-byte core header has 16-bit dimensions, and its palette entries take three bytes
        // instead of four.
        s.headerSize = 12;
        s.palette = pal16;
        cases.push_back({"bits4CoreHeader", s, paletted, fromPal, d3dx::fmt::X8R8G8B8});
    }
    // Each channel must stay below 32 or it spills into its neighbour. That holds for rows up to y
    // 3, where green is 27; y 4 would give 36.
    auto v555 = [](int x, int y) { return uint32_t((x * 5) << 10 | (y * 9) << 5 | (x + y * 7)); };
    {
        BmpLayout s;
        s.bits = 16;
        s.width = 3;
        // Without masks 16 bits mean 5-5-5, and the top bit is not alpha, so opaque texels are
        // expected.
        cases.push_back({"bits16x555", s, v555,
                         [](int x, int y) {
                             return 0xFF000000u | Expand(x * 5, 5) << 16 | Expand(y * 9, 5) << 8 | Expand(x + y * 7, 5);
                         },
                         d3dx::fmt::X1R5G5B5});
    }
    {
        BmpLayout s;
        s.bits = 16;
        s.width = 3;
        s.compression = 3;
        // Green has six bits here, so its limit is 63: y 3 gives 60, which expands to 243.
        s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F;
        cases.push_back(
            {"bits16x565", s, [](int x, int y) { return uint32_t((x * 9) << 11 | (y * 20) << 5 | (x + 3 * y)); },
             [](int x, int y) {
                 return 0xFF000000u | Expand(x * 9, 5) << 16 | Expand(y * 20, 6) << 8 | Expand(x + 3 * y, 5);
             },
             d3dx::fmt::R5G6B5});
    }
    {
        BmpLayout s;
        s.bits = 16;
        s.width = 3;
        s.compression = 3;
        s.headerSize = 108;
        // The 108-byte header has room for an alpha mask, so alpha must come from the file. At x
        // 2, y 1 the stored value is 0xA12F and the texel 0xAA1122FF, each 4-bit digit being
        // doubled.
        s.masks[0] = 0x0F00, s.masks[1] = 0x00F0, s.masks[2] = 0x000F, s.masks[3] = 0xF000;
        cases.push_back(
            {"bits16x4444V4", s, [](int x, int y) { return uint32_t((x * 5) << 12 | y << 8 | x << 4 | 15); },
             [](int x, int y) { return Expand(x * 5, 4) << 24 | Expand(y, 4) << 16 | Expand(x, 4) << 8 | 255u; },
             d3dx::fmt::A4R4G4B4});
    }
    {
        BmpLayout s;
        s.bits = 24;
        s.width = 5; // rows padded to 16 bytes
        cases.push_back({"bits24", s, [](int x, int y) { return uint32_t(x * 40 << 16 | y * 70 << 8 | (x ^ y)); },
                         [](int x, int y) { return 0xFF000000u | uint32_t(x * 40 << 16 | y * 70 << 8 | (x ^ y)); },
                         d3dx::fmt::X8R8G8B8});
    }
    {
        BmpLayout s;
        s.bits = 24;
        s.width = 5;
        s.topDown = true;
        cases.push_back({"bits24TopDown", s, [](int x, int y) { return uint32_t(x * 40 << 16 | y * 70 << 8 | 9); },
                         [](int x, int y) { return 0xFF000000u | uint32_t(x * 40 << 16 | y * 70 << 8 | 9); },
                         d3dx::fmt::X8R8G8B8});
    }
    {
        BmpLayout s;
        s.bits = 32;
        s.width = 2; // BI_RGB: the fourth byte is not alpha
        // The 0x12 in the top byte is there to be ignored: if it reached the result, the alpha
        // would not be 0xFF.
        cases.push_back(
            {"bits32", s, [](int x, int y) { return uint32_t(0x12000000 | x * 90 << 16 | y * 33 << 8 | 7); },
             [](int x, int y) { return 0xFF000000u | uint32_t(x * 90 << 16 | y * 33 << 8 | 7); }, d3dx::fmt::X8R8G8B8});
    }
    {
        BmpLayout s;
        s.bits = 32;
        s.width = 2;
        s.compression = 3;
        s.headerSize = 124;
        s.masks[0] = 0x00FF0000, s.masks[1] = 0x0000FF00, s.masks[2] = 0x000000FF, s.masks[3] = 0xFF000000;
        // The texel at 0,0 has alpha 0 and must still keep its colour 0x405060; the decoder may
        // neither multiply colour by alpha nor take zero alpha for opaque.
        cases.push_back({"bits32AlphaV5", s, [](int x, int y) { return uint32_t((x * 100 + y) << 24 | 0x00405060); },
                         [](int x, int y) { return uint32_t((x * 100 + y) << 24 | 0x00405060); }, d3dx::fmt::A8R8G8B8});
    }
    {
        BmpLayout s;
        s.bits = 32;
        s.width = 2;
        s.compression = 3; // masks after a 40-byte header, blue-green-red swapped
        s.masks[0] = 0x000000FF, s.masks[1] = 0x0000FF00, s.masks[2] = 0x00FF0000;
        // Red sits in the lowest byte, so the stored 0x00112233 in row 0 decodes to 0xFF332211,
        // and adding y raises red alone. The reported format is the usual one because the decoded
        // texels are already in ARGB order.
        cases.push_back({"bits32Bitfields", s, [](int, int y) { return uint32_t(0x00112233 + y); },
                         [](int, int y) { return 0xFF000000u | uint32_t(0x33 + y) << 16 | 0x2200u | 0x11u; },
                         d3dx::fmt::X8R8G8B8});
    }
    return cases;
}

class BmpDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepth, DecodesEveryTexel)
{
    const DepthCase& c = GetParam();
    const auto file = WriteBmp(c.layout, c.raw);
    d3dx::BmpInfo info;
    d3dx::Image image;
    std::string fault;
    // A failed decode stops the test here, as the checks below would have no image to read.
    ASSERT_TRUE(d3dx::DecodeBmp(file.data(), file.size(), info, &image, fault)) << fault;
    EXPECT_EQ(info.width, uint32_t(c.layout.width));
    EXPECT_EQ(info.height, uint32_t(c.layout.height));
    EXPECT_EQ(info.textureFormat, c.textureFormat);
    // The loops index by y * width + x, so the decoded image must be packed, without the row
    // padding of the file. Checking the size first keeps them inside the vector.
    ASSERT_EQ(image.argb.size(), size_t(c.layout.width * c.layout.height));
    for (int y = 0; y < c.layout.height; ++y)
        for (int x = 0; x < c.layout.width; ++x)
            EXPECT_EQ(image.argb[y * c.layout.width + x], c.expected(x, y)) << "texel " << x << "," << y;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bmp, BmpDepth, ::testing::ValuesIn(DepthCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The layout is 14 bytes of file header, 40 of info header and four palette entries of 4 bytes,
// which puts the first pixel at byte 70. RefusesMalformedFiles patches the file by these offsets,
// so a change here must be carried over there.
std::vector<uint8_t> Valid8()
{
    BmpLayout s;
    s.bits = 8;
    s.palette = {0x111111, 0x222222, 0x333333, 0x444444};
    s.clrUsed = 4;
    return WriteBmp(s, [](int x, int) { return uint32_t(x % 4); });
}

// damage alters the file in place. faultContains is a word the fault must hold, which shows that
// the file was refused for the intended reason and not for a side effect of the damage.
struct BadCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* faultContains;
};

TEST(Bmp, RefusesMalformedFiles)
{
    using testfiles::Put16;
    using testfiles::Put32;
    // The patched offsets are the standard header fields: 10 pixel offset, 14 header size, 18
    // width, 22 height, 26 planes, 28 bit depth, 30 compression and 46 palette count. In
    // overflowingProduct the two sides multiply to a number whose low 32 bits are 1, so a 32-bit
    // product would pass for a tiny image.
    const BadCase cases[] = {
        {"signature", [](auto& b) { b[0] = 'X'; }, "signature"},
        {"truncatedHeader", [](auto& b) { b.resize(20); }, "truncated"},
        {"truncatedPixels", [](auto& b) { b.resize(b.size() - 3); }, "truncated"},
        {"headerSize", [](auto& b) { Put32(b, 14, 64); }, "header size"},
        {"planes", [](auto& b) { Put16(b, 26, 2); }, "plane"},
        {"depth", [](auto& b) { Put16(b, 28, 2); }, "bit depth"},
        {"rle", [](auto& b) { Put32(b, 30, 1); }, "run-length"},
        {"compression", [](auto& b) { Put32(b, 30, 9); }, "compression"},
        {"zeroWidth", [](auto& b) { Put32(b, 18, 0); }, "size"},
        {"negativeWidth", [](auto& b) { Put32(b, 18, uint32_t(-4)); }, "size"},
        {"absurdSize", [](auto& b) { Put32(b, 18, 1000000), Put32(b, 22, 1000000); }, "maximum"},
        {"overflowingProduct", [](auto& b) { Put32(b, 18, 0x7FFFFFFF), Put32(b, 22, 0x7FFFFFFF); }, "maximum"},
        {"heightBeyondData", [](auto& b) { Put32(b, 22, 4000); }, "truncated"},
        {"paletteTooLarge", [](auto& b) { Put32(b, 46, 300); }, "palette"},
        {"paletteBeyondFile",
         [](auto& b) {
             // 256 entries are legal for 8 bits but take 1024 bytes, while the file is set to a
             // length that has room for ten.
             Put32(b, 46, 256);
             b.resize(14 + 40 + 4 * 10);
         },
         "palette"},
        {"indexOutsidePalette", [](auto& b) { b[14 + 40 + 16] = 9; }, "outside the palette"},
        {"offsetOutsideFile", [](auto& b) { Put32(b, 10, 0x7FFFFFF0); }, "offset"},
    };
    for (const BadCase& c : cases) {
        // Each case starts from a fresh file, so the damage does not add up.
        auto file = Valid8();
        c.damage(file);
        d3dx::BmpInfo info;
        d3dx::Image image;
        std::string fault;
        EXPECT_FALSE(d3dx::DecodeBmp(file.data(), file.size(), info, &image, fault)) << c.name;
        EXPECT_NE(fault.find(c.faultContains), std::string::npos) << c.name << ": " << fault;
    }
}

TEST(Bmp, RefusesBadMasks)
{
    BmpLayout s;
    s.bits = 16;
    s.compression = 3;
    // The masks do not overlap, so the gap inside red is the only thing wrong with them.
    s.masks[0] = 0xF0F0, s.masks[1] = 0x0F00, s.masks[2] = 0x000F; // red not contiguous
    auto file = WriteBmp(s, [](int, int) { return 0u; });
    d3dx::BmpInfo info;
    std::string fault;
    // With a null image DecodeBmp only fills info, yet the masks must still be checked.
    EXPECT_FALSE(d3dx::DecodeBmp(file.data(), file.size(), info, nullptr, fault));
    EXPECT_NE(fault.find("mask"), std::string::npos) << fault;
    s.bits = 24; // bit fields need 16 or 32 bits
    file = WriteBmp(s, [](int, int) { return 0u; });
    EXPECT_FALSE(d3dx::DecodeBmp(file.data(), file.size(), info, nullptr, fault));
}

// A 52-byte header holds the red, green and blue masks; with alpha bit fields the alpha mask
// follows it, and a file that ends before it is refused.
TEST(Bmp, AlphaMaskAfterA52ByteHeader)
{
    BmpLayout s;
    s.bits = 32, s.width = 2, s.height = 2, s.compression = 3, s.headerSize = 52;
    s.masks[0] = 0x00FF0000, s.masks[1] = 0x0000FF00, s.masks[2] = 0x000000FF;
    auto file = WriteBmp(s, [](int x, int y) { return uint32_t((x * 100 + y + 1) << 24 | 0x00405060); });
    const uint8_t alpha[4] = {0, 0, 0, 0xFF};
    // WriteBmp wrote the file with plain bit fields, so the alpha mask is inserted by hand, low
    // byte first, which makes it 0xFF000000. The pixels move by four bytes, so the file size and
    // the pixel offset have to follow; with the old offset the mask would be read as the first
    // pixel.
    file.insert(file.begin() + 14 + 52, alpha, alpha + 4);
    testfiles::Put32(file, 2, uint32_t(file.size()));
    testfiles::Put32(file, 10, 14 + 52 + 4);
    testfiles::Put32(file, 30, 6); // BI_ALPHABITFIELDS
    d3dx::BmpInfo info;
    d3dx::Image image;
    std::string fault;
    ASSERT_TRUE(d3dx::DecodeBmp(file.data(), file.size(), info, &image, fault)) << fault;
    EXPECT_TRUE(info.hasAlpha);
    EXPECT_EQ(image.argb[0], 0x01405060u); // top-left: x 0, y 0
    // Alpha is 100 + 1 + 1 = 102, or 0x66. Every texel has an alpha of its own, so a swapped row
    // or column would show.
    EXPECT_EQ(image.argb[3], 0x66405060u); // bottom-right: x 1, y 1
    // These lengths keep the whole header and none to three bytes of the alpha mask.
    for (size_t n = 14 + 52; n < 14 + 52 + 4; ++n) {
        std::vector<uint8_t> part(file.begin(), file.begin() + n);
        EXPECT_FALSE(d3dx::DecodeBmp(part.data(), part.size(), info, nullptr, fault)) << n;
        EXPECT_NE(fault.find("masks run past"), std::string::npos) << fault;
    }
}

// Every prefix of valid files is refused cleanly (the sanitizer build checks the reads).
TEST(Bmp, EveryTruncationIsRefused)
{
    for (const auto& c : DepthCases()) {
        const auto file = WriteBmp(c.layout, c.raw);
        for (size_t n = 0; n < file.size(); ++n) {
            // The copy holds just n bytes, so a read past the cut leaves the buffer instead of
            // quietly finding the rest of the file.
            std::vector<uint8_t> part(file.begin(), file.begin() + n);
            d3dx::BmpInfo info;
            d3dx::Image image;
            std::string fault;
            EXPECT_FALSE(d3dx::DecodeBmp(part.data(), part.size(), info, &image, fault)) << c.name << " " << n;
            EXPECT_FALSE(fault.empty());
        }
    }
}

TEST(Image, BoxFilterAveragesBlocks)
{
    d3dx::Image src;
    src.width = 4, src.height = 2;
    src.argb = {0xFF000000, 0xFF0000FF, 0x00FFFFFF, 0x00FFFFFF, //
                0xFF0000FF, 0xFF000000, 0x80808080, 0x00000000};
    const d3dx::Image half = d3dx::ResampleBox(src, 2, 1);
    ASSERT_EQ(half.argb.size(), 2u);
    EXPECT_EQ(half.argb[0], 0xFF000080u); // (0 + 255 + 255 + 0) / 4 = 127.5 -> 128
    // Colour is not weighted by alpha: the two texels with alpha 0 still add their full 255. The
    // sums give 128 / 4 = 32 and 638 / 4 = 159.5, which rounds to 160.
    EXPECT_EQ(half.argb[1], 0x20A0A0A0u); // alpha (0 + 0 + 128 + 0) / 4, colour (255 + 255 + 128 + 0) / 4
    const d3dx::Image one = d3dx::ResampleBox(half, 1, 1);
    // The input is the already rounded image above. Red is (0 + 160) / 2 = 80 and blue (128 + 160)
    // / 2 = 144.
    EXPECT_EQ(one.argb[0], 0x90505090u); // (255 + 32) / 2 rounds up
}

// Each destination texel is the mean of the source area it covers, every source texel weighted by
// its share of that area (computed here in double precision): exactly, with halves rounded up,
// where a dimension halves or stays; within one step elsewhere.
TEST(Image, BoxFilterIsTheAreaWeightedMean)
{
    // The first four cases only halve or keep each side and are compared exactly. The others have
    // fractional ratios in at least one direction, and 2 x 2 to 5 x 5 enlarges.
    struct Case {
        uint32_t w, h, dw, dh;
    } cases[] = {{8, 6, 4, 3}, {9, 1, 9, 1}, {1, 6, 1, 3}, {6, 4, 6, 2}, {5, 3, 2, 1},
                 {7, 5, 3, 2}, {3, 1, 1, 1}, {4, 4, 3, 3}, {2, 2, 5, 5}, {6, 3, 3, 1}};
    for (const Case& c : cases) {
        d3dx::Image src;
        src.width = c.w, src.height = c.h;
        // The texels come from a generator that relies on unsigned wrap-around. The seed depends
        // only on the size, so a failure repeats with the same data.
        uint32_t seed = c.w * 131 + c.h;
        for (uint32_t i = 0; i < c.w * c.h; ++i)
            src.argb.push_back(seed = seed * 1664525u + 1013904223u);
        const d3dx::Image dst = d3dx::ResampleBox(src, c.dw, c.dh);
        ASSERT_EQ(dst.argb.size(), size_t(c.dw) * c.dh);
        const bool exact = (c.dw == c.w || c.dw * 2 == c.w) && (c.dh == c.h || c.dh * 2 == c.h);
        // Source texels for each destination texel. From 5 to 2 the step is 2.5, so destination 0
        // covers source texels 0 and 1 fully and half of texel 2; overlap gives 1, 1 and 0.5, and
        // 0 for the rest.
        const double sx = double(c.w) / c.dw, sy = double(c.h) / c.dh;
        auto overlap = [](double lo, double hi, uint32_t i) {
            return std::max(0.0, std::min(hi, i + 1.0) - std::max(lo, double(i)));
        };
        for (uint32_t y = 0; y < c.dh; ++y)
            for (uint32_t x = 0; x < c.dw; ++x)
                for (int shift = 0; shift < 32; shift += 8) {
                    double sum = 0;
                    for (uint32_t j = 0; j < c.h; ++j)
                        for (uint32_t i = 0; i < c.w; ++i)
                            sum += overlap(x * sx, (x + 1) * sx, i) * overlap(y * sy, (y + 1) * sy, j) *
                                   double((src.argb[j * c.w + i] >> shift) & 0xFF);
                    // The weights of one destination texel add up to sx * sy, so this division
                    // turns the sum into a mean.
                    const double mean = sum / (sx * sy);
                    const double got = double((dst.argb[y * c.dw + x] >> shift) & 0xFF);
                    // In the exact cases the weights are whole numbers and the mean is a multiple
                    // of a quarter, so doubles hold it without error and the comparison can be
                    // strict.
                    if (exact)
                        EXPECT_EQ(got, std::floor(mean + 0.5)) << c.w << "x" << c.h << " to " << c.dw << "x" << c.dh;
                    else
                        EXPECT_NEAR(got, mean, 1.0) << c.w << "x" << c.h << " to " << c.dw << "x" << c.dh;
                }
    }
}

TEST(Image, TexelRoundTrips)
{
    const float rgba[4] = {1.0f, 0.5f, 0.25f, 0.75f};
    // The tolerance is one step of the format's coarsest colour channel; for 5-6-5 that is the
    // 5-bit step, although green is finer.
    struct Case {
        uint32_t format;
        uint32_t bytes;
        float tolerance;
    } cases[] = {{d3dx::fmt::A8R8G8B8, 4, 1 / 255.0f},
                 {d3dx::fmt::A4R4G4B4, 2, 1 / 15.0f},
                 {d3dx::fmt::A1R5G5B5, 2, 1 / 31.0f},
                 {d3dx::fmt::R5G6B5, 2, 1 / 31.0f}};
    for (const Case& c : cases) {
        uint8_t texel[4] = {};
        ASSERT_TRUE(d3dx::EncodeTexel(c.format, rgba, texel));
        EXPECT_EQ(d3dx::TexelBytes(c.format), c.bytes);
        float back[4];
        ASSERT_TRUE(d3dx::DecodeTexel(c.format, texel, back));
        // Alpha is left out, since 5-6-5 has none and a single alpha bit cannot hold 0.75.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], rgba[i], c.tolerance) << c.format << " channel " << i;
    }
    uint8_t t[4];
    ASSERT_TRUE(d3dx::EncodeTexel(d3dx::fmt::A8R8G8B8, rgba, t));
    EXPECT_EQ(t[0], 64); // memory order blue, green, red, alpha; 0.25 * 255 = 63.75 rounds to 64
    EXPECT_EQ(t[1], 128);
    EXPECT_EQ(t[2], 255);
    // 0.75 * 255 = 191.25 rounds down, while 127.5 for green above rounds up.
    EXPECT_EQ(t[3], 191);
    const float out[4] = {2.0f, -1.0f, 0.5f, 1.0f}; // clamped
    ASSERT_TRUE(d3dx::EncodeTexel(d3dx::fmt::X8R8G8B8, out, t));
    EXPECT_EQ(t[2], 255);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[3], 255);
    EXPECT_FALSE(d3dx::EncodeTexel(999, out, t));
}

} // namespace
