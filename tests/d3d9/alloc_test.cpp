// Drawing allocates nothing once a scene has been drawn (the pipeline keeps its working memory), and
// allocations that fail are reported, not fatal.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "sphere_scene.h"
#include "device_fixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<std::size_t> g_failAbove{0}; // non-zero: larger allocations fail
// A place for a debugger's breakpoint when the count is not zero.
__attribute__((noinline)) void CountAllocation() { ++g_allocations; }
} // namespace

// This file replaces the global allocator of the test program with one that counts.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n)
{
    if (g_counting)
        CountAllocation();
    if (g_failAbove && n > g_failAbove)
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
// The layer's nothrow allocations (D3DX buffers) come from here too, so that they meet this delete.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

struct Allocations : DeviceTest {
    void SetUp() override
    {
        d3d9::testing::ResetAll();
        width = 800;
        height = 600;
        Create();
    }
};

TEST_F(Allocations, NonePerFrameOnceWarm)
{
    scene::Scene s;
    ASSERT_TRUE(s.Create(dev));
    for (int i = 0; i < 3; ++i)
        s.Draw(width, height);
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 5; ++i) {
        s.Draw(width, height);
        dev->Present(nullptr, nullptr, nullptr, nullptr);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    s.Release();
}

// Objects too large for the memory there is are refused with E_OUTOFMEMORY and leave the device's
// count as it was; a reset that cannot have its back buffer fails and a later one succeeds.
TEST_F(Allocations, OutOfMemoryIsReported)
{
    const ULONG refs = dev->AddRef() - 1;
    dev->Release();
    g_failAbove = 1u << 20;
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(t, nullptr);
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(dev->CreateVertexBuffer(8u << 20, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), E_OUTOFMEMORY);
    IDirect3DSurface9* rt = nullptr;
    EXPECT_EQ(dev->CreateRenderTarget(2048, 2048, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &rt, nullptr),
              E_OUTOFMEMORY);
    D3DPRESENT_PARAMETERS big = Params(2048, 2048);
    EXPECT_EQ(dev->Reset(&big), D3DERR_OUTOFVIDEOMEMORY);
    g_failAbove = 0;
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS p = Params(width, height);
    EXPECT_EQ(dev->Reset(&p), S_OK);
    EXPECT_EQ(dev->AddRef() - 1, refs);
    dev->Release();
}

// A draw whose working memory cannot be had is refused with E_OUTOFMEMORY (its vertices are valid)
// and draws nothing; with the memory there the same draw succeeds.
TEST_F(Allocations, DrawWithoutMemoryIsRefusedAsOutOfMemory)
{
    // 60,000 pre-transformed vertices: a fan over the target, each record far more than a megabyte
    // once processed.
    constexpr UINT kVertices = 60000;
    std::vector<TLVertex> fan(kVertices);
    for (UINT i = 0; i < kVertices; ++i) {
        const float a = 6.2831853f * float(i) / float(kVertices - 1);
        fan[i] = {400.0f + 300.0f * std::cos(a), 300.0f + 250.0f * std::sin(a), 0.5f, 1.0f, 0xFFFFFFFF, 0, 0};
    }
    fan[0] = {400.0f, 300.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0};
    ASSERT_EQ(dev->SetFVF(kTLFvf), S_OK);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
    ASSERT_EQ(dev->BeginScene(), S_OK);
    g_failAbove = 1u << 20;
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, kVertices - 2, fan.data(), sizeof(TLVertex)), E_OUTOFMEMORY);
    g_failAbove = 0;
    ASSERT_EQ(dev->EndScene(), S_OK);
    auto white = [&] {
        int n = 0;
        for (uint32_t p : Pixels())
            n += p == 0xFFFFFFFFu;
        return n;
    };
    EXPECT_EQ(white(), 0);
    ASSERT_EQ(dev->BeginScene(), S_OK);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, kVertices - 2, fan.data(), sizeof(TLVertex)), S_OK);
    ASSERT_EQ(dev->EndScene(), S_OK);
    EXPECT_GT(white(), 200000); // the ellipse covers about 235,000 pixels
}

} // namespace
