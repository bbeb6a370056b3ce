// Rendering through the device, read back and compared with references computed here.
#include <algorithm>
#include <cmath>
#include <utility>

#include "device_fixture.h"

namespace {

using Raster = DeviceTest;

TEST_F(Raster, ClearWholeTargetAndRectangles)
{
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), S_OK);
    for (uint32_t p : Pixels())
        ASSERT_EQ(p, 0xFF102030u);
    // D3DRECT holds two corners, with the right and bottom edges excluded: {4, 5, 10, 7} clears x
    // 4 to 9 and y 5 to 6, 12 pixels.
    D3DRECT r{4, 5, 10, 7};
    ASSERT_EQ(dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), S_OK);
    std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x) {
            bool in = x >= 4 && x < 10 && y >= 5 && y < 7;
            ASSERT_EQ(px[size_t(y) * width + x], in ? 0xFFFF0000u : 0xFF102030u) << x << "," << y;
        }
    // The count and the pointer must agree, and at least one flag must be given; both calls are
    // refused.
    EXPECT_EQ(dev->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// More rectangles than the device clears at a time: every one is cleared, some partly outside the
// target, some empty.
TEST_F(Raster, ClearOfManyRectangles)
{
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
    std::vector<D3DRECT> rects;
    for (int i = 0; i < 40; ++i) {
        // The steps of 7 and 3 scatter small rectangles over the target: i = 3 gives {21, 9, 23,
        // 10}, two pixels wide, and i = 4 gives {28, 12, 28, 13}, empty because x1 equals x2, as
        // is every fifth one.
        const LONG x = (i * 7) % LONG(width), y = (i * 3) % LONG(height);
        rects.push_back(i % 5 == 4 ? D3DRECT{x, y, x, y + 1} : D3DRECT{x, y, x + 2, y + 1});
    }
    // This last rectangle, the 41st, reaches 50 pixels past the corner; just the corner pixel
    // itself lies inside the target.
    rects.push_back({LONG(width) - 1, LONG(height) - 1, LONG(width) + 50, LONG(height) + 50});
    ASSERT_EQ(dev->Clear(DWORD(rects.size()), rects.data(), D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), S_OK);
    const std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x) {
            // The reference is the union of all rectangles with right and bottom excluded, so an
            // empty one matches no x and overlaps make no difference.
            bool in = false;
            for (const D3DRECT& r : rects)
                in = in || (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2);
            ASSERT_EQ(px[size_t(y) * width + x], in ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
        }
}

// Pixel centres are at integer coordinates: a pixel is covered when its centre is inside, or on a
// top or left edge.
TEST_F(Raster, TopLeftRuleAtExactPixelEdges)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // A rectangle whose edges pass through pixel centres: x from 2 to 6, y from 3 to 5.
    DrawTL(D3DPT_TRIANGLELIST, Quad(2, 3, 6, 5, 0xFFFFFFFF), 2);
    // The 8 x 8 area checked takes in a margin around the 4 x 2 quad, so a pixel too many shows as
    // well as one too few, and so does a gap along the diagonal that the two triangles share.
    std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool in = x >= 2 && x < 6 && y >= 3 && y < 5; // left and top included, right and bottom not
            EXPECT_EQ(px[size_t(y) * width + x], in ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
}

// The same rule for triangles far larger than the target (the wide edge-function path).
TEST_F(Raster, TopLeftRuleForLargeTriangles)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Five edges cross the target: x = 2, y = 3 and y = 5 of this quad, and x = 7 and y = 10 of
    // the next. The two quads lie in separate rows, so neither hides the other's edges and the
    // order of the cases below does not matter.
    DrawTL(D3DPT_TRIANGLELIST, Quad(2, 3, 3000, 5, 0xFFFFFFFF), 2);
    DrawTL(D3DPT_TRIANGLELIST, Quad(-2000, 10, 7, 2500, 0xFFFF0000), 2);
    std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t expect = (x >= 2 && y >= 3 && y < 5) ? 0xFFFFFFFFu
                              : (x < 7 && y >= 10)        ? 0xFFFF0000u
                                                          : 0xFF000000u;
            EXPECT_EQ(px[size_t(y) * width + x], expect) << x << "," << y;
        }
}

TEST_F(Raster, FanSharedEdgesAreDrawnOnce)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Additive blending turns coverage into a count: a pixel drawn by two triangles would read
    // 0x80 in each channel, not 0x40.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // A fan around (16,16) with rim points on pixel centres; every pixel gets 0x40 once at most.
    const float cx = 16, cy = 16, r = 12;
    std::vector<TLVertex> v{{cx, cy, 0.5f, 1, 0xFF404040, 0, 0}};
    const int n = 12;
    // Taking i % n makes the last rim point equal the first to the bit, so the fan closes without
    // a sliver; the 14 vertices, a centre and 13 rim points, make 12 triangles.
    for (int i = 0; i <= n; ++i) {
        float a = 6.2831853f * float(i % n) / n;
        // Rounding puts the rim on pixel centres, so spokes such as (16, 16) to (28, 16) pass
        // exactly through centres and the fill rule has to decide which triangle owns them.
        v.push_back({std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a)), 0.5f, 1, 0xFF404040, 0, 0});
    }
    DrawTL(D3DPT_TRIANGLEFAN, v, n);
    int covered = 0;
    for (uint32_t p : Pixels()) {
        ASSERT_TRUE((p & 0xFFFFFF) == 0 || (p & 0xFFFFFF) == 0x404040) << std::hex << p;
        covered += (p & 0xFFFFFF) != 0;
    }
    // Without a lower bound the check above would pass with nothing drawn. A regular 12-gon of
    // radius 12 covers 3 x 12 x 12 = 432 pixels, so 300 leaves room for the rounded rim.
    EXPECT_GT(covered, 300); // about pi r^2 for the 12-gon
}

