// UB_LLMgr.cpp — the list owner: first/last bookkeeping, the iteration cursor, deleting
// elements, and keeping the cursor and its guards off elements that leave.
#include "foundation/UB_LLMgr.h"

#include "foundation/UB_LLArraySetupNextItem.h"
#include "foundation/UB_LLItem.h"
#include "foundation/internal/UB_LLLinkOps.h"

CB_LLMgr::CB_LLMgr() = default;

CB_LLMgr::~CB_LLMgr()
{
    DeleteLinkedList(-1);
    // A guard that outlives its list must not write into it when it ends.
    for (CB_LLArraySetupNextItem* guard = mGuards; guard != nullptr; guard = guard->mOuter)
        guard->mList = nullptr;
    mGuards = nullptr;
}

void CB_LLMgr::SetFirstItem(CB_LLItem* item)
{
    mFirst = item;
    if (mLast == nullptr)
        mLast = item;
}

void CB_LLMgr::SetLastItem(CB_LLItem* item)
{
    mLast = item;
    if (mFirst == nullptr)
        mFirst = item;
}

void CB_LLMgr::SetupNextItem()
{
    mCursor = mFirst;
}

CB_LLItem* CB_LLMgr::NextItem()
{
    CB_LLItem* item = mCursor;
    if (item != nullptr)
        mCursor = item->GetNext();
    return item;
}

CB_LLItem* CB_LLMgr::GetItem(long index)
{
    SetupNextItem();
    if (index < 0)
        return nullptr;
    CB_LLItem* item = nullptr;
    for (long i = 0; i <= index; ++i) {
        item = NextItem();
        if (item == nullptr)
            return nullptr;
    }
    return item;
}

long CB_LLMgr::Count()
{
    long count = 0;
    SetupNextItem();
    while (NextItem() != nullptr)
        ++count;
    return count;
}

void CB_LLMgr::DeleteLinkedList(long n)
{
    // The element's destructor unlinks it, so mFirst moves on each time.
    while (n != 0 && mFirst != nullptr) {
        delete mFirst;
        if (n > 0)
            --n;
    }
}

void CB_LLMgr::DeleteUnwatchedElements()
{
    // Where the elements leaving one by one would have moved them: past the end.
    mCursor = nullptr;
    for (CB_LLArraySetupNextItem* guard = mGuards; guard != nullptr; guard = guard->mOuter)
        guard->mSavedCursor = nullptr;
    CB_LLLinkOps<CB_LLItem, CB_LLMgr>::DeleteAll(this);
}

void CB_LLMgr::ItemLeaving(CB_LLItem* item)
{
    // The cursor names the element NextItem gives next; when that element goes, the
    // iteration continues with its successor instead of a freed element.
    if (mCursor == item)
        mCursor = item->GetNext();
    for (CB_LLArraySetupNextItem* guard = mGuards; guard != nullptr; guard = guard->mOuter) {
        if (guard->mSavedCursor == item)
            guard->mSavedCursor = item->GetNext();
    }
}

void CB_LLMgr::ItemsSwapping(CB_LLItem* a, CB_LLItem* b)
{
    auto follow = [a, b](CB_LLItem*& cursor) {
        if (cursor == a)
            cursor = b;
        else if (cursor == b)
            cursor = a;
    };
    follow(mCursor);
    for (CB_LLArraySetupNextItem* guard = mGuards; guard != nullptr; guard = guard->mOuter)
        follow(guard->mSavedCursor);
}
