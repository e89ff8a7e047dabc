// UIndesignMain.cpp — CIndesignMain: binding and unbinding the core bundle, start-up and
// shut-down, the language hand-over, and the core's host operations (factory, palettes,
// modal state, developer hooks, sibling plug-ins, the schedule poll).
#include "IndesignMain.h"

#include "IOS_WString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "HostAdapterFactory.h"
#include "DragHandlers.h"
#include "IApp_Tolvane.h"
#include "InAdapters.h"
#include "PluginCommunicate.h"
#include "QMExtensions.h"
#include "ShellIds.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHSessionFacts.h"

// Joins the host to a core bundle beside the plug-in and serves the core's requests to the host.
// OnLoad loads the bundle, looks up its entry function and lets BindCore keep the handler it
// answers in mCore. OnStartup then passes the language, has the core add its menu items and takes
// the link service from it. The App methods run the other way, from core to host, with the palette
// calls going to mPanels. On the way down the link service goes back first, then the core is taken
// down, and its code is unloaded last.
CIndesignMain* gIndesignMain = nullptr;
CFBundleRef ghModule = nullptr;
CreateApplicationObjectProc CreateApplicationObject = nullptr;

namespace {

void WarningAlert(const std::string& text)
{
    lh::Application::Get().ShowAlert(lh::kWarningAlert, lh::HostString::FromUTF8(text));
}

// Reads two packed decimal digits, one per half byte: 0x10 gives 1 * 10 + 0 = 10.
short FromBCD(int value)
{
    return static_cast<short>((value >> 4) * 10 + (value & 0xF));
}

// The POSIX path of a file URL, or empty.
std::string PathOfURL(CFURLRef url)
{
    UInt8 buffer[PATH_MAX];
    // The true resolves the URL against its base, so a relative one still comes out absolute. A
    // path too long for the buffer fails here and ends as the empty string, which
    // IsTrustedCoreFile refuses.
    if (url == nullptr || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer))
        return std::string();
    return reinterpret_cast<const char*>(buffer);
}

// The core bundle beside the plug-in's own bundle, loaded when its executable passes the
// trust check; null otherwise.
CFBundleRef LoadCoreBundle()
{
    CFBundleRef own = lh::GetPlugInBundle(kTolvanePluginID);
    if (own == nullptr)
        return nullptr;
    // The Copy and Create calls hand over references this function must release, also on the early
    // returns; the bundle in own is only borrowed and is not released.
    CFURLRef ownURL = CFBundleCopyBundleURL(own);
    CFURLRef folderURL = ownURL == nullptr ? nullptr : CFURLCreateCopyDeletingLastPathComponent(nullptr, ownURL);
    if (ownURL != nullptr)
        CFRelease(ownURL);
    CFStringRef name = CFStringCreateWithCString(nullptr, kCoreBundleName, kCFStringEncodingUTF8);
    CFURLRef coreURL = folderURL == nullptr ? nullptr : CFURLCreateCopyAppendingPathComponent(nullptr, folderURL, name, false);
    if (folderURL != nullptr)
        CFRelease(folderURL);
    CFRelease(name);
    if (coreURL == nullptr)
        return nullptr;
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, coreURL);
    CFRelease(coreURL);
    if (bundle == nullptr)
        return nullptr;
    CFURLRef exeURL = CFBundleCopyExecutableURL(bundle);
    std::string exe = PathOfURL(exeURL);
    if (exeURL != nullptr)
        CFRelease(exeURL);
    // The file check stands first, so the executable of a bundle that fails it is never loaded;
    // loading could already run the library's initialisers.
    if (!IsTrustedCoreFile(exe.c_str()) || !CFBundleLoadExecutable(bundle)) {
        CFRelease(bundle);
        return nullptr;
    }
    // The reference passes to the caller: OnLoad keeps it in ghModule and FreeLibrary releases it.
    return bundle;
}

