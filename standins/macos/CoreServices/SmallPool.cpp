// SmallPool.cpp — the small-block pool behind relocatable blocks and the core's container
// items: blocks of up to 256 bytes in 16-byte classes.
//
// Ordinarily a block comes from a free list of its class kept per thread, so that building
// and dropping many small objects neither walks the C heap's bins nor gives pages back to the
// system and faults them in again. A thread that holds too many free blocks of a class keeps
// those it freed last and hands the rest back as one chain, and a thread's free blocks go back
// as chains when it ends; a thread that runs short takes a whole chain, so no list of blocks
// that have long gone cold is walked one by one. Nor is the list walked to find where the half
// it keeps ends: the block that made the list one longer than half is remembered as it is
// freed, so the older half is cut off there. The chunks are never released, so no block
// is ever lost.
//
// Free-list chunks are cut from regions the pool maps itself, a few megabytes at a time and in
// huge pages where the system gives them, and a new chunk is laid out a page at a time as its
// blocks are asked for: a page is first written just before its blocks are handed out. What a thread that ends has not laid out goes back untouched,
// for the next thread that runs short of that class.
//
// Inside a sequential span (a container being read from a stream) blocks of every class are
// cut one after the other from an arena chunk instead, so that what is read together lies
// together in memory, and walking or dropping it later runs through memory in order. An
// arena chunk counts its live blocks and goes back with its last one, on whichever thread
// that is, to a list of idle arena chunks that the next arena chunk is taken from: arena
// chunks too are cut from the pool's regions and never released, so that objects cut anew
// take the pages of those dropped before them rather than fresh ones. The count is kept without an atomic operation per block where
// it can be: the thread cutting a chunk holds as many counts as the chunk can have blocks and
// gives back what it did not cut when it leaves the chunk, and inside a release span (a
// container being dropped) a thread adds up its frees of one chunk and takes them off the
// chunk's count together, when it frees a block of another chunk and when the span ends.
//
// Every chunk is aligned to its size and starts with a header, so a block finds its chunk.
// Sanitizer builds use the C heap, so that its checks see every block.
#include "QMExtensions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGranule = 16;
constexpr size_t kClasses = 16;             // blocks of 16 to 256 bytes
constexpr size_t kLargest = kGranule * kClasses;
constexpr size_t kChunkBytes = 64 * 1024;   // aligned to its size
constexpr size_t kRegionBytes = 4 * 1024 * 1024;  // mapped at once and cut into free-list chunks
static_assert(kRegionBytes % kQMHugePageBytes == 0 && kQMHugePageBytes % kChunkBytes == 0);
constexpr size_t kPageBytes = 4096;         // a new chunk is laid out this much at a time
constexpr size_t kArenaAhead = 1024;        // how far ahead of its cut an arena is fetched
constexpr size_t kCacheLimit = 4096;        // free blocks a thread keeps per class
constexpr size_t kKeptHalf = kCacheLimit / 2;

enum : uint32_t { kFreeListChunk = 0x46524545, kArenaChunk = 0x4152454E };

// The counts the thread cutting an arena chunk holds: one more than the blocks the chunk
// can have, so that the chunk stays while the thread cuts from it.
constexpr uint32_t kArenaHold = static_cast<uint32_t>(kChunkBytes / kGranule);
static_assert((kChunkBytes - kGranule) / kGranule < kArenaHold, "a chunk holds fewer blocks than its hold");

struct ChunkHeader {
    uint32_t kind;
    // Arena chunks: live blocks, plus what the thread cutting from it holds back of its
    // kArenaHold, minus the frees a thread has added up but not yet taken off.
    std::atomic<uint32_t> live;
    ChunkHeader* next;           // free-list chunks: every one, so all stay reachable
};
static_assert(sizeof(ChunkHeader) <= kGranule, "the header takes the first granule of a chunk");

struct FreeBlock {
    FreeBlock* next;
};

