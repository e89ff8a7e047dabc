// CocoaWrapperWebView.cpp — web views in controls and as views of their own, their URL
// loading, layout binding and the engine's one-time set-up. Everything runs on the host's
// one thread, so the flag is not locked.
#include "platform/CocoaWrapperWebView.h"

#include <CoreFoundation/CFURL.h>
#include <WebKit/HIWebView.h>
#include <WebKit/WebView.h>

#include "foundation/CocoaWrapper.h"

namespace {

// Puts web views into Carbon windows in two ways: as a WebView object kept in a control's property
// and resized by a bounds handler, or as an HIView added to the window's content view. Both ways
// of creation run WrapperInitWebEngineOnce first, which clears this flag on its first pass.
// Loading and layout binding accept either kind as an opaque pointer and resolve it through
// ViewOf. The bounds handler finds its web view through the control's properties alone.
bool sWebEngineNeedsInit = true;

// The view feature a web view of its own turns on.
enum : HIViewFeatures { kWebViewFeatures = 1 };

// A view of its own is a live control; anything else must be a WebView object.
WebView* ViewOf(void* view)
{
    if (view == nullptr)
        return nullptr;
    if (IsValidControlHandle(static_cast<ControlRef>(view)))
        return HIWebViewGetWebView(static_cast<ControlRef>(view));
    // CFGetTypeID reads the object itself, so view must point to a live one.
    if (CFGetTypeID(view) != kQMNSTypeWebView)
        return nullptr;
    // Callers' pointers were made from a QMCFObject*, so the void* goes back to that type before
    // the downcast; a direct cast could give a wrong address.
    return static_cast<WebView*>(static_cast<QMCFObject*>(view));
}

CGRect FrameOf(const Rect& r)
{
    // Turns edges into origin and size: left 20, top 10, right 220, bottom 110 gives origin (20,
    // 10) and size 200 by 100.
    return CGRect{{static_cast<double>(r.left), static_cast<double>(r.top)},
                  {static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)}};
}

// A pointer-sized control property; null when absent.
void* PointerProperty(ControlRef control, OSType tag)
{
    void* value = nullptr;
    if (GetControlProperty(control, tag, tag, sizeof value, nullptr, &value) != noErr)
        return nullptr;
    return value;
}

}  // namespace

void WrapperInitWebEngineOnce()
{
    if (!sWebEngineNeedsInit)
        return;
    // Cleared before the set-up call, so a nested call during set-up returns at once.
    sWebEngineNeedsInit = false;
    WebInitForCarbon();
}

short WrapperLoadBrowserURL(void* view, CFStringRef url, long noScroll)
{
    CNSAutoreleasePoolMgr pool;
    WebView* web = ViewOf(view);
    if (web == nullptr || url == nullptr)
        return 0;
    CFURLRef request = CFURLCreateWithString(nullptr, url, nullptr);
    // Text that cannot be parsed as a URL ends here with the same 0 as a started load.
    if (request == nullptr)
        return 0;
    // Zero leaves the frame's setting as it is; it does not switch scrolling on.
    if (noScroll != 0)
        web->mainFrame()->setAllowsScrolling(false);
    web->mainFrame()->loadRequest(request);
    CFRelease(request);
    return 0;
}

OSStatus AppyBindToControlLayout(void* view, ControlRef control)
{
    CNSAutoreleasePoolMgr pool;
    WebView* web = ViewOf(view);
    if (web == nullptr || control == nullptr)
        return -50;
    return web->bindLayoutToView(control);
}

void* WrapperCreateBrowserView(ControlRef control)
{
    CNSAutoreleasePoolMgr pool;
    if (!IsValidControlHandle(control))
        return nullptr;
    WrapperInitWebEngineOnce();
    Rect bounds{};
    GetControlBounds(control, &bounds);
    WebView* web = WebView::alloc();
    if (web == nullptr)
        return nullptr;
    web->initWithFrame(FrameOf(bounds));
    web->setSuperview(control);
    web->setHidden(false);
    void* view = static_cast<QMCFObject*>(web);
    // The property stores the bytes of the pointer and takes no reference. ViewOf relies on the
    // QMCFObject* form stored here.
    SetControlProperty(control, kBrowserViewProperty, kBrowserViewProperty, sizeof view, &view);
    static const EventTypeSpec kBoundsChanged{kEventClassControl, kEventControlBoundsChanged};
    InstallControlEventHandler(control, &ContentBoundsChanged, 1, &kBoundsChanged, control, nullptr);
    return view;
}

OSStatus ContentBoundsChanged(EventHandlerCallRef, EventRef, void* control)
{
    CNSAutoreleasePoolMgr pool;
    ControlRef pane = static_cast<ControlRef>(control);
    // Only the presence of this property counts; its value is not used.
    if (PointerProperty(pane, kBrowserItemProperty) == nullptr)
        return 0;
    WebView* web = ViewOf(PointerProperty(pane, kBrowserViewProperty));
    if (web == nullptr)
        return 0;
    Rect bounds{};
    GetControlBounds(pane, &bounds);
    web->setFrame(FrameOf(bounds));
    return 0;
}

OSStatus WrapperCreateBrowserViewComposite(ControlRef control, Rect* rect, HIViewRef* outView)
{
    CNSAutoreleasePoolMgr pool;
    if (rect == nullptr || outView == nullptr)
        return paramErr;
    WrapperInitWebEngineOnce();
    HIViewRef view = nullptr;
    OSStatus err = HIWebViewCreate(&view);
    if (err != noErr)
        return err;
    HIViewChangeFeatures(view, kWebViewFeatures, 0);
    HIRect frame{{static_cast<double>(rect->left), static_cast<double>(rect->top)},
                 {static_cast<double>(rect->right - rect->left), static_cast<double>(rect->bottom - rect->top)}};
    HIViewRef content = nullptr;
    err = HIViewFindByID(HIViewGetRoot(GetControlOwner(control)), kHIViewWindowContentID, &content);
    // The subview is added only when the content view was found; either failure leads to the
    // disposal below.
    if (err == noErr)
        err = HIViewAddSubview(content, view);
    if (err != noErr) {
        // A view no window holds would never go away.
        DisposeControl(view);
        return err;
    }
    HIViewConvertRect(&frame, content, control);
    // A failure here still hands the view to *outView, so the caller has a view to look after even
    // with an error status. The earlier exits leave *outView untouched.
    err = HIViewSetFrame(view, &frame);
    HIViewSetVisible(view, true);
    *outView = view;
    return err;
}
