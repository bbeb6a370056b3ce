// GDI objects: the handle table, stock objects, device contexts and their attributes.
#include "win32/gdi32/internal.h"

#include "win32/user32/display.h"

#include <cstring>

namespace win32::gdi {

namespace {

// Handle values: bit 29 tags a GDI object, bits 16..27 hold a generation, the low 16 bits the slot + 1.
constexpr uint32_t kTag = 0x20000000u;
// The whole top nibble is compared, so a value with bit 29 set but also another of the top four
// bits is not taken for a GDI handle.
constexpr uint32_t kTagMask = 0xF0000000u;
// A slot travels in the handle as slot + 1 in 16 bits, so slots run from 0 to 65534 and a low half
// of zero stays free to mean no object.
constexpr size_t kMaxObjects = 0xFFFF;

// Entries are held by pointer, so an Object& from Add stays valid while later calls grow the
// vector. Slots are reused but never removed, so an index keeps its meaning and no entry is null.
std::vector<std::unique_ptr<Object>>& Table()
{
    static std::vector<std::unique_ptr<Object>> table;
    return table;
}

// Slot 0 in generation 1 gives 0x20000000 | 0x00010000 | 0x0001 = 0x20010001.
HGDIOBJ MakeHandle(size_t slot, uint16_t generation)
{
    return (HGDIOBJ)(uintptr_t)(kTag | uint32_t(generation & 0xFFF) << 16 | uint32_t(slot + 1));
}

// Undoes the + 1 of MakeHandle. A low half of zero would wrap to the largest size_t, so Find turns
// such values away before it calls this.
size_t SlotOf(HGDIOBJ h) { return size_t((uint32_t)(uintptr_t)h & 0xFFFFu) - 1; }

// ---- Stock objects ----

constexpr int kStockCount = DC_PEN + 1;

// The height follows the LOGFONT convention: a positive value is the height of the character cell,
// a negative one that of the em, without internal leading.
struct StockFont {
    int index;
    LONG height;
    LONG weight;
    BYTE pitchAndFamily;
};

// Faces are left empty so that the pitch and family choose the generic face.
const StockFont kStockFonts[] = {
    {OEM_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN},
    {ANSI_FIXED_FONT, 13, FW_NORMAL, FIXED_PITCH | FF_MODERN},
    {ANSI_VAR_FONT, 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS},
    {SYSTEM_FONT, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS},
    {DEVICE_DEFAULT_FONT, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS},
    {SYSTEM_FIXED_FONT, 15, FW_NORMAL, FIXED_PITCH | FF_MODERN},
    {DEFAULT_GUI_FONT, -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS},
};

// One row shape serves both tables: style is a BS_ value for the brushes and a PS_ value for the
// pens.
struct StockColour {
    int index;
    UINT style;
    COLORREF color;
};

const StockColour kStockBrushes[] = {
    {WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255)}, {LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192)},
    {GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128)},  {DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64)},
    {BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0)},       {NULL_BRUSH, BS_NULL, 0},
    {DC_BRUSH, BS_SOLID, RGB(255, 255, 255)},
};

const StockColour kStockPens[] = {
    {WHITE_PEN, PS_SOLID, RGB(255, 255, 255)},
    {BLACK_PEN, PS_SOLID, RGB(0, 0, 0)},
    {NULL_PEN, PS_NULL, 0},
    {DC_PEN, PS_SOLID, RGB(0, 0, 0)},
};

