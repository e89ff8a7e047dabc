// MacTextEditor.cpp — the text engine's objects: text with per-character attributes, the
// selection, object controls, key and click input on a fixed character grid, the editing
// commands with their undo history, and the private scrap.
#include "HIToolbox/MacTextEditor.h"
#include "HIToolbox/HITextViews.h"
#include "HIToolbox/HIView.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CoreFoundation/QMMacRoman.h"
#include "CoreServices/MacMemory.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/QMToolkit.h"
#include "HIToolbox/Scrap.h"
#include "HIToolbox/testing_mlte.h"

namespace {

// Keeps text objects in memory and carries out the editing, selection, drawing and scrap calls on
// them. Public calls look the object up among the live ones first; typed, pasted and set text then
// passes through Edit, which checks for refusal, saves a snapshot for undo and lets Replace change
// text and styles together. Positions come from a fixed cell of 7 by 16, with no font measured.
// Copy, cut and paste share one private scrap, which two convert calls exchange with the public
// one. A text view ties a control to an object, which then takes its bounds and window from the
// control.
const short kCharWidth = 7;
const short kLineHeight = 16;

using CharStyle = qm_testing::TXNCharStyle;

// The full state that undo and redo put back. Text and styles are saved together because they must
// keep equal lengths.
struct Snapshot {
    std::u16string text;
    std::vector<CharStyle> styles;
    TXNOffset selStart = 0, selEnd = 0;
};

}  // namespace

// One text object. Edits keep styles as long as text, and the selection ordered and within it;
// code that indexes styles by a text offset relies on this.
struct OpaqueTXNObject {
    WindowRef window = nullptr;
    ControlRef view = nullptr;        // the text view that holds the object, if any
    // Used only while no valid view holds the object; FrameOf prefers the view's bounds.
    Rect frame{};
    TXNFrameOptions options = 0;
    std::u16string text;
    std::vector<CharStyle> styles;    // one per character
    // Also used again once all the text has been deleted, as no neighbouring character is left to
    // copy from.
    CharStyle typing;                 // attributes of text inserted into an empty object
    TXNOffset selStart = 0, selEnd = 0;
    bool readOnly = false, active = false, focused = false, visible = true;
    bool autoWrap = true, dragAndDrop = true;
    TXNMargins margins{0, 0, 0, 0};
    TXNTab tab{0, 0, 0};
    RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};
    // Offset last asked for by TXNShowSelection; it is recorded only, and nothing scrolls.
    TXNOffset shownOffset = 0;
    // Counts of calls, reported by InspectTXNObject.
    long draws = 0, forcedUpdates = 0, cursorAdjusts = 0;
    // Whole snapshots with the newest at the back. A new edit empties redo.
    std::vector<Snapshot> undo, redo;
};

namespace {

// Objects enter in TXNNewObject and leave in TXNDeleteObject, so membership tells whether a
// pointer may be followed.
std::set<TXNObject>& Live()
{
    static std::set<TXNObject> live;
    return live;
}

// Error that the next call to Edit returns instead of editing; noErr means none is waiting.
OSStatus sFailNext = noErr;

// The full flag is separate from the text because copying an empty selection still counts as a
// filled scrap.
struct Scrap {
    bool full = false;
    std::u16string text;
    std::vector<CharStyle> styles;
};
Scrap& PrivateScrap()
{
    static Scrap scrap;
    return scrap;
}

// Compares the pointer with the live ones without reading through it, so a deleted object's
// pointer can be tested too.
bool Known(TXNObject o)
{
    return o != nullptr && Live().count(o) != 0;
}

// A view may join a window after its object was made, so the owner is asked for at each call
// rather than stored.
WindowRef WindowOf(TXNObject o)
{
    if (o->view != nullptr && IsValidControlHandle(o->view))
        return GetControlOwner(o->view);
    return o->window;
}

Rect FrameOf(TXNObject o)
{
    if (o->view != nullptr && IsValidControlHandle(o->view)) {
        Rect bounds{};
        GetControlBounds(o->view, &bounds);
        return bounds;
    }
    return o->frame;
}

// Pulls an offset beyond the text back to its end: 9 in a text of 5 characters becomes 5.
TXNOffset Clamp(TXNObject o, TXNOffset offset)
{
    return std::min<TXNOffset>(offset, static_cast<TXNOffset>(o->text.size()));
}

// Turns a caller's offsets into an ordered range within the text. Only start is compared with
// kTXNUseCurrentSelection, and end is then ignored. For a text of 5 characters, (8, 2) is clamped
// to (5, 2) and swapped to (2, 5).
void Range(TXNObject o, TXNOffset& start, TXNOffset& end)
{
    if (start == kTXNUseCurrentSelection) {
        start = o->selStart;
        end = o->selEnd;
    }
    start = Clamp(o, start);
    end = Clamp(o, end);
    if (end < start)
        std::swap(start, end);
}

std::u16string FromMacRoman(const unsigned char* bytes, size_t count)
{
    std::u16string out;
    out.reserve(count);
    // Bytes below 0x80 are the same in both encodings; the table covers the upper 128, so byte
    // 0x80 reads entry 0 and 0xFF entry 127.
    for (size_t i = 0; i < count; ++i)
        out.push_back(bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i])
                                      : static_cast<char16_t>(kQMMacRomanHigh[bytes[i] - 0x80]));
    return out;
}

