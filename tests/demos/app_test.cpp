// The application class of one program through the testing interface: construction, start-up,
// device states, the shader constants of every update, keys and mouse, the textures and shaders
// bound for each toggle, and the life cycle of its device objects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app_fixture.h"
#include "win32_fixture.h"

namespace {

// The four registers from r as a row-major matrix (register i holds column i of the original).
D3DXMATRIX ConstantMatrix(IDirect3DDevice9* dev, UINT r)
{
    float c[16];
    dev->GetVertexShaderConstantF(r, c, 4);
    D3DXMATRIX m(c);
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    return t;
}

void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol, const char* what)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tol * std::max(1.0f, std::fabs(b.m[i][j])))
                << what << " [" << i << "][" << j << "]";
}

// World x view x projection as the programs' description gives them, computed here.
D3DXMATRIX ExpectedWvp(const D3DXMATRIX& world, float eyeZ, UINT width, UINT height)
{
    D3DXMATRIX view, proj;
    D3DXVECTOR3 eye(0, 0, eyeZ), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.05f, float(width) / float(height), 1.0f, 10000.0f);
    return world * view * proj;
}

using AppTest = DemoTest;

TEST_F(AppTest, ConstructorSetsTheProgramsDefaults)
{
    EXPECT_EQ(g_pCurrentApp, app.get());
    EXPECT_STREQ(app->strCaption, kExpect.title);
    EXPECT_EQ(app->dwStartWidth, 800u);
    EXPECT_EQ(app->dwStartHeight, 600u);
    EXPECT_TRUE(app->bAutoDepthStencil);
    EXPECT_EQ(app->dwDepthBitsMin, 16u);
    EXPECT_EQ(app->dwStencilBitsMin, 0u);
    EXPECT_FALSE(app->bFullscreenDeviceCursor);

    ASSERT_NE(app->pStatsFont, nullptr);
    ASSERT_NE(app->pHelpFont, nullptr);
    EXPECT_STREQ(app->pStatsFont->strFaceName, "Arial");
    EXPECT_EQ(app->pStatsFont->dwPointSize, 12u);
    EXPECT_EQ(app->pStatsFont->dwCreateFlags, DWORD(FontBold));
    EXPECT_STREQ(app->pHelpFont->strFaceName, "Arial");
    EXPECT_EQ(app->pHelpFont->dwPointSize, 9u);
    EXPECT_EQ(app->pHelpFont->dwCreateFlags, DWORD(FontBold));

    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(app->byKeyDown[k], 0) << k;
    EXPECT_FALSE(app->bRightButtonDown);
    EXPECT_TRUE(app->bPerPixel);
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_FALSE(app->bUsePs14);
    EXPECT_FALSE(app->bPs14Supported);
    EXPECT_EQ(app->pPlainPixelShader, nullptr);
    EXPECT_EQ(app->pPixelShader11, nullptr);
    EXPECT_EQ(app->pPixelShader14, nullptr);
#endif
    EXPECT_EQ(app->bMouseZoom, 0);
    EXPECT_EQ(app->fEyeDistance, -50.0f);
    EXPECT_EQ(app->vLightDir, D3DXVECTOR4(0, 0, 1, 0));
    EXPECT_EQ(app->pVertexShader, nullptr);
    EXPECT_EQ(app->pVertexDecl, nullptr);
    EXPECT_EQ(app->pMeshVB, nullptr);
    EXPECT_EQ(app->pMeshIB, nullptr);
    EXPECT_EQ(app->pColorMap, nullptr);
    EXPECT_EQ(app->pNormalMap, nullptr);
    EXPECT_EQ(app->dwFaceCount, 0u);
    EXPECT_EQ(app->dwVertexCount, 0u);
}

