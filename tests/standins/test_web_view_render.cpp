// test_web_view_render.cpp — web views draw their pages: a page's word and coloured block come
// out as cairo draws them, its GIF picture pixel for pixel and a style sheet of its folder
// applied, while nothing outside its folder tree is read; an unchanged page is neither read
// nor laid out again, a changed one is read at the next load or when its own refresh is due;
// and a page that is huge, hostile or not a local file is a blank view that says why.
// The quick pass that bounds a page before the HTML engine parses it is checked against the
// parser's own tree.
// With QM_KEEP_RENDERS=<folder> the windows of these tests are also written there as PNGs.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include "WebKit/HIWebView.h"
#include "WebKit/QMPageProcess.h"
#include "WebKit/QMPageScan.h"
#include "WebKit/testing_webkit.h"
#include "WebKit/WebView.h"
#include "page_tree_test_support.h"
#include "qm_test_support.h"
#include "render_test_support.h"
#include "toolkit_test_support.h"
#include "word_test_support.h"

using qm_test::CfText;
using qm_test::IsInk;
using qm_test::ToolkitTest;
using qm_testing::WindowImage;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// --- A GIF written out from the format's own layout ----------------------------------------

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// A GIF89a of width × height pixels of the palette's indices (four colours, 0xRRGGBB), with
// `transparent` as its transparent index (-1 for none). Its LZW codes stay 3 bits wide: a
// clear code before every second pixel keeps the code table from growing to 8 entries.
std::string Gif(unsigned width, unsigned height, const uint32_t (&palette)[4], const std::vector<int>& indices,
                int transparent)
{
    std::string g = "GIF89a";
    Put16(g, width);                       // logical screen width
    Put16(g, height);                      // and height
    g += static_cast<char>(0x91);          // a global colour table of 2^(1+1) entries
    g += '\0';                             // background index
    g += '\0';                             // pixel aspect
    for (uint32_t c : palette) {
        g += static_cast<char>(c >> 16);
        g += static_cast<char>(c >> 8);
        g += static_cast<char>(c);
    }
    g += "\x21\xF9\x04";                   // graphic control extension, 4 bytes
    g += static_cast<char>(transparent >= 0 ? 1 : 0);
    Put16(g, 0);                           // delay
    g += static_cast<char>(transparent >= 0 ? transparent : 0);
    g += '\0';
    g += '\x2C';                           // image descriptor
    Put16(g, 0);
    Put16(g, 0);
    Put16(g, width);
    Put16(g, height);
    g += '\0';                             // no local table, not interlaced
    g += '\x02';                           // LZW minimum code size: clear 4, end 5
    std::vector<int> codes;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(indices[i]);
    }
    codes.push_back(5);
    std::string data;
    unsigned bits = 0, count = 0;
    for (int code : codes) {               // 3 bits each, least significant first
        bits |= static_cast<unsigned>(code) << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data += static_cast<char>(bits & 0xFF);
    for (size_t at = 0; at < data.size(); at += 255) {
        std::string block = data.substr(at, 255);
        g += static_cast<char>(block.size());
        g += block;
    }
    g += '\0';                             // end of the image data
    g += '\x3B';                           // trailer
    return g;
}

// Puts back the bounds a page's drawing runs with when the test that changed them ends.
struct DrawBoundsPutBack {
    ~DrawBoundsPutBack() { qm_testing::ResetWebPageDrawBounds(); }
};

// --- The fixture ---------------------------------------------------------------------------

constexpr short kViewLeft = 20, kViewTop = 30, kViewWidth = 300, kViewHeight = 200;

class WebViewRenderTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_TRUE(mRoot.Make("qm-webview-"));
        Rect bounds{100, 100, 400, 600};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute | kWindowCompositingAttribute, &bounds,
                                  &mWindow),
                  noErr);
        ShowWindow(mWindow);
        HIViewRef content = nullptr;
        ASSERT_EQ(HIViewFindByID(HIViewGetRoot(mWindow), kHIViewWindowContentID, &content), noErr);
        ASSERT_EQ(HIWebViewCreate(&mView), noErr);
        ASSERT_EQ(HIViewAddSubview(content, mView), noErr);
        HIRect frame{{kViewLeft, kViewTop}, {kViewWidth, kViewHeight}};
        HIViewSetFrame(mView, &frame);
        HIViewSetVisible(mView, true);
        mWeb = HIWebViewGetWebView(mView);
        ASSERT_NE(mWeb, nullptr);
    }
    void TearDown() override
    {
        DisposeWindow(mWindow);
        ToolkitTest::TearDown();
    }

    // A file of the test's folder, made with the folders it needs.
    std::string Place(const std::string& name, const std::string& bytes)
    {
        std::string path = mRoot.Path() + "/" + name;
        qm_test::MakeFolders(path.substr(0, path.rfind('/')));
        WriteText(path, bytes);
        return path;
    }

    // Tells the view to load the URL, as the browser item does.
    void Load(const std::string& url)
    {
        CFURLRef address = CFURLCreateWithString(nullptr, CfText(url.c_str()), nullptr);
        ASSERT_NE(address, nullptr) << url;
        mWeb->mainFrame()->loadRequest(address);
        CFRelease(address);
    }

    WindowImage Render(const std::string& name)
    {
        WindowImage image;
        EXPECT_TRUE(qm_testing::RenderWindow(mWindow, image));
        if (const char* keep = std::getenv("QM_KEEP_RENDERS"))
            qm_testing::RenderWindowToPNG(mWindow, std::string(keep) + "/" + name + ".png");
        return image;
    }

    // A pixel of the page: (h, v) from the view's top left.
    static uint32_t Page(const WindowImage& image, long h, long v)
    {
        return image.AtContent(kViewLeft + h, kViewTop + v) & 0xFFFFFF;
    }

    // Pixels of the page's rectangle that are not of the colour.
    static long Unlike(const WindowImage& image, long left, long top, long right, long bottom, uint32_t rgb)
    {
        long n = 0;
        for (long v = top; v < bottom; ++v)
            for (long h = left; h < right; ++h)
                n += Page(image, h, v) != rgb ? 1 : 0;
        return n;
    }

    qm_test::TempFolder mRoot;
    WindowRef mWindow = nullptr;
    HIViewRef mView = nullptr;
    WebView* mWeb = nullptr;
};

