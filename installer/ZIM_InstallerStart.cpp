// ZIM_InstallerStart.cpp — the installer program's start: the instance the user starts asks
// for administrator rights and starts the program again as the privileged instance, which
// alone makes the wizard and runs the event loop.
#include "installer/ZIM_InstallerStart.h"

#include <limits.h>
#include <unistd.h>

#include <Security/Authorization.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "carbon/UOS_Dlog_Mac.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_DlogMgr.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"
#include "installer/UInstallerMain.h"
#include "platform/OS_Process.h"

namespace {

constexpr long kAdminWarningDlog = 30011;
constexpr double kIdleInterval = 0.05;   // seconds
constexpr UInt32 kWaitSleep = 32767;     // ticks
constexpr long kFrameworkMenuLimit = 30000;
constexpr OSStatus kNotHandled = -9874;
constexpr UInt32 kAboutCommand = 0x61626F75;  // 'abou'

EventLoopTimerRef gIdleTimer = nullptr;
EventHandlerRef gCommandHandler = nullptr;

// The resource file of the program's bundle (Contents/Resources/Installer.rsrc beside the
// executable's Contents/MacOS) becomes the framework's resource file.
void OpenProgramResources()
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    self[n] = 0;
    std::string path(self);
    path = path.substr(0, path.rfind('/')) + "/../Resources/Installer.rsrc";
    short ref = QMOpenResFileAtPath(path.c_str(), 1);
    if (ref > 0)
        gResNum = ref;
}

// Both arguments equal the privileged instance's, each in full.
bool IsPrivilegedInstance(int argc, char** argv)
{
    return argc == 3 && std::strcmp(argv[1], kInstallerRootArg1) == 0 && std::strcmp(argv[2], kInstallerRootArg2) == 0;
}

}  // namespace

short ZIM_CreateAppMain()
{
    auto* app = new (std::nothrow) CInstallerMain();
    if (app == nullptr)
        return 0;
    app->AddToAppList(nullptr);
    app->Initialize();
    return 1;
}

OSErr QuitEventHandler(const AppleEvent*, AppleEvent*, long)
{
    gQuit = 1;
    return 0;
}

void AppTimerHandler(EventLoopTimerRef, void* data)
{
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->AppIdle(data);
}

OSStatus AppCommandHandler(EventHandlerCallRef, EventRef event, void*)
{
    HICommand command;
    if (GetEventKind(event) != kEventCommandProcess ||
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
            noErr)
        return kNotHandled;
    CAppMain* app = dynamic_cast<CAppMain*>(gOS_ZIMMainPtr);
    if (app == nullptr)
        return kNotHandled;
    switch (command.commandID) {
    case kHICommandClose:
        OS_Beep();
        return kNotHandled;
    case kHICommandQuit:
        app->AppClose();
        return 0;
    case kAboutCommand:
        app->AppOpenAboutDlog();
        return 0;
    default: {
        MenuID menu = command.menu.menuRef != nullptr ? GetMenuID(command.menu.menuRef) : 0;
        long packed = OS_SetHiLo(static_cast<unsigned short>(menu), command.menu.menuItemIndex);
        if (menu < kFrameworkMenuLimit && command.commandID == 0)
            app->AppDomenuitem(packed, nullptr);
        return kNotHandled;
    }
    }
}

OSStatus InitToolbox()
{
    gQuit = 0;
    InitCursor();
    static const EventTypeSpec kCmdEvents[] = {{kEventClassCommand, kEventCommandProcess}};
    if (gCommandHandler == nullptr)
        InstallApplicationEventHandler(&AppCommandHandler, 1, kCmdEvents, nullptr, &gCommandHandler);
    if (gIdleTimer != nullptr) {
        RemoveEventLoopTimer(gIdleTimer);
        gIdleTimer = nullptr;
    }
    return InstallEventLoopTimer(GetMainEventLoop(), 0, kIdleInterval, &AppTimerHandler, reinterpret_cast<void*>(1),
                                 &gIdleTimer);
}

short GetAuthorizationRights()
{
    AuthorizationRef authorization = nullptr;
    OSStatus status = AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization);
    if (status != errAuthorizationSuccess)
        return static_cast<short>(status);
    AuthorizationItem right = {kAuthorizationRightExecute, 0, nullptr, 0};
    AuthorizationRights rights = {1, &right};
    status = AuthorizationCopyRights(authorization, &rights, nullptr,
                                     kAuthorizationFlagInteractionAllowed | kAuthorizationFlagExtendRights |
                                         kAuthorizationFlagPreAuthorize,
                                     nullptr);
    if (status == errAuthorizationSuccess) {
        CString path;
        if (gOS_ZIMMainPtr != nullptr)
            path.Set(gOS_ZIMMainPtr->GetApplicationFolder());
        path.Add(const_cast<char*>(kInstallerExecutable));
        path.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0);
        char arg1[] = kInstallerRootArg1;
        char arg2[] = kInstallerRootArg2;
        char* const arguments[] = {arg1, arg2, nullptr};
        FILE* pipe = nullptr;
        status = AuthorizationExecuteWithPrivileges(authorization, path.Get(), kAuthorizationFlagDefaults, arguments,
                                                    &pipe);
    }
    AuthorizationFree(authorization, kAuthorizationFlagDefaults);
    if (status != errAuthorizationSuccess)
        std::printf("Status: %ld\n", static_cast<long>(status));
    return static_cast<short>(status);
}

void MainEventLoop()
{
    EventRecord event;
    while (gQuit == 0) {
        if (WaitNextEvent(everyEvent, &event, kWaitSleep, nullptr)) {
            // The stand-in delivers no classic events; dialogs are served by their Carbon
            // handlers while the wait runs.
        }
        DeleteClosed_COS_Dlog();
    }
    if (gIdleTimer != nullptr) {
        RemoveEventLoopTimer(gIdleTimer);
        gIdleTimer = nullptr;
    }
    if (gOS_ZIMMainPtr != nullptr) {
        gOS_ZIMMainPtr->AppTakedown(nullptr);
        gOS_ZIMMainPtr->Release();
    }
}

int InstallerMainEntry(int argc, char** argv)
{
    OpenProgramResources();
    ZIM_InstallDialogServices();
    InitToolbox();
    if (!ZIM_CreateAppMain() || gOS_ZIMMainPtr == nullptr)
        return 0;
    if (argc == 2) {
        short answer = 1;
        ZIM_GetDlogMgr()->OpenDlogf(kInstOpenModal, kAdminWarningDlog, reinterpret_cast<long>(&answer), 0L);
        if (answer != 0)
            GetAuthorizationRights();
        return 0;
    }
    if (!IsPrivilegedInstance(argc, argv))
        return 0;
    OS_ProcessWindowToFront(nullptr);
    gOS_ZIMMainPtr->AppStartupFinished();
    gOS_ZIMMainPtr->AppAddmenuitems(nullptr);
    gOS_ZIMMainPtr->AppAddMenuItemShortCuts(nullptr);
    MainEventLoop();
    return 0;
}