TEST_F(Raster, CullModesByWinding)
{
    // The cull mode names the winding that is thrown away: D3DCULL_CW drops the clockwise triangle
    // and keeps the other.
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    for (const Case& c : cases) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        dev->SetRenderState(D3DRS_CULLMODE, c.cull);
        // Left triangle clockwise on the screen, right triangle counter-clockwise.
        std::vector<TLVertex> v{{2, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},   {12, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {2, 12, 0.5f, 1, 0xFFFFFFFF, 0, 0},  {18, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {18, 12, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {28, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
        DrawTL(D3DPT_TRIANGLELIST, v, 2);
        EXPECT_EQ(Pixel(4, 4) == 0xFFFFFFFFu, c.clockwiseDrawn) << "cull " << c.cull;
        EXPECT_EQ(Pixel(20, 4) == 0xFFFFFFFFu, c.counterDrawn) << "cull " << c.cull;
    }
}

TEST_F(Raster, DepthTestAndWrite)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 16, 16, 0xFFFF0000, 0.5f), 2);
    DrawTL(D3DPT_TRIANGLELIST, Quad(8, 8, 24, 24, 0xFF00FF00, 0.7f), 2); // behind: hidden where they overlap
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    // Here the green quad, at 0.7, meets the cleared depth of 1.0 and passes; at (10, 10) it met
    // 0.5 and failed.
    EXPECT_EQ(Pixel(20, 20), 0xFF00FF00u);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 32, 32, 0xFF0000FF, 0.3f), 2); // in front of both
    EXPECT_EQ(Pixel(10, 10), 0xFF0000FFu);

    // Without depth writes the next, farther quad still passes where only the clear was.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // With writes off the red quad leaves the buffer at 1.0, so the green one at 0.7 is compared
    // with 1.0, not 0.5, and passes.
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 16, 16, 0xFFFF0000, 0.5f), 2);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 16, 16, 0xFF00FF00, 0.7f), 2);
    EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The buffer still holds 1.0, as neither quad above wrote it, so GREATER rejects any depth up
    // to 1.0 and the green stays.
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 16, 16, 0xFF0000FF, 0.2f), 2); // nearer fails GREATER against 1.0
    EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
}

TEST_F(Raster, AlphaTestAtTheReferenceValue)
{
    // Each case reads as alpha, function, 8: the incoming alpha is on the left, so GREATER draws 9
    // and not 8. The alphas 7, 8 and 9 sit at the edge where an off-by-one would show.
    struct Case {
        DWORD func;
        int alpha;
        bool drawn;
    } cases[] = {{D3DCMP_GREATEREQUAL, 8, true}, {D3DCMP_GREATEREQUAL, 7, false}, {D3DCMP_GREATER, 8, false},
                 {D3DCMP_GREATER, 9, true},      {D3DCMP_LESS, 7, true},          {D3DCMP_EQUAL, 8, true},
                 {D3DCMP_NOTEQUAL, 8, false},    {D3DCMP_NEVER, 255, false},      {D3DCMP_ALWAYS, 0, true}};
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAREF, 8);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (const Case& c : cases) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        dev->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        // Blending stays off, so the alpha decides just whether the white quad appears; any colour
        // other than black means drawn.
        DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, D3DCOLOR_ARGB(c.alpha, 255, 255, 255)), 2);
        EXPECT_EQ((Pixel(3, 3) & 0xFFFFFF) != 0, c.drawn) << "func " << c.func << " alpha " << c.alpha;
    }
}

// Each blend factor on a known source (premultiplied here by hand) and destination.
TEST_F(Raster, BlendFactors)
{
    const float src[4] = {0.8f, 0.4f, 0.2f, 0.6f}; // r g b a
    const float dst[4] = {0.2f, 0.5f, 1.0f, 1.0f}; // X8R8G8B8 destination reads alpha 1
    // Expected factor f for channel c, with c = 0, 1, 2 for red, green, blue and 3 for alpha. It
    // works the factors out apart from the device, and returns -1 for a value it has no case for,
    // which would upset the comparison.
    auto factor = [&](int f, int c) -> float {
        switch (f) {
        case D3DBLEND_ZERO:
            return 0;
        case D3DBLEND_ONE:
            return 1;
        case D3DBLEND_SRCCOLOR:
            return src[c];
        case D3DBLEND_INVSRCCOLOR:
            return 1 - src[c];
        case D3DBLEND_SRCALPHA:
            return src[3];
        case D3DBLEND_INVSRCALPHA:
            return 1 - src[3];
        case D3DBLEND_DESTALPHA:
            return dst[3];
        case D3DBLEND_INVDESTALPHA:
            return 1 - dst[3];
        case D3DBLEND_DESTCOLOR:
            return dst[c];
        case D3DBLEND_INVDESTCOLOR:
            return 1 - dst[c];
        case D3DBLEND_SRCALPHASAT:
            // The destination alpha is 1, so for the colours this is min(0.6, 0) = 0.
            return c == 3 ? 1 : std::min(src[3], 1 - dst[3]);
        case D3DBLEND_BLENDFACTOR:
            // 0x80804080 holds 0x80 in red and blue and 0x40 in green, taken here as 0.5 and 0.25;
            // the true 128 / 255 and 64 / 255 differ by less than the tolerance.
            return c == 1 ? 0.25f : 0.5f;
        case D3DBLEND_INVBLENDFACTOR:
            return c == 1 ? 0.75f : 0.5f;
        }
        return -1;
    };
    // Clamping before rounding mirrors what the target can store, so a SUBTRACT result below 0 is
    // expected as 0 and a sum above 1 as 255.
    auto to8 = [](float f) { return int(std::lround(std::min(1.0f, std::max(0.0f, f)) * 255)); };
    const uint32_t srcColor = D3DCOLOR_ARGB(to8(src[3]), to8(src[0]), to8(src[1]), to8(src[2]));
    const uint32_t dstColor = D3DCOLOR_ARGB(255, to8(dst[0]), to8(dst[1]), to8(dst[2]));
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_BLENDFACTOR, 0x80804080);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // The loop walks the D3DBLEND values in numeric order. The two BOTH values are skipped because
    // they set source and destination together instead of naming one factor; the other 13, with 4
    // destination factors and 5 operations, make 260 draws.
    for (int s = D3DBLEND_ZERO; s <= D3DBLEND_INVBLENDFACTOR; ++s) {
        if (s == D3DBLEND_BOTHSRCALPHA || s == D3DBLEND_BOTHINVSRCALPHA)
            continue;
        for (int d : {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DBLEND_DESTCOLOR}) {
            for (int op :
                 {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN, D3DBLENDOP_MAX}) {
                dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, dstColor, 1.0f, 0);
                dev->SetRenderState(D3DRS_SRCBLEND, DWORD(s));
                dev->SetRenderState(D3DRS_DESTBLEND, DWORD(d));
                dev->SetRenderState(D3DRS_BLENDOP, DWORD(op));
                DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, srcColor), 2);
                uint32_t got = Pixel(1, 1);
                const int shifts[3] = {16, 8, 0};
                for (int c = 0; c < 3; ++c) {
                    // Source and destination are taken from the 8-bit colours actually sent: 0.5
                    // in green becomes 128 / 255.
                    float sv = float(Channel(srcColor, shifts[c])) / 255,
                          dv = float(Channel(dstColor, shifts[c])) / 255;
                    float fs = factor(s, c), fd = factor(d, c);
                    // Example, red with SRCALPHA, INVSRCALPHA and ADD: 0.8 x 0.6 + 0.2 x 0.4 =
                    // 0.56, or 143. MIN and MAX take the raw colours and ignore both factors.
                    float e = op == D3DBLENDOP_ADD           ? sv * fs + dv * fd
                              : op == D3DBLENDOP_SUBTRACT    ? sv * fs - dv * fd
                              : op == D3DBLENDOP_REVSUBTRACT ? dv * fd - sv * fs
                              : op == D3DBLENDOP_MIN         ? std::min(sv, dv)
                                                             : std::max(sv, dv);
                    EXPECT_NEAR(Channel(got, shifts[c]), to8(e), 2)
                        << "src " << s << " dst " << d << " op " << op << " channel " << c;
                }
            }
        }
    }
}

