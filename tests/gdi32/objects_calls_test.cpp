// gdi32 calls that the programs do not make, each against its documented behaviour: solid brushes
// and fonts from a LOGFONT.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "memory_dc_fixture.h"

namespace {

using GdiCalls = MemoryDCTest;

TEST_F(GdiCalls, SolidBrushesDescribeThemselvesAndSelectIntoADC)
{
    // RGB(12, 34, 56) has three different channels and is stored as 0x0038220C, so a brush that
    // swapped red and blue would fail the colour check below.
    const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(12, 34, 56), RGB(255, 0, 128)};
    // The brush the DC starts with. Each pass selects it again at its end, so the next pass can
    // expect it as the replaced brush once more.
    const HGDIOBJ initial = GetCurrentObject(dc, OBJ_BRUSH);
    for (COLORREF color : colors) {
        const HBRUSH brush = CreateSolidBrush(color);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
        LOGBRUSH lb{};
        ASSERT_EQ(GetObjectA(brush, sizeof lb, &lb), int(sizeof lb));
        EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
        EXPECT_EQ(lb.lbColor, color);
        // Selecting hands back the brush it replaces.
        EXPECT_EQ(SelectObject(dc, brush), initial);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
        // The brush has to leave the DC before DeleteObject, which fails for a brush that is still
        // selected.
        EXPECT_EQ(SelectObject(dc, initial), brush);
        EXPECT_TRUE(DeleteObject(brush));
        EXPECT_EQ(GetObjectType(brush), 0u) << "deleted";
    }
}

// Fills a LOGFONTA from zero, so the fields not set here and the bytes after the face name's
// terminator are 0 and the whole struct can be compared with memcmp. The face name must fit
// lfFaceName: 31 characters and the terminator.
LOGFONTA Logfont(LONG height, LONG weight, BYTE italic, const char* face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    strcpy(lf.lfFaceName, face);
    return lf;
}

TEST_F(GdiCalls, CreateFontIndirectIsCreateFontWithTheFieldsOfALogfont)
{
    // Both signs of height occur: -20 must give a tmHeight less internal leading of 20, while 30
    // must give a tmHeight of 30.
    const LOGFONTA cases[] = {Logfont(-20, FW_NORMAL, 0, "Arial"), Logfont(-12, FW_BOLD, 0, "Arial"),
                              Logfont(30, FW_NORMAL, 1, "Arial")};
    for (const LOGFONTA& lf : cases) {
        const HFONT indirect = CreateFontIndirectA(&lf);
        ASSERT_NE(indirect, nullptr) << lf.lfHeight;
        // The literal zeros stand for the fields that Logfont() leaves at 0: width, escapement,
        // orientation, underline, strikeout and the two precisions.
        const HFONT direct = CreateFontA(lf.lfHeight, 0, 0, 0, lf.lfWeight, lf.lfItalic, 0, 0, lf.lfCharSet, 0, 0,
                                         lf.lfQuality, lf.lfPitchAndFamily, lf.lfFaceName);
        ASSERT_NE(direct, nullptr);
        // The font describes itself with the LOGFONT it was made from.
        LOGFONTA back{};
        ASSERT_EQ(GetObjectA(indirect, sizeof back, &back), int(sizeof back));
        EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0) << lf.lfHeight;
        TEXTMETRICA a{}, b{};
        const HGDIOBJ own = SelectObject(dc, indirect);
        ASSERT_TRUE(GetTextMetricsA(dc, &a));
        SelectObject(dc, direct);
        ASSERT_TRUE(GetTextMetricsA(dc, &b));
        // The metrics are already copied into a and b, so the DC can take its own font back, which
        // leaves both fonts free to be deleted below.
        SelectObject(dc, own);
        EXPECT_EQ(a.tmHeight, b.tmHeight);
        EXPECT_EQ(a.tmAveCharWidth, b.tmAveCharWidth);
        EXPECT_EQ(a.tmWeight, lf.lfWeight);
        EXPECT_EQ(a.tmItalic != 0, lf.lfItalic != 0) << "nonzero for an italic font";
        // A positive height is the cell height; a negative one the character (em) height.
        if (lf.lfHeight > 0)
            EXPECT_EQ(a.tmHeight, lf.lfHeight);
        else
            EXPECT_EQ(a.tmHeight - a.tmInternalLeading, -lf.lfHeight);
        EXPECT_TRUE(DeleteObject(indirect));
        EXPECT_TRUE(DeleteObject(direct));
    }
    // Clears the thread's error code, so the value read below must come from the call with a null
    // LOGFONT.
    SetLastError(0);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

} // namespace
