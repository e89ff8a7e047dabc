// tree_list_double.cpp — the platform side of the windows' tree list: pictures, counts, the
// selection walk, sorting and the user's edits, check clicks and drags.
#include "tree_list_double.h"

#include <algorithm>
#include <cstdint>

#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "dialog/ZIM_TreeListCellInfo.h"
#include "window_double.h"

namespace tree_test {

bool SimTreeList::ShowsPictures(long col) const
{
    long kind = ColumnKind(col);
    return kind == kTLKind_Picture || kind == kTLKind_PictureText || kind == kTLKind_TreePictureText;
}

short SimTreeList::SetPictureOW(PLItem* row, long col, COS_TLCellDataInfo* picture)
{
    std::string shown;
    if (picture != nullptr && picture->mResID != -1)
        shown = std::to_string(picture->mResID);
    else if (picture != nullptr && picture->mName.Len() != 0)
        shown = picture->mName.Get();
    mPictures[{row, col}] = shown;
    return 0;
}

std::string SimTreeList::PictureOf(PLItem* row, long col)
{
    auto it = mPictures.find({row, col});
    return it != mPictures.end() && ShowsPictures(col) ? it->second : "";
}

long SimTreeList::Picture(PLItem* row, long col)
{
    auto it = mPictures.find({row, col});
    if (it == mPictures.end() || !ShowsPictures(col))
        return 0;
    const std::string& shown = it->second;
    if (shown.empty() || shown.find_first_not_of("-0123456789") != std::string::npos)
        return -1;
    return std::stol(shown);
}

long SimTreeList::CountRowsOW(PLItem* parent, long flags)
{
    return static_cast<long>(Shown(parent, (flags & kTLItems_Descendants) != 0).size());
}

void SimTreeList::SetupNextSelRowOW()
{
    mSelWalk.clear();
    for (PLItem* row : Shown(nullptr, true))
        if (mSelected.count(row) != 0)
            mSelWalk.push_back(row);
    mSelCursor = 0;
}

PLItem* SimTreeList::NextSelRowOW()
{
    return mSelCursor < mSelWalk.size() ? mSelWalk[mSelCursor++] : nullptr;
}

short SimTreeList::SortListOW(PLItem* parent, long col, short ascending)
{
    std::vector<PLItem*>& rows = mKids[parent];
    // As the toolkit's list: the dialog's "sorts after" is taken for "comes first", so the
    // increasing order lists from the greatest and the decreasing one from the smallest.
    std::stable_sort(rows.begin(), rows.end(), [&](PLItem* a, PLItem* b) {
        return ascending != 0 ? mDlog->TreeListSortItem(GetItemNo(), a, b, col) != 0
                              : mDlog->TreeListSortItem(GetItemNo(), b, a, col) != 0;
    });
    return 0;
}

short SimTreeList::UserEdit(PLItem* row, long col, const std::string& utf8)
{
    CWString text;
    text.SetUTF8(const_cast<char*>(utf8.c_str()));
    short taken = 0;
    window_double::loop::Event([&] {
        taken = mDlog->ValidateInplaceEdit(GetItemNo(), 0, row, col, text);
        if (taken != 0)
            SetColTextOW(text, row, col, 0);
    });
    return taken;
}

bool SimTreeList::UserCheck(PLItem* row, long col)
{
    if (ColumnKind(col) != kTLKind_Check)
        return false;
    // As the toolkit's list: the new value through the value pointer, the column through the
    // data pointer; an answer of 1 refuses the click.
    long value = GetColValueOW(row, col) != 0 ? 0 : 1;
    int32_t column = static_cast<int32_t>(col);
    window_double::loop::Event([&] {
        long answer = mDlog->WAPTreeListEventOW(2, this, this, row, nullptr, nullptr, &value, &column);
        if (answer != 1) {
            SetColValueOW(value, row, col);
            mDlog->WAPTreeListActionOW(GetItemNo(), nullptr, -1, 0, 0);
        }
    });
    return true;
}

bool SimTreeList::UserDrag()
{
    // As the toolkit's list: a value of 1 and the begin-drag record; a non-zero answer
    // vetoes, a set flag leaves the drag without the rows.
    long value = 1;
    MsgBeginDragInfo info;
    long answer = mDlog->WAPTreeListEventOW(3, this, nullptr, nullptr, nullptr, nullptr, &value, &info);
    return answer == 0 && info.mFlag == 0;
}

}  // namespace tree_test
