// CocoaWrapperWebView.cpp — the web view's URL loading, layout binding and the engine's
// one-time set-up. Everything runs on the host's one thread, so the flag is not locked.
#include "platform/CocoaWrapperWebView.h"

#include <CoreFoundation/CFURL.h>
#include <WebKit/WebView.h>

#include "foundation/CocoaWrapper.h"

namespace {

bool sWebEngineNeedsInit = true;

WebView* ViewOf(void* view)
{
    if (view == nullptr || CFGetTypeID(view) != kQMNSTypeWebView)
        return nullptr;
    return static_cast<WebView*>(static_cast<QMCFObject*>(view));
}

}  // namespace

void WrapperInitWebEngineOnce()
{
    if (!sWebEngineNeedsInit)
        return;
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
    if (request == nullptr)
        return 0;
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