TEST_F(AppTest, CreateOpensTheWindowWithTitleCursorAndResources)
{
    ASSERT_EQ(CreateApp(), S_OK);
    char title[80] = {0};
    GetWindowTextA(app->hWnd, title, sizeof(title));
    EXPECT_STREQ(title, kExpect.title);
    EXPECT_EQ((HCURSOR)(ULONG_PTR)GetClassLongA(app->hWnd, GCL_HCURSOR), LoadCursorA(NULL, IDC_SIZEALL));
    EXPECT_STREQ(app->strColorMapFile, "media/earth.bmp");
    EXPECT_STREQ(app->strHeightMapFile, "media/earthbump.bmp");
    EXPECT_EQ(app->presentParams.PresentationInterval,
              UINT(kExpect.eyeStep == 0.5f ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE));
    EXPECT_TRUE(win32::testing::MessageBoxes().empty());

    // The sphere as D3DX loads it, in the managed pool, one indexed list.
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXLoadMeshFromXA("media/sphere.x", D3DXMESH_SYSTEMMEM, app->pDevice, NULL, NULL, NULL, NULL, &mesh),
              S_OK);
    EXPECT_EQ(app->dwFaceCount, mesh->GetNumFaces());
    EXPECT_EQ(app->dwVertexCount, mesh->GetNumVertices());
    mesh->Release();
    ASSERT_NE(app->pMeshVB, nullptr);
    ASSERT_NE(app->pMeshIB, nullptr);
    D3DVERTEXBUFFER_DESC vd;
    app->pMeshVB->GetDesc(&vd);
    EXPECT_EQ(vd.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(vd.Size, app->dwVertexCount * 44);
    D3DINDEXBUFFER_DESC id;
    app->pMeshIB->GetDesc(&id);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    EXPECT_EQ(id.Size, app->dwFaceCount * 3 * 2);

    // The declaration is the 44-byte tangent-space vertex.
    ASSERT_NE(app->pVertexDecl, nullptr);
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1];
    UINT count = 0;
    ASSERT_EQ(app->pVertexDecl->GetDeclaration(elements, &count), S_OK);
    ASSERT_EQ(count, 5u);
    const BYTE usages[4] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_TEXCOORD};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(elements[i].Stream, 0);
        EXPECT_EQ(elements[i].Offset, 12 * i);
        EXPECT_EQ(elements[i].Type, i < 3 ? D3DDECLTYPE_FLOAT3 : D3DDECLTYPE_FLOAT2);
        EXPECT_EQ(elements[i].Usage, usages[i]);
        EXPECT_EQ(elements[i].UsageIndex, 0);
    }
    EXPECT_EQ(elements[4].Stream, 0xFF);

    // Textures: the colour map as loaded, the normal map at the height map's size with its chain.
    ASSERT_NE(app->pColorMap, nullptr);
    ASSERT_NE(app->pNormalMap, nullptr);
    D3DSURFACE_DESC nd;
    app->pNormalMap->GetLevelDesc(0, &nd);
    EXPECT_EQ(nd.Width, 512u);
    EXPECT_EQ(nd.Height, 256u);
    EXPECT_EQ(nd.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(nd.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(app->pNormalMap->GetLevelCount(), 10u);

    // Every shader of the program exists on a device with pixel shader 1.4.
    EXPECT_NE(app->pVertexShader, nullptr);
#if DEMO_HAS_VERTEX_SHADER14
    EXPECT_NE(app->pVertexShader14, nullptr);
#endif
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_TRUE(app->bPs14Supported);
    EXPECT_NE(app->pPlainPixelShader, nullptr);
    EXPECT_NE(app->pPixelShader11, nullptr);
    EXPECT_NE(app->pPixelShader14, nullptr);
#endif
    EXPECT_EQ(Debug().find("Failed"), std::string::npos) << Debug();
}

TEST_F(AppTest, PrepareDeviceStateSetsTheProgramsStates)
{
    ASSERT_EQ(CreateApp(), S_OK);
    IDirect3DDevice9* dev = app->pDevice;
    DWORD v = 0;
    dev->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, kExpect.cullMode);
    dev->GetRenderState(D3DRS_ZENABLE, &v);
    EXPECT_EQ(v, DWORD(D3DZB_TRUE));
    dev->GetRenderState(D3DRS_LIGHTING, &v);
    EXPECT_EQ(v, DWORD(FALSE));
    dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, DWORD(FALSE));
    dev->GetRenderState(D3DRS_DITHERENABLE, &v);
    EXPECT_EQ(v, DWORD(TRUE));

    // Sampler states: (stage, state, value) as each program sets them; the rest keep the defaults.
    struct S {
        DWORD stage, state, value;
    };
