// testing_webkit.h — test face of the web views: how often the engine was set up, and what
// became of a view's page (shown or why not, and how often it was parsed, laid out, drawn).
#pragma once
#include <cstddef>
#include <string>

class WebView;

namespace qm_testing {

// WebInitForCarbon calls since start or since the last reset.
long WebEngineInitCount();
void ResetWebEngineInitCount();

struct WebPageFacts {
    std::string error;        // why the page is not shown; empty while it is (or none was loaded)
    long parses = 0;          // times the page's file was read and parsed
    long layouts = 0;         // times it was laid out
    long draws = 0;           // times it was drawn into the pixels windows show
    long contentHeight = 0;   // the laid-out page's height in pixels
};
// The facts of the view's page as of its last drawing; all zero before the view was drawn.
WebPageFacts InspectWebPage(WebView* view);

// How long a page's drawing may take and how much memory it may take, for every view; the
// reset puts back the bounds the program runs with.
void SetWebPageDrawBounds(double seconds, size_t bytes);
void ResetWebPageDrawBounds();

}  // namespace qm_testing
