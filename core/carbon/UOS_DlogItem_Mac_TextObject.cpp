// UOS_DlogItem_Mac_TextObject.cpp — COS_DlogItem_Mac_TextObject: what both edit fields on
// text objects share: reading and writing the text in its forms, the read-only state, the
// text attributes and the keys (edit commands, caret keys, insertion); and CCacheTheme.
#include "carbon/UOS_DlogItem_Mac_MultiText.h"

#include <cstring>
#include <string>

#include "carbon/UBaseDialog.h"
#include "carbon/UOS_Dlog_Mac.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogMgr.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"

namespace {

// These are virtual key codes, which name positions on the keyboard and not letters, so what is
// printed on a key depends on the layout.
enum : UInt32 {
    kKeyA = 0,
    kKeyX = 7,
    kKeyC = 8,
    kKeyV = 9,
    kKeyUndo = 16,   // Y on a US keyboard, Z on a German one
    kKeyTab = 48,
};
enum : UniChar { kTabChar = 9 };
// Text input carries at most this many bytes of text.
const UInt32 kMaxKeyText = 16;

// Pairs a key code with the character that goes into the key event built for it.
struct ActionKey {
    UInt32 keyCode;
    unsigned char character;
};
// Keys listed here reach the text object as key events through ActionKeyEvent, and UnicodeKeyEvent
// then does not insert them as text.
const ActionKey kActionKeys[] = {
    {51, 0x08},  {116, 0x0B}, {117, 0x7F}, {121, 0x0C},
    {123, 0x1C}, {124, 0x1D}, {125, 0x1F}, {126, 0x1E},
};

// The whole text, or the selection.
const TXNOffset kWholeStart = kTXNStartOffset;
const TXNOffset kWholeEnd = kTXNEndOffset;

template <class T>
T Param(EventRef event, EventParamName name, EventParamType type, T fallback = T())
{
    // The status of GetEventParameter is ignored on purpose of the fallback: an event without the
    // parameter gives zero modifiers, key code 0 or a null event reference.
    T value = fallback;
    GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
    return value;
}

// The flag of CString::EncodeUTF that names the string's own 8-bit encoding.
long TargetFlag(long encoding)
{
    // An encoding that is neither UTF-8 nor Windows Latin-1 ends up as MacRoman, including values
    // this switch does not know.
    switch (encoding) {
    case kZIMEncoding_UTF8:
        return kZIMUTF_ToUTF8;
    case kZIMEncoding_WindowsLatin1:
        return kZIMUTF_ToWindowsLatin1;
    default:
        return kZIMUTF_ToMacRoman;
    }
}

}  // namespace

// --- CCacheTheme ---------------------------------------------------------------------------

CCacheTheme::CCacheTheme(WindowRef window) : mWindow(window)
{
    // The current port is saved before the switch, and the theme drawing state is read after it,
    // so the state belongs to the window's port.
    GetPort(&mSavedPort);
    if (mWindow != nullptr)
        SetPortWindowPort(mWindow);
    GetThemeDrawingState(&mState);
}

// Undoes the constructor in reverse. Code within the scope may have changed the port, so the
// window's port is set again before its theme state is put back, and the caller's port comes last.
CCacheTheme::~CCacheTheme()
{
    if (mWindow != nullptr)
        SetPortWindowPort(mWindow);
    // Passing true also disposes of the state, so it must not be used after this call.
    if (mState != nullptr)
        SetThemeDrawingState(mState, true);
    SetPort(mSavedPort);
}

// --- Text ------------------------------------------------------------------------------------

void COS_DlogItem_Mac_TextObject::SetUpTextObject(short leftMargin)
{
    // The text object must exist by now, since the background and margin calls use it without a
    // check. 65535 is full intensity for a colour channel, so the background is white.
    TXNBackground background{};
    background.bgType = kTXNBackgroundTypeRGB;
    background.bg.color = RGBColor{65535, 65535, 65535};
    TXNSetBackground(mTextObject, &background);
    // The order is top, left, bottom, right. Only the left margin is the caller's choice.
    TXNMargins margins{1, leftMargin, 2, 1};
    TXNControlTag tag = kTXNMarginsTag;
    TXNControlData data{};
    data.marginsPtr = &margins;
    TXNSetTXNObjectControls(mTextObject, false, 1, &tag, &data);
    SetFontAndSizeHoleText();
}

