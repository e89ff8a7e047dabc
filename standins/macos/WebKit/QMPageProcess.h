// QMPageProcess.h — inside the stand-in: a page drawn apart from the program that shows it. The
// HTML engine's parser and layout take time and memory that no quick look at a page bounds
// (nested tables are laid out again at every level, a style sheet can make a grid of millions
// of cells out of a few thousand elements), so each drawing runs in a child process of its
// own: given too little time or taking too much memory it is stopped, and the window that
// shows the page goes on at once. The child ends with the program and keeps its bounds
// itself, so that no drawing outlives the program or the parent that watches it.
#pragma once
#include <cairo.h>

#include <cstddef>
#include <functional>

namespace qm_web {

// How much processor time the drawings of one window render may take together, and how much
// memory one drawing may take beyond what the program holds. The time is the drawing
// processes' own, so that the verdict on a page does not hang on how busy the machine is; a
// render waits for them no longer than kPageDrawWallFactor times that on the clock.
constexpr double kPageDrawSeconds = 1.0;
constexpr double kPageDrawWallFactor = 5.0;
constexpr size_t kPageDrawBytes = 256 * 1024 * 1024;

enum class DrawOutcome {
    None,       // nothing drawn yet
    Drawn,      // the pixels hold the page
    TooSlow,    // stopped when its time ran out
    TooLarge,   // stopped when it took too much memory
    Broke,      // the drawing ended by itself without finishing (the engine failed or crashed)
    Postponed,  // stopped, or not started, when the render's time was spent on other pages
};

// What the drawings of one window render may still take: processor time, and the clock time
// (CLOCK_MONOTONIC seconds) the render waits until. Made at the start of the render.
struct DrawBudget {
    DrawBudget();
    double cpuSeconds;
    double wallDeadline;
    bool used = false;   // a drawing ran on it
};

struct PageDrawing {
    DrawOutcome outcome = DrawOutcome::None;
    long contentHeight = 0;   // the laid-out page's height, in pixels, when drawn
};

// Runs draw in a child process onto a surface of the size of `into` (an image surface in
// ARGB32); draw answers the laid-out page's height, or a negative number when it cannot draw
// the page. When the drawing finished, its pixels are copied into `into`; otherwise `into` is
// left as it was. The drawing takes its time from the budget; one stopped at the budget's end
// is TooSlow only when it had the whole budget, Postponed otherwise.
PageDrawing DrawApart(cairo_surface_t* into, const std::function<long(cairo_t*)>& draw, DrawBudget& budget);
// The same with a budget of its own.
PageDrawing DrawApart(cairo_surface_t* into, const std::function<long(cairo_t*)>& draw);

// The bounds DrawApart keeps to (processor time in seconds, memory in bytes): the defaults
// above until a test changes them.
double PageDrawSeconds();
size_t PageDrawBytes();
void SetPageDrawBounds(double seconds, size_t bytes);

}  // namespace qm_web
