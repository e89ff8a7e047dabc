// The sorted record reader: key order with and without case, equal keys in the stack's order,
// binary search hits and misses, deletion by key, the lazily rebuilt index (for any number of
// records), the records of another sorter added as they lie, nested sorts and failed index
// allocations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CoreServices/MacMemory.h>
#include "testing.h"

#include "foundation/UStackReaderSort.h"

namespace {

constexpr long kKeyOffset = 12;  // as the named array keeps its names
constexpr uint32_t kEntryType = 0x656E7472;  // 'entr'

// A record: 12 bytes of payload (the number it was added as, then padding), then the key.
std::vector<char> Record(const std::string& key, int32_t number)
{
    std::vector<char> r(kKeyOffset + key.size() + 1, 0);
    memcpy(r.data(), &number, sizeof number);
    memcpy(r.data() + kKeyOffset, key.c_str(), key.size() + 1);
    return r;
}

int32_t NumberOf(const char* record)
{
    int32_t n = 0;
    memcpy(&n, record, sizeof n);
    return n;
}

std::string KeyOf(const char* record)
{
    return record != nullptr ? std::string(record + kKeyOffset) : std::string("(null)");
}

void AddAll(CStackReaderSort& sorter, const std::vector<std::string>& keys)
{
    int32_t n = 0;
    for (const auto& k : keys) {
        auto r = Record(k, n++);
        short ok = 0;
        sorter.Add(r.data(), static_cast<long>(r.size()), kEntryType, ok);
        ASSERT_EQ(ok, 1);
    }
}

std::vector<std::string> KeysInOrder(CStackReaderSort& sorter)
{
    std::vector<std::string> keys;
    for (long i = 0; i < sorter.CountItems(); ++i)
        keys.push_back(KeyOf(sorter.GetItem(i)));
    return keys;
}

class SortedReader : public ::testing::Test {
protected:
    void SetUp() override { mLive = qm_testing::LiveHandleCount(); }
    void TearDown() override
    {
        EXPECT_EQ(qm_testing::LiveHandleCount(), mLive) << "the sorter frees its block and its index";
        EXPECT_EQ(_CStackReaderSortInstanz_, nullptr);
    }
    long mLive = 0;
};

TEST_F(SortedReader, OrdersKeysWithOrWithoutCase)
{
    const std::vector<std::string> keys = {"cherry", "Banana", "apple", "banana2", "Apple"};
    short ok = 0;
    CStackReaderSort folded(kKeyOffset, ok, 0);
    EXPECT_EQ(ok, 1);
    AddAll(folded, keys);
    auto order = KeysInOrder(folded);
    ASSERT_EQ(order.size(), 5u);
    // "apple" and "Apple" are equal without case (their order is the stack's: see below).
    EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.end()),
              (std::vector<std::string>{"Banana", "banana2", "cherry"}));

    CStackReaderSort exact(kKeyOffset, ok, 1);
    AddAll(exact, keys);
    EXPECT_EQ(KeysInOrder(exact), (std::vector<std::string>{"Apple", "Banana", "apple", "banana2", "cherry"}));
}

TEST_F(SortedReader, RecordsOfEqualKeysKeepTheStacksOrder)
{
    // Forty records whose keys are equal without case, among others: the sort is stable, so
    // they come in the order the stack gives them, the last added first, however many.
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i)
        keys.push_back(i % 3 == 0 ? "zeta" : i % 2 == 0 ? "Photo.png" : "photo.PNG");
    short ok = 0;
    CStackReaderSort folded(kKeyOffset, ok, 0);
    ASSERT_EQ(ok, 1);
    AddAll(folded, keys);
    std::vector<int32_t> photos, zetas;
    for (long i = 0; i < folded.CountItems(); ++i)
        (KeyOf(folded.GetItem(i)) == "zeta" ? zetas : photos).push_back(NumberOf(folded.GetItem(i)));
    std::vector<int32_t> wantPhotos, wantZetas;
    for (int32_t i = 40; i-- > 0;)
        (i % 3 == 0 ? wantZetas : wantPhotos).push_back(i);
    EXPECT_EQ(photos, wantPhotos);
    EXPECT_EQ(zetas, wantZetas);
    EXPECT_EQ(KeyOf(folded.GetItem(static_cast<long>(wantPhotos.size()))), "zeta") << "the photos first";
}

