// The Memory Manager stand-in: precise sizes, locking, failure injection and moving blocks;
// the small-block pool across threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Carbon/Carbon.h>
#include "testing.h"
#include "QMExtensions.h"

TEST(MemoryManager, BlocksResizePreciselyAndKeepTheirBytes)
{
    long live = qm_testing::LiveHandleCount();
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    memcpy(*h, "abcd", 4);
    SetHandleSize(h, 10);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 10);
    EXPECT_EQ(memcmp(*h, "abcd", 4), 0);
    SetHandleSize(h, 2);
    EXPECT_EQ(GetHandleSize(h), 2);
    EXPECT_EQ(memcmp(*h, "ab", 2), 0);
    EXPECT_EQ(qm_testing::LiveHandleCount(), live + 1);
    DisposeHandle(h);
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

// Small blocks keep their bytes together with the block, larger ones apart: either way a new
// block reads as zeros, even where a written one was before, its bytes are aligned as the heap
// aligns, and they survive growing out of the room they were made with and shrinking back.
TEST(MemoryManager, BlocksOfEverySizeStartZeroedAlignedAndKeepTheirBytes)
{
    const long live = qm_testing::LiveHandleCount();
    for (Size n : {Size{0}, Size{1}, Size{15}, Size{100}, Size{224}, Size{225}, Size{1000}}) {
        SCOPED_TRACE(n);
        Handle h = NewHandle(n);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetHandleSize(h), n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(*h) % 16, 0u);
        std::vector<char> bytes(static_cast<size_t>(n));
        EXPECT_TRUE(n == 0 || memcmp(*h, std::vector<char>(bytes.size(), 0).data(), bytes.size()) == 0);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>('a' + i % 26);
        if (n > 0)
            memcpy(*h, bytes.data(), bytes.size());
        const Size grown = n * 3 + 300;
        SetHandleSize(h, grown);
        ASSERT_EQ(MemError(), noErr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(*h) % 16, 0u);
        EXPECT_EQ(std::string(*h, bytes.size()), std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(std::string(*h + n, static_cast<size_t>(grown - n)), std::string(static_cast<size_t>(grown - n), '\0'));
        SetHandleSize(h, n);
        EXPECT_EQ(GetHandleSize(h), n);
        EXPECT_EQ(std::string(*h, bytes.size()), std::string(bytes.begin(), bytes.end()));
        DisposeHandle(h);
        // A block made again where a written one was reads as zeros too.
        Handle again = NewHandle(n);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(std::string(*again, bytes.size()), std::string(bytes.size(), '\0'));
        memset(*again, 'x', bytes.size());
        DisposeHandle(again);
        // The wide strings take their zeroed room from the cleared form alone.
        Handle cleared = NewHandleClear(n);
        ASSERT_NE(cleared, nullptr);
        EXPECT_EQ(GetHandleSize(cleared), n);
        EXPECT_EQ(std::string(*cleared, bytes.size()), std::string(bytes.size(), '\0'));
        DisposeHandle(cleared);
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

TEST(MemoryManager, LockedBlocksRefuseToMoveAndKeepTheirAddress)
{
    Handle h = NewHandle(8);
    HLockHi(h);
    char* kept = *h;
    EXPECT_TRUE(qm_testing::IsHandleLocked(h));
    SetHandleSize(h, 4096);
    EXPECT_EQ(MemError(), memLockedErr);
    EXPECT_EQ(GetHandleSize(h), 8);
    EXPECT_EQ(*h, kept);
    HUnlock(h);
    qm_testing::SetAlwaysMoveOnResize(true);
    SetHandleSize(h, 8);
    EXPECT_NE(*h, kept) << "the debug switch moves the block on every resize";
    qm_testing::SetAlwaysMoveOnResize(false);
    DisposeHandle(h);
}

TEST(MemoryManager, InjectedFailuresReportMemFull)
{
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(NewHandle(16), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    // A block with its bytes together with it, and one with bytes of their own: a resize that
    // fails leaves either as it was.
    for (Size n : {Size{16}, Size{1000}}) {
        Handle h = NewHandle(n);
        ASSERT_NE(h, nullptr);
        memset(*h, 'k', static_cast<size_t>(n));
        qm_testing::FailNextAllocations(1);
        SetHandleSize(h, n * 40);
        EXPECT_EQ(MemError(), memFullErr) << n;
        EXPECT_EQ(GetHandleSize(h), n);
        EXPECT_EQ(std::string(*h, static_cast<size_t>(n)), std::string(static_cast<size_t>(n), 'k')) << n;
        DisposeHandle(h);
    }
    EXPECT_EQ(NewHandle(-1), nullptr);
}

TEST(MemoryManager, HandAndHandAppendsABlockToItself)
{
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand("xy", &h, 2), noErr);
    EXPECT_EQ(HandAndHand(h, h), noErr);
    ASSERT_EQ(GetHandleSize(h), 4);
    EXPECT_EQ(memcmp(*h, "xyxy", 4), 0);
    DisposeHandle(h);
}

TEST(MemoryManager, SmallBlocksFreedInBulkOrByAnotherThreadAreHandedOutOnceEach)
{
    // Far more blocks than a thread keeps, freed half by the thread that made them and half
    // by one that then ends: all come back in later requests, none twice.
    constexpr size_t kCount = 20000;
    for (size_t size : {size_t{16}, size_t{40}, size_t{256}}) {
        SCOPED_TRACE(size);
        std::vector<void*> blocks;
        for (size_t i = 0; i < kCount; ++i) {
            void* b = QMSmallAlloc(size);
            ASSERT_NE(b, nullptr);
            memset(b, 0xA5, size);
            blocks.push_back(b);
        }
        for (size_t i = 0; i < kCount / 2; ++i)
            QMSmallFree(blocks[i], size);
        std::thread other([&blocks, size] {
            for (size_t i = kCount / 2; i < kCount; ++i)
                QMSmallFree(blocks[i], size);
        });
        other.join();
        std::set<void*> seen;
        for (size_t i = 0; i < 2 * kCount; ++i) {
            void* b = QMSmallAlloc(size);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(seen.insert(b).second) << "handed out twice";
            memset(b, 0x5A, size);
        }
        for (void* b : seen)
            QMSmallFree(b, size);
    }
}

// A thread that only frees a few blocks, fewer than a thread keeps, and ends hands them back:
// once this thread has used up its own, its requests get them again.
TEST(MemoryManager, BlocksFreedByAThreadThatEndsAreHandedOutAgain)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds take small blocks from the C heap, which hands them out as it likes";
#endif
    constexpr size_t kSize = 176;
    std::vector<void*> freed;
    for (int i = 0; i < 5; ++i)
        freed.push_back(QMSmallAlloc(kSize));
    std::thread other([&freed] {
        for (void* b : freed)
            QMSmallFree(b, kSize);
    });
    other.join();
    std::set<void*> waiting(freed.begin(), freed.end());
    std::vector<void*> taken;
    while (!waiting.empty() && taken.size() < 20000) {
        void* b = QMSmallAlloc(kSize);
        ASSERT_NE(b, nullptr);
        waiting.erase(b);
        taken.push_back(b);
    }
    EXPECT_TRUE(waiting.empty()) << "blocks lost with the thread that freed them";
    for (void* b : taken)
        QMSmallFree(b, kSize);
}

// Blocks cut one after the other inside sequential spans give their chunks back once the last
// of a chunk's blocks is freed, whether freed one by one, in bulk inside release spans (in any
// order, the chunks shared between two cuts included) or in bulk by another thread; only the
// chunk the thread still cuts from stays.
TEST(MemoryManager, ArenaChunksGoBackWithTheirLastBlock)
{
    constexpr size_t kSize = 48;
    constexpr size_t kBlocks = 5000;  // several chunks' worth
    auto cut = [] {
        std::vector<void*> blocks;
        QMSmallSequentialBegin();
        for (size_t i = 0; i < kBlocks; ++i)
            blocks.push_back(QMSmallAlloc(kSize));
        QMSmallSequentialEnd();
        for (void* b : blocks)
            memset(b, 0xA5, kSize);
        return blocks;
    };
    auto release = [](std::vector<void*>& blocks) {
        QMSmallReleaseBegin();
        QMSmallReleaseBegin();  // spans nest: the blocks go back at the outer end
        for (void* b : blocks)
            QMSmallFree(b, kSize);
        QMSmallReleaseEnd();
        QMSmallReleaseEnd();
        blocks.clear();
    };
    std::vector<void*> warm = cut();
    release(warm);
    const long held = qm_testing::LiveArenaChunks();

    std::vector<void*> x = cut();
    std::vector<void*> y = cut();
    release(y);
    release(x);
    EXPECT_EQ(qm_testing::LiveArenaChunks(), held) << "freed in bulk, later cut first";

    std::vector<void*> z = cut();
    for (void* b : z)
        QMSmallFree(b, kSize);
    EXPECT_EQ(qm_testing::LiveArenaChunks(), held) << "freed one by one";

    z = cut();
    std::thread([&z, &release] { release(z); }).join();
    EXPECT_EQ(qm_testing::LiveArenaChunks(), held) << "freed in bulk by another thread";
}

// A chunk whose blocks cut that way have all gone back stays with the pool and is cut again
// by the next sequential span, so objects made anew take the memory of those dropped before
// them; a chunk with a block still in use is never cut again while that block lives.
TEST(MemoryManager, ArenaChunksOfDroppedBlocksAreCutAgainButNeverUnderALiveBlock)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds take small blocks from the C heap, which hands them out as it likes";
#endif
    constexpr size_t kSize = 160;
    constexpr size_t kBlocks = 2000;  // a few chunks' worth
    constexpr uintptr_t kChunk = 64 * 1024;
    auto cut = [](size_t n) {
        std::vector<char*> blocks;
        QMSmallSequentialBegin();
        for (size_t i = 0; i < n; ++i)
            blocks.push_back(static_cast<char*>(QMSmallAlloc(kSize)));
        QMSmallSequentialEnd();
        for (char* b : blocks)
            memset(b, 0x5A, kSize);
        return blocks;
    };
    auto chunksOf = [](const std::vector<char*>& blocks) {
        std::set<uintptr_t> chunks;
        for (char* b : blocks)
            chunks.insert(reinterpret_cast<uintptr_t>(b) & ~(kChunk - 1));
        return chunks;
    };
    auto drop = [](std::vector<char*>& blocks) {
        QMSmallReleaseBegin();
        for (char* b : blocks)
            QMSmallFree(b, kSize);
        QMSmallReleaseEnd();
        blocks.clear();
    };

    // A chunk of its own for what follows: the span left open ends the chunk cut before.
    std::vector<char*> dropped = cut(kBlocks);
    std::vector<char*> kept = cut(kBlocks);  // shares at most its first chunk with dropped
    const std::set<uintptr_t> droppedChunks = chunksOf(dropped);
    const std::set<uintptr_t> keptChunks = chunksOf(kept);
    drop(dropped);
    // The C heap's own blocks of a chunk's size and alignment, made in between, take none of
    // the dropped chunks: those stay with the pool.
    std::vector<void*> heap;
    for (size_t i = 0; i < droppedChunks.size() + 4; ++i)
        heap.push_back(aligned_alloc(kChunk, kChunk));

    std::vector<char*> again = cut(kBlocks);
    size_t inDroppedChunks = 0;
    for (uintptr_t c : chunksOf(again))
        inDroppedChunks += droppedChunks.count(c) != 0 && keptChunks.count(c) == 0 ? 1 : 0;
    EXPECT_GE(inDroppedChunks, 1u) << "no chunk of the dropped blocks was cut again";
    for (char* b : kept)
        for (size_t i = 0; i < kSize; ++i)
            ASSERT_EQ(static_cast<unsigned char>(b[i]), 0x5A) << "a block in use was cut over";
    std::set<char*> live(kept.begin(), kept.end());
    for (char* b : again)
        EXPECT_EQ(live.count(b), 0u) << "a block in use was handed out again";
    drop(kept);
    drop(again);
    for (void* h : heap)
        free(h);
}

