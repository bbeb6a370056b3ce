// A small windowed device and the programs' two fonts, with an independent CPU reference of what
// a text drawn from the font's atlas must leave in the render target.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sphere_scene.h"
#include "testing/d3d9_testing.h"
#include "testing/win32_testing.h"
#include "text/texturefont.h"

namespace texttest {

inline int Channel(uint32_t c, int shift) { return int((c >> shift) & 255); }

// The atlas texels, read through the texture's lock, rows of dwAtlasWidth.
inline std::vector<uint16_t> ReadAtlas(CTextureFont& font)
{
    std::vector<uint16_t> texels;
    if (!font.pGlyphAtlas)
        return texels;
    D3DSURFACE_DESC desc;
    EXPECT_EQ(font.pGlyphAtlas->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(font.pGlyphAtlas->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
    texels.resize(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&texels[size_t(y) * desc.Width], static_cast<const uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch,
                    desc.Width * 2);
    font.pGlyphAtlas->UnlockRect(0);
    return texels;
}

// A character's cell in whole atlas texels.
struct Cell {
    int left, top, width, height;
};
inline Cell CellOf(const CTextureFont& font, int c)
{
    const float* r = font.fGlyphRects[c - 32];
    const float W = float(font.dwAtlasWidth), H = float(font.dwAtlasHeight);
    const int left = int(std::lround(r[0] * W)), top = int(std::lround(r[1] * H));
    return {left, top, int(std::lround(r[2] * W)) - left, int(std::lround(r[3] * H)) - top};
}

// The frame a text must give: starting from a cleared image, each character's cell is stamped in
// text order at the pen position, each texel covering kx by ky pixels (point sampling at pixel
// centres). A texel of alpha a under a colour of alpha va gives the 8-bit alpha a * 17 * va / 255,
// rounded: below the alpha reference (8) the pixel is left alone, otherwise the colour is blended
// in by that alpha (or written as it is when the device cannot blend). The pen starts m texels
// left of x and each cell moves it on by its width less 2m, the margin taken marginK pixels to the
// texel (kx unless given); a newline returns it and moves it down by lineStep (the space's cell
// height times ky unless given); characters outside 32..126 are skipped.
struct Reference {
    int width, height;
    std::vector<uint32_t> px;
    std::vector<uint8_t> inQuad; // 1 where some character's quad covers the pixel

    Reference(int w, int h, uint32_t clear) : width(w), height(h), px(size_t(w) * h, clear), inQuad(size_t(w) * h, 0) {}

    void Stamp(const CTextureFont& font, const std::vector<uint16_t>& atlas, double x, double y, uint32_t colour,
               const char* text, double kx = 1.0, double ky = 1.0, double lineStep = -1.0, bool blend = true,
               int alphaRef = 8, double marginK = -1.0)
    {
        const int va = Channel(colour, 24);
        const int W = int(font.dwAtlasWidth);
        if (marginK < 0)
            marginK = kx;
        const double m = double(font.dwGlyphMargin);
        const Cell space = CellOf(font, ' ');
        if (lineStep < 0)
            lineStep = space.height * ky;
        double penX = x - marginK * m;
        const double startX = penX;
        double penY = y;
        for (const char* p = text; *p; ++p) {
            const int c = static_cast<unsigned char>(*p);
            if (c == '\n') {
                penX = startX;
                penY += lineStep;
                continue;
            }
            if (c < 32 || c > 126)
                continue;
            const Cell cell = CellOf(font, c);
            if (c != ' ') {
                // A quad from pen - 0.5 to pen + size - 0.5 covers the pixel centres inside it.
                const int x0 = int(std::ceil(penX - 0.5)), x1 = int(std::ceil(penX + cell.width * kx - 0.5));
                const int y0 = int(std::ceil(penY - 0.5)), y1 = int(std::ceil(penY + cell.height * ky - 0.5));
                for (int py = std::max(y0, 0); py < std::min(y1, height); ++py)
                    for (int qx = std::max(x0, 0); qx < std::min(x1, width); ++qx) {
                        const int tx = cell.left + int(std::floor((qx - penX + 0.5) / kx));
                        const int ty = cell.top + int(std::floor((py - penY + 0.5) / ky));
                        const uint16_t t = atlas[size_t(ty) * W + tx];
                        const size_t i = size_t(py) * width + qx;
                        inQuad[i] = 1;
                        const int a8 = ((t >> 12) * 17 * va + 127) / 255;
                        if (a8 < alphaRef)
                            continue; // fails the alpha test
                        const int alpha = blend ? a8 : 255;
                        uint32_t out = 0xFF000000u;
                        for (int s = 0; s < 24; s += 8) {
                            const int v = (Channel(colour, s) * alpha + Channel(px[i], s) * (255 - alpha) + 127) / 255;
                            out |= uint32_t(v) << s;
                        }
                        px[i] = out;
                    }
            }
            penX += cell.width * kx - 2 * m * marginK;
        }
    }
};

// Counts pixels whose channels differ from the reference by more than tol; reports the first few.
inline int CountMismatches(const std::vector<uint32_t>& actual, const Reference& ref, int tol, std::string* first)
{
    int bad = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            const uint32_t a = actual[size_t(y) * ref.width + x] | 0xFF000000u;
            const uint32_t e = ref.px[size_t(y) * ref.width + x];
            bool same = true;
            for (int s = 0; s < 24; s += 8)
                if (std::abs(Channel(a, s) - Channel(e, s)) > tol)
                    same = false;
            if (!same) {
                if (first && bad < 5) {
                    char line[96];
                    std::snprintf(line, sizeof line, "(%d,%d) got %08X want %08X; ", x, y, a, e);
                    *first += line;
                }
                ++bad;
            }
        }
    return bad;
}

// Pixels that differ from the clear colour.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // inclusive
    int count = 0;
    bool Empty() const { return count == 0; }
};
inline InkBox FindInk(const std::vector<uint32_t>& px, int w, int h, uint32_t clear, int x0 = 0, int y0 = 0,
                      int x1 = -1, int y1 = -1)
{
    if (x1 < 0)
        x1 = w;
    if (y1 < 0)
        y1 = h;
    InkBox b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((px[size_t(y) * w + x] & 0xFFFFFF) != (clear & 0xFFFFFF)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
    return b;
}

// The states of the font's blocks, and a value of each that differs from the font's own.
struct FontState {
    const char* name;
    enum Kind { Render, Stage0, Stage1, Sampler0 } kind;
    DWORD state;
    DWORD fontValue;
    DWORD otherValue;
};
inline const FontState kFontStates[] = {
    {"ZENABLE", FontState::Render, D3DRS_ZENABLE, D3DZB_FALSE, D3DZB_TRUE},
    {"ALPHABLENDENABLE", FontState::Render, D3DRS_ALPHABLENDENABLE, TRUE, FALSE},
    {"SRCBLEND", FontState::Render, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {"DESTBLEND", FontState::Render, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO},
    {"ALPHATESTENABLE", FontState::Render, D3DRS_ALPHATESTENABLE, TRUE, FALSE},
    {"ALPHAREF", FontState::Render, D3DRS_ALPHAREF, 8, 200},
    {"ALPHAFUNC", FontState::Render, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL, D3DCMP_LESS},
    {"FILLMODE", FontState::Render, D3DRS_FILLMODE, D3DFILL_SOLID, D3DFILL_WIREFRAME},
    {"CULLMODE", FontState::Render, D3DRS_CULLMODE, D3DCULL_CCW, D3DCULL_NONE},
    {"STENCILENABLE", FontState::Render, D3DRS_STENCILENABLE, FALSE, TRUE},
    {"CLIPPING", FontState::Render, D3DRS_CLIPPING, TRUE, FALSE},
    {"CLIPPLANEENABLE", FontState::Render, D3DRS_CLIPPLANEENABLE, 0, 1},
    {"VERTEXBLEND", FontState::Render, D3DRS_VERTEXBLEND, D3DVBF_DISABLE, D3DVBF_1WEIGHTS},
    {"INDEXEDVERTEXBLENDENABLE", FontState::Render, D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE, TRUE},
    {"FOGENABLE", FontState::Render, D3DRS_FOGENABLE, FALSE, TRUE},
    {"COLORWRITEENABLE", FontState::Render, D3DRS_COLORWRITEENABLE, 0xF, 0x7},
    {"COLOROP0", FontState::Stage0, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_SELECTARG2},
    {"COLORARG1_0", FontState::Stage0, D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_CURRENT},
    {"COLORARG2_0", FontState::Stage0, D3DTSS_COLORARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR},
    {"ALPHAOP0", FontState::Stage0, D3DTSS_ALPHAOP, D3DTOP_MODULATE, D3DTOP_SELECTARG2},
    {"ALPHAARG1_0", FontState::Stage0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_CURRENT},
    {"ALPHAARG2_0", FontState::Stage0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR},
    {"TEXCOORDINDEX0", FontState::Stage0, D3DTSS_TEXCOORDINDEX, 0, 1},
    {"TEXTURETRANSFORMFLAGS0", FontState::Stage0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE, D3DTTFF_COUNT2},
    {"COLOROP1", FontState::Stage1, D3DTSS_COLOROP, D3DTOP_DISABLE, D3DTOP_ADD},
    {"ALPHAOP1", FontState::Stage1, D3DTSS_ALPHAOP, D3DTOP_DISABLE, D3DTOP_ADD},
    {"MINFILTER", FontState::Sampler0, D3DSAMP_MINFILTER, D3DTEXF_POINT, D3DTEXF_ANISOTROPIC},
    {"MAGFILTER", FontState::Sampler0, D3DSAMP_MAGFILTER, D3DTEXF_POINT, D3DTEXF_LINEAR},
    {"MIPFILTER", FontState::Sampler0, D3DSAMP_MIPFILTER, D3DTEXF_NONE, D3DTEXF_LINEAR},
};

inline DWORD GetFontState(IDirect3DDevice9* dev, const FontState& s)
{
    DWORD v = 0xDEADBEEF;
    switch (s.kind) {
    case FontState::Render:
        dev->GetRenderState(D3DRENDERSTATETYPE(s.state), &v);
        break;
    case FontState::Stage0:
        dev->GetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(s.state), &v);
        break;
    case FontState::Stage1:
        dev->GetTextureStageState(1, D3DTEXTURESTAGESTATETYPE(s.state), &v);
        break;
    case FontState::Sampler0:
        dev->GetSamplerState(0, D3DSAMPLERSTATETYPE(s.state), &v);
        break;
    }
    return v;
}
inline void SetFontState(IDirect3DDevice9* dev, const FontState& s, DWORD v)
{
    switch (s.kind) {
    case FontState::Render:
        dev->SetRenderState(D3DRENDERSTATETYPE(s.state), v);
        break;
    case FontState::Stage0:
        dev->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(s.state), v);
        break;
    case FontState::Stage1:
        dev->SetTextureStageState(1, D3DTEXTURESTAGESTATETYPE(s.state), v);
        break;
    case FontState::Sampler0:
        dev->SetSamplerState(0, D3DSAMPLERSTATETYPE(s.state), v);
        break;
    }
}

// A windowed HAL device without a window of its own, X8R8G8B8 with a depth buffer.
class TextDeviceTest : public ::testing::Test {
protected:
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    D3DPRESENT_PARAMETERS pp{};
    UINT width = 320, height = 120;
    static constexpr uint32_t kClear = 0xFF203040;

