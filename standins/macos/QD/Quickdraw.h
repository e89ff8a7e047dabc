// Quickdraw.h — the QuickDraw calls the window code needs: graphics ports (one per window,
// and the current port), regions kept as lists of rectangles, the rectangle helpers, and the
// rectangle drawing calls, which draw nothing but note each operation in the draw log of the
// current port's window (kinds "frame", "paint", "erase", "invert"; state: the pen mode).
#pragma once
#include "MacTypes.h"

typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef struct OpaqueRgnHandle* RgnHandle;

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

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

// --- Drawing into the current port ---
enum : short { patCopy = 8, patOr = 9, patXor = 10, patBic = 11 };
void PenMode(short mode);   // the mode of the following frames and paints
void PenNormal();           // patCopy again
short GetPortPenMode();     // the current pen mode
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
// The result of the last drawing call: noErr, or paramErr for a call without a rectangle or
// without a current port.
OSErr QDError();

// --- Pictures: the recorded bytes in a handle; size word, then the frame (big-endian) ---
struct Picture {
    SInt16 picSize;
    Rect picFrame;
};
typedef Picture* PicPtr;
typedef PicPtr* PicHandle;
