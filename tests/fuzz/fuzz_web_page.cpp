// fuzz_web_page.cpp — fuzz target of the pages web views show: any bytes as a page are either
// refused by the pass that bounds them or parsed, laid out and drawn by the HTML engine within
// bounds; and a page the pass lets through is never nested deeper than the pass estimated
// (the parser's own tree, gumbo's, is the oracle).
#include <gumbo.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "WebKit/QMPageScan.h"
#include "WebKit/QMWebPage.h"

namespace {

// An empty folder of the run's own for the page to stand in, so nothing it names is found.
const std::string& PageFolder()
{
    static std::string folder = [] {
        std::string pattern = "/tmp/qm-fuzz-web-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        static std::string made = pattern;
        atexit([] { rmdir(made.c_str()); });
        return pattern;
    }();
    return folder;
}

long ParsedDepth(const std::string& html)
{
    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    long deepest = 0;
    std::vector<std::pair<const GumboNode*, long>> stack{{out->root, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (unsigned i = 0; i < node->v.element.children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(node->v.element.children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                stack.push_back({child, depth + 1});
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, out);
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    std::string html(reinterpret_cast<const char*>(data), size);
    qm_web::PageScan scan = qm_web::ScanPage(html);
    if (scan.verdict == qm_web::ScanVerdict::Fine && ParsedDepth(html) > scan.depth)
        abort();   // the estimate fell below the parser's tree
    qm_web::QMWebPage page;
    page.ShowHTML(html, PageFolder() + "/page.html");
    page.Render(320, 240);
    return 0;
}
