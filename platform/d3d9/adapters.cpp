/*
 * Answers what the software device reports and accepts: its formats, its capabilities, its adapter
 * and its number of workers. Fixed format tables back the four yes-or-no checks, and two of them
 * also fill the default adapter's display and depth lists, so checks and reports agree.
 * DefaultAdapters builds one adapter from the display's modes and gives both of its device types
 * caps from DefaultCaps. CurrentAdapters and HalThreads ask the hooks first and fall back to the
 * defaults when no override is set.
 */
#include "d3d9/adapters.h"

#include <algorithm>
#include <thread>

#include "d3d9/display_link.h"
#include "d3d9/hooks.h"
#include "raster/pipeline.h"

namespace d3d9 {
namespace {

// Display formats carry no alpha. A full-screen back buffer with alpha is matched to its X
// counterpart when the swap chain is built, A8R8G8B8 to X8R8G8B8 for example.
constexpr D3DFORMAT kDisplayFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
constexpr D3DFORMAT kRenderTargetFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                              D3DFMT_A1R5G5B5};
// No depth format is listed, so the device refuses textures and plain surfaces in one.
constexpr D3DFORMAT kTextureFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,  D3DFMT_X1R5G5B5,
                                         D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8,      D3DFMT_L8,
                                         D3DFMT_A8L8,     D3DFMT_V8U8,     D3DFMT_Q8W8V8U8};
constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};

// The length of the table is deduced, so a format added to a table is found without a change here.
template <size_t N>
bool In(const D3DFORMAT (&list)[N], D3DFORMAT f)
{
    return std::find(std::begin(list), std::end(list), f) != std::end(list);
}

} // namespace

bool IsDisplayFormat(D3DFORMAT f) { return In(kDisplayFormats, f); }
bool IsRenderTargetFormat(D3DFORMAT f) { return In(kRenderTargetFormats, f); }
bool IsTextureFormat(D3DFORMAT f) { return In(kTextureFormats, f); }
bool IsDepthFormat(D3DFORMAT f) { return In(kDepthFormats, f); }

std::vector<AdapterDescription> CurrentAdapters()
{
    // The hook's list is returned as it is, without being merged with the defaults.
    const Hooks& hooks = TheHooks();
    return hooks.adapters ? hooks.adapters() : DefaultAdapters();
}

int HalThreads()
{
    // hardware_concurrency may return 0 when the number is unknown, and the max then still gives
    // one thread. A hook value of 0 or less means no override.
    const int threads = TheHooks().halThreads;
    return threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
}

// Starts from an all-zero structure, so a capability that is not set below reads as absent. The
// type goes into DeviceType alone: HAL and REF get the same limits.
D3DCAPS9 DefaultCaps(D3DDEVTYPE type, UINT adapter)
{
    D3DCAPS9 c{};
    c.DeviceType = type;
    c.AdapterOrdinal = adapter;
    c.Caps2 = D3DCAPS2_CANMANAGERESOURCE | D3DCAPS2_DYNAMICTEXTURES;
    c.Caps3 = D3DCAPS3_COPY_TO_SYSTEMMEM;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c.CursorCaps = D3DCURSORCAPS_COLOR;
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
                D3DDEVCAPS_PUREDEVICE;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                          D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_TSSARGTEMP |
                          D3DPMISCCAPS_BLENDOP;
    c.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_COLORPERSPECTIVE |
                   D3DPRASTERCAPS_SCISSORTEST;
    c.ZCmpCaps = 0xFF;
    c.AlphaCmpCaps = 0xFF;
    c.SrcBlendCaps = 0x3FFF;
    c.DestBlendCaps = 0x3FFF;
    c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                    D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                          D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.CubeTextureFilterCaps = c.TextureFilterCaps;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                           D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
    c.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP;
    // The device checks new textures against its copy of these sizes. Plain textures in the
    // scratch pool may exceed them, up to a fixed ceiling there.
    c.MaxTextureWidth = 4096;
    c.MaxTextureHeight = 4096;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 4096;
    c.MaxAnisotropy = 1;
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = -16384.0f;
    c.GuardBandTop = -16384.0f;
    c.GuardBandRight = 16384.0f;
    c.GuardBandBottom = 16384.0f;
    c.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                    D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
    // The low bits of FVFCaps hold the number of texture coordinate sets, and the flag is added
    // above them.
    c.FVFCaps = sm1::kTexCoordSets | D3DFVFCAPS_DONOTSTRIPELEMENTS;
    c.TextureOpCaps = 0x03FFFFFF;
    // Stages, lights and streams take the rasterizer's constants, so the reported limits follow
    // when those change.
    c.MaxTextureBlendStages = raster::kTextureStages;
    c.MaxSimultaneousTextures = raster::kTextureStages;
    c.VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                             D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    c.MaxActiveLights = raster::kMaxActiveLights;
    c.MaxUserClipPlanes = 0;
    c.MaxVertexBlendMatrices = 1;
    c.MaxPointSize = 1.0f;
    // One draw's working memory stays bounded: about a million primitives and vertices.
    c.MaxPrimitiveCount = 0x000FFFFF;
    c.MaxVertexIndex = 0x000FFFFF;
    c.MaxStreams = raster::kStreams;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = D3DVS_VERSION(1, 1);
    // Bounds the vertex shader constant calls as well, and goes to the shader validator together
    // with the shader versions and PixelShader1xMaxValue.
    c.MaxVertexShaderConst = 96;
    c.PixelShaderVersion = D3DPS_VERSION(1, 4);
    c.PixelShader1xMaxValue = 8.0f;
    c.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    // A group of one adapter, which is its own master.
    c.MasterAdapterOrdinal = adapter;
    c.AdapterOrdinalInGroup = 0;
    c.NumberOfAdaptersInGroup = 1;
    c.DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N | D3DDTCAPS_USHORT2N |
                  D3DDTCAPS_USHORT4N | D3DDTCAPS_UDEC3 | D3DDTCAPS_DEC3N | D3DDTCAPS_FLOAT16_2 | D3DDTCAPS_FLOAT16_4;
    c.NumSimultaneousRTs = 1;
    c.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
    return c;
}

std::vector<AdapterDescription> DefaultAdapters()
{
    AdapterDescription a;
    a.description = "Software Direct3D 9 Device";
    DisplayModeInfo desk = DesktopMode();
    // The desktop and its modes are reported as X8R8G8B8, whatever the display itself uses.
    a.desktopMode = {desk.width, desk.height, desk.refreshRate, D3DFMT_X8R8G8B8};
    for (const DisplayModeInfo& m : DisplayModes())
        a.modes.push_back({m.width, m.height, m.refreshRate, D3DFMT_X8R8G8B8});
    // Both device types get the same tables; their caps differ in DeviceType.
    for (DeviceTypeDescription* d : {&a.hal, &a.ref}) {
        d->present = true;
        d->adapterFormats.assign(std::begin(kDisplayFormats), std::end(kDisplayFormats));
        d->depthFormats.assign(std::begin(kDepthFormats), std::end(kDepthFormats));
    }
    a.hal.caps = DefaultCaps(D3DDEVTYPE_HAL, 0);
    a.ref.caps = DefaultCaps(D3DDEVTYPE_REF, 0);
    return {a};
}

} // namespace d3d9
