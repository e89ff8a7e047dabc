// fuzz_web_page.cpp — fuzz target of the pages web views show: any bytes as a page are either
// refused by the pass that bounds them or parsed, laid out and drawn by the HTML engine apart
// from the program, which comes back within the drawing's bounds; and a page the pass lets
// through is never nested deeper than the pass estimated (the parser's own tree, gumbo's, is
// the oracle). The drawing's time bound is cut to a quarter of a second, so that pages that
// reach it cost the campaign little.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "WebKit/QMPageScan.h"
#include "WebKit/QMWebPage.h"
#include "WebKit/testing_webkit.h"
#include "page_tree_test_support.h"

namespace {

std::string sFolder;

void RemoveFolder()
{
    if (!sFolder.empty())
        rmdir(sFolder.c_str());
}

// An empty folder of the run's own for the page to stand in, so nothing it names is found;
// removed when the run ends, and before it stops at a finding of its own.
const std::string& PageFolder()
{
    if (sFolder.empty()) {
        char pattern[] = "/tmp/qm-fuzz-web-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            abort();
        sFolder = pattern;
        atexit(RemoveFolder);
    }
    return sFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    std::string html(reinterpret_cast<const char*>(data), size);
    static const bool bounded = [] {
        qm_testing::SetWebPageDrawBounds(0.25, size_t{128} << 20);
        return true;
    }();
    (void)bounded;
    qm_web::PageScan scan = qm_web::ScanPage(html);
    if (scan.verdict == qm_web::ScanVerdict::Fine && qm_test::ParsedDepth(html) > scan.depth) {
        RemoveFolder();
        abort();   // the estimate fell below the parser's tree
    }
    qm_web::QMWebPage page;
    page.ShowHTML(html, PageFolder() + "/page.html");
    page.Render(320, 240);
    return 0;
}