std::string ToMacRoman(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Searches the upper table backwards from character to byte: a match at entry 14 becomes
        // 0x80 + 14 = 0x8E. A character without a match becomes '?', so the output has one byte
        // for each UTF-16 unit.
        const UniChar* at = std::find(kQMMacRomanHigh, kQMMacRomanHigh + 128, static_cast<UniChar>(c));
        out.push_back(at != kQMMacRomanHigh + 128 ? static_cast<char>(0x80 + (at - kQMMacRomanHigh)) : '?');
    }
    return out;
}

// Hands out the waiting error once and clears it, so only a single edit fails.
bool TakeFailure(OSStatus& err)
{
    if (sFailNext == noErr)
        return false;
    err = sFailNext;
    sFailNext = noErr;
    return true;
}

// Must run before the change, as it saves the state to return to. Dropping redo keeps the history
// in one line: states undone earlier no longer follow from the new text.
void Remember(TXNObject o)
{
    o->undo.push_back(Snapshot{o->text, o->styles, o->selStart, o->selEnd});
    o->redo.clear();
}

// Replaces [start, end) by the text; new characters take the given styles, or the style of
// the character before (the typing style at the very start). The caret follows the text.
void Replace(TXNObject o, TXNOffset start, TXNOffset end, const std::u16string& text,
             const std::vector<CharStyle>* styles)
{
    // Taken before anything is erased, since the neighbour may lie in the replaced range. At
    // offset 0 of a text that isn't empty the first character's style is used; the typing style
    // counts only when there are no characters.
    CharStyle around = start > 0 ? o->styles[start - 1] : (o->styles.empty() ? o->typing : o->styles.front());
    // Needs start <= end <= the text's size, which callers get from Range or from the selection.
    // Replacing [1, 3) of "abcd" by "X" gives "aXd" with the caret at 2.
    o->text.replace(start, end - start, text);
    std::vector<CharStyle> added;
    // Given styles are used only when there is one for each new character; otherwise the text
    // takes the neighbour's style, which keeps both lengths equal.
    if (styles != nullptr && styles->size() == text.size())
        added = *styles;
    else
        added.assign(text.size(), around);
    o->styles.erase(o->styles.begin() + start, o->styles.begin() + end);
    o->styles.insert(o->styles.begin() + start, added.begin(), added.end());
    o->selStart = o->selEnd = start + static_cast<TXNOffset>(text.size());
}

// The way in for changes to the text other than undo and redo. Refusals come before Remember, so a
// failed edit leaves text, selection and history as they were. The waiting error is taken first,
// and is therefore used up even on a read-only object.
OSStatus Edit(TXNObject o, TXNOffset start, TXNOffset end, const std::u16string& text,
              const std::vector<CharStyle>* styles = nullptr)
{
    OSStatus err = noErr;
    if (TakeFailure(err))
        return err;
    if (o->readOnly)
        return kTXNReadOnlyEditErr;
    Remember(o);
    Replace(o, start, end, text, styles);
    return noErr;
}

