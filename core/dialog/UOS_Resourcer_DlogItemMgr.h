// UOS_Resourcer_DlogItemMgr.h — COS_Resourcer_DlogItemMgr: the edited items of a dialog, and
// the mouse turned into selecting and dragging them.
#pragma once
#include "dialog/UOS_Resourcer_DlogItem.h"
#include "foundation/UB_Array.h"

// The last choice whether item numbers are shown; new wrappers take it.
extern short ssShowOrHideItmeNo;

class COS_Resourcer_DlogItemMgr : public virtual CZIM_Debug {
public:
    COS_Resourcer_DlogItemMgr();
    // Deletes every wrapper; each hands its show-number choice to the next wrapper first.
    ~COS_Resourcer_DlogItemMgr() override;
    COS_Resourcer_DlogItemMgr(const COS_Resourcer_DlogItemMgr&) = delete;
    COS_Resourcer_DlogItemMgr& operator=(const COS_Resourcer_DlogItemMgr&) = delete;

    // The wrapper of the new item; null when none could be made.
    COS_Resourcer_DlogItem* AddItem(COS_DlogItem_Uni* item);
    // Shift (modifier bit 1) adds an unselected item to the selection.
    void MouseClickDown(long modifiers, long v, long h);
    void MouseClickMove(long modifiers, long v, long h);
    void MouseClickUp(long modifiers, long v, long h);
    void UnSelectAll();
    void InvertItemNumbers();
    void RedrawAllItems();
    // Shows the item of that number in its new place, reloads its data and captures it anew.
    void ExecWAPLoadItemData(long itemNumber);
    void MessageHandler();
    long SelectedItemsCount();

    long CountItems() const { return mItems.CountItems(); }
    COS_Resourcer_DlogItem* GetWrapper(long index) { return mItems.Get(index); }
    CB_Array<long>& GetSelectedItems() { return mSelected; }

private:
    void _GetSelectedItems();

    CB_Array<COS_Resourcer_DlogItem*> mItems{10};  // owned
    CB_Array<long> mSelected{10};
    int32_t mHandle = kDragHandle_None;            // hit by the last mouse-down
    COS_Resourcer_DlogItem* mHit = nullptr;        // the wrapper hit there
};
