// UInXPVerticalAlign.h — CInXPVerticalAlign: distributes groups of boxes vertically inside a
// frame with equal gaps. A box belongs to a group when its group slug names one; boxes of one
// name move together.
#pragma once
#include "foundation/UB_Array.h"
#include "foundation/UFixedValue.h"
#include "foundation/UZIMUniNamedArray.h"
#include "foundation/UZIMUniNamedArrayItem.h"
#include "platform/IZIM_IntArray.h"

// A rectangle of four measures.
struct CFixedValueRect {
    CFixedValue left;
    CFixedValue top;
    CFixedValue right;
    CFixedValue bottom;
};

// One group: its boxes in the order added and the bounds they share.
class CInXPVerticalAlignItem : public CZIMUniNamedArrayItem {
public:
    // Appends the box and widens the group's bounds by the box's; 0.
    short AddItem(long box);
    // Bottom minus top.
    CFixedValue GetHeight() const;

    IZIM_IntArray& Boxes() { return mBoxes; }
    const CFixedValue& Top() const { return mTop; }
    const CFixedValue& Left() const { return mLeft; }
    const CFixedValue& Bottom() const { return mBottom; }

private:
    IZIM_IntArray mBoxes;
    CFixedValue mTop;
    CFixedValue mLeft;
    CFixedValue mBottom;
};

// The groups in the order of their tops.
class CInXPVerticalAlignItemSort : public CB_Array<CInXPVerticalAlignItem*> {
public:
    CInXPVerticalAlignItemSort() : CB_Array<CInXPVerticalAlignItem*>(10) {}
    // -1 when item's top is less than the top of the element at index, 1 when greater, 0 when equal.
    short Compare(CInXPVerticalAlignItem*& item, long index, long size) override;
};

class CInXPVerticalAlign : public virtual CZIM_Debug {
public:
    explicit CInXPVerticalAlign(CFixedValueRect& frame);
    ~CInXPVerticalAlign() override;

    // Adds the box to its group when it lies wholly inside the frame and carries a group name; 0.
    short AddBox(long box);
    // Puts every group in the order of their tops (once per alignment).
    void Sort();
    // Sums the groups' heights: 1 when they fit between the frame's top and bottom.
    short IsHeightOK();
    // Moves the groups, the first to the frame's top, the last to its bottom, with equal gaps:
    // 1 when done, 0 when they do not fit or the host has no layout object. Needs IsHeightOK first.
    short Align();

    long CountGroups() { return mOrder.CountItems(); }

private:
    CZIMUniNamedArray mGroups{1};
    CInXPVerticalAlignItemSort mOrder;
    CFixedValue mTop;
    CFixedValue mBottom;
    CFixedValue mLeft;
    CFixedValue mRight;
    CFixedValue mTotalHeight;
};

// The tag of the group slugs: "VOD" and the byte 30.
unsigned long InXP_VerticalAlignGroupTag();