// Line and column of an offset; lines end at CR or LF.
void LineOf(TXNObject o, TXNOffset offset, UInt32& line, UInt32& column)
{
    line = 0;
    column = 0;
    for (TXNOffset i = 0; i < offset && i < o->text.size(); ++i) {
        if (o->text[i] == u'\r' || o->text[i] == u'\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
}

// The offset at a line and column (the column pinned to the line's end).
TXNOffset OffsetAt(TXNObject o, UInt32 line, UInt32 column)
{
    TXNOffset i = 0;
    // The step after a counted break leaves i on the first character of the next line. With fewer
    // lines than asked for, i stops at the end of the text.
    for (UInt32 l = 0; l < line && i < o->text.size(); ++i)
        if (o->text[i] == u'\r' || o->text[i] == u'\n')
            ++l;
    for (UInt32 c = 0; c < column && i < o->text.size() && o->text[i] != u'\r' && o->text[i] != u'\n'; ++c)
        ++i;
    return i;
}

// Breaks plus one, so an empty text has one line and a text ending in a break has an empty last
// line.
UInt32 LineCount(TXNObject o)
{
    UInt32 line = 0, column = 0;
    LineOf(o, static_cast<TXNOffset>(o->text.size()), line, column);
    return line + 1;
}

}  // namespace

// Makes an empty object that the caller owns until TXNDeleteObject. Opening from a file isn't
// supported: any file spec gives paramErr. The frame ID is 1 for each object, and the frame, file
// and encoding types are ignored.
OSStatus TXNNewObject(const FSSpec* iFileSpec, WindowRef iWindow, const Rect* iFrame, TXNFrameOptions iFrameOptions,
                      TXNFrameType, TXNFileType, TXNPermanentTextEncodingType, TXNObject* oTXNObject,
                      TXNFrameID* oTXNFrameID, TXNObjectRefcon)
{
    if (oTXNObject == nullptr || iFileSpec != nullptr)
        return paramErr;
    auto* o = new OpaqueTXNObject;
    o->window = iWindow;
    if (iFrame != nullptr)
        o->frame = *iFrame;
    o->options = iFrameOptions;
    Live().insert(o);
    *oTXNObject = o;
    if (oTXNFrameID != nullptr)
        *oTXNFrameID = 1;
    return noErr;
}

void TXNDeleteObject(TXNObject iTXNObject)
{
    if (!Known(iTXNObject))
        return;
    // Leaves the registry before the memory goes, so later calls with this pointer find it unknown
    // and do nothing.
    Live().erase(iTXNObject);
    delete iTXNObject;
}

// Changes the stored frame only. While a view holds the object, FrameOf goes on reporting the
// control's bounds.
void TXNSetFrameBounds(TXNObject iTXNObject, SInt32 iTop, SInt32 iLeft, SInt32 iBottom, SInt32 iRight, TXNFrameID)
{
    if (Known(iTXNObject))
        iTXNObject->frame = Rect{static_cast<short>(iTop), static_cast<short>(iLeft), static_cast<short>(iBottom),
                                 static_cast<short>(iRight)};
}

OSStatus TXNGetRectBounds(TXNObject iTXNObject, Rect* oViewRect, void*, void* oTextRect)
{
    if (!Known(iTXNObject))
        return paramErr;
    Rect frame = FrameOf(iTXNObject);
    if (oViewRect != nullptr)
        *oViewRect = frame;
    if (oTextRect != nullptr) {
        // The platform hands out floating-point rectangles here; the stand-in a QuickDraw one.
        Rect text{static_cast<short>(frame.top + iTXNObject->margins.topMargin),
                  static_cast<short>(frame.left + iTXNObject->margins.leftMargin),
                  static_cast<short>(frame.bottom - iTXNObject->margins.bottomMargin),
                  static_cast<short>(frame.right - iTXNObject->margins.rightMargin)};
        *static_cast<Rect*>(oTextRect) = text;
    }
    return noErr;
}

void TXNGetViewRect(TXNObject iTXNObject, Rect* oViewRect)
{
    if (Known(iTXNObject) && oViewRect != nullptr)
        *oViewRect = FrameOf(iTXNObject);
}

OSStatus TXNSetBackground(TXNObject iTXNObject, const TXNBackground* iBackgroundInfo)
{
    // Only a plain RGB background is taken; another type is refused and the old colour stays.
    if (!Known(iTXNObject) || iBackgroundInfo == nullptr || iBackgroundInfo->bgType != kTXNBackgroundTypeRGB)
        return paramErr;
    iTXNObject->background = iBackgroundInfo->bg.color;
    return noErr;
}

OSStatus TXNSetTXNObjectControls(TXNObject iTXNObject, Boolean, ItemCount iControlCount,
                                 const TXNControlTag iControlTags[], const TXNControlData iControlData[])
{
    if (!Known(iTXNObject) || (iControlCount > 0 && (iControlTags == nullptr || iControlData == nullptr)))
        return paramErr;
    // Tags and data are parallel arrays worked through in order. An unknown tag or a null margins
    // pointer ends the call with paramErr, and settings before it have already taken effect.
    for (ItemCount i = 0; i < iControlCount; ++i) {
        const TXNControlData& d = iControlData[i];
        switch (iControlTags[i]) {
        case kTXNIOPrivilegesTag:
            iTXNObject->readOnly = d.uValue == kTXNReadOnly;
            break;
        case kTXNMarginsTag:
            if (d.marginsPtr == nullptr)
                return paramErr;
            // The margins are copied, so the caller's structure need not outlive the call.
            iTXNObject->margins = *d.marginsPtr;
            break;
        case kTXNWordWrapStateTag:
            iTXNObject->autoWrap = d.uValue == kTXNAutoWrap;
            break;
        case kTXNDisableDragAndDropTag:
            // The tag says "disable" while the field says "enabled", so the value is inverted: 1
            // turns dragging off, 0 turns it on. TXNGetTXNObjectControls inverts it back.
            iTXNObject->dragAndDrop = d.uValue == 0;
            break;
        case kTXNVisibilityTag:
            iTXNObject->visible = d.uValue != 0;
            break;
        case kTXNTabSettingsTag:
            iTXNObject->tab = d.tabValue;
            break;
        default:
            return paramErr;
        }
    }
    return noErr;
}

// Reads settings back in the form the setter takes them. A tag it doesn't handle gives paramErr,
// with the entries before it already filled in.
OSStatus TXNGetTXNObjectControls(TXNObject iTXNObject, ItemCount iControlCount, const TXNControlTag iControlTags[],
                                 TXNControlData oControlData[])
{
    if (!Known(iTXNObject) || (iControlCount > 0 && (iControlTags == nullptr || oControlData == nullptr)))
        return paramErr;
    for (ItemCount i = 0; i < iControlCount; ++i) {
        TXNControlData& d = oControlData[i];
        switch (iControlTags[i]) {
        case kTXNIOPrivilegesTag:
            d.uValue = iTXNObject->readOnly ? kTXNReadOnly : kTXNReadWrite;
            break;
        case kTXNWordWrapStateTag:
            d.uValue = iTXNObject->autoWrap ? kTXNAutoWrap : kTXNNoAutoWrap;
            break;
        case kTXNDisableDragAndDropTag:
            d.uValue = iTXNObject->dragAndDrop ? 0 : 1;
            break;
        case kTXNVisibilityTag:
            d.uValue = iTXNObject->visible ? 1 : 0;
            break;
        case kTXNTabSettingsTag:
            d.tabValue = iTXNObject->tab;
            break;
        default:
            return paramErr;
        }
    }
    return noErr;
}

OSStatus TXNSetTypeAttributes(TXNObject iTXNObject, ItemCount iAttrCount, const TXNTypeAttributes iAttributes[],
                              TXNOffset iStartOffset, TXNOffset iEndOffset)
{
    if (!Known(iTXNObject) || (iAttrCount > 0 && iAttributes == nullptr))
        return paramErr;
    TXNOffset start = iStartOffset, end = iEndOffset;
    Range(iTXNObject, start, end);
    // Changes only the attributes listed, so a call that sets the size keeps font, face and
    // colour.
    auto apply = [&](CharStyle& s) {
        for (ItemCount i = 0; i < iAttrCount; ++i) {
            const TXNTypeAttributes& a = iAttributes[i];
            switch (a.tag) {
            case kTXNQDFontSizeAttribute:
                s.size = static_cast<Fixed>(a.data.dataValue);
                break;
            case kTXNQDFontStyleAttribute:
                s.face = a.data.dataValue;
                break;
            case kTXNQDFontColorAttribute:
                // Colour arrives through a pointer, unlike the other three attributes, which sit
                // in the data value itself; a null pointer leaves the colour alone.
                if (a.data.dataPtr != nullptr)
                    s.color = *static_cast<const RGBColor*>(a.data.dataPtr);
                break;
            case kTXNATSUIFontAttribute:
                s.font = a.data.dataValue;
                break;
            default:
                break;
            }
        }
        // Styling counts as making pasted text the object's own: the mark set by
        // TXNConvertFromPublicScrap is dropped.
        s.foreign = false;
    };
    // Checks each tag before anything is applied, so an unsupported one leaves all the styles
    // unchanged.
    for (ItemCount i = 0; i < iAttrCount; ++i) {
        TXNTypeRunAttributes tag = iAttributes[i].tag;
        if (tag != kTXNQDFontSizeAttribute && tag != kTXNQDFontStyleAttribute && tag != kTXNQDFontColorAttribute &&
            tag != kTXNATSUIFontAttribute)
            return paramErr;
    }
    for (TXNOffset i = start; i < end; ++i)
        apply(iTXNObject->styles[i]);
    // A range that reaches the end also sets what is typed after it.
    if (end == iTXNObject->text.size())
        apply(iTXNObject->typing);
    return noErr;
}

// Replaces the range by the given data, one byte a character for Mac Roman and two for Unicode.
// New characters take a neighbour's style, as no styles are passed on. An unsupported type returns
// before Edit, leaving a waiting error in place.
OSStatus TXNSetData(TXNObject iTXNObject, TXNDataType iDataType, const void* iDataPtr, ByteCount iDataSize,
                    TXNOffset iStartOffset, TXNOffset iEndOffset)
{
    if (!Known(iTXNObject) || (iDataPtr == nullptr && iDataSize > 0))
        return paramErr;
    std::u16string text;
    if (iDataType == kTXNTextData)
        text = FromMacRoman(static_cast<const unsigned char*>(iDataPtr), iDataSize);
    else if (iDataType == kTXNUnicodeTextData)
        text.assign(static_cast<const char16_t*>(iDataPtr), iDataSize / 2);
    else
        return kTXNDataTypeNotAllowedErr;
    TXNOffset start = iStartOffset, end = iEndOffset;
    Range(iTXNObject, start, end);
    return Edit(iTXNObject, start, end, text);
}

OSStatus TXNGetDataEncoded(TXNObject iTXNObject, TXNOffset iStartOffset, TXNOffset iEndOffset, Handle* oDataHandle,
                           TXNDataType iEncoding)
{
    if (!Known(iTXNObject) || oDataHandle == nullptr)
        return paramErr;
    TXNOffset start = iStartOffset, end = iEndOffset;
    Range(iTXNObject, start, end);
    std::u16string part = iTXNObject->text.substr(start, end - start);
    std::string bytes;
    if (iEncoding == kTXNTextData)
        bytes = ToMacRoman(part);
    else if (iEncoding == kTXNUnicodeTextData)
        bytes.assign(reinterpret_cast<const char*>(part.data()), part.size() * 2);
    else
        return kTXNDataTypeNotAllowedErr;
    // The new handle passes to the caller, who must dispose of it; the object keeps no reference.
    // An empty range still gives a handle, of size 0. When memory runs out, the caller's variable
    // isn't written.
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (h == nullptr)
        return memFullErr;
    if (!bytes.empty())
        std::copy(bytes.begin(), bytes.end(), *h);
    *oDataHandle = h;
    return noErr;
}

// Measured in bytes at two per UTF-16 unit: "abc" gives 6. An unknown object gives 0.
ByteCount TXNDataSize(TXNObject iTXNObject)
{
    return Known(iTXNObject) ? iTXNObject->text.size() * 2 : 0;
}

void TXNGetSelection(TXNObject iTXNObject, TXNOffset* oStartOffset, TXNOffset* oEndOffset)
{
    if (!Known(iTXNObject))
        return;
    if (oStartOffset != nullptr)
        *oStartOffset = iTXNObject->selStart;
    if (oEndOffset != nullptr)
        *oEndOffset = iTXNObject->selEnd;
}

OSStatus TXNSetSelection(TXNObject iTXNObject, TXNOffset iStartOffset, TXNOffset iEndOffset)
{
    if (!Known(iTXNObject))
        return paramErr;
    TXNOffset start = iStartOffset, end = iEndOffset;
    Range(iTXNObject, start, end);
    iTXNObject->selStart = start;
    iTXNObject->selEnd = end;
    return noErr;
}

void TXNSelectAll(TXNObject iTXNObject)
{
    // The end offset is cut back to the text's length by Range.
    TXNSetSelection(iTXNObject, 0, kTXNEndOffset);
}

Boolean TXNIsSelectionEmpty(TXNObject iTXNObject)
{
    // An unknown object counts as empty.
    return !Known(iTXNObject) || iTXNObject->selStart == iTXNObject->selEnd;
}

void TXNShowSelection(TXNObject iTXNObject, Boolean iShowEnd)
{
    if (Known(iTXNObject))
        iTXNObject->shownOffset = iShowEnd ? iTXNObject->selEnd : iTXNObject->selStart;
}

OSStatus TXNOffsetToPoint(TXNObject iTXNObject, TXNOffset iOffset, Point* oPoint)
{
    if (!Known(iTXNObject) || oPoint == nullptr)
        return paramErr;
    UInt32 line = 0, column = 0;
    LineOf(iTXNObject, Clamp(iTXNObject, iOffset), line, column);
    Rect frame = FrameOf(iTXNObject);
    oPoint->v = static_cast<short>(frame.top + iTXNObject->margins.topMargin + line * kLineHeight);
    oPoint->h = static_cast<short>(frame.left + iTXNObject->margins.leftMargin + column * kCharWidth);
    return noErr;
}

OSStatus TXNGetLineMetrics(TXNObject iTXNObject, UInt32 iLineNumber, Fixed* oLineWidth, Fixed* oLineHeight)
{
    if (!Known(iTXNObject))
        return paramErr;
    if (iLineNumber >= LineCount(iTXNObject))
        return kTXNOutsideOfLineErr;
    TXNOffset start = OffsetAt(iTXNObject, iLineNumber, 0);
    // The huge column makes OffsetAt stop at the line's end, so the break isn't part of the width.
    TXNOffset end = OffsetAt(iTXNObject, iLineNumber, 0xFFFFFFFFu);
    if (oLineWidth != nullptr)
        *oLineWidth = static_cast<Fixed>((end - start) * kCharWidth) << 16;
    if (oLineHeight != nullptr)
        *oLineHeight = static_cast<Fixed>(kLineHeight) << 16;
    return noErr;
}

void TXNActivate(TXNObject iTXNObject, TXNFrameID, TXNScrollBarState iActiveState)
{
    if (Known(iTXNObject))
        iTXNObject->active = iActiveState != 0;
}

void TXNFocus(TXNObject iTXNObject, Boolean iBecomingFocused)
{
    if (Known(iTXNObject))
        iTXNObject->focused = iBecomingFocused != 0;
}

// Hidden objects are neither counted nor logged. A visible one is counted even without a live
// window; only the log entry needs one. The logged state adds 1 for active and 2 for focused, so 3
// means both.
void TXNDraw(TXNObject iTXNObject, GWorldPtr)
{
    if (!Known(iTXNObject) || !iTXNObject->visible)
        return;
    ++iTXNObject->draws;
    WindowRef window = WindowOf(iTXNObject);
    if (qm_toolkit::IsLiveWindow(window))
        qm_toolkit::NoteWindowDraw(window,
                                   qm_testing::DrawOp{"txn", FrameOf(iTXNObject),
                                                      (iTXNObject->active ? 1 : 0) | (iTXNObject->focused ? 2 : 0),
                                                      qm_toolkit::ToUtf8(iTXNObject->text)});
}

void TXNForceUpdate(TXNObject iTXNObject)
{
    if (Known(iTXNObject))
        ++iTXNObject->forcedUpdates;
}

void TXNKeyDown(TXNObject o, const EventRecord* iEvent)
{
    if (!Known(o) || iEvent == nullptr)
        return;
    // The low byte of the message holds the character code in Mac Roman; the key code above it is
    // ignored.
    auto ch = static_cast<unsigned char>(iEvent->message & 0xFF);
    TXNOffset len = static_cast<TXNOffset>(o->text.size());
    TXNOffset start = o->selStart, end = o->selEnd;
    UInt32 line = 0, column = 0;
    switch (ch) {
    case 0x08:
        // Without a selection the range grows by one character to the left. At the start of the
        // text it stays empty, and skipping Edit avoids an undo entry for a key that changed
        // nothing.
        if (start == end && start > 0)
            --start;
        if (start != end)
            Edit(o, start, end, u"");
        return;
    case 0x7F:
        if (start == end && end < len)
            ++end;
        if (start != end)
            Edit(o, start, end, u"");
        return;
    case 0x1C:
        // An arrow collapses a selection to its near edge without moving further: [2, 5) goes to 2
        // on the left arrow and to 5 on the right one. Only a bare caret steps by one.
        o->selStart = o->selEnd = start == end && start > 0 ? start - 1 : start;
        return;
    case 0x1D:
        o->selStart = o->selEnd = start == end && end < len ? end + 1 : end;
        return;
    case 0x1E:
    case 0x1F:
        // Up and down both measure from the selection's start. A shorter target line pins the
        // column to its end; up from the first line goes to offset 0, and down from the last to
        // the text's end.
        LineOf(o, start, line, column);
        if (ch == 0x1E)
            o->selStart = o->selEnd = line > 0 ? OffsetAt(o, line - 1, column) : 0;
        else
            o->selStart = o->selEnd = line + 1 < LineCount(o) ? OffsetAt(o, line + 1, column) : len;
        return;
    case 0x0B:
        o->selStart = o->selEnd = 0;
        return;
    case 0x0C:
        o->selStart = o->selEnd = len;
        return;
    default:
        // Any other code is inserted in place of the selection. Return arrives as CR, which LineOf
        // counts as a line break.
        Edit(o, start, end, FromMacRoman(&ch, 1));
        return;
    }
}

void TXNClick(TXNObject o, const EventRecord* iEvent)
{
    if (!Known(o) || iEvent == nullptr)
        return;
    Rect frame = FrameOf(o);
    long v = iEvent->where.v - frame.top - o->margins.topMargin;
    long h = iEvent->where.h - frame.left - o->margins.leftMargin;
    UInt32 line = v < 0 ? 0 : static_cast<UInt32>(v / kLineHeight);
    // Adding half a cell, 3 in whole numbers, picks the nearer edge: h = 3 gives column 0 and h =
    // 4 gives column 1. Points left of or above the text count as 0.
    UInt32 column = h < 0 ? 0 : static_cast<UInt32>((h + kCharWidth / 2) / kCharWidth);
    // Pinning to the last line keeps the column meaningful for clicks below the text; otherwise
    // OffsetAt would run to the end of the text.
    o->selStart = o->selEnd = OffsetAt(o, std::min(line, LineCount(o) - 1), column);
}

void TXNAdjustCursor(TXNObject iTXNObject, RgnHandle)
{
    if (Known(iTXNObject))
        ++iTXNObject->cursorAdjusts;
}

// Styles are copied with the text so a paste can bring them back. An empty selection replaces the
// scrap by an empty one.
OSStatus TXNCopy(TXNObject iTXNObject)
{
    if (!Known(iTXNObject))
        return paramErr;
    Scrap& scrap = PrivateScrap();
    TXNOffset start = iTXNObject->selStart, end = iTXNObject->selEnd;
    scrap.full = true;
    scrap.text = iTXNObject->text.substr(start, end - start);
    scrap.styles.assign(iTXNObject->styles.begin() + start, iTXNObject->styles.begin() + end);
    return noErr;
}

OSStatus TXNCut(TXNObject iTXNObject)
{
    if (!Known(iTXNObject))
        return paramErr;
    // Checked ahead of the copy, so a refused cut leaves the scrap as it was.
    if (iTXNObject->readOnly)
        return kTXNReadOnlyEditErr;
    TXNCopy(iTXNObject);
    // The copy is already made, so if this edit returns the waiting error the scrap still holds
    // the selection.
    return Edit(iTXNObject, iTXNObject->selStart, iTXNObject->selEnd, u"");
}

OSStatus TXNPaste(TXNObject iTXNObject)
{
    if (!Known(iTXNObject))
        return paramErr;
    Scrap& scrap = PrivateScrap();
    // Nothing copied yet is no error, and no undo entry is made.
    if (!scrap.full)
        return noErr;
    return Edit(iTXNObject, iTXNObject->selStart, iTXNObject->selEnd, scrap.text, &scrap.styles);
}

OSStatus TXNClear(TXNObject iTXNObject)
{
    if (!Known(iTXNObject))
        return paramErr;
    return Edit(iTXNObject, iTXNObject->selStart, iTXNObject->selEnd, u"");
}

void TXNUndo(TXNObject o)
{
    if (!Known(o) || o->undo.empty() || o->readOnly)
        return;
    // The present state moves to redo before it is overwritten, which lets TXNRedo return to it.
    // Undo doesn't pass through Edit, so it neither clears redo nor uses up a waiting error.
    o->redo.push_back(Snapshot{o->text, o->styles, o->selStart, o->selEnd});
    Snapshot s = o->undo.back();
    o->undo.pop_back();
    o->text = s.text;
    o->styles = s.styles;
    o->selStart = s.selStart;
    o->selEnd = s.selEnd;
}

void TXNRedo(TXNObject o)
{
    if (!Known(o) || o->redo.empty() || o->readOnly)
        return;
    o->undo.push_back(Snapshot{o->text, o->styles, o->selStart, o->selEnd});
    Snapshot s = o->redo.back();
    o->redo.pop_back();
    o->text = s.text;
    o->styles = s.styles;
    // Redo leaves a bare caret at the saved selection's end, whereas undo restores the whole
    // selection.
    o->selStart = o->selEnd = s.selEnd;
}

Boolean TXNCanUndo(TXNObject iTXNObject, TXNActionKey* oTXNActionKey)
{
    // The action key is reported as 0 whatever the history holds.
    if (oTXNActionKey != nullptr)
        *oTXNActionKey = 0;
    return Known(iTXNObject) && !iTXNObject->undo.empty();
}

Boolean TXNCanRedo(TXNObject iTXNObject, TXNActionKey* oTXNActionKey)
{
    if (oTXNActionKey != nullptr)
        *oTXNActionKey = 0;
    return Known(iTXNObject) && !iTXNObject->redo.empty();
}

Boolean TXNIsScrapPastable()
{
    // A filled private scrap settles the question; otherwise text on the public scrap is enough,
    // even before it is converted.
    if (PrivateScrap().full)
        return true;
    ScrapRef scrap = nullptr;
    Size size = 0;
    return GetCurrentScrap(&scrap) == noErr && GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) == noErr;
}

