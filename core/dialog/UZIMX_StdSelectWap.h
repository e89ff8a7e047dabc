// UZIMX_StdSelectWap.h — the select dialog (30004): choose a value from a list or type one.
// The data is a cell table: row 1 the current value, row 2 the choices; the answer goes into
// cell (1, 1); Cancel empties the data.
#pragma once
#include "dialog/UOS_Dlog.h"

class COS_DlogItem_Uni_Btn;
class COS_DlogItem_Uni_Edit;
class COS_DlogItem_Uni_List;
class CString;

class CZIMX_StdSelectWap : public COS_Dlog {
public:
    CZIMX_StdSelectWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);
    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPItemStateOW() override;
    void WAPUserActionOW(long item, short action) override;

    // Fills the list from the data's second row and selects the current value, or puts it
    // into the edit field when the list lacks it.
    void CreateSelectionList();
    // OK: the typed text when there is one, else the selected row, into cell (1, 1); closes.
    void PutSelection();

private:
    // Flag 0x2: the data's texts are UTF-8 (list rows, lookup, edit field and answer).
    bool Utf8() const { return (mFlags & 0x2) != 0; }
    void GetPickedRow(CString& answer);
    void PutAnswer(CString& answer);

    COS_DlogItem_Uni_List* mList = nullptr;
    COS_DlogItem_Uni_Edit* mEdit = nullptr;
    COS_DlogItem_Uni_Btn* mOK = nullptr;
    long mFlags = 0;
    short mButtonTitle = 0;
    CString* mData = nullptr;
    char* mPrompt = nullptr;
    int32_t mInitialRow = -1;
    bool mReady = false;
};
