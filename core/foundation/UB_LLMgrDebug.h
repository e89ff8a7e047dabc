// UB_LLMgrDebug.h — CB_LLMgrDebug, the owner of a list of CB_LLItemDebug elements (the
// debug log's allocation list): the rules of CB_LLMgr without the framework's debug base.
#pragma once

class CB_LLItemDebug;
template <class Item, class Mgr>
class CB_LLLinkOps;

class CB_LLMgrDebug {
public:
    CB_LLMgrDebug();
    virtual ~CB_LLMgrDebug();  // deletes every element

    CB_LLMgrDebug(const CB_LLMgrDebug&) = delete;
    CB_LLMgrDebug& operator=(const CB_LLMgrDebug&) = delete;

    void SetFirstItem(CB_LLItemDebug* item);
    void SetLastItem(CB_LLItemDebug* item);
    // There is no SetupNextItem: GetItem and Count restart the walk themselves.
    CB_LLItemDebug* NextItem();
    CB_LLItemDebug* GetItem(long index);
    long Count();
    void DeleteLinkedList(long n);

    CB_LLItemDebug* GetFirst() const { return mFirst; }
    CB_LLItemDebug* GetLast() const { return mLast; }
    CB_LLItemDebug* GetCursor() const { return mCursor; }

protected:
    CB_LLItemDebug* mFirst = nullptr;
    CB_LLItemDebug* mLast = nullptr;
    CB_LLItemDebug* mCursor = nullptr;

private:
    template <class Item, class Mgr>
    friend class CB_LLLinkOps;

    void ItemLeaving(CB_LLItemDebug* item);
    void ItemsSwapping(CB_LLItemDebug* a, CB_LLItemDebug* b);
};
