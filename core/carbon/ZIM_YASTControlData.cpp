// ZIM_YASTControlData.cpp — the control-data tags of the scrolling text control: its text
// (8-bit or as a CFString, whole or the selection), the selection range, the tab width, the
// text object and the focus-ring, Tab and read-only switches.
#include "carbon/ZIM_YASTControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The whole text, or the current selection.
void RangeOf(ResType tag, TXNOffset& start, TXNOffset& end)
{
    // Both whole-text tags give the engine's start and end constants; any other tag falls through
    // to the current selection. So 'cfst' spans the entire text, while 'selt' yields
    // kTXNUseCurrentSelection for both offsets.
    bool whole = tag == kYASTControlAllTextTag || tag == kYASTControlAllUnicodeTextTag;
    start = whole ? kTXNStartOffset : kTXNUseCurrentSelection;
    end = whole ? kTXNEndOffset : kTXNUseCurrentSelection;
}

// Replaces the tag's range with the string's UTF-16 units, copied out through a temporary buffer.
// The CFString is only read here and never released, so the caller keeps its reference. A null
// string counts as empty, which replaces the range with nothing.
OSStatus SetUnicode(YASTControlVars* vars, ResType tag, CFStringRef text)
{
    CFIndex length = text != nullptr ? CFStringGetLength(text) : 0;
    // At least one unit is requested because malloc(0) may return null, which would be taken for a
    // lack of memory when the text is merely empty.
    UniChar* characters = static_cast<UniChar*>(std::malloc(static_cast<size_t>(length > 0 ? length : 1) * 2));
    if (characters == nullptr)
        return memFullErr;
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), characters);
    TXNOffset start = 0, end = 0;
    RangeOf(tag, start, end);
    // The engine wants a byte count, so five UniChars are passed as 10.
    OSStatus err = TXNSetData(vars->mTextObject, kTXNUnicodeTextData, characters,
                              static_cast<ByteCount>(length) * 2, start, end);
    // Freed before the error is looked at, so success and failure both release the buffer.
    std::free(characters);
    if (err == noErr)
        YASTSetFontAndSizeHoleText(vars);
    return err;
}

// Fetches the tag's range in the requested encoding. On success data is a new handle that the
// caller has to dispose of, as both text cases of YASTControlGetData do.
OSStatus GetText(YASTControlVars* vars, ResType tag, TXNDataType type, Handle& data)
{
    TXNOffset start = 0, end = 0;
    RangeOf(tag, start, end);
    // The selection constant is turned into real offsets here, so the read below gets an explicit
    // range. Both offsets carry the constant together, so testing start is enough.
    if (start == kTXNUseCurrentSelection)
        TXNGetSelection(vars->mTextObject, &start, &end);
    return TXNGetDataEncoded(vars->mTextObject, start, end, &data, type);
}

// The size each fixed-size tag's data must have; 0 for tags of any size, -1 for unknown ones.
Size TagSize(ResType tag)
{
    // Set and get both check sizes against this table, so a new tag needs an entry here as well as
    // a case in each switch; without the entry it is refused as unknown before the switch is
    // reached.
    switch (tag) {
    case kYASTControlAllTextTag:
    case kYASTControlSelectedTextTag:
        return 0;
    case kYASTControlAllUnicodeTextTag:
    case kYASTControlSelectedUnicodeTextTag:
        return sizeof(CFStringRef);
    case kYASTControlSelectionRangeTag:
        return 2 * sizeof(SInt32);
    case kYASTControlTabSizeTag:
        return sizeof(SInt16);
    case kYASTControlTXObjectTag:
        return sizeof(TXNObject);
    case kYASTControlDoDrawFocusTag:
    case kYASTControlTabsAdvanceFocusTag:
    case kYASTControlReadOnlyTag:
        return 1;
    default:
        return -1;
    }
}

}  // namespace