// The read-only state lives in three places that must agree: mReadOnly, the style bit that the key
// code tests, and the privileges of the text object. Change it through this method and not by
// setting one of them.
void COS_DlogItem_Mac_TextObject::SetReadOnly(short readOnly)
{
    mReadOnly = readOnly != 0 ? 1 : 0;
    if (mReadOnly)
        mStyle |= kMultiTextStyleReadOnly;
    else
        mStyle &= ~kMultiTextStyleReadOnly;
    // Without a text object the field and the style bit still record the state.
    if (mTextObject == nullptr)
        return;
    TXNControlTag tag = kTXNIOPrivilegesTag;
    TXNControlData data{};
    data.uValue = mReadOnly ? kTXNReadOnly : kTXNReadWrite;
    TXNSetTXNObjectControls(mTextObject, false, 1, &tag, &data);
}

// Restyles the whole text with the theme font that fits the dialog. Typing attributes brought in
// by a paste are overwritten this way, which is why EditCommand calls it afterwards.
void COS_DlogItem_Mac_TextObject::SetFontAndSizeHoleText()
{
    if (mTextObject == nullptr)
        return;
    bool small = mDlog != nullptr && (mDlog->GetOpenFlags() & kDlogOpen_SmallFont) != 0;
    ThemeFontID themeFont = small ? kThemeMiniSystemFont : kThemeSmallSystemFont;
    // The control has a size setting of its own, apart from the font of the text, so a small-font
    // dialog sets both.
    if (small && mControl != nullptr) {
        SInt16 size = kControlSizeSmall;
        SetControlData(mControl, 0, kControlSizeTag, sizeof size, &size);
    }
    // The colour is chosen from mReadOnly at the time of this call.
    ZIM_TXNSetThemeFont(mTextObject, themeFont,
                        mReadOnly ? kThemeTextColorPopupLabelInactive : kThemeTextColorBlack);
}

// Turns a theme font into type attributes in two steps: the Appearance Manager gives name, size
// and face, then ATSUI finds the font ID for that name. All four attributes are applied to the
// whole text in one call.
OSStatus ZIM_TXNSetThemeFont(TXNObject object, ThemeFontID themeFont, ThemeTextColor textColor)
{
    Str255 name{};
    SInt16 size = 0;
    Style face = 0;
    GetThemeFont(themeFont, 0, name, &size, &face);
    ATSUFontID font = 0;
    // The name is a Pascal string: name[0] holds its length and the characters start at name + 1.
    ATSUFindFontFromName(name + 1, name[0], kFontFullName, kFontNoPlatformCode, kFontNoScriptCode,
                         kFontNoLanguageCode, &font);
    RGBColor color{0, 0, 0};
    GetThemeTextColor(textColor, 32, true, &color);
    TXNTypeAttributes attributes[4]{};
    attributes[0].tag = kTXNQDFontSizeAttribute;
    attributes[0].size = sizeof(Fixed);
    // The size is a 16.16 fixed-point number, so the points go into the upper half: 10 points
    // become 10 << 16 = 655360.
    attributes[0].data.dataValue = static_cast<UInt32>(static_cast<Fixed>(size) << 16);
    attributes[1].tag = kTXNQDFontStyleAttribute;
    attributes[1].size = sizeof(Style);
    attributes[1].data.dataValue = face;
    attributes[2].tag = kTXNQDFontColorAttribute;
    attributes[2].size = sizeof(RGBColor);
    // The colour does not travel in dataValue like the other three attributes but by pointer, so
    // the local must stay alive until TXNSetTypeAttributes returns.
    attributes[2].data.dataPtr = &color;
    attributes[3].tag = kTXNATSUIFontAttribute;
    attributes[3].size = sizeof(ATSUFontID);
    attributes[3].data.dataValue = font;
    return TXNSetTypeAttributes(object, 4, attributes, kWholeStart, kWholeEnd);
}

