// test_web_view.cpp — the web view's part of the Cocoa bridge: the engine set up once, URLs
// loaded with and without scrolling, the layout bound to a control.
#include <gtest/gtest.h>

#include <WebKit/WebView.h>
#include <WebKit/testing_webkit.h>

#include <string>
#include <vector>

#include "platform/CocoaWrapperWebView.h"

TEST(WebViewBridge, EngineIsSetUpOnceAndUrlsAreRecorded)
{
    long before = qm_testing::WebEngineInitCount();
    WrapperInitWebEngineOnce();
    WrapperInitWebEngineOnce();
    EXPECT_LE(qm_testing::WebEngineInitCount() - before, 1);
    long after = qm_testing::WebEngineInitCount();
    WrapperInitWebEngineOnce();
    EXPECT_EQ(qm_testing::WebEngineInitCount(), after);

    WebView* view = WebView::alloc()->initWithFrame(CGRectMake(0, 0, 300, 200));
    EXPECT_EQ(WrapperLoadBrowserURL(view, CFSTR("https://example.org/help?page=1"), 0), 0);
    EXPECT_TRUE(view->mainFrame()->allowsScrolling());
    EXPECT_EQ(WrapperLoadBrowserURL(view, CFSTR("file:///tmp/about.html"), 1), 0);
    EXPECT_FALSE(view->mainFrame()->allowsScrolling());
    EXPECT_EQ(view->mainFrame()->loadedURLs(),
              (std::vector<std::string>{"https://example.org/help?page=1", "file:///tmp/about.html"}));
    // Nothing to load into, nothing loaded.
    EXPECT_EQ(WrapperLoadBrowserURL(nullptr, CFSTR("https://example.org"), 0), 0);
    EXPECT_EQ(WrapperLoadBrowserURL(view, nullptr, 0), 0);
    EXPECT_EQ(WrapperLoadBrowserURL(const_cast<void*>(static_cast<const void*>(CFSTR("not a view"))),
                                    CFSTR("https://example.org"), 0),
              0);
    EXPECT_EQ(view->mainFrame()->loadedURLs().size(), 2u);
    view->release();
}

TEST(WebViewBridge, LayoutFollowsTheControl)
{
    WebView* view = WebView::alloc()->initWithFrame(CGRectMake(0, 0, 10, 10));
    ControlRef control = reinterpret_cast<ControlRef>(0x1000);  // only its identity is kept
    EXPECT_EQ(AppyBindToControlLayout(view, control), 0);
    EXPECT_EQ(view->layoutBinding(), static_cast<void*>(control));
    EXPECT_EQ(AppyBindToControlLayout(nullptr, control), -50);
    EXPECT_EQ(AppyBindToControlLayout(view, nullptr), -50);
    view->release();
}