TEST_F(WebViewRenderTest, ShowsThePagesWordAndColouredBlockAsCairoDrawsThem)
{
    // Under a folder with a blank in its name, reached by an escaped URL as the browser item
    // makes it.
    Place("Old Job/HTML/info.html", "<!DOCTYPE html><html><head><style>body{margin:10px}"
                                    "#block{width:60px;height:30px;background:#1e90ff}"
                                    "ul{margin:6px 0 0 0;padding:0;list-style:none;font:20px sans-serif}"
                                    "li.red{color:#c00000}</style></head><body><div id=\"block\"></div>"
                                    "<ul><li>Harbour</li><li class=\"red\">Lighthouse</li></ul></body></html>");
    Load("file://" + mRoot.Path() + "/Old%20Job/HTML/info.html");
    WindowImage image = Render("web-word-and-block");
    EXPECT_EQ(qm_testing::InspectWebPage(mWeb).error, "");
    // The block: exactly its colour over its 60 × 30 pixels, and the page's white around it.
    EXPECT_EQ(Unlike(image, 10, 10, 70, 40, 0x1E90FF), 0) << "the block";
    EXPECT_EQ(Unlike(image, 70, 10, 90, 40, 0xFFFFFF), 0) << "right of the block";
    EXPECT_EQ(Unlike(image, 10, 4, 70, 10, 0xFFFFFF), 0) << "above the block";
    // The words, as cairo draws them in DejaVu Sans at 20 pixels, on the lines below the block:
    // the second in the red its class gives it.
    auto page = [&](long h, long v) { return Page(image, h, v); };
    qm_test::DrawnWord word = qm_test::DrawWord("Harbour", 20);
    std::pair<long, long> at = qm_test::FindWord(page, word, 4, 40, kViewWidth - 2, kViewHeight - 2);
    EXPECT_EQ(at.first, 10) << "the word's left edge is the body's";
    EXPECT_GE(at.second, 46) << "below the block and its margin";
    EXPECT_LE(at.second, 52);
    qm_test::DrawnWord red = qm_test::DrawWord("Lighthouse", 20);
    std::pair<long, long> redAt = qm_test::FindWord(page, red, 4, 40, kViewWidth - 2, kViewHeight - 2, 0xC00000);
    EXPECT_EQ(redAt.first, 10);
    EXPECT_EQ(redAt.second, at.second + word.height) << "on the next line";
}

TEST_F(WebViewRenderTest, DrawsTheFoldersPicturesAndStyleSheetsAndNothingFromOutsideIt)
{
    const uint32_t palette[4] = {0xE02020, 0x20B040, 0x2040E0, 0x000000};
    // 4 × 2: red green blue (transparent) / blue (transparent) green red.
    Place("site/pages/dot.gif", Gif(4, 2, palette, {0, 1, 2, 3, 2, 3, 1, 0}, 3));
    Place("site/pages/style/page.css", ".inside{background:#00aa00}");
    Place("site/outside.gif", Gif(4, 2, palette, {0, 0, 0, 0, 0, 0, 0, 0}, -1));
    Place("site/outside.css", ".outside{background:#ff00ff}");
    ASSERT_EQ(symlink((mRoot.Path() + "/site/outside.gif").c_str(), (mRoot.Path() + "/site/pages/link.gif").c_str()), 0);
    Place("site/pages/p.html",
          "<html><head><link rel=\"stylesheet\" href=\"style/page.css\">"
          "<link rel=\"stylesheet\" href=\"../outside.css\">"
          "<style>body{margin:10px} img, div{display:block;width:20px;height:10px;margin-bottom:4px}</style></head><body>"
          "<img src=\"dot.gif\" style=\"width:4px;height:2px\">"
          "<img src=\"../outside.gif\"><img src=\"link.gif\"><img src=\"" +
              mRoot.Path() + "/site/outside.gif\">"
                             "<div class=\"inside\"></div><div class=\"outside\"></div></body></html>");
    Load("file://" + mRoot.Path() + "/site/pages/p.html");
    WindowImage image = Render("web-folder-files");
    // The picture at its own size, pixel for pixel; its transparent pixels show the page.
    const uint32_t want[2][4] = {{0xE02020, 0x20B040, 0x2040E0, 0xFFFFFF}, {0x2040E0, 0xFFFFFF, 0x20B040, 0xE02020}};
    for (long v = 0; v < 2; ++v)
        for (long h = 0; h < 4; ++h)
            EXPECT_EQ(Page(image, 10 + h, 10 + v), want[v][h]) << "picture pixel " << h << "," << v;
    // The pictures outside the tree (climbing out, a link leading out, an absolute path) and
    // the style sheet outside it leave their boxes blank.
    EXPECT_EQ(Unlike(image, 10, 16, 30, 58, 0xFFFFFF), 0) << "a picture from outside the folder tree";
    EXPECT_EQ(Unlike(image, 10, 58, 30, 68, 0x00AA00), 0) << "the style sheet of the folder";
    EXPECT_EQ(Unlike(image, 10, 72, 30, 82, 0xFFFFFF), 0) << "a style sheet from outside the folder tree";
}

