// Windowed and full-screen switching, the fall-back to a rebuilt windowed device, and the device
// dialog.
#include <cstdio>

#include "shell/application.h"
#include "shell/shell_internal.h"

namespace {

// The device released with the program's resources, then created again from the chosen entries.
// A released device that still has references, or a failed creation, is shown with ActionExit and
// its code returned.
HRESULT RebuildRenderDevice(CD3DApplication* app)
{
    app->ReleaseVolatileResources();
    app->ReleaseDeviceResources();

    if (app->pDevice->Release() > 0) {
        app->pDevice = NULL;
        return app->ShowErrorMessage(ErrLeakedReferences, ActionExit);
    }
    app->pDevice = NULL;

    HRESULT hr = app->CreateRenderDevice();
    if (FAILED(hr))
        return app->ShowErrorMessage(hr, ActionExit);
    return S_OK;
}

} // namespace

HRESULT CD3DApplication::ToggleWindowedMode()
{
    AdapterEntry* pAdapter = &adapterTable[dwChosenAdapter];
    DeviceEntry* pDeviceEntry = &pAdapter->deviceTable[pAdapter->dwChosenDevice];
    ModeEntry* pMode = &pDeviceEntry->modeTable[pDeviceEntry->dwChosenMode];

    bReady = FALSE;

    bWindowed = !bWindowed;
    pDeviceEntry->bWindowed = bWindowed;

    ApplyWindowStyle();

    presentParams.Windowed = pDeviceEntry->bWindowed;
    presentParams.MultiSampleType = pDeviceEntry->multiSampleType;
    presentParams.AutoDepthStencilFormat = pMode->fmtDepthStencil;
    presentParams.hDeviceWindow = hWnd;
    shell::SetBackBuffer(&presentParams, bWindowed, rcClient, *pAdapter, *pMode);

    if (FAILED(ResetRenderDevice())) {
        if (bWindowed)
            return FallBackToWindowed();
        return E_FAIL;
    }

    // Back at the rectangle saved at creation or at the end of the last drag, out of the
    // top-most band.
    if (bWindowed) {
        SetWindowPos(hWnd, HWND_NOTOPMOST, rcWindow.left, rcWindow.top, rcWindow.right - rcWindow.left,
                     rcWindow.bottom - rcWindow.top, SWP_SHOWWINDOW);
    }

    bReady = TRUE;
    return S_OK;
}

HRESULT CD3DApplication::FallBackToWindowed()
{
    HRESULT hr;
    AdapterEntry* pAdapter = &adapterTable[dwChosenAdapter];
    DeviceEntry* pDeviceEntry = &pAdapter->deviceTable[pAdapter->dwChosenDevice];

    pDeviceEntry->bWindowed = TRUE;
    bWindowed = TRUE;
    bReady = FALSE;

    if (FAILED(hr = RebuildRenderDevice(this)))
        return hr;

    bReady = TRUE;
    return S_OK;
}

HRESULT CD3DApplication::SelectDeviceFromDialog()
{
    HRESULT hr;

    // The dialog is always shown over the windowed window.
    if (!bWindowed) {
        if (FAILED(ToggleWindowedMode())) {
            ShowErrorMessage(ErrResetFailed, ActionExit);
            return E_FAIL;
        }
    }

    // Cancelled, OK without a change, or no dialog template: nothing changes.
    INT_PTR r =
        DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCE(ResDeviceDialog), hWnd, DeviceDialogProc, (LPARAM)this);

    // The window was closed while the dialog was open: the device is gone with it, and the
    // application stays as the close left it.
    if (shell::RendererClosed(this))
        return E_FAIL;

    if (r != IDOK)
        return S_OK;

    AdapterEntry* pAdapter = &adapterTable[dwChosenAdapter];
    bWindowed = pAdapter->deviceTable[pAdapter->dwChosenDevice].bWindowed;

    if (FAILED(hr = RebuildRenderDevice(this)))
        return hr;

    // The stopped scene is drawn once on the new device, as after a reset.
    shell::StepStoppedSceneOnce(this);
    return S_OK;
}