TEST_F(Raster, ColorWriteEnableMasksChannels)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Green keeps the 0x22 of the clear while red and blue come from the quad: 0x112233 and
    // 0xAABBCC give 0xAA22CC.
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, 0xFFAABBCC), 2);
    EXPECT_EQ(Pixel(1, 1), 0xFFAA22CCu);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, 0xFF000000), 2);
    EXPECT_EQ(Pixel(1, 1), 0xFFAA22CCu);
}

// Gouraud colours across a triangle match the barycentric reference at every pixel centre.
TEST_F(Raster, InterpolatedColours)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    std::vector<TLVertex> v{
        {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {32, 0, 0.5f, 1, 0xFF00FF00, 0, 0}, {0, 32, 0.5f, 1, 0xFF0000FF, 0, 0}};
    DrawTL(D3DPT_TRIANGLELIST, v, 1);
    std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x + y < 32; ++x) {
            // The right angle sits at (0, 0) and both legs are 32 long, so the weights of the
            // second and third vertex are x / 32 and y / 32. Pixel (8, 16) gets weights 0.25, 0.25
            // and 0.5, or red 64, green 64, blue 128.
            float b1 = float(x) / 32, b2 = float(y) / 32, b0 = 1 - b1 - b2;
            uint32_t expect =
                D3DCOLOR_ARGB(255, int(std::lround(b0 * 255)), int(std::lround(b1 * 255)), int(std::lround(b2 * 255)));
            if (x + y == 31)
                continue; // the diagonal edge: excluded by the fill rule on one side only
            EXPECT_COLOR_NEAR(px[size_t(y) * width + x], expect, 1);
        }
}

TEST_F(Raster, FlatShadingTakesTheFirstVertexColour)
{
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // The rhw values of 1, 0.5 and 2 bring perspective correction into play, which must not change
    // the flat colour. The other two vertices' colours must not show at all.
    std::vector<TLVertex> v{
        {0, 0, 0.5f, 1, 0xFF336699, 0, 0}, {32, 0, 0.5f, 0.5f, 0xFF00FF00, 0, 0}, {0, 32, 0.5f, 2, 0xFF0000FF, 0, 0}};
    DrawTL(D3DPT_TRIANGLELIST, v, 1);
    std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x + y < 31; ++x)
            EXPECT_COLOR_NEAR(px[size_t(y) * width + x], 0xFF336699, 1);
}

// The flat colour of each triangle is that of its first vertex as submitted: 3i of a list, i of a
// strip (whose odd triangles are still drawn with the strip's winding), i + 1 of a fan.
TEST_F(Raster, FlatShadingTakesTheFirstSubmittedVertexOfEachTriangle)
{
    const D3DCOLOR colors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    // Vertex n gets colors[n], because v.size() is read before the push, so a drawn colour names
    // the vertex it came from. A list may hold at most six vertices.
    auto vertices = [&](std::initializer_list<std::pair<float, float>> at) {
        std::vector<TLVertex> v;
        for (const auto& p : at)
            v.push_back({p.first, p.second, 0.5f, 1, colors[v.size()], 0, 0});
        return v;
    };
    struct Probe {
        int x, y, vertex; // a pixel inside the triangle, and the vertex whose colour it takes
    };
    // The probes sit inside each triangle, away from shared edges. Triangle 1 of the strip joins
    // vertices 1, 2 and 3, at (0, 0), (16, 32) and (16, 0), so (12, 6) must show colour 1. In the
    // fan the shared centre, vertex 0, must not give the colour of any triangle.
    struct Case {
        const char* name;
        D3DPRIMITIVETYPE type;
        std::vector<TLVertex> v;
        UINT count;
        std::vector<Probe> probes;
    } cases[] = {
        {"list",
         D3DPT_TRIANGLELIST,
         vertices({{0, 0}, {32, 0}, {0, 32}, {32, 0}, {32, 32}, {0, 32}}),
         2,
         {{4, 4, 0}, {28, 28, 3}}},
        {"strip",
         D3DPT_TRIANGLESTRIP,
         vertices({{0, 32}, {0, 0}, {16, 32}, {16, 0}, {32, 32}, {32, 0}}),
         4,
         {{3, 24, 0}, {12, 6, 1}, {19, 24, 2}, {28, 6, 3}}},
        {"fan",
         D3DPT_TRIANGLEFAN,
         vertices({{16, 16}, {0, 0}, {32, 0}, {32, 32}, {0, 32}, {0, 0}}),
         4,
         {{16, 4, 1}, {28, 16, 2}, {16, 28, 3}, {4, 16, 4}}},
    };
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // Counter-clockwise culling (the default) keeps every triangle: each is clockwise as drawn.
    for (DWORD cull : {D3DCULL_CCW, D3DCULL_NONE})
        for (const Case& c : cases) {
            // The outcome must be the same under both cull modes: a strip that kept the odd
            // triangles' raw winding would lose them under D3DCULL_CCW.
            dev->SetRenderState(D3DRS_CULLMODE, cull);
            dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            DrawTL(c.type, c.v, c.count);
            std::vector<uint32_t> px = Pixels();
            for (const Probe& p : c.probes) {
                SCOPED_TRACE(testing::Message() << c.name << " cull " << cull << " at " << p.x << "," << p.y);
                EXPECT_COLOR_NEAR(px[size_t(p.y) * width + p.x], colors[p.vertex], 1);
            }
        }
}

