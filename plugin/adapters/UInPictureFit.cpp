// UInPictureFit.cpp — CInPictureFit: fitting by option bits, alignment and content fit through
// the picture-fit service, and the picture's offset and scale in its frame.
#include "InPictureFit.h"

#include "IOS_FixedValue.h"
#include "IOS_PictureFit.h"
#include "InCoreObject.h"
#include "InFixedValue.h"
#include "InPictureGeometry.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPictureFit.h"

namespace {

// Four measures of a rectangle in the service's order: top, left, bottom, right.
struct RectMeasures {
    // Held as fixed-value objects because the service takes and fills its rectangles through
    // pointers to them.
    CInFixedValue top, left, bottom, right;
    // PMRect lists left before top while the service wants top first, so each side is matched by
    // name here and put back in PMRect's order by Rect().
    explicit RectMeasures(const lh::PMRect& r = lh::PMRect()) : top(r.top), left(r.left), bottom(r.bottom), right(r.right) {}
    lh::PMRect Rect() { return {left.GetAsDouble(), top.GetAsDouble(), right.GetAsDouble(), bottom.GetAsDouble()}; }
};

// One command of the given class on a single item, with no data to fill in; the command's code is
// handed back.
lh::ErrorCode RunOnItem(lh::ClassID cls, const lh::UIDRef& item)
{
    return lh::ProcessSimpleCommand(cls, lh::UIDList(item.db, {item.uid}));
}

}  // namespace

// Turns the alignment bits into two codes from 0 to 2, with 3 where no bit of that group is set.
// When several bits of a group are set, the one tested first wins: 0xC000 gives a first code of 2,
// not 1. For example, 0x4400 gives 1 and 2.
void CInPictureFit::AlignmentCodes(long bits, long* first, long* second)
{
    *first = 3;
    *second = 3;
    if (bits & 0x8000)
        *first = 2;
    else if (bits & 0x4000)
        *first = 1;
    else if (bits & 0x2000)
        *first = 0;
    if (bits & 0x400)
        *second = 2;
    else if (bits & 0x800)
        *second = 1;
    else if (bits & 0x1000)
        *second = 0;
}

// Keeps an empty frame apart from one that cannot be used: both give kInvalidUID, but only a frame
// without children sets `empty`. A frame whose first child is not an image also gives kInvalidUID,
// with `empty` false.
lh::UID CInPictureFit::Picture(bool* empty) const
{
    *empty = false;
    if (mFrame.IsNull() || !lh::IsPageItem(*mFrame.db, mFrame.uid))
        return lh::kInvalidUID;
    *empty = mFrame.db->Get(mFrame.uid)->children.empty();
    return inGetPicture(mFrame);
}

// Answers 1 with the picture set, 0 for an empty frame and -1 when there is no usable picture. The
// callers hand back 0 and -1 as they are, so fitting an empty frame counts as done.
short CInPictureFit::PictureToFit(lh::UIDRef* picture) const
{
    bool empty = false;
    lh::UID uid = Picture(&empty);
    if (empty)
        return 0;
    if (uid == lh::kInvalidUID)
        return -1;
    *picture = {mFrame.db, uid};
    return 1;
}

// Gives the picture the size of `goal` and an offset equal to the distance between the top-left
// corners of `from` and `goal`, so both must be in the same coordinates. With goal.left 30 and
// from.left 10 the picture lands 20 from the frame's left. The move follows the resize, so the
// final position does not depend on where the resize leaves the picture.
short CInPictureFit::PlacePicture(const lh::UIDRef& picture, const lh::PMRect& goal, const lh::PMRect& from)
{
    if (inDoSetHeightAndWidth(picture, goal.Height(), goal.Width()) != lh::kSuccess)
        return -1;
    inSetPictureOffsetToFrame(mFrame, {goal.left - from.left, goal.top - from.top});
    inRedrawBox(mFrame.uid);
    return 0;
}

