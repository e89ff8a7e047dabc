// ControlData.cpp — control data by part and tag: first offered to the control's handlers
// as set-data and get-data events, then answered from the kind's own tags. Text controls
// keep one text behind 'text' (Mac Roman bytes), 'cfst' (a CFString) and, for password
// fields, 'pass' and 'pwcf'.
#include <algorithm>
#include <cstring>

#include "HIToolbox/HIDataBrowser.h"
#include "HIToolbox/QMToolkit.h"

namespace {

// How a tag is kept.
enum class TagForm {
    None,       // the kind does not have it
    Text,       // the control's text as Mac Roman bytes
    CFText,     // the control's text as a CFString
    Selection,  // ControlEditTextSelectionRec
    TextHeight, // read only: 14 pixels a line
    MenuRef,    // the control's menu
    Bytes,      // plain bytes of a fixed size
    TabContent, // read only: a tabs control's content rectangle, below the tab strip
};

// A default TagInfo has the form None, so Lookup returns an empty one for each tag the kind does
// not have. The set and get calls turn that into errDataNotSupported.
struct TagInfo {
    TagForm form = TagForm::None;
    size_t size = 0;   // Bytes: the size the tag holds
};

// Static text counts here but not in IsEditKind: it has a text to set and read, but no selection,
// key filter or password tags.
bool IsTextKind(OSType kind)
{
    return kind == kControlKindStaticText || kind == kControlKindEditText || kind == kControlKindEditUnicodeText;
}

bool IsEditKind(OSType kind)
{
    return kind == kControlKindEditText || kind == kControlKindEditUnicodeText;
}

// Decides from the control's kind, its password flag and the tag how the tag is kept; the part
// plays no role. All three public calls go through this table, so a tag added here also needs its
// form handled in SetControlData and CurrentBytes.
TagInfo Lookup(ControlRef c, ResType tag)
{
    OSType kind = c->kind.kind;
    switch (tag) {
    // The size and font style tags are accepted for every kind of control, unlike the tags below,
    // which test the kind.
    case kControlSizeTag:
        return {TagForm::Bytes, sizeof(SInt16)};
    case kControlFontStyleTag:
        return {TagForm::Bytes, sizeof(ControlFontStyleRec)};
    case kControlEditTextTextTag:
        // The password flag splits the text tags into two sets that exclude each other. A password
        // field answers errDataNotSupported to 'text' and 'cfst', and a plain field does the same
        // for 'pass' and 'pwcf', though both keep their characters in the same c->text.
        return IsTextKind(kind) && !c->password ? TagInfo{TagForm::Text} : TagInfo{};
    case kControlEditTextCFStringTag:
        return IsTextKind(kind) && !c->password ? TagInfo{TagForm::CFText} : TagInfo{};
    case kControlEditTextPasswordTag:
        return IsEditKind(kind) && c->password ? TagInfo{TagForm::Text} : TagInfo{};
    case kControlEditTextPasswordCFStringTag:
        return IsEditKind(kind) && c->password ? TagInfo{TagForm::CFText} : TagInfo{};
    case kControlEditTextSelectionTag:
        return IsEditKind(kind) ? TagInfo{TagForm::Selection} : TagInfo{};
    case kControlEditTextKeyFilterTag:   // the data browser's filter sees keys typed into its edits
        return IsEditKind(kind) || kind == kControlKindDataBrowser ? TagInfo{TagForm::Bytes, sizeof(void*)}
                                                                   : TagInfo{};
    case kControlStaticTextTextHeightTag:
        return kind == kControlKindStaticText ? TagInfo{TagForm::TextHeight} : TagInfo{};
    case kControlProgressBarIndeterminateTag:
        return kind == kControlKindProgressBar ? TagInfo{TagForm::Bytes, 1} : TagInfo{};
    case kControlPopupButtonMenuRefTag:
        return kind == kControlKindPopupButton ? TagInfo{TagForm::MenuRef} : TagInfo{};
    case kControlBevelButtonMenuRefTag:
        return kind == kControlKindBevelButton ? TagInfo{TagForm::MenuRef} : TagInfo{};
    case kControlBevelButtonLastMenuTag:
    case kControlBevelButtonMenuValueTag:
    case kControlBevelButtonGraphicAlignTag:
        return kind == kControlKindBevelButton ? TagInfo{TagForm::Bytes, sizeof(SInt16)} : TagInfo{};
    case kControlBevelButtonContentTag:
        return kind == kControlKindBevelButton ? TagInfo{TagForm::Bytes, sizeof(ControlButtonContentInfo)}
                                               : TagInfo{};
    case kControlTabContentRectTag:
        return kind == kControlKindTabs ? TagInfo{TagForm::TabContent, sizeof(Rect)} : TagInfo{};
    default:
        return TagInfo{};
    }
}

// Converts in two passes, one to measure and one to fill. Characters that Mac Roman lacks become
// '?', so a text set through a CFString may not come back unchanged through the byte tags.
std::string MacRoman(const std::u16string& text)
{
    CFStringRef s = qm_toolkit::FromU16(text);
    CFIndex length = CFStringGetLength(s);
    CFIndex used = 0;
    // With a null buffer the call writes nothing and only reports in used how many bytes the
    // second call will need.
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false, nullptr, 0, &used);
    std::string out(static_cast<size_t>(used), '\0');
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false,
                     reinterpret_cast<UInt8*>(out.data()), used, nullptr);
    CFRelease(s);
    return out;
}

