// Drawing text: screen text read back against the atlas cells, batching, the states left behind,
// centring, skipped bytes, viewport text, world text and the measured extent.
#include "text_fixture.h"

#include <cstddef>
#include <functional>
#include <memory>

using namespace texttest;

namespace {

struct DrawCase {
    const char* name;
    DWORD points;
    D3DCOLOR colour;
    float x, y;
    const char* text;
};
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }
// The programs draw yellow lines with the 12-point font and white ones with the 9-point font.
const DrawCase kDrawCases[] = {
    {"YellowStatistics", 12, 0xFFFFFF00, 2, 0, "60.00 fps (320x120x32) (D24S8)\nHAL (hw vp): Software"},
    {"WhiteHelp", 9, 0xFFFFFFFF, 2, 20, "Left drag: rotate {sphere} | W/S: eye ~ B: bump\nEsc: quit @ #$%&*"},
    {"PenBetweenPixels", 12, 0xFF40FF80, 7, 5, "Ag_jyQ|"},
    {"PartlyOffTarget", 9, 0xFFFF00FF, -6, 110, "clipped at the edges"},
};

class ScreenTextTest : public TextDeviceTest, public ::testing::WithParamInterface<DrawCase> {};

class TextDrawTest : public TextDeviceTest {
protected:
    // A font of the programs, ready to draw.
    void Make(std::unique_ptr<CTextureFont>& font, DWORD points, DWORD flags = FontBold)
    {
        font = std::make_unique<CTextureFont>("Arial", points, flags);
        Ready(*font);
    }
    std::vector<uint32_t> Drawn(const std::function<void()>& draw)
    {
        DrawFrame(draw);
        return Pixels();
    }
    void ExpectMatches(const std::vector<uint32_t>& px, const Reference& ref, int tol = 2)
    {
        std::string first;
        EXPECT_EQ(CountMismatches(px, ref, tol, &first), 0) << first;
    }
};

} // namespace

TEST_P(ScreenTextTest, InkLandsWhereTheAtlasCellsSay)
{
    const DrawCase& c = GetParam();
    CTextureFont font("Arial", c.points, FontBold);
    Ready(font);
    DrawFrame([&] { EXPECT_EQ(font.DrawScreenText(c.x, c.y, c.colour, c.text, 0), S_OK); });
    const std::vector<uint32_t> px = Pixels();

    Reference ref(int(width), int(height), kClear);
    ref.Stamp(font, ReadAtlas(font), c.x, c.y, c.colour, c.text);
    std::string first;
    EXPECT_EQ(CountMismatches(px, ref, 2, &first), 0) << first;

    // Where the atlas is opaque the pixel is the vertex colour; outside every quad nothing changed.
    int opaque = 0, outside = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        if (ref.px[i] == (c.colour | 0xFF000000u)) {
            EXPECT_EQ(px[i] & 0xFFFFFF, c.colour & 0xFFFFFF) << i;
            ++opaque;
        }
        if (!ref.inQuad[i]) {
            ++outside;
            EXPECT_EQ(px[i] & 0xFFFFFF, kClear & 0xFFFFFF) << i;
        }
    }
    EXPECT_GT(opaque, 50);
    EXPECT_GT(outside, int(px.size()) / 2);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScreenTextTest, ::testing::ValuesIn(kDrawCases),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

TEST_F(TextDrawTest, FilteringAtTexelCentresChangesNothing)
{
    // With texel centres on pixel centres linear filtering reads exactly one texel.
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    const auto point = Drawn([&] { font->DrawScreenText(3, 4, 0xFFFFFF00, "Filtered 123"); });
    const auto linear = Drawn([&] { font->DrawScreenText(3, 4, 0xFFFFFF00, "Filtered 123", DrawFiltered); });
    int differ = 0;
    for (size_t i = 0; i < point.size(); ++i)
        for (int s = 0; s < 24; s += 8)
            if (std::abs(Channel(point[i], s) - Channel(linear[i], s)) > 2)
                ++differ;
    EXPECT_EQ(differ, 0);
    // Half a pixel off, linear filtering does blend neighbouring texels.
    const auto pointHalf = Drawn([&] { font->DrawScreenText(3.5f, 4, 0xFFFFFF00, "Filtered 123"); });
    const auto linearHalf = Drawn([&] { font->DrawScreenText(3.5f, 4, 0xFFFFFF00, "Filtered 123", DrawFiltered); });
    EXPECT_NE(pointHalf, linearHalf);
}

