// bench_window_render.cpp — cost of painting a window to pixels: a 1000 × 700 window holding a
// list of ten columns and 100 rows (eight text columns, a status picture drawn by the client
// into the port and a check box drawn by the client through the theme) and a few buttons,
// painted to an image in memory and to a PNG file; the same window made taller by two web
// views showing pages as the main window's panes do, drawn as a window render finds them (the
// pages unchanged since they were drawn) and as a render after each page was written and
// loaded again (read, parsed, laid out and drawn); and the layout host's document window of
// the example's first spread with its pictures found (a TIFF, a JPEG and a PNG scaled into
// their frames), with its decoded pictures kept and with every picture decoded again.
// Reports milliseconds a render; the target is under 20 ms for the list's image.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>

#include "HIToolbox/HIDataBrowser.h"
#include "HIToolbox/HITheme.h"
#include "WebKit/WebView.h"
#include "bench_support.h"
#include "layouthost/LHSession.h"
#include "layouthost/testing.h"
#include "render_test_support.h"
#include "testing.h"

namespace {

constexpr DataBrowserPropertyID kFirstColumn = 1024;
constexpr DataBrowserPropertyID kStatusColumn = kFirstColumn + 8;
constexpr DataBrowserPropertyID kCheckColumn = kFirstColumn + 9;
Handle sStatusPicture = nullptr;

OSStatus Data(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
              Boolean set)
{
    if (set || property >= kStatusColumn)
        return errDataBrowserPropertyNotSupported;
    std::string text = "Row " + std::to_string(item) + " column " + std::to_string(property - kFirstColumn);
    CFStringRef s = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    OSStatus err = SetDataBrowserItemDataText(data, s);
    CFRelease(s);
    return err;
}

void DrawCell(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemState,
              const Rect* rect, SInt16, Boolean)
{
    WindowRef window = GetControlOwner(browser);
    SetPortWindowPort(window);
    if (property == kStatusColumn) {
        Rect box{static_cast<short>(rect->top + 2), static_cast<short>(rect->left + 2),
                 static_cast<short>(rect->top + 16), static_cast<short>(rect->left + 16)};
        DrawPicture(reinterpret_cast<PicHandle>(sStatusPicture), &box);
        return;
    }
    qm_test::DrawCheckBoxCell(browser, *rect, item % 3 == 0 ? 1 : 0);
}

// The window; `below` pixels taller than the list and its buttons need, for more items.
WindowRef MakeWindow(UInt32 rows, short below = 0)
{
    qm_testing::ResetToolkit();
    Rect content{60, 60, static_cast<short>(760 + below), 1060};
    WindowRef window = nullptr;
    CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &content, &window);
    ShowWindow(window);
    ControlRef list = qm_test::MakeDrawnList(window, Rect{50, 10, 650, 990}, Data, DrawCell);
    for (DataBrowserPropertyID k = 0; k < 10; ++k) {
        DataBrowserListViewColumnDesc desc{};
        DataBrowserPropertyID id = kFirstColumn + k;
        desc.propertyDesc = {id, id >= kStatusColumn ? kDataBrowserCustomType : kDataBrowserTextType, 0};
        desc.headerBtnDesc.maximumWidth = 1000;
        std::string title = "Column " + std::to_string(k);
        desc.headerBtnDesc.titleString = CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8);
        AddDataBrowserListViewColumn(list, &desc, kDataBrowserListViewAppendColumn);
        CFRelease(desc.headerBtnDesc.titleString);
        SetDataBrowserTableViewNamedColumnWidth(list, id, k < 8 ? 110 : 50);
    }
    std::vector<DataBrowserItemID> ids;
    for (UInt32 i = 1; i <= rows; ++i)
        ids.push_back(i);
    AddDataBrowserItems(list, kDataBrowserNoItem, rows, ids.data(), kDataBrowserItemNoProperty);
    DataBrowserItemID selected = 5;
    SetDataBrowserSelectedItems(list, 1, &selected, kDataBrowserItemsAssign);
    for (short k = 0; k < 4; ++k) {
        Rect b{static_cast<short>(660), static_cast<short>(10 + k * 110), static_cast<short>(680),
               static_cast<short>(110 + k * 110)};
        ControlRef button = nullptr;
        CFStringRef title = CFStringCreateWithCString(nullptr, "Relink", kCFStringEncodingUTF8);
        CreatePushButtonControl(window, &b, title, &button);
        CFRelease(title);
    }
    return window;
}

