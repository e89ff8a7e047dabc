// ZIM_InstallerStart.cpp — the installer program's start: the instance the user starts asks
// for administrator rights and starts the program again as the privileged instance, which
// alone makes the wizard and runs the event loop.
#include "installer/ZIM_InstallerStart.h"

#include <limits.h>
#include <unistd.h>

#include <AE/AppleEvents.h>
#include <HIToolbox/ControlDefinitions.h>
#include <HIToolbox/Events.h>
#include <HIToolbox/IBCarbonRuntime.h>
#include <HIToolbox/TextEdit.h>
#include <Security/Authorization.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "carbon/UBaseWindow.h"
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
// A tick is a sixtieth of a second, so one wait may last about nine minutes. Idle work does not
// depend on it, since the event loop timer drives that.
constexpr UInt32 kWaitSleep = 32767;     // ticks
constexpr long kFrameworkMenuLimit = 30000;
constexpr OSStatus kNotHandled = -9874;
constexpr UInt32 kAboutCommand = 0x61626F75;  // 'abou'

constexpr SInt16 kCustomControlDef = 500;
constexpr long kMacRomanFSSpec = 0x1000;
constexpr short kCursorMenu = 149;
constexpr short kDeathStrings = 128;
// Marks the windows whose reference constant holds a framework window object; GetObjectFromWindow
// relies on it.
constexpr short kFrameworkWindowKind = 2000;
constexpr short kThemeCursorCount = 18;
constexpr int kFatalStartStatus = 1;   // the exit status after the fatal start-up alert

// Null means not installed, for the timer and the handler alike. InitToolbox and EndToolbox test
// and reset both, so repeated calls neither install twice nor remove twice.
EventLoopTimerRef gIdleTimer = nullptr;
EventHandlerRef gCommandHandler = nullptr;

// The theme cursors that animate.
bool IsAnimatedCursor(short cursor)
{
    return cursor == 7 || (cursor >= 11 && cursor <= 14);
}

// The nib's menu bar becomes the program's; without it the program cannot go on.
void SetUpMenuBar()
{
    IBNibRef nib = nullptr;
    CFStringRef nibName = CFStringCreateWithCString(nullptr, kInstallerNib, kCFStringEncodingUTF8);
    CFStringRef barName = CFStringCreateWithCString(nullptr, kInstallerMenuBar, kCFStringEncodingUTF8);
    OSStatus err = CreateNibReference(nibName, &nib);
    if (err == noErr)
        err = SetMenuBarFromNib(nib, barName);
    // The strings are released before the error test because DeathAlert does not return. The nib
    // reference is disposed of only after success.
    CFRelease(nibName);
    CFRelease(barName);
    if (err != noErr)
        DeathAlert(3);
    DisposeNibReference(nib);
}

