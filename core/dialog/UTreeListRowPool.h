// UTreeListRowPool.h — CTreeListRowPool: the blocks a tree list cuts its rows from. A list of
// tens of thousands of rows takes them from a few blocks and gives the blocks back at once as
// it ends, instead of asking the heap for each row (and for each row's platform storage, which
// the slot holds after the row) and handing every one back by itself.
// Every object made through a pool, or through the heap form of the same allocation (Take
// without a pool), carries a small header before it: Give finds from it where the object goes.
// A short list keeps to a few blocks of the heap's own; a list that outgrows them takes large
// blocks of fresh pages, whose slots are handed out in order and whose pages are asked of the
// system a run at a time just ahead of the slots taken, instead of one fault per page; a large
// block of a megabyte or more is whole huge pages long and advised for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CTreeListRowPool {
public:
    // A pool whose slots hold an object of up to objectBytes followed by extraBytes of room
    // for the owner's own data; null when no memory.
    static CTreeListRowPool* Make(size_t objectBytes, size_t extraBytes) noexcept;

    // An object's room of bytes with a header: from the pool when one is given and the bytes
    // fit its slots, else from the heap. Null when no memory.
    static void* Take(CTreeListRowPool* pool, size_t bytes) noexcept;
    // Gives an object's room back where it came from; null is ignored.
    static void Give(void* object) noexcept;

    // The owner lets go of the pool: its blocks go now, or as the last object taken comes back.
    void Drop() noexcept;

    // Whether the address is the start of an object this pool holds now. Any address may be
    // asked about: only the pool's own blocks are read.
    bool Holds(const void* object) const noexcept;
    // The room of at least bytes after a pooled object, for the owner's own data; null for an
    // object from the heap or a slot without that much room.
    static void* Extra(void* object, size_t bytes) noexcept;
    // A flag per object, clear when it is taken, for the owner's use.
    static void SetMark(void* object, bool on) noexcept;
    static bool Mark(const void* object) noexcept;

    // Every object the pool holds whose flag is set, in the order of its slots.
    void Marked(std::vector<void*>& out) const;
    size_t CountTaken() const noexcept { return mTaken; }
    size_t CountBlocks() const noexcept { return mBlocks.size(); }
    // The blocks of fresh pages among them, and the runs of their pages asked for ahead.
    size_t CountLargeBlocks() const noexcept { return mLargeBlocks; }
    size_t CountPageRuns() const noexcept { return mPageRuns; }

    CTreeListRowPool(const CTreeListRowPool&) = delete;
    CTreeListRowPool& operator=(const CTreeListRowPool&) = delete;

private:
    CTreeListRowPool(size_t objectBytes, size_t extraBytes) noexcept;
    ~CTreeListRowPool();
    bool Grow() noexcept;
    void* TakeSlot() noexcept;
    void ReadyPagesFor(char* header) noexcept;
    void GiveSlot(void* header) noexcept;
    void Index(uintptr_t base, size_t bytes) noexcept;
    void IndexPiece(uintptr_t piece, uintptr_t base, size_t bytes) noexcept;
    // Whether the offset from a block's base is a whole number of slots.
    bool SlotMultiple(uintptr_t offset) const noexcept;
    // The base of the block the address lies in, or 0 for none.
    uintptr_t BlockOf(uintptr_t header) const noexcept;
    // Whether the slot at header was ever handed out (slots of the newest block are handed
    // out in order; those past the next one were never written).
    bool EverTaken(uintptr_t header) const noexcept
    {
        return header < reinterpret_cast<uintptr_t>(mNext) || header >= reinterpret_cast<uintptr_t>(mEnd);
    }

    struct Block {
        char* base;
        size_t slots;
        size_t bytes;  // as allocated or mapped
        bool mapped;   // fresh pages of the system's, not a block of the heap's
    };
    // The blocks that overlap one piece of the address space, a piece being a power of two
    // no longer than a block: two at most, as no block fits inside a piece between others.
    struct Piece {
        uintptr_t key = 0;   // the piece's number plus one; 0 for a free entry
        uintptr_t bases[2] = {0, 0};
        size_t bytes[2] = {0, 0};
    };
    size_t mObjectBytes;
    size_t mSlotBytes;
    size_t mBlockSlots;
    size_t mBlockBytes;
    unsigned mPieceShift;
    unsigned mSlotShift = 0;        // the slot's length is its odd part times 2 to this power
    uint64_t mSlotInverse = 0;      // the odd part's inverse modulo 2 to the 64th
    uint64_t mSlotMultiples = 0;    // the largest quotient a multiple of the odd part gives
    std::vector<Block> mBlocks;   // by address, for Marked
    std::vector<Piece> mPieces;   // open addressing by piece, at most half full, for Holds
    size_t mPiecesUsed = 0;
    // The block BlockOf found last (none at first: no address lies within 0 bytes of 0).
    mutable uintptr_t mLastBase = 0;
    mutable size_t mLastBytes = 0;
    void* mFree = nullptr;        // the free slots' headers, linked through their first word
    // The newest block's slots not handed out yet, from mNext to mEnd, and how far its pages
    // are ready (a block of fresh pages).
    char* mNewest = nullptr;
    char* mNext = nullptr;
    char* mEnd = nullptr;
    char* mReady = nullptr;
    bool mNewestMapped = false;
    size_t mHeldBytes = 0;        // all blocks together
    size_t mLargeBlocks = 0;
    size_t mPageRuns = 0;
    size_t mTaken = 0;
    bool mDropped = false;
};
