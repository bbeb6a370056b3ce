// End to end: the programs' two fonts draw their overlay lines over a cleared 800 x 600 frame in
// a window; the presented frame is written as a screenshot and read back from the file.
#include <cstdio>

#include "bmp24.h"
#include "text_fixture.h"
#include "win32_fixture.h"

#ifndef TEXT_SCREENSHOT_PATH
#define TEXT_SCREENSHOT_PATH "text_screenshot.bmp"
#endif

using namespace texttest;

namespace {

class TextScreenshotTest : public Win32Test {
protected:
    void SetUp() override
    {
        Win32Test::SetUp();
        d3d9::testing::ResetAll();
    }
    void TearDown() override
    {
        d3d9::testing::ResetAll();
        Win32Test::TearDown();
    }
};

struct Line {
    bool big;
    float x, y;
    D3DCOLOR colour;
    const char* text;
};
// As the programs draw them: statistics in yellow with the 12-point font, help and the shader
// line in white with the 9-point font.
const Line kLines[] = {
    {true, 2, 0, 0xFFFFFF00, "250.00 fps (800x600x32) (D24S8)"},
    {true, 2, 20, 0xFFFFFF00, "HAL (pure hw vp): Software Direct3D 9 device"},
    {false, 2, 40, 0xFFFFFFFF,
     "Left drag: rotate the sphere\nRight drag: move the light\nW/S: move the eye\n"
     "B: bump mapping on/off\nP: pixel shader 1.1/1.4\nEsc: quit"},
    {false, 2, 140, 0xFFFFFFFF, "Pixel shader 1.4"},
};

} // namespace

TEST_F(TextScreenshotTest, ProgramFontsOverAClearedFrame)
{
    const UINT W = 800, H = 600;
    HWND hwnd = MakeWindow(int(W), int(H));
    ASSERT_NE(hwnd, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = scene::Params(W, H, hwnd);
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), S_OK);

    CTextureFont* fonts[2] = {new CTextureFont("Arial", 12, FontBold), new CTextureFont("Arial", 9, FontBold)};
    for (CTextureFont* f : fonts) {
        ASSERT_EQ(f->CreateDeviceResources(dev), S_OK);
        ASSERT_EQ(f->PrepareDeviceState(), S_OK);
    }

    const uint32_t clear = 0xFF102050;
    win32::testing::KeepLastFrame(true);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), S_OK);
    ASSERT_EQ(dev->BeginScene(), S_OK);
    for (const Line& l : kLines)
        EXPECT_EQ(fonts[l.big ? 0 : 1]->DrawScreenText(l.x, l.y, l.colour, l.text), S_OK);
    ASSERT_EQ(dev->EndScene(), S_OK);

    std::vector<uint32_t> target;
    UINT tw = 0, th = 0;
    ASSERT_TRUE(d3d9::testing::ReadRenderTarget(dev, target, tw, th));
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), S_OK);

    // The frame is what the atlas cells say.
    Reference ref(int(W), int(H), clear);
    for (const Line& l : kLines) {
        CTextureFont& f = *fonts[l.big ? 0 : 1];
        ref.Stamp(f, ReadAtlas(f), l.x, l.y, l.colour, l.text);
    }
    std::string first;
    EXPECT_EQ(CountMismatches(target, ref, 2, &first), 0) << first;

    // The screenshot holds the presented frame.
    std::remove(TEXT_SCREENSHOT_PATH);
    ASSERT_TRUE(win32::testing::WriteScreenshot(TEXT_SCREENSHOT_PATH)) << TEXT_SCREENSHOT_PATH;
    Bmp24 shot;
    ASSERT_TRUE(ReadBmp24(TEXT_SCREENSHOT_PATH, shot));
    ASSERT_EQ(shot.width, int(W));
    ASSERT_EQ(shot.height, int(H));
    int yellow = 0, white = 0, differ = 0;
    for (size_t i = 0; i < shot.px.size(); ++i) {
        if (shot.px[i] != (target[i] & 0xFFFFFF))
            ++differ;
        yellow += shot.px[i] == 0xFFFF00;
        white += shot.px[i] == 0xFFFFFF;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(yellow, 500) << "opaque yellow ink of the statistics lines";
    EXPECT_GT(white, 500) << "opaque white ink of the help text";
    // The yellow lines stay in the top 40 rows, the white text below them.
    const InkBox top = FindInk(target, int(W), int(H), clear, 0, 0, int(W), 40);
    const InkBox rest = FindInk(target, int(W), int(H), clear, 0, 40, int(W), int(H));
    EXPECT_GT(top.count, 0);
    EXPECT_LT(rest.bottom, 170);
    EXPECT_LT(std::max(top.right, rest.right), 500);

    for (CTextureFont* f : fonts)
        delete f;
    EXPECT_EQ(dev->Release(), 0u);
    d3d->Release();
}
