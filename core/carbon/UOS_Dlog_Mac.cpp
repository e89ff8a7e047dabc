// UOS_Dlog_Mac.cpp — COS_Dlog_Mac: the opening of a dialog on the toolkit, its platform
// operations, the item factory, timers, file drops and the deferred deletion of closed
// dialogs; and the timer item.
#include "carbon/UOS_Dlog_Mac.h"

#include <algorithm>
#include <new>
#include <vector>

#include "IOS_Application.h"
#include "carbon/UBaseDialog.h"
#include "carbon/UOS_DlogItem_Mac.h"
#include "carbon/UOS_DlogItem_Mac_Items.h"
#include "carbon/UOS_DlogItem_Mac_MultiText.h"
#include "carbon/UOS_DlogItem_Mac_Video.h"
#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogItem_Uni_Tab.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UPushResFile.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMain.h"

namespace {

// Opens a dialog from its resource description, builds its items and carries out its window,
// timer, title and drag work through Carbon. OS_OpenDlogOW reads the description, finds or makes
// the window object and passes on to OpenWithWindowObject, which creates the items, installs the
// drag handlers and shows the window. A tab page borrows its parent's window object, so it neither
// shows, hides nor deletes it. Dialog hooks can close the dialog in the middle of a call, so
// callers check a serial number or stop touching members afterwards. DeleteClosed_COS_Dlog later
// removes closed dialogs whose event handlers have ended.
const char* const kSourceFile = "zim3/Zim/Carbon/COS_Dlog_Mac";

enum : short { kTemplateSmall = 31500, kTemplateFixed = 31505, kTemplateResizable = 31510 };
enum : long { kDialogTypeSmall = 1, kDialogTypeFixed = 2, kDialogTypeNoTitleBar = 32 };
enum : long { kOptionHidden = 1, kOptionDropTarget = 128 };
enum : WindowAttributes {
    kAttrCompositing = 0x80000,
    kAttrNoTitleBar = 0x200,
    kAttrResizable = 0x10,
};
enum : UInt32 { kTabPaneFeatures = 0x453f };
enum : long { kHostStatusPaletteClose = 4 };
const Point kFallbackLocation = {60, 60};

// There is no host before gOS_ZIMMainPtr is set, so callers test the result for null.
IOS_Application* Host()
{
    return gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->AppGetIOS_Application(0, nullptr) : nullptr;
}

// The code is preset, so a missing host, or one that writes nothing, gives kZIMHostCodeNone.
long HostLoaderCode(IOS_Application* host)
{
    long code = kZIMHostCodeNone;
    if (host != nullptr)
        host->AppGetLoaderVersion(nullptr, nullptr, &code);
    return code;
}

// Null text becomes an empty string. The string comes from a Create function, so the caller has to
// release it, as OS_SetTitleOW does.
CFStringRef MacRomanCFString(const char* text)
{
    return CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingMacRoman);
}

DragTrackingHandlerUPP sTrackingProc = nullptr;
DragReceiveHandlerUPP sReceiveProc = nullptr;

}  // namespace

// --- Timer item ---------------------------------------------------------------------------

COS_Dlog_Mac_Timer_Item::COS_Dlog_Mac_Timer_Item(COS_Dlog* dialog, unsigned long ms, long id, EventLoopTimerUPP proc)
    : mDialog(dialog), mID(id)
{
    // The first delay is 0, so the timer fires as soon as the main loop gets to it and then
    // repeats at the interval, given in seconds: 250 ms becomes 0.25. The item passes its own
    // address as the timer's data, so it must stay where it is while the timer exists.
    InstallEventLoopTimer(GetMainEventLoop(), 0, static_cast<double>(ms) / 1000.0 * kEventDurationSecond, proc, this,
                          &mTimer);
}

// Without the removal the timer would go on firing with the address of a deleted item.
COS_Dlog_Mac_Timer_Item::~COS_Dlog_Mac_Timer_Item()
{
    if (mTimer != nullptr)
        RemoveEventLoopTimer(mTimer);
}

// --- Construction -------------------------------------------------------------------------

COS_Dlog_Mac::COS_Dlog_Mac(long resID, COS_Dlog* owner) : COS_Dlog_Uni(resID, owner), mDlog(owner), mResIDMac(resID)
{
}

// Takes down what still refers to this object or its dialog: the drag handlers carry this object
// as their reference, the timer items carry the dialog. The window is tested for validity first,
// as it may already be gone. The pointers to the window object are cleared before it is deleted,
// so code running during that deletion does not find it through this object. A tab page merely
// forgets the object, which belongs to its parent.
COS_Dlog_Mac::~COS_Dlog_Mac()
{
    if (mDragHandlersInstalled && mWindow != nullptr && IsValidWindowPtr(mWindow)) {
        RemoveTrackingHandler(sTrackingProc, mWindow);
        RemoveReceiveHandler(sReceiveProc, mWindow);
    }
    if (mDragHiliteRgn != nullptr)
        DisposeRgn(mDragHiliteRgn);
    mTimerList.clear();
    BaseDialog* object = mBaseDialog;
    SetWindowObject(nullptr);
    if (mOwnsBaseDialog)
        delete object;
}

// Both fields name the same object and have to change together.
void COS_Dlog_Mac::SetWindowObject(BaseDialog* object)
{
    mBaseDialog = object;
    mWindowObject = object;
}

// With the palette flag set, an InDesign host counts at once, a QuarkXPress host only with one of
// the two loader codes. A true result also means that mDlog and the host are not null;
// OS_SizeDlogOW relies on this when it calls the host without a further test.
bool COS_Dlog_Mac::IsHostPalette()
{
    if (mDlog == nullptr || (mDlog->GetOpenFlags() & kDlogOpen_HostPalette) == 0)
        return false;
    IOS_Application* host = Host();
    if (host == nullptr)
        return false;
    long type = host->AppGetType();
    if (type == kZIMHostInDesign)
        return true;
    long code = HostLoaderCode(host);
    return type == kZIMHostQuarkXPress && (code == kZIMHostCodeQuarkXPress7 || code == kZIMHostCodeQuarkXPress8);
}

// --- Opening ------------------------------------------------------------------------------

