// The record stack and its numbered reader: record layout, push and pop, the top-down walk,
// numbered access, replacement and deletion in the middle, search, and failed allocations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <CoreServices/MacMemory.h>
#include "testing.h"

#include "foundation/UStack.h"
#include "foundation/UStackReader.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {

// Drives a record stack that lives in one memory block, where each record's data is followed by
// its type and size, so a walk starts at the end of the block and steps down. FourCC builds the
// type codes and Bytes takes a snapshot of a block for comparison. Tests on the fixture start from
// three records at known offsets, while the others build their own stacks. Where leaks are
// checked, the order matters: count the live handles, create the blocks, free them, then compare
// the counts.
constexpr uint32_t FourCC(const char (&c)[5])
{
    // The first character lands in the highest byte, so "abcd" gives 0x61626364. Going through
    // uint8_t keeps a character above 0x7F from being sign-extended into the bytes above it.
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

std::string Bytes(COS_Handle& h)
{
    // A stack that has never been given a block has a null handle, which must not be dereferenced
    // below.
    if (h.Get_OS_Handle() == nullptr)
        return std::string();
    // The explicit length keeps NUL bytes in the data and trailers. The result is a copy, so it
    // stays valid as a "before" picture while the stack changes.
    return std::string(*h.Get_OS_Handle(), static_cast<size_t>(h.GetSize()));
}

// A reader with three records pushed in the order A, B, C (C is number 1, on top).
class ThreeRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the first push, so the stack's own block counts as a leak unless TearDown
        // frees it.
        mLive = qm_testing::LiveHandleCount();
        short ok = 0;
        stack.Push((void*)"AAAA", 4, FourCC("aaaa"), ok);
        // A fatal check here keeps the test body from running on a half-filled stack, where the
        // expected numbers and offsets would be meaningless.
        ASSERT_EQ(ok, 1);
        stack.Push((void*)"BBBBBBBB", 8, FourCC("bbbb"), ok);
        ASSERT_EQ(ok, 1);
        stack.Push((void*)"CC", 2, FourCC("cccc"), ok);
        ASSERT_EQ(ok, 1);
    }
    void TearDown() override
    {
        stack.Free();  // a stack leaves its block alive; the owner frees it
        EXPECT_EQ(qm_testing::LiveHandleCount(), mLive);
    }
    CStackReader stack;
    // Live handles before the fixture pushed anything. Locals of a test body are destroyed before
    // TearDown compares, but blocks they do not release themselves must be freed in the body.
    long mLive = 0;
};

