// The system cursors' bitmaps: monochrome 32 x 32 cursors of the layer's own drawing, handed out by
// GetIconInfo as one 32 x 64 bitmap with the AND mask over the XOR mask.
#include "win32/gdi32/internal.h"

#include "win32/user32/cursors.h"

#include <cstring>

namespace {

// '.' transparent (AND 1, XOR 0), 'X' black (AND 0, XOR 0), 'o' white (AND 0, XOR 1),
// '#' inverted (AND 1, XOR 1). Rows and columns not drawn are transparent.
struct CursorArt {
    // ArtFor compares this with the id that SystemCursorId returns, so each drawing needs an id of
    // its own; on a duplicate the entry listed first in kCursors would win.
    int id;
    // Column and row of the hot spot, counted from the top-left pixel of the drawing. Shifting a
    // drawing means shifting these too: kCross uses 10, 10 because its 21 x 21 lines cross there.
    int hotX, hotY;
    // Rows left out of an initialiser are null pointers and strings may be shorter than 32
    // characters; DrawMasks treats both as transparent. Characters past column 31 would not be
    // drawn.
    const char* rows[32];
};

// clang-format off
const CursorArt kArrow = {32512, 0, 0,
                          {
                              "X",
                              "XX",
                              "XoX",
                              "XooX",
                              "XoooX",
                              "XooooX",
                              "XoooooX",
                              "XooooooX",
                              "XoooooooX",
                              "XooooooooX",
                              "XoooooooooX",
                              "XooooooXXXXX",
                              "XoooXooX",
                              "XooX.XooX",
                              "XoX..XooX",
                              "XX....XooX",
                              "X.....XooX",
                              ".......XooX",
                              ".......XooX",
                              "........XX",
                          }};

// The hot spot is on the stem (column 4) in the middle of the 17 rows (row 8). The white edge
// keeps the black stem visible on a dark background.
const CursorArt kIBeam = {32513, 4, 8,
                          {
                              "oooo.oooo",
                              "oXXXoXXXo",
                              "ooooXoooo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "...oXo",
                              "ooooXoooo",
                              "oXXXoXXXo",
                              "oooo.oooo",
                          }};

// The hot spot is at the narrow waist: column 7 of 15, row 11 of 22.
const CursorArt kWait = {32514, 7, 11,
                         {
                             "XXXXXXXXXXXXXXX",
                             "XoooooooooooooX",
                             "XXXXXXXXXXXXXXX",
                             ".XoooooooooooX",
                             ".XoooooooooooX",
                             ".XooXXXXXXXooX",
                             "..XooXXXXXooX",
                             "...XooXXXooX",
                             "....XooXooX",
                             ".....XoXoX",
                             "......XoX",
                             "......XoX",
                             ".....XoooX",
                             "....XooXooX",
                             "...XoooXoooX",
                             "..XooooXooooX",
                             ".XoooXXXXXoooX",
                             ".XooXXXXXXXooX",
                             ".XoooooooooooX",
                             "XXXXXXXXXXXXXXX",
                             "XoooooooooooooX",
                             "XXXXXXXXXXXXXXX",
                         }};

const CursorArt kCross = {32515, 10, 10,
                          {
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              "ooooooooooXoooooooooo",
                              "XXXXXXXXXXXXXXXXXXXXX",
                              "ooooooooooXoooooooooo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                              ".........oXo",
                          }};

// The hot spot is the centre of the 21 x 21 drawing, where the arrows cross. ArtFor also lends
// this drawing to the other sizing cursors, so a change here shows in all of them.
const CursorArt kSizeAll = {32646, 10, 10,
                            {
                                "..........X",
                                ".........XoX",
                                "........XoooX",
                                ".......XoooooX",
                                "......XXXXoXXXX",
                                ".........XoX",
                                "....X....XoX....X",
                                "...XX....XoX....XX",
                                "..XoX....XoX....XoX",
                                ".XooXXXXXXoXXXXXXooX",
                                "XoooooooooooooooooooX",
                                ".XooXXXXXXoXXXXXXooX",
                                "..XoX....XoX....XoX",
                                "...XX....XoX....XX",
                                "....X....XoX....X",
                                ".........XoX",
                                "......XXXXoXXXX",
                                ".......XoooooX",
                                "........XoooX",
                                ".........XoX",
                                "..........X",
                            }};

// The hot spot is at the tip of the raised finger, which begins in column 5 of row 0.
const CursorArt kHand = {32649, 5, 0,
                         {
                             ".....XX",
                             "....XooX",
                             "....XooX",
                             "....XooX",
                             "....XooX",
                             "....XooXXX",
                             "....XooXooXXX",
                             "....XooXooXooXX",
                             ".XX.XooXooXooXoX",
                             "XooXXooooooooXoX",
                             "XoooXoooooooooooX",
                             ".XooXoooooooooooX",
                             "..XoXoooooooooooX",
                             "..XoooooooooooooX",
                             "...XooooooooooooX",
                             "...XoooooooooooX",
                             "....XooooooooooX",
                             "....XoooooooooX",
                             ".....XoooooooX",
                             ".....XoooooooX",
                             ".....XXXXXXXXX",
                         }};
// clang-format on

const CursorArt* const kCursors[] = {&kArrow, &kIBeam, &kWait, &kCross, &kSizeAll, &kHand};

// System cursors without a drawing of their own borrow the nearest one.
const CursorArt& ArtFor(int id)
{
    // A drawing with exactly this id wins, so adding one to kCursors is enough to replace a
    // borrowed shape from the switch below.
    for (const CursorArt* art : kCursors)
        if (art->id == id)
            return *art;
    // The borrowed drawing brings its own hot spot with it, so picture and hot spot still agree.
    switch (id) {
    case 32640: // IDC_SIZE
    case 32642: // IDC_SIZENWSE
    case 32643: // IDC_SIZENESW
    case 32644: // IDC_SIZEWE
    case 32645: // IDC_SIZENS
        return kSizeAll;
    case 32650:
        return kWait; // IDC_APPSTARTING
    // Any id not named above ends up here, which is why the function can return a reference and
    // GetIconInfo needs no check for a missing drawing.
    default:
        return kArrow;
    }
}

// Width and height of each mask in pixels. Smaller drawings are padded to this size on the right
// and at the bottom.
constexpr int kSize = 32;
// Must equal the row size CreateBitmap works out for 32 pixels at 1 bit, (32 + 15) / 16 * 2 = 4
// bytes. CreateBitmap reads 4 * 64 = 256 bytes from the buffer, exactly the size of the array
// DrawMasks fills.
constexpr int kStride = kSize / 8; // a 32-pixel row is already word-aligned

// The AND mask in rows 0..31 and the XOR mask in rows 32..63, top-down, one bit per pixel.
void DrawMasks(const CursorArt& art, uint8_t (&bits)[kStride * kSize * 2])
{
    // The loops below only set bits, so the buffer has to start out cleared; the caller passes an
    // uninitialised array.
    std::memset(bits, 0, sizeof bits);
    for (int y = 0; y < kSize; ++y) {
        const char* row = art.rows[y];
        for (int x = 0; x < kSize; ++x) {
            // The null test must come before strlen, since undrawn rows are null. With the kArrow
            // row "XX", columns 0 and 1 come from the string and columns 2 to 31 become '.'.
            const char c = (row && x < int(std::strlen(row))) ? row[x] : '.';
            // The screen pixel is ANDed with the first mask and then XORed with the second. AND 1
            // therefore keeps the background and AND 0 blacks it out, after which XOR 1 inverts
            // whatever is left.
            const bool andBit = c == '.' || c == '#';
            const bool xorBit = c == 'o' || c == '#';
            // The leftmost pixel is the highest bit of its byte. For x = 10 this is 0x80 >> 2 =
            // 0x20, in byte 10 / 8 = 1 of the row.
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            if (andBit)
                bits[y * kStride + x / 8] |= bit;
            // Adding kSize to the row moves into the lower half: the XOR bit of pixel 0, 0 is in
            // byte 32 * 4 = 128.
            if (xorBit)
                bits[(y + kSize) * kStride + x / 8] |= bit;
        }
    }
}

} // namespace

