// LHTextFrames.h — where a story's text stands: its frame list (the columns of the frames of
// its thread, in order) with the text range each column shows, and the text index under a
// point, as the text drop utilities find it.
//
// Each column of a frame takes up to the frame's columnCapacity characters (0: all the text
// that is left); text beyond the last column is overset and stands in no column. Columns
// split the frame's path bounds into equal widths.
#pragma once
#include <vector>

#include "layouthost/LHDatabase.h"

namespace lh {

struct TextColumn {
    UID frame = kInvalidUID;
    int32_t column = 0;  // in its frame, from 0
    int32_t start = 0;   // [start, end) of the story's text
    int32_t end = 0;
};

std::vector<TextColumn> StoryFrameList(const Database& db, UID story);
// Index in the frame list of the column that shows the text index (the end of the text
// counts to the column that shows the last character); -1 when none does.
long FrameListIndexOf(const Database& db, UID story, int32_t textIndex);
// A column's bounds in pasteboard coordinates.
PMRect ColumnBounds(const Database& db, const TextColumn& column);
// The text index under a point (pasteboard coordinates) in a text frame: the column holding
// the point, then as far into its range as the point lies down the column; -1 when no column
// of the frame holds the point.
int32_t TextIndexAtPoint(const Database& db, UID frame, PMPoint point);

}  // namespace lh
