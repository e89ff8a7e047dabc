// test_tree_list_row_pool.cpp — the blocks tree-list rows are cut from: which addresses a pool
// owns, the room after each object, the owner's flag, objects made without a pool, a pool let
// go of while objects of it still live, and a long list's rows in huge pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "dialog/UTreeListRowPool.h"

namespace {

// A pool tells its own live objects from everything else without reading anything but its
// own blocks: a freed slot, an address inside an object, a heap object, null.
TEST(TreeListRowPool, HoldsOnlyItsLiveObjects)
{
    CTreeListRowPool* pool = CTreeListRowPool::Make(40, 4000);   // a few dozen slots a block
    ASSERT_NE(pool, nullptr);
    std::vector<void*> taken;
    for (int i = 0; i < 100; ++i) {   // over several blocks
        void* object = CTreeListRowPool::Take(pool, 40);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u) << "aligned as the heap aligns";
        std::memset(object, 0xA5, 40);
        taken.push_back(object);
    }
    EXPECT_EQ(pool->CountTaken(), 100u);
    EXPECT_GE(pool->CountBlocks(), 2u);
    EXPECT_LE(pool->CountBlocks(), 6u);
    void* heap = CTreeListRowPool::Take(nullptr, 40);
    void* large = CTreeListRowPool::Take(pool, 64);   // larger than the slots: from the heap
    const struct {
        const char* what;
        const void* address;
        bool held;
    } cases[] = {
        {"a live object", taken[7], true},
        {"the last one taken", taken.back(), true},
        {"inside an object", static_cast<char*>(taken[7]) + 8, false},
        {"an object from the heap", heap, false},
        {"an object too large for the slots", large, false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pool->Holds(c.address), c.held) << c.what;
    CTreeListRowPool::Give(taken[7]);
    EXPECT_FALSE(pool->Holds(taken[7])) << "given back";
    EXPECT_EQ(CTreeListRowPool::Take(pool, 40), taken[7]) << "the slot given back is taken first";
    CTreeListRowPool::Give(heap);
    CTreeListRowPool::Give(large);
    for (void* object : taken)
        CTreeListRowPool::Give(object);
    EXPECT_EQ(pool->CountTaken(), 0u);
    pool->Drop();
}

// Pools that grow in turn have their blocks side by side in memory, and a pool of large slots
// has blocks of one slot: every live object of each is found however many blocks there are,
// and nothing of the other pool, the address one slot before or after, or one byte off is.
TEST(TreeListRowPool, HoldsAcrossManyBlocksOfPoolsSideBySide)
{
    const struct {
        const char* what;
        size_t extra;
        int objects;
    } sizes[] = {
        {"small slots, many a block", 200, 3000},
        {"slots larger than a block", 200 * 1024, 12},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.what);
        CTreeListRowPool* pools[2] = {CTreeListRowPool::Make(40, size.extra), CTreeListRowPool::Make(40, size.extra)};
        ASSERT_NE(pools[0], nullptr);
        ASSERT_NE(pools[1], nullptr);
        std::vector<void*> taken[2];
        for (int i = 0; i < size.objects; ++i)
            for (int p = 0; p < 2; ++p) {
                void* object = CTreeListRowPool::Take(pools[p], 40);
                ASSERT_NE(object, nullptr);
                taken[p].push_back(object);
            }
        EXPECT_GE(pools[0]->CountBlocks(), 6u);
        const ptrdiff_t slot = static_cast<char*>(taken[0][1]) - static_cast<char*>(taken[0][0]);
        for (int p = 0; p < 2; ++p) {
            const CTreeListRowPool* own = pools[p];
            const CTreeListRowPool* other = pools[1 - p];
            for (void* object : taken[p]) {
                auto* at = static_cast<char*>(object);
                ASSERT_TRUE(own->Holds(object));
                ASSERT_FALSE(other->Holds(object));
                ASSERT_FALSE(own->Holds(at + 16));
                ASSERT_FALSE(own->Holds(at - 1));
                // One slot on: the next live object, or outside the pool's blocks.
                const bool next = std::find(taken[p].begin(), taken[p].end(), at + slot) != taken[p].end();
                ASSERT_EQ(own->Holds(at + slot), next);
            }
        }
        // Given back, half of them: those are no longer held, the others still are.
        for (size_t i = 0; i < taken[0].size(); i += 2)
            CTreeListRowPool::Give(taken[0][i]);
        for (size_t i = 0; i < taken[0].size(); ++i)
            ASSERT_EQ(pools[0]->Holds(taken[0][i]), i % 2 == 1) << i;
        for (size_t i = 1; i < taken[0].size(); i += 2)
            CTreeListRowPool::Give(taken[0][i]);
        for (void* object : taken[1])
            CTreeListRowPool::Give(object);
        pools[0]->Drop();
        pools[1]->Drop();
    }
}

