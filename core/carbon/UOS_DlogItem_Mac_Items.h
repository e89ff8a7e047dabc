// UOS_DlogItem_Mac_Items.h — the dialog items on custom controls and popup buttons: the
// picture (COS_DlogItem_Mac_Picture), the popup (COS_DlogItem_Mac_Popup), the splitter
// (COS_DlogItem_Mac_Splitter), the tab item (COS_DlogItem_Mac_Tab) and the selection frame
// (COS_DlogItem_Mac_SelControl).
#pragma once
#include <Carbon/Carbon.h>

#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "dialog/UOS_DlogItem_Uni_Tab.h"

class CString;
class CWString;

// Style bits.
enum : long {
    kPictStyleWell = 1,
    kPictStyleStretch = 2,
    kSplitterStyleUpDownCursor = 1,
    kSplitterStyleHorizontal = 2,
    kTabStyleNoTabs = 1,   // a user pane: the program switches the pages
};
// The part a hit test answers inside a picture and inside a splitter.
enum : ControlPartCode { kPictHitPart = 10, kSplitterHitPart = 129 };
// The popups' menu in the core's resources.
enum : SInt16 { kPopupMenuID = 30000 };

// A custom control in the item's dialog window with the bounds (top, left, bottom, right), of
// the class of the given name ending (registered on first use, slot keeps it), tagged with the
// item; the first error.
OSStatus ZIM_CreateItemCustomControl(COS_DlogItem_Uni* item, const char* ending, ToolboxObjectClassRef& slot,
                                     UInt32 count, const EventTypeSpec* events, EventHandlerProcPtr handler, long top,
                                     long left, long bottom, long right, ControlRef& control);
// The item whose control a control event is for (the control into control); null for none.
COS_DlogItem_Uni* ZIM_ItemOfControlEvent(EventRef event, ControlRef& control);

class COS_DlogItem_Mac_Picture : public COS_DlogItem_Uni_Picture {
public:
    using COS_DlogItem_Uni_Picture::COS_DlogItem_Uni_Picture;
    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    void SetPictureOW() override { InvalOW(); }
    static OSStatus PictControlHandler(EventHandlerCallRef call, EventRef event, void* data);
};

class COS_DlogItem_Mac_Popup : public COS_DlogItem_Uni_Popup {
public:
    using COS_DlogItem_Uni_Popup::COS_DlogItem_Uni_Popup;
    void GetFrameOW(Rect& frame) override;   // the control bounds with the top 2 higher
    void ReSizeOW(Rect& frame, short redraw) override;
    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    short SetCurItemOW(long index) override;
    long GetCurItemOW() override;   // -1 when nothing is chosen
    short DeleteItemOW(long index) override;
    long CountItemsOW() override;
    long AddItemOW(char* text) override;   // -2 without a menu
    long AddItemOW(CWString& text) override;
    short SetItemTextOW(long index, char* text) override;
    short SetItemTextOW(long index, CWString& text) override;
    short GetItemTextOW(long index, CString& text) override;
    short GetItemTextOW(long index, CWString& text) override;
    short SetItemDataOW(long index, void* data) override;
    void* GetItemDataOW(long index) override;   // null when the menu or entry is missing

private:
    MenuRef Menu();
    // Brings the button's range in line with its menu's entries.
    void SyncWithMenu();
};

class COS_DlogItem_Mac_Splitter : public COS_DlogItem_Uni_Splitter {
public:
    using COS_DlogItem_Uni_Splitter::COS_DlogItem_Uni_Splitter;
    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    // Follows the mouse until it is released, moving the splitter and the items of its sides.
    void Track(Point start);
    static OSStatus SplitterControlHandler(EventHandlerCallRef call, EventRef event, void* data);
};

class COS_DlogItem_Mac_Tab : public COS_DlogItem_Uni_Tab {
public:
    // One page: its dialog (owned), the pane its controls live in, and the control that had
    // the keyboard focus when the page was last hidden.
    struct ControlTabArray {
        COS_Dlog* mDlog;
        ControlRef mPane;
        ControlRef mFocus;
    };

    COS_DlogItem_Mac_Tab(COS_Dlog* dialog, long itemNo);
    ~COS_DlogItem_Mac_Tab() override;   // deletes every page dialog

    // Page dialogs keep their panes' top-left corner; the panes follow a move of the item.
    void ReSizeOW(Rect& frame, short redraw) override;
    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    // The pages are made by CreateOW, not at initialisation.
    void WAPInitOW() override {}
    void WAPDeInitOW() override {}
    short WAPLoadItemDataOW() override;   // shows the first page
    short WAPQueryCloseOW() override;
    short AddTabOW(long dlogId, long openFlags) override;
    long CountTabsOW() override { return mTabs.CountItems(); }
    // The index of the page shown before (0 when none).
    short SetCurTabOW(long index) override;
    long GetCurTabOW() override;   // the first page whose pane is visible, else -1
    COS_Dlog* GetDlogOW(long index) override;

    // Called by the dialog binding while a page is built: a tab with the title for the page.
    void AddTabDlog(const char* title, COS_Dlog* dialog, ControlRef pane);
    // Names this item as the one being filled on the owning window, and puts the old name back.
    void SetCreateTabItem();
    void ClearCreateTabItem();
    COS_Dlog* GetCurDlog();
    ControlRef GetPane(long index);

    static OSStatus MyTabEventHandlerProc(EventHandlerCallRef call, EventRef event, void* data);

private:
    CB_Array<ControlTabEntry> mTabs{10};
    CB_Array<ControlTabArray> mPages{10};
    COS_Dlog* mLastDlog = nullptr;
    COS_DlogItem_Uni* mSavedCreateTabItem = nullptr;
};

class COS_DlogItem_Mac_SelControl : public COS_DlogItem_Uni_SelControl {
public:
    COS_DlogItem_Mac_SelControl(COS_Dlog* dialog, long itemNo);
    void ReSizeOW(Rect& frame, short redraw) override;
    // The third argument non-zero: a free frame of the given bounds without handles;
    // otherwise a frame with handles around the framed item.
    short CreateOW(char* title, long anchoring, long fromRect, long top, long left, long bottom, long right) override;
    // 0 outside the frame, 2-9 on a handle (top-left clockwise to left), 1 elsewhere inside;
    // edges count as inside.
    short PointInDragHandleOW(long v, long h) override;
    short HandlesShown() const { return mPlatformState; }
    short GetOffset() const { return mOffsetV; }
    static OSStatus SelControlHandler(EventHandlerCallRef call, EventRef event, void* data);

private:
    short mOffsetV = 0;
};

// The eight handle squares (6 by 6, inside r), top-left clockwise to left.
void ZIM_SelHandleRects(const Rect& r, Rect handles[8]);
void MAC_DrawMasterRect(Rect* r);   // inset by 1, painted
void MAC_DrawSlaveRect(Rect* r);    // inset by 1, framed

// Compositing helpers: a QuickDraw rectangle from a view's coordinates into the root view's
// (optionally also as a Quartz rectangle); the control bounds, in a compositing window with
// flag bit 0 converted from the super view into root coordinates (29002 without a window or
// root control); and whether a point lies inside the bounds so converted.
OSStatus QDRect2CompositeRect(ControlRef root, Rect* out, ControlRef view, Rect* in, CGRect* quartz);
short GetCompositingCleanControlBounds(COS_DlogItem_Uni* item, ControlRef control, Rect* bounds, long flags);
short CompositingCleanPtInControl(COS_DlogItem_Uni* item, ControlRef control, Point where, long flags);
