// UB_LLArraySetupNextItem.h — CB_LLArraySetupNextItem, the scope guard that saves a list's
// iteration cursor, restarts the iteration, and writes the saved cursor back at scope end.
#pragma once

class CB_LLMgr;
class CB_LLItem;

// Every search of a container runs inside one of these, so a search made while a caller
// iterates the same list leaves the caller's position alone. While the guard lives the
// list keeps the saved cursor valid: an element deleted or swapped away during the search
// moves the saved cursor on exactly as it would move the list's own cursor.
class CB_LLArraySetupNextItem {
public:
    // Takes any list owner, so a CB_LLArray* is accepted as it stands.
    explicit CB_LLArraySetupNextItem(CB_LLMgr* list);
    virtual ~CB_LLArraySetupNextItem();

    CB_LLArraySetupNextItem(const CB_LLArraySetupNextItem&) = delete;
    CB_LLArraySetupNextItem& operator=(const CB_LLArraySetupNextItem&) = delete;

    CB_LLItem* GetSavedCursor() const { return mSavedCursor; }

private:
    friend class CB_LLMgr;
    CB_LLMgr* mList = nullptr;                 // null when the list ended before the guard
    CB_LLItem* mSavedCursor = nullptr;
    CB_LLArraySetupNextItem* mOuter = nullptr;  // the next guard of the same list
};
