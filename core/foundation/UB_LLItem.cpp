// UB_LLItem.cpp — the list element: linking, unlinking, swapping and the two link setters
// that report a missing owner.
#include "UB_LLItem.h"

#include "UB_LLLinkOps.h"
#include "UB_LLMgr.h"

using LinkOps = CB_LLLinkOps<CB_LLItem, CB_LLMgr>;

const char* const CB_LLItem::kTraceSource = "zim3/Zim/ZIMLinkedList/UB_LLItem";

CB_LLItem::CB_LLItem() = default;

CB_LLItem::CB_LLItem(CB_LLMgr* list, short atEnd)
{
    if (list == nullptr)
        return;
    if (atEnd != 0)
        AddThisAsLastItem(list);
    else
        AddThisAsFirstItem(list);
}

CB_LLItem::~CB_LLItem()
{
    RemoveFromLinkedList();
}

void CB_LLItem::AddThisAsLastItem(CB_LLMgr* list)
{
    LinkOps::AddLast(this, list);
}

void CB_LLItem::AddThisAsFirstItem(CB_LLMgr* list)
{
    LinkOps::AddFirst(this, list);
}

void CB_LLItem::AddThisBeforeItem(CB_LLMgr* list, CB_LLItem* item)
{
    LinkOps::AddBefore(this, list, item);
}

void CB_LLItem::AddThisAfterItem(CB_LLMgr* list, CB_LLItem* item)
{
    LinkOps::AddAfter(this, list, item);
}

void CB_LLItem::RemoveFromLinkedList()
{
    LinkOps::Remove(this);
}

void CB_LLItem::Swap(CB_LLItem* other)
{
    LinkOps::Swap(this, other);
}

CB_LLItem* CB_LLItem::GetFirstItem()
{
    if (mOwner == nullptr) {
        LinkOps::TraceNoOwner(__LINE__);
        return nullptr;
    }
    return mOwner->GetFirst();
}

CB_LLItem* CB_LLItem::GetLastItem()
{
    if (mOwner == nullptr) {
        LinkOps::TraceNoOwner(__LINE__);
        return nullptr;
    }
    return mOwner->GetLast();
}

void CB_LLItem::SetNext(CB_LLItem* next)
{
    if (mOwner == nullptr) {
        LinkOps::TraceNoOwner(__LINE__);
        return;
    }
    mNext = next;
    if (mPrevious == nullptr)
        mOwner->SetFirstItem(this);
}

void CB_LLItem::SetPrevious(CB_LLItem* previous)
{
    if (mOwner == nullptr) {
        LinkOps::TraceNoOwner(__LINE__);
        return;
    }
    mPrevious = previous;
    if (mNext == nullptr)
        mOwner->SetLastItem(this);
}
