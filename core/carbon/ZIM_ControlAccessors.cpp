// ZIM_ControlAccessors.cpp — accessors over the standard controls' data tags.
#include "carbon/ZIM_ControlAccessors.h"

#include <algorithm>

namespace {

// Wraps the Control Manager's tagged data calls in typed functions. Many of the public functions
// only pick a tag and go on to a few private helpers, which check the pointers and make the
// toolkit call. Static and edit text controls share the helpers for setting text and for
// CFStrings. Some functions add a step of their own, such as drawing after a successful change,
// turning a flag round or fitting a popup's range to its menu. No state is kept between calls.
const Size kMaxPascalBytes = 255;

OSStatus GetText(ControlRef control, ResType tag, Str255 text)
{
    if (control == nullptr || text == nullptr)
        return paramErr;
    Size size = 0;
    // Emptied before the read, so a failed call leaves the caller an empty string and not old
    // bytes.
    text[0] = 0;
    OSStatus err = GetControlData(control, kControlEntireControl, tag, kMaxPascalBytes, text + 1, &size);
    // The size reported can be that of the whole text, which may be more than the buffer took. A
    // text of 300 bytes gives 255 here; without the limit the length byte would wrap to 44.
    if (err == noErr)
        text[0] = static_cast<unsigned char>(std::min(size, kMaxPascalBytes));
    return err;
}

OSStatus SetText(ControlRef control, ConstStr255Param text, Boolean draw)
{
    if (control == nullptr || text == nullptr)
        return paramErr;
    // The length byte itself is not part of the data: it gives the size, and the bytes start one
    // further on.
    OSStatus err = SetControlData(control, kControlEntireControl, kControlEditTextTextTag, text[0], text + 1);
    if (err == noErr && draw)
        Draw1Control(control);
    return err;
}

OSStatus CopyCFText(ControlRef control, CFStringRef* text)
{
    if (control == nullptr || text == nullptr)
        return paramErr;
    return GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof *text, text, nullptr);
}

OSStatus SetCFText(ControlRef control, CFStringRef text, Boolean draw)
{
    if (control == nullptr || text == nullptr)
        return paramErr;
    // The data is the reference itself, so its address and the size of a pointer are passed, not
    // the characters.
    OSStatus err = SetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text);
    if (err == noErr && draw)
        Draw1Control(control);
    return err;
}

OSStatus SetKeyFilter(ControlRef control, ControlKeyFilterUPP filter)
{
    // A null filter is refused, so an installed filter cannot be taken away through this function.
    if (control == nullptr || filter == nullptr)
        return paramErr;
    return SetControlData(control, kControlEntireControl, kControlEditTextKeyFilterTag, sizeof filter, &filter);
}

template <class T>
OSStatus SetValue(ControlRef control, ResType tag, const T& value)
{
    if (control == nullptr)
        return paramErr;
    // The size comes from T, so T must be exactly the type the tag holds; a wider or narrower
    // integer would pass the wrong number of bytes.
    return SetControlData(control, kControlEntireControl, tag, sizeof value, &value);
}

template <class T>
OSStatus GetValue(ControlRef control, ResType tag, T* value)
{
    if (control == nullptr || value == nullptr)
        return paramErr;
    return GetControlData(control, kControlEntireControl, tag, sizeof *value, value, nullptr);
}

}  // namespace

CFStringRef CFStringFromStr255(ConstStr255Param text)
{
    if (text == nullptr)
        return nullptr;
    return CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
}

OSStatus GetEditTextText(ControlRef control, Str255 text)
{
    return GetText(control, kControlEditTextTextTag, text);
}

OSStatus GetStaticTextText(ControlRef control, Str255 text)
{
    return GetText(control, kControlStaticTextTextTag, text);
}

OSStatus GetEditTextPasswordText(ControlRef control, Str255 text)
{
    return GetText(control, kControlEditTextPasswordTag, text);
}

OSStatus SetEditTextText(ControlRef control, ConstStr255Param text, Boolean draw)
{
    return SetText(control, text, draw);
}

OSStatus SetStaticTextText(ControlRef control, ConstStr255Param text, Boolean draw)
{
    return SetText(control, text, draw);
}

OSStatus CopyEditTextCFString(ControlRef control, CFStringRef* text)
{
    return CopyCFText(control, text);
}

OSStatus CopyStaticTextCFString(ControlRef control, CFStringRef* text)
{
    return CopyCFText(control, text);
}

OSStatus SetEditTextCFString(ControlRef control, CFStringRef text, Boolean draw)
{
    return SetCFText(control, text, draw);
}

OSStatus SetStaticTextCFString(ControlRef control, CFStringRef text, Boolean draw)
{
    return SetCFText(control, text, draw);
}

