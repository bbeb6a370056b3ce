// A fixture that creates the program's application object in a private working folder, headless,
// with a clean Win32 layer and the default software device, and closes it again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app.h"
#include "expect.h"
#include "references.h"
#include "testing/d3d9_testing.h"
#include "testing/win32_testing.h"
#include "workdir.h"

namespace demotest {

// The source file of a shader base name.
inline std::string SourceOf(const char* name)
{
    const std::string base = std::string("Shader/") + name;
    return FileExists(base + ".vsh") ? base + ".vsh" : base + ".psh";
}

// The assembler's code buffer for a source, with debug information.
inline std::vector<unsigned char> Assembled(const std::string& source)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShaderFromFileA(source.c_str(), NULL, NULL, D3DXSHADER_DEBUG, &code, &errors);
    EXPECT_EQ(hr, S_OK) << source << ": " << (errors ? (const char*)errors->GetBufferPointer() : "");
    std::vector<unsigned char> bytes;
    if (code) {
        const unsigned char* p = (const unsigned char*)code->GetBufferPointer();
        bytes.assign(p, p + code->GetBufferSize());
        code->Release();
    }
    if (errors)
        errors->Release();
    return bytes;
}

// The compiled-shader files of every shader of the program, as an assembling run writes them.
inline void WriteCompiledFiles()
{
    std::vector<const char*> names = kExpect.vertexShaders;
    names.insert(names.end(), kExpect.pixelShaders.begin(), kExpect.pixelShaders.end());
    for (const char* name : names) {
        std::vector<unsigned char> code = Assembled(SourceOf(name));
        ASSERT_TRUE(WriteFile(std::string("Shader/") + name + ".bin", code.data(), code.size()));
    }
}

} // namespace demotest

class DemoTest : public ::testing::Test {
protected:
    std::unique_ptr<demotest::WorkDir> dir;
    std::unique_ptr<CMyD3DApplication> app;

    void SetUp() override
    {
        win32::testing::Reset();
        d3d9::testing::ResetAll();
        // The shell's pause count and frame statistics are process-wide, and the tests of one
        // program share a process: each test starts them as at start-up (so its first frame writes
        // the statistics line).
        g_nPauseCount = 0;
        g_dwFrameCount = 0;
        g_fLastStatsTime = 0.0f;
        dir = std::make_unique<demotest::WorkDir>();
#if DEMO_SHADER_FORM == DEMO_SHADERS_READ
        // The files that a run of the assembling configuration leaves behind.
        demotest::WriteCompiledFiles();
#endif
        app = std::make_unique<CMyD3DApplication>();
    }

    void TearDown() override
    {
        if (app && app->hWnd && IsWindow(app->hWnd))
            SendMessageA(app->hWnd, WM_CLOSE, 0, 0);
        app.reset();
        dir.reset();
        win32::testing::Reset();
        d3d9::testing::ResetAll();
    }

    HRESULT CreateApp() { return app->Create(GetModuleHandleA(NULL)); }

    // One update and one drawing, as a frame with time running makes them.
    void Frame()
    {
        ASSERT_EQ(app->UpdateScene(), S_OK);
        ASSERT_EQ(app->DrawScene(), S_OK);
    }

    // The B and P toggles as key presses leave them; the program without pixel shaders has only B's.
    void SetToggles(BOOL perPixel, BOOL ps14)
    {
        app->bPerPixel = perPixel;
#if DEMO_HAS_PIXEL_SHADERS
        app->bUsePs14 = ps14;
#else
        (void)ps14;
#endif
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(app->hWnd, message, wParam, lParam);
    }
    void Key(int vk, bool down) { Send(down ? WM_KEYDOWN : WM_KEYUP, WPARAM(vk), down ? 1 : LPARAM(0xC0000001u)); }

    // The fonts give up their device objects, so that drawing leaves the program's own states
    // (the fonts set the fixed-function pixel stage and their vertex format for the text).
    void WithoutText()
    {
        app->pStatsFont->ReleaseVolatileResources();
        app->pStatsFont->ReleaseDeviceResources();
        app->pHelpFont->ReleaseVolatileResources();
        app->pHelpFont->ReleaseDeviceResources();
    }

    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(d3d9::testing::ReadRenderTarget(app->pDevice, px, w, h));
        return px;
    }

    std::string Debug() { return win32::testing::DebugOutput(); }

    // The shader constant register r as four floats.
    std::vector<float> Constant(UINT r)
    {
        std::vector<float> c(4, -999.0f);
        app->pDevice->GetVertexShaderConstantF(r, c.data(), 1);
        return c;
    }

    // References the device holds, besides the shell's own.
    ULONG DeviceReferences() { return References(app->pDevice); }

    // Shader caps of the one adapter's HAL (and REF) device for the next Create.
    static void SetShaderVersions(DWORD vs, DWORD ps)
    {
        std::vector<d3d9::testing::AdapterDescription> adapters = d3d9::testing::DefaultAdapters();
        for (auto& a : adapters) {
            a.hal.caps.VertexShaderVersion = vs;
            a.hal.caps.PixelShaderVersion = ps;
            a.ref.caps.VertexShaderVersion = vs;
            a.ref.caps.PixelShaderVersion = ps;
        }
        d3d9::testing::SetAdapters(adapters);
    }
};
