// UInTextBoxFit.cpp — CInTextBox: fitting a text frame to its text: one column through the
// host's fit command, several columns from the heights of the composed lines, a threaded
// frame through an unthreaded copy; rotated frames are fitted unrotated.
#include "InTextBox.h"

#include <algorithm>
#include <cmath>

#include "InBox.h"
#include "InItemHelpers.h"
#include "InPictureGeometry.h"
#include "InTextFrames.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHPictureFit.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextFlow.h"
#include "layouthost/LHTextFrames.h"
#include "layouthost/LHTextModel.h"

namespace {

constexpr lh::PMReal kColumnStep = 0.1;
// RemoveTextOverflow starts with this step and halves it whenever the text fits: 24, 12, 6, 3,
// 1.5, 0.75, 0.375. It stops at a fit whose step is below the precision.
constexpr lh::PMReal kOverflowStep = 24;
constexpr lh::PMReal kOverflowPrecision = 0.5;
constexpr int kOverflowTries = 101;
// Bounds the growth of the column height; all lines fit long before.
constexpr long kMaxColumnSteps = 10000000;

// The page that holds the item, else its spread; the stroke bounds of that page.
bool PageBoundsOf(const lh::UIDRef& item, lh::PMRect* bounds)
{
    lh::UID page = lh::OwnerPage(*item.db, item.uid);
    return page != lh::kInvalidUID && CInBox::StrokeBounds(*item.db, page, bounds);
}

// The angle inRotateTo turns to so that the host shows `hostAngle` again.
lh::PMReal CoreAngleOf(lh::PMReal hostAngle)
{
    // For example, 30 becomes 330 and -30 becomes 30.
    return hostAngle > 0 ? 360 - hostAngle : -hostAngle;
}

// Gives the item the stroke bounds, moving and resizing it.
lh::ErrorCode SetStrokeBounds(const lh::UIDRef& item, const lh::PMRect& bounds)
{
    // The size is set first, so the move decides the final position even if resizing shifts the
    // corner.
    lh::ErrorCode err = CInBox::DoSetHeightAndWidth(item, bounds.Height(), bounds.Width());
    if (err == lh::kSuccess)
        err = CInBox::CreateAndProcessMoveAbsoluteCmd(item, {{bounds.left, bounds.top}});
    return err;
}

}  // namespace

// Fits the frame inside one command sequence: turn upright, fit by column count, restore the
// position, turn back. A threaded frame goes to AdjustThreadedTextBox instead, which calls this
// method again on an unthreaded copy. Returns 0 or -1.
short CInTextBox::AdjustText(long flags)
{
    lh::UIDRef frame = GetUIDRef();
    if (inIsThreadedTextFrame(frame))
        return AdjustThreadedTextBox(flags, frame);
    lh::UIDRef story = GetTextModel();
    if (frame.IsNull() || story.IsNull())
        return -1;
    // The sequence starts before the frame is turned upright, so that a failed fit gives the
    // frame back its angle too.
    lh::BeginCommandSequence("Fit Text Frame");
    // Starts as a failure, so an unrotated frame whose story has no columns is reported as one.
    lh::ErrorCode state = 1;
    lh::PMReal angle = inGetItemRotationAngle(frame);
    bool rotated = false;
    if (angle != 0) {
        if (inRotateTo(lh::UIDList(frame.db, {frame.uid}), 0) != 0) {
            lh::SetGlobalErrorCode(lh::kFailure);
            lh::EndCommandSequence();
            return -1;
        }
        rotated = true;
        state = 0;
    }
    size_t columns = lh::StoryFrameList(*story.db, story.uid).size();
    // Measured after the turn, so these are the upright bounds that the position is restored to
    // below.
    lh::PMRect b0 = inGetStrokeBounds(frame);
    if (columns == 1) {
        lh::PMRect page;
        bool enlarged = false;
        lh::PMRect b1;
        if (lh::StoryTextLength(*story.db, story.uid) > 0 && PageBoundsOf(frame, &page)) {
            // Room down to the page's bottom, so that all of the text can compose.
            CInBox::DoSetHeightAndWidth(frame, page.bottom - b0.top, b0.Width());
            b1 = inGetStrokeBounds(frame);
            enlarged = true;
        }
        state = InProcessSimpleCommand(lh::kFitFrameToContentCmdClass, lh::UIDList(frame.db, {frame.uid}));
        // If text is still overset after the fit, the frame takes all the room down to the page's
        // bottom. If the bounds are still the enlarged ones, the command changed nothing and the
        // old height returns.
        if (enlarged) {
            if (inIsStoryOverset(story))
                CInBox::DoSetHeightAndWidth(frame, page.bottom - b0.top, b0.Width());
            else if (inGetStrokeBounds(frame) == b1)
                CInBox::DoSetHeightAndWidth(frame, b0.Height(), b0.Width());
        }
    } else if (columns > 1) {
        state = AdjustMultiColFrames();
    }
    if (state == 0) {
        lh::PMRect fitted = inGetStrokeBounds(frame);
        // Fitting may shift the corner, so it is put back first; the bottom-edge move below relies
        // on the tops being equal.
        if (fitted.left != b0.left || fitted.top != b0.top)
            state = CreateAndProcessMoveAbsoluteCmd(frame, {{b0.left, b0.top}});
        // Without kAdjustKeepTop the bottom edge stays put. A frame from 100 to 300 fitted to
        // height 150 moves down by 50, to 150 to 300; one that grew to 260 moves up by 60.
        if (state == 0 && (flags & kAdjustKeepTop) == 0)
            state = inMoveRelativeCmd(lh::UIDList(frame.db, {frame.uid}), {0, b0.Height() - fitted.Height()});
    }
    // The angle is restored after a failed fit too, and a failure to restore it fails the whole
    // call.
    if (rotated && inRotateTo(lh::UIDList(frame.db, {frame.uid}), CoreAngleOf(angle)) != 0)
        state = lh::kFailure;
    // The error must be set before the sequence ends, and a code that is already set is kept.
    if (state != 0 && lh::GetGlobalErrorCode() == lh::kSuccess)
        lh::SetGlobalErrorCode(state);
    lh::EndCommandSequence();
    return state == 0 ? 0 : -1;
}

