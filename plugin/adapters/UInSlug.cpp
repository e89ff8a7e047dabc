// UInSlug.cpp — CInSlug: slugs on page items, pages and the document over the slot store.
#include "InSlug.h"

#include <vector>

#include "AutoDataBaseTransaction.h"
#include "InLayoutQueries.h"
#include "InTable.h"
#include "TolvaneSetDataCmd.h"
#include "ZMData.h"
#include "layouthost/LHLayout.h"

// Binds one slug, named by its four-character tag, to a page, the document root, a page item or a
// table cell, then reads, writes or removes its bytes. Initalize resolves the target and has to
// succeed first; later calls open the store afresh through Store. Cell changes go straight into
// the cell's store inside a transaction, while other targets are changed through a command holding
// a copy of the store. The static cell fields are shared by every object and redirect Initalize
// while the flag is 1.
int16_t CInSlug::sFromAppFlagFromBoxlink = 0;
int32_t CInSlug::sTabCellRow = 0;
int32_t CInSlug::sTabCellCol = 0;
lh::UID CInSlug::sTableModelUID = lh::kInvalidUID;

namespace {

// The core hands a four-character code as its four characters read as a native integer;
// slots keep the big-endian value.
int32_t SlotID(unsigned long tag)
{
    // On a little-endian host the characters ABCD arrive as 0x44434241; the swap gives 0x41424344,
    // the value slots are looked up by.
    return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(tag)));
}

// The document page at a 0-based index over the spreads in order; kInvalidUID when none.
lh::UID GetUIDOfPage(const lh::Database& db, long index)
{
    std::vector<lh::UID> pages = lh::AllPages(db);
    // Page targets count from 1, so a target of 0 arrives here as -1 and finds no page.
    if (index < 0 || index >= static_cast<long>(pages.size()))
        return lh::kInvalidUID;
    return pages[static_cast<size_t>(index)];
}

}  // namespace

short CInSlug::Initalize(long target, short kind, unsigned long tag, short dirty)
{
    lh::Database* db = inGetFrontDataBase();
    mKind = kind;
    mBound = false;
    // The handle is kept instead of the pointer, and Store looks the document up again from it.
    mDocument = db != nullptr ? db->Handle() : 0;
    mTarget = lh::kInvalidUID;
    if (db != nullptr) {
        if (kind == kPageSlug)
            mTarget = GetUIDOfPage(*db, target - 1);
        else if (kind == kDocumentSlug || kind == kDocumentSlug2)
            mTarget = db->GetRootUID();
        else if (kind == kBoxSlug)
            mTarget = static_cast<lh::UID>(target);
    }
    mTag = SlotID(tag);
    mDirty = dirty;
    // Cleared on each call, so an object reused after a cell does not keep writing to that cell.
    mCell = false;
    // While the table adapter asks the link service about a cell, every slug takes that cell.
    if (sFromAppFlagFromBoxlink == 1)
        return BindCell(db, sTableModelUID, sTabCellCol, sTabCellRow);
    if (kind == kTableCellSlug)
        return BindCell(db, CInTable::sTableModelUID, CInTable::sTabCellTopLeft.column, CInTable::sTabCellTopLeft.row);
    // A text frame whose table carries link information gives the table's store.
    if (kind == kBoxSlug && db != nullptr) {
        // mCell stays false for such a table, so its store is still changed through the command.
        lh::UID table = inGetTableInTextFrame(*db, mTarget);
        if (table != lh::kInvalidUID && inIsTableLinked(*db, table))
            mTarget = table;
    }
    mBound = ZMDataPersist::CanCarry(lh::UIDRef{db, mTarget});
    return mBound ? 0 : -1;
}