TEST_F(TextDrawTest, WithoutBlendingTextIsAlphaTestedOnly)
{
    CreateDeviceWith(0, false);
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    const char* text = "Alpha tested";
    const auto px = Drawn([&] { font->DrawScreenText(2, 2, 0xFFFFFF00, text); });
    Reference ref(int(width), int(height), kClear);
    ref.Stamp(*font, ReadAtlas(*font), 2, 2, 0xFFFFFF00, text, 1, 1, -1, false);
    ExpectMatches(px, ref, 0);
}

TEST_F(TextDrawTest, TranslucentColoursAreAlphaTestedAtEight)
{
    // The texel's alpha times the colour's is tested against 8 out of 255: with a colour alpha of
    // 0x69 the faintest texels (alpha 1/15) give 7 and are dropped, with 0x78 they give 8 and are
    // blended in.
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    const auto atlas = ReadAtlas(*font);
    const char* text = "Faint edges @%&";
    for (D3DCOLOR colour : {0x69FFFF00u, 0x78FFFF00u, 0x40FFFFFFu, 0xC000FFFFu}) {
        const auto px = Drawn([&] { EXPECT_EQ(font->DrawScreenText(3, 2, colour, text), S_OK); });
        Reference ref(int(width), int(height), kClear);
        ref.Stamp(*font, atlas, 3, 2, colour, text);
        std::string first;
        EXPECT_EQ(CountMismatches(px, ref, 2, &first), 0) << std::hex << colour << ": " << first;
    }
    // The two colours at the threshold tell a reference of 8 from its neighbours.
    for (const auto& c : {std::pair<D3DCOLOR, int>{0x69FFFF00u, 7}, std::pair<D3DCOLOR, int>{0x78FFFF00u, 9}}) {
        Reference at8(int(width), int(height), kClear), other(int(width), int(height), kClear);
        at8.Stamp(*font, atlas, 3, 2, c.first, text);
        other.Stamp(*font, atlas, 3, 2, c.first, text, 1, 1, -1, true, c.second);
        EXPECT_GT(CountMismatches(at8.px, other, 2, nullptr), 20) << std::hex << c.first;
    }
}

TEST_F(TextDrawTest, AScaledDownAtlasIsDrawnAtTheFontsSize)
{
    // A device whose largest texture is half the atlas the font needs: the atlas holds the font at
    // half its height, and screen text draws the quads twice their cells. The margins (m before
    // the first character, 2m between characters) and the line step stay in atlas texels.
    CreateDeviceWith(128);
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    ASSERT_EQ(font->fGlyphScale, 0.5f);
    const auto atlas = ReadAtlas(*font);
    const char* text = "Scaled Wq\ndown";
    const auto px = Drawn([&] { EXPECT_EQ(font->DrawScreenText(9, 4, 0xFFFFFF00, text), S_OK); });
    Reference ref(int(width), int(height), kClear);
    ref.Stamp(*font, atlas, 9, 4, 0xFFFFFF00, text, 2, 2, CellOf(*font, ' ').height, true, 8, 1);
    ExpectMatches(px, ref);
    EXPECT_GT(FindInk(px, int(width), int(height), kClear).count, 200);

    // Viewport text sizes everything by the atlas's line height: the scale plays no part there.
    const int lineH = CellOf(*font, ' ').height;
    const float ys = float(lineH) / float(height);
    const auto vpx = Drawn([&] { EXPECT_EQ(font->DrawViewportText(-1, -1, 0.5f, ys, ys, 0xFFFFFF00, text), S_OK); });
    Reference vref(int(width), int(height), kClear);
    vref.Stamp(*font, atlas, 0, 0, 0xFFFFFF00, text, 1, 1, lineH);
    ExpectMatches(vpx, vref);
}

TEST_F(TextDrawTest, DepthTestOnlyWithTheFlag)
{
    std::unique_ptr<CTextureFont> plain, depth;
    Make(plain, 12);
    Make(depth, 12, FontBold | FontDepthTest);
    // Screen text sits at depth 0.9: behind a depth buffer cleared to 0.5.
    auto drawWithDepth = [&](CTextureFont& font) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 0.5f, 0);
        dev->BeginScene();
        font.DrawScreenText(2, 2, 0xFFFFFFFF, "depth");
        dev->EndScene();
        return FindInk(Pixels(), int(width), int(height), kClear).count;
    };
    EXPECT_GT(drawWithDepth(*plain), 50);
    EXPECT_EQ(drawWithDepth(*depth), 0);
    const auto px = Drawn([&] { depth->DrawScreenText(2, 2, 0xFFFFFFFF, "depth"); });
    EXPECT_GT(FindInk(px, int(width), int(height), kClear).count, 50) << "in front of a far depth buffer";
}

