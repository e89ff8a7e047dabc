// UHidTxtAnchorTextAdornment.cpp — HidTxtAnchorTextAdornment, the pins drawn on marker anchors.
#include "HidTxtAnchorTextAdornment.h"

#include <new>

#include "HidTxtFacade.h"
#include "HidTxtModel.h"
#include "InDrawEventServiceData.h"
#include "InHidTxtHelper.h"
#include "layouthost/LHTextModel.h"

namespace {

// Draws a small filled triangle, the pin, at each hidden-text anchor of a text run.
// HiddenTextRebuilt attaches the adornment to a run, and Draw later collects the run's anchors
// into three parallel lists and draws one pin per entry. The kind and code parsed from the hidden
// text choose the pin's direction and colour. Nothing is kept between draws, and
// RegisterAnchorPins has to run before the host can attach or create the adornment.
struct Rgb {
    lh::PMReal r, g, b;
};

// Kind 1 gives blue and other kinds red when the code is kDefaultLinkType; any other code gives
// the paler pair. The code is compared unsigned, so Draw's signed value is cast back before it
// gets here.
Rgb PinColour(int16_t kind, uint32_t code)
{
    if (code == kDefaultLinkType)
        return kind == 1 ? Rgb{0, 0, 1} : Rgb{1, 0, 0};
    return kind == 1 ? Rgb{0.8, 0.8, 0.6} : Rgb{0.2, 0.4, 0.5};
}

// Attaches the pins to the run that holds a hidden text's anchor, once.
void HiddenTextRebuilt(const lh::UIDRef&, lh::IWaxRun& run)
{
    // One adornment draws all the anchors of its run, so a second one would paint the same pins
    // again.
    if (!run.HasAdornment(kHidTxtAnchorAdornmentClass))
        run.AddAdornment(kHidTxtAnchorAdornmentClass, HidTxtAnchorTextAdornment().GetDrawPriority());
}

std::unique_ptr<lh::ITextAdornment> MakeAdornment()
{
    return std::unique_ptr<lh::ITextAdornment>(new (std::nothrow) HidTxtAnchorTextAdornment);
}

}  // namespace

lh::PMReal HidTxtAnchorTextAdornment::GetDrawPriority()
{
    // HiddenTextRebuilt passes this same value when it attaches the adornment, so the priority is
    // set in one place.
    return lh::kTextAdornmentBackgroundPriority - 0.5;
}

void HidTxtAnchorTextAdornment::GetInkBounds(lh::PMRect&, lh::IWaxRun*)
{
}

lh::ITextAdornment* HidTxtAnchorTextAdornment::SplitAt(long, lh::IWaxRun*)
{
    return nullptr;
}

void HidTxtAnchorTextAdornment::Draw(lh::GraphicsData* graphics, long, lh::IWaxRun* run, lh::IWaxRenderData*,
                                     lh::IWaxGlyphs* glyphs, const lh::ITextAdornmentData*)
{
    if (CInDrawEventServiceData::sShowConnections == 0 || run == nullptr || glyphs == nullptr)
        return;
    // Entry i of each list describes the same anchor, so the three must grow together.
    std::vector<int32_t> indexes, codes;
    std::vector<int16_t> kinds;
    CollectAnchorCharIndexList(run, kHidTxtClass, indexes, kinds, codes);
    for (size_t i = 0; i < indexes.size(); ++i)
        DrawPinIcon(indexes[i], kinds[i], codes[i], run, glyphs, graphics);
}

