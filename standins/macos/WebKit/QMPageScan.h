// QMPageScan.h — inside the stand-in: one quick pass over a page's HTML before the HTML engine
// sees it. The engine's parser and layout take time and stack that grow with the depth of the
// element tree (a thousand nested elements take seconds) and memory that grows with its
// tables' grids (a cell may span thousands of columns), so a page whose estimate passes a
// bound is refused instead of handed on. The estimates are taken from the tags as the
// parser's rules would nest them (an end tag closes only what the parser would close, the
// formatting elements it opens again and adopts are followed), always at or above what the
// parser builds. The pass also
// finds the page's request to be reloaded (<meta http-equiv="refresh" content="N">).
#pragma once
#include <string>

namespace qm_web {

constexpr long kMaxPageDepth = 128;         // levels of nested elements
constexpr long kMaxPageElements = 20000;    // elements in all
constexpr long kMaxPageTableCells = 100000; // cells of all tables' grids, spans counted
constexpr long kMaxCellSpan = 1000;         // a cell's colspan or rowspan

enum class ScanVerdict { Fine, TooDeep, TooManyElements, TooManyCells, SpanTooLarge };

struct PageScan {
    ScanVerdict verdict = ScanVerdict::Fine;
    long elements = 0;              // elements estimated: start tags, and the copies of formatting
                                    // elements the parser opens again
    long depth = 0;                 // the deepest nesting estimated
    long tableCells = 0;            // the tables' grids estimated
    double refreshSeconds = -1;     // the page asks to be read again after this long; -1 never
};

// Scans the page; stops at the first bound passed (its verdict says which).
PageScan ScanPage(const std::string& html);

}  // namespace qm_web
