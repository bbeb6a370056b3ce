// The device's life cycle, resources, state and state blocks.
#include <cmath>

#include "device_fixture.h"

namespace {

using Device = DeviceTest;

// Follows exact counts, so the order of the calls matters. The device starts at 1 and the texture
// adds 1, hence the 3 after AddRef.
TEST_F(Device, ReferenceCountsOfDeviceAndResources)
{
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), S_OK);
    // A texture holds its device: releasing the device while it lives leaves a count above zero.
    EXPECT_EQ(dev->AddRef(), 3u);
    // Of the two left, one is the fixture's and one the texture's.
    EXPECT_EQ(dev->Release(), 2u);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), S_OK);
    // One from creation, one from the level and one from this AddRef.
    EXPECT_EQ(t->AddRef(), 3u); // the level counts on its texture
    t->Release();
    level->Release();
    // Bindings do not keep the device alive.
    dev->SetTexture(0, t);
    // The count reaches zero while stage 0 still binds the texture. The binding keeps the object
    // usable, and GetTexture below returns the same pointer with a new reference.
    EXPECT_EQ(t->Release(), 0u);
    IDirect3DBaseTexture9* bound = nullptr;
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(t));
    bound->Release();

    IDirect3DSurface9* bb = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), S_OK);
    // One is the fixture's own reference. The texture gave up its hold on the device when its
    // count reached zero.
    EXPECT_EQ(bb->Release(), 1u); // the back buffer's count is the device's

    IDirect3D9* obj = nullptr;
    ASSERT_EQ(dev->GetDirect3D(&obj), S_OK);
    EXPECT_EQ(obj, d3d);
    // GetDirect3D adds a reference, which has to be given back before TearDown releases d3d.
    obj->Release();

    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), S_OK);
    // The count was 2, the fixture's reference and the buffer's, so giving up the fixture's own
    // leaves 1.
    EXPECT_EQ(dev->Release(), 1u); // vb holds one
    EXPECT_EQ(vb->Release(), 0u);
    // Without this, TearDown would call Release on a device that is already destroyed.
    dev = nullptr; // the last reference went with the buffer
}

// Scenes do not nest. The refused second BeginScene leaves the first scene open, so the EndScene
// after it still succeeds.
TEST_F(Device, ScenesMustPair)
{
    EXPECT_EQ(dev->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->BeginScene(), S_OK);
    EXPECT_EQ(dev->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->EndScene(), S_OK);
    EXPECT_EQ(dev->EndScene(), D3DERR_INVALIDCALL);
    TLVertex v[3] = {};
    dev->SetFVF(kTLFvf);
    // The format and vertex data are in order; the draw is refused because no scene is open.
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(TLVertex)), D3DERR_INVALIDCALL);
}

// Has to run on an untouched device: Create sets no state, so the values read are the device's
// own.
TEST_F(Device, DocumentedDefaults)
{
    // D3DRS_ZENABLE starts as D3DZB_TRUE because the device is created with a depth buffer;
    // without one, Direct3D 9 starts it at D3DZB_FALSE.
    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } render[] = {{D3DRS_ZENABLE, D3DZB_TRUE},
                  {D3DRS_FILLMODE, D3DFILL_SOLID},
                  {D3DRS_ZWRITEENABLE, TRUE},
                  {D3DRS_SRCBLEND, D3DBLEND_ONE},
                  {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                  {D3DRS_CULLMODE, D3DCULL_CCW},
                  {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                  {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
                  {D3DRS_LIGHTING, TRUE},
                  {D3DRS_CLIPPING, TRUE},
                  {D3DRS_COLORWRITEENABLE, 0xF},
                  {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
                  {D3DRS_STENCILMASK, 0xFFFFFFFF},
                  {D3DRS_BLENDOP, D3DBLENDOP_ADD},
                  {D3DRS_FOGEND, 0x3F800000},
                  {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
                  {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}};
    for (auto& r : render) {
        DWORD v = 0;
        ASSERT_EQ(dev->GetRenderState(r.state, &v), S_OK);
        // The state number in the message tells which row failed, since the loop goes on after a
        // mismatch.
        EXPECT_EQ(v, r.value) << "state " << r.state;
    }
    DWORD v;
    // Stage 0 starts enabled and stage 1 disabled, so a single texture works with no stage setup.
    dev->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    dev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    dev->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_SELECTARG1));
    // A stage's coordinate index defaults to its own number, so stage 3 gives 3 and not 0.
    dev->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &v);
    EXPECT_EQ(v, 3u);
    dev->GetSamplerState(0, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_POINT));
    dev->GetSamplerState(5, D3DSAMP_ADDRESSU, &v);
    EXPECT_EQ(v, DWORD(D3DTADDRESS_WRAP));
    // The starting viewport spans the back buffer, so its width is the fixture's.
    D3DVIEWPORT9 vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, width);
    EXPECT_EQ(vp.MaxZ, 1.0f);
    // Values outside the valid sets are refused: 3 is not a Direct3D 9 render state, stages run
    // from 0 to 7 and samplers from 0 to 15.
    EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATETYPE(3), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(8, D3DTSS_COLOROP, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetSamplerState(16, D3DSAMP_MINFILTER, 0), D3DERR_INVALIDCALL);
}