#if defined(DEMO_TEST_DULMEX9)
    const S samplers[] = {{0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},   {0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                          {1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                          {1, D3DSAMP_MINFILTER, D3DTEXF_POINT},    {1, D3DSAMP_MIPFILTER, D3DTEXF_NONE}};
#elif defined(DEMO_TEST_DULMEX8)
    const S samplers[] = {{1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},   {1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                          {2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {2, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                          {0, D3DSAMP_MINFILTER, D3DTEXF_POINT},    {3, D3DSAMP_MAGFILTER, D3DTEXF_POINT},
                          {0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},  {2, D3DSAMP_MINFILTER, D3DTEXF_POINT}};
#else
    const S samplers[] = {{0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                          {0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                          {1, D3DSAMP_MINFILTER, D3DTEXF_POINT},
                          {1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
                          {0, D3DSAMP_MIPFILTER, D3DTEXF_NONE}};
#endif
    for (const S& s : samplers) {
        dev->GetSamplerState(s.stage, D3DSAMPLERSTATETYPE(s.state), &v);
        EXPECT_EQ(v, s.value) << "stage " << s.stage << " state " << s.state;
    }

    // The projection's aspect follows the back buffer; c33 holds one half.
    const float aspect = float(app->backBufferDesc.Width) / float(app->backBufferDesc.Height);
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovLH(&proj, 0.05f, aspect, 1.0f, 10000.0f);
    ExpectMatrixNear(app->matProjection, proj, 1e-6f, "projection");
    EXPECT_EQ(Constant(33), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(app->trackball.nWidth, int(app->backBufferDesc.Width));
    EXPECT_EQ(app->trackball.nHeight, int(app->backBufferDesc.Height));
}

TEST_F(AppTest, EveryUpdateWritesTheConstantsOfItsMatrices)
{
    ASSERT_EQ(CreateApp(), S_OK);
    IDirect3DDevice9* dev = app->pDevice;
    const UINT w = app->backBufferDesc.Width, h = app->backBufferDesc.Height;

    // A left drag turns the sphere, so the world matrix is not the identity.
    POINT p = {400, 300};
    ClientToScreen(app->hWnd, &p);
    SetCursorPos(p.x, p.y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
    ASSERT_EQ(GetCapture(), app->hWnd);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    SetCursorPos(p.x + 40, p.y + 25);
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(440, 325));
    ASSERT_EQ(app->UpdateScene(), S_OK);
    const D3DXMATRIX world = app->trackball.GetRotationMatrix();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_GT(std::fabs(world._11 - 1.0f) + std::fabs(world._23), 0.01f) << "the drag turned the sphere";

    ExpectMatrixNear(ConstantMatrix(dev, 0), world, 1e-6f, "c0-c3");
    ExpectMatrixNear(ConstantMatrix(dev, 8), ExpectedWvp(world, -50.0f, w, h), 1e-5f, "c8-c11");
    EXPECT_EQ(Constant(12), (std::vector<float>{0, 0, 1, 0}));
    if (kExpect.eyeConstant) {
        EXPECT_EQ(Constant(24), (std::vector<float>{0, 0, -50.0f, 1.0f}));
    } else {
        EXPECT_EQ(Constant(24), (std::vector<float>{0, 0, 0, 0})) << "no eye constant";
    }
    Send(WM_LBUTTONUP, 0, MAKELPARAM(440, 325));
    EXPECT_EQ(GetCapture(), (HWND)NULL);

    // W held: the view of the update that first sees it still uses the old distance.
    Key('W', true);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    ExpectMatrixNear(ConstantMatrix(dev, 8), ExpectedWvp(world, -50.0f, w, h), 1e-5f, "c8-c11 after W");
    ASSERT_EQ(app->UpdateScene(), S_OK);
    const float z = -50.0f + kExpect.eyeStep;
    ExpectMatrixNear(ConstantMatrix(dev, 8), ExpectedWvp(world, z, w, h), 1e-5f, "c8-c11 one step nearer");
    if (kExpect.eyeConstant) {
        EXPECT_NEAR(Constant(24)[2], z, 1e-5f);
    }
}

TEST_F(AppTest, KeysAreReadOncePerUpdate)
{
    ASSERT_EQ(CreateApp(), S_OK);

    // B: repeated key-down messages between two updates flip the toggle once.
    Key('B', true);
    Key('B', true);
    EXPECT_EQ(app->byKeyDown['B'], 1);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_FALSE(app->bPerPixel);
    EXPECT_EQ(app->byKeyDown['B'], 0) << "consumed by the update";
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_FALSE(app->bPerPixel) << "a held key flips only with a new key-down message";
    Key('B', true);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_TRUE(app->bPerPixel);
    Key('B', false);

    // W and S move the eye once per update while held; both together cancel.
    Key('W', true);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_NEAR(app->fEyeDistance, -50.0f + 10 * kExpect.eyeStep, 1e-4f);
    Key('S', true);
    const float before = app->fEyeDistance;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_NEAR(app->fEyeDistance, before, 1e-4f);
    Key('W', false);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_NEAR(app->fEyeDistance, before - kExpect.eyeStep, 1e-4f);
    Key('S', false);

#if DEMO_HAS_PIXEL_SHADERS
    // P flips the pixel-shader choice once per key-down message.
    Key('P', true);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_TRUE(app->bUsePs14);
    EXPECT_EQ(app->byKeyDown['P'], 0);
    Key('P', true);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_FALSE(app->bUsePs14);
#else
    // No P key: the entry is recorded and nothing reads it.
    Key('P', true);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_EQ(app->byKeyDown['P'], 1);
#endif
}

#if DEMO_HAS_PIXEL_SHADERS
TEST_F(AppTest, PIsIgnoredOnADeviceWithoutPixelShader14)
{
    SetShaderVersions(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1));
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_FALSE(app->bPs14Supported);
    Key('P', true);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_FALSE(app->bUsePs14);
    EXPECT_EQ(app->byKeyDown['P'], 1) << "the entry stays set";
    // The version 1.4 pixel shader is refused by this device; the others exist.
    EXPECT_EQ(app->pPixelShader14, nullptr);
    EXPECT_NE(app->pPixelShader11, nullptr);
    EXPECT_NE(Debug().find("Failed to create Pixel Shader, errors:\n"), std::string::npos) << Debug();
}
#endif

TEST_F(AppTest, RightDragMovesTheLightByTheWindowWidth)
{
    ASSERT_EQ(CreateApp(), S_OK);
    RECT rc;
    GetWindowRect(app->hWnd, &rc);
    const float w = float(rc.right - rc.left);

    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(400, 300));
    EXPECT_TRUE(app->bRightButtonDown);
    EXPECT_EQ(app->fMouseX, 400.0f);
    EXPECT_EQ(app->fMouseY, 300.0f);
    EXPECT_EQ(app->vLightDir, D3DXVECTOR4(0, 0, 1, 0)) << "the press itself does not move the light";

    Send(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(200, 100));
    const float fx = 200.0f / w * 2.0f - 1.0f, fy = 100.0f / w * 2.0f - 0.7f;
    EXPECT_FLOAT_EQ(app->vLightDir.x, -fx);
    EXPECT_FLOAT_EQ(app->vLightDir.y, fy);
    EXPECT_EQ(app->vLightDir.z, 1.0f);
    EXPECT_EQ(app->vLightDir.w, 0.0f);

    // The update normalises it in place and hands it to c12.
    ASSERT_EQ(app->UpdateScene(), S_OK);
    const float len = std::sqrt(fx * fx + fy * fy + 1.0f);
    const std::vector<float> c12 = Constant(12);
    EXPECT_NEAR(c12[0], -fx / len, 1e-6f);
    EXPECT_NEAR(c12[1], fy / len, 1e-6f);
    EXPECT_NEAR(c12[2], 1.0f / len, 1e-6f);
    EXPECT_EQ(c12[3], 0.0f);
    EXPECT_NEAR(app->vLightDir.x, -fx / len, 1e-6f);

    // Coordinates are unsigned 16-bit values: a position left of the window is a large x.
    Send(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(-2, 10));
    EXPECT_EQ(app->fMouseX, 65534.0f);
    EXPECT_FLOAT_EQ(app->vLightDir.x, -(65534.0f / w * 2.0f - 1.0f));

    // After the release, moves leave the light alone.
    Send(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(app->bRightButtonDown);
    const D3DXVECTOR4 kept = app->vLightDir;
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(50, 60));
    EXPECT_EQ(app->vLightDir, kept);
}

TEST_F(AppTest, ContextMenuAndLeftButtonAreConsumed)
{
    ASSERT_EQ(CreateApp(), S_OK);
    // The shell's handler would ask for its popup menu, which no program carries, and that
    // request leaves its error code behind.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Send(WM_CONTEXTMENU, WPARAM(app->hWnd), MAKELPARAM(100, 100)), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS)) << "the shell's handler saw the context-menu message";
    EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)), 0);
    EXPECT_EQ(GetCapture(), app->hWnd);
    EXPECT_EQ(Send(WM_LBUTTONUP, 0, MAKELPARAM(10, 10)), 0);
    EXPECT_EQ(GetCapture(), (HWND)NULL);
}

// The right button and the mouse moves go on to the shell's handler after the program's own
// work: the default handling turns a right-button release into a context-menu message, and the
// shell moves the device cursor with every move.
TEST_F(AppTest, RightButtonAndMovesReachTheShell)
{
    ASSERT_EQ(CreateApp(), S_OK);
    win32::testing::RecordMessages(true);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40));
    Send(WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
    win32::testing::RecordMessages(false);
    size_t contextMenus = 0;
    for (const auto& m : win32::testing::RecordedMessages())
        contextMenus += m.message == WM_CONTEXTMENU;
    EXPECT_EQ(contextMenus, 1u);

    for (const bool rightButton : {false, true}) {
        SCOPED_TRACE(rightButton ? "right button held" : "no button");
        if (rightButton)
            Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40));
        const int x = rightButton ? 123 : 77, y = rightButton ? 45 : 66;
        POINT p = {x, y};
        ClientToScreen(app->hWnd, &p);
        SetCursorPos(p.x, p.y);
        Send(WM_MOUSEMOVE, rightButton ? MK_RBUTTON : 0, MAKELPARAM(x, y));
        const d3d9::testing::CursorState cursor = d3d9::testing::GetCursorState(app->pDevice);
        EXPECT_EQ(cursor.x, x);
        EXPECT_EQ(cursor.y, y);
    }
}

