// D3DX calls other than math that the programs do not make, each against its documented behaviour:
// the texture requirements check, image information from a file, a mesh's device and attribute
// buffer.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include "device.h"
#include "files.h"
#include "testing/d3d9_testing.h"

namespace {

using D3dxCalls = D3dxDeviceTest;

TEST_F(D3dxCalls, CheckTextureRequirementsCorrectsSizesLevelsAndFormats)
{
    // The expect fields hold what the check must write back. Zero levels ask for the full chain,
    // which follows the larger side down to 1: 256 gives 9 levels, 100 gives 7 (100, 50, 25, 12,
    // 6, 3, 1) and 4096 gives 13. A request above that is cut, as 20 becomes 5 for 16 x 16.
    struct Case {
        const char* what;
        UINT width, height, levels;
        D3DFORMAT format;
        UINT expectWidth, expectHeight, expectLevels;
        D3DFORMAT expectFormat;
    } cases[] = {
        {"defaults", 0, 0, 0, D3DFMT_UNKNOWN, 256, 256, 9, D3DFMT_A8R8G8B8},
        {"D3DX_DEFAULT", D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 256, 256, 9, D3DFMT_A8R8G8B8},
        {"height from the width", 100, 0, 0, D3DFMT_X8R8G8B8, 100, 100, 7, D3DFMT_X8R8G8B8},
        {"width from the height", 0, 64, 1, D3DFMT_L8, 64, 64, 1, D3DFMT_L8},
        {"limited to the largest texture", 8000, 16, 0, D3DFMT_A8R8G8B8, 4096, 16, 13, D3DFMT_A8R8G8B8},
        {"no more levels than the chain", 16, 16, 20, D3DFMT_A4R4G4B4, 16, 16, 5, D3DFMT_A4R4G4B4},
        // A format the device cannot texture from becomes the closest one it can.
        {"24 bits", 8, 8, 1, D3DFMT_R8G8B8, 8, 8, 1, D3DFMT_X8R8G8B8},
        {"other channel order", 8, 8, 1, D3DFMT_A8B8G8R8, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"no alpha, 4 bits", 8, 8, 1, D3DFMT_X4R4G4B4, 8, 8, 1, D3DFMT_X8R8G8B8},
        {"no alpha, 16-bit float", 8, 8, 1, D3DFMT_G16R16F, 8, 8, 1, D3DFMT_X8R8G8B8},
        // Every format with alpha keeps it.
        {"alpha over 3-3-2", 8, 8, 1, D3DFMT_A8R3G3B2, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"alpha and luminance, 4 bits", 8, 8, 1, D3DFMT_A4L4, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"palette with alpha", 8, 8, 1, D3DFMT_A8P8, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"16 bits a channel", 8, 8, 1, D3DFMT_A16B16G16R16, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"16-bit float", 8, 8, 1, D3DFMT_A16B16G16R16F, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"32-bit float", 8, 8, 1, D3DFMT_A32B32G32R32F, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"signed with alpha", 8, 8, 1, D3DFMT_A2W10V10U10, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"compressed, premultiplied alpha", 8, 8, 1, D3DFMT_DXT2, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"compressed, explicit alpha", 8, 8, 1, D3DFMT_DXT3, 8, 8, 1, D3DFMT_A8R8G8B8},
        {"compressed, interpolated alpha", 8, 8, 1, D3DFMT_DXT5, 8, 8, 1, D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        // The check corrects its arguments in place, so it works on copies and the case keeps the
        // original request for the creation below.
        UINT w = c.width, h = c.height, levels = c.levels;
        D3DFORMAT format = c.format;
        ASSERT_EQ(D3DXCheckTextureRequirements(dev, &w, &h, &levels, 0, &format, D3DPOOL_MANAGED), S_OK) << c.what;
        EXPECT_EQ(w, c.expectWidth) << c.what;
        EXPECT_EQ(h, c.expectHeight) << c.what;
        EXPECT_EQ(levels, c.expectLevels) << c.what;
        EXPECT_EQ(format, c.expectFormat) << c.what;
        // What the check returns, the device creates.
        IDirect3DTexture9* t = nullptr;
        // This passes the uncorrected request, so D3DXCreateTexture has to arrive at the same
        // format and level count on its own.
        EXPECT_EQ(D3DXCreateTexture(dev, c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED, &t), S_OK)
            << c.what;
        // A failed creation does not stop the loop, so t may still be null here.
        if (t) {
            D3DSURFACE_DESC d;
            t->GetLevelDesc(0, &d);
            EXPECT_EQ(d.Format, c.expectFormat) << c.what;
            EXPECT_EQ(t->GetLevelCount(), c.expectLevels) << c.what;
            t->Release();
        }
    }
    // Every pointer may be NULL.
    EXPECT_EQ(D3DXCheckTextureRequirements(dev, nullptr, nullptr, nullptr, 0, nullptr, D3DPOOL_MANAGED), S_OK);
    EXPECT_EQ(D3DXCheckTextureRequirements(nullptr, nullptr, nullptr, nullptr, 0, nullptr, D3DPOOL_MANAGED),
              D3DERR_INVALIDCALL);
}

// The test makes its own device instead of using the fixture's, because the altered capabilities
// have to be in place before Direct3DCreate9.
TEST(D3dxCallsPow2, CheckTextureRequirementsRoundsUpWhereTheDeviceNeedsPowersOfTwo)
{
    std::vector<d3d9::testing::AdapterDescription> adapters = d3d9::testing::DefaultAdapters();
    adapters[0].hal.caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    // With both flags set a device would still accept other sizes under conditions. Clearing this
    // one leaves powers of two as a strict requirement.
    adapters[0].hal.caps.TextureCaps &= ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    d3d9::testing::SetAdapters(adapters);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = p.BackBufferHeight = 16;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), S_OK);
    UINT w = 100, h = 60, levels = 0;
    EXPECT_EQ(D3DXCheckTextureRequirements(dev, &w, &h, &levels, 0, nullptr, D3DPOOL_MANAGED), S_OK);
    EXPECT_EQ(w, 128u);
    EXPECT_EQ(h, 64u);
    // The levels are counted from the corrected width: 128 has 8, where the requested 100 would
    // have 7.
    EXPECT_EQ(levels, 8u);
    // A count of zero shows that the check kept no reference to the device.
    EXPECT_EQ(dev->Release(), 0u);
    d3d->Release();
    // The adapter list is shared by the whole process, so the default one is put back for the
    // tests that follow.
    d3d9::testing::SetAdapters(d3d9::testing::DefaultAdapters());
}

