// UB_LLArraySetupNextItem.cpp — the cursor guard: saves and restarts a list's iteration and
// restores it at scope end; the list keeps the saved cursor valid meanwhile.
#include "foundation/UB_LLArraySetupNextItem.h"

#include "foundation/UB_LLMgr.h"

CB_LLArraySetupNextItem::CB_LLArraySetupNextItem(CB_LLMgr* list) : mList(list)
{
    if (mList == nullptr)
        return;
    mSavedCursor = mList->mCursor;
    mOuter = mList->mGuards;
    mList->mGuards = this;
    mList->SetupNextItem();
}

CB_LLArraySetupNextItem::~CB_LLArraySetupNextItem()
{
    if (mList == nullptr)
        return;
    mList->mCursor = mSavedCursor;
    // Guards live on the stack and usually end innermost first, but unchain from
    // wherever this one stands.
    for (CB_LLArraySetupNextItem** link = &mList->mGuards; *link != nullptr; link = &(*link)->mOuter) {
        if (*link == this) {
            *link = mOuter;
            break;
        }
    }
}