// Key codes beyond the table's 256 entries are no key: they set nothing, and no key of the table
// that shares their low byte.
TEST_F(AppTest, KeyMessagesOutsideTheTableSetNothing)
{
    ASSERT_EQ(CreateApp(), S_OK);
    for (const WPARAM vk : {WPARAM(0x100 + 'B'), WPARAM(0x1000 + 'W'), ~WPARAM(0)}) {
        Send(WM_KEYDOWN, vk, 1);
        Send(WM_KEYUP, vk, LPARAM(0xC0000001u));
        Send(WM_KEYDOWN, vk, 1);
    }
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(app->byKeyDown[k], 0) << k;
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_TRUE(app->bPerPixel);
    EXPECT_EQ(app->fEyeDistance, -50.0f);
}

// The textures and shaders each toggle combination binds, read back from the device after a
// drawing without text (the fonts leave the fixed-function pixel stage behind).
TEST_F(AppTest, DrawingBindsTexturesAndShadersByTheToggles)
{
    ASSERT_EQ(CreateApp(), S_OK);
    WithoutText();
    IDirect3DDevice9* dev = app->pDevice;
    auto texture = [&](DWORD stage) {
        IDirect3DBaseTexture9* t = nullptr;
        dev->GetTexture(stage, &t);
        if (t)
            t->Release();
        return (void*)t;
    };
    auto vertexShader = [&]() {
        IDirect3DVertexShader9* s = nullptr;
        dev->GetVertexShader(&s);
        if (s)
            s->Release();
        return (void*)s;
    };
#if DEMO_HAS_PIXEL_SHADERS
    auto pixelShader = [&]() {
        IDirect3DPixelShader9* s = nullptr;
        dev->GetPixelShader(&s);
        if (s)
            s->Release();
        return (void*)s;
    };
#endif
    auto draw = [&](BOOL perPixel, BOOL ps14) {
        SetToggles(perPixel, ps14);
        ASSERT_EQ(app->DrawScene(), S_OK);
    };

    // Before any drawing, stage 1 is empty; the plain path leaves it so.
    draw(FALSE, FALSE);
    EXPECT_EQ(texture(1), nullptr);
#if defined(DEMO_TEST_DULMEX8)
    EXPECT_EQ(texture(0), app->pColorMap);
    EXPECT_EQ(pixelShader(), app->pPlainPixelShader);
    EXPECT_EQ(vertexShader(), app->pVertexShader);
    for (BOOL ps14 : {FALSE, TRUE}) {
        draw(TRUE, ps14);
        EXPECT_EQ(texture(0), app->pNormalMap);
        EXPECT_EQ(texture(1), nullptr) << "stage 1 never holds a texture";
        EXPECT_EQ(texture(2), app->pPowerTable);
        EXPECT_EQ(texture(3), app->pColorMap);
        EXPECT_EQ(pixelShader(), ps14 ? app->pPixelShader14 : app->pPixelShader11);
        EXPECT_EQ(vertexShader(), app->pVertexShader);
    }
    draw(FALSE, TRUE);
    EXPECT_EQ(texture(0), app->pColorMap);
    EXPECT_EQ(texture(2), app->pPowerTable) << "kept from the per-pixel frames";
    EXPECT_EQ(texture(3), app->pColorMap);
    EXPECT_EQ(pixelShader(), app->pPlainPixelShader);
#else
    EXPECT_EQ(texture(0), app->pColorMap);
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_EQ(pixelShader(), app->pPlainPixelShader);
#endif
    EXPECT_EQ(vertexShader(), app->pVertexShader);
    for (BOOL ps14 : {FALSE, TRUE}) {
        draw(TRUE, ps14);
        EXPECT_EQ(texture(0), app->pColorMap);
        EXPECT_EQ(texture(1), app->pNormalMap);
#if DEMO_HAS_PIXEL_SHADERS
        EXPECT_EQ(pixelShader(), ps14 ? app->pPixelShader14 : app->pPixelShader11);
#endif
#if DEMO_HAS_VERTEX_SHADER14
        EXPECT_EQ(vertexShader(), ps14 ? app->pVertexShader14 : app->pVertexShader);
#else
        EXPECT_EQ(vertexShader(), app->pVertexShader);
#endif
    }
    draw(FALSE, TRUE);
    EXPECT_EQ(texture(0), app->pColorMap);
    EXPECT_EQ(texture(1), app->pNormalMap) << "kept from the per-pixel frames";
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_EQ(pixelShader(), app->pPlainPixelShader);
#else
    IDirect3DPixelShader9* ps = nullptr;
    dev->GetPixelShader(&ps);
    EXPECT_EQ(ps, nullptr) << "no pixel shader ever";
#endif
    EXPECT_EQ(vertexShader(), app->pVertexShader);
#endif

    // One indexed draw of the whole sphere per frame.
    d3d9::testing::ResetCounters(dev);
    ASSERT_EQ(app->DrawScene(), S_OK);
    const d3d9::testing::DrawCounters c = d3d9::testing::GetDrawCounters(dev);
    EXPECT_EQ(c.drawCalls, 1u);
    EXPECT_EQ(c.primitives, app->dwFaceCount);
    EXPECT_EQ(c.clears, 1u);
}

