// testing_mlte.h — test face of the text engine and its views: inspect a text object, the
// style of a character, count live objects, make the next edit fail, read a scroll view.
#pragma once
#include <string>

#include "HIToolbox/HIView.h"
#include "HIToolbox/MacTextEditor.h"

namespace qm_testing {

struct TXNInspection {
    WindowRef window = nullptr;
    std::string text;                 // UTF-8
    TXNOffset selStart = 0, selEnd = 0;
    TXNFrameOptions options = 0;
    Rect frame{};
    bool readOnly = false;
    bool active = false;              // TXNActivate with a non-zero state
    bool focused = false;
    bool visible = true;
    bool autoWrap = true;
    bool dragAndDrop = true;
    TXNMargins margins{0, 0, 0, 0};
    TXNTab tab{0, 0, 0};
    RGBColor background{0, 0, 0};
    TXNOffset shownOffset = 0;        // the offset TXNShowSelection last scrolled to
    long draws = 0;
    long forcedUpdates = 0;
    long cursorAdjusts = 0;
    bool refusesEdits = false;
};
TXNInspection InspectTXNObject(TXNObject object);
// The text object a control shows, as a user sees it: a text view's own object (also inside
// a view that embeds the text view), else a live object of the control's window whose frame
// lies inside the control's bounds (an edit field drawn by a custom control). Null for none.
TXNObject TXNObjectOfControl(ControlRef control);

// The attributes of the character at the offset. foreign: text that came from the clipboard
// and carries no attributes set on this object.
struct TXNCharStyle {
    UInt32 font = 0;
    Fixed size = 12 << 16;
    UInt32 face = 0;
    RGBColor color{0, 0, 0};
    bool foreign = false;
};
TXNCharStyle TXNStyleAt(TXNObject object, TXNOffset offset);

long LiveTXNObjectCount();
// The next edit of any text object (set data, key, cut, paste, clear) fails with err.
void FailNextTXNEdit(OSStatus err);
// Empties the engine's private scrap and forgets a failure asked for (ResetToolkit does).
void ResetTXNScrap();

// A scroll view's creation options and whether it hides its scroll bars by itself.
OptionBits ScrollViewOptions(HIViewRef view);
bool ScrollViewAutoHides(HIViewRef view);

}  // namespace qm_testing