TEST(RecordStack, EachRecordIsItsDataThenAnEightByteNativeTrailer)
{
    CStack stack;
    EXPECT_EQ(stack.StackEmpty(), 1);
    short ok = 0;
    stack.Push((void*)"xyz", 3, FourCC("abcd"), ok);
    // Writes a trailer alone: no 77 bytes of data lie below it. The block is now 3 + 8 + 8 = 19
    // bytes.
    stack.PushStackHeader(FourCC("hhhh"), 77, ok);
    // Golden bytes: data, then {uint32 type, int32 size} in the machine's order.
    std::string want = "xyz";
    uint32_t t1 = FourCC("abcd");
    int32_t s1 = 3;
    uint32_t t2 = FourCC("hhhh");
    int32_t s2 = 77;
    want.append(reinterpret_cast<char*>(&t1), 4).append(reinterpret_cast<char*>(&s1), 4);
    want.append(reinterpret_cast<char*>(&t2), 4).append(reinterpret_cast<char*>(&s2), 4);
    EXPECT_EQ(Bytes(stack), want);
    EXPECT_EQ(stack.StackEmpty(), 0);

    unsigned long type = 0;
    long size = 0;
    short found = 0;
    stack.PopStackHeader(type, size, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(type, FourCC("hhhh"));
    EXPECT_EQ(size, 77);
    // Only the eight trailer bytes go, 19 - 8 = 11. The 77 it announced is handed back but not
    // taken off the block.
    EXPECT_EQ(stack.GetSize(), 11);
    stack.Free();
}

TEST(RecordStack, PopStackHeaderOnFewerThanEightBytesFindsNothing)
{
    CStack stack;
    unsigned long type = 0;
    // Size and found start with values the call must overwrite, so outputs left untouched would
    // fail the checks.
    long size = 5;
    short found = 1;
    stack.PopStackHeader(type, size, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(size, 0);
    // Seven bytes is one short of a trailer, the largest block that still cannot hold one. It must
    // stay at seven bytes afterwards.
    stack.SetBytes((void*)"1234567", 7, 0);
    size = 5;
    stack.PopStackHeader(type, size, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(stack.GetSize(), 7);
    stack.Free();
}

TEST_F(ThreeRecords, RestartedWalkYieldsTopFirstThenStops)
{
    char buf[16];
    unsigned long type = 0;
    short restart = 1;
    std::vector<std::string> seen;
    std::vector<unsigned long> types;
    for (;;) {
        // ReadNext copies raw bytes without a terminator. With at most 6 of 16 bytes filled, the
        // zeros end the string; without clearing, "AAAA" read after "BBBBBB" would come out as
        // "AAAABB".
        memset(buf, 0, sizeof buf);
        if (!stack.ReadNext(buf, type, 6, restart))
            break;
        seen.emplace_back(buf);
        types.push_back(type);
        // The call clears the flag itself, so passing the same variable again continues the walk
        // instead of starting over at the top.
        EXPECT_EQ(restart, 0);
    }
    // At most maxLength bytes of each record are copied.
    EXPECT_EQ(seen, (std::vector<std::string>{"CC", "BBBBBB", "AAAA"}));
    EXPECT_EQ(types, (std::vector<unsigned long>{FourCC("cccc"), FourCC("bbbb"), FourCC("aaaa")}));
    EXPECT_EQ(stack.ReadNext(buf, type, 6, restart), 0) << "the walk stays at the bottom";
    // Setting the flag again is what leads back to the top: the next header read is C's, with size
    // 2.
    restart = 1;
    long size = 0;
    EXPECT_EQ(stack.ReadAllStackHeader(type, size, restart), 1);
    EXPECT_EQ(size, 2);
}

TEST_F(ThreeRecords, ReadStackHeaderLeavesTheTopInPlace)
{
    unsigned long type = 0;
    long size = 0;
    short found = 0;
    stack.ReadStackHeader(type, size, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(type, FourCC("cccc"));
    EXPECT_EQ(size, 2);
    // Three records are still counted, which separates this peek from PopStackHeader, which
    // removes the trailer it reads.
    EXPECT_EQ(stack.HowMuchElements(), 3);
}

TEST(RecordStack, PopCopiesNoMoreThanTheStacksRecordSize)
{
    long live = qm_testing::LiveHandleCount();
    short ok = 0;
    // A stack of pointers, as the strings keep their temporary strings.
    CStack pointers(FourCC("cstr"), sizeof(void*), ok);
    EXPECT_EQ(ok, 1);
    int target = 0;
    int* p = &target;
    // The record is the pointer's own bytes, hence the address of p. This overload takes neither
    // size nor type; both come from the constructor, as the type popped below shows.
    pointers.Push(&p, ok);
    unsigned long type = 0;
    short found = 0;
    int* back = nullptr;
    pointers.Pop(&back, type, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(back, &target);
    EXPECT_EQ(type, FourCC("cstr"));
    EXPECT_EQ(pointers.StackEmpty(), 1);

    // A record larger than the record size fills the buffer and no more.
    CStack small(FourCC("smal"), 4, ok);
    // The explicit size may exceed the stack's record size of 4. Pop then copies "0123" but
    // removes all 16 data bytes and the trailer, leaving the stack empty.
    small.Push((void*)"0123456789ABCDEF", 16, FourCC("big "), ok);
    char buffer[8];
    // The filler makes visible exactly which bytes Pop writes; the same buffer is refilled before
    // each further case.
    memset(buffer, '#', sizeof buffer);
    small.Pop(buffer, type, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::string(buffer, 8), "0123####");
    EXPECT_EQ(small.StackEmpty(), 1);

    // A shorter record is copied whole and nothing more.
    small.Push((void*)"ab", 2, FourCC("shrt"), ok);
    memset(buffer, '#', sizeof buffer);
    small.Pop(buffer, type, found);
    EXPECT_EQ(std::string(buffer, 8), "ab######");

    // Without a record size nothing is copied, but the record is removed.
    CStack plain;
    plain.Push((void*)"abc", 3, 0, ok);
    memset(buffer, '#', sizeof buffer);
    plain.Pop(buffer, type, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::string(buffer, 8), "########");
    EXPECT_EQ(plain.StackEmpty(), 1);
    // The stack is empty by now, so found must drop from 1 to 0.
    plain.Pop(buffer, type, found);
    EXPECT_EQ(found, 0);

    pointers.Free();
    small.Free();
    plain.Free();
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

TEST(RecordStack, TextsRoundTripWithTheirTerminator)
{
    CString text((char*)"picture.tif");
    CString out((char*)"earlier text");  // holds storage already, so only the stack's blocks change the count
    long live = qm_testing::LiveHandleCount();  // the strings' own storage is counted
    CStack stack;
    EXPECT_EQ(stack.Push(text, FourCC("file")), 1);
    EXPECT_EQ(stack.GetSize(), 12 + 8) << "the text is pushed with its NUL";
    EXPECT_EQ(stack.Pop(out), 1);
    EXPECT_STREQ(out.Get(), "picture.tif");
    EXPECT_EQ(stack.StackEmpty(), 1);
    // Popping an empty stack into a string is reported by the return value, since this overload
    // has no found flag.
    EXPECT_EQ(stack.Pop(out), 0);
    stack.Free();
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

TEST(RecordStack, HandlesRoundTripAndKeepTheirLockState)
{
    long live = qm_testing::LiveHandleCount();
    CStack stack;
    CTmpHandle data((void*)"\x01\x02\x03", 3);
    // Puts the handle in a known unlocked state, so the check after the push shows that pushing
    // did not leave it locked.
    data.Unlock();
    short ok = 0;
    stack.Push(data, FourCC("blob"), ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(data.IsLocked(), 0);
    // Without arguments Pop hands out a new handle object that the caller owns. Its block and the
    // object are released separately, first Free and then delete.
    COS_Handle* popped = stack.Pop();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(Bytes(*popped), std::string("\x01\x02\x03", 3));
    popped->Free();
    delete popped;
    EXPECT_EQ(stack.Pop(), nullptr);
    stack.Free();
    data.Free();
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

TEST_F(ThreeRecords, NumbersCountFromTheTop)
{
    EXPECT_EQ(stack.HowMuchElements(), 3);
    unsigned long type = 0;
    long size = 0;
    short found = 1;
    // Numbers run from 1 to 3, so 0 and 4 are the nearest misses on either side. The miss is -1
    // because 0 is a real offset, that of the bottom record A.
    EXPECT_EQ(stack.GetElementsOffset(0, type, size, found), -1);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(stack.GetElementsOffset(4, type, size, found), -1);
    EXPECT_EQ(found, 0);
    // A: bytes 0-3, trailer 4-11; B: 12-19, trailer 20-27; C: 28-29.
    EXPECT_EQ(stack.GetElementsOffset(1, type, size, found), 28);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(stack.GetElementsOffset(2, type, size, found), 12);
    EXPECT_EQ(type, FourCC("bbbb"));
    EXPECT_EQ(stack.GetElementsOffset(3, type, size, found), 0);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(found, 1);
}

TEST_F(ThreeRecords, GetElementReadsOnlyTheRecordItself)
{
    char buffer[12];
    memset(buffer, '#', sizeof buffer);
    short found = 0;
    // Asking for more than the record holds reads neither its trailer nor its neighbour.
    stack.GetElement(3, buffer, 10, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::string(buffer, 12), std::string("AAAA\0\0\0\0\0\0##", 12));
    memset(buffer, '#', sizeof buffer);
    stack.GetElement(2, buffer, 3, found);
    EXPECT_EQ(std::string(buffer, 4), "BBB#");
    stack.GetElement(7, buffer, 3, found);
    EXPECT_EQ(found, 0);

    CTmpHandle copy;
    EXPECT_EQ(stack.GetElement(2, copy), 1);
    EXPECT_EQ(Bytes(copy), "BBBBBBBB");
    // The handle still holds B's eight bytes from the hit above, so a size of 0 afterwards shows
    // that a miss clears old content.
    EXPECT_EQ(stack.GetElement(9, copy), 0);
    EXPECT_EQ(copy.GetSize(), 0) << "emptied when there is no record";

    // A record without a NUL is read as text up to its end.
    CString text;
    stack.GetElement(1, text, found);
    EXPECT_EQ(found, 1);
    EXPECT_STREQ(text.Get(), "CC");
    stack.GetElement(0, text, found);
    EXPECT_EQ(found, 0);
    EXPECT_STREQ(text.Get(), "");
}

TEST_F(ThreeRecords, SetElementGrowsOrShrinksOneRecordInPlace)
{
    short found = 0;
    const long before = stack.GetSize();
    // Number 3 is the bottom record, so growing it from 4 to 10 bytes has to shift everything
    // above it by 6. The return value is an error code, separate from found.
    EXPECT_EQ(stack.SetElement(3, (void*)"0123456789", 10UL, found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(stack.GetSize(), before + 6);
    unsigned long type = 0;
    long size = 0;
    stack.GetElementsOffset(3, type, size, found);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(type, FourCC("aaaa")) << "the type stays";
    char buffer[10];
    stack.GetElement(3, buffer, 10, found);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    stack.GetElement(2, buffer, 8, found);
    EXPECT_EQ(std::string(buffer, 8), "BBBBBBBB") << "the records above move, unchanged";

    // Shrinking B from 8 to 2 bytes gives back the 6 that A gained, so the block returns to its
    // starting size.
    EXPECT_EQ(stack.SetElement(2, (void*)"xy", 2UL, found), 0);
    EXPECT_EQ(stack.GetSize(), before);
    stack.GetElementsOffset(2, type, size, found);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(type, FourCC("bbbb"));
    stack.GetElement(1, buffer, 2, found);
    EXPECT_EQ(std::string(buffer, 2), "CC");

    EXPECT_EQ(stack.SetElement(1, (void*)"QQ", found), 0);
    stack.GetElement(1, buffer, 2, found);
    EXPECT_EQ(std::string(buffer, 2), "QQ");
    // A number with no record is not an error: the call returns 0 and only found tells that
    // nothing was replaced.
    EXPECT_EQ(stack.SetElement(5, (void*)"QQ", found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(stack.HowMuchElements(), 3);
}

TEST_F(ThreeRecords, DeleteInTheMiddleMovesTheUpperRecordsDown)
{
    short found = 0;
    // B's 8 data bytes and 8 trailer bytes leave the block, 38 - 16 = 22. C stays number 1 and A
    // moves from 3 to 2, so numbers held from before a deletion may no longer fit.
    stack.DeleteElement(2, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(stack.HowMuchElements(), 2);
    EXPECT_EQ(stack.GetSize(), 4 + 8 + 2 + 8);
    EXPECT_EQ(stack.FindElementWithType(FourCC("bbbb")), -1);
    EXPECT_EQ(stack.FindElementWithType(FourCC("cccc")), 1);
    EXPECT_EQ(stack.FindElementWithType(FourCC("aaaa")), 2);
    stack.DeleteElement(3, found);
    EXPECT_EQ(found, 0);
}

TEST_F(ThreeRecords, FindsByLeadingBytesAndByType)
{
    short found = 0;
    // Three bytes are enough to match B's eight, because the search compares only the start of a
    // record's data.
    EXPECT_EQ(stack.FindElementWithData((void*)"BBB", 3, found), 2);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(stack.FindElementWithData((void*)"AAAA", 4, found), 3);
    // "CC" followed by its trailer's bytes is not a record holding those bytes.
    uint32_t t = FourCC("cccc");
    char cc[6] = {'C', 'C'};
    // Copies the type in the machine's byte order, so cc equals the six bytes at offset 28 of the
    // block. Only a search that respects C's size of 2 rejects it.
    memcpy(cc + 2, &t, 4);
    EXPECT_EQ(stack.FindElementWithData(cc, 6, found), -1);
    EXPECT_EQ(found, 0);

    EXPECT_EQ(stack.FindElementWithType(FourCC("zzzz")), -1);
    char buffer[4] = {};
    stack.GetType(FourCC("aaaa"), buffer, 4, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::string(buffer, 4), "AAAA");
    CString text;
    stack.GetType(FourCC("bbbb"), text, found);
    EXPECT_STREQ(text.Get(), "BBBBBBBB");
    stack.GetType(FourCC("zzzz"), text, found);
    EXPECT_EQ(found, 0);

    EXPECT_EQ(stack.DeleteType(FourCC("bbbb")), 1);
    // The return value tells whether a record was deleted; the second call finds none of that type
    // left.
    EXPECT_EQ(stack.DeleteType(FourCC("bbbb")), 0);
    EXPECT_EQ(stack.HowMuchElements(), 2);

    CStackReader empty;
    EXPECT_EQ(empty.FindElementWithType(FourCC("aaaa")), -1);
    EXPECT_EQ(empty.HowMuchElements(), 0);
}

TEST_F(ThreeRecords, LastOutTakesTheTopFourBytes)
{
    short ok = 0;
    stack.Push((void*)"wxyz!", 5, FourCC("last"), ok);
    char out[4] = {};
    short found = 0;
    // Copies four of the five bytes yet removes the whole record, so the count is back at three.
    stack.LastOut(out, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::string(out, 4), "wxyz");
    EXPECT_EQ(stack.HowMuchElements(), 3);
    stack.LastOut(out, found);
    // The buffer still held "wxyz", so the two zeros were written by the call: a record shorter
    // than four bytes is padded rather than leaving "CCyz".
    EXPECT_EQ(std::string(out, 4), std::string("CC\0\0", 4));
    EXPECT_EQ(stack.HowMuchElements(), 2);
}

TEST(RecordStack, ElementAsNestedStack)
{
    long live = qm_testing::LiveHandleCount();
    CStackReader inner;
    short ok = 0;
    inner.Push((void*)"in1", 3, FourCC("in  "), ok);
    inner.Push((void*)"in22", 4, FourCC("in  "), ok);
    CStackReader outer;
    // The inner stack's whole block, 3 + 8 + 4 + 8 = 23 bytes with its trailers, becomes the data
    // of one outer record, which is why it can be read as a stack again.
    outer.Push(inner, FourCC("nest"), ok);
    outer.Push((void*)"top", 3, FourCC("topp"), ok);
    // Returns a new reader that the caller must free and delete. A number past the bottom gives a
    // null pointer instead.
    CStackReader* nested = outer.GetElement(2);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->HowMuchElements(), 2);
    char buffer[4] = {};
    short found = 0;
    nested->GetElement(1, buffer, 4, found);
    EXPECT_EQ(std::string(buffer, 4), "in22");
    EXPECT_EQ(outer.GetElement(3), nullptr);
    nested->Free();
    delete nested;
    inner.Free();
    outer.Free();
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

TEST(RecordStack, CopyHoldsItsOwnBytes)
{
    short ok = 0;
    CStackReader first;
    first.Push((void*)"one", 3, 1, ok);
    CStackReader copy(first);
    EXPECT_EQ(copy.IsConstructFailed(), 0);
    // Pushing onto the copy must leave the first stack's count alone. Both are freed below, which
    // is only right because each has its own block.
    copy.Push((void*)"two", 3, 2, ok);
    EXPECT_EQ(first.HowMuchElements(), 1);
    EXPECT_EQ(copy.HowMuchElements(), 2);
    CStack none;
    CStack noneCopy(none);
    EXPECT_EQ(noneCopy.IsConstructFailed(), 0) << "a stack without a block copies as one";
    first.Free();
    copy.Free();
}

TEST(RecordStack, BrokenTrailersEndTheWalkInsteadOfReadingOutside)
{
    long live = qm_testing::LiveHandleCount();
    // Adopted bytes whose top trailer claims more data than the block holds.
    uint32_t type = FourCC("bad ");
    // The trailer ends at byte 12 and only 4 bytes lie below it, so a walk trusting the size of
    // 1000 would start 996 bytes before the block.
    int32_t size = 1000;
    char bytes[12] = {'a', 'b', 'c', 'd'};
    memcpy(bytes + 4, &type, 4);
    memcpy(bytes + 8, &size, 4);
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes, &h, sizeof bytes), noErr);
    CStackReader stack(h);
    EXPECT_EQ(stack.HowMuchElements(), 0);
    unsigned long t = 0;
    long s = 0;
    short found = 1;
    stack.ReadStackHeader(t, s, found);
    EXPECT_EQ(found, 0);
    char buffer[4];
    stack.Pop(buffer, t, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(stack.GetSize(), 12) << "nothing is removed";
    size = -5;
    // The stack took over h rather than copying it, so this changes its trailer directly. A
    // negative size needs its own case: it passes a check that only compares it with the bytes
    // available.
    memcpy(*h + 8, &size, 4);
    short restart = 1;
    EXPECT_EQ(stack.ReadAllStackHeader(t, s, restart), 0);
    stack.Free();
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

TEST(RecordStack, ANoRecordStackIsCountedAndWalkedWithoutAnErrorOrALock)
{
    // Without a block, and with an empty one: no record, nothing in the error register, and
    // an empty block is not left locked by the look for records.
    short ok = 0;
    CStackReader none;
    CStackReader empty(ok);
    ASSERT_NE(empty.Get_OS_Handle(), nullptr);
    for (CStackReader* stack : {&none, &empty}) {
        // Cleared for each stack, so an error reported in one round cannot be blamed on the other.
        ZIM_ClearError();
        EXPECT_EQ(stack->HowMuchElements(), 0);
        EXPECT_EQ(stack->FindElementWithType(FourCC("aaaa")), -1);
        unsigned long type = 0;
        long size = 0;
        short restart = 1;
        EXPECT_EQ(stack->ReadAllStackHeader(type, size, restart), 0);
        EXPECT_EQ(ZIM_GetError(), 0) << (stack == &none ? "without a block" : "an empty block");
    }
    EXPECT_FALSE(qm_testing::IsHandleLocked(empty.Get_OS_Handle()));
    empty.Free();
}

TEST(RecordStack, AnEmptyRecordAtTheBottomIsARecordOfItsOwn)
{
    // A record without data ends where its trailer does, eight bytes into the block: every
    // walk must count it, reach it by number and by type, and read it.
    short ok = 0;
    CStackReader stack;
    // With a size of 0 there is no data to copy, so a null pointer is accepted and only the
    // trailer is written.
    stack.Push(nullptr, 0, FourCC("none"), ok);
    ASSERT_EQ(ok, 1);
    stack.Push((void*)"top", 3, FourCC("tttt"), ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(stack.HowMuchElements(), 2);
    EXPECT_EQ(stack.FindElementWithType(FourCC("none")), 2);
    unsigned long type = 0;
    long size = -1;
    short found = 0;
    // The record's data start and its trailer both sit at offset 0, so a walk that stopped on
    // reaching offset 8 or less would miss it.
    EXPECT_EQ(stack.GetElementsOffset(2, type, size, found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(type, FourCC("none"));
    EXPECT_EQ(size, 0);

    char buffer[8];
    short restart = 1;
    std::vector<unsigned long> types;
    // The return value must mean that a record was found, not how many bytes were copied;
    // otherwise the empty record would end the loop early.
    while (stack.ReadNext(buffer, type, sizeof buffer, restart))
        types.push_back(type);
    EXPECT_EQ(types, (std::vector<unsigned long>{FourCC("tttt"), FourCC("none")}));
    stack.Free();
}

TEST_F(ThreeRecords, AWalkWhoseRecordsWerePoppedBelowItsPlaceEnds)
{
    // The walk stands at the end of B once C is read; popping C and B leaves that place past
    // the end of the block, where no record ends any more.
    unsigned long type = 0;
    long size = 0;
    short restart = 1;
    ASSERT_EQ(stack.ReadAllStackHeader(type, size, restart), 1);
    CString popped;
    ASSERT_EQ(stack.Pop(popped), 1);
    ASSERT_EQ(stack.Pop(popped), 1);
    ASSERT_EQ(stack.GetSize(), 12);
    // Restart is not set again, so this continues the old walk at offset 28 in a block that now
    // has only 12 bytes. It must end there rather than read outside.
    EXPECT_EQ(stack.ReadAllStackHeader(type, size, restart), 0);
    restart = 1;
    EXPECT_EQ(stack.ReadAllStackHeader(type, size, restart), 1) << "a restarted walk finds A";
    EXPECT_EQ(type, FourCC("aaaa"));
}

TEST(RecordStack, FailedGrowthLeavesTheStackAsItWas)
{
    CString out;
    long live = qm_testing::LiveHandleCount();
    short ok = 0;
    CStackReader stack;
    stack.Push((void*)"keep", 4, FourCC("keep"), ok);
    const std::string before = Bytes(stack);

    // The stack already has a block, so the refused allocation is the growth for the new record.
    // Data and trailer have to arrive together or not at all.
    qm_testing::FailNextAllocations(1);
    stack.Push((void*)"lost", 4, FourCC("lost"), ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(Bytes(stack), before) << "no data without its trailer is left behind";

    qm_testing::FailNextAllocations(1);
    short found = 0;
    // Going from 4 to 11 bytes needs a larger block. The failure comes back as an error code, and
    // the old data and size must both survive.
    EXPECT_EQ(stack.SetElement(1, (void*)"longer data", 11UL, found), kZIMErr_OutOfMemory);
    EXPECT_EQ(Bytes(stack), before);

    // Popping into a new handle that cannot be made keeps the record.
    qm_testing::FailNextAllocations(1);
    // Null here does not mean an empty stack: the record is still there, as the unchanged bytes
    // show.
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(Bytes(stack), before);
    // The injected failure has been used up, so the null pointer did come from a refused
    // allocation.
    EXPECT_EQ(qm_testing::PendingAllocationFailures(), 0);

    // The string cannot grow, or the block cannot shrink behind the copy: either way the
    // record stays.
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(stack.Pop(out), 0);
    EXPECT_EQ(Bytes(stack), before);
    // Withdraws a failure that may still be pending, so it cannot hit a later allocation.
    qm_testing::FailNextAllocations(0);

    stack.Free();
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

}  // namespace
