// UB_LLItem.cpp — the list element: linking, unlinking, swapping and the two link setters
// that report a missing owner.
#include "foundation/UB_LLItem.h"

#include "foundation/internal/UB_LLLinkOps.h"
#include "foundation/UB_LLMgr.h"

using LinkOps = CB_LLLinkOps<CB_LLItem, CB_LLMgr>;

const char* const CB_LLItem::kTraceSource = "zim3/Zim/ZIMLinkedList/UB_LLItem";

CB_LLItem::CB_LLItem() = default;

CB_LLItem::CB_LLItem(CB_LLMgr* list, short atEnd)
{
    LinkOps::AddNew(this, list, atEnd);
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
    return LinkOps::OwnersFirst(this, __LINE__);
}

CB_LLItem* CB_LLItem::GetLastItem()
{
    return LinkOps::OwnersLast(this, __LINE__);
}

void CB_LLItem::SetNext(CB_LLItem* next)
{
    LinkOps::SetNextLink(this, next, __LINE__);
}

void CB_LLItem::SetPrevious(CB_LLItem* previous)
{
    LinkOps::SetPreviousLink(this, previous, __LINE__);
}