TEST_F(TextDrawTest, BatchesOfAHundredTriangles)
{
    struct Case {
        const char* name;
        std::string text;
        uint64_t draws;
        uint64_t triangles;
    };
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"spaces only", std::string(80, ' '), 0, 0},
        {"control bytes only", "\t\r\n\x01\x7f\x80\xff", 0, 0},
        {"one character", "A", 1, 2},
        {"fifty", std::string(50, 'W'), 1, 100},
        {"fifty-one", std::string(51, 'W'), 2, 102},
        {"a hundred", std::string(100, 'e'), 2, 200},
        {"a hundred and one", std::string(101, 'e'), 3, 202},
        {"fifty with spaces and lines", std::string(25, 'a') + "  \n  " + std::string(25, 'b'), 1, 100},
    };
    std::unique_ptr<CTextureFont> font;
    Make(font, 9);
    for (const Case& c : cases) {
        Clear();
        dev->BeginScene();
        d3d9::testing::ResetCounters(dev);
        EXPECT_EQ(font->DrawScreenText(0, 0, 0xFFFFFFFF, c.text.c_str()), S_OK) << c.name;
        const d3d9::testing::DrawCounters n = d3d9::testing::GetDrawCounters(dev);
        dev->EndScene();
        EXPECT_EQ(n.drawCalls, c.draws) << c.name;
        EXPECT_EQ(n.primitives, c.triangles) << c.name;
    }
    // The other two drawing operations batch the same way.
    const std::string fiftyOne(51, 'W');
    dev->BeginScene();
    d3d9::testing::ResetCounters(dev);
    font->DrawViewportText(-1, -1, 0.5f, 0.1f, 0.1f, 0xFFFFFFFF, fiftyOne.c_str());
    EXPECT_EQ(d3d9::testing::GetDrawCounters(dev).drawCalls, 2u);
    EXPECT_EQ(d3d9::testing::GetDrawCounters(dev).primitives, 102u);
    d3d9::testing::ResetCounters(dev);
    font->DrawWorldText(fiftyOne.c_str());
    EXPECT_EQ(d3d9::testing::GetDrawCounters(dev).drawCalls, 2u);
    EXPECT_EQ(d3d9::testing::GetDrawCounters(dev).primitives, 102u);
    dev->EndScene();
}

TEST_F(TextDrawTest, EveryDrawingOperationRestoresTheFontsStates)
{
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    IDirect3DTexture9* other = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr), S_OK);

    struct Op {
        const char* name;
        std::function<HRESULT()> draw;
        DWORD fvf;
        UINT stride;
    };
    const Op ops[] = {
        {"screen",
         [&] {
             return font->DrawScreenText(1, 1, 0xFFFFFFFF, "states\nback", DrawFiltered | DrawCenterX | DrawCenterY);
         },
         0x144, 28},
        {"screen, empty text", [&] { return font->DrawScreenText(1, 1, 0xFFFFFFFF, ""); }, 0x144, 28},
        {"viewport",
         [&] {
             return font->DrawViewportText(-1, -1, 0.5f, 0.2f, 0.2f, 0xFFFFFFFF, "states", DrawFiltered | DrawCenterX);
         },
         0x144, 28},
        {"world",
         [&] { return font->DrawWorldText("states", DrawFiltered | DrawTwoSided | DrawCenterX | DrawCenterY); }, 0x112,
         32},
    };
    for (const Op& op : ops) {
        for (const FontState& s : kFontStates)
            SetFontState(dev, s, s.otherValue);
        dev->SetTexture(0, other);
        dev->SetFVF(D3DFVF_XYZ);
        Clear();
        dev->BeginScene();
        EXPECT_EQ(op.draw(), S_OK) << op.name;
        dev->EndScene();
        for (const FontState& s : kFontStates)
            EXPECT_EQ(GetFontState(dev, s), s.otherValue) << op.name << ": " << s.name;
        IDirect3DBaseTexture9* bound = nullptr;
        dev->GetTexture(0, &bound);
        EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(other)) << op.name;
        if (bound)
            bound->Release();

        // What the blocks do not hold stays as the operation set it.
        DWORD fvf = 0;
        dev->GetFVF(&fvf);
        EXPECT_EQ(fvf, op.fvf) << op.name;
        IDirect3DPixelShader9* ps = reinterpret_cast<IDirect3DPixelShader9*>(1);
        dev->GetPixelShader(&ps);
        EXPECT_EQ(ps, nullptr) << op.name;
        IDirect3DVertexBuffer9* vb = nullptr;
        UINT offset = 1, stride = 0;
        dev->GetStreamSource(0, &vb, &offset, &stride);
        EXPECT_EQ(vb, font->pVertexBuffer) << op.name;
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(stride, op.stride) << op.name;
        if (vb)
            vb->Release();
    }
    dev->SetTexture(0, nullptr);
    other->Release();
}