// Whatever the slot's length (a power of two, or one with an odd factor small or large), an
// address a whole number of slots from a block's start is an object's, and no address between.
TEST(TreeListRowPool, OnlyWholeSlotsFromABlocksStartAreObjects)
{
    const size_t extras[] = {0, 32, 64, 80, 1488, 1520};
    for (size_t extra : extras) {
        SCOPED_TRACE(extra);
        CTreeListRowPool* pool = CTreeListRowPool::Make(40, extra);
        ASSERT_NE(pool, nullptr);
        std::vector<void*> taken;
        for (int i = 0; i < 4; ++i) {
            // Filled, so that any of it read as a slot's header would pass for a live one.
            void* object = CTreeListRowPool::Take(pool, 40);
            ASSERT_NE(object, nullptr);
            std::memset(object, 0xA5, 40);
            if (extra > 0)
                std::memset(CTreeListRowPool::Extra(object, extra), 0xA5, extra);
            taken.push_back(object);
        }
        const ptrdiff_t slot = static_cast<char*>(taken[1]) - static_cast<char*>(taken[0]);
        ASSERT_GE(slot, static_cast<ptrdiff_t>(40 + extra));
        for (ptrdiff_t offset = 0; offset <= 3 * slot; offset += 16)
            ASSERT_EQ(pool->Holds(static_cast<char*>(taken[0]) + offset), offset % slot == 0) << offset;
        for (void* object : taken)
            CTreeListRowPool::Give(object);
        pool->Drop();
    }
}

// The room after a pooled object is the owner's, the flag starts clear on every take and lists
// the flagged objects in slot order; a heap object has neither room nor a place in the list.
TEST(TreeListRowPool, RoomAndFlagsAfterEachObject)
{
    CTreeListRowPool* pool = CTreeListRowPool::Make(sizeof(PLItem), 200);
    ASSERT_NE(pool, nullptr);
    void* a = CTreeListRowPool::Take(pool, sizeof(PLItem));
    void* b = CTreeListRowPool::Take(pool, sizeof(PLItem));
    void* heap = CTreeListRowPool::Take(nullptr, sizeof(PLItem));
    char* room = static_cast<char*>(CTreeListRowPool::Extra(a, 200));
    ASSERT_NE(room, nullptr);
    EXPECT_GE(room, static_cast<char*>(a) + sizeof(PLItem));
    EXPECT_LE(room + 200, static_cast<char*>(b) - 16) << "the room ends before the next slot's header";
    EXPECT_EQ(CTreeListRowPool::Extra(a, 1000), nullptr) << "more than the slot keeps";
    EXPECT_EQ(CTreeListRowPool::Extra(heap, 1), nullptr);
    std::memset(room, 0xFF, 200);   // the owner's: nothing of the pool's lies there
    EXPECT_TRUE(pool->Holds(a));
    EXPECT_TRUE(pool->Holds(b));

    CTreeListRowPool::SetMark(b, true);
    CTreeListRowPool::SetMark(a, true);
    std::vector<void*> marked;
    pool->Marked(marked);
    EXPECT_EQ(marked, (std::vector<void*>{a, b}));
    CTreeListRowPool::Give(a);
    void* again = CTreeListRowPool::Take(pool, sizeof(PLItem));
    EXPECT_EQ(again, a);
    EXPECT_FALSE(CTreeListRowPool::Mark(again)) << "a slot taken again starts unflagged";
    CTreeListRowPool::Give(again);
    CTreeListRowPool::Give(b);
    CTreeListRowPool::Give(heap);
    pool->Drop();
}

// A long list (the main window's thousands of rows, each with its cells in the slot) keeps to
// a few blocks: beyond the first blocks of the heap's it takes large ones of fresh pages,
// readied a run of pages at a time rather than page by page. Every live row is held and
// flagged in slot order across both kinds; the slots past the last one taken are not rows.
// A long list: kRows objects of 64 bytes taken from the pool, the room after each written.
constexpr size_t kSlotRoom = 1600;   // about a main-window row's storage and ten cells
constexpr int kRows = 20000;

void TakeRows(CTreeListRowPool* pool, std::vector<void*>& taken)
{
    for (int i = 0; i < kRows; ++i) {
        void* object = CTreeListRowPool::Take(pool, 64);
        ASSERT_NE(object, nullptr);
        std::memset(CTreeListRowPool::Extra(object, kSlotRoom), 0x5A, kSlotRoom);
        taken.push_back(object);
    }
}

