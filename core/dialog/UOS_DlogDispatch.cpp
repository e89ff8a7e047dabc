// UOS_DlogDispatch.cpp — COS_Dlog's dispatch operations: the handler depth and kind around
// every hook, the busy counter, the item-state gate and the close that waits for the
// outermost handler.
#include "dialog/UOS_Dlog.h"

#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UOS_DlogResource.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/ZIM_globale.h"

// A handler's work runs between EnterHandler and LeaveHandler. A close asked for meanwhile
// only sets mClosePending; the outermost handler carries it out just before it returns.
long COS_Dlog::EnterHandler(long kind)
{
    long saved = mHandlerKind;
    ++mHandlerDepth;
    mHandlerKind = kind;
    return saved;
}

void COS_Dlog::LeaveHandler(long savedKind, bool closeIfPending)
{
    if (closeIfPending && mClosePending && mHandlerDepth == 1) {
        mHandlerKind = kDlogHandler_None;
        // The platform may delete the dialog here when no event handler of its window runs;
        // then nothing of this object may be touched any more.
        COS_DlogMgr* manager = ZIM_GetDlogMgr();
        unsigned long serial = mSerial;
        mClosePending = 0;
        OS_CloseDlog();
        if (manager == nullptr || manager->FindLiveDlog(this, serial) == nullptr)
            return;
    }
    --mHandlerDepth;
    mHandlerKind = savedKind;
}

short COS_Dlog::WAPInit()
{
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        static_cast<COS_DlogItem_Uni*>(it)->WAPInitOW();
    if (mDlogResource != nullptr && mOS_Dlog != nullptr) {
        CString title;
        mDlogResource->Get_DLOG_Title(title, 1);
        mOS_Dlog->OS_SetTitleOW(title.Get());
    }
    WAPInitOW();
    if (mBusy > 0)
        mBusy = 0;
    return 0;
}

short COS_Dlog::WAPLoadItemData()
{
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        static_cast<COS_DlogItem_Uni*>(it)->WAPLoadItemDataOW();
    WAPLoadItemDataOW();
    ClearDirty();
    return 0;
}

short COS_Dlog::WAPDeInit()
{
    WAPDeInitOW();
    return 0;
}

short COS_Dlog::WAPFocus(long item)
{
    WAPFocusOW(item);
    return 0;
}

short COS_Dlog::WAPUserAction(long item, short action)
{
    long saved = EnterHandler(kDlogHandler_UserAction);
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        static_cast<COS_DlogItem_Uni*>(it)->WAPUserActionOW(item, action);
    WAPUserActionOW(item, action);
    LeaveHandler(saved, true);
    return 0;
}

long COS_Dlog::WAPKeyboardAction(long a, long b, long c)
{
    long saved = EnterHandler(kDlogHandler_Keyboard);
    long result = WAPKeyboardActionOW(a, b, c);
    LeaveHandler(saved, true);
    return result;
}

short COS_Dlog::WAPTimer(long id)
{
    long saved = EnterHandler(kDlogHandler_Timer);
    if (mBusy > 0) {
        // Ticks that arrive while the window is being built or an item-state hook runs
        // are dropped, not queued.
        LeaveHandler(saved, false);
        return 0;
    }
    WAPTimerOW(id);
    WAPItemState();
    WAPItemStateEx(3, id, nullptr);
    LeaveHandler(saved, true);
    return 0;
}

short COS_Dlog::WAPMsgHandler(long msg, long value, CB_Array<long>* params)
{
    long saved = EnterHandler(kDlogHandler_Message);
    if (msg == 9) {
        if (mOS_Dlog != nullptr)
            ZIM_DlogDrawControls(mOS_Dlog->GetWindowRef());
    } else {
        WAPMsgHandlerOW(msg, value, params);
    }
    LeaveHandler(saved, true);
    return 0;
}

short COS_Dlog::WAPItemState()
{
    if (mOS_Dlog == nullptr || mOS_Dlog->GetWindowObject() == nullptr || mOS_Dlog->IsClosed())
        return 0;
    if ((mItemStateMask & 1) != 0 || mBusy > 0)
        return 0;
    ++mBusy;
    if (mItemsReady)
        WAPItemStateOW();
    --mBusy;
    return 0;
}

short COS_Dlog::WAPItemStateEx(long kind, long value, void* data)
{
    if (mOS_Dlog == nullptr || mOS_Dlog->GetWindowObject() == nullptr || mOS_Dlog->IsClosed())
        return 0;
    if ((mItemStateMask & 2) != 0 || mBusy > 0)
        return 0;
    ++mBusy;
    if (mItemsReady)
        WAPItemStateExOW(kind, value, data);
    --mBusy;
    return 0;
}

short COS_Dlog::OS_CloseDlog()
{
    ++mBusy;
    if (mHandlerKind != kDlogHandler_None) {
        mClosePending = 1;
        return 0;
    }
    COS_Dlog* target = this;
    while (target->mParent != nullptr && (target->mParent->mOpenFlags & kDlogOpen_TabPage) != 0)
        target = target->mParent;
    if (target->mOS_Dlog == nullptr)
        return kZIMErr_NotImplemented;
    return target->mOS_Dlog->OS_CloseDlogOW();
}

short COS_Dlog::OS_CloseQuery()
{
    short answer = WAPQueryCloseOW();
    if (answer == 3)
        return 0;
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager != nullptr && mOS_Dlog != nullptr) {
        // The tab pages share the window: each may refuse.
        for (CB_LLItem* it = manager->GetFirst(); it != nullptr; it = it->GetNext()) {
            auto* other = static_cast<COS_Dlog*>(it);
            if (other == this || other->mOS_Dlog == nullptr || mOS_Dlog->GetWindowRef() == nullptr ||
                other->mOS_Dlog->GetWindowRef() != mOS_Dlog->GetWindowRef())
                continue;
            answer = other->WAPQueryCloseOW();
            if (answer == 3)
                return 0;
        }
    }
    WAPCloseOW(answer);
    return OS_CloseDlog();
}
