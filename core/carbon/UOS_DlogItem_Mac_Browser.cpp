// UOS_DlogItem_Mac_Browser.cpp — COS_DlogItem_Mac_Browser: a web view in a user pane that
// shows the item's title as its first address; and the frame drawn around web views.
#include "carbon/UOS_DlogItem_Mac.h"

#include <WebKit/WebView.h>

#include "platform/CocoaWrapperWebView.h"

namespace {

enum : UInt32 { kBrowserPaneFeatures = 0x59E };
enum : OSType { kBrowserPropertyTag = 0x7A696D45 };   // 'zimE'

WebView* ViewOf(void* view)
{
    return view != nullptr ? static_cast<WebView*>(static_cast<QMCFObject*>(view)) : nullptr;
}

// A web view inside the pane that follows the pane's size; null when none could be made.
void* CreateBrowserView(ControlRef pane)
{
    WrapperInitWebEngineOnce();
    Rect bounds{};
    GetControlBounds(pane, &bounds);
    CGRect frame{{0, 0}, {static_cast<double>(bounds.right - bounds.left),
                          static_cast<double>(bounds.bottom - bounds.top)}};
    WebView* web = WebView::alloc()->initWithFrame(frame);
    if (web == nullptr)
        return nullptr;
    web->setSuperview(pane);
    web->setHidden(false);
    void* view = static_cast<QMCFObject*>(web);
    AppyBindToControlLayout(view, pane);
    return view;
}

}  // namespace

COS_DlogItem_Mac_Browser::COS_DlogItem_Mac_Browser(COS_Dlog* dialog, long itemNo)
    : COS_DlogItem_Mac_Control(dialog, itemNo)
{
}

COS_DlogItem_Mac_Browser::~COS_DlogItem_Mac_Browser()
{
    // The view is the item's own; the pane goes with the window.
    if (WebView* web = ViewOf(mWebView))
        web->release();
}

short COS_DlogItem_Mac_Browser::CreateOW(char* title, long, long, long top, long left, long bottom, long right)
{
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    OSStatus err = Tagged(CreateUserPaneControl(OwnerWindow(), &bounds, kBrowserPaneFeatures, &mControl));
    if (err != noErr)
        return static_cast<short>(err);
    mWebView = CreateBrowserView(mControl);
    LoadURL(title);
    return 0;
}

short COS_DlogItem_Mac_Browser::LoadURL(char* url)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, url != nullptr ? url : "", kCFStringEncodingMacRoman);
    CFURLRef address = text != nullptr ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr;
    if (text != nullptr)
        CFRelease(text);
    if (address == nullptr)
        return 0;
    void* view = mWebView != nullptr ? mWebView : static_cast<void*>(mControl);
    short result = WrapperLoadBrowserURL(view, CFURLGetString(address), (mStyle & kBrowserStyleNoScrolling) != 0);
    CFRelease(address);
    return result;
}

short COS_DlogItem_Mac_Browser::InstallControlProperty()
{
    if (mControl == nullptr)
        return paramErr;
    UInt32 size = 0;
    if (GetControlPropertySize(mControl, kBrowserPropertyTag, kBrowserPropertyTag, &size) == noErr)
        return 0;
    OpaqueControlRef** field = &mControl;
    return static_cast<short>(
        SetControlProperty(mControl, kBrowserPropertyTag, kBrowserPropertyTag, sizeof field, &field));
}

void COS_DlogItem_Mac_Browser::ReSizeOW(Rect& frame, short redraw)
{
    InstallControlProperty();
    COS_DlogItem_Mac_Control::ReSizeOW(frame, redraw);
}

void COS_DlogItem_Mac_Browser::WAPDlogReSizeAdjustItemSizeOW(long dx, long dy, long width, long height)
{
    InstallControlProperty();
    COS_DlogItem_Mac_Control::WAPDlogReSizeAdjustItemSizeOW(dx, dy, width, height);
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
        CallNextEventHandler(callRef, event);
        Rect frame{-1, -1, static_cast<short>(height + 1), static_cast<short>(width + 1)};
        DrawThemeEditTextFrame(&frame, IsControlActive(control) ? kThemeStateActive : kThemeStateInactive);
        return noErr;
    }
    if (GetEventKind(event) == kEventControlGetPartRegion) {
        ControlPartCode part = 0;
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
        RgnHandle region = nullptr;
        if (part == -1 &&
            GetEventParameter(event, QMFourChar("rgn "), typeWildCard, nullptr, sizeof region, nullptr, &region) ==
                noErr &&
            region != nullptr) {
            Rect structure{-5, -5, static_cast<short>(height + 5), static_cast<short>(width + 5)};
            RectRgn(region, &structure);
            return noErr;
        }
    }
    return CallNextEventHandler(callRef, event);
}
