// UUniNamedContainer.cpp — CUniNamedContainer: block-wise filling of a named array.
#include "tracker/UUniNamedContainer.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/ZIM_globale.h"

namespace {

// The named array's compare without case maps each byte through the C library's tolower.
inline unsigned char FoldedByte(char c)
{
    return static_cast<unsigned char>(tolower(static_cast<unsigned char>(c)));
}

}  // namespace

uint64_t CUniNamedContainer::NameHash(std::string_view name) const
{
    // FNV-1a, over the folded bytes when case does not count, so that names equal without case
    // hash alike.
    uint64_t h = 14695981039346656037ull;
    if (mCaseSensitive != 0) {
        for (char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
    } else {
        for (char c : name) {
            h ^= FoldedByte(c);
            h *= 1099511628211ull;
        }
    }
    return h;
}

bool CUniNamedContainer::NameEqual(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    if (mCaseSensitive != 0)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldedByte(a[i]) != FoldedByte(b[i]))
            return false;
    }
    return true;
}

CUniNamedContainer::Slot& CUniNamedContainer::SlotFor(std::string_view name, uint64_t hash)
{
    const size_t mask = mSlots.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        Slot& slot = mSlots[i];
        if (slot.name == nullptr ||
            (slot.hash == hash && NameEqual(std::string_view(slot.name, slot.length), name)))
            return slot;
    }
}

void CUniNamedContainer::GrowSlots()
{
    std::vector<Slot> old(mSlots.empty() ? 64 : mSlots.size() * 2, Slot{0, nullptr, 0});
    old.swap(mSlots);
    const size_t mask = mSlots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.name == nullptr)
            continue;
        size_t i = static_cast<size_t>(slot.hash) & mask;
        while (mSlots[i].name != nullptr)
            i = (i + 1) & mask;
        mSlots[i] = slot;
    }
}

char* CUniNamedContainer::CopyName(std::string_view name)
{
    // The copies are cut from chunks, one after another, so that names added together lie
    // together.
    const size_t need = name.size() + 1;
    if (need > mNameRoom) {
        const size_t chunk = need > 16384 ? need : 16384;
        mNameChunks.emplace_back(new char[chunk]);
        mNameCut = mNameChunks.back().get();
        mNameRoom = chunk;
    }
    char* copy = mNameCut;
    memcpy(copy, name.data(), name.size());
    copy[name.size()] = 0;
    mNameCut += need;
    mNameRoom -= need;
    return copy;
}

char* CUniNamedContainer::AddName(std::string_view name)
{
    if ((mNameCount + 1) * 2 > mSlots.size())
        GrowSlots();
    const uint64_t hash = NameHash(name);
    Slot& slot = SlotFor(name, hash);
    if (slot.name != nullptr)
        return nullptr;
    char* copy = CopyName(name);
    slot = Slot{hash, copy, name.size()};
    ++mNameCount;
    return copy;
}

CUniNamedContainer::CUniNamedContainer(CZIMUniNamedArray* target)
    : mTarget(target)
{
    mCaseSensitive = target != nullptr ? target->IsCaseSensitive() : 1;
    mTargetHadEntries = target != nullptr && target->GetData(0L) != nullptr;
}

CUniNamedContainer::~CUniNamedContainer() = default;

ZIMBool CUniNamedContainer::AddZIMUniNamedArrayItem(char* name, CZIMUniNamedArrayItem* item)
{
    if (mCounter > kUniNamedBlockLimit) {
        FinishBlock();
        mCounter = 0;
    } else {
        ++mCounter;
    }
    if (item == nullptr)
        return 0;
    // The target's own rule for a name, checked here so that the caller learns at once
    // whether the entry will go in: a name the target could not take is refused now.
    if (name == nullptr || strlen(name) > static_cast<size_t>(kZIMNamedArrayMaxName)) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_BadName));
        return 0;
    }
    // The entry moves under the name as it was given: a name the set knows already (the same
    // under the case rule, not always byte for byte) is copied again.
    const std::string_view given(name);
    char* kept = AddName(given);
    mBlock.push_back({kept != nullptr ? kept : CopyName(given), item});
    return 1;
}

ZIMBool CUniNamedContainer::Exist(char* name)
{
    if (name == nullptr)
        return 0;
    if (mNameCount != 0) {
        const std::string_view key(name);
        if (SlotFor(key, NameHash(key)).name != nullptr)
            return 1;
    }
    return mTargetHadEntries && mTarget->Exist(name) ? 1 : 0;
}

void CUniNamedContainer::FinishBlock()
{
    // The block's entries in the order they came: the target sorts its entries when it is
    // read, so the block itself is never sorted. The items now belong to the target.
    if (mTarget != nullptr) {
        for (const BlockEntry& entry : mBlock)
            mTarget->AddZIMUniNamedArrayItem(entry.name, entry.item);
    }
    mBlock.clear();
}