// A thread whose free blocks of a size pile up past what it keeps hands the older ones back
// without stepping through its list, whether it only frees or takes some back between frees
// around the half it keeps or around its limit. No block is handed out twice while in use,
// and the blocks it freed last are the first it takes again.
TEST(MemoryManager, SurplusSmallBlocksGoBackUnwalkedAndTheNewestFreedComeFirst)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds take small blocks from the C heap, which hands them out as it likes";
#endif
    constexpr size_t kSize = 200;  // a size class no other test here uses
    struct Case {
        const char* name;
        std::vector<long> steps;  // > 0: take that many; < 0: free that many, oldest first
    };
    const Case cases[] = {
        {"only freeing", {20000, -20000}},
        {"dipping below the kept half", {20000, -2100, 200, -300, 150, -17000, 800, -1000}},
        {"hovering at the limit", {9000, -4090, 3, -4, 2, -3, 1, -5, 4, -4000, 3500, -4000}},
    };
    std::deque<void*> live;
    std::set<void*> inUse;
    std::vector<void*> freedLast;
    auto take = [&](long n) {
        for (long i = 0; i < n; ++i) {
            void* b = QMSmallAlloc(kSize);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(inUse.insert(b).second) << "handed out twice";
            memset(b, static_cast<int>(reinterpret_cast<uintptr_t>(b) >> 4 & 0xFF), kSize);
            live.push_back(b);
        }
    };
    auto give = [&](long n) {
        for (long i = 0; i < n && !live.empty(); ++i) {
            auto* b = static_cast<unsigned char*>(live.front());
            live.pop_front();
            const auto mark = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(b) >> 4 & 0xFF);
            ASSERT_TRUE(std::all_of(b, b + kSize, [mark](unsigned char c) { return c == mark; }))
                << "a block in use was written through another";
            inUse.erase(b);
            freedLast.push_back(b);
            QMSmallFree(b, kSize);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long walkedBefore = qm_testing::SmallBlocksWalkedToHandBack();
        for (long step : c.steps) {
            if (step > 0)
                take(step);
            else
                give(-step);
        }
        give(static_cast<long>(live.size()));
        EXPECT_EQ(qm_testing::SmallBlocksWalkedToHandBack(), walkedBefore);
        const std::vector<void*> newest(freedLast.rbegin(), freedLast.rbegin() + 100);
        freedLast.clear();
        take(100);
        EXPECT_EQ(std::vector<void*>(live.begin(), live.end()), newest);
        give(100);
        freedLast.clear();
    }
}