TEST_F(TextDrawTest, DrawnOverAScenesVertexShaderAndDeclaration)
{
    // The programs draw their text right after their mesh, with its shader and declaration bound.
    const char src[] = "vs_1_1\n dcl_position v0\n dcl_texcoord v1\n m4x4 oPos, v0, c8\n mov oT0, v1\n";
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(src, UINT(sizeof(src) - 1), nullptr, nullptr, 0, &code, nullptr), S_OK);
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &vs), S_OK);
    code->Release();
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), S_OK);
    const float far[16] = {0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1};
    dev->SetVertexShaderConstantF(8, far, 4);

    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    const char* text = "Over the scene";
    dev->SetVertexDeclaration(decl);
    dev->SetVertexShader(vs);
    const auto px = Drawn([&] { font->DrawScreenText(2, 2, 0xFFFFFF00, text); });
    Reference ref(int(width), int(height), kClear);
    ref.Stamp(*font, ReadAtlas(*font), 2, 2, 0xFFFFFF00, text);
    ExpectMatches(px, ref);
    // The font leaves the vertex shader alone.
    IDirect3DVertexShader9* bound = nullptr;
    dev->GetVertexShader(&bound);
    EXPECT_EQ(bound, vs);
    if (bound)
        bound->Release();
    dev->SetVertexShader(nullptr);
    dev->SetVertexDeclaration(nullptr);
    decl->Release();
    vs->Release();
}

TEST_F(TextDrawTest, CentringUsesTheViewportSizeAndTheFirstLine)
{
    std::unique_ptr<CTextureFont> font;
    Make(font, 9);
    const int m = int(font->dwGlyphMargin);
    const int lineH = CellOf(*font, ' ').height;
    const char* text = "Centred\nand a longer line";
    int firstLine = 0;
    for (const char* p = "Centred"; *p; ++p)
        firstLine += CellOf(*font, *p).width - 2 * m;

    // A viewport chosen so that the centred pen lands on whole pixels, and that holds the longer
    // second line (drawing is clipped to the viewport).
    const int penX = (int(width) - firstLine) / 2, penY = 30;
    D3DVIEWPORT9 vp{0, 0, DWORD(firstLine + 2 * penX), DWORD(lineH + 2 * penY), 0.0f, 1.0f};
    ASSERT_LE(vp.Width, width);
    ASSERT_LE(vp.Height, height);
    Clear(); // the whole target: later clears cover only the viewport
    ASSERT_EQ(dev->SetViewport(&vp), S_OK);
    const auto px = Drawn([&] { font->DrawScreenText(7, 9, 0xFFFFFFFF, text, DrawCenterX | DrawCenterY); });
    Reference ref(int(width), int(height), kClear);
    ref.Stamp(*font, ReadAtlas(*font), penX, penY, 0xFFFFFFFF, text);
    ExpectMatches(px, ref);

    // Viewport text centred at the scale of the atlas lands on the same pixels.
    const float ys = float(lineH) / float(vp.Height);
    const auto vpx =
        Drawn([&] { font->DrawViewportText(0.3f, 0.7f, 0.9f, ys, ys, 0xFFFFFFFF, text, DrawCenterX | DrawCenterY); });
    Reference vref(int(width), int(height), kClear);
    vref.Stamp(*font, ReadAtlas(*font), penX, penY, 0xFFFFFFFF, text, 1, 1, float(vp.Height) * ys);
    ExpectMatches(vpx, vref);
}

