// UInSuiteLayoutCSB.cpp — InSuiteLayoutCSB, the selection suite's part for frames chosen on
// the layout.
#include "InSuite.h"

lh::UIDList InSuiteLayoutCSB::GetTarget(short& kind, long&, long&)
{
    kind = kInSuiteLayoutOrTable;
    lh::Selection s = lh::CurrentSelection();
    if (s.kind != lh::kLayoutSelection)
        return lh::UIDList();
    return lh::UIDList(s.document, s.items);
}

void InSuiteLayoutCSB::GetUIDList(lh::UIDList& items, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>&)
{
    items = GetTarget(kind, start, end);
}