OSStatus TXNConvertToPublicScrap()
{
    Scrap& mine = PrivateScrap();
    if (!mine.full)
        return noErr;
    ScrapRef scrap = nullptr;
    OSStatus err = GetCurrentScrap(&scrap);
    if (err != noErr)
        return err;
    // Only Mac Roman text goes out: styles stay behind, and characters outside that set become
    // '?'.
    std::string bytes = ToMacRoman(mine.text);
    return PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, static_cast<Size>(bytes.size()),
                          bytes.data());
}

OSStatus TXNConvertFromPublicScrap()
{
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr)
        return noErr;   // nothing to take over: the private scrap stays
    // The size asked for above sets the buffer's length, and the data call then works within it.
    std::string bytes(static_cast<size_t>(size), '\0');
    OSStatus err = GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, bytes.data());
    // Returning here, before the private scrap is touched, keeps its old contents when the data
    // can't be read.
    if (err != noErr)
        return err;
    Scrap& mine = PrivateScrap();
    mine.full = true;
    mine.text = FromMacRoman(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<size_t>(size));
    CharStyle foreign;
    // Marks text from outside until TXNSetTypeAttributes styles it. Its size is 24 points as a
    // Fixed number, 24 << 16.
    foreign.foreign = true;
    foreign.size = 24 << 16;
    mine.styles.assign(mine.text.size(), foreign);
    return noErr;
}

