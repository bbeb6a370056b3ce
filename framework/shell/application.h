// The application shell: the base application class, its adapter table, the frame timer and the
// shell's error codes. A program derives its application class from CD3DApplication, overrides
// the scene operations, and its WinMain calls Create and then Run.
#pragma once

#include <windows.h>
#include <d3d9.h>

// ---- Error codes and actions ------------------------------------------------------------------

// The shell's own HRESULT codes; each has a message text of its own (ShowErrorMessage).
enum AppError : HRESULT {
    ErrDirect3DInit = static_cast<HRESULT>(0x82000001u),
    ErrNoCompatibleDevice = static_cast<HRESULT>(0x82000003u),
    ErrDesktopModeUnusable = static_cast<HRESULT>(0x82000004u),
    ErrNoHardwareDevice = static_cast<HRESULT>(0x82000005u),
    ErrHardwareLacksFeatures = static_cast<HRESULT>(0x82000006u),
    ErrHardwareCannotWindow = static_cast<HRESULT>(0x82000007u),
    ErrHardwareCannotWindowOnDesktop = static_cast<HRESULT>(0x82000008u),
    ErrHardwareLacksFeaturesOnDesktop = static_cast<HRESULT>(0x82000009u),
    ErrLeakedReferences = static_cast<HRESULT>(0x8200000Au),
    ErrMediaMissing = static_cast<HRESULT>(0x8200000Bu),
    ErrResetFailed = static_cast<HRESULT>(0x8200000Cu),
};

// The second argument of ShowErrorMessage.
enum ErrorAction {
    ActionExit = 1,
    ActionSwitchToReference = 2,
};

// ---- Resources, commands and dialog controls --------------------------------------------------
// No program carries these resources: each request yields NULL (or -1 for the dialog).

enum ResourceId {
    ResMainIcon = 101,
    ResAccelerators = 113,
    ResMainMenu = 141,
    ResContextMenu = 142,
    ResDeviceDialog = 144,
};

// Command identifiers (the low word of WM_COMMAND's wParam).
enum CommandId {
    CmdChangeDevice = 40002,
    CmdToggleFullscreen = 40003,
    CmdToggleTime = 40004,
    CmdStepOnce = 40005,
    CmdExit = 40006,
};

// Controls of the device dialog.
enum DialogControlId {
    CtlDeviceList = 1000,
    CtlAdapterList = 1002,
    CtlModeList = 1003,
    CtlMultiSampleList = 1005,
    CtlWindowedButton = 1016,
    CtlFullscreenButton = 1018,
};

// ---- Frame timer ------------------------------------------------------------------------------

enum TimerRequest : int {
    TimerRestart = 0,   // application time starts again at 0 and the clock runs
    TimerResume = 1,    // the clock runs again; the frozen span does not count
    TimerFreeze = 2,    // the clock stops at the present time
    TimerStep = 3,      // the frozen time moves on by 0.1 s
    TimerClockTime = 4, // seconds of the live clock, from the clock's own origin
    TimerSceneTime = 5, // application time in seconds
    TimerDelta = 6,     // seconds since the previous TimerDelta (or restart, resume, freeze)
};

// The one process-wide clock: the value of the request in seconds, 0.0 for the requests that only
// change state, -1.0 for a request outside the table.
float FrameTimer(TimerRequest request);

// ---- Adapter table ----------------------------------------------------------------------------

// Limits of the adapter table.
enum {
    kMaxAdapters = 10,
    kMaxDevicesPerAdapter = 5,
    kMaxModesPerDevice = 150,
    kMaxScannedModes = 100,
    kMaxAdapterFormats = 20,
};

struct ModeEntry {
    UINT dwWidth;
    UINT dwHeight;
    D3DFORMAT format;
    DWORD dwBehavior;          // D3DCREATE_* vertex-processing flags for this mode
    D3DFORMAT fmtDepthStencil; // depth-stencil format for this mode's format
};