// Text-like quads: with the -0.5 offset each texel centre lands on a pixel centre, so point and
// linear filtering both reproduce the texture exactly.
TEST_F(Raster, PretransformedQuadMapsTexelsToPixels)
{
    std::vector<uint32_t> tex(8 * 8);
    // The red channel climbs by 4 with each texel, so a shift by one texel in either direction
    // changes the colour by more than the tolerance.
    for (int i = 0; i < 64; ++i)
        tex[i] = D3DCOLOR_ARGB(255, i * 4, 255 - i * 3, (i * 37) & 255);
    IDirect3DTexture9* t = Texture(8, 8, 1, {tex});
    dev->SetTexture(0, t);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        dev->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        dev->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The quad runs from 9.5 to 17.5 across, so pixel 10 lies half a pixel in: u = 0.5 / 8,
        // the centre of texel 0. At a texel centre linear filtering gives the neighbours no
        // weight.
        DrawTL(D3DPT_TRIANGLELIST, Quad(10 - 0.5f, 4 - 0.5f, 18 - 0.5f, 12 - 0.5f, 0xFFFFFFFF), 2);
        std::vector<uint32_t> px = Pixels();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_COLOR_NEAR(px[size_t(4 + y) * width + 10 + x], tex[size_t(y) * 8 + x], 1);
        EXPECT_EQ(px[size_t(3) * width + 10], 0xFF000000u);
        EXPECT_EQ(px[size_t(4) * width + 18], 0xFF000000u);
    }
    dev->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(Raster, SamplingAddressModesAndLinearFilter)
{
    // A 2 x 1 texture: black and white texels.
    IDirect3DTexture9* t = Texture(2, 1, 1, {{0xFF000000, 0xFFFFFFFF}});
    dev->SetTexture(0, t);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // 16 pixels across u from -1 to 3: pixel i samples u = -1 + (i + 0.5) / 4.
    auto draw = [&](DWORD addr, DWORD filter) {
        dev->SetSamplerState(0, D3DSAMP_ADDRESSU, addr);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        dev->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        dev->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        dev->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF808080);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // A strip one pixel high: row 0 alone is covered, at v = 0.5, and the blue channel of its
        // 16 pixels serves as the grey value.
        DrawTL(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 15.5f, 0.5f, 0xFFFFFFFF, 0.5f, -1, 0, 3, 1), 2);
        std::vector<uint32_t> px = Pixels();
        std::vector<int> out;
        for (int i = 0; i < 16; ++i)
            out.push_back(Channel(px[i], 0));
        return out;
    };
    // An independent model of the sampler for pixel i: fetch maps a texel index into the texture
    // by the address mode, and the filter decides which indices are fetched and how they are
    // weighted.
    auto reference = [](DWORD addr, DWORD filter, int i) -> float {
        float u = -1.0f + (float(i) + 0.5f) / 4.0f;
        auto fetch = [&](int x) -> float {
            switch (addr) {
            case D3DTADDRESS_WRAP:
                // In C++ the remainder keeps the sign of x, so 2 is added and the remainder taken
                // again: -1 gives 1, -2 gives 0.
                x = ((x % 2) + 2) % 2;
                break;
            case D3DTADDRESS_CLAMP:
                x = std::min(1, std::max(0, x));
                break;
            case D3DTADDRESS_MIRROR: {
                // The mirrored pattern repeats every four texels: m = 0, 1, 2, 3 map to texels 0,
                // 1, 1, 0, so x = -1 gives m = 3 and texel 0.
                int m = ((x % 4) + 4) % 4;
                x = m >= 2 ? 3 - m : m;
                break;
            }
            case D3DTADDRESS_BORDER:
                if (x < 0 || x > 1)
                    return 128.0f / 255.0f;
                break;
            case D3DTADDRESS_MIRRORONCE:
                // Mirrored about 0 once, then clamped: -1 gives 0, -2 gives 1, and -3 gives 2,
                // which is cut to 1.
                x = x < 0 ? -x - 1 : x;
                x = std::min(1, x);
                break;
            }
            // Texel 0 is black and texel 1 white, so the index is also the value.
            return float(x);
        };
        if (filter == D3DTEXF_POINT)
            return fetch(int(std::floor(u * 2)));
        // Texel centres lie half a texel in, hence the -0.5. For i = 0, u = -0.875 and f = -2.25,
        // so x0 = -3 and a = 0.75; with WRAP the two texels are 1 and 0 and the result is 0.25.
        // The address mode is applied to each texel on its own, so a blend can cross the texture's
        // edge.
        float f = u * 2 - 0.5f;
        int x0 = int(std::floor(f));
        float a = f - float(x0);
        return fetch(x0) * (1 - a) + fetch(x0 + 1) * a;
    };
    for (DWORD addr :
         {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER, D3DTADDRESS_MIRRORONCE})
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
            std::vector<int> got = draw(addr, filter);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(got[i], std::lround(reference(addr, filter, i) * 255), 2)
                    << "address " << addr << " filter " << filter << " pixel " << i;
        }
    dev->SetTexture(0, nullptr);
    t->Release();
}

// A managed 32 x 32 texture with its six levels each of one colour.
const uint32_t kLevelColors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
// A level count of 0 asks for the full chain, 32 down to 1, which the six vectors fill in order.
// The caller owns the texture and must release it.
IDirect3DTexture9* LevelColouredTexture(DeviceTest& test)
{
    std::vector<std::vector<uint32_t>> levels;
    for (int l = 0, s = 32; l < 6; ++l, s /= 2)
        levels.push_back(std::vector<uint32_t>(size_t(s) * s, kLevelColors[l]));
    return test.Texture(32, 32, 0, levels);
}

// A texture whose levels have distinct colours: the level drawn follows the quad's size on screen.
TEST_F(Raster, MipLevelSelectedBySize)
{
    const uint32_t* colors = kLevelColors;
    IDirect3DTexture9* t = LevelColouredTexture(*this);
    ASSERT_EQ(t->GetLevelCount(), 6u);
    dev->SetTexture(0, t);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The point mip filter takes one level whole; a linear one could blend two colours and match
    // neither.
    dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    // The level is log2 of texels per pixel: 32 texels over 8 pixels is 4, so level 2. Each quad
    // size is a power of two, which puts the choice on a whole level.
    struct Case {
        float size;
        int level;
    } cases[] = {{32, 0}, {16, 1}, {8, 2}, {4, 3}, {2, 4}};
    for (const Case& c : cases) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawTL(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, c.size - 0.5f, c.size - 0.5f, 0xFFFFFFFF), 2);
        EXPECT_EQ(Pixel(0, 0), colors[c.level]) << "size " << c.size;
    }
    // MAXMIPLEVEL keeps the larger levels out; the LOD bias moves the choice.
    dev->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 2);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF), 2);
    EXPECT_EQ(Pixel(0, 0), colors[2]);
    dev->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
    float bias = 1.0f;
    DWORD biasBits;
    // The state is a DWORD that carries a float's bits; converting the number instead would give a
    // bias of almost nothing.
    std::memcpy(&biasBits, &bias, 4);
    dev->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, biasBits);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // 16 pixels alone choose level 1; the bias of 1 makes it 2.
    DrawTL(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF), 2);
    EXPECT_EQ(Pixel(0, 0), colors[2]);
    // Without a mip filter level 0 is always used.
    dev->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
    dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF), 2);
    EXPECT_EQ(Pixel(0, 0), colors[0]);
    dev->SetTexture(0, nullptr);
    t->Release();
}

