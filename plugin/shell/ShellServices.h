// ShellServices.h — the services the plug-in registers with the host: start-up and
// shut-down, the palette manager's start and end, the app-ready command, the idle task,
// the document responder and the action component of the core's menu items.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDialogObservers.h"
#include "layouthost/LHSession.h"

// On the application's quitting message it takes the panels' actions and menu entries away
// from the host, once.
class TolvaneAppObserver final : public lh::Observer {
public:
    static constexpr int32_t kProtocol = lh::kApplicationProtocol;
    static constexpr lh::ClassID kShutdownChange = lh::kAppQuittingChange;
    void Update(lh::ClassID change, int32_t protocol) override;
    bool Done() const { return mDone != 0; }

private:
    int16_t mDone = 0;
};

// Start-up attaches the application observer to the host's subject, then starts the main
// object; shut-down detaches it.
class TolvaneStartupShutdown final : public lh::StartupShutdownService {
public:
    void Startup() override;
    void Shutdown() override;
    const TolvaneAppObserver& Observer() const { return mObserver; }

private:
    TolvaneAppObserver mObserver;
};

// Started: schedules the app-ready command; about to shut down: the main object's shut-down.
class TolvanePalMgrService final : public lh::PaletteManagerService {
public:
    void PaletteMgrStarted() override;
    void PaletteMgrAboutToShutdown() override;
};

// "AppReady": the core assigns its shortcuts, then learns that the start-up is finished.
class TolvaneCmd final : public lh::Command {
public:
    TolvaneCmd();
    lh::ErrorCode Do() override;
    bool LowMemIsOK() const override { return true; }
    static std::unique_ptr<lh::Command> Make();
};

// Gives the core its idle time; the host's busy flags skip a pass.
class TolvaneIdleTask final : public lh::IdleTask {
public:
    int32_t RunTask(uint32_t appFlags) override;
    const char* TaskName() const override { return "Tolvane_Idle_Service"; }
};

// Document signals as the core's document events.
class TolvaneDocResponder final : public lh::Responder {
public:
    // The signals it is registered for: every document signal, in ascending order; six of
    // them become events, the others pass.
    static std::vector<lh::ServiceID> ServiceIDs();
    void Respond(const lh::Signal& signal) override;
    // The document's path as the document adapter gives it (a full colon path, the name of a
    // document not saved yet), in a string the core makes; -1 without one (path unchanged).
    static short GetDocumentPath(lh::Database* document, std::string& path);
};

// The core's menu items: an action of the plug-in's menu range reaches the core.
class TolvaneActionComponent final : public lh::ActionComponent {
public:
    void DoAction(lh::ActionID action) override;
    void UpdateActionStates(std::vector<lh::ActionState>& states) override;
    // States of the host actions the plug-in took over, from the components that registered
    // them; the walk ends at the first such action while the session has no workspace list.
    void HandleStateOnRedirectedMenuActions(std::vector<lh::ActionState>& states);
    // The plug-in's about box.
    static void DoAbout();
    // The plug-in's data action: nothing to do.
    static void DoSetTolvaneData() {}
};

// The plug-in's dialog observer: the host makes one for each dialog it opens for the plug-in
// (its about box), and it watches the dialog's logo widget: a click on it shows the plug-in's
// about box.
class TolvaneDlgObserver final : public lh::DialogObserver {
public:
    static constexpr int32_t kLogoWidgetID = 684290;
    static constexpr lh::InterfaceID kProtocol = 1579;
    ~TolvaneDlgObserver() override { AutoDetach(); }
    static std::unique_ptr<lh::DialogObserver> Make();
    void AutoAttach(long dialogId) override;
    void AutoDetach() override;
    void Update(lh::ClassID change, int32_t widgetID, lh::InterfaceID iid) override;

private:
    long mDialogId = 0;
};
