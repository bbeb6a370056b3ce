// Frames, shaded pixels and vertices per second of the software device on the sphere scene, with
// the HAL on every core, on chosen thread counts, and the REF on one thread. Then the pipeline's
// pixel stage alone (screen-filling layers shaded with Dulmex9's per-pixel shader, nothing else to
// do) and its vertex stage alone (Dulmex9's vertex shader over triangles that face away).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "sphere_scene.h"
#include "testing/d3d9_testing.h"

namespace {

// Each benchmark follows the same course: reset the testing state, create a device and its
// resources, draw at least one untimed frame, zero the device's counters, then run the timed loop.
// The pixel and vertex totals read afterwards therefore belong to the timed frames alone, and
// Google Benchmark turns them into rates. RunScene looks after its own device, while the two stage
// benchmarks hold theirs in a Device object that outlives the resources they release by hand. All
// of them draw to a back buffer of this size.
constexpr UINT kWidth = 800, kHeight = 600;

// A thread count of 0 skips SetHalThreads and keeps whatever ResetAll left. When a count is given,
// it is set after the reset and before the device is created, the same order as in Device.
void RunScene(benchmark::State& state, D3DDEVTYPE type, int threads)
{
    d3d9::testing::ResetAll();
    if (threads > 0)
        d3d9::testing::SetHalThreads(threads);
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
        s.Draw(kWidth, kHeight); // warm-up: buffers reach their size, textures are decoded
    d3d9::testing::ResetCounters(dev);
    for (auto _ : state) {
        s.Draw(kWidth, kHeight);
        // Present is inside the timed loop, so its cost is part of the frame time. The frames of
        // the two stage benchmarks end at EndScene instead.
        dev->Present(nullptr, nullptr, nullptr, nullptr);
    }
    d3d9::testing::DrawCounters c = d3d9::testing::GetDrawCounters(dev);
    // kIsRate divides the value by the elapsed time of the run, so totals are passed here, not
    // averages.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(c.pixelsShaded), benchmark::Counter::kIsRate);
    state.counters["vertices/s"] = benchmark::Counter(double(c.vertices), benchmark::Counter::kIsRate);
    state.counters["triangles"] = s.triangleCount;
    // This is a plain average, not a rate. The lower bound of 1 keeps the divisor from being zero.
    state.counters["pixels/frame"] = double(c.pixelsShaded) / double(std::max<int64_t>(1, state.iterations()));
    // Scene resources go first, then the device, then the Direct3D object, and the testing state
    // is reset only when nothing is using it.
    s.Release();
    dev->Release();
    d3d->Release();
    d3d9::testing::ResetAll();
}

void BM_SphereHal(benchmark::State& state) { RunScene(state, D3DDEVTYPE_HAL, 0); }
void BM_SphereRef(benchmark::State& state) { RunScene(state, D3DDEVTYPE_REF, 0); }
void BM_SphereHalThreads(benchmark::State& state) { RunScene(state, D3DDEVTYPE_HAL, int(state.range(0))); }

// A HAL device with an 800 x 600 X8R8G8B8 back buffer and D24S8 depth on `threads` threads.
struct Device {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    // A constructor has no result to return, so failure shows as a null dev, which callers must
    // test before using it.
    explicit Device(int threads)
    {
        d3d9::testing::ResetAll();
        d3d9::testing::SetHalThreads(threads);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = scene::Params(kWidth, kHeight, nullptr);
        if (d3d &&
            FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev)))
            dev = nullptr;
    }
    // Runs when the benchmark function returns, after the function's own Release calls, because
    // the Device is declared ahead of the resources.
    ~Device()
    {
        if (dev)
            dev->Release();
        if (d3d)
            d3d->Release();
        d3d9::testing::ResetAll();
    }
};