// Reset has to fail twice, once for the buffer and once for the state block, and succeed when both
// are gone. The managed texture lives through all three calls, which shows that it does not block
// Reset.
TEST_F(Device, ResetRefusedWhileDefaultPoolResourceOrStateBlockLives)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr),
              S_OK);
    // 4 x 4 texels need 16 values.
    IDirect3DTexture9* managed = Texture(4, 4, 1, {std::vector<uint32_t>(16, 0xFF123456)});
    D3DPRESENT_PARAMETERS p = Params(48, 40);
    EXPECT_EQ(dev->Reset(&p), D3DERR_INVALIDCALL);
    vb->Release();

    IDirect3DStateBlock9* sb = nullptr;
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_ALL, &sb), S_OK);
    EXPECT_EQ(dev->Reset(&p), D3DERR_INVALIDCALL);
    sb->Release();

    // Changes one value of several kinds of state, so that the checks after Reset can tell a
    // restored default from a value that was left alone.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    dev->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // The matrix is zero apart from _11, while the default is the identity, so _11 has to go from
    // 2 back to 1.
    D3DMATRIX m{};
    m._11 = 2;
    dev->SetTransform(D3DTS_WORLD, &m);
    dev->SetTexture(0, managed);
    float c[4] = {1, 2, 3, 4};
    dev->SetVertexShaderConstantF(33, c, 1);
    // The texture is still bound at stage 0 here; that does not hold Reset back, but the binding
    // is cleared.
    ASSERT_EQ(dev->Reset(&p), S_OK);

    // Every state is back to its default; the managed texture survived.
    DWORD v;
    dev->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, DWORD(D3DCULL_CCW));
    dev->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    dev->GetSamplerState(1, D3DSAMP_MAGFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_POINT));
    dev->GetTransform(D3DTS_WORLD, &m);
    EXPECT_EQ(m._11, 1.0f);
    IDirect3DBaseTexture9* bound = nullptr;
    dev->GetTexture(0, &bound);
    // A null result carries no reference, so there is nothing to release.
    EXPECT_EQ(bound, nullptr);
    float back[4];
    dev->GetVertexShaderConstantF(33, back, 1);
    EXPECT_EQ(back[0], 0.0f);
    D3DVIEWPORT9 vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 48u);
    EXPECT_EQ(vp.Height, 40u);
    IDirect3DSurface9* bb = nullptr;
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    D3DSURFACE_DESC d;
    bb->GetDesc(&d);
    EXPECT_EQ(d.Width, 48u);
    // GetBackBuffer added a reference that counts on the device; keeping it would fail the zero
    // check in TearDown.
    bb->Release();
    D3DSURFACE_DESC td;
    EXPECT_EQ(managed->GetLevelDesc(0, &td), S_OK);
    managed->Release();
    // Keeps the fixture in step with the new back buffer, since Pixel uses width as its row
    // length.
    width = 48, height = 40;
}

