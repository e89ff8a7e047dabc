// LHTextStyles.h — the paragraph styles of a story's text model as plug-ins read them: the
// paragraph-attribute strand (the style at an index and how far it runs) and the thread of
// the model that holds an index.
//
// Each paragraph of the main text, with its return, carries its paragraph's style; a
// paragraph without one carries kNoParagraphStyle, as does the text of the hidden threads,
// which keep no paragraph attributes of their own. Neighbouring text of one style makes one
// run of the strand, across the end of the main thread too.
#pragma once
#include <string>

#include "layouthost/LHDatabase.h"

namespace lh {

inline constexpr char kNoParagraphStyle[] = "[No Paragraph Style]";

// The paragraph style at a model index and the count of characters from the index to the
// end of its run; false when the story does not exist or the index is outside its model.
bool ParagraphStyleRunAt(const Database& db, UID story, int32_t index, std::string* style, int32_t* count);

// The thread that holds a model index: the main thread (its text and final return) or a
// hidden thread; its start and span. False when no thread holds the index.
bool StoryThreadAt(const Database& db, UID story, int32_t index, int32_t* start, int32_t* span);

}  // namespace lh