// The common path of the setters and adders: it replaces the range from start to end, then marks
// the dialog changed and redraws. Equal offsets replace nothing and so insert.
OSStatus COS_DlogItem_Mac_TextObject::Write(TXNDataType type, const void* data, ByteCount size, TXNOffset start,
                                            TXNOffset end, bool restyle)
{
    if (mTextObject == nullptr)
        return paramErr;
    // Read-only applies to the text object itself and would block the program's own writes too, so
    // it is lifted for the one call. It is put back before err is looked at, so a failed write
    // does not leave the field editable.
    short readOnly = mReadOnly;
    if (readOnly)
        SetReadOnly(0);
    OSStatus err = TXNSetData(mTextObject, type, data, size, start, end);
    if (readOnly)
        SetReadOnly(1);
    // After a failure the dialog is not marked changed and nothing is redrawn.
    if (err != noErr)
        return err;
    if (restyle)
        SetFontAndSizeHoleText();
    if (mDlog != nullptr)
        mDlog->SetChanged();
    if (mControl != nullptr)
        ZIM_DrawOneControl(mControl);
    return noErr;
}

short COS_DlogItem_Mac_TextObject::GetTextOW(CWString& text)
{
    text.SetNil();
    if (mTextObject == nullptr)
        return paramErr;
    Handle data = nullptr;
    OSStatus err = TXNGetDataEncoded(mTextObject, kWholeStart, kWholeEnd, &data, kTXNUnicodeTextData);
    if (err != noErr)
        return static_cast<short>(err);
    // The handle holds UTF-16 and its size is in bytes, so 10 bytes are 5 units. With no units Set
    // is skipped and the string stays as SetNil left it.
    long units = static_cast<long>(GetHandleSize(data) / 2);
    if (units > 0)
        text.Set(reinterpret_cast<unsigned short*>(*data), units);
    // TXNGetDataEncoded creates the handle for its caller, so it is disposed of here, after Set
    // has read from it.
    DisposeHandle(data);
    return 0;
}

short COS_DlogItem_Mac_TextObject::SetTextOW(CWString& text)
{
    // The text object counts in bytes: a string of 5 units is passed as 10. The range from start
    // to end makes this a full replacement.
    return static_cast<short>(Write(kTXNUnicodeTextData, text.Get(), static_cast<ByteCount>(text.Len()) * 2,
                                    kWholeStart, kWholeEnd, false));
}

short COS_DlogItem_Mac_TextObject::GetTextUtf8OW(CString& text)
{
    // The text object is read as UTF-16 and converted by CWString, so the 8-bit getters all rest
    // on the wide one.
    CWString wide;
    short err = GetTextOW(wide);
    if (err != 0)
        return err;
    // A null conversion result becomes an empty string, so Set is not given null.
    char* utf8 = wide.GetUTF8();
    return text.Set(utf8 != nullptr ? utf8 : const_cast<char*>(""));
}

short COS_DlogItem_Mac_TextObject::SetTextUtf8OW(CString& text)
{
    CWString wide;
    // A string without a buffer counts as empty, so setting it clears the field.
    wide.SetUTF8(text.Get() != nullptr ? text.Get() : const_cast<char*>(""));
    return static_cast<short>(Write(kTXNUnicodeTextData, wide.Get(), static_cast<ByteCount>(wide.Len()) * 2,
                                    kWholeStart, kWholeEnd, false));
}

short COS_DlogItem_Mac_TextObject::GetTextOW(CString& text)
{
    // The caller's string decides the encoding of the result, so its encoding is noted before the
    // string is overwritten with UTF-8.
    long encoding = text.GetEncoding();
    short err = GetTextUtf8OW(text);
    if (err != 0)
        return err;
    if (encoding != kZIMEncoding_UTF8) {
        // The bytes are UTF-8 at this point and the string is labelled so before the conversion. A
        // string that came in as Windows Latin-1 is then converted with kZIMUTF_FromUTF8 |
        // kZIMUTF_ToWindowsLatin1.
        text.SetEncoding(kZIMEncoding_UTF8);
        text.EncodeUTF(kZIMUTF_FromUTF8 | TargetFlag(encoding));
    }
    return 0;
}

