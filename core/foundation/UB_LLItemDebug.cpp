// UB_LLItemDebug.cpp — the debug list element: the linking rules of CB_LLItem over a
// CB_LLMgrDebug owner.
#include "foundation/UB_LLItemDebug.h"

#include "foundation/internal/UB_LLLinkOps.h"
#include "foundation/UB_LLMgrDebug.h"

using DebugLinkOps = CB_LLLinkOps<CB_LLItemDebug, CB_LLMgrDebug>;

const char* const CB_LLItemDebug::kTraceSource = "zim3/Zim/ZIMLinkedList/UB_LLItemDebug";

CB_LLItemDebug::CB_LLItemDebug() = default;

CB_LLItemDebug::CB_LLItemDebug(CB_LLMgrDebug* list, short atEnd)
{
    DebugLinkOps::AddNew(this, list, atEnd);
}

CB_LLItemDebug::~CB_LLItemDebug()
{
    if (mOwner != nullptr)
        RemoveFromLinkedList();
}

void CB_LLItemDebug::AddThisAsLastItem(CB_LLMgrDebug* list)
{
    DebugLinkOps::AddLast(this, list);
}

void CB_LLItemDebug::AddThisAsFirstItem(CB_LLMgrDebug* list)
{
    DebugLinkOps::AddFirst(this, list);
}

void CB_LLItemDebug::RemoveFromLinkedList()
{
    DebugLinkOps::Remove(this);
}

void CB_LLItemDebug::Swap(CB_LLItemDebug* other)
{
    DebugLinkOps::Swap(this, other);
}

CB_LLItemDebug* CB_LLItemDebug::GetFirstItem()
{
    return DebugLinkOps::OwnersFirst(this, __LINE__);
}

CB_LLItemDebug* CB_LLItemDebug::GetLastItem()
{
    return DebugLinkOps::OwnersLast(this, __LINE__);
}

void CB_LLItemDebug::SetNext(CB_LLItemDebug* next)
{
    DebugLinkOps::SetNextLink(this, next, __LINE__);
}

void CB_LLItemDebug::SetPrevious(CB_LLItemDebug* previous)
{
    DebugLinkOps::SetPreviousLink(this, previous, __LINE__);
}
