// UOS_DlogItem_Mac_Edit.cpp — COS_DlogItem_Mac_Edit: the password field, a standard edit
// control 3 pixels inside the item's frame.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"

namespace {

// Wraps a system edit control that can hide its text as a password. Text moves as CFStrings
// through two helpers, with TextTag choosing the control property that holds it. The control lies
// inside the item's frame by this inset, which creation and resizing subtract and GetFrameOW adds
// back, so the three must agree.
const short kInset = 3;

// Fetches the text as a CFString that this helper must release, then converts it to Mac Roman in a
// 4096-byte buffer. A null value from the control gives empty text, not an error.
short CopyText(ControlRef control, ResType tag, CString& text)
{
    CFStringRef value = nullptr;
    OSErr err = GetControlData(control, 0, tag, sizeof value, &value, nullptr);
    if (err != noErr)
        return err;
    char buffer[4096] = {0};
    if (value != nullptr) {
        CFStringGetCString(value, buffer, sizeof buffer, kCFStringEncodingMacRoman);
        CFRelease(value);
    }
    return text.Set(buffer);
}

// Null bytes count as empty text. Bytes that are not valid in the given encoding produce no
// CFString and end in paramErr with the field unchanged. The control is redrawn at once, but only
// if it took the text.
short StoreText(ControlRef control, ResType tag, const char* bytes, CFStringEncoding encoding)
{
    CFStringRef value = CFStringCreateWithCString(nullptr, bytes != nullptr ? bytes : "", encoding);
    if (value == nullptr)
        return paramErr;
    OSErr err = SetControlData(control, 0, tag, sizeof value, &value);
    CFRelease(value);
    if (err == noErr)
        ZIM_DrawOneControl(control);
    return err;
}

}  // namespace

// A password field keeps its text under a different tag. The password bit in mStyle must match the
// style given to CreateOW, because the control and the tag are chosen separately.
ResType COS_DlogItem_Mac_Edit::TextTag() const
{
    return (mStyle & kEditStylePassword) != 0 ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag;
}

short COS_DlogItem_Mac_Edit::CreateOW(char*, long, long style, long top, long left, long bottom, long right)
{
    // An item frame from 10 to 30 gives a control from 13 to 27.
    Rect bounds{static_cast<short>(top + kInset), static_cast<short>(left + kInset),
                static_cast<short>(bottom - kInset), static_cast<short>(right - kInset)};
    CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingMacRoman);
    OSStatus err = Tagged(CreateEditUnicodeTextControl(OwnerWindow(), &bounds, empty,
                                                       (style & kEditStylePassword) != 0, nullptr, &mControl));
    CFRelease(empty);
    return static_cast<short>(err);
}

void COS_DlogItem_Mac_Edit::GetFrameOW(Rect& frame)
{
    COS_DlogItem_Mac_ControlOf::GetFrameOW(frame);
    // Negative insets enlarge the rectangle, so a control from 13 to 27 is reported as 10 to 30.
    // Without a control the base frame needs no correction.
    if (mControl != nullptr)
        InsetRect(&frame, -kInset, -kInset);
}

void COS_DlogItem_Mac_Edit::ReSizeOW(Rect& frame, short redraw)
{
    if (mControl == nullptr) {
        COS_DlogItem_Mac_ControlOf::ReSizeOW(frame, redraw);
        return;
    }
    Rect before{};
    // The old bounds must be read before the move, since the area the field leaves has to be
    // repainted too.
    GetControlBounds(mControl, &before);
    Rect bounds = frame;
    InsetRect(&bounds, kInset, kInset);
    bool hide = redraw && mDlog != nullptr && mDlog->GetOS_Dlog() != nullptr;
    // The field is hidden without drawing while it moves and shown again at its new place.
    if (hide)
        SetControlVisibility(mControl, false, false);
    SetControlBounds(mControl, &bounds);
    if (hide) {
        SetControlVisibility(mControl, true, true);
        Rect both = before;
        // One rectangle covers the old and new positions, so a single invalidation repaints both,
        // including what the field uncovered.
        UnionRect(&before, &bounds, &both);
        InvalWindowRect(GetControlOwner(mControl), &both);
    }
}

short COS_DlogItem_Mac_Edit::GetTextOW(CString& text)
{
    return mControl != nullptr ? CopyText(mControl, TextTag(), text) : static_cast<short>(paramErr);
}

short COS_DlogItem_Mac_Edit::GetTextUtf8OW(CString& text)
{
    return GetTextOW(text);
}

short COS_DlogItem_Mac_Edit::SetTextOW(char* text)
{
    return mControl != nullptr ? StoreText(mControl, TextTag(), text, kCFStringEncodingMacRoman)
                               : static_cast<short>(paramErr);
}

short COS_DlogItem_Mac_Edit::SetTextUtf8OW(CString& text)
{
    return mControl != nullptr ? StoreText(mControl, TextTag(), text.Get(), kCFStringEncodingUTF8)
                               : static_cast<short>(paramErr);
}

// On failure start and end keep the caller's values.
short COS_DlogItem_Mac_Edit::GetSelectionOW(long& start, long& end)
{
    ControlEditTextSelectionRec selection{};
    if (mControl == nullptr)
        return paramErr;
    OSErr err = GetControlData(mControl, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
    if (err == noErr) {
        start = selection.selStart;
        end = selection.selEnd;
    }
    return err;
}

short COS_DlogItem_Mac_Edit::SetSelectionOW(long start, long end)
{
    if (mControl == nullptr)
        return paramErr;
    // The control stores the selection as 16-bit offsets, so start and end must lie within the
    // SInt16 range.
    ControlEditTextSelectionRec selection{static_cast<SInt16>(start), static_cast<SInt16>(end)};
    OSErr err = SetControlData(mControl, 0, kControlEditTextSelectionTag, sizeof selection, &selection);
    if (err == noErr)
        ZIM_DrawOneControl(mControl);
    return err;
}
