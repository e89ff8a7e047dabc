// UOS_DlogItem_Uni.h — COS_DlogItem_Uni, the platform-neutral base of every dialog item: its
// dialog, number, kind, anchoring and style, and the overridable operations (ending in OW)
// through which the dialog drives it. The kinds and the platform classes override them.
#pragma once

#include <MacTypes.h>

#include "foundation/UB_LLItem.h"

class CB_LLArray;
class CString;
class COS_Dlog;
class COS_DlogResource;
template <class T>
class CB_Array;
template <class R, class C>
class CRectangle;
struct OpaqueControlRef;
struct OpaqueEventHandlerCallRef;
struct OpaqueEventRef;
struct OpaqueWindowPtr;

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

// The item's control carries the id {kDlogItem_ControlSignature, item number} and the
// property (kDlogItem_ClassProperty, kDlogItem_ClassProperty) holding the item's address
// (pointer-sized), through which platform callbacks find the item.
enum : unsigned int {
    kDlogItem_ControlSignature = 0x7A696D33u,  // 'zim3'
    kDlogItem_ClassProperty = 0x636C6173u,     // 'clas'

};

// The contract with a platform layer: a platform class derives from the kind class, makes its
// control in CreateOW (then SetControlID(item number)), and overrides the OW operations its
// control supports. The base's own bodies work on mControl through the Control Manager; with
// no control they keep the frame in the item, so the framework's geometry works without one.
// How many bytes of text fit a length-prefixed (short) string: at most 255, and never the
// first bytes of a UTF-8 sequence whose last byte would not fit.
long ZIM_ShortStringLength(const char* text);

// Moves the frame's edges by the anchoring flags: right by dx with 8, left by dx with 32,
// bottom by dy with 16, top by dy with 64. Edges stop at the ends of the 16-bit range.
void ZIM_MoveFrameEdges(Rect& frame, long dx, long dy, long anchoring);

class COS_DlogItem_Uni : public CB_LLItem {
public:
    // No control yet, type code 1, style and anchoring 0. Not linked: the creator hands the
    // item to COS_Dlog::AddDlogItem.
    COS_DlogItem_Uni(COS_Dlog* dialog, long itemNo);
    // With a control: hides it, clears its class property (late callbacks find no item) and
    // disposes of it.
    ~COS_DlogItem_Uni() override;

    // --- Overridable operations, in slot order from slot 2.
    virtual void EnableOW(short enable);
    virtual void VisibleOW(short visible);
    virtual short IsVisibleOW();
    virtual void GetFrameOW(Rect& frame);
    virtual void GetDrawingFrameOW(Rect& frame) { GetFrameOW(frame); }
    virtual void MoveOW(Point& delta, short redraw);
    // Hides a visible control while its bounds change; with redraw and a dialog window the
    // union of the old and new bounds is invalidated.
    virtual void ReSizeOW(Rect& frame, short redraw);
    virtual void InvalOW();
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
    // The frame (GetFrameOW) into the rectangle object.
    void GetFrame(CRectangle<Rect, short>& frame);
    // Edges count as inside.
    short IsPtIn(Point& point);
    // The number part of the control's id; -1 without a control or id.
    long GetControlID();
    // Gives the control its id and the class property (see above); 0, or the Control
    // Manager's error (-30599 without a control).
    short SetControlID(long id);
    // 1 when there is a control and it is visible and active.
    short IsControlActive();
    // The item's tooltip (option 100) in the current language; empty without a description.
    void GetToolTipText(CString& text);
    // The dialog's window; null before the platform made it.
    OpaqueWindowPtr* GetWindowRef();
    // 1 when the dialog's window is a compositing window (the attribute the platform reads
    // when it opens the window), else 0; 0 before there is a window.
    short IsCompositingWindow();
    // The control's text. At most 255 bytes are passed, cut before a UTF-8 sequence that
    // would not fit whole; the caller's text is not touched.
    void SetItemText(char* text);
    void GetItemText(CString& text);
    // The item whose control carries the class property; null for another control.
    static COS_DlogItem_Uni* FromControl(OpaqueControlRef* control);

    COS_Dlog* GetDlog() { return mDlog; }
    long GetItemNo() const { return mItemNo; }
    long GetType() const { return mType; }
    void SetType(long type) { mType = type; }
    long GetStyle() const { return mStyle; }
    long GetAnchoring() const { return mAnchoring; }
    OpaqueControlRef* GetControl() { return mControl; }

protected:
    // Reports "Not Implemted" for the kind's source unit (its file name) and line; 29015.
    static short NotImplemented(const char* unit, long line);
    // The item's title (option 21) in the current language. Without a dialog description an
    // empty title and 0; otherwise the read's code, traced when it is not 0.
    short ReadTitle(CString& title);
    // The 'PICT' resource id the application object gives a picture name; 0 when none.
    static short TranslatePictureName(char* name);
    // The item's options array in the description, or null; never adds a record.
    CB_LLArray* FindOptions();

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

// Makes the item of one described entry: the kind's maker (makers[type], type 0-18; a null
// maker or the selection frame's code 13 means no item), Create, the type code, the dialog's
// item list, then the item's WAPLoadItemDataOW. An item whose Create failed without making a
// control is deleted. The item, or null when none was made.
typedef COS_DlogItem_Uni* (*ZIM_DlogItemMaker)(COS_Dlog* dialog, long itemNo);
enum : long { kDlogItem_MakerCount = 19 };
COS_DlogItem_Uni* ZIM_MakeDlogItem(const ZIM_DlogItemMaker makers[kDlogItem_MakerCount], COS_Dlog* dialog, long type,
                                   long itemNo, long top, long left, long bottom, long right, char* title,
                                   long anchoring, long style);
