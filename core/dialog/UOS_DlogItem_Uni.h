// UOS_DlogItem_Uni.h — COS_DlogItem_Uni, the platform-neutral base of every dialog item: its
// dialog, number, kind, anchoring and style, and the overridable operations (ending in OW)
// through which the dialog drives it. The kinds and the platform classes override them.
#pragma once

#include <MacTypes.h>

#include "foundation/UB_LLItem.h"

class CB_LLArray;
class COS_Dlog;
class COS_DlogResource;
template <class T>
class CB_Array;
struct OpaqueControlRef;
struct OpaqueEventHandlerCallRef;
struct OpaqueEventRef;

// Item type codes (the description's item key 3).
enum : long {
    kDlogItem_Unknown = 1,
    kDlogItem_Btn = 2,
    kDlogItem_Check = 3,
    kDlogItem_Edit = 4,
    kDlogItem_Text = 5,
    kDlogItem_List = 6,
    kDlogItem_Picture = 7,
    kDlogItem_Popup = 8,
    kDlogItem_ProgressBar = 9,
    kDlogItem_Tab = 10,
    kDlogItem_Tree = 11,
    kDlogItem_Group = 12,
    kDlogItem_SelControl = 13,
    kDlogItem_Browser = 14,
    kDlogItem_TreeList = 15,
    kDlogItem_Wait = 16,
    kDlogItem_Video = 17,
    kDlogItem_Splitter = 18,
};

class COS_DlogItem_Uni : public CB_LLItem {
public:
    // No control yet, type code 1, style and anchoring 0. Not linked: the creator hands the
    // item to COS_Dlog::AddDlogItem.
    COS_DlogItem_Uni(COS_Dlog* dialog, long itemNo);
    ~COS_DlogItem_Uni() override;

    // --- Overridable operations, in slot order from slot 2.
    virtual void EnableOW(short enable) {}
    virtual void VisibleOW(short visible) {}
    virtual short IsVisibleOW() { return 0; }
    virtual void GetFrameOW(Rect& frame);
    virtual void GetDrawingFrameOW(Rect& frame) { GetFrameOW(frame); }
    virtual void MoveOW(Point& delta, short redraw);
    virtual void ReSizeOW(Rect& frame, short redraw);
    virtual void InvalOW() {}
    virtual void Draw() { InvalOW(); }
    virtual void CacheDirty() {}
    virtual short IsDirty() { return 0; }
    virtual short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right);
    virtual void WAPMsgHandlerOW(long msg, long sub, CB_Array<long>* params) {}
    virtual void WAPInitOW() {}
    virtual void WAPDeInitOW() {}
    virtual short WAPLoadItemDataOW() { return 0; }
    virtual void WAPFirstVisibleOW() {}
    virtual short WAPUserActionOW(long itemNo, short& state) { return 0; }
    virtual void WAPDlogReSizeAdjustItemSizeOW(long dx, long dy, long width, long height);
    virtual short WAPQueryCloseOW() { return 1; }
    virtual short LoadItemDataFromArrayOW(CB_LLArray* array, long id, char* dflt) { return 0; }
    virtual short LoadItemDataFromArrayUTF8OW(CB_LLArray* array, long id, char* dflt) { return 0; }
    virtual short LoadItemDataFromArrayOW(CB_LLArray* array, long id, long dflt) { return 0; }
    virtual short WriteItemDataToArrayOW(CB_LLArray* array, long id) { return 0; }
    virtual short WriteItemDataToArrayUTF8OW(CB_LLArray* array, long id) { return 0; }
    virtual short WriteItemAsInt32DataToArrayOW(CB_LLArray* array, long id) { return 0; }
    virtual long GetBaseLine() { return -1; }
    virtual void ClickInItem() {}
    virtual long HandleEvent(OpaqueEventHandlerCallRef* call, OpaqueEventRef* event, unsigned short kind);
    virtual short EmbedSubControls(OpaqueControlRef* parent, long how) { return 0; }

    // --- Plain operations.
    // Stores anchoring and style, then CreateOW with all seven arguments.
    short Create(char* title, long anchoring, long style, long top, long left, long bottom, long right);
    // Writes item key 3 (type code) and the current frame, in description units.
    short UpdateDialogResource(COS_DlogResource& description);
    // Marks the owning dialog changed.
    void Dirty();
    // 1 when the dialog was opened with 0x2000 (wide texts).
    short IsUnicode();
    short IsPtIn(Point& point);

    COS_Dlog* GetDlog() { return mDlog; }
    long GetItemNo() const { return mItemNo; }
    long GetType() const { return mType; }
    void SetType(long type) { mType = type; }
    long GetStyle() const { return mStyle; }
    long GetAnchoring() const { return mAnchoring; }
    OpaqueControlRef* GetControl() { return mControl; }

protected:
    OpaqueControlRef* mControl = nullptr;  // made by the platform's CreateOW
    COS_Dlog* mDlog;
    long mItemNo;
    long mType = kDlogItem_Unknown;
    long mStyle = 0;
    long mAnchoring = 0;
    // Without a platform control the frame is kept here, so the framework's geometry works
    // the same for every item.
    Rect mFrame = {0, 0, 0, 0};
};