// The most detailed level sampled: level 0, or the level SetLOD names, when mipmapping is off
// (MAXMIPLEVEL does not apply); with a mip filter the coarser of MAXMIPLEVEL and SetLOD.
TEST_F(Raster, MipChainStartsAtMaxMipLevelOrSetLod)
{
    const uint32_t* colors = kLevelColors;
    IDirect3DTexture9* t = LevelColouredTexture(*this);
    dev->SetTexture(0, t);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Examples: {NONE, 3, 1, 4, 1} ignores MAXMIPLEVEL 3 and the small quad, and samples the level
    // SetLOD named; {LINEAR, 1, 3, 32, 3} starts at the larger of 1 and 3; in {POINT, 2, 0, 4, 3}
    // the quad's size asks for level 3, already past the start at 2.
    struct Case {
        DWORD mipFilter, maxMipLevel, lod;
        float size; // of the quad the whole texture maps to: 32 is level 0's size, 4 level 3's
        int level;
    } cases[] = {
        {D3DTEXF_NONE, 2, 0, 32, 0},   {D3DTEXF_NONE, 2, 0, 4, 0},    {D3DTEXF_NONE, 0, 1, 32, 1},
        {D3DTEXF_NONE, 3, 1, 4, 1},    {D3DTEXF_POINT, 2, 1, 32, 2},  {D3DTEXF_POINT, 1, 2, 32, 2},
        {D3DTEXF_POINT, 0, 2, 32, 2},  {D3DTEXF_POINT, 2, 0, 4, 3},   {D3DTEXF_POINT, 1, 0, 8, 2},
        {D3DTEXF_LINEAR, 2, 1, 32, 2}, {D3DTEXF_LINEAR, 1, 3, 32, 3},
    };
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
        for (const Case& c : cases) {
            dev->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
            dev->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter);
            dev->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.maxMipLevel);
            // SetLOD belongs to the texture and takes effect for managed ones, which this one is;
            // the sampler states belong to the device. Both persist, so each case sets all of
            // them.
            t->SetLOD(c.lod);
            dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            DrawTL(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, c.size - 0.5f, c.size - 0.5f, 0xFFFFFFFF), 2);
            // Every level is one colour, so any filter gives it exactly.
            EXPECT_EQ(Pixel(1, 1), colors[c.level])
                << "filter " << filter << " mip filter " << c.mipFilter << " MAXMIPLEVEL " << c.maxMipLevel << " LOD "
                << c.lod << " size " << c.size;
        }
    dev->SetTexture(0, nullptr);
    t->Release();
}

// Each texture-stage colour operation on known inputs: diffuse D, texture T, factor F.
TEST_F(Raster, TextureStageOperations)
{
    const float D[4] = {0.8f, 0.2f, 0.6f, 0.4f}, T[4] = {0.5f, 0.9f, 0.1f, 0.7f}, F[4] = {0.3f, 0.6f, 0.9f, 0.2f};
    auto to8 = [](float f) { return int(std::lround(std::min(1.0f, std::max(0.0f, f)) * 255)); };
    auto q = [&](const float* c) { return D3DCOLOR_ARGB(to8(c[3]), to8(c[0]), to8(c[1]), to8(c[2])); };
    // The inputs as the device sees them (8-bit).
    float d[4], t[4], f[4];
    // Expected values start from the rounded inputs, as 0.5 arrives as 128 / 255; otherwise
    // MODULATE4X would multiply the rounding error by up to 4.
    for (int i = 0; i < 4; ++i) {
        d[i] = float(to8(D[i])) / 255;
        t[i] = float(to8(T[i])) / 255;
        f[i] = float(to8(F[i])) / 255;
    }
    struct Case {
        DWORD op;
        // A plain function pointer, which a lambda without captures converts to, so every input
        // comes as a parameter: both arguments, then diffuse, texture and factor for the
        // operations that read them outside the arguments. BLENDCURRENTALPHA uses the diffuse
        // alpha, as current in stage 0 is the diffuse colour.
        float (*ref)(const float* a1, const float* a2, const float* d, const float* t, const float* f, int c);
    } cases[] = {
        {D3DTOP_SELECTARG1,
         [](const float* a, const float*, const float*, const float*, const float*, int c) { return a[c]; }},
        {D3DTOP_SELECTARG2,
         [](const float*, const float* b, const float*, const float*, const float*, int c) { return b[c]; }},
        {D3DTOP_MODULATE,
         [](const float* a, const float* b, const float*, const float*, const float*, int c) { return a[c] * b[c]; }},
        {D3DTOP_MODULATE2X, [](const float* a, const float* b, const float*, const float*, const float*,
                               int c) { return 2 * a[c] * b[c]; }},
        {D3DTOP_MODULATE4X, [](const float* a, const float* b, const float*, const float*, const float*,
                               int c) { return 4 * a[c] * b[c]; }},
        {D3DTOP_ADD,
         [](const float* a, const float* b, const float*, const float*, const float*, int c) { return a[c] + b[c]; }},
        {D3DTOP_ADDSIGNED, [](const float* a, const float* b, const float*, const float*, const float*,
                              int c) { return a[c] + b[c] - 0.5f; }},
        {D3DTOP_ADDSIGNED2X, [](const float* a, const float* b, const float*, const float*, const float*,
                                int c) { return 2 * (a[c] + b[c] - 0.5f); }},
        {D3DTOP_SUBTRACT,
         [](const float* a, const float* b, const float*, const float*, const float*, int c) { return a[c] - b[c]; }},
        {D3DTOP_ADDSMOOTH, [](const float* a, const float* b, const float*, const float*, const float*,
                              int c) { return a[c] + b[c] - a[c] * b[c]; }},
        {D3DTOP_BLENDDIFFUSEALPHA, [](const float* a, const float* b, const float* d, const float*, const float*,
                                      int c) { return a[c] * d[3] + b[c] * (1 - d[3]); }},
        {D3DTOP_BLENDTEXTUREALPHA, [](const float* a, const float* b, const float*, const float* t, const float*,
                                      int c) { return a[c] * t[3] + b[c] * (1 - t[3]); }},
        {D3DTOP_BLENDFACTORALPHA, [](const float* a, const float* b, const float*, const float*, const float* f,
                                     int c) { return a[c] * f[3] + b[c] * (1 - f[3]); }},
        {D3DTOP_BLENDTEXTUREALPHAPM, [](const float* a, const float* b, const float*, const float* t, const float*,
                                        int c) { return a[c] + b[c] * (1 - t[3]); }},
        {D3DTOP_BLENDCURRENTALPHA, [](const float* a, const float* b, const float* d, const float*, const float*,
                                      int c) { return a[c] * d[3] + b[c] * (1 - d[3]); }},
        {D3DTOP_MODULATEALPHA_ADDCOLOR, [](const float* a, const float* b, const float*, const float*, const float*,
                                           int c) { return a[c] + a[3] * b[c]; }},
        {D3DTOP_MODULATECOLOR_ADDALPHA, [](const float* a, const float* b, const float*, const float*, const float*,
                                           int c) { return a[c] * b[c] + a[3]; }},
        {D3DTOP_MODULATEINVALPHA_ADDCOLOR, [](const float* a, const float* b, const float*, const float*, const float*,
                                              int c) { return (1 - a[3]) * b[c] + a[c]; }},
        {D3DTOP_MODULATEINVCOLOR_ADDALPHA, [](const float* a, const float* b, const float*, const float*, const float*,
                                              int c) { return (1 - a[c]) * b[c] + a[3]; }},
        {D3DTOP_DOTPRODUCT3,
         [](const float* a, const float* b, const float*, const float*, const float*, int) {
             // All three channels get the same value, so the channel index plays no part. With
             // these inputs the sum is about -0.12 - 0.04 and four times that is -0.64, which to8
             // clamps to 0.
             return 4 * ((a[0] - 0.5f) * (b[0] - 0.5f) + (a[1] - 0.5f) * (b[1] - 0.5f) + (a[2] - 0.5f) * (b[2] - 0.5f));
         }},
        {D3DTOP_MULTIPLYADD, [](const float* a, const float* b, const float*, const float*, const float* f,
                                int c) { return f[c] + a[c] * b[c]; }},
        {D3DTOP_LERP, [](const float* a, const float* b, const float*, const float*, const float* f,
                         int c) { return f[c] * a[c] + (1 - f[c]) * b[c]; }},
    };
    uint32_t texel = q(T);
    IDirect3DTexture9* tx = Texture(1, 1, 1, {{texel}});
    dev->SetTexture(0, tx);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, q(F));
    // These three lines fix the order of the call c.ref(t, d, d, t, f, ch) below: argument 1 is
    // the texture, 2 the diffuse colour and 0, which MULTIPLYADD and LERP read, the factor.
    // Changing one means changing the other.
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (const Case& c : cases) {
        dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, q(D)), 2);
        uint32_t got = Pixel(1, 1);
        const int shifts[3] = {16, 8, 0};
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(Channel(got, shifts[ch]), to8(c.ref(t, d, d, t, f, ch)), 2)
                << "op " << c.op << " channel " << ch;
    }
    // Argument modifiers: complement and alpha replicate; result into the temporary register.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, q(D)), 2);
    EXPECT_COLOR_NEAR(Pixel(1, 1), D3DCOLOR_ARGB(255, to8(1 - t[0]), to8(1 - t[1]), to8(1 - t[2])), 1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, q(D)), 2);
    EXPECT_COLOR_NEAR(Pixel(1, 1), D3DCOLOR_ARGB(255, to8(t[3]), to8(t[3]), to8(t[3])), 1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // From here stage 0 no longer changes the current register, which is still the diffuse colour
    // when stage 1 starts. Stage 1 needs its operation set too, since it is disabled by default.
    dev->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEMP);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, q(D)), 2);
    // Stage 0 wrote T into temp; current stayed the diffuse colour; stage 1 multiplies them.
    EXPECT_COLOR_NEAR(Pixel(1, 1), D3DCOLOR_ARGB(255, to8(t[0] * d[0]), to8(t[1] * d[1]), to8(t[2] * d[2])), 2);
    dev->SetTexture(0, nullptr);
    tx->Release();
}