// A sorter whose compare is its own (here the same rule, called for every pair): the order a
// plain sorter gives must be this one's.
class OwnCompareSorter : public CStackReaderSort {
public:
    OwnCompareSorter(short& ok, short caseSensitive) : CStackReaderSort(kKeyOffset, ok, caseSensitive) {}
    short doCompare(char* a, char* b) override { return CStackReaderSort::doCompare(a, b); }
};

TEST_F(SortedReader, OrdersBytesPastTheKeysStartAndAboveASCIIAsTheCompareDoes)
{
    // Keys that part after their twelfth byte, bytes above 0x7F (signed without case,
    // unsigned with it), a key that is another's start, and keys equal without case.
    const std::vector<std::string> keys = {
        "b", "a\xE9", "a", "A", "abcdefghijklmnop", "ABCDEFGHIJKLMNOPa", "abcdefghijklmnopZ", "\xC3x", "Ab",
    };
    struct Case {
        short caseSensitive;
        std::vector<int32_t> order;  // the numbers the records were added as
    };
    const Case cases[] = {
        {0, {7, 1, 3, 2, 8, 4, 5, 6, 0}},
        {1, {3, 5, 8, 2, 4, 6, 1, 0, 7}},
    };
    for (const Case& c : cases) {
        short ok = 0;
        CStackReaderSort plain(kKeyOffset, ok, c.caseSensitive);
        OwnCompareSorter own(ok, c.caseSensitive);
        for (CStackReaderSort* sorter : {&plain, static_cast<CStackReaderSort*>(&own)}) {
            AddAll(*sorter, keys);
            std::vector<int32_t> order;
            for (long i = 0; i < sorter->CountItems(); ++i)
                order.push_back(NumberOf(sorter->GetItem(i)));
            EXPECT_EQ(order, c.order) << "case " << c.caseSensitive << (sorter == &plain ? ", plain" : ", own compare");
        }
    }
}

TEST_F(SortedReader, KeysDifferingOnlyInCaseMatchOnlyWithoutCase)
{
    short ok = 0;
    CStackReaderSort folded(kKeyOffset, ok, 0);
    CStackReaderSort exact(kKeyOffset, ok, 1);
    AddAll(folded, {"Layer", "Page", "Spread"});
    AddAll(exact, {"Layer", "Page", "Spread"});
    EXPECT_EQ(KeyOf(folded.BSearch((void*)"PAGE")), "Page");
    EXPECT_EQ(folded.BSearch((void*)"Pages"), nullptr);
    EXPECT_EQ(exact.BSearch((void*)"PAGE"), nullptr);
    EXPECT_EQ(KeyOf(exact.BSearch((void*)"Page")), "Page");
    char* a = exact.GetItem(0);
    char* b = exact.GetItem(1);
    EXPECT_EQ(exact.doCompare(a, b), -1);
    EXPECT_EQ(exact.doCompare(b, a), 1);
    EXPECT_EQ(exact.doCompareFind((char*)"Layer", a), 0);
}

TEST_F(SortedReader, BinarySearchHitsEveryRecordAndMissesCleanly)
{
    short ok = 0;
    CStackReaderSort sorter(kKeyOffset, ok, 1);
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i) {
        char name[16];
        snprintf(name, sizeof name, "k%03d", (i * 73) % 200);
        keys.emplace_back(name);
    }
    AddAll(sorter, keys);
    EXPECT_EQ(sorter.CountItems(), 200);
    for (int i = 0; i < 200; ++i) {
        char* r = sorter.BSearch((void*)keys[i].c_str());
        ASSERT_NE(r, nullptr) << keys[i];
        EXPECT_EQ(NumberOf(r), i);
        ZIM_StackIndexEntry* e = sorter.BSearch__((void*)keys[i].c_str());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->data, r);
        EXPECT_EQ(e->size, kKeyOffset + 5);
    }
    for (const char* miss : {"k", "k2000", "a", "z", "k0995", ""})
        EXPECT_EQ(sorter.BSearch((void*)miss), nullptr) << miss;
    EXPECT_EQ(sorter.BSearch(nullptr), nullptr);
    EXPECT_EQ(sorter.GetItem(200), nullptr);
    EXPECT_EQ(sorter.GetItem(-1), nullptr);
}