OSStatus SetEditTextKeyFilter(ControlRef control, ControlKeyFilterUPP filter)
{
    return SetKeyFilter(control, filter);
}

OSStatus SetListBoxKeyFilter(ControlRef control, ControlKeyFilterUPP filter)
{
    return SetKeyFilter(control, filter);
}

OSStatus SetEditTextSelection(ControlRef control, short selStart, short selEnd)
{
    ControlEditTextSelectionRec selection{selStart, selEnd};
    // SetValue refuses a null control, so the drawing below is reached only with a real one.
    OSStatus err = SetValue(control, kControlEditTextSelectionTag, selection);
    if (err == noErr)
        Draw1Control(control);
    return err;
}

OSStatus GetEditTextSelection(ControlRef control, short* selStart, short* selEnd)
{
    // Only the out-pointers are checked here, as GetValue checks the control. On failure the
    // caller's two values stay as they were.
    if (selStart == nullptr || selEnd == nullptr)
        return paramErr;
    ControlEditTextSelectionRec selection{};
    OSStatus err = GetValue(control, kControlEditTextSelectionTag, &selection);
    if (err == noErr) {
        *selStart = selection.selStart;
        *selEnd = selection.selEnd;
    }
    return err;
}

OSStatus GetStaticTextTextHeight(ControlRef control, short* height)
{
    return GetValue(control, kControlStaticTextTextHeightTag, height);
}

// The control keeps the opposite sense: its byte says "not determinate".
OSStatus SetProgressIndicatorState(ControlRef control, Boolean isDeterminate)
{
    // A determinate bar (1) is stored as 0 and an indeterminate one (0) as 1. The variable must
    // stay a Boolean, because its size is what SetValue passes.
    Boolean indeterminate = isDeterminate ? 0 : 1;
    return SetValue(control, kControlProgressBarIndeterminateTag, indeterminate);
}

OSStatus GetProgressIndicatorState(ControlRef control, Boolean* isDeterminate)
{
    Boolean indeterminate = 0;
    // GetValue sees only the address of the local flag, so the caller's pointer has to be tested
    // here.
    if (isDeterminate == nullptr)
        return paramErr;
    OSStatus err = GetValue(control, kControlProgressBarIndeterminateTag, &indeterminate);
    if (err == noErr)
        *isDeterminate = indeterminate ? 0 : 1;
    return err;
}

OSStatus SetPushButtonDefaultState(ControlRef control, Boolean isDefault)
{
    if (control == nullptr)
        return paramErr;
    // False clears the window's default button whichever control holds that place at the time.
    return SetWindowDefaultButton(GetControlOwner(control), isDefault ? control : nullptr);
}

OSStatus GetPushButtonDefaultState(ControlRef control, Boolean* isDefault)
{
    if (control == nullptr || isDefault == nullptr)
        return paramErr;
    ControlRef current = nullptr;
    // The answer is written even when this call fails, and is then 0.
    OSStatus err = GetWindowDefaultButton(GetControlOwner(control), &current);
    *isDefault = err == noErr && current == control ? 1 : 0;
    return err;
}

OSStatus GetListBoxListHandle(ControlRef control, ListHandle* list)
{
    return GetValue(control, kControlListBoxListHandleTag, list);
}

OSStatus SetIconControlTransform(ControlRef control, short transform)
{
    return SetValue(control, kControlIconTransformTag, transform);
}

OSStatus SetIconControlAlignment(ControlRef control, short alignment)
{
    return SetValue(control, kControlIconAlignmentTag, alignment);
}

OSStatus SetClockDateTime(ControlRef control, const LongDateRec* date)
{
    if (date == nullptr)
        return paramErr;
    return SetValue(control, kControlClockLongDateTag, *date);
}

OSStatus GetClockDateTime(ControlRef control, LongDateRec* date)
{
    return GetValue(control, kControlClockLongDateTag, date);
}

OSStatus GetPopupButtonMenuRef(ControlRef control, MenuRef* menu)
{
    return GetValue(control, kControlPopupButtonMenuRefTag, menu);
}

OSStatus SyncPopupButtonToMenu(ControlRef control)
{
    MenuRef menu = nullptr;
    OSStatus err = GetPopupButtonMenuRef(control, &menu);
    if (err != noErr)
        return err;
    UInt16 count = CountMenuItems(menu);
    if (count > 0) {
        // The maximum goes up before the minimum, so the range is not upside down in between: from
        // 0..0 with five items it passes through 0..5 to 1..5.
        SetControl32BitMaximum(control, count);
        SetControl32BitMinimum(control, 1);
    } else {
        // An empty menu takes the other order for the same reason: 1..5 becomes 0..5, then 0..0.
        SetControl32BitMinimum(control, 0);
        SetControl32BitMaximum(control, 0);
    }
    return noErr;
}
