// ZIM_ControlAccessors.h — small accessors over the control data of the toolkit's standard
// controls. A null control or a null out-argument answers -50 (paramErr); otherwise the
// result of the Control Manager call.
#pragma once
#include <Carbon/Carbon.h>

// A CFString (caller releases) from a length-prefixed string in the application's text
// encoding (Mac Roman); null for a null string.
CFStringRef CFStringFromStr255(ConstStr255Param text);

// Tag 'text' (the password text: 'pass'), at most 255 bytes; the length byte is the count.
OSStatus GetEditTextText(ControlRef control, Str255 text);
OSStatus GetStaticTextText(ControlRef control, Str255 text);
OSStatus GetEditTextPasswordText(ControlRef control, Str255 text);
// Tag 'text' with the string's bytes; the control is drawn on success when asked.
OSStatus SetEditTextText(ControlRef control, ConstStr255Param text, Boolean draw);
OSStatus SetStaticTextText(ControlRef control, ConstStr255Param text, Boolean draw);
// Tag 'cfst': a CFString the caller releases.
OSStatus CopyEditTextCFString(ControlRef control, CFStringRef* text);
OSStatus CopyStaticTextCFString(ControlRef control, CFStringRef* text);
OSStatus SetEditTextCFString(ControlRef control, CFStringRef text, Boolean draw);
OSStatus SetStaticTextCFString(ControlRef control, CFStringRef text, Boolean draw);
// Tag 'fltr'.
OSStatus SetEditTextKeyFilter(ControlRef control, ControlKeyFilterUPP filter);
OSStatus SetListBoxKeyFilter(ControlRef control, ControlKeyFilterUPP filter);
// Tag 'sele' (start, end); the setter draws the control.
OSStatus SetEditTextSelection(ControlRef control, short selStart, short selEnd);
OSStatus GetEditTextSelection(ControlRef control, short* selStart, short* selEnd);
OSStatus GetStaticTextTextHeight(ControlRef control, short* height);   // tag 'thei'
// Tag 'inde': one byte that says "not determinate".
OSStatus SetProgressIndicatorState(ControlRef control, Boolean isDeterminate);
OSStatus GetProgressIndicatorState(ControlRef control, Boolean* isDeterminate);
// The owner window's default button becomes the control (true) or none (false).
OSStatus SetPushButtonDefaultState(ControlRef control, Boolean isDefault);
// Whether the control is its window's default button.
OSStatus GetPushButtonDefaultState(ControlRef control, Boolean* isDefault);
OSStatus GetListBoxListHandle(ControlRef control, ListHandle* list);   // tag 'lhan'
OSStatus SetIconControlTransform(ControlRef control, short transform);   // tag 'trfm'
OSStatus SetIconControlAlignment(ControlRef control, short alignment);   // tag 'algn'
OSStatus SetClockDateTime(ControlRef control, const LongDateRec* date);  // tag 'date', 28 bytes
OSStatus GetClockDateTime(ControlRef control, LongDateRec* date);
OSStatus GetPopupButtonMenuRef(ControlRef control, MenuRef* menu);      // tag 'mhan'
// The popup's range follows its menu: 1 to the item count, or 0 to 0 for an empty menu.
OSStatus SyncPopupButtonToMenu(ControlRef control);
