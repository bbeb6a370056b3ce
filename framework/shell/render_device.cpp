// Device creation with the reference fall-back, reset, and one frame with its statistics.
#include <cstdio>
#include <cstring>

#include "shell/application.h"
#include "shell/shell_internal.h"
#include "text/devicehelpers.h"

// Brings the Direct3D device up from the chosen adapter, device and mode entries, resets it, and
// draws frames on it. Creation fills presentParams, and a reset hands the same structure to
// Direct3D again, so whoever wants another size or format edits it before the reset. Each frame
// first asks the device for its state, then reads the frame timer, updates and draws the scene and
// presents it. The two counters here carry the statistics from one frame to the next.
DWORD g_dwFrameCount = 0;
float g_fLastStatsTime = 0.0f;

namespace shell {

// Writes only the three back-buffer fields and leaves the rest of pParams alone, so it serves both
// a freshly cleared structure and one being edited for a reset.
void SetBackBuffer(D3DPRESENT_PARAMETERS* pParams, BOOL bWindowed, const RECT& rcClient, const AdapterEntry& adapter,
                   const ModeEntry& mode)
{
    if (bWindowed) {
        pParams->BackBufferWidth = rcClient.right - rcClient.left;
        pParams->BackBufferHeight = rcClient.bottom - rcClient.top;
        pParams->BackBufferFormat = adapter.desktopMode.Format;
    } else {
        pParams->BackBufferWidth = mode.dwWidth;
        pParams->BackBufferHeight = mode.dwHeight;
        pParams->BackBufferFormat = mode.format;
    }
}

void StepStoppedSceneOnce(CD3DApplication* app)
{
    // The resume shifts the time base by the span spent frozen and the freeze takes a new frozen
    // time. With a base of 100 s, frozen at 130 s and now at 150 s, the base becomes 120 s and
    // scene time is still 30 s. The freeze also moves the delta mark to the frozen time, so the
    // next delta is zero.
    if (!app->bTimeRunning) {
        app->bStepOnce = TRUE;
        FrameTimer(TimerResume);
        FrameTimer(TimerFreeze);
    }
}

} // namespace shell

namespace {

// The back-buffer description, and the device cursor in full screen when asked for.
void DescribeBackBuffer(IDirect3DDevice9* pDevice, D3DSURFACE_DESC* pDesc)
{
    // Starts as NULL so that a failed GetBackBuffer leaves the old description in place. The
    // surface comes with a reference, which must be released or a later Reset would fail.
    IDirect3DSurface9* pBackBuffer = NULL;
    pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer);
    if (pBackBuffer) {
        pBackBuffer->GetDesc(pDesc);
        pBackBuffer->Release();
    }
}

// Needed after creation and again after a reset. It takes the window class's cursor, since the
// message handler removes the Windows cursor in full screen.
void SetUpDeviceCursor(CD3DApplication* app)
{
    if (app->bFullscreenDeviceCursor && !app->bWindowed) {
        MakeDeviceCursor(app->pDevice, (HCURSOR)(ULONG_PTR)GetClassLongA(app->hWnd, GCL_HCURSOR), TRUE);
        app->pDevice->ShowCursor(TRUE);
    }
}

// Row order matters: the pure row contains the plain hardware flag too, so it must come first or a
// pure device would be named " (hw vp)".
struct BehaviorKind {
    DWORD flags;
    const char* hal;
    // Used for the reference and software device types.
    const char* other;
};

// The first row whose flags are all set names the vertex processing.
const BehaviorKind kBehaviorKinds[] = {
    {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, " (pure hw vp)", " (simulated pure hw vp)"},
    {D3DCREATE_HARDWARE_VERTEXPROCESSING, " (hw vp)", " (simulated hw vp)"},
    {D3DCREATE_MIXED_VERTEXPROCESSING, " (mixed vp)", " (simulated mixed vp)"},
    {D3DCREATE_SOFTWARE_VERTEXPROCESSING, " (sw vp)", " (sw vp)"},
};

struct DepthSuffix {
    D3DFORMAT format;
    const char* text;
};

// A format without a row here adds nothing to the frame-rate text.
const DepthSuffix kDepthSuffixes[] = {
    {D3DFMT_D32, " (D32)"},     {D3DFMT_D15S1, " (D15S1)"},     {D3DFMT_D24S8, " (D24S8)"},
    {D3DFMT_D24X8, " (D24X8)"}, {D3DFMT_D24X4S4, " (D24X4S4)"}, {D3DFMT_D16, " (D16)"},
};

} // namespace

