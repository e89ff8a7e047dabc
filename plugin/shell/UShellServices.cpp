// UShellServices.cpp — the plug-in's host services: start-up, palette manager, app-ready
// command, idle task, document responder, action component, and the sibling-plug-in door.
#include "ShellServices.h"

#include "ActionRouting.h"
#include "IOS_String.h"
#include "InDocument.h"
#include "InLayoutQueries.h"
#include "IndesignMain.h"
#include "PluginCommunicate.h"
#include "ShellIds.h"
#include "ZIM_ObjectIds.h"

namespace {

// Document events the core takes.
enum : long {
    // These values go to the core as the first argument of AppDocumentEvent, so both sides must
    // agree on them and they cannot be renumbered here alone.
    kDocEventOpened = 100,
    kDocEventClosing = 101,
    kDocEventCreated = 102,
    kDocEventSaved = 103,
    kDocEventSavedAs = 104,
};

// Null before the core is bound and again from the start of its takedown, so callers must test it
// each time rather than keep it.
IOS_ApplicationHandler* BoundCore()
{
    return gIndesignMain == nullptr ? nullptr : gIndesignMain->Core();
}

}  // namespace

IOS_Application* TolvanePluginCommunicate::GetApplicationObject(long selector)
{
    // Sibling plug-ins ask with 1. The answer is also null while no main object exists.
    return selector < 2 ? gIndesignMain : nullptr;
}

void TolvaneStartupShutdown::Startup()
{
    lh::Application::Get().AttachObserver(&mObserver, TolvaneAppObserver::kProtocol);
    if (gIndesignMain != nullptr)
        gIndesignMain->OnStartup();
}

void TolvaneStartupShutdown::Shutdown()
{
    lh::Application::Get().DetachObserver(&mObserver, TolvaneAppObserver::kProtocol);
}

void TolvanePalMgrService::PaletteMgrStarted()
{
    // The core hears that start-up is finished from this scheduled command, not from within the
    // palette manager's own start.
    lh::ScheduleCommand(TolvaneCmd::Make(), 1);
}

void TolvanePalMgrService::PaletteMgrAboutToShutdown()
{
    // The main object shuts down here and not in TolvaneStartupShutdown::Shutdown, so its link
    // service and menu go before the palette manager does.
    if (gIndesignMain != nullptr)
        gIndesignMain->OnShutDown();
}

TolvaneCmd::TolvaneCmd() : lh::Command(kTolvaneAppReadyCmdClass, "AppReady") {}

std::unique_ptr<lh::Command> TolvaneCmd::Make()
{
    return std::make_unique<TolvaneCmd>();
}

lh::ErrorCode TolvaneCmd::Do()
{
    if (IOS_ApplicationHandler* core = BoundCore()) {
        // Shortcuts are added before the core is told that start-up has finished. Without a core
        // the command still succeeds, having nothing to do.
        core->AppAddMenuItemShortCuts(nullptr);
        core->AppStartupFinished();
    }
    return lh::kSuccess;
}

// Passes idle time to the core and counts it for AppWaitForScheduleCommand. The mask 0x1D tests
// bits 0, 2, 3 and 4: flags of 0x04 return early, 0x02 alone does not. An early return skips the
// count as well, so a core waiting for the next tick keeps waiting through the busy state.
int32_t TolvaneIdleTask::RunTask(uint32_t appFlags)
{
    // Modal dialog, in a drag, in a tracking loop and similar busy states of the host.
    if ((appFlags & 0x1D) != 0)
        return -2;
    if (gIndesignMain == nullptr)
        return -3;
    // Counted even when no core is bound, and before AppIdle, so a poll made from inside that call
    // already meets the new tick.
    gIndesignMain->CountIdleTick();
    if (IOS_ApplicationHandler* core = gIndesignMain->Core())
        core->AppIdle(nullptr);
    return -3;
}

// Borrows a string object from the core for the adapter to fill. Without one it answers -1 and
// leaves path untouched, so the caller must pass in a string that is already empty.
short TolvaneDocResponder::GetDocumentPath(lh::Database* document, std::string& path)
{
    IOS_ApplicationHandler* core = BoundCore();
    auto* text = core == nullptr ? nullptr : static_cast<IOS_String*>(core->AppCreateObject(kZIMObjString, nullptr));
    if (text == nullptr)
        return -1;
    CInDocument adapter;
    short result = adapter.GetDocPath(inGetDocumentHandle(document), text);
    const char* chars = text->Get();
    // Copied before the release, because chars points into the core's string object.
    path = chars == nullptr ? "" : chars;
    text->Release();
    return result;
}

std::vector<lh::ServiceID> TolvaneDocResponder::ServiceIDs()
{
    std::vector<lh::ServiceID> ids;
    // The last signal is included in the range.
    for (lh::ServiceID id = kFirstDocumentSignal; id <= kLastDocumentSignal; ++id)
        ids.push_back(id);
    return ids;
}

