// UZMDataPersist.cpp — ZMDataPersist: the slot store on an object of a document, its
// persistent form (version, count, then id, length and bytes of each slot) in either byte
// order, read from and written back to the object's plug-in data.
#include "ZMData.h"

#include "layouthost/LHLayout.h"

bool ZMDataPersist::CanCarry(const lh::UIDRef& owner)
{
    if (owner.IsNull() || !owner.db->Exists(owner.uid))
        return false;
    const lh::Database& db = *owner.db;
    return owner.uid == db.GetRootUID() || db.GetClass(owner.uid) == lh::kPageClass || lh::IsPageItem(db, owner.uid);
}

std::unique_ptr<ZMDataPersist> ZMDataPersist::QueryFrom(const lh::UIDRef& owner)
{
    if (!CanCarry(owner))
        return nullptr;
    std::unique_ptr<ZMDataPersist> store(new ZMDataPersist(owner));
    const lh::Database& db = *owner.db;
    if (const std::vector<uint8_t>* form = db.GetExtension(owner.uid, kZMDataPersistImpl)) {
        lh::Stream in = lh::Stream::ForReading(form->data(), form->size());
        store->UpdateStream(&in);
    }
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
