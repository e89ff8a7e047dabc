// test_os_handle.cpp — COS_Handle and CTmpHandle: sizes and locking, byte editing, search and
// replace, copies, failed allocations and ownership of blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <Carbon/Carbon.h>

#include "IOS_Handle.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"
#include "testing.h"

namespace {

// Every test starts with a clear register and ends with no block left behind.
class OSHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZIM_ClearError();
        // The count is a baseline, not zero: TearDown compares against it, so blocks that were
        // alive before the test do not count as leaks.
        mLive = qm_testing::LiveHandleCount();
    }
    void TearDown() override
    {
        // Both settings outlast a test body. A test that stops at a failed ASSERT, or never uses
        // up its armed failure, would otherwise hand them to the next test. Locals of the test
        // body are already destroyed here, so blocks owned by a CTmpHandle are gone before the
        // count is compared.
        qm_testing::FailNextAllocations(0);
        qm_testing::SetAlwaysMoveOnResize(false);
        EXPECT_EQ(qm_testing::LiveHandleCount(), mLive) << "a block leaked or was freed twice";
    }
    long mLive = 0;
};

std::string Bytes(COS_Handle& h)
{
    if (h.Get_OS_Handle() == nullptr)
        return "<none>";
    return std::string(*h.Get_OS_Handle(), static_cast<size_t>(GetHandleSize(h.Get_OS_Handle())));
}

// Stores the text without its NUL, so "abc" makes a block of 3 bytes. A failed ASSERT in this
// helper returns only from the helper; the calling test runs on.
void Fill(CTmpHandle& h, const char* text)
{
    ASSERT_TRUE(h.SetBytes(const_cast<char*>(text), static_cast<long>(strlen(text)), 0));
}

}  // namespace

TEST_F(OSHandleTest, EmptyObjectAnswersNothingAndRecordsMissingBlock)
{
    COS_Handle h;
    // A size of 0 is also right for a block of zero bytes, so only the error register tells that
    // there is no block.
    EXPECT_EQ(h.GetSize(), 0);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NotFound);
    // Cleared so that the next check proves Get_OS_Ptr records the error itself.
    ZIM_ClearError();
    EXPECT_EQ(h.Get_OS_Ptr(), nullptr);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NotFound);
    EXPECT_FALSE(h.Free());
    EXPECT_EQ(h.Lock(), nullptr);
    // With no block, Unlock still answers success, while Free and Lock report that there is
    // nothing to work on.
    EXPECT_TRUE(h.Unlock());
    char buf[4];
    EXPECT_FALSE(h.GetBytes(buf, 1, 0));
    EXPECT_FALSE(h.BytesSetTo('x'));
    EXPECT_FALSE(h.DelBytes(0, 0));
    EXPECT_EQ(h.FindBytes(0, (unsigned char*)"a"), -1);
}

TEST_F(OSHandleTest, AllocRefusesAndReportsItsRefusals)
{
    COS_Handle h;
    EXPECT_EQ(h.Alloc(-1), kZIMErr_NegativeSize);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NegativeSize);
    EXPECT_EQ(h.Get_OS_Handle(), nullptr);

    ASSERT_EQ(h.Alloc(10), 0);
    char** first = h.Get_OS_Handle();
    EXPECT_EQ(h.GetSize(), 10);
    // A second Alloc is refused instead of replacing the block. The unchanged handle and size show
    // that the first block is neither lost nor resized.
    EXPECT_EQ(h.Alloc(20), kZIMErr_AlreadyAllocated);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_AlreadyAllocated);
    EXPECT_EQ(h.Get_OS_Handle(), first);
    EXPECT_EQ(h.GetSize(), 10);
    // A plain COS_Handle does not free its block when it goes out of scope, so this call is needed
    // for the count in TearDown to match.
    EXPECT_TRUE(h.Free());
    EXPECT_EQ(h.Get_OS_Handle(), nullptr);

    // The object is empty again after Free, so this Alloc gets as far as the allocator instead of
    // stopping at kZIMErr_AlreadyAllocated.
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(h.Alloc(10), memFullErr);
    EXPECT_EQ(ZIM_GetError(), memFullErr);
    EXPECT_EQ(h.Get_OS_Handle(), nullptr);
}

