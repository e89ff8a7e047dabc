// UPictureFitService.cpp — the host's own picture-fit service and its call log.
#include "layouthost/LHPictureFitService.h"

#include <algorithm>

#include "IOS_FixedValue.h"

namespace lh {

namespace {

// Fits a picture's box to a frame and answers both rectangles through fixed-value objects. A
// prepare call reads its arguments, stores the frame as mReference and works out the placed
// picture as mTarget; the two getters write these out, so they answer for whichever prepare call
// came last. Prepare calls and getters first record themselves through Note when a log is
// attached. A null measure reads as 0 on the way in, while a null output makes a getter fail with
// -1.
PMReal Read(IOS_FixedValue* v)
{
    return v == nullptr ? 0 : v->GetAsDouble();
}

// Top, left, bottom, right as a rectangle.
PMRect ReadRect(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right)
{
    return {Read(left), Read(top), Read(right), Read(bottom)};
}

// All four outputs are checked before the first is set, so a failed call leaves none of them
// changed.
short WriteRect(const PMRect& r, IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                IOS_FixedValue* right)
{
    if (top == nullptr || left == nullptr || bottom == nullptr || right == nullptr)
        return -1;
    top->SetWithDouble(r.top);
    left->SetWithDouble(r.left);
    bottom->SetWithDouble(r.bottom);
    right->SetWithDouble(r.right);
    return 0;
}

// Where a length of `size` starts in [low, high] by code 0 low end, 1 centre, 2 high end.
PMReal Align(long code, PMReal low, PMReal high, PMReal size, PMReal keep)
{
    // With low 10, high 110 and size 40, code 0 gives 10, code 1 gives (10 + 110 - 40) / 2 = 40
    // and code 2 gives 70. A size larger than the span centres to a start below low.
    switch (code) {
    case 0:
        return low;
    case 1:
        return (low + high - size) / 2;
    case 2:
        return high - size;
    default:
        return keep;
    }
}

}  // namespace

// The object deletes itself, so it must come from new and must not be used after this call. The
// log is not deleted here and keeps the count.
void PictureFitService::Release()
{
    if (mLog != nullptr)
        ++mLog->released;
    delete this;
}

void PictureFitService::Note(int position, std::initializer_list<IOS_FixedValue*> measures,
                             std::initializer_list<long> values)
{
    if (mLog == nullptr)
        return;
    PictureFitCall call;
    call.position = position;
    // The measures are read to plain numbers at once, so the log holds no pointers to the caller's
    // objects.
    for (IOS_FixedValue* m : measures)
        call.measures.push_back(Read(m));
    call.values.assign(values.begin(), values.end());
    mLog->calls.push_back(call);
}

// Needs mReference set first. A 50 x 50 picture at scale 2, centred in a frame 200 wide and 100
// high at the origin, starts at left (0 + 200 - 100) / 2 = 50 and top 0.
void PictureFitService::PlaceScaled(PMReal w, PMReal h, PMReal sx, PMReal sy, bool centred)
{
    PMReal tw = w * sx, th = h * sy;
    PMReal left = centred ? Align(1, mReference.left, mReference.right, tw, 0) : mReference.left;
    PMReal top = centred ? Align(1, mReference.top, mReference.bottom, th, 0) : mReference.top;
    mTarget = {left, top, left + tw, top + th};
}

short PictureFitService::PrepareFit(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                                    IOS_FixedValue* right, IOS_FixedValue* width, IOS_FixedValue* height,
                                    long first, long second, long third, IOS_FixedValue* zero)
{
    Note(2, {top, left, bottom, right, width, height, zero}, {first, second, third});
    mReference = ReadRect(top, left, bottom, right);
    PMReal w = Read(width), h = Read(height);
    // Sizes of zero or less are refused before they become divisors. By now mReference is the new
    // frame, while mTarget still holds the earlier placement.
    if (!(w > 0) || !(h > 0))
        return -1;
    PMReal sx = mReference.Width() / w, sy = mReference.Height() / h;
    // With first 1 both axes share one scale. A 50 x 50 picture in a 200 x 100 frame has scales 4
    // and 2: second 1 takes 2 and stays inside at 100 x 100, any other second takes 4 and covers
    // the frame at 200 x 200. Without first 1 it is stretched to 200 x 100.
    if (first == 1)
        sx = sy = second == 1 ? std::min(sx, sy) : std::max(sx, sy);
    PlaceScaled(w, h, sx, sy, third == 2);
    return 0;
}

short PictureFitService::PrepareFitByMode(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                                          IOS_FixedValue* right, IOS_FixedValue* width, IOS_FixedValue* height,
                                          long mode, IOS_FixedValue* zero)
{
    Note(3, {top, left, bottom, right, width, height, zero}, {mode});
    mReference = ReadRect(top, left, bottom, right);
    PMReal w = Read(width), h = Read(height);
    if (!(w > 0) || !(h > 0))
        return -1;
    PMReal sx = mReference.Width() / w, sy = mReference.Height() / h;
    // Mode 0 fits inside and centres, 1 stretches to the frame, 2 covers the frame and centres;
    // any other mode keeps the picture's own size at the frame's top left.
    switch (mode) {
    case 0:
        sx = sy = std::min(sx, sy);
        PlaceScaled(w, h, sx, sy, true);
        break;
    case 1:
        PlaceScaled(w, h, sx, sy, false);
        break;
    case 2:
        sx = sy = std::max(sx, sy);
        PlaceScaled(w, h, sx, sy, true);
        break;
    default:
        PlaceScaled(w, h, 1, 1, false);
        break;
    }
    return 0;
}

short PictureFitService::GetReferenceRect(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                                          IOS_FixedValue* right)
{
    Note(5, {}, {});
    return WriteRect(mReference, top, left, bottom, right);
}

short PictureFitService::GetTargetRect(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                                       IOS_FixedValue* right)
{
    Note(6, {}, {});
    return WriteRect(mTarget, top, left, bottom, right);
}

short PictureFitService::PrepareAlignment(IOS_FixedValue* frameTop, IOS_FixedValue* frameLeft,
                                          IOS_FixedValue* frameBottom, IOS_FixedValue* frameRight,
                                          IOS_FixedValue* pictureTop, IOS_FixedValue* pictureLeft,
                                          IOS_FixedValue* pictureBottom, IOS_FixedValue* pictureRight, long first,
                                          long second)
{
    Note(8, {frameTop, frameLeft, frameBottom, frameRight, pictureTop, pictureLeft, pictureBottom, pictureRight},
         {first, second});
    mReference = ReadRect(frameTop, frameLeft, frameBottom, frameRight);
    PMRect picture = ReadRect(pictureTop, pictureLeft, pictureBottom, pictureRight);
    // Set before the answer is looked at, so after a refusal GetTargetRect gives the picture where
    // it stood.
    mTarget = picture;
    // An attached log can dictate a failure here; without one the alignment goes ahead.
    short answer = mLog != nullptr ? mLog->alignmentAnswer : 0;
    if (answer != 0)
        return answer;
    // The first code moves the picture across and the second moves it down; an unknown code keeps
    // that edge in place. The size never changes.
    PMReal left = Align(first, mReference.left, mReference.right, picture.Width(), picture.left);
    PMReal top = Align(second, mReference.top, mReference.bottom, picture.Height(), picture.top);
    mTarget = {left, top, left + picture.Width(), top + picture.Height()};
    return 0;
}

}  // namespace lh
