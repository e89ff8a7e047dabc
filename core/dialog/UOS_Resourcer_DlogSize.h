// UOS_Resourcer_DlogSize.h — COS_Resourcer_DlogSize: the grow box in the bottom-right corner
// of a dialog edited as a layout; dragging it resizes the window by the same amount.
#pragma once
#include "dialog/UOS_Resourcer_DlogItem.h"

class COS_Resourcer_DlogSize : public virtual CZIM_Debug {
public:
    // The box is the 10 by 10 square in the window's bottom-right corner, drawn at once.
    explicit COS_Resourcer_DlogSize(COS_Dlog* dlog);

    // Starts a drag when the point is in the box.
    void PointInDragHandle(long v, long h);
    void DragHandle(long v, long h);
    // Resizes the window by how far the box moved since it was last drawn, and redraws it.
    void DrawDragRect();
    void MessageHandler();

    ZIM_EditRect& GetBox() { return mBox; }
    short IsDragging() const { return mDragging; }
    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }

private:
    void InvertBox(ZIM_EditRect& box);

    COS_Dlog* mDlog = nullptr;  // not owned
    int32_t mState = kResourcer_Capture;
    ZIM_EditRect mBox;
    int32_t mLastV = 0, mLastH = 0;
    ZIM_EditRect mDrawnBox;
    short mDragging = 0;
};
