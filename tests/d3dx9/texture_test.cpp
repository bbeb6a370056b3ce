/*
 * Creates, loads and fills textures through D3DX, then locks their levels and compares the texels
 * with values worked out from a formula. The images are generated on the spot: a BmpSpec and a
 * function of x and y go through WriteBmp into a file at the fixture's Path, and Texel reads
 * single results back. Each test makes and releases its own textures on the fixture's device. The
 * last test repeats some loads in a child process under address space limits, since a limit would
 * affect everything else in the process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "address_space.h"
#include "device.h"
#include "files.h"
#include "out_of_memory.h"
#include "testing/d3d9_testing.h"

namespace {

using TextureTest = D3dxDeviceTest;

// Texel (x, y) of a locked A8R8G8B8 / X8R8G8B8 level as 0xAARRGGBB.
uint32_t Texel(const D3DLOCKED_RECT& r, UINT x, UINT y)
{
    // Pitch counts bytes and may be larger than the width times 4, so the row is found in bytes
    // before x is applied in whole texels. Neither coordinate is checked against the level's size.
    return static_cast<const uint32_t*>(
        static_cast<const void*>(static_cast<const uint8_t*>(r.pBits) + r.Pitch * y))[x];
}

TEST_F(TextureTest, CreateTextureMakesTheFullChain)
{
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTexture(dev, 256, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), S_OK);
    EXPECT_EQ(t->GetLevelCount(), 9u); // 256 x 64 down to 1 x 1
    D3DSURFACE_DESC d;
    ASSERT_EQ(t->GetLevelDesc(8, &d), S_OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(d.Height, 1u);
    // At level 6 the width is 256 >> 6 = 4 and the height 64 >> 6 = 1. From there on the height
    // stays at 1 while the width goes on halving to level 8.
    ASSERT_EQ(t->GetLevelDesc(6, &d), S_OK);
    EXPECT_EQ(d.Width, 4u);
    EXPECT_EQ(d.Height, 1u);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    t->Release();
    // Defaults are filled in by D3DX: 256 for each side and A8R8G8B8 for the unknown format. The
    // level count of 1 is taken as given, so no chain is made.
    ASSERT_EQ(D3DXCreateTexture(dev, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &t), S_OK);
    ASSERT_EQ(t->GetLevelDesc(0, &d), S_OK);
    EXPECT_EQ(d.Width, 256u);
    EXPECT_EQ(d.Height, 256u);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(t->GetLevelCount(), 1u);
    t->Release();
    EXPECT_EQ(D3DXCreateTexture(dev, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(TextureTest, LoadsBmpWithBoxFilteredMips)
{
    testfiles::BmpSpec s;
    s.width = 8, s.height = 4, s.bits = 24;
    // Red grows with x (up to 210) and green with y (up to 180), so a flipped, shifted or
    // transposed image shows up at once. Blue alternates between 0 and 255 like a checkerboard,
    // which makes the filtering visible.
    auto color = [](int x, int y) { return uint32_t((x * 30) << 16 | (y * 60) << 8 | ((x + y) % 2) * 255); };
    const std::string path = Path("colour24.bmp");
    ASSERT_TRUE(testfiles::WriteFile(path, testfiles::WriteBmp(s, color)));
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(dev, path.c_str(), &t), S_OK) << Debug();
    EXPECT_EQ(t->GetLevelCount(), 4u);
    D3DSURFACE_DESC d;
    ASSERT_EQ(t->GetLevelDesc(0, &d), S_OK);
    EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(d.Width, 8u);
    EXPECT_EQ(d.Height, 4u);
    D3DLOCKED_RECT r;
    ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), S_OK);
    // The mask drops the top byte, which X8R8G8B8 leaves without meaning.
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 8; ++x)
            EXPECT_EQ(Texel(r, x, y) & 0xFFFFFF, color(x, y)) << x << "," << y;
    t->UnlockRect(0);
    ASSERT_EQ(t->LockRect(1, &r, nullptr, D3DLOCK_READONLY), S_OK);
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 4; ++x) {
            // Each texel of level 1 is the mean of a 2 x 2 block of level 0.
            const uint32_t c = Texel(r, x, y);
            // For the texel (1, 0), red is the mean of 60 and 90, that is 75, and green the mean
            // of 0 and 60, that is 30. Blue averages two zeros and two 255s to 127.5, so the
            // tolerance of one half accepts rounding to either side.
            const double red = (30.0 * (2 * x) + 30.0 * (2 * x + 1)) / 2,
                         green = (60.0 * (2 * y) + 60.0 * (2 * y + 1)) / 2;
            EXPECT_NEAR(double((c >> 16) & 0xFF), red, 0.5 + 1e-9);
            EXPECT_NEAR(double((c >> 8) & 0xFF), green, 0.5 + 1e-9);
            EXPECT_NEAR(double(c & 0xFF), 127.5, 0.5 + 1e-9);
        }
    t->UnlockRect(1);
    t->Release();

    // A default-pool texture cannot be locked: it is filled through a system-memory copy.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(dev, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                           D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                           nullptr, &t),
              S_OK)
        << Debug();
    D3DSURFACE_DESC d2;
    ASSERT_EQ(t->GetLevelDesc(0, &d2), S_OK);
    EXPECT_EQ(d2.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(d2.Width, 8u);
    // Its contents, read back by drawing it over the 16 x 16 back buffer with point sampling.
    struct Vertex {
        // Direct3D 9 puts pixel centres at whole coordinates, so a quad from -0.5 to 15.5 covers
        // exactly the 16 x 16 pixels and keeps the samples off the texel borders. The rhw of 1
        // marks positions that are already in screen space.
        float x, y, z, rhw, u, v;
    } quad[4] = {
        {-0.5f, -0.5f, 0, 1, 0, 0}, {15.5f, -0.5f, 0, 1, 1, 0}, {-0.5f, 15.5f, 0, 1, 0, 1}, {15.5f, 15.5f, 0, 1, 1, 1}};
    ASSERT_EQ(dev->BeginScene(), S_OK);
    dev->SetTexture(0, t);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), S_OK);
    dev->EndScene();
    // The device holds a reference to a texture that is set, so it is taken off before the release
    // below.
    dev->SetTexture(0, nullptr);
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    ASSERT_TRUE(d3d9::testing::ReadRenderTarget(dev, pixels, w, h));
    ASSERT_EQ(w, 16u);
    // The 8 x 4 image is stretched to 16 x 16, so each texel covers 2 x 4 pixels: pixel (5, 9)
    // shows texel (2, 2), which is 0x3C7800.
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 16; ++x)
            EXPECT_EQ(pixels[y * w + x] & 0xFFFFFF, color(int(x / 2), int(y / 4))) << x << "," << y;
    t->Release();
}

TEST_F(TextureTest, FormatFollowsTheFile)
{
    struct Case {
        const char* name;
        testfiles::BmpSpec layout;
        D3DFORMAT format;
        uint32_t expected; // texel (0, 0) as ARGB
    };
    std::vector<Case> cases;
    {
        testfiles::BmpSpec s;
        s.bits = 8;
        s.palette = {0x123456, 0xABCDEF};
        s.clrUsed = 2;
        // For the paletted file the pixel function gives an index, not a colour. Index 1 picks the
        // second entry, 0xABCDEF, and the file has no alpha, so the texel reads as opaque.
        cases.push_back({"paletted", s, D3DFMT_X8R8G8B8, 0xFFABCDEF});
    }
    {
        testfiles::BmpSpec s;
        s.bits = 32;
        s.compression = 3;
        s.headerSize = 124;
        // The fourth mask declares an alpha channel, and that is what moves the format from
        // X8R8G8B8 to A8R8G8B8. The alpha of 0x80 must then come through unchanged.
        s.masks[0] = 0x00FF0000, s.masks[1] = 0x0000FF00, s.masks[2] = 0x000000FF, s.masks[3] = 0xFF000000;
        cases.push_back({"alpha32", s, D3DFMT_A8R8G8B8, 0x80112233});
    }
    for (auto& c : cases) {
        const uint32_t value = c.layout.bits == 8 ? 1u : 0x80112233u;
        const std::string path = Path(c.name) + ".bmp";
        ASSERT_TRUE(testfiles::WriteFile(path, testfiles::WriteBmp(c.layout, [&](int, int) { return value; })));
        IDirect3DTexture9* t = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXCreateTextureFromFileExA(dev, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                               D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &t),
                  S_OK)
            << c.name << Debug();
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
        EXPECT_EQ(info.Width, UINT(c.layout.width));
        D3DSURFACE_DESC d;
        t->GetLevelDesc(0, &d);
        EXPECT_EQ(d.Format, c.format) << c.name;
        D3DLOCKED_RECT r;
        ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), S_OK);
        EXPECT_EQ(Texel(r, 0, 0), c.expected) << c.name;
        t->UnlockRect(0);
        t->Release();
    }
}

TEST_F(TextureTest, RefusesBadFilesWithADebuggerLine)
{
    testfiles::BmpSpec s;
    auto good = testfiles::WriteBmp(s, [](int, int) { return 0u; });
    struct Case {
        const char* file;
        std::vector<uint8_t> data;
        const char* fault;
    } cases[] = {
        {"truncated.bmp", std::vector<uint8_t>(good.begin(), good.end() - 5), "truncated"},
        {"picture.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}, "PNG"},
        {"empty.bmp", {}, "not a supported image"},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.file);
        ASSERT_TRUE(testfiles::WriteFile(path, c.data));
        // Cleared for each file, so that the path and the fault found below belong to this load
        // and not to the one before.
        win32::testing::ClearDebugOutput();
        // A pointer that is not null shows that the failing call resets the output.
        IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(D3DXCreateTextureFromFileA(dev, path.c_str(), &t), D3DXERR_INVALIDDATA) << c.file;
        EXPECT_EQ(t, nullptr);
        const std::string out = Debug();
        EXPECT_NE(out.find(path), std::string::npos) << out;
        EXPECT_NE(out.find(c.fault), std::string::npos) << out;
    }
    win32::testing::ClearDebugOutput();
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileA(dev, Path("missing.bmp").c_str(), &t), D3DXERR_INVALIDDATA);
    EXPECT_NE(Debug().find("missing.bmp"), std::string::npos);
}

// The fill callback is a plain function, so this record, passed through its data pointer, is how
// it reports back. The flag starts out true and one bad coordinate turns it false for good.
struct FillCount {
    int calls = 0;
    bool centresOk = true;
};

VOID WINAPI PowerTable(D3DXVECTOR4* out, const D3DXVECTOR2* coord, const D3DXVECTOR2* size, LPVOID data)
{
    // The pointer is the one given to D3DXFillTexture, so the caller must pass a FillCount and
    // nothing else.
    auto* count = static_cast<FillCount*>(data);
    ++count->calls;
    // Texel centres: (x + 0.5) * size is a half-texel step from a whole number of texels.
    const float fx = coord->x / size->x - 0.5f, fy = coord->y / size->y - 0.5f;
    // In a level 32 texels wide, texel 3 has coord 0.109375 and size 0.03125: the quotient is 3.5,
    // and less one half it is the whole number 3. The small tolerance allows for float rounding.
    if (std::fabs(fx - std::round(fx)) > 1e-3f || std::fabs(fy - std::round(fy)) > 1e-3f)
        count->centresOk = false;
    // The colour depends on y alone and the alpha on x alone, so the test can tell the two axes
    // apart.
    const float p = std::pow(coord->y, 16.0f);
    *out = D3DXVECTOR4(p, p, p, coord->x);
}

TEST_F(TextureTest, FillCallsOncePerTexelOfEveryLevel)
{
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTexture(dev, 32, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), S_OK);
    FillCount count;
    ASSERT_EQ(D3DXFillTexture(t, PowerTable, &count), S_OK);
    EXPECT_EQ(count.calls, 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1);
    EXPECT_TRUE(count.centresOk);
    for (DWORD level = 0; level < t->GetLevelCount(); ++level) {
        D3DSURFACE_DESC d;
        t->GetLevelDesc(level, &d);
        D3DLOCKED_RECT r;
        ASSERT_EQ(t->LockRect(level, &r, nullptr, D3DLOCK_READONLY), S_OK);
        uint32_t previousAlpha = 0, previousColour = 0;
        for (UINT y = 0; y < d.Height; ++y) {
            const float v = (y + 0.5f) / d.Height;
            // Adding 0.5 before the cut rounds to the nearest step. In the 2 x 2 level, row 1 has
            // v = 0.75, whose 16th power is about 0.01, so 2.56 becomes 3.
            const uint32_t colour = uint32_t(std::pow(v, 16.0f) * 255.0f + 0.5f);
            for (UINT x = 0; x < d.Width; ++x) {
                const uint32_t c = Texel(r, x, y);
                EXPECT_EQ((c >> 16) & 0xFF, colour) << level << ": " << x << "," << y;
                EXPECT_EQ(c & 0xFF, colour);
                const uint32_t alpha = c >> 24;
                EXPECT_EQ(alpha, uint32_t((x + 0.5f) / d.Width * 255.0f + 0.5f));
                // The first texel of a row has no left neighbour, and previousAlpha still holds
                // the end of the row above. Within a row even the widest level steps by about 8,
                // so the rise is strict.
                if (x) {
                    EXPECT_GT(alpha, previousAlpha) << "alpha rises along the row";
                }
                previousAlpha = alpha;
            }
            // Equality is allowed because the power is so small in the upper rows that several of
            // them round to 0.
            EXPECT_GE(colour, previousColour);
            previousColour = colour;
        }
        t->UnlockRect(level);
    }
    t->Release();
    EXPECT_EQ(D3DXFillTexture(nullptr, PowerTable, &count), D3DERR_INVALIDCALL);
}

TEST_F(TextureTest, NormalMapOfARampHasTheSlopeOnEveryLevel)
{
    // Heights in red rise by 16 / 255 per texel to the right; the normal map is 16 x 16, full chain.
    IDirect3DTexture9* height = nullptr;
    ASSERT_EQ(D3DXCreateTexture(dev, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &height), S_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(height->LockRect(0, &r, nullptr, 0), S_OK);
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 16; ++x)
            static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(r.pBits) + r.Pitch * y))[x] =
                0xFF000000u | (x * 16) << 16 | 0x00FF00u; // green is constant: only red counts
    // Unlocked before the normal map is computed, because the heights are read from this texture
    // there.
    height->UnlockRect(0);
    IDirect3DTexture9* normal = nullptr;
    ASSERT_EQ(D3DXCreateTexture(dev, 16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &normal), S_OK);
    ASSERT_EQ(D3DXComputeNormalMap(normal, height, nullptr, 0, D3DX_CHANNEL_RED, 10.0f), S_OK);
    // Only the levels of 16, 8 and 4 texels are checked: those of 2 and 1 have no column between
    // their edges.
    for (DWORD level = 0; level < 3; ++level) {
        const UINT size = 16 >> level;
        // A box-filtered copy of the ramp rises 2^level times faster per texel.
        const double slope = (16.0 / 255.0) * (1 << level) * 10.0, len = std::sqrt(slope * slope + 1);
        ASSERT_EQ(normal->LockRect(level, &r, nullptr, D3DLOCK_READONLY), S_OK);
        // The first and last columns are left out, because edges wrap around by default and the
        // ramp falls back from its top to 0 there. Rows need no such care, as the heights do not
        // change with y.
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 1; x + 1 < size; ++x) {
                const uint32_t c = Texel(r, x, y);
                // On level 0 the slope is 16 / 255 * 10 = 0.627 and the length 1.181, which gives
                // about 59.7 for red and 235.5 for blue. One step of tolerance covers the rounding
                // of heights and result to 8 bits.
                EXPECT_NEAR(double((c >> 16) & 0xFF), (0.5 - 0.5 * slope / len) * 255, 1.0) << level; // leans to -u
                EXPECT_NEAR(double((c >> 8) & 0xFF), 127.5, 1.0);
                EXPECT_NEAR(double(c & 0xFF), (0.5 + 0.5 / len) * 255, 1.0);
                EXPECT_EQ(c >> 24, 255u);
            }
        normal->UnlockRect(level);
    }
    // The textures are the ones that just worked, so the missing channel flag is the reason for
    // the refusal.
    EXPECT_EQ(D3DXComputeNormalMap(normal, height, nullptr, 0, 0, 10.0f), D3DERR_INVALIDCALL);
    normal->Release();
    height->Release();
}

// ---- Memory ---------------------------------------------------------------------------------

// A black and white checkerboard of one bit per pixel.
std::vector<uint8_t> Checkerboard(int size)
{
    testfiles::BmpSpec s;
    s.width = s.height = size;
    // One bit per pixel keeps the file far smaller than its texels: at 4096 x 4096 it has about 2
    // MiB of pixel data and decodes to 64 MiB. The file can thus fit under a limit that the
    // decoded image breaks.
    s.bits = 1;
    s.palette = {0x000000, 0xFFFFFF};
    return testfiles::WriteBmp(s, [](int x, int y) { return uint32_t((x + y) & 1); });
}

// Runs in a child process. Each load needs more memory than the address-space limit leaves: it
// fails with E_OUTOFMEMORY and a debugger line naming the file, and leaves no texture. Then the
// mip chain of a 2048 x 2048 image is made within a limit of a few times the texture's size.
void LoadsUnderAnAddressSpaceLimit(IDirect3DDevice9* dev, const std::string& dir)
{
    out_of_memory::Checks check;
    const std::string big = dir + "big.bmp", small = dir + "small.bmp", medium = dir + "medium.bmp";
    // All three files are written before the first limit is set, so writing them cannot run short.
    check(testfiles::WriteFile(big, Checkerboard(4096)), "write big.bmp"); // 64 MiB of texels
    check(testfiles::WriteFile(small, Checkerboard(16)), "write small.bmp");
    check(testfiles::WriteFile(medium, Checkerboard(2048)), "write medium.bmp");

    // The decoded image does not fit.
    win32::testing::ClearDebugOutput();
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
    address_space::Limit(16u << 20);
    HRESULT hr = D3DXCreateTextureFromFileA(dev, big.c_str(), &t);
    // Lifted before the result is looked at, since the checks build strings. Each limited call
    // below keeps the same pattern.
    address_space::Limit(0);
    check(hr == E_OUTOFMEMORY && t == nullptr, "decoding: E_OUTOFMEMORY");
    check(win32::testing::DebugOutput().find(big + ": cannot load the image: out of memory") != std::string::npos,
          "decoding: the debugger line");
    D3DXIMAGE_INFO info;
    address_space::Limit(16u << 20);
    // The limit is the one under which the full load just failed, so success here shows that the
    // size is found without decoding the image.
    hr = D3DXGetImageInfoFromFileA(big.c_str(), &info);
    address_space::Limit(0);
    check(SUCCEEDED(hr) && info.Width == 4096, "the image's description needs no texels");

    // The 64 MiB texture fits, its top level made from the 16 x 16 image does not.
    win32::testing::ClearDebugOutput();
    t = reinterpret_cast<IDirect3DTexture9*>(1);
    address_space::Limit(100u << 20);
    // The target of 4096 x 4096 with one level takes 64 of the 100 MiB. The 36 MiB left are too
    // few for a second 64 MiB image, the enlarged copy of the small file, so this failure comes at
    // a later step than the first one.
    hr = D3DXCreateTextureFromFileExA(dev, small.c_str(), 4096, 4096, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t);
    address_space::Limit(0);
    check(hr == E_OUTOFMEMORY && t == nullptr, "the mip chain: E_OUTOFMEMORY");
    // Compared as a whole, so the failure must write this line and no other.
    check(win32::testing::DebugOutput() == "D3DX: " + small + ": cannot make the mip levels: out of memory\n",
          "the mip chain: the one debugger line");

    // 16 MiB of decoded image and a 21 MiB texture: the chain is made within 48 MiB more.
    address_space::Limit(48u << 20);
    // The image is 2048 * 2048 * 4 bytes = 16 MiB and the full chain a third more, about 21 MiB.
    // Of the 48 MiB some 11 remain for everything else, so another full-size copy of the top level
    // would make this load fail.
    hr = D3DXCreateTextureFromFileA(dev, medium.c_str(), &t);
    address_space::Limit(0);
    check(hr == S_OK, "the 2048 x 2048 image loads");
    // A failed check does not end the child, so the texture is used only if the load succeeded.
    if (hr == S_OK) {
        // 2048 is 2 to the 11th, so halving down to 1 gives 12 levels.
        check(t->GetLevelCount() == 12, "its full chain");
        D3DLOCKED_RECT r;
        // The mean of two zeros and two 255s is 127.5, expected here as 128 (0x80) in each
        // channel. Level 1 is 1024 texels wide, so (1023, 1023) is its last texel.
        if (SUCCEEDED(t->LockRect(1, &r, nullptr, D3DLOCK_READONLY))) {
            // Each 2 x 2 block holds two black and two white texels.
            check((Texel(r, 0, 0) & 0xFFFFFF) == 0x808080 && (Texel(r, 1023, 1023) & 0xFFFFFF) == 0x808080,
                  "level 1 is grey");
            t->UnlockRect(1);
        }
        t->Release();
    }
    // The checks only record failures; this call turns them into the exit code and the closing
    // line that the parent waits for.
    check.Exit();
}

TEST_F(TextureTest, OutOfMemoryIsReportedNotFatal)
{
    // In the threadsafe style the child runs the test from its start, fixture included, so dev is
    // a device of its own. Path("") serves as the prefix to which the file names are added.
    out_of_memory::InChild([&] { LoadsUnderAnAddressSpaceLimit(dev, Path("")); });
}

} // namespace
