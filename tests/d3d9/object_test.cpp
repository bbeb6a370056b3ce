/*
 * Checks the IDirect3D9 object by itself, with no device created: creation and reference counts,
 * and what it answers about adapters, capabilities, formats, multisampling and display modes.
 * Tests that need other hardware take a copy of the default adapter descriptions, edit it and
 * install it before they create the object, so the order is description first, then
 * Direct3DCreate9. The installed descriptions and the forced creation failure are state outside
 * any one object, which is why the fixture resets it around each test.
 */
#include <d3d9.h>

#include <gtest/gtest.h>

#include "testing/d3d9_testing.h"

namespace {

// Resetting on both sides keeps a replaced description from reaching the next test even when an
// ASSERT ends a test early, since TearDown still runs.
struct Direct3DObject : ::testing::Test {
    void SetUp() override { d3d9::testing::ResetAll(); }
    void TearDown() override { d3d9::testing::ResetAll(); }
};

TEST_F(Direct3DObject, CreatedOnlyForTheSdkVersion)
{
    // D3D_SDK_VERSION is 32, so 31 and 33 are its nearest wrong neighbours.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_EQ(Direct3DCreate9(33), nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // Both calls return the new count: creation leaves 1, then come 2, 1 and 0.
    EXPECT_EQ(d3d->AddRef(), 2u);
    EXPECT_EQ(d3d->Release(), 1u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(Direct3DObject, CreationCanBeRefusedForTests)
{
    d3d9::testing::FailDirect3DCreate(true);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    d3d9::testing::ResetAll();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    d3d->Release();
}

TEST_F(Direct3DObject, ReplacedDescriptionReportsItsMultisampleTypesPerFormat)
{
    auto adapters = d3d9::testing::DefaultAdapters();
    // The list names pairs of format and sample type for the HAL alone. Each refused query below
    // differs from the accepted one in one respect: the format, the sample count or the device
    // type.
    adapters[0].hal.multiSampleTypes = {{D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES}};
    d3d9::testing::SetAdapters(adapters);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr),
        S_OK);
    EXPECT_TRUE(FAILED(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr)));
    EXPECT_TRUE(FAILED(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_2_SAMPLES, nullptr)));
    EXPECT_TRUE(FAILED(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr)));
    d3d->Release();
}

TEST_F(Direct3DObject, DefaultAdapterDescribesTheSoftwareDevice)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(d3d->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), S_OK);
    EXPECT_STRNE(id.Description, "");
    EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);

    D3DDISPLAYMODE desk;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desk), S_OK);
    EXPECT_EQ(desk.Format, D3DFMT_X8R8G8B8);
    EXPECT_GT(desk.Width, 0u);

    D3DCAPS9 hal, ref;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &hal), S_OK);
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &ref), S_OK);
    EXPECT_EQ(hal.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(ref.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(hal.VertexShaderVersion, D3DVS_VERSION(1, 1));
    EXPECT_EQ(hal.PixelShaderVersion, D3DPS_VERSION(1, 4));
    EXPECT_EQ(hal.PixelShader1xMaxValue, 8.0f);
    EXPECT_TRUE(hal.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(hal.DevCaps & D3DDEVCAPS_PUREDEVICE);
    EXPECT_EQ(hal.MaxTextureWidth, 4096u);
    // D3DDEVTYPE_SW is a valid type with nothing behind it here, hence D3DERR_NOTAVAILABLE, not
    // the D3DERR_INVALIDCALL that the adapter index out of range gets above.
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &hal), D3DERR_NOTAVAILABLE);
    d3d->Release();
}

TEST_F(Direct3DObject, FormatQueries)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    const D3DFORMAT x8 = D3DFMT_X8R8G8B8;
    // The last three arguments are the display format, the back buffer format and whether it is
    // windowed. An X8R8G8B8 display accepts an alpha back buffer but not a 16-bit one here, and
    // A8R8G8B8 is refused as a display format.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, x8, x8, FALSE), S_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, x8, D3DFMT_A8R8G8B8, TRUE), S_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, x8, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);

    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        bool ok;
    } cases[] = {
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, false},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, false},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, true},
        {D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, true},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_L8, false},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_V8U8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_Q8W8V8U8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, false},
        {0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, true},
    };
    // Success or failure is compared, not the error code. Usage 0 asks for a plain texture to
    // sample from.
    for (const Case& c : cases)
        EXPECT_EQ(SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, c.usage, c.type, c.format)), c.ok)
            << "usage " << c.usage << " format " << c.format;

    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, x8, x8, D3DFMT_D16), S_OK);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, x8, x8, D3DFMT_D15S1), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, x8, TRUE, D3DMULTISAMPLE_NONE, nullptr), S_OK);
    EXPECT_TRUE(
        FAILED(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, x8, TRUE, D3DMULTISAMPLE_2_SAMPLES, nullptr)));
    d3d->Release();
}

TEST_F(Direct3DObject, ModesFollowTheDescriptionWithRefreshDuplicates)
{
    auto adapters = d3d9::testing::DefaultAdapters();
    // Modes are counted and indexed within one format: of the X8R8G8B8 pair, index 1 is the 75 Hz
    // entry and index 2 is past the end, while the 800 x 600 mode counts under R5G6B5 alone.
    adapters[0].modes = {
        {640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 75, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_R5G6B5}};
    d3d9::testing::SetAdapters(adapters);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 1u);
    D3DDISPLAYMODE m;
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &m), S_OK);
    EXPECT_EQ(m.Width, 640u);
    EXPECT_EQ(m.RefreshRate, 75u);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &m), D3DERR_INVALIDCALL);
    d3d->Release();
}

TEST_F(Direct3DObject, ReplacedDescription)
{
    auto adapters = d3d9::testing::DefaultAdapters();
    // The copy is taken before any edit, so adapter 1 keeps its reference device when adapter 0
    // loses its own.
    adapters.push_back(adapters[0]);
    adapters[0].ref.present = false; // reference device not installed
    adapters[1].description = "Second adapter";
    adapters[1].hal.caps.PixelShaderVersion = D3DPS_VERSION(1, 1); // a HAL with ps 1.1 only
    adapters[1].hal.caps.DevCaps &= ~(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE);
    adapters[1].desktopMode.Format = D3DFMT_R5G6B5; // a 16-bit desktop
    // The HAL of adapter 1 now lists X8R8G8B8 alone, so it refuses its own R5G6B5 desktop below,
    // while the reference device, whose list is untouched, accepts it.
    adapters[1].hal.adapterFormats = {D3DFMT_X8R8G8B8};
    d3d9::testing::SetAdapters(adapters);

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(d3d->GetAdapterCount(), 2u);
    D3DCAPS9 caps;
    EXPECT_TRUE(FAILED(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps)));
    EXPECT_TRUE(FAILED(d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE)));
    ASSERT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), S_OK);
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 1));
    // No line here sets the ordinal, and the caps began as a copy of adapter 0's: the number
    // follows the adapter's place in the list.
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    D3DDISPLAYMODE desk;
    d3d->GetAdapterDisplayMode(1, &desk);
    EXPECT_EQ(desk.Format, D3DFMT_R5G6B5);
    EXPECT_TRUE(FAILED(d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE)));
    EXPECT_EQ(d3d->CheckDeviceType(1, D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), S_OK);
    D3DADAPTER_IDENTIFIER9 id;
    d3d->GetAdapterIdentifier(1, 0, &id);
    EXPECT_STREQ(id.Description, "Second adapter");
    d3d->Release();
}

} // namespace
