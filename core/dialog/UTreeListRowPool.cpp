// UTreeListRowPool.cpp — CTreeListRowPool: slots cut from blocks of the heap's own, a free
// list through the free slots, and the header before every object that says where it goes back.
#include "dialog/UTreeListRowPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Before every object: its pool (null for one from the heap), whether it is taken, the
// owner's flag. Sixteen bytes, so that the object keeps the heap's alignment.
struct alignas(16) SlotHeader {
    CTreeListRowPool* pool;
    uint32_t taken;
    uint32_t mark;
};
static_assert(sizeof(SlotHeader) == 16);

// Blocks stay below the size the C heap serves by mapping fresh pages: a block of the heap's
// own reuses memory the program gave back before, where fresh pages would each be faulted in
// and cleared, and a block given back stays in the heap for what comes next.
constexpr size_t kBlockBytes = 96 * 1024;

size_t RoundUp(size_t bytes)
{
    return (bytes + 15) & ~static_cast<size_t>(15);
}

SlotHeader* HeaderOf(const void* object)
{
    return reinterpret_cast<SlotHeader*>(const_cast<char*>(static_cast<const char*>(object)) - sizeof(SlotHeader));
}

void* ObjectOf(void* header)
{
    return static_cast<char*>(header) + sizeof(SlotHeader);
}

void*& NextFree(void* header)
{
    return *static_cast<void**>(ObjectOf(header));
}

}  // namespace

CTreeListRowPool::CTreeListRowPool(size_t objectBytes, size_t extraBytes) noexcept
    : mObjectBytes(RoundUp(objectBytes < sizeof(void*) ? sizeof(void*) : objectBytes)),
      mSlotBytes(sizeof(SlotHeader) + mObjectBytes + RoundUp(extraBytes))
{
}

CTreeListRowPool::~CTreeListRowPool()
{
    for (const Block& block : mBlocks)
        std::free(block.base);
}

CTreeListRowPool* CTreeListRowPool::Make(size_t objectBytes, size_t extraBytes) noexcept
{
    return new (std::nothrow) CTreeListRowPool(objectBytes, extraBytes);
}

bool CTreeListRowPool::Grow() noexcept
{
    const size_t slots = std::max<size_t>(kBlockBytes / mSlotBytes, 1);
    auto* base = static_cast<char*>(std::aligned_alloc(16, slots * mSlotBytes));
    if (base == nullptr)
        return false;
    Block block{base, slots};
    // Kept by address: Holds finds the block of an address by halving.
    auto at = std::upper_bound(mBlocks.begin(), mBlocks.end(), base,
                               [](const char* b, const Block& other) { return b < other.base; });
    size_t before = mBlocks.size();
    mBlocks.insert(at, block);
    if (mBlocks.size() == before) {
        std::free(base);
        return false;
    }
    // The new slots go onto the free list last first, so that they are taken in address order.
    for (size_t i = slots; i-- > 0;) {
        auto* header = reinterpret_cast<SlotHeader*>(base + i * mSlotBytes);
        header->pool = this;
        header->taken = 0;
        header->mark = 0;
        NextFree(header) = mFree;
        mFree = header;
    }
    return true;
}

void* CTreeListRowPool::TakeSlot() noexcept
{
    if (mFree == nullptr && !Grow())
        return nullptr;
    void* header = mFree;
    mFree = NextFree(header);
    auto* h = static_cast<SlotHeader*>(header);
    h->taken = 1;
    h->mark = 0;
    ++mTaken;
    return ObjectOf(header);
}

void* CTreeListRowPool::Take(CTreeListRowPool* pool, size_t bytes) noexcept
{
    if (pool != nullptr && bytes <= pool->mObjectBytes && !pool->mDropped)
        return pool->TakeSlot();
    auto* header = static_cast<SlotHeader*>(std::malloc(sizeof(SlotHeader) + bytes));
    if (header == nullptr)
        return nullptr;
    header->pool = nullptr;
    header->taken = 1;
    header->mark = 0;
    return ObjectOf(header);
}

void CTreeListRowPool::GiveSlot(void* header) noexcept
{
    auto* h = static_cast<SlotHeader*>(header);
    h->taken = 0;
    h->mark = 0;
    NextFree(header) = mFree;
    mFree = header;
    --mTaken;
    if (mDropped && mTaken == 0)
        delete this;
}

void CTreeListRowPool::Give(void* object) noexcept
{
    if (object == nullptr)
        return;
    SlotHeader* header = HeaderOf(object);
    if (header->pool != nullptr)
        header->pool->GiveSlot(header);
    else
        std::free(header);
}

void CTreeListRowPool::Drop() noexcept
{
    mDropped = true;
    if (mTaken == 0)
        delete this;
}

bool CTreeListRowPool::Holds(const void* object) const noexcept
{
    if (object == nullptr)
        return false;
    const char* header = static_cast<const char*>(object) - sizeof(SlotHeader);
    auto inside = [&](const Block& block) {
        return header >= block.base && static_cast<size_t>(header - block.base) < block.slots * mSlotBytes;
    };
    // Rows asked about one after the other often share a block, and a sort asks about two rows
    // in turn: the two blocks found last are tried first.
    size_t found = mBlocks.size();
    for (size_t last : mLastBlocks)
        if (last < mBlocks.size() && inside(mBlocks[last]))
            found = last;
    if (found == mBlocks.size()) {
        auto after = std::upper_bound(mBlocks.begin(), mBlocks.end(), header,
                                      [](const char* at, const Block& block) { return at < block.base; });
        if (after == mBlocks.begin())
            return false;
        found = static_cast<size_t>(after - mBlocks.begin()) - 1;
        mLastBlocks[1] = mLastBlocks[0];
        mLastBlocks[0] = found;
    }
    const Block& block = mBlocks[found];
    const size_t offset = static_cast<size_t>(header - block.base);
    if (offset >= block.slots * mSlotBytes || offset % mSlotBytes != 0)
        return false;
    return reinterpret_cast<const SlotHeader*>(header)->taken != 0;
}

void* CTreeListRowPool::Extra(void* object, size_t bytes) noexcept
{
    if (object == nullptr)
        return nullptr;
    CTreeListRowPool* pool = HeaderOf(object)->pool;
    if (pool == nullptr || pool->mSlotBytes - sizeof(SlotHeader) - pool->mObjectBytes < bytes)
        return nullptr;
    return static_cast<char*>(object) + pool->mObjectBytes;
}

void CTreeListRowPool::SetMark(void* object, bool on) noexcept
{
    if (object != nullptr)
        HeaderOf(object)->mark = on ? 1 : 0;
}

bool CTreeListRowPool::Mark(const void* object) noexcept
{
    return object != nullptr && HeaderOf(object)->mark != 0;
}

void CTreeListRowPool::Marked(std::vector<void*>& out) const
{
    for (const Block& block : mBlocks)
        for (size_t i = 0; i < block.slots; ++i) {
            auto* header = reinterpret_cast<SlotHeader*>(block.base + i * mSlotBytes);
            if (header->taken != 0 && header->mark != 0)
                out.push_back(ObjectOf(header));
        }
}