// Runs in a fixed order: a plain frame-to-content fit ends the call at once; otherwise one content
// step, then the alignment, then the frame fit, each working on what the one before left. An empty
// frame is refused with -1 here, unlike in the two methods that go through PictureToFit.
short CInPictureFit::AdjustPicture(long bits)
{
    bool empty = false;
    lh::UID pictureUID = Picture(&empty);
    if (pictureUID == lh::kInvalidUID || mFrame.db->GetClass(mFrame.uid) != lh::kGraphicFrameClass)
        return -1;
    const lh::UIDRef picture{mFrame.db, pictureUID};
    // Taken before any step changes the frame, because the corner kept at the end is a corner of
    // this rectangle.
    const lh::PMRect oldBounds = inGetStrokeBounds(mFrame);

    if (bits & kAdjustFrameToContent)
        return RunOnItem(lh::kFitFrameToContentCmdClass, mFrame) == lh::kSuccess ? 0 : -1;

    // Of the content steps only the first one asked for runs.
    if (bits & kAdjustStretchContent) {
        if (RunOnItem(lh::kFitContentToFrameCmdClass, picture) != lh::kSuccess)
            return -1;
    } else if (bits & kAdjustOffsetZero) {
        inSetPictureOffsetToFrame(mFrame, {0, 0});
    } else if (bits & kAdjustContentToFrame) {
        if (RunOnItem(lh::kFitContentPropCmdClass, picture) != lh::kSuccess)
            return -1;
        // The proportional fit is followed by centring. The picture's bounds are carried into the
        // frame's coordinates first, so the two centres can be subtracted: a box from 0 to 100 and
        // content from 0 to 60 have centres 50 and 30, a move of 20.
        lh::PMRect box = inGetInnerBounds(mFrame);
        lh::PMRect content = inInnerToParent(picture, inGetInnerBounds(picture));
        lh::PMPoint delta{box.Center().x - content.Center().x, box.Center().y - content.Center().y};
        if ((delta.x != 0 || delta.y != 0) && inMoveRelativeCmd(lh::UIDList(mFrame.db, {pictureUID}), delta) != lh::kSuccess)
            return -1;
    } else if (bits & kAdjustContentFit) {
        // These parameters replace the mode, so the 0 passed below is not used while the flag is
        // 1.
        mFitParams[0] = 1;
        mFitParams[1] = 1;
        mFitParams[2] = 2;
        mFitParamFlag = 1;
        short fitted = AdjustPictureContent(0);
        // Reset before the result is looked at, so that a failed fit does not leave later calls of
        // AdjustPictureContent ignoring their mode.
        mFitParamFlag = 0;
        if (fitted != 0)
            return -1;
    }

    if ((bits & kAdjustAlignmentMask) && SetPictureAlignment(bits) != 0)
        return -1;
    if (!(bits & kAdjustFrameFitMask))
        return 0;

    // The frame fitted to its picture, then moved so that the chosen corner of the old frame
    // stays: bottom-left, top-left with 0x04, bottom-right with 0x08, top-right with both.
    inSetPictureOffsetToFrame(mFrame, {0, 0});
    if (RunOnItem(lh::kFitFrameToContentCmdClass, mFrame) != lh::kSuccess)
        return -1;
    lh::PMRect newBounds = inGetStrokeBounds(mFrame);
    // Back to the old top-left first: from there the distance to any other corner is just the
    // difference in size.
    if ((newBounds.left != oldBounds.left || newBounds.top != oldBounds.top) &&
        inMoveAbsoluteCmd(mFrame, {oldBounds.left, oldBounds.top}) != lh::kSuccess)
        return -1;
    newBounds = inGetStrokeBounds(mFrame);
    // For an old frame of 100 by 80 and a new one of 60 by 50, keeping the bottom-left moves it by
    // 0 and 30, and keeping the bottom-right by 40 and 30.
    lh::PMReal dx = (bits & kAdjustKeepRight) ? oldBounds.Width() - newBounds.Width() : 0;
    lh::PMReal dy = (bits & kAdjustKeepTop) ? 0 : oldBounds.Height() - newBounds.Height();
    if (dx != 0 || dy != 0)
        inMoveRelativeCmd(lh::UIDList(mFrame.db, {mFrame.uid}), {dx, dy});
    return 0;
}