// Takes exactly size bytes and looks for no terminating zero. A size of zero is how a caller
// empties the text.
std::u16string FromMacRoman(const void* bytes, Size size)
{
    CFStringRef s = CFStringCreateWithBytes(nullptr, static_cast<const UInt8*>(bytes), size, kCFStringEncodingMacRoman,
                                            false);
    std::u16string out = qm_toolkit::ToU16(s);
    if (s != nullptr)
        CFRelease(s);
    return out;
}

// Counts the breaks in the text plus one, so an empty text is one line and "a\rb" is two. Wrapping
// to the control's width is not considered.
long LineCount(const std::u16string& text)
{
    long lines = 1;
    for (char16_t ch : text)
        if (ch == u'\r' || ch == u'\n')
            ++lines;
    return lines;
}

// Offers the data request to the control's own handlers; eventNotHandledErr when none took it.
OSStatus AskHandlers(ControlRef c, UInt32 kind, ControlPartCode part, ResType tag, Size size, const void* buffer,
                     Size* outSize)
{
    if (!qm_toolkit::ControlHandles(c, kEventClassControl, kind))
        return eventNotHandledErr;   // a control with no handler of its own for its data, the common case
    EventRef event = qm_toolkit::NewControlEvent(c, kind);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    SetEventParameter(event, kEventParamControlDataTag, typeEnumeration, sizeof tag, &tag);
    // The parameter carries the pointer itself, not the bytes behind it, so a handler reads from
    // or writes into the caller's own buffer. The pointer is therefore only good while the event
    // is being sent.
    SetEventParameter(event, kEventParamControlDataBuffer, typePtr, sizeof buffer, &buffer);
    SInt32 size32 = static_cast<SInt32>(size);
    SetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, sizeof size32, &size32);
    OSStatus result = qm_toolkit::SendToTargetOnly(event, &c->target);
    // The size parameter works both ways: it goes out as the buffer's size, and a get-data handler
    // may overwrite it with the actual size. If the handler leaves it alone, the caller gets back
    // the size it passed in. SetControlData passes a null outSize and skips this.
    if (result == noErr && outSize != nullptr &&
        GetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, nullptr, sizeof size32, nullptr,
                          &size32) == noErr)
        *outSize = size32;
    ReleaseEvent(event);
    return result;
}

