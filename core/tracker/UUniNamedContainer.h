// UUniNamedContainer.h — CUniNamedContainer: fills a sorted named array in blocks. Additions
// go into a small block of their own; when more than 300 have gone in, the block is moved into the target in one go. A name is found whether
// or not its block has been moved yet. The container keeps its own hashed set of the names
// it added, under the target's case rule, and answers Exist from it: asking the target after
// every move would make it sort all its entries again each time, so a scan of n new names
// would cost n*n/300 compares. The target is sorted once, when it is read. Names are hashed
// and compared in place (folded to lower case byte by byte when case does not count), so a
// lookup builds no string. The set is one flat table of eight-byte slots, each with where the
// container's copy of a name lies, its length and a part of its hash: a lookup in a large
// scan reads one slot of a table a third the size of one holding whole hashes and pointers
// and, only when the parts agree, one name, instead of a bucket, a node and the node's
// string. The whole hashes wait in the order the names came, for the table to grow by.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/ZIM_globale.h"
#include "foundation/UZIMUniNamedArray.h"
#include "tracker/QMFoldedNameHash.h"
#include "tracker/UZIMUniNamedArrayNoRelease.h"

// Additions that go into a block before it is moved into the target.
constexpr long kUniNamedBlockLimit = 300;

class CUniNamedContainer {
public:
    explicit CUniNamedContainer(CZIMUniNamedArray* target);  // the target is not owned
    // Ends the current block; its objects stay with whoever holds them.
    virtual ~CUniNamedContainer();

    CUniNamedContainer(const CUniNamedContainer&) = delete;
    CUniNamedContainer& operator=(const CUniNamedContainer&) = delete;

    // Adds the item under name to the current block, after moving the block into the target
    // when more than 300 additions have gone into it. The block's result: 1 when added.
    ZIMBool AddZIMUniNamedArrayItem(char* name, CZIMUniNamedArrayItem* item);
    ZIMBool Exist(char* name);  // in the target or in the current block
    // Moves every entry of the current block into the target and starts a new, empty block.
    // When the target cannot grow, the block keeps its entries (and records -108) and the
    // next move takes them along.
    void FinishBlock();

    long GetBlockCount() const { return mCounter; }

private:
    // Hash and equality that make two names one exactly when the named array's own compare
    // calls them equal.
    uint64_t NameHash(std::string_view name) const;
    bool NameEqual(std::string_view a, std::string_view b) const;

    struct Slot {
        uint32_t at;      // 1 + where the name's copy lies (NameAt); 0: the slot is empty
        uint16_t length;  // a kept name has at most kZIMNamedArrayMaxName bytes
        uint16_t tag;     // the top 16 bits of the name's hash
    };
    // A name added, in the order they came: what the table is grown by.
    struct Added {
        uint64_t hash;
        uint32_t at;
        uint16_t length;
    };
    // The copies lie in chunks of kNameChunkBytes, one after the other; a copy never
    // straddles two.
    static constexpr uint32_t kNameChunkBits = 14;
    static constexpr uint32_t kNameChunkBytes = 1u << kNameChunkBits;
    static_assert(kZIMNamedArrayMaxName + 1 <= static_cast<long>(kNameChunkBytes), "a name's copy fits a chunk");
    static_assert(kZIMNamedArrayMaxName <= UINT16_MAX, "a slot holds a name's length");
    const char* NameAt(uint32_t at) const
    {
        return mNameChunks[at >> kNameChunkBits].get() + (at & (kNameChunkBytes - 1));
    }
    static uint16_t TagOf(uint64_t hash) { return static_cast<uint16_t>(hash >> 48); }
    // The slot that holds name, or the empty one where it would go.
    Slot& SlotFor(std::string_view name, uint64_t hash);
    void AddName(std::string_view name);
    void GrowSlots();

    CZIMUniNamedArray* mTarget;
    std::vector<Slot> mSlots;  // a power of two long, never more than half full
    std::vector<Added> mAdded;
    std::vector<std::unique_ptr<char[]>> mNameChunks;  // the copies of the names
    uint32_t mNameCut = 0;                             // where the next copy goes
    uint32_t mNameRoom = 0;                            // bytes left in the newest chunk
    bool mTargetHadEntries = false;  // names added before this container are asked of the target
    std::unique_ptr<UZIMUniNamedArrayNoRelease> mBlock;  // its items go to the target, never freed by it
    long mCounter = 0;
    short mCaseSensitive = 1;
    QMNameFold mFold;  // the named array's compare without case: each byte through tolower
};