// ---- The device dialog ------------------------------------------------------------------------

namespace {

// The choice in progress, set afresh at every WM_INITDIALOG.
CD3DApplication* g_pDialogApp = NULL;
UINT g_dwInitialAdapter = 0;
UINT g_dwPickedAdapter = 0;
UINT g_dwInitialDevice = 0;
UINT g_dwPickedDevice = 0;
UINT g_dwInitialMode = 0;
UINT g_dwPickedMode = 0;
BOOL g_bInitialWindowed = FALSE;
BOOL g_bPickedWindowed = FALSE;
D3DMULTISAMPLE_TYPE g_initialMultiSample = D3DMULTISAMPLE_NONE;
D3DMULTISAMPLE_TYPE g_pickedMultiSample = D3DMULTISAMPLE_NONE;

struct DialogControls {
    HWND hAdapterList;
    HWND hDeviceList;
    HWND hModeList;
    HWND hMultiSampleList;
    HWND hWindowedButton;
    HWND hFullscreenButton;
};

// Adds one item with its data and selects it when asked.
void AddItem(HWND hList, const char* text, LPARAM data, bool select)
{
    LRESULT index = SendMessageA(hList, CB_ADDSTRING, 0, (LPARAM)text);
    if (index < 0)
        return;
    SendMessageA(hList, CB_SETITEMDATA, (WPARAM)index, data);
    if (select)
        SendMessageA(hList, CB_SETCURSEL, (WPARAM)index, 0);
}

// The current selection of a list as an index below count; false when there is none.
bool SelectedIndex(HWND hList, UINT count, UINT* pIndex)
{
    LRESULT sel = SendMessageA(hList, CB_GETCURSEL, 0, 0);
    if (sel < 0 || (ULONG_PTR)sel >= count)
        return false;
    *pIndex = (UINT)sel;
    return true;
}

void FillDialogControls(const DialogControls& ctl)
{
    CD3DApplication* app = g_pDialogApp;
    AdapterEntry* pAdapter = &app->adapterTable[g_dwPickedAdapter];
    DeviceEntry* pDevice = &pAdapter->deviceTable[g_dwPickedDevice];

    SendMessageA(ctl.hAdapterList, CB_RESETCONTENT, 0, 0);
    SendMessageA(ctl.hDeviceList, CB_RESETCONTENT, 0, 0);
    SendMessageA(ctl.hModeList, CB_RESETCONTENT, 0, 0);
    SendMessageA(ctl.hMultiSampleList, CB_RESETCONTENT, 0, 0);

    for (UINT a = 0; a < app->dwAdapterCount; a++)
        AddItem(ctl.hAdapterList, app->adapterTable[a].identifier.Description, a, a == g_dwPickedAdapter);

    for (UINT d = 0; d < pAdapter->dwDeviceCount; d++)
        AddItem(ctl.hDeviceList, pAdapter->deviceTable[d].strDescription, d, d == g_dwPickedDevice);

    for (UINT m = 0; m < pDevice->dwModeCount; m++) {
        const ModeEntry& mode = pDevice->modeTable[m];
        long bits = (mode.format == D3DFMT_R8G8B8 || mode.format == D3DFMT_A8R8G8B8 || mode.format == D3DFMT_X8R8G8B8)
                        ? 32
                        : 16;
        char strMode[80];
        std::snprintf(strMode, sizeof(strMode), "%ld x %ld x %ld", (long)mode.dwWidth, (long)mode.dwHeight, bits);
        AddItem(ctl.hModeList, strMode, m, m == g_dwPickedMode);
    }

    // Every multisample type the picked configuration supports; the non-maskable type is never
    // offered. "none" is selected first and the picked type replaces it when it is listed.
    D3DFORMAT format = g_bPickedWindowed ? pAdapter->desktopMode.Format : pDevice->modeTable[g_dwPickedMode].format;
    UINT ordinal = shell::AdapterOrdinal(app->pDirect3D, *pAdapter, g_dwPickedAdapter);
    for (UINT t = 0; t <= 16; t++) {
        if (t == D3DMULTISAMPLE_NONMASKABLE)
            continue;
        if (app->pDirect3D == NULL ||
            FAILED(app->pDirect3D->CheckDeviceMultiSampleType(ordinal, pDevice->deviceType, format, g_bPickedWindowed,
                                                              (D3DMULTISAMPLE_TYPE)t, NULL)))
            continue;
        char strDesc[50];
        if (t == 0)
            lstrcpyA(strDesc, "none");
        else
            wsprintfA(strDesc, "%d samples", (int)t);
        AddItem(ctl.hMultiSampleList, strDesc, t, t == (UINT)g_pickedMultiSample || t == 0);
    }

    // A picked type the new configuration does not support falls back to none.
    LRESULT sel = SendMessageA(ctl.hMultiSampleList, CB_GETCURSEL, 0, 0);
    g_pickedMultiSample = D3DMULTISAMPLE_NONE;
    if (sel >= 0) {
        LRESULT data = SendMessageA(ctl.hMultiSampleList, CB_GETITEMDATA, (WPARAM)sel, 0);
        if (data >= 0 && data <= 16)
            g_pickedMultiSample = (D3DMULTISAMPLE_TYPE)data;
    }

    EnableWindow(ctl.hMultiSampleList, SendMessageA(ctl.hMultiSampleList, CB_GETCOUNT, 0, 0) > 1);
    EnableWindow(ctl.hWindowedButton, TRUE);

    if (g_bPickedWindowed) {
        SendMessageA(ctl.hWindowedButton, BM_SETCHECK, TRUE, 0);
        SendMessageA(ctl.hFullscreenButton, BM_SETCHECK, FALSE, 0);
        EnableWindow(ctl.hModeList, FALSE);
    } else {
        SendMessageA(ctl.hWindowedButton, BM_SETCHECK, FALSE, 0);
        SendMessageA(ctl.hFullscreenButton, BM_SETCHECK, TRUE, 0);
        EnableWindow(ctl.hModeList, TRUE);
    }
}

} // namespace

