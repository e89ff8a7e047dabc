// UXArrayWapPara.h — the parameter objects an edit dialog receives for one row of a list whose
// rows hold records: CXArrayWapPara edits the row's record itself (or a new one), and
// CXArrayCopyWapPara edits a duplicate, so that an edit not taken leaves the row untouched.
// When the object goes, a taken edit is stored into the list row; an edit not taken is dropped.
#pragma once

#include "foundation/UB_LLArray.h"
#include "foundation/UZIM_Debug.h"
#include "foundation/ZIM_globale.h"

class COS_DlogItem_Uni_List;

class CXArrayWapPara : public CZIM_Debug {
public:
    // The record of the list's row (negative: the first selected one); construct-failed when
    // there is no such row, with the trace "File: ... Line: ..." and no error code recorded.
    CXArrayWapPara(COS_DlogItem_Uni_List* list, short show, long row);
    // A new record with that id, for a row that is appended when the edit is taken.
    CXArrayWapPara(long id, COS_DlogItem_Uni_List* list);
    CXArrayWapPara(const CXArrayWapPara&) = delete;
    CXArrayWapPara& operator=(const CXArrayWapPara&) = delete;
    ~CXArrayWapPara() override;

    virtual CB_LLArray* GetEditArray();
    virtual void Take(COS_DlogItem_Uni_List* list);

    // Puts item where the edit record stands in its container, deletes the old record and
    // makes item the edit record.
    void SetEditData(CX_LLArray* item);
    // Stores the edit record as the row's record and has the row redrawn from it.
    short SetListRowData(long row);
    // One row per nested container of the edit array.
    void DisplayData(COS_DlogItem_Uni_List* list);

    CX_LLArray* GetEditRecord() const { return mEdit; }
    long GetRow() const { return mRow; }
    short IsTaken() const { return mTaken; }

protected:
    void StoreInRow(long row);

    CX_LLArray* mEdit = nullptr;
    COS_DlogItem_Uni_List* mList = nullptr;
    long mRow = -1;
    short mShow = 0;
    short mTaken = 0;
};

class CXArrayCopyWapPara : public CXArrayWapPara {
public:
    CXArrayCopyWapPara(COS_DlogItem_Uni_List* list, short show, long row);
    CXArrayCopyWapPara(long id, COS_DlogItem_Uni_List* list);
    ~CXArrayCopyWapPara() override;

    // The duplicate: kAspectOrNoSource when item holds no container, -108 when no copy can
    // be made; 0.
    ZIMErr DuplicateOrgData(CX_LLArray* item);
    CB_LLArray* GetEditArray() override;
    // Appends every row's record of list (when given) to the duplicate, which then takes
    // the place of the row's record.
    void Take(COS_DlogItem_Uni_List* list) override;

private:
    void Duplicate();
    CX_LLArray* mDuplicate = nullptr;
};
