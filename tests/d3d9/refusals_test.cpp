// Refused calls: each kind of D3DERR_INVALIDCALL the Direct3D object, the device and its objects
// give writes one line on the debugger output that names the call and what is at fault.
#include <d3d9.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_fixture.h"
#include "refusal_line.h"
#include "sphere_scene.h"
#include "testing/win32_testing.h"

namespace {

using Refusal = RefusalCase<HRESULT (*)(IDirect3D9* d3d, IDirect3DDevice9* dev)>;

// Returned by value, so a case can change fields of its own copy. The 16 x 16 size belongs to
// devices the cases try to make or reset; the 32 x 32 in other expected reasons is the size of the
// fixture's own back buffer.
D3DPRESENT_PARAMETERS Windowed() { return scene::Params(16, 16, nullptr, D3DFMT_UNKNOWN); }

// A device made by CreateDevice, or the call's failure; released at once when made.
HRESULT CreateDeviceWith(IDirect3D9* d3d, UINT adapter, DWORD behavior, D3DPRESENT_PARAMETERS p)
{
    IDirect3DDevice9* made = nullptr;
    // CreateDevice may write the values it settled on back into the structure. p is this
    // function's own copy, so the caller's parameters stay as they were.
    const HRESULT hr = d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, nullptr, behavior, &p, &made);
    // made stays null when the call is refused. If a case meant to fail makes a device after all,
    // it is not leaked, and the returned success code fails the test.
    if (made)
        made->Release();
    return hr;
}

// Runs call with a texture of the fixture's device (released afterwards).
template <class F>
HRESULT WithTexture(IDirect3DDevice9* dev, DWORD usage, D3DPOOL pool, F call)
{
    IDirect3DTexture9* t = nullptr;
    HRESULT hr = dev->CreateTexture(4, 4, 1, usage, D3DFMT_A8R8G8B8, pool, &t, nullptr);
    // A failed creation comes back as if it were the result of call. D3DERR_INVALIDCALL alone
    // therefore does not prove that call ran; the call name expected in the debugger line tells
    // the two apart.
    if (FAILED(hr))
        return hr;
    hr = call(t);
    // call only borrows the texture. It must undo a lock or binding it made before it returns,
    // because the reference is dropped here.
    t->Release();
    return hr;
}

// Runs call with a managed vertex buffer of length bytes, released afterwards. A failed creation
// is returned in place of call's result, as in WithTexture.
template <class F>
HRESULT WithVertexBuffer(IDirect3DDevice9* dev, UINT length, F call)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    // FVF 0 ties the buffer to no vertex format, so length is not measured against a vertex size
    // and the case alone decides how the bytes are read.
    HRESULT hr = dev->CreateVertexBuffer(length, 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
    if (FAILED(hr))
        return hr;
    hr = call(vb);
    vb->Release();
    return hr;
}

// Runs call with the device's back buffer.
template <class F>
HRESULT WithBackBuffer(IDirect3DDevice9* dev, F call)
{
    IDirect3DSurface9* bb = nullptr;
    HRESULT hr = dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    if (FAILED(hr))
        return hr;
    hr = call(bb);
    // GetBackBuffer adds a reference. Keeping it would leave the back buffer referenced after the
    // case, which makes a later Reset fail.
    bb->Release();
    return hr;
}

// Runs call between BeginScene and EndScene and returns call's result. If the scene cannot begin,
// call does not run and that failure is returned.
template <class F>
HRESULT InScene(IDirect3DDevice9* dev, F call)
{
    HRESULT hr = dev->BeginScene();
    if (FAILED(hr))
        return hr;
    hr = call();
    // The scene is closed even when call was refused, and EndScene's own result is dropped so that
    // it cannot hide call's. In BeginASceneTwice the refused inner BeginScene leaves the outer
    // scene open, and this line ends it.
    dev->EndScene();
    return hr;
}