// Measures the frame's share of the story on a temporary copy, which is trimmed to that text and
// fitted alone, then gives the frame the copy's bounds.
short CInTextBox::AdjustThreadedTextBox(long flags, const lh::UIDRef& frame)
{
    lh::UIDRef story = inGetTextModelRefFromBox(frame);
    if (story.IsNull())
        return -1;
    // Brings the column ranges read below up to date.
    RecomposeText(frame);
    // The frame's own part of the story.
    int32_t from = -1, to = -1;
    for (const lh::TextColumn& c : lh::StoryFrameList(*story.db, story.uid)) {
        if (c.frame != frame.uid)
            continue;
        // A frame with several columns appears several times: the first column gives the start,
        // the last one the end.
        from = from < 0 ? c.start : from;
        to = c.end;
    }
    std::vector<lh::UID> copies;
    lh::UID parent = frame.db->Get(frame.uid)->parent;
    if (from < 0 || lh::DuplicateItems(*frame.db, {frame.uid}, *frame.db, parent, {0, 0}, &copies) != lh::kSuccess ||
        copies.size() != 1)
        return -1;
    lh::UIDRef copy{frame.db, copies.front()};
    lh::UID copyStory = frame.db->Get(copy.uid)->story;
    int32_t length = lh::StoryTextLength(*frame.db, copyStory);
    short result = 0;
    // The tail goes first, because deleting the head would shift `to`. With from 100, to 250 and
    // length 400, 150 characters are removed at 250 and then 100 at 0, leaving the frame's 150.
    if ((to < length && lh::ProcessDeleteText(*frame.db, copyStory, to, length - to) != lh::kSuccess) ||
        (from > 0 && lh::ProcessDeleteText(*frame.db, copyStory, 0, from) != lh::kSuccess))
        result = -1;
    if (result == 0) {
        SetStrokeBounds(copy, inGetStrokeBounds(frame));
        CInTextBox fit;
        result = fit.Initalize(copy.uid);
        if (result == 0)
            result = fit.AdjustText(flags);
        if (result == 0)
            result = SetStrokeBounds(frame, inGetStrokeBounds(copy)) == lh::kSuccess ? 0 : -1;
    }
    // The copy is deleted whether or not trimming and fitting worked, so that none stays in the
    // document.
    if (InProcessSimpleCommand(lh::kDeleteCmdClass, lh::UIDList(frame.db, {copy.uid})) != lh::kSuccess)
        result = -1;
    return result;
}

// Keeps the width and recomposes the story, so that later overset checks see the new height.
// Failure is 1 here, not -1.
short CInTextBox::SetHeight(lh::PMReal height)
{
    lh::UIDRef frame = GetUIDRef();
    if (frame.IsNull())
        return 1;
    lh::BeginCommandSequence("Set Height");
    lh::PMRect bounds = inGetStrokeBounds(frame);
    lh::ErrorCode err = CInBox::DoSetHeightAndWidth(frame, height, bounds.Width());
    lh::UIDRef story = GetTextModel();
    if (err == lh::kSuccess && !story.IsNull())
        err = InProcessSimpleCommand(lh::kRecomposeCmdClass, lh::UIDList(story.db, {story.uid}));
    if (err != lh::kSuccess && lh::GetGlobalErrorCode() == lh::kSuccess)
        lh::SetGlobalErrorCode(err);
    lh::EndCommandSequence();
    return err == lh::kSuccess ? 0 : 1;
}

