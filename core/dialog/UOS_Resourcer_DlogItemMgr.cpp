// UOS_Resourcer_DlogItemMgr.cpp — the layout editor's items: a mouse-down selects or starts a
// drag, moves drag every selected item, a mouse-up puts the live items in their new places.
#include "dialog/UOS_Resourcer_DlogItemMgr.h"

#include <new>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"

short ssShowOrHideItmeNo = 1;

COS_Resourcer_DlogItemMgr::COS_Resourcer_DlogItemMgr() = default;

COS_Resourcer_DlogItemMgr::~COS_Resourcer_DlogItemMgr()
{
    // Each wrapper overwrites the shared choice, so the last one in the list decides what later
    // wrappers start with.
    for (long i = 0; i < mItems.CountItems(); ++i) {
        ssShowOrHideItmeNo = mItems.Get(i)->GetShowNumber();
        delete mItems.Get(i);
    }
}

// The manager owns the wrapper it returns and deletes it in its destructor; the item stays the
// caller's. A new wrapper starts in kResourcer_Capture, so the next MessageHandler call takes its
// picture and hides the live item.
COS_Resourcer_DlogItem* COS_Resourcer_DlogItemMgr::AddItem(COS_DlogItem_Uni* item)
{
    auto* wrapper = new (std::nothrow) COS_Resourcer_DlogItem(item);
    if (wrapper == nullptr)
        return nullptr;
    wrapper->SetShowNumber(ssShowOrHideItmeNo);
    mItems.Add(wrapper);
    return wrapper;
}

// The first wrapper in the order of adding that contains the point is taken, even if others
// overlap it. A press on an unselected item only selects it: mHandle stays none, and dragging
// needs another press on the selected item. A press on no item clears the selection.
void COS_Resourcer_DlogItemMgr::MouseClickDown(long modifiers, long v, long h)
{
    mHandle = kDragHandle_None;
    mHit = nullptr;
    for (long i = 0; i < mItems.CountItems(); ++i) {
        COS_Resourcer_DlogItem* wrapper = mItems.Get(i);
        ItemsDragHandle handle = wrapper->PointInDragHandle(v, h);
        if (handle == kDragHandle_None)
            continue;
        if (wrapper->IsSelected()) {
            // A drag of the selection follows; every selected item starts from this point,
            // so that all of them move by the same amount.
            mHit = wrapper;
            mHandle = handle;
            for (long k = 0; k < mItems.CountItems(); ++k)
                if (mItems.Get(k)->IsSelected())
                    mItems.Get(k)->SetLastMouse(v, h);
            return;
        }
        // Clearing has to come before Select, or it would undo the new selection as well.
        if ((modifiers & 1) == 0)
            UnSelectAll();
        wrapper->Select();
        mHandle = kDragHandle_None;
        return;
    }
    UnSelectAll();
}

// The one handle that was hit applies to every selected item: pulling a right edge by 5 moves the
// right edge of each by 5. With no handle, DragHandle changes no frame and only stores the
// position.
void COS_Resourcer_DlogItemMgr::MouseClickMove(long, long v, long h)
{
    for (long i = 0; i < mItems.CountItems(); ++i)
        if (mItems.Get(i)->IsSelected())
            mItems.Get(i)->DragHandle(static_cast<ItemsDragHandle>(mHandle), v, h);
}

// Only the state is set here; the live items are shown and resized in the next MessageHandler
// call. Clearing mHandle keeps later moves from changing frames.
void COS_Resourcer_DlogItemMgr::MouseClickUp(long, long, long)
{
    for (long i = 0; i < mItems.CountItems(); ++i)
        if (mItems.Get(i)->IsSelected())
            mItems.Get(i)->SetState(kResourcer_Dropped);
    mHandle = kDragHandle_None;
}

void COS_Resourcer_DlogItemMgr::UnSelectAll()
{
    for (long i = 0; i < mItems.CountItems(); ++i) {
        mItems.Get(i)->UnSelect();
        mItems.Get(i)->SetShowNumber(ssShowOrHideItmeNo);
    }
}

void COS_Resourcer_DlogItemMgr::InvertItemNumbers()
{
    for (long i = 0; i < mItems.CountItems(); ++i) {
        COS_Resourcer_DlogItem* wrapper = mItems.Get(i);
        // Each wrapper flips its own choice, so wrappers that differed still differ afterwards.
        wrapper->SetShowNumber(wrapper->GetShowNumber() ? 0 : 1);
        ssShowOrHideItmeNo = wrapper->GetShowNumber();
        wrapper->SetState(kResourcer_Redraw);
    }
}

void COS_Resourcer_DlogItemMgr::RedrawAllItems()
{
    for (long i = 0; i < mItems.CountItems(); ++i)
        mItems.Get(i)->SetState(kResourcer_Redraw);
}

void COS_Resourcer_DlogItemMgr::ExecWAPLoadItemData(long itemNumber)
{
    for (long i = 0; i < mItems.CountItems(); ++i) {
        COS_Resourcer_DlogItem* wrapper = mItems.Get(i);
        COS_DlogItem_Uni* item = wrapper->GetItem();
        if (item == nullptr || item->GetItemNo() != itemNumber)
            continue;
        // The live item was hidden when its picture was taken, so it must be visible again before
        // the next capture reads the window. Capture is set last, for the following MessageHandler
        // call.
        wrapper->PreparePreviewAfterDrag();
        item->WAPLoadItemDataOW();
        wrapper->SetState(kResourcer_Capture);
        return;
    }
}

void COS_Resourcer_DlogItemMgr::MessageHandler()
{
    for (long i = 0; i < mItems.CountItems(); ++i)
        mItems.Get(i)->MessageHandler();
}

// Builds the list of item numbers afresh, leaving out wrappers without an item. GetSelectedItems
// hands out this list as it stands, so SelectedItemsCount has to be called first to bring it up to
// date.
void COS_Resourcer_DlogItemMgr::_GetSelectedItems()
{
    mSelected.Free();
    for (long i = 0; i < mItems.CountItems(); ++i) {
        COS_Resourcer_DlogItem* wrapper = mItems.Get(i);
        if (wrapper->IsSelected() && wrapper->GetItem() != nullptr)
            mSelected.Add(wrapper->GetItem()->GetItemNo());
    }
}

long COS_Resourcer_DlogItemMgr::SelectedItemsCount()
{
    _GetSelectedItems();
    return mSelected.CountItems();
}