// Releases a core object held by the main object and forgets it first, so that nothing
// reaches it while it goes.
void GiveBack(IApp_Tolvane*& object)
{
    if (object == nullptr)
        return;
    IApp_Tolvane* held = object;
    object = nullptr;
    held->Release();
}

}  // namespace

// Opens the file without following a link at the end of the path and judges the open descriptor,
// so the answer concerns the very file that was opened. Owner must be root or the effective user,
// and neither group nor others may write: mode 0644 passes, 0664 keeps the group bit 0020 and
// fails.
bool IsTrustedCoreFile(const char* path)
{
    if (path == nullptr || path[0] != '/')
        return false;
    int fd = QMOpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
              (st.st_uid == 0 || st.st_uid == geteuid());
    close(fd);
    return ok;
}

// The version comes packed as decimal digits, two for the major number and one each for the
// others: 0x1058 gives 10, 5 and 8.
short OS_Version(short& major, short& minor, short& bugFix)
{
    int32_t bcd = lh::Application::Get().SystemVersion();
    major = FromBCD((bcd >> 8) & 0xFF);
    minor = static_cast<short>((bcd >> 4) & 0xF);
    bugFix = static_cast<short>(bcd & 0xF);
    return 0;
}

// Pointers into the bundle's code dangle after this, so the caller must clear them, as OnUnload
// does with CreateApplicationObject.
short FreeLibrary(CFBundleRef bundle)
{
    CFBundleUnloadExecutable(bundle);
    CFRelease(bundle);
    return 0;
}

CIndesignMain::CIndesignMain()
{
    gIndesignMain = this;
}

CIndesignMain::~CIndesignMain()
{
    // Harmless after an earlier OnUnload, because each step there clears the pointer it has dealt
    // with. gIndesignMain is still set meanwhile, so code called during the takedown can reach
    // this object.
    OnUnload();
    // Nothing may find the main object once it is gone.
    if (gIndesignMain == this)
        gIndesignMain = nullptr;
}

// Answers 1 on every path. A failure is shown as an alert and leaves the plug-in loaded without a
// core, which is why the other methods test mCore before using it.
short CIndesignMain::OnLoad(CSFile&)
{
    short major = 0, minor = 0, bugFix = 0;
    OS_Version(major, minor, bugFix);
    if (minor < 4 || minor > 5) {
        WarningAlert(std::string("Sorry, PlugIn '") + kCoreBundleName + "' needs MacOSX 10.4.2 up to 10.5.x!");
        return 1;
    }
    ghModule = LoadCoreBundle();
    if (ghModule == nullptr) {
        WarningAlert(std::string("Could not load: ") + kCoreBundleName);
        return 1;
    }
    CFStringRef entryName = CFStringCreateWithCString(nullptr, kCoreEntryName, kCFStringEncodingUTF8);
    CreateApplicationObject =
        reinterpret_cast<CreateApplicationObjectProc>(CFBundleGetFunctionPointerForName(ghModule, entryName));
    CFRelease(entryName);
    if (CreateApplicationObject == nullptr) {
        // The bundle stays in ghModule here; OnUnload frees it even though no core was ever bound.
        WarningAlert(std::string("Could not init: ") + kCoreBundleName);
        return 1;
    }
    BindCore(CreateApplicationObject, ghModule);
    return 1;
}

void CIndesignMain::BindCore(CreateApplicationObjectProc entry, CFBundleRef bundle)
{
    // The entry function receives this object as its way back to the host. mCore is assigned only
    // once it returns, so calls the core makes from inside it do not find the new handler there
    // yet.
    mCore = entry == nullptr ? nullptr : entry(this, bundle);
    inSetCoreHandler(mCore);
}