// Searches the three tables in turn. The stock mark keeps DeleteObject from freeing the object and
// LiveObjects from counting it. An index that is in range but in no table, such as
// DEFAULT_PALETTE, gives null.
HGDIOBJ MakeStock(int index)
{
    HGDIOBJ h = nullptr;
    for (const StockFont& s : kStockFonts) {
        if (s.index != index)
            continue;
        Object& o = Add(Kind::Font, &h);
        o.stock = true;
        o.font.logfont.lfHeight = s.height;
        o.font.logfont.lfWeight = s.weight;
        o.font.logfont.lfCharSet = ANSI_CHARSET;
        o.font.logfont.lfPitchAndFamily = s.pitchAndFamily;
        // The logfont has to be complete by now, since the face is matched from it.
        o.font.real = RealizeFont(o.font.logfont);
        return h;
    }
    for (const StockColour& s : kStockBrushes) {
        if (s.index != index)
            continue;
        Object& o = Add(Kind::Brush, &h);
        o.stock = true;
        o.brush = LOGBRUSH{s.style, s.color, 0};
        return h;
    }
    for (const StockColour& s : kStockPens) {
        if (s.index != index)
            continue;
        Object& o = Add(Kind::Pen, &h);
        o.stock = true;
        o.pen = LOGPEN{s.style, POINT{1, 0}, s.color};
        return h;
    }
    return nullptr;
}

// Creates a stock object on its first request and returns the same handle from then on. A null
// result is not final: the next call for that index searches the tables again.
HGDIOBJ Stock(int index)
{
    static HGDIOBJ stock[kStockCount] = {};
    if (index < 0 || index >= kStockCount)
        return nullptr;
    if (!stock[index])
        stock[index] = MakeStock(index);
    return stock[index];
}

// Every memory DC starts with this 1 x 1 monochrome bitmap.
HGDIOBJ DefaultBitmap()
{
    // Built once and shared between memory DCs, which is why SelectObject records no owner for a
    // stock bitmap. The single row takes two bytes because device bitmap rows are padded to 16
    // bits; zero bits make the pixel black.
    static HGDIOBJ bitmap = [] {
        HGDIOBJ h = nullptr;
        Object& o = Add(Kind::Bitmap, &h);
        o.stock = true;
        o.bitmap.width = o.bitmap.height = 1;
        o.bitmap.bitsPerPixel = 1;
        o.bitmap.stride = 2;
        o.bitmap.storage.assign(2, 0);
        return h;
    }();
    return bitmap;
}

HDC NewDC(HWND window, bool memory)
{
    HGDIOBJ h = nullptr;
    Object& o = Add(Kind::DC, &h);
    o.dc.window = window;
    o.dc.memory = memory;
    // DefaultBitmap and Stock may add objects themselves. That cannot disturb this one: its kind
    // is already set, so its slot is not free, and the reference survives growth of the table.
    o.dc.bitmap = memory ? DefaultBitmap() : nullptr;
    o.dc.font = Stock(SYSTEM_FONT);
    o.dc.brush = Stock(WHITE_BRUSH);
    o.dc.pen = Stock(BLACK_PEN);
    return (HDC)h;
}

// Resets the whole object, which releases its pixel storage and its share of the font, but carries
// the generation over. Add raises it on reuse, so once 0x20010001 is freed the slot's next handle
// is 0x20020001 and the old one no longer matches.
void Free(HGDIOBJ h)
{
    Object* o = Find(h);
    if (!o)
        return;
    const uint16_t generation = o->generation;
    *o = Object();
    o->generation = generation;
}

// Whether any DC has the object selected (bitmaps know their DC; the rest are looked for).
bool IsSelected(HGDIOBJ h, const Object& o)
{
    if (o.kind == Kind::Bitmap)
        return o.bitmap.selectedInto != nullptr;
    // A font, brush or pen may be in several DCs at once, so it has no single owner to record and
    // the table is scanned instead.
    for (const auto& entry : Table()) {
        if (!entry || entry->kind != Kind::DC)
            continue;
        const DC& dc = entry->dc;
        if (dc.font == h || dc.brush == h || dc.pen == h)
            return true;
    }
    return false;
}