// A picture drawn at another size than its own is stretched to that size on each axis: each of
// its pixels covers its share of the box (the middle of each share, away from the blending at
// its edges, holds the pixel's colour), and nothing of it spills past the box.
TEST_F(WebViewRenderTest, APictureDrawnAtAnotherSizeIsStretchedToItsBox)
{
    const uint32_t palette[4] = {0xE02020, 0x20B040, 0x2040E0, 0x000000};
    Place("site/dot.gif", Gif(4, 2, palette, {0, 1, 2, 3, 2, 3, 1, 0}, 3));
    Place("site/p.html", "<html><head><style>body{margin:10px} img{display:block;margin-bottom:10px}</style></head>"
                         "<body><img src=\"dot.gif\" style=\"width:40px;height:20px\">"
                         "<img src=\"dot.gif\" style=\"width:32px;height:60px\"></body></html>");
    Load("file://" + mRoot.Path() + "/site/p.html");
    WindowImage image = Render("web-picture-stretched");
    const uint32_t want[2][4] = {{0xE02020, 0x20B040, 0x2040E0, 0xFFFFFF}, {0x2040E0, 0xFFFFFF, 0x20B040, 0xE02020}};
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 0x18)
                return false;
        return true;
    };
    struct Box {
        long left, top, width, height;
    };
    for (Box box : {Box{10, 10, 40, 20}, Box{10, 40, 32, 60}}) {
        const long w = box.width / 4, h = box.height / 2;
        for (long v = 0; v < 2; ++v)
            for (long x = 0; x < 4; ++x) {
                uint32_t got = Page(image, box.left + x * w + w / 2, box.top + v * h + h / 2);
                EXPECT_TRUE(near(got, want[v][x])) << box.width << " x " << box.height << ": picture pixel " << x << ","
                                                   << v << " drawn as " << std::hex << got;
            }
        EXPECT_EQ(Unlike(image, box.left + box.width, box.top, box.left + box.width + 20, box.top + box.height, 0xFFFFFF), 0)
            << box.width << " x " << box.height << ": right of the picture";
    }
}

TEST_F(WebViewRenderTest, AnUnchangedPageIsNotReadOrLaidOutAgain)
{
    std::string path = Place("HTML/PicInfo.html", "<body style=\"margin:0;background:#c00000\"></body>");
    std::string url = "file://" + path;
    Load(url);
    WindowImage image = Render("web-cache-1");
    Render("web-cache-2");
    qm_testing::WebPageFacts facts = qm_testing::InspectWebPage(mWeb);
    EXPECT_EQ(facts.parses, 1);
    EXPECT_EQ(facts.layouts, 1);
    EXPECT_EQ(facts.draws, 1) << "a second render copies the page's pixels";
    EXPECT_EQ(Page(image, 50, 50), 0xC00000u);
    // Told to load it again while the file is the same: nothing is read.
    Load(url);
    Render("web-cache-3");
    EXPECT_EQ(qm_testing::InspectWebPage(mWeb).parses, 1);
    // Rewritten (as the product does, to a new file put in its place) and loaded: read again.
    std::string fresh = path + ".new";
    WriteText(fresh, "<body style=\"margin:0;background:#0000c0\"></body>");
    ASSERT_EQ(rename(fresh.c_str(), path.c_str()), 0);
    Load(url);
    image = Render("web-cache-4");
    EXPECT_EQ(qm_testing::InspectWebPage(mWeb).parses, 2);
    EXPECT_EQ(Page(image, 50, 50), 0x0000C0u);
    // A new size lays the same page out again, without reading it.
    HIRect frame{{kViewLeft, kViewTop}, {kViewWidth - 40, kViewHeight}};
    HIViewSetFrame(mView, &frame);
    Render("web-cache-5");
    facts = qm_testing::InspectWebPage(mWeb);
    EXPECT_EQ(facts.parses, 2);
    EXPECT_EQ(facts.layouts, 3);
}

