// Drawing allocates nothing once a scene has been drawn: the pipeline keeps its working memory.
#include <atomic>
#include <cstdlib>
#include <new>

#include "../../bench/sphere_scene.h"
#include "device_fixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
// A place for a debugger's breakpoint when the count is not zero.
__attribute__((noinline)) void CountAllocation() { ++g_allocations; }
} // namespace

// This file replaces the global allocator of the test program with one that counts.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n)
{
    if (g_counting)
        CountAllocation();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

struct Allocations : DeviceTest {
    void SetUp() override
    {
        d3d9testing::ResetAll();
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

} // namespace