// The resource file of the program's bundle (Contents/Resources/Installer.rsrc beside the
// executable's Contents/MacOS) becomes the framework's resource file.
void OpenProgramResources()
{
    char self[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    self[n] = 0;
    std::string path(self);
    // Cutting at the last slash turns ".../Contents/MacOS/Installer" into
    // ".../Contents/MacOS/../Resources/Installer.rsrc". If the file does not open, gResNum keeps
    // its value.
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

// Makes the application object and gives 0 when there is no memory for it. The pointer is not
// returned: the other functions here reach the application through gOS_ZIMMainPtr, which the
// caller therefore tests as well.
short ZIM_CreateAppMain()
{
    auto* app = new (std::nothrow) CInstallerMain();
    if (app == nullptr)
        return 0;
    app->AddToAppList(nullptr);
    app->Initialize();
    return 1;
}

unsigned char gAnimateCursor = 0;
short gWhichCursor = 0;
short gAnimationStep = 0;

OSErr QuitEventHandler(const AppleEvent*, AppleEvent*, long)
{
    // MainEventLoop sees the flag at the start of its next round, so the current event is still
    // finished.
    gQuit = 1;
    return 0;
}

OSErr CheckForRequiredAEParams(const AppleEvent* event)
{
    DescType type = 0;
    Size size = 0;
    // Only the attribute's presence matters, hence the null buffer of size 0. The sense is
    // reversed: "not found" is the good result, and a successful read means that a parameter was
    // missed.
    OSErr err = AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, &type, nullptr, 0, &size);
    if (err == errAEDescNotFound)
        return noErr;
    return err == noErr ? static_cast<OSErr>(errAEParamMissed) : err;
}

OSErr AEOpenDocHandler(const AppleEvent* event, AppleEvent*, long)
{
    AEDescList documents;
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &documents);
    if (err != noErr)
        return err;
    // This check must follow the read of the direct object, which would otherwise still count as
    // missed.
    err = CheckForRequiredAEParams(event);
    long count = 0;
    if (err == noErr)
        err = AECountItems(&documents, &count);
    if (err == noErr && count > 0) {
        FSSpec spec{};
        AEKeyword keyword = 0;
        DescType type = 0;
        Size size = 0;
        // Apple event lists count from 1, so this is the first document; further ones are ignored.
        // An empty list does not get here and returns noErr.
        err = AEGetNthPtr(&documents, 1, typeFSS, &keyword, &type, &spec, sizeof spec, &size);
        if (err == noErr && gOS_ZIMMainPtr != nullptr) {
            CString path;
            path.SetFSSpec(spec, kMacRomanFSSpec);
            err = gOS_ZIMMainPtr->AppOpenDocument(path.Get());
        }
    }
    // From the successful AEGetParamDesc on, every path comes through here, so the list is
    // released after errors too.
    AEDisposeDesc(&documents);
    return err;
}

// Ends the process from any depth, so callers need no error path after it. The text is a Pascal
// string, with its length in byte 0 and its characters from byte 1, which is why it is written
// with fwrite and not as a C string. _Exit runs no exit handlers or static destructors and need
// not flush streams, so fflush has to come first.
void DeathAlert(short which)
{
    SetThemeCursor(kThemeArrowCursor);
    Str255 text = {};
    GetIndString(text, kDeathStrings, which);
    SInt16 hit = 0;
    StandardAlert(kAlertStopAlert, text, nullptr, nullptr, &hit);
    // The reason also goes to standard error, which keeps it where nobody saw the alert, and
    // the process ends as a failure: nothing was installed.
    std::fwrite(text + 1, 1, text[0], stderr);
    std::fputc('\n', stderr);
    std::fflush(nullptr);
    std::_Exit(kFatalStartStatus);
}

SInt32 MyControlDefProc(SInt16, ControlRef control, ControlDefProcMessage message, intptr_t parameter)
{
    switch (message) {
    case drawCntl: {
        // The title, wrapped inside the bounds; the theme's drawing state is put back after.
        ThemeDrawingState saved = nullptr;
        GetThemeDrawingState(&saved);
        Rect bounds{};
        GetControlBounds(control, &bounds);
        CFStringRef title = nullptr;
        char text[256] = {};
        CFIndex length = 0;
        if (CopyControlTitleAsCFString(control, &title) == noErr && title != nullptr) {
            // Characters that MacRoman lacks become '?', and a title that does not fit is cut at
            // 256 bytes. The text gets no terminating zero of its own, so the drawing call must
            // use length.
            CFStringGetBytes(title, CFRangeMake(0, CFStringGetLength(title)), kCFStringEncodingMacRoman, '?', false,
                             reinterpret_cast<UInt8*>(text), sizeof text, &length);
            CFRelease(title);
        }
        TETextBox(text, static_cast<SInt32>(length), &bounds, teFlushDefault);
        if (saved != nullptr)
            SetThemeDrawingState(saved, true);
        return 0;
    }
    case calcCntlRgn: {
        Rect bounds{};
        GetControlBounds(control, &bounds);
        // For this message the parameter carries the region handle to fill.
        RectRgn(reinterpret_cast<RgnHandle>(parameter), &bounds);
        return 0;
    }
    case kControlMsgTestNewMsgSupport:
        // This answer tells the Control Manager that the newer messages may be sent, such as the
        // features request below, which reports no special features with 0.
        return kControlSupportsNewMessages;
    case testCntl:
    case initCntl:
    case kControlMsgGetFeatures:
    default:
        return 0;
    }
}