struct DeviceEntry {
    D3DDEVTYPE deviceType; // D3DDEVTYPE_HAL or D3DDEVTYPE_REF
    D3DCAPS9 caps;
    const char* strDescription; // "HAL" or "REF"
    UINT dwModeCount;
    ModeEntry modeTable[kMaxModesPerDevice];
    UINT dwChosenMode; // full-screen mode to use
    BOOL bWindowed;
    D3DMULTISAMPLE_TYPE multiSampleType;
};

struct AdapterEntry {
    D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE desktopMode; // current display mode at enumeration (refreshed before windowed resets)
    UINT dwDeviceCount;
    DeviceEntry deviceTable[kMaxDevicesPerAdapter];
    UINT dwChosenDevice;
};

// ---- The application --------------------------------------------------------------------------

class CD3DApplication {
public:
    AdapterEntry adapterTable[kMaxAdapters];
    UINT dwAdapterCount;
    UINT dwChosenAdapter;
    BOOL bWindowed;
    BOOL bActive;
    BOOL bReady;
    BOOL bTimeRunning;
    BOOL bStepOnce;
    D3DPRESENT_PARAMETERS presentParams;
    HWND hWnd;
    HWND hFocusWnd;
    IDirect3D9* pDirect3D;
    IDirect3DDevice9* pDevice;
    D3DCAPS9 deviceCaps;
    D3DSURFACE_DESC backBufferDesc;
    DWORD dwDeviceBehavior;
    DWORD dwWindowedStyle;
    RECT rcWindow;
    RECT rcClient;
    float fSceneTime;
    float fFrameDelta;
    float fFramesPerSecond;
    char strDeviceDescription[90];
    char strFrameRate[64];
    const char* strCaption;
    BOOL bAutoDepthStencil;
    DWORD dwDepthBitsMin;
    DWORD dwStencilBitsMin;
    DWORD dwStartWidth;
    DWORD dwStartHeight;
    BOOL bFullscreenDeviceCursor;
    UINT dwPresentInterval; // the device's presentation interval: each program sets its own

    CD3DApplication();

    // Overridable operations, in slot order.
    virtual HRESULT ApplyWindowStyle();
    virtual HRESULT CheckDeviceCaps(D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT format);
    virtual HRESULT InitOnce();
    virtual HRESULT CreateDeviceResources();
    virtual HRESULT PrepareDeviceState();
    virtual HRESULT UpdateScene();
    virtual HRESULT DrawScene();
    virtual HRESULT ReleaseVolatileResources();
    virtual HRESULT ReleaseDeviceResources();
    virtual HRESULT Shutdown();
    virtual HRESULT Create(HINSTANCE hInstance);
    virtual INT Run();
    virtual LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void Pause(BOOL bPause);

    // Start-up, shut-down and errors.
    HRESULT ShowErrorMessage(HRESULT hr, ErrorAction action);
    HRESULT DestroyRenderer();
    static LRESULT CALLBACK StaticWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Device creation, reset and frame.
    HRESULT CreateRenderDevice();
    HRESULT ResetRenderDevice();
    HRESULT RenderFrame();

    // Enumeration.
    HRESULT EnumerateDevices();
    BOOL PickDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                D3DFORMAT* pDepthStencilFormat);
    static int CompareDisplayModes(const void* a, const void* b);

    // Windowed and full-screen switching and the device dialog.
    HRESULT ToggleWindowedMode();
    HRESULT FallBackToWindowed();
    HRESULT SelectDeviceFromDialog();
    static INT_PTR CALLBACK DeviceDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
};

// ---- Process-wide state -----------------------------------------------------------------------

// The application object, set by its constructor, read by StaticWindowProc.
extern CD3DApplication* g_pCurrentApp;
// Nesting count of Pause, shared by the whole process.
extern int g_nPauseCount;
// RenderFrame's statistics: frames drawn since the last update, and the clock time of that update.
extern DWORD g_dwFrameCount;
extern float g_fLastStatsTime;
