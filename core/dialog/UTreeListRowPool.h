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

    struct Block {
        char* base;
        size_t slots;
    };
    size_t mObjectBytes;
    size_t mSlotBytes;
    std::vector<Block> mBlocks;   // by address, for Holds
    mutable size_t mLastBlocks[2] = {0, 0};   // the blocks Holds found last, the latest first
    void* mFree = nullptr;        // the free slots' headers, linked through their first word
    size_t mTaken = 0;
    bool mDropped = false;
};