OSStatus MyControlCNTLToCollectionProc(const Rect* bounds, SInt16 value, Boolean visible, SInt16 max, SInt16 min,
                                       SInt16, SInt32 refCon, ConstStr255Param title, Collection collection)
{
    // The collection copies as many bytes as it is told, and these three items are stored as
    // 32-bit values, so the 16-bit arguments are widened first.
    SInt32 value32 = value, max32 = max, min32 = min;
    OSStatus err = AddCollectionItem(collection, kControlCollectionTagBounds, 0, sizeof(Rect), bounds);
    if (err == noErr)
        err = AddCollectionItem(collection, kControlCollectionTagValue, 0, sizeof value32, &value32);
    if (err == noErr)
        err = AddCollectionItem(collection, kControlCollectionTagVisibility, 0, sizeof visible, &visible);
    if (err == noErr)
        err = AddCollectionItem(collection, kControlCollectionTagMaximum, 0, sizeof max32, &max32);
    if (err == noErr)
        err = AddCollectionItem(collection, kControlCollectionTagMinimum, 0, sizeof min32, &min32);
    if (err == noErr)
        err = AddCollectionItem(collection, kControlCollectionTagRefCon, 0, sizeof refCon, &refCon);
    // Only the characters are stored, without the Pascal length byte; a null title becomes an item
    // of length 0.
    if (err == noErr)
        err = AddCollectionItem(collection, kControlCollectionTagTitle, 0, title == nullptr ? 0 : title[0],
                                title == nullptr ? nullptr : title + 1);
    return err;
}

bool GetObjectFromWindow(WindowRef window, BaseWindow** object)
{
    *object = nullptr;
    // The kind is tested before the reference constant is touched, because in a foreign window
    // that value need not be a pointer at all. The cast goes through TWindow first, and
    // dynamic_cast then refuses an object that is not a BaseWindow. On failure the caller's
    // pointer is null.
    if (window == nullptr || GetWindowKind(window) != kFrameworkWindowKind)
        return false;
    *object = dynamic_cast<BaseWindow*>(reinterpret_cast<TWindow*>(GetWRefCon(window)));
    return *object != nullptr;
}

void DoCursorMenu(short item)
{
    // Menu items count from 1 and theme cursors from 0: item 1 gives cursor 0 and item 18 gives
    // cursor 17. Item 19 gives 18, which is outside the range and switches the animation off.
    short cursor = static_cast<short>(item - 1);
    if (cursor < kThemeCursorCount) {
        gWhichCursor = cursor;
        SetThemeCursor(static_cast<ThemeCursor>(cursor));
        if (IsAnimatedCursor(cursor)) {
            gAnimateCursor = 1;
            gAnimationStep = 0;
        }
    } else {
        gAnimateCursor = 0;
    }
}

void HandleMenuCommand(long menuResult)
{
    // The menu's identifier is in the high 16 bits and the item in the low 16: 0x00950003 is menu
    // 149, item 3, which selects theme cursor 2. When nothing was chosen MenuSelect gives menu 0,
    // and no cursor is set.
    short menu = static_cast<short>(menuResult >> 16);
    short item = static_cast<short>(menuResult & 0xFFFF);
    MenuCommand command = 0;
    MenuRef menuRef = GetMenuHandle(menu);
    if (menuRef != nullptr && GetMenuItemCommandID(menuRef, static_cast<MenuItemIndex>(item), &command) == noErr &&
        command != 0 && menu == kCursorMenu)
        DoCursorMenu(item);
    // MenuSelect leaves the chosen title highlighted, so this runs whether or not the item was
    // acted on.
    HiliteMenu(0);
}

