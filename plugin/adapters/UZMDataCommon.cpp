// UZMDataCommon.cpp — ZMDataCommon: the slot list both stores share, looked up by id.
#include "ZMData.h"

#include <algorithm>
#include <cstring>

void ZMDataCommon::Copy(IZMData* from)
{
    ZMDataCommon* other = dynamic_cast<ZMDataCommon*>(from);
    if (other == this)
        return;
    RemoveAll();
    if (other != nullptr)
        for (const auto& slot : other->mSlots)
            mSlots.push_back(std::make_unique<CSlugItem>(*slot));
    Changed();
}

CSlugItem* ZMDataCommon::FindSlugbyID(long id)
{
    for (const auto& slot : mSlots)
        if (slot->ID() == static_cast<int32_t>(id))
            return slot.get();
    return nullptr;
}

const CSlugItem* ZMDataCommon::SlotAt(long index) const
{
    if (index < 0 || index >= static_cast<long>(mSlots.size()))
        return nullptr;
    return mSlots[static_cast<size_t>(index)].get();
}

void ZMDataCommon::RemoveSlugbyID(long id)
{
    mSlots.erase(std::remove_if(mSlots.begin(), mSlots.end(),
                                [id](const std::unique_ptr<CSlugItem>& s) { return s->ID() == static_cast<int32_t>(id); }),
                 mSlots.end());
}

void ZMDataCommon::SetBytes(long id, void* bytes, unsigned long length)
{
    // A store full to what its persistent form can count takes no new id: writing more
    // would wrap the count and lose every slot when the document is read again.
    if (FindSlugbyID(id) == nullptr && static_cast<long>(mSlots.size()) >= kMaxSlots)
        return;
    RemoveSlugbyID(id);
    auto slot = std::make_unique<CSlugItem>(static_cast<int32_t>(id));
    slot->Set(bytes, length);
    mSlots.push_back(std::move(slot));
    Changed();
}

void ZMDataCommon::GetBytes(long id, void* buffer, unsigned long capacity)
{
    const CSlugItem* slot = FindSlugbyID(id);
    if (slot == nullptr || buffer == nullptr || slot->Length() == 0)
        return;
    memcpy(buffer, slot->Bytes(), std::min<unsigned long>(slot->Length(), capacity));
}

int32_t ZMDataCommon::GetLength(long id)
{
    const CSlugItem* slot = FindSlugbyID(id);
    return slot == nullptr ? 0 : static_cast<int32_t>(slot->Length());
}

void ZMDataCommon::Dispose(long id)
{
    RemoveSlugbyID(id);
    Changed();
}
