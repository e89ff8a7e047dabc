// Quickdraw.h — the QuickDraw calls the window code needs without drawing anything: graphics
// ports (one per window, and the current port), regions kept as lists of rectangles, and the
// rectangle helpers.
#pragma once
#include "MacTypes.h"

typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef struct OpaqueRgnHandle* RgnHandle;

// The current port; null until a port was set.
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);

// Regions: a region is the union of the rectangles put into it.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void RectRgn(RgnHandle rgn, const Rect* r);        // the region becomes exactly r
void SetEmptyRgn(RgnHandle rgn);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
Boolean EmptyRgn(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);   // the smallest rectangle holding the region

void SetRect(Rect* r, short left, short top, short right, short bottom);
void OffsetRect(Rect* r, short dh, short dv);
void InsetRect(Rect* r, short dh, short dv);
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);   // false (and an empty dst) when apart
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
Boolean PtInRect(Point pt, const Rect* r);                   // right and bottom edges excluded
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);

// --- Pictures: the recorded bytes in a handle; size word, then the frame (big-endian) ---
struct Picture {
    SInt16 picSize;
    Rect picFrame;
};
typedef Picture* PicPtr;
typedef PicPtr* PicHandle;
