// UOS_DlogItem_Uni_SelControl.cpp — COS_DlogItem_Uni_SelControl: the master flag of a
// selection frame.
#include "dialog/UOS_DlogItem_Uni_Tab.h"

// Marks the item as a selection frame by its type code and switches its master flag.
COS_DlogItem_Uni_SelControl::COS_DlogItem_Uni_SelControl(COS_Dlog* dialog, long itemNo)
    : COS_DlogItem_Uni(dialog, itemNo)
{
    mType = kDlogItem_SelControl;
}

short COS_DlogItem_Uni_SelControl::PointInDragHandleOW(long, long)
{
    NotImplemented("UOS_DlogItem_Uni_SelControl", __LINE__);
    return 0;
}

// The flag changes while the frame is hidden, so showing it again draws the new style.
short COS_DlogItem_Uni_SelControl::MasterSel(short master)
{
    short previous = mMaster;
    VisibleOW(0);
    mMaster = master;
    VisibleOW(1);
    return previous;
}
