// Device enumeration: adapters, device types, full-screen modes with their vertex-processing
// behaviour and depth-stencil format, and the starting choice.
#include <cstdlib>
#include <cstring>

#include "shell/application.h"
#include "shell/shell_internal.h"

namespace {

// The behaviours tried for a format, in order, with the device capabilities each needs.
struct BehaviorStep {
    DWORD dwBehavior;
    DWORD dwNeededCaps;
};
// Ordered from the most hardware work to the least. A device with hardware transform and lighting
// but no pure-device capability starts at the second step. The last step needs no capability, so
// it is open to every device.
const BehaviorStep kBehaviorLadder[] = {
    {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
     D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE},
    {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DDEVCAPS_HWTRANSFORMANDLIGHT},
    {D3DCREATE_MIXED_VERTEXPROCESSING, D3DDEVCAPS_HWTRANSFORMANDLIGHT},
    {D3DCREATE_SOFTWARE_VERTEXPROCESSING, 0},
};

} // namespace

namespace shell {

namespace {

// Compares whole buffers, including the bytes after the terminator, which is why both identifiers
// are zeroed before they are queried.
bool SameAdapter(const D3DADAPTER_IDENTIFIER9& a, const D3DADAPTER_IDENTIFIER9& b)
{
    return std::memcmp(a.DeviceName, b.DeviceName, sizeof(a.DeviceName)) == 0 &&
           std::memcmp(a.Description, b.Description, sizeof(a.Description)) == 0 &&
           a.DeviceIdentifier == b.DeviceIdentifier;
}

} // namespace

// Turns a position in the adapter table into Direct3D's own adapter number. EnumerateDevices
// leaves out adapters without a usable device, so the number can be higher than the position but
// not lower, and the search starts at tableIndex. If adapter 0 was left out, table entry 0
// describes adapter 1: ordinal 0 does not match, ordinal 1 does, and 1 is returned.
UINT AdapterOrdinal(IDirect3D9* pDirect3D, const AdapterEntry& adapter, UINT tableIndex)
{
    if (pDirect3D == NULL)
        return tableIndex;
    UINT count = pDirect3D->GetAdapterCount();
    for (UINT ordinal = tableIndex; ordinal < count; ordinal++) {
        D3DADAPTER_IDENTIFIER9 identifier;
        ZeroMemory(&identifier, sizeof(identifier));
        if (SUCCEEDED(pDirect3D->GetAdapterIdentifier(ordinal, 0, &identifier)) &&
            SameAdapter(identifier, adapter.identifier))
            return ordinal;
    }
    // With no match, the table position itself serves as the number.
    return tableIndex;
}

} // namespace shell