// A chain of free blocks of one class handed back, and how many it holds.
struct FreeChain {
    FreeBlock* head;
    size_t count;
};

struct Shared {
    std::mutex lock;
    std::vector<FreeChain> chains[kClasses];
    std::atomic<size_t> chainCounts[kClasses] = {};  // chains[c].size(), to look without the lock
    // Parts of chunks not laid out yet, left by threads that ended: the first block and the
    // end of the last.
    std::vector<std::pair<char*, char*>> spans[kClasses];
    ChunkHeader* chunks = nullptr;
    std::vector<ChunkHeader*> idleArenas;  // arena chunks whose blocks have all gone back
    char* regionCut = nullptr;  // the rest of the newest region, not yet cut into chunks
    char* regionEnd = nullptr;
};

Shared& TheShared()
{
    static Shared& shared = *new Shared;  // never destroyed: blocks may be freed during exit
    return shared;
}

// Maps a region aligned to a huge page (and so to the chunk size), advised for huge pages: its
// pages are first touched in bursts as chunks are laid out, and a huge page takes one fault
// where 4 KB pages take 512.
bool MapRegion(Shared& shared)
{
    char* aligned = QMMapHugePages(kRegionBytes);
    if (aligned == nullptr)
        return false;
    shared.regionCut = aligned;
    shared.regionEnd = aligned + kRegionBytes;
    return true;
}

std::atomic<long> gArenaChunksLive{0};  // for the test face

// A chunk of kind, under the shared lock: an idle arena chunk for an arena chunk where there
// is one, else the next chunk of the pool's own regions, else (no region can be mapped) one
// from the C heap.
ChunkHeader* NewChunk(uint32_t kind, Shared& shared)
{
    void* memory = nullptr;
    if (kind == kArenaChunk && !shared.idleArenas.empty()) {
        memory = shared.idleArenas.back();
        shared.idleArenas.pop_back();
    } else if (shared.regionCut != shared.regionEnd || MapRegion(shared)) {
        memory = shared.regionCut;
        shared.regionCut += kChunkBytes;
    } else {
        memory = aligned_alloc(kChunkBytes, kChunkBytes);
    }
    if (memory == nullptr)
        return nullptr;
    ChunkHeader* h = new (memory) ChunkHeader;
    h->kind = kind;
    h->live.store(kind == kArenaChunk ? kArenaHold : 0, std::memory_order_relaxed);
    if (kind == kArenaChunk)
        gArenaChunksLive.fetch_add(1, std::memory_order_relaxed);
    h->next = nullptr;
    return h;
}

ChunkHeader* ChunkOf(void* block)
{
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kChunkBytes} - 1));
}

void DropArenaReferences(ChunkHeader* h, uint32_t n)
{
    if (h->live.fetch_sub(n, std::memory_order_acq_rel) == n) {
        gArenaChunksLive.fetch_sub(1, std::memory_order_relaxed);
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.idleArenas.push_back(h);
    }
}

// A thread's own lists. Trivially destroyed and set up before first use, so reaching it is
// one thread-local access with no guard; what it holds goes back when the thread ends through
// tCacheReturn, which a thread takes on the first time it needs a new block or frees one.
struct Cache {
    FreeBlock* lists[kClasses] = {};
    size_t counts[kClasses] = {};
    // The block freed when the list of its class grew to kKeptHalf + 1, which has kKeptHalf
    // blocks below it for as long as the list is longer than kKeptHalf; none when a list was
    // filled whole with more than kKeptHalf blocks.
    FreeBlock* halfMarks[kClasses] = {};
    // The part of the class's newest chunk not yet laid out as free blocks: its first block
    // and the end of its last whole block.
    char* fresh[kClasses] = {};
    char* freshEnd[kClasses] = {};
    int sequential = 0;             // depth of sequential spans
    bool returnsAtExit = false;     // tCacheReturn is set up for this thread
    ChunkHeader* arena = nullptr;   // the arena chunk being cut
    char* cut = nullptr;
    char* fetched = nullptr;        // the arena chunk has been asked of memory up to here
    char* end = nullptr;
    uint32_t arenaHeld = 0;         // counts of the arena chunk held for blocks not cut yet
    int releasing = 0;              // depth of release spans
    ChunkHeader* freedChunk = nullptr;  // the arena chunk whose frees are being added up
    uint32_t freedCount = 0;
};

