// HIWebView.cpp — web views as toolkit views: the view record of the toolkit plus the
// WebView it holds, released by the view's dispose event.
#include "WebKit/HIWebView.h"

#include <unordered_map>

#include "HIToolbox/QMToolkit.h"

namespace {

// Builds toolkit controls that each carry a WebView and pairs the two in one process-wide map.
// HIWebViewCreate fills the map, HIWebViewGetWebView reads it, and the control's dispose event
// empties it. The map holds the reference that alloc gave, so a WebView pointer handed out is good
// only while its control lives.
std::unordered_map<ControlRef, WebView*>& WebViews()
{
    static std::unordered_map<ControlRef, WebView*> views;
    return views;
}

OSStatus DisposeWebView(EventHandlerCallRef, EventRef, void* view)
{
    auto it = WebViews().find(static_cast<ControlRef>(view));
    if (it != WebViews().end()) {
        it->second->release();
        WebViews().erase(it);
    }
    // Reported as not handled, so the event still reaches the control's other handlers.
    return eventNotHandledErr;
}

}  // namespace

OSStatus HIWebViewCreate(HIViewRef* outView)
{
    if (outView == nullptr)
        return paramErr;
    *outView = nullptr;
    WebView* web = WebView::alloc();
    if (web == nullptr)
        return memFullErr;
    web->initWithFrame(CGRect{{0, 0}, {0, 0}});
    Rect empty{};
    ControlRef view = qm_toolkit::MakeControl(nullptr, kHIWebViewKind, &empty, nullptr);
    view->visible = false;
    // Entered before the handler is installed, so a dispose event finds its WebView.
    WebViews()[view] = web;
    static const EventTypeSpec kDispose{kEventClassControl, kEventControlDispose};
    InstallControlEventHandler(view, &DisposeWebView, 1, &kDispose, view, nullptr);
    *outView = view;
    return noErr;
}

WebView* HIWebViewGetWebView(HIViewRef inView)
{
    if (!qm_toolkit::IsLiveControl(inView))
        return nullptr;
    auto it = WebViews().find(inView);
    return it != WebViews().end() ? it->second : nullptr;
}