// Covers both kinds of block: one recorded between BeginStateBlock and EndStateBlock, which holds
// just the states set in between, and one created from the current state.
TEST_F(Device, StateBlocksRecordWithoutApplyingAndRestore)
{
    ASSERT_EQ(dev->BeginStateBlock(), S_OK);
    // The refused second call does not end the recording; the Set calls below still go into the
    // block.
    EXPECT_EQ(dev->BeginStateBlock(), D3DERR_INVALIDCALL);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAREF, 8);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(dev->EndStateBlock(&block), S_OK);
    // Nothing was applied while recording.
    DWORD v;
    dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 0u);
    dev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));

    // Apply writes the recorded values to the device, which until now kept its defaults.
    ASSERT_EQ(block->Apply(), S_OK);
    dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 1u);
    dev->GetRenderState(D3DRS_ALPHAREF, &v);
    EXPECT_EQ(v, 8u);
    dev->GetSamplerState(0, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_LINEAR));

    // Capture takes the current values of the recorded states only.
    dev->SetRenderState(D3DRS_ALPHAREF, 100);
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS); // not in the block
    // Capture replaces the block's ALPHAREF of 8 with the current 100. After the change to 1,
    // Apply brings back 100, while ZFUNC stays at D3DCMP_LESS because the block does not hold it.
    ASSERT_EQ(block->Capture(), S_OK);
    dev->SetRenderState(D3DRS_ALPHAREF, 1);
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    block->Apply();
    dev->GetRenderState(D3DRS_ALPHAREF, &v);
    EXPECT_EQ(v, 100u);
    dev->GetRenderState(D3DRS_ZFUNC, &v);
    EXPECT_EQ(v, DWORD(D3DCMP_LESS));
    EXPECT_EQ(block->Release(), 0u);

    // A block of every state restores what it captured, bindings included.
    IDirect3DTexture9* t = Texture(2, 2, 1, {std::vector<uint32_t>(4, 0)});
    // Bound before CreateStateBlock, because the block takes its values at creation.
    dev->SetTexture(2, t);
    IDirect3DStateBlock9* all = nullptr;
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_ALL, &all), S_OK);
    dev->SetTexture(2, nullptr);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    all->Apply();
    IDirect3DBaseTexture9* bound = nullptr;
    dev->GetTexture(2, &bound);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(t));
    // EXPECT does not stop the test, so a failed restore could leave bound null here.
    if (bound)
        bound->Release();
    dev->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, DWORD(D3DCULL_CCW));
    t->Release();
    all->Release();
    // Apply put the texture back at stage 2 and releasing t does not unbind it, so the stage is
    // cleared by hand.
    dev->SetTexture(2, nullptr);
}

