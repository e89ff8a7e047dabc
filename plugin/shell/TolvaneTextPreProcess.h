// TolvaneTextPreProcess.h — the plug-in's text command pre-processor: it keeps deletions and
// replacements from breaking hidden links without the link service's consent, and carries out
// the drop capture the core arms (the next text insertion is cancelled and the mouse position
// kept, so that the core can place the dropped item itself).
#pragma once
#include <cstdint>

#include "layouthost/LHTextPreProcess.h"

class TolvaneTextPreProcess final : public lh::TextCommandPreProcess {
public:
    // 1; a refused deletion sets the host's global error code to 2, which cancels it.
    int16_t DeletePreProcess(const lh::UIDRef& story, int32_t& start, int32_t& end) override;
    // 0; a captured drop sets the global error code to 2.
    int16_t InsertPreProcess(const lh::UIDRef& story, int32_t& position, const lh::WideString* text) override;
    // 0; a refused replacement sets the global error code to 2.
    int16_t ReplacePreProcess(const lh::UIDRef& story, int32_t& start, int32_t& end, const lh::WideString* text) override;

    // Whether [start, end) of the story may be deleted: 1 allowed, 0 refused. A range that
    // holds hidden-link markers is put to the link service; one that splits a link also
    // schedules a verify run, which later removes the markers left without partner.
    static int16_t HiddenTextDeleteRequest(const lh::UIDRef& story, int32_t& start, int32_t& end);
    // The mouse in global screen coordinates.
    static lh::PMPoint GetMousePosition();
};
