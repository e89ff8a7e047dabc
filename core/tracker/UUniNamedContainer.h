// UUniNamedContainer.h — CUniNamedContainer: fills a sorted named array in blocks. Additions
// go into a small block of their own; when more than 300 have gone in, the block is moved into the target in one go. A name is found whether
// or not its block has been moved yet. The container keeps its own hashed set of the names
// it added, under the target's case rule, and answers Exist from it: asking the target after
// every move would make it sort all its entries again each time, so a scan of n new names
// would cost n*n/300 compares. The target is sorted once, when it is read. Names are hashed
// and compared in place (folded to lower case byte by byte when case does not count), so a
// lookup builds no string.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "foundation/ZIM_globale.h"
#include "foundation/UZIMUniNamedArray.h"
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
    void FinishBlock();

    long GetBlockCount() const { return mCounter; }

private:
    // Hash and equality that make two names one exactly when the named array's own compare
    // calls them equal.
    struct NameHash {
        using is_transparent = void;
        short caseSensitive;
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        short caseSensitive;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    CZIMUniNamedArray* mTarget;
    std::unordered_set<std::string, NameHash, NameEqual> mNames;
    bool mTargetHadEntries = false;  // names added before this container are asked of the target
    std::unique_ptr<UZIMUniNamedArrayNoRelease> mBlock;  // its items go to the target, never freed by it
    long mCounter = 0;
    short mCaseSensitive = 1;
};
