// LHTextPreProcess.h — text command pre-processors: plug-ins registered here are asked before
// the host's text commands insert, delete or replace main text. A pre-processor cancels the
// command by setting the global error code (kCancel); it may also move the range it is given.
#pragma once
#include <cstdint>

#include "layouthost/LHTypes.h"

namespace lh {

class TextCommandPreProcess {
public:
    virtual ~TextCommandPreProcess() = default;
    // [start, end) of the story's main text is about to go.
    virtual int16_t DeletePreProcess(const UIDRef& story, int32_t& start, int32_t& end) = 0;
    // `text` is about to be inserted at `position`.
    virtual int16_t InsertPreProcess(const UIDRef& story, int32_t& position, const WideString* text) = 0;
    // [start, end) is about to be replaced by `text`.
    virtual int16_t ReplacePreProcess(const UIDRef& story, int32_t& start, int32_t& end, const WideString* text) = 0;
};

// Registered once each, asked in the order registered.
void AddTextPreProcess(TextCommandPreProcess* preProcess);
void RemoveTextPreProcess(TextCommandPreProcess* preProcess);

// What the text commands call before they change the text: every pre-processor is asked in
// turn until one sets the global error code; answers that code (0: the edit goes ahead).
// Cut is a deletion, paste an insertion.
ErrorCode PreProcessDelete(const UIDRef& story, int32_t& start, int32_t& end);
ErrorCode PreProcessInsert(const UIDRef& story, int32_t& position, const WideString& text);
ErrorCode PreProcessReplace(const UIDRef& story, int32_t& start, int32_t& end, const WideString& text);

// Forgets every pre-processor (a fresh host).
void ResetTextPreProcesses();

}  // namespace lh