TEST_F(WebViewRenderTest, APageThatAsksToBeReloadedIsReadAgainWhenItsTimeCameAndItChanged)
{
    std::string path = Place("HTML/HDSearchInfo.html",
                             "<head><meta http-equiv=\"refresh\" content=\"1\"></head>"
                             "<body style=\"margin:0;background:#c00000\"></body>");
    Load("file://" + path);
    Render("web-refresh-1");
    WriteText(path, "<head><meta http-equiv=\"refresh\" content=\"1\"></head>"
                    "<body style=\"margin:0;background:#00c000;padding:1px\"></body>");
    qm_testing::RunFor(500);
    EXPECT_EQ(Page(Render("web-refresh-2"), 50, 50), 0xC00000u) << "half a second: not yet";
    qm_testing::RunFor(600);
    EXPECT_EQ(Page(Render("web-refresh-3"), 50, 50), 0x00C000u) << "its second passed";
    EXPECT_EQ(qm_testing::InspectWebPage(mWeb).parses, 2);
    qm_testing::RunFor(1100);
    Render("web-refresh-4");
    EXPECT_EQ(qm_testing::InspectWebPage(mWeb).parses, 2) << "unchanged since: not read again";
}

// Pages that cannot be shown leave a blank view with a line that says why; none of them
// stops or breaks the render.
TEST_F(WebViewRenderTest, AHugeHostileOrFarPageIsABlankViewThatSaysWhy)
{
    const std::string colour = "<body style=\"margin:0;background:#c00000\">";
    std::string deep = colour;
    for (int i = 0; i < 400; ++i)
        deep += "<div>";
    std::string many = colour;
    for (int i = 0; i < 30000; ++i)
        many += "<br>";
    std::string wide = colour + "<table><tr>";
    for (int i = 0; i < 300; ++i)
        wide += "<td colspan=\"1000\">x</td>";
    std::string huge = colour + std::string(1024 * 1024, 'x');
    ASSERT_EQ(mkfifo((mRoot.Path() + "/fifo.html").c_str(), 0600), 0);
    struct Case {
        std::string name, url, reason;
    };
    const std::vector<Case> cases = {
        {"deep", "file://" + Place("deep.html", deep), "nested more than 128 deep"},
        {"many", "file://" + Place("many.html", many), "more than 20000 elements"},
        {"wide", "file://" + Place("wide.html", wide), "more than 100000 cells"},
        {"span", "file://" + Place("span.html", colour + "<table><tr><td colspan=99999>x"), "spans more than 1000"},
        {"huge", "file://" + Place("huge.html", huge), "larger than 1024 KB"},
        {"fifo", "file://" + mRoot.Path() + "/fifo.html", "it is not a file"},
        {"missing", "file://" + mRoot.Path() + "/gone.html", "the file is not there"},
        {"remote", "http://example.org/page.html", "only local files are"},
    };
    for (const Case& c : cases) {
        Load(c.url);
        WindowImage image = Render("web-refused-" + c.name);
        std::string error = qm_testing::InspectWebPage(mWeb).error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(Unlike(image, 1, 60, kViewWidth - 1, kViewHeight - 1, 0xFFFFFF), 0) << c.name << ": a blank view";
        long ink = 0;
        for (long v = 2; v < 60; ++v)
            for (long h = 2; h < kViewWidth - 2; ++h)
                ink += IsInk(Page(image, h, v)) || qm_test::Luma(Page(image, h, v)) < 160 ? 1 : 0;
        EXPECT_GT(ink, 20) << c.name << ": the line that says why";
    }
    // Just inside the bound, a page nested deep is shown whole.
    std::string nested = "<body style=\"margin:0\">";
    for (int i = 0; i < 115; ++i)
        nested += "<div>";
    nested += "<div style=\"width:40px;height:20px;background:#c00000\"></div>";
    Load("file://" + Place("nested.html", nested));
    WindowImage image = Render("web-nested");
    EXPECT_EQ(qm_testing::InspectWebPage(mWeb).error, "");
    EXPECT_EQ(Unlike(image, 1, 1, 40, 20, 0xC00000), 0) << "the innermost block";
}

// Pages the HTML engine would take seconds or gigabytes to draw, from a few hundred bytes:
// tables nested in cells are laid out again at every level, and a style sheet that makes rows
// and cells of plain elements builds a grid of every row by the widest row's columns. Their
// drawing is stopped at its bounds, the view says why, and the next page is drawn as ever.
TEST_F(WebViewRenderTest, APageThatWouldHoldTheWindowIsStoppedAtItsBoundsAndSaysWhy)
{
    DrawBoundsPutBack putBack;
    const std::string colour = "<body style=\"margin:0;background:#c00000\">";
    std::string nested = colour;
    for (int i = 0; i < 24; ++i)
        nested += "<table><tr><td>a</td><td>";
    std::string grid = colour + "<style>div{display:table-row} span{display:table-cell}</style><div>";
    for (int i = 0; i < 20; ++i)
        grid += "<span colspan=\"1000\">x</span>";
    grid += "</div>";
    for (int i = 0; i < 5000; ++i)
        grid += "<div><span>y</span></div>";
    struct Case {
        std::string name, page, reason;
        double seconds;
        size_t bytes;
    };
    const std::vector<Case> cases = {
        {"nested tables", Place("nested.html", nested), "takes longer than 300 ms to draw", 0.3, size_t{256} << 20},
        {"styled grid", Place("grid.html", grid), "takes more than 48 MB to draw", 60, size_t{48} << 20},
    };
    for (const Case& c : cases) {
        qm_testing::SetWebPageDrawBounds(c.seconds, c.bytes);
        Load("file://" + c.page);
        WindowImage image = Render("web-stopped-" + c.name);
        std::string error = qm_testing::InspectWebPage(mWeb).error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(Unlike(image, 1, 60, kViewWidth - 1, kViewHeight - 1, 0xFFFFFF), 0) << c.name << ": a blank view";
    }
    qm_testing::ResetWebPageDrawBounds();
    Load("file://" + Place("plain.html", colour + "</body>"));
    WindowImage image = Render("web-after-stopped");
    EXPECT_EQ(qm_testing::InspectWebPage(mWeb).error, "");
    EXPECT_EQ(Unlike(image, 1, 1, kViewWidth - 1, kViewHeight - 1, 0xC00000), 0) << "the page after them";
}

