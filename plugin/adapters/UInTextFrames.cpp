// UInTextFrames.cpp — a text frame's story and thread.
#include "InTextFrames.h"

#include "InLayoutQueries.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"

lh::UID inGetTextContentUID(const lh::UIDRef& frame)
{
    return frame.IsNull() ? lh::kInvalidUID : inGetTextModelRef(*frame.db, frame.uid);
}

lh::UIDRef inGetTextModelRefFromBox(const lh::UIDRef& frame)
{
    // In this host a table cell's text is a story of its own that no frame shows: the cell's
    // story stands for itself, so that the text of a cell is reached like a frame's.
    int32_t row = 0, column = 0;
    if (!frame.IsNull() && frame.db->GetClass(frame.uid) == lh::kStoryClass &&
        lh::TableOfCellStory(*frame.db, frame.uid, &row, &column) != lh::kInvalidUID)
        return frame;
    lh::UID story = inGetTextContentUID(frame);
    return story == lh::kInvalidUID ? lh::UIDRef() : lh::UIDRef{frame.db, story};
}

std::vector<lh::UID> inQueryFrameList(const lh::UIDRef& frame)
{
    lh::UID story = inGetTextContentUID(frame);
    return story == lh::kInvalidUID ? std::vector<lh::UID>() : lh::StoryThread(*frame.db, story);
}

bool inIsThreadedTextFrame(const lh::UIDRef& frame)
{
    std::vector<lh::UID> frames = inQueryFrameList(frame);
    return !frames.empty() && !(frames.front() == frame.uid && frames.back() == frame.uid);
}
