// IndesignMain.h — CIndesignMain, the plug-in's one main object: it binds the core bundle,
// is the core's host (IOS_Application) and holds the core's application object, the menu
// adapter, the link service and the plug-in's counters. Everything runs on the host's main
// thread.
#pragma once
#include <CoreFoundation/CFBundle.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CSFile.h"
#include "IOS_Application.h"
#include "IOS_ApplicationHandler.h"
#include "InDropCapture.h"
#include "InMenu.h"
#include "TolvanePanels.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTypes.h"

class IApp_Tolvane;

namespace lh {
class IdleTask;
class ModalDialogState;
}  // namespace lh


typedef IOS_ApplicationHandler* (*CreateApplicationObjectProc)(IOS_Application* host, CFBundleRef bundle);

class CIndesignMain : public IOS_Application {
public:
    CIndesignMain();
    virtual ~CIndesignMain();
    CIndesignMain(const CIndesignMain&) = delete;
    CIndesignMain& operator=(const CIndesignMain&) = delete;

    // Life cycle (the plug-in object and the start-up services call these).
    short OnLoad(CSFile& module);
    short OnUnload();
    void OnStartup();
    void OnShutDown();
    // Hands the host's language to the core; 1 when the host has one.
    short Initialize();

    // Binds a core entry directly (the path OnLoad takes once it found the entry); tests
    // bind an in-process core through it.
    void BindCore(CreateApplicationObjectProc entry, CFBundleRef bundle);

    IOS_ApplicationHandler* Core() const { return mCore; }
    IApp_Tolvane* LinkService() const { return mLinkService; }
    CInMenu& Menu() { return mMenu; }
    TolvanePanelManager& Panels() { return mPanels; }

    // The plug-in's idle task, installed by the first schedule poll.
    void SetIdleTask(lh::IdleTask* task) { mIdleTask = task; }
    lh::IdleTask* IdleTask() const { return mIdleTask; }
    // One idle tick happened (the idle task counts them for the schedule poll).
    void CountIdleTick() { --mScheduleCounter; }
    int32_t ModalCount() const { return mModalCount; }
    std::string& KeptDocumentPath() { return mKeptDocumentPath; }
    // The document information a print job's PostScript carries (8-bit, Mac Roman); empty,
    // nothing assigns them.
    std::string& DocInfoName() { return mDocInfoName; }
    std::string& DocInfoDate() { return mDocInfoDate; }
    std::string& DocInfoUser() { return mDocInfoUser; }
    // The core dialog with that resource id on one of the plug-in's panels, or null: a drop
    // naming any other dialog is refused.
    IOS_Dlog* FindHostedDialog(long dialogId);

    // --- Chosen actions and menu states (the plug-in's action component passes them on).
    // 1 when the action was handled: by the core's command for a host action it may take
    // over, by the component that registered that action, or as one of the core's menu items.
    short OnMenuAction(lh::ActionID action);
    // A host action the core may take over: 1 when the core took it (answer 29014) or, when
    // it did not, the registered component ran.
    short HandleMasterMenuItem(lh::ActionID action);
    // 1 when the component that registered the host action ran it.
    short HandleRedirectedAction(lh::ActionID action);
    // The core sets its items' states through the menu adapter, then the adapter writes
    // them into the host's list.
    void OnMenuUpdateState(std::vector<lh::ActionState>& states);

    // --- IOS_Application ---
    void* AppCreateObject(long id, void* param) override;
    long AppCreatePalette(long palette, IOS_Dlog* dialog, void* param) override;
    void AppRemovePalette(long palette, void* param) override;
    void AppClosePalette(long palette, void* param) override;
    short AppQuit(void* param) override;
    long AppGetType() override { return kZIMHostInDesign; }
    long AppGetTypeMask() override { return 0; }
    void AppSizePalette(long palette, long width, long height) override;
    void* AppGetMainWindow() override;
    void AppPaletteSetTitle(long palette, char* title) override;
    void* AppGetWindowGroupRef(long, void*) override { return nullptr; }
    void AppActivateModalState(short on) override;
    long AppDeveloperHelpMethode(long selector, long a, long b, long c, long d) override;
    long AppGetStatus() override { return 4; }
    void* AppGetControlWindow(long palette, void* param) override;
    IOS_Application* AppGetIOS_ApplicationFromXTension(long productCode, void* param) override;
    long AppGetVersion() override { return 0x30000; }
    void AppGetLoaderVersion(long* framework, long* interface, long* host) override;
    long AppWaitForScheduleCommand() override;
    void AppPaletteSetTitleW(long palette, IOS_WString* title) override;

    // The drop capture the core arms and disarms (developer selectors 20006 and 20009).
    static inline int32_t& sAbortDropTask = CInDropCapture::sAbortDropTask;
    static inline int16_t& sDropReceived = CInDropCapture::sDropReceived;
    // Where the captured drop happened (set by the text pre-processor).
    static inline lh::PMPoint& sMousePosition = CInDropCapture::sMousePosition;

private:
    // In this order, so that the main object ends its strings first, then the menu adapter,
    // then the panel manager.
    TolvanePanelManager mPanels;
    IOS_ApplicationHandler* mCore = nullptr;
    CInMenu mMenu;
    std::string mKeptDocumentPath;  // a document's path before it is saved under a new name
    IApp_Tolvane* mLinkService = nullptr;
    int16_t mIdleTaskInstalled = 0;
    lh::IdleTask* mIdleTask = nullptr;
    int32_t mScheduleCounter = 0;
    int32_t mLastSeenScheduleCounter = 0;
    std::string mDocInfoName;
    std::string mDocInfoDate;
    std::string mDocInfoUser;
    std::unique_ptr<lh::ModalDialogState> mModalState;
    int32_t mModalCount = 0;
    int16_t mShutDownDone = 0;
};

// The main object as services, observers and adapters find it; null while there is none.
extern CIndesignMain* gIndesignMain;
// The loaded core bundle; null while the core is not loaded.
extern CFBundleRef ghModule;
// The core bundle's entry once it was found; null while the core is not loaded.
extern CreateApplicationObjectProc CreateApplicationObject;

// Unloads the bundle's executable and releases the bundle; 0.
short FreeLibrary(CFBundleRef bundle);

// The host's system version as major, minor and bug-fix numbers; 0.
short OS_Version(short& major, short& minor, short& bugFix);

// Whether the core's executable may be loaded: an absolute path to a regular file (not a
// symbolic link) that neither group nor others may write, owned by root or by this user.
bool IsTrustedCoreFile(const char* path);
