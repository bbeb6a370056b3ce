// The device writes a scene's draws and clears together, after the calls return: each draw still
// shows what its state held when it was made, in the order the calls came, whatever happens to its
// objects before the pixels are written.
#include "device_fixture.h"

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

struct QueuedWorkTest : DeviceTest {
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
    }
    void Fill(IDirect3DTexture9* t, uint32_t argb)
    {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
        std::memcpy(lr.pBits, &argb, 4);
        t->UnlockRect(0);
    }
    void Draw(const std::vector<TLVertex>& quad)
    {
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(TLVertex)), S_OK);
    }
};

TEST_F(QueuedWorkTest, ADrawSamplesTheTextureAsItWasWhenTheDrawWasMade)
{
    IDirect3DTexture9* t = Texture(1, 1, 1, {{0xFFFF0000}});
    ASSERT_EQ(dev->SetFVF(kTLFvf), S_OK);
    dev->SetTexture(0, t);
    ASSERT_EQ(dev->BeginScene(), S_OK);
    Draw(Quad(0, 0, 16, 32, kWhite));
    Fill(t, 0xFF0000FF); // between the two draws of one scene
    Draw(Quad(16, 0, 32, 32, kWhite));
    ASSERT_EQ(dev->EndScene(), S_OK);
    EXPECT_COLOR_NEAR(Pixel(4, 16), 0xFFFF0000u, 0);
    EXPECT_COLOR_NEAR(Pixel(28, 16), 0xFF0000FFu, 0);
    dev->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(QueuedWorkTest, ObjectsReleasedBeforeTheSceneEndsStillDraw)
{
    // The texture and the pixel shader go away while the draw that uses them waits.
    IDirect3DTexture9* t = Texture(1, 1, 1, {{0xFF00FF00}});
    const DWORD tokens[] = {0xFFFF0101,                         // ps_1_1
                            0x00000042, 0xB00F0000,             // tex t0
                            0x00000001, 0x800F0000, 0xB0E40000, // mov r0, t0
                            0x0000FFFF};
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(dev->CreatePixelShader(tokens, &ps), S_OK);
    ASSERT_EQ(dev->SetFVF(kTLFvf), S_OK);
    dev->SetTexture(0, t);
    dev->SetPixelShader(ps);
    ASSERT_EQ(dev->BeginScene(), S_OK);
    Draw(Quad(0, 0, 32, 32, kWhite));
    dev->SetTexture(0, nullptr);
    dev->SetPixelShader(nullptr);
    EXPECT_EQ(t->Release(), 0u);
    EXPECT_EQ(ps->Release(), 0u);
    ASSERT_EQ(dev->EndScene(), S_OK);
    EXPECT_COLOR_NEAR(Pixel(16, 16), 0xFF00FF00u, 0);
}

TEST_F(QueuedWorkTest, ClearsAndDrawsLandInTheirOrder)
{
    ASSERT_EQ(dev->SetFVF(kTLFvf), S_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0), S_OK);
    ASSERT_EQ(dev->BeginScene(), S_OK);
    Draw(Quad(0, 0, 32, 32, 0xFF00FF00));
    const D3DRECT right{16, 0, 32, 32};
    ASSERT_EQ(dev->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), S_OK);
    Draw(Quad(0, 24, 32, 32, 0xFFFFFF00));
    ASSERT_EQ(dev->EndScene(), S_OK);
    EXPECT_COLOR_NEAR(Pixel(4, 4), 0xFF00FF00u, 0);   // the first draw over the first clear
    EXPECT_COLOR_NEAR(Pixel(28, 4), 0xFF0000FFu, 0);  // the second clear over the first draw
    EXPECT_COLOR_NEAR(Pixel(28, 28), 0xFFFFFF00u, 0); // the second draw over both
    EXPECT_COLOR_NEAR(Pixel(4, 28), 0xFFFFFF00u, 0);
}

TEST_F(QueuedWorkTest, DrawCountersIncludeWhatIsStillQueued)
{
    ASSERT_EQ(dev->SetFVF(kTLFvf), S_OK);
    d3d9::testing::ResetCounters(dev);
    ASSERT_EQ(dev->BeginScene(), S_OK);
    Draw(Quad(0, 0, 16, 16, kWhite));
    EXPECT_EQ(d3d9::testing::GetDrawCounters(dev).pixelsShaded, 256u);
    ASSERT_EQ(dev->EndScene(), S_OK);
}

} // namespace
