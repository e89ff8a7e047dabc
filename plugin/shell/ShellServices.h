// ShellServices.h — the services the plug-in registers with the host: start-up and
// shut-down, the palette manager's start and end, the app-ready command, the idle task,
// the document responder and the action component of the core's menu items.
#pragma once
#include <string>

#include "layouthost/LHCommands.h"
#include "layouthost/LHSession.h"

class TolvaneStartupShutdown final : public lh::StartupShutdownService {
public:
    void Startup() override;
    void Shutdown() override {}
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
    const char* TaskName() const override { return "Quillmoor idle task"; }
};

// Document signals as the core's document events.
class TolvaneDocResponder final : public lh::Responder {
public:
    void Respond(const lh::Signal& signal) override;
};

// The core's menu items: an action of the plug-in's menu range reaches the core.
class TolvaneActionComponent final : public lh::ActionComponent {
public:
    void DoAction(lh::ActionID action) override;
    void UpdateActionStates(std::vector<lh::ActionState>& states) override;
};

// On the application's shut-down message it takes the panels' actions and menu entries away
// from the host, once.
class TolvaneAppObserver {
public:
    static constexpr int32_t kProtocol = 259;
    static constexpr int32_t kShutdownChange = 260;
    void Update(int32_t change);
    bool Done() const { return mDone != 0; }

private:
    int16_t mDone = 0;
};

