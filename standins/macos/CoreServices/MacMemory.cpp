// MacMemory.cpp — relocatable blocks over the C heap, with the test face's failure
// injection and always-move switch.
#include "CoreServices/MacMemory.h"
#include "testing.h"
#include "QMExtensions.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The master pointer is the first field, so a Handle is the address of `data`. A small block's
// bytes are made with it, right behind it (aligned as the heap aligns), in one allocation;
// they move out to a place of their own when the block outgrows its capacity.
struct alignas(16) Block {
    char* data;
    Size size;
    Size capacity;  // bytes allocated at data; a block grows in place up to it
    uint32_t magic;
    bool locked;
    uint16_t inlineRoom;  // bytes made behind the block with it; 0 when its bytes were made apart
};
static_assert(sizeof(Block) == 32, "a block with its bytes behind it takes no more than the two apart");
constexpr size_t kInlineLargest = 256;  // the largest allocation the small-block pool makes
constexpr uint32_t kLiveMagic = 0x484E444C;  // 'HNDL'
constexpr uint32_t kDeadMagic = 0xDEADBEEF;

OSErr gMemError = noErr;
long gFailNext = 0;
bool gAlwaysMove = false;
long gLiveHandles = 0;

Block* BlockOf(Handle h)
{
    if (h == nullptr)
        return nullptr;
    Block* b = reinterpret_cast<Block*>(h);
    if (b->magic != kLiveMagic)
        return nullptr;
    return b;
}

// The block of a live handle; none, with nilHandleErr as the memory error, for anything else.
Block* LiveBlock(Handle h)
{
    Block* b = BlockOf(h);
    if (b == nullptr)
        gMemError = nilHandleErr;
    return b;
}

// Records an allocation's failure as the memory error and answers no block.
template <typename Result>
Result NoBlock(OSErr err)
{
    gMemError = err;
    return nullptr;
}

bool TakeInjectedFailure()
{
    if (gFailNext > 0) {
        --gFailNext;
        return true;
    }
    return false;
}

// Allocates at least one byte so that an empty block still has a distinct address.
char* RawAlloc(Size n, bool clear)
{
    if (TakeInjectedFailure())
        return nullptr;
    size_t want = n > 0 ? static_cast<size_t>(n) : 1;
    return static_cast<char*>(clear ? calloc(1, want) : malloc(want));
}

// A handle's bytes come from the small-block pool (the C heap above its sizes); they go back
// with the capacity they were made with.
char* BlockAlloc(Size n, bool clear)
{
    if (TakeInjectedFailure())
        return nullptr;
    size_t want = n > 0 ? static_cast<size_t>(n) : 1;
    char* p = static_cast<char*>(QMSmallAlloc(want));
    if (p != nullptr && clear)
        memset(p, 0, want);
    return p;
}

void BlockFree(char* data, Size capacity)
{
    QMSmallFree(data, capacity > 0 ? static_cast<size_t>(capacity) : 1);
}

char* InlineBytes(Block* b)
{
    return reinterpret_cast<char*>(b + 1);
}

// Zeroes the room made behind a block, a multiple of 16 bytes and at most a couple of hundred,
// with a few wide stores: a string instruction's start-up would cost more than the stores.
void ZeroRoom(char* room, size_t bytes)
{
    // Four stores to a turn while 64 bytes remain (a wide string's 128 bytes take two turns),
    // then one at a time.
    size_t at = 0;
    for (; at + 64 <= bytes; at += 64)
        memset(room + at, 0, 64);
    for (; at < bytes; at += 16)
        memset(room + at, 0, 16);
}

// Frees the block's bytes unless they are the ones made with it.
void FreeBytes(Block* b)
{
    if (b->inlineRoom == 0 || b->data != InlineBytes(b))
        BlockFree(b->data, b->capacity);
}

// Locks or unlocks a live block (nothing for another handle, whose error LiveBlock sets).
void SetLocked(Handle h, bool locked)
{
    Block* b = LiveBlock(h);
    if (b == nullptr)
        return;
    b->locked = locked;
    gMemError = noErr;
}

}  // namespace