TEST_F(AppTest, TheTextAddsThreeOrFourLines)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    ASSERT_NE(app->strFrameRate[0], 0) << "the first frame writes the statistics line";
    d3d9::testing::ResetCounters(app->pDevice);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    // The sphere, then one draw per line (the help text is one call of three lines, under 50
    // characters without spaces).
    const int lines = DEMO_HAS_PIXEL_SHADERS ? 4 : 3;
    EXPECT_EQ(d3d9::testing::GetDrawCounters(app->pDevice).drawCalls, uint64_t(1 + lines));
}

TEST_F(AppTest, ResetsAndReleaseLeaveNoDeviceObjectBehind)
{
    ASSERT_EQ(CreateApp(), S_OK);
    Frame();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(app->ResetRenderDevice(), S_OK);
        EXPECT_EQ(Constant(33), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f})) << "c33 after reset " << i;
        Frame();
    }
    app->ReleaseVolatileResources();
    app->ReleaseDeviceResources();
    EXPECT_EQ(app->pVertexShader, nullptr);
    EXPECT_EQ(app->pColorMap, nullptr);
    EXPECT_EQ(app->pNormalMap, nullptr);
    EXPECT_EQ(app->pMeshVB, nullptr);
    EXPECT_EQ(app->pVertexDecl, nullptr);
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_EQ(app->pPixelShader14, nullptr);
#endif
    // Unbinding what the last frame bound leaves the shell's reference alone.
    for (DWORD s = 0; s < 4; ++s)
        app->pDevice->SetTexture(s, NULL);
    app->pDevice->SetVertexShader(NULL);
    app->pDevice->SetPixelShader(NULL);
    app->pDevice->SetVertexDeclaration(NULL);
    app->pDevice->SetStreamSource(0, NULL, 0, 0);
    app->pDevice->SetIndices(NULL);
    EXPECT_EQ(DeviceReferences(), 1u);
    // The release steps are safe to run again.
    EXPECT_EQ(app->ReleaseVolatileResources(), S_OK);
    EXPECT_EQ(app->ReleaseDeviceResources(), S_OK);
}