TEST_F(SortedReader, AddAndDeleteRebuildTheIndexOnTheNextAccess)
{
    short ok = 0;
    CStackReaderSort sorter(kKeyOffset, ok, 0);
    EXPECT_EQ(sorter.CountItems(), 0);
    EXPECT_EQ(sorter.QuickSort(0), 0);
    EXPECT_EQ(sorter.GetItem(0), nullptr);
    EXPECT_EQ(sorter.BSearch((void*)"x"), nullptr);

    AddAll(sorter, {"m", "c", "x"});
    EXPECT_EQ(sorter.CountItems(), 3);
    EXPECT_TRUE(qm_testing::IsHandleLocked(sorter.Get_OS_Handle())) << "the records stay put while indexed";
    AddAll(sorter, {"a"});
    EXPECT_EQ(sorter.CountItems(), 4) << "the new record is counted";
    EXPECT_EQ(KeysInOrder(sorter), (std::vector<std::string>{"a", "c", "m", "x"}));

    EXPECT_EQ(sorter.Delete((void*)"M"), 0);
    EXPECT_EQ(sorter.HowMuchElements(), 3);
    EXPECT_EQ(KeysInOrder(sorter), (std::vector<std::string>{"a", "c", "x"}));
    EXPECT_EQ(sorter.Delete((void*)"nothing"), 0);
    EXPECT_EQ(sorter.HowMuchElements(), 3);
    // The records around the deleted one are intact.
    EXPECT_EQ(NumberOf(sorter.BSearch((void*)"x")), 2);
    EXPECT_EQ(NumberOf(sorter.BSearch((void*)"c")), 1);

    // QuickSort with a non-zero argument leaves a stale index alone.
    AddAll(sorter, {"b"});
    EXPECT_EQ(sorter.QuickSort(1), 1);
    EXPECT_EQ(sorter.QuickSort(0), 1);
    EXPECT_EQ(sorter.CountItems(), 4);
}

// A record looked up by its place right after an add, a delete or the index let go of is
// found in the order of the records as they are then, without a count asked first.
TEST_F(SortedReader, LookupsByPlaceFollowEveryChangeOfTheRecords)
{
    short ok = 0;
    CStackReaderSort sorter(kKeyOffset, ok, 0);
    AddAll(sorter, {"m", "c", "x"});
    EXPECT_EQ(KeyOf(sorter.GetItem(0)), "c");
    AddAll(sorter, {"a"});
    EXPECT_EQ(KeyOf(sorter.GetItem(0)), "a");
    EXPECT_EQ(KeyOf(sorter.GetItem(3)), "x");
    EXPECT_EQ(sorter.Delete((void*)"C"), 0);
    EXPECT_EQ(KeyOf(sorter.GetItem(1)), "m");
    EXPECT_EQ(sorter.GetItem(3), nullptr);
    sorter.UnlockIndex();
    EXPECT_EQ(KeyOf(sorter.GetItem(2)), "x");
    EXPECT_EQ(sorter.GetItem(3), nullptr);
}

TEST_F(SortedReader, CopyKeepsKeyAndCaseAndBuildsItsOwnIndex)
{
    short ok = 0;
    CStackReaderSort first(kKeyOffset, ok, 0);
    AddAll(first, {"b", "a"});
    EXPECT_EQ(first.CountItems(), 2);
    {
        CStackReaderSort copy(first);
        EXPECT_EQ(copy.GetKeyOffset(), kKeyOffset);
        EXPECT_EQ(copy.IsCaseSensitive(), 0);
        EXPECT_NE(copy.Get_OS_Handle(), first.Get_OS_Handle());
        copy.Delete((void*)"A");
        EXPECT_EQ(copy.CountItems(), 1);
        EXPECT_EQ(KeyOf(copy.GetItem(0)), "b");
    }
    EXPECT_EQ(KeysInOrder(first), (std::vector<std::string>{"a", "b"}));
}