short COS_DlogItem_Mac_TextObject::SetTextOW(char* text)
{
    // Null counts as empty text and so clears the field. The type kTXNTextData marks 8-bit text,
    // whose size is the plain strlen.
    const char* bytes = text != nullptr ? text : "";
    return static_cast<short>(Write(kTXNTextData, bytes, std::strlen(bytes), kWholeStart, kWholeEnd, false));
}

short COS_DlogItem_Mac_TextObject::AddTextOW(CWString& text)
{
    // Start and end are both the end of the text, so nothing is replaced and the string is
    // appended.
    return static_cast<short>(Write(kTXNUnicodeTextData, text.Get(), static_cast<ByteCount>(text.Len()) * 2,
                                    kTXNEndOffset, kTXNEndOffset, false));
}

short COS_DlogItem_Mac_TextObject::AddTextOW(char* text)
{
    const char* bytes = text != nullptr ? text : "";
    return static_cast<short>(Write(kTXNTextData, bytes, std::strlen(bytes), kTXNEndOffset, kTXNEndOffset, false));
}

short COS_DlogItem_Mac_TextObject::GetSelectionOW(long& start, long& end)
{
    // Without a text object start and end keep the values the caller gave them.
    if (mTextObject == nullptr)
        return paramErr;
    TXNOffset from = 0, to = 0;
    TXNGetSelection(mTextObject, &from, &to);
    start = static_cast<long>(from);
    end = static_cast<long>(to);
    return 0;
}

short COS_DlogItem_Mac_TextObject::SetSelectionOW(long start, long end)
{
    if (mTextObject == nullptr)
        return paramErr;
    // Negative ends count as 0.
    OSStatus err = TXNSetSelection(mTextObject, static_cast<TXNOffset>(start < 0 ? 0 : start),
                                   static_cast<TXNOffset>(end < 0 ? 0 : end));
    if (err != noErr)
        return static_cast<short>(err);
    // Brings the selection into view. False asks for its start rather than its end when both do
    // not fit.
    TXNShowSelection(mTextObject, false);
    if (mControl != nullptr)
        ZIM_DrawOneControl(mControl);
    return 0;
}

void COS_DlogItem_Mac_TextObject::EnableOW(short enable)
{
    // A disabled field is also read-only, so EditCommand then refuses paste, undo and redo and
    // turns cut into copy.
    SetReadOnly(enable ? 0 : 1);
    COS_DlogItem_Uni::EnableOW(enable);
}

// --- Keys ------------------------------------------------------------------------------------

BaseDialog* COS_DlogItem_Mac_TextObject::GetBaseDialog()
{
    // Yields null when there is no dialog or no platform part, so callers test the result. The
    // cast relies on the platform part being a COS_Dlog_Mac.
    COS_Dlog_Uni* platform = mDlog != nullptr ? mDlog->GetOS_Dlog() : nullptr;
    return platform != nullptr ? static_cast<COS_Dlog_Mac*>(platform)->GetBaseDialog() : nullptr;
}

UInt32 ZIM_EditCommandOfKey(UInt32 keyCode, UInt32 modifiers)
{
    switch (keyCode) {
    case kKeyC:
        return kZIMCmdCopy;
    case kKeyX:
        return kZIMCmdCut;
    case kKeyV:
        return kZIMCmdPaste;
    case kKeyA:
        return kZIMCmdSelectAll;
    case kKeyUndo:
        // Shift matters for this key alone; the other commands ignore the modifiers.
        return (modifiers & shiftKey) != 0 ? kZIMCmdRedo : kZIMCmdUndo;
    default:
        // 0 means that the key has no edit command. The caller decides what follows, and
        // EditCommand turns it into a copy.
        return 0;
    }
}

OSStatus ZIM_TXNRunEditCommand(TXNObject object, UInt32 command)
{
    OSStatus err = noErr;
    switch (command) {
    case kZIMCmdUndo:
        // TXNUndo and TXNRedo return no status, so both report success. EditCommand asks
        // beforehand whether there is something to undo or redo.
        TXNUndo(object);
        return noErr;
    case kZIMCmdRedo:
        TXNRedo(object);
        return noErr;
    case kZIMCmdCut:
    case kZIMCmdCopy:
        // MLTE cuts and copies to a private scrap. The public scrap is emptied first and filled
        // from the private one afterwards, so that other applications can paste the text.
        ClearCurrentScrap();
        err = command == kZIMCmdCut ? TXNCut(object) : TXNCopy(object);
        return err == noErr ? TXNConvertToPublicScrap() : err;
    case kZIMCmdPaste:
        // The reverse way: the public scrap must be brought into the private one first, or
        // TXNPaste would insert whatever MLTE held before.
        err = TXNConvertFromPublicScrap();
        return err == noErr ? TXNPaste(object) : err;
    case kZIMCmdClear:
        return TXNClear(object);
    case kZIMCmdSelectAll:
        return TXNSetSelection(object, kWholeStart, kWholeEnd);
    default:
        return eventNotHandledErr;
    }
}

