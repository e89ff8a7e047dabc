// UTreeListRowPool.cpp — CTreeListRowPool: slots cut from blocks of the heap's own, a free
// list through the free slots, and the header before every object that says where it goes back.
#include "dialog/UTreeListRowPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "QMExtensions.h"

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
// A list that fills this many blocks of the heap's is a long one: its further blocks are runs
// of fresh pages, each as long as the pool so far up to kLargeMost.
constexpr size_t kHeapBlocks = 8;
constexpr size_t kLargeMost = 8 * 1024 * 1024;
// The pages of a large block are asked for this many bytes at a time, ahead of the slots.
constexpr size_t kPageRun = 256 * 1024;
// A large block of at least kHugeFrom bytes is mapped whole huge pages long at a huge page's
// boundary and advised for huge pages.
constexpr size_t kHugeFrom = kQMHugePageBytes / 2;

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;   // the same request on systems whose headers predate it
#endif
// Cleared when the system does not know the request: its pages are then faulted one by one.
bool gPopulateKnown = true;

size_t PageBytes()
{
    static const size_t page = [] {
        long bytes = sysconf(_SC_PAGESIZE);
        return bytes > 0 ? static_cast<size_t>(bytes) : size_t{4096};
    }();
    return page;
}

// Fresh pages for a large block of bytes (rounded up to whole pages, or to whole huge pages
// from kHugeFrom on, and bytes set to that length); null when the system gives none.
char* MapBlock(size_t& bytes)
{
    const size_t page = PageBytes();
    if (bytes < kHugeFrom) {
        bytes = (bytes + page - 1) / page * page;
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
    }
    bytes = (bytes + kQMHugePageBytes - 1) / kQMHugePageBytes * kQMHugePageBytes;
    return QMMapHugePages(bytes);
}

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
      mSlotBytes(sizeof(SlotHeader) + mObjectBytes + RoundUp(extraBytes)),
      mBlockSlots(std::max<size_t>(kBlockBytes / mSlotBytes, 1)),
      mBlockBytes(mBlockSlots * mSlotBytes),
      mPieceShift(static_cast<unsigned>(std::bit_width(mBlockBytes)) - 1)
{
    // Whether an offset is a multiple of the slot's length is asked on every lookup of a row
    // (each compare of a sort asks for two): it is told by a multiply instead of a division.
    // An offset is a multiple when its low bits below the length's power of two are clear and
    // the rest, times the inverse of the length's odd part, stays within the multiples' range.
    mSlotShift = static_cast<unsigned>(std::countr_zero(mSlotBytes));
    const uint64_t odd = mSlotBytes >> mSlotShift;
    uint64_t inverse = odd;   // right in the low 3 bits; each step doubles the bits that are
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - odd * inverse;
    mSlotInverse = inverse;
    mSlotMultiples = UINT64_MAX / odd;
}

bool CTreeListRowPool::SlotMultiple(uintptr_t offset) const noexcept
{
    if ((offset & ((uintptr_t{1} << mSlotShift) - 1)) != 0)
        return false;
    return (static_cast<uint64_t>(offset >> mSlotShift) * mSlotInverse) <= mSlotMultiples;
}

CTreeListRowPool::~CTreeListRowPool()
{
    for (const Block& block : mBlocks) {
        if (block.mapped)
            munmap(block.base, block.bytes);
        else
            std::free(block.base);
    }
}

CTreeListRowPool* CTreeListRowPool::Make(size_t objectBytes, size_t extraBytes) noexcept
{
    return new (std::nothrow) CTreeListRowPool(objectBytes, extraBytes);
}

namespace {
size_t PieceSlot(uintptr_t key, size_t mask)
{
    const uint64_t mixed = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(mixed ^ (mixed >> 29)) & mask;
}
}  // namespace

void CTreeListRowPool::IndexPiece(uintptr_t piece, uintptr_t base, size_t bytes) noexcept
{
    const size_t mask = mPieces.size() - 1;
    for (size_t at = PieceSlot(piece + 1, mask);; at = (at + 1) & mask) {
        Piece& entry = mPieces[at];
        if (entry.key == 0) {
            entry.key = piece + 1;
            entry.bases[0] = base;
            entry.bytes[0] = bytes;
            ++mPiecesUsed;
            return;
        }
        if (entry.key == piece + 1) {
            // A piece's second block: blocks do not overlap and none is shorter than a piece.
            entry.bases[1] = base;
            entry.bytes[1] = bytes;
            return;
        }
    }
}

void CTreeListRowPool::Index(uintptr_t base, size_t bytes) noexcept
{
    const uintptr_t first = base >> mPieceShift;
    const uintptr_t last = (base + bytes - 1) >> mPieceShift;
    const size_t adding = static_cast<size_t>(last - first) + 1;
    // The table stays at most half full, so that a probe for an address of no block ends soon.
    if ((mPiecesUsed + adding) * 2 > mPieces.size()) {
        size_t size = std::max<size_t>(mPieces.size(), 16);
        while ((mPiecesUsed + adding) * 2 > size)
            size *= 2;
        std::vector<Piece> old(size, Piece{});
        old.swap(mPieces);
        mPiecesUsed = 0;
        const size_t mask = size - 1;
        for (const Piece& entry : old) {
            if (entry.key == 0)
                continue;
            size_t at = PieceSlot(entry.key, mask);
            while (mPieces[at].key != 0)
                at = (at + 1) & mask;
            mPieces[at] = entry;
            ++mPiecesUsed;
        }
    }
    for (uintptr_t piece = first; piece <= last; ++piece)
        IndexPiece(piece, base, bytes);
}

