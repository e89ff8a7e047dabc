// HidTxtAnchorTextAdornment.h — the pins on hidden-link markers: while connections are shown,
// a small triangle on the invisible anchor character of every marker in composed text, red up
// at the start and blue down at the end of a link of the default type, two paler colours for
// other types. The hidden text adds the adornment to the run of its anchor when the run is
// rebuilt; the host calls it when it draws the run.
#pragma once
#include <cstdint>
#include <vector>

#include "layouthost/LHWax.h"

enum : lh::ClassID {
    kHidTxtAnchorAdornmentClass = 0xA7110,
};

class HidTxtAnchorTextAdornment final : public lh::ITextAdornment {
public:
    // Just before the host's background pass.
    lh::PMReal GetDrawPriority() override;
    void GetInkBounds(lh::PMRect& bounds, lh::IWaxRun* run) override;
    void Draw(lh::GraphicsData* graphics, long flags, lh::IWaxRun* run, lh::IWaxRenderData* render, lh::IWaxGlyphs* glyphs,
              const lh::ITextAdornmentData* data) override;
    // The adornment does not go with a split run: rebuilding adds it again.
    lh::ITextAdornment* SplitAt(long index, lh::IWaxRun* run) override;

    // For each marker of the owned-item class in the run: its anchor's index relative to the
    // run's start, its kind (0 open, 1 close) and its link-type code.
    static void CollectAnchorCharIndexList(lh::IWaxRun* run, const lh::ClassID& ownedItemClass, std::vector<int32_t>& indexes,
                                           std::vector<int16_t>& kinds, std::vector<int32_t>& codes);
    static void DrawPinIcon(int32_t index, int16_t kind, int32_t code, lh::IWaxRun* run, lh::IWaxGlyphs* glyphs,
                            lh::GraphicsData* graphics);
};

// Registers the adornment and the hidden text's rebuild step that attaches it, and takes them
// out again.
void RegisterAnchorPins();
void UnregisterAnchorPins();