void RenderToImage(benchmark::State& state)
{
    sStatusPicture = qm_test::ToHandle(qm_test::SolidPicture(14, 0xFF34A853));
    WindowRef window = MakeWindow(static_cast<UInt32>(state.range(0)));
    qm_testing::WindowImage image;
    for (auto _ : state) {
        if (!qm_testing::RenderWindow(window, image))
            state.SkipWithError("the window was not painted");
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    qm_testing::ResetToolkit();
    DisposeHandle(sStatusPicture);
}
BENCHMARK(RenderToImage)->Arg(100)->Unit(benchmark::kMillisecond);

void RenderToPNG(benchmark::State& state)
{
    sStatusPicture = qm_test::ToHandle(qm_test::SolidPicture(14, 0xFF34A853));
    WindowRef window = MakeWindow(static_cast<UInt32>(state.range(0)));
    std::string path = "/tmp/bench_window_render_" + std::to_string(getpid()) + ".png";
    for (auto _ : state)
        if (!qm_testing::RenderWindowToPNG(window, path))
            state.SkipWithError("the PNG was not written");
    unlink(path.c_str());
    qm_testing::ResetToolkit();
    DisposeHandle(sStatusPicture);
}
BENCHMARK(RenderToPNG)->Arg(100)->Unit(benchmark::kMillisecond);

// --- With web views ------------------------------------------------------------------------

// A picture-information page and a settings page in the form the product writes them.
const char* const kPageStyle =
    "<style>body{font:11px sans-serif;margin:4px}td{padding:1px 4px;vertical-align:top}"
    "td.l{font-weight:bold;white-space:nowrap}ul{list-style:none;padding:0;margin:0}li{padding:1px 0}"
    "li.free{padding-left:14px}li.red{padding-left:14px;color:#c00000}</style>";

std::string InfoPage()
{
    std::string page = std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\">") + kPageStyle + "</head><body><table>";
    const char* rows[][2] = {{"Page", "2"}, {"Layer", "Pictures"}, {"Size", "20.32 × 13.55"}, {"Resolution", "300"},
                             {"Colour model", "RGB"}, {"Format", "JPG"}, {"Path", "Work:job:Old Job:Images:lighthouse.jpg"}};
    for (auto& row : rows)
        page += std::string("<tr><td class=\"l\">") + row[0] + "</td><td>" + row[1] + "</td></tr>";
    return page + "</table></body></html>";
}

std::string SettingsPage()
{
    std::string page = std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\">") + kPageStyle + "</head><body><ul>";
    page += "<li>Search folders:</li><li class=\"free\">Work:job:Pictures</li><li class=\"red\">Work:job:Gone</li>";
    for (const char* line : {"Match file names with their suffix", "Match case", "Include master pages",
                             "Include locked layers", "Use the most recently modified file", "Show previews"})
        page += std::string("<li>") + line + "</li>";
    return page + "</ul></body></html>";
}

struct WebPanes {
    std::string folder;
    std::vector<std::pair<WebView*, std::string>> views;   // and the file each shows

    void Load(WebView* view, const std::string& path)
    {
        std::string url = "file://" + path;
        CFStringRef text = CFStringCreateWithCString(nullptr, url.c_str(), kCFStringEncodingUTF8);
        CFURLRef address = CFURLCreateWithString(nullptr, text, nullptr);
        view->mainFrame()->loadRequest(address);
        CFRelease(address);
        CFRelease(text);
    }
    // Writes the page anew (another file renamed into its place, as the product writes it).
    static void Write(const std::string& path, const std::string& html)
    {
        std::string fresh = path + ".new";
        std::ofstream(fresh, std::ios::trunc) << html;
        rename(fresh.c_str(), path.c_str());
    }
};

// The height the web views' panes add to the window.
constexpr short kPanesHeight = 220;

// The main window's two panes below the list, as big as the main window's: a user pane
// holding a web view for each.
WebPanes AddWebPanes(WindowRef window)
{
    WebPanes panes;
    char pattern[] = "/tmp/bench_window_render_XXXXXX";
    panes.folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    const Rect bounds[2] = {{700, 10, 894, 680}, {700, 700, 900, 990}};
    const std::string pages[2] = {InfoPage(), SettingsPage()};
    for (int k = 0; k < 2; ++k) {
        ControlRef pane = nullptr;
        CreateUserPaneControl(window, &bounds[k], 0, &pane);
        WebView* view = WebView::alloc()->initWithFrame(CGRect{
            {static_cast<double>(bounds[k].left), static_cast<double>(bounds[k].top)},
            {static_cast<double>(bounds[k].right - bounds[k].left), static_cast<double>(bounds[k].bottom - bounds[k].top)}});
        view->setSuperview(pane);
        view->setHidden(false);
        std::string path = panes.folder + (k == 0 ? "/PicInfo.html" : "/config.html");
        WebPanes::Write(path, pages[k]);
        panes.Load(view, path);
        panes.views.emplace_back(view, path);
    }
    return panes;
}