TEST_F(TextDrawTest, PositionsAreMeasuredFromTheRenderTargetsOriginNotTheViewports)
{
    // Centring takes the viewport's size only, and viewport coordinates map from the render
    // target's origin: with the viewport at (40, 16) the text lands where it would with the
    // viewport at (0, 0), which here is still inside the viewport (drawing is clipped to it).
    std::unique_ptr<CTextureFont> font;
    Make(font, 9);
    const int m = int(font->dwGlyphMargin);
    const int lineH = CellOf(*font, ' ').height;
    const auto atlas = ReadAtlas(*font);
    const char* text = "Centred\nline";
    int firstLine = 0;
    for (const char* p = "Centred"; *p; ++p)
        firstLine += CellOf(*font, *p).width - 2 * m;

    // Sizes that put the centred pen on whole pixels, 60 and 30 from the target's origin.
    const int penX = 60, penY = 30;
    D3DVIEWPORT9 vp{40, 16, DWORD(firstLine + 2 * penX), DWORD(lineH + 2 * penY), 0.0f, 1.0f};
    ASSERT_LE(vp.X + vp.Width, width);
    ASSERT_LE(vp.Y + vp.Height, height);
    ASSERT_GE(penX, int(vp.X));
    ASSERT_GE(penY, int(vp.Y));
    Clear(); // the whole target: later clears cover only the viewport
    ASSERT_EQ(dev->SetViewport(&vp), S_OK);
    const auto px = Drawn([&] { font->DrawScreenText(7, 9, 0xFFFFFFFF, text, DrawCenterX | DrawCenterY); });
    Reference ref(int(width), int(height), kClear);
    ref.Stamp(*font, atlas, penX, penY, 0xFFFFFFFF, text);
    ExpectMatches(px, ref);

    const float ys = float(lineH) / float(vp.Height);
    const auto vpx =
        Drawn([&] { font->DrawViewportText(0.3f, 0.7f, 0.9f, ys, ys, 0xFFFFFFFF, text, DrawCenterX | DrawCenterY); });
    Reference vref(int(width), int(height), kClear);
    vref.Stamp(*font, atlas, penX, penY, 0xFFFFFFFF, text, 1, 1, float(vp.Height) * ys);
    ExpectMatches(vpx, vref);

    // Without centring, (0, 0) is half the viewport's size from the target's origin.
    D3DVIEWPORT9 half{40, 16, 160, 80, 0.0f, 1.0f};
    Clear();
    ASSERT_EQ(dev->SetViewport(&half), S_OK);
    const float hs = float(lineH) / float(half.Height);
    const auto hpx = Drawn([&] { font->DrawViewportText(0, 0, 0.5f, hs, hs, 0xFFFFFFFF, "Vp\ntext"); });
    Reference href(int(width), int(height), kClear);
    href.Stamp(*font, atlas, 80, 40, 0xFFFFFFFF, "Vp\ntext", 1, 1, float(half.Height) * hs);
    ExpectMatches(hpx, href);
}

TEST_F(TextDrawTest, ControlBytesAndHighBytesDrawNothingAndDoNotAdvance)
{
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    const auto plain = Drawn([&] { font->DrawScreenText(2, 2, 0xFFFFFF00, "ABCD EF"); });
    const auto noisy = Drawn([&] {
        font->DrawScreenText(2, 2, 0xFFFFFF00,
                             "A\tB\rC\x01\x7f\x80\xe9\xff"
                             "D EF\x1b");
    });
    EXPECT_EQ(plain, noisy);
    // A newline returns to the start and moves down by the space's cell height.
    const auto twoLines = Drawn([&] { font->DrawScreenText(2, 2, 0xFFFFFF00, "AB\nCD"); });
    Reference ref(int(width), int(height), kClear);
    const auto atlas = ReadAtlas(*font);
    ref.Stamp(*font, atlas, 2, 2, 0xFFFFFF00, "AB");
    ref.Stamp(*font, atlas, 2, 2 + CellOf(*font, ' ').height, 0xFFFFFF00, "CD");
    ExpectMatches(twoLines, ref);
}

// ---- Viewport text ------------------------------------------------------------------------------