// The default stages draw the vertex colour when no texture is bound, and texture x diffuse with one.
TEST_F(Raster, DefaultStagesModulateTextureAndDiffuse)
{
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, 0xFF8040C0), 2);
    EXPECT_EQ(Pixel(1, 1), 0xFF8040C0u);
    IDirect3DTexture9* t = Texture(1, 1, 1, {{0xFF808080}});
    dev->SetTexture(0, t);
    // Texture times diffuse by channel: 0xFF, 0x80 and 0x40 each scaled by 128 / 255 give 0x80,
    // 0x40 and 0x20.
    DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, 0xFFFF8040), 2);
    EXPECT_COLOR_NEAR(Pixel(1, 1), 0xFF804020, 1);
    dev->SetTexture(0, nullptr);
    t->Release();
}

// A stage with no texture whose colour operation reads D3DTA_TEXTURE as its first argument acts as
// D3DTOP_DISABLE, ending the cascade; the alpha operation alone passes the current alpha on. Stage 0
// then gives the diffuse colour and alpha. Drawn blended (source alpha) over a known background so
// that the stages' alpha shows too.
TEST_F(Raster, StageWithoutTextureReadingItAsFirstArgumentIsDisabled)
{
    using State = std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>;
    const D3DCOLOR diffuse = 0x40C08020, factor = 0xFF3060A0, background = 0xFF204060;
    const float d[4] = {float(0xC0) / 255, float(0x80) / 255, float(0x20) / 255, float(0x40) / 255}; // r g b a
    const float f[4] = {float(0x30) / 255, float(0x60) / 255, float(0xA0) / 255, 1.0f};
    const float bg[3] = {float(0x20) / 255, float(0x40) / 255, float(0x60) / 255};
    // stage0 and stage1 list just the states set on top of the defaults. rgba is the result of the
    // stages before blending: d where the cascade stops at the vertex colour, f where the factor
    // came through.
    struct Case {
        const char* name;
        std::vector<State> stage0, stage1;
        float rgba[4]; // the stages' result
    } cases[] = {
        {"default stages", {}, {}, {d[0], d[1], d[2], d[3]}},
        {"selected with modifiers",
         {{D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT},
          {D3DTSS_ALPHAARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE}},
         {},
         {d[0], d[1], d[2], d[3]}},
        {"modulated with the factor", {{D3DTSS_COLORARG2, D3DTA_TFACTOR}}, {}, {d[0], d[1], d[2], d[3]}},
        {"alpha only",
         {{D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {D3DTSS_COLORARG1, D3DTA_TFACTOR}},
         {},
         {f[0], f[1], f[2], d[3]}},
        {"first argument not read",
         {{D3DTSS_COLOROP, D3DTOP_SELECTARG2}, {D3DTSS_COLORARG2, D3DTA_TFACTOR}},
         {},
         {f[0], f[1], f[2], d[3]}},
        {"second stage",
         {{D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {D3DTSS_COLORARG1, D3DTA_TFACTOR}, {D3DTSS_ALPHAARG1, D3DTA_TFACTOR}},
         {{D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}},
         {f[0], f[1], f[2], f[3]}},
        {"cascade ends",
         {},
         {{D3DTSS_COLOROP, D3DTOP_SELECTARG1},
          {D3DTSS_COLORARG1, D3DTA_TFACTOR},
          {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
          {D3DTSS_ALPHAARG1, D3DTA_TFACTOR}},
         {d[0], d[1], d[2], d[3]}},
    };
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    auto to8 = [](float x) { return int(std::lround(std::min(1.0f, std::max(0.0f, x)) * 255)); };
    for (const Case& c : cases) {
        // The default stage states, then the case's.
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // States outlive a case, so each one that a case changes is put back to its default here;
        // a case that sets another state needs a line for it too, or it leaks into the next.
        for (DWORD stage = 0; stage < 2; ++stage) {
            dev->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            dev->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
            dev->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            dev->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        }
        for (const State& st : c.stage0)
            dev->SetTextureStageState(0, st.first, st.second);
        for (const State& st : c.stage1)
            dev->SetTextureStageState(1, st.first, st.second);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, diffuse), 2);
        const float a = c.rgba[3];
        SCOPED_TRACE(c.name);
        // Source-alpha blending shows the alpha in the colour: for the default stages a is 64 /
        // 255, and red is 192 x a + 32 x (1 - a), or 72. An alpha taken as 1 would give 192.
        EXPECT_COLOR_NEAR(Pixel(1, 1),
                          D3DCOLOR_ARGB(255, to8(c.rgba[0] * a + bg[0] * (1 - a)), to8(c.rgba[1] * a + bg[1] * (1 - a)),
                                        to8(c.rgba[2] * a + bg[2] * (1 - a))),
                          2);
    }
    // The alpha test sees the vertex alpha (0x40) through the default stages.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // With blending off the quad's own colour lands unchanged, so a pixel that passes reads
    // 0xFFC08020 exactly.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The vertex alpha of 0x40 lies below 0x80: GREATER must leave the background and LESS must
    // draw. An alpha read as opaque would swap the two.
    dev->SetRenderState(D3DRS_ALPHAREF, 0x80);
    for (DWORD func : {D3DCMP_GREATER, D3DCMP_LESS}) {
        dev->SetRenderState(D3DRS_ALPHAFUNC, func);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 4, diffuse), 2);
        EXPECT_EQ(Pixel(1, 1), func == D3DCMP_LESS ? (diffuse | 0xFF000000u) : background) << "func " << func;
    }
}