void RemoveWebPanes(WebPanes& panes)
{
    for (auto& [view, path] : panes.views) {
        view->release();
        unlink(path.c_str());
    }
    rmdir(panes.folder.c_str());
}

// Renders of the window with its panes: as a render finds them (the pages drawn before and
// unchanged since) or, with `rewrite`, after every page was written anew and loaded again
// before each render (both pages read, parsed, laid out and drawn each time).
void RenderWebWindow(benchmark::State& state, bool rewrite)
{
    sStatusPicture = qm_test::ToHandle(qm_test::SolidPicture(14, 0xFF34A853));
    WindowRef window = MakeWindow(static_cast<UInt32>(state.range(0)), kPanesHeight);
    WebPanes panes = AddWebPanes(window);
    const std::string pages[2] = {InfoPage(), SettingsPage()};
    qm_testing::WindowImage image;
    qm_testing::RenderWindow(window, image);   // the pages' first reading, layout and drawing
    for (auto _ : state) {
        if (rewrite) {
            state.PauseTiming();
            for (size_t k = 0; k < panes.views.size(); ++k) {
                WebPanes::Write(panes.views[k].second, pages[k]);
                panes.Load(panes.views[k].first, panes.views[k].second);
            }
            state.ResumeTiming();
        }
        if (!qm_testing::RenderWindow(window, image))
            state.SkipWithError("the window was not painted");
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    qm_testing::ResetToolkit();
    RemoveWebPanes(panes);
    DisposeHandle(sStatusPicture);
}

void RenderWithWebViews(benchmark::State& state)
{
    RenderWebWindow(state, false);
}
BENCHMARK(RenderWithWebViews)->Arg(100)->Unit(benchmark::kMillisecond);

void RenderWithWebViewsRewritten(benchmark::State& state)
{
    RenderWebWindow(state, true);
}
BENCHMARK(RenderWithWebViewsRewritten)->Arg(100)->Unit(benchmark::kMillisecond);

// The example job written into a fresh folder, its document pointed at the pictures where
// they lie now, opened in the layout host: its window shows the first spread's three pictures.
WindowRef ExampleDocumentWindow(const std::string& folder)
{
    qm_testing::ResetToolkit();
    lh_testing::ResetHost();
    if (!bench::Run({QM_EXAMPLEGEN, "example", folder}, true))
        return nullptr;
    std::ifstream in(folder + "/Example.lhd");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    for (auto [from, to] : {std::pair<std::string, std::string>{"Old Job/Images/harbour.tif", "Pictures/Harbour/harbour.tif"},
                            {"Old Job/Images/portrait.jpg", "Pictures/People/portrait.jpg"},
                            {"Old Job/Logos/logo.png", "Pictures/Logos/logo.png"}})
        if (size_t at = doc.find(from); at != std::string::npos)
            doc.replace(at, from.size(), to);
    std::ofstream(folder + "/Found.lhd") << doc;
    std::string error;
    lh::Database* db = lh::Application::Get().OpenDocument(folder + "/Found.lhd", &error);
    return db == nullptr ? nullptr : lh::Application::Get().PlatformWindowOf(db);
}

void RenderDocumentWindow(benchmark::State& state)
{
    const bool decodeEachTime = state.range(0) != 0;
    const std::string folder = "/tmp/bench_window_render_doc_" + std::to_string(getpid());
    WindowRef window = ExampleDocumentWindow(folder);
    if (window == nullptr) {
        state.SkipWithError("the example's document did not open");
        return;
    }
    qm_testing::WindowImage image;
    qm_testing::RenderWindow(window, image);   // the pictures decoded once
    for (auto _ : state) {
        if (decodeEachTime)
            lh_testing::ResetDocumentPictures();
        if (!qm_testing::RenderWindow(window, image))
            state.SkipWithError("the window was not painted");
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetLabel(decodeEachTime ? "pictures decoded each time" : "pictures kept");
    lh_testing::ResetHost();
    qm_testing::ResetToolkit();
    bench::Run({"rm", "-rf", folder}, true);
}
BENCHMARK(RenderDocumentWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