uintptr_t CTreeListRowPool::BlockOf(uintptr_t header) const noexcept
{
    // The newest block first, then the one last found: a row being added lies in the one, its
    // parent or the rows drawn or compared in turn mostly in the other.
    if (header - reinterpret_cast<uintptr_t>(mNewest) < static_cast<size_t>(mEnd - mNewest))
        return reinterpret_cast<uintptr_t>(mNewest);
    if (header - mLastBase < mLastBytes)
        return mLastBase;
    if (mPieces.empty())
        return 0;
    const uintptr_t key = (header >> mPieceShift) + 1;
    const size_t mask = mPieces.size() - 1;
    for (size_t at = PieceSlot(key, mask); mPieces[at].key != 0; at = (at + 1) & mask) {
        const Piece& entry = mPieces[at];
        if (entry.key != key)
            continue;
        for (int i = 0; i < 2; ++i)
            if (entry.bases[i] != 0 && header >= entry.bases[i] && header - entry.bases[i] < entry.bytes[i]) {
                mLastBase = entry.bases[i];
                mLastBytes = entry.bytes[i];
                return entry.bases[i];
            }
        return 0;
    }
    return 0;
}

bool CTreeListRowPool::Grow() noexcept
{
    // Blocks of the heap's first; beyond them, fresh pages as many as the pool holds so far
    // (a slot at least, and never less than a block of the heap's), rounded up to whole
    // huge pages from kHugeFrom on.
    size_t slots = mBlockSlots;
    size_t bytes = mBlockBytes;
    char* base = nullptr;
    bool mapped = false;
    if (mBlocks.size() >= kHeapBlocks) {
        const size_t want = std::max(std::min(mHeldBytes, kLargeMost), mBlockBytes);
        bytes = std::max<size_t>(want / mSlotBytes, 1) * mSlotBytes;
        base = MapBlock(bytes);
        mapped = base != nullptr;
        slots = bytes / mSlotBytes;
    }
    if (base == nullptr) {
        slots = mBlockSlots;
        bytes = mBlockBytes;
        base = static_cast<char*>(std::aligned_alloc(16, mBlockBytes));
        if (base == nullptr)
            return false;
    }
    Block block{base, slots, bytes, mapped};
    // Kept by address, so that Marked lists the objects in the order of their slots.
    auto at = std::upper_bound(mBlocks.begin(), mBlocks.end(), base,
                               [](const char* b, const Block& other) { return b < other.base; });
    size_t before = mBlocks.size();
    mBlocks.insert(at, block);
    if (mBlocks.size() == before) {
        if (mapped)
            munmap(base, bytes);
        else
            std::free(base);
        return false;
    }
    // Indexed by the length its slots cover: a tail of the last page holds no slot.
    Index(reinterpret_cast<uintptr_t>(base), slots * mSlotBytes);
    mHeldBytes += bytes;
    if (mapped)
        ++mLargeBlocks;
    // The slots are handed out in address order as they are first taken: nothing of them is
    // written before.
    mNewest = base;
    mNext = base;
    mEnd = base + slots * mSlotBytes;
    mReady = base;
    mNewestMapped = mapped;
    return true;
}

void CTreeListRowPool::ReadyPagesFor(char* header) noexcept
{
    // The run of pages after those ready is asked for at once: the system fills it in one go
    // instead of faulting each page as the slots reach it.
    const char* need = header + mSlotBytes;
    while (mReady < need && mReady < mEnd) {
        const size_t run = std::min<size_t>(kPageRun, static_cast<size_t>(mEnd - mReady));
        if (gPopulateKnown && madvise(mReady, run, kPopulateWrite) != 0) {
            if (errno == EINVAL)
                gPopulateKnown = false;
        } else if (gPopulateKnown) {
            ++mPageRuns;
        }
        mReady += run;
    }
}

void* CTreeListRowPool::TakeSlot() noexcept
{
    void* header = mFree;
    if (header != nullptr) {
        mFree = NextFree(header);
    } else {
        if (mNext == mEnd && !Grow())
            return nullptr;
        header = mNext;
        mNext += mSlotBytes;
        if (mNewestMapped)
            ReadyPagesFor(static_cast<char*>(header));
        static_cast<SlotHeader*>(header)->pool = this;
    }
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
    // The address is compared as a number: only once it lies in one of the pool's blocks is
    // anything read there. The block is found through the piece of the address space the
    // header lies in, whatever the number of blocks.
    const uintptr_t header = reinterpret_cast<uintptr_t>(object) - sizeof(SlotHeader);
    const uintptr_t base = BlockOf(header);
    if (base == 0 || !SlotMultiple(header - base) || !EverTaken(header))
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
            if (!EverTaken(reinterpret_cast<uintptr_t>(block.base + i * mSlotBytes)))
                break;   // the newest block's slots from here on were never handed out
            auto* header = reinterpret_cast<SlotHeader*>(block.base + i * mSlotBytes);
            if (header->taken != 0 && header->mark != 0)
                out.push_back(ObjectOf(header));
        }
}