// A shader source of the repository's Shader/ folder, assembled.
std::vector<DWORD> ShaderFile(const char* name)
{
    // A file that is absent or empty leaves src empty and yields an empty vector. Callers check
    // for that before they pass data() to the device.
    std::ifstream f(std::string(BENCH_SOURCE_DIR) + "/Shader/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string src = ss.str();
    return src.empty() ? std::vector<DWORD>() : scene::Scene::Assemble(src.c_str());
}

// Shaded pixels per second: kLayers screen-filling pairs of pre-transformed triangles per frame,
// depth test off, shaded with Dulmex9's ps_1_1 shader (colour map filtered and wrapped, normal map
// point-sampled and clamped, two packed vectors).
void BM_PixelStage(benchmark::State& state)
{
    constexpr int kLayers = 4;
    Device d(int(state.range(0)));
    if (!d.dev) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* dev = d.dev;
    IDirect3DTexture9* color = scene::Scene::FilledTexture(dev, scene::kTextureWidth, scene::kTextureHeight, false);
    IDirect3DTexture9* normal = scene::Scene::FilledTexture(dev, scene::kTextureWidth, scene::kTextureHeight, true);
    std::vector<DWORD> ps = ShaderFile("09_p_SpecDot3.psh");
    IDirect3DPixelShader9* shader = nullptr;
    if (!color || !normal || ps.empty() || FAILED(dev->CreatePixelShader(ps.data(), &shader))) {
        state.SkipWithError("resources");
        return;
    }
    // 14 floats, 56 bytes. The member order must match the FVF code below: position with rhw, then
    // texture coordinate sets of 2, 2, 3 and 3 floats.
    struct V {
        float x, y, z, rhw;
        float t0[2], t1[2], t2[3], t3[3];
    };
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE2(0) | D3DFVF_TEXCOORDSIZE2(1) |
                      D3DFVF_TEXCOORDSIZE3(2) | D3DFVF_TEXCOORDSIZE3(3);
    // Sets 0 and 1 share the same coordinates, set 2 is constant and set 3 varies over the screen.
    // At u = 1.5, v = 1.2 set 3 is (1.05, 0.7, 0.71).
    auto corner = [](float x, float y, float u, float v) {
        return V{x, y, 0.5f, 1.0f, {u, v}, {u, v}, {0.8f, 0.6f, 0.9f}, {0.6f + 0.3f * u, 0.7f, 0.95f - 0.2f * v}};
    };
    // Direct3D 9 puts pixel centres at whole coordinates, so a quad from -0.5 to 799.5 and 599.5
    // covers exactly pixels 0 to 799 and 0 to 599. Four layers make 4 x 480,000 = 1,920,000 pixels
    // a frame.
    const float w = float(kWidth) - 0.5f, h = float(kHeight) - 0.5f;
    const V quad[6] = {corner(-0.5f, -0.5f, 0, 0), corner(w, -0.5f, 1.5f, 0), corner(-0.5f, h, 0, 1.2f),
                       corner(w, -0.5f, 1.5f, 0),  corner(w, h, 1.5f, 1.2f),  corner(-0.5f, h, 0, 1.2f)};
    // Without the depth test no layer can hide another, so each one is shaded in full.
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Only what differs from the Direct3D defaults is set: sampler 0 keeps wrapped addressing, and
    // sampler 1 keeps point filtering. Coordinates up to 1.5 make both addressing modes take
    // effect.
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    dev->SetTexture(0, color);
    dev->SetTexture(1, normal);
    dev->SetPixelShader(shader);
    dev->SetFVF(fvf);
    auto frame = [&] {
        dev->BeginScene();
        for (int i = 0; i < kLayers; ++i)
            dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(V));
        dev->EndScene();
    };
    frame();
    d3d9::testing::ResetCounters(dev);
    for (auto _ : state)
        frame();
    d3d9::testing::DrawCounters c = d3d9::testing::GetDrawCounters(dev);
    state.counters["pixels/s"] = benchmark::Counter(double(c.pixelsShaded), benchmark::Counter::kIsRate);
    state.counters["pixels/frame"] = double(c.pixelsShaded) / double(std::max<int64_t>(1, state.iterations()));
    // The device holds references to bound objects, so they are unbound before the Release calls
    // that give up this function's own references.
    dev->SetPixelShader(nullptr);
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    shader->Release();
    color->Release();
    normal->Release();
}

