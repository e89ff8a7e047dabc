// UB_LLItem.h — CB_LLItem, the base of every element of the framework's intrusive doubly
// linked lists: it knows the list that holds it, its previous and its next element.
#pragma once

#include "foundation/USmallPooled.h"

class CB_LLMgr;
template <class Item, class Mgr>
class CB_LLLinkOps;

// Elements come from the small-block pool: lists of many thousands are built and dropped whole.
class CB_LLItem : public CSmallPooled {
public:
    CB_LLItem();
    // Appended to list when atEnd is non-zero, put in front when it is 0; a null list
    // leaves the element unlinked.
    CB_LLItem(CB_LLMgr* list, short atEnd);
    // Unlinks the element, so deleting a single element leaves its list consistent.
    virtual ~CB_LLItem();

    // An element stands in at most one list; a copy would claim another element's place.
    CB_LLItem(const CB_LLItem&) = delete;
    CB_LLItem& operator=(const CB_LLItem&) = delete;

    // Each linking operation first takes the element out of the list it stands in, so an
    // element can be moved from one list or place to another in one call. A null list
    // keeps the element's present owner.
    void AddThisAsLastItem(CB_LLMgr* list);
    void AddThisAsFirstItem(CB_LLMgr* list);
    // The owner is item's owner. A null item appends the element to list (or to its
    // present owner); an item that stands in no list is refused with an INFO trace.
    void AddThisBeforeItem(CB_LLMgr* list, CB_LLItem* item);
    void AddThisAfterItem(CB_LLMgr* list, CB_LLItem* item);
    void RemoveFromLinkedList();
    // Exchanges the places of the two elements, within one list or across two lists,
    // neighbours included; an unlinked partner takes this element's place and leaves it
    // unlinked.
    void Swap(CB_LLItem* other);

    CB_LLItem* GetFirstItem();
    CB_LLItem* GetLastItem();
    void SetNext(CB_LLItem* next);
    void SetPrevious(CB_LLItem* previous);

    CB_LLMgr* GetOwner() const { return mOwner; }
    CB_LLItem* GetPrevious() const { return mPrevious; }
    CB_LLItem* GetNext() const { return mNext; }

protected:
    CB_LLMgr* mOwner = nullptr;      // the list that holds the element; null while unlinked
    CB_LLItem* mPrevious = nullptr;  // null for the first element
    CB_LLItem* mNext = nullptr;      // null for the last element

private:
    template <class Item, class Mgr>
    friend class CB_LLLinkOps;
    static const char* const kTraceSource;
};