// Records pushed one by one copy the whole block each time, so the big stack is laid out
// directly: the same bytes the pushes would write.
Handle BuildBlock(long count)
{
    std::vector<char> bytes;
    for (long i = 0; i < count; ++i) {
        char name[32];
        snprintf(name, sizeof name, "n%07ld", i);
        auto r = Record(name, static_cast<int32_t>(i));
        bytes.insert(bytes.end(), r.begin(), r.end());
        uint32_t type = kEntryType;
        int32_t size = static_cast<int32_t>(r.size());
        bytes.insert(bytes.end(), reinterpret_cast<char*>(&type), reinterpret_cast<char*>(&type) + 4);
        bytes.insert(bytes.end(), reinterpret_cast<char*>(&size), reinterpret_cast<char*>(&size) + 4);
    }
    Handle h = nullptr;
    PtrToHand(bytes.data(), &h, static_cast<long>(bytes.size()));
    return h;
}

TEST_F(SortedReader, IndexesEveryRecordBeyondOneHundredThirtyTwoThousand)
{
    const long count = 132100;
    Handle h = BuildBlock(count);
    ASSERT_NE(h, nullptr);
    CStackReaderSort sorter(kKeyOffset, h, 1);
    EXPECT_EQ(sorter.HowMuchElements(), count);
    EXPECT_EQ(sorter.CountItems(), count);
    // The bottom records (the first pushed) are the deepest from the top.
    for (long i : {0L, 1L, 99L, 131999L, 132000L, count - 1}) {
        char name[32];
        snprintf(name, sizeof name, "n%07ld", i);
        char* r = sorter.BSearch(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(NumberOf(r), i);
    }
    EXPECT_EQ(KeyOf(sorter.GetItem(0)), "n0000000");
    EXPECT_EQ(KeyOf(sorter.GetItem(count - 1)), "n0132099");
}

// A record as it lies in a block: its data, then the trailer with its type and size.
std::string RecordBytes(const std::vector<char>& data)
{
    std::string bytes(data.begin(), data.end());
    uint32_t type = kEntryType;
    int32_t size = static_cast<int32_t>(data.size());
    bytes.append(reinterpret_cast<char*>(&type), 4).append(reinterpret_cast<char*>(&size), 4);
    return bytes;
}

std::string BlockBytes(CStackReaderSort& sorter)
{
    if (sorter.Get_OS_Handle() == nullptr)
        return std::string();
    return std::string(*sorter.Get_OS_Handle(), static_cast<size_t>(sorter.GetSize()));
}

TEST_F(SortedReader, AddedRecordsOfAnotherComeTopDownAsTheyLieAndNothingElse)
{
    // Each source block from the bottom up, and what the target's block must gain: the
    // source's records from its top down, byte for byte, and no byte of what lies below a
    // broken trailer.
    const std::string x = RecordBytes(Record("x", 1));
    const std::string y = RecordBytes(Record("y", 2));
    const std::string z = RecordBytes(Record("Y", 3));  // equal to y without case
    const std::string empty = RecordBytes({});
    struct Case {
        const char* what;
        std::string source;
        std::string added;
    };
    const Case cases[] = {
        {"nothing", "", ""},
        {"one record", x, x},
        {"three records, two of one key", x + y + z, z + y + x},
        {"an empty record at the bottom", empty + x, x + empty},
        {"loose bytes below the records", std::string("12345") + y + x, x + y},
        // As many as the target held: the block comes out of the old size plus the copied.
        {"loose bytes as many as the target's", std::string(RecordBytes(Record("m", 0)).size(), '#') + x, x},
    };
    for (const Case& c : cases) {
        short ok = 0;
        CStackReaderSort target(kKeyOffset, ok, 0);
        AddAll(target, {"m"});
        EXPECT_EQ(target.CountItems(), 1);
        const std::string before = BlockBytes(target);
        Handle h = nullptr;
        ASSERT_EQ(PtrToHand(c.source.data(), &h, static_cast<long>(c.source.size())), noErr);
        CStackReaderSort source(kKeyOffset, h, 0);
        ok = 0;
        EXPECT_EQ(target.AddRecordsOf(source, ok), 1) << c.what;
        EXPECT_EQ(ok, 1) << c.what;
        EXPECT_EQ(BlockBytes(target), before + c.added) << c.what;
        EXPECT_EQ(BlockBytes(source), c.source) << c.what << ": the source is left as it is";
    }
    // A sorter that adds its own records doubles them, the copies top down above them.
    short ok = 0;
    CStackReaderSort self(kKeyOffset, ok, 0);
    AddAll(self, {"b", "a"});
    EXPECT_EQ(KeysInOrder(self), (std::vector<std::string>{"a", "b"}));
    const std::string before = BlockBytes(self);
    ok = 0;
    EXPECT_EQ(self.AddRecordsOf(self, ok), 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(BlockBytes(self), before + RecordBytes(Record("a", 1)) + RecordBytes(Record("b", 0)));
    EXPECT_EQ(KeysInOrder(self), (std::vector<std::string>{"a", "a", "b", "b"}));
}

TEST_F(SortedReader, RecordsOfAnotherThatCannotBeAddedLeaveTheBlockAsItWas)
{
    short ok = 0;
    CStackReaderSort target(kKeyOffset, ok, 1);
    CStackReaderSort source(kKeyOffset, ok, 1);
    AddAll(target, {"m"});
    AddAll(source, {"b", "a"});
    EXPECT_EQ(KeysInOrder(target), (std::vector<std::string>{"m"}));
    const std::string before = BlockBytes(target);
    qm_testing::FailNextAllocations(1);
    ok = 1;
    target.AddRecordsOf(source, ok);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(BlockBytes(target), before);
    EXPECT_EQ(KeysInOrder(target), (std::vector<std::string>{"m"}));
    target.AddRecordsOf(source, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(KeysInOrder(target), (std::vector<std::string>{"a", "b", "m"})) << "the index follows the added records";
}

// A sorter whose comparison looks each key up in another sorter (an alias table) first: a
// search inside a sort.
class AliasSorter : public CStackReaderSort {
public:
    AliasSorter(CStackReaderSort& aliases, short& ok) : CStackReaderSort(kKeyOffset, ok, 1), mAliases(aliases) {}
    short doCompare(char* a, char* b) override
    {
        EXPECT_EQ(_CStackReaderSortInstanz_, this);
        const int32_t ra = Rank(a + kKeyOffset);
        const int32_t rb = Rank(b + kKeyOffset);
        // The nested search has put this sorter back in use.
        EXPECT_EQ(_CStackReaderSortInstanz_, this);
        return ra < rb ? -1 : (ra > rb ? 1 : 0);
    }
    short doCompareFind(char* key, char* record) override
    {
        const int32_t rk = Rank(key);
        const int32_t rr = Rank(record + kKeyOffset);
        return rk < rr ? -1 : (rk > rr ? 1 : 0);
    }

private:
    int32_t Rank(char* key)
    {
        char* alias = mAliases.BSearch(key);
        return alias != nullptr ? NumberOf(alias) : 1000;
    }
    CStackReaderSort& mAliases;
};

TEST_F(SortedReader, NestedSearchPutsTheOuterSorterBack)
{
    short ok = 0;
    CStackReaderSort ranks(kKeyOffset, ok, 1);
    AddAll(ranks, {"gamma", "alpha", "delta", "beta"});  // numbers 0..3 are the ranks
    AliasSorter sorter(ranks, ok);
    AddAll(sorter, {"alpha", "beta", "gamma", "delta"});
    EXPECT_EQ(KeysInOrder(sorter), (std::vector<std::string>{"gamma", "alpha", "delta", "beta"}));
    EXPECT_EQ(KeyOf(sorter.BSearch((void*)"delta")), "delta");
    EXPECT_EQ(_CStackReaderSortInstanz_, nullptr);
}

TEST_F(SortedReader, FailedIndexAllocationFindsNothingAndRetriesLater)
{
    short ok = 0;
    CStackReaderSort sorter(kKeyOffset, ok, 1);
    AddAll(sorter, {"b", "a", "c"});
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(sorter.CountItems(), 0);
    EXPECT_EQ(qm_testing::PendingAllocationFailures(), 0);
    EXPECT_EQ(KeyOf(sorter.BSearch((void*)"a")), "a") << "the next access builds the index";
    EXPECT_EQ(sorter.CountItems(), 3);

    // With an index block already there, its growth fails the same way.
    AddAll(sorter, {"d"});
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(sorter.BSearch((void*)"d"), nullptr);
    EXPECT_EQ(sorter.GetItem(0), sorter.BSearch((void*)"a"));
    EXPECT_EQ(sorter.CountItems(), 4);

    qm_testing::FailNextAllocations(1);
    std::vector<char> r = Record("e", 9);
    sorter.Add(r.data(), static_cast<long>(r.size()), kEntryType, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(sorter.CountItems(), 4);
    qm_testing::FailNextAllocations(0);
}

}  // namespace
