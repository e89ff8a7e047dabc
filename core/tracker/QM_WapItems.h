// QM_WapItems.h — fetching a window's items by number for the product's windows and tab pages:
// each item as the kind its pointer holds, and the framework's report when one is missing.
#pragma once
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "foundation/UWString.h"
#include "dialog/ZIM_DlogMessages.h"

// Fetches item number of the dialog as Kind into out; a missing item, or one of another kind,
// leaves out null and sets missing.
template <class Kind>
void QM_FetchItem(COS_Dlog* dialog, long number, Kind*& out, bool& missing)
{
    out = dynamic_cast<Kind*>(dialog->GetDlogItem(number));
    if (out == nullptr)
        missing = true;
}

// 0 when nothing was missing, else the answer of the framework's message box to "Error WAP
// Initalize ( Item is nil )".
inline long QM_ReportMissingItems(bool missing)
{
    return missing ? ZIM_ReportDlogItemMissing() : 0;
}

// The check box's state as 0 or 1; 0 without the item.
template <class Check>
short QM_CheckOn(Check* check)
{
    return check != nullptr && check->GetStateOW() != 0 ? 1 : 0;
}

// Enables or disables an item that may be missing.
inline void QM_Enable(COS_DlogItem_Uni* item, bool enable)
{
    if (item != nullptr)
        item->EnableOW(enable ? 1 : 0);
}

inline void QM_Show(COS_DlogItem_Uni* item, bool show)
{
    if (item != nullptr)
        item->VisibleOW(show ? 1 : 0);
}

// The tree-list event the platform sends before rows are dragged out of a list.
enum : long { kQM_TreeEventDragStart = 3 };

// The top-level rows of the tree list in display order; only the selected ones with selected.
inline std::vector<PLItem*> QM_TreeRows(COS_DlogItem_Uni_TreeList* list, bool selected)
{
    std::vector<PLItem*> rows;
    if (list == nullptr)
        return rows;
    list->SetupNextItems(nullptr, kTLItems_Children | (selected ? kTLItems_Selected : 0));
    while (PLItem* row = list->NextItem())
        rows.push_back(row);
    return rows;
}

// 1 when both rows are given and row1's text in the column sorts after row2's (wide texts, unit
// by unit), else 0: equal texts answer 0 both ways, so a sort over it sees a strict order.
inline short QM_TreeRowTextAfter(COS_DlogItem_Uni_TreeList* list, long column, PLItem* row1, PLItem* row2)
{
    if (list == nullptr || row1 == nullptr || row2 == nullptr)
        return 0;
    CWString a;
    CWString b;
    list->GetColText(a, row1, column);
    list->GetColText(b, row2, column);
    return a.StrCmp(b) < 0 ? 1 : 0;  // StrCmp: -1 when its argument sorts first
}
