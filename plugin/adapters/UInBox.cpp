// UInBox.cpp — CInBox: bounds relative to the owner page, moves, resizes, master-page link,
// master-page test and layer of one page item.
#include "InBox.h"
#include "InTable.h"

#include "CSSequencePtr.h"
#include "InFixedValue.h"
#include "InLayer.h"
#include "InLayoutQueries.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPages.h"

// Measures, moves and resizes one page item, held as a document handle and two UIDs, the item's
// and its owner page's, which Initalize has to set first. Bounds reads both rectangles through
// StrokeBounds; GetSizeReal subtracts the page's corner from the item's, and SetSize adds it back
// before it sends move and resize commands to the host. MoveTo and ReSizeHeight both end in
// SetSize. Document resolves the handle anew for each call, and the methods stop early when it
// gives no database.
bool CInBox::StrokeBounds(const lh::Database& db, lh::UID uid, lh::PMRect* bounds)
{
    switch (db.GetClass(uid)) {
    case lh::kPageClass:
        *bounds = lh::PageBounds(db, uid);
        return true;
    case lh::kSpreadClass:
    case lh::kMasterSpreadClass:
        *bounds = lh::PasteboardBounds(db, uid);
        return true;
    case lh::kGraphicFrameClass:
    case lh::kGroupClass:
        *bounds = lh::StrokeBoundsInPasteboard(db, uid);
        return true;
    default:
        return false;
    }
}

lh::ErrorCode CInBox::CreateAndProcessMoveRelCmd(const lh::UIDRef& item, const lh::PMPoint& offset)
{
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kTransformCmdClass);
    if (cmd == nullptr || item.IsNull())
        return lh::kFailure;
    cmd->SetItemList(lh::UIDList(item.db, {item.uid}));
    cmd->Data().point = offset;
    return lh::ProcessCommand(cmd.get());
}

// Turns a position into the offset that the relative move takes. Only the first point counts, and
// it is where the corner of the path bounds goes, stroke left out: a path at left 20, top 30 sent
// to (50, 40) moves by (30, 10).
lh::ErrorCode CInBox::CreateAndProcessMoveAbsoluteCmd(const lh::UIDRef& item, const std::vector<lh::PMPoint>& points)
{
    if (item.IsNull() || points.empty() || !lh::IsPageItem(*item.db, item.uid))
        return lh::kFailure;
    lh::PMRect now = lh::PathBoundsInPasteboard(*item.db, item.uid);
    return CreateAndProcessMoveRelCmd(item, {points.front().x - now.left, points.front().y - now.top});
}

lh::ErrorCode CInBox::DoSetHeightAndWidth(const lh::UIDRef& item, lh::PMReal height, lh::PMReal width)
{
    const lh::Object* o = item.IsNull() ? nullptr : item.db->Get(item.uid);
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kResizeCmdClass);
    if (o == nullptr || cmd == nullptr)
        return lh::kFailure;
    // The sizes are of the stroke bounds; the frame's path lies half a stroke inside them.
    cmd->SetItemList(lh::UIDList(item.db, {item.uid}));
    // The point carries width first, the reverse of the parameter order. Height 100 and width 50
    // with a stroke of 2 set a path 48 wide and 98 high.
    cmd->Data().point = {width - o->strokeWeight, height - o->strokeWeight};
    return lh::ProcessCommand(cmd.get());
}

lh::Database* CInBox::Document() const
{
    // Handle 0 means that no item is bound, as after a refused Initalize.
    return mDocument == 0 ? nullptr : inGetDocumentByHandle(mDocument);
}

short CInBox::Initalize(long box)
{
    // Cleared before the checks, so a refused box leaves no earlier item bound to this object.
    mDocument = 0;
    mItem = mParent = lh::kInvalidUID;
    // A table stands for the frame that shows it.
    lh::UIDRef ref = CInTable::PageItemOfBox(box);
    // The order matters: the item is looked up for its parent only after the null and page item
    // tests have passed. An item without a parent is refused.
    if (ref.IsNull() || !lh::IsPageItem(*ref.db, ref.uid) || ref.db->Get(ref.uid)->parent == lh::kInvalidUID)
        return -1;
    mDocument = inGetDocumentHandle(ref.db);
    mItem = ref.uid;
    mParent = lh::OwnerPage(*ref.db, ref.uid);
    return 0;
}

short CInBox::Bounds(lh::PMRect* item, lh::PMRect* parent) const
{
    lh::Database* db = Document();
    // Both rectangles are needed, so a class that StrokeBounds does not handle fails the whole
    // call, and the item's rectangle may already be written by then. Callers use the results only
    // on 0.
    if (db == nullptr || !StrokeBounds(*db, mItem, item) || !StrokeBounds(*db, mParent, parent))
        return -1;
    return 0;
}

short CInBox::GetSizeReal(lh::PMRect* bounds)
{
    lh::PMRect b, p;
    if (bounds == nullptr || Bounds(&b, &p) != 0)
        return -1;
    // An item at top 130, left 250 on a page whose corner is at top 30, left 200 gets top 100,
    // left 50. Right and bottom are then built from the width and height, which the shift leaves
    // unchanged.
    bounds->top = b.top - p.top;
    bounds->left = b.left - p.left;
    bounds->right = bounds->left + b.Width();
    bounds->bottom = bounds->top + b.Height();
    return 0;
}

