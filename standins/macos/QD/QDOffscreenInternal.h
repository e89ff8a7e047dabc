// QDOffscreenInternal.h — inside the stand-in: the drawing calls hand their work to the
// offscreen worlds when the current port is one.
#pragma once
#include "QD/Quickdraw.h"

namespace qm_offscreen {

// True when the current port is an offscreen world: the rectangle was erased there (and
// recorded when a picture is open); false leaves the call to the window ports.
bool EraseInCurrentWorld(const Rect* r);
// True when the current port is an offscreen world: the picture was drawn into it.
bool DrawPictureInCurrentWorld(PicHandle picture, const Rect* dstRect);

}  // namespace qm_offscreen