// Answers for system cursors only: the masks are drawn anew on each call, so every caller gets a
// bitmap of its own and deleting it affects nobody else.
BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    // An id of 0 means the handle is not a system cursor, and the call fails.
    const int id = win32::SystemCursorId((HCURSOR)hIcon);
    if (!piconinfo || !id) {
        // When both arguments are bad, the null structure decides the error code.
        SetLastError(piconinfo ? ERROR_INVALID_CURSOR_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const CursorArt& art = ArtFor(id);
    uint8_t bits[kStride * kSize * 2];
    // A local buffer is enough because CreateBitmap copies the bits into the bitmap's own storage.
    DrawMasks(art, bits);
    // The caller owns the bitmaps and deletes them.
    HBITMAP mask = CreateBitmap(kSize, kSize * 2, 1, 1, bits);
    // Nothing has been written to the caller's structure yet, so it is left untouched on failure.
    if (!mask)
        return FALSE;
    // FALSE marks the result as a cursor, for which the hot spot fields count.
    piconinfo->fIcon = FALSE;
    piconinfo->xHotspot = DWORD(art.hotX);
    piconinfo->yHotspot = DWORD(art.hotY);
    piconinfo->hbmMask = mask;
    // A null colour bitmap tells the caller that hbmMask is the double-height kind, with both
    // masks in it.
    piconinfo->hbmColor = nullptr;
    return TRUE;
}