TEST(TreeListRowPool, ALongListTakesFewLargeBlocks)
{
    CTreeListRowPool* pool = CTreeListRowPool::Make(64, kSlotRoom);
    ASSERT_NE(pool, nullptr);
    std::vector<void*> taken;
    ASSERT_NO_FATAL_FAILURE(TakeRows(pool, taken));
    for (int i = 0; i < kRows; ++i)
        CTreeListRowPool::SetMark(taken[static_cast<size_t>(i)], i % 3 == 0);
    // Page by page growth of heap blocks would have taken over three hundred blocks.
    EXPECT_LE(pool->CountBlocks(), 20u);
    EXPECT_GE(pool->CountLargeBlocks(), 1u);
    const size_t pages = kRows * (kSlotRoom + 80) / 4096;
    EXPECT_LE(pool->CountPageRuns(), pages / 32) << "pages readied in runs, not one at a time";

    std::vector<void*> expected;
    for (int i = 0; i < kRows; i += 3)
        expected.push_back(taken[static_cast<size_t>(i)]);
    std::sort(expected.begin(), expected.end());
    std::vector<void*> marked;
    pool->Marked(marked);
    EXPECT_EQ(marked, expected);
    for (void* object : taken)
        ASSERT_TRUE(pool->Holds(object));
    const ptrdiff_t slot = static_cast<char*>(taken[kRows - 1]) - static_cast<char*>(taken[kRows - 2]);
    ASSERT_GT(slot, 0);
    EXPECT_FALSE(pool->Holds(static_cast<char*>(taken.back()) + slot)) << "never handed out";

    // Given back and taken again: the freed slot first, then on where the slots left off.
    CTreeListRowPool::Give(taken[kRows / 2]);
    EXPECT_EQ(CTreeListRowPool::Take(pool, 64), taken[kRows / 2]);
    void* next = CTreeListRowPool::Take(pool, 64);
    EXPECT_TRUE(pool->Holds(next));
    EXPECT_EQ(std::count(taken.begin(), taken.end(), next), 0);
    CTreeListRowPool::Give(next);
    for (void* object : taken)
        CTreeListRowPool::Give(object);
    EXPECT_EQ(pool->CountTaken(), 0u);
    pool->Drop();
}

// The system's word on transparent huge pages: "always", "madvise" or "never" (none known).
std::string HugePageMode()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    const size_t open = line.find('['), close = line.find(']');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : "never";
}

// The value of a field ("THPeligible") of the mapping of this process that holds address, from
// /proc/self/smaps; -1 when there is none.
long MappingField(const void* address, const std::string& field)
{
    std::ifstream in("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            inside = at >= from && at < to;
            continue;
        }
        if (inside && line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// A long list's large blocks may come in huge pages: where the system gives them on request,
// the mapping that holds its last rows is one it may fill with huge pages (a run of pages then
// comes in as one page instead of 512, each cleared and mapped by itself).
TEST(TreeListRowPool, ALongListsLargeBlocksMayTakeHugePages)
{
    if (HugePageMode() == "never")
        GTEST_SKIP() << "the system gives no huge pages";
    CTreeListRowPool* pool = CTreeListRowPool::Make(64, kSlotRoom);
    ASSERT_NE(pool, nullptr);
    std::vector<void*> taken;
    ASSERT_NO_FATAL_FAILURE(TakeRows(pool, taken));
    ASSERT_GE(pool->CountLargeBlocks(), 1u);
    EXPECT_EQ(MappingField(taken.back(), "THPeligible"), 1);
    for (void* object : taken)
        CTreeListRowPool::Give(object);
    pool->Drop();
}

// A pool let go of while rows of it live stays until the last one goes (the sanitizer build
// sees a row given back into freed blocks, or blocks never freed); rows made after it was let
// go come from the heap.
TEST(TreeListRowPool, ALetGoPoolLastsAsLongAsItsRows)
{
    CTreeListRowPool* pool = CTreeListRowPool::Make(sizeof(PLItem), 0);
    ASSERT_NE(pool, nullptr);
    PLItem* first = new (pool) PLItem;
    PLItem* second = new (pool) PLItem;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->mText.Set(const_cast<char*>("kept"));
    pool->Drop();
    PLItem* late = new (pool) PLItem;
    ASSERT_NE(late, nullptr);
    delete first;
    EXPECT_EQ(second->mState, kTLItem_Plain) << "still readable after the pool was let go";
    delete second;   // the last pooled row: the pool goes with it
    delete late;
}

// Rows made without a pool, by plain new as a test double or a caller does, and those of a
// subclass go back to the heap through the same delete.
TEST(TreeListRowPool, RowsWithoutAPoolComeFromTheHeap)
{
    struct Bigger : PLItem {
        char more[300] = {};
    };
    PLItem* plain = new PLItem;
    PLItem* nothrow = new (std::nothrow) PLItem;
    PLItem* bigger = new Bigger;
    CTreeListRowPool* pool = CTreeListRowPool::Make(sizeof(PLItem), 0);
    ASSERT_NE(pool, nullptr);
    PLItem* pooledBigger = new (pool) Bigger;   // too large for the slots
    EXPECT_FALSE(pool->Holds(pooledBigger));
    for (PLItem* row : {plain, nothrow, bigger, pooledBigger}) {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(CTreeListRowPool::Extra(row, 1), nullptr);
        delete row;
    }
    pool->Drop();
}

}  // namespace
