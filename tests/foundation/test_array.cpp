// CB_Array: growth by steps and its failure, the cursor, bad indexes, delete, search and
// the stable bubble sort with the default and an overriding comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "foundation/UB_Array.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"
#include "testing.h"

namespace {

std::vector<std::string> gTrace;
void CollectTrace(const char* text)
{
    gTrace.emplace_back(text);
}
struct TraceCapture {
    TraceCapture()
    {
        gTrace.clear();
        ZIM_OpenDebugLogSink(CollectTrace);
    }
    ~TraceCapture() { ZIM_CloseDebugLogSink(); }
};

// Shows the bookkeeping that the array keeps to itself.
template <class T>
struct Inspected : CB_Array<T> {
    using CB_Array<T>::CB_Array;
    long Capacity() const { return this->mCapacity; }
    long StorageBytes() { return this->mStorage.GetSize(); }
    bool StorageLocked() const { return this->mStorage.IsLocked() != 0; }
};

template <class T>
std::vector<T> Elements(CB_Array<T>& array)
{
    std::vector<T> out;
    for (long i = 0; i < array.CountItems(); ++i)
        out.push_back(array.Get(i));
    return out;
}

using Longs = std::vector<long>;

Inspected<long>* FilledArray(long step, long count)
{
    auto* array = new Inspected<long>(step);
    for (long i = 0; i < count; ++i)
        array->Add(i * 100);
    return array;
}

TEST(Array, NewArrayIsEmptyAndItsFirstNextitemFails)
{
    CB_Array<long> array(10);
    EXPECT_EQ(array.CountItems(), 0);
    EXPECT_EQ(array.GetNextitem(), -1);
    EXPECT_EQ(array.GetItemsBase(), nullptr);
    EXPECT_EQ(array.Nextitem(), 0);
    EXPECT_EQ(array.GetNextitem(), 0);
}

TEST(Array, GrowsByWholeStepsAndShrinksByOneOnDelete)
{
    std::unique_ptr<Inspected<long>> array(FilledArray(10, 10));
    EXPECT_EQ(array->Capacity(), 10);
    array->Add(1000);
    EXPECT_EQ(array->Capacity(), 20);
    EXPECT_EQ(array->StorageBytes(), 20 * static_cast<long>(sizeof(long)));
    EXPECT_TRUE(array->StorageLocked());
    EXPECT_EQ(array->Delete(3), 1);
    EXPECT_EQ(array->Capacity(), 19);
    EXPECT_EQ(array->CountItems(), 10);
    EXPECT_EQ(Elements(*array), (Longs{0, 100, 200, 400, 500, 600, 700, 800, 900, 1000}));
    EXPECT_TRUE(array->StorageLocked());  // element addresses stay put after a delete
}

TEST(Array, ElementsSurviveGrowthWhenEveryResizeMovesTheBlock)
{
    qm_testing::SetAlwaysMoveOnResize(true);
    Inspected<long> array(2);
    array.Add(7);
    for (int i = 0; i < 6; ++i)
        array.Add(array.Get(0));  // the source lives in the storage that the growth moves
    qm_testing::SetAlwaysMoveOnResize(false);
    EXPECT_EQ(Elements(array), (Longs{7, 7, 7, 7, 7, 7, 7}));
}

TEST(Array, StorageThatCannotResizeChangesNothing)
{
    std::unique_ptr<Inspected<long>> array(FilledArray(10, 10));
    ZIM_ClearError();
    qm_testing::FailNextAllocations(1);
    array->Add(1000);
    EXPECT_EQ(qm_testing::PendingAllocationFailures(), 0);
    EXPECT_EQ(array->CountItems(), 10);
    EXPECT_EQ(array->Capacity(), 10);
    EXPECT_EQ(array->StorageBytes(), 10 * static_cast<long>(sizeof(long)));
    EXPECT_EQ(ZIM_GetError(), -108);
    EXPECT_TRUE(array->StorageLocked());
    EXPECT_EQ(array->Get(9), 900);
    array->Add(1000);  // memory is back: the next Add grows as usual
    EXPECT_EQ(array->CountItems(), 11);
    EXPECT_EQ(array->Get(10), 1000);

    qm_testing::FailNextAllocations(1);  // the shrink of a delete fails: the bytes stay
    EXPECT_EQ(array->Delete(1), 0);
    EXPECT_EQ(array->CountItems(), 11);
    EXPECT_EQ(array->Capacity(), 20);
    EXPECT_EQ(array->Get(1), 100);
    EXPECT_EQ(array->Get(2), 200);
    EXPECT_TRUE(array->StorageLocked());

    Inspected<long> empty(10);  // no storage yet: the very first growth fails
    qm_testing::FailNextAllocations(1);
    empty.Add(5);
    EXPECT_EQ(empty.CountItems(), 0);
    EXPECT_EQ(empty.Capacity(), 0);
    EXPECT_EQ(empty.GetItemsBase(), nullptr);
    qm_testing::FailNextAllocations(0);
}

TEST(Array, CursorIteratesAndStandsForNegativeIndexes)
{
    std::unique_ptr<Inspected<long>> array(FilledArray(10, 3));
    Longs seen;
    array->SetupNextitem();
    while (array->Nextitem()) {
        seen.push_back(array->Get(-1));
        if (array->IsCurItemLastItem())
            seen.push_back(-1);
    }
    EXPECT_EQ(seen, (Longs{0, 100, 200, -1}));

    array->SetupNextitem();
    array->Nextitem();
    array->Nextitem();
    long x = 55;
    EXPECT_EQ(array->Set(x, -1), 1);
    EXPECT_EQ(array->Get(1), 55);
    EXPECT_EQ(array->Delete(0), 1);  // the cursor does not follow a delete
    EXPECT_EQ(array->GetNextitem(), 1);
    EXPECT_EQ(array->Get(-1), 200);
}

TEST(Array, BadIndexIsReportedAndAnsweredWithAZeroedStandIn)
{
    std::unique_ptr<Inspected<long>> array(FilledArray(10, 3));
    struct BadGet {
        bool setupFirst;
        long index;
        const char* want;
    };
    const BadGet cases[] = {
        {true, -1, "ARRAY ITEM (-1) NOT EXIST"},  // cursor before the first element
        {false, 3, "ARRAY ITEM (3) NOT EXIST"},   // the count itself
        {false, 99, "ARRAY ITEM (99) NOT EXIST"},
    };
    for (const auto& c : cases) {
        TraceCapture capture;
        ZIM_ClearError();
        if (c.setupFirst)
            array->SetupNextitem();
        long& slot = array->Get(c.index);
        EXPECT_EQ(slot, 0) << c.want;
        slot = 12345;  // a careless write lands in the stand-in, not in an element
        EXPECT_EQ(Elements(*array), (Longs{0, 100, 200})) << c.want;
        EXPECT_EQ(ZIM_GetError(), 29003) << c.want;
        ASSERT_EQ(gTrace.size(), 1u) << c.want;
        std::string prefix = std::string("INFO: \"") + c.want + "\" in File: zim3/Zim/Templates/UB_Array Line: ";
        EXPECT_EQ(gTrace[0].compare(0, prefix.size(), prefix), 0) << gTrace[0];
    }
    EXPECT_EQ(array->Get(7), 0);  // zeroed again for the next bad Get
    EXPECT_EQ(array->GetAs<void*>(7), nullptr);

    long x = 9;
    EXPECT_EQ(array->Set(x, 3), 0);
    EXPECT_EQ(array->Delete(3), 0);
    EXPECT_EQ(array->Delete(-1), 0);
    EXPECT_EQ(Elements(*array), (Longs{0, 100, 200}));
}

TEST(Array, GetAsReadsAPointerKeptInALongSlot)
{
    CB_Array<long> args(10);
    int target = 0;
    long stored = reinterpret_cast<long>(&target);
    args.Add(stored);
    int* back = args.GetAs<int*>(0);
    ASSERT_EQ(back, &target);
    *back = 4;
    EXPECT_EQ(target, 4);
}

TEST(Array, FreeThenResizeItemsThenAdd)
{
    std::unique_ptr<Inspected<long>> array(FilledArray(10, 4));
    EXPECT_EQ(array->Free(), 1);
    EXPECT_EQ(array->CountItems(), 0);
    EXPECT_EQ(array->GetNextitem(), -1);
    EXPECT_EQ(array->GetItemsBase(), nullptr);
    EXPECT_EQ(array->Free(), 0);  // nothing left to release

    array->ReSizeItems(5);
    EXPECT_EQ(array->CountItems(), 5);
    EXPECT_EQ(array->Capacity(), 5);
    array->Add(1);
    EXPECT_EQ(array->Capacity(), 15);
    EXPECT_EQ(array->Get(5), 1);

    qm_testing::FailNextAllocations(1);
    array->ReSizeItems(100);  // cannot grow: unchanged
    array->ReSizeItems(-2);   // no such size: unchanged
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(array->CountItems(), 6);
    EXPECT_EQ(array->Capacity(), 15);
}

TEST(Array, FindAnswersTheLowestEqualIndex)
{
    CB_Array<Rect> rects(10);
    Rect probe = {1, 2, 3, 4};
    EXPECT_EQ(rects.Find(probe), -1);
    Rect other = {1, 2, 3, 5};
    rects.Add(other);
    rects.Add(probe);
    rects.Add(probe);
    EXPECT_EQ(rects.Find(probe), 1);
    Rect absent = {0, 0, 0, 0};
    EXPECT_EQ(rects.Find(absent), -1);
    // A byte count beyond one element compares one element, never the bytes behind it.
    EXPECT_EQ(rects.Compare(probe, 2, 1000), 0);
    EXPECT_LT(rects.Compare(probe, 0, sizeof(Rect)), 0);
}

struct Key {
    char text[4];
};

TEST(ArraySort, DefaultComparisonOrdersBytesAsUnsigned)
{
    CB_Array<Key> keys(10);
    for (const char* k : {"pq", "\xE9z", "ab", "pa", "b"}) {
        Key key = {};
        std::memcpy(key.text, k, std::min(std::strlen(k), sizeof key.text));
        keys.Add(key);
    }
    keys.Sort(sizeof(Key));
    std::vector<std::string> order;
    for (long i = 0; i < keys.CountItems(); ++i)
        order.push_back(keys.Get(i).text);
    EXPECT_EQ(order, (std::vector<std::string>{"ab", "b", "pa", "pq", "\xE9z"}));
}

struct Job {
    long priority;
    long sequence;
};

// Orders by priority only, the way a derived list orders its items by position, and
// counts the comparisons.
struct ByPriority : CB_Array<Job> {
    ByPriority() : CB_Array<Job>(10) {}
    long mCalls = 0;
    bool mAllEqual = false;
    short Compare(Job& item, long index, long) override
    {
        ++mCalls;
        if (mAllEqual)
            return 0;
        long other = Get(index).priority;
        return static_cast<short>(item.priority < other ? -1 : (item.priority > other ? 1 : 0));
    }
};

std::vector<long> Sequences(ByPriority& jobs)
{
    std::vector<long> out;
    for (long i = 0; i < jobs.CountItems(); ++i)
        out.push_back(jobs.Get(i).sequence);
    return out;
}

TEST(ArraySort, OverridingCompareSortsStablyAndDrivesFind)
{
    ByPriority jobs;
    const long priorities[] = {3, 1, 3, 2, 1, 3};
    for (long i = 0; i < 6; ++i) {
        Job job = {priorities[i], i};
        jobs.Add(job);
    }
    jobs.Sort(0);
    EXPECT_EQ(Sequences(jobs), (std::vector<long>{1, 4, 3, 0, 2, 5}));  // equals keep their order
    Job probe = {2, 99};
    EXPECT_EQ(jobs.Find(probe), 2);  // found by priority alone
}

TEST(ArraySort, PassesRepeatUntilNoneSwaps)
{
    ByPriority reversed;
    for (long i = 0; i < 5; ++i) {
        Job job = {5 - i, i};
        reversed.Add(job);
    }
    reversed.Sort(0);
    EXPECT_EQ(Sequences(reversed), (std::vector<long>{4, 3, 2, 1, 0}));
    EXPECT_EQ(reversed.mCalls, 5 * 4);  // n passes of n - 1 comparisons

    ByPriority equal;
    equal.mAllEqual = true;
    for (long i = 0; i < 4; ++i) {
        Job job = {9 - i, i};
        equal.Add(job);
    }
    equal.Sort(0);
    EXPECT_EQ(Sequences(equal), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(equal.mCalls, 3);  // one pass

    ByPriority single;
    Job job = {1, 0};
    single.Add(job);
    single.Sort(0);
    EXPECT_EQ(single.mCalls, 0);
}

}  // namespace
