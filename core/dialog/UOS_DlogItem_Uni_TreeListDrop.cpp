// UOS_DlogItem_Uni_TreeListDrop.cpp — rows dropped on a tree list from itself or another tree
// list of the same source kind (refusals, the dialog's say, copy against move), and the deep
// copy of a row with its hidden children.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"

namespace {

std::unordered_set<PLItem*> AsSet(CB_Array<PLItem*>* rows)
{
    std::unordered_set<PLItem*> set;
    for (long i = 0; rows != nullptr && i < rows->CountItems(); ++i)
        set.insert(rows->Get(i));
    return set;
}

// The search starts at the parent, so a row that is itself in the set does not count as its own
// ancestor. A null row gives false.
bool HasAncestorIn(PLItem* row, const std::unordered_set<PLItem*>& set)
{
    for (PLItem* at = row != nullptr ? row->mParent : nullptr; at != nullptr; at = at->mParent)
        if (set.count(at) != 0)
            return true;
    return false;
}

}  // namespace

short COS_DlogItem_Uni_TreeList::IsTargetRowChild(COS_DlogItem_Uni_TreeList*, CB_Array<PLItem*>* rows,
                                                  PLItem* target)
{
    // A drop without a target goes to the top level, which lies below no row.
    if (target == nullptr)
        return 0;
    std::unordered_set<PLItem*> set = AsSet(rows);
    // The target itself counts: a row dropped into itself would be deleted with its copy.
    return set.count(target) != 0 || HasAncestorIn(target, set) ? 1 : 0;
}

// Keeps just the topmost of the dropped rows, since the copy of a container brings its children
// along. With A, its child B and B's child C in the array, only A remains.
void COS_DlogItem_Uni_TreeList::RemoveChildDropItems(COS_DlogItem_Uni_TreeList*, CB_Array<PLItem*>* rows)
{
    if (rows == nullptr)
        return;
    std::unordered_set<PLItem*> set = AsSet(rows);
    // Going backwards keeps the indexes still to be visited valid while rows are deleted.
    for (long i = rows->CountItems() - 1; i >= 0; --i)
        if (HasAncestorIn(rows->Get(i), set))
            rows->Delete(i);
}

short COS_DlogItem_Uni_TreeList::OnListDrop(COS_DlogItem_Uni_TreeList* source, CB_Array<PLItem*>* rows,
                                            PLItem* target, short copy)
{
    // Every refusal has its own code: success is 0, so a caller can tell the two apart.
    if (rows == nullptr || source == nullptr || rows->CountItems() == 0 || source->mSourceKind != mSourceKind)
        return ZIM_Fail(kZIMErr_DropRefused);
    // DuplicatePLItem reads this mode to choose between cloning a row's link and copying it, so it
    // has to be set before the first copy.
    mDuplicateMode = source->mSourceKind;
    if (source == this && target != nullptr && IsRowSelected(target) != 0)
        return ZIM_Fail(kZIMErr_DropRefused);
    // At least one row survives this, as a topmost row has no ancestor in the set, so Get(0) below
    // still finds one.
    RemoveChildDropItems(source, rows);
    if (IsTargetRowChild(source, rows, target) != 0)
        return ZIM_Fail(kZIMErr_DropRefused);
    // Cleared before the loop selects each added row, so that the new rows are what ends up
    // selected.
    UnSelAllRows();
    long answer = mDlog != nullptr ? mDlog->WAPTreeListEventOW(kTLEvent_Drop, source, this, rows->Get(0), target,
                                                               nullptr, nullptr, nullptr)
                                   : 0;
    if ((answer & kTLDrop_Refuse) != 0)
        return ZIM_Fail(kZIMErr_DropRefused);
    if ((answer & kTLDrop_Move) != 0)
        copy = 0;
    // A missing target or a container takes the rows inside, unless the dialog asked for beside. A
    // plain target gets them next to it, in its own parent.
    bool into = (target == nullptr || target->mState != kTLItem_Plain) && (answer & kTLDrop_Beside) == 0;
    std::vector<PLItem*> set;
    for (long i = 0; i < rows->CountItems(); ++i)
        set.push_back(rows->Get(i));
    for (PLItem* row : set) {
        // DuplicatePLItem copies children from mHiddenChildren only, so an open container is
        // closed first to have them there. The flag remembers to open it again.
        bool wasOpen = row->mState != kTLItem_Plain && source->IsContainerOpen(row) != 0;
        if (wasOpen)
            source->CloseContainerOW(row);
        PLItem* duplicate = DuplicatePLItem(row);
        if (duplicate == nullptr)
            return ZIM_Fail(kZIMErr_CopyFailed);
        PLItem* added = into || target == nullptr
                            ? AddRowWithPLItem(target, duplicate, kTLPos_Remembered)
                            : AddRowWithPLItem(GetItemParentContainer(target), duplicate, GetItemPosition(target));
        // The duplicate did not become a row, so it still belongs to this method, which deletes
        // the children before the item itself.
        if (added == nullptr) {
            DeletePLItemArray(duplicate->mHiddenChildren);
            DeletePLItem(duplicate);
            return ZIM_Fail(kZIMErr_CopyFailed);
        }
        if (mDuplicateMode == kTLSource_None) {
            for (long col = 0; col < source->CountCols(); ++col) {
                CWString text;
                source->GetColText(text, row, col);
                SetColText(text, added, col, 0);
            }
        }
        // This waits until the row is in the list, because HoldCopiedItems looks up the item of
        // the row's parent.
        if (mDuplicateMode == kTLSource_Array)
            HoldCopiedItems(added);
        if (copy != 0) {
            if (wasOpen)
                source->OpenContainerRemote(row);
        } else {
            // On a move the original goes only after its copy was added, so a copy that fails
            // leaves it in place.
            source->DeleteRow(row);
        }
        if (wasOpen)
            OpenContainerRemote(added);
        SelRow(added);
    }
    return 0;
}

