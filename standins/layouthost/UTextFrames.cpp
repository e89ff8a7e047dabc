// UTextFrames.cpp — a story's frame list, column bounds and the text index under a point.
#include "layouthost/LHTextFrames.h"

#include <algorithm>
#include <cmath>

#include "layouthost/LHLayout.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextFlow.h"

namespace lh {

// Lists the columns in thread order, each starting where the one before ended. A positive capacity
// fixes the characters per column; a capacity of 0 composes lines when that is switched on;
// otherwise the column takes all the remaining text.
std::vector<TextColumn> StoryFrameList(const Database& db, UID story)
{
    std::vector<TextColumn> out;
    if (db.GetClass(story) != kStoryClass)
        return out;
    int32_t length = StoryTextLength(db, story);
    int32_t at = 0;
    for (UID frame : StoryThread(db, story)) {
        const Object* f = db.Get(frame);
        for (int32_t c = 0; f != nullptr && c < std::max(f->columns, 1); ++c) {
            // For 250 characters and a capacity of 100, three columns get 0-100, 100-200 and
            // 200-250.
            int32_t end = f->columnCapacity > 0 ? std::min(length, at + f->columnCapacity) : length;
            if (f->columnCapacity == 0 && SessionTextMetrics().composeLines) {
                PMRect bounds = PathBoundsInPasteboard(db, frame);
                end = ComposeColumnEnd(db, story, at, bounds.Width() / std::max(f->columns, 1), bounds.Height());
            }
            out.push_back({frame, c, at, end});
            at = end;
        }
    }
    return out;
}

// Gives -1 for an index in overset text or outside the story.
long FrameListIndexOf(const Database& db, UID story, int32_t textIndex)
{
    std::vector<TextColumn> list = StoryFrameList(db, story);
    for (size_t i = 0; i < list.size(); ++i) {
        const TextColumn& c = list[i];
        // Ranges exclude their end, so the position after the last character would match nothing.
        // It goes to the non-empty column that ends there.
        bool lastCharacter = textIndex == c.end && c.end == StoryTextLength(db, story) && c.start < c.end;
        if ((textIndex >= c.start && textIndex < c.end) || lastCharacter)
            return static_cast<long>(i);
    }
    return -1;
}

// Columns share the width equally with no gap: in a frame from 50 to 350 with three columns,
// column 1 spans 150 to 250.
PMRect ColumnBounds(const Database& db, const TextColumn& column)
{
    const Object* f = db.Get(column.frame);
    if (f == nullptr)
        return {};
    PMRect all = PathBoundsInPasteboard(db, column.frame);
    PMReal width = all.Width() / std::max(f->columns, 1);
    return {all.left + width * column.column, all.top, all.left + width * (column.column + 1), all.bottom};
}

int32_t TextIndexAtPoint(const Database& db, UID frame, PMPoint point)
{
    const Object* f = db.Get(frame);
    if (f == nullptr || f->story == kInvalidUID)
        return -1;
    for (const TextColumn& c : StoryFrameList(db, f->story)) {
        PMRect r = c.frame == frame ? ColumnBounds(db, c) : PMRect();
        if (c.frame != frame || !r.Contains(point) || r.Height() <= 0)
            continue;
        // An estimate from height alone, without composing lines: a quarter of the way down a
        // column holding 100-200 gives 125. The horizontal position only selects the column.
        PMReal share = (point.y - r.top) / r.Height();
        return c.start + static_cast<int32_t>(std::floor(share * (c.end - c.start)));
    }
    return -1;
}

}  // namespace lh
