// UInSuiteTableCSB.cpp — InSuiteTableCSB, the selection suite's part for table cells: it
// answers the cell focus and leaves the item list alone.
#include "InSuite.h"

lh::UIDList InSuiteTableCSB::GetTarget(short& kind, long&, long&)
{
    kind = kInSuiteLayoutOrTable;
    return lh::UIDList();
}

void InSuiteTableCSB::GetUIDList(lh::UIDList&, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>& extra)
{
    kind = kInSuiteLayoutOrTable;
    start = -1;
    end = -1;
    lh::Selection s = lh::CurrentSelection();
    if (s.kind != lh::kTableSelection) {
        extra.reset();
        return;
    }
    extra = std::make_shared<InCellFocus>(InCellFocus{{s.document, s.table}, s.cells});
}

int16_t InSuiteTableCSB::CanShowPrnSelDialog()
{
    lh::Selection s = lh::CurrentSelection();
    if (s.kind != lh::kTableSelection)
        return 0;
    return s.cells.lastRow >= s.cells.firstRow && s.cells.lastColumn >= s.cells.firstColumn ? 1 : 0;
}