TEST_F(OSHandleTest, SetSizeIsPreciseKeepsContentAndRefusesNegativeSizes)
{
    CTmpHandle h;
    Fill(h, "abcdef");
    ASSERT_NE(h.Lock(), nullptr);
    EXPECT_TRUE(h.SetSize(3));
    EXPECT_FALSE(h.IsLocked()) << "a resize leaves the block unlocked";
    EXPECT_EQ(Bytes(h), "abc");
    EXPECT_TRUE(h.SetSize(5));
    EXPECT_EQ(h.GetSize(), 5);
    // Only the three bytes that survived the shrink are compared; nothing is promised here about
    // the two bytes gained by growing from 3 to 5.
    EXPECT_EQ(Bytes(h).substr(0, 3), "abc");

    // A negative size is refused as a failure, not reported as success.
    EXPECT_FALSE(h.SetSize(-1));
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NegativeSize);
    EXPECT_EQ(h.GetSize(), 5);

    ZIM_ClearError();
    // Growing from 5 to 4000 bytes needs memory, so the armed failure strikes. The block must then
    // keep both its old size and its content.
    qm_testing::FailNextAllocations(1);
    EXPECT_FALSE(h.SetSize(4000));
    EXPECT_EQ(ZIM_GetError(), memFullErr);
    EXPECT_EQ(h.GetSize(), 5);
    EXPECT_EQ(Bytes(h).substr(0, 3), "abc");
}

TEST_F(OSHandleTest, SetSizeOnEmptyObjectCreatesTheBlock)
{
    CTmpHandle h;
    // Size 0 still creates a block: the handle is not null although the size is 0.
    EXPECT_TRUE(h.SetSize(0));
    EXPECT_NE(h.Get_OS_Handle(), nullptr);
    EXPECT_EQ(h.GetSize(), 0);

    CTmpHandle failing;
    qm_testing::FailNextAllocations(1);
    EXPECT_FALSE(failing.SetSize(8));
    EXPECT_EQ(ZIM_GetError(), memFullErr);
    EXPECT_EQ(failing.Get_OS_Handle(), nullptr);
}

TEST_F(OSHandleTest, LockKeepsTheAddressUntilUnlockOrResize)
{
    CTmpHandle h(16L);
    char* p = h.Lock();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(h.IsLocked());
    EXPECT_TRUE(qm_testing::IsHandleLocked(h.Get_OS_Handle()));
    // Locking twice gives the same address, and the single Unlock below releases it: the lock is a
    // state, not a count.
    EXPECT_EQ(h.Lock(), p);
    EXPECT_EQ(h.Get_OS_Ptr(), p);
    EXPECT_TRUE(h.Unlock());
    EXPECT_FALSE(h.IsLocked());
    EXPECT_FALSE(qm_testing::IsHandleLocked(h.Get_OS_Handle()));

    // With every resize moving the block, the address taken after a resize is the new one.
    qm_testing::SetAlwaysMoveOnResize(true);
    // The address must be read after the resize, since a pointer taken at 16 bytes is stale once
    // the block has moved to hold 32.
    p = h.SetSizeLock(32);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, *h.Get_OS_Handle());
    EXPECT_TRUE(h.IsLocked());
}

TEST_F(OSHandleTest, ReadingOperationsLeaveTheBlockLocked)
{
    CTmpHandle h;
    Fill(h, "0123456789");
    // Clears whatever lock state Fill left, so that the lock seen at the end can only come from
    // GetBytes.
    h.Unlock();
    char buf[4];
    ASSERT_TRUE(h.GetBytes(buf, 4, 2));
    EXPECT_EQ(std::string(buf, 4), "2345");
    EXPECT_TRUE(h.IsLocked());
}

