// ProbePlugIn.cpp — a small plug-in for the host program's tests: it registers each kind of
// service, prints a line whenever the host calls it, opens a dialog from its menu action,
// and changes the front document in command sequences, one of which fails; one action asks
// through the system's standard alert, as the product's windows do.
#include <Carbon/Carbon.h>

#include <cstdio>
#include <memory>

#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPlugIn.h"
#include "layouthost/LHSession.h"

namespace {

constexpr lh::ActionID kShowAction = 684301;
constexpr lh::ActionID kTidyAction = 684302;
constexpr lh::ActionID kBrokenAction = 684303;
constexpr lh::ActionID kAskAction = 684305;
constexpr lh::ClassID kAppReadyCmd = 684314;
constexpr lh::ClassID kRefuseCmd = 684295;

class AppReadyCmd : public lh::Command {
public:
    AppReadyCmd() : Command(kAppReadyCmd, "AppReady") {}
    lh::ErrorCode Do() override
    {
        printf("probe: app ready\n");
        return lh::kSuccess;
    }
};

// Fails always: the step that spoils a sequence.
class RefuseCmd : public lh::Command {
public:
    RefuseCmd() : Command(kRefuseCmd, "Refuse") {}
    lh::ErrorCode Do() override { return lh::kFailure; }
};

std::unique_ptr<lh::Command> MakeAppReady() { return std::make_unique<AppReadyCmd>(); }
std::unique_ptr<lh::Command> MakeRefuse() { return std::make_unique<RefuseCmd>(); }

class Probe : public lh::PlugIn,
              public lh::StartupShutdownService,
              public lh::PaletteManagerService,
              public lh::Responder,
              public lh::IdleTask,
              public lh::ActionComponent {
public:
    int16_t Load(lh::Application* app) override
    {
        mApp = app;
        printf("probe: load\n");
        app->AddStartupShutdown(this);
        app->AddPaletteManagerService(this);
        app->AddResponder(this, {lh::kAfterNewDocSignal, lh::kAfterOpenDocSignal, lh::kAfterSaveDocSignal,
                                 lh::kBeforeSaveAsDocSignal, lh::kAfterSaveAsDocSignal, lh::kBeforeCloseDocSignal});
        lh::RegisterCommand(kAppReadyCmd, &MakeAppReady);
        lh::RegisterCommand(kRefuseCmd, &MakeRefuse);
        return 1;
    }
    int16_t Unload() override
    {
        printf("probe: unload\n");
        lh::UnregisterCommand(kAppReadyCmd);
        lh::UnregisterCommand(kRefuseCmd);
        return 1;
    }
    void Startup() override
    {
        printf("probe: startup\n");
        int32_t minor = (mApp->SystemVersion() >> 4) & 0xF;
        if (minor < 4 || minor > 5)
            mApp->ShowAlert(lh::kWarningAlert, lh::HostString::FromUTF8("Probe needs system 10.4 or 10.5"));
        mApp->AddAction(kShowAction, "Show Probe", this);
        mApp->AddMenuItem("Main:Plugin_Menu:Show Probe", kShowAction);
        mApp->AddAction(kTidyAction, "Tidy", this);
        mApp->AddMenuItem("Main:Plugin_Menu:Tidy", kTidyAction);
        mApp->AddAction(kBrokenAction, "Broken", this);
        mApp->AddAction(kAskAction, "Ask", this);
    }
    void Shutdown() override { printf("probe: shutdown\n"); }
    void PaletteMgrStarted() override
    {
        auto cmd = lh::CreateCommand(kAppReadyCmd);
        lh::ScheduleCommand(std::move(cmd), 1);
        mApp->InstallIdleTask(this);
    }
    void PaletteMgrAboutToShutdown() override
    {
        printf("probe: palettes going\n");
        mApp->RemoveIdleTask(this);
    }
    void Respond(const lh::Signal& signal) override
    {
        printf("probe: signal %d \"%s\"\n", signal.id, signal.document == nullptr ? "" : signal.document->GetName().c_str());
    }
    int32_t RunTask(uint32_t) override
    {
        printf("probe: idle at tick %lld\n", static_cast<long long>(mApp->NowTicks()));
        return 50;  // three ticks
    }
    const char* TaskName() const override { return "Probe_Idle"; }
    void DoAction(lh::ActionID action) override
    {
        if (action == kShowAction)
            ShowDialog();
        else if (action == kTidyAction)
            Tidy(false);
        else if (action == kBrokenAction)
            Tidy(true);
        else if (action == kAskAction)
            Ask();
    }

private:
    void Ask()
    {
        static const unsigned char kError[] = "\x14Replace the picture?";
        static const unsigned char kExplanation[] = "\x11The file changed.";
        DialogItemIndex hit = 0;
        StandardAlert(kAlertCautionAlert, kError, kExplanation, nullptr, &hit);
        printf("probe: system alert answered %d\n", hit);
    }
    void ShowDialog()
    {
        mApp->OpenDialog("Probe", [this](long item) {
            printf("probe: dialog item %ld\n", item);
            if (item != 2)
                return true;
            short answer = mApp->ShowAlert(lh::kQuestionAlert, lh::HostString::FromUTF8("Keep the dialog open?"));
            return answer != 1;
        });
    }
    // Groups the first two items of the front spread and moves the group; with `fail` a
    // refused step spoils the sequence and the document comes back as it was.
    void Tidy(bool fail)
    {
        lh::LayoutView* view = mApp->FrontView();
        if (view == nullptr)
            return;
        lh::Database* db = view->document;
        std::vector<lh::UID> items = lh::TopLevelItems(*db, view->spread);
        if (items.size() < 2)
            return;
        lh::BeginCommandSequence("Tidy");
        lh::UIDList group;
        lh::ProcessSimpleCommand(lh::kGroupCmdClass, lh::UIDList(db, {items[0], items[1]}), &group);
        auto move = lh::CreateCommand(lh::kTransformCmdClass);
        move->SetItemList(group);
        move->Data().point = {5, 5};
        lh::ProcessCommand(move.get());
        if (fail)
            lh::ProcessSimpleCommand(kRefuseCmd, group);
        lh::ErrorCode err = lh::EndCommandSequence();
        printf("probe: tidy %s, %zu items on the spread\n", err == lh::kSuccess ? "done" : "rolled back",
               lh::TopLevelItems(*db, view->spread).size());
    }

    lh::Application* mApp = nullptr;
};

Probe gProbe;

}  // namespace

extern "C" __attribute__((visibility("default"))) lh::PlugIn* GetPlugIn()
{
    printf("probe: GetPlugIn\n");
    return &gProbe;
}