Handle NewHandle(Size byteCount)
{
    if (byteCount < 0)
        return NoBlock<Handle>(memWZErr);
    if (TakeInjectedFailure())
        return NoBlock<Handle>(memFullErr);
    const size_t bytes = byteCount > 0 ? static_cast<size_t>(byteCount) : 1;
    Block* b = nullptr;
    if (sizeof(Block) + bytes <= kInlineLargest) {
        const size_t whole = (sizeof(Block) + bytes + 15) / 16 * 16;
        b = static_cast<Block*>(QMSmallAlloc(whole));
        if (b == nullptr)
            return NoBlock<Handle>(memFullErr);
        b->inlineRoom = static_cast<uint16_t>(whole - sizeof(Block));
        b->data = InlineBytes(b);
        ZeroRoom(b->data, b->inlineRoom);
    } else {
        b = static_cast<Block*>(QMSmallAlloc(sizeof(Block)));
        if (b == nullptr)
            return NoBlock<Handle>(memFullErr);
        b->inlineRoom = 0;
        b->data = BlockAlloc(byteCount, true);
        if (b->data == nullptr) {
            QMSmallFree(b, sizeof(Block));
            return NoBlock<Handle>(memFullErr);
        }
    }
    b->size = byteCount;
    b->capacity = byteCount;
    b->locked = false;
    b->magic = kLiveMagic;
    ++gLiveHandles;
    gMemError = noErr;
    return &b->data;
}

Handle NewHandleClear(Size byteCount)
{
    return NewHandle(byteCount);
}

void DisposeHandle(Handle h)
{
    Block* b = LiveBlock(h);
    if (b == nullptr)
        return;
    FreeBytes(b);
    b->data = nullptr;
    b->magic = kDeadMagic;
    QMSmallFree(b, sizeof(Block) + b->inlineRoom);
    --gLiveHandles;
    gMemError = noErr;
}

Size GetHandleSize(Handle h)
{
    Block* b = LiveBlock(h);
    if (b == nullptr)
        return 0;
    gMemError = noErr;
    return b->size;
}

void SetHandleSize(Handle h, Size newSize)
{
    Block* b = LiveBlock(h);
    if (b == nullptr)
        return;
    if (newSize < 0) {
        gMemError = memWZErr;
        return;
    }
    if (newSize == b->size && !gAlwaysMove) {
        gMemError = noErr;
        return;
    }
    if (b->locked) {
        gMemError = memLockedErr;  // a locked block keeps its address, so it cannot move
        return;
    }
    if (newSize <= b->capacity && !gAlwaysMove) {
        // Room is there: the block keeps its place, as a heap block with free space behind it
        // does. An injected failure still fails every resize, as the test face promises.
        if (TakeInjectedFailure()) {
            gMemError = memFullErr;
            return;
        }
        if (newSize > b->size)
            memset(b->data + b->size, 0, static_cast<size_t>(newSize - b->size));
        b->size = newSize;
        gMemError = noErr;
        return;
    }
    // A growing block gets half as much again as room, so that a block grown step by step
    // (a record stack, say) is copied a logarithmic number of times, not once per step.
    Size capacity = newSize > b->size ? newSize + newSize / 2 : newSize;
    Size keep = newSize < b->size ? newSize : b->size;
    char* fresh = nullptr;
    if (!gAlwaysMove && (b->inlineRoom == 0 || b->data != InlineBytes(b))) {
        // Bytes of their own are resized where they lie when the heap can: a large block
        // keeps its pages rather than having them copied into fresh ones.
        fresh = TakeInjectedFailure() ? nullptr
                                      : static_cast<char*>(QMSmallResize(b->data, static_cast<size_t>(b->capacity > 0 ? b->capacity : 1),
                                                                         static_cast<size_t>(capacity > 0 ? capacity : 1)));
        if (fresh == nullptr) {
            gMemError = memFullErr;
            return;
        }
    } else {
        fresh = BlockAlloc(capacity, false);
        if (fresh == nullptr) {
            gMemError = memFullErr;
            return;
        }
        if (keep > 0)
            memcpy(fresh, b->data, static_cast<size_t>(keep));
        FreeBytes(b);
    }
    if (newSize > keep)
        memset(fresh + keep, 0, static_cast<size_t>(newSize - keep));
    b->data = fresh;
    b->size = newSize;
    b->capacity = capacity;
    gMemError = noErr;
}

void HLock(Handle h)
{
    SetLocked(h, true);
}

void HLockHi(Handle h)
{
    HLock(h);
}

void HUnlock(Handle h)
{
    SetLocked(h, false);
}

