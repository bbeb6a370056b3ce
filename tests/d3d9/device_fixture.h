// A small device for rendering tests: windowed, no window, X8R8G8B8 back buffer with a depth buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <d3d9.h>

#include <gtest/gtest.h>

#include "sphere_scene.h"
#include "testing/d3d9_testing.h"

// Gives a test its own 32x32 device plus helpers to draw, upload and read back. SetUp resets the
// testing library before Create makes the Direct3D object and then the device; TearDown releases
// them in the opposite order and resets again. DrawTL, Texture and Pixels all work on dev, and
// Pixel indexes the read-back with width, so a test that resets to another size has to update
// width and height too.
struct DeviceTest : ::testing::Test {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    D3DPRESENT_PARAMETERS pp{};
    UINT width = 32, height = 32;

    D3DPRESENT_PARAMETERS Params(UINT w, UINT h, D3DFORMAT depth = D3DFMT_D24S8)
    {
        return scene::Params(w, h, nullptr, depth);
    }

    // A failed ASSERT only returns from this function, but googletest then skips the test body and
    // still runs TearDown, which therefore checks both pointers.
    void Create(D3DDEVTYPE type = D3DDEVTYPE_HAL, D3DFORMAT depth = D3DFMT_D24S8)
    {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        pp = Params(width, height, depth);
        ASSERT_EQ(d3d->CreateDevice(0, type, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), S_OK);
    }
    void SetUp() override
    {
        d3d9::testing::ResetAll();
        Create();
    }
    void TearDown() override
    {
        if (dev) {
            // A reference leaked on the device, or on a resource that holds it, shows up here as a
            // nonzero count.
            EXPECT_EQ(dev->Release(), 0u);
        }
        if (d3d)
            d3d->Release();
        d3d9::testing::ResetAll();
    }

    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> px;
        UINT w, h;
        EXPECT_TRUE(d3d9::testing::ReadRenderTarget(dev, px, w, h));
        return px;
    }
    // Reads the whole target again on every call. At width 32, Pixel(2, 3) is element 3 * 32 + 2 =
    // 98.
    uint32_t Pixel(int x, int y) { return Pixels()[size_t(y) * width + x]; }

    // Pre-transformed vertex with colour and one texture coordinate.
    struct TLVertex {
        // Member order must match kTLFvf: position with rhw, diffuse, then texture coordinates, 16
        // + 4 + 8 = 28 bytes, the stride DrawTL passes.
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    };
    static constexpr DWORD kTLFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    // count is in primitives, not vertices: the six vertices of a Quad are two triangles.
    void DrawTL(D3DPRIMITIVETYPE type, const std::vector<TLVertex>& v, UINT count)
    {
        ASSERT_EQ(dev->SetFVF(kTLFvf), S_OK);
        ASSERT_EQ(dev->BeginScene(), S_OK);
        // EXPECT rather than ASSERT, so a failed draw still reaches EndScene and the scene is
        // closed.
        EXPECT_EQ(dev->DrawPrimitiveUP(type, count, v.data(), sizeof(TLVertex)), S_OK);
        ASSERT_EQ(dev->EndScene(), S_OK);
    }
    // A screen rectangle as two triangles (corners at the given coordinates).
    std::vector<TLVertex> Quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f, float u0 = 0,
                               float v0 = 0, float u1 = 1, float v1 = 1)
    {
        // Both triangles run clockwise on screen, so the default D3DCULL_CCW keeps them.
        return {{x0, y0, z, 1, c, u0, v0}, {x1, y0, z, 1, c, u1, v0}, {x0, y1, z, 1, c, u0, v1},
                {x1, y0, z, 1, c, u1, v0}, {x1, y1, z, 1, c, u1, v1}, {x0, y1, z, 1, c, u0, v1}};
    }

    // The caller owns the returned reference. data may hold fewer entries than the texture has
    // levels, and the copy assumes four bytes per texel.
    IDirect3DTexture9* Texture(UINT w, UINT h, UINT levels, const std::vector<std::vector<uint32_t>>& data,
                               D3DFORMAT f = D3DFMT_A8R8G8B8)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(dev->CreateTexture(w, h, levels, 0, f, D3DPOOL_MANAGED, &t, nullptr), S_OK);
        for (UINT l = 0; l < data.size(); ++l) {
            D3DSURFACE_DESC d;
            t->GetLevelDesc(l, &d);
            D3DLOCKED_RECT lr;
            EXPECT_EQ(t->LockRect(l, &lr, nullptr, 0), S_OK);
            // Copies row by row because Pitch may be larger than Width * 4.
            for (UINT y = 0; y < d.Height; ++y)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch, &data[l][size_t(y) * d.Width],
                            d.Width * 4);
            t->UnlockRect(l);
        }
        return t;
    }
};

// Channel(0xFF336699, 8) is 0x66, or 102.
inline int Channel(uint32_t c, int shift) { return int((c >> shift) & 255); }
// Copies both arguments to locals first, so a Pixel call passed in reads the target once, not once
// per channel.
#define EXPECT_COLOR_NEAR(actual, expected, tol)                          \
    do {                                                                  \
        uint32_t a_ = (actual), e_ = (expected);                          \
        for (int s_ = 0; s_ < 32; s_ += 8)                                \
            EXPECT_NEAR(Channel(a_, s_), Channel(e_, s_), tol)            \
                << std::hex << "actual 0x" << a_ << " expected 0x" << e_; \
    } while (0)
