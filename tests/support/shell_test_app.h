// A minimal application over the shell for tests: it records every call the shell makes into it,
// fails the steps a test asks it to fail, draws a cleared frame, and can run a test's code at a
// given frame or message. A fixture starts each test with a clean layer.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/application.h"
#include "testing/d3d9_testing.h"
#include "testing/win32_testing.h"

class TestApp : public CD3DApplication {
public:
    // The operations the shell called, in order ("CreateDeviceResources", ...).
    std::vector<std::string> calls;
    // Results to return, per operation and per call (the n-th call, from 1); 0 means every call.
    std::map<std::string, std::map<int, HRESULT>> results;
    std::map<std::string, int> counts;

    // CheckDeviceCaps: every question asked, and the answer (all accepted by default).
    struct CapsQuestion {
        D3DDEVTYPE deviceType;
        DWORD behavior;
        D3DFORMAT format;
    };
    std::vector<CapsQuestion> capsQuestions;
    std::function<HRESULT(const D3DCAPS9&, DWORD, D3DFORMAT)> checkCaps;

    // What UpdateScene saw.
    std::vector<float> updateTimes, updateDeltas;

    // Runs after the n-th DrawScene (from 1), and on every message before the shell handles it
    // (return true with a result to consume it).
    std::function<void(int frame)> afterDraw;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> onMessage;

    // A texture made in CreateDeviceResources and not released by ReleaseDeviceResources.
    bool leakTexture = false;
    IDirect3DTexture9* pLeaked = nullptr;
    // A default-pool texture made in PrepareDeviceState and released in ReleaseVolatileResources.
    bool volatileTexture = false;
    IDirect3DTexture9* pVolatile = nullptr;

    int frames = 0;

    HRESULT Step(const char* name)
    {
        calls.push_back(name);
        int n = ++counts[name];
        auto it = results.find(name);
        if (it == results.end())
            return S_OK;
        auto r = it->second.find(n);
        if (r != it->second.end())
            return r->second;
        r = it->second.find(0);
        return r != it->second.end() ? r->second : S_OK;
    }
    void FailStep(const char* name, HRESULT hr, int call = 0) { results[name][call] = hr; }
    int Count(const char* name) { return counts[name]; }
    void ClearCalls()
    {
        calls.clear();
        counts.clear();
    }

    HRESULT CheckDeviceCaps(D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT format) override
    {
        capsQuestions.push_back({pCaps->DeviceType, dwBehavior, format});
        return checkCaps ? checkCaps(*pCaps, dwBehavior, format) : S_OK;
    }
    HRESULT InitOnce() override { return Step("InitOnce"); }
    HRESULT CreateDeviceResources() override
    {
        HRESULT hr = Step("CreateDeviceResources");
        if (SUCCEEDED(hr) && leakTexture && pDevice)
            pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pLeaked, NULL);
        return hr;
    }
    HRESULT PrepareDeviceState() override
    {
        HRESULT hr = Step("PrepareDeviceState");
        if (SUCCEEDED(hr) && volatileTexture && pDevice && !pVolatile)
            pDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &pVolatile, NULL);
        return hr;
    }
    HRESULT UpdateScene() override
    {
        updateTimes.push_back(fSceneTime);
        updateDeltas.push_back(fFrameDelta);
        return Step("UpdateScene");
    }
    HRESULT DrawScene() override
    {
        HRESULT hr = Step("DrawScene");
        if (FAILED(hr))
            return hr;
        pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
        if (SUCCEEDED(pDevice->BeginScene()))
            pDevice->EndScene();
        ++frames;
        if (afterDraw)
            afterDraw(frames);
        return S_OK;
    }
    HRESULT ReleaseVolatileResources() override
    {
        if (pVolatile) {
            pVolatile->Release();
            pVolatile = nullptr;
        }
        return Step("ReleaseVolatileResources");
    }
    HRESULT ReleaseDeviceResources() override { return Step("ReleaseDeviceResources"); }
    HRESULT Shutdown() override { return Step("Shutdown"); }
    LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT r = 0;
        if (onMessage && onMessage(hWnd, uMsg, wParam, lParam, &r))
            return r;
        return CD3DApplication::HandleMessage(hWnd, uMsg, wParam, lParam);
    }

    // The calls since the last ClearCalls, without the per-frame ones.
    std::vector<std::string> LifeCycleCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c != "UpdateScene" && c != "DrawScene")
                out.push_back(c);
        return out;
    }

    void ReleaseLeaked()
    {
        if (pLeaked) {
            pLeaked->Release();
            pLeaked = nullptr;
        }
    }
};