thread_local Cache tCache;

// Takes the frees the thread has added up off their chunk's count.
void SettleFreed(Cache& t)
{
    if (t.freedChunk != nullptr)
        DropArenaReferences(t.freedChunk, t.freedCount);
    t.freedChunk = nullptr;
    t.freedCount = 0;
}

// Takes the counts the thread holds for blocks it has not cut off the chunk it cuts from,
// and leaves that chunk.
void LeaveArena(Cache& t)
{
    if (t.arena != nullptr)
        DropArenaReferences(t.arena, t.arenaHeld);
    t.arena = nullptr;
    t.arenaHeld = 0;
    t.cut = t.end = t.fetched = nullptr;
}

void AddChain(Shared& shared, size_t c, FreeChain chain)
{
    shared.chains[c].push_back(chain);
    shared.chainCounts[c].store(shared.chains[c].size(), std::memory_order_relaxed);
}

// Lays out the blocks of class c that start in the next page of its newest chunk on the
// thread's list, from the top down, so that they are handed out in address order.
void LayOutPage(Cache& t, size_t c)
{
    const size_t size = (c + 1) * kGranule;
    char* first = t.fresh[c];
    char* pageEnd = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(first) | (kPageBytes - 1)) + 1);
    char* stop = pageEnd < t.freshEnd[c] ? pageEnd : t.freshEnd[c];
    const size_t n = (static_cast<size_t>(stop - first) + size - 1) / size;
    char* next = first + n * size;
    for (char* at = next; at > first;) {
        at -= size;
        FreeBlock* b = reinterpret_cast<FreeBlock*>(at);
        b->next = t.lists[c];
        t.lists[c] = b;
    }
    t.counts[c] += n;
    if (next < t.freshEnd[c]) {
        t.fresh[c] = next;
    } else {
        t.fresh[c] = nullptr;
        t.freshEnd[c] = nullptr;
    }
}

// Hands the thread's arena reference and free blocks back when the thread ends.
struct CacheReturn {
    ~CacheReturn()
    {
        Cache& t = tCache;
        SettleFreed(t);
        LeaveArena(t);
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> hold(shared.lock);
        for (size_t c = 0; c < kClasses; ++c) {
            // The part of a chunk not laid out yet goes back as it is, untouched.
            if (t.fresh[c] != nullptr)
                shared.spans[c].emplace_back(t.fresh[c], t.freshEnd[c]);
            t.fresh[c] = t.freshEnd[c] = nullptr;
            if (t.lists[c] != nullptr)
                AddChain(shared, c, FreeChain{t.lists[c], t.counts[c]});
            t.lists[c] = nullptr;
            t.counts[c] = 0;
            t.halfMarks[c] = nullptr;
        }
    }
    bool armed = false;
};

thread_local CacheReturn tCacheReturn;

[[gnu::noinline]] void ReturnAtExit(Cache& t)
{
    tCacheReturn.armed = true;   // the first use sets it up and registers its destructor
    t.returnsAtExit = true;
}