// The program's normal work refuses nothing: no call of the device or of D3DX writes a refusal's
// reason, through every toggle, a resize drag and a reset.
TEST_F(AppTest, ANormalRunRefusesNoCall)
{
    ASSERT_EQ(CreateApp(), S_OK);
    for (BOOL perPixel : {FALSE, TRUE})
        for (BOOL ps14 : {FALSE, TRUE}) {
            SetToggles(perPixel, ps14);
            Frame();
        }
    win32::testing::InjectResize(app->hWnd, 640, 400);
    DispatchAll();
    ASSERT_EQ(app->backBufferDesc.Width, 640u) << "the drag reset the device";
    Frame();
    ASSERT_EQ(app->ResetRenderDevice(), S_OK);
    Frame();
    EXPECT_EQ(Debug().find("Direct3D9: "), std::string::npos) << Debug();
    EXPECT_EQ(Debug().find("D3DX: "), std::string::npos) << Debug();
}

// A resize drag resets the device: the projection and the trackball follow the new back buffer,
// the sphere's rotation starts again from the identity, and the toggles, the eye distance and the
// light are kept.
TEST_F(AppTest, AResizeResetKeepsTheTogglesAndStartsTheRotationAgain)
{
    ASSERT_EQ(CreateApp(), S_OK);
    IDirect3DDevice9* dev = app->pDevice;

    // Turn the sphere, switch the toggles, move the eye and the light.
    POINT p = {400, 300};
    ClientToScreen(app->hWnd, &p);
    SetCursorPos(p.x, p.y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
    ASSERT_EQ(app->UpdateScene(), S_OK);
    SetCursorPos(p.x + 60, p.y - 20);
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(460, 280));
    ASSERT_EQ(app->UpdateScene(), S_OK);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(460, 280));
    const D3DXMATRIX turned = app->trackball.GetRotationMatrix();
    ASSERT_GT(std::fabs(turned._11 - 1.0f) + std::fabs(turned._13), 0.01f) << "the drag turned the sphere";
    Key('B', true);
    Key('W', true);
#if DEMO_HAS_PIXEL_SHADERS
    Key('P', true);
#endif
    ASSERT_EQ(app->UpdateScene(), S_OK);
    Key('W', false);
    Key('B', false);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
    Send(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(200, 50));
    Send(WM_RBUTTONUP, 0, MAKELPARAM(200, 50));
    ASSERT_EQ(app->UpdateScene(), S_OK);
    const float eye = app->fEyeDistance;
    const D3DXVECTOR4 light = app->vLightDir;
    EXPECT_NEAR(eye, -50.0f + kExpect.eyeStep, 1e-5f);

    win32::testing::InjectResize(app->hWnd, 640, 400);
    DispatchAll();
    ASSERT_EQ(app->pDevice, dev) << "a reset, not a new device";
    ASSERT_EQ(app->backBufferDesc.Width, 640u);
    ASSERT_EQ(app->backBufferDesc.Height, 400u);
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovLH(&proj, 0.05f, 640.0f / 400.0f, 1.0f, 10000.0f);
    ExpectMatrixNear(app->matProjection, proj, 1e-6f, "projection after the resize");
    EXPECT_EQ(app->trackball.nWidth, 640);
    EXPECT_EQ(app->trackball.nHeight, 400);
    EXPECT_EQ(Constant(33), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));

    // The next update draws the sphere unturned, through the new projection.
    ASSERT_EQ(app->UpdateScene(), S_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(ConstantMatrix(dev, 0), identity, 1e-6f, "c0-c3 after the resize");
    ExpectMatrixNear(ConstantMatrix(dev, 8), ExpectedWvp(identity, eye, 640, 400), 1e-5f, "c8-c11 after the resize");
    EXPECT_FALSE(app->bPerPixel);
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_TRUE(app->bUsePs14);
#endif
    EXPECT_EQ(app->fEyeDistance, eye);
    EXPECT_EQ(app->vLightDir, light);
}