short COS_Dlog_Mac::OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab)
{
    CPushResFile resources(gResNum);
    SetThemeCursor(kThemeWatchCursor);
    IOS_Application* host = Host();
    if (host == nullptr || mDlog == nullptr) {
        SetThemeCursor(kThemeArrowCursor);
        return ZIM_Fail(kZIMErr_NoHostApplication);
    }
    long hostType = host->AppGetType();

    flags = OpenFlags(flags);
    COS_Dlog* parent = mDlog->GetParent();
    COS_Dlog_Mac* parentPlatform = parent != nullptr ? static_cast<COS_Dlog_Mac*>(parent->GetOS_Dlog()) : nullptr;
    // A page is opened while a tab item of the parent fills its pages; that item stands in the
    // parent's mCreateTabItem and is taken over here. If it is null, the dialog still counts as a
    // tab child, but its window object is chosen below like that of an ordinary dialog.
    if (flags & kDlogOpen_TabPage) {
        mIsTabChild = 1;
        mCreateTabItem = parentPlatform != nullptr ? parentPlatform->mCreateTabItem : nullptr;
    }
    short result = OpenReadDescription(resID, flags, tab);
    if (result != 0) {
        SetThemeCursor(kThemeArrowCursor);
        return result;
    }

    // The window object.
    BaseDialog* object = nullptr;
    bool templateWindow = false;
    // The page uses the parent's window object and must not delete it, hence the cleared
    // ownership. The pane starts as null because CreateTabPaneControl makes one for this page
    // later.
    if (mCreateTabItem != nullptr && parentPlatform != nullptr) {
        object = parentPlatform->mBaseDialog;
        mOwnsBaseDialog = 0;
        mTabPaneControl = nullptr;
    } else if (flags & kDlogOpen_Template31510) {
        object = new (std::nothrow) BaseDialog(kTemplateResizable, mDlog, flags);
        templateWindow = true;
    } else if (flags & (kDlogOpen_HostWindow | kDlogOpen_HostPalette)) {
        WindowRef window = nullptr;
        if (flags & kDlogOpen_HostWindow)
            window = reinterpret_cast<WindowRef>(mDlog->GetParam(0));
        else
            window = reinterpret_cast<WindowRef>(host->AppCreatePalette(flags, mDlog, nullptr));
        // Under InDesign the value is really a control. The conversion gives the window that holds
        // it and keeps the control's corner as the offset of the items.
        if (hostType == kZIMHostInDesign)
            window = InDesignConvertControlRef(reinterpret_cast<ControlRef>(window));
        object = new (std::nothrow) BaseDialog(window, mDlog, flags);
    } else {
        if (hostType == kZIMHostQuarkXPress) {
            IOS_Application* app = static_cast<IOS_Application*>(ZIM_GetApplicationObject());
            if (app != nullptr)
                app->AppDeveloperHelpMethode(1, 0, 0, 0, 0);
        }
        long type = mDlog->GetDialogType();
        short resizable = mDlog->IsDialogResizeable();
        // The resizable template is the default, and the small type is tested before the fixed
        // one. A type of 3 (1 + 2) that is not resizable gets 31500; a type of 2 that is resizable
        // stays with 31510.
        short templateID = kTemplateResizable;
        if ((type & kDialogTypeSmall) != 0 && !resizable)
            templateID = kTemplateSmall;
        else if ((type & kDialogTypeFixed) != 0 && !resizable)
            templateID = kTemplateFixed;
        object = new (std::nothrow) BaseDialog(templateID, mDlog, flags);
        templateWindow = true;
    }
    // An opening that shows nothing is a failure, not a success: without a window object,
    // or without the template's window, the dialog does not open.
    if (object == nullptr) {
        SetThemeCursor(kThemeArrowCursor);
        return ZIM_Fail(kZIMErr_NewFailed);
    }
    if (mOwnsBaseDialog)
        SetWindowObject(object);
    else
        mBaseDialog = object, mWindowObject = object;
    mWindow = object->GetWindowRef();
    mWindowRef = mWindow;
    // A QuarkXPress host's window or palette carries the items in a palette group.
    if ((flags & (kDlogOpen_HostWindow | kDlogOpen_HostPalette)) != 0 && hostType == kZIMHostQuarkXPress) {
        long code = HostLoaderCode(host);
        if (code == kZIMHostCodeQuarkXPress7)
            QuarkXPresPallettGroupControlRef();
        else if (code == kZIMHostCodeQuarkXPress8)
            XDK8_PallettGroupControlRef(nullptr);
    }
    // From here the hooks may close the dialog; it is deleted when the opening ends.
    BaseDialog* opening = mOwnsBaseDialog ? object : nullptr;
    // A tab page leaves this null: the window object is its parent's, and the page has no say in
    // holding back its deletion.
    if (opening != nullptr)
        opening->EnterOpening();
    short opened = OpenWithWindowObject(flags, templateWindow);
    if (opening != nullptr)
        opening->LeaveOpening();
    if (opened != 0 || mBaseDialog == nullptr)
        return opened;
    if (opening != nullptr && opening->IsDeletePending())
        return opened;   // closed while it opened: the redraw tick deletes it
    if (mCreateTabItem == nullptr && (flags & kDlogOpen_Modal) != 0 && !mIsTabChild) {
        mBaseDialog->RunModal();
        return opened;   // the dialog and this object are as a rule gone now
    }
    // Hands the finished page to its tab item; other dialogs return from the call at once. The
    // marker is cleared last, because creating the pane, embedding the items and this call all
    // test it.
    ClearTabPaneControl(nullptr);
    mCreateTabItem = nullptr;
    return opened;
}

// --- QuarkXPress palette groups --------------------------------------------------------------

namespace {

const OSType kPaletteMarkerSignature = 0x7A696D50;  // 'zimP'
const EventTypeSpec kPaletteGroupEvents[] = {
    {kEventClassControl, kEventControlHit},
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlDraw},
};

// The first child of a control, or null.
ControlRef FirstChild(ControlRef control)
{
    ControlRef child = nullptr;
    UInt16 count = 0;
    if (control == nullptr || CountSubControls(control, &count) != noErr || count == 0 ||
        GetIndexedSubControl(control, 1, &child) != noErr)
        return nullptr;
    return child;
}

}  // namespace

// Looks among the root's sub controls for one whose first child has no child of its own. That
// child becomes the group into which the items are embedded, the sub control its master, which
// gets the event handler. The loop runs on after a match, so with several candidates the last one
// is used. Indexes start at 1, and the first one that gives no control ends the walk.
void COS_Dlog_Mac::QuarkXPresPallettGroupControlRef()
{
    CLoggingCallMethode trace(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__, "QuarkXPresPallettGroupControlRef");
    long minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    mDlog->GetDlogResizeMinMax(&minWidth, &minHeight, &maxWidth, &maxHeight);
    mItemOffsetX = 0;
    mItemOffsetY = 0;
    mXDK7PalettenGroupCntrlRef = nullptr;
    mMasterXDK7PalettenGroupCntrlRef = nullptr;
    ControlRef root = nullptr;
    if (mWindow != nullptr)
        GetRootControl(mWindow, &root);
    for (UInt16 index = 1; root != nullptr && index <= 254; ++index) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(root, index, &sub) != noErr || sub == nullptr)
            break;
        ControlRef child = FirstChild(sub);
        if (child != nullptr && FirstChild(child) == nullptr) {
            mXDK7PalettenGroupCntrlRef = child;
            mMasterXDK7PalettenGroupCntrlRef = sub;
        }
    }
    if (CheckNull(0, 0, kSourceFile, __LINE__, "mXDK7PalettenGroupCntrlRef", mXDK7PalettenGroupCntrlRef) != 0 ||
        CheckNull(0, 0, kSourceFile, __LINE__, "mMasterXDK7PalettenGroupCntrlRef", mMasterXDK7PalettenGroupCntrlRef) != 0)
        return;
    InstallPaletteGroup(&MyQuarkXPresPallettGroupControlRefEventHandlerProc, minWidth, minHeight);
}

// Searches for the sub control that carries the palette signature and id 1, from the window's root
// if no container is given. The container of the marker then serves as group and master at once.
// Changing the id to 2 uses the marker up, so a later search does not take the same container
// again. True tells the outer calls of the recursion to stop.
bool COS_Dlog_Mac::XDK8_PallettGroupControlRef(ControlRef container)
{
    if (container == nullptr && (mWindow == nullptr || GetRootControl(mWindow, &container) != noErr))
        return false;
    for (UInt16 index = 1; container != nullptr && index <= 2549; ++index) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(container, index, &sub) != noErr || sub == nullptr)
            break;
        ControlID id = {0, 0};
        if (GetControlID(sub, &id) == noErr && id.signature == kPaletteMarkerSignature && id.id == 1) {
            mXDK7PalettenGroupCntrlRef = container;
            mMasterXDK7PalettenGroupCntrlRef = container;
            id.id = 2;
            SetControlID(sub, &id);
            InstallPaletteGroup(&XDK8_PallettGroupControlRefEventHandlerProc, 0, 0);
            return true;
        }
        // The search goes down through the first child. The null test is vital: a null container
        // means "start at the root", so a call for a sub control without children would begin the
        // whole search again without end.
        if (FirstChild(sub) != nullptr && XDK8_PallettGroupControlRef(FirstChild(sub)))
            return true;
    }
    return false;
}

