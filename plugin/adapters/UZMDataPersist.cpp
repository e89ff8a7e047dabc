// UZMDataPersist.cpp — ZMDataPersist: the slot store on an object of a document, its
// persistent form (version, count, then id, length and bytes of each slot) in either byte
// order, read from and written back to the object's plug-in data.
#include "ZMData.h"

#include "layouthost/LHLayout.h"
#include "layouthost/LHTables.h"

bool ZMDataPersist::CanCarry(const lh::UIDRef& owner)
{
    if (owner.IsNull() || !owner.db->Exists(owner.uid))
        return false;
    const lh::Database& db = *owner.db;
    return owner.uid == db.GetRootUID() || db.GetClass(owner.uid) == lh::kPageClass ||
           db.GetClass(owner.uid) == lh::kTableClass || lh::IsPageItem(db, owner.uid);
}

std::unique_ptr<ZMDataPersist> ZMDataPersist::QueryFromCell(const lh::UIDRef& table, long column, long row)
{
    lh::TableGrid grid;
    int32_t r = 0, c = 0;
    if (table.IsNull() || !lh::ReadTableGrid(*table.db, table.uid, &grid) ||
        !grid.Anchor(static_cast<int32_t>(row), static_cast<int32_t>(column), &r, &c))
        return nullptr;
    std::unique_ptr<ZMDataPersist> store(new ZMDataPersist(table, r, c));
    store->ReadForm(grid.At(r, c)->data);
    return store;
}

void ZMDataPersist::ReadForm(const std::vector<uint8_t>& form)
{
    if (form.empty())
        return;
    lh::Stream in = lh::Stream::ForReading(form.data(), form.size());
    UpdateStream(&in);
}

std::unique_ptr<ZMDataPersist> ZMDataPersist::QueryFrom(const lh::UIDRef& owner)
{
    if (!CanCarry(owner))
        return nullptr;
    std::unique_ptr<ZMDataPersist> store(new ZMDataPersist(owner));
    if (const std::vector<uint8_t>* form = owner.db->GetExtension(owner.uid, kZMDataPersistImpl))
        store->ReadForm(*form);
    return store;
}

void ZMDataPersist::SetBytes(long id, void* bytes, unsigned long length)
{
    ZMDataCommon::SetBytes(id, bytes, length);
    PreDirty();
}

int16_t ZMDataPersist::UpdateStream(lh::Stream* stream)
{
    if (stream->IsWriting()) {
        int16_t version = 1;
        int16_t count = static_cast<int16_t>(mSlots.size());
        stream->XferInt16(version);
        stream->XferInt16(count);
        for (const auto& slot : mSlots)
            slot->ReadWrite(stream);
        return 1;
    }
    // A store written on a host of the other byte order reads as version 256: read the
    // version again the other way round, and put the stream's setting back afterwards.
    bool swap = stream->GetSwapBytes();
    int16_t version = 0;
    stream->XferInt16(version);
    if (version != 1) {
        stream->SetSwapBytes(!swap);
        stream->SeekBy(-2);
        stream->XferInt16(version);
    }
    RemoveAll();
    bool converted = false;
    if (version == 1) {
        int16_t count = 0;
        stream->XferInt16(count);
        for (int16_t i = 0; i < count; ++i) {
            auto slot = std::make_unique<CSlugItem>();
            if (!slot->ReadWrite(stream)) {
                // Data cut short keeps nothing rather than a part taken for the whole.
                RemoveAll();
                converted = false;
                break;
            }
            converted = converted || slot->Converted() != 0;
            mSlots.push_back(std::move(slot));
        }
    }
    stream->SetSwapBytes(swap);
    // Slots of the old form (id 0) are saved again in the new one.
    if (converted)
        PreDirty();
    return 1;
}

void ZMDataPersist::WriteBack()
{
    if (IsCellStore()) {
        // A cell's store lives in its table's grid.
        lh::TableGrid grid;
        if (mOwner.db == nullptr || !lh::ReadTableGrid(*mOwner.db, mOwner.uid, &grid) || grid.At(mCellRow, mCellCol) == nullptr)
            return;
        lh::Stream out = lh::Stream::ForWriting();
        UpdateStream(&out);
        grid.At(mCellRow, mCellCol)->data = out.Written();
        mOwner.db->Get(mOwner.uid)->extensions[lh::kTableGridImpl] = lh::EncodeTableGrid(grid);
        return;
    }
    lh::Object* o = mOwner.db != nullptr ? mOwner.db->Get(mOwner.uid) : nullptr;
    if (o == nullptr)
        return;
    lh::Stream out = lh::Stream::ForWriting();
    UpdateStream(&out);
    o->extensions[kZMDataPersistImpl] = out.Written();
}

void ZMDataPersist::PreDirty()
{
    WriteBack();
    if (mOwner.db != nullptr)
        mOwner.db->SetDirty(true);
}