void HidTxtAnchorTextAdornment::CollectAnchorCharIndexList(lh::IWaxRun* run, const lh::ClassID& ownedItemClass,
                                                           std::vector<int32_t>& indexes, std::vector<int16_t>& kinds,
                                                           std::vector<int32_t>& codes)
{
    if (run == nullptr || run->story.IsNull() || run->story.db->GetClass(run->story.uid) != lh::kStoryClass)
        return;
    const lh::UIDRef& story = run->story;
    for (int32_t anchor : lh::OwnedItemAnchors(*story.db, story.uid)) {
        // Anchors count from the start of the story and the run's end is exclusive. With textStart
        // 100 and span 20, anchor 105 is kept and later stored as index 5, while 120 belongs to
        // the next run. Owned items of other classes are passed over.
        if (anchor < run->textStart || anchor >= run->textStart + run->span ||
            lh::OwnedItemAt(*story.db, story.uid, anchor, ownedItemClass) == lh::kInvalidUID)
            continue;
        lh::WideString text;
        // A failed read leaves `text` empty, and the anchor still gets its entry in the lists.
        HidTxtFacade(story, anchor).GetHiddenText(text);
        lh::HostString linkString;
        short isClose = 0;
        long code = 0;
        CInHidTxtHelper::ParseHiddenText(lh::HostString(text), linkString, isClose, code);
        codes.push_back(static_cast<int32_t>(code));
        kinds.push_back(isClose);
        indexes.push_back(anchor - run->textStart);
    }
}

void HidTxtAnchorTextAdornment::DrawPinIcon(int32_t index, int16_t kind, int32_t code, lh::IWaxRun* run,
                                            lh::IWaxGlyphs* glyphs, lh::GraphicsData* graphics)
{
    if (run == nullptr || glyphs == nullptr || !run->hasShape)
        return;
    const lh::PMReal top = run->top, bottom = run->bottom;
    // Half the pin's width, an eighth of the run's height: a run 16 high gives t = 2 and a pin 4
    // wide.
    const lh::PMReal t = (bottom - top) * 0.25 / 2;
    const bool matrices = glyphs->HasMatrices();
    lh::PMReal x = 0;
    if (!matrices) {
        // The glyph before the anchor; the first glyph when the anchor starts the run.
        const long glyph = index > 0 ? index - 1 : 0;
        x = run->origin.x + (glyph < glyphs->GlyphCount() ? glyphs->x[static_cast<size_t>(glyph)] : 0);
    }
    lh::PMPoint points[3];
    // Kind 1 has its base at the top and its tip at the bottom. Other kinds are turned over and
    // shifted by 1.5.
    if (kind == 1)
        points[0] = {x - t, top}, points[1] = {x + t, top}, points[2] = {x, bottom};
    else
        points[0] = {x - t, bottom - 1.5}, points[1] = {x + t, bottom - 1.5}, points[2] = {x, top - 1.5};
    // Here x is still 0, so the triangle was built around the glyph's own origin. An index outside
    // the matrices falls back to the first one.
    if (matrices) {
        // The anchor's own glyph places the pin, then the run's origin moves it.
        const size_t glyph = index >= 0 && static_cast<size_t>(index) < glyphs->matrices.size() ? static_cast<size_t>(index) : 0;
        const lh::PMMatrix map = glyphs->matrices[glyph].Then(lh::PMMatrix::Translation(run->origin.x, run->origin.y));
        for (lh::PMPoint& p : points)
            p = map.Apply(p);
    }
    if (graphics == nullptr || graphics->port == nullptr)
        return;
    lh::GraphicsPort& port = *graphics->port;
    const Rgb colour = PinColour(kind, static_cast<uint32_t>(code));
    // The save and restore keep the pin's path and colour out of whatever is drawn next.
    port.gsave();
    port.newpath();
    port.moveto(points[0].x, points[0].y);
    port.lineto(points[1].x, points[1].y);
    port.lineto(points[2].x, points[2].y);
    port.closepath();
    port.setrgbcolor(colour.r, colour.g, colour.b);
    port.fill();
    port.grestore();
}

void RegisterAnchorPins()
{
    lh::RegisterTextAdornment(kHidTxtAnchorAdornmentClass, &MakeAdornment);
    lh::RegisterOwnedItemRebuilt(kHidTxtClass, &HiddenTextRebuilt);
}

void UnregisterAnchorPins()
{
    // The callback goes first, so no run is given an adornment whose class is already
    // unregistered.
    lh::UnregisterOwnedItemRebuilt(kHidTxtClass);
    lh::UnregisterTextAdornment(kHidTxtAnchorAdornmentClass);
}
