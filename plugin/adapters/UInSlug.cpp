// UInSlug.cpp — CInSlug: slugs on page items, pages and the document over the slot store.
#include "InSlug.h"

#include <vector>

#include "InLayoutQueries.h"
#include "TolvaneSetDataCmd.h"
#include "ZMData.h"
#include "layouthost/LHLayout.h"

int16_t CInSlug::sFromAppFlagFromBoxlink = 0;
int32_t CInSlug::sTabCellRow = 0;
int32_t CInSlug::sTabCellCol = 0;
lh::UID CInSlug::sTableModelUID = lh::kInvalidUID;

namespace {

// The core hands a four-character code as its four characters read as a native integer;
// slots keep the big-endian value.
int32_t SlotID(unsigned long tag)
{
    return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(tag)));
}

// The document page at a 0-based index over the spreads in order; kInvalidUID when none.
lh::UID GetUIDOfPage(const lh::Database& db, long index)
{
    std::vector<lh::UID> pages = lh::AllPages(db);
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
    // Table cells carry the stores of the cell override and of kind 7; the host has no
    // tables, so neither binds.
    if (sFromAppFlagFromBoxlink == 1 || kind == kTableCellSlug)
        return -1;
    // A text frame whose table is linked gives the table's store; the host's frames hold
    // no tables, so the frame keeps its own.
    mBound = ZMDataPersist::CanCarry(lh::UIDRef{db, mTarget});
    return mBound ? 0 : -1;
}

std::unique_ptr<ZMDataPersist> CInSlug::Store()
{
    if (!mBound)
        return nullptr;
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
    if (std::unique_ptr<ZMDataPersist> store = Store())
        store->GetBytes(mTag, buffer, length);
    return 0;
}

short CInSlug::SetBytes(void* bytes, unsigned long length)
{
    std::unique_ptr<lh::Command> cmd = CreateSlugModifyCmd();
    if (cmd == nullptr)
        return 0;
    static_cast<TolvaneSetDataCmd*>(cmd.get())->GetData()->SetBytes(mTag, bytes, length);
    lh::ProcessCommand(cmd.get());
    return 0;
}

short CInSlug::Dispose()
{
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
    if (store == nullptr)
        return nullptr;
    auto cmd = std::make_unique<TolvaneSetDataCmd>();
    cmd->SetItemList(lh::UIDList(store->Owner().db, {store->Owner().uid}));
    IZMData* data = cmd->GetData();
    data->Copy(store.get());
    data->ShouldCmdSetDirtyFlag() = mDirty;
    return cmd;
}