TEST_F(AppTest, MissingMeshLeavesTheBuffersEmptyAndTheProgramRunning)
{
    ASSERT_TRUE(demotest::RemoveFile("media/sphere.x"));
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_EQ(app->pMeshVB, nullptr);
    EXPECT_EQ(app->pMeshIB, nullptr);
    EXPECT_EQ(app->dwFaceCount, 0u);
    EXPECT_EQ(app->dwVertexCount, 0u);
    Frame();
    const std::vector<uint32_t> px = ReadBack();
    const UINT w = app->backBufferDesc.Width, h = app->backBufferDesc.Height;
    EXPECT_EQ(px[size_t(h / 2) * w + w / 2] & 0xFFFFFF, kExpect.clear & 0xFFFFFF) << "no sphere";
}

// A missing colour map or height map fails the resource step: the shell warns, tries the
// reference device, fails again and reports with the exit sentence.
TEST_F(AppTest, MissingImageFailsDeviceCreation)
{
    for (const char* file : {"media/earth.bmp", "media/earthbump.bmp"}) {
        SCOPED_TRACE(file);
        TearDown();
        SetUp();
        ASSERT_TRUE(demotest::RemoveFile(file));
        EXPECT_EQ(CreateApp(), E_FAIL);
        const auto& boxes = win32::testing::MessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].type, UINT(MB_ICONWARNING));
        EXPECT_NE(boxes[0].text.find("Switching to the reference rasterizer"), std::string::npos);
        EXPECT_EQ(boxes[1].type, UINT(MB_ICONERROR));
        EXPECT_NE(boxes[1].text.find("This sample will now exit."), std::string::npos);
        EXPECT_STREQ(boxes[1].caption.c_str(), kExpect.title);
        EXPECT_EQ(app->pDevice, nullptr);
        EXPECT_EQ(app->pColorMap, nullptr);
        EXPECT_EQ(app->pNormalMap, nullptr);
    }
}

TEST_F(AppTest, CheckDeviceCapsWantsShaderVersions)
{
    struct Case {
        DWORD vs, ps, behavior;
        HRESULT expected;   // all programs but Dulmex61
        HRESULT expected61; // Dulmex61 tests the vertex shader version only
    };
    const DWORD sw = D3DCREATE_SOFTWARE_VERTEXPROCESSING, hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    const DWORD mixed = D3DCREATE_MIXED_VERTEXPROCESSING, pure = hw | D3DCREATE_PUREDEVICE;
    const Case cases[] = {
        {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), sw, S_OK, S_OK},
        {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), pure, S_OK, S_OK},
        {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 0), hw, E_FAIL, S_OK},
        {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 0), sw, E_FAIL, S_OK},
        {D3DVS_VERSION(1, 0), D3DPS_VERSION(1, 4), sw, S_OK, S_OK},
        {D3DVS_VERSION(1, 0), D3DPS_VERSION(1, 4), hw, E_FAIL, E_FAIL},
        {D3DVS_VERSION(1, 0), D3DPS_VERSION(1, 4), mixed, E_FAIL, E_FAIL},
        {D3DVS_VERSION(1, 0), D3DPS_VERSION(1, 4), pure, E_FAIL, E_FAIL},
        {0, 0, sw, E_FAIL, S_OK},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), mixed, S_OK, S_OK},
    };
    for (const Case& c : cases) {
        D3DCAPS9 caps{};
        caps.VertexShaderVersion = c.vs;
        caps.PixelShaderVersion = c.ps;
        EXPECT_EQ(app->CheckDeviceCaps(&caps, c.behavior, D3DFMT_X8R8G8B8),
                  DEMO_HAS_PIXEL_SHADERS ? c.expected : c.expected61)
            << std::hex << "vs " << c.vs << " ps " << c.ps << " behaviour " << c.behavior;
    }
#if DEMO_HAS_PIXEL_SHADERS
    EXPECT_FALSE(app->bPs14Supported) << "asking about candidates records nothing";
#endif
}

