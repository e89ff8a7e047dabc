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

void CUniNamedContainer::AddName(std::string_view name)
{
    if ((mNameCount + 1) * 2 > mSlots.size())
        GrowSlots();
    const uint64_t hash = NameHash(name);
    Slot& slot = SlotFor(name, hash);
    if (slot.name != nullptr)
        return;
    // The copies are cut from chunks, one after another, so that names added together lie
    // together.
    const size_t need = name.size() + 1;
    if (need > mNameRoom) {
        const size_t chunk = need > 16384 ? need : 16384;
        mNameChunks.emplace_back(new char[chunk]);
        mNameCut = mNameChunks.back().get();
        mNameRoom = chunk;
    }
    memcpy(mNameCut, name.data(), name.size());
    mNameCut[name.size()] = 0;
    slot = Slot{hash, mNameCut, name.size()};
    mNameCut += need;
    mNameRoom -= need;
    ++mNameCount;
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
    if (mNameCount != 0) {
        const std::string_view key = KeptName(name);
        if (SlotFor(key, NameHash(key)).name != nullptr)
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
