// UWax.cpp — composed text runs, their adornments and their drawing on a recording port.
#include "layouthost/LHWax.h"

#include <algorithm>
#include <map>

#include "layouthost/LHLayout.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextModel.h"

namespace lh {

namespace {

// Turns a story into one run per paragraph with fixed-step glyph positions, then draws the
// adornments attached to those runs. Composition hands each run to the hooks registered for the
// owned items anchored in it; drawing looks up a factory for each adornment's class. Both
// registries last for the whole process, so a class must be registered before the compose or draw
// call that needs it.
std::map<ClassID, TextAdornmentFactory>& Adornments()
{
    static std::map<ClassID, TextAdornmentFactory> registry;
    return registry;
}

std::map<ClassID, OwnedItemRebuilt>& RebuiltHooks()
{
    static std::map<ClassID, OwnedItemRebuilt> registry;
    return registry;
}

}  // namespace

bool IWaxRun::HasAdornment(ClassID cls) const
{
    for (const WaxAdornment& a : adornments)
        if (a.cls == cls)
            return true;
    return false;
}

void IWaxRun::AddAdornment(ClassID cls, PMReal priority)
{
    // Duplicates are kept, so a class added twice draws twice; HasAdornment lets a caller check
    // first.
    adornments.push_back({cls, priority});
}

void RegisterTextAdornment(ClassID cls, TextAdornmentFactory factory)
{
    // A later registration for the same class replaces the earlier one, and refusing null here
    // lets DrawWaxRuns call the factory it finds unchecked.
    if (cls != kInvalidClass && factory != nullptr)
        Adornments()[cls] = factory;
}

void UnregisterTextAdornment(ClassID cls)
{
    Adornments().erase(cls);
}

void RegisterOwnedItemRebuilt(ClassID cls, OwnedItemRebuilt rebuilt)
{
    if (cls != kInvalidClass && rebuilt != nullptr)
        RebuiltHooks()[cls] = rebuilt;
}

void UnregisterOwnedItemRebuilt(ClassID cls)
{
    RebuiltHooks().erase(cls);
}

std::vector<IWaxRun> ComposeStory(Database& db, UID story, bool glyphMatrices)
{
    std::vector<IWaxRun> runs;
    const Object* s = db.Get(story);
    if (s == nullptr || s->cls != kStoryClass)
        return runs;
    std::vector<UID> frames = StoryThread(db, story);
    PMPoint topLeft;
    if (!frames.empty()) {
        const Object* frame = db.Get(frames.front());
        topLeft = InnerToPasteboard(db, frames.front()).Apply({frame->inner.left, frame->inner.top});
    }
    const std::vector<int32_t> anchors = OwnedItemAnchors(db, story);
    int32_t start = 0;
    for (size_t line = 0; line < s->paragraphs.size(); ++line) {
        IWaxRun run;
        run.story = {&db, story};
        run.textStart = start;
        run.span = static_cast<int32_t>(s->paragraphs[line].text.size()) + 1;
        run.origin = {topLeft.x, topLeft.y + kWaxAscent + kWaxLeading * static_cast<PMReal>(line)};
        run.top = run.origin.y - kWaxAscent;
        run.bottom = run.origin.y + kWaxDescent;
        for (int32_t g = 0; g < run.span; ++g) {
            const PMReal x = kWaxAdvance * g;
            if (glyphMatrices)
                run.glyphs.matrices.push_back(PMMatrix::Translation(x, -run.origin.y));
            run.glyphs.x.push_back(x);
        }
        for (int32_t anchor : anchors) {
            // The range is half open: a run starting at 4 with span 3 takes anchors 4 to 6, and 7
            // falls to the next run.
            if (anchor < run.textStart || anchor >= run.textStart + run.span)
                continue;
            // Hooks run in ClassID order, and one must not unregister itself here, as that would
            // erase the entry being visited.
            for (const auto& [cls, rebuilt] : RebuiltHooks()) {
                UID item = OwnedItemAt(db, story, anchor, cls);
                if (item != kInvalidUID)
                    rebuilt({&db, item}, run);
            }
        }
        runs.push_back(std::move(run));
        start += static_cast<int32_t>(s->paragraphs[line].text.size()) + 1;
    }
    return runs;
}

void DrawWaxRuns(std::vector<IWaxRun>& runs, GraphicsData* graphics)
{
    for (IWaxRun& run : runs) {
        std::vector<WaxAdornment> order = run.adornments;
        // Lower priorities draw first and ties keep the order they were added in: 2, 1, 2 draws
        // second, first, third. Sorting a copy leaves the run's own list alone.
        std::stable_sort(order.begin(), order.end(),
                         [](const WaxAdornment& a, const WaxAdornment& b) { return a.priority < b.priority; });
        for (const WaxAdornment& a : order) {
            auto found = Adornments().find(a.cls);
            // A class unregistered since composition is skipped.
            if (found == Adornments().end())
                continue;
            std::unique_ptr<ITextAdornment> adornment = found->second();
            if (adornment != nullptr)
                adornment->Draw(graphics, 0, &run, nullptr, &run.glyphs, nullptr);
        }
    }
}

}  // namespace lh