SInt8 HGetState(Handle h)
{
    Block* b = LiveBlock(h);
    if (b == nullptr)
        return 0;
    gMemError = noErr;
    return static_cast<SInt8>(b->locked ? (1 << kHandleLockedBit) : 0);
}

void HSetState(Handle h, SInt8 flags)
{
    Block* b = LiveBlock(h);
    if (b == nullptr)
        return;
    b->locked = (static_cast<uint8_t>(flags) & (1u << kHandleLockedBit)) != 0;
    gMemError = noErr;
}

OSErr MemError()
{
    return gMemError;
}

OSErr HandToHand(Handle* theHndl)
{
    if (theHndl == nullptr || BlockOf(*theHndl) == nullptr)
        return gMemError = nilHandleErr;
    Handle src = *theHndl;
    Size n = GetHandleSize(src);
    Handle copy = NewHandle(n);
    if (copy == nullptr)
        return gMemError;
    if (n > 0)
        memcpy(*copy, *src, static_cast<size_t>(n));
    *theHndl = copy;
    return gMemError = noErr;
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size)
{
    if (dstHndl == nullptr || size < 0 || (srcPtr == nullptr && size > 0))
        return gMemError = paramErr;
    Handle h = NewHandle(size);
    if (h == nullptr)
        return gMemError;
    if (size > 0)
        memcpy(*h, srcPtr, static_cast<size_t>(size));
    *dstHndl = h;
    return gMemError = noErr;
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, long size)
{
    if (BlockOf(hand2) == nullptr)
        return gMemError = nilHandleErr;
    if (size < 0 || (ptr1 == nullptr && size > 0))
        return gMemError = paramErr;
    Size old = GetHandleSize(hand2);
    SetHandleSize(hand2, old + size);
    if (gMemError != noErr)
        return gMemError;
    if (size > 0)
        memmove(*hand2 + old, ptr1, static_cast<size_t>(size));
    return gMemError = noErr;
}

OSErr HandAndHand(Handle hand1, Handle hand2)
{
    if (BlockOf(hand1) == nullptr)
        return gMemError = nilHandleErr;
    Size n = GetHandleSize(hand1);
    // Copy first: hand1 and hand2 may be one block, which the resize would move.
    char* tmp = static_cast<char*>(malloc(n > 0 ? static_cast<size_t>(n) : 1));
    if (tmp == nullptr)
        return gMemError = memFullErr;
    if (n > 0)
        memcpy(tmp, *hand1, static_cast<size_t>(n));
    OSErr err = PtrAndHand(tmp, hand2, n);
    free(tmp);
    return err;
}

namespace {

Ptr NewPointer(Size byteCount, bool clear)
{
    if (byteCount < 0)
        return NoBlock<Ptr>(memWZErr);
    Ptr p = RawAlloc(byteCount, clear);
    gMemError = p ? noErr : memFullErr;
    return p;
}

}  // namespace

Ptr NewPtr(Size byteCount)
{
    return NewPointer(byteCount, false);
}

Ptr NewPtrClear(Size byteCount)
{
    return NewPointer(byteCount, true);
}

void DisposePtr(Ptr p)
{
    free(p);
    gMemError = noErr;
}

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount)
{
    if (byteCount > 0 && srcPtr != nullptr && destPtr != nullptr)
        memmove(destPtr, srcPtr, static_cast<size_t>(byteCount));
}

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount)
{
    BlockMove(srcPtr, destPtr, byteCount);
}

long FreeMem()
{
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The original answers in a 32-bit long; keep the figure in that range.
    long long bytes = static_cast<long long>(pages) * pageSize;
    return bytes > 0x7FFFFFFFLL ? 0x7FFFFFFFL : static_cast<long>(bytes);
}

long MaxBlock()
{
    return FreeMem();
}

long PurgeSpace()
{
    return FreeMem();
}

namespace qm_testing {

void FailNextAllocations(long count)
{
    gFailNext = count < 0 ? 0 : count;
}

long PendingAllocationFailures()
{
    return gFailNext;
}

void SetAlwaysMoveOnResize(bool on)
{
    gAlwaysMove = on;
}

long LiveHandleCount()
{
    return gLiveHandles;
}

bool IsHandleLocked(Handle h)
{
    Block* b = BlockOf(h);
    return b != nullptr && b->locked;
}

}  // namespace qm_testing