// Walks the device through its states: D3DERR_DEVICELOST while the loss lasts,
// D3DERR_DEVICENOTRESET once it ends, and S_OK after a successful Reset.
TEST_F(Device, LossAndReset)
{
    EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
    d3d9::testing::ForceDeviceLoss(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = Params(width, height);
    // Reset cannot cut a loss short; a caller has to wait until TestCooperativeLevel returns
    // D3DERR_DEVICENOTRESET.
    EXPECT_EQ(dev->Reset(&p), D3DERR_DEVICELOST);
    // Drawing on a lost device succeeds and draws nothing.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // With the depth test off, a missing quad cannot be blamed on the depth buffer.
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFFFFFFFF), 2);
    // The white quad covers this pixel, so black proves that it was not drawn. Black reads back
    // with alpha 255 from the X8R8G8B8 target.
    EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
    d3d9::testing::EndDeviceLoss(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The injected failure applies to the next Reset only. It leaves the device waiting for a
    // reset, so the same call can be tried again.
    d3d9::testing::FailNextResets(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(dev->Reset(&p), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(dev->Reset(&p), S_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    // Present was called twice, but the call refused during the loss is not counted.
    EXPECT_EQ(d3d9::testing::GetDrawCounters(dev).presents, 1u);
}

// The need for a reset comes from the loss itself, not from a caller having seen
// D3DERR_DEVICELOST.
TEST_F(Device, LossEndedBeforeAnyoneAskedStillNeedsAReset)
{
    d3d9::testing::ForceDeviceLoss(dev);
    d3d9::testing::EndDeviceLoss(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS p = Params(width, height);
    EXPECT_EQ(dev->Reset(&p), S_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
}

// First come calls refused for their arguments, then a failure injected into the adapter.
TEST_F(Device, CreationParametersAndInjectedFailure)
{
    D3DPRESENT_PARAMETERS p = Params(16, 16);
    IDirect3DDevice9* other = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &other), D3DERR_INVALIDCALL); // no vertex processing
    // A pure device requires hardware vertex processing, so the two flags contradict each other.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
                                &p, &other),
              D3DERR_INVALIDCALL);
    // Each bad case changes one field of a fresh copy of p, so a refusal has a single cause.
    D3DPRESENT_PARAMETERS full = p;
    full.Windowed = FALSE;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &full, &other),
              D3DERR_INVALIDCALL); // full screen needs a window
    D3DPRESENT_PARAMETERS bad = p;
    bad.AutoDepthStencilFormat = D3DFMT_D15S1;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &bad, &other),
              D3DERR_INVALIDCALL);
    // None of the refused calls stored a device.
    EXPECT_EQ(other, nullptr);

    auto adapters = d3d9::testing::DefaultAdapters();
    // The result is set on the adapter's hal part alone, so the HAL device from d fails while the
    // REF device below, made with the same parameters, succeeds.
    adapters[0].hal.createDeviceResult = D3DERR_OUTOFVIDEOMEMORY;
    d3d9::testing::SetAdapters(adapters);
    IDirect3D9* d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &other),
              D3DERR_OUTOFVIDEOMEMORY);
    // ASSERT, because other is used right after and would be null on failure.
    ASSERT_EQ(d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other), S_OK);
    D3DDEVICE_CREATION_PARAMETERS cp;
    other->GetCreationParameters(&cp);
    // The device reports the type and flags it was created with, and its caps name the same type.
    EXPECT_EQ(cp.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(cp.BehaviorFlags, DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    D3DCAPS9 caps;
    other->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(other->Release(), 0u);
    d->Release();
}

// Goes from one texture's levels and locks to a table of format, pool and usage combinations, then
// to sizes that are refused.
TEST_F(Device, TexturesLevelsLocksAndPools)
{
    IDirect3DTexture9* t = nullptr;
    // Zero levels asks for the full chain, and the longer side sets its length: 64, 32, 16, 8, 4,
    // 2, 1. The height reaches 1 at level 4 and stays there.
    ASSERT_EQ(dev->CreateTexture(64, 16, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t, nullptr), S_OK);
    EXPECT_EQ(t->GetLevelCount(), 7u); // 64x16 down to 1x1
    D3DSURFACE_DESC d;
    // Level 2 halves each side twice: 64 to 16 and 16 to 4.
    ASSERT_EQ(t->GetLevelDesc(2, &d), S_OK);
    EXPECT_EQ(d.Width, 16u);
    EXPECT_EQ(d.Height, 4u);
    EXPECT_EQ(d.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    // With seven levels the last valid index is 6.
    EXPECT_EQ(t->GetLevelDesc(7, &d), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
    // Two bytes per texel make at least 128 bytes a row; padding may add more.
    EXPECT_GE(lr.Pitch, 64 * 2);
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    EXPECT_EQ(t->UnlockRect(0), S_OK);
    // A level takes one lock at a time and one unlock per lock.
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    // Right and bottom are exclusive, so this is 4 texels wide and 1 high.
    RECT r{4, 2, 8, 3};
    ASSERT_EQ(t->LockRect(0, &lr, &r, 0), S_OK);
    t->UnlockRect(0);
    // The right edge of 65 passes the width of 64 by one texel.
    RECT outside{60, 0, 65, 1};
    EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
    t->Release();

    // ok tells whether creation should succeed. The same render target format is accepted in the
    // default pool and refused in the managed one, which shows that the pool decides, not the
    // format.
    struct Case {
        D3DFORMAT format;
        D3DPOOL pool;
        DWORD usage;
        bool ok;
    } cases[] = {{D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, 0, true},
                 {D3DFMT_L8, D3DPOOL_SYSTEMMEM, 0, true},
                 {D3DFMT_A8L8, D3DPOOL_SCRATCH, 0, true},
                 {D3DFMT_V8U8, D3DPOOL_MANAGED, 0, true},
                 {D3DFMT_Q8W8V8U8, D3DPOOL_MANAGED, 0, true},
                 {D3DFMT_A8, D3DPOOL_MANAGED, 0, true},
                 {D3DFMT_DXT1, D3DPOOL_MANAGED, 0, false},
                 {D3DFMT_D16, D3DPOOL_DEFAULT, 0, false},
                 {D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, true},
                 {D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DUSAGE_RENDERTARGET, false},
                 {D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DUSAGE_DYNAMIC, false}};
    for (const Case& c : cases) {
        IDirect3DTexture9* x = nullptr;
        EXPECT_EQ(SUCCEEDED(dev->CreateTexture(4, 4, 1, c.usage, c.format, c.pool, &x, nullptr)), c.ok)
            << "format " << c.format << " pool " << c.pool;
        // x starts as null in each round, so the lock check is skipped where creation was refused.
        if (x) {
            // A default-pool texture without the dynamic usage cannot be locked.
            HRESULT hr = x->LockRect(0, &lr, nullptr, 0);
            // The pool alone gives the expected result because no row pairs D3DPOOL_DEFAULT with
            // D3DUSAGE_DYNAMIC.
            EXPECT_EQ(SUCCEEDED(hr), c.pool != D3DPOOL_DEFAULT) << "format " << c.format;
            if (SUCCEEDED(hr))
                x->UnlockRect(0);
            x->Release();
        }
    }
    // Too wide and zero wide are both refused, even though the rest of the arguments are valid.
    EXPECT_EQ(dev->CreateTexture(8192, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
}

// A lock may end exactly at the buffer's 100 bytes but not one byte further.
TEST_F(Device, BufferLocksStayInBounds)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(100, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr), S_OK);
    void* p = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), S_OK);
    EXPECT_NE(p, nullptr);
    vb->Unlock();
    // 96 + 4 = 100, the exact end.
    EXPECT_EQ(vb->Lock(96, 4, &p, D3DLOCK_NOOVERWRITE), S_OK);
    vb->Unlock();
    // 96 + 8 = 104 runs past the end.
    EXPECT_EQ(vb->Lock(96, 8, &p, 0), D3DERR_INVALIDCALL);
    // An offset beyond the end is refused even though the size is 0.
    EXPECT_EQ(vb->Lock(101, 0, &p, 0), D3DERR_INVALIDCALL);
    // The two refused locks left the buffer unlocked, so there is nothing to unlock.
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    D3DVERTEXBUFFER_DESC vd;
    vb->GetDesc(&vd);
    EXPECT_EQ(vd.Size, 100u);
    vb->Release();
    IDirect3DIndexBuffer9* ib = nullptr;
    EXPECT_EQ(dev->CreateIndexBuffer(60, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
    D3DINDEXBUFFER_DESC id;
    ib->GetDesc(&id);
    EXPECT_EQ(id.Format, D3DFMT_INDEX32);
    ib->Release();
    // D3DFMT_D16 is a depth format; index buffers take D3DFMT_INDEX16 or D3DFMT_INDEX32.
    EXPECT_EQ(dev->CreateIndexBuffer(60, 0, D3DFMT_D16, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
}

// A declaration and an FVF replace each other: setting one clears what the getter of the other
// returns.
TEST_F(Device, DeclarationsAndFvf)
{
    // Offsets are packed: three FLOAT3 elements of 12 bytes put the FLOAT2 at 36.
    D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                {0, 24, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TANGENT, 0},
                                {0, 36, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                D3DDECL_END()};
    IDirect3DVertexDeclaration9* d = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(decl, &d), S_OK);
    UINT n = 0;
    // A null array asks for the count alone, which includes the end marker: 4 + 1 = 5.
    ASSERT_EQ(d->GetDeclaration(nullptr, &n), S_OK);
    EXPECT_EQ(n, 5u);
    D3DVERTEXELEMENT9 back[5];
    d->GetDeclaration(back, &n);
    EXPECT_EQ(back[3].Offset, 36);
    // Stream 0xFF is what marks the end element.
    EXPECT_EQ(back[4].Stream, 0xFF);
    dev->SetVertexDeclaration(d);
    // Starts at 1 so that the 0 below has to come from GetFVF.
    DWORD fvf = 1;
    dev->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u);
    ASSERT_EQ(dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), S_OK);
    IDirect3DVertexDeclaration9* cur = nullptr;
    dev->GetVertexDeclaration(&cur);
    EXPECT_EQ(cur, nullptr);
    d->Release();

    // Both elements claim position with usage index 0, which may appear once.
    D3DVERTEXELEMENT9 twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                 {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                 D3DDECL_END()};
    EXPECT_EQ(dev->CreateVertexDeclaration(twice, &d), D3DERR_INVALIDCALL);
    // 40 lies beyond the last D3DDECLTYPE value.
    D3DVERTEXELEMENT9 badType[] = {{0, 0, 40, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    EXPECT_EQ(dev->CreateVertexDeclaration(badType, &d), D3DERR_INVALIDCALL);
    // An FVF holds at most eight sets of texture coordinates.
    EXPECT_EQ(dev->SetFVF(D3DFVF_XYZ | (9 << D3DFVF_TEXCOUNT_SHIFT)), D3DERR_INVALIDCALL);
}

// Reads the target in two ways: through a copy in system memory, then by locking the back buffer
// itself after a Reset that allows it.
TEST_F(Device, ReadBackThroughTheInterface)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(0, &rt), S_OK);
    IDirect3DSurface9* sys = nullptr;
    // GetRenderTargetData needs a system memory surface with the size and format of the target.
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), S_OK);
    ASSERT_EQ(dev->GetRenderTargetData(rt, sys), S_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY), S_OK);
    // The top byte of X8R8G8B8 is unused, so it is masked off before comparing.
    EXPECT_EQ(*static_cast<uint32_t*>(lr.pBits) & 0xFFFFFF, 0x336699u);
    sys->UnlockRect();
    // The back buffer is lockable only when asked for at creation.
    EXPECT_EQ(rt->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
    sys->Release();
    // Direct3D 9 wants back buffer references released before Reset.
    rt->Release();

    D3DPRESENT_PARAMETERS p = Params(width, height);
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(dev->Reset(&p), S_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // Fetched again, because the pointer from before Reset was released.
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &rt);
    ASSERT_EQ(rt->LockRect(&lr, nullptr, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(lr.pBits) & 0xFFFFFF, 0x0000FFu);
    rt->UnlockRect();
    rt->Release();
}

// Draws a triangle into the image and checks that picture, hot spot, position and visibility all
// reach the device's cursor state.
TEST_F(Device, CursorImageFromAScratchSurface)
{
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &s, nullptr), S_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), S_OK);
    // Texels left of the diagonal become opaque white and the rest transparent. Pitch is in bytes,
    // so it is divided by 4 to step in texels.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = x < y ? 0xFFFFFFFF : 0;
    s->UnlockRect();
    ASSERT_EQ(dev->SetCursorProperties(3, 4, s), S_OK);
    // A hot spot at 40 lies outside the 32 wide image. The refused call leaves the earlier 3, 4 in
    // place, as the checks below show.
    EXPECT_EQ(dev->SetCursorProperties(40, 4, s), D3DERR_INVALIDCALL);
    // ShowCursor returns the visibility from before the call, so the first call gives FALSE and
    // the second TRUE.
    EXPECT_FALSE(dev->ShowCursor(TRUE));
    EXPECT_TRUE(dev->ShowCursor(TRUE));
    dev->SetCursorPosition(100, 50, 0);
    d3d9::testing::CursorState c = d3d9::testing::GetCursorState(dev);
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.hotX, 3u);
    EXPECT_EQ(c.hotY, 4u);
    EXPECT_EQ(c.x, 100);
    ASSERT_EQ(c.argb.size(), 32u * 32u);
    // argb is packed at 32 texels a row. Row 5, column 2 has x < y and is white; row 2, column 5
    // does not and is 0.
    EXPECT_EQ(c.argb[5 * 32 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(c.argb[2 * 32 + 5], 0u);
    s->Release();
}

} // namespace
