// bench_window_render.cpp — cost of painting a window to pixels: a 1000 × 700 window holding a
// list of ten columns and 100 rows (eight text columns, a status picture drawn by the client
// into the port and a check box drawn by the client through the theme) and a few buttons,
// painted to an image in memory and to a PNG file; and the layout host's document window of
// the example's first spread with its pictures found (a TIFF, a JPEG and a PNG scaled into
// their frames), with its decoded pictures kept and with every picture decoded again.
// Reports milliseconds a render; the target is under 20 ms for the list's image.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>

#include "HIToolbox/HIDataBrowser.h"
#include "HIToolbox/HITheme.h"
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

WindowRef MakeWindow(UInt32 rows)
{
    qm_testing::ResetToolkit();
    Rect content{60, 60, 760, 1060};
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
