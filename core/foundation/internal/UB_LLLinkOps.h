// UB_LLLinkOps.h — the linking rules shared by the two list pairs (CB_LLItem/CB_LLMgr and
// CB_LLItemDebug/CB_LLMgrDebug): insertion, removal and swap over owner, previous and next,
// the owner's ends and the link setters. Included by the pairs' source files only.
#pragma once

#include "foundation/ZIM_globale.h"

#include "QMExtensions.h"

// Item needs the fields mOwner, mPrevious, mNext, the setters SetNext and SetPrevious and
// a kTraceSource; Mgr needs mFirst, mLast, GetFirst, GetLast, SetFirstItem, SetLastItem,
// ItemLeaving and ItemsSwapping. Both classes befriend this template.
template <class Item, class Mgr>
class CB_LLLinkOps {
public:
    static void TraceNoOwner(long line) { ZIM_TraceInfo("Darf nicht __null sein!", Item::kTraceSource, line); }

    // A new element's place: at the end of list (atEnd non-zero) or at its start; nowhere
    // without a list.
    static void AddNew(Item* self, Mgr* list, short atEnd)
    {
        if (list == nullptr)
            return;
        if (atEnd != 0)
            AddLast(self, list);
        else
            AddFirst(self, list);
    }

    // The first or last element of the element's owner; null, traced at the caller's line,
    // without an owner.
    static Item* OwnersFirst(Item* self, long line)
    {
        if (self->mOwner == nullptr) {
            TraceNoOwner(line);
            return nullptr;
        }
        return self->mOwner->GetFirst();
    }
    static Item* OwnersLast(Item* self, long line)
    {
        if (self->mOwner == nullptr) {
            TraceNoOwner(line);
            return nullptr;
        }
        return self->mOwner->GetLast();
    }

    // Deletes every element of the list, first to last. Each is taken out of the list before
    // it is deleted, the list emptied at once, so that no element's deletion walks its
    // neighbours or the list's ends. The elements' memory goes back to the pool in bulk.
    static void DeleteAll(Mgr* list)
    {
        const QMSmallReleaseSpan span;
        Item* item = list->mFirst;
        list->mFirst = nullptr;
        list->mLast = nullptr;
        while (item != nullptr) {
            Item* next = item->mNext;
            item->mOwner = nullptr;
            item->mPrevious = nullptr;
            item->mNext = nullptr;
            delete item;
            item = next;
        }
    }

    // The link setters: an element with nothing before it becomes its owner's first, one with
    // nothing after it its owner's last. Without an owner the link stays, traced at the
    // caller's line.
    static void SetNextLink(Item* self, Item* next, long line)
    {
        if (self->mOwner == nullptr) {
            TraceNoOwner(line);
            return;
        }
        self->mNext = next;
        if (self->mPrevious == nullptr)
            self->mOwner->SetFirstItem(self);
    }
    static void SetPreviousLink(Item* self, Item* previous, long line)
    {
        if (self->mOwner == nullptr) {
            TraceNoOwner(line);
            return;
        }
        self->mPrevious = previous;
        if (self->mNext == nullptr)
            self->mOwner->SetLastItem(self);
    }

    static void Remove(Item* self)
    {
        Mgr* owner = self->mOwner;
        if (owner == nullptr)
            return;
        owner->ItemLeaving(self);
        Item* previous = self->mPrevious;
        Item* next = self->mNext;
        if (previous != nullptr)
            previous->mNext = next;
        if (next != nullptr)
            next->mPrevious = previous;
        if (owner->mFirst == self)
            owner->mFirst = next;
        if (owner->mLast == self)
            owner->mLast = previous;
        self->mOwner = nullptr;
        self->mPrevious = nullptr;
        self->mNext = nullptr;
    }

    static void AddLast(Item* self, Mgr* list)
    {
        Mgr* owner = list != nullptr ? list : self->mOwner;
        // A linked element leaves its old place first: relinking it in place would
        // leave its old neighbours pointing at it and corrupt both lists.
        Remove(self);
        self->mOwner = owner;
        Item* last = owner != nullptr ? owner->mLast : nullptr;
        if (last != nullptr)
            last->SetNext(self);
        self->SetPrevious(last);  // makes it the owner's last (and first of an empty list)
    }

