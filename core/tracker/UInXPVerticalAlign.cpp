// UInXPVerticalAlign.cpp — the vertical alignment of box groups: groups by their slugs' names,
// ordered by top, checked to fit the frame, and moved with equal gaps between them.
#include "tracker/UInXPVerticalAlign.h"

#include <new>

#include "IOS_Box.h"
#include "IOS_LayoutHelpers.h"
#include "ZIM_ObjectIds.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"
#include "tracker/InXP_Object.h"
#include "tracker/UInXPSlug.h"

namespace {

// The bounds of a box as the host reads them; false without a host box or when it does not
// know the box.
bool ReadBounds(long box, CFixedValue& top, CFixedValue& left, CFixedValue& bottom, CFixedValue& right)
{
    // The host object must be bound to the box by Initalize before GetSize; GetSize fills the four
    // measures in place and returns 0 on success.
    InXP_Object<IOS_Box> host(kZIMObjBox);
    if (host.Missing())
        return false;
    host->Initalize(box);
    return host->GetSize(top.GetHostValue(), left.GetHostValue(), bottom.GetHostValue(), right.GetHostValue()) == 0;
}

}  // namespace

// AddBox opens each box's slug with this tag, so the text stored under it is what decides the
// box's group.
unsigned long InXP_VerticalAlignGroupTag()
{
    return static_cast<unsigned long>(OS_Str2OSTypeID("VOD", 30));
}

// ---------------------------------------------------------------------------------------
// A group

short CInXPVerticalAlignItem::AddItem(long box)
{
    CFixedValue top, left, bottom, right;
    InXP_Object<IOS_Box> host(kZIMObjBox);
    if (host.Missing())
        return 0;
    // The box is appended before the bounds are looked at, so a count of 1 below means this is the
    // group's first box.
    mBoxes.Add(box);
    host->Initalize(box);
    host->GetSize(top.GetHostValue(), left.GetHostValue(), bottom.GetHostValue(), right.GetHostValue());
    // The first box sets the bounds outright, so that the measures' starting values never enter
    // the comparisons. Later boxes only widen them: 10 to 30 mm and then 25 to 50 mm give top 10
    // and bottom 50.
    if (mBoxes.Count() == 1) {
        mTop = top;
        mLeft = left;
        mBottom = bottom;
        return 0;
    }
    if (top < mTop)
        mTop = top;
    if (left < mLeft)
        mLeft = left;
    if (bottom > mBottom)
        mBottom = bottom;
    return 0;
}

// The span from the highest top to the lowest bottom, so space between the boxes counts: boxes at
// 10 to 20 mm and 40 to 50 mm give 40 mm, not 20.
CFixedValue CInXPVerticalAlignItem::GetHeight() const
{
    return mBottom - mTop;
}

short CInXPVerticalAlignItemSort::Compare(CInXPVerticalAlignItem*& item, long index, long)
{
    // A missing element on either side compares as equal.
    CInXPVerticalAlignItem* other = Get(index);
    if (item == nullptr || other == nullptr)
        return 0;
    if (item->Top() < other->Top())
        return -1;
    if (item->Top() > other->Top())
        return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// The alignment

CInXPVerticalAlign::CInXPVerticalAlign(CFixedValueRect& frame)
    : mTop(frame.top), mBottom(frame.bottom), mLeft(frame.left), mRight(frame.right)
{
}

// mOrder is declared after mGroups and so goes first: its pointers never outlive the groups they
// point at.
CInXPVerticalAlign::~CInXPVerticalAlign() = default;

short CInXPVerticalAlign::AddBox(long box)
{
    CInXPSlug slug(box, kInXPSlugBox, InXP_VerticalAlignGroupTag(), 1);
    CFixedValue top, left, bottom, right;
    if (!ReadBounds(box, top, left, bottom, right))
        return 0;
    // Only boxes wholly inside the frame take part.
    if (!(left >= mLeft && right <= mRight && top >= mTop && bottom <= mBottom))
        return 0;
    CString name;
    slug.Get(name);
    // A box without a group name is left where it is.
    if (name.Get() == nullptr || name.Get()[0] == 0)
        return 0;

    auto* group = dynamic_cast<CInXPVerticalAlignItem*>(mGroups.GetAsZIMUniNamedArrayItem(name.Get()));
    // The first box of a name makes its group; later boxes of that name find it here.
    if (group == nullptr) {
        group = new (std::nothrow) CInXPVerticalAlignItem;
        if (group == nullptr)
            return 0;
        if (!mGroups.AddZIMUniNamedArrayItem(name.Get(), group)) {
            delete group;  // a failed add leaves the group with us
            return 0;
        }
    }
    group->AddItem(box);
    return 0;
}

// Appends to mOrder without emptying it, which is why it runs once, after the last AddBox and
// before IsHeightOK and Align, which both walk mOrder.
void CInXPVerticalAlign::Sort()
{
    for (long i = 0;; ++i) {
        ZIM_UNIVERSAL_NAMED_DATA_REC* rec = mGroups.GetData(i);
        if (rec == nullptr || rec->type != kZIMNamedData_Item || rec->data == nullptr)
            break;
        auto* group = dynamic_cast<CInXPVerticalAlignItem*>(static_cast<CZIMUniNamedArrayItem*>(rec->data));
        if (group == nullptr)
            break;
        mOrder.Add(group);
    }
    mOrder.Sort(0);
}

short CInXPVerticalAlign::IsHeightOK()
{
    // Starts again from zero, so a repeated call does not add to the earlier sum.
    mTotalHeight.SetWithChar(ZIM_Lit("0 mm"));
    for (long i = 0; i < mOrder.CountItems(); ++i) {
        CInXPVerticalAlignItem* group = mOrder.Get(i);
        if (group == nullptr)
            return 0;
        mTotalHeight = mTotalHeight + group->GetHeight();
    }
    // An exact fit passes; the gaps are then zero.
    return mTotalHeight <= mBottom - mTop ? 1 : 0;
}

short CInXPVerticalAlign::Align()
{
    InXP_Object<IOS_LayoutHelpers> helpers(kZIMObjLayoutHelpers);
    if (helpers.Missing())
        return 0;
    long groups = mOrder.CountItems();
    if (groups == 0)
        return 1;
    // Relies on the sum IsHeightOK left in mTotalHeight. A negative rest means the groups are too
    // tall, and nothing is moved.
    CFixedValue gap = (mBottom - mTop) - mTotalHeight;
    CFixedValue zero(ZIM_Lit("0 mm"));
    if (gap < zero)
        return 0;
    // A single group has no gap to share, and the test also keeps the divisor from being zero.
    if (groups - 1 > 0) {
        CFixedValue parts;
        parts.SetWithInt32(groups - 1);
        CFixedValue share = gap / parts;  // the quotient lives in gap's result measure: copy it
        gap = share;
    }
    // With a frame from 0 to 100 mm and heights of 20, 30 and 10, the rest of 40 makes two gaps of
    // 20: the tops become 0, 40 and 90, and the last group ends at 100.
    CFixedValue y(mTop);
    for (long i = 0; i < groups; ++i) {
        CInXPVerticalAlignItem* group = mOrder.Get(i);
        if (group == nullptr)
            continue;
        // The group keeps its own left edge; only its vertical place is worked out anew.
        CFixedValue left(group->Left());
        helpers->MoveItemsOnPageArray(&group->Boxes(), y.GetHostValue(), left.GetHostValue());
        y = y + group->GetHeight() + gap;
    }
    return 1;
}