// A drawing that spins on the processor without end (each read of the volatile is a step).
volatile long sSpinning = 0;
long Spin(cairo_t*)
{
    for (;;)
        (void)sSpinning;
}

// A page whose drawing was stopped is not read or drawn again, however often it asks to be
// reloaded, until its file changes.
TEST_F(WebViewRenderTest, APageStoppedInItsDrawingIsNotDrawnAgainUntilItChanges)
{
    DrawBoundsPutBack putBack;
    qm_testing::SetWebPageDrawBounds(0.2, size_t{256} << 20);
    const std::string reload = "<head><meta http-equiv=\"refresh\" content=\"1\"></head>";
    std::string slow = reload + "<body>";
    for (int i = 0; i < 24; ++i)
        slow += "<table><tr><td>a</td><td>";
    std::string path = Place("HTML/slow.html", slow);
    Load("file://" + path);
    Render("web-stopped-once-1");
    qm_testing::WebPageFacts facts = qm_testing::InspectWebPage(mWeb);
    EXPECT_NE(facts.error.find("takes longer than 200 ms"), std::string::npos) << facts.error;
    for (int second = 0; second < 3; ++second) {
        qm_testing::RunFor(1100);
        Render("web-stopped-once-again");
    }
    facts = qm_testing::InspectWebPage(mWeb);
    EXPECT_EQ(facts.parses, 1) << "read once";
    EXPECT_EQ(facts.layouts, 1) << "drawn once";
    EXPECT_NE(facts.error.find("takes longer than 200 ms"), std::string::npos) << facts.error;
    WriteText(path, reload + "<body style=\"margin:0;background:#00c000\"></body>");
    qm_testing::RunFor(1100);
    WindowImage image = Render("web-stopped-once-changed");
    EXPECT_EQ(qm_testing::InspectWebPage(mWeb).error, "");
    EXPECT_EQ(Page(image, 50, 50), 0x00C000u) << "changed: read and drawn";
}

// The web views of a window share one render's drawing time: of three slow pages, one render
// stops one and leaves the others blank without a word, to be drawn by the renders after it.
TEST_F(WebViewRenderTest, TheWebViewsOfAWindowShareOneRendersDrawingTime)
{
    DrawBoundsPutBack putBack;
    qm_testing::SetWebPageDrawBounds(0.2, size_t{256} << 20);
    std::string slow = "<body>";
    for (int i = 0; i < 24; ++i)
        slow += "<table><tr><td>a</td><td>";
    const std::string url = "file://" + Place("slow.html", slow);
    HIViewRef content = nullptr;
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(mWindow), kHIViewWindowContentID, &content), noErr);
    std::vector<WebView*> views = {mWeb};
    for (int i = 1; i < 3; ++i) {
        HIViewRef view = nullptr;
        ASSERT_EQ(HIWebViewCreate(&view), noErr);
        ASSERT_EQ(HIViewAddSubview(content, view), noErr);
        HIRect frame{{static_cast<CGFloat>(kViewLeft + 160 * i), kViewTop}, {150, 100}};
        HIViewSetFrame(view, &frame);
        HIViewSetVisible(view, true);
        views.push_back(HIWebViewGetWebView(view));
        ASSERT_NE(views.back(), nullptr);
    }
    HIRect frame{{kViewLeft, kViewTop}, {150, 100}};
    HIViewSetFrame(mView, &frame);
    for (WebView* view : views) {
        CFURLRef address = CFURLCreateWithString(nullptr, CfText(url.c_str()), nullptr);
        view->mainFrame()->loadRequest(address);
        CFRelease(address);
    }
    for (long render = 1; render <= 3; ++render) {
        Render("web-shared-time-" + std::to_string(render));
        long stopped = 0, waiting = 0;
        for (WebView* view : views) {
            qm_testing::WebPageFacts facts = qm_testing::InspectWebPage(view);
            stopped += facts.error.find("takes longer than 200 ms") != std::string::npos ? 1 : 0;
            waiting += facts.error.empty() && facts.layouts == 0 ? 1 : 0;
        }
        EXPECT_EQ(stopped, render) << "render " << render;
        EXPECT_EQ(waiting, 3 - render) << "render " << render;
    }
}

