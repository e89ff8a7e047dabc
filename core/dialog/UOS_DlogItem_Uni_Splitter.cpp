// UOS_DlogItem_Uni_Splitter.cpp — COS_DlogItem_Uni_Splitter: the items of its two sides and
// how they follow a movement of the splitter.
#include "dialog/UOS_DlogItem_Uni_Tab.h"

#include <algorithm>
#include <climits>

// Keeps the items on both sides of a splitter, each list paired by index with a list of
// anchorings. A movement reads each item's frame, shifts its edges by the anchoring and resizes
// the item.
COS_DlogItem_Uni_Splitter::COS_DlogItem_Uni_Splitter(COS_Dlog* dialog, long itemNo)
    : COS_DlogItem_Uni(dialog, itemNo), mFirstItems(10), mFirstAnchoring(10), mSecondItems(10), mSecondAnchoring(10)
{
}

void COS_DlogItem_Uni_Splitter::AddItem(COS_DlogItem_Uni* item, long side, long anchoring)
{
    // Item and anchoring must be added together, because the resize loops read both lists with one
    // index.
    if (side == 1 || side == 3) {
        mFirstItems.Add(item);
        mFirstAnchoring.Add(anchoring);
    } else if (side == 2 || side == 4) {
        mSecondItems.Add(item);
        mSecondAnchoring.Add(anchoring);
    }
}

void COS_DlogItem_Uni_Splitter::SplitterResizeItemSize(long dx, long dy)
{
    for (long i = 0; i < mFirstItems.CountItems(); ++i)
        SplitterResizeFrame(mFirstItems.Get(i), dx, dy, mFirstAnchoring.Get(i));
    for (long i = 0; i < mSecondItems.CountItems(); ++i)
        SplitterResizeFrame(mSecondItems.Get(i), dx, dy, mSecondAnchoring.Get(i));
}

void COS_DlogItem_Uni_Splitter::SplitterResizeFrame(COS_DlogItem_Uni* item, long dx, long dy, long anchoring)
{
    // AddItem stores a null item unchecked, so it is passed over here.
    if (item == nullptr)
        return;
    Rect frame;
    item->GetFrameOW(frame);
    ZIM_MoveFrameEdges(frame, dx, dy, anchoring);
    item->ReSizeOW(frame, 1);
}