// The tag's current bytes (CFText: a new retained CFString's reference).
std::string CurrentBytes(ControlRef c, ControlPartCode part, ResType tag, const TagInfo& info)
{
    // The string serves as a plain byte buffer. Each case gives an explicit length, so zero bytes
    // inside a number, structure or pointer are kept.
    switch (info.form) {
    case TagForm::Text:
        return MacRoman(c->text);
    case TagForm::CFText: {
        CFStringRef s = qm_toolkit::FromU16(c->text);
        // These are the bytes of the reference, not of the characters. Whoever takes them must
        // release the string; dropping them leaks it.
        return std::string(reinterpret_cast<const char*>(&s), sizeof s);
    }
    case TagForm::Selection: {
        ControlEditTextSelectionRec sel{c->selStart, c->selEnd};
        return std::string(reinterpret_cast<const char*>(&sel), sizeof sel);
    }
    case TagForm::TextHeight: {
        // Three lines, as in "a\rb\rc", give 14 * 3 = 42.
        SInt16 height = static_cast<SInt16>(14 * LineCount(c->text));
        return std::string(reinterpret_cast<const char*>(&height), sizeof height);
    }
    case TagForm::MenuRef:
        return std::string(reinterpret_cast<const char*>(&c->menu), sizeof c->menu);
    case TagForm::Bytes: {
        // A value stored for the exact part wins, then the one for part 0, which so acts as the
        // default for the other parts. ApplyAction relies on this when it stores a bevel button's
        // menu choice under part 0. A tag never set reads as zeros of its full size.
        auto it = c->data.find({part, tag});
        if (it == c->data.end())
            it = c->data.find({0, tag});
        return it != c->data.end() ? it->second : std::string(info.size, '\0');
    }
    case TagForm::TabContent: {
        // The tabs take the top 24 pixels (as the hit test counts them).
        Rect content = c->bounds;
        // With top 10 and bottom 100 the content starts at 34. With bottom 20 it is held at 20, so
        // a control shorter than the strip gives an empty rectangle, not an inverted one. The 24
        // must stay equal to the one in HitPart.
        content.top = static_cast<short>(std::min<int>(content.top + 24, content.bottom));
        return std::string(reinterpret_cast<const char*>(&content), sizeof content);
    }
    case TagForm::None:
        break;
    }
    return std::string();
}

}  // namespace

// Whatever a handler answers, other than eventNotHandledErr, is final, errors included: the
// control's own storage is then left alone and no redraw is marked here.
OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize, const void* inData)
{
    if (!qm_toolkit::IsLiveControl(inControl))
        return static_cast<OSErr>(errUnknownControl);
    // Null data is allowed with size zero. The cases below that copy a fixed size first require
    // that nonzero size, so they never read through a null pointer.
    if (inSize < 0 || (inSize > 0 && inData == nullptr))
        return paramErr;
    OSStatus asked = AskHandlers(inControl, kEventControlSetData, inPart, inTagName, inSize, inData, nullptr);
    if (asked != eventNotHandledErr)
        return static_cast<OSErr>(asked);
    // The handlers are application code and may have disposed of the control, so it is checked
    // again before its kind is read.
    if (!qm_toolkit::IsLiveControl(inControl))
        return static_cast<OSErr>(errUnknownControl);
    TagInfo info = Lookup(inControl, inTagName);
    ControlRef c = inControl;
    // The text height and tab rectangle are computed from other fields, so setting them is refused
    // just like an unknown tag.
    switch (info.form) {
    case TagForm::None:
    case TagForm::TextHeight:
    case TagForm::TabContent:
        return static_cast<OSErr>(errDataNotSupported);
    case TagForm::Text:
        c->text = FromMacRoman(inData, inSize);
        break;
    case TagForm::CFText: {
        if (inSize != sizeof(CFStringRef))
            return static_cast<OSErr>(errDataSizeMismatch);
        CFStringRef s = nullptr;
        // The data is copied out because the caller's untyped pointer need not be aligned for a
        // CFStringRef. The caller's reference is not released here.
        std::memcpy(&s, inData, sizeof s);
        qm_toolkit::AssignU16(c->text, s);   // in the room the old text had
        break;
    }
    case TagForm::Selection: {
        if (inSize != sizeof(ControlEditTextSelectionRec))
            return static_cast<OSErr>(errDataSizeMismatch);
        ControlEditTextSelectionRec sel{};
        std::memcpy(&sel, inData, sizeof sel);
        // With a text of length 5, {2, -1} becomes 2 to 5 and {9, 3} becomes 5 to 3. The ends are
        // limited separately and not put in order; EditControlKey takes the smaller as the start.
        SInt16 length = static_cast<SInt16>(c->text.size());
        // -1 in either end stands for the end of the text.
        c->selStart = sel.selStart < 0 || sel.selStart > length ? length : sel.selStart;
        c->selEnd = sel.selEnd < 0 || sel.selEnd > length ? length : sel.selEnd;
        break;
    }
    case TagForm::MenuRef: {
        if (inSize != sizeof(MenuRef))
            return static_cast<OSErr>(errDataSizeMismatch);
        // Only the reference is stored, with no retain here. ApplyAction checks that the menu is
        // still live before using it.
        std::memcpy(&c->menu, inData, sizeof c->menu);
        break;
    }
    case TagForm::Bytes:
        // The size must match exactly, since readers such as EditControlKey copy the stored bytes
        // straight back into a typed value.
        if (static_cast<size_t>(inSize) != info.size)
            return static_cast<OSErr>(errDataSizeMismatch);
        c->data[{inPart, inTagName}].assign(static_cast<const char*>(inData), static_cast<size_t>(inSize));
        break;
    }
    // A new text puts the caret at its end, because the old selection may point past the new text.
    if (info.form == TagForm::Text || info.form == TagForm::CFText) {
        SInt16 length = static_cast<SInt16>(c->text.size());
        c->selStart = c->selEnd = length;
    }
    c->needsDisplay = true;
    return noErr;
}