TEST_F(TextDrawTest, ViewportTextScalesCellsToTheLineHeight)
{
    std::unique_ptr<CTextureFont> font;
    Make(font, 9);
    const int lineH = CellOf(*font, ' ').height;
    const auto atlas = ReadAtlas(*font);
    struct Case {
        float x, y; // viewport coordinates
        double k;   // pixels per atlas texel
        double penX, penY;
    };
    const Case cases[] = {
        {-1, -1, 1, 0, 0}, // the first cell's left edge at -m - 0.5, its top at -0.5
        {-1, -1, 2, 0, 0},
        {0, 0, 2, width / 2.0, height / 2.0},
        {-0.5f, 0.5f, 3, width / 4.0, height * 3 / 4.0},
    };
    for (const Case& c : cases) {
        const float ys = float(c.k * lineH / height);
        const char* text = "Vp\ntext";
        const auto px =
            Drawn([&] { EXPECT_EQ(font->DrawViewportText(c.x, c.y, 0.5f, ys, ys, 0xFF80FFFF, text), S_OK); });
        Reference ref(int(width), int(height), kClear);
        ref.Stamp(*font, atlas, c.penX, c.penY, 0xFF80FFFF, text, c.k, c.k, height * ys);
        std::string first;
        EXPECT_EQ(CountMismatches(px, ref, 2, &first), 0)
            << "scale " << c.k << " at " << c.x << "," << c.y << ": " << first;
    }
    // The x scale alone stretches the characters across.
    const float ys = float(lineH) / float(height);
    const auto px = Drawn([&] { font->DrawViewportText(-1, -1, 0.5f, 2 * ys, ys, 0xFF80FFFF, "wide"); });
    Reference ref(int(width), int(height), kClear);
    ref.Stamp(*font, atlas, 0, 0, 0xFF80FFFF, "wide", 2, 1);
    ExpectMatches(px, ref);
}

TEST_F(TextDrawTest, ViewportLinesAreATenthOfASixHundredPixelViewport)
{
    DestroyDevice();
    width = 200;
    height = 600;
    CreateDevice();
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    const auto px = Drawn([&] { font->DrawViewportText(-1, -1, 0.5f, 0.1f, 0.1f, 0xFFFFFFFF, "H\nH\nH"); });
    const InkBox first = FindInk(px, 200, 600, kClear, 0, 0, 200, 60);
    const InkBox second = FindInk(px, 200, 600, kClear, 0, 60, 200, 120);
    const InkBox third = FindInk(px, 200, 600, kClear, 0, 120, 200, 180);
    ASSERT_FALSE(first.Empty());
    EXPECT_EQ(second.top - first.top, 60);
    EXPECT_EQ(third.top - first.top, 120);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.bottom - second.top, first.bottom - first.top);
    EXPECT_EQ(FindInk(px, 200, 600, kClear, 0, 180, 200, 600).count, 0);
}

// ---- World text ---------------------------------------------------------------------------------

class WorldTextTest : public TextDrawTest {
protected:
    // An orthographic view in which a world unit is 10 pixels, world y up, the origin at the
    // centre, and half a pixel's shift so texel centres meet pixel centres. Lighting off: the
    // vertices carry no colour, so the text is white.
    void SetUp() override
    {
        TextDrawTest::SetUp();
        D3DXMATRIX world, view, proj;
        D3DXMatrixTranslation(&world, -0.05f, 0.05f, 0.0f);
        D3DXMatrixIdentity(&view);
        D3DXMatrixOrthoLH(&proj, width / 10.0f, height / 10.0f, -1.0f, 1.0f);
        dev->SetTransform(D3DTS_WORLD, &world);
        dev->SetTransform(D3DTS_VIEW, &view);
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    }
};

TEST_F(WorldTextTest, TextSitsOnItsLineTenTexelsToTheUnit)
{
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    const int lineH = CellOf(*font, ' ').height;
    const char* text = "World\ntext!";
    const auto px = Drawn([&] { EXPECT_EQ(font->DrawWorldText(text), S_OK); });
    // The first cell's bottom at y = 0 (the centre row), its ink from x = 0.
    Reference ref(int(width), int(height), kClear);
    ref.Stamp(*font, ReadAtlas(*font), width / 2.0, height / 2.0 - lineH, 0xFFFFFFFF, text);
    ExpectMatches(px, ref);
}

