// WebView.cpp — the headless web view model.
#include "WebKit/WebView.h"

#include <new>

#include "WebKit/testing_webkit.h"

namespace {
long sEngineInits = 0;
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

void WebFrame::loadRequest(CFURLRef url)
{
    CFStringRef text = url != nullptr ? CFURLGetString(url) : nullptr;
    char buffer[4096];
    if (text != nullptr && CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8))
        mLoaded.emplace_back(buffer);
}

WebView* WebView::alloc()
{
    return new (std::nothrow) WebView();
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
