// WebView.h — the web view of the stand-in: a model of a WebKit view with its frame, its
// superview, visibility, its main frame's loaded URLs and scrolling, and the layout binding
// that makes it follow a view's size. The window renderer draws the page of its last URL
// when that is a local file (QMWebPage); nothing is fetched from the network.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CoreFoundation/CFURL.h"
#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"

enum : CFTypeID { kQMNSTypeWebView = 0x57420001 };

// The one-time set-up of the web engine for use inside Carbon windows.
void WebInitForCarbon();

class WebView;
namespace qm_web {
class QMWebPage;
}

// The view's main frame: the requests it was asked to load, and its scrolling.
class WebFrame {
public:
    // Records the URL; the view's page reads it when it is next drawn (a local file only).
    void loadRequest(CFURLRef url);
    void setAllowsScrolling(bool allows) { mAllowsScrolling = allows; }
    bool allowsScrolling() const { return mAllowsScrolling; }
    const std::vector<std::string>& loadedURLs() const { return mLoaded; }

private:
    bool mAllowsScrolling = true;
    std::vector<std::string> mLoaded;
};

class WebView;
// The live web views that are subviews of the view, oldest first (the window renderer draws
// them in their view).
std::vector<WebView*> QMWebViewsIn(const void* superview);

class WebView : public NSObject {
public:
    static WebView* alloc();
    WebView* initWithFrame(CGRect frame);

    CGRect frame() const { return mFrame; }
    void setFrame(CGRect frame) { mFrame = frame; }
    bool isHidden() const { return mHidden; }
    void setHidden(bool hidden) { mHidden = hidden; }
    // The view (a Carbon control or view) this one is a subview of; null for none.
    void* superview() const { return mSuperview; }
    void setSuperview(void* parent) { mSuperview = parent; }
    WebFrame* mainFrame() { return &mMainFrame; }

    // Binds each side of the view to an edge of another view: top and left to its minimum
    // edges, bottom and right to its maximum edges. 0.
    OSStatus bindLayoutToView(void* view);
    void* layoutBinding() const { return mLayoutBinding; }

    // The page the view shows, made at the first call; null without memory.
    qm_web::QMWebPage* page();

    ~WebView() override;

private:
    WebView();
    CGRect mFrame = {{0, 0}, {0, 0}};
    bool mHidden = true;
    void* mSuperview = nullptr;
    void* mLayoutBinding = nullptr;
    WebFrame mMainFrame;
    std::unique_ptr<qm_web::QMWebPage> mPage;
};
