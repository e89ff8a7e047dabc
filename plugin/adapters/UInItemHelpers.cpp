// UInItemHelpers.cpp — the front document's reference, bounds and rotation, selection,
// commands, grouping, text wrap and box lists.
#include "InItemHelpers.h"

#include <cstdint>
#include <memory>

#include "InLayoutQueries.h"
#include "layouthost/LHArrange.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHSession.h"

namespace {

// The list's database when it is an open document.
lh::Database* OpenDatabaseOf(const lh::UIDList& items)
{
    // A list can carry a database that is not an open document. The handle is looked up again and
    // has to lead back to this very object; a null pointer or another object under that handle
    // gives null.
    lh::Database* db = items.GetDataBase();
    return db != nullptr && inGetDocumentByHandle(db->Handle()) == db ? db : nullptr;
}

}  // namespace

lh::UIDRef inGetFrontDocUIDRef()
{
    lh::Database* db = inGetFrontDataBase();
    return db == nullptr ? lh::UIDRef() : lh::UIDRef{db, db->GetRootUID()};
}

void inInvalidate()
{
    if (lh::Database* db = inGetFrontDataBase())
        lh::InvalidateViews(db);
}

lh::PMRect inGetItemsBounds(const lh::UIDList& items)
{
    lh::Database* db = items.GetDataBase();
    if (db == nullptr || items.IsEmpty())
        return {};
    // The union starts from the first item's own bounds, so no default rectangle takes part in it.
    // The loop unites the first item with itself, which changes nothing.
    lh::PMRect all = lh::PathBoundsInPasteboard(*db, items.At(0));
    for (lh::UID uid : items.UIDs())
        all = all.Union(lh::PathBoundsInPasteboard(*db, uid));
    return all;
}

lh::PMReal inGetItemRotationAngle(const lh::UIDRef& item)
{
    if (item.IsNull() || !lh::IsPageItem(*item.db, item.uid))
        return 0;
    return lh::InnerToPasteboard(*item.db, item.uid).RotationAngle();
}

short inRotateTo(const lh::UIDList& items, lh::PMReal angle)
{
    lh::Database* db = items.GetDataBase();
    if (db == nullptr)
        return -1;
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kRotateItemsCmdClass);
    if (cmd == nullptr)
        return -1;
    cmd->SetItemList(items);
    // The command takes the angle with the opposite sign, and angles over 180 are brought back
    // below a half turn: 90 becomes -90, while 270 becomes 90, the same position as -270.
    cmd->Data().real = angle > 180 ? 360 - angle : -angle;
    cmd->Data().point = lh::ReferencePoint(*db, items);
    return lh::ProcessCommand(cmd.get()) == lh::kSuccess ? 0 : -1;
}

void inLayoutDeselectAll()
{
    lh::DeselectAll();
}

short inLayoutSelection(const lh::UIDList& items, inHelperSelectInfo)
{
    // The host's selection has no say over the view, so how the items are chosen does not
    // change what is chosen.
    lh::Database* db = OpenDatabaseOf(items);
    if (db == nullptr)
        return -1;
    // The old selection is dropped before the new one is tried, so a failing SelectItems does not
    // bring it back. A list without an open document returns earlier and leaves the selection
    // alone.
    inLayoutDeselectAll();
    return lh::SelectItems(db, items.UIDs()) == lh::kSuccess ? 0 : -1;
}

short inSelectBox(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    if (ref.db == nullptr)
        return -1;
    return inLayoutSelection(lh::UIDList(ref.db, {ref.uid}), 1);
}

// Returns 1 when no command can be made, otherwise the code of the command itself. The list behind
// out is written only on success, so a caller must check the code before reading it.
lh::ErrorCode InProcessSimpleCommand(lh::ClassID cls, const lh::UIDList& items, lh::UIDList* out)
{
    if (cls == lh::kInvalidClass)
        return 1;
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(cls);
    if (cmd == nullptr)
        return 1;
    cmd->SetItemList(items);
    lh::ErrorCode code = lh::ProcessCommand(cmd.get());
    if (code == lh::kSuccess && out != nullptr)
        *out = cmd->GetResultList();
    return code;
}

short inDeleteBoxes(const lh::UIDList& items)
{
    return InProcessSimpleCommand(lh::kDeleteCmdClass, items) == lh::kSuccess ? 0 : -1;
}

lh::ErrorCode inGroupItems(const lh::UIDList& items)
{
    lh::Database* db = items.GetDataBase();
    if (db == nullptr || !lh::CanGroup(*db, items))
        return 1;
    lh::UIDList made;
    if (lh::ErrorCode code = InProcessSimpleCommand(lh::kGroupCmdClass, lh::UIDList(items), &made))
        return code;
    lh::UID group = made.At(0);
    if (group == lh::kInvalidUID)
        return 1;
    // The group already exists here. A 1 from this line means it could not be selected, not that
    // grouping failed.
    return inSelectBox(group) == 0 ? 0 : 1;
}

lh::ErrorCode inUnGroupItems(const lh::UIDList& items, lh::UIDList* out)
{
    lh::Database* db = items.GetDataBase();
    if (db == nullptr || items.IsEmpty() || !lh::CanUngroup(*db, items))
        return 1;
    lh::UIDList groups(db), freed(db);
    for (lh::UID uid : items.UIDs()) {
        const lh::Object* o = db->Get(uid);
        if (o == nullptr || o->cls != lh::kGroupClass)
            continue;
        // A group that is the content of a frame stays as it is.
        const lh::Object* parent = db->Get(o->parent);
        if (parent != nullptr && parent->cls == lh::kGraphicFrameClass && !parent->children.empty())
            continue;
        groups.Append(uid);
        // The children are noted before the command runs, because ungrouping takes them out of the
        // group. They go in from last to first: a group with children a, b, c gives c, b, a.
        for (auto child = o->children.rbegin(); child != o->children.rend(); ++child)
            freed.Append(*child);
    }
    if (lh::ErrorCode code = InProcessSimpleCommand(lh::kUngroupCmdClass, groups))
        return code;
    // The freed items keep the text wrap they had; the host has nothing to apply to them.
    if (out != nullptr)
        *out = freed;
    return inLayoutSelection(freed, 0) == 0 ? 0 : 1;
}

lh::ErrorCode inChangeTextWrapMode(const lh::UIDRef& item, int32_t mode)
{
    // Asking for the mode the item already has also returns 1 and runs no command, so 1 does not
    // have to mean that the host refused.
    if (item.IsNull() || !lh::IsPageItem(*item.db, item.uid) || lh::GetTextWrapMode(*item.db, item.uid) == mode)
        return 1;
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kTextWrapCmdClass);
    if (cmd == nullptr)
        return 1;
    cmd->SetItemList(lh::UIDList(item.db, {item.uid}));
    cmd->Data().mode = mode;
    return lh::ProcessCommand(cmd.get());
}

void inIntArrayToUIDList(IOS_IntArray* array, lh::UIDList& list)
{
    if (array == nullptr)
        return;
    list.Clear();
    array->SetupNext();
    while (array->Next() != 0) {
        long value = array->Get(-1);
        // A value outside the 32-bit range becomes kInvalidUID instead of being cut down to the
        // UID of some other item. The entry is still added, so list positions match the array.
        list.Append(value >= INT32_MIN && value <= INT32_MAX ? static_cast<lh::UID>(value) : lh::kInvalidUID);
    }
}

void inUIDListToIntArray(const lh::UIDList& list, IOS_IntArray* array)
{
    if (array == nullptr)
        return;
    array->Free();
    for (lh::UID uid : list.UIDs())
        array->Add(uid);
}
