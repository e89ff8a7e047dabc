// UPictureFit.cpp — a picture inside its frame: the fitting commands, moving, resizing and
// scaling of frames and pictures, the picture's bounds and scale in its frame.
#include "layouthost/LHPictureFit.h"

#include <cmath>

#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHTextFlow.h"

namespace lh {

namespace {

// Fits, moves, resizes and scales page items and the pictures inside frames, by changing an item's
// matrix to its parent or, when a frame is fitted to its picture, the frame's own path.
// RegisterFitCommands ties command classes to factories; each factory wraps one of the public
// functions in an ItemCommand, which applies it to the items of its list. Those functions can also
// be called directly, but the test for locked layers is made in ItemCommand, so a direct call
// passes it by. Sizes and positions are measured in pasteboard space, and the result is stored
// relative to the parent.
bool IsPictureInFrame(const Database& db, UID uid)
{
    const Object* o = db.Get(uid);
    return o != nullptr && o->cls == kImageClass && db.GetClass(o->parent) == kGraphicFrameClass;
}

// Frames, groups and the pictures inside frames, none on a locked layer.
bool Changeable(const Database& db, UID uid)
{
    if (!IsPageItem(db, uid) && !IsPictureInFrame(db, uid))
        return false;
    const Object* layer = db.Get(ItemLayer(db, uid));
    // An item for which no layer is found counts as changeable.
    return layer == nullptr || !layer->locked;
}

bool Finite(PMReal v)
{
    return std::isfinite(v);
}

// Runs `change` on every item of the list; the first failure fails the command (the
// host rolls the command back).
template <class Change>
class ItemCommand : public Command {
public:
    ItemCommand(ClassID cls, const char* name, Change change) : Command(cls, name), mChange(change) {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        if (db == nullptr || GetItemList().IsEmpty())
            return kFailure;
        for (UID uid : GetItemList().UIDs()) {
            // Tested just before each item's change, so earlier items may already be altered when
            // a later one fails.
            if (!Changeable(*db, uid))
                return kFailure;
            // The items share one set of data: a move sends each of them to the same point, not by
            // the same distance.
            ErrorCode err = mChange(*db, uid, Data());
            if (err != kSuccess)
                return err;
        }
        // The result list is filled only when the whole list has succeeded.
        ResultList() = GetItemList();
        return kSuccess;
    }

private:
    Change mChange;
};

// Deduces the type of the lambda, which has no name to write as the template argument.
template <class Change>
std::unique_ptr<Command> MakeItemCommand(ClassID cls, const char* name, Change change)
{
    return std::make_unique<ItemCommand<Change>>(cls, name, change);
}

std::unique_ptr<Command> MakeFitFrame()
{
    return MakeItemCommand(kFitFrameToContentCmdClass, "Fit Frame to Content",
                           [](Database& db, UID uid, CommandData&) { return FitFrameToContent(db, uid); });
}

std::unique_ptr<Command> MakeFitProportionally()
{
    // The list must hold the pictures, not their frames: FitContentToFrame fails on a frame, and
    // the command with it.
    return MakeItemCommand(kFitContentPropCmdClass, "Fit Content Proportionally",
                           [](Database& db, UID uid, CommandData&) { return FitContentToFrame(db, uid, true); });
}

std::unique_ptr<Command> MakeFitToFrame()
{
    return MakeItemCommand(kFitContentToFrameCmdClass, "Fit Content to Frame",
                           [](Database& db, UID uid, CommandData&) { return FitContentToFrame(db, uid, false); });
}

std::unique_ptr<Command> MakeMoveAbsolute()
{
    return MakeItemCommand(kMoveAbsoluteCmdClass, "Move",
                           [](Database& db, UID uid, CommandData& d) { return MoveItemTo(db, uid, d.point); });
}

std::unique_ptr<Command> MakeResize()
{
    // The point carries a size here: x is the width and y the height.
    return MakeItemCommand(kResizeItemCmdClass, "Resize",
                           [](Database& db, UID uid, CommandData& d) { return ResizeItem(db, uid, d.point.x, d.point.y); });
}

std::unique_ptr<Command> MakeScale()
{
    return MakeItemCommand(kScaleItemCmdClass, "Scale",
                           [](Database& db, UID uid, CommandData& d) { return ScaleItemTo(db, uid, d.real); });
}

// Sets the item's matrix to parent space from a matrix to pasteboard space.
void SetPasteboardMatrix(Database& db, UID item, const PMMatrix& toPasteboard)
{
    Object* o = db.Get(item);
    // Then applies the left matrix first, so this goes from the item to the pasteboard and back
    // into the parent. With the parent shifted by 100 and the item by 130, the item's own shift
    // becomes 30. The item must exist and its parent's matrix must be invertible.
    o->toParent = toPasteboard.Then(InnerToPasteboard(db, o->parent).Inverse());
    db.SetDirty(true);
}

}  // namespace

PMRect PictureBoundsInFrame(const Database& db, UID picture)
{
    if (!IsPictureInFrame(db, picture))
        return {};
    return InnerToParent(db, picture, db.Get(picture)->inner);
}

PMReal PictureScale(const Database& db, UID picture)
{
    const Object* o = db.Get(picture);
    // Gives the horizontal scale only, and 0 for an item that does not exist.
    return o == nullptr ? 0 : o->toParent.XScale();
}

ErrorCode FitFrameToContent(Database& db, UID frame)
{
    if (db.GetClass(frame) != kGraphicFrameClass)
        return kFailure;
    // A frame with a story is fitted to its text instead, and its picture is not looked for.
    if (db.Get(frame)->story != kInvalidUID)
        return FitTextFrameToContent(db, frame);
    UID picture = PictureOfFrame(db, frame);
    if (picture == kInvalidUID)
        return kFailure;
    PMRect bounds = PictureBoundsInFrame(db, picture);
    if (bounds.IsEmpty())
        return kFailure;
    // The picture's matrix maps into the frame's inner space, which stays: only the
    // frame's path changes, so the picture does not move on the page.
    db.Get(frame)->inner = bounds;
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode FitContentToFrame(Database& db, UID picture, bool proportional)
{
    if (!IsPictureInFrame(db, picture))
        return kFailure;
    Object* o = db.Get(picture);
    const PMRect frame = db.Get(o->parent)->inner;
    const PMRect path = o->inner;
    if (path.IsEmpty() || frame.IsEmpty())
        return kFailure;
    // For a frame of 200 by 100 and a picture path of 400 by 100 the factors are 0.5 and 1.
    // Proportionally both become 0.5, so the picture fills the width and is 50 high. Small
    // pictures are enlarged by the same rule.
    PMReal sx = frame.Width() / path.Width(), sy = frame.Height() / path.Height();
    if (proportional)
        sx = sy = std::min(sx, sy);
    PMMatrix m = PMMatrix::Scale(sx, sy);
    // The offset brings the path's top left corner onto the frame's: with frame.left 10, path.left
    // 20 and a factor of 0.5, tx is 0 and 20 maps to 10. A proportional fit therefore leaves its
    // spare room at the right or bottom.
    m.tx = frame.left - sx * path.left;
    m.ty = frame.top - sy * path.top;
    // The matrix is replaced, not multiplied, so an earlier rotation, scale or offset of the
    // picture is lost.
    o->toParent = m;
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode MoveItemTo(Database& db, UID item, PMPoint topLeft)
{
    if (!Finite(topLeft.x) || !Finite(topLeft.y))
        return kFailure;
    // Measured with the stroke, so its outer edge lands on the point: bounds starting at 30 and a
    // target of 100 move the item by 70.
    PMRect bounds = StrokeBoundsInPasteboard(db, item);
    return MoveItemBy(db, item, {topLeft.x - bounds.left, topLeft.y - bounds.top});
}

ErrorCode ResizeItem(Database& db, UID item, PMReal width, PMReal height)
{
    const Object* o = db.Get(item);
    if (o == nullptr || !Finite(width) || !Finite(height))
        return kFailure;
    // The stroke keeps its weight: the path takes the new size less the stroke.
    PMReal stroke = o->strokeWeight;
    PMRect path = PathBoundsInPasteboard(db, item);
    // A width of 100 with a stroke of 2 leaves 98 for the path. A size no larger than the stroke
    // leaves nothing and is refused.
    PMReal w = width - stroke, h = height - stroke;
    if (path.IsEmpty() || !(w > 0) || !(h > 0))
        return kFailure;
    // The path is moved to the origin, scaled and moved back, so its top left corner stays in
    // place. With path.left 50 and a width going from 49 to 98, the right edge at 99 becomes 49,
    // then 98, then 148.
    PMMatrix m = InnerToPasteboard(db, item)
                     .Then(PMMatrix::Translation(-path.left, -path.top))
                     .Then(PMMatrix::Scale(w / path.Width(), h / path.Height()))
                     .Then(PMMatrix::Translation(path.left, path.top));
    SetPasteboardMatrix(db, item, m);
    return kSuccess;
}

ErrorCode ScaleItemTo(Database& db, UID item, PMReal scale)
{
    Object* o = db.Get(item);
    if (o == nullptr || !Finite(scale) || !(scale > 0))
        return kFailure;
    // Read before the matrix changes, since the lines below divide by them; a zero scale would
    // make that impossible.
    PMReal xs = o->toParent.XScale(), ys = o->toParent.YScale();
    if (!(xs > 0) || !(ys > 0))
        return kFailure;
    PMRect before = PathBoundsInPasteboard(db, item);
    PMMatrix& m = o->toParent;
    // Dividing by the present scale first makes the new one absolute: at 0.5, asking for 2 gives 2
    // and not 1. The direction of the axes is kept, while unequal scales on the two axes become
    // equal.
    m.a = m.a / xs * scale;
    m.b = m.b / xs * scale;
    m.c = m.c / ys * scale;
    m.d = m.d / ys * scale;
    PMRect after = PathBoundsInPasteboard(db, item);
    // The new matrix scales about the item's own origin, which can shift its corner. If the left
    // edge went from 40 to 80, the item is moved back by 40.
    return MoveItemBy(db, item, {before.left - after.left, before.top - after.top});
}

void RegisterFitCommands(CommandTable& registry)
{
    registry.Add(kFitFrameToContentCmdClass, &MakeFitFrame);
    registry.Add(kFitContentPropCmdClass, &MakeFitProportionally);
    registry.Add(kFitContentToFrameCmdClass, &MakeFitToFrame);
    registry.Add(kMoveAbsoluteCmdClass, &MakeMoveAbsolute);
    registry.Add(kResizeItemCmdClass, &MakeResize);
    registry.Add(kScaleItemCmdClass, &MakeScale);
}

}  // namespace lh
