// UXArrayWapPara.cpp — CXArrayWapPara: an edit dialog's hold on one list row's record, stored
// back into the row when the edit is taken.
#include "dialog/UXArrayWapPara.h"

#include "dialog/UOS_DlogItem_Uni_List.h"

namespace {
const char kSourceFile[] = "zim3/Zim/XDialog/UXArrayWapPara";
}

CXArrayWapPara::CXArrayWapPara(COS_DlogItem_Uni_List* list, short show, long row)
    : mList(list), mRow(row), mShow(show)
{
    if (list != nullptr && row < 0)
        mRow = list->NextSelRow();
    mEdit = list != nullptr && mRow >= 0 ? list->GetRowDataAsTypeArray(mRow) : nullptr;
    // No row to edit is the creator's case to test, not an error: only the flag is set.
    if (mEdit == nullptr)
        ZIM_FLAG_CONSTRUCT_FAILED(this);
}

CXArrayWapPara::CXArrayWapPara(long id, COS_DlogItem_Uni_List* list) : mList(list), mRow(-1), mShow(1)
{
    mEdit = new (std::nothrow) CX_LLArray(id);
    if (mEdit == nullptr)
        ZIM_CONSTRUCT_FAILED_ERR(this, -108);
}

CXArrayWapPara::~CXArrayWapPara()
{
    if (mTaken == 0 || mList == nullptr || mEdit == nullptr) {
        if (mRow == -1)
            delete mEdit;  // a new record nobody took
        return;
    }
    long row = mRow;
    if (row == -1) {
        row = mList->AddRow(-3);
        if (row < 0) {
            delete mEdit;  // no row to hold it
            return;
        }
        mList->SelOnlyThisRow(row, 0);
    }
    if (mShow != 0)
        SetListRowData(row);
    else if (mList->GetRowDataPtr(row) != mEdit)
        StoreInRow(row);  // a replaced record: the row must not keep the old one
}

CB_LLArray* CXArrayWapPara::GetEditArray()
{
    return mEdit != nullptr ? mEdit->GetValue<CB_LLArray*>() : nullptr;
}

void CXArrayWapPara::Take(COS_DlogItem_Uni_List*)
{
    mTaken = 1;
}

void CXArrayWapPara::SetEditData(CX_LLArray* item)
{
    if (item == mEdit)
        return;
    if (mEdit != nullptr && item != nullptr)
        mEdit->Swap(item);
    delete mEdit;
    mEdit = item;
}

void CXArrayWapPara::StoreInRow(long row)
{
    mList->SetRowDataPtr(mEdit, row);
    mList->GetRowDataAsTypeArray(row);  // the rows' records are the list's (kind 1): freed with the row
}

short CXArrayWapPara::SetListRowData(long row)
{
    if (mList == nullptr)
        return 0;
    StoreInRow(row);
    return mList->DisplayRowDataArray(row);
}

void CXArrayWapPara::DisplayData(COS_DlogItem_Uni_List* list)
{
    if (list != nullptr)
        list->ReadListFromArray(GetEditArray(), 0);
}
