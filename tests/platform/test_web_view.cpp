// test_web_view.cpp — the web view's part of the Cocoa bridge: the engine set up once, URLs
// loaded with and without scrolling, the layout bound to a control, web views inside a
// control following its bounds, and web views of their own in a window's content view.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include <HIToolbox/testing_toolkit.h>
#include <WebKit/HIWebView.h>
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

namespace {

class WebViewInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::ResetToolkit();
        Rect content{100, 100, 500, 700};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &content, &mWindow), noErr);
        Rect bounds{30, 40, 230, 440};
        ASSERT_EQ(CreateUserPaneControl(mWindow, &bounds, 0, &mPane), noErr);
    }
    void TearDown() override { qm_testing::ResetToolkit(); }

    static void* Property(ControlRef control, OSType tag)
    {
        void* value = nullptr;
        GetControlProperty(control, tag, tag, sizeof value, nullptr, &value);
        return value;
    }

    WindowRef mWindow = nullptr;
    ControlRef mPane = nullptr;
};

TEST_F(WebViewInWindow, ViewInsideAControlFollowsItsBoundsOnlyWhenTheItemMarkedIt)
{
    long inits = qm_testing::WebEngineInitCount();
    void* first = WrapperCreateBrowserView(mPane);
    ASSERT_NE(first, nullptr);
    auto* web = static_cast<WebView*>(static_cast<QMCFObject*>(first));
    EXPECT_EQ(web->superview(), static_cast<void*>(mPane));
    EXPECT_FALSE(web->isHidden());
    EXPECT_EQ(web->frame().origin.x, 40);
    EXPECT_EQ(web->frame().origin.y, 30);
    EXPECT_EQ(web->frame().size.width, 400);
    EXPECT_EQ(web->frame().size.height, 200);
    EXPECT_EQ(Property(mPane, QMFourChar("zimM")), first);
    EXPECT_LE(qm_testing::WebEngineInitCount() - inits, 1);
    long afterFirst = qm_testing::WebEngineInitCount();

    // Without the item's mark the view keeps its frame.
    SizeControl(mPane, 100, 50);
    EXPECT_EQ(web->frame().size.width, 400);
    void* field = &mPane;
    ASSERT_EQ(SetControlProperty(mPane, QMFourChar("zimE"), QMFourChar("zimE"), sizeof field, &field), noErr);
    MoveControl(mPane, 10, 20);
    EXPECT_EQ(web->frame().origin.x, 10);
    EXPECT_EQ(web->frame().origin.y, 20);
    EXPECT_EQ(web->frame().size.width, 100);
    EXPECT_EQ(web->frame().size.height, 50);

    // A second view on another control: the engine is not set up again.
    Rect other{300, 40, 380, 440};
    ControlRef pane2 = nullptr;
    ASSERT_EQ(CreateUserPaneControl(mWindow, &other, 0, &pane2), noErr);
    void* second = WrapperCreateBrowserView(pane2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(qm_testing::WebEngineInitCount(), afterFirst);
    EXPECT_EQ(WrapperCreateBrowserView(nullptr), nullptr);
    web->release();
    static_cast<WebView*>(static_cast<QMCFObject*>(second))->release();
}

TEST_F(WebViewInWindow, ViewOfItsOwnJoinsTheContentViewConverted)
{
    Rect rect{50, 60, 150, 260};
    HIViewRef view = nullptr;
    ASSERT_EQ(WrapperCreateBrowserViewComposite(mPane, &rect, &view), noErr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetControlOwner(view), mWindow);
    EXPECT_EQ(HIViewGetSuperview(view), HIViewGetRoot(mWindow));
    EXPECT_TRUE(IsControlVisible(view));
    UInt32 features = 0;
    GetControlFeatures(view, &features);
    EXPECT_EQ(features & 1u, 1u);
    // From the content view's coordinates to the control's (the pane lies at 40, 30).
    HIRect frame{};
    ASSERT_EQ(HIViewGetFrame(view, &frame), noErr);
    EXPECT_EQ(frame.origin.x, 20);
    EXPECT_EQ(frame.origin.y, 20);
    EXPECT_EQ(frame.size.width, 200);
    EXPECT_EQ(frame.size.height, 100);
    // The functions taking a view take this one too.
    EXPECT_EQ(WrapperLoadBrowserURL(view, CFSTR("https://example.org/own"), 1), 0);
    WebView* web = HIWebViewGetWebView(view);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->mainFrame()->loadedURLs(), (std::vector<std::string>{"https://example.org/own"}));
    EXPECT_FALSE(web->mainFrame()->allowsScrolling());
    // Disposing of the window takes the view and its web view with it (the leak check sees it).
    DisposeWindow(mWindow);
    EXPECT_FALSE(IsValidControlHandle(view));
}

TEST_F(WebViewInWindow, ViewOfItsOwnWithoutAWindowIsRefused)
{
    Rect rect{0, 0, 10, 10};
    HIViewRef view = reinterpret_cast<HIViewRef>(0x1);
    EXPECT_EQ(WrapperCreateBrowserViewComposite(mPane, nullptr, &view), paramErr);
    EXPECT_EQ(WrapperCreateBrowserViewComposite(mPane, &rect, nullptr), paramErr);
    // No window to join: the error, no view handed out, none left behind.
    view = nullptr;
    EXPECT_NE(WrapperCreateBrowserViewComposite(nullptr, &rect, &view), noErr);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().unownedViews, 0);
}

}  // namespace
