// bench_web_page.cpp — how long a web view's page holds the window that shows it: the page read
// from its text, checked, parsed, laid out and drawn at 320 × 240 as a window render has it done
// when the page changed. The product's information page is drawn both apart from the program
// (as views do) and, for the baseline, by the same HTML engine inside the program; the hostile
// pages (each a few bytes to a megabyte, and each of them seconds or gigabytes for the engine)
// are drawn apart and stopped at the drawing's bounds. Reports milliseconds a page, and each
// page's time over the baseline's, measured in the same run.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <litehtml/litehtml.h>

#include "WebKit/QMPageCanvas.h"
#include "WebKit/QMWebPage.h"

namespace {

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

const char* const kProductPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Info</title><style>body{font:11px "
    "sans-serif;margin:4px}td{padding:1px 4px;vertical-align:top}td.l{font-weight:bold;white-space:nowrap}"
    "</style></head><body><table><tr><td class=\"l\">Page</td><td>3</td></tr><tr><td class=\"l\">Layer</td>"
    "<td>Pictures</td></tr><tr><td class=\"l\">Size</td><td>16.93 × 25.40</td></tr><tr><td class=\"l\">"
    "Resolution</td><td>300</td></tr><tr><td class=\"l\">Colour model</td><td>RGB</td></tr><tr><td class=\"l\">"
    "Format</td><td>PNG</td></tr><tr><td class=\"l\">Path</td><td>Work:job:Current:cover.png</td></tr>"
    "</table></body></html>";

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The page drawn as a view draws it: checked, then parsed, laid out and drawn apart.
double DrawnApart(const std::string& html, const std::string& path, std::string* error)
{
    double start = Seconds();
    qm_web::QMWebPage page;
    page.ShowHTML(html, path);
    page.Render(320, 240);
    *error = page.Error();
    return Seconds() - start;
}

// The same engine on the same page inside this process, with nothing bounding it.
double DrawnInProcess(const std::string& html, const std::string& path)
{
    static litehtml::context* context = [] {
        auto* made = new litehtml::context;
        made->load_master_stylesheet(qm_web::kDefaultPageStyle);
        return made;
    }();
    double start = Seconds();
    qm_web::QMPageCanvas canvas;
    canvas.SetPage(path, path.substr(0, path.rfind('/')));
    canvas.SetViewSize(320, 240);
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 240);
    cairo_t* cr = cairo_create(pixels);
    auto document = litehtml::document::createFromUTF8(html.c_str(), &canvas, context);
    document->render(320);
    litehtml::position clip(0, 0, 320, 240);
    document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    document.reset();
    cairo_destroy(cr);
    cairo_surface_destroy(pixels);
    return Seconds() - start;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 5;
    char folder[] = "/tmp/qm-bench-web-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::string path = std::string(folder) + "/page.html";
    std::string grid = "<style>div{display:table-row} span{display:table-cell}</style><div>" +
                       Repeat("<span colspan=\"1000\">x</span>", 20) + "</div>" + Repeat("<div><span>y</span></div>", 5000);
    std::string formatting;
    for (int k = 0; k < 100; ++k)
        formatting += "<b id=" + std::to_string(k) + ">";
    struct Page {
        const char* name;
        std::string html;
    };
    const std::vector<Page> pages = {
        {"the product's information page", kProductPage},
        {"1 MB of words", Repeat("word ", 200000)},
        {"24 tables nested in cells", Repeat("<table><tr><td>a</td><td>", 24) + "x"},
        {"a grid made by a style sheet", grid},
        {"a table's parts outside a table", Repeat("<td><div>x</td>", 60000)},
        {"formatting opened again 19,000 times", "<p>" + formatting + "</p>" + Repeat("<p>x</p>", 19000)},
    };
    std::vector<double> baseline, apartProduct;
    std::vector<std::vector<double>> apart(pages.size());
    std::vector<std::string> errors(pages.size());
    DrawnApart(kProductPage, path, &errors[0]);   // fonts found once, as in a program that ran a while
    for (int round = 0; round < rounds; ++round) {
        baseline.push_back(DrawnInProcess(kProductPage, path));
        for (size_t i = 0; i < pages.size(); ++i)
            apart[i].push_back(DrawnApart(pages[i].html, path, &errors[i]));
    }
    const double base = Median(baseline);
    printf("%-40s %10s %10s  %s\n", "page", "ms", "/ baseline", "shown or why not");
    printf("%-40s %10.2f %10.2f  %s\n", "the product's page, inside the program", base * 1000, 1.0, "(baseline)");
    for (size_t i = 0; i < pages.size(); ++i) {
        double m = Median(apart[i]);
        printf("%-40s %10.2f %10.2f  %s\n", pages[i].name, m * 1000, m / base,
               errors[i].empty() ? "shown" : errors[i].c_str());
    }
    rmdir(folder);
    return 0;
}