// Turns document signals into core events. Save As takes two signals: the first keeps the old path
// in the main object, the second sends the new path together with the kept one. A path that cannot
// be read does not hold an event back; it goes out as an empty string.
void TolvaneDocResponder::Respond(const lh::Signal& signal)
{
    // A signal without a document carries nothing to pass on.
    if (signal.document == nullptr || gIndesignMain == nullptr || gIndesignMain->Core() == nullptr)
        return;
    IOS_ApplicationHandler* core = gIndesignMain->Core();
    std::string& kept = gIndesignMain->KeptDocumentPath();
    std::string path;
    switch (signal.id) {
    case lh::kBeforeSaveAsDocSignal:
        // GetDocumentPath leaves its string alone when it gets no string object, and the path of
        // an earlier Save As would then be sent with this one.
        kept.clear();
        GetDocumentPath(signal.document, kept);
        return;
    case lh::kAfterNewDocSignal:
        GetDocumentPath(signal.document, path);
        core->AppDocumentEvent(kDocEventCreated, path.data(), nullptr);
        return;
    case lh::kAfterOpenDocSignal:
        GetDocumentPath(signal.document, path);
        core->AppDocumentEvent(kDocEventOpened, path.data(), nullptr);
        return;
    case lh::kAfterSaveDocSignal:
        core->AppDocumentEvent(kDocEventSaved, nullptr, nullptr);
        return;
    case lh::kAfterSaveAsDocSignal:
        GetDocumentPath(signal.document, path);
        core->AppDocumentEvent(kDocEventSavedAs, path.data(), kept.data());
        return;
    case lh::kBeforeCloseDocSignal:
        GetDocumentPath(signal.document, path);
        core->AppDocumentEvent(kDocEventClosing, path.data(), nullptr);
        return;
    default:
        return;
    }
}

void TolvaneActionComponent::DoAction(lh::ActionID action)
{
    // The main object sees every action first, including the two that are handled here afterwards.
    if (gIndesignMain != nullptr)
        gIndesignMain->OnMenuAction(action);
    if (action == kTolvaneAboutActionID)
        DoAbout();
    else if (action == kTolvaneNoopActionID)
        DoSetTolvaneData();
}

void TolvaneActionComponent::DoAbout()
{
    lh::InvokePlugInAboutBox(kTolvanePluginID, "0xA7100kTolvaneAboutBoxStringKey");
}

std::unique_ptr<lh::DialogObserver> TolvaneDlgObserver::Make()
{
    return std::make_unique<TolvaneDlgObserver>();
}

void TolvaneDlgObserver::AutoAttach(long dialogId)
{
    // Lets go of an earlier dialog first, since mDialogId remembers only one and the old
    // attachment could no longer be undone. With id 0 the detach does nothing.
    AutoDetach();
    mDialogId = dialogId;
    lh::AttachWidgetObserver(mDialogId, kLogoWidgetID, kProtocol, this);
}

void TolvaneDlgObserver::AutoDetach()
{
    if (mDialogId != 0)
        lh::DetachWidgetObserver(mDialogId, kLogoWidgetID, kProtocol, this);
    mDialogId = 0;
}

void TolvaneDlgObserver::Update(lh::ClassID change, int32_t widgetID, lh::InterfaceID)
{
    if (widgetID == kLogoWidgetID && change == lh::kWidgetClickedChange)
        TolvaneActionComponent::DoAbout();
}

void TolvaneActionComponent::UpdateActionStates(std::vector<lh::ActionState>& states)
{
    // The components the actions were taken from set their states first, so the main object works
    // on their result and has the last word.
    HandleStateOnRedirectedMenuActions(states);
    if (gIndesignMain != nullptr)
        gIndesignMain->OnMenuUpdateState(states);
}

void TolvaneActionComponent::HandleStateOnRedirectedMenuActions(std::vector<lh::ActionState>& states)
{
    for (size_t i = 0; i < states.size(); ++i) {
        if (!inIsRedirectedMenuAction(states[i].action))
            continue;
        TolvaneActionSaveList* list = WorkspaceSaveList();
        if (list == nullptr)
            return;
        ClassID cls = list->GetClassForAction(states[i].action);
        // The component gets the whole list, not just this entry. The loop reads the size afresh
        // each time, so it stays in range if the list changes.
        if (lh::ActionComponent* component = cls == kInvalidClass ? nullptr : lh::CreateActionComponent(cls))
            component->UpdateActionStates(states);
    }
}

void TolvaneAppObserver::Update(lh::ClassID change, int32_t protocol)
{
    if (protocol != kProtocol || change != kShutdownChange || mDone != 0)
        return;
    constexpr lh::ActionID kFirstPanelAction = 684488;
    constexpr int kPanelCount = 19;
    lh::Application& app = lh::Application::Get();
    // Covers the actions 684488 to 684506. mDone is set only when one of them was known to the
    // host, so a shut-down notice that found none lets a later one try again.
    for (int i = 0; i < kPanelCount; ++i) {
        auto action = static_cast<lh::ActionID>(kFirstPanelAction + i);
        app.RemoveMenuItem(action);
        if (app.IsKnownAction(action)) {
            app.RemoveAction(action);
            mDone = 1;
        }
    }
}

