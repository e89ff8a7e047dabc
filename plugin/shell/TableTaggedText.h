// TableTaggedText.h — the table adapter's import of tagged text into a cell, through the
// shell's tagged-text bridge; installed while the plug-in is loaded.
#pragma once
#include <cstdint>
#include <string>

#include "layouthost/LHTypes.h"

// Imports the text (UTF-8 with `unicode`, else the system encoding) at the index of the story;
// 0, or the bridge's error.
int32_t inImportCellTaggedText(const lh::UIDRef& story, const lh::UIDRef& frame, const std::string& text, long index,
                               short unicode);
// Turns the anchored-box tags, then the link tags, of [start, start + length) of a cell's text
// into anchored frames and hidden links through a text box bound to the cell's text; 0, or 1
// when the binding or a tag step failed.
int32_t inConvertCellTags(const lh::UIDRef& cellStory, long start, long length);
void inRegisterTableTaggedText();
void inUnregisterTableTaggedText();
