// The glyph-atlas font: construction, the GDI font, the atlas layout and texels, the size search
// and the scale-down to the device's limit, the state blocks and the device-resource life cycle.
#include "testing/gdi32_testing.h"
#include "text_fixture.h"
#include "dib_info.h"

#include <set>

using namespace texttest;

namespace {

// A memory DC with a GDI font of the given height selected, made by the test itself.
struct TestGdiFont {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ own = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ ownBitmap = nullptr;
    TestGdiFont(int height, bool bold)
    {
        dc = CreateCompatibleDC(nullptr);
        font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
        own = SelectObject(dc, font);
    }
    ~TestGdiFont()
    {
        if (dib) {
            SelectObject(dc, ownBitmap);
            DeleteObject(dib);
        }
        SelectObject(dc, own);
        DeleteObject(font);
        DeleteDC(dc);
    }
    // A side x side 32-bit top-down bitmap of black, selected to be painted in white; its pixels.
    uint32_t* WhiteOnBlack(int side)
    {
        const BITMAPINFO bmi = DibInfo(side, -side);
        void* bits = nullptr;
        dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_NE(dib, nullptr);
        ownBitmap = SelectObject(dc, dib);
        SetTextColor(dc, 0xFFFFFF);
        SetBkColor(dc, 0);
        return static_cast<uint32_t*>(bits);
    }
    SIZE Extent(char c) const
    {
        SIZE s{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, &c, 1, &s));
        return s;
    }
    DWORD Margin() const { return DWORD(std::ceil(0.3 * Extent('x').cy)); }
    // Whether characters 32..126 fit a side x side atlas: rows filled left to right, each cell
    // cx + 2m wide, rows cy + 1 apart, the first cell's ink m texels in.
    bool Fits(DWORD side) const
    {
        const DWORD m = Margin();
        DWORD x = m, y = 0;
        for (int c = 32; c < 127; ++c) {
            const SIZE s = Extent(char(c));
            if (x + s.cx + m > side) {
                x = m;
                y += s.cy + 1;
            }
            if (y + s.cy > side)
                return false;
            x += s.cx + 2 * m;
        }
        return true;
    }
};

int HeightAt(DWORD points, float scale) { return -MulDiv(int(points), int(96.0f * scale), 72); }

LOGFONTA LogFontOf(HFONT font)
{
    LOGFONTA lf{};
    EXPECT_EQ(GetObjectA(font, sizeof lf, &lf), int(sizeof lf));
    return lf;
}

struct ProgramFont {
    const char* name;
    DWORD points;
    int gdiHeight;
};
void PrintTo(const ProgramFont& f, std::ostream* os) { *os << f.name; }
const ProgramFont kProgramFonts[] = {{"Arial12", 12, -16}, {"Arial9", 9, -12}};

} // namespace

