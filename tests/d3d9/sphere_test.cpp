// The benchmark's sphere drawn offscreen: its silhouette is the analytic disc, it is textured, and
// the HAL and the single-threaded REF draw the same pixels.
#include <cmath>

#include "sphere_scene.h"
#include "device_fixture.h"

namespace {

struct Sphere : DeviceTest {
    void SetUp() override
    {
        d3d9::testing::ResetAll();
        width = 800;
        height = 600;
    }
    std::vector<uint32_t> Render(D3DDEVTYPE type)
    {
        Create(type);
        scene::Scene s;
        EXPECT_TRUE(s.Create(dev));
        s.Draw(width, height);
        std::vector<uint32_t> px = Pixels();
        s.Release();
        EXPECT_EQ(dev->Release(), 0u);
        dev = nullptr;
        d3d->Release();
        d3d = nullptr;
        return px;
    }
};

TEST_F(Sphere, SilhouetteIsTheProjectedDisc)
{
    std::vector<uint32_t> px = Render(D3DDEVTYPE_HAL);
    // Radius 1 seen from 50 with a vertical field of view of 0.05: tan(asin(1/50)) / tan(0.025) of
    // the half height.
    const double r = std::tan(std::asin(1.0 / 50.0)) / std::tan(0.025) * 300.0;
    int inside = 0, distinct = 0;
    uint32_t first = 0;
    for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 800; x += 3) {
            double d = std::hypot(x - 400.0, y - 300.0);
            uint32_t p = px[size_t(y) * 800 + x];
            if (d < r - 3) {
                // The facing ratio darkens the rim; inside it the texture shows.
                EXPECT_NE(p, 0xFF101010u) << x << "," << y;
                if (d < r * 0.8) {
                    ++inside;
                    if (first == 0)
                        first = p;
                    distinct += p != first;
                }
            } else if (d > r + 2) {
                EXPECT_EQ(p, 0xFF101010u) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 1000);
    EXPECT_GT(distinct, inside / 4); // textured, not flat
}

TEST_F(Sphere, HalAndRefDrawTheSamePixels)
{
    std::vector<uint32_t> hal = Render(D3DDEVTYPE_HAL);
    std::vector<uint32_t> ref = Render(D3DDEVTYPE_REF);
    ASSERT_EQ(hal.size(), ref.size());
    size_t differ = 0;
    for (size_t i = 0; i < hal.size(); ++i)
        differ += hal[i] != ref[i];
    EXPECT_EQ(differ, 0u);
}

} // namespace
