// UUniNamedContainer.h — CUniNamedContainer: fills a sorted named array in blocks. Additions
// go into a small block of their own; when more than 300 have gone in, the block is moved
// into the target in one go, so the target's order is rebuilt once per block instead of once
// per addition. A name is found whether or not its block has been moved yet.
#pragma once
#include <memory>

#include "foundation/ZIM_globale.h"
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
    CZIMUniNamedArray* mTarget;
    std::unique_ptr<UZIMUniNamedArrayNoRelease> mBlock;
    long mCounter = 0;
    short mCaseSensitive = 1;
};
