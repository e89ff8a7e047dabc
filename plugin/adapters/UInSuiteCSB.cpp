// UInSuiteCSB.cpp — InSuiteCSB, what the selection suite's concrete parts share: the target
// test and the notice to the selection's observers that the plug-in's data changed.
#include "InSuite.h"

#include <algorithm>

#include "TolvaneSetDataCmd.h"

void InSuiteCSB::SelectionAttributeChanged(lh::SelectionAttributes& changes, int32_t protocol,
                                           const lh::BroadcastMessage& message)
{
    if (protocol != lh::kDocumentBroadcastProtocol || message.protocol != kTolvaneSetDataProtocol)
        return;
    if (message.command == nullptr || message.commandState != lh::kCommandDone)
        return;
    if (IntersectsTarget(message.command->GetItemList()) == 0)
        return;
    if (!changes.Contains(kTolvaneSetDataCmdClass))
        changes.Insert(kTolvaneSetDataCmdClass);
}

std::vector<int32_t> InSuiteCSB::CreateObserverProtocolCollection()
{
    return {kTolvaneSetDataProtocol};
}

int16_t InSuiteCSB::IntersectsTarget(const lh::UIDList& items)
{
    short kind = 0;
    long start = 0, end = 0;
    lh::UIDList target = GetTarget(kind, start, end);
    if (target.GetDataBase() != items.GetDataBase())
        return 0;
    const std::vector<lh::UID>& uids = items.UIDs();
    return std::any_of(uids.begin(), uids.end(), [&target](lh::UID uid) { return target.Contains(uid); }) ? 1 : 0;
}