    // A Direct3D object and device for the current adapter description.
    void CreateDevice(D3DDEVTYPE type = D3DDEVTYPE_HAL, HWND hwnd = nullptr)
    {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        pp = scene::Params(width, height, hwnd);
        ASSERT_EQ(d3d->CreateDevice(0, type, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), S_OK);
    }
    // Releases the device (which must then have no reference left) and the Direct3D object.
    void DestroyDevice()
    {
        if (dev) {
            EXPECT_EQ(dev->Release(), 0u) << "objects still hold the device";
        }
        dev = nullptr;
        if (d3d)
            d3d->Release();
        d3d = nullptr;
    }
    // A device with a replaced MaxTextureWidth/Height, or without post-pixel-shader blending.
    void CreateDeviceWith(UINT maxTexture, bool blending = true)
    {
        DestroyDevice();
        auto adapters = d3d9::testing::DefaultAdapters();
        for (auto& a : adapters) {
            for (auto* t : {&a.hal, &a.ref}) {
                if (maxTexture)
                    t->caps.MaxTextureWidth = t->caps.MaxTextureHeight = maxTexture;
                t->postPixelShaderBlending = blending;
            }
        }
        d3d9::testing::SetAdapters(adapters);
        CreateDevice();
    }

    void SetUp() override
    {
        d3d9::testing::ResetAll();
        win32::testing::Reset();
        CreateDevice();
    }
    void TearDown() override
    {
        DestroyDevice();
        d3d9::testing::ResetAll();
        win32::testing::Reset();
    }

    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(d3d9::testing::ReadRenderTarget(dev, px, w, h));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        return px;
    }
    void Clear(uint32_t colour = kClear)
    {
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), S_OK);
    }
    // Clears, then draws inside one scene.
    template <class F>
    void DrawFrame(F draw, uint32_t clear = kClear)
    {
        Clear(clear);
        ASSERT_EQ(dev->BeginScene(), S_OK);
        draw();
        ASSERT_EQ(dev->EndScene(), S_OK);
    }

    // A font through its two creating steps on the fixture's device.
    void Ready(CTextureFont& font)
    {
        ASSERT_EQ(font.CreateDeviceResources(dev), S_OK);
        ASSERT_EQ(font.PrepareDeviceState(), S_OK);
    }
};

} // namespace texttest
