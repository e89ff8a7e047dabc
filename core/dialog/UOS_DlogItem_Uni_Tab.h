// UOS_DlogItem_Uni_Tab.h — COS_DlogItem_Uni_Tab, the tab item: one child dialog (page) per
// tab, opened through the platform; COS_DlogItem_Uni_Splitter, which moves the items on its
// two sides; COS_DlogItem_Uni_SelControl, the selection frame drawn around another item.
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"
#include "foundation/UB_Array.h"

// Message 10 asks the owner of a tab item whether a page may be added: parameters [address
// of a 16-bit flag, page id]; the owner clears the flag to refuse.
enum : long { kDlogMsg_AddTab = 10 };

class COS_DlogItem_Uni_Tab : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Tab(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    // --- Platform operations from slot 32; the defaults report "Not Implemted": 0, 29015
    // (33-35) and null.
    virtual short AddTabOW(long dlogId, long openFlags);
    virtual long CountTabsOW();
    virtual short SetCurTabOW(long index);
    virtual long GetCurTabOW();
    virtual COS_Dlog* GetDlogOW(long index);

    // Resizes every page by the change of the frame (the pages' items follow their
    // anchoring), then the tab control itself.
    void ReSizeOW(Rect& frame, short redraw) override;
    void CacheDirty() override;   // clears the pages' changed state
    short IsDirty() override;     // 1 when one page is changed
    // One tab per option-23 array (key 24 the page's dialog id) with the dialog's open
    // flags less 0x1460, then the first tab current. A platform that adds its tabs when it
    // makes the control replaces this by an empty operation.
    void WAPInitOW() override;
    short WAPLoadItemDataOW() override { return 0; }

    // Asks the owning dialog (message 10); 0 when it refuses, else AddTabOW.
    short AddTab(long dlogId, long openFlags);

protected:
    // Pages 0 .. CountTabsOW()-1 that exist.
    template <class Fn>
    void ForEachPage(Fn fn);
};

class COS_DlogItem_Uni_Splitter : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Splitter(COS_Dlog* dialog, long itemNo);

    // Side 1 or 3: the first side; 2 or 4: the second; other sides add nothing.
    virtual void AddItem(COS_DlogItem_Uni* item, long side, long anchoring);

    // Moves the edges of every item of the first side, then the second, by its anchoring.
    void SplitterResizeItemSize(long dx, long dy);
    void SplitterResizeFrame(COS_DlogItem_Uni* item, long dx, long dy, long anchoring);

    // The sizes the owning dialog keeps for the sides (horizontal pair, vertical pair).
    long mSideLimit[4] = {0, 0, 0, 0};

protected:
    CB_Array<COS_DlogItem_Uni*> mFirstItems;
    CB_Array<long> mFirstAnchoring;
    CB_Array<COS_DlogItem_Uni*> mSecondItems;
    CB_Array<long> mSecondAnchoring;
};

class COS_DlogItem_Uni_SelControl : public COS_DlogItem_Uni {
public:
    // Type code 13.
    COS_DlogItem_Uni_SelControl(COS_Dlog* dialog, long itemNo);

    virtual short PointInDragHandleOW(long v, long h);  // "Not Implemted", 0
    // Redraws the frame in the master (non-zero) or slave style; the previous flag.
    virtual short MasterSel(short master);

    short IsMaster() const { return mMaster; }
    void SetFramedItem(COS_DlogItem_Uni* item) { mItem = item; }
    COS_DlogItem_Uni* GetFramedItem() { return mItem; }

protected:
    COS_DlogItem_Uni* mItem = nullptr;
    Rect mFrameA = {0, 0, 0, 0};  // for the platform layer
    Rect mFrameB = {0, 0, 0, 0};
    short mPlatformState = 0;
    short mMaster = 0;
};