// Starts each test with a clean layer and a fresh application (it is large, so it lives on the
// heap); at the end the window and the renderer go, then the application.
class ShellTest : public ::testing::Test {
protected:
    std::unique_ptr<TestApp> app;

    void SetUp() override
    {
        win32::testing::Reset();
        d3d9::testing::ResetAll();
        g_nPauseCount = 0;
        g_dwFrameCount = 0;
        g_fLastStatsTime = 0.0f;
        app = std::make_unique<TestApp>();
    }

    void TearDown() override
    {
        if (app) {
            app->onMessage = nullptr;
            app->afterDraw = nullptr;
            if (app->hWnd && IsWindow(app->hWnd))
                SendMessageA(app->hWnd, WM_CLOSE, 0, 0);
            app->ReleaseLeaked();
            if (app->pDevice) {
                app->pDevice->Release();
                app->pDevice = nullptr;
            }
            if (app->pDirect3D) {
                app->pDirect3D->Release();
                app->pDirect3D = nullptr;
            }
        }
        win32::testing::Reset();
        d3d9::testing::ResetAll();
        app.reset();
        g_pCurrentApp = nullptr;
    }

    // Create with the module handle, as WinMain does.
    HRESULT CreateApp() { return app->Create(GetModuleHandleA(NULL)); }

    // Runs the message loop until the n-th frame has been drawn, then closes the window.
    INT RunFrames(int n)
    {
        int start = app->frames;
        auto previous = app->afterDraw;
        app->afterDraw = [this, n, start, previous](int frame) {
            if (previous)
                previous(frame);
            if (frame - start == n)
                PostMessageA(app->hWnd, WM_CLOSE, 0, 0);
        };
        INT code = app->Run();
        app->afterDraw = previous;
        return code;
    }

    std::vector<win32::testing::MessageBoxRecord> Boxes() { return win32::testing::MessageBoxes(); }
};

// The device dialog's controls, as the template 144 must provide them (the programs carry none).
inline void InstallDeviceDialogTemplate()
{
    using namespace win32::testing;
    SetDialogTemplate(ResDeviceDialog, "Change device",
                      {{CtlAdapterList, ControlComboBox, ""},
                       {CtlDeviceList, ControlComboBox, ""},
                       {CtlModeList, ControlComboBox, ""},
                       {CtlMultiSampleList, ControlComboBox, ""},
                       {CtlWindowedButton, ControlRadioButton, "Windowed"},
                       {CtlFullscreenButton, ControlRadioButton, "Full screen"},
                       {IDOK, ControlButton, "OK"},
                       {IDCANCEL, ControlButton, "Cancel"}});
}

// The default adapter with its device types' formats and caps, for tests to change.
inline d3d9::testing::AdapterDescription DefaultAdapter() { return d3d9::testing::DefaultAdapters()[0]; }

inline D3DDISPLAYMODE Mode(UINT w, UINT h, UINT refresh = 60, D3DFORMAT f = D3DFMT_X8R8G8B8)
{
    D3DDISPLAYMODE m;
    m.Width = w;
    m.Height = h;
    m.RefreshRate = refresh;
    m.Format = f;
    return m;
}