// A drawing apart ends one way only: finished, its pixels and the page's height brought back;
// or stopped at its time or memory bound, or ended by itself unfinished (a failure it
// answered, a failure cairo holds, a crash), leaving the pixels as they were. Its time is
// processor time: a drawing that waits longer than that (as on a busy machine) is drawn, and
// one that never ends without using any is stopped by the wider bound on the clock.
TEST(PageDrawing, BringsBackOnlyAFinishedDrawingAndStopsOneThatPassesItsBounds)
{
    DrawBoundsPutBack putBack;
    using qm_web::DrawOutcome;
    auto red = [](cairo_t* cr) -> long {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        return 1234;
    };
    auto grow = [](cairo_t*) -> long {
        for (;;) {
            void* more = mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (more != MAP_FAILED)
                memset(more, 1, 1 << 20);
        }
    };
    struct Case {
        const char* name;
        std::function<long(cairo_t*)> draw;
        double seconds;
        size_t bytes;
        DrawOutcome want;
        long height;
    };
    const std::vector<Case> cases = {
        {"finished", red, 5, size_t{64} << 20, DrawOutcome::Drawn, 1234},
        {"answered a failure", [](cairo_t*) -> long { return -1; }, 5, size_t{64} << 20, DrawOutcome::Broke, 0},
        {"left cairo failed after drawing half",
         [](cairo_t* cr) -> long {
             cairo_set_source_rgb(cr, 1, 0, 0);
             cairo_paint(cr);
             cairo_restore(cr);   // nothing saved: cairo holds an error from now on
             return 10;
         },
         5, size_t{64} << 20, DrawOutcome::Broke, 0},
        {"crashed", [](cairo_t*) -> long { raise(SIGKILL); return 0; }, 5, size_t{64} << 20, DrawOutcome::Broke, 0},
        {"waits longer than its processor time",
         [&red](cairo_t* cr) -> long {
             timespec half{0, 500 * 1000 * 1000};
             while (nanosleep(&half, &half) != 0) {
             }
             return red(cr);
         },
         0.25, size_t{64} << 20, DrawOutcome::Drawn, 1234},
        {"spins on the processor", Spin, 0.1,
         size_t{64} << 20, DrawOutcome::TooSlow, 0},
        {"never ends", [](cairo_t*) -> long { for (;;) pause(); }, 0.1, size_t{64} << 20, DrawOutcome::TooSlow, 0},
        {"takes memory without end", grow, 60, size_t{32} << 20, DrawOutcome::TooLarge, 0},
    };
    for (const Case& c : cases) {
        qm_testing::SetWebPageDrawBounds(c.seconds, c.bytes);
        cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 4);
        cairo_t* cr = cairo_create(pixels);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        qm_web::PageDrawing drawing = qm_web::DrawApart(pixels, c.draw);
        EXPECT_EQ(static_cast<int>(drawing.outcome), static_cast<int>(c.want)) << c.name;
        EXPECT_EQ(drawing.contentHeight, c.height) << c.name;
        cairo_surface_flush(pixels);
        const uint32_t corner = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pixels)) & 0xFFFFFF;
        EXPECT_EQ(corner, c.want == DrawOutcome::Drawn ? 0xFF0000u : 0x0000FFu) << c.name << ": the pixels";
        cairo_surface_destroy(pixels);
    }
}

// How a drawing's process ended with no program watching it: in a process of its own that
// adopts its descendants' orphans, a program starts the drawing and, once the drawing runs,
// is killed (killProgram) or stopped. The answer is the drawing's wait status, or -1 when it
// still ran after a minute (it is killed then, so that a failing run ends).
int DrawingsEndWithoutItsProgram(bool killProgram, const std::function<long(cairo_t*)>& draw, double seconds,
                                 size_t bytes)
{
    int answer[2];
    if (pipe(answer) != 0)
        return -2;
    pid_t adopter = fork();
    if (adopter == 0) {
        close(answer[0]);
        int status = -2;
        int report[2];
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) == 0 && pipe(report) == 0) {
            pid_t program = fork();
            if (program == 0) {
                close(report[0]);
                qm_testing::SetWebPageDrawBounds(seconds, bytes);
                cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 4);
                qm_web::DrawApart(pixels, [&](cairo_t* cr) -> long {
                    pid_t self = getpid();
                    if (write(report[1], &self, sizeof self) != sizeof self)
                        return -1;
                    return draw(cr);
                });
                _exit(0);
            }
            close(report[1]);
            pid_t drawing = 0;
            if (program > 0 && read(report[0], &drawing, sizeof drawing) == sizeof drawing) {
                int pidfd = static_cast<int>(syscall(SYS_pidfd_open, drawing, 0));
                kill(program, killProgram ? SIGKILL : SIGSTOP);
                pollfd ended{pidfd, POLLIN, 0};
                const bool endedInTime = pidfd >= 0 && poll(&ended, 1, 60 * 1000) == 1;
                kill(program, SIGKILL);   // the drawing, ended or not, is this process's to reap now
                waitpid(program, nullptr, 0);
                if (!endedInTime)
                    kill(drawing, SIGKILL);
                int drawingStatus = 0;
                if (waitpid(drawing, &drawingStatus, 0) == drawing)
                    status = endedInTime ? drawingStatus : -1;
            }
        }
        _exit(write(answer[1], &status, sizeof status) == sizeof status ? 0 : 1);
    }
    close(answer[1]);
    int status = -2;
    if (adopter < 0 || read(answer[0], &status, sizeof status) != sizeof status)
        status = -2;
    close(answer[0]);
    if (adopter > 0)
        waitpid(adopter, nullptr, 0);
    return status;
}