// Fills adapterTable and picks the starting device. For each adapter it gathers modes and formats,
// tests the formats against HAL and then REF, and writes one entry per usable mode. It fails when
// no adapter has such a mode.
HRESULT CD3DApplication::EnumerateDevices()
{
    const D3DDEVTYPE DeviceTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
    const char* strDeviceDescs[] = {"HAL", "REF"};

    D3DDISPLAYMODE modes[kMaxScannedModes];
    UINT dwNumModes;
    D3DFORMAT formats[kMaxAdapterFormats];
    UINT dwNumFormats;
    // This array and the two below run parallel to formats: index f means the same format in all
    // of them.
    BOOL bFormatConfirmed[kMaxAdapterFormats];
    DWORD dwBehavior[kMaxAdapterFormats];
    D3DFORMAT fmtDepthStencil[kMaxAdapterFormats];

    // These summarise all adapters: they are never reset between adapters.
    BOOL bHalFound = FALSE;
    // Set when a HAL device accepts the desktop format, which is held at index 0 of formats.
    BOOL bHalDesktopOk = FALSE;
    BOOL bHalModeOk = FALSE;

    const UINT dwNumAdapters = pDirect3D->GetAdapterCount();
    // iAdapter counts Direct3D's adapters and dwAdapterCount the entries kept. An adapter without
    // a usable device does not advance the latter, so the next one overwrites its entry.
    for (UINT iAdapter = 0; iAdapter < dwNumAdapters && dwAdapterCount < kMaxAdapters; iAdapter++) {
        AdapterEntry* pAdapter = &adapterTable[dwAdapterCount];
        ZeroMemory(&pAdapter->identifier, sizeof(pAdapter->identifier));
        ZeroMemory(&pAdapter->desktopMode, sizeof(pAdapter->desktopMode));
        pDirect3D->GetAdapterIdentifier(iAdapter, 0, &pAdapter->identifier);
        pAdapter->identifier.Description[sizeof(pAdapter->identifier.Description) - 1] = 0;
        pDirect3D->GetAdapterDisplayMode(iAdapter, &pAdapter->desktopMode);
        pAdapter->dwDeviceCount = 0;
        pAdapter->dwChosenDevice = 0;

        // The desktop format first, then the format of every qualifying mode.
        dwNumModes = 0;
        dwNumFormats = 0;
        // Has to stay in slot 0, because the test for bHalDesktopOk below relies on f == 0.
        formats[dwNumFormats++] = pAdapter->desktopMode.Format;

        const UINT dwNumAdapterModes = pDirect3D->GetAdapterModeCount(iAdapter, D3DFMT_X8R8G8B8);
        for (UINT iMode = 0; iMode < dwNumAdapterModes && dwNumModes < kMaxScannedModes; iMode++) {
            D3DDISPLAYMODE DisplayMode;
            if (FAILED(pDirect3D->EnumAdapterModes(iAdapter, D3DFMT_X8R8G8B8, iMode, &DisplayMode)))
                continue;

            // 640 x 400 is kept, while 800 x 300 is dropped for its height.
            if (DisplayMode.Width < 640 || DisplayMode.Height < 400)
                continue;

            // Refresh rates are ignored.
            UINT m;
            // A size offered at both 60 and 75 Hz gives a single entry.
            for (m = 0; m < dwNumModes; m++) {
                if (modes[m].Width == DisplayMode.Width && modes[m].Height == DisplayMode.Height &&
                    modes[m].Format == DisplayMode.Format)
                    break;
            }
            if (m < dwNumModes)
                continue;

            modes[dwNumModes] = DisplayMode;
            modes[dwNumModes].RefreshRate = 0;
            dwNumModes++;

            UINT f;
            for (f = 0; f < dwNumFormats; f++) {
                if (formats[f] == DisplayMode.Format)
                    break;
            }
            // The modes scanned are X8R8G8B8, so a desktop in that format leaves one format in the
            // list, and a desktop in R5G6B5 makes it two.
            if (f == dwNumFormats && dwNumFormats < kMaxAdapterFormats)
                formats[dwNumFormats++] = DisplayMode.Format;
        }

        // The mode tables are filled in this order, and that is what makes entry 0 the smallest
        // mode.
        qsort(modes, dwNumModes, sizeof(D3DDISPLAYMODE), CompareDisplayModes);

        // HAL is tried before REF, so REF can take slot 0 only when HAL produced no mode.
        for (UINT iDevice = 0; iDevice < 2 && pAdapter->dwDeviceCount < kMaxDevicesPerAdapter; iDevice++) {
            DeviceEntry* pDevice = &pAdapter->deviceTable[pAdapter->dwDeviceCount];
            pDevice->deviceType = DeviceTypes[iDevice];
            ZeroMemory(&pDevice->caps, sizeof(pDevice->caps));
            pDirect3D->GetDeviceCaps(iAdapter, DeviceTypes[iDevice], &pDevice->caps);
            pDevice->strDescription = strDeviceDescs[iDevice];
            pDevice->dwModeCount = 0;
            pDevice->dwChosenMode = 0;
            pDevice->bWindowed = FALSE;
            pDevice->multiSampleType = D3DMULTISAMPLE_NONE;

            const bool bHal = pDevice->deviceType == D3DDEVTYPE_HAL;
            const DWORD devCaps = pDevice->caps.DevCaps;

            for (UINT f = 0; f < dwNumFormats; f++) {
                bFormatConfirmed[f] = FALSE;
                fmtDepthStencil[f] = D3DFMT_UNKNOWN;

                // The last argument asks about full-screen use, with the same format for display
                // and back buffer.
                if (FAILED(pDirect3D->CheckDeviceType(iAdapter, pDevice->deviceType, formats[f], formats[f], FALSE)))
                    continue;

                if (bHal) {
                    bHalFound = TRUE;
                    if (f == 0)
                        bHalDesktopOk = TRUE;
                }

                // The behaviour ladder: the first behaviour the program accepts.
                for (const BehaviorStep& step : kBehaviorLadder) {
                    // Stops the ladder once a step has been accepted, so dwBehavior[f] keeps that
                    // step's flags.
                    if (bFormatConfirmed[f])
                        break;
                    // All the needed bits must be present, not just one of them.
                    if ((devCaps & step.dwNeededCaps) != step.dwNeededCaps)
                        continue;
                    dwBehavior[f] = step.dwBehavior;
                    // The base CheckDeviceCaps accepts everything, so without an override the
                    // first step the device supports wins. An override can refuse a step and so
                    // move the search on to the next.
                    if (SUCCEEDED(CheckDeviceCaps(&pDevice->caps, dwBehavior[f], formats[f])))
                        bFormatConfirmed[f] = TRUE;
                }

                if (bFormatConfirmed[f]) {
                    // A format with no matching depth-stencil format is withdrawn, whatever
                    // bAutoDepthStencil says.
                    if (!PickDepthStencilFormat(iAdapter, pDevice->deviceType, formats[f], &fmtDepthStencil[f]))
                        bFormatConfirmed[f] = FALSE;
                }
            }

            // One mode entry per qualifying mode and confirmed format, in sorted order.
            for (UINT m = 0; m < dwNumModes; m++) {
                for (UINT f = 0; f < dwNumFormats; f++) {
                    if (modes[m].Format != formats[f] || !bFormatConfirmed[f])
                        continue;
                    // Formats in the list are distinct, so a mode adds at most one entry, and the
                    // 100 modes scanned fit in the 150 places.
                    if (pDevice->dwModeCount >= kMaxModesPerDevice)
                        continue;
                    ModeEntry* pMode = &pDevice->modeTable[pDevice->dwModeCount++];
                    pMode->dwWidth = modes[m].Width;
                    pMode->dwHeight = modes[m].Height;
                    pMode->format = modes[m].Format;
                    pMode->dwBehavior = dwBehavior[f];
                    pMode->fmtDepthStencil = fmtDepthStencil[f];
                    if (bHal)
                        bHalModeOk = TRUE;
                }
            }

            // The preferred full-screen mode is 640 x 480, else the smallest.
            for (UINT m = 0; m < pDevice->dwModeCount; m++) {
                // Without a 640 x 480 entry dwChosenMode keeps the 0 it was given above.
                if (pDevice->modeTable[m].dwWidth == 640 && pDevice->modeTable[m].dwHeight == 480) {
                    pDevice->dwChosenMode = m;
                    break;
                }
            }

            pDevice->bWindowed = TRUE;

            // A device without modes is not counted, and the next device type reuses its slot.
            if (pDevice->dwModeCount > 0)
                pAdapter->dwDeviceCount++;
        }

        if (pAdapter->dwDeviceCount > 0)
            dwAdapterCount++;
    }

    if (dwAdapterCount == 0)
        return ErrNoCompatibleDevice;

    // Start with the first device of the first adapter, windowed: HAL whenever it has an entry.
    dwChosenAdapter = 0;
    adapterTable[0].dwChosenDevice = 0;
    bWindowed = TRUE;

    // REF comes first here only if the first kept adapter has no HAL entry. The flags cover all
    // adapters and are tested from the broadest failure down. If HAL accepts a format but
    // CheckDeviceCaps refuses every behaviour, bHalFound is TRUE and bHalModeOk FALSE, which gives
    // ErrHardwareLacksFeatures.
    if (adapterTable[0].deviceTable[0].deviceType == D3DDEVTYPE_REF) {
        HRESULT code;
        if (!bHalFound)
            code = ErrNoHardwareDevice;
        else if (!bHalModeOk)
            code = ErrHardwareLacksFeatures;
        else if (!bHalDesktopOk)
            code = ErrHardwareCannotWindowOnDesktop;
        else
            code = ErrHardwareLacksFeaturesOnDesktop;
        // A warning, not a failure: enumeration still returns S_OK. The window may be closed while
        // the box is open, so Create checks RendererClosed afterwards.
        ShowErrorMessage(code, ActionSwitchToReference);
    }

    return S_OK;
}

