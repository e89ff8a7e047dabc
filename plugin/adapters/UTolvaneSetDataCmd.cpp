// UTolvaneSetDataCmd.cpp — TolvaneSetDataCmd: the target's store takes the command's store.
#include "TolvaneSetDataCmd.h"

#include "layouthost/LHLayout.h"
#include "layouthost/LHPages.h"

namespace {

// The host's own change of page items, sent besides the plug-in's for frames.
constexpr lh::ClassID kPageItemChange = 11471;
constexpr lh::ClassID kPageItemProtocol = 11295;

}  // namespace

lh::ErrorCode TolvaneSetDataCmd::Do()
{
    if (GetItemList().IsEmpty())
        return lh::kFailure;
    std::unique_ptr<ZMDataPersist> target = ZMDataPersist::QueryFrom(GetItemList().GetRef(0));
    // An object that cannot carry a store is no error here: the command succeeds and changes
    // nothing.
    if (target == nullptr)
        return lh::kSuccess;
    // Copy writes the new form to the owner but does not mark the document changed; SetDirtyFlag
    // does that when mData asks for it.
    if (mData.ShouldCmdSetDirtyFlag() == 1)
        target->SetDirtyFlag();
    target->Copy(&mData);
    return lh::kSuccess;
}

void TolvaneSetDataCmd::DoNotify()
{
    if (GetItemList().IsEmpty()) {
        // With no return value, the failure is reported through the global error code.
        lh::SetGlobalErrorCode(lh::kFailure);
        return;
    }
    lh::NotifyObservers(*this, kTolvaneSetDataCmdClass, kTolvaneSetDataProtocol);
    lh::UIDRef first = GetItemList().GetRef(0);
    // Targets that are not page items, such as the document itself, get only the notification
    // above.
    if (lh::IsPageItem(*first.db, first.uid))
        lh::NotifyObservers(*this, kPageItemChange, kPageItemProtocol);
}

void inRegisterSetDataCommand()
{
    lh::RegisterCommand(kTolvaneSetDataCmdClass, &TolvaneSetDataCmd::Make);
}

void inUnregisterSetDataCommand()
{
    lh::UnregisterCommand(kTolvaneSetDataCmdClass);
}
