// QDDrawing.cpp — the rectangle drawing calls of QuickDraw: each notes its operation in the
// draw log of the current port's window, with the pen mode as its state.
#include "QD/Quickdraw.h"

#include <string>

#include "HIToolbox/Appearance.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/QMToolkit.h"
#include "QD/QDOffscreenInternal.h"

namespace {

short gPenMode = patCopy;
OSErr gLastError = noErr;

void Note(const char* kind, const Rect* r, long state = -1, const std::string& text = "")
{
    GrafPtr port = nullptr;
    GetPort(&port);
    WindowRef window = GetWindowFromPort(port);
    if (r == nullptr || !qm_toolkit::IsLiveWindow(window)) {
        gLastError = paramErr;
        return;
    }
    qm_toolkit::NoteWindowDraw(window, qm_testing::DrawOp{kind, *r, state < 0 ? gPenMode : state, text});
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
    if (qm_offscreen::EraseInCurrentWorld(r)) {
        gLastError = r != nullptr ? noErr : paramErr;
        return;
    }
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

OSStatus DrawThemeGenericWell(const Rect* inRect, ThemeDrawState inState, Boolean inFillCenter)
{
    Note("well", inRect, static_cast<long>(inState), inFillCenter ? "fill" : "");
    return gLastError;
}

OSStatus DrawThemeFocusRect(const Rect* inRect, Boolean inHasFocus)
{
    Note("focusring", inRect, inHasFocus ? 1 : 0);
    return gLastError;
}

OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID, ThemeDrawState inState, Boolean, const Rect* inBoundingBox,
                          SInt16, void*)
{
    Note("text", inBoundingBox, static_cast<long>(inState), qm_toolkit::ToUtf8(qm_toolkit::ToU16(inString)));
    return gLastError;
}
