// UInSuiteASB.cpp — InSuiteASB, the selection suite's abstract part, and the suite as the
// host's selection holds it: one set of parts, whose layout and text parts are registered as
// selection extensions while the plug-in is loaded.
#include "InSuite.h"

namespace {

struct SuiteParts {
    InSuiteLayoutCSB layout;
    InSuiteTextCSB text;
    InSuiteTableCSB table;
    InSuiteASB abstract{layout, text, table};
    SelectionExt<InSuiteLayoutCSB> layoutExt{layout};
    SelectionExt<InSuiteTextCSB> textExt{text};
};

SuiteParts& Parts()
{
    static SuiteParts parts;
    return parts;
}

}  // namespace

void InSuiteASB::GetUIDList(lh::UIDList& items, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>& extra)
{
    switch (lh::CurrentSelection().kind) {
    case lh::kLayoutSelection:
        mLayout.GetUIDList(items, kind, start, end, extra);
        break;
    case lh::kTextSelection:
        mText.GetUIDList(items, kind, start, end, extra);
        break;
    case lh::kTableSelection:
        mTable.GetUIDList(items, kind, start, end, extra);
        break;
    default:
        break;  // nothing selected: no part to ask
    }
}

IInSuite* inQuerySelectionSuite()
{
    return &Parts().abstract;
}

InSuiteLayoutCSB& inLayoutSuitePart()
{
    return Parts().layout;
}

InSuiteTextCSB& inTextSuitePart()
{
    return Parts().text;
}

InSuiteTableCSB& inTableSuitePart()
{
    return Parts().table;
}

void inRegisterSelectionSuite()
{
    lh::AddSelectionExtension(lh::kLayoutSelection, &Parts().layoutExt);
    lh::AddSelectionExtension(lh::kTextSelection, &Parts().textExt);
}

void inUnregisterSelectionSuite()
{
    lh::RemoveSelectionExtension(&Parts().layoutExt);
    lh::RemoveSelectionExtension(&Parts().textExt);
}
