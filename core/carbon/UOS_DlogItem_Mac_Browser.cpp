// UOS_DlogItem_Mac_Browser.cpp — COS_DlogItem_Mac_Browser: a web view (in a user pane, or
// itself the control in compositing windows) that shows the item's title as its first
// address; and the frame drawn around web views.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/ZIM_CarbonRedraw.h"

#include <WebKit/WebView.h>

#include "carbon/UOS_Dlog_Mac.h"
#include "dialog/UOS_Dlog.h"
#include "platform/CocoaWrapperWebView.h"

namespace {

enum : UInt32 { kBrowserPaneFeatures = 0x59E };

WebView* ViewOf(void* view)
{
    // The pointer goes through QMCFObject before the downcast, so the compiler can apply a base
    // offset that a direct cast from void would skip.
    return view != nullptr ? static_cast<WebView*>(static_cast<QMCFObject*>(view)) : nullptr;
}

bool IsCompositing(WindowRef window)
{
    WindowAttributes attributes = 0;
    // A null window or a failed query counts as not compositing, which sends CreateOW down the
    // user pane branch.
    return window != nullptr && GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowCompositingAttribute) != 0;
}

}  // namespace

COS_DlogItem_Mac_Browser::COS_DlogItem_Mac_Browser(COS_Dlog* dialog, long itemNo)
    : COS_DlogItem_Mac_ControlOf(dialog, itemNo)
{
}

COS_DlogItem_Mac_Browser::~COS_DlogItem_Mac_Browser()
{
    // The view is the item's own; the pane goes with the window, and its bounds handler
    // must not find the view or this item again.
    if (WebView* web = ViewOf(mWebView)) {
        // The window may have disposed of the pane already, so the properties are removed only
        // from a control that is still valid. In compositing windows mWebView stays null and this
        // whole block is skipped.
        if (IsValidControlHandle(mControl)) {
            RemoveControlProperty(mControl, kBrowserViewProperty, kBrowserViewProperty);
            RemoveControlProperty(mControl, kBrowserItemProperty, kBrowserItemProperty);
        }
        web->release();
    }
}

short COS_DlogItem_Mac_Browser::CreateOW(char* title, long, long, long top, long left, long bottom, long right)
{
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    WindowRef window = OwnerWindow();
    if (IsCompositing(window)) {
        // The web view itself is the item's control, in the page's pane or the root.
        auto* platform = mDlog != nullptr ? static_cast<COS_Dlog_Mac*>(mDlog->GetOS_Dlog()) : nullptr;
        ControlRef parent = platform != nullptr ? platform->GetTabPaneControl() : nullptr;
        // Without a tab pane the view is embedded in the window's root control.
        if (parent == nullptr)
            GetRootControl(window, &parent);
        HIViewRef view = nullptr;
        OSStatus err = WrapperCreateBrowserViewComposite(parent, &bounds, &view);
        mControl = view;
        if (err != noErr)
            return static_cast<short>(err);
        static const EventTypeSpec kFrameEvents[] = {{kEventClassControl, kEventControlGetPartRegion},
                                                     {kEventClassControl, kEventControlDraw}};
        // The item travels as the handler's user data, and the handler merely tests it for null.
        InstallControlEventHandler(mControl, &DrawControlEventHandler, 2, kFrameEvents, this, nullptr);
    } else {
        // Tagged passes the creation result through, so a failed pane returns before a web view is
        // made for it.
        OSStatus err = Tagged(CreateUserPaneControl(window, &bounds, kBrowserPaneFeatures, &mControl));
        if (err != noErr)
            return static_cast<short>(err);
        mWebView = WrapperCreateBrowserView(mControl);
    }
    // The load result is dropped: an address that cannot be loaded still leaves a created item and
    // a result of 0.
    LoadURL(title);
    return 0;
}

short COS_DlogItem_Mac_Browser::LoadURL(char* url)
{
    // A null address becomes empty text, because the string call needs a valid pointer.
    CFStringRef text = CFStringCreateWithCString(nullptr, url != nullptr ? url : "", kCFStringEncodingMacRoman);
    CFURLRef address = text != nullptr ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr;
    if (text != nullptr)
        CFRelease(text);
    // The 0 returned here does not tell the caller that nothing was loaded.
    if (address == nullptr)
        return 0;
    // With a user pane the view is mWebView; in a compositing window the control itself is the
    // view.
    void* view = mWebView != nullptr ? mWebView : static_cast<void*>(mControl);
    // CFURLGetString returns a borrowed string owned by the URL, so address is released only after
    // the load call.
    short result = WrapperLoadBrowserURL(view, CFURLGetString(address), (mStyle & kBrowserStyleNoScrolling) != 0);
    CFRelease(address);
    return result;
}

short COS_DlogItem_Mac_Browser::InstallControlProperty()
{
    if (mControl == nullptr)
        return paramErr;
    UInt32 size = 0;
    // A property that is already there is kept, so calling this before every resize is cheap and
    // stores it once.
    if (GetControlPropertySize(mControl, kBrowserItemProperty, kBrowserItemProperty, &size) == noErr)
        return 0;
    // The property holds the address of the item's mControl field, not the control, so it is valid
    // only as long as the item lives. The destructor removes it for that reason.
    OpaqueControlRef** field = &mControl;
    return static_cast<short>(
        SetControlProperty(mControl, kBrowserItemProperty, kBrowserItemProperty, sizeof field, &field));
}

void COS_DlogItem_Mac_Browser::ReSizeOW(Rect& frame, short redraw)
{
    // The property must be in place before the base class changes the bounds, since the pane's
    // bounds handler looks the item up during the resize.
    InstallControlProperty();
    COS_DlogItem_Mac_ControlOf::ReSizeOW(frame, redraw);
}

void COS_DlogItem_Mac_Browser::WAPDlogReSizeAdjustItemSizeOW(long dx, long dy, long width, long height)
{
    InstallControlProperty();
    COS_DlogItem_Mac_ControlOf::WAPDlogReSizeAdjustItemSizeOW(dx, dy, width, height);
}

OSStatus DrawControlEventHandler(EventHandlerCallRef callRef, EventRef event, void* item)
{
    if (item == nullptr || GetEventClass(event) != kEventClassControl)
        return eventNotHandledErr;
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    if (control == nullptr)
        return eventNotHandledErr;
    Rect bounds{};
    GetControlBounds(control, &bounds);
    short width = static_cast<short>(bounds.right - bounds.left);
    short height = static_cast<short>(bounds.bottom - bounds.top);
    if (GetEventKind(event) == kEventControlDraw) {
        // The content is drawn first, so that the frame lands on top of it.
        CallNextEventHandler(callRef, event);
        // Drawing uses the control's own coordinates, with 0,0 at its top left, so only the size
        // of the bounds matters. The frame lies one pixel outside on each side: a view 100 wide
        // and 50 high gives top -1, left -1, bottom 51, right 101.
        Rect frame{-1, -1, static_cast<short>(height + 1), static_cast<short>(width + 1)};
        DrawThemeEditTextFrame(&frame, IsControlActive(control) ? kThemeStateActive : kThemeStateInactive);
        return noErr;
    }
    if (GetEventKind(event) == kEventControlGetPartRegion)
        return ZIM_ViewStructureRegion(callRef, event, control);
    return CallNextEventHandler(callRef, event);
}