void FillBitmapInfo(const Bitmap& b, BITMAP& bm)
{
    bm.bmType = 0;
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    bm.bmWidthBytes = b.stride;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = WORD(b.bitsPerPixel);
    // Only a DIB section reveals its pixel address. It points into the bitmap's own storage and is
    // good only as long as that storage.
    bm.bmBits = b.dibSection ? (void*)b.storage.data() : nullptr;
}

// Serves fonts, brushes and pens: a null buffer asks for the size, and a short one receives the
// leading bytes. With c = 4 a LOGBRUSH yields its style alone and the result is 4.
template <class T>
int CopyOut(const T& value, int c, void* pv)
{
    if (!pv)
        return int(sizeof(T));
    if (c <= 0)
        return 0;
    const size_t n = size_t(c) < sizeof(T) ? size_t(c) : sizeof(T);
    std::memcpy(pv, &value, n);
    return int(n);
}

} // namespace

// The coordinates are not checked, so the caller must stay within width and height. In a
// monochrome row the leftmost pixel is the top bit of its byte: x = 10 reads byte 1 shifted right
// by 5.
uint32_t Bitmap::Pixel(int x, int y) const
{
    const uint8_t* row = Row(y);
    if (bitsPerPixel == 1)
        return (row[x >> 3] >> (7 - (x & 7)) & 1) ? 0x00FFFFFFu : 0u;
    uint32_t p;
    std::memcpy(&p, row + size_t(x) * 4, 4);
    return p;
}

// Checks the tag, a nonzero low half, a slot inside the table, and last a live object of the same
// generation. Null and stale handles fail here, so callers can pass on whatever handle they were
// given.
Object* Find(HGDIOBJ h)
{
    const uint32_t v = (uint32_t)(uintptr_t)h;
    if ((v & kTagMask) != kTag || (v & 0xFFFFu) == 0)
        return nullptr;
    const size_t slot = SlotOf(h);
    auto& table = Table();
    if (slot >= table.size())
        return nullptr;
    Object* o = table[slot].get();
    if (o->kind == Kind::Free || (o->generation & 0xFFF) != ((v >> 16) & 0xFFF))
        return nullptr;
    return o;
}

Object* Find(HGDIOBJ h, Kind kind)
{
    Object* o = Find(h);
    return (o && o->kind == kind) ? o : nullptr;
}

DC* FindDC(HDC h)
{
    Object* o = Find((HGDIOBJ)h, Kind::DC);
    return o ? &o->dc : nullptr;
}

Bitmap* FindBitmap(HGDIOBJ h)
{
    Object* o = Find(h, Kind::Bitmap);
    return o ? &o->bitmap : nullptr;
}

Font* FindFont(HGDIOBJ h)
{
    Object* o = Find(h, Kind::Font);
    return o ? &o->font : nullptr;
}

// Takes the lowest free slot, or a new one at the end. Only the kind and generation are set here;
// the caller fills in the member that belongs to the kind, and the others are at their defaults.
Object& Add(Kind kind, HGDIOBJ* handle)
{
    auto& table = Table();
    size_t slot = 0;
    while (slot < table.size() && table[slot]->kind != Kind::Free)
        ++slot;
    if (slot == table.size()) {
        if (slot >= kMaxObjects) {
            // The table is full: hand out a scratch object that no handle reaches.
            static Object overflow;
            // Cleared at each use, and its kind stays Free. Callers can fill it in like any other
            // object and simply return the null handle.
            overflow = Object();
            *handle = nullptr;
            return overflow;
        }
        table.push_back(std::make_unique<Object>());
    }
    Object& o = *table[slot];
    o.kind = kind;
    // The first object in a slot gets generation 1. After 4095 the count returns to 0, in step
    // with the twelve bits a handle has for it.
    o.generation = uint16_t((o.generation + 1) & 0xFFF);
    *handle = MakeHandle(slot, o.generation);
    return o;
}

// Stock objects are left out because they last for the whole run; DCs count like the other kinds.
size_t LiveObjects()
{
    size_t n = 0;
    for (const auto& o : Table())
        if (o->kind != Kind::Free && !o->stock)
            ++n;
    return n;
}

