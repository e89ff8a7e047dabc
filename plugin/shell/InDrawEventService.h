// InDrawEventService.h — the linked-frame marking: while the core shows connections, every
// frame that carries link information (in its own slot store, or in the first table of the
// story it shows) gets a red cross over its bounds after the host has drawn it.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "layouthost/LHDrawEvents.h"

class InDrawEventService final : public lh::DrwEvtHandler {
public:
    // The messages the handler registers for: the end of each shape.
    static const std::vector<std::pair<lh::ClassID, const char*>>& Messages();

    void Register(lh::DrwEvtDispatcher* dispatcher) override;
    void UnRegister(lh::DrwEvtDispatcher* dispatcher) override;
    // Always 0: the host's drawing goes on.
    int16_t HandleEvent(lh::ClassID message, void* drawEventData) override;
    // 1 when the first table model of the story carries link information; 0 when it does not,
    // or the story has no table.
    int16_t FindTableWithSlug(const lh::UIDRef& story);
};
