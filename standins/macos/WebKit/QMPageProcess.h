// QMPageProcess.h — inside the stand-in: a page drawn apart from the program that shows it. The
// HTML engine's parser and layout take time and memory that no quick look at a page bounds
// (nested tables are laid out again at every level, a style sheet can make a grid of millions
// of cells out of a few thousand elements), so each drawing runs in a child process of its
// own: given too little time or taking too much memory it is stopped, and the window that
// shows the page goes on at once.
#pragma once
#include <cairo.h>

#include <cstddef>
#include <functional>

namespace qm_web {

// How long one drawing of a page may take, and how much memory it may take beyond what the
// program held when it started.
constexpr double kPageDrawSeconds = 1.0;
constexpr size_t kPageDrawBytes = 256 * 1024 * 1024;

enum class DrawOutcome {
    None,       // nothing drawn yet
    Drawn,      // the pixels hold the page
    TooSlow,    // stopped when its time ran out
    TooLarge,   // stopped when it took too much memory
    Broke,      // the drawing ended by itself without finishing (the engine failed or crashed)
};

struct PageDrawing {
    DrawOutcome outcome = DrawOutcome::None;
    long contentHeight = 0;   // the laid-out page's height, in pixels, when drawn
};

// Runs draw in a child process onto a surface of the size of `into` (an image surface in
// ARGB32); draw answers the laid-out page's height, or a negative number when it cannot draw
// the page. When the drawing finished, its pixels are copied into `into`; otherwise `into` is
// left as it was.
PageDrawing DrawApart(cairo_surface_t* into, const std::function<long(cairo_t*)>& draw);

// The bounds DrawApart keeps to (time in seconds, memory in bytes): the defaults above until
// a test changes them.
double PageDrawSeconds();
size_t PageDrawBytes();
void SetPageDrawBounds(double seconds, size_t bytes);

}  // namespace qm_web
