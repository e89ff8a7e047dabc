// QDDrawing.cpp — the rectangle drawing calls of QuickDraw: each notes its operation in the
// draw log of the current port's window, with the pen mode as its state.
#include "QD/Quickdraw.h"

#include <string>

#include "HIToolbox/MacWindows.h"
#include "HIToolbox/QMToolkit.h"

namespace {

short gPenMode = patCopy;
OSErr gLastError = noErr;

void Note(const char* kind, const Rect* r)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    WindowRef window = GetWindowFromPort(port);
    if (r == nullptr || !qm_toolkit::IsLiveWindow(window)) {
        gLastError = paramErr;
        return;
    }
    qm_toolkit::NoteWindowDraw(window, qm_testing::DrawOp{kind, *r, gPenMode, ""});
    gLastError = noErr;
}

}  // namespace

void PenMode(short mode)
{
    gPenMode = mode;
}

void PenNormal()
{
    gPenMode = patCopy;
}

short GetPortPenMode()
{
    return gPenMode;
}

void FrameRect(const Rect* r)
{
    Note("frame", r);
}

void PaintRect(const Rect* r)
{
    Note("paint", r);
}

void EraseRect(const Rect* r)
{
    Note("erase", r);
}

void InvertRect(const Rect* r)
{
    Note("invert", r);
}

OSErr QDError()
{
    return gLastError;
}