// A drawing never outlives its program, and keeps its bounds itself: killed with its
// program, and ended by its own processor time or memory limit while the program that would
// stop it is stopped itself.
TEST(PageDrawing, EndsWithItsProgramAndKeepsItsBoundsWhenNothingWatchesIt)
{
    const size_t bytes = size_t{16} << 20;
    // Takes memory a megabyte at a time until refused, then answers a failure; stops trying at
    // sixteen times the bound, so that a drawing nothing bounds cannot take the machine's.
    auto grow = [bytes](cairo_t*) -> long {
        for (size_t taken = 0; taken < 16 * bytes; taken += 1 << 20) {
            void* more = mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (more == MAP_FAILED)
                return -1;
            memset(more, 1, 1 << 20);
        }
        for (;;)
            pause();
    };
    struct Case {
        const char* name;
        bool killProgram;
        std::function<long(cairo_t*)> draw;
        double seconds;
        std::function<bool(int)> ended;
    };
    const std::vector<Case> cases = {
        {"its program killed", true, [](cairo_t*) -> long { for (;;) pause(); }, 60,
         [](int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }},
        {"spinning while its program is stopped", false,
         Spin, 0.2,
         [](int status) {
             return WIFSIGNALED(status) && (WTERMSIG(status) == SIGPROF || WTERMSIG(status) == SIGXCPU);
         }},
        {"taking memory while its program is stopped", false, grow, 60,
         [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }},
    };
    for (const Case& c : cases) {
        int status = DrawingsEndWithoutItsProgram(c.killProgram, c.draw, c.seconds, bytes);
        ASSERT_NE(status, -2) << c.name << ": the processes could not be made";
        EXPECT_NE(status, -1) << c.name << ": the drawing ran on";
        if (status >= 0) {
            EXPECT_TRUE(c.ended(status)) << c.name << ": ended with status " << std::hex << status;
        }
    }
}

// The memory bound is what a drawing takes beyond the program's own: a program larger than the
// bound still draws a small page.
TEST(PageDrawing, AProgramLargerThanItsMemoryBoundStillDrawsASmallPage)
{
    DrawBoundsPutBack putBack;
    const size_t programBytes = size_t{48} << 20;
    void* program = mmap(nullptr, programBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(program, MAP_FAILED);
    memset(program, 1, programBytes);
    qm_testing::SetWebPageDrawBounds(5, size_t{8} << 20);
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 4);
    qm_web::PageDrawing drawing = qm_web::DrawApart(pixels, [](cairo_t* cr) -> long {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        return 4;
    });
    EXPECT_EQ(static_cast<int>(drawing.outcome), static_cast<int>(qm_web::DrawOutcome::Drawn));
    cairo_surface_destroy(pixels);
    munmap(program, programBytes);
}

// The drawings of one budget (one window render) share its processor time: once a drawing
// spent it, the next is postponed without being started, and a new budget draws it.
TEST(PageDrawing, DrawingsShareTheirBudgetsTime)
{
    DrawBoundsPutBack putBack;
    using qm_web::DrawOutcome;
    qm_testing::SetWebPageDrawBounds(0.2, size_t{64} << 20);
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 4);
    auto red = [](cairo_t* cr) -> long {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        return 4;
    };
    qm_web::DrawBudget render;
    qm_web::PageDrawing quick = qm_web::DrawApart(pixels, red, render);
    qm_web::PageDrawing spinning =
        qm_web::DrawApart(pixels, Spin, render);
    qm_web::PageDrawing after = qm_web::DrawApart(pixels, red, render);
    EXPECT_EQ(static_cast<int>(quick.outcome), static_cast<int>(DrawOutcome::Drawn));
    EXPECT_EQ(static_cast<int>(spinning.outcome), static_cast<int>(DrawOutcome::Postponed))
        << "stopped without the whole budget: not judged too slow";
    EXPECT_EQ(static_cast<int>(after.outcome), static_cast<int>(DrawOutcome::Postponed));
    qm_web::DrawBudget next;
    EXPECT_EQ(static_cast<int>(qm_web::DrawApart(pixels, red, next).outcome), static_cast<int>(DrawOutcome::Drawn));
    qm_web::DrawBudget alone;
    EXPECT_EQ(static_cast<int>(qm_web::DrawApart(pixels, Spin,
                                                 alone)
                                   .outcome),
              static_cast<int>(DrawOutcome::TooSlow))
        << "with the whole budget";
    cairo_surface_destroy(pixels);
}