short CIndesignMain::OnUnload()
{
    // The link service is the core's object: given back before the core goes (the host's
    // shut-down has done so already unless it never came).
    GiveBack(mLinkService);
    if (mCore != nullptr) {
        IOS_ApplicationHandler* core = mCore;
        // Cleared before AppTakedown, so that calls arriving during the takedown no longer reach
        // the core through mCore; for that time it is known as the retiring core instead.
        mCore = nullptr;
        inSetCoreHandler(nullptr);
        inSetRetiringCore(core);
        core->AppTakedown(nullptr);
        inSetRetiringCore(nullptr);
    }
    if (ghModule != nullptr) {
        // Must follow AppTakedown, whose code lies in this bundle.
        FreeLibrary(ghModule);
        ghModule = nullptr;
        CreateApplicationObject = nullptr;
    }
    return 1;
}

short CIndesignMain::Initialize()
{
    // Only the low byte decides. A language other than German or French falls back to English,
    // while no language at all leaves the core's setting alone and answers 0.
    int32_t language = lh::GetUILanguage() & 0xFF;
    if (language == lh::kLanguageNone)
        return 0;
    long core = language == lh::kLanguageGerman   ? kCoreLanguageGerman
                : language == lh::kLanguageFrench ? kCoreLanguageFrench
                                                  : kCoreLanguageEnglish;
    if (mCore != nullptr)
        mCore->AppSetlanguage(core, nullptr);
    return 1;
}

void CIndesignMain::OnStartup()
{
    Initialize();
    if (mCore == nullptr)
        return;
    mCore->AppAddmenuitems(nullptr);
    // Gives back a service left from an earlier start-up, whose reference the next assignment
    // would lose.
    GiveBack(mLinkService);
    mLinkService = static_cast<IApp_Tolvane*>(mCore->AppCreateObject(kZIMObjTolvApp, nullptr));
}

void CIndesignMain::OnShutDown()
{
    // Stands before the guard, so a repeated shut-down still takes the task out of the host.
    if (mIdleTask != nullptr)
        lh::Application::Get().RemoveIdleTask(mIdleTask);
    if (mShutDownDone)
        return;
    // Set before the release, so that a call coming back in from it ends at the guard.
    mShutDownDone = 1;
    GiveBack(mLinkService);
    mMenu.RemoveAll();
}

// --- IOS_Application ---

void* CIndesignMain::AppCreateObject(long id, void* param)
{
    // The cast to the interface comes before the conversion to void*, since the receiver casts
    // back to that type and the base may lie at another address than mMenu. Ids are tried in
    // order: the host menu, the host adapters, then the core's own objects.
    if (id == kZIMObjHostMenu)
        return static_cast<IOS_ApplicationMenu*>(&mMenu);
    if (void* adapter = CreateHostAdapter(id))
        return adapter;
    return mCore == nullptr ? nullptr : mCore->AppCreateObjectCustom(id, param);
}

// The dialog goes onto one of the plug-in's panels (the panel manager finds its place).
long CIndesignMain::AppCreatePalette(long, IOS_Dlog* dialog, void*)
{
    return reinterpret_cast<long>(mPanels.CreatePalette(dialog));
}

void CIndesignMain::AppRemovePalette(long dialogId, void*)
{
    mPanels.RemoveDlogOnPanel(dialogId);
}

void CIndesignMain::AppClosePalette(long dialogId, void*)
{
    mPanels.ClosePanel(dialogId);
}

void CIndesignMain::AppSizePalette(long dialogId, long width, long height)
{
    mPanels.SizePalette(dialogId, width, height);
}

void CIndesignMain::AppPaletteSetTitle(long dialogId, char* title)
{
    mPanels.PaletteSetTitle(dialogId, lh::HostString::FromSystem(title != nullptr ? title : ""));
}

void CIndesignMain::AppPaletteSetTitleW(long dialogId, IOS_WString* title)
{
    lh::WideString text;
    // A null title ends the loop at once and sets an empty title; characters are cut to 16-bit
    // units.
    for (long i = 0; title != nullptr && i < title->Len(); ++i)
        text.push_back(static_cast<char16_t>(title->GetChar(i)));
    mPanels.PaletteSetTitle(dialogId, lh::HostString(text));
}