// Only the stages that sample a texture have coordinates interpolated: stages 1 and 3 sample, each
// from the set its coordinate index names, past stages 0 and 2, which have no texture and read none.
TEST_F(Raster, SampledStagesReadTheirOwnCoordinatesPastStagesWithoutTextures)
{
    struct V {
        float x, y, z, rhw;
        D3DCOLOR diffuse;
        float u0, v0, u1, v1;
    };
    IDirect3DTexture9* first = Texture(2, 1, 1, {{0xFFFF0000, 0xFF00FF00}});  // red | green
    IDirect3DTexture9* second = Texture(2, 1, 1, {{0xFF0000FF, 0xFFFFFFFF}}); // blue | white
    dev->SetTexture(1, first);
    dev->SetTexture(3, second);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Traced: stage 0 gives grey, stage 1 replaces it with its texture, stage 2 passes that on as
    // its second argument, and stage 3 adds its own texture. With the sets swapped, stage 1 on set
    // 0 would give red and stage 3 on set 1 white, so either mix-up changes the sum.
    const DWORD stages[4][4] = {// colour operation, its two arguments, coordinate set
                                {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, 0},
                                {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, 1},
                                {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_CURRENT, 0},
                                {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, 0}};
    for (DWORD s = 0; s < 4; ++s) {
        dev->SetTextureStageState(s, D3DTSS_COLOROP, stages[s][0]);
        dev->SetTextureStageState(s, D3DTSS_COLORARG1, stages[s][1]);
        dev->SetTextureStageState(s, D3DTSS_COLORARG2, stages[s][2]);
        // A stage's default coordinate set is its own number, so stage 3 would ask for a set the
        // vertices do not have.
        dev->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, stages[s][3]);
        dev->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    // Set 0 picks the left texels, set 1 the right ones.
    const V corner[4] = {{0, 0, 0.5f, 1, 0xFF808080, 0.25f, 0.5f, 0.75f, 0.5f},
                         {8, 0, 0.5f, 1, 0xFF808080, 0.25f, 0.5f, 0.75f, 0.5f},
                         {0, 8, 0.5f, 1, 0xFF808080, 0.25f, 0.5f, 0.75f, 0.5f},
                         {8, 8, 0.5f, 1, 0xFF808080, 0.25f, 0.5f, 0.75f, 0.5f}};
    // Both triangles, 0 1 2 and 1 3 2, go clockwise on the screen, so the default culling keeps
    // them.
    const V q[6] = {corner[0], corner[1], corner[2], corner[1], corner[3], corner[2]};
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->BeginScene();
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(V)), S_OK);
    dev->EndScene();
    // Stage 1's green (set 1) plus stage 3's blue (set 0).
    EXPECT_EQ(Pixel(3, 3), 0xFF00FFFFu);
    for (DWORD s = 0; s < 4; ++s)
        dev->SetTexture(s, nullptr);
    first->Release();
    second->Release();
}

// Lines and points on the last column and row of a worker's block of tiles (the workers take blocks
// of 2 x 2 tiles of 32 x 32 pixels) while triangles are drawn just past them: each line or point
// pixel may write only its own tile's pixels, or it writes back a neighbour's pixel that another
// worker is drawing and that pixel is lost. Many frames, so that the workers overlap in time.
struct TileBorders : DeviceTest {
    void SetUp() override
    {
        // Replaces DeviceTest::SetUp instead of calling it: the thread count and the size must be
        // in place before Create makes the device.
        d3d9::testing::ResetAll();
        d3d9::testing::SetHalThreads(8);
        // 128 pixels are four tiles, or two blocks, each way, so the first block has a neighbour
        // to the right and one below.
        width = height = 128;
        Create();
    }
};