// Three vertices of x, y, z and rhw, matching D3DFVF_XYZRHW: four floats, so a stride of 16 bytes.
const float kTriangle[3][4] = {{0, 0, 0.5f, 1}, {4, 0, 0.5f, 1}, {0, 4, 0.5f, 1}};

// A declaration of `count` distinct FLOAT1 elements, then D3DDECL_END.
std::vector<D3DVERTEXELEMENT9> DistinctElements(int count)
{
    std::vector<D3DVERTEXELEMENT9> e;
    // Usage and usage index together count in base 16, so no pair repeats, and each 4-byte float
    // starts where the last one ended. Element 63 gets offset 252, usage 3, index 15; element 64
    // gets offset 256, usage 4, index 0.
    for (int i = 0; i < count; ++i)
        e.push_back({0, WORD(4 * i), D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, BYTE(i / 16), BYTE(i % 16)});
    // The end marker is not part of count, so the vector holds count + 1 entries.
    e.push_back(D3DDECL_END());
    return e;
}

// Each entry gives the test's name, the call expected in the debugger line, the expected reason,
// and the code that provokes it. Names must be unique and made of letters, digits or underscores,
// since GoogleTest builds test names from them. The outer lambdas capture nothing, which lets them
// convert to the plain function pointer in Refusal. A case should break one rule only, or the line
// may give another reason.
const Refusal kRefusals[] = {
    // ---- The Direct3D object
    {"CreateDeviceOnAMissingAdapter", "CreateDevice", "adapter 7 (there are 1)",
     [](IDirect3D9* d3d, IDirect3DDevice9*) {
         // With one adapter the only valid index is 0. The flag and the parameters are those of an
         // ordinary windowed device, so the index is what is at fault.
         return CreateDeviceWith(d3d, 7, D3DCREATE_SOFTWARE_VERTEXPROCESSING, Windowed());
     }},
    {"CreateDeviceWithoutVertexProcessing", "CreateDevice", "not exactly one of the vertex processing flags",
     [](IDirect3D9* d3d, IDirect3DDevice9*) { return CreateDeviceWith(d3d, 0, 0, Windowed()); }},
    {"CreateDevicePureWithSoftwareProcessing", "CreateDevice", "a pure device needs hardware vertex processing",
     [](IDirect3D9* d3d, IDirect3DDevice9*) {
         // Software processing is one vertex processing flag, so the rule of exactly one holds and
         // the refusal comes from its combination with D3DCREATE_PUREDEVICE.
         return CreateDeviceWith(d3d, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, Windowed());
     }},
    {"CreateDeviceWithMultisampling", "CreateDevice", "MultiSampleType 2",
     [](IDirect3D9* d3d, IDirect3DDevice9*) {
         D3DPRESENT_PARAMETERS p = Windowed();
         p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
         return CreateDeviceWith(d3d, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING, p);
     }},
    {"CreateDeviceFullScreenInAnUnknownMode", "CreateDevice", "13 x 7 at 0 Hz is not a display mode",
     [](IDirect3D9* d3d, IDirect3DDevice9*) {
         D3DPRESENT_PARAMETERS p = Windowed();
         p.Windowed = FALSE;
         p.BackBufferWidth = 13;
         p.BackBufferHeight = 7;
         // A non-null value, so that a missing window is not what gets reported; the size is the
         // intended fault.
         p.hDeviceWindow = reinterpret_cast<HWND>(1);
         return CreateDeviceWith(d3d, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING, p);
     }},
    {"CreateDeviceFullScreenWithoutFormat", "CreateDevice", "a full-screen back buffer needs a format",
     [](IDirect3D9* d3d, IDirect3DDevice9*) {
         D3DDISPLAYMODE mode{};
         // Takes a size from the adapter's own mode list, so that the size is acceptable and the
         // missing format is left as the only fault.
         d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &mode);
         D3DPRESENT_PARAMETERS p = Windowed();
         p.Windowed = FALSE;
         p.BackBufferWidth = mode.Width;
         p.BackBufferHeight = mode.Height;
         p.BackBufferFormat = D3DFMT_UNKNOWN;
         p.hDeviceWindow = reinterpret_cast<HWND>(1);
         return CreateDeviceWith(d3d, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING, p);
     }},
    {"CheckDeviceTypeFullScreenWithoutFormat", "CheckDeviceType", "not D3DFMT_UNKNOWN",
     [](IDirect3D9* d3d, IDirect3DDevice9*) {
         // FALSE asks about full screen. D3DFMT_UNKNOWN can stand for the current display format
         // only in windowed mode.
         return d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, FALSE);
     }},
    {"CheckDeviceFormatOnANonDisplayFormat", "CheckDeviceFormat", "adapter format 21 is not a display format",
     [](IDirect3D9* d3d, IDirect3DDevice9*) {
         // The third argument is the display format. D3DFMT_A8R8G8B8 (21) has alpha and is refused
         // there, though the same value is a fine texture format in the last argument;
         // D3DFMT_X8R8G8B8 is 22.
         return d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
     }},
    {"EnumAdapterModesPastTheLast", "EnumAdapterModes", "mode 100000 of format 22",
     [](IDirect3D9* d3d, IDirect3DDevice9*) {
         D3DDISPLAYMODE m;
         return d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 100000, &m);
     }},
    {"GetAdapterIdentifierWithoutOutput", "GetAdapterIdentifier", "pIdentifier is null",
     [](IDirect3D9* d3d, IDirect3DDevice9*) { return d3d->GetAdapterIdentifier(0, 0, nullptr); }},

    // ---- Resource creation: arguments, pools, formats, sizes
    {"CreateTextureOfWidthZero", "CreateTexture", "Width 0",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DTexture9* t = nullptr;
         // Only Width is wrong. No Release follows here or in the similar creation cases, as the
         // refused call is expected to make no object.
         return dev->CreateTexture(0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
     }},
    {"CreateTextureLargerThanTheCaps", "CreateTexture", "8192 x 8 is larger than the device's textures (4096 x 4096)",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DTexture9* t = nullptr;
         // The height of 8 is within the limit, so exceeding it in one dimension is enough: 8192
         // against 4096.
         return dev->CreateTexture(8192, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
     }},
    {"CreateRenderTargetTextureInTheManagedPool", "CreateTexture", "a render-target texture in pool 1",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DTexture9* t = nullptr;
         // Render targets live in D3DPOOL_DEFAULT; the 1 in the expected reason is the value of
         // D3DPOOL_MANAGED.
         return dev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
     }},
    {"CreateDynamicManagedTexture", "CreateTexture", "a dynamic texture in D3DPOOL_MANAGED",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DTexture9* t = nullptr;
         return dev->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
     }},
    {"CreateTextureOfADepthFormat", "CreateTexture", "format 75 is not a texture format",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DTexture9* t = nullptr;
         return dev->CreateTexture(8, 8, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &t, nullptr);
     }},
    {"CreateTextureWithASharedHandle", "CreateTexture", "pSharedHandle is not null",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DTexture9* t = nullptr;
         HANDLE shared = nullptr;
         // The handle itself is null, but its address is not, and the address is what the call
         // receives. The default pool keeps the pool from being the fault.
         return dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, &shared);
     }},
    {"CreateScratchVertexBuffer", "CreateVertexBuffer", "Pool 3",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DVertexBuffer9* vb = nullptr;
         return dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_SCRATCH, &vb, nullptr);
     }},
    {"CreateVertexBufferShorterThanItsVertex", "CreateVertexBuffer", "Length 8 is less than one vertex of FVF 0x2",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DVertexBuffer9* vb = nullptr;
         // D3DFVF_XYZ (0x2) is three floats, 12 bytes a vertex, so 8 bytes cannot hold even one.
         return dev->CreateVertexBuffer(8, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb, nullptr);
     }},
    {"CreateIndexBufferOfAColourFormat", "CreateIndexBuffer", "format 21",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DIndexBuffer9* ib = nullptr;
         return dev->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr);
     }},
    {"CreateDepthStencilSurfaceOfAColourFormat", "CreateDepthStencilSurface", "format 22 is not a depth format",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DSurface9* s = nullptr;
         return dev->CreateDepthStencilSurface(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &s, nullptr);
     }},
    {"CreateManagedOffscreenPlainSurface", "CreateOffscreenPlainSurface", "Pool 1",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DSurface9* s = nullptr;
         return dev->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &s, nullptr);
     }},
    {"CreateVertexDeclarationWithAUsageTwice", "CreateVertexDeclaration",
     "element 1 (stream 0, offset 12, type 2, method 0, usage 0, index 0): the same usage",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // The offsets 0 and 12 do not overlap, which leaves the repeated pair of usage and usage
         // index as the only fault. The reason names the second of the two, element 1.
         const D3DVERTEXELEMENT9 elements[] = {
             {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
             {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
             D3DDECL_END()};
         IDirect3DVertexDeclaration9* decl = nullptr;
         return dev->CreateVertexDeclaration(elements, &decl);
     }},
    {"CreateVertexDeclarationOfSixtyFiveElements", "CreateVertexDeclaration",
     "element 64 (stream 0, offset 256, type 0, method 0, usage 4, index 0): a declaration has at most 64 elements",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DVertexDeclaration9* decl = nullptr;
         // The temporary vector lives until the end of the full expression, so data() stays valid
         // during the call. The element refused is the 65th, whose offset 256 and usage 4 appear
         // in the expected reason.
         return dev->CreateVertexDeclaration(DistinctElements(65).data(), &decl);
     }},
    {"CreateVertexShaderWithoutTokens", "CreateVertexShader", "pFunction is null",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DVertexShader9* vs = nullptr;
         return dev->CreateVertexShader(nullptr, &vs);
     }},

    // ---- Locks
    {"LockALockedLevel", "IDirect3DTexture9::LockRect", "the surface is locked already",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithTexture(dev, 0, D3DPOOL_MANAGED, [](IDirect3DTexture9* t) {
             D3DLOCKED_RECT a, b;
             // This lock is expected to succeed; it puts the level in the state that the second
             // lock is refused for.
             t->LockRect(0, &a, nullptr, 0);
             const HRESULT hr = t->LockRect(0, &b, nullptr, 0);
             // Undoes the first lock before WithTexture releases the texture. The result was
             // stored earlier, so this call cannot change it.
             t->UnlockRect(0);
             return hr;
         });
     }},
    {"LockADefaultPoolTexture", "IDirect3DTexture9::LockRect", "locks only with D3DUSAGE_DYNAMIC",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithTexture(dev, 0, D3DPOOL_DEFAULT, [](IDirect3DTexture9* t) {
             D3DLOCKED_RECT r;
             // Usage 0 leaves out D3DUSAGE_DYNAMIC, without which a default-pool texture cannot be
             // locked.
             return t->LockRect(0, &r, nullptr, 0);
         });
     }},
    {"UnlockAnUnlockedSurface", "IDirect3DSurface9::UnlockRect", "the surface is not locked",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DSurface9* s = nullptr;
         // A system-memory surface can be locked, so the refusal below is about the missing lock
         // and not about the kind of surface.
         HRESULT hr = dev->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr);
         if (FAILED(hr))
             return hr;
         hr = s->UnlockRect();
         s->Release();
         return hr;
     }},
    {"LockPastTheBuffersEnd", "IDirect3DVertexBuffer9::Lock", "32 bytes at offset 48 of a 64-byte buffer",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithVertexBuffer(dev, 64, [](IDirect3DVertexBuffer9* vb) {
             void* p = nullptr;
             // Offset and size each fit in the 64 bytes, but their sum does not: 48 + 32 = 80.
             return vb->Lock(48, 32, &p, 0);
         });
     }},
    {"LockABackBufferThatIsNotLockable", "IDirect3DSurface9::LockRect", "the surface is not lockable",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithBackBuffer(dev, [](IDirect3DSurface9* bb) {
             D3DLOCKED_RECT r;
             // This relies on the fixture's device having been made without
             // D3DPRESENTFLAG_LOCKABLE_BACKBUFFER.
             return bb->LockRect(&r, nullptr, 0);
         });
     }},

    // ---- Scenes and drawing
    {"DrawOutsideAScene", "DrawPrimitiveUP", "outside a scene (BeginScene)",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // The layout, the data and the stride of 16 agree, so the missing BeginScene is the only
         // fault.
         dev->SetFVF(D3DFVF_XYZRHW);
         return dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, 16);
     }},
    {"BeginASceneTwice", "BeginScene", "a scene has begun already",
     [](IDirect3D9*, IDirect3DDevice9* dev) { return InScene(dev, [dev] { return dev->BeginScene(); }); }},
    {"EndASceneNeverBegun", "EndScene", "no scene has begun",
     [](IDirect3D9*, IDirect3DDevice9* dev) { return dev->EndScene(); }},
    {"DrawAnUnknownPrimitiveType", "DrawPrimitive", "primitive type 9",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // The defined primitive types run from 1 to 6.
         return InScene(dev, [dev] { return dev->DrawPrimitive(D3DPRIMITIVETYPE(9), 0, 1); });
     }},
    {"DrawIndexedWithoutIndices", "DrawIndexedPrimitive", "no index buffer is set",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return InScene(dev, [dev] { return dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1); });
     }},
    {"DrawWithoutAVertexLayout", "DrawPrimitive", "neither an FVF nor a vertex declaration is set",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // Clears the vertex layout, so the case does not depend on what was set before it.
         dev->SetFVF(0);
         return InScene(dev, [dev] { return dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); });
     }},
    {"DrawFromAStreamNotSet", "DrawPrimitive", "stream 0, which element 0 of the vertex layout reads, is not set",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // Sets a layout but no stream. Element 0 is the position, which this FVF reads from
         // stream 0.
         dev->SetFVF(D3DFVF_XYZRHW);
         return InScene(dev, [dev] { return dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); });
     }},
    {"DrawWithoutAPosition", "DrawPrimitiveUP", "the vertex layout has no position and no vertex shader is set",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         dev->SetFVF(D3DFVF_DIFFUSE);
         // One DWORD per vertex is the whole of D3DFVF_DIFFUSE, hence the stride of 4. The data is
         // complete for one triangle, and only the position is lacking.
         const DWORD colours[3] = {};
         return InScene(dev, [dev, &colours] { return dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, colours, 4); });
     }},
    {"DrawPastTheStreamsEnd", "DrawPrimitive", "a vertex it reads lies before vertex 0 or past its stream's end",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithVertexBuffer(dev, 48, [dev](IDirect3DVertexBuffer9* vb) {
             dev->SetFVF(D3DFVF_XYZRHW);
             dev->SetStreamSource(0, vb, 0, 16);
             // The 48 bytes hold vertices 0 to 2 at 16 bytes each. A triangle starting at vertex 1
             // reads 1, 2 and 3, and vertex 3 would take up bytes 48 to 63.
             const HRESULT hr = InScene(dev, [dev] { return dev->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1); });
             // Unbinds the buffer so that the device no longer refers to it when WithVertexBuffer
             // drops its reference.
             dev->SetStreamSource(0, nullptr, 0, 0);
             return hr;
         });
     }},
    {"StretchRectInsideAScene", "StretchRect", "inside a scene",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithBackBuffer(dev, [dev](IDirect3DSurface9* bb) {
             // The back buffer is both source and destination, yet the expected reason is the
             // scene, so that is the check which has to report.
             return InScene(dev, [dev, bb] { return dev->StretchRect(bb, nullptr, bb, nullptr, D3DTEXF_NONE); });
         });
     }},
    {"ClearZOutsideZeroToOne", "Clear", "Z 1.5 (0 to 1)",
     [](IDirect3D9*, IDirect3DDevice9* dev) { return dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0); }},
    {"ClearWithUnknownFlags", "Clear", "Flags 0x10",
     [](IDirect3D9*, IDirect3DDevice9* dev) { return dev->Clear(0, nullptr, 0x10, 0, 1.0f, 0); }},

    // ---- Copies between surfaces: pools and sizes
    {"UpdateSurfaceBetweenTheWrongPools", "UpdateSurface", "from pool 1 to pool 2",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithTexture(dev, 0, D3DPOOL_MANAGED, [dev](IDirect3DTexture9* t) {
             IDirect3DSurface9* level = nullptr;
             t->GetSurfaceLevel(0, &level);
             IDirect3DSurface9* plain = nullptr;
             // Size and format match the texture level, which leaves the pools as the fault.
             // UpdateSurface copies from system memory (2) to the default pool, and here the
             // source is managed (1).
             dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr);
             const HRESULT hr = dev->UpdateSurface(level, nullptr, plain, nullptr);
             plain->Release();
             // GetSurfaceLevel added a reference of its own, which must go besides the one
             // WithTexture holds on the texture.
             level->Release();
             return hr;
         });
     }},
    {"ColorFillOutsideTheSurface", "ColorFill", "pRect (0, 0)-(40, 8) is empty or outside the 32 x 32 surface",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithBackBuffer(dev, [dev](IDirect3DSurface9* bb) {
             // The right edge at 40 passes the 32-pixel width; the height of 8 fits.
             const RECT r{0, 0, 40, 8};
             return dev->ColorFill(bb, &r, 0);
         });
     }},
    {"GetRenderTargetDataOfAnotherSize", "GetRenderTargetData", "32 x 32 of format 22 into 8 x 8 of format 22",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithBackBuffer(dev, [dev](IDirect3DSurface9* bb) {
             IDirect3DSurface9* copy = nullptr;
             // The pool and the format suit a copy from the back buffer, so only the size of 8 x 8
             // against 32 x 32 is wrong.
             dev->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
             const HRESULT hr = dev->GetRenderTargetData(bb, copy);
             copy->Release();
             return hr;
         });
     }},

    // ---- Targets and states
    {"SetASecondRenderTarget", "SetRenderTarget", "render target 1 (the device has one)",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithBackBuffer(dev, [dev](IDirect3DSurface9* bb) { return dev->SetRenderTarget(1, bb); });
     }},
    {"SetAColourSurfaceAsDepthStencil", "SetDepthStencilSurface", "not a depth-stencil surface",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         return WithBackBuffer(dev, [dev](IDirect3DSurface9* bb) { return dev->SetDepthStencilSurface(bb); });
     }},
    {"SetAViewportLargerThanTheTarget", "SetViewport", "33 x 32 at (0, 0) is empty or not inside the 32 x 32",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // One pixel too wide: 0 + 33 exceeds 32, while the height of 32 just fits.
         const D3DVIEWPORT9 vp{0, 0, 33, 32, 0.0f, 1.0f};
         return dev->SetViewport(&vp);
     }},
    {"SetASpotLightWithPhiBelowTheta", "SetLight", "light 2: Theta 1, Phi 0.5",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         D3DLIGHT9 l{};
         l.Type = D3DLIGHT_SPOT;
         l.Range = 10.0f;
         // Theta is the inner cone's angle and Phi the outer one's, so Phi may not be the smaller.
         // Both values are otherwise in range.
         l.Theta = 1.0f;
         l.Phi = 0.5f;
         return dev->SetLight(2, &l);
     }},
    {"GetALightNeverSet", "GetLight", "light 5 was never set",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         D3DLIGHT9 l;
         return dev->GetLight(5, &l);
     }},
    {"SetAnUnknownTransform", "SetTransform", "transform 4 is not one the device keeps",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         const D3DMATRIX m{};
         // 4 falls in a gap between the defined values: view is 2, projection is 3, and the
         // texture transforms start at 16.
         return dev->SetTransform(D3DTRANSFORMSTATETYPE(4), &m);
     }},
    {"SetAnUnknownRenderState", "SetRenderState", "render state 5",
     [](IDirect3D9*, IDirect3DDevice9* dev) { return dev->SetRenderState(D3DRENDERSTATETYPE(5), 0); }},
    {"SetAScratchTexture", "SetTexture", "sampler 0: a D3DPOOL_SCRATCH texture cannot be sampled",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // Creating a scratch texture is allowed, so WithTexture gets past its first step and the
         // refusal comes from SetTexture.
         return WithTexture(dev, 0, D3DPOOL_SCRATCH, [dev](IDirect3DTexture9* t) { return dev->SetTexture(0, t); });
     }},
    {"SetAStrideAboveTheCaps", "SetStreamSource", "stream 0: Stride 256 (at most 255)",
     [](IDirect3D9*, IDirect3DDevice9* dev) { return dev->SetStreamSource(0, nullptr, 0, 256); }},
    {"SetConstantsPastTheLastRegister", "SetVertexShaderConstantF",
     "StartRegister 90, Vector4fCount 10 (the device has 96 registers)",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // Ten registers of four floats need 40 values, so the array is long enough. The range is
         // at fault: 90 + 10 = 100, past the 96 registers.
         const float c[40] = {};
         return dev->SetVertexShaderConstantF(90, c, 10);
     }},
    {"SetAnFvfWithNineTextureCoordinateSets", "SetFVF", "FVF 0x902: more than 8 texture coordinate sets",
     [](IDirect3D9*, IDirect3DDevice9* dev) { return dev->SetFVF(D3DFVF_XYZ | (9 << D3DFVF_TEXCOUNT_SHIFT)); }},

    // ---- State blocks
    {"EndAStateBlockNeverBegun", "EndStateBlock", "no state block is being recorded",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DStateBlock9* sb = nullptr;
         return dev->EndStateBlock(&sb);
     }},
    {"ApplyAStateBlockWhileRecording", "IDirect3DStateBlock9::Apply", "a state block is being recorded",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DStateBlock9* block = nullptr;
         // The block is made before recording starts, so that Apply is called on a finished block
         // and recording is the only thing wrong.
         HRESULT hr = dev->CreateStateBlock(D3DSBT_ALL, &block);
         if (FAILED(hr))
             return hr;
         dev->BeginStateBlock();
         hr = block->Apply();
         IDirect3DStateBlock9* recorded = nullptr;
         // Ends the recording so that the device does not stay in that mode. It hands over a new
         // block, which is released along with the first.
         dev->EndStateBlock(&recorded);
         recorded->Release();
         block->Release();
         return hr;
     }},

    // ---- Reset
    {"ResetWithADefaultPoolResourceAlive", "Reset", "1 default-pool resources or state blocks are still alive",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // The lambda leaves its texture unnamed because only its being alive matters: WithTexture
         // releases it after Reset has been refused. The count of 1 in the expected reason is this
         // texture, so nothing else of the kind may be alive on the fixture's device.
         return WithTexture(dev, 0, D3DPOOL_DEFAULT, [dev](IDirect3DTexture9*) {
             D3DPRESENT_PARAMETERS p = Windowed();
             return dev->Reset(&p);
         });
     }},
    {"ResetWithABadSwapEffect", "Reset", "SwapEffect 9",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         D3DPRESENT_PARAMETERS p = Windowed();
         p.SwapEffect = D3DSWAPEFFECT(9);
         return dev->Reset(&p);
     }},

    // ---- What the device does not offer
    {"SetAClipPlane", "SetClipPlane", "the device has no user clip planes",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         // Plane index and coefficients are ordinary values; the refusal is about the device
         // having no clip planes at all.
         const float plane[4] = {0, 1, 0, 0};
         return dev->SetClipPlane(0, plane);
     }},
    {"SetACursorOfTheWrongFormat", "SetCursorProperties", "the bitmap's format is 22, not D3DFMT_A8R8G8B8",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DSurface9* s = nullptr;
         // The format is X8R8G8B8 (22), where a cursor bitmap needs A8R8G8B8 (21).
         dev->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SCRATCH, &s, nullptr);
         const HRESULT hr = dev->SetCursorProperties(0, 0, s);
         s->Release();
         return hr;
     }},
    {"GetAFaceACubeDoesNotHave", "IDirect3DCubeTexture9::GetCubeMapSurface", "face 6 (0 to 5)",
     [](IDirect3D9*, IDirect3DDevice9* dev) {
         IDirect3DCubeTexture9* cube = nullptr;
         HRESULT hr = dev->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr);
         if (FAILED(hr))
             return hr;
         IDirect3DSurface9* face = nullptr;
         // Level 0 exists, so only the face is wrong: a cube has faces 0 to 5. face stays without
         // a surface to release.
         hr = cube->GetCubeMapSurface(D3DCUBEMAP_FACES(6), 0, &face);
         cube->Release();
         return hr;
     }},
};

