// UTreeListRowPool.h — CTreeListRowPool: the blocks a tree list cuts its rows from. A list of
// tens of thousands of rows takes them from a few blocks and gives the blocks back at once as
// it ends, instead of asking the heap for each row (and for each row's platform storage, which
// the slot holds after the row) and handing every one back by itself.
// Every object made through a pool, or through the heap form of the same allocation (Take
// without a pool), carries a small header before it: Give finds from it where the object goes.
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

    CTreeListRowPool(const CTreeListRowPool&) = delete;
    CTreeListRowPool& operator=(const CTreeListRowPool&) = delete;

private:
    CTreeListRowPool(size_t objectBytes, size_t extraBytes) noexcept;
    ~CTreeListRowPool();
    bool Grow() noexcept;
    void* TakeSlot() noexcept;
    void GiveSlot(void* header) noexcept;
    void Index(uintptr_t base) noexcept;
    void IndexPiece(uintptr_t piece, uintptr_t base) noexcept;
    uintptr_t BlockOf(uintptr_t header) const noexcept;

    struct Block {
        char* base;
        size_t slots;
    };
    // The blocks that overlap one piece of the address space, a piece being a power of two
    // no longer than a block: two at most, as no block fits inside a piece between others.
    struct Piece {
        uintptr_t key = 0;   // the piece's number plus one; 0 for a free entry
        uintptr_t bases[2] = {0, 0};
    };
    size_t mObjectBytes;
    size_t mSlotBytes;
    size_t mBlockSlots;
    size_t mBlockBytes;
    unsigned mPieceShift;
    std::vector<Block> mBlocks;   // by address, for Marked
    std::vector<Piece> mPieces;   // open addressing by piece, at most half full, for Holds
    size_t mPiecesUsed = 0;
    void* mFree = nullptr;        // the free slots' headers, linked through their first word
    size_t mTaken = 0;
    bool mDropped = false;
};