OSStatus COS_DlogItem_Mac_TextObject::EditCommand(UInt32 keyCode, UInt32 modifiers)
{
    // Every command key without an edit command copies: such keys never reach the window's
    // own key handling (command-W does not close the dialog from a field).
    UInt32 command = ZIM_EditCommandOfKey(keyCode, modifiers);
    if (command == 0)
        command = kZIMCmdCopy;
    // A read-only field refuses the commands that would change its text, while cut keeps its
    // harmless half and copies. Copy and select all go through as they are.
    if (mReadOnly) {
        if (command == kZIMCmdPaste || command == kZIMCmdUndo || command == kZIMCmdRedo)
            return eventNotHandledErr;
        if (command == kZIMCmdCut)
            command = kZIMCmdCopy;
    }
    // With nothing to undo or redo the event counts as not handled, and the dialog is not marked
    // changed.
    if ((command == kZIMCmdUndo && !TXNCanUndo(mTextObject, nullptr)) ||
        (command == kZIMCmdRedo && !TXNCanRedo(mTextObject, nullptr)))
        return eventNotHandledErr;
    OSStatus err = ZIM_TXNRunEditCommand(mTextObject, command);
    if (err != noErr)
        return err;
    // Pasted text can bring its own font and colour, so the field's uniform style is applied
    // again.
    if (command == kZIMCmdPaste)
        SetFontAndSizeHoleText();
    // Copy and select all leave the text as it is, so they do not mark the dialog changed.
    if (command != kZIMCmdCopy && command != kZIMCmdSelectAll && mDlog != nullptr)
        mDlog->SetChanged();
    return noErr;
}

bool COS_DlogItem_Mac_TextObject::ActionKeyEvent(UInt32 keyCode, UInt32 modifiers)
{
    for (const ActionKey& key : kActionKeys) {
        if (key.keyCode != keyCode)
            continue;
        EventRecord record{};
        record.what = keyDown;
        // A classic key message holds the character in the low byte and the key code in the next
        // one. Key code 51 with character 0x08 gives 0x3308.
        record.message = key.character | (keyCode << 8);
        record.modifiers = static_cast<EventModifiers>(modifiers);
        TXNKeyDown(mTextObject, &record);
        return true;
    }
    // False tells UnicodeKeyEvent to go on and insert the key's text.
    return false;
}

OSStatus COS_DlogItem_Mac_TextObject::TextKeyEvent(const UniChar* text, UInt32 bytes, UInt32 modifiers)
{
    // KeyHandler sends raw command keys to EditCommand, so a key with command held gets here by
    // way of a text input event.
    if (mLuaEditor && (modifiers & cmdKey) != 0) {
        // The value 8 stands for the command key, which is certain here; shift adds 1, option 2
        // and control 4. Command with shift and option gives 8 + 1 + 2 = 11.
        long flags = 8 + ((modifiers & shiftKey) != 0 ? 1 : 0) + ((modifiers & optionKey) != 0 ? 2 : 0) +
                     ((modifiers & controlKey) != 0 ? 4 : 0);
        short handled = 0;
        COS_DlogMgr* manager = ZIM_GetDlogMgr();
        // The size, the flags and the answer are passed by address, so the receiver can write to
        // them while these locals exist. The message must therefore be answered before SendMsgf
        // returns.
        if (manager != nullptr && mDlog != nullptr)
            manager->SendMsgf(mDlog, kMultiTextMsgCommandKey, reinterpret_cast<long>(this),
                              reinterpret_cast<long>(text), reinterpret_cast<long>(&bytes),
                              reinterpret_cast<long>(&flags), reinterpret_cast<long>(&handled), 0L);
        // The receiver took the key, so no text is inserted. UnicodeKeyEvent turns this result
        // into noErr, which ends the event.
        if (handled == 1)
            return eventNotHandledErr;
    }
    // Replaces the selection, or inserts at the caret when nothing is selected. This does not go
    // through Write, so the dialog hears of the change from the two calls below and only after
    // success.
    OSStatus err = TXNSetData(mTextObject, kTXNUnicodeTextData, text, bytes, kTXNUseCurrentSelection,
                              kTXNUseCurrentSelection);
    if (mControl != nullptr)
        ZIM_DrawOneControl(mControl);
    if (err == noErr && mDlog != nullptr) {
        long itemNo = mItemNo;
        mDlog->WAPItemStateEx(1, itemNo, nullptr);
        mDlog->WAPUserAction(itemNo, 0);
    }
    return err;
}