// Fills the thread's empty list of class c: with a chain handed back, else with the next page
// of the class's newest chunk, else of a chunk a thread that ended left, else of a new chunk. Kept out of line, so that taking a block
// from the list needs no registers saved.
[[gnu::noinline]] bool Refill(Cache& t, size_t c)
{
    if (!t.returnsAtExit)
        ReturnAtExit(t);
    t.halfMarks[c] = nullptr;
    Shared& shared = TheShared();
    if (t.fresh[c] == nullptr || shared.chainCounts[c].load(std::memory_order_relaxed) != 0) {
        std::lock_guard<std::mutex> hold(shared.lock);
        if (!shared.chains[c].empty()) {
            const FreeChain chain = shared.chains[c].back();
            shared.chains[c].pop_back();
            shared.chainCounts[c].store(shared.chains[c].size(), std::memory_order_relaxed);
            t.lists[c] = chain.head;
            t.counts[c] = chain.count;
            return true;
        }
        if (t.fresh[c] == nullptr && !shared.spans[c].empty()) {
            t.fresh[c] = shared.spans[c].back().first;
            t.freshEnd[c] = shared.spans[c].back().second;
            shared.spans[c].pop_back();
        }
        if (t.fresh[c] == nullptr) {
            ChunkHeader* h = NewChunk(kFreeListChunk, shared);
            if (h == nullptr)
                return false;
            h->next = shared.chunks;
            shared.chunks = h;
            const size_t size = (c + 1) * kGranule;
            t.fresh[c] = reinterpret_cast<char*>(h) + kGranule;
            t.freshEnd[c] = t.fresh[c] + (kChunkBytes - kGranule) / size * size;
        }
    }
    LayOutPage(t, c);
    return true;
}

[[gnu::noinline]] void* CutFromArena(Cache& t, size_t size)
{
    if (static_cast<size_t>(t.end - t.cut) < size) {
        Shared& shared = TheShared();
        ChunkHeader* h = nullptr;
        {
            std::lock_guard<std::mutex> hold(shared.lock);
            h = NewChunk(kArenaChunk, shared);
        }
        if (h == nullptr)
            return nullptr;
        if (!t.returnsAtExit)
            ReturnAtExit(t);
        LeaveArena(t);
        t.arena = h;
        t.arenaHeld = kArenaHold;
        t.cut = reinterpret_cast<char*>(h) + kGranule;
        t.fetched = t.cut;
        t.end = reinterpret_cast<char*>(h) + kChunkBytes;
    }
    // The block's count is one of those the thread holds: it stays on the chunk.
    char* block = t.cut;
    t.cut += size;
    --t.arenaHeld;
    // The blocks cut next are asked of memory now, so that they are there to be written when
    // their turn comes: a chunk taken again was last written long ago, and the objects cut
    // together (a record's texts, say) are written as soon as they are cut. Each line of the
    // chunk is asked for once, as the cut comes within kArenaAhead of it.
    char* const horizon = static_cast<size_t>(t.end - t.cut) > kArenaAhead ? t.cut + kArenaAhead : t.end;
    for (; t.fetched < horizon; t.fetched += 64)
        __builtin_prefetch(t.fetched, 1);
    return block;
}

std::atomic<long> gBlocksWalkedToHandBack{0};

// A thread that only frees (blocks made elsewhere) hands its surplus back to the others:
// it keeps the half it freed last, still warm, and the rest goes back as one chain. Grown a
// block at a time, the list is cut below its half mark and the older kKeptHalf blocks go;
// a list filled whole (it may hold more than the limit) is walked to keep kKeptHalf blocks.
[[gnu::noinline]] void HandBackSurplus(Cache& t, size_t c)
{
    FreeBlock* last = t.halfMarks[c];
    size_t handed = kKeptHalf;
    if (last == nullptr) {
        last = t.lists[c];
        for (size_t n = 1; n < kKeptHalf; ++n)
            last = last->next;
        handed = t.counts[c] - kKeptHalf;
        gBlocksWalkedToHandBack.fetch_add(static_cast<long>(kKeptHalf), std::memory_order_relaxed);
    }
    const FreeChain rest{last->next, handed};
    last->next = nullptr;
    t.counts[c] -= handed;
    // Cut below the mark, what is left is kKeptHalf + 1 blocks long: the one on top is the
    // next half mark. Cut after a walk, the next block freed sets it.
    t.halfMarks[c] = t.counts[c] == kKeptHalf + 1 ? t.lists[c] : nullptr;
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> hold(shared.lock);
    AddChain(shared, c, rest);
}

}  // namespace

