// LHTextFlow.h — how a story's text flows through its frames on the host's fixed text
// metrics: composing lines, the overset text, fitting a text frame to its text, threading
// one story on into the frames of another, and anchoring a page item inline in a story.
//
// Line composition: a line holds as many characters as the column is wide divided by the
// character width (at least one) and ends early after a paragraph return; its height is the
// leading of the paragraph it starts in (the style's own leading, else the default). A
// column holds the lines whose heights add up to no more than its height. The session
// composes so only while `composeLines` is on; otherwise a column holds columnCapacity
// characters (0: all that is left), as LHTextFrames.h says. A frame with a columnCapacity
// keeps that rule either way.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"

namespace lh {

enum : ClassID {
    // Items: two stories; every frame of the second (which must hold no text) continues the
    // first's thread, and the second story goes.
    kThreadTextCmdClass = 531,
    // Items: the story; data.start: the text index; data.target: a page item, which leaves its
    // place and is anchored inline on a new U+FFFC at the index. Results: the inline object.
    kPlaceInlineCmdClass = 522,
    // Items: inline objects; data.real: how far each stands below (positive) or above its
    // place on the line, in points.
    kInlineOffsetCmdClass = 0x7040,
};

struct TextMetrics {
    bool composeLines = false;
    PMReal charWidth = 6;
    PMReal leading = 12;
    PMReal pointSize = 10;
    PMReal ascent = 7.5;  // of the font at pointSize; scales with the size
    std::map<std::string, PMReal> styleLeading;    // by paragraph style name
    std::map<std::string, PMReal> stylePointSize;  // by paragraph style name
};
// The session's metrics; a fresh host has the defaults above.
TextMetrics& SessionTextMetrics();
void ResetTextMetrics();

struct ComposedLine {
    int32_t start = 0;  // [start, end) of the story's text
    int32_t end = 0;
    PMReal height = 0;
};

// Lines of the story from the text index for a column width, while their heights fit into
// `height` (a negative height takes every line to the end of the text).
std::vector<ComposedLine> ComposeLines(const Database& db, UID story, int32_t from, PMReal width, PMReal height);
// Where a column of that size that starts at `from` ends.
int32_t ComposeColumnEnd(const Database& db, UID story, int32_t from, PMReal width, PMReal height);

// The first character that stands in no column; -1 when all text stands in a column or the
// story has no frame.
int32_t FirstOversetIndex(const Database& db, UID story);
bool IsStoryOverset(const Database& db, UID story);

// The point size and the font's ascent at a text index of the story.
PMReal PointSizeAt(const Database& db, UID story, int32_t index);
PMReal AscentAt(const Database& db, UID story, int32_t index);

// Makes a text frame as tall as the lines its columns show (at least one line, and the first
// frame of a story at least as tall as the story's tables), its top staying; fails for
// anything but a text frame.
ErrorCode FitTextFrameToContent(Database& db, UID frame);

// The vertical offset of an inline object from its place on the line; 0 for anything else.
PMReal InlineVerticalOffset(const Database& db, UID inlineObject);

// The frame stops showing its story; a story that no frame shows any more goes, with its
// owned items and inline frames. Nothing for a frame that shows no story.
void ReleaseStoryOfFrame(Database& db, UID frame);

// Deletes a story with its owned items and its inline objects and their frames.
void DeleteStoryWithItems(Database& db, UID story);

void RegisterTextFlowCommands(CommandTable& registry);

}  // namespace lh