struct RangeCase {
    long length;
    long offset;
    bool ok;
};
// For the ten-byte block a read is valid when length and offset are not negative and offset +
// length is at most 10. 4@6 ends at 10 and passes, 4@8 would end at 12 and fails, and an empty
// read at offset 10 is still allowed.
const RangeCase kGetBytesCases[] = {
    {4, 6, true}, {4, 8, false}, {0, 10, true}, {1, 10, false}, {10, 0, true}, {-1, 0, false}, {2, -1, false},
};

TEST_F(OSHandleTest, GetBytesCopiesOnlyWithinTheBlock)
{
    CTmpHandle h;
    Fill(h, "0123456789");
    for (const auto& c : kGetBytesCases) {
        ZIM_ClearError();
        char buf[16];
        // The filler does not occur in the block, so a refused read that had already copied
        // something from it would show in the first byte.
        memset(buf, '.', sizeof buf);
        EXPECT_EQ(h.GetBytes(buf, c.length, c.offset), c.ok ? 1 : 0) << c.length << "@" << c.offset;
        if (c.ok) {
            EXPECT_EQ(std::string(buf, static_cast<size_t>(c.length)), std::string("0123456789").substr(c.offset, c.length));
        } else {
            EXPECT_EQ(ZIM_GetError(), kZIMErr_ReadBeyondEnd) << c.length << "@" << c.offset;
            EXPECT_EQ(buf[0], '.') << "nothing is copied";
        }
    }
}

TEST_F(OSHandleTest, SetBytesWithoutSourceOnlyResizesAndReportsAFailedResize)
{
    CTmpHandle h;
    // A null source is no error: the length alone is used and an empty object gets a block of that
    // size.
    EXPECT_TRUE(h.SetBytes(nullptr, 100, 0));
    EXPECT_EQ(h.GetSize(), 100);

    qm_testing::FailNextAllocations(1);
    EXPECT_FALSE(h.SetBytes(nullptr, 5000, 0));
    EXPECT_EQ(h.GetSize(), 100);
}

TEST_F(OSHandleTest, SetAddAndBytesSetToTakeTheSourceOffset)
{
    CTmpHandle h;
    char src[] = "..abcdef";
    // The last argument counts into the source, not into the block: 3 bytes from offset 2 of
    // "..abcdef" are "abc".
    ASSERT_TRUE(h.SetBytes(src, 3, 2));
    EXPECT_EQ(Bytes(h), "abc");
    ASSERT_TRUE(h.AddBytes(src, 3, 5));
    EXPECT_EQ(Bytes(h), "abcdef");
    // Adding zero bytes succeeds without a change, while the negative length below is refused.
    ASSERT_TRUE(h.AddBytes(src, 0, 0));
    EXPECT_EQ(Bytes(h), "abcdef");
    EXPECT_FALSE(h.AddBytes(src, -2, 0));
    EXPECT_EQ(Bytes(h), "abcdef");
    ASSERT_TRUE(h.BytesSetTo(0x178));  // only the low byte counts
    EXPECT_EQ(Bytes(h), "xxxxxx");

    CTmpHandle fresh;
    // Adding to an object without a block creates the block, so no Alloc is needed first.
    ASSERT_TRUE(fresh.AddBytes(src, 2, 2));
    EXPECT_EQ(Bytes(fresh), "ab");

    qm_testing::FailNextAllocations(1);
    EXPECT_FALSE(fresh.AddBytes(src, 4, 0));
    EXPECT_EQ(Bytes(fresh), "ab");
}

struct InsertCase {
    long at;
    const char* insert;
    bool ok;
    const char* want;
};
// Valid positions run from 0 to the block size, here 4. Position 4 appends, 5 and -1 are refused,
// and an empty insert succeeds without changing the bytes.
const InsertCase kInsertCases[] = {
    {0, "XY", true, "XYabcd"},  {2, "XY", true, "abXYcd"}, {4, "XY", true, "abcdXY"},
    {2, "", true, "abcd"},      {5, "XY", false, "abcd"},  {-1, "XY", false, "abcd"},
};