// Describes a BMP of the given size and depth, adding only what the depth needs. 8 bits get a
// palette of two entries, enough for the index 1 that the test stores in every pixel. 16 bits get
// 5-6-5 masks, since without masks the file would mean 5-5-5.
testfiles::BmpSpec ImageLayout(int width, int height, int bits)
{
    testfiles::BmpSpec s;
    s.width = width, s.height = height, s.bits = bits;
    if (bits == 8)
        s.palette = {0x000000, 0xFFFFFF}, s.clrUsed = 2;
    if (bits == 16) {
        s.compression = 3; // BI_BITFIELDS
        s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F;
    }
    return s;
}

TEST_F(D3dxCalls, ImageInfoFromFileDescribesTheFile)
{
    struct Case {
        const char* what;
        testfiles::BmpSpec layout;
        D3DFORMAT format;
    } cases[] = {
        {"24 bits", ImageLayout(5, 3, 24), D3DFMT_R8G8B8},
        {"32 bits", ImageLayout(2, 7, 32), D3DFMT_X8R8G8B8},
        {"paletted", ImageLayout(4, 4, 8), D3DFMT_P8},
        {"16 bits 5-6-5", ImageLayout(3, 2, 16), D3DFMT_R5G6B5},
    };
    for (const Case& c : cases) {
        const std::string path = Path("info.bmp");
        // Every pixel holds 1, as only the description of the file is under test.
        ASSERT_TRUE(testfiles::WriteFile(path, testfiles::WriteBmp(c.layout, [](int, int) { return 1u; })));
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), S_OK) << c.what;
        EXPECT_EQ(info.Width, UINT(c.layout.width)) << c.what;
        EXPECT_EQ(info.Height, UINT(c.layout.height)) << c.what;
        EXPECT_EQ(info.Depth, 1u) << c.what;
        EXPECT_EQ(info.MipLevels, 1u) << c.what;
        // The format is that of the file itself, so a paletted file reports P8 and a 24-bit one
        // R8G8B8, even though a texture made from it would need another format.
        EXPECT_EQ(info.Format, c.format) << c.what;
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE) << c.what;
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP) << c.what;
        // All cases share one path; removing the file keeps a later case from reading an earlier
        // picture.
        std::remove(path.c_str());
    }
    D3DXIMAGE_INFO info{};
    const std::string png = Path("info.png");
    // The eight bytes of the PNG signature and four digits: a file that exists but holds no
    // readable picture. It gives the same error as a missing file, while a null argument gives
    // D3DERR_INVALIDCALL.
    ASSERT_TRUE(testfiles::WriteFile(png, std::string("\x89PNG\r\n\x1a\n0000", 12)));
    EXPECT_EQ(D3DXGetImageInfoFromFileA(png.c_str(), &info), D3DXERR_INVALIDDATA);
    std::remove(png.c_str());
    EXPECT_EQ(D3DXGetImageInfoFromFileA(Path("missing.bmp").c_str(), &info), D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXGetImageInfoFromFileA(nullptr, &info), D3DERR_INVALIDCALL);
    // The PNG file is already gone, so this result also shows that the null pointer is refused
    // before the missing file is noticed.
    EXPECT_EQ(D3DXGetImageInfoFromFileA(png.c_str(), nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3dxCalls, MeshDeviceAndAttributeBuffer)
{
    ID3DXMesh* mesh = nullptr;
    // Three faces and five vertices, so the attribute buffer below has three entries.
    ASSERT_EQ(D3DXCreateMeshFVF(3, 5, D3DXMESH_MANAGED, D3DFVF_XYZ, dev, &mesh), S_OK);
    // The device comes with a reference of its own.
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(mesh->GetDevice(&device), S_OK);
    EXPECT_EQ(device, dev);
    const ULONG refs = device->AddRef();
    EXPECT_EQ(device->Release(), refs - 1);
    // Gives back the reference from GetDevice; the AddRef and Release pair above cancelled out.
    device->Release();
    EXPECT_EQ(mesh->GetDevice(nullptr), D3DERR_INVALIDCALL);

    // One attribute a face, kept between locks.
    DWORD* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), S_OK);
    ASSERT_NE(attributes, nullptr);
    // Two neighbouring faces share attribute 4 and the last has 9, so the table must have two
    // ranges.
    const DWORD written[3] = {4, 4, 9};
    for (int i = 0; i < 3; ++i)
        attributes[i] = written[i];
    EXPECT_EQ(mesh->UnlockAttributeBuffer(), S_OK);
    // The second lock fetches the pointer anew, since the first is not valid after the unlock.
    ASSERT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), S_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attributes[i], written[i]) << i;
    EXPECT_EQ(mesh->UnlockAttributeBuffer(), S_OK);
    EXPECT_EQ(mesh->LockAttributeBuffer(0, nullptr), D3DERR_INVALIDCALL);
    // The attribute table follows the new attributes.
    DWORD size = 0;
    // A null table asks only for the number of ranges. It must be 2 before the next call, because
    // the array there has room for no more.
    ASSERT_EQ(mesh->GetAttributeTable(nullptr, &size), S_OK);
    ASSERT_EQ(size, 2u);
    D3DXATTRIBUTERANGE ranges[2];
    ASSERT_EQ(mesh->GetAttributeTable(ranges, &size), S_OK);
    EXPECT_EQ(ranges[0].AttribId, 4u);
    EXPECT_EQ(ranges[0].FaceStart, 0u);
    EXPECT_EQ(ranges[0].FaceCount, 2u);
    EXPECT_EQ(ranges[1].AttribId, 9u);
    // The ranges follow one another: attribute 4 takes faces 0 and 1, so attribute 9 starts at
    // face 2.
    EXPECT_EQ(ranges[1].FaceStart, 2u);
    EXPECT_EQ(ranges[1].FaceCount, 1u);
    mesh->Release();
}

} // namespace
