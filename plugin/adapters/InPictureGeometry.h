// InPictureGeometry.h — the helpers the picture adapters share for a frame and its picture:
// bounds, the picture's offset in its frame, moving, resizing, scaling and redrawing through
// host commands, and the millimetre text of a pixel length. Bounds are in pasteboard
// coordinates unless stated. They keep no state.
#pragma once
#include "layouthost/LHHostString.h"
#include "layouthost/LHTypes.h"

// The frame's first child when it is a picture; kInvalidUID otherwise.
lh::UID inGetPicture(const lh::UIDRef& frame);

// Outer stroke bounds of one item.
lh::PMRect inGetStrokeBounds(const lh::UIDRef& item);
// A rectangle of the item's inner space mapped into its parent's space.
lh::PMRect inInnerToParent(const lh::UIDRef& item, const lh::PMRect& rect);
// The item's path bounds in its own inner space.
lh::PMRect inGetInnerBounds(const lh::UIDRef& item);

// Resizes the item to width x height (outer stroke bounds) about its reference point; the
// command's error code.
lh::ErrorCode inDoSetHeightAndWidth(const lh::UIDRef& item, lh::PMReal height, lh::PMReal width);
// Scales the item to `factor` in both directions about its reference point; the command's code.
lh::ErrorCode inDoScale(const lh::UIDRef& item, lh::PMReal factor);
// Moves the items by `delta` with the host's transform command; its error code.
lh::ErrorCode inMoveRelativeCmd(const lh::UIDList& items, const lh::PMPoint& delta);
// Moves the item so that its outer stroke bounds start at `topLeft`; the command's code.
lh::ErrorCode inMoveAbsoluteCmd(const lh::UIDRef& item, const lh::PMPoint& topLeft);
// Redraws one box of the front document; nothing without document.
void inRedrawBox(lh::UID box);

// The picture's offset in the frame (its top-left less the frame's inner top-left): 1, or 0
// without a frame or picture.
short inGetPictureOffsetToFrame(const lh::UIDRef& frame, lh::PMPoint& offset);
// Moves the picture to the frame's outer stroke top-left plus `offset` (the move's own result
// is not looked at): 1, or 0 without a frame or picture.
short inSetPictureOffsetToFrame(const lh::UIDRef& frame, const lh::PMPoint& offset);

// pixels / resolution x 25.4 (0 when the resolution is not above 0) with two decimals and
// " mm": "50.80 mm". The decimal separator is always '.'.
void inConvertPixelToMM(long resolution, long pixels, lh::HostString& text);