#if DEMO_HAS_PIXEL_SHADERS
// bPs14Supported describes the device in use, from each device's own resource step; bUsePs14
// keeps its value across device changes.
TEST_F(AppTest, Ps14SupportFollowsTheDeviceInUse)
{
    ASSERT_EQ(CreateApp(), S_OK);
    EXPECT_TRUE(app->bPs14Supported);
    Key('P', true);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    ASSERT_TRUE(app->bUsePs14);

    app->ReleaseVolatileResources();
    app->ReleaseDeviceResources();
    app->deviceCaps.PixelShaderVersion = D3DPS_VERSION(1, 1);
    ASSERT_EQ(app->CreateDeviceResources(), S_OK);
    ASSERT_EQ(app->PrepareDeviceState(), S_OK);
    EXPECT_FALSE(app->bPs14Supported);
    EXPECT_TRUE(app->bUsePs14);
    Key('P', true);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_TRUE(app->bUsePs14) << "P changes nothing without pixel shader 1.4";

    app->ReleaseVolatileResources();
    app->ReleaseDeviceResources();
    app->deviceCaps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    ASSERT_EQ(app->CreateDeviceResources(), S_OK);
    ASSERT_EQ(app->PrepareDeviceState(), S_OK);
    EXPECT_TRUE(app->bPs14Supported);
    ASSERT_EQ(app->UpdateScene(), S_OK);
    EXPECT_FALSE(app->bUsePs14) << "the waiting P press is read on the new device";
}

#endif

// The overlay against the lines of the programs' description drawn by the test's own fonts, in
// their places and colours, over the same background: the top-left area matches pixel for pixel,
// for each state of the pixel-shader line.
TEST_F(AppTest, OverlayIsTheDescribedLinesInTheirPlacesAndColours)
{
    ASSERT_EQ(CreateApp(), S_OK);
    ASSERT_EQ(app->RenderFrame(), S_OK);
    ASSERT_NE(app->strFrameRate[0], 0) << "the first frame writes the statistics line";
    IDirect3DDevice9* dev = app->pDevice;
    CTextureFont stats("Arial", 12, FontBold), help("Arial", 9, FontBold);
    for (CTextureFont* font : {&stats, &help}) {
        ASSERT_EQ(font->CreateDeviceResources(dev), S_OK);
        ASSERT_EQ(font->PrepareDeviceState(), S_OK);
    }
    struct Case {
        BOOL supported, ps14;
        const char* line; // the last line, none in Dulmex61
    };
#if DEMO_HAS_PIXEL_SHADERS
    const Case cases[] = {{TRUE, FALSE, "P - Pixel Shader ps.1.1"},
                          {TRUE, TRUE, "P - Pixel Shader ps.1.4"},
                          {FALSE, TRUE, "ps.1.4 Not Supported"},
                          {FALSE, FALSE, "ps.1.4 Not Supported"}};
#else
    const Case cases[] = {{FALSE, FALSE, nullptr}};
#endif
    const UINT w = app->backBufferDesc.Width;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "no pixel-shader line");
#if DEMO_HAS_PIXEL_SHADERS
        app->bPs14Supported = c.supported;
        app->bUsePs14 = c.ps14;
#endif
        ASSERT_EQ(app->DrawScene(), S_OK);
        const std::vector<uint32_t> drawn = ReadBack();

        dev->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c.ps14 ? kExpect.clearPs14 : kExpect.clear, 1.0f, 0);
        ASSERT_EQ(dev->BeginScene(), S_OK);
        stats.DrawScreenText(2, 0, 0xFFFFFF00, app->strFrameRate, 0);
        stats.DrawScreenText(2, 20, 0xFFFFFF00, app->strDeviceDescription, 0);
        help.DrawScreenText(2, 40, 0xFFFFFFFF, kExpect.help, 0);
        if (c.line)
            help.DrawScreenText(2, 85, 0xFFFFFFFF, c.line, 0);
        dev->EndScene();
        const std::vector<uint32_t> expected = ReadBack();

        // The sphere (radius about 248 pixels round the centre) leaves the rows above 58 free up
        // to the middle, and the rows down to 110 free up to x 240.
        int differing = 0, ink = 0;
        for (UINT y = 0; y < 110; ++y)
            for (UINT x = 0; x < (y < 58 ? 400u : 240u); ++x) {
                const uint32_t a = drawn[size_t(y) * w + x] & 0xFFFFFF, b = expected[size_t(y) * w + x] & 0xFFFFFF;
                differing += a != b;
                ink += b != ((c.ps14 ? kExpect.clearPs14 : kExpect.clear) & 0xFFFFFF);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(ink, 1000) << "the lines have ink";
    }
    for (CTextureFont* font : {&stats, &help}) {
        font->ReleaseVolatileResources();
        font->ReleaseDeviceResources();
    }
}

TEST_F(AppTest, EscapeEndsTheMessageLoopWithZero)
{
    ASSERT_EQ(CreateApp(), S_OK);
    Key(VK_ESCAPE, true);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(IsWindow(app->hWnd)) << "Escape posts the quit message without closing the window";
}

TEST_F(AppTest, PresentationWaitsForTheRetraceOnlyInDulmex61)
{
    ASSERT_EQ(CreateApp(), S_OK);
    const uint64_t waits = win32::testing::VsyncWaitCount();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(app->RenderFrame(), S_OK);
    EXPECT_EQ(win32::testing::VsyncWaitCount() - waits, kExpect.eyeStep == 0.5f ? 3u : 0u);
}

} // namespace
