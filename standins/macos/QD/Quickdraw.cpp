// Quickdraw.cpp — ports, rectangle-list regions and the rectangle helpers.
#include "QD/Quickdraw.h"

#include <algorithm>
#include <vector>

struct OpaqueRgnHandle {
    std::vector<Rect> rects;
};

namespace {
GrafPtr sCurrentPort = nullptr;
}

void GetPort(GrafPtr* port)
{
    if (port != nullptr)
        *port = sCurrentPort;
}

void SetPort(GrafPtr port)
{
    sCurrentPort = port;
}

RgnHandle NewRgn()
{
    return new OpaqueRgnHandle;
}

void DisposeRgn(RgnHandle rgn)
{
    delete rgn;
}

void RectRgn(RgnHandle rgn, const Rect* r)
{
    if (rgn == nullptr || r == nullptr)
        return;
    rgn->rects.clear();
    if (!EmptyRect(r))
        rgn->rects.push_back(*r);
}

void SetEmptyRgn(RgnHandle rgn)
{
    if (rgn != nullptr)
        rgn->rects.clear();
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst)
{
    if (a == nullptr || b == nullptr || dst == nullptr)
        return;
    std::vector<Rect> all = a->rects;
    all.insert(all.end(), b->rects.begin(), b->rects.end());
    dst->rects = std::move(all);
}

Boolean EmptyRgn(RgnHandle rgn)
{
    return rgn == nullptr || rgn->rects.empty() ? 1 : 0;
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds)
{
    if (bounds == nullptr)
        return nullptr;
    *bounds = Rect{};
    if (rgn == nullptr)
        return bounds;
    bool first = true;
    for (const Rect& r : rgn->rects) {
        if (first)
            *bounds = r;
        else
            UnionRect(bounds, &r, bounds);
        first = false;
    }
    return bounds;
}

void SetRect(Rect* r, short left, short top, short right, short bottom)
{
    if (r != nullptr)
        *r = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* r, short dh, short dv)
{
    if (r == nullptr)
        return;
    r->left = static_cast<short>(r->left + dh);
    r->right = static_cast<short>(r->right + dh);
    r->top = static_cast<short>(r->top + dv);
    r->bottom = static_cast<short>(r->bottom + dv);
}

void InsetRect(Rect* r, short dh, short dv)
{
    if (r == nullptr)
        return;
    r->left = static_cast<short>(r->left + dh);
    r->right = static_cast<short>(r->right - dh);
    r->top = static_cast<short>(r->top + dv);
    r->bottom = static_cast<short>(r->bottom - dv);
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* dst)
{
    Rect r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
           std::min(a->right, b->right)};
    if (EmptyRect(&r)) {
        if (dst != nullptr)
            *dst = Rect{};
        return 0;
    }
    if (dst != nullptr)
        *dst = r;
    return 1;
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst)
{
    *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
                std::max(a->right, b->right)};
}

Boolean PtInRect(Point pt, const Rect* r)
{
    return r != nullptr && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom ? 1 : 0;
}

Boolean EqualRect(const Rect* a, const Rect* b)
{
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right ? 1 : 0;
}

Boolean EmptyRect(const Rect* r)
{
    return r == nullptr || r->bottom <= r->top || r->right <= r->left ? 1 : 0;
}