void* CIndesignMain::AppGetControlWindow(long dialogId, void*)
{
    return mPanels.GetControlWindow(dialogId);
}

// The window of the host's application window interface; 0 while the host shows none.
void* CIndesignMain::AppGetMainWindow()
{
    return lh::Application::Get().MainWindow();
}

IOS_Dlog* CIndesignMain::FindHostedDialog(long dialogId)
{
    TolvaneCustomView* view = dialogId == 0 ? nullptr : mPanels.FindPanelActiveInfobyDlogID(dialogId);
    return view == nullptr ? nullptr : view->GetDlog();
}

short CIndesignMain::AppQuit(void*)
{
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(kHostQuitCmdClass);
    if (!cmd)
        return 0;
    // The 1 answered below means that the quit command was scheduled, not that the host has quit.
    lh::ScheduleCommand(std::move(cmd), 1);
    return 1;
}

// Nested requests share one host state, and the last release ends it. On, on, off, off takes the
// count through 1, 2, 1 and 0, and only the final step resets mModalState.
void CIndesignMain::AppActivateModalState(short on)
{
    if (on != 0) {
        if (mModalState) {
            ++mModalCount;
        } else {
            mModalCount = 1;
            mModalState = lh::AcquireModalDialogState();
        }
        return;
    }
    if (--mModalCount > 0)
        return;
    // An off without a matching on brings the count to -1; it is put back to 0 and resetting the
    // empty state does nothing.
    mModalCount = 0;
    mModalState.reset();
}

long CIndesignMain::AppDeveloperHelpMethode(long selector, long a, long b, long, long)
{
    // For this selector a and b are addresses of a 16-bit and a 32-bit result, and either may be
    // 0. The answer is 0 for unknown selectors too, so the caller cannot tell them apart.
    if (selector == 20004) {
        if (a != 0)
            *reinterpret_cast<int16_t*>(a) = 1;
        if (b != 0)
            *reinterpret_cast<int32_t*>(b) = 1;
    } else if (selector == 20009) {
        sAbortDropTask = 0;
        sDropReceived = 0;
    } else if (selector == 20006) {
        sAbortDropTask = 1;
        sDropReceived = 0;
    } else if (selector == 20007) {
        InstallTolvaneDragHandlers();
    }
    return 0;
}

IOS_Application* CIndesignMain::AppGetIOS_ApplicationFromXTension(long productCode, void*)
{
    lh::InterfaceID iid = productCode == 20   ? kProductCode20IID
                          : productCode == 33 ? kProductCode33IID
                          : productCode == 1  ? kProductCode1IID
                                              : 0;
    if (iid == 0)
        return nullptr;
    // The stored pointer must have been published as IPluginCommunicate*, as MyPlugIn::Load does
    // for code 33; that code therefore leads back to this plug-in's own application object.
    auto* sibling = static_cast<IPluginCommunicate*>(lh::QueryWorkspaceInterface(iid));
    return sibling == nullptr ? nullptr : sibling->GetApplicationObject(1);
}

void CIndesignMain::AppGetLoaderVersion(long* framework, long* interface, long* host)
{
    if (framework != nullptr)
        *framework = 0;
    if (interface != nullptr)
        *interface = 1004;
    if (host != nullptr)
        *host = kZIMHostCodeInDesignCS4;
}

// Answers 1 while the schedule counter stands still and 0 once it has moved: with 7 last seen, a
// counter of 8 gives 0 and the next call gives 1 again. The first call installs the idle task.
// Without a task it answers 0, since a caller looping on 1 would wait for a tick that cannot come.
long CIndesignMain::AppWaitForScheduleCommand()
{
    if (!mIdleTaskInstalled) {
        if (mIdleTask == nullptr)
            return 0;
        lh::Application::Get().InstallIdleTask(mIdleTask, 10);
        mIdleTaskInstalled = 1;
    }
    if (mScheduleCounter == mLastSeenScheduleCounter)
        return 1;
    mLastSeenScheduleCounter = mScheduleCounter;
    return 0;
}