short CInSlug::BindCell(lh::Database* db, lh::UID table, long column, long row)
{
    CInTable adapter;
    // The order matters: the adapter must be initialised with the table before it can be asked for
    // the cell's slug.
    if (db == nullptr || adapter.Initalize(table) != 0 || adapter.GetCellSlug(column, row) == nullptr)
        return -1;
    mTarget = adapter.GetTableUID();
    mCell = true;
    mCellCol = static_cast<int32_t>(column);
    mCellRow = static_cast<int32_t>(row);
    mBound = true;
    return 0;
}

std::unique_ptr<ZMDataPersist> CInSlug::Store()
{
    // Unbound objects get no store, which Exist and GetLength turn into 0 and the changing calls
    // into doing nothing.
    if (!mBound)
        return nullptr;
    if (mCell)
        return ZMDataPersist::QueryFromCell(lh::UIDRef{lh::Database::FromHandle(mDocument), mTarget}, mCellCol, mCellRow);
    return ZMDataPersist::QueryFrom(lh::UIDRef{lh::Database::FromHandle(mDocument), mTarget});
}

short CInSlug::Exist()
{
    std::unique_ptr<ZMDataPersist> store = Store();
    return store != nullptr && store->Exist(mTag) == 1 ? 1 : 0;
}

unsigned long CInSlug::GetLength()
{
    std::unique_ptr<ZMDataPersist> store = Store();
    return store == nullptr ? 0 : static_cast<unsigned long>(store->GetLength(mTag));
}

short CInSlug::GetBytes(void* buffer, unsigned long length)
{
    // Without a store the buffer is left untouched, though the answer is 0 as well.
    if (std::unique_ptr<ZMDataPersist> store = Store())
        store->GetBytes(mTag, buffer, length);
    return 0;
}

void CInSlug::ChangeCell(void* bytes, unsigned long length, bool remove)
{
    std::unique_ptr<ZMDataPersist> store = Store();
    if (store == nullptr)
        return;
    lh::Database* db = store->Owner().db;
    {
        // The inner block ends the transaction before the table's copy is refreshed below.
        AutoDataBaseTransaction transaction(db);
        if (remove)
            store->Dispose(mTag);
        else
            store->SetBytes(mTag, bytes, length);
        store->SetDirtyFlag();
    }
    // The table keeps a copy of its template rows' cell stores for when it is restructured.
    if (mKind == kTableCellSlug) {
        CInTable table;
        if (table.Initalize(CInTable::sTableModelUID) == 0 && table.FillSuperSlug() == 0)
            table.WriteSuperSlug();
    }
}

short CInSlug::SetBytes(void* bytes, unsigned long length)
{
    if (mCell) {
        ChangeCell(bytes, length, false);
        return 0;
    }
    std::unique_ptr<lh::Command> cmd = CreateSlugModifyCmd();
    if (cmd == nullptr)
        return 0;
    // This alters only the command's copy; the document's store changes when the command is
    // processed.
    static_cast<TolvaneSetDataCmd*>(cmd.get())->GetData()->SetBytes(mTag, bytes, length);
    lh::ProcessCommand(cmd.get());
    return 0;
}

short CInSlug::Dispose()
{
    if (mCell) {
        ChangeCell(nullptr, 0, true);
        return 0;
    }
    std::unique_ptr<lh::Command> cmd = CreateSlugModifyCmd();
    if (cmd == nullptr)
        return 0;
    static_cast<TolvaneSetDataCmd*>(cmd.get())->GetData()->Dispose(mTag);
    lh::ProcessCommand(cmd.get());
    return 0;
}

std::unique_ptr<lh::Command> CInSlug::CreateSlugModifyCmd()
{
    std::unique_ptr<ZMDataPersist> store = Store();
    if (store == nullptr || mCell)
        return nullptr;
    auto cmd = std::make_unique<TolvaneSetDataCmd>();
    cmd->SetItemList(lh::UIDList(store->Owner().db, {store->Owner().uid}));
    IZMData* data = cmd->GetData();
    // The whole store is copied so that the command's data holds the other slugs beside the
    // changed one.
    data->Copy(store.get());
    data->ShouldCmdSetDirtyFlag() = mDirty;
    return cmd;
}