// Collects text, modifiers and key code from either kind of event, then tries the key as an action
// key and only after that as text. The two kinds keep these values in different places.
OSStatus COS_DlogItem_Mac_TextObject::UnicodeKeyEvent(EventRef event, bool fromRawKey)
{
    // This comes before the action keys, so a read-only field does not take caret keys here
    // either.
    if ((mStyle & kMultiTextStyleReadOnly) != 0)
        return eventNotHandledErr;
    UniChar text[kMaxKeyText / 2] = {0};
    UInt32 bytes = 0;
    UInt32 modifiers = 0;
    UInt32 keyCode = 0;
    if (fromRawKey) {
        modifiers = Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32);
        GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof text, &bytes, text);
        keyCode = Param<UInt32>(event, kEventParamKeyCode, typeUInt32);
        // The event brought no Unicode text, so its Mac character code is converted from MacRoman
        // to one UniChar, which is 2 bytes.
        if (bytes == 0) {
            char character = Param<char>(event, kEventParamKeyMacCharCodes, typeChar);
            CFStringRef one = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(&character), 1,
                                                      kCFStringEncodingMacRoman, false);
            if (one != nullptr) {
                CFStringGetCharacters(one, CFRangeMake(0, 1), text);
                CFRelease(one);
                bytes = 2;
            }
        }
    } else {
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof text, &bytes, text);
        EventRef keyboard = Param<EventRef>(event, kEventParamTextInputSendKeyboardEvent, typeEventRef);
        // A text input event carries the modifiers and the key code in the keyboard event nested
        // in it. Without one both stay 0, a code that is not in kActionKeys, so the text is simply
        // inserted.
        if (keyboard != nullptr) {
            modifiers = Param<UInt32>(keyboard, kEventParamKeyModifiers, typeUInt32);
            keyCode = Param<UInt32>(keyboard, kEventParamKeyCode, typeUInt32);
        }
    }
    // The reported size is that of the event's data and can exceed the buffer. A report of 24
    // bytes is cut to 16, the 8 units that text holds.
    bytes = bytes > kMaxKeyText ? kMaxKeyText : bytes;
    // Action keys must be tried before insertion, or their control characters would land in the
    // text.
    if (ActionKeyEvent(keyCode, modifiers))
        return noErr;
    // Clearing the lowest bit keeps whole UniChars only: 7 bytes become 6.
    OSStatus err = TextKeyEvent(text, bytes & ~1u, modifiers);
    return err == eventNotHandledErr ? static_cast<OSStatus>(noErr) : err;
}

