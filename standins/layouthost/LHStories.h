// LHStories.h — what a story owns and which frames show it: inline frames anchored in its
// text on U+FFFC (each an inline object holding one frame), the owned items of a text range,
// and the story's thread, the frames that show it in thread order.
//
// A story's children are its inline objects in text order: the n-th child is anchored on the
// n-th U+FFFC of the story's text (its paragraphs joined with one return each).
#pragma once
#include <vector>

#include "layouthost/LHDatabase.h"

namespace lh {

enum : ClassID {
    kInlineClass = 0x0110,  // an inline object: parent the story, one child, the frame
};

constexpr char16_t kAnchorCharacter = 0xFFFC;

// The story's text length: its paragraphs joined with one return each.
int32_t StoryTextLength(const Database& db, UID story);

// Inserts U+FFFC at the text index and anchors a new inline object there holding a new empty
// frame (inner bounds 0, 0, width, height). Answers the frame; kInvalidUID when the story
// does not exist, the index is outside its text or the size is empty.
UID NewInlineFrame(Database& db, UID story, int32_t textIndex, PMReal width, PMReal height);

// The inline objects anchored in [start, end) of the story's text, in text order.
std::vector<UID> OwnedItems(const Database& db, UID story, int32_t start, int32_t end);

// The frame an inline object holds, or kInvalidUID.
UID InlineFrame(const Database& db, UID inlineObject);

// The frames that show the story, in thread order: the order they stand in the document
// (spreads, then master spreads; each spread's items back to front, groups and frames
// opened in child order).
std::vector<UID> StoryThread(const Database& db, UID story);

}  // namespace lh