TEST_F(OSHandleTest, InsertBytesOnlyWithinTheBlockAndItsEnd)
{
    for (const auto& c : kInsertCases) {
        CTmpHandle h;
        Fill(h, "abcd");
        EXPECT_EQ(h.InsertBytes(const_cast<char*>(c.insert), static_cast<long>(strlen(c.insert)), c.at), c.ok ? 1 : 0)
            << "at " << c.at;
        EXPECT_EQ(Bytes(h), c.want) << "at " << c.at;
    }
}

struct DelCase {
    long at;
    long length;
    bool ok;
    const char* want;
};
const DelCase kDelCases[] = {
    {8, 4, false, "0123456789"}, {2, 0, true, "0123456789"}, {0, 3, true, "3456789"}, {7, 3, true, "0123456"},
    {3, 4, true, "012789"},      {0, 10, true, ""},          {-1, 2, false, "0123456789"}, {2, -1, false, "0123456789"},
};

TEST_F(OSHandleTest, DelBytesRemovesARangeOrChangesNothing)
{
    for (const auto& c : kDelCases) {
        CTmpHandle h;
        Fill(h, "0123456789");
        EXPECT_EQ(h.DelBytes(c.at, c.length), c.ok ? 1 : 0) << c.at << "+" << c.length;
        EXPECT_EQ(Bytes(h), c.want) << c.at << "+" << c.length;
    }
}

TEST_F(OSHandleTest, DelBytesWithAFailedShrinkLeavesTheBlockAsItWas)
{
    CTmpHandle h;
    Fill(h, "0123456789");
    // With every resize moving the block, even a shrink needs new memory, so the armed failure can
    // strike it.
    qm_testing::SetAlwaysMoveOnResize(true);
    qm_testing::FailNextAllocations(1);
    EXPECT_FALSE(h.DelBytes(3, 4));
    // Had the tail been moved down before the failed shrink and left there, the block would read
    // "0127896789".
    EXPECT_EQ(Bytes(h), "0123456789");
}

struct FindCase {
    const char* block;
    long start;
    const char* pattern;
    long want;
};
// The result counts from the start of the block, not from the start offset: "ab" in "abab" from 1
// is found at 2. The last possible position is block size minus pattern length, 4 - 2 = 2 for
// "by". An empty pattern, a negative start or a start at or behind the end gives -1.
const FindCase kFindCases[] = {
    {"xaby", 0, "ab", 1},  {"xaby", 2, "ab", -1}, {"xaby", 0, "by", 2},   {"xaby", 0, "y", 3},
    {"xaby", 3, "y", 3},   {"xaby", 0, "xaby", 0}, {"xaby", 0, "xabyz", -1}, {"xaby", 4, "y", -1},
    {"xaby", 9, "y", -1},  {"xaby", -1, "x", -1}, {"xaby", 0, "", -1},    {"abab", 1, "ab", 2},
};

TEST_F(OSHandleTest, FindBytesSearchesEveryOffsetUpToTheLastMatchPosition)
{
    for (const auto& c : kFindCases) {
        CTmpHandle h;
        Fill(h, c.block);
        EXPECT_EQ(h.FindBytes(c.start, (unsigned char*)c.pattern), c.want)
            << c.pattern << " from " << c.start << " in " << c.block;
    }
}

TEST_F(OSHandleTest, FindBytesComparesBinaryBytes)
{
    const char raw[] = {'a', 0, 'b', 0, 'c'};
    CTmpHandle h(const_cast<char*>(raw), 5L);
    const char pattern[] = {0, 'c'};
    // The pattern length is passed because the pattern starts with a NUL. The NUL at offset 1 is
    // followed by 'b', so the first match is at 3.
    EXPECT_EQ(h.FindBytes(0, const_cast<char*>(pattern), 2), 3);
}