// Adds up the line heights, each column's text composed at that column's own width. Lines are
// appended to mLineInfos, so the caller must clear it first.
short CInTextBox::EstimateStoryDepth(const lh::UIDRef& story, lh::PMReal& depth)
{
    depth = 0;
    if (story.IsNull())
        return 1;
    std::vector<lh::TextColumn> columns = lh::StoryFrameList(*story.db, story.uid);
    if (columns.empty())
        return 1;
    lh::PMReal sum = 0;
    int32_t length = lh::StoryTextLength(*story.db, story.uid);
    for (size_t i = 0; i < columns.size(); ++i) {
        const lh::TextColumn& c = columns[i];
        lh::PMReal width = lh::ColumnBounds(*story.db, c).Width();
        // Text past the last column is composed at that column's width.
        int32_t end = i + 1 == columns.size() ? length : c.end;
        for (const lh::ComposedLine& line : lh::ComposeLines(*story.db, story.uid, c.start, width, -1)) {
            // Composition was asked for without a line limit, so the loop itself stops at the
            // column's end, or at an empty line in a story that has text.
            if (line.start >= end || (line.start == line.end && length > 0))
                break;
            mLineInfos.push_back({line.height, line.height});
            sum += line.height;
        }
    }
    // Drops the fraction: three lines of 14.4 give 43, not 43.2. The total only seeds the search
    // in AdjustMultiColFrames, which grows from it.
    depth = std::trunc(sum);
    return 0;
}

// Fills the columns in order; a line that does not fit opens the next column. Five lines of 10 in
// two columns fail at height 25, where each column takes two, and fit at 30, as three and two.
short CInTextBox::DoAllLinesFitInCols(lh::PMReal height, long columns) const
{
    size_t i = 0;
    for (long c = 0; c < columns; ++c) {
        lh::PMReal rest = height;
        for (long k = 0; rest > 0; ++k) {
            if (i >= mLineInfos.size())
                return 1;
            rest -= k == 0 ? mLineInfos[i].opening : mLineInfos[i].following;
            if (rest < 0)
                break;
            ++i;
        }
    }
    // Lines that fill the last column exactly fit too.
    return i >= mLineInfos.size() ? 1 : 0;
}

short CInTextBox::AdjustMultiColFrames()
{
    lh::UIDRef frame = GetUIDRef();
    lh::UIDRef story = GetTextModel();
    lh::PMRect page;
    if (frame.IsNull() || story.IsNull() || !PageBoundsOf(frame, &page))
        return 1;
    std::vector<lh::TextColumn> columns = lh::StoryFrameList(*story.db, story.uid);
    if (columns.empty())
        return 1;
    // The height of the whole page is tried first, and the columns are then measured in that
    // state.
    SetHeight(page.Height());
    mLineInfos.clear();
    lh::PMReal depth = 0;
    short err = EstimateStoryDepth(story, depth);
    if (err != 0)
        return err;
    columns = lh::StoryFrameList(*story.db, story.uid);
    // The part of the frame's height that lies outside the column; it is added back when the
    // column height becomes a frame height.
    lh::PMReal inset = inGetStrokeBounds(frame).Height() - lh::ColumnBounds(*story.db, columns.front()).Height();
    long count = static_cast<long>(columns.size());
    // An even split is the starting point, and usually too low since lines cannot be divided: five
    // lines of 10 in two columns start at 25 and grow in steps of 0.1 to about 30.
    lh::PMReal h = depth / static_cast<lh::PMReal>(count);
    for (long step = 0; step < kMaxColumnSteps && DoAllLinesFitInCols(h, count) == 0; ++step)
        h += kColumnStep;
    SetHeight(h + inset);
    // Corrects by real composition what the line estimate left overset.
    RemoveTextOverflow();
    return 0;
}

// Grows an overset frame to nearly the smallest height that holds its text, but never past the
// page's bottom. Does nothing if the text already fits.
void CInTextBox::RemoveTextOverflow()
{
    lh::UIDRef frame = GetUIDRef();
    lh::PMRect page;
    if (frame.IsNull() || RecomposeText(frame) != 0 || !inIsStoryOverset(GetTextModel()) || !PageBoundsOf(frame, &page))
        return;
    lh::PMRect bounds = inGetStrokeBounds(frame);
    lh::PMReal limit = page.bottom - bounds.top;
    lh::PMReal height = bounds.Height();
    lh::PMReal step = kOverflowStep;
    for (int i = 0; i < kOverflowTries; ++i) {
        lh::PMReal d = std::min(height + step, limit);
        if (SetHeight(d) != 0 || RecomposeText(frame) != 0 || d == limit)
            return;
        if (inIsStoryOverset(GetTextModel())) {
            // `height` moves only to values where text was still overset. If 40 more is needed, 24
            // becomes the base, 48 fits, 36 becomes the base, and the search narrows through 39
            // and 39.75 until 40.125 fits.
            height += step;
        } else {
            // The fitting height has just been set, so the frame is left at it.
            if (step < kOverflowPrecision)
                return;
            step /= 2;
        }
    }
}