// Joins the fixture, which supplies d3d and dev, with the table entry that GetParam returns.
struct Refusals : DeviceTest, ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, GiveInvalidCallAndOneLineNamingTheCallAndTheReason)
{
    const Refusal& c = GetParam();
    // Drops what was written before the case, such as during the fixture's setup, so that the
    // captured text comes from the case alone.
    win32::testing::ClearDebugOutput();
    EXPECT_EQ(c.run(d3d, dev), D3DERR_INVALIDCALL);
    const std::string out = win32::testing::DebugOutput();
    // Checks the text as well as the result code, because a helper's failed creation could return
    // the same code while naming a different call.
    ExpectRefusalLine(out, "Direct3D9", c.call, c.reason);
}

// Uses the entry's name as the test's suffix in place of an index, so a failing case can be picked
// out and run by name.
INSTANTIATE_TEST_SUITE_P(Cases, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Questions whose answer is "no" are not refusals: they write nothing.
TEST_F(DeviceTest, AnswersThatAreNotRefusalsWriteNothing)
{
    // Cleared once for the four questions below; the check at the end covers what they wrote
    // together.
    win32::testing::ClearDebugOutput();
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr),
        D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE), D3DERR_NOTAVAILABLE);
    IDirect3DSurface9* none = nullptr;
    // Asking for target 1 is answered with D3DERR_NOTFOUND and no line, whereas setting target 1
    // is a refusal in the table above.
    EXPECT_EQ(dev->GetRenderTarget(1, &none), D3DERR_NOTFOUND);
    EXPECT_EQ(win32::testing::DebugOutput(), "");
}

// The limit's other side: 64 elements and the end marker make a declaration.
TEST_F(DeviceTest, ADeclarationOfSixtyFourElementsIsMade)
{
    win32::testing::ClearDebugOutput();
    IDirect3DVertexDeclaration9* decl = nullptr;
    // The last element has offset 252, usage 3 and index 15. ASSERT_EQ leaves the test on failure,
    // so decl is not used below unless it was made.
    ASSERT_EQ(dev->CreateVertexDeclaration(DistinctElements(64).data(), &decl), S_OK);
    UINT n = 0;
    // A null array asks only for the number of elements.
    EXPECT_EQ(decl->GetDeclaration(nullptr, &n), S_OK);
    // The count includes the end marker: 64 + 1.
    EXPECT_EQ(n, 65u);
    decl->Release();
    EXPECT_EQ(win32::testing::DebugOutput(), "");
}

} // namespace