// Follows bWindowed, so that flag must be set before the call. The whole style is replaced, and
// S_OK is returned whatever SetWindowLongA reports.
HRESULT CD3DApplication::ApplyWindowStyle()
{
    DWORD style = bWindowed ? dwWindowedStyle : (WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    SetWindowLongA(hWnd, GWL_STYLE, (LONG)style);
    return S_OK;
}

// Overwrites pDevice, so an earlier device must be released first. Success sets bActive but leaves
// bReady to the caller.
HRESULT CD3DApplication::CreateRenderDevice()
{
    HRESULT hr;

    AdapterEntry* pAdapter = &adapterTable[dwChosenAdapter];
    DeviceEntry* pDeviceEntry = &pAdapter->deviceTable[pAdapter->dwChosenDevice];
    ModeEntry* pMode = &pDeviceEntry->modeTable[pDeviceEntry->dwChosenMode];

    ApplyWindowStyle();

    ZeroMemory(&presentParams, sizeof(presentParams));
    shell::SetBackBuffer(&presentParams, bWindowed, rcClient, *pAdapter, *pMode);
    presentParams.BackBufferCount = 1;
    presentParams.MultiSampleType = pDeviceEntry->multiSampleType;
    presentParams.MultiSampleQuality = 0;
    // Direct3D 9 allows multisampling only with the discard swap effect.
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = hWnd;
    // Taken from the device entry, while the window style and back buffer follow bWindowed; the
    // two flags must agree before this method runs.
    presentParams.Windowed = pDeviceEntry->bWindowed;
    presentParams.EnableAutoDepthStencil = bAutoDepthStencil;
    presentParams.AutoDepthStencilFormat = pMode->fmtDepthStencil;
    presentParams.Flags = 0;
    presentParams.FullScreen_RefreshRateInHz = 0;
    presentParams.PresentationInterval = dwPresentInterval;

    hr = pDirect3D->CreateDevice(shell::AdapterOrdinal(pDirect3D, *pAdapter, dwChosenAdapter), pDeviceEntry->deviceType,
                                 hFocusWnd, pMode->dwBehavior, &presentParams, &pDevice);
    if (FAILED(hr))
        pDevice = NULL;

    if (SUCCEEDED(hr)) {
        if (bWindowed) {
            SetWindowPos(hWnd, HWND_NOTOPMOST, rcWindow.left, rcWindow.top, rcWindow.right - rcWindow.left,
                         rcWindow.bottom - rcWindow.top, SWP_SHOWWINDOW);
        }

        pDevice->GetDeviceCaps(&deviceCaps);
        dwDeviceBehavior = pMode->dwBehavior;

        // Device type, vertex processing and, for a hardware device, the adapter; cut to fit.
        const bool bHal = pDeviceEntry->deviceType == D3DDEVTYPE_HAL;
        // Emptied first because the pieces below are appended; without this a rebuilt device would
        // add its name to the old one.
        strDeviceDescription[0] = 0;
        const char* strType = bHal ? "HAL" : pDeviceEntry->deviceType == D3DDEVTYPE_REF ? "REF" : "SW";
        shell::AppendBounded(strDeviceDescription, sizeof(strDeviceDescription), strType);
        for (const BehaviorKind& kind : kBehaviorKinds) {
            if ((pMode->dwBehavior & kind.flags) == kind.flags) {
                shell::AppendBounded(strDeviceDescription, sizeof(strDeviceDescription), bHal ? kind.hal : kind.other);
                break;
            }
        }
        if (bHal) {
            shell::AppendBounded(strDeviceDescription, sizeof(strDeviceDescription), ": ");
            // One byte longer than the identifier's field and always terminated, so a description
            // that fills the field still ends.
            char strAdapter[sizeof(pAdapter->identifier.Description) + 1];
            std::memcpy(strAdapter, pAdapter->identifier.Description, sizeof(pAdapter->identifier.Description));
            strAdapter[sizeof(strAdapter) - 1] = 0;
            shell::AppendBounded(strDeviceDescription, sizeof(strDeviceDescription), strAdapter);
        }

        DescribeBackBuffer(pDevice, &backBufferDesc);
        SetUpDeviceCursor(this);

        // These resources are made once per device and outlive a reset, whereas PrepareDeviceState
        // runs again after each one.
        hr = CreateDeviceResources();
        if (SUCCEEDED(hr)) {
            hr = PrepareDeviceState();
            if (SUCCEEDED(hr)) {
                bActive = TRUE;
                return S_OK;
            }
        }

        // A resource step failed: undo the steps and give up this device.
        ReleaseVolatileResources();
        // Also reached when creation stopped part-way, so both release steps must cope with
        // resources that were never made.
        ReleaseDeviceResources();
        pDevice->Release();
        pDevice = NULL;
    }

    // Only a hardware device falls back, once, to adapter 0's first reference device.
    if (pDeviceEntry->deviceType != D3DDEVTYPE_HAL)
        return hr;

    ShowErrorMessage(hr, ActionSwitchToReference);

    // The window was closed while the warning was open: no reference device for it.
    if (shell::RendererClosed(this))
        return hr;

    dwChosenAdapter = 0;
    AdapterEntry* pAdapter0 = &adapterTable[0];
    for (UINT i = 0; i < pAdapter0->dwDeviceCount; i++) {
        if (pAdapter0->deviceTable[i].deviceType == D3DDEVTYPE_REF) {
            pAdapter0->dwChosenDevice = i;
            // Keeps the application's flag equal to the new entry's for the second attempt.
            bWindowed = pAdapter0->deviceTable[i].bWindowed;
            break;
        }
    }

    // The nested call sees a reference device and returns at the hardware test above if it fails,
    // so the recursion ends after one level. Without a reference device the first error code is
    // returned.
    if (pAdapter0->deviceTable[pAdapter0->dwChosenDevice].deviceType == D3DDEVTYPE_REF)
        return CreateRenderDevice();
    return hr;
}

HRESULT CD3DApplication::ResetRenderDevice()
{
    HRESULT hr;

    // Direct3D 9 refuses a reset while default-pool resources exist, so they go first.
    if (FAILED(hr = ReleaseVolatileResources()))
        return hr;

    if (FAILED(hr = pDevice->Reset(&presentParams)))
        return hr;

    DescribeBackBuffer(pDevice, &backBufferDesc);
    SetUpDeviceCursor(this);

    if (FAILED(hr = PrepareDeviceState()))
        return hr;

    // Comes last, so a step is requested only once the device state is restored.
    shell::StepStoppedSceneOnce(this);
    return S_OK;
}

// Needs a live pDevice. A lost device counts as success, so the caller simply tries again.
HRESULT CD3DApplication::RenderFrame()
{
    HRESULT hr;
    AdapterEntry* pAdapter = &adapterTable[dwChosenAdapter];

    if (FAILED(hr = pDevice->TestCooperativeLevel())) {
        // A lost device draws nothing until it can be reset.
        if (hr == D3DERR_DEVICELOST)
            return S_OK;

        if (hr == D3DERR_DEVICENOTRESET) {
            // The desktop may have changed its format while the device was lost.
            if (bWindowed) {
                pDirect3D->GetAdapterDisplayMode(shell::AdapterOrdinal(pDirect3D, *pAdapter, dwChosenAdapter),
                                                 &pAdapter->desktopMode);
                presentParams.BackBufferFormat = pAdapter->desktopMode.Format;
            }
            // Nothing is drawn in this call; the next one finds the device usable.
            return ResetRenderDevice();
        }

        return hr;
    }

    float fTime = FrameTimer(TimerSceneTime);
    // Reading the delta moves its mark, so a second read in the same frame would shorten the
    // measured time.
    float fElapsed = FrameTimer(TimerDelta);

    // A running clock that measured no time has nothing new to show.
    if (fElapsed == 0.0f && bTimeRunning)
        return S_OK;

    // While stopped, the scene is still drawn but not updated unless a step is pending. Stepping
    // an already frozen clock moves its time by 0.1 s but not the delta mark, so that update gets
    // a delta of 0.1 s.
    if (bTimeRunning || bStepOnce) {
        fSceneTime = fTime;
        fFrameDelta = fElapsed;
        if (FAILED(hr = UpdateScene()))
            return hr;
        // Cleared only after a successful update, so a failed one leaves the step pending.
        bStepOnce = FALSE;
    }

    if (FAILED(hr = DrawScene()))
        return hr;

    // Statistics, about once a second.
    float fNow = FrameTimer(TimerClockTime);
    g_dwFrameCount++;
    // Clock time keeps running while the scene is frozen, so the rate stays meaningful then. For
    // example, 90 frames in 1.25 s give 72.00 fps.
    if (fNow - g_fLastStatsTime > 1.0f) {
        fFramesPerSecond = (float)g_dwFrameCount / (fNow - g_fLastStatsTime);
        g_fLastStatsTime = fNow;
        g_dwFrameCount = 0;

        D3DDISPLAYMODE mode;
        ZeroMemory(&mode, sizeof(mode));
        pDirect3D->GetAdapterDisplayMode(shell::AdapterOrdinal(pDirect3D, *pAdapter, dwChosenAdapter), &mode);
        // The colour depth is the display's, while the size shown beside it is the back buffer's.
        int bits = mode.Format == D3DFMT_X8R8G8B8 ? 32 : 16;

        std::snprintf(strFrameRate, sizeof(strFrameRate), "%.02f fps (%dx%dx%d)", fFramesPerSecond,
                      (int)backBufferDesc.Width, (int)backBufferDesc.Height, bits);

        if (bAutoDepthStencil) {
            DeviceEntry* pDeviceEntry = &pAdapter->deviceTable[pAdapter->dwChosenDevice];
            D3DFORMAT fmtDepthStencil = pDeviceEntry->modeTable[pDeviceEntry->dwChosenMode].fmtDepthStencil;
            for (const DepthSuffix& suffix : kDepthSuffixes) {
                if (suffix.format == fmtDepthStencil) {
                    shell::AppendBounded(strFrameRate, sizeof(strFrameRate), suffix.text);
                    break;
                }
            }
        }
    }

    // A lost device shows at the next TestCooperativeLevel.
    pDevice->Present(NULL, NULL, NULL, NULL);

    return S_OK;
}
