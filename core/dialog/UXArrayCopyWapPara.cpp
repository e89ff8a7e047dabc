// UXArrayCopyWapPara.cpp — CXArrayCopyWapPara: the edit dialog works on a deep copy of the row's
// record, which replaces the record only when the edit is taken.
#include "dialog/UXArrayWapPara.h"

#include "dialog/UOS_DlogItem_Uni_List.h"

namespace {
const char kSourceFile[] = "zim3/Zim/XDialog/UXArrayCopyWapPara";
}

CXArrayCopyWapPara::CXArrayCopyWapPara(COS_DlogItem_Uni_List* list, short show, long row)
    : CXArrayWapPara(list, show, row)
{
    Duplicate();
}

CXArrayCopyWapPara::CXArrayCopyWapPara(long id, COS_DlogItem_Uni_List* list) : CXArrayWapPara(id, list)
{
    Duplicate();
}

CXArrayCopyWapPara::~CXArrayCopyWapPara()
{
    delete mDuplicate;
}

void CXArrayCopyWapPara::Duplicate()
{
    // Asked also when the base found no record: nothing to copy is then this object's own
    // failure, recorded and traced after the base's line.
    ZIMErr err = DuplicateOrgData(mEdit);
    if (err != 0)
        ZIM_CONSTRUCT_FAILED_ERR(this, err);
}

ZIMErr CXArrayCopyWapPara::DuplicateOrgData(CX_LLArray* item)
{
    if (item == nullptr || item->GetValue<CB_LLArray*>() == nullptr)
        return kZIMErr_AspectOrNoSource;
    CX_LLArray* copy = Clone(item);
    if (copy == nullptr)
        return -108;
    delete mDuplicate;
    mDuplicate = copy;
    return 0;
}

CB_LLArray* CXArrayCopyWapPara::GetEditArray()
{
    return mDuplicate != nullptr ? mDuplicate->GetValue<CB_LLArray*>() : CXArrayWapPara::GetEditArray();
}

void CXArrayCopyWapPara::Take(COS_DlogItem_Uni_List* list)
{
    if (mDuplicate == nullptr)
        return;
    if (list != nullptr)
        list->WriteListToArray(mDuplicate->GetValue<CB_LLArray*>());
    SetEditData(mDuplicate);
    mDuplicate = nullptr;
    mTaken = 1;
}