void COS_Dlog_Mac::InstallPaletteGroup(EventHandlerProcPtr proc, long minWidth, long minHeight)
{
    InstallControlEventHandler(mMasterXDK7PalettenGroupCntrlRef, NewEventHandlerUPP(proc),
                               sizeof kPaletteGroupEvents / sizeof kPaletteGroupEvents[0], kPaletteGroupEvents, this,
                               nullptr);
    Rect bounds = {0, 0, 0, 0};
    GetControlBounds(mMasterXDK7PalettenGroupCntrlRef, &bounds);
    Rect lower = bounds;
    // Moving the top by 1 and back makes two real changes of the bounds; setting the present
    // rectangle alone would change nothing.
    lower.top += 1;
    SetControlBounds(mXDK7PalettenGroupCntrlRef, &lower);
    SetControlBounds(mXDK7PalettenGroupCntrlRef, &bounds);
    // Items are placed from the group's top edge. The remembered size starts as the minimum, not
    // as the size the group has now, so the first bounds change reports the growth over the
    // minimum: with a minimum of 200 by 100 and new bounds of 250 by 120, HandlePaletteGroupEvent
    // passes 50 and 20 to the dialog.
    mItemOffsetY = bounds.top;
    mPaletteGroupBounds = {bounds.top, bounds.left, static_cast<short>(bounds.top + minHeight),
                           static_cast<short>(bounds.left + minWidth)};
}

// Serves both palette handlers. setGroupBounds is true where the group is a child of the master
// and has to follow its size, false where the two are the same control. Bounds changes and draws
// are reported as not handled, so the handlers after this one still get them; other events go to
// the window object.
OSStatus COS_Dlog_Mac::HandlePaletteGroupEvent(EventHandlerCallRef callRef, EventRef event, bool setGroupBounds)
{
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlBoundsChanged) {
        Rect now = {0, 0, 0, 0};
        GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof now, nullptr, &now);
        if (setGroupBounds && mXDK7PalettenGroupCntrlRef != nullptr)
            SetControlBounds(mXDK7PalettenGroupCntrlRef, &now);
        // The differences are taken against the size remembered from the last change, so
        // mPaletteGroupBounds may be updated only after the dialog has been told.
        long width = now.right - now.left, height = now.bottom - now.top;
        long dx = width - (mPaletteGroupBounds.right - mPaletteGroupBounds.left);
        long dy = height - (mPaletteGroupBounds.bottom - mPaletteGroupBounds.top);
        if (mDlog != nullptr)
            mDlog->WAPDlogReSizeOW(dx, dy, width, height);
        mPaletteGroupBounds = now;
        return eventNotHandledErr;
    }
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlDraw) {
        Rect master = {0, 0, 0, 0};
        // Before the drawing goes on, the group is laid over its master again. A group that is its
        // own master needs no such step and is skipped.
        if (mMasterXDK7PalettenGroupCntrlRef != nullptr && mXDK7PalettenGroupCntrlRef != nullptr &&
            mMasterXDK7PalettenGroupCntrlRef != mXDK7PalettenGroupCntrlRef) {
            GetControlBounds(mMasterXDK7PalettenGroupCntrlRef, &master);
            SetControlBounds(mXDK7PalettenGroupCntrlRef, &master);
        }
        return eventNotHandledErr;
    }
    return mBaseDialog != nullptr ? mBaseDialog->HandleEvent(callRef, event) : eventNotHandledErr;
}

OSStatus COS_Dlog_Mac::MyQuarkXPresPallettGroupControlRefEventHandlerProc(EventHandlerCallRef callRef, EventRef event,
                                                                           void* platform)
{
    auto* self = static_cast<COS_Dlog_Mac*>(platform);
    return self == nullptr ? eventNotHandledErr : self->HandlePaletteGroupEvent(callRef, event, true);
}

OSStatus COS_Dlog_Mac::XDK8_PallettGroupControlRefEventHandlerProc(EventHandlerCallRef callRef, EventRef event,
                                                                   void* platform)
{
    auto* self = static_cast<COS_Dlog_Mac*>(platform);
    return self == nullptr ? eventNotHandledErr : self->HandlePaletteGroupEvent(callRef, event, false);
}

