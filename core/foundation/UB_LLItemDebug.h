// UB_LLItemDebug.h — CB_LLItemDebug, the element of the debug log's own linked lists: the
// links of CB_LLItem without the framework's debug base, so the log can list objects
// without allocating through the framework.
#pragma once

class CB_LLMgrDebug;
template <class Item, class Mgr>
class CB_LLLinkOps;

class CB_LLItemDebug {
public:
    CB_LLItemDebug();
    CB_LLItemDebug(CB_LLMgrDebug* list, short atEnd);
    // Unlinks the element when it has an owner.
    virtual ~CB_LLItemDebug();

    CB_LLItemDebug(const CB_LLItemDebug&) = delete;
    CB_LLItemDebug& operator=(const CB_LLItemDebug&) = delete;

    // As for CB_LLItem: a linked element first leaves its old place; a null list keeps
    // the present owner.
    void AddThisAsLastItem(CB_LLMgrDebug* list);
    void AddThisAsFirstItem(CB_LLMgrDebug* list);
    void RemoveFromLinkedList();
    void Swap(CB_LLItemDebug* other);

    CB_LLItemDebug* GetFirstItem();
    CB_LLItemDebug* GetLastItem();
    void SetNext(CB_LLItemDebug* next);
    void SetPrevious(CB_LLItemDebug* previous);

    CB_LLMgrDebug* GetOwner() const { return mOwner; }
    CB_LLItemDebug* GetPrevious() const { return mPrevious; }
    CB_LLItemDebug* GetNext() const { return mNext; }

protected:
    CB_LLMgrDebug* mOwner = nullptr;
    CB_LLItemDebug* mPrevious = nullptr;
    CB_LLItemDebug* mNext = nullptr;

private:
    template <class Item, class Mgr>
    friend class CB_LLLinkOps;
    static const char* const kTraceSource;
};