// The Carbon event handler of the field; data is the item itself. It returns eventNotHandledErr to
// let an event travel on and noErr to end it.
OSStatus COS_DlogItem_Mac_TextObject::KeyHandler(EventHandlerCallRef, EventRef event, void* data)
{
    auto* item = static_cast<COS_DlogItem_Mac_TextObject*>(data);
    // An inactive control or one without a text object takes no events, and the code below relies
    // on the text object being there.
    if (item == nullptr || item->mTextObject == nullptr || !item->IsControlActive())
        return eventNotHandledErr;
    ControlRef control = item->mControl;
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);

    if (eventClass == kEventClassMouse && kind == kEventMouseDown) {
        EventRecord record{};
        record.what = mouseDown;
        GetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, nullptr, sizeof record.where, nullptr,
                          &record.where);
        TXNClick(item->mTextObject, &record);
        return noErr;
    }

    // A raw key is offered in a fixed order: edit commands, tab in the Lua editor, the window, and
    // last the text itself. Moving a step changes who gets the key first.
    if (eventClass == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat)) {
        UInt32 modifiers = Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32);
        UInt32 keyCode = Param<UInt32>(event, kEventParamKeyCode, typeUInt32);
        BaseDialog* window = item->GetBaseDialog();
        if ((modifiers & cmdKey) != 0) {
            OSStatus err = noErr;
            if (item->CommandsNeedTheme()) {
                // The scope object restores port and theme state at the end of this block, before
                // HandleItemState runs.
                CCacheTheme scope(item->GetWindowRef());
                err = item->EditCommand(keyCode, modifiers);
            } else {
                err = item->EditCommand(keyCode, modifiers);
            }
            if (err != noErr)
                return err;
            if (window != nullptr)
                window->HandleItemState(control, 1);
            return noErr;
        }
        // This stands before the window's key handling, so in the Lua editor a tab reaches the
        // text and is not offered to the window.
        if (item->mLuaEditor && keyCode == kKeyTab) {
            EventRecord record{};
            record.what = keyDown;
            // Character 9 with key code 48 gives the message 0x3009, the same layout as in
            // ActionKeyEvent.
            record.message = kTabChar | (keyCode << 8);
            record.modifiers = static_cast<EventModifiers>(modifiers);
            TXNKeyDown(item->mTextObject, &record);
            return noErr;
        }
        // Only a multi-line field that can be edited reports 1 to the window's key handling.
        bool takesReturn =
            (item->mStyle & kMultiTextStyleMultiLine) != 0 && (item->mStyle & kMultiTextStyleReadOnly) == 0;
        char character = Param<char>(event, kEventParamKeyMacCharCodes, typeChar);
        if (window != nullptr) {
            // Serial and dialog pointer are copied before the window handles the key, because the
            // item itself may be gone afterwards and must not be read to find out.
            unsigned long serial = item->mDlog != nullptr ? item->mDlog->GetSerial() : 0;
            COS_Dlog* dialog = item->mDlog;
            OSStatus answer = window->HandleKeyEvent(event, modifiers, dialog, keyCode, character, takesReturn ? 1 : 0);
            // Any answer but eventNotHandledErr settles the key, and the item is not touched
            // again.
            if (answer != eventNotHandledErr)
                return answer;
            // The window's key handling may have closed the dialog.
            COS_DlogMgr* manager = ZIM_GetDlogMgr();
            // The check uses the saved copies only. If the dialog is gone, noErr ends the event
            // before item is used again.
            if (manager == nullptr || manager->FindLiveDlog(dialog, serial) == nullptr)
                return noErr;
        }
        OSStatus err = item->UnicodeKeyEvent(event, true);
        if (window != nullptr)
            window->HandleItemState(control, 1);
        return err;
    }

    if (eventClass == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent) {
        UniChar text[kMaxKeyText / 2] = {0};
        UInt32 bytes = 0;
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof text, &bytes, text);
        // Less than 2 bytes is not even one UniChar, so text[0] would mean nothing.
        if (bytes < 2)
            return eventNotHandledErr;
        OSStatus err = noErr;
        // In an ordinary field a tab moves the focus, with the modifiers passed along. In the Lua
        // editor it goes on to UnicodeKeyEvent like other text.
        if (text[0] == kTabChar && !item->mLuaEditor) {
            EventRef keyboard = Param<EventRef>(event, kEventParamTextInputSendKeyboardEvent, typeEventRef);
            UInt32 modifiers = keyboard != nullptr ? Param<UInt32>(keyboard, kEventParamKeyModifiers, typeUInt32)
                                                   : Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32);
            item->AdvanceFocus(modifiers);
        } else {
            err = item->UnicodeKeyEvent(event, false);
        }
        BaseDialog* window = item->GetBaseDialog();
        if (window != nullptr)
            window->HandleItemState(control, 1);
        return err;
    }
    // Events of other classes or kinds travel on to the next handler.
    return eventNotHandledErr;
}
