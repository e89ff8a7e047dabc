// InTextFrames.h — what the adapters ask of a text frame: the story it shows and the frames
// its story runs through. They keep no state.
#pragma once
#include <vector>

#include "layouthost/LHTypes.h"

// The story a text frame shows; kInvalidUID for anything else.
lh::UID inGetTextContentUID(const lh::UIDRef& frame);
// The same as a reference; the null reference for anything else.
lh::UIDRef inGetTextModelRefFromBox(const lh::UIDRef& frame);
// The frames the frame's story runs through, in thread order; empty for anything but a text
// frame.
std::vector<lh::UID> inQueryFrameList(const lh::UIDRef& frame);
// The frame has a frame list and is not both first and last of it (its story runs through
// other frames too).
bool inIsThreadedTextFrame(const lh::UIDRef& frame);