// The lines of /proc/self/smaps that describe the mapping holding address; empty when none.
static std::string SmapsOf(const void* address)
{
    FILE* f = fopen("/proc/self/smaps", "r");
    if (f == nullptr)
        return "";
    std::string block;
    bool inside = false;
    char line[512];
    while (fgets(line, sizeof line, f) != nullptr) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        if (sscanf(line, "%lx%c%lx ", &from, &dash, &to) == 3 && dash == '-') {  // a mapping's first line
            if (inside)
                break;
            inside = reinterpret_cast<uintptr_t>(address) >= from && reinterpret_cast<uintptr_t>(address) < to;
        }
        if (inside)
            block += line;
    }
    fclose(f);
    return block;
}

// A new chunk of small blocks is written only as far as its blocks are handed out: when its
// first block comes out, the pages past the next one have not been touched, and its blocks
// then come out once each, one after the other, across page boundaries. What a thread that
// ends has not handed out stays untouched and is handed out later, where the thread stopped.
// The pool's regions are advised for huge pages; where the system gave one, the whole of it
// came in at the first touch, and only the order of the blocks is checked.
TEST(MemoryManager, ANewChunkOfSmallBlocksIsTouchedOnlyAsItsBlocksAreHandedOut)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds take small blocks from the C heap";
#endif
    constexpr size_t kSize = 232;  // a size class no other test here uses
    constexpr uintptr_t kChunk = 64 * 1024;
    constexpr size_t kPage = 4096;
    constexpr size_t kPerChunk = (kChunk - 16) / 240;
    constexpr size_t kPages = kChunk / kPage;
    auto untouchedFrom = [](char* chunk, size_t firstPage) {
        const std::string smaps = SmapsOf(chunk);
        EXPECT_NE(smaps.find("VmFlags:"), std::string::npos) << "no mapping holds the chunk";
        EXPECT_NE(smaps.find(" hg"), std::string::npos) << "the region is not advised for huge pages:\n" << smaps;
        const size_t huge = smaps.find("AnonHugePages:");
        if (huge != std::string::npos && atol(smaps.c_str() + huge + strlen("AnonHugePages:")) > 0)
            return;
        unsigned char resident[kPages] = {};
        EXPECT_EQ(mincore(chunk, kChunk, resident), 0);
        for (size_t page = firstPage; page < kPages; ++page)
            EXPECT_EQ(resident[page] & 1, 0) << "page " << page << " touched before its blocks were asked for";
    };
    char* chunk = nullptr;
    char* next = nullptr;  // the block after the last one the thread took
    std::thread fresh([&] {
        // This thread has no blocks of its own; after more blocks than anything before it can
        // have freed of this size, its requests are met from new chunks.
        std::vector<void*> held;
        for (int i = 0; i < 30000; ++i)
            held.push_back(QMSmallAlloc(kSize));
        for (size_t i = 0; i <= kPerChunk && chunk == nullptr; ++i) {
            void* b = QMSmallAlloc(kSize);
            held.push_back(b);
            if ((reinterpret_cast<uintptr_t>(b) & (kChunk - 1)) == 16)
                chunk = static_cast<char*>(b) - 16;
        }
        ASSERT_NE(chunk, nullptr) << "no new chunk started";
        untouchedFrom(chunk, 2);
        next = chunk + 16 + 240;
        while (next + 240 <= chunk + 3 * kPage) {
            void* b = QMSmallAlloc(kSize);
            held.push_back(b);
            ASSERT_EQ(b, next);
            next += 240;
        }
        for (void* b : held)
            QMSmallFree(b, kSize);
    });
    fresh.join();
    ASSERT_NE(chunk, nullptr);
    untouchedFrom(chunk, 4);
    // Past the blocks the thread freed, this thread's requests go on where the thread stopped.
    std::vector<void*> taken;
    for (int i = 0; i < 40000; ++i) {
        void* b = QMSmallAlloc(kSize);
        taken.push_back(b);
        if (static_cast<char*>(b) >= chunk && static_cast<char*>(b) < chunk + kChunk && b >= next) {
            EXPECT_EQ(b, next);
            break;
        }
    }
    EXPECT_LT(taken.size(), 40000u) << "the rest of the thread's chunk was not handed out";
    for (void* b : taken)
        QMSmallFree(b, kSize);
}