TEST_F(OSHandleTest, ReplaceBytesGrowsAndShrinksAndAnswersTheContinuationOffset)
{
    CTmpHandle h;
    Fill(h, "abc");
    // The result is the match offset plus the replacement length, here 1 + 3 = 4. Deleting "XYZ"
    // below gives 1 + 0 = 1.
    EXPECT_EQ(h.ReplaceBytes(0, (unsigned char*)"b", (unsigned char*)"XYZ"), 4);
    EXPECT_EQ(Bytes(h), "aXYZc");
    EXPECT_EQ(h.ReplaceBytes(0, (unsigned char*)"XYZ", (unsigned char*)""), 1);
    EXPECT_EQ(Bytes(h), "ac");
    EXPECT_EQ(h.ReplaceBytes(0, (unsigned char*)"q", (unsigned char*)"r"), -1);
    EXPECT_EQ(Bytes(h), "ac");
    // The result 2 equals the block size and still means success; only -1 means that nothing was
    // replaced.
    EXPECT_EQ(h.ReplaceBytes(0, (unsigned char*)"c", (unsigned char*)"d"), 2) << "a match at the very end";
    EXPECT_EQ(Bytes(h), "ad");
}

TEST_F(OSHandleTest, ReplaceBytesContinuesFromItsResult)
{
    CTmpHandle h;
    Fill(h, "a-b-c");
    long at = 0;
    int count = 0;
    // The replacement contains the pattern, so searching again from 0 would never end. The matches
    // at 1 and 4 return 3 and 6, which skips the inserted text, and the search from 6 gives -1.
    while ((at = h.ReplaceBytes(at, (unsigned char*)"-", (unsigned char*)"--")) >= 0)
        ++count;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Bytes(h), "a--b--c");
}

TEST_F(OSHandleTest, ReplaceBytesWithAFailedResizeChangesNothing)
{
    // Makes the shrinking replacement below need memory too, so both directions can fail: "cd" to
    // "WXYZ" grows by 2, "bcd" to "X" shrinks by 2. A failed resize answers -1, the same as no
    // match.
    qm_testing::SetAlwaysMoveOnResize(true);
    CTmpHandle h;
    Fill(h, "abcdef");
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(h.ReplaceBytes(0, (unsigned char*)"cd", (unsigned char*)"WXYZ"), -1);
    EXPECT_EQ(Bytes(h), "abcdef");
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(h.ReplaceBytes(0, (unsigned char*)"bcd", (unsigned char*)"X"), -1);
    EXPECT_EQ(Bytes(h), "abcdef");
}

TEST_F(OSHandleTest, CopiesAreIndependentAndLeaveTheSourceLockStateAlone)
{
    CTmpHandle a;
    Fill(a, "hello");
    // Starts from an unlocked source, so a lock left behind by the copy constructor would show.
    a.Unlock();
    {
        COS_Handle copy(a);
        EXPECT_FALSE(copy.IsConstructFailed());
        EXPECT_NE(copy.Get_OS_Handle(), a.Get_OS_Handle());
        EXPECT_FALSE(a.IsLocked());
        ASSERT_TRUE(copy.SetBytes((void*)"HELLO!", 6, 0));
        EXPECT_EQ(Bytes(a), "hello");
        // The copy has a block of its own that COS_Handle does not free at the end of the scope.
        copy.Free();
    }
    // The opposite case: a source locked by the caller must stay locked at the same address, since
    // the caller may still be using the pointer.
    char* p = a.Lock();
    {
        CTmpHandle b;
        ASSERT_TRUE(b.SetBytes(a));
        EXPECT_EQ(Bytes(b), "hello");
        EXPECT_TRUE(a.IsLocked());
        EXPECT_EQ(a.Lock(), p);
    }
}

TEST_F(OSHandleTest, CopyOfAnEmptyHandleFailsConstruction)
{
    COS_Handle empty;
    COS_Handle copy(empty);
    // A constructor has no return value, so a failed copy is only visible through this query and
    // the null handle.
    EXPECT_TRUE(copy.IsConstructFailed());
    EXPECT_EQ(copy.Get_OS_Handle(), nullptr);

    // Copying from an empty handle into a full one changes nothing.
    CTmpHandle full;
    Fill(full, "keep");
    ZIM_ClearError();
    // The call answers success although nothing was copied; the register is what tells the caller
    // that the source had no block.
    EXPECT_TRUE(full.SetBytes(empty));
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NotFound);
    EXPECT_EQ(Bytes(full), "keep");
}