// Logs the window's controls, one entry for a row. The separators have to be set before the rows
// are counted, since they decide where a row ends; row numbers start at 1.
void COS_Dlog_Mac::DumpControls()
{
    CString rows;
    if (CLogging::MacDumpControls(mWindow, rows) != 0)
        return;
    char tab[] = "\t", cr[] = "\r";
    rows.SetSeperators(tab, cr);
    long count = rows.CountRows();
    for (long row = 1; row <= count; ++row) {
        CString text;
        if (rows.GetRowAsCString(text, row))
            CLogging::WriteTagInfof(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s", text.Get());
    }
}

// Takes the opening from the finished window object to the visible dialog. The steps build on each
// other: the compositing state picks the item classes, the pane must exist before the items
// embedded in it, and the items before the first showing. flags is a reference, so a change made
// on the way also reaches the modal test in OS_OpenDlogOW.
short COS_Dlog_Mac::OpenWithWindowObject(long& flags, bool templateWindow)
{
    short result = 0;
    bool windowless = (mDlog->GetDialogType() & 64) != 0 || (flags & 0x10000) != 0;
    // A missing window is an error for a template dialog unless type bit 64 or flag 0x10000
    // permits a dialog without one. For tab pages and host windows templateWindow is false, so
    // they pass this test.
    if (templateWindow && mWindow == nullptr && !windowless) {
        SetThemeCursor(kThemeArrowCursor);
        return ZIM_Fail(resNotFound);
    }
    WindowAttributes attributes = 0;
    if (mWindow != nullptr)
        GetWindowAttributes(mWindow, &attributes);
    mIsCompositing = (attributes & kAttrCompositing) != 0 ? 1 : 0;
    // The first argument after the window holds the attributes to set, the second those to clear,
    // so the window loses its title bar and its resizing together. A tab page is excluded, as the
    // change would hit its parent's window.
    if (mWindow != nullptr && mOwnsBaseDialog && (mDlog->GetDialogType() & kDialogTypeNoTitleBar) != 0)
        ChangeWindowAttributes(mWindow, kAttrNoTitleBar, kAttrResizable);

    result = OpenApplyDescription(flags);
    if (result != 0) {
        SetThemeCursor(kThemeArrowCursor);
        return result;
    }
    long width = 0, height = 0;
    mDlog->GetDlogResource()->Get_DLOG_Width(width);
    mDlog->GetDlogResource()->Get_DLOG_Heigth(height);
    result = CreateTabPaneControl(mWindow, width, height);
    CreateDialogItems();

    OpenItemsReady();
    SetThemeCursor(kThemeArrowCursor);
    OpenRememberLocation(flags);

    const bool tabPage = mIsTabChild != 0;
    if (!tabPage && mWindow != nullptr) {
        // One pair of procs is made and shared by the dialogs, because removing a handler in the
        // destructor takes the same proc that was installed. This object goes along as the
        // reference, and the flag tells the destructor that there is something to remove. Tab
        // pages install nothing: the handlers of the parent reach their items through CurrentPage.
        if (sTrackingProc == nullptr) {
            sTrackingProc = NewDragTrackingHandlerUPP(&COS_Dlog_Mac::DragTrackingHandler);
            sReceiveProc = NewDragReceiveHandlerUPP(&COS_Dlog_Mac::DragReceiveHandler);
        }
        InstallTrackingHandler(sTrackingProc, mWindow, this);
        InstallReceiveHandler(sReceiveProc, mWindow, this);
        mDragHandlersInstalled = true;
    }
    if (!tabPage) {
        if (flags & kDlogOpen_HostPalette) {
            mBaseDialog->ShowFirstTime(0);
            mBaseDialog->CacheDefaultBtn();
        } else {
            mBaseDialog->ShowFirstTime(1);
        }
    }
    mDlog->WAPFirstVisibleOW();
    // This timer draws the controls once more after the opening and is also the tick that deletes
    // a dialog closed while it opened. TimerActionHandler stops it at its first firing.
    OS_StartTimerOW(250, kRedrawTimerID);
    return result;
}

short COS_Dlog_Mac::CreateTabPaneControl(WindowRef window, long width, long height)
{
    if (mCreateTabItem == nullptr)
        return 0;
    Rect bounds{0, 0, static_cast<short>(height), static_cast<short>(width)};
    // The pane takes its size from the page's description and starts in the window's corner. On
    // failure the field is set back to null, since OS_CreateControlOW and SizeBounds take another
    // value for a usable pane.
    if (CreateUserPaneControl(window, &bounds, kTabPaneFeatures, &mTabPaneControl) != noErr ||
        mTabPaneControl == nullptr) {
        mTabPaneControl = nullptr;
        return ZIM_Fail(kZIMErr_TabPane);
    }
    return 0;
}

short COS_Dlog_Mac::ClearTabPaneControl(char* title)
{
    if (mCreateTabItem == nullptr)
        return 0;
    if (mTabPaneControl != nullptr)
        ZIM_SetControlDialog(mTabPaneControl, mDlog);
    // Declared outside the block below because title may point into it until AddTabDlog has
    // returned.
    CString pageTitle;
    if (title == nullptr && mDlog->GetDlogResource() != nullptr) {
        mDlog->GetDlogResource()->Get_DLOG_Title(pageTitle, 1);
        title = pageTitle.Get();
    }
    // The marker is only ever set by a tab item filling its pages: it takes this page.
    static_cast<COS_DlogItem_Mac_Tab*>(mCreateTabItem)->AddTabDlog(title, mDlog, mTabPaneControl);
    return 0;
}

void COS_Dlog_Mac::ActivateDefaultButtons()
{
    if (mWindow == nullptr)
        return;
    // A stored button is passed to the window only while its handle is still valid, so a control
    // disposed of elsewhere is left out.
    if (mDefaultBtn != nullptr && IsValidControlHandle(mDefaultBtn))
        SetWindowDefaultButton(mWindow, mDefaultBtn);
    if (mCancelBtn != nullptr && IsValidControlHandle(mCancelBtn))
        SetWindowCancelButton(mWindow, mCancelBtn);
}

// Turns the control supplied by InDesign into the window that owns it. Items are described
// relative to that control, so its corner becomes the offset added by CreateDialogItems: with the
// control at left 10 and top 30, an item described at left 5 and top 8 is created at 15 and 38. A
// null or invalid control gives null and leaves both offsets 0.
WindowRef COS_Dlog_Mac::InDesignConvertControlRef(ControlRef control)
{
    mItemOffsetX = 0;
    mItemOffsetY = 0;
    if (control == nullptr)
        return nullptr;
    WindowRef window = IsValidControlHandle(control) ? GetControlOwner(control) : nullptr;
    if (window == nullptr)
        return nullptr;
    Rect bounds{};
    GetControlBounds(control, &bounds);
    mItemOffsetX = bounds.left;
    mItemOffsetY = bounds.top;
    return window;
}

// --- Items --------------------------------------------------------------------------------

short COS_Dlog_Mac::CreateDialogItems()
{
    COS_DlogResource* description = mDlog != nullptr ? mDlog->GetDlogResource() : nullptr;
    if (description == nullptr) {
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    }
    // The numbers first, in ascending order: reading an item goes through the item cache,
    // which must not disturb the walk over the records.
    std::vector<long> numbers;
    description->SetupNextDlogItem();
    while (CB_LLArray* record = description->NextDlogItem()) {
        long number = record->GetValue<long>(kItemKey_No, 0);
        // Numbers outside 1 to 9999 are dropped here and repeated ones after the sort, so records
        // numbered 7, 3, 7 and 0 lead to items 3 and 7, created in that order.
        if (number >= 1 && number <= 9999)
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    const long flags = mDlog->GetOpenFlags();
    short result = 0;
    for (long number : numbers) {
        long type = 0, top = 0, left = 0, bottom = 0, right = 0, options = 0, style = 0;
        // The type and the four edges are required, and the first that cannot be read ends the
        // loop. Items made before it stay in the dialog, the error is returned and mItemsCreated
        // is left unset. Title, options and style are read without a test and keep their empty or
        // zero start values if absent.
        short err = description->GetITEM_INFO(number, kItemKey_Type, type);
        if (err == 0)
            err = description->Get_Item_Top(number, top, 1);
        if (err == 0)
            err = description->Get_Item_Left(number, left, 1);
        if (err == 0)
            err = description->Get_Item_Bottom(number, bottom, 1);
        if (err == 0)
            err = description->Get_Item_Right(number, right, 1);
        if (err != 0) {
            ZIM_TraceErr(err, kSourceFile, __LINE__);
            result = err;
            break;
        }
        CString title;
        description->Get_Item_Title(number, title, 1);
        description->GetITEM_INFO(number, kItemKey_Anchoring, options);
        description->GetITEM_INFO(number, kItemKey_Style, style);
        // In a dialog opened with this flag the hidden option of the description is ignored, here
        // by clearing bit 1 before the item sees it.
        if (flags & kDlogOpen_FromObjTab)
            options &= ~static_cast<long>(kOptionHidden);
        OS_CreateControlOW(mDlog, type, number, top + mItemOffsetY, left + mItemOffsetX, bottom + mItemOffsetY,
                           right + mItemOffsetX, title.Get(), options, style);
    }
    if (mIsCompositing) {
        // Group boxes go behind the items they frame; the walk ends at the first gap.
        for (long number = 1; number <= 9999; ++number) {
            COS_DlogItem_Uni* item = mDlog->GetDlogItem(number);
            if (item == nullptr)
                break;
            // Null as the other view means the very back, so of several groups the one moved last
            // lies rearmost: with groups 3 and 7, item 7 ends up behind item 3.
            if (item->GetType() == kDlogItem_Group && item->GetControl() != nullptr)
                HIViewSetZOrder(item->GetControl(), kHIViewZOrderBelow, nullptr);
        }
    }
    if (result == 0)
        mItemsCreated = 1;
    return result;
}

// Makes the object for the type, creates its control, embeds it and hands the item to the dialog.
// The result is null for an unknown type, for failed memory and for an item that reports an error
// and has no control. An error together with a control is tolerated, and the item stays in the
// dialog.
COS_DlogItem_Uni* COS_Dlog_Mac::OS_CreateControlOW(COS_Dlog* dialog, long type, long itemNo, long top, long left,
                                                  long bottom, long right, char* title, long options, long style)
{
    CPushResFile resources(gResNum);
    COS_DlogItem_Uni* item = nullptr;
    switch (type) {
    case kDlogItem_Btn:
        item = new (std::nothrow) COS_DlogItem_Mac_Btn(mDlog, itemNo);
        break;
    case kDlogItem_Check:
        item = new (std::nothrow) COS_DlogItem_Mac_Check(mDlog, itemNo);
        break;
    case kDlogItem_Edit:
        // Style bit 3 asks for the standard edit control; every other field edits Unicode
        // text in a text object, in a text view in compositing windows.
        if (style & kEditStylePassword)
            item = new (std::nothrow) COS_DlogItem_Mac_Edit(mDlog, itemNo);
        else if (mIsCompositing)
            item = new (std::nothrow) COS_DlogItem_Mac_EditTextCompo(mDlog, itemNo);
        else
            item = new (std::nothrow) COS_DlogItem_Mac_EditText(mDlog, itemNo);
        break;
    case kDlogItem_Text:
        item = new (std::nothrow) COS_DlogItem_Mac_Text(mDlog, itemNo);
        break;
    case kDlogItem_List:
        item = new (std::nothrow) COS_DlogItem_Mac_List(mDlog, itemNo);
        break;
    case kDlogItem_Tree:
        item = new (std::nothrow) COS_DlogItem_Mac_Tree(mDlog, itemNo);
        break;
    case kDlogItem_TreeList:
        item = new (std::nothrow) COS_DlogItem_Mac_TreeList(mDlog, itemNo);
        break;
    case kDlogItem_ProgressBar:
        item = new (std::nothrow) COS_DlogItem_Mac_ProgressBar(mDlog, itemNo);
        break;
    case kDlogItem_Group:
        item = new (std::nothrow) COS_DlogItem_Mac_Group(mDlog, itemNo);
        break;
    case kDlogItem_Browser:
        item = new (std::nothrow) COS_DlogItem_Mac_Browser(mDlog, itemNo);
        break;
    case kDlogItem_Wait:
        item = new (std::nothrow) COS_DlogItem_Mac_Wait(mDlog, itemNo);
        break;
    case kDlogItem_Picture:
        item = new (std::nothrow) COS_DlogItem_Mac_Picture(mDlog, itemNo);
        break;
    case kDlogItem_Popup:
        item = new (std::nothrow) COS_DlogItem_Mac_Popup(mDlog, itemNo);
        break;
    case kDlogItem_Splitter:
        item = new (std::nothrow) COS_DlogItem_Mac_Splitter(mDlog, itemNo);
        break;
    case kDlogItem_Tab:
        item = new (std::nothrow) COS_DlogItem_Mac_Tab(mDlog, itemNo);
        break;
    case kDlogItem_Video:
        // The window's compositing state decides the class, as it does for edit fields, so
        // mIsCompositing has to be set before the items are created.
        if (mIsCompositing)
            item = new (std::nothrow) COS_DlogItem_Mac_VideoCompo(mDlog, itemNo);
        else
            item = new (std::nothrow) COS_DlogItem_Mac_Video(mDlog, itemNo);
        break;
    default:
        break;
    }
    if (item == nullptr)
        return nullptr;
    short err = item->Create(title, options, style, top, left, bottom, right);
    if (err != 0 && item->GetControl() == nullptr) {
        // Left out of the dialog: nobody else would free it.
        delete item;
        return nullptr;
    }
    ControlRef control = item->GetControl();
    if (control != nullptr) {
        ControlFontStyleRec font{};
        ZIM_ItemFontStyle((mDlog->GetOpenFlags() & kDlogOpen_SmallFont) != 0, font);
        SetControlFontStyle(control, &font);

        OSStatus embedded;
        // The first parent that applies is used: the pane of a page being filled, then the palette
        // group, then the root of the control's window. In the first two cases the item embeds its
        // sub controls in the same parent. A failed embedding is traced, but the item is kept.
        if (mCreateTabItem != nullptr && mTabPaneControl != nullptr) {
            embedded = EmbedControl(control, mTabPaneControl);
            item->EmbedSubControls(mTabPaneControl, 1);
        } else if (mXDK7PalettenGroupCntrlRef != nullptr) {
            embedded = EmbedControl(control, mXDK7PalettenGroupCntrlRef);
            item->EmbedSubControls(mXDK7PalettenGroupCntrlRef, 2);
        } else {
            ControlRef root = nullptr;
            embedded = GetRootControl(GetControlOwner(control), &root);
            if (embedded == noErr)
                embedded = EmbedControl(control, root);
        }
        if (embedded != noErr)
            ZIM_TraceErr(embedded, kSourceFile, __LINE__);
        ZIM_SetControlDialog(control, dialog);
    }
    // Type and membership come before the loading of the data, so whatever the loading asks of the
    // dialog finds the item in its place and with its type.
    item->SetType(type);
    mDlog->AddDlogItem(item);
    item->WAPLoadItemDataOW();
    return item;
}

namespace {

// Makes the frame with the given master (null for none), creates it and adds it to the
// dialog; the creation's result.
short CreateSelControl(COS_Dlog* owner, COS_Dlog* dialog, COS_DlogItem_Uni* master, const Rect& frame, long itemNo,
                       long style)
{
    auto* item = new (std::nothrow) COS_DlogItem_Mac_SelControl(owner, itemNo);
    if (item == nullptr)
        return ZIM_Fail(kZIMErr_NewFailed);
    // Set before Create, so the item already knows what it frames when its control is made.
    item->SetFramedItem(master);
    short err = item->Create(const_cast<char*>(""), 0, style, frame.top, frame.left, frame.bottom, frame.right);
    if (item->GetControl() != nullptr)
        ZIM_SetControlDialog(item->GetControl(), dialog);
    owner->AddDlogItem(item);
    return err;
}

}  // namespace

short COS_Dlog_Mac::OS_CreateSelControlOW(COS_Dlog* dialog, COS_DlogItem_Uni* master, long itemNo)
{
    CPushResFile resources(gResNum);
    Rect frame{};
    if (master != nullptr)
        master->GetFrameOW(frame);
    // A negative inset enlarges the rectangle by 6 on each side, so the frame lies around the
    // item: top 20, left 30, bottom 40 and right 130 become 14, 24, 46 and 136.
    InsetRect(&frame, -6, -6);
    return CreateSelControl(mDlog, dialog, master, frame, itemNo, 0);
}

short COS_Dlog_Mac::OS_CreateSelControlOW(COS_Dlog* dialog, Rect& frame, long itemNo)
{
    CPushResFile resources(gResNum);
    // The rectangle is used as given, without the margin of 6 that the other form adds, and the
    // style is 1 instead of 0.
    return CreateSelControl(mDlog, dialog, nullptr, frame, itemNo, 1);
}

short COS_Dlog_Mac::OS_DestroyControlOW(COS_DlogItem_Uni* item)
{
    if (item == nullptr)
        return 0;
    // The pointers kept here are cleared before the item and its control go. Otherwise the next
    // drag message or ActivateDefaultButtons would work with something already deleted.
    if (item == mDragItem)
        mDragItem = nullptr;
    ControlRef control = item->GetControl();
    if (control != nullptr && IsValidControlHandle(control)) {
        if (control == mDefaultBtn)
            mDefaultBtn = nullptr;
        if (control == mCancelBtn)
            mCancelBtn = nullptr;
        DisposeControl(control);
    }
    item->RemoveFromLinkedList();
    delete item;
    return 0;
}

// --- Closing ------------------------------------------------------------------------------

short COS_Dlog_Mac::OS_CloseDlogOW()
{
    // Set before Close, because this object may no longer exist when Close returns.
    mClosed = 1;
    if (mBaseDialog != nullptr) {
        mBaseDialog->Close();   // may delete the dialog and this object
        return 0;
    }
    // Never opened a window: nothing waits for a handler to end.
    delete mDlog;
    return 0;
}

short COS_Dlog_Mac::OS_CloseOW()
{
    // The call may delete this object, so a constant is returned and no member is read after it.
    OS_CloseDlogOW();
    return 1;
}

short COS_Dlog_Mac::OS_CloseOKOW(long)
{
    OS_CloseDlogOW();
    return 1;
}

short COS_Dlog_Mac::DlogDetach(void* host)
{
    // The window object is marked and not deleted here; DeleteClosed_COS_Dlog looks for this mark.
    // A host pointer that is not null also has the window's location saved.
    if (mBaseDialog != nullptr)
        mBaseDialog->SetDeletePending();
    mClosed = 1;
    if (host != nullptr)
        SaveWindowLocation();
    return 0;
}

// --- Showing, location, size --------------------------------------------------------------

short COS_Dlog_Mac::OS_ShowDlogOW()
{
    // A tab page has its parent's window object in mBaseDialog, so showing, selecting or hiding
    // through it would act on the parent's whole window.
    if (mBaseDialog != nullptr && !mIsTabChild)
        mBaseDialog->Show();
    return 0;
}

short COS_Dlog_Mac::OS_SelectDlogOW()
{
    if (mBaseDialog != nullptr && !mIsTabChild && mWindow != nullptr) {
        SelectWindow(mWindow);
        ShowWindow(mWindow);
    }
    return 0;
}

short COS_Dlog_Mac::OS_HideDlogOW()
{
    if (mBaseDialog != nullptr && !mIsTabChild)
        mBaseDialog->Hide();
    return 0;
}

short COS_Dlog_Mac::OS_RedrawDlogOW()
{
    ControlRef root = nullptr;
    OSStatus err = GetRootControl(mWindow, &root);
    if (err != noErr)
        return static_cast<short>(err);
    ZIM_HIViewSetNeedsDisplay(root, true);
    return 0;
}

long COS_Dlog_Mac::OS_GetLocationTopOW()
{
    Rect content{};
    // The bounds are those of the content without the title bar, in screen coordinates. A missing
    // window also gives 0, so the caller cannot tell it from a window at the screen's edge.
    if (mWindow == nullptr || GetWindowBounds(mWindow, kWindowContentRgn, &content) != noErr)
        return 0;
    return content.top;
}

long COS_Dlog_Mac::OS_GetLocationLeftOW()
{
    Rect content{};
    if (mWindow == nullptr || GetWindowBounds(mWindow, kWindowContentRgn, &content) != noErr)
        return 0;
    return content.left;
}

short COS_Dlog_Mac::OS_SetLocationOW(long top, long left)
{
    if (mBaseDialog == nullptr)
        return 0;
    // The position is used if its corner lies in the usable area of some screen, and 60, 60
    // otherwise. With one screen whose area runs from top 22 to 768 and from left 0 to 1024, top
    // 100 and left 1000 are accepted, but left 1024 falls outside, as the right and bottom edges
    // do not belong to the area. This keeps a remembered window from opening on a screen that is
    // no longer there.
    Point where = kFallbackLocation;
    for (GDHandle device = GetDeviceList(); device != nullptr; device = GetNextDevice(device)) {
        Rect available{};
        if (GetAvailableWindowPositioningBounds(device, &available) != noErr)
            continue;
        if (top >= available.top && top < available.bottom && left >= available.left && left < available.right) {
            where = Point{static_cast<short>(top), static_cast<short>(left)};
            break;
        }
    }
    mBaseDialog->MoveTopLeftOfContentTo(where.h, where.v);
    return 0;
}

// Finds the rectangle that counts as the dialog's size, in a fixed order: the host's control for
// an InDesign palette, the palette group under QuarkXPress, the pane of a tab page, then the
// window's content. The first case does not fall back: an InDesign palette without a valid control
// measures 0 by 0, even if a window exists.
Rect COS_Dlog_Mac::SizeBounds()
{
    Rect bounds{};
    IOS_Application* host = Host();
    bool inDesignPalette = host != nullptr && host->AppGetType() == kZIMHostInDesign && mDlog != nullptr &&
                           (mDlog->GetOpenFlags() & kDlogOpen_HostPalette) != 0;
    if (inDesignPalette) {
        ControlRef control = reinterpret_cast<ControlRef>(host->AppGetControlWindow(mResIDMac, nullptr));
        if (control != nullptr && IsValidControlHandle(control))
            GetControlBounds(control, &bounds);
    } else if (mXDK7PalettenGroupCntrlRef != nullptr && IsHostPalette()) {
        GetControlBounds(mXDK7PalettenGroupCntrlRef, &bounds);
    } else if (mIsTabChild && mTabPaneControl != nullptr && IsValidControlHandle(mTabPaneControl)) {
        // A tab page is as big as its pane, not as the owner's window it lives in.
        GetControlBounds(mTabPaneControl, &bounds);
    } else if (mWindow != nullptr) {
        GetWindowBounds(mWindow, kWindowContentRgn, &bounds);
    }
    return bounds;
}

long COS_Dlog_Mac::OS_GetWidthOW()
{
    Rect bounds = SizeBounds();
    return bounds.right - bounds.left;
}

long COS_Dlog_Mac::OS_GetHeightOW()
{
    Rect bounds = SizeBounds();
    return bounds.bottom - bounds.top;
}

short COS_Dlog_Mac::OS_SizeDlogOW(long height, long width)
{
    if (IsHostPalette()) {
        // The two marks are up just while the host resizes the palette, so code that runs during
        // the call can tell this resizing from others. Note the order of the values: this method
        // takes the height first, AppSizePalette the width.
        mHostSizing = 1;
        mPaletteResizing = 1;
        Host()->AppSizePalette(mDlog->GetResID(), width, height);
        mHostSizing = 0;
        mPaletteResizing = 0;
        return 0;
    }
    if (mIsTabChild) {
        // A page resizes its pane and keeps the pane's corner; the parent's window is not touched.
        // A page without a pane ignores the request.
        if (mTabPaneControl != nullptr) {
            Rect bounds{};
            GetControlBounds(mTabPaneControl, &bounds);
            bounds.right = static_cast<short>(bounds.left + width);
            bounds.bottom = static_cast<short>(bounds.top + height);
            SetControlBounds(mTabPaneControl, &bounds);
        }
        return 0;
    }
    if (mBaseDialog != nullptr)
        mBaseDialog->SetContentSize(static_cast<short>(width), static_cast<short>(height));
    return 0;
}

short COS_Dlog_Mac::OS_SetWindowPlacementOW(long how)
{
    if (mWindow == nullptr)
        return 0;
    // Values other than 1 and 2 leave the window where it is and give 0.
    if (how == 1)
        return static_cast<short>(RepositionWindow(mWindow, nullptr, kWindowCenterOnMainScreen));
    if (how == 2)
        return static_cast<short>(RepositionWindow(mWindow, nullptr, kWindowAlertPositionOnMainScreen));
    return 0;
}

// --- Timers -------------------------------------------------------------------------------

__EventLoopTimer* COS_Dlog_Mac::OS_StartTimerOW(unsigned long ms, long id)
{
    // The proc is made at the first call and shared by the timers that follow. The returned handle
    // is the item's timer reference, which OS_StopTimerOW compares to find the item in the list.
    static EventLoopTimerUPP sProc = NewEventLoopTimerUPP(&COS_Dlog_Mac::TimerActionHandler);
    auto* item = new (std::nothrow) COS_Dlog_Mac_Timer_Item(mDlog, ms, id, sProc);
    if (item == nullptr)
        return nullptr;
    mTimerList.emplace_back(item);
    return reinterpret_cast<__EventLoopTimer*>(item->GetTimer());
}

short COS_Dlog_Mac::OS_StopTimerOW(__EventLoopTimer* handle)
{
    auto timer = reinterpret_cast<EventLoopTimerRef>(handle);
    for (auto it = mTimerList.begin(); it != mTimerList.end(); ++it) {
        if ((*it)->GetTimer() == timer) {
            mTimerList.erase(it);
            return 0;
        }
    }
    return memFullErr;   // -108: no timer of this dialog has the handle
}

void COS_Dlog_Mac::TimerActionHandler(EventLoopTimerRef, void* timerItem)
{
    auto* item = static_cast<COS_Dlog_Mac_Timer_Item*>(timerItem);
    if (item == nullptr || item->GetDialog() == nullptr)
        return;
    COS_Dlog* dialog = item->GetDialog();
    // Timers of the dialog's own go to its hook, and nothing may be touched after that call. The
    // redraw timer is handled here and does not reach the hook.
    if (item->GetID() != kRedrawTimerID) {
        dialog->WAPTimer(item->GetID());   // may delete the dialog and this timer item
        return;
    }
    auto* platform = static_cast<COS_Dlog_Mac*>(dialog->GetOS_Dlog());
    if (platform == nullptr)
        return;
    WindowRef window = platform->mWindow;
    // The timer's reference is read from the item before the stop, and the item is not used again
    // below, since it leaves the list here. The platform object was fetched beforehand for the
    // same reason.
    platform->OS_StopTimerOW(reinterpret_cast<__EventLoopTimer*>(item->GetTimer()));   // fires once
    if (window != nullptr)
        ZIM_DrawControls(window);
    // A dialog closed while it opened goes now.
    if (platform->mBaseDialog != nullptr && platform->mOwnsBaseDialog)
        platform->mBaseDialog->DeleteIfClosed();
}

// --- Titles and focus ---------------------------------------------------------------------

bool COS_Dlog_Mac::HostTitlesPalette(IOS_Application*& host, long& palette)
{
    host = Host();
    if (host == nullptr || mDlog == nullptr || (mDlog->GetOpenFlags() & kDlogOpen_HostPalette) == 0)
        return false;
    // Each host knows its palette by another value: InDesign by the resource number, QuarkXPress
    // by the window reference. palette means something only when the result is true; host is set
    // in either case and may be null.
    if (host->AppGetType() == kZIMHostInDesign)
        palette = mResIDMac;
    else if (host->AppGetType() == kZIMHostQuarkXPress)
        palette = reinterpret_cast<long>(mWindow);
    else
        return false;
    return true;
}

short COS_Dlog_Mac::OS_SetTitleOW(char* title)
{
    if (mBaseDialog == nullptr)
        return 0;
    IOS_Application* host = nullptr;
    long palette = 0;
    if (HostTitlesPalette(host, palette)) {
        host->AppPaletteSetTitle(palette, title);
        return 0;
    }
    CFStringRef text = MacRomanCFString(title);
    OSStatus err = mBaseDialog->SetTitle(text);
    CFRelease(text);
    return static_cast<short>(err);
}

short COS_Dlog_Mac::OS_SetTitleWOW(CWString& title)
{
    if (mBaseDialog == nullptr)
        return 0;
    IOS_Application* host = nullptr;
    long palette = 0;
    if (HostTitlesPalette(host, palette)) {
        host->AppPaletteSetTitleW(palette, title.GetIOS_WString());
        return 0;
    }
    CFStringRef text = ZIM_IOS_WString2CFString(title.GetIOS_WString());
    // The conversion can fail, and CFRelease must not be given null, so the method leaves before
    // the title is set.
    if (text == nullptr)
        return kZIMErr_ConversionFailed;
    OSStatus err = mBaseDialog->SetTitle(text);
    CFRelease(text);
    return static_cast<short>(err);
}

short COS_Dlog_Mac::OS_GetTitleOW(CString& title)
{
    CFStringRef text = mBaseDialog != nullptr ? mBaseDialog->CopyTitle() : nullptr;
    // Returns 0 and leaves title as it was when there is no window object or no title; 1
    // otherwise. A copied string belongs to this method and is released below.
    if (text == nullptr)
        return 0;
    char buffer[1024] = {0};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingMacRoman);
    CFRelease(text);
    title.Set(buffer);
    return 1;
}

short COS_Dlog_Mac::OS_GetTitleWOW(CWString& title)
{
    CFStringRef text = mBaseDialog != nullptr ? mBaseDialog->CopyTitle() : nullptr;
    if (text == nullptr)
        return 0;
    ZIM_CFString2IOS_WString(title.GetIOS_WString(), text);
    CFRelease(text);
    return 1;
}

short COS_Dlog_Mac::OS_SetFocusItemOW(long itemNo)
{
    COS_DlogItem_Uni* item = mDlog != nullptr ? mDlog->GetDlogItem(itemNo) : nullptr;
    if (item == nullptr)
        return kZIMErr_Missing;
    // The part that receives the focus depends on the item's type; types not listed in the switch
    // use 1.
    ControlFocusPart part = 1;
    switch (item->GetType()) {
    case kDlogItem_Btn:
        part = 10;
        break;
    case kDlogItem_Check:
        part = 11;
        break;
    case kDlogItem_Edit:
        part = 5;
        break;
    case kDlogItem_List:
        part = 24;
        break;
    default:
        break;
    }
    return static_cast<short>(SetKeyboardFocus(mWindow, item->GetControl(), part));
}

// --- Dropping files -----------------------------------------------------------------------

namespace {

bool IsDropTarget(COS_DlogItem_Uni* item)
{
    // The item must accept drops and also be visible at the moment, so a hidden control does not
    // catch files.
    return item->GetAnchoring() >= kOptionDropTarget && item->GetControl() != nullptr &&
           IsControlVisible(item->GetControl());
}

// Tab pages nest; a page that (wrongly) holds its own tab item must not loop for ever.
enum : int { kMaxPageDepth = 16 };

// The page dialog a tab item stands for: the page at its current index; null for other
// items and for a tab without pages.
COS_Dlog* CurrentPage(COS_DlogItem_Uni* item)
{
    // Only the page in front is returned, so items on the other pages of a tab take no part in a
    // drag.
    if (item->GetType() != kDlogItem_Tab)
        return nullptr;
    auto* tab = static_cast<COS_DlogItem_Uni_Tab*>(item);
    return tab->GetDlogOW(tab->GetCurTabOW());
}

bool HasDropTarget(COS_Dlog* dialog, int depth)
{
    for (CB_LLItem* it = dialog->GetFirst(); it != nullptr; it = it->GetNext()) {
        auto* item = static_cast<COS_DlogItem_Uni*>(it);
        // A tab item is not a target itself; its current page is searched in its place. The first
        // dialog has depth 0 and a page is entered while depth is below 16, so page levels 1 to 16
        // are searched and deeper ones ignored.
        if (item->GetType() == kDlogItem_Tab) {
            COS_Dlog* page = CurrentPage(item);
            if (page != nullptr && depth < kMaxPageDepth && HasDropTarget(page, depth + 1))
                return true;
        } else if (IsDropTarget(item)) {
            return true;
        }
    }
    return false;
}

// Walks the items as HasDropTarget does, but returns the first one that contains the point. The
// point goes to the pages unchanged, since their items live in the same window as the tab.
COS_DlogItem_Uni* DropTargetAt(COS_Dlog* dialog, Point& where, int depth)
{
    for (CB_LLItem* it = dialog->GetFirst(); it != nullptr; it = it->GetNext()) {
        auto* item = static_cast<COS_DlogItem_Uni*>(it);
        if (item->GetType() == kDlogItem_Tab) {
            COS_Dlog* page = CurrentPage(item);
            COS_DlogItem_Uni* found =
                page != nullptr && depth < kMaxPageDepth ? DropTargetAt(page, where, depth + 1) : nullptr;
            if (found != nullptr)
                return found;
        } else if (IsDropTarget(item) && item->IsPtIn(where)) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace

short COS_Dlog_Mac::HasWindowDragItem(COS_Dlog* dialog)
{
    return HasDropTarget(dialog != nullptr ? dialog : mDlog, 0) ? 1 : 0;
}

COS_DlogItem_Uni* COS_Dlog_Mac::IsPointInDragEnableItem(COS_Dlog* dialog, Point& where)
{
    return DropTargetAt(dialog != nullptr ? dialog : mDlog, where, 0);
}

void COS_Dlog_Mac::ForgetDragTarget()
{
    // The area is marked for redrawing while mDragItem still gives the bounds. It is 4 larger on
    // each side because the highlight is drawn outside the control: 20, 20, 40, 120 becomes 16,
    // 16, 44, 124.
    if (mDragItem != nullptr && mDragItem->GetControl() != nullptr && mWindow != nullptr) {
        Rect bounds{};
        GetControlBounds(mDragItem->GetControl(), &bounds);
        InsetRect(&bounds, -4, -4);
        InvalWindowRect(mWindow, &bounds);
    }
    mDragItem = nullptr;
    if (mDragHiliteRgn != nullptr)
        DrawThemeFocusRegion(mDragHiliteRgn, false);
    SetThemeCursor(kThemeArrowCursor);
    if (mDlog != nullptr)
        mDlog->OS_RedrawDlog();
}

short COS_Dlog_Mac::DragTrackingHandler(short, Point& where)
{
    // The old target is given up first, so one call can move the highlight from one item directly
    // to the next. While the mouse stays inside the same item neither block runs and nothing is
    // redrawn.
    if (mDragItem != nullptr && !mDragItem->IsPtIn(where))
        ForgetDragTarget();
    if (mDragItem == nullptr) {
        COS_DlogItem_Uni* target = IsPointInDragEnableItem(nullptr, where);
        if (target != nullptr) {
            mDragItem = target;
            if (mDragHiliteRgn == nullptr)
                mDragHiliteRgn = NewRgn();
            Rect bounds{};
            GetControlBounds(target->GetControl(), &bounds);
            RectRgn(mDragHiliteRgn, &bounds);
            DrawThemeFocusRegion(mDragHiliteRgn, true);
            SetThemeCursor(kThemeCopyArrowCursor);
        }
    }
    return 0;
}

OSErr COS_Dlog_Mac::DragTrackingHandler(DragTrackingMessage message, WindowRef window, void* reference, DragRef drag)
{
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    // The reference is a bare pointer to the platform object. It is used only after the manager
    // has found both the window and this pointer among its dialogs; otherwise the message is
    // ignored.
    if (manager == nullptr || manager->FindDlog(window) == nullptr ||
        manager->FindCOS_Dlog_Uni(static_cast<COS_Dlog_Uni*>(reference)) == nullptr)
        return noErr;
    auto* platform = static_cast<COS_Dlog_Mac*>(reference);
    switch (message) {
    case kDragTrackingEnterHandler:
        return platform->HasWindowDragItem(nullptr) ? static_cast<OSErr>(noErr) : static_cast<OSErr>(dragNotAcceptedErr);
    case kDragTrackingEnterWindow:
    case kDragTrackingInWindow:
    case kDragTrackingLeaveWindow: {
        if (platform->mBaseDialog != nullptr) {
            if (message == kDragTrackingInWindow)
                platform->mBaseDialog->SetDragInWindow(true);
            else if (message == kDragTrackingLeaveWindow)
                platform->mBaseDialog->SetDragInWindow(false);
        }
        Point mouse{0, 0}, pinned{0, 0};
        GetDragMouse(drag, &mouse, &pinned);
        Rect content{};
        GetWindowBounds(window, kWindowContentRgn, &content);
        // The mouse comes in screen coordinates, while the items use those of the window's
        // content. With the content at top 100 and left 200, a mouse at v 150 and h 260 becomes 50
        // and 60. After the mouse has left the window the point lies outside the old target, so
        // that target is dropped.
        Point local{static_cast<short>(mouse.v - content.top), static_cast<short>(mouse.h - content.left)};
        platform->DragTrackingHandler(message, local);
        return noErr;
    }
    case kDragTrackingLeaveHandler:
        SetThemeCursor(kThemeArrowCursor);
        if (platform->mBaseDialog != nullptr)
            platform->mBaseDialog->SetDragInWindow(false);
        return noErr;
    default:
        return noErr;
    }
}

short COS_Dlog_Mac::DragReceiveHandler(CString& list)
{
    ZIM_TraceInfo("COS_Dlog_Mac::DragReceiveHandler", kSourceFile, __LINE__);
    CWString wide;
    wide.SetUTF8(list.Get());
    if (mDragItem != nullptr) {
        PlayThemeSound(kThemeSoundDragTargetDrop);
        // The target may lie on a tab page, and its number counts within that page's dialog, so
        // the page is told and not the dialog owning the window. Dialog, number and serial are
        // copied first, because the hook may delete the item and the dialog.
        COS_Dlog* target = mDragItem->GetDlog() != nullptr ? mDragItem->GetDlog() : mDlog;
        long itemNo = mDragItem->GetItemNo();
        unsigned long serial = target->GetSerial();
        target->WAPDragFile(itemNo, wide);
        COS_DlogMgr* manager = ZIM_GetDlogMgr();
        // The hook exists for wide and narrow text and is called with both, wide first. The second
        // call is made only if the dialog survived the first; the serial guards against a new
        // dialog that has come to lie at the same address.
        if (manager != nullptr && manager->FindLiveDlog(target, serial) != nullptr)
            target->WAPDragFile(itemNo, list);
    }
    SetThemeCursor(kThemeArrowCursor);
    return 0;
}

OSErr COS_Dlog_Mac::DragReceiveHandler(WindowRef window, void* reference, DragRef drag)
{
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager == nullptr || manager->FindDlog(window) == nullptr ||
        manager->FindCOS_Dlog_Uni(static_cast<COS_Dlog_Uni*>(reference)) == nullptr)
        return dragNotAcceptedErr;
    auto* platform = static_cast<COS_Dlog_Mac*>(reference);
    // A window without drop targets takes no files.
    if (!platform->HasWindowDragItem(nullptr))
        return dragNotAcceptedErr;
    SetThemeCursor(kThemeWatchCursor);
    UInt16 count = 0;
    OSErr err = CountDragItems(drag, &count);
    CString list;
    for (UInt16 index = 1; err == noErr && index <= count; ++index) {
        DragItemRef itemRef = 0;
        err = GetDragItemReferenceNumber(drag, index, &itemRef);
        if (err != noErr)
            break;
        char promise[14];
        Size promiseSize = sizeof promise;
        GetFlavorData(drag, itemRef, flavorTypePromiseHFS, promise, &promiseSize, 0);   // a promise may be absent
        HFSFlavor file{};
        Size size = sizeof file;
        // The file flavor is required: one dragged item without it ends the loop, and the whole
        // drop is refused with that error, including files already collected. The promise read
        // before it is not evaluated.
        err = GetFlavorData(drag, itemRef, flavorTypeHFS, &file, &size, 0);
        if (err != noErr)
            break;
        CString path;
        path.SetFSSpec(file.fileSpec, 1024);
        // Each file's path is followed by a new row, so the list holds one path to a row.
        list.Add(path.Get());
        list.AddRow();
    }
    if (err != noErr) {
        SetThemeCursor(kThemeArrowCursor);
        return err;
    }
    // Dialog and serial are kept in locals because the drop hooks may close the dialog. After them
    // the platform object is touched only if the manager still finds that dialog with that serial,
    // and the window is selected only if it is still valid.
    unsigned long serial = platform->mDlog->GetSerial();
    COS_Dlog* owner = platform->mDlog;
    platform->DragReceiveHandler(list);
    SetThemeCursor(kThemeArrowCursor);
    gSetMouseCursor = 20;
    if (manager->FindLiveDlog(owner, serial) != nullptr)
        platform->OS_RedrawDlogOW();
    if (IsValidWindowPtr(window))
        SelectWindow(window);
    return noErr;
}

// --- Deferred deletion --------------------------------------------------------------------

void DeleteClosed_COS_Dlog()
{
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager == nullptr)
        return;
    // Deleting a dialog changes the list being walked, and its destructor may remove more entries,
    // so the walk starts again from the front after a deletion. The loop ends with the first full
    // walk that deletes nothing.
    bool deleted = true;
    while (deleted) {
        deleted = false;
        for (CB_LLItem* it = manager->GetFirst(); it != nullptr; it = it->GetNext()) {
            auto* dialog = static_cast<COS_Dlog*>(it);
            auto* object = dialog->GetOS_Dlog() != nullptr
                               ? static_cast<BaseDialog*>(dialog->GetOS_Dlog()->GetWindowObject())
                               : nullptr;
            // A dialog goes when it is marked, none of its event handlers is still running and the
            // window object names it as its own dialog. The last test leaves out tab pages, which
            // share the parent's window object: when a marked parent has two pages, the parent
            // matches and the pages do not. A dialog with a handler still active stays until a
            // later call.
            if (object != nullptr && object->IsDeletePending() && object->GetEventHandlerStackDeep() == 0 &&
                object->GetCOS_Dlog() == dialog) {
                delete dialog;
                deleted = true;
                break;
            }
        }
    }
}