short CInBox::GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right)
{
    lh::PMRect r;
    if (top == nullptr || left == nullptr || bottom == nullptr || right == nullptr || GetSizeReal(&r) != 0)
        return -1;
    top->SetWithDouble(r.top);
    left->SetWithDouble(r.left);
    bottom->SetWithDouble(r.bottom);
    right->SetWithDouble(r.right);
    return 0;
}

// Takes edges relative to the owner page, as GetSize gives them. Top and left are required;
// without both bottom and right the item is only moved, which is what MoveTo relies on.
short CInBox::SetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right)
{
    lh::PMRect b, p;
    if (top == nullptr || left == nullptr || Bounds(&b, &p) != 0)
        return -1;
    lh::Database* db = Document();
    lh::UIDRef item{db, mItem};
    double t = top->GetAsDouble(), l = left->GetAsDouble();
    // Starts out as failed; the state is replaced below by the outcome of the last step that ran.
    CSSequencePtr sequence(lh::kFailure);
    // The wanted page position is made absolute, then the present one is taken off. Left 50 on a
    // page at 200 with the item now at 230 gives 50 + 200 - 230 = 20 to the right.
    lh::ErrorCode err = CreateAndProcessMoveRelCmd(item, {l + p.left - b.left, t + p.top - b.top});
    if (err == lh::kSuccess && bottom != nullptr && right != nullptr) {
        // Bottom and right are edges, not sizes: top 10 and bottom 60 make a height of 50.
        err = DoSetHeightAndWidth(item, bottom->GetAsDouble() - t, right->GetAsDouble() - l);
        // An item that holds text needs its story recomposed for the new size; one without a story
        // skips this.
        lh::UID story = inGetTextModelRef(*db, mItem);
        if (err == lh::kSuccess && story != lh::kInvalidUID)
            err = lh::ProcessSimpleCommand(lh::kRecomposeCmdClass, lh::UIDList(db, {story}));
    }
    sequence.SetState(err);
    return err != lh::kSuccess ? -1 : 0;
}

short CInBox::MoveTo(IOS_FixedValue* top, IOS_FixedValue* left)
{
    return SetSize(top, left, nullptr, nullptr);
}

// A positive delta makes the item taller, mode 2 at the bottom edge and mode 1 at the top. From
// top 20, bottom 80, a delta of 5 gives bottom 85 in mode 2 or top 15 in mode 1. Other modes, or a
// null delta, set the same size again and still notify.
short CInBox::ReSizeHeight(long mode, IOS_FixedValue* delta)
{
    CInFixedValue top, left, bottom, right;
    if (short err = GetSize(&top, &left, &bottom, &right); err != 0)
        return err;
    double d = delta == nullptr ? 0 : delta->GetAsDouble();
    if (mode == 2)
        bottom.SetWithDouble(bottom.GetAsDouble() + d);
    else if (mode == 1)
        top.SetWithDouble(top.GetAsDouble() - d);
    if (short err = SetSize(&top, &left, &bottom, &right); err != 0)
        return err;
    // The observers hear of the change through a move command that is made only to name it.
    std::unique_ptr<lh::Command> source = lh::CreateCommand(lh::kRedrawItemCmdClass);
    if (source != nullptr) {
        source->SetItemList(lh::UIDList(Document(), {mItem}));
        lh::NotifyObservers(*source, lh::kItemChangedClass, lh::kGeometryProtocol);
    }
    return 0;
}

short CInBox::DeleteMasterPageLink(long page)
{
    lh::Database* db = Document();
    if (page < 1 || db == nullptr)
        return -1;
    std::vector<lh::UID> pages = lh::AllPages(*db);
    // Pages count from 1, so this bound and the one above must hold before page - 1 is used as an
    // index.
    if (page > static_cast<long>(pages.size()))
        return -1;
    lh::UID target = pages[static_cast<size_t>(page - 1)];
    // Nothing to override on that page counts as success, and the document stays untouched.
    if (!lh::CanOverrideMasterItem(*db, mItem, target))
        return 0;
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kOverrideMasterCmdClass);
    if (cmd == nullptr)
        return -1;
    cmd->SetItemList(lh::UIDList(db, {mItem}));
    cmd->Data().target = {db, target};
    return lh::ProcessCommand(cmd.get()) == lh::kSuccess ? 0 : -1;
}

short CInBox::IsBoxOnMasterPage()
{
    lh::Database* db = Document();
    if (db == nullptr)
        return 0;
    // The owner page lies on a master page when its spread is one of the master spreads.
    lh::UID spread = lh::GetSpread(*db, mParent);
    for (lh::UID master : db->Root().masterSpreads)
        if (master == spread)
            return 1;
    return 0;
}

short CInBox::MoveToLayer(char* name)
{
    lh::Database* db = Document();
    lh::UIDRef layer = CInLayer::GetLayerByName(name);
    // A UID has meaning only within its own database, so a layer found in another document is
    // refused.
    if (db == nullptr || layer.IsNull() || layer.db != db)
        return -1;
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kMoveToLayerCmdClass);
    if (cmd == nullptr)
        return -1;
    cmd->SetItemList(lh::UIDList(db, {mItem}));
    cmd->Data().target = layer;
    return lh::ProcessCommand(cmd.get()) == lh::kSuccess ? 0 : -1;
}
