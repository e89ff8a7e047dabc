// InPictureFit.h — CInPictureFit, the fitting and placement side of the picture box adapter for
// one frame: fitting by option bits, alignment and content fit through the picture-fit service
// (core factory object 26), and the picture's offset and scale in its frame.
#pragma once
#include "layouthost/LHTypes.h"

class IOS_FixedValue;

// Option bits of AdjustPicture.
enum : long {
    kAdjustContentToFrame = 0x01,     // fit proportionally, then centre
    kAdjustFrameFit = 0x02,           // fit the frame to its picture last, keeping a corner
    kAdjustKeepTop = 0x04,            // ... the top corner
    kAdjustKeepRight = 0x08,          // ... the right corner
    kAdjustFrameFitAlso = 0x10,
    kAdjustOffsetZero = 0x20,         // the picture to the frame's top-left
    kAdjustStretchContent = 0x40,     // the picture stretched to the frame
    kAdjustContentFit = 0x100,        // a content fit through the picture-fit service
    kAdjustFrameToContent = 0x200,    // only the frame fitted to its picture
    kAdjustAlignmentMask = 0xFC00,
    kAdjustFrameFitMask = 0x1E,
};

class CInPictureFit {
public:
    explicit CInPictureFit(const lh::UIDRef& frame) : mFrame(frame) {}

    // 0, or -1 (also for a frame without picture). Steps done before a failure stay.
    short AdjustPicture(long bits);
    // 0 (also for an empty frame), -1, or the picture-fit service's failure code.
    short SetPictureAlignment(long bits);
    // 0 (also for an empty frame) or -1.
    short AdjustPictureContent(long mode);
    short GetPicturePlacement(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* scale);
    short SetPicturePlacement(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* scale);

    // The alignment codes of the bits: first from 0x2000/0x4000/0x8000 (0, 1, 2; the highest
    // set bit wins), second from 0x1000/0x800/0x400 (0, 1, 2; the lowest set bit wins); 3 when
    // none is set.
    static void AlignmentCodes(long bits, long* first, long* second);

private:
    // The frame's picture; kInvalidUID when the frame has none. *empty tells a frame without
    // children from anything else.
    lh::UID Picture(bool* empty) const;
    // 1 with the picture a fit works on, 0 for an empty frame, -1 otherwise.
    short PictureToFit(lh::UIDRef* picture) const;
    // The picture resized to the goal's size and moved to the goal's place measured from the
    // top-left of `from` (its frame's rectangle as the service saw it); the box redrawn. 0 or -1.
    short PlacePicture(const lh::UIDRef& picture, const lh::PMRect& goal, const lh::PMRect& from);

    lh::UIDRef mFrame;
    long mFitParams[3] = {0, 0, 0};
    short mFitParamFlag = 0;
};
