// One lighting program's own scene: its application class, created headless in a private working
// folder, renders frames offscreen through the shell's RenderFrame (update, draw, present without
// waiting for the retrace) on the HAL with 1, 4, 8 and all threads, with an 800 x 600 back buffer.
// Also the time from creating the application to its first presented frame. Built once per
// program (bench_dulmex9, ...): the application classes share one name.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "program_files.h"
#include "testing/d3d9_testing.h"
#include "testing/win32_testing.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kWidth = 800, kHeight = 600;

// media/ and the shader sources copied into a fresh folder that becomes the current directory;
// the programs write their compiled-shader files there (and Dulmex62's Release configuration
// reads them: they are assembled here first).
class WorkFolder {
public:
    WorkFolder()
    {
        char tmpl[] = "/tmp/dulmex-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        path_ = tmpl;
        tools::CopyProgramFiles(BENCH_SOURCE_DIR, path_);
        previous_ = fs::current_path().string();
        fs::current_path(path_);
        setenv("PLATFORM_REGISTRY_FILE", (path_ + "/registry.txt").c_str(), 1);
#if DEMO_SHADER_FORM == DEMO_SHADERS_READ
        for (const auto& e : fs::directory_iterator("Shader")) {
            ID3DXBuffer* code = nullptr;
            if (FAILED(D3DXAssembleShaderFromFileA(e.path().string().c_str(), NULL, NULL, 0, &code, NULL)))
                continue;
            fs::path bin = e.path();
            bin.replace_extension(".bin");
            if (FILE* f = std::fopen(bin.string().c_str(), "wb")) {
                std::fwrite(code->GetBufferPointer(), 1, code->GetBufferSize(), f);
                std::fclose(f);
            }
            code->Release();
        }
#endif
    }
    ~WorkFolder()
    {
        std::error_code ec;
        if (!previous_.empty())
            fs::current_path(previous_, ec);
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    bool Ok() const { return !path_.empty(); }

private:
    std::string path_, previous_;
};

// Which of the program's paths draws.
enum Path { PerPixel, PerPixelPs14, PerVertex };

// The application, created and brought to an 800 x 600 back buffer that presents without waiting
// for the retrace; null (and why) when that fails.
std::unique_ptr<CMyD3DApplication> CreateProgram(int threads, Path path, std::string& why)
{
    win32::testing::Reset();
    d3d9::testing::ResetAll();
    d3d9::testing::SetHalThreads(threads);
    auto app = std::make_unique<CMyD3DApplication>();
    app->dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE; // frames as fast as they are drawn
    if (FAILED(app->Create(GetModuleHandleA(NULL)))) {
        why = "Create failed";
        return nullptr;
    }
    // The user's drag of the frame, as the shell sees it, makes the back buffer 800 x 600.
    win32::testing::InjectResize(app->hWnd, int(kWidth), int(kHeight));
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (app->backBufferDesc.Width != kWidth || app->backBufferDesc.Height != kHeight) {
        why = "back buffer " + std::to_string(app->backBufferDesc.Width) + " x " +
              std::to_string(app->backBufferDesc.Height);
        return nullptr;
    }
    if (path == PerVertex)
        app->bPerPixel = FALSE;
#if DEMO_HAS_PIXEL_SHADERS
    if (path == PerPixelPs14) {
        if (!app->bPs14Supported) {
            why = "no pixel shader 1.4";
            return nullptr;
        }
        app->bUsePs14 = TRUE;
    }
#endif
    return app;
}

void Close(std::unique_ptr<CMyD3DApplication>& app)
{
    if (app && app->hWnd && IsWindow(app->hWnd))
        SendMessageA(app->hWnd, WM_CLOSE, 0, 0);
    app.reset();
    win32::testing::Reset();
    d3d9::testing::ResetAll();
}

void BM_Frame(benchmark::State& state, Path path)
{
    WorkFolder folder;
    std::string why;
    std::unique_ptr<CMyD3DApplication> app = folder.Ok() ? CreateProgram(int(state.range(0)), path, why) : nullptr;
    if (!app) {
        state.SkipWithError(why.empty() ? "no working folder" : why.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) // warm-up: the pipeline's buffers reach their size
        app->RenderFrame();
    d3d9::testing::ResetCounters(app->pDevice);
    for (auto _ : state) {
        // The shell draws nothing when its clock has not moved; the next call does.
        const uint64_t presented = d3d9::testing::GetDrawCounters(app->pDevice).presents;
        while (d3d9::testing::GetDrawCounters(app->pDevice).presents == presented)
            if (FAILED(app->RenderFrame()))
                break;
    }
    const d3d9::testing::DrawCounters c = d3d9::testing::GetDrawCounters(app->pDevice);
    const double frames = double(std::max<uint64_t>(1, c.presents));
    state.counters["fps"] = benchmark::Counter(double(c.presents), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(c.pixelsShaded), benchmark::Counter::kIsRate);
    state.counters["vertices/s"] = benchmark::Counter(double(c.vertices), benchmark::Counter::kIsRate);
    state.counters["pixels/frame"] = double(c.pixelsShaded) / frames;
    state.counters["draws/frame"] = double(c.drawCalls) / frames;
    Close(app);
}

// From the application's construction to its first presented frame (the shell's start-up:
// enumeration, window, device, textures, normal map, shaders, fonts), on the default HAL.
void BM_StartUp(benchmark::State& state)
{
    WorkFolder folder;
    if (!folder.Ok()) {
        state.SkipWithError("no working folder");
        return;
    }
    for (auto _ : state) {
        win32::testing::Reset();
        d3d9::testing::ResetAll();
        const auto t0 = std::chrono::steady_clock::now();
        auto app = std::make_unique<CMyD3DApplication>();
        if (FAILED(app->Create(GetModuleHandleA(NULL)))) {
            state.SkipWithError("Create failed");
            break;
        }
        const uint64_t before = win32::testing::PresentedFrameCount();
        while (win32::testing::PresentedFrameCount() == before)
            if (FAILED(app->RenderFrame()))
                break;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        Close(app);
    }
}

void Threads(benchmark::internal::Benchmark* b)
{
    const int all = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int t : {1, 4, 8})
        if (t < all)
            b->Arg(t);
    b->Arg(all);
}

BENCHMARK_CAPTURE(BM_Frame, per_pixel, PerPixel)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
#if DEMO_HAS_PIXEL_SHADERS
BENCHMARK_CAPTURE(BM_Frame, per_pixel_ps14, PerPixelPs14)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK_CAPTURE(BM_Frame, per_vertex, PerVertex)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    setenv("PLATFORM_HEADLESS", "1", 1); // offscreen: no display is opened
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