TEST_F(OSHandleTest, CopyOntoTheSameBlockKeepsTheBytes)
{
    // A source pointer taken before a moving resize would go stale when source and target share
    // one block.
    qm_testing::SetAlwaysMoveOnResize(true);
    CTmpHandle h;
    Fill(h, "same");
    EXPECT_TRUE(h.SetBytes(h));
    EXPECT_EQ(Bytes(h), "same");
    // A second object on the same handle: comparing object addresses alone would not notice the
    // shared block. The alias does not free it, so the block is still freed just once, by h.
    COS_Handle alias(h.Get_OS_Handle());
    EXPECT_TRUE(h.SetBytes(alias));
    EXPECT_EQ(Bytes(h), "same");
}

TEST_F(OSHandleTest, DataConstructorFailsCleanlyWhenMemoryIsShort)
{
    qm_testing::FailNextAllocations(1);
    CTmpHandle h((void*)"abc", 3);
    EXPECT_TRUE(h.IsConstructFailed());
    // The null handle also leaves the destructor with nothing to free.
    EXPECT_EQ(h.Get_OS_Handle(), nullptr);

    qm_testing::FailNextAllocations(1);
    COS_Handle plain((void*)"abc", 3, 0);
    EXPECT_TRUE(plain.IsConstructFailed());
    EXPECT_EQ(plain.Get_OS_Handle(), nullptr);
}

TEST_F(OSHandleTest, OnlyTheOwningHandleFreesTheBlock)
{
    long before = qm_testing::LiveHandleCount();
    Handle kept;
    {
        COS_Handle plain(8L);
        kept = plain.Get_OS_Handle();
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), before + 1) << "COS_Handle leaves its block alive";
    {
        // Constructing from a raw handle takes ownership, so the block is freed at the end of this
        // scope.
        CTmpHandle owner(kept);
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), before);
}

TEST_F(OSHandleTest, TmpHandleCopiesOwnTheirBlocksAndTheSourceKeepsOwningItsOwn)
{
    long before = qm_testing::LiveHandleCount();
    {
        CTmpHandle source;
        Fill(source, "data");
        {
            CTmpHandle copy(source);
            EXPECT_EQ(Bytes(copy), "data");
            // Two blocks, one for the source and one for the copy: sharing a single block would
            // end in both objects freeing it.
            EXPECT_EQ(qm_testing::LiveHandleCount(), before + 2);
        }
        EXPECT_EQ(qm_testing::LiveHandleCount(), before + 1);
        EXPECT_EQ(Bytes(source), "data");
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), before);
}

TEST_F(OSHandleTest, SetOSHandleFreesTheOldBlockAndAdoptsTheNew)
{
    long before = qm_testing::LiveHandleCount();
    CTmpHandle h(4L);
    // Locked first so that the check below shows the lock state does not carry over to the adopted
    // block.
    h.Lock();
    Handle other = NewHandle(7);
    h.Set_OS_Handle(other);
    // The 4-byte block is gone and the 7-byte one remains. It now belongs to h, so the test must
    // not dispose of it.
    EXPECT_EQ(qm_testing::LiveHandleCount(), before + 1);
    EXPECT_EQ(h.Get_OS_Handle(), other);
    EXPECT_FALSE(h.IsLocked());
    EXPECT_EQ(h.GetSize(), 7);
}

namespace {
// An interface handle as another module would hand one over.
class FakeInterfaceHandle : public IOS_Handle {
public:
    // The wrapped COS_Handle does not free its block by itself, so a test that fills this object
    // has to call Release.
    void Release() override { mHandle.Free(); }
    short AddBytes(void* data, long length, long offset) override { return mHandle.AddBytes(data, length, offset); }
    // Checks the handle first because Get_OS_Ptr on an object without a block would record
    // kZIMErr_NotFound.
    char* Get_OS_Ptr() override { return mHandle.Get_OS_Handle() ? mHandle.Get_OS_Ptr() : nullptr; }
    long GetSize() override { return mHandle.GetSize(); }
    short Free() override { return mHandle.Free(); }
    short SetBytes(void* data, long length, long offset) override { return mHandle.SetBytes(data, length, offset); }
    short SetSize(long size) override { return mHandle.SetSize(size); }
    short DelBytes(long offset, long length) override { return mHandle.DelBytes(offset, length); }
    COS_Handle mHandle;
};
}  // namespace