void HandleMouseDown(EventRecord* event)
{
    WindowRef window = nullptr;
    WindowPartCode part = FindWindow(event->where, &window);
    if (part == inMenuBar) {
        HandleMenuCommand(MenuSelect(event->where));
    } else if (part == inDrag) {
        BaseWindow* object = nullptr;
        // A framework window handles its own drag; another window is dragged by the toolbox within
        // the main screen's available area.
        if (GetObjectFromWindow(window, &object)) {
            object->DoDragClick(event);
        } else {
            Rect screen{};
            GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
            DragWindow(window, event->where, &screen);
        }
    }
}

void HandleKeyPress(EventRecord* event)
{
    // Command-key combinations are not passed on as typing to the front window.
    if ((event->modifiers & cmdKey) != 0)
        return;
    BaseWindow* object = nullptr;
    if (GetObjectFromWindow(FrontWindow(), &object))
        object->HandleKeyDown(*event);
}

void HandleEvent(EventRecord* event)
{
    // The menu items are brought up to date before the event is handled, so a click in the menu
    // bar opens menus in their current state.
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->AppUpdatemenuitems(nullptr);
    switch (event->what) {
    case mouseDown:
        if (gOS_ZIMMainPtr != nullptr)
            gOS_ZIMMainPtr->AppUpdatemenuitems(nullptr);
        HandleMouseDown(event);
        break;
    case keyDown:
    case autoKey:
        HandleKeyPress(event);
        break;
    case kHighLevelEvent:
        // Passes the event to the handlers installed in InitToolbox, which is how QuitEventHandler
        // and AEOpenDocHandler get called.
        AEProcessAppleEvent(event);
        break;
    default:
        break;
    }
}

void AppTimerHandler(EventLoopTimerRef, void* data)
{
    // The timer is installed before the application object is made, hence the test. The data is
    // the constant 1 given in InitToolbox, not a pointer to follow.
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->AppIdle(data);
}

// Returning 0 ends the handling of the command, while kNotHandled lets the event go on to the next
// handler. Events without a readable command, and commands that arrive before the application
// object exists, are passed on in this way.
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
        // Only items without a command of their own, in menus numbered below 30000, go to the
        // application. A command that did not come from a menu has menu 0. The event is passed on
        // in either case.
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
    // Static, so the definition outlives this call.
    static ControlDefSpec definition;
    definition.defType = kControlDefProcPtr;
    definition.u.defProc = reinterpret_cast<void*>(NewControlDefUPP(&MyControlDefProc));
    RegisterControlDefinition(kCustomControlDef, &definition,
                              NewControlCNTLToCollectionUPP(&MyControlCNTLToCollectionProc));
    // The nib's bar replaces the current one, so the cursor menu has to be inserted afterwards.
    SetUpMenuBar();
    AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, NewAEEventHandlerUPP(&QuitEventHandler), 0, false);
    AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, NewAEEventHandlerUPP(&AEOpenDocHandler), 0, false);
    if (MenuRef cursors = GetMenu(kCursorMenu))
        InsertMenu(cursors, hierMenu);
    static const EventTypeSpec kCmdEvents[] = {{kEventClassCommand, kEventCommandProcess}};
    if (gCommandHandler == nullptr)
        InstallApplicationEventHandler(&AppCommandHandler, 1, kCmdEvents, nullptr, &gCommandHandler);
    // A repeated call replaces the timer, so that idle calls do not double. It first fires without
    // delay and then every 0.05 seconds, about 20 times a second.
    if (gIdleTimer != nullptr) {
        RemoveEventLoopTimer(gIdleTimer);
        gIdleTimer = nullptr;
    }
    return InstallEventLoopTimer(GetMainEventLoop(), 0, kIdleInterval, &AppTimerHandler, reinterpret_cast<void*>(1),
                                 &gIdleTimer);
}

void EndToolbox()
{
    if (gIdleTimer != nullptr) {
        RemoveEventLoopTimer(gIdleTimer);
        gIdleTimer = nullptr;
    }
    if (gCommandHandler != nullptr) {
        RemoveEventHandler(gCommandHandler);
        gCommandHandler = nullptr;
    }
}

