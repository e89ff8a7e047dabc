// UOS_DlogItem_Uni_TreeListFill.cpp — the tree list's fills: from a container tree (the
// accepted items are detached and held by their rows) and from a database table with the
// columns ID, Parent and Type, read level by level through the connection. Both are bounded
// in depth, and the database fill refuses a row that is its own ancestor.
#include <cctype>
#include <cstring>

#include "database/UZIMdb.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"

namespace {

// The longest table name a fill takes.
constexpr size_t kMaxTableName = 128;

// Whether the text is a plain SQL name (letters, digits and underscores, not starting with a
// digit; parts joined by single dots for a qualified name). The table name is part of the
// statement text, where a value cannot be bound: anything else is refused rather than
// quoted, since the back ends quote names differently.
bool IsPlainSqlName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > kMaxTableName)
        return false;
    bool partStart = true;
    for (const char* at = name; *at != '\0'; ++at) {
        auto c = static_cast<unsigned char>(*at);
        if (c == '.' && !partStart) {
            partStart = true;
            continue;
        }
        if (c >= 0x80 || !(std::isalnum(c) || c == '_') || (partStart && std::isdigit(c)))
            return false;
        partStart = false;
    }
    return !partStart;
}

}  // namespace

void COS_DlogItem_Uni_TreeList::BeginFill(long kind)
{
    mSourceKind = kind;
    mLinked = 0;
    mPendingRows.Free();
}

short COS_DlogItem_Uni_TreeList::AddWithArray(CB_LLArray* array)
{
    BeginFill(kTLSource_Array);
    mRootArray = array;
    short code = WorkArray(nullptr, array, 1);
    InitWithList();
    return code;
}

short COS_DlogItem_Uni_TreeList::WorkArray(PLItem* parent, CB_LLArray* array, long depth)
{
    if (array == nullptr)
        return 0;
    if (depth > kTreeListMaxDepth)
        return ZIM_Fail(kZIMErr_TreeTooDeep);
    short recurse = 1;
    TLItemState state = kTLItem_Plain;
    CX_LLTypeBase* home = parent != nullptr ? reinterpret_cast<CX_LLTypeBase*>(parent->mLink) : nullptr;
    // One walk over the level: after an accepted item is detached, the walk goes on from the
    // item that followed it. Asking the rejected items again from the first on every
    // acceptance, as a restart would, costs quadratic time on a large level.
    CB_LLItem* at = array->GetFirst();
    while (at != nullptr) {
        auto* item = static_cast<CX_LLTypeBase*>(at);
        bool accepted =
            mDlog != nullptr && mDlog->TreeListBuildFilter(item->GetID(), item->GetType(), item, recurse, state) != 0;
        at = item->GetNext();  // read after the dialog ran: it may have changed the array
        if (!accepted)
            continue;
        PLItem* row = AddToList(parent, reinterpret_cast<long>(item), state);
        if (row == nullptr)
            return ZIM_Fail(kZIMErr_OutOfMemory);
        short code = 0;
        if (item->GetType() == kZIMTag_Array && recurse == 1)
            code = WorkArray(row, static_cast<CX_LLArray*>(item)->GetPayload()->Get(), depth + 1);
        at = item->GetNext();
        item->RemoveFromLinkedList();  // the row holds the item now
        HoldItem(item, home);
        if (code != 0)
            return code;
    }
    return 0;
}

short COS_DlogItem_Uni_TreeList::AddWithDB(CZIMdb* db, char* itemTable, char* dataTable, long type)
{
    BeginFill(kTLSource_Database);
    mDatabase = db;
    mRowType = type;
    mItemTable.Set(itemTable != nullptr ? itemTable : const_cast<char*>(""));
    mDataTable.Set(dataTable != nullptr ? dataTable : const_cast<char*>(""));
    short code = db != nullptr && IsPlainSqlName(itemTable) ? WorkDB(nullptr, db, 1) : ZIM_Fail(kZIMErr_ParamErr);
    InitWithList();
    return code;
}

short COS_DlogItem_Uni_TreeList::WorkDB(PLItem* parent, CZIMdb* db, long depth)
{
    if (depth > kTreeListMaxDepth)
        return ZIM_Fail(kZIMErr_TreeTooDeep);
    long parentID = parent != nullptr ? parent->mLink : 0;
    // The name was checked to be a plain SQL name; the numbers go in as the connection's
    // values (bound by back ends that bind).
    short code = db->Execf(const_cast<char*>("Select i.ID from %s i where i.Parent = %ld AND i.Type = %ld"),
                           mItemTable.Get(), parentID, mRowType);
    if (code != 0)
        return code;
    short recurse = 1;
    TLItemState state = kTLItem_Plain;
    while (db->NextRow() == 0) {
        long id = 0;
        code = db->GetCurColAsLong(id);
        if (code != 0)
            return code;
        if (mDlog == nullptr || mDlog->TreeListBuildFilterDB(mItemNo, db, parent, id, recurse, state) == 0)
            continue;
        // ID 0 is the top level itself, and a row whose ID an ancestor has would read the
        // same rows again below itself without end.
        bool cycle = id == 0;
        for (PLItem* at = parent; at != nullptr && !cycle; at = at->mParent)
            cycle = at->mLink == id;
        if (cycle)
            return ZIM_Fail(kZIMErr_TreeCycle);
        PLItem* row = AddToList(parent, id, state);
        if (row == nullptr)
            return ZIM_Fail(kZIMErr_OutOfMemory);
        if (recurse != 1)
            continue;
        CZIMdb* cursor = db->doCreateCursor();
        if (cursor == nullptr)
            return -1;
        code = WorkDB(row, cursor, depth + 1);
        cursor->doDBLogout(nullptr);
        delete cursor;
        if (code != 0)
            return code;
    }
    return 0;
}
