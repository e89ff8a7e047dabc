// UUniNamedContainer.cpp — CUniNamedContainer: block-wise filling of a named array.
#include "tracker/UUniNamedContainer.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {
// A name as the named array keeps it: its first kZIMNamedArrayMaxName bytes.
std::string_view KeptName(const char* name)
{
    return std::string_view(name, strnlen(name, static_cast<size_t>(kZIMNamedArrayMaxName)));
}
}  // namespace

uint64_t CUniNamedContainer::NameHash(std::string_view name) const
{
    // Over the folded bytes when case does not count, so that names equal without case hash
    // alike.
    if (mCaseSensitive != 0)
        return QMNameHash(name.data(), name.size());
    return QMFoldedNameHash(name.data(), name.size(), mFold);
}

bool CUniNamedContainer::NameEqual(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    if (mCaseSensitive != 0)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i) {
        if (mFold.byte[static_cast<unsigned char>(a[i])] != mFold.byte[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

CUniNamedContainer::Slot& CUniNamedContainer::SlotFor(std::string_view name, uint64_t hash)
{
    const size_t mask = mSlots.size() - 1;
    const uint16_t tag = TagOf(hash);
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        Slot& slot = mSlots[i];
        if (slot.at == 0 ||
            (slot.tag == tag && NameEqual(std::string_view(NameAt(slot.at - 1), slot.length), name)))
            return slot;
    }
}

void CUniNamedContainer::GrowSlots()
{
    // Filled again from the names in the order they came, whose hashes lie one after the
    // other: the old table is not read.
    mSlots.assign(mSlots.empty() ? 64 : mSlots.size() * 2, Slot{0, 0, 0});
    const size_t mask = mSlots.size() - 1;
    for (const Added& added : mAdded) {
        size_t i = static_cast<size_t>(added.hash) & mask;
        while (mSlots[i].at != 0)
            i = (i + 1) & mask;
        mSlots[i] = Slot{added.at + 1, added.length, TagOf(added.hash)};
    }
}

void CUniNamedContainer::AddName(std::string_view name)
{
    if ((mAdded.size() + 1) * 2 > mSlots.size())
        GrowSlots();
    const uint64_t hash = NameHash(name);
    Slot& slot = SlotFor(name, hash);
    if (slot.at != 0)
        return;
    // The copies are cut from chunks, one after another, so that names added together lie
    // together.
    const uint32_t need = static_cast<uint32_t>(name.size()) + 1;
    if (need > mNameRoom) {
        mNameChunks.emplace_back(new char[kNameChunkBytes]);
        mNameCut = static_cast<uint32_t>(mNameChunks.size() - 1) << kNameChunkBits;
        mNameRoom = kNameChunkBytes;
    }
    char* copy = mNameChunks.back().get() + (mNameCut & (kNameChunkBytes - 1));
    memcpy(copy, name.data(), name.size());
    copy[name.size()] = 0;
    const uint16_t length = static_cast<uint16_t>(name.size());
    slot = Slot{mNameCut + 1, length, TagOf(hash)};
    mAdded.push_back(Added{hash, mNameCut, length});
    mNameCut += need;
    mNameRoom -= need;
}

CUniNamedContainer::CUniNamedContainer(CZIMUniNamedArray* target)
    : mTarget(target)
{
    mCaseSensitive = target != nullptr ? target->IsCaseSensitive() : 1;
    mFold.Load();
    mTargetHadEntries = target != nullptr && target->GetData(0L) != nullptr;
    mBlock.reset(new (std::nothrow) UZIMUniNamedArrayNoRelease(mCaseSensitive));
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
    if (mBlock == nullptr || mBlock->AddZIMUniNamedArrayItem(name, item) == 0)
        return 0;
    AddName(KeptName(name));
    return 1;
}

ZIMBool CUniNamedContainer::Exist(char* name)
{
    if (name == nullptr)
        return 0;
    if (!mAdded.empty()) {
        const std::string_view key = KeptName(name);
        if (SlotFor(key, NameHash(key)).at != 0)
            return 1;
    }
    return mTargetHadEntries && mTarget->Exist(name) ? 1 : 0;
}

void CUniNamedContainer::FinishBlock()
{
    // The block's records move as they lie, without sorting the block: the target sorts
    // once, when it is read. Destroying the block frees its names, not the items, which now
    // belong to the target. When the target cannot grow, the block stays as it is and the
    // next move takes its entries along.
    if (mBlock != nullptr && mTarget != nullptr && !mTarget->AddDataOf(*mBlock)) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return;
    }
    mBlock.reset(new (std::nothrow) UZIMUniNamedArrayNoRelease(mCaseSensitive));
}