// A buffer that is too small is not an error, except for a CFString: the value is cut and noErr
// returned, so callers must compare outActualSize with their buffer. A null buffer of size zero
// asks for the size alone.
OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inBufferSize,
                     void* inBuffer, Size* outActualSize)
{
    if (!qm_toolkit::IsLiveControl(inControl))
        return static_cast<OSErr>(errUnknownControl);
    if (inBufferSize < 0 || (inBufferSize > 0 && inBuffer == nullptr))
        return paramErr;
    OSStatus asked = AskHandlers(inControl, kEventControlGetData, inPart, inTagName, inBufferSize, inBuffer,
                                 outActualSize);
    if (asked != eventNotHandledErr)
        return static_cast<OSErr>(asked);
    // As in SetControlData, a get-data handler may have disposed of the control.
    if (!qm_toolkit::IsLiveControl(inControl))
        return static_cast<OSErr>(errUnknownControl);
    TagInfo info = Lookup(inControl, inTagName);
    if (info.form == TagForm::None)
        return static_cast<OSErr>(errDataNotSupported);
    // A CFString is made only when the caller takes it: it owns the reference.
    if (info.form == TagForm::CFText && inBufferSize < static_cast<Size>(sizeof(CFStringRef)))
        return static_cast<OSErr>(errDataSizeMismatch);
    std::string bytes = CurrentBytes(inControl, inPart, inTagName, info);
    if (outActualSize != nullptr)
        *outActualSize = static_cast<Size>(bytes.size());
    // A text of 10 bytes read into a buffer of 4 copies 4 and reports 10. No terminating zero is
    // added.
    if (inBuffer != nullptr)
        std::memcpy(inBuffer, bytes.data(), std::min(bytes.size(), static_cast<size_t>(inBufferSize)));
    return noErr;
}

// Answers from the kind's own tags, without asking the control's handlers.
OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size* outMaxSize)
{
    if (!qm_toolkit::IsLiveControl(inControl))
        return static_cast<OSErr>(errUnknownControl);
    if (outMaxSize == nullptr)
        return paramErr;
    TagInfo info = Lookup(inControl, inTagName);
    switch (info.form) {
    case TagForm::None:
        return static_cast<OSErr>(errDataNotSupported);
    // Handled apart from the default because CurrentBytes would create a retained string here that
    // nobody releases.
    case TagForm::CFText:
        *outMaxSize = sizeof(CFStringRef);
        return noErr;
    // The value is built in full just to be measured, so for a text this is its length in Mac
    // Roman bytes.
    default:
        *outMaxSize = static_cast<Size>(CurrentBytes(inControl, inPart, inTagName, info).size());
        return noErr;
    }
}