short CInPictureFit::SetPictureAlignment(long bits)
{
    long first = 3, second = 3;
    AlignmentCodes(bits, &first, &second);
    lh::UIDRef picture;
    short found = PictureToFit(&picture);
    if (found <= 0)
        return found;
    // Both rectangles are in the frame's inner coordinates, as the service compares them side by
    // side.
    const lh::PMRect content = inInnerToParent(picture, inGetInnerBounds(picture));
    const lh::PMRect box = inGetInnerBounds(mFrame);

    RectMeasures target(box);
    RectMeasures pictureRect(content);
    short answer = 0;
    {
        CInCoreObject<IOS_PictureFit> fit(kZIMObjPictureFit);
        if (!fit)
            return -1;
        // `target` goes in as the frame's box and is overwritten by GetTargetRect with the place
        // the picture is to take.
        answer = fit->PrepareAlignment(&target.top, &target.left, &target.bottom, &target.right, &pictureRect.top,
                                       &pictureRect.left, &pictureRect.bottom, &pictureRect.right, first, second);
        fit->GetTargetRect(&target.top, &target.left, &target.bottom, &target.right);
    }
    // The service's own nonzero answer is passed on, and the picture stays untouched.
    if (answer != 0)
        return answer;
    return PlacePicture(picture, target.Rect(), box);
}

short CInPictureFit::AdjustPictureContent(long mode)
{
    lh::UIDRef picture;
    short found = PictureToFit(&picture);
    if (found <= 0)
        return found;
    // Measured on the pasteboard, unlike in SetPictureAlignment; of the picture only the width and
    // height go to the service.
    const lh::PMRect content = inGetStrokeBounds(picture);
    const lh::PMRect frame = inGetStrokeBounds(mFrame);

    RectMeasures target(frame);
    RectMeasures reference;
    CInFixedValue width(content.Width()), height(content.Height()), zero(0);
    {
        CInCoreObject<IOS_PictureFit> fit(kZIMObjPictureFit);
        if (!fit)
            return -1;
        if (mFitParamFlag == 1)
            fit->PrepareFit(&target.top, &target.left, &target.bottom, &target.right, &width, &height, mFitParams[0],
                            mFitParams[1], mFitParams[2], &zero);
        else
            fit->PrepareFitByMode(&target.top, &target.left, &target.bottom, &target.right, &width, &height, mode, &zero);
        fit->GetTargetRect(&target.top, &target.left, &target.bottom, &target.right);
        fit->GetReferenceRect(&reference.top, &reference.left, &reference.bottom, &reference.right);
    }
    // The offset is counted from the reference rectangle the service gives back, not from the
    // frame's bounds passed in.
    return PlacePicture(picture, target.Rect(), reference.Rect());
}

// The offset is written before the picture is looked for, so top and left may already be changed
// when the answer is -1.
short CInPictureFit::GetPicturePlacement(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* scale)
{
    lh::PMPoint offset;
    if (top == nullptr || left == nullptr || scale == nullptr || inGetPictureOffsetToFrame(mFrame, offset) == 0)
        return -1;
    top->SetWithDouble(offset.y);
    left->SetWithDouble(offset.x);
    lh::UID picture = inGetPicture(mFrame);
    if (picture == lh::kInvalidUID)
        return -1;
    scale->SetWithDouble(lh::PictureScale(*mFrame.db, picture));
    return 0;
}

short CInPictureFit::SetPicturePlacement(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* scale)
{
    lh::UID picture = inGetPicture(mFrame);
    if (top == nullptr || left == nullptr || scale == nullptr || picture == lh::kInvalidUID)
        return -1;
    // Scaled before it is moved, so that the offset asked for holds for the picture at its new
    // size; when scaling fails the picture is not moved.
    if (inDoScale({mFrame.db, picture}, scale->GetAsDouble()) != lh::kSuccess)
        return -1;
    return inSetPictureOffsetToFrame(mFrame, {left->GetAsDouble(), top->GetAsDouble()}) == 1 ? 0 : -1;
}