OSStatus YASTControlSetData(YASTControlVars* vars, ResType tag, const void* data, Size size)
{
    Size wanted = TagSize(tag);
    // The text object can be read but not replaced, so setting it gets the same answer as an
    // unknown tag.
    if (wanted < 0 || tag == kYASTControlTXObjectTag)
        return eventNotHandledErr;
    // Fixed-size tags must match exactly: a tab size sent as 4 bytes is refused because 2 are
    // wanted. Null data passes only with size 0, which only the 8-bit text tags accept, so the
    // fixed-size cases below can read data without a null check.
    if ((wanted > 0 && size != wanted) || (data == nullptr && size > 0))
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    switch (tag) {
    case kYASTControlAllTextTag:
    case kYASTControlSelectedTextTag: {
        TXNOffset start = 0, end = 0;
        RangeOf(tag, start, end);
        return TXNSetData(vars->mTextObject, kTXNTextData, data, static_cast<ByteCount>(size), start, end);
    }
    case kYASTControlAllUnicodeTextTag:
    case kYASTControlSelectedUnicodeTextTag: {
        CFStringRef text = nullptr;
        // Values are copied out with memcpy because the caller's buffer need not be aligned for
        // the type.
        std::memcpy(&text, data, sizeof text);
        return SetUnicode(vars, tag, text);
    }
    case kYASTControlSelectionRangeTag: {
        SInt32 range[2] = {0, 0};
        std::memcpy(range, data, sizeof range);
        // Negative offsets are raised to 0 before the cast to the unsigned TXNOffset. Otherwise -1
        // would become 0xFFFFFFFF, a huge offset, whereas {-1, 5} now selects from 0 to 5.
        OSStatus err = TXNSetSelection(vars->mTextObject, static_cast<TXNOffset>(std::max<SInt32>(range[0], 0)),
                                       static_cast<TXNOffset>(std::max<SInt32>(range[1], 0)));
        if (err == noErr)
            TXNShowSelection(vars->mTextObject, false);
        return err;
    }
    case kYASTControlTabSizeTag: {
        SInt16 value = 0;
        std::memcpy(&value, data, sizeof value);
        TXNControlTag control = kTXNTabSettingsTag;
        TXNControlData setting{};
        setting.tabValue = TXNTab{value, static_cast<SInt8>(-1), 0};
        // Passing false leaves the object's other settings alone; only the one listed tag is
        // changed.
        return TXNSetTXNObjectControls(vars->mTextObject, false, 1, &control, &setting);
    }
    case kYASTControlDoDrawFocusTag:
        // Stored before the redraw, which receives nothing but the record and so has no other way
        // to learn the new value.
        vars->mDrawFocusRing = bytes[0];
        RedrawFocusOutline(vars);
        return noErr;
    case kYASTControlTabsAdvanceFocusTag:
        vars->mTabMovesFocus = bytes[0];
        return noErr;
    case kYASTControlReadOnlyTag: {
        TXNControlTag control = kTXNIOPrivilegesTag;
        TXNControlData setting{};
        setting.uValue = bytes[0] != 0 ? kTXNReadOnly : kTXNReadWrite;
        OSStatus err = TXNSetTXNObjectControls(vars->mTextObject, false, 1, &control, &setting);
        // The flag follows the engine's setting only once the engine has accepted it, so a failed
        // change leaves mReadOnly at the old state that YASTControlGetData reports.
        if (err == noErr)
            vars->mReadOnly = bytes[0];
        return err;
    }
    default:
        return eventNotHandledErr;
    }
}

// Copies the tag's value into buffer and, on success only, its byte count into actualSize, which
// may be null. Errors return early and leave actualSize unwritten.
OSStatus YASTControlGetData(YASTControlVars* vars, ResType tag, void* buffer, Size size, Size* actualSize)
{
    Size wanted = TagSize(tag);
    if (wanted < 0)
        return eventNotHandledErr;
    if ((wanted > 0 && size != wanted) || (buffer == nullptr && size > 0))
        return paramErr;
    auto* bytes = static_cast<UInt8*>(buffer);
    // Fixed-size tags report their table size; only the 8-bit text cases replace it.
    Size actual = wanted;
    switch (tag) {
    case kYASTControlAllTextTag:
    case kYASTControlSelectedTextTag: {
        Handle data = nullptr;
        OSStatus err = GetText(vars, tag, kTXNTextData, data);
        if (err != noErr)
            return err;
        // Text longer than the buffer is cut, and the count is of the bytes copied: 10 bytes of
        // text with a 4-byte buffer give 4. No terminator is added.
        actual = std::min<Size>(GetHandleSize(data), size);
        if (actual > 0)
            std::memcpy(buffer, *data, static_cast<size_t>(actual));
        DisposeHandle(data);
        break;
    }
    case kYASTControlAllUnicodeTextTag:
    case kYASTControlSelectedUnicodeTextTag: {
        Handle data = nullptr;
        OSStatus err = GetText(vars, tag, kTXNUnicodeTextData, data);
        if (err != noErr)
            return err;
        // Creating the string can allocate memory, and an unlocked handle's block may move then,
        // leaving the pointer stale. The block stays locked until the characters have been copied.
        HLock(data);
        // The handle's size is in bytes and the string wants UniChars, so 10 bytes make a string
        // of 5.
        CFStringRef text = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(*data),
                                                        GetHandleSize(data) / 2);
        HUnlock(data);
        DisposeHandle(data);
        if (text == nullptr)
            return memFullErr;
        // The new string is handed over without a release, so the caller owns it and must release
        // it.
        std::memcpy(buffer, &text, sizeof text);
        break;
    }
    case kYASTControlSelectionRangeTag: {
        TXNOffset start = 0, end = 0;
        TXNGetSelection(vars->mTextObject, &start, &end);
        SInt32 range[2] = {static_cast<SInt32>(start), static_cast<SInt32>(end)};
        std::memcpy(buffer, range, sizeof range);
        break;
    }
    case kYASTControlTabSizeTag: {
        TXNControlTag control = kTXNTabSettingsTag;
        TXNControlData setting{};
        OSStatus err = TXNGetTXNObjectControls(vars->mTextObject, 1, &control, &setting);
        if (err != noErr)
            return err;
        std::memcpy(buffer, &setting.tabValue.value, sizeof(SInt16));
        break;
    }
    case kYASTControlTXObjectTag:
        // This is the control's own text object, not a copy, so the caller must not delete it.
        std::memcpy(buffer, &vars->mTextObject, sizeof vars->mTextObject);
        break;
    case kYASTControlDoDrawFocusTag:
        bytes[0] = vars->mDrawFocusRing;
        break;
    case kYASTControlTabsAdvanceFocusTag:
        bytes[0] = vars->mTabMovesFocus;
        break;
    case kYASTControlReadOnlyTag:
        bytes[0] = vars->mReadOnly;
        break;
    default:
        return eventNotHandledErr;
    }
    if (actualSize != nullptr)
        *actualSize = actual;
    return noErr;
}