void* QMSmallAlloc(size_t size)
{
    if (!kPooled || size == 0 || size > kLargest)
        return malloc(size > 0 ? size : 1);
    const size_t c = (size - 1) / kGranule;
    Cache& t = tCache;
    if (t.sequential > 0)
        return CutFromArena(t, (c + 1) * kGranule);
    if (t.lists[c] == nullptr && !Refill(t, c))
        return nullptr;
    FreeBlock* b = t.lists[c];
    t.lists[c] = b->next;
    --t.counts[c];
    // The next block of the class is read when it is handed out; fetched now, it is there
    // by then.
    __builtin_prefetch(t.lists[c]);
    return b;
}

void* QMSmallResize(void* block, size_t oldSize, size_t newSize)
{
    const auto large = [](size_t size) { return !kPooled || size == 0 || size > kLargest; };
    if (block != nullptr && large(oldSize) && large(newSize))
        return realloc(block, newSize > 0 ? newSize : 1);
    void* fresh = QMSmallAlloc(newSize);
    if (fresh == nullptr)
        return nullptr;
    if (block != nullptr)
        memcpy(fresh, block, std::min(oldSize, newSize));
    QMSmallFree(block, oldSize);
    return fresh;
}

void QMSmallFree(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (!kPooled || size == 0 || size > kLargest) {
        free(block);
        return;
    }
    ChunkHeader* h = ChunkOf(block);
    Cache& t = tCache;
    if (h->kind == kArenaChunk) {
        if (t.releasing == 0) {
            DropArenaReferences(h, 1);
            return;
        }
        if (h != t.freedChunk) {
            if (!t.returnsAtExit)
                ReturnAtExit(t);
            SettleFreed(t);
            t.freedChunk = h;
        }
        ++t.freedCount;
        return;
    }
    const size_t c = (size - 1) / kGranule;
    if (!t.returnsAtExit)
        ReturnAtExit(t);
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = t.lists[c];
    t.lists[c] = b;
    const size_t count = ++t.counts[c];
    if (count == kKeptHalf + 1)
        t.halfMarks[c] = b;
    else if (count > kCacheLimit)
        HandBackSurplus(t, c);
}

void QMSmallSequentialBegin()
{
    ++tCache.sequential;
}

void QMSmallSequentialEnd()
{
    if (tCache.sequential > 0)
        --tCache.sequential;
}

void QMSmallReleaseBegin()
{
    ++tCache.releasing;
}

void QMSmallReleaseEnd()
{
    Cache& t = tCache;
    if (t.releasing > 0 && --t.releasing == 0)
        SettleFreed(t);
}

char* QMMapHugePages(size_t bytes)
{
    // Whole pages: the slack after the run can only be given back from a page's start.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    bytes = (bytes + page - 1) / page * page;
    // A huge page more than asked for, so that a boundary lies within; the slack before and
    // after the aligned run goes back at once.
    const size_t mapped = bytes + kQMHugePageBytes;
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(memory);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kQMHugePageBytes - 1) &
                                            ~(uintptr_t{kQMHugePageBytes} - 1));
    if (aligned > start)
        munmap(start, static_cast<size_t>(aligned - start));
    char* end = aligned + bytes;
    if (start + mapped > end)
        munmap(end, static_cast<size_t>(start + mapped - end));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

namespace qm_testing {

long SmallBlocksWalkedToHandBack()
{
    return gBlocksWalkedToHandBack.load(std::memory_order_relaxed);
}

long LiveArenaChunks()
{
    return gArenaChunksLive.load(std::memory_order_relaxed);
}

}  // namespace qm_testing
