// UInSuiteTextCSB.cpp — InSuiteTextCSB, the selection suite's part for a text range: the
// range and the frame that shows its start (of a threaded story, the frame the range begins
// in, not the one the user clicked).
#include "InSuite.h"

#include "layouthost/LHTextFrames.h"

lh::UIDList InSuiteTextCSB::GetTarget(short& kind, long& start, long& end)
{
    kind = kInSuiteText;
    lh::Selection s = lh::CurrentSelection();
    if (s.kind != lh::kTextSelection || s.document == nullptr || !s.document->Exists(s.story))
        return lh::UIDList();
    lh::UIDList items(s.document);
    start = s.start;
    end = s.end;
    std::vector<lh::TextColumn> columns = lh::StoryFrameList(*s.document, s.story);
    long at = lh::FrameListIndexOf(*s.document, s.story, s.start);
    if (at >= 0 && at < static_cast<long>(columns.size()) && columns[at].frame != lh::kInvalidUID)
        items.Append(columns[at].frame);
    return items;
}

void InSuiteTextCSB::GetUIDList(lh::UIDList& items, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>&)
{
    items = GetTarget(kind, start, end);
}
