// UZIMX_StdSelectWap.cpp — the select dialog: the choices as list rows, the current value
// selected or in the edit field, the answer from the edit field or the selected row.
#include "dialog/UZIMX_StdSelectWap.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UString.h"
#include "foundation/ZIM_StringLists.h"

// Lets the user pick one of the caller's choices or type a value, and writes the answer back into
// the caller's own table. The constructor takes the parameters, WAPInitOW binds the items and
// WAPLoadItemDataOW fills them; the later handlers do nothing unless mReady is set. mInitialRow
// keeps the row that matched the current value, against which the OK button's state is judged. OK
// and a double click store an answer before closing, while Cancel empties the table first.
CZIMX_StdSelectWap::CZIMX_StdSelectWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : COS_Dlog(resID, openFlags, params, parent)
{
    // Parameter 0 is the address of the flag word, not the word itself; a null address counts as
    // no flags, so the texts are then not treated as UTF-8.
    long* flags = reinterpret_cast<long*>(GetParam(0));
    mFlags = flags != nullptr ? *flags : 0;
    mData = reinterpret_cast<CString*>(GetParam(1));
    mButtonTitle = static_cast<short>(GetParam(2));
    mPrompt = reinterpret_cast<char*>(GetParam(3));
}

void CZIMX_StdSelectWap::WAPInitOW()
{
    mList = dynamic_cast<COS_DlogItem_Uni_List*>(GetItemOfType(1, kDlogItem_List));
    mEdit = dynamic_cast<COS_DlogItem_Uni_Edit*>(GetItemOfType(2, kDlogItem_Edit));
    mOK = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(4, kDlogItem_Btn));
    auto* picture = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(5, kDlogItem_Picture));
    mReady = mList && mEdit && mOK && picture && GetItemOfType(3, kDlogItem_Btn);
    if (!mReady) {
        ZIM_ReportDlogItemMissing();
        return;
    }
    picture->SetPicture(static_cast<short>(30008));
}

void CZIMX_StdSelectWap::WAPLoadItemDataOW()
{
    if (!mReady)
        return;
    CString okTitle;
    GetXSTRItem(okTitle, 30002, mButtonTitle);
    mOK->SetTitleOW(okTitle.Get());
    char empty[1] = {0};
    OS_SetTitle(mPrompt != nullptr ? mPrompt : empty);
    CreateSelectionList();
}

void CZIMX_StdSelectWap::CreateSelectionList()
{
    if (mData == nullptr)
        return;
    CString current, choice;
    mData->GetCellAsCString(current, 1, 1, 1);
    if (mData->CountRows() >= 2) {
        long cols = mData->CountCols(2);
        for (long c = 1; c <= cols; ++c) {
            // Unreadable and empty cells get no row, so row numbers can drift from column numbers:
            // the choices "A", "", "B" give two rows. The current value is therefore looked up by
            // text below.
            if (!mData->GetCellAsCString(choice, c, 2, 1) || choice.Len() == 0)
                continue;
            long row = mList->AddRow(-3);
            if (row < 0)
                continue;
            if (Utf8())
                mList->SetColTextUTF8(choice.Get(), 0, row);
            else
                mList->SetColText(choice.Get(), 0, row);
        }
    }
    mInitialRow = static_cast<int32_t>(Utf8() ? mList->ExistColTextUTF8(current, 0) : mList->ExistColText(current, 0));
    if (mInitialRow >= 0) {
        mList->SelOnlyThisRow(mInitialRow, 1);
        char empty[1] = {0};
        // PutSelection prefers text in the edit field, so the field has to be empty for the
        // selected row to become the answer.
        mEdit->SetTextOW(empty);
    } else if (Utf8()) {
        mEdit->SetTextUtf8OW(current);
    } else {
        mEdit->SetText(current);
    }
}

void CZIMX_StdSelectWap::WAPItemStateOW()
{
    if (!mReady)
        return;
    // OK stays off until the user changed something or picked another row.
    long selected = mList->GetFirstSelectionOW();
    mOK->EnableOW(IsChanged() != 0 || selected != mInitialRow ? 1 : 0);
}

void CZIMX_StdSelectWap::PutAnswer(CString& answer)
{
    if (mData != nullptr)
        mData->SetCellWithCString(answer, 1, 1);
    OS_CloseOK();
}

void CZIMX_StdSelectWap::GetPickedRow(CString& answer)
{
    if (Utf8())
        mList->GetColTextUTF8(answer, 0, -1);
    else
        mList->GetColText(answer, 0, -1);
}

void CZIMX_StdSelectWap::PutSelection()
{
    CString answer;
    if (mEdit->GetLen() > 0) {
        if (Utf8())
            mEdit->GetTextUtf8OW(answer);
        else
            mEdit->GetTextOW(answer);
    } else {
        GetPickedRow(answer);
    }
    PutAnswer(answer);
}

void CZIMX_StdSelectWap::WAPUserActionOW(long item, short action)
{
    if (!mReady)
        return;
    if (item == 3) {
        // This drops the choices along with the current value, not just cell (1, 1).
        if (mData != nullptr)
            mData->SetNil();
        OS_CloseCancel();
    } else if (item == 4) {
        PutSelection();
    } else if (item == 1 && action != 0) {
        // A double click answers the row, read in the form its rows were added in.
        CString answer;
        // The edit field is not consulted here, so the clicked row wins even over typed text.
        GetPickedRow(answer);
        PutAnswer(answer);
    }
}
