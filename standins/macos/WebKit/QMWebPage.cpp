// QMWebPage.cpp — a web view's page: checked and read when loaded, and parsed, laid out and
// drawn by the HTML engine apart from the program once per change of its file or size, into
// pixels kept for the window renders that follow.
#include "WebKit/QMWebPage.h"

#include <litehtml/litehtml.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "WebKit/QMPageCanvas.h"
#include "WebKit/QMPageScan.h"

namespace qm_web {

namespace {

// The engine's default styles, parsed once for every page; null without memory.
litehtml::context* EngineContext()
{
    static litehtml::context* context = [] {
        auto* made = new (std::nothrow) litehtml::context;
        if (made != nullptr)
            made->load_master_stylesheet(kDefaultPageStyle);
        return made;
    }();
    return context;
}

// The fonts the engine asks for are found once in this process, so that each drawing apart
// from it starts with the font configuration read.
void FindFontsOnce()
{
    static const bool found = [] {
        QMPageCanvas canvas;
        litehtml::font_metrics metrics;
        canvas.delete_font(canvas.create_font(canvas.get_default_font_name(), canvas.get_default_font_size(), 400,
                                              litehtml::fontStyleNormal, 0, &metrics));
        return true;
    }();
    (void)found;
}

// The text broken at spaces into lines no wider than width, drawn from the top left.
void Wrapped(cairo_t* cr, const std::string& text, double width)
{
    double y = 14;
    std::string line;
    size_t at = 0;
    auto flush = [&] {
        cairo_move_to(cr, 6, y);
        cairo_show_text(cr, line.c_str());
        y += 13;
        line.clear();
    };
    while (at < text.size()) {
        size_t space = text.find(' ', at);
        std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        std::string tried = line.empty() ? word : line + " " + word;
        cairo_text_extents_t e;
        cairo_text_extents(cr, tried.c_str(), &e);
        if (!line.empty() && e.x_advance > width - 12) {
            flush();
            line = word;
        } else {
            line = tried;
        }
    }
    if (!line.empty())
        flush();
}

// What the view says instead of the page: the reason first, then the page.
std::string Refusal(const std::string& page, const std::string& reason)
{
    return "The page cannot be shown: " + reason + " (" + page + ").";
}

std::string ScanProblem(const PageScan& scan)
{
    switch (scan.verdict) {
    case ScanVerdict::TooDeep:
        return "its elements are nested more than " + std::to_string(kMaxPageDepth) + " deep";
    case ScanVerdict::TooManyElements:
        return "it holds more than " + std::to_string(kMaxPageElements) + " elements";
    case ScanVerdict::TooManyCells:
        return "its tables hold more than " + std::to_string(kMaxPageTableCells) + " cells";
    case ScanVerdict::SpanTooLarge:
        return "a table cell spans more than " + std::to_string(kMaxCellSpan) + " rows or columns";
    default:
        return "";
    }
}

std::string DrawProblem(DrawOutcome outcome)
{
    switch (outcome) {
    case DrawOutcome::TooSlow:
        return "it takes longer than " + std::to_string(std::lround(PageDrawSeconds() * 1000)) + " ms to draw";
    case DrawOutcome::TooLarge:
        return "it takes more than " + std::to_string(PageDrawBytes() / (1024 * 1024)) + " MB to draw";
    default:
        return "it cannot be parsed or drawn";
    }
}

std::string ReadProblem(ReadResult result)
{
    switch (result) {
    case ReadResult::Missing:
        return "the file is not there";
    case ReadResult::NotAFile:
        return "it is not a file";
    case ReadResult::TooLarge:
        return "it is larger than " + std::to_string(kMaxPageBytes / 1024) + " KB";
    default:
        return "the file cannot be read";
    }
}

}  // namespace

QMWebPage::QMWebPage() = default;

QMWebPage::~QMWebPage()
{
    if (mPixels != nullptr)
        cairo_surface_destroy(mPixels);
}

void QMWebPage::Fail(const std::string& why)
{
    mHtml.clear();
    mError = why;
    mContentHeight = 0;
    mDrawn = false;
}

void QMWebPage::Read()
{
    mRefresh = -1;
    mStopped = false;
    mStamp = FileStamp();
    if (!PathOfFileURL(mURL, mPath))
        return Fail(mURL.empty() ? "" : Refusal(mURL, "only local files are shown"));
    std::string html;
    ReadResult read = ReadFileBounded(mPath, kMaxPageBytes, html, &mStamp);
    if (read != ReadResult::Read)
        return Fail(Refusal(mPath, ReadProblem(read)));
    ShowHTML(html, mPath);
}

void QMWebPage::ShowHTML(const std::string& html, const std::string& pagePath)
{
    mDrawn = false;
    mStopped = false;
    mContentHeight = 0;
    PageScan scan = ScanPage(html);
    mRefresh = scan.refreshSeconds;
    if (scan.verdict != ScanVerdict::Fine)
        return Fail(Refusal(pagePath, ScanProblem(scan)));
    char root[PATH_MAX];
    if (realpath(FolderOf(pagePath).c_str(), root) == nullptr)
        return Fail(Refusal(pagePath, "its folder cannot be read"));
    if (EngineContext() == nullptr)
        return Fail(Refusal(pagePath, "there is not enough memory"));
    mHtml = html;
    mPath = pagePath;
    mRoot = root;
    ++mParses;
    mError.clear();
}

void QMWebPage::Update(const std::string& url, long loads, double now)
{
    bool asked = url != mURL || loads != mLoads;
    bool due = mRefresh >= 0 && now >= mReadAt + mRefresh;
    if (!asked && !due)
        return;
    mLoads = loads;
    mReadAt = now;
    FileStamp stamp;
    // Told to load the same page again, or its time to reload came: read only a changed file,
    // whether the page is shown or its drawing was stopped.
    if (url == mURL && ((mError.empty() && !mHtml.empty()) || mStopped) && StampOf(mPath, stamp) && stamp == mStamp)
        return;
    mURL = url;
    Read();
}

// Pixels of the view's size, white.
void QMWebPage::Pixels(int width, int height)
{
    if (mPixels == nullptr || cairo_image_surface_get_width(mPixels) != width ||
        cairo_image_surface_get_height(mPixels) != height) {
        if (mPixels != nullptr)
            cairo_surface_destroy(mPixels);
        mPixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    cairo_t* cr = cairo_create(mPixels);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// The line that says why the page is not shown, on the blank view.
void QMWebPage::DrawError()
{
    if (mError.empty())
        return;
    cairo_t* cr = cairo_create(mPixels);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    Wrapped(cr, mError, cairo_image_surface_get_width(mPixels));
    cairo_destroy(cr);
}

void QMWebPage::Draw(int width, int height, DrawBudget& budget)
{
    Pixels(width, height);
    if (!mHtml.empty()) {
        FindFontsOnce();
        // Parsed, laid out and drawn apart: a page that would hold the program is stopped at
        // the bounds, and a drawing the page broke (cairo refused something) shows blank,
        // never half a page.
        PageDrawing drawing = DrawApart(mPixels, [&](cairo_t* cr) -> long {
            QMPageCanvas canvas;
            canvas.SetPage(mPath, mRoot);
            canvas.SetViewSize(width, height);
            std::shared_ptr<litehtml::document> document =
                litehtml::document::createFromUTF8(mHtml.c_str(), &canvas, EngineContext());
            if (!document)
                return -1;
            document->render(width);
            litehtml::position clip(0, 0, width, height);
            document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
            return document->height();
        }, budget);
        mLastDrawing = drawing.outcome;
        if (drawing.outcome == DrawOutcome::Postponed)
            return;   // blank, and drawn at the next render
        ++mLayouts;
        if (drawing.outcome == DrawOutcome::Drawn) {
            mContentHeight = drawing.contentHeight;
        } else {
            Fail(Refusal(mPath, DrawProblem(drawing.outcome)));
            mStopped = true;
            Pixels(width, height);
        }
    }
    DrawError();
    cairo_surface_flush(mPixels);
    ++mDraws;
    mDrawn = true;
}

void QMWebPage::Render(int width, int height)
{
    DrawBudget budget;
    Render(width, height, budget);
}

void QMWebPage::Render(int width, int height, DrawBudget& budget)
{
    if (width <= 0 || height <= 0)
        return;
    if (!mDrawn || mPixels == nullptr || width != cairo_image_surface_get_width(mPixels) ||
        height != cairo_image_surface_get_height(mPixels))
        Draw(width, height, budget);
}

void QMWebPage::Paint(cairo_t* cr, double x, double y, int width, int height, const std::string& url, long loads,
                      double now, DrawBudget& budget)
{
    if (width <= 0 || height <= 0)
        return;
    Update(url, loads, now);
    Render(width, height, budget);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, mPixels, x, y);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace qm_web
