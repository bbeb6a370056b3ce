// D3DX calls other than math that the programs do not make, each against its documented behaviour.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include "device.h"
#include "testing/d3d9_testing.h"

namespace {

using D3dxCalls = D3dxDeviceTest;

TEST_F(D3dxCalls, CheckTextureRequirementsCorrectsSizesLevelsAndFormats)
{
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
    };
    for (const Case& c : cases) {
        UINT w = c.width, h = c.height, levels = c.levels;
        D3DFORMAT format = c.format;
        ASSERT_EQ(D3DXCheckTextureRequirements(dev, &w, &h, &levels, 0, &format, D3DPOOL_MANAGED), S_OK) << c.what;
        EXPECT_EQ(w, c.expectWidth) << c.what;
        EXPECT_EQ(h, c.expectHeight) << c.what;
        EXPECT_EQ(levels, c.expectLevels) << c.what;
        EXPECT_EQ(format, c.expectFormat) << c.what;
        // What the check returns, the device creates.
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(D3DXCreateTexture(dev, c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED, &t), S_OK)
            << c.what;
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

TEST(D3dxCallsPow2, CheckTextureRequirementsRoundsUpWhereTheDeviceNeedsPowersOfTwo)
{
    std::vector<d3d9testing::AdapterDescription> adapters = d3d9testing::DefaultAdapters();
    adapters[0].hal.caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    adapters[0].hal.caps.TextureCaps &= ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    d3d9testing::SetAdapters(adapters);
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
    EXPECT_EQ(levels, 8u);
    EXPECT_EQ(dev->Release(), 0u);
    d3d->Release();
    d3d9testing::SetAdapters(d3d9testing::DefaultAdapters());
}

} // namespace