// The ranges the process has mapped, read from /proc/self/maps into room of its own, so that
// taking the list maps nothing new.
struct MappedRanges {
    static constexpr size_t kMost = 8192;
    uintptr_t from[kMost], to[kMost];
    size_t count = 0;

    bool Read()
    {
        static char text[1 << 20];
        int fd = open("/proc/self/maps", O_RDONLY);
        if (fd < 0)
            return false;
        size_t length = 0;
        for (ssize_t got; (got = read(fd, text + length, sizeof text - 1 - length)) > 0;)
            length += static_cast<size_t>(got);
        close(fd);
        text[length] = '\0';
        count = 0;
        for (char* line = text; *line != '\0' && count < kMost;) {
            char* end = nullptr;
            from[count] = strtoul(line, &end, 16);
            to[count] = strtoul(end + 1, nullptr, 16);
            ++count;
            char* next = strchr(line, '\n');
            if (next == nullptr)
                break;
            line = next + 1;
        }
        return count > 0 && count < kMost;
    }
    bool Holds(uintptr_t page) const
    {
        for (size_t i = 0; i < count; ++i)
            if (page >= from[i] && page < to[i])
                return true;
        return false;
    }
};

// What a child process finds of one run of huge pages: 0 when the run starts at a huge page's
// boundary, every page of its length is mapped, none of them was mapped before (so nothing of
// anybody else's lies inside it), and the only pages the call left mapped are the run's own.
static int CheckHugePageRun(size_t bytes)
{
    static MappedRanges before, after;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (!before.Read())
        return 10;
    char* run = QMMapHugePages(bytes);
    if (run == nullptr)
        return 11;
    if (!after.Read())
        return 10;
    const uintptr_t start = reinterpret_cast<uintptr_t>(run);
    const uintptr_t end = start + (bytes + page - 1) / page * page;
    if (start % kQMHugePageBytes != 0)
        return 12;
    for (uintptr_t p = start - kQMHugePageBytes; p < end + kQMHugePageBytes; p += page) {
        const bool inside = p >= start && p < end;
        if (inside && (!after.Holds(p) || before.Holds(p)))
            return 13;   // a page of the run not mapped, or somebody else's
        if (!inside && after.Holds(p) && !before.Holds(p))
            return 14;   // spare room left mapped around the run
    }
    run[0] = 1;
    run[bytes - 1] = 2;
    return munmap(run, end - start) == 0 ? 0 : 15;
}

// A run of huge pages may be asked for in any length: it starts at a huge page's boundary and
// lies inside the one mapping made for it, whatever the system's own placement, and the room
// mapped to find the boundary goes back. Each length is tried in a child of its own, so that
// a run laid over other memory cannot harm the tests that follow.
TEST(MemoryManager, HugePageRunsOfAnyLengthLieAlignedInsideTheirOwnMapping)
{
    const size_t mb = 1024 * 1024;
    for (size_t bytes : {size_t{1}, size_t{4096}, 2 * mb - 4096, 2 * mb, 2 * mb + 1, 3 * mb + 12345, 8 * mb}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(CheckHugePageRun(bytes));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << bytes << " bytes: the child ended on signal " << WTERMSIG(status);
        if (WIFEXITED(status))
            EXPECT_EQ(WEXITSTATUS(status), 0) << bytes << " bytes (12 misaligned, 13 outside its mapping, 14 room left mapped)";
    }
}