// Vertices per second: Dulmex9's vs_1_1 shader (tangent-space light and half vectors) over a
// vertex buffer of kVertices 44-byte vertices, drawn as a triangle list whose triangles all face
// away (culled at set-up, so no pixel is drawn).
void BM_VertexStage(benchmark::State& state)
{
    // 196,608 vertices make 65,536 triangles, which fill the 256 x 256 grid built below.
    constexpr UINT kVertices = 3 * 65536;
    Device d(int(state.range(0)));
    if (!d.dev) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* dev = d.dev;
    struct V {
        float p[3], n[3], t[3], uv[2];
    };
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DVertexDeclaration9* decl = nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    std::vector<DWORD> vs = ShaderFile("09_v_SpecDot3Pix.vsh");
    // The byte offsets 0, 12, 24 and 36 follow the members of V. A change to the struct has to be
    // repeated here.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                          {0, 24, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TANGENT, 0},
                                          {0, 36, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    if (vs.empty() || FAILED(dev->CreateVertexShader(vs.data(), &shader)) ||
        FAILED(dev->CreateVertexDeclaration(elements, &decl)) ||
        FAILED(dev->CreateVertexBuffer(kVertices * sizeof(V), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr))) {
        state.SkipWithError("resources");
        return;
    }
    V* p = nullptr;
    // Offset 0 and size 0 lock the whole buffer.
    vb->Lock(0, 0, reinterpret_cast<void**>(&p), 0);
    // Each pass writes one triangle, numbered i / 3, with the remainder by 256 as its column and
    // the quotient as its row. Triangle 300 (i = 900) has column 44 and row 1, so x = 44 / 128 - 1
    // = -0.65625 and y = 1 / 128 - 1 = -0.9921875.
    for (UINT i = 0; i < kVertices; i += 3) {
        // Small triangles on a grid in the view, wound anticlockwise on screen (culled by default).
        const float x = float((i / 3) % 256) / 128.0f - 1.0f, y = float((i / 3) / 256) / 128.0f - 1.0f;
        // The corner order decides the culling, since this benchmark leaves D3DRS_CULLMODE at its
        // default. Swapping the last two corners would turn the triangles to the viewer and add
        // pixel work to the measurement.
        const float corners[3][2] = {{x, y}, {x + 0.01f, y}, {x, y + 0.01f}};
        for (int k = 0; k < 3; ++k)
            p[i + k] = V{{corners[k][0], corners[k][1], 0.0f}, {0, 0, -1}, {1, 0, 0}, {corners[k][0], corners[k][1]}};
    }
    vb->Unlock();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float light[4] = {0, 0, 1, 0}, eye[4] = {0, 0, -50, 1}, half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // The registers are the ones CMyD3DApplication loads: world at 0, world-view-projection at 8,
    // light at 12, eye at 24 and the halves at 33. An identity matrix equals its transpose, so the
    // transposition done in UpdateScene is not needed.
    dev->SetVertexShaderConstantF(0, identity, 4);
    dev->SetVertexShaderConstantF(8, identity, 4);
    dev->SetVertexShaderConstantF(12, light, 1);
    dev->SetVertexShaderConstantF(24, eye, 1);
    dev->SetVertexShaderConstantF(33, half, 1);
    dev->SetVertexDeclaration(decl);
    dev->SetVertexShader(shader);
    dev->SetStreamSource(0, vb, 0, sizeof(V));
    auto frame = [&] {
        dev->BeginScene();
        dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kVertices / 3);
        dev->EndScene();
    };
    frame();
    d3d9::testing::ResetCounters(dev);
    for (auto _ : state)
        frame();
    d3d9::testing::DrawCounters c = d3d9::testing::GetDrawCounters(dev);
    state.counters["vertices/s"] = benchmark::Counter(double(c.vertices), benchmark::Counter::kIsRate);
    // Expected to read 0. Anything higher means that triangles got past culling and the vertex
    // rate includes shading.
    state.counters["pixels/frame"] = double(c.pixelsShaded) / double(std::max<int64_t>(1, state.iterations()));
    dev->SetVertexShader(nullptr);
    dev->SetStreamSource(0, nullptr, 0, 0);
    dev->SetVertexDeclaration(nullptr);
    vb->Release();
    decl->Release();
    shader->Release();
}

// Registers increasing thread counts without duplicates, ending with the full machine: 6 hardware
// threads give 1, 4, 6 and 4 give 1, 4. hardware_concurrency may return 0 when the number is
// unknown, hence the minimum of 1.
void Threads(benchmark::internal::Benchmark* b)
{
    const int all = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int t : {1, 4, 8})
        if (t < all)
            b->Arg(t);
    b->Arg(all);
}

// Real time is used because CPU time is by default that of the benchmark's main thread, which
// would leave out work done on other threads.
BENCHMARK(BM_SphereRef)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SphereHal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// These counts are fixed, so 8 runs even on a machine with fewer cores, unlike the lists made by
// Threads.
BENCHMARK(BM_SphereHalThreads)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PixelStage)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VertexStage)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
