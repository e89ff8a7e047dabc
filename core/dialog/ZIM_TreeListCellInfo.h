// ZIM_TreeListCellInfo.h — the records a tree list hands its dialog about a cell before it is
// drawn and about rows that start to be dragged.
#pragma once
#include <cstdint>

#include "foundation/UString.h"

// Before a cell is drawn: the dialog may clear mShowContent to leave the cell empty.
struct TLCellContentInfo {
    int32_t mValue = 1;
    short mShowContent = 1;
};

// Before rows are dragged: a non-zero mFlag keeps the list from adding its own drag flavours.
struct MsgBeginDragInfo {
    int32_t mFlag = 0;
    CString mText;
};
