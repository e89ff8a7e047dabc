// UB_LLMgrDebug.cpp — the debug list owner: the bookkeeping of CB_LLMgr without cursor
// guards.
#include "foundation/UB_LLMgrDebug.h"

#include "foundation/UB_LLItemDebug.h"

CB_LLMgrDebug::CB_LLMgrDebug() = default;

CB_LLMgrDebug::~CB_LLMgrDebug()
{
    DeleteLinkedList(-1);
}

void CB_LLMgrDebug::SetFirstItem(CB_LLItemDebug* item)
{
    mFirst = item;
    if (mLast == nullptr)
        mLast = item;
}

void CB_LLMgrDebug::SetLastItem(CB_LLItemDebug* item)
{
    mLast = item;
    if (mFirst == nullptr)
        mFirst = item;
}

CB_LLItemDebug* CB_LLMgrDebug::NextItem()
{
    CB_LLItemDebug* item = mCursor;
    if (item != nullptr)
        mCursor = item->GetNext();
    return item;
}

CB_LLItemDebug* CB_LLMgrDebug::GetItem(long index)
{
    mCursor = mFirst;
    if (index < 0)
        return nullptr;
    CB_LLItemDebug* item = nullptr;
    for (long i = 0; i <= index; ++i) {
        item = NextItem();
        if (item == nullptr)
            return nullptr;
    }
    return item;
}

long CB_LLMgrDebug::Count()
{
    long count = 0;
    mCursor = mFirst;
    while (NextItem() != nullptr)
        ++count;
    return count;
}

void CB_LLMgrDebug::DeleteLinkedList(long n)
{
    while (n != 0 && mFirst != nullptr) {
        delete mFirst;
        if (n > 0)
            --n;
    }
}

void CB_LLMgrDebug::ItemLeaving(CB_LLItemDebug* item)
{
    if (mCursor == item)
        mCursor = item->GetNext();
}

void CB_LLMgrDebug::ItemsSwapping(CB_LLItemDebug* a, CB_LLItemDebug* b)
{
    if (mCursor == a)
        mCursor = b;
    else if (mCursor == b)
        mCursor = a;
}
