// The rectangle helpers (SetRect, OffsetRect, IntersectRect, ...).
#include <windows.h>

#include <algorithm>

// Plain arithmetic on caller-owned rectangles, where a null pointer makes the call return FALSE,
// except that IsRectEmpty counts null as empty. The combining functions build on IsRectEmpty,
// SetRectEmpty and CopyRect.
BOOL SetRect(LPRECT r, int l, int t, int rt, int b)
{
    if (!r)
        return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT d, const RECT* s)
{
    if (!d || !s)
        return FALSE;
    *d = *s;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

// Right and bottom are exclusive: in (0, 0)-(10, 10) the point (9, 9) is inside and (10, 9) is
// not.
BOOL PtInRect(const RECT* r, POINT p)
{
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    // The result is built in a local first, so d may be the same rectangle as a or b. Rectangles
    // that only share an edge have no overlap.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(d);
        return FALSE;
    }
    *d = r;
    return TRUE;
}

BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing to the union, wherever it lies. If both are empty, d
    // receives b and the result is FALSE.
    if (IsRectEmpty(a))
        return CopyRect(d, b) && !IsRectEmpty(b);
    if (IsRectEmpty(b))
        return CopyRect(d, a);
    *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
    return TRUE;
}
