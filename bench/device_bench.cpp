// Frames, shaded pixels and vertices per second of the software device on the sphere scene, with
// the HAL on every core, on chosen thread counts, and the REF on one thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

#include "sphere_scene.h"
#include "testing/d3d9_testing.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 600;

void RunScene(benchmark::State& state, D3DDEVTYPE type, int threads)
{
    d3d9testing::ResetAll();
    if (threads > 0)
        d3d9testing::SetHalThreads(threads);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = scene::Params(kWidth, kHeight, nullptr);
    IDirect3DDevice9* dev = nullptr;
    if (!d3d || FAILED(d3d->CreateDevice(0, type, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev))) {
        state.SkipWithError("no device");
        return;
    }
    scene::Scene s;
    if (!s.Create(dev)) {
        state.SkipWithError("scene");
        return;
    }
    for (int i = 0; i < 5; ++i)
        s.Draw(kWidth, kHeight);   // warm-up: buffers reach their size, textures are decoded
    d3d9testing::ResetCounters(dev);
    for (auto _ : state) {
        s.Draw(kWidth, kHeight);
        dev->Present(nullptr, nullptr, nullptr, nullptr);
    }
    d3d9testing::DrawCounters c = d3d9testing::GetDrawCounters(dev);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(c.pixelsShaded), benchmark::Counter::kIsRate);
    state.counters["vertices/s"] = benchmark::Counter(double(c.vertices), benchmark::Counter::kIsRate);
    state.counters["triangles"] = s.triangleCount;
    state.counters["pixels/frame"] = double(c.pixelsShaded) / double(std::max<int64_t>(1, state.iterations()));
    s.Release();
    dev->Release();
    d3d->Release();
    d3d9testing::ResetAll();
}

void BM_SphereHal(benchmark::State& state) { RunScene(state, D3DDEVTYPE_HAL, 0); }
void BM_SphereRef(benchmark::State& state) { RunScene(state, D3DDEVTYPE_REF, 0); }
void BM_SphereHalThreads(benchmark::State& state) { RunScene(state, D3DDEVTYPE_HAL, int(state.range(0))); }

BENCHMARK(BM_SphereRef)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SphereHal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SphereHalThreads)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
