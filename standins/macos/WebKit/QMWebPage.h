// QMWebPage.h — inside the stand-in: the page a web view shows, read, laid out and drawn by
// the HTML engine (litehtml) over cairo. The page is read when the view is told to load it
// (and again when it asks to be reloaded, <meta http-equiv="refresh">), but handed to the
// engine again only when its file changed or the view's size did; the engine parses, lays out
// and draws it apart from the program (QMPageProcess.h), within a bound on its time and
// memory (the views of one window render share its time), and a window render of an
// unchanged page costs one copy of its pixels. A page that cannot be shown (missing, not a
// local file, too large, too deep, too slow or too large to draw) is a blank view with a line
// that says why; one stopped in its drawing is not read or drawn again until its file changes.
#pragma once
#include <cairo.h>

#include <memory>
#include <string>

#include "WebKit/QMPageFiles.h"
#include "WebKit/QMPageProcess.h"

namespace qm_web {

// The largest page file shown, in bytes.
constexpr size_t kMaxPageBytes = 1024 * 1024;

class QMWebPage {
public:
    QMWebPage();
    ~QMWebPage();
    QMWebPage(const QMWebPage&) = delete;
    QMWebPage& operator=(const QMWebPage&) = delete;

    // Paints the page at url into the box of cr (x, y, width × height). loads counts the load
    // requests the view was given: a new count reads the page's file again when it changed;
    // now is the toolkit clock, for the page's own reloads; budget is what the window render
    // may still spend on drawing pages.
    void Paint(cairo_t* cr, double x, double y, int width, int height, const std::string& url, long loads, double now,
               DrawBudget& budget);

    // Shows the HTML as the page at pagePath (its references are found beside it, and only
    // inside its folder's tree): scanned and kept for the engine, or refused with the reason
    // as the error. The next Paint has it laid out and drawn. What a file load does after the
    // read.
    void ShowHTML(const std::string& html, const std::string& pagePath);

    // Has the page laid out for a view of width × height and drawn into the pixels Paint
    // copies, only when that is not already done for that size and page; a drawing stopped
    // at its bounds leaves the view blank with the reason as the error, and one postponed for
    // want of the render's time leaves it blank until the next render draws it.
    void Render(int width, int height, DrawBudget& budget);
    // The same with a budget of its own.
    void Render(int width, int height);

    // Why the page is not shown; empty while it is.
    const std::string& Error() const { return mError; }
    long Parses() const { return mParses; }
    long Layouts() const { return mLayouts; }
    long Draws() const { return mDraws; }
    // The height of the laid-out page, in pixels; 0 without one.
    long ContentHeight() const { return mContentHeight; }
    // How the page's last drawing by the engine ended.
    DrawOutcome LastDrawing() const { return mLastDrawing; }

private:
    void Update(const std::string& url, long loads, double now);
    void Read();
    void Fail(const std::string& why);
    void Pixels(int width, int height);
    void Draw(int width, int height, DrawBudget& budget);
    void DrawError();

    std::string mURL, mPath, mRoot;
    std::string mHtml;   // the page the engine is given; empty without one
    long mLoads = -1;
    FileStamp mStamp;
    double mReadAt = 0, mRefresh = -1;
    bool mDrawn = false;
    bool mStopped = false;   // the drawing of the page read last was stopped at its bounds
    cairo_surface_t* mPixels = nullptr;
    std::string mError;
    long mContentHeight = 0;
    DrawOutcome mLastDrawing = DrawOutcome::None;
    long mParses = 0, mLayouts = 0, mDraws = 0;
};

// The engine's own style sheet: how HTML's elements look before a page styles them.
extern const char* const kDefaultPageStyle;

}  // namespace qm_web
