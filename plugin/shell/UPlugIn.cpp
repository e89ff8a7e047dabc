// UPlugIn.cpp — MyPlugIn: loading registers the services and creates the main object,
// which binds the core; unloading takes the core and the main object down.
#include "PlugIn.h"

#include <cstdio>
#include <new>

#include "DAZScriptProvider.h"
#include "HidTxtCommands.h"
#include "InSuite.h"
#include "IndesignMain.h"
#include "ShellIds.h"
#include "TableTaggedText.h"
#include "TolvanePanels.h"
#include "TolvaneSetDataCmd.h"
#include "layouthost/LHSessionFacts.h"

// Registers the plug-in's services with the host, creates the main object and lets it bind the
// core; Unload undoes this. The service objects are members of the one MyPlugIn instance, and the
// host receives their addresses. Most of them find the main object through gIndesignMain, which
// its constructor sets, while gInMain here holds the pointer that Unload deletes.
CSFile* gAppModule = nullptr;
CIndesignMain* gInMain = nullptr;

namespace {

// Has static storage because the host keeps using the registered member addresses long after Load
// has returned.
MyPlugIn gPlugIn;

}  // namespace

lh::PlugIn* QM_GetPlugIn()
{
    printf("GetPlugIn ");
    fflush(stdout);
    return &gPlugIn;
}

int32_t MyPlugIn::GetPluginID() const
{
    return kTolvanePluginID;
}

int16_t MyPlugIn::Load(lh::Application* app)
{
    lh::Application& host = app != nullptr ? *app : lh::Application::Get();
    host.AddStartupShutdown(&mStartup);
    host.AddPaletteManagerService(&mPalettes);
    host.AddResponder(&mResponder, TolvaneDocResponder::ServiceIDs());
    lh::RegisterCommand(kTolvaneAppReadyCmdClass, &TolvaneCmd::Make);
    inRegisterSetDataCommand();
    inRegisterScriptProviders();
    TolvanePanelManager::RegisterPanelView();
    RegisterHiddenText();
    lh::AddTextPreProcess(&mTextPreProcess);
    inRegisterSelectionSuite();
    lh::AddDrawEventService(&mDrawEvents);
    lh::AddPrintInsertPSProc(&mPrintInsertPS);
    lh::AddPrintSetupProvider(&mPrintSetup);
    inRegisterTableTaggedText();
    // Cast to the interface first, because AppGetIOS_ApplicationFromXTension casts the stored
    // pointer back to exactly that type.
    lh::SetWorkspaceInterface(kProductCode33IID, static_cast<IPluginCommunicate*>(&mCommunicate));
    // The host action the core may answer first comes to the plug-in's component; the list of
    // the components it was taken from lives on the workspace.
    mActionSaveList.ReadFromWorkspace();
    lh::SetWorkspaceInterface(kTolvaneActionSaveListIID, &mActionSaveList);
    lh::RegisterActionComponentClass(kTolvaneActionComponentBoss, &mActions);
    lh::AddActionFilter(&mActionFilter);
    host.AddAction(kTolvaneAboutActionID, "About Quillmoor...", &mActions);
    lh::RegisterDialogObserver(kTolvanePluginID, &TolvaneDlgObserver::Make);

    // The nothrow form turns a lack of memory into a null pointer, which is answered with 0
    // instead of an exception leaving Load.
    gAppModule = new (std::nothrow) CSFile;
    gInMain = new (std::nothrow) CIndesignMain;
    if (gAppModule == nullptr || gInMain == nullptr)
        return 0;
    // The idle task and the menu's component are set before OnLoad, because OnLoad binds the core,
    // which can call back at once; without the task AppWaitForScheduleCommand would have nothing
    // to install.
    gInMain->SetIdleTask(&mIdleTask);
    gInMain->Menu().SetActionComponent(&mActions);
    printf("GetResourceFile ");
    fflush(stdout);
    int16_t result = gInMain->OnLoad(*gAppModule);
    printf("OnLoad ");
    fflush(stdout);
    return result;
}

int16_t MyPlugIn::Unload()
{
    delete gAppModule;
    gAppModule = nullptr;
    if (gInMain != nullptr) {
        // Takes the core down while gInMain is still set. The destructor calls OnUnload again and
        // finds nothing left to do.
        gInMain->OnUnload();
        delete gInMain;
        gInMain = nullptr;
    }
    // The null pointers here and below clear the entries Load made, so that no lookup reaches this
    // plug-in's objects after unloading.
    lh::SetWorkspaceInterface(kProductCode33IID, nullptr);
    lh::RemoveActionFilter(&mActionFilter);
    lh::RegisterActionComponentClass(kTolvaneActionComponentBoss, nullptr);
    lh::RegisterDialogObserver(kTolvanePluginID, nullptr);
    lh::SetWorkspaceInterface(kTolvaneActionSaveListIID, nullptr);
    lh::UnregisterCommand(kTolvaneAppReadyCmdClass);
    inUnregisterSetDataCommand();
    inUnregisterScriptProviders();
    UnregisterHiddenText();
    lh::RemoveTextPreProcess(&mTextPreProcess);
    inUnregisterSelectionSuite();
    lh::RemoveDrawEventService(&mDrawEvents);
    lh::RemovePrintInsertPSProc(&mPrintInsertPS);
    lh::RemovePrintSetupProvider(&mPrintSetup);
    inUnregisterTableTaggedText();
    return 1;
}
