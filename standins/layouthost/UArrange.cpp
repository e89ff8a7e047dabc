// UArrange.cpp — the reference point, rotation to an angle, text-wrap modes and their
// commands, and invalidating a document's views.
#include "layouthost/LHArrange.h"

#include <memory>

#include "layouthost/LHLayout.h"
#include "layouthost/LHSession.h"

namespace lh {

namespace {

// A page item not on a locked layer.
bool Editable(const Database& db, UID item)
{
    // An item without a layer counts as unlocked.
    const Object* layer = db.Get(ItemLayer(db, item));
    return IsPageItem(db, item) && (layer == nullptr || !layer->locked);
}

// Runs `change` on every item of the command's list; all must be editable first.
template <class Change>
ErrorCode ChangeEach(const UIDList& items, Change change)
{
    Database* db = items.GetDataBase();
    if (db == nullptr || items.IsEmpty())
        return kFailure;
    // Checking the whole list first means one locked item leaves all others unchanged. An error in
    // the second loop stops there with earlier items already changed; undoing those is left to the
    // journal that ProcessCommand keeps.
    for (UID uid : items.UIDs())
        if (!Editable(*db, uid))
            return kFailure;
    for (UID uid : items.UIDs())
        if (ErrorCode code = change(*db, uid))
            return code;
    return kSuccess;
}

class RotateItemsCmd : public Command {
public:
    RotateItemsCmd() : Command(kRotateItemsCmdClass, "Rotate") {}
    ErrorCode Do() override
    {
        return ChangeEach(GetItemList(), [this](Database& db, UID uid) { return RotateItemTo(db, uid, Data().real, Data().point); });
    }
};

class TextWrapCmd : public Command {
public:
    TextWrapCmd() : Command(kTextWrapCmdClass, "Text Wrap") {}
    ErrorCode Do() override
    {
        return ChangeEach(GetItemList(), [this](Database& db, UID uid) { return SetTextWrapMode(db, uid, Data().mode); });
    }
};

template <class T>
std::unique_ptr<Command> Make()
{
    return std::make_unique<T>();
}

}  // namespace

PMPoint ReferencePoint(const Database& db, const UIDList& items)
{
    if (items.IsEmpty())
        return {};
    // Starts from the first item's box rather than a default rectangle, so nothing but the items'
    // own boxes shapes the union.
    PMRect all = StrokeBoundsInPasteboard(db, items.At(0));
    for (UID uid : items.UIDs())
        all = all.Union(StrokeBoundsInPasteboard(db, uid));
    return {all.left, all.top};
}

// The angle is absolute, measured on the pasteboard: an item standing at 30 degrees and sent to 45
// is turned by 15, and repeating the call turns it by 0.
ErrorCode RotateItemTo(Database& db, UID item, PMReal degrees, PMPoint centre)
{
    // This changeable Get records the item's old state in an open journal, so it has to come
    // before the matrix is altered.
    Object* o = db.Get(item);
    if (o == nullptr || !IsPageItem(db, item))
        return kFailure;
    PMMatrix parentToPb = InnerToPasteboard(db, o->parent);
    PMMatrix innerToPb = o->toParent.Then(parentToPb);
    // Moves the centre to the origin, turns there and moves back, which keeps the centre fixed.
    PMMatrix turn = PMMatrix::Translation(-centre.x, -centre.y)
                        .Then(PMMatrix::Rotation(degrees - innerToPb.RotationAngle()))
                        .Then(PMMatrix::Translation(centre.x, centre.y));
    // The turned matrix leads to the pasteboard; the parent's inverse brings it back to parent
    // coordinates, so the parent itself stays put.
    o->toParent = innerToPb.Then(turn).Then(parentToPb.Inverse());
    db.SetDirty(true);
    return kSuccess;
}

int32_t GetTextWrapMode(const Database& db, UID item)
{
    const Object* o = db.Get(item);
    // A missing object and one that is no page item both read as no wrap.
    return o != nullptr && IsPageItem(db, item) ? o->textWrap : kNoTextWrap;
}

ErrorCode SetTextWrapMode(Database& db, UID item, int32_t mode)
{
    Object* o = db.Get(item);
    if (o == nullptr || !IsPageItem(db, item) || mode < kNoTextWrap || mode > kNextColumn)
        return kFailure;
    o->textWrap = mode;
    db.SetDirty(true);
    return kSuccess;
}

void InvalidateViews(Database* db)
{
    if (LayoutView* view = Application::Get().ViewOf(db))
        ++view->invalidations;
}

void RegisterArrangeCommands(CommandTable& registry)
{
    registry.Add(kRotateItemsCmdClass, &Make<RotateItemsCmd>);
    registry.Add(kTextWrapCmdClass, &Make<TextWrapCmd>);
}

}  // namespace lh
