// ZIM_CarbonRedraw.h — the redraw functions every item uses: mark a control for redraw or
// draw it now, in compositing and classic windows alike, and draw a dialog's own controls.
#pragma once
#include <Carbon/Carbon.h>

// 0 without an owner window; the attribute read error; in a compositing window the
// control's frame is marked, otherwise its bounds are invalidated (true) or validated.
OSStatus ZIM_HIViewSetNeedsDisplay(ControlRef control, Boolean needsDisplay);
// Only when the window and the control are visible and the control active: in a
// compositing window the frame is marked; the root draws every control of the window; any
// other control is drawn and its bounds grown by 4 pixels invalidated, so a focus ring is
// redrawn too. The current port is the window's while drawing and is restored after.
OSStatus ZIM_DrawControlInCurrentPort(ControlRef control);
OSStatus ZIM_DrawOneControl(ControlRef control);
// Draws the direct sub-controls of the root (indexes 1 to 1999, until one is missing) that
// are visible, active and carry the id signature 'zim3'; the last result.
OSStatus ZIM_DrawControls(WindowRef window);
// The view's bounds in its own coordinates, grown by outset pixels on every side.
Rect ZIM_ViewLocalFrame(ControlRef view, short outset);
// Answers a view's get-part-region event for the structure part (-1) with the view grown by
// 5 pixels in its own coordinates, so a frame or focus ring drawn around it has room; other
// parts go to the next handler.
OSStatus ZIM_ViewStructureRegion(EventHandlerCallRef call, EventRef event, ControlRef view);