BOOL CD3DApplication::PickDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                             D3DFORMAT* pDepthStencilFormat)
{
    struct Candidate {
        D3DFORMAT format;
        DWORD maxDepthBitsMin;   // considered when dwDepthBitsMin is at most this
        DWORD maxStencilBitsMin; // and dwStencilBitsMin at most this
    };
    // The order is the preference, and the first candidate that passes is taken. With minimums of
    // 16 depth and 0 stencil bits, D16 is tried first. With 16 and 1, D16 lacks stencil and D15S1
    // lacks depth, so D24S8 is the first one tried.
    static const Candidate kCandidates[] = {
        {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
        {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
    };

    for (const Candidate& c : kCandidates) {
        if (dwDepthBitsMin > c.maxDepthBitsMin || dwStencilBitsMin > c.maxStencilBitsMin)
            continue;
        // The first call asks whether the format can be a depth-stencil surface in this display
        // format, the second whether it works together with a render target of that format. Both
        // must succeed.
        if (SUCCEEDED(pDirect3D->CheckDeviceFormat(adapter, deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                                   D3DRTYPE_SURFACE, c.format)) &&
            SUCCEEDED(pDirect3D->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, adapterFormat, c.format))) {
            *pDepthStencilFormat = c.format;
            return TRUE;
        }
    }
    // The output is left untouched here; the caller has already set it to D3DFMT_UNKNOWN.
    return FALSE;
}

// The comparison function for qsort: a negative result puts a before b. Within one format 640 x
// 400 comes before 640 x 480, and both before 800 x 600.
int CD3DApplication::CompareDisplayModes(const void* a, const void* b)
{
    const D3DDISPLAYMODE* pA = static_cast<const D3DDISPLAYMODE*>(a);
    const D3DDISPLAYMODE* pB = static_cast<const D3DDISPLAYMODE*>(b);

    // Format descending (as signed integers), then width and height ascending.
    if ((INT)pA->Format > (INT)pB->Format)
        return -1;
    if ((INT)pA->Format < (INT)pB->Format)
        return +1;
    if (pA->Width < pB->Width)
        return -1;
    if (pA->Width > pB->Width)
        return +1;
    if (pA->Height < pB->Height)
        return -1;
    if (pA->Height > pB->Height)
        return +1;
    // Equal in all three fields. EnumerateDevices drops such duplicates before sorting, so the
    // order does not depend on how qsort treats ties.
    return 0;
}