    static void AddFirst(Item* self, Mgr* list)
    {
        Mgr* owner = list != nullptr ? list : self->mOwner;
        Remove(self);
        self->mOwner = owner;
        Item* first = owner != nullptr ? owner->mFirst : nullptr;
        self->SetNext(first);  // makes it the owner's first (and last of an empty list)
        if (first != nullptr)
            first->SetPrevious(self);
    }

    static void AddBefore(Item* self, Mgr* list, Item* item)
    {
        if (LeaveForPlaceBeside(self, list, item, __LINE__))
            LinkBetween(self, item->mOwner, item->mPrevious, item);
    }

    static void AddAfter(Item* self, Mgr* list, Item* item)
    {
        if (LeaveForPlaceBeside(self, list, item, __LINE__))
            LinkBetween(self, item->mOwner, item, item->mNext);
    }

    // The checks before linking an element beside item, and its leaving its old place.
    // Without a reference element the element is appended: linking it as the only
    // reachable element would orphan the rest of the list. Answers true when the element
    // is to be linked beside item (it has left its old place), false when all is done.
    static bool LeaveForPlaceBeside(Item* self, Mgr* list, Item* item, long line)
    {
        if (item == self)
            return false;
        if (item == nullptr) {
            AddLast(self, list);
            return false;
        }
        if (item->mOwner == nullptr) {
            TraceNoOwner(line);
            return false;
        }
        Remove(self);
        return true;
    }

    // Links an unlinked element between previous and next in owner; a missing neighbour
    // makes it the owner's first or last.
    static void LinkBetween(Item* self, Mgr* owner, Item* previous, Item* next)
    {
        self->mOwner = owner;
        self->mPrevious = previous;
        self->mNext = next;
        if (previous != nullptr)
            previous->mNext = self;
        else
            owner->mFirst = self;
        if (next != nullptr)
            next->mPrevious = self;
        else
            owner->mLast = self;
    }

    static void Swap(Item* a, Item* b)
    {
        if (b == nullptr || b == a)
            return;
        Mgr* ownerA = a->mOwner;
        Mgr* ownerB = b->mOwner;
        if (ownerA != nullptr)
            ownerA->ItemsSwapping(a, b);
        if (ownerB != nullptr && ownerB != ownerA)
            ownerB->ItemsSwapping(a, b);

        if (a->mNext == b) {
            SwapNeighbours(a, b);
            return;
        }
        if (b->mNext == a) {
            SwapNeighbours(b, a);
            return;
        }

        const bool aFirst = ownerA != nullptr && ownerA->mFirst == a;
        const bool aLast = ownerA != nullptr && ownerA->mLast == a;
        const bool bFirst = ownerB != nullptr && ownerB->mFirst == b;
        const bool bLast = ownerB != nullptr && ownerB->mLast == b;

        Item* previousA = a->mPrevious;
        Item* nextA = a->mNext;
        Item* previousB = b->mPrevious;
        Item* nextB = b->mNext;
        if (previousA != nullptr)
            previousA->mNext = b;
        if (nextA != nullptr)
            nextA->mPrevious = b;
        if (previousB != nullptr)
            previousB->mNext = a;
        if (nextB != nullptr)
            nextB->mPrevious = a;

        a->mOwner = ownerB;
        a->mPrevious = previousB;
        a->mNext = nextB;
        b->mOwner = ownerA;
        b->mPrevious = previousA;
        b->mNext = nextA;

        if (aFirst)
            ownerA->mFirst = b;
        if (aLast)
            ownerA->mLast = b;
        if (bFirst)
            ownerB->mFirst = a;
        if (bLast)
            ownerB->mLast = a;
    }

private:
    // front stands directly before back in one list; afterwards back stands before front.
    static void SwapNeighbours(Item* front, Item* back)
    {
        Mgr* owner = front->mOwner;
        Item* previous = front->mPrevious;
        Item* next = back->mNext;
        if (previous != nullptr)
            previous->mNext = back;
        else if (owner != nullptr)
            owner->mFirst = back;
        if (next != nullptr)
            next->mPrevious = front;
        else if (owner != nullptr)
            owner->mLast = front;
        back->mPrevious = previous;
        back->mNext = front;
        front->mPrevious = back;
        front->mNext = next;
    }
};