// Works in two steps: it obtains the right to execute as administrator, then uses the same
// authorisation to start this program's executable again. Nothing is started unless the first step
// succeeds. It does not wait for the new instance to finish.
short GetAuthorizationRights()
{
    AuthorizationRef authorization = nullptr;
    OSStatus status = AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization);
    if (status != errAuthorizationSuccess)
        return static_cast<short>(status);
    AuthorizationItem right = {kAuthorizationRightExecute, 0, nullptr, 0};
    AuthorizationRights rights = {1, &right};
    // The flags allow the system to ask the user for a password and to grant the right in advance,
    // so that the start below can use it.
    status = AuthorizationCopyRights(authorization, &rights, nullptr,
                                     kAuthorizationFlagInteractionAllowed | kAuthorizationFlagExtendRights |
                                         kAuthorizationFlagPreAuthorize,
                                     nullptr);
    if (status == errAuthorizationSuccess) {
        CString path;
        if (gOS_ZIMMainPtr != nullptr)
            path.Set(gOS_ZIMMainPtr->GetApplicationFolder());
        path.Add(const_cast<char*>(kInstallerExecutable));
        // The path is put together with colons in the HFS style, but the start needs a Unix path.
        path.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0);
        // Writable arrays, because the argument list takes non-const pointers; null ends the list.
        // The program's path is added as argument 0, so the new instance sees argc 3, as
        // IsPrivilegedInstance requires.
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
        // Dialogs, their timers and the command handler are served by their Carbon handlers
        // while the wait runs; the loop itself carries the classic events.
        if (WaitNextEvent(everyEvent, &event, kWaitSleep, nullptr))
            HandleEvent(&event);
        // Every round, not only after an event: the stand-in's wait reports no null events.
        DeleteClosed_COS_Dlog();
    }
    // The timer and the command handler go first, so neither can call the application object while
    // it is being taken down. Release comes last, after which gOS_ZIMMainPtr must not be used
    // here.
    EndToolbox();
    if (gOS_ZIMMainPtr != nullptr) {
        gOS_ZIMMainPtr->AppTakedown(nullptr);
        gOS_ZIMMainPtr->Release();
    }
}

int InstallerMainEntry(int argc, char** argv)
{
    // The resources come first, because InitToolbox loads the cursor menu from them and DeathAlert
    // reads its texts there.
    OpenProgramResources();
    ZIM_InstallDialogServices();
    InitToolbox();
    if (!ZIM_CreateAppMain() || gOS_ZIMMainPtr == nullptr)
        return 0;
    // One argument besides the program's name selects the instance that asks for rights. Two
    // matching ones select the privileged instance, and any other start ends quietly with 0.
    if (argc == 2) {
        // The dialog gets the address of answer. The value starts at 1, so the rights are
        // requested unless it is set to 0.
        short answer = 1;
        ZIM_GetDlogMgr()->OpenDlogf(kInstOpenModal, kAdminWarningDlog, reinterpret_cast<long>(&answer), 0L);
        if (answer != 0)
            GetAuthorizationRights();
        // This instance ends here whether or not the privileged one was started, and does not
        // enter the event loop.
        return 0;
    }
    if (!IsPrivilegedInstance(argc, argv))
        return 0;
    OS_ProcessWindowToFront(nullptr);
    gOS_ZIMMainPtr->AppStartupFinished();
    gOS_ZIMMainPtr->AppAddmenuitems(nullptr);
    MenuRef windowMenu = nullptr;
    if (CreateStandardWindowMenu(0, &windowMenu) == noErr) {
        // Position 0 places the window menu after the existing ones. The bar must be drawn again
        // to show it.
        InsertMenu(windowMenu, 0);
        DrawMenuBar();
    }
    gOS_ZIMMainPtr->AppAddMenuItemShortCuts(nullptr);
    MainEventLoop();
    return 0;
}
