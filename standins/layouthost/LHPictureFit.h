// LHPictureFit.h — a picture inside its frame: the fitting commands (frame to content, content
// to frame, proportionally or not), moving, resizing and scaling a frame or a picture, and the
// picture's offset and scale in its frame.
//
// A picture's bounds are its path bounds mapped by its matrix into the frame's inner space;
// its offset is the top-left of those bounds less the frame's inner top-left. Resizing and
// scaling keep the top-left corner of the item's outer stroke bounds where it was (the
// host's reference point).
#pragma once
#include <map>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"

namespace lh {

enum : ClassID {
    kFitFrameToContentCmdClass = 11305,  // items: frames; each takes its picture's bounds
    kFitContentPropCmdClass = 11307,     // items: pictures; scaled alike both ways to lie inside the frame, at its top-left
    kFitContentToFrameCmdClass = 11308,  // items: pictures; scaled to fill the frame's bounds exactly
    kMoveAbsoluteCmdClass = 0x7010,      // items; point: new top-left of each item's outer stroke bounds (pasteboard)
    kResizeItemCmdClass = 0x7011,        // items; point: new width (x) and height (y) of the outer stroke bounds
    kScaleItemCmdClass = 0x7012,         // items; real: the scale of each item in both directions
};

// The picture's bounds in its frame's inner space; empty for anything but a picture in a frame.
PMRect PictureBoundsInFrame(const Database& db, UID picture);
// The picture's scale (horizontal; the fitting commands and the scale command keep both equal
// except the plain content-to-frame fit).
PMReal PictureScale(const Database& db, UID picture);

// The changes behind the commands above; kFailure for items they do not apply to.
ErrorCode FitFrameToContent(Database& db, UID frame);
ErrorCode FitContentToFrame(Database& db, UID picture, bool proportional);
ErrorCode MoveItemTo(Database& db, UID item, PMPoint topLeft);
ErrorCode ResizeItem(Database& db, UID item, PMReal width, PMReal height);
ErrorCode ScaleItemTo(Database& db, UID item, PMReal scale);

// Inside the host: the commands join the registry.
void RegisterFitCommands(CommandTable& registry);

}  // namespace lh