Bitmap* TargetOf(DC& dc) { return dc.memory ? FindBitmap(dc.bitmap) : nullptr; }

// The pointer is borrowed: the Font object holds the share that keeps the face alive.
RealFont* FontOf(DC& dc)
{
    Font* f = FindFont(dc.font);
    return f ? f->real.get() : nullptr;
}

} // namespace win32::gdi

using namespace win32::gdi;

// ---- Device contexts ----

HDC WINAPI GetDC(HWND hWnd)
{
    // A null window means the screen and passes. Each successful call makes a DC of its own with
    // default attributes, which lasts until ReleaseDC.
    if (hWnd && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return NewDC(hWnd, false);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    DC* dc = FindDC(hDC);
    // The window must be the one the DC was made for, null included. Memory DCs are refused here
    // because DeleteDC ends those.
    if (!dc || dc->memory || dc->window != hWnd)
        return 0;
    Free((HGDIOBJ)hDC);
    return 1;
}

// The given DC is only checked for validity; none of its attributes carry over to the new one.
HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    if (hdc && !FindDC(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return NewDC(nullptr, true);
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    DC* dc = FindDC(hdc);
    if (!dc || !dc->memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The bitmap outlives the DC, so its mark must go first. Otherwise it would count as selected
    // for good, and both DeleteObject and SelectObject would refuse it.
    if (Bitmap* b = FindBitmap(dc->bitmap))
        b->selectedInto = nullptr;
    Free((HGDIOBJ)hdc);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    if (!FindDC(hdc))
        return 0;
    // The answers describe the desktop mode and fixed 32-bit, 96 dpi output, whichever kind of DC
    // is asked.
    const win32::DisplayMode mode = win32::DesktopMode();
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // An inch is 25.4 mm, so this is width * 25.4 / 96 in whole numbers: 1920 pixels give 508.
        return int(mode.width * 254 / 960); // millimetres at 96 dots per inch
    case VERTSIZE:
        return int(mode.height * 254 / 960);
    case HORZRES:
    case DESKTOPHORZRES:
        return int(mode.width);
    case VERTRES:
    case DESKTOPVERTRES:
        return int(mode.height);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        // The diagonal of a 36 x 36 pixel: the square root of 2592 is about 50.9.
        return 51;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case COLORRES:
        return 24;
    case VREFRESH:
        return int(mode.refreshRate);
    default:
        return 0;
    }
}

int WINAPI SetMapMode(HDC hdc, int iMode)
{
    DC* dc = FindDC(hdc);
    // Only device units are offered: no other mode changes how coordinates are mapped here.
    if (!dc || iMode != MM_TEXT) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    const int previous = dc->mapMode;
    dc->mapMode = iMode;
    return previous;
}

int WINAPI GetMapMode(HDC hdc)
{
    DC* dc = FindDC(hdc);
    return dc ? dc->mapMode : 0;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    DC* dc = FindDC(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF previous = dc->textColor;
    // Without its top byte a stored colour can never equal CLR_INVALID (0xFFFFFFFF), so the
    // getter's result stays unambiguous.
    dc->textColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    DC* dc = FindDC(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    DC* dc = FindDC(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF previous = dc->bkColor;
    dc->bkColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    DC* dc = FindDC(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    DC* dc = FindDC(hdc);
    // Zero is neither TRANSPARENT (1) nor OPAQUE (2), so it can report failure.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC hdc)
{
    DC* dc = FindDC(hdc);
    return dc ? dc->bkMode : 0;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align)
{
    DC* dc = FindDC(hdc);
    if (!dc)
        return GDI_ERROR;
    const UINT previous = dc->textAlign;
    dc->textAlign = align & TA_MASK;
    return previous;
}

UINT WINAPI GetTextAlign(HDC hdc)
{
    DC* dc = FindDC(hdc);
    return dc ? dc->textAlign : GDI_ERROR;
}

// ---- Objects ----

HGDIOBJ WINAPI GetStockObject(int i) { return Stock(i); }

// Puts the handle into the DC attribute that matches the object's kind and returns the one it
// replaces, which the caller keeps to restore later. The DC stores only the handle and does not
// own the object.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    DC* dc = FindDC(hdc);
    Object* o = Find(h);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case Kind::Bitmap: {
        if (!dc->memory)
            return nullptr;
        // Has to come before the next test: a bitmap already in this DC has selectedInto set and
        // would be refused.
        if (dc->bitmap == h)
            return h;
        if (!o->stock && o->bitmap.selectedInto)
            return nullptr; // one DC at a time
        // Lets go of the old bitmap, so that it can be deleted or selected into another DC.
        if (Bitmap* old = FindBitmap(dc->bitmap))
            old->selectedInto = nullptr;
        // The shared stock bitmap can sit in many DCs at once, so it records no owner.
        if (!o->stock)
            o->bitmap.selectedInto = hdc;
        slot = &dc->bitmap;
        break;
    }
    case Kind::Font:
        slot = &dc->font;
        break;
    case Kind::Brush:
        slot = &dc->brush;
        break;
    case Kind::Pen:
        slot = &dc->pen;
        break;
    default:
        return nullptr;
    }
    const HGDIOBJ previous = *slot;
    *slot = h;
    return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    Object* o = Find(ho);
    // A DC ends through ReleaseDC or DeleteDC, which also settle its window or its bitmap.
    if (!o || o->kind == Kind::DC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reports success but keeps the object, since other DCs may rely on the shared handle.
    if (o->stock)
        return TRUE;
    // A DC holds only the handle, so freeing a selected object would leave that DC with one that
    // Find rejects.
    if (IsSelected(ho, *o))
        return FALSE;
    Free(ho);
    return TRUE;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv)
{
    Object* o = Find(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
    case Kind::Bitmap: {
        const Bitmap& b = o->bitmap;
        // The size reported is that of a BITMAP even for a DIB section. The longer DIBSECTION is
        // given only when c has room for it.
        if (!pv)
            return int(sizeof(BITMAP));
        if (c < int(sizeof(BITMAP)))
            return 0;
        if (b.dibSection && c >= int(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            FillBitmapInfo(b, ds.dsBm);
            ds.dsBmih = b.header;
            // A header may leave biSizeImage at 0 for uncompressed pixels, so the size is taken
            // from the storage itself.
            ds.dsBmih.biSizeImage = DWORD(b.storage.size());
            std::memcpy(pv, &ds, sizeof ds);
            return int(sizeof ds);
        }
        BITMAP bm{};
        FillBitmapInfo(b, bm);
        std::memcpy(pv, &bm, sizeof bm);
        return int(sizeof bm);
    }
    case Kind::Font:
        return CopyOut(o->font.logfont, c, pv);
    case Kind::Brush:
        return CopyOut(o->brush, c, pv);
    case Kind::Pen:
        return CopyOut(o->pen, c, pv);
    default:
        return 0;
    }
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    Object* o = Find(h);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::DC:
        return o->dc.memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Pen:
        return OBJ_PEN;
    default:
        return 0;
    }
}

// Returns the handle without giving up the selection. For a window or screen DC, OBJ_BITMAP gives
// null, as no bitmap is attached.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    DC* dc = FindDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_BITMAP:
        return dc->bitmap;
    case OBJ_FONT:
        return dc->font;
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_PEN:
        return dc->pen;
    default:
        return nullptr;
    }
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    HGDIOBJ h = nullptr;
    Object& o = Add(Kind::Brush, &h);
    // If the table is full, this writes to the scratch object and the null handle reports the
    // failure.
    o.brush = LOGBRUSH{BS_SOLID, color & 0x00FFFFFF, 0};
    return (HBRUSH)h;
}