TEST(TextureFontConstruction, KeepsItsArgumentsAndCreatesNothing)
{
    const std::string longName(100, 'F');
    CTextureFont font(longName.c_str(), 12, FontBold | FontItalic);
    EXPECT_EQ(std::string(font.strFaceName), longName.substr(0, 79));
    EXPECT_EQ(font.dwPointSize, 12u);
    EXPECT_EQ(font.dwCreateFlags, DWORD(FontBold | FontItalic));
    EXPECT_EQ(font.dwGlyphMargin, 0u);
    EXPECT_EQ(font.pDevice, nullptr);
    EXPECT_EQ(font.pGlyphAtlas, nullptr);
    EXPECT_EQ(font.pVertexBuffer, nullptr);
    EXPECT_EQ(font.pSavedState, nullptr);
    EXPECT_EQ(font.pDrawState, nullptr);

    // Release steps before any creation, and twice, do nothing and succeed.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(font.ReleaseVolatileResources(), S_OK);
        EXPECT_EQ(font.ReleaseDeviceResources(), S_OK);
    }
    // Without a device nothing draws.
    EXPECT_EQ(font.DrawScreenText(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    EXPECT_EQ(font.DrawViewportText(0, 0, 0.5f, 0.1f, 0.1f, 0xFFFFFFFF, "x"), E_FAIL);
    EXPECT_EQ(font.DrawWorldText("x"), E_FAIL);

    CTextureFont shortName("Arial", 9);
    EXPECT_STREQ(shortName.strFaceName, "Arial");
}

TEST(TextureFontGdi, HeightFollowsResolutionAndScale)
{
    struct Case {
        DWORD points;
        float scale;
        int height;
    };
    // 96 dots per inch; a scale of 1.25 stands for 120.
    const Case cases[] = {{12, 1.0f, -16}, {9, 1.0f, -12}, {12, 1.25f, -20}, {9, 1.25f, -15}, {12, 0.5f, -8}};
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    for (const Case& c : cases) {
        CTextureFont font("Arial", c.points, FontBold);
        font.fGlyphScale = c.scale;
        HFONT h = nullptr;
        ASSERT_EQ(font.MakeGdiFont(dc, &h), S_OK);
        const LOGFONTA lf = LogFontOf(h);
        EXPECT_EQ(lf.lfHeight, c.height) << c.points << " points at scale " << c.scale;
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
        EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_DONTCARE);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        DeleteObject(h);
    }

    // Weight and slant from the flags.
    const DWORD flags[] = {0, FontItalic, FontBold | FontItalic};
    for (DWORD f : flags) {
        CTextureFont font("Arial", 12, f);
        HFONT h = nullptr;
        ASSERT_EQ(font.MakeGdiFont(dc, &h), S_OK);
        const LOGFONTA lf = LogFontOf(h);
        EXPECT_EQ(lf.lfWeight, (f & FontBold) ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(lf.lfItalic, (f & FontItalic) ? 1 : 0);
        DeleteObject(h);
    }

    // A face that resolves to nothing gives no font.
    CTextureFont missing("No Such Face Anywhere", 12, 0);
    HFONT h = reinterpret_cast<HFONT>(1);
    EXPECT_EQ(missing.MakeGdiFont(dc, &h), E_FAIL);
    EXPECT_EQ(h, nullptr);
    DeleteDC(dc);
}

TEST(TextureFontAtlas, CoverageToTexel)
{
    struct Case {
        DWORD pixel;
        WORD texel;
    };
    // Only the upper four bits of blue count.
    const Case cases[] = {
        {0x00000000, 0x0000}, {0x0000000F, 0x0000}, {0x00000010, 0x1FFF}, {0x0000001F, 0x1FFF}, {0x00000080, 0x8FFF},
        {0x000000F0, 0xFFFF}, {0x000000FF, 0xFFFF}, {0x00FFFF0F, 0x0000}, {0x00FFFFFF, 0xFFFF}, {0x00000050, 0x5FFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtlasTexel(c.pixel), c.texel) << std::hex << "pixel 0x" << c.pixel;
}

class TextureFontAtlasTest : public TextDeviceTest, public ::testing::WithParamInterface<ProgramFont> {};

TEST_P(TextureFontAtlasTest, SmallestFittingSquareAndTiledCells)
{
    const ProgramFont& pf = GetParam();
    CTextureFont font("Arial", pf.points, FontBold);
    ASSERT_EQ(font.CreateDeviceResources(dev), S_OK);
    EXPECT_EQ(font.pDevice, dev);
    EXPECT_EQ(font.fGlyphScale, 1.0f);

    const TestGdiFont gdi(pf.gdiHeight, true);
    const DWORD W = font.dwAtlasWidth;
    EXPECT_EQ(font.dwAtlasHeight, W);
    EXPECT_EQ(font.dwGlyphMargin, gdi.Margin());
    // The first of 128, 256, 512 ... at which all 95 characters fit.
    EXPECT_TRUE(W >= 128 && (W & (W - 1)) == 0) << W;
    EXPECT_TRUE(gdi.Fits(W));
    if (W > 128) {
        EXPECT_FALSE(gdi.Fits(W / 2));
    }

    D3DSURFACE_DESC desc;
    ASSERT_EQ(font.pGlyphAtlas->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, W);
    EXPECT_EQ(desc.Height, W);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(font.pGlyphAtlas->GetLevelCount(), 1u);

    // Cells: cx + 2m by cy, rows from the top filled left to right, rows cy + 1 apart.
    const int m = int(font.dwGlyphMargin);
    int rowTop = 0, nextLeft = 0;
    for (int c = 32; c < 127; ++c) {
        const SIZE s = gdi.Extent(char(c));
        const Cell cell = CellOf(font, c);
        EXPECT_EQ(cell.width, s.cx + 2 * m) << "char " << c;
        EXPECT_EQ(cell.height, s.cy) << "char " << c;
        if (cell.top != rowTop) {
            EXPECT_EQ(cell.top, rowTop + s.cy + 1) << "a new row starts below the last one, char " << c;
            EXPECT_EQ(cell.left, 0) << "a row's first cell starts at u = 0, char " << c;
            EXPECT_GT(nextLeft + s.cx + 2 * m, int(W)) << "a row breaks only when the cell does not fit, char " << c;
            rowTop = cell.top;
        } else {
            EXPECT_EQ(cell.left, nextLeft) << "cells of a row touch, char " << c;
        }
        nextLeft = cell.left + cell.width;
        EXPECT_LE(cell.left + cell.width - m, int(W));
        EXPECT_LE(cell.top + cell.height, int(W));
        if (c == 32) {
            EXPECT_EQ(font.fGlyphRects[0][0], 0.0f);
            EXPECT_EQ(font.fGlyphRects[0][1], 0.0f);
        }
    }
    font.ReleaseDeviceResources();
}

TEST_P(TextureFontAtlasTest, TexelsAreTheCoverageOfTheGdiPaintedCharacters)
{
    const ProgramFont& pf = GetParam();
    CTextureFont font("Arial", pf.points, FontBold);
    ASSERT_EQ(font.CreateDeviceResources(dev), S_OK);
    const std::vector<uint16_t> atlas = ReadAtlas(font);
    const int W = int(font.dwAtlasWidth);
    const int m = int(font.dwGlyphMargin);

    // Paint the characters where the cells say, white on black, into the test's own bitmap.
    TestGdiFont gdi(pf.gdiHeight, true);
    uint32_t* const pixels = gdi.WhiteOnBlack(W);
    ASSERT_NE(pixels, nullptr);
    for (int c = 32; c < 127; ++c) {
        const Cell cell = CellOf(font, c);
        const char ch = char(c);
        ASSERT_TRUE(ExtTextOutA(gdi.dc, cell.left + m, cell.top, ETO_OPAQUE, nullptr, &ch, 1, nullptr));
    }
    int mismatches = 0, inked = 0;
    std::set<int> alphas;
    for (int i = 0; i < W * W; ++i) {
        const int a = (pixels[i] & 0xFF) >> 4;
        const uint16_t expected = a ? uint16_t((a << 12) | 0x0FFF) : 0;
        if (atlas[i] != expected)
            ++mismatches;
        if (atlas[i]) {
            ++inked;
            alphas.insert(atlas[i] >> 12);
        }
        // Every texel is transparent black or white with some alpha.
        EXPECT_TRUE(atlas[i] == 0 || (atlas[i] & 0x0FFF) == 0x0FFF) << i;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(inked, 500);
    EXPECT_GT(alphas.size(), 8u) << "antialiased edges give many coverage levels";
    EXPECT_TRUE(alphas.count(15)) << "solid strokes are opaque";
    font.ReleaseDeviceResources();
}

TEST_P(TextureFontAtlasTest, EveryCharactersInkLiesInsideItsOwnCell)
{
    // A quad spans its character's cell and nothing more: ink that GDI put outside the cell would
    // be lost on screen, and ink inside a neighbour's cell would be drawn with the neighbour.
    const ProgramFont& pf = GetParam();
    CTextureFont font("Arial", pf.points, FontBold);
    ASSERT_EQ(font.CreateDeviceResources(dev), S_OK);
    const std::vector<uint16_t> atlas = ReadAtlas(font);
    const int W = int(font.dwAtlasWidth);
    const int m = int(font.dwGlyphMargin);
    std::vector<int> owner(size_t(W) * W, -1);
    for (int c = 32; c < 127; ++c) {
        const Cell cell = CellOf(font, c);
        for (int y = cell.top; y < cell.top + cell.height; ++y)
            for (int x = cell.left; x < cell.left + cell.width; ++x) {
                ASSERT_TRUE(x >= 0 && x < W && y >= 0 && y < W) << "char " << c;
                EXPECT_EQ(owner[size_t(y) * W + x], -1) << "cells overlap at " << x << "," << y;
                owner[size_t(y) * W + x] = c;
            }
    }
    // Each character's ink, painted alone by the test, stays inside its cell.
    TestGdiFont gdi(pf.gdiHeight, true);
    uint32_t* const pixels = gdi.WhiteOnBlack(W);
    ASSERT_NE(pixels, nullptr);
    for (int c = 33; c < 127; ++c) {
        std::fill(pixels, pixels + size_t(W) * W, 0u);
        const Cell cell = CellOf(font, c);
        const char ch = char(c);
        ASSERT_TRUE(ExtTextOutA(gdi.dc, cell.left + m, cell.top, ETO_OPAQUE, nullptr, &ch, 1, nullptr));
        int inked = 0;
        for (int i = 0; i < W * W; ++i) {
            if ((pixels[i] & 0xFF) >> 4 == 0)
                continue;
            ++inked;
            if (owner[size_t(i)] != c) {
                ADD_FAILURE() << "char " << c << " inks " << i % W << "," << i / W << " outside its cell";
                break;
            }
        }
        EXPECT_GT(inked, 0) << "char " << c;
    }
    // The atlas itself has no ink outside the cells.
    int stray = 0;
    for (int i = 0; i < W * W; ++i)
        stray += atlas[size_t(i)] != 0 && owner[size_t(i)] == -1;
    EXPECT_EQ(stray, 0);
    font.ReleaseDeviceResources();
}

INSTANTIATE_TEST_SUITE_P(ProgramFonts, TextureFontAtlasTest, ::testing::ValuesIn(kProgramFonts),
                         [](const ::testing::TestParamInfo<ProgramFont>& info) { return info.param.name; });

class TextureFontTest : public TextDeviceTest {};

TEST_F(TextureFontTest, LayoutMeasuresAndPaintsAtTheSamePlaces)
{
    CTextureFont font("Arial", 12, FontBold);
    ASSERT_EQ(font.CreateDeviceResources(dev), S_OK);
    float painted[96][4];
    std::memcpy(painted, font.fGlyphRects, sizeof painted);

    TestGdiFont gdi(-16, true);
    // Measuring writes no rectangles; a too-small atlas reports D3DERR_MOREDATA.
    std::memset(font.fGlyphRects, 0, sizeof font.fGlyphRects);
    EXPECT_EQ(font.LayoutGlyphs(gdi.dc, TRUE), S_OK);
    EXPECT_EQ(font.fGlyphRects[40][2], 0.0f);
    font.dwAtlasWidth = font.dwAtlasHeight = 64;
    EXPECT_EQ(font.LayoutGlyphs(gdi.dc, TRUE), D3DERR_MOREDATA);
    font.dwAtlasWidth = font.dwAtlasHeight = 256;
    EXPECT_EQ(font.LayoutGlyphs(gdi.dc, FALSE), S_OK); // paints into the DC's own bitmap
    EXPECT_EQ(std::memcmp(painted, font.fGlyphRects, 95 * 4 * sizeof(float)), 0);
    font.ReleaseDeviceResources();
}

TEST_F(TextureFontTest, ScalesDownToTheDevicesLargestTexture)
{
    struct Case {
        UINT maxTexture;
        bool needsFurtherSteps; // the first retry does not fit yet
    };
    const Case cases[] = {{128, false}, {100, false}, {48, true}, {32, true}};
    for (const Case& c : cases) {
        CreateDeviceWith(c.maxTexture);
        CTextureFont font("Arial", 12, FontBold);
        ASSERT_EQ(font.CreateDeviceResources(dev), S_OK) << c.maxTexture;
        EXPECT_EQ(font.dwAtlasWidth, c.maxTexture);
        EXPECT_EQ(font.dwAtlasHeight, c.maxTexture);

        // The unscaled atlas needs 256; the first retry is MaxTextureWidth / 256 exactly, each
        // later one 0.9 times the one before, until the characters fit.
        float expected = float(c.maxTexture) / 256.0f;
        int steps = 0;
        while (!TestGdiFont(HeightAt(12, expected), true).Fits(c.maxTexture) && steps < 100) {
            expected *= 0.9f;
            ++steps;
        }
        EXPECT_EQ(font.fGlyphScale, expected) << c.maxTexture;
        EXPECT_EQ(steps > 0, c.needsFurtherSteps) << c.maxTexture << ": " << steps << " steps";

        // The atlas holds the smaller font's characters.
        const TestGdiFont gdi(HeightAt(12, expected), true);
        EXPECT_EQ(CellOf(font, 'W').height, gdi.Extent('W').cy);
        EXPECT_EQ(CellOf(font, 'W').width, gdi.Extent('W').cx + 2 * int(gdi.Margin()));
        D3DSURFACE_DESC desc;
        ASSERT_EQ(font.pGlyphAtlas->GetLevelDesc(0, &desc), S_OK);
        EXPECT_EQ(desc.Width, c.maxTexture);
        font.ReleaseDeviceResources();
    }
}

TEST_F(TextureFontTest, GivesUpWhenNoFontHeightFits)
{
    CreateDeviceWith(16);
    const size_t gdiBefore = win32::testing::LiveGdiObjects();
    CTextureFont font("Arial", 12, FontBold);
    EXPECT_EQ(font.CreateDeviceResources(dev), D3DERR_MOREDATA);
    EXPECT_EQ(font.pGlyphAtlas, nullptr);
    EXPECT_EQ(font.pDevice, dev);
    EXPECT_EQ(win32::testing::LiveGdiObjects(), gdiBefore);
    font.ReleaseDeviceResources();
}

TEST_F(TextureFontTest, FreesItsGdiObjectsOnEveryPath)
{
    const size_t gdiBefore = win32::testing::LiveGdiObjects();
    {
        CTextureFont font("Arial", 12, FontBold);
        EXPECT_EQ(font.CreateDeviceResources(dev), S_OK);
    }
    EXPECT_EQ(win32::testing::LiveGdiObjects(), gdiBefore);
    {
        CTextureFont font("No Such Face Anywhere", 12, FontBold);
        EXPECT_EQ(font.CreateDeviceResources(dev), E_FAIL);
        EXPECT_EQ(font.pDevice, dev) << "the device is kept as the step's first action";
        EXPECT_EQ(font.pGlyphAtlas, nullptr);
        EXPECT_EQ(font.DrawScreenText(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    }
    EXPECT_EQ(win32::testing::LiveGdiObjects(), gdiBefore);
}

TEST_F(TextureFontTest, StateBlocksHoldTheFontsStatesWithoutSettingThem)
{
    CTextureFont font("Arial", 12, FontBold);
    ASSERT_EQ(font.CreateDeviceResources(dev), S_OK);
    for (const FontState& s : kFontStates)
        SetFontState(dev, s, s.otherValue);

    ASSERT_EQ(font.PrepareDeviceState(), S_OK);
    ASSERT_NE(font.pVertexBuffer, nullptr);
    ASSERT_NE(font.pSavedState, nullptr);
    ASSERT_NE(font.pDrawState, nullptr);
    EXPECT_NE(font.pSavedState, font.pDrawState);
    D3DVERTEXBUFFER_DESC vbd;
    ASSERT_EQ(font.pVertexBuffer->GetDesc(&vbd), S_OK);
    EXPECT_EQ(vbd.Size, 9600u);
    EXPECT_EQ(vbd.Usage, DWORD(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC));
    EXPECT_EQ(vbd.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(vbd.FVF, 0u);

    // Recording changed nothing on the device.
    for (const FontState& s : kFontStates)
        EXPECT_EQ(GetFontState(dev, s), s.otherValue) << s.name;
    IDirect3DBaseTexture9* bound = nullptr;
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);

    // Both blocks hold the font's values, the atlas on stage 0 included.
    for (IDirect3DStateBlock9* block : {font.pDrawState, font.pSavedState}) {
        for (const FontState& s : kFontStates)
            SetFontState(dev, s, s.otherValue);
        ASSERT_EQ(block->Apply(), S_OK);
        for (const FontState& s : kFontStates)
            EXPECT_EQ(GetFontState(dev, s), s.fontValue) << s.name;
        dev->GetTexture(0, &bound);
        EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(font.pGlyphAtlas));
        if (bound)
            bound->Release();
        dev->SetTexture(0, nullptr);
    }
    font.ReleaseVolatileResources();
    font.ReleaseDeviceResources();
}

TEST_F(TextureFontTest, DepthTestFlagAndRenderTargetsThatCannotBlend)
{
    {
        CTextureFont font("Arial", 9, FontBold | FontDepthTest);
        Ready(font);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        font.pDrawState->Apply();
        DWORD z = 0;
        dev->GetRenderState(D3DRS_ZENABLE, &z);
        EXPECT_EQ(z, DWORD(D3DZB_TRUE));
    }
    // Without post-pixel-shader blending the blocks turn blending off and leave the factors alone.
    CreateDeviceWith(0, false);
    CTextureFont font("Arial", 9, FontBold);
    Ready(font);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    font.pDrawState->Apply();
    DWORD blend = 0, src = 0, dst = 0, test = 0;
    dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    dev->GetRenderState(D3DRS_SRCBLEND, &src);
    dev->GetRenderState(D3DRS_DESTBLEND, &dst);
    dev->GetRenderState(D3DRS_ALPHATESTENABLE, &test);
    EXPECT_EQ(blend, DWORD(FALSE));
    EXPECT_EQ(src, DWORD(D3DBLEND_ONE));
    EXPECT_EQ(dst, DWORD(D3DBLEND_ONE));
    EXPECT_EQ(test, DWORD(TRUE));
}

// ---- Life cycle ---------------------------------------------------------------------------------

class TextureFontLifeCycleTest : public TextDeviceTest {
protected:
    // Draws a text and checks it against the reference made from the font's atlas.
    void ExpectDrawn(CTextureFont& font, const char* text)
    {
        DrawFrame([&] { EXPECT_EQ(font.DrawScreenText(4, 3, 0xFFFFFF00, text), S_OK); });
        Reference ref(int(width), int(height), kClear);
        ref.Stamp(font, ReadAtlas(font), 4, 3, 0xFFFFFF00, text);
        const std::vector<uint32_t> px = Pixels();
        EXPECT_GT(FindInk(px, int(width), int(height), kClear).count, 40) << text;
        std::string first;
        EXPECT_EQ(CountMismatches(px, ref, 2, &first), 0) << first;
    }
};

TEST_F(TextureFontLifeCycleTest, SurvivesResetsWithOnlyItsVolatileObjectsRemade)
{
    CTextureFont font("Arial", 12, FontBold);
    Ready(font);
    IDirect3DTexture9* const atlas = font.pGlyphAtlas;
    ExpectDrawn(font, "Reset 0");

    // While the default-pool buffer and the state blocks live, the device cannot be reset.
    EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);

    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(font.ReleaseVolatileResources(), S_OK);
        EXPECT_EQ(font.pVertexBuffer, nullptr);
        EXPECT_EQ(font.pSavedState, nullptr);
        EXPECT_EQ(font.pDrawState, nullptr);
        EXPECT_EQ(font.pGlyphAtlas, atlas) << "the managed atlas survives";
        EXPECT_EQ(font.DrawScreenText(0, 0, 0xFFFFFFFF, "x"), E_FAIL) << "not prepared";
        ASSERT_EQ(dev->Reset(&pp), S_OK) << "reset " << i;
        ASSERT_EQ(font.PrepareDeviceState(), S_OK);
        EXPECT_EQ(font.pGlyphAtlas, atlas);
        const std::string text = "Reset " + std::to_string(i);
        ExpectDrawn(font, text.c_str());
    }
    // A release step run twice in a row (a failed reset, then the close) is harmless.
    EXPECT_EQ(font.ReleaseVolatileResources(), S_OK);
    EXPECT_EQ(font.ReleaseVolatileResources(), S_OK);
    EXPECT_EQ(font.ReleaseDeviceResources(), S_OK);
    EXPECT_EQ(font.pDevice, nullptr);
    EXPECT_EQ(font.pGlyphAtlas, nullptr);
    EXPECT_EQ(font.DrawScreenText(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    // TearDown releases the device and expects no reference left.
}

TEST_F(TextureFontLifeCycleTest, MovesToAnotherDevice)
{
    CTextureFont font("Arial", 9, FontBold);
    Ready(font);
    ExpectDrawn(font, "first device");
    float rects[96][4];
    std::memcpy(rects, font.fGlyphRects, sizeof rects);
    const DWORD side = font.dwAtlasWidth;

    // The device is rebuilt: both release steps, the device released, a new one created.
    font.ReleaseVolatileResources();
    font.ReleaseDeviceResources();
    DestroyDevice();
    CreateDevice(D3DDEVTYPE_REF);
    Ready(font);
    EXPECT_EQ(font.pDevice, dev);
    EXPECT_EQ(font.dwAtlasWidth, side);
    EXPECT_EQ(std::memcmp(rects, font.fGlyphRects, 95 * 4 * sizeof(float)), 0);
    ExpectDrawn(font, "second device");

    // The destructor runs both release steps: the device is left without a reference.
    {
        CTextureFont scoped("Arial", 12, FontBold);
        Ready(scoped);
    }
    font.ReleaseVolatileResources();
    font.ReleaseDeviceResources();
}