// --- The pass that bounds a page -------------------------------------------------------

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(WebPageScan, RefusesWhatTheParserWouldNestTooDeepOrSpanTooWideAndNeverGuessesBelowIt)
{
    using qm_web::ScanVerdict;
    struct Case {
        const char* name;
        std::string html;
        ScanVerdict want;
    };
    const std::string formatting = "<b><i><u><s><em><strong><small><big><tt><code><font><nobr><strike><a>";
    const std::vector<Case> cases = {
        {"the product's page",
         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Info</title><style>td{padding:1px}</style></head>"
         "<body background=\"b.jpg\"><table><tr><td class=\"l\">Page</td><td>2</td></tr>"
         "<tr><td class=\"l\">Path</td><td>a:b</td></tr></table></body></html>",
         ScanVerdict::Fine},
        {"nested divs", Repeat("<div>", 200), ScanVerdict::TooDeep},
        {"unclosed list items are siblings", "<ul>" + Repeat("<li>item", 300) + "</ul>", ScanVerdict::Fine},
        {"unclosed paragraphs are siblings", Repeat("<p>text", 300), ScanVerdict::Fine},
        {"unclosed rows and cells are siblings", "<table>" + Repeat("<tr><td>a<td>b", 300) + "</table>",
         ScanVerdict::Fine},
        {"closed formatting", Repeat("<b>x</b><i>y</i>", 300), ScanVerdict::Fine},
        // Formatting elements a parent's end closed are opened again by the next text.
        {"formatting opened again", Repeat("<div>" + formatting + "</div>x", 11), ScanVerdict::TooDeep},
        {"formatting opened again, few", Repeat("<div>" + formatting + "</div>x", 2), ScanVerdict::Fine},
        // An end tag inside a cell does not close what lies outside its table.
        {"end tags stop at a table", Repeat("<div><table><tr><td></div>", 40), ScanVerdict::TooDeep},
        {"a table's parts outside a table open nothing and close nothing", Repeat("<td><div>x</td>", 130),
         ScanVerdict::TooDeep},
        {"nor do rows and bodies", Repeat("<tr><span>x</tr><tbody><b>y</tbody>", 70), ScanVerdict::TooDeep},
        {"a table's parts inside a template", "<template>" + Repeat("<td><div>x</td>", 200) + "</template>",
         ScanVerdict::Fine},
        // A script's and a style sheet's text holds no tags.
        {"end tags inside a script",
         Repeat("<div>", 70) + "<script>" + Repeat("</div>", 70) + "</script>" + Repeat("<div>", 70),
         ScanVerdict::TooDeep},
        {"tags inside a comment", "<!--" + Repeat("<div>", 300) + "-->", ScanVerdict::Fine},
        {"a comment closed at once", "<!-->" + Repeat("<div>", 200), ScanVerdict::TooDeep},
        // An end tag closes only what the parser closes: not past a block of another name,
        // and an unknown name closes the nearest unknown element whatever its name.
        {"an end tag past a block", Repeat("<span>x<div>d</span>", 3000), ScanVerdict::TooDeep},
        {"an end tag past a block, few", Repeat("<span>x<div>d</span>", 40), ScanVerdict::Fine},
        {"unknown names", "<t><d><e></t><d><v><e>", ScanVerdict::Fine},
        {"unknown names, many", Repeat("<t><d><e></t>", 70), ScanVerdict::TooDeep},
        // A formatting element's end tag around a block leaves the block open inside it.
        {"misnested formatting", Repeat("<b><div>x</b>", 130), ScanVerdict::TooDeep},
        {"misnested formatting, few", Repeat("<b><div>x</b>", 40), ScanVerdict::Fine},
        {"a form's end tag inside it", Repeat("<div><form><div></form>", 20), ScanVerdict::Fine},
        {"quoted brackets", Repeat("<div title=\"a>b\">", 70) + Repeat("<span title='<div>'>", 70),
         ScanVerdict::TooDeep},
        {"a cell spanning too far", "<table><tr><td colspan=\"1001\">", ScanVerdict::SpanTooLarge},
        {"a span written as a character reference", "<table><tr><td rowspan=\"1&#48;0\">", ScanVerdict::SpanTooLarge},
        {"cells too many", "<table><tr>" + Repeat("<td colspan=\"1000\">", 101), ScanVerdict::TooManyCells},
        {"rows pushed by tall cells", "<table>" + Repeat("<tr><td rowspan=\"1000\" colspan=\"10\">", 12),
         ScanVerdict::TooManyCells},
        {"elements too many", Repeat("<br>", 20001), ScanVerdict::TooManyElements},
    };
    for (const Case& c : cases) {
        qm_web::PageScan scan = qm_web::ScanPage(c.html);
        EXPECT_EQ(static_cast<int>(scan.verdict), static_cast<int>(c.want)) << c.name;
        if (scan.verdict == ScanVerdict::Fine)
            EXPECT_GE(scan.depth, qm_test::ParsedDepth(c.html))
                << c.name << ": the estimate is below the parser's tree";
    }
}

TEST(WebPageScan, FindsThePagesOwnReload)
{
    EXPECT_EQ(qm_web::ScanPage("<meta http-equiv=\"refresh\" content=\"1\">").refreshSeconds, 1);
    EXPECT_EQ(qm_web::ScanPage("<META HTTP-EQUIV=Refresh CONTENT=\"2.5 \">").refreshSeconds, 2.5);
    EXPECT_EQ(qm_web::ScanPage("<meta http-equiv=\"refresh\" content=\"0; url=http://x/\">").refreshSeconds, -1)
        << "a redirect is not followed";
    EXPECT_EQ(qm_web::ScanPage("<!-- <meta http-equiv=\"refresh\" content=\"1\"> -->").refreshSeconds, -1);
}

}  // namespace
