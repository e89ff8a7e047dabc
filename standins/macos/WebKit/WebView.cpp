// WebView.cpp — the headless web view model.
#include "WebKit/WebView.h"

#include <algorithm>
#include <new>

#include "WebKit/QMWebPage.h"
#include "WebKit/testing_webkit.h"

namespace {
// Models web views without running an engine: the file keeps a count of set-ups and a list of
// unowned pointers to live views. A view joins the list in alloc and leaves it in its destructor,
// so QMWebViewsIn can pick out a superview's children by walking it. Loading only records URL
// text.
long sEngineInits = 0;
std::vector<WebView*> sLiveViews;
}

void WebInitForCarbon()
{
    ++sEngineInits;
}

long qm_testing::WebEngineInitCount()
{
    return sEngineInits;
}

void qm_testing::ResetWebEngineInitCount()
{
    sEngineInits = 0;
}

qm_testing::WebPageFacts qm_testing::InspectWebPage(WebView* view)
{
    WebPageFacts facts;
    // Asking for the page creates it if needed, so a view never drawn reports zero counts.
    qm_web::QMWebPage* page = view != nullptr ? view->page() : nullptr;
    if (page == nullptr)
        return facts;
    facts.error = page->Error();
    facts.parses = page->Parses();
    facts.layouts = page->Layouts();
    facts.draws = page->Draws();
    facts.contentHeight = page->ContentHeight();
    return facts;
}

void qm_testing::SetWebPageDrawBounds(double seconds, size_t bytes)
{
    qm_web::SetPageDrawBounds(seconds, bytes);
}

void qm_testing::ResetWebPageDrawBounds()
{
    qm_web::SetPageDrawBounds(qm_web::kPageDrawSeconds, qm_web::kPageDrawBytes);
}

void WebFrame::loadRequest(CFURLRef url)
{
    CFStringRef text = url != nullptr ? CFURLGetString(url) : nullptr;
    char buffer[4096];
    // A null URL, or one whose UTF-8 text and terminator exceed 4096 bytes, leaves the list
    // unchanged.
    if (text != nullptr && CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8))
        mLoaded.emplace_back(buffer);
}

WebView* WebView::alloc()
{
    WebView* view = new (std::nothrow) WebView();
    if (view != nullptr)
        sLiveViews.push_back(view);
    return view;
}

WebView::WebView() : NSObject(kQMNSTypeWebView) {}

qm_web::QMWebPage* WebView::page()
{
    // After a failed allocation mPage stays null, so the next call tries again.
    if (!mPage)
        mPage.reset(new (std::nothrow) qm_web::QMWebPage);
    return mPage.get();
}

WebView::~WebView()
{
    // Without this, QMWebViewsIn would dereference a destroyed view.
    sLiveViews.erase(std::remove(sLiveViews.begin(), sLiveViews.end(), this), sLiveViews.end());
}

std::vector<WebView*> QMWebViewsIn(const void* superview)
{
    std::vector<WebView*> out;
    // A null superview matches the unattached views.
    for (WebView* view : sLiveViews)
        if (view->superview() == superview)
            out.push_back(view);
    return out;
}

WebView* WebView::initWithFrame(CGRect frame)
{
    mFrame = frame;
    return this;
}

OSStatus WebView::bindLayoutToView(void* view)
{
    mLayoutBinding = view;
    return 0;
}