INT_PTR CALLBACK CD3DApplication::DeviceDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    DialogControls ctl;
    ctl.hAdapterList = GetDlgItem(hDlg, CtlAdapterList);
    ctl.hDeviceList = GetDlgItem(hDlg, CtlDeviceList);
    ctl.hModeList = GetDlgItem(hDlg, CtlModeList);
    ctl.hMultiSampleList = GetDlgItem(hDlg, CtlMultiSampleList);
    ctl.hWindowedButton = GetDlgItem(hDlg, CtlWindowedButton);
    ctl.hFullscreenButton = GetDlgItem(hDlg, CtlFullscreenButton);

    if (uMsg == WM_INITDIALOG) {
        CD3DApplication* app = (CD3DApplication*)lParam;
        if (app == NULL || app->dwAdapterCount == 0)
            return FALSE;
        g_pDialogApp = app;

        // The current choice is where the dialog starts.
        AdapterEntry* pAdapter = &app->adapterTable[app->dwChosenAdapter];
        DeviceEntry* pDevice = &pAdapter->deviceTable[pAdapter->dwChosenDevice];
        g_dwInitialAdapter = app->dwChosenAdapter;
        g_dwInitialDevice = pAdapter->dwChosenDevice;
        g_dwInitialMode = pDevice->dwChosenMode;
        g_bInitialWindowed = pDevice->bWindowed;
        g_initialMultiSample = pDevice->multiSampleType;

        g_dwPickedAdapter = g_dwInitialAdapter;
        g_dwPickedDevice = g_dwInitialDevice;
        g_dwPickedMode = g_dwInitialMode;
        g_bPickedWindowed = g_bInitialWindowed;
        g_pickedMultiSample = g_initialMultiSample;

        FillDialogControls(ctl);
        return TRUE;
    }

    if (uMsg == WM_COMMAND && g_pDialogApp != NULL) {
        CD3DApplication* app = g_pDialogApp;

        g_bPickedWindowed = SendMessageA(ctl.hWindowedButton, BM_GETCHECK, 0, 0) == BST_CHECKED;

        if (LOWORD(wParam) == IDOK) {
            if (g_dwPickedAdapter == g_dwInitialAdapter && g_dwPickedDevice == g_dwInitialDevice &&
                g_dwPickedMode == g_dwInitialMode && g_bPickedWindowed == g_bInitialWindowed &&
                g_pickedMultiSample == g_initialMultiSample) {
                EndDialog(hDlg, IDCANCEL);
                return TRUE;
            }

            app->dwChosenAdapter = g_dwPickedAdapter;
            AdapterEntry* pAdapter = &app->adapterTable[g_dwPickedAdapter];
            pAdapter->dwChosenDevice = g_dwPickedDevice;
            DeviceEntry* pDevice = &pAdapter->deviceTable[g_dwPickedDevice];
            pDevice->dwChosenMode = g_dwPickedMode;
            pDevice->bWindowed = g_bPickedWindowed;
            pDevice->multiSampleType = g_pickedMultiSample;

            EndDialog(hDlg, IDOK);
            return TRUE;
        }

        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, IDCANCEL);
            return TRUE;
        }

        // A selection in one of the lists. Indices outside the lists are ignored.
        if (HIWORD(wParam) == CBN_SELENDOK) {
            switch (LOWORD(wParam)) {
            case CtlAdapterList: {
                UINT a;
                if (SelectedIndex(ctl.hAdapterList, app->dwAdapterCount, &a)) {
                    AdapterEntry* pAdapter = &app->adapterTable[a];
                    DeviceEntry* pDevice = &pAdapter->deviceTable[pAdapter->dwChosenDevice];
                    g_dwPickedAdapter = a;
                    g_dwPickedDevice = pAdapter->dwChosenDevice;
                    g_dwPickedMode = pDevice->dwChosenMode;
                    g_bPickedWindowed = pDevice->bWindowed;
                }
                break;
            }
            case CtlDeviceList: {
                AdapterEntry* pAdapter = &app->adapterTable[g_dwPickedAdapter];
                UINT d;
                if (SelectedIndex(ctl.hDeviceList, pAdapter->dwDeviceCount, &d)) {
                    g_dwPickedDevice = d;
                    g_dwPickedMode = pAdapter->deviceTable[d].dwChosenMode;
                    g_bPickedWindowed = pAdapter->deviceTable[d].bWindowed;
                }
                break;
            }
            case CtlModeList: {
                DeviceEntry* pDevice = &app->adapterTable[g_dwPickedAdapter].deviceTable[g_dwPickedDevice];
                UINT m;
                if (SelectedIndex(ctl.hModeList, pDevice->dwModeCount, &m))
                    g_dwPickedMode = m;
                break;
            }
            case CtlMultiSampleList: {
                LRESULT sel = SendMessageA(ctl.hMultiSampleList, CB_GETCURSEL, 0, 0);
                if (sel >= 0) {
                    LRESULT data = SendMessageA(ctl.hMultiSampleList, CB_GETITEMDATA, (WPARAM)sel, 0);
                    if (data >= 0 && data <= 16)
                        g_pickedMultiSample = (D3DMULTISAMPLE_TYPE)data;
                }
                break;
            }
            }
        }

        // Any other command (a selection, a click on a radio button, another notification).
        FillDialogControls(ctl);
        return TRUE;
    }

    return FALSE;
}