TEST_F(WorldTextTest, CentredOnTheOrigin)
{
    std::unique_ptr<CTextureFont> font;
    Make(font, 9);
    // A text whose extent is even both ways, so the centred cells land on whole pixels.
    const char* candidates[] = {"Centre", "Centred", "Middle", "Mid", "Origin", "Zero", "Axis", "Ab", "Abc"};
    const char* text = nullptr;
    SIZE sz{};
    for (const char* t : candidates) {
        font->MeasureText(t, &sz);
        if (sz.cx % 2 == 0 && sz.cy % 2 == 0) {
            text = t;
            break;
        }
    }
    ASSERT_NE(text, nullptr);
    const auto px = Drawn([&] { font->DrawWorldText(text, DrawCenterX | DrawCenterY); });
    Reference ref(int(width), int(height), kClear);
    ref.Stamp(*font, ReadAtlas(*font), width / 2.0 - sz.cx / 2.0, height / 2.0 - sz.cy / 2.0, 0xFFFFFFFF, text);
    ExpectMatches(px, ref);
}

TEST_F(WorldTextTest, FacesMinusZUnlessTwoSided)
{
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    // Turned half round about y, the text is seen from behind.
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, D3DX_PI);
    dev->SetTransform(D3DTS_WORLD, &turn);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    const auto back = Drawn([&] { font->DrawWorldText("Behind"); });
    EXPECT_EQ(FindInk(back, int(width), int(height), kClear).count, 0);
    const auto twoSided = Drawn([&] { font->DrawWorldText("Behind", DrawTwoSided); });
    const InkBox ink = FindInk(twoSided, int(width), int(height), kClear);
    EXPECT_GT(ink.count, 50);
    EXPECT_LT(ink.right, int(width) / 2 + 2) << "mirrored: it runs to the left of the origin";
    DWORD cull = 0;
    dev->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD(D3DCULL_CW));
}

// ---- Extent -------------------------------------------------------------------------------------

TEST_F(TextDrawTest, MeasureTextInAtlasTexels)
{
    std::unique_ptr<CTextureFont> font;
    Make(font, 12);
    const int m = int(font->dwGlyphMargin);
    const int lineH = CellOf(*font, ' ').height;
    auto width = [&](const char* s) {
        int w = 0;
        for (; *s; ++s)
            w += CellOf(*font, *s).width - 2 * m;
        return w;
    };
    struct Case {
        const char* text;
        LONG cx, cy;
    };
    const Case cases[] = {
        {"", 0, lineH},
        {" ", width(" "), lineH},
        {"AB", width("AB"), lineH},
        {"AB\nABC", width("ABC"), 2 * lineH},
        {"ABC\nA", width("ABC"), 2 * lineH},
        {"AB\n", width("AB"), 2 * lineH},
        {"A\tB\r\x80\xff", width("AB"), lineH},
        {"\n\n", 0, 3 * lineH},
    };
    for (const Case& c : cases) {
        SIZE sz{-1, -1};
        EXPECT_EQ(font->MeasureText(c.text, &sz), S_OK);
        EXPECT_EQ(sz.cx, c.cx) << '"' << c.text << '"';
        EXPECT_EQ(sz.cy, c.cy) << '"' << c.text << '"';
    }
    SIZE untouched{5, 6};
    EXPECT_EQ(font->MeasureText(nullptr, &untouched), E_FAIL);
    EXPECT_EQ(untouched.cx, 5);
    EXPECT_EQ(untouched.cy, 6);
    EXPECT_EQ(font->MeasureText("x", nullptr), E_FAIL);
}

TEST(TextVertices, RecordsInTheirFieldOrder)
{
    const ScreenTextVertex s = MakeScreenTextVertex(D3DXVECTOR4(1, 2, 3, 4), 0x11223344, 5, 6);
    const float sv[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(&s, sv, sizeof sv), 0);
    DWORD colour;
    std::memcpy(&colour, reinterpret_cast<const char*>(&s) + 16, 4);
    EXPECT_EQ(colour, 0x11223344u);
    EXPECT_EQ(s.tu, 5.0f);
    EXPECT_EQ(s.tv, 6.0f);
    EXPECT_EQ(offsetof(ScreenTextVertex, tv), 24u);

    const WorldTextVertex w = MakeWorldTextVertex(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6), 7, 8);
    const float wv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(&w, wv, sizeof wv), 0);
    EXPECT_EQ(kScreenTextFvf, 0x144u);
    EXPECT_EQ(kWorldTextFvf, 0x112u);
}