// Registers the cloned items of a copied branch from the top down, each with the item of its
// parent row, or with null for a row at the top level.
void COS_DlogItem_Uni_TreeList::HoldCopiedItems(PLItem* row)
{
    HoldItem(reinterpret_cast<CX_LLTypeBase*>(row->mLink),
             row->mParent != nullptr ? reinterpret_cast<CX_LLTypeBase*>(row->mParent->mLink) : nullptr);
    for (long i = 0; i < row->mHiddenChildren.CountItems(); ++i)
        HoldCopiedItems(row->mHiddenChildren.Get(i));
}

// Builds the copy in steps that run only while ok holds, and calls itself for the children through
// DuplicatePLItemArray. The caller gets either a complete copy, which it then owns, or null.
PLItem* COS_DlogItem_Uni_TreeList::DuplicatePLItem(PLItem* row)
{
    if (row == nullptr)
        return nullptr;
    PLItem* copy = AllocateNewItem();
    if (copy == nullptr)
        return nullptr;
    copy->mState = row->mState;
    std::memcpy(copy->mUserBlock, row->mUserBlock, sizeof copy->mUserBlock);
    // For a child this is provisional: DuplicatePLItemArray replaces it with the copied parent.
    copy->mParent = row->mParent;
    copy->mText.Set(row->mText.Get());
    bool ok = DuplicatePLItemArray(copy, row) == 0;
    if (ok && mDuplicateMode == kTLSource_Array) {
        // The copy holds a detached copy of the container item of its own.
        auto* item = reinterpret_cast<CX_LLTypeBase*>(row->mLink);
        CX_LLTypeBase* clone = item != nullptr ? CloneLinkedElement(item) : nullptr;
        // A row without an item is no failure; only a clone that could not be made is.
        ok = item == nullptr || clone != nullptr;
        copy->mLink = reinterpret_cast<long>(clone);
    } else if (ok) {
        // A database row's copy keeps the record's ID, so the copy still names its record.
        copy->mLink = row->mLink;
    }
    if (ok)
        ok = DuplicatePLItemOW(copy, row) == 0;
    if (ok)
        return copy;
    DeletePLItemArray(copy->mHiddenChildren);
    DeletePLItem(copy);
    return nullptr;
}

// On failure the children already added stay in the copy, and DuplicatePLItem deletes them
// together with it.
short COS_DlogItem_Uni_TreeList::DuplicatePLItemArray(PLItem* copy, PLItem* source)
{
    for (long i = 0; i < source->mHiddenChildren.CountItems(); ++i) {
        PLItem* child = DuplicatePLItem(source->mHiddenChildren.Get(i));
        if (child == nullptr)
            return kZIMErr_CopyFailed;
        child->mParent = copy;
        // An unchanged count after Add is the sign that the child was not stored; it then has no
        // owner and is deleted here.
        long before = copy->mHiddenChildren.CountItems();
        copy->mHiddenChildren.Add(child);
        if (copy->mHiddenChildren.CountItems() == before) {
            DeletePLItemArray(child->mHiddenChildren);
            DeletePLItem(child);
            return kZIMErr_CopyFailed;
        }
    }
    return 0;
}

short COS_DlogItem_Uni_TreeList::DumpIt(CX_LLType<CX_Type<CB_LLArray, 1000l> >* item, char* path)
{
    if (item != nullptr && path != nullptr)
        item->GetPayload()->Get()->DumpToFile(path);
    return 0;
}
