// UInPictureGeometry.cpp — bounds, offsets, moves, resizing, scaling and redrawing of a frame
// and its picture, and the millimetre text of a pixel length.
#include "InPictureGeometry.h"

#include "InLayoutQueries.h"

#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPictureFit.h"

namespace {

// The null test comes first because the next one dereferences the database.
bool IsItem(const lh::UIDRef& ref)
{
    return !ref.IsNull() && lh::IsPageItem(*ref.db, ref.uid);
}

// Runs a command of the class on one item with its data filled by `fill`; the command's code,
// -1 when it cannot be made.
template <class Fill>
lh::ErrorCode RunOn(lh::ClassID cls, const lh::UIDList& items, Fill fill)
{
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(cls);
    if (cmd == nullptr)
        return -1;
    // Items and data must both be in place before ProcessCommand runs, so `fill` gets the
    // command's data here.
    cmd->SetItemList(items);
    fill(cmd->Data());
    return lh::ProcessCommand(cmd.get());
}

lh::UIDList One(const lh::UIDRef& item)
{
    return lh::UIDList(item.db, {item.uid});
}

}  // namespace

// Looks at the first child only, and only an image counts: an empty frame, a first child of
// another class or a reference that is no page item all give kInvalidUID.
lh::UID inGetPicture(const lh::UIDRef& frame)
{
    if (!IsItem(frame))
        return lh::kInvalidUID;
    const lh::Object* f = frame.db->Get(frame.uid);
    if (f->children.empty() || frame.db->GetClass(f->children.front()) != lh::kImageClass)
        return lh::kInvalidUID;
    return f->children.front();
}

// In pasteboard coordinates, so the bounds of a frame and of its picture can be compared directly;
// an empty rectangle for a null reference.
lh::PMRect inGetStrokeBounds(const lh::UIDRef& item)
{
    return item.IsNull() ? lh::PMRect() : lh::StrokeBoundsInPasteboard(*item.db, item.uid);
}

lh::PMRect inInnerToParent(const lh::UIDRef& item, const lh::PMRect& rect)
{
    return item.IsNull() ? rect : lh::InnerToParent(*item.db, item.uid, rect);
}

// In the item's own coordinates; inInnerToParent takes them one level up.
lh::PMRect inGetInnerBounds(const lh::UIDRef& item)
{
    return item.IsNull() ? lh::PMRect() : lh::InnerBounds(*item.db, item.uid);
}

lh::ErrorCode inDoSetHeightAndWidth(const lh::UIDRef& item, lh::PMReal height, lh::PMReal width)
{
    // The point holds width as x and height as y, the reverse of the parameters: height 50 and
    // width 80 become {80, 50}.
    return RunOn(lh::kResizeItemCmdClass, One(item), [&](lh::CommandData& d) { d.point = {width, height}; });
}

lh::ErrorCode inDoScale(const lh::UIDRef& item, lh::PMReal factor)
{
    return RunOn(lh::kScaleItemCmdClass, One(item), [&](lh::CommandData& d) { d.real = factor; });
}

// Shifts the items by `delta`, while inMoveAbsoluteCmd takes the position where the top-left is to
// end up.
lh::ErrorCode inMoveRelativeCmd(const lh::UIDList& items, const lh::PMPoint& delta)
{
    return RunOn(lh::kTransformCmdClass, items, [&](lh::CommandData& d) { d.point = delta; });
}

lh::ErrorCode inMoveAbsoluteCmd(const lh::UIDRef& item, const lh::PMPoint& topLeft)
{
    return RunOn(lh::kMoveAbsoluteCmdClass, One(item), [&](lh::CommandData& d) { d.point = topLeft; });
}

void inRedrawBox(lh::UID box)
{
    // The UID is taken in the front document's database; without a front document nothing is
    // redrawn.
    lh::Database* db = inGetFrontDataBase();
    if (db != nullptr)
        RunOn(lh::kRedrawItemCmdClass, lh::UIDList(db, {box}), [](lh::CommandData&) {});
}

short inGetPictureOffsetToFrame(const lh::UIDRef& frame, lh::PMPoint& offset)
{
    if (!IsItem(frame) || frame.db->Get(frame.uid)->children.empty())
        return 0;
    lh::UIDRef picture{frame.db, frame.db->Get(frame.uid)->children.front()};
    lh::PMRect box = inGetInnerBounds(frame);
    // The picture's inner origin as the frame sees it.
    lh::PMRect origin = inInnerToParent(picture, lh::PMRect());
    offset = {origin.left - box.left, origin.top - box.top};
    return 1;
}

short inSetPictureOffsetToFrame(const lh::UIDRef& frame, const lh::PMPoint& offset)
{
    lh::UID picture = inGetPicture(frame);
    if (picture == lh::kInvalidUID)
        return 0;
    // The move wants a pasteboard position, so the offset is added to the frame's stroke bounds: a
    // frame at 100, 200 and an offset of 10, 20 put the picture at 110, 220.
    lh::PMRect bounds = inGetStrokeBounds(frame);
    inMoveAbsoluteCmd({frame.db, picture}, {bounds.left + offset.x, bounds.top + offset.y});
    return 1;
}

void inConvertPixelToMM(long resolution, long pixels, lh::HostString& text)
{
    // Pixels over resolution are inches, then centimetres, then millimetres: 300 pixels at 150 are
    // 2 inches, or 50.8 mm. The casts keep the fraction, and a resolution of 0 or less gives 0
    // instead of a division.
    lh::PMReal mm = resolution > 0 ? static_cast<lh::PMReal>(pixels) / static_cast<lh::PMReal>(resolution) * 2.54 * 10 : 0;
    text.Clear();
    text.AppendNumber(mm, 2, true, false);
    text.AppendUTF8(" mm");
}
