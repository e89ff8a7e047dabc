// UInTextFrames.cpp — a text frame's story and thread.
#include "InTextFrames.h"

#include "InLayoutQueries.h"
#include "layouthost/LHStories.h"

lh::UID inGetTextContentUID(const lh::UIDRef& frame)
{
    return frame.IsNull() ? lh::kInvalidUID : inGetTextModelRef(*frame.db, frame.uid);
}

lh::UIDRef inGetTextModelRefFromBox(const lh::UIDRef& frame)
{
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
