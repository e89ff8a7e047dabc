// UB_LLMgr.h — CB_LLMgr, the base of every owner of a linked list of CB_LLItem elements:
// first and last element, the iteration cursor; it deletes its elements when it ends.
#pragma once

#include "foundation/UZIM_Debug.h"

class CB_LLItem;
class CB_LLArraySetupNextItem;
template <class Item, class Mgr>
class CB_LLLinkOps;

class CB_LLMgr : public virtual CZIM_Debug {
public:
    CB_LLMgr();
    // Deletes every element, always the current first one.
    ~CB_LLMgr() override;

    // Two owners of the same elements would delete them twice.
    CB_LLMgr(const CB_LLMgr&) = delete;
    CB_LLMgr& operator=(const CB_LLMgr&) = delete;

    // first = item; also last while the list has none.
    void SetFirstItem(CB_LLItem* item);
    // last = item; also first while the list has none.
    void SetLastItem(CB_LLItem* item);

    // Iteration: SetupNextItem, then NextItem until it gives null. The cursor is the
    // element NextItem gives next, so deleting the element just returned is safe.
    void SetupNextItem();
    CB_LLItem* NextItem();
    // Resets the cursor and walks to the 0-based position; the cursor is left behind
    // the element returned. Null for a negative index or one past the end.
    CB_LLItem* GetItem(long index);
    // Resets the cursor and counts the elements; the cursor ends null.
    long Count();
    // Deletes the first element n times, stopping early when the list is empty; a
    // negative n deletes all.
    void DeleteLinkedList(long n);
    // Deletes all elements, as DeleteLinkedList(-1) does, for a list whose elements look
    // neither at their list nor at each other while they are deleted: the list is emptied
    // at once instead of element by element, and its cursors end null.
    void DeleteUnwatchedElements();

    CB_LLItem* GetFirst() const { return mFirst; }
    CB_LLItem* GetLast() const { return mLast; }
    CB_LLItem* GetCursor() const { return mCursor; }

protected:
    CB_LLItem* mFirst = nullptr;
    CB_LLItem* mLast = nullptr;
    CB_LLItem* mCursor = nullptr;

private:
    template <class Item, class Mgr>
    friend class CB_LLLinkOps;
    friend class CB_LLArraySetupNextItem;

    // Called while item still stands in this list, just before it leaves: the cursor and
    // every guarded cursor that point at it move on to its successor.
    void ItemLeaving(CB_LLItem* item);
    // Called when a and b exchange places: a cursor on one moves to the other, so it
    // keeps its position in the list.
    void ItemsSwapping(CB_LLItem* a, CB_LLItem* b);

    // Innermost cursor guard of this list, chained to the outer ones.
    CB_LLArraySetupNextItem* mGuards = nullptr;
};
