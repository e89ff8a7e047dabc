// UOS_Resourcer_DlogItem.h — the layout editor's pieces: COS_Resourcer_DlogItem wraps one item
// of the edited dialog (its frame as edited, selection, handles, a picture drawn in its place
// while it is edited); COS_Dlog_SetHDC points drawing at a dialog's window for a scope.
#pragma once
#include <Carbon/Carbon.h>

#include <cstdint>

#include "foundation/URectangle.h"
#include "foundation/UZIM_Debug.h"

class COS_Dlog;
class COS_DlogItem_Uni;
class COS_Picture;

// Handle numbers: 0 outside the frame, 1 inside on no handle, 2-9 the handle squares from
// the top-left corner clockwise (2 top-left, 3 top, 4 top-right, 5 right, 6 bottom-right,
// 7 bottom, 8 bottom-left, 9 left).
enum ItemsDragHandle : int32_t {
    kDragHandle_None = 0,
    kDragHandle_Inside = 1,
    kDragHandle_TopLeft = 2,
    kDragHandle_Top = 3,
    kDragHandle_TopRight = 4,
    kDragHandle_Right = 5,
    kDragHandle_BottomRight = 6,
    kDragHandle_Bottom = 7,
    kDragHandle_BottomLeft = 8,
    kDragHandle_Left = 9,
};

// Redraw states of the editor's pieces, one step per MessageHandler call.
enum : int32_t {
    kResourcer_Idle = 0,
    kResourcer_Dropped = 1,      // a drag ended: show the live item in its new place
    kResourcer_Shown = 2,        // the live item is shown
    kResourcer_Capture = 4,      // capture a new picture of the item
    kResourcer_Redraw = 5,       // draw the picture and the drag frame
};

typedef CRectangle<Rect, short> ZIM_EditRect;

// Draws into a window for its lifetime: remembers the current drawing port and makes the
// window's port current when the window has one; the destructor makes the remembered port
// current again.
class COS_Dlog_SetHDC : public virtual CZIM_Debug {
public:
    explicit COS_Dlog_SetHDC(OpaqueWindowPtr* window);
    explicit COS_Dlog_SetHDC(COS_Dlog* dialog);  // the dialog's window (none before it has one)
    ~COS_Dlog_SetHDC() override;
    COS_Dlog_SetHDC(const COS_Dlog_SetHDC&) = delete;
    COS_Dlog_SetHDC& operator=(const COS_Dlog_SetHDC&) = delete;
    // The port made current; null when the window had none.
    GrafPtr GetCurHDC() const { return mPort; }

private:
    GrafPtr mSaved = nullptr;
    GrafPtr mPort = nullptr;
    OpaqueWindowPtr* mWindow = nullptr;
};

// The eight 4 by 4 handle squares of a frame, in handle order 2 to 9.
void ZIM_EditHandleSquares(ZIM_EditRect& frame, ZIM_EditRect squares[8]);

class COS_Resourcer_DlogItem : public virtual CZIM_Debug {
public:
    explicit COS_Resourcer_DlogItem(COS_DlogItem_Uni* item);
    ~COS_Resourcer_DlogItem() override;  // deletes the preview
    COS_Resourcer_DlogItem(const COS_Resourcer_DlogItem&) = delete;
    COS_Resourcer_DlogItem& operator=(const COS_Resourcer_DlogItem&) = delete;

    void Select();
    void UnSelect();
    void ShowDragRect();
    void HideDragRect();
    // The handle under the point (v against top and bottom, h against left and right); a
    // point in the frame becomes the last mouse position.
    ItemsDragHandle PointInDragHandle(long v, long h);
    // The position a drag of this item starts from.
    void SetLastMouse(long v, long h)
    {
        mLastV = static_cast<int32_t>(v);
        mLastH = static_cast<int32_t>(h);
    }
    // Moves the frame or one edge by the mouse's movement since the last position.
    void DragHandle(ItemsDragHandle handle, long v, long h);
    void MakePreview();
    void DrawPreview();
    void DrawItemNumber();
    void DrawDragRect();
    void HideLastDragRect();
    void PreparePreviewAfterDrag();
    void MessageHandler();

    COS_DlogItem_Uni* GetItem() { return mItem; }
    ZIM_EditRect& GetEditFrame() { return mFrame; }
    short IsSelected() const { return mSelected; }
    short GetRedrawMark() const { return mRedrawMark; }
    short GetShowNumber() const { return mShowNumber; }
    void SetShowNumber(short show) { mShowNumber = show; }
    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }
    COS_Picture* GetPreview() { return mPreview; }

private:
    int32_t mState = kResourcer_Capture;
    COS_DlogItem_Uni* mItem = nullptr;  // not owned
    COS_Picture* mPreview = nullptr;    // owned
    ZIM_EditRect mFrame;
    short mSelected = 0;
    short mRedrawMark = 0;
    short mShowNumber = 1;
    int32_t mLastV = 0, mLastH = 0;
    ZIM_EditRect mDrawnFrame;  // empty when nothing is drawn
};