TEST_F(TileBorders, LinesAndPointsLeaveTheNeighbouringTilesPixels)
{
    constexpr int kBorder = 63; // the last column and row of the first block
    constexpr D3DCOLOR kLine = 0xFFFF0000, kLayers[2] = {0xFF00FF00, 0xFF0000FF};
    constexpr int kLines = 600, kLayerCount = 21;
    const float b = float(kBorder);
    std::vector<TLVertex> lines, points;
    // Even lines run down column 63 and odd ones along row 63, 300 of each, so the border pixels
    // are written again and again while the layers beside them are filled.
    for (int i = 0; i < kLines; ++i) {
        const bool row = i & 1;
        lines.push_back({row ? 0 : b, row ? b : 0, 0.5f, 1, kLine, 0, 0});
        lines.push_back({row ? 127 : b, row ? b : 127, 0.5f, 1, kLine, 0, 0});
    }
    for (int i = 0; i < 4 * 128; ++i) {
        const bool row = i & 1;
        const float at = float((i / 2) % 128);
        points.push_back({row ? at : b, row ? b : at, 0.5f, 1, kLine, 0, 0});
    }
    // Layers of triangles over the pixels past the border (x or y from 64 on), the last layer's colour on top.
    std::vector<TLVertex> layers;
    // Each layer is two quads, the right half and the bottom half, which overlap in the corner.
    // That is four triangles, hence 4 * kLayerCount = 84 in the draw below. With 21 layers the
    // last has k = 20 and is green.
    for (int k = 0; k < kLayerCount; ++k)
        for (const auto& r : {std::make_pair(64.0f, 0.0f), std::make_pair(0.0f, 64.0f)}) {
            const std::vector<TLVertex> q = Quad(r.first, r.second, 128, 128, kLayers[k & 1]);
            layers.insert(layers.end(), q.begin(), q.end());
        }
    const D3DCOLOR last = kLayers[(kLayerCount - 1) & 1];
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(dev->SetFVF(kTLFvf), S_OK);
    int lost = 0, framesWithLoss = 0;
    for (int frame = 0; frame < 40; ++frame) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The three draws share one scene, so lines, points and layers can be waiting for the
        // workers together.
        ASSERT_EQ(dev->BeginScene(), S_OK);
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_LINELIST, kLines, lines.data(), sizeof(TLVertex)), S_OK);
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_POINTLIST, UINT(points.size()), points.data(), sizeof(TLVertex)), S_OK);
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4 * kLayerCount, layers.data(), sizeof(TLVertex)), S_OK);
        ASSERT_EQ(dev->EndScene(), S_OK);
        const std::vector<uint32_t> px = Pixels();
        int frameLost = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // The layers are tested first because they cover the parts of the lines beyond 63;
                // red is left on column 63 and row 63 inside the first block.
                const uint32_t expected = x >= 64 || y >= 64             ? last
                                          : x == kBorder || y == kBorder ? kLine
                                                                         : 0xFF000000u;
                frameLost += px[size_t(y) * 128 + x] != expected;
            }
        // A lost pixel depends on timing and may show in a few frames, so losses are added up and
        // reported once with the number of frames hit.
        lost += frameLost;
        framesWithLoss += frameLost != 0;
    }
    EXPECT_EQ(lost, 0) << framesWithLoss << " of 40 frames lost pixels";
}

// A surface drawn with LESSEQUAL and drawn again with EQUAL takes the second colour everywhere:
// every path of the depth test (whole groups for LESS and LESSEQUAL, lane by lane for the other
// functions and with the stencil test, after the pixel stage with the alpha test) stores and
// compares the same value for the same depth. Part of the surface lies at depth 1, on the clear.
struct DepthRedrawCase {
    const char* name;
    D3DFORMAT format;
    D3DRENDERSTATETYPE laneState; // turned on for the second pass (0: none)
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const DepthRedrawCase& c, std::ostream* os) { *os << c.name; }

// DeviceTest brings the device and WithParamInterface the GetParam that SetUp reads; the size and
// the depth format have to be known before Create.
struct DepthRedraw : DeviceTest, ::testing::WithParamInterface<DepthRedrawCase> {
    void SetUp() override
    {
        d3d9::testing::ResetAll();
        width = height = 64;
        Create(D3DDEVTYPE_HAL, GetParam().format);
    }
};

TEST_P(DepthRedraw, EqualPassesWhereLessEqualWrote)
{
    constexpr D3DCOLOR kFirst = 0xFF00FF00, kSecond = 0xFFFF00FF;
    // Both passes use the same positions and depths and differ in colour alone, so the second must
    // arrive at the depths the first stored. The first two triangles form one plane over rows 0 to
    // 47, from 0.05 to 0.93; the other two lie at 1 over rows 48 to 63.
    auto surface = [](D3DCOLOR c) {
        // Depth varying over the upper part, 1 over the lower.
        return std::vector<TLVertex>{
            {0, 0, 0.05f, 1, c, 0, 0},  {64, 0, 0.37f, 1, c, 0, 0},  {0, 48, 0.61f, 1, c, 0, 0},
            {64, 0, 0.37f, 1, c, 0, 0}, {64, 48, 0.93f, 1, c, 0, 0}, {0, 48, 0.61f, 1, c, 0, 0},
            {0, 48, 1.0f, 1, c, 0, 0},  {64, 48, 1.0f, 1, c, 0, 0},  {0, 64, 1.0f, 1, c, 0, 0},
            {64, 48, 1.0f, 1, c, 0, 0}, {64, 64, 1.0f, 1, c, 0, 0},  {0, 64, 1.0f, 1, c, 0, 0}};
    };
    auto differing = [&](D3DCOLOR expected) {
        const std::vector<uint32_t> px = Pixels();
        return std::count_if(px.begin(), px.end(), [&](uint32_t p) { return p != expected; });
    };
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Asking to clear a stencil that the depth format lacks makes Clear fail, so the flag is added
    // for D24S8 alone.
    const DWORD stencil = GetParam().format == D3DFMT_D24S8 ? D3DCLEAR_STENCIL : 0;
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | stencil, 0, 1.0f, 0), S_OK);
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DrawTL(D3DPT_TRIANGLELIST, surface(kFirst), 4);
    // This also shows that the lower part, at depth 1, passes against the cleared 1.0; LESS would
    // have left it undrawn.
    EXPECT_EQ(differing(kFirst), 0) << "pixels the first pass did not draw";
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL);
    // The alpha and stencil functions are at their defaults, which pass everything, so the extra
    // test rejects no pixel and serves to change the path the depth test takes.
    if (GetParam().laneState)
        dev->SetRenderState(GetParam().laneState, TRUE);
    DrawTL(D3DPT_TRIANGLELIST, surface(kSecond), 4);
    EXPECT_EQ(differing(kSecond), 0) << "pixels the second pass did not draw";
}

// The formats without stencil bits have no stencil case. The last argument turns the case name
// into part of the test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, DepthRedraw,
                         ::testing::Values(DepthRedrawCase{"D24S8", D3DFMT_D24S8, D3DRENDERSTATETYPE(0)},
                                           DepthRedrawCase{"D24S8AlphaTest", D3DFMT_D24S8, D3DRS_ALPHATESTENABLE},
                                           DepthRedrawCase{"D24S8StencilTest", D3DFMT_D24S8, D3DRS_STENCILENABLE},
                                           DepthRedrawCase{"D24X8", D3DFMT_D24X8, D3DRENDERSTATETYPE(0)},
                                           DepthRedrawCase{"D24X8AlphaTest", D3DFMT_D24X8, D3DRS_ALPHATESTENABLE},
                                           DepthRedrawCase{"D16", D3DFMT_D16, D3DRENDERSTATETYPE(0)},
                                           DepthRedrawCase{"D16AlphaTest", D3DFMT_D16, D3DRS_ALPHATESTENABLE}),
                         [](const ::testing::TestParamInfo<DepthRedrawCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
