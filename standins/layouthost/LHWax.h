// LHWax.h — composed text and its drawing, headless: the story's main text laid out as one
// run a paragraph in its first frame (fixed advance and leading), text adornments that owned
// items attach to the run of their anchor when it is rebuilt; drawing goes to the recording
// graphics port.
//
// Glyphs: one a character, at index (character - run start). A run may carry a matrix a glyph
// in place of plain horizontal positions: it maps glyph space, whose y is the line's (the
// run's top and bottom), to the run's space, which the run's origin then moves to the page.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "layouthost/LHDatabase.h"
#include "layouthost/LHGraphicsPort.h"

namespace lh {

constexpr PMReal kWaxAdvance = 6;     // every glyph's width
constexpr PMReal kWaxLeading = 12;    // baseline to baseline
constexpr PMReal kWaxAscent = 9;      // the line's top above its baseline
constexpr PMReal kWaxDescent = 3;     // its bottom below it
// The draw priority of the background pass of text adornments.
constexpr PMReal kTextAdornmentBackgroundPriority = 30;

struct GraphicsData {
    GraphicsPort* port = nullptr;  // null: nothing can be drawn
};

class IWaxGlyphs {
public:
    std::vector<PMReal> x;            // each glyph's position right of the run's origin
    std::vector<PMMatrix> matrices;   // empty: the glyphs carry positions only
    bool HasMatrices() const { return !matrices.empty(); }
    long GlyphCount() const { return static_cast<long>(x.size()); }
};

struct IWaxRenderData {};
struct ITextAdornmentData {};

struct WaxAdornment {
    ClassID cls = kInvalidClass;
    PMReal priority = 0;
};

class IWaxRun {
public:
    UIDRef story;
    int32_t textStart = 0;
    int32_t span = 0;
    PMPoint origin;           // the baseline's start, pasteboard coordinates
    bool hasShape = true;     // false: the run has no line segment
    PMReal top = 0, bottom = 0;
    IWaxGlyphs glyphs;
    std::vector<WaxAdornment> adornments;

    bool HasAdornment(ClassID cls) const;
    void AddAdornment(ClassID cls, PMReal priority);
};

class ITextAdornment {
public:
    virtual ~ITextAdornment() = default;
    virtual PMReal GetDrawPriority() = 0;
    virtual void GetInkBounds(PMRect& bounds, IWaxRun* run) = 0;
    virtual void Draw(GraphicsData* graphics, long flags, IWaxRun* run, IWaxRenderData* render, IWaxGlyphs* glyphs,
                      const ITextAdornmentData* data) = 0;
    // What goes on with the second half when the run splits; null: nothing.
    virtual ITextAdornment* SplitAt(long index, IWaxRun* run) = 0;
};

typedef std::unique_ptr<ITextAdornment> (*TextAdornmentFactory)();
void RegisterTextAdornment(ClassID cls, TextAdornmentFactory factory);
void UnregisterTextAdornment(ClassID cls);

// Called for each owned item of the class whose anchor lies in a run that was just rebuilt.
typedef void (*OwnedItemRebuilt)(const UIDRef& item, IWaxRun& run);
void RegisterOwnedItemRebuilt(ClassID cls, OwnedItemRebuilt rebuilt);
void UnregisterOwnedItemRebuilt(ClassID cls);

// Lays the story's main text out again: one run a paragraph (its return included) in the
// story's first frame, the first baseline one ascent below the frame's top; the owned items
// of each run are told it was rebuilt. With `glyphMatrices` every glyph carries a matrix
// (its place along the baseline, less the origin's y) instead of a plain position.
std::vector<IWaxRun> ComposeStory(Database& db, UID story, bool glyphMatrices = false);

// Draws the runs: each run's adornments in order of their draw priority.
void DrawWaxRuns(std::vector<IWaxRun>& runs, GraphicsData* graphics);

}  // namespace lh