TEST_F(OSHandleTest, SetIOSHandleCopiesTheInterfaceBytes)
{
    CTmpHandle h;
    Fill(h, "old");
    // Unlike SetBytes, this call answers an error code, so 0 is success.
    EXPECT_EQ(h.Set_IOS_Handle(nullptr), kZIMErr_Missing);

    FakeInterfaceHandle iface;
    EXPECT_EQ(h.Set_IOS_Handle(&iface), kZIMErr_NotFound) << "an interface without bytes";
    EXPECT_EQ(h.Get_OS_Handle(), nullptr) << "the old block was freed first";

    iface.SetBytes((void*)"fresh", 5, 0);
    EXPECT_EQ(h.Set_IOS_Handle(&iface), 0);
    EXPECT_EQ(Bytes(h), "fresh");
    EXPECT_NE(h.Get_OS_Handle(), iface.mHandle.Get_OS_Handle());

    qm_testing::FailNextAllocations(1);
    // A failed copy gives the same code as an interface without bytes and leaves the object empty;
    // the earlier "fresh" is not kept.
    EXPECT_EQ(h.Set_IOS_Handle(&iface), kZIMErr_NotFound);
    EXPECT_EQ(h.Get_OS_Handle(), nullptr);
    iface.Release();
}

TEST_F(OSHandleTest, StringTextGoesInWithItsNulFromTheOffsetOn)
{
    CString text((char*)"hello");
    CTmpHandle h;
    // The stored length is text length + 1 - offset: 6 bytes from offset 0, 4 from offset 2, and
    // just the NUL from offset 5.
    ASSERT_TRUE(h.SetBytes(text, 0));
    EXPECT_EQ(Bytes(h), std::string("hello\0", 6));
    ASSERT_TRUE(h.SetBytes(text, 2));
    EXPECT_EQ(Bytes(h), std::string("llo\0", 4));
    ASSERT_TRUE(h.SetBytes(text, 5));
    EXPECT_EQ(Bytes(h), std::string("\0", 1));
    EXPECT_FALSE(h.SetBytes(text, 6)) << "an offset behind the text would read past it";
    EXPECT_EQ(ZIM_GetError(), kZIMErr_ReadBeyondEnd);
    EXPECT_EQ(Bytes(h), std::string("\0", 1));
}

// The string always asks for the whole block: from offset 0 it gets it, from any other offset
// the read would run past the block's end, so it fails and copies nothing.
TEST_F(OSHandleTest, StringReceivesTheWholeBlockOnlyFromOffsetZero)
{
    CTmpHandle h;
    Fill(h, "abcdef");
    CString text;
    ASSERT_TRUE(h.GetBytes(text, 0));
    EXPECT_STREQ(text.Get(), "abcdef");
    // Offset 6 equals the block size, where a read of zero bytes would be valid, but the string
    // asks for 6 bytes and so fails there too.
    for (long offset : {1L, 2L, 6L, 7L, -1L}) {
        SCOPED_TRACE(offset);
        ZIM_ClearError();
        EXPECT_FALSE(h.GetBytes(text, offset));
        EXPECT_EQ(ZIM_GetError(), kZIMErr_ReadBeyondEnd);
        EXPECT_STREQ(text.Get(), "abcdef") << "nothing copied";
    }
    EXPECT_EQ(Bytes(h), "abcdef");

    COS_Handle empty;
    // Without a block even offset 0 fails, and with a different error than a bad offset.
    EXPECT_FALSE(empty.GetBytes(text, 0));
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NotFound);
}