// --- Text views and scroll views -------------------------------------------------------

namespace {

// Creator shared by the properties below, which keep each view's extra state on the control
// itself.
const OSType kViewCreator = 0x514D7476;   // 'QMtv'
const OSType kObjectTag = 0x74786E6F;     // 'txno'
const OSType kOptionsTag = 0x6F707473;    // 'opts'
const OSType kAutoHideTag = 0x61686964;   // 'ahid'
const OSType kAttributesTag = 0x61747472; // 'attr'

// The text view's standard handling: it draws its object, passes focus and activation on to
// it, and the object goes with it.
OSStatus TextViewHandler(EventHandlerCallRef, EventRef event, void* data)
{
    auto object = static_cast<TXNObject>(data);
    switch (GetEventKind(event)) {
    case kEventControlDraw:
        TXNDraw(object, nullptr);
        return noErr;
    case kEventControlSetFocusPart: {
        ControlPartCode part = 0;
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
        // Any part other than "none" becomes the edit text part, since the view has a single place
        // for the focus. The result is written back into the event so the sender learns which part
        // took it.
        part = part == kControlFocusNoPart ? kControlFocusNoPart : kControlEditTextPart;
        TXNFocus(object, part != kControlFocusNoPart);
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    case kEventControlActivate:
    case kEventControlDeactivate:
        TXNActivate(object, 1, GetEventKind(event) == kEventControlActivate ? kScrollBarsAlwaysActive : 0);
        // Reported as not handled so that the control's other handling of activation still runs.
        return eventNotHandledErr;
    case kEventControlDispose:
        // The object is deleted together with its control, while disposal itself goes on because
        // the event is reported as not handled.
        TXNDeleteObject(object);
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

}  // namespace

OSStatus HITextViewCreate(const HIRect* inBoundsRect, OptionBits, TXNFrameOptions inTXNFrameOptions,
                          HIViewRef* outTextView)
{
    if (outTextView == nullptr)
        return paramErr;
    Rect bounds{0, 0, 0, 0};
    // Turns origin and size into edges and cuts off fractions: origin (10, 20) with size 100 by 50
    // gives top 20, left 10, bottom 70, right 110.
    if (inBoundsRect != nullptr)
        bounds = Rect{static_cast<short>(inBoundsRect->origin.y), static_cast<short>(inBoundsRect->origin.x),
                      static_cast<short>(inBoundsRect->origin.y + inBoundsRect->size.height),
                      static_cast<short>(inBoundsRect->origin.x + inBoundsRect->size.width)};
    HIViewRef view = qm_toolkit::MakeControl(nullptr, QMFourChar("txtv"), &bounds, nullptr);
    TXNObject object = nullptr;
    TXNNewObject(nullptr, nullptr, &bounds, inTXNFrameOptions, kTXNTextEditStyleFrameType, kTXNTextensionFile,
                 kTXNUnicodeEncoding, &object, nullptr, nullptr);
    // Links object to control, while the property below links control to object. From here on
    // WindowOf and FrameOf follow the view.
    object->view = view;
    SetControlProperty(view, kViewCreator, kObjectTag, sizeof object, &object);
    HIViewChangeFeatures(view, kControlSupportsFocus | kControlGetsFocusOnClick, 0);
    TXNActivate(object, 1, kScrollBarsAlwaysActive);
    const EventTypeSpec events[] = {{kEventClassControl, kEventControlDraw},
                                    {kEventClassControl, kEventControlSetFocusPart},
                                    {kEventClassControl, kEventControlActivate},
                                    {kEventClassControl, kEventControlDeactivate},
                                    {kEventClassControl, kEventControlDispose}};
    // The object itself is the handler's data, so it must exist before this call; the dispose
    // event is what ends it.
    InstallControlEventHandler(view, TextViewHandler, 5, events, object, nullptr);
    *outTextView = view;
    return noErr;
}

TXNObject HITextViewGetTXNObject(HIViewRef inTextView)
{
    TXNObject object = qm_toolkit::ControlPropertyOr<TXNObject>(inTextView, kViewCreator, kObjectTag, nullptr);
    // The property keeps its pointer even if the object was deleted directly, so it is checked
    // against the live objects before being handed out.
    return Known(object) ? object : nullptr;
}

OSStatus HIScrollViewCreate(OptionBits inOptions, HIViewRef* outView)
{
    if (outView == nullptr)
        return paramErr;
    Rect empty{0, 0, 0, 0};
    HIViewRef view = qm_toolkit::MakeControl(nullptr, QMFourChar("scrv"), &empty, nullptr);
    // The options are only stored, for ScrollViewOptions to read.
    SetControlProperty(view, kViewCreator, kOptionsTag, sizeof inOptions, &inOptions);
    *outView = view;
    return noErr;
}

OSStatus HIScrollViewSetScrollBarAutoHide(HIViewRef inView, Boolean inAutoHide)
{
    return SetControlProperty(inView, kViewCreator, kAutoHideTag, sizeof inAutoHide, &inAutoHide);
}

OSStatus HIViewChangeAttributes(HIViewRef inView, OptionBits inAttrsToSet, OptionBits inAttrsToClear)
{
    OptionBits attributes = qm_toolkit::ControlPropertyOr<OptionBits>(inView, kViewCreator, kAttributesTag, 0);
    // Clearing comes last and wins for a bit named in both: from 0, setting 3 and clearing 1
    // leaves 2.
    attributes = (attributes | inAttrsToSet) & ~inAttrsToClear;
    return SetControlProperty(inView, kViewCreator, kAttributesTag, sizeof attributes, &attributes);
}

OSStatus HIViewGetAttributes(HIViewRef inView, OptionBits* outAttrs)
{
    if (outAttrs == nullptr)
        return paramErr;
    *outAttrs = qm_toolkit::ControlPropertyOr<OptionBits>(inView, kViewCreator, kAttributesTag, 0);
    return noErr;
}

namespace qm_testing {

OptionBits ScrollViewOptions(HIViewRef view)
{
    return qm_toolkit::ControlPropertyOr<OptionBits>(view, kViewCreator, kOptionsTag, 0);
}

bool ScrollViewAutoHides(HIViewRef view)
{
    return qm_toolkit::ControlPropertyOr<Boolean>(view, kViewCreator, kAutoHideTag, 0) != 0;
}

}  // namespace qm_testing

namespace qm_testing {

// Copies the state out, so the result stays valid after the object changes or is deleted. An
// unknown object gives the default values.
TXNInspection InspectTXNObject(TXNObject o)
{
    TXNInspection out;
    if (!Known(o))
        return out;
    out.window = WindowOf(o);
    out.text = qm_toolkit::ToUtf8(o->text);
    out.selStart = o->selStart;
    out.selEnd = o->selEnd;
    out.options = o->options;
    out.frame = FrameOf(o);
    out.readOnly = o->readOnly;
    out.active = o->active;
    out.focused = o->focused;
    out.visible = o->visible;
    out.autoWrap = o->autoWrap;
    out.dragAndDrop = o->dragAndDrop;
    out.margins = o->margins;
    out.tab = o->tab;
    out.background = o->background;
    out.shownOffset = o->shownOffset;
    out.draws = o->draws;
    out.forcedUpdates = o->forcedUpdates;
    out.cursorAdjusts = o->cursorAdjusts;
    out.refusesEdits = o->readOnly;
    return out;
}

TXNObject TXNObjectOfControl(ControlRef control)
{
    if (control == nullptr || !IsValidControlHandle(control))
        return nullptr;
    // First looks for an object whose view is the control or sits somewhere inside it, so asking
    // with an enclosing scroll view also finds the text.
    for (TXNObject o : Live())
        for (ControlRef view = o->view; view != nullptr && IsValidControlHandle(view); view = HIViewGetSuperview(view))
            if (view == control)
                return o;
    WindowRef window = GetControlOwner(control);
    Rect bounds{};
    GetControlBounds(control, &bounds);
    for (TXNObject o : Live()) {
        if (o->view != nullptr || o->window != window)
            continue;
        Rect both{};
        // For objects without a view, the frame must lie within the control: the union of both
        // rectangles equals the control's bounds only then. A frame reaching 10 below the control
        // enlarges the union and is passed over.
        UnionRect(&bounds, &o->frame, &both);
        if (EqualRect(&both, &bounds))
            return o;
    }
    return nullptr;
}

TXNCharStyle TXNStyleAt(TXNObject o, TXNOffset offset)
{
    if (!Known(o))
        return TXNCharStyle{};
    // At or beyond the text's end there is no character, so the typing style is returned.
    return offset < o->styles.size() ? o->styles[offset] : o->typing;
}

long LiveTXNObjectCount()
{
    return static_cast<long>(Live().size());
}

// Replaces an error still waiting; passing noErr cancels it.
void FailNextTXNEdit(OSStatus err)
{
    sFailNext = err;
}

// Clears the scrap and the waiting error, both shared by all objects; the live objects and their
// histories stay.
void ResetTXNScrap()
{
    PrivateScrap() = Scrap{};
    sFailNext = noErr;
}

}  // namespace qm_testing
