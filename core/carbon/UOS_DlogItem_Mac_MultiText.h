// UOS_DlogItem_Mac_MultiText.h — the edit fields on text objects of the text engine:
// COS_DlogItem_Mac_EditText (a text object drawn in a custom control of its own, with the
// source-editor mode) and COS_DlogItem_Mac_EditTextCompo (a text view in a scroll view, for
// compositing windows); COS_DlogItem_Mac_TextObject, their shared text, attribute and key
// handling; and CCacheTheme, the drawing scope.
#pragma once
#include <Carbon/Carbon.h>

#include "dialog/UOS_DlogItem_Uni_Edit.h"

class BaseDialog;
class CString;
class CWString;

// Style bits of the multi-line fields.
enum : long {
    kMultiTextStyleMultiLine = 1,
    kMultiTextStyleReadOnly = 4,
    kMultiTextStyleVScroll = 16,
    kMultiTextStyleHScroll = 32,
    kMultiTextStyleNoFocusRing = 64,   // scroll-view form only
};
// The part a field answers for its text, and the dialog messages of the source-editor mode:
// draw the markers (11) and a command key before it is inserted (12).
enum : ControlPartCode { kMultiTextPart = 5 };
enum : long { kMultiTextMsgDrawMarkers = 11, kMultiTextMsgCommandKey = 12 };

// The theme font's size, face and ATSUI font (found by its full name) and the theme text
// colour on the whole text of the object.
OSStatus ZIM_TXNSetThemeFont(TXNObject object, ThemeFontID themeFont, ThemeTextColor textColor);

// The edit commands of command keys and of the Edit menu.
enum : UInt32 {
    kZIMCmdUndo = 0x756E646F,        // 'undo'
    kZIMCmdRedo = 0x7265646F,        // 'redo'
    kZIMCmdCut = 0x63757420,         // 'cut '
    kZIMCmdCopy = 0x636F7079,        // 'copy'
    kZIMCmdPaste = 0x70617374,       // 'past'
    kZIMCmdClear = 0x636C6561,       // 'clea'
    kZIMCmdSelectAll = 0x73616C6C,   // 'sall'
};
// The command of a command key: C copy, X cut, V paste, A select all, the key labelled Y on
// a US keyboard (Z on a German one) undo, with shift redo; 0 for other keys.
UInt32 ZIM_EditCommandOfKey(UInt32 keyCode, UInt32 modifiers);
// Runs an edit command on the object: cut and copy empty the clipboard and hand it the
// text, paste takes the clipboard's text first; eventNotHandledErr for other commands, else
// the text object's result.
OSStatus ZIM_TXNRunEditCommand(TXNObject object, UInt32 command);

// Around drawing: the window's port is current and the theme drawing state is saved; both
// come back when the scope ends.
class CCacheTheme {
public:
    explicit CCacheTheme(WindowRef window);
    ~CCacheTheme();
    CCacheTheme(const CCacheTheme&) = delete;
    CCacheTheme& operator=(const CCacheTheme&) = delete;

private:
    WindowRef mWindow;
    GrafPtr mSavedPort = nullptr;
    ThemeDrawingState mState = nullptr;
};

class COS_DlogItem_Mac_TextObject : public COS_DlogItem_Uni_Edit {
public:
    using COS_DlogItem_Uni_Edit::COS_DlogItem_Uni_Edit;

    // Disabling makes the field read-only, enabling writable.
    void EnableOW(short enable) override;
    short GetTextOW(CWString& text) override;
    short SetTextOW(CWString& text) override;
    short GetTextOW(CString& text) override;   // converted to the string's own encoding
    short SetTextOW(char* text) override;        // Mac Roman; attributes not applied again
    short AddTextOW(CWString& text) override;
    short AddTextOW(char* text) override;
    short GetSelectionOW(long& start, long& end) override;
    // Selects, scrolls the start into view and redraws.
    short SetSelectionOW(long start, long end) override;
    short GetTextUtf8OW(CString& text) override;
    short SetTextUtf8OW(CString& text) override;

    // The text object's I/O privileges and style bit 2.
    void SetReadOnly(short readOnly);
    // The small (or, in a small-font dialog, the mini) system font with its size and face,
    // black or, read-only, the inactive grey, on the whole text.
    void SetFontAndSizeHoleText();
    // A key code of the caret and deletion keys given to the text object; false for others.
    bool ActionKeyEvent(UInt32 keyCode, UInt32 modifiers);
    // Inserts the UTF-16 text (bytes long) over the selection.
    OSStatus TextKeyEvent(const UniChar* text, UInt32 bytes, UInt32 modifiers);
    OSStatus UnicodeKeyEvent(EventRef event, bool fromRawKey);
    TXNObject GetTextObject() { return mTextObject; }
    short IsReadOnly() const { return mReadOnly; }
    short IsLuaEditor() const { return mLuaEditor; }

    // Keys, text input and clicks of the field (user data: the item).
    static OSStatus KeyHandler(EventHandlerCallRef call, EventRef event, void* data);

protected:
    // The white background, the margins and the attributes of a new text object.
    void SetUpTextObject(short leftMargin);
    // Runs a write with the read-only state lifted; on success the dialog is marked changed
    // and the control redrawn, optionally after the attributes were applied again.
    OSStatus Write(TXNDataType type, const void* data, ByteCount size, TXNOffset start, TXNOffset end,
                   bool restyle);
    // The window object of the item's dialog; null without one.
    BaseDialog* GetBaseDialog();
    OSStatus EditCommand(UInt32 keyCode, UInt32 modifiers);
    // Tab in the field: the focus moves to the next (with shift the previous) view.
    virtual void AdvanceFocus(UInt32 modifiers) = 0;
    // Edit commands run inside a drawing scope.
    virtual bool CommandsNeedTheme() const { return false; }

    TXNObject mTextObject = nullptr;
    TXNFrameID mFrameID = 0;
    short mReadOnly = 0;
    short mLuaEditor = 0;
};

class COS_DlogItem_Mac_EditText : public COS_DlogItem_Mac_TextObject {
public:
    using COS_DlogItem_Mac_TextObject::COS_DlogItem_Mac_TextObject;
    ~COS_DlogItem_Mac_EditText() override;   // the text object and the region

    // Hiding a focused field clears the window's focus; a refused visibility beeps.
    void VisibleOW(short visible) override;
    void Draw() override;
    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    short SetTextOW(CWString& text) override;
    short SetTextUtf8OW(CString& text) override;
    using COS_DlogItem_Mac_TextObject::SetTextOW;
    // A focus rectangle from 20 pixels left of the offset's position along the line; 1.
    short DrawSelectionFrame(long offset, long line, long ignored) override;
    // The picture in a 14-pixel box left of the offset's line; 1 when drawn, 0 outside the view.
    short DrawSelectionPoint(long offset, long line, long picture) override;
    // Scrolls the offset into view and keeps the selection; 1.
    short ShowLine(long offset) override;
    short SetIsLuaEditor() override;

    void SetTXFocus();
    void DrawFocus();
    void CalcBounds(const Rect& bounds);
    void ApplyBackground();
    short IsFocused() const { return mFocused; }
    short IsActive() const { return mActive; }
    const Rect& GetBounds() const { return mBounds; }

    static OSStatus ControlHandler(EventHandlerCallRef call, EventRef event, void* data);

protected:
    void AdvanceFocus(UInt32 modifiers) override;
    bool CommandsNeedTheme() const override { return true; }

private:
    OSStatus SetFocusPart(ControlPartCode& part);
    void DrawMarkerMargin();

    Rect mBounds = {0, 0, 0, 0};
    Rect mTextFrame = {0, 0, 0, 0};
    Rect mBackRect = {0, 0, 0, 0};
    RgnHandle mRegion = nullptr;
    short mFocused = 0;
    short mFocusDrawn = 0;
    short mActive = 1;
    ThemeBackgroundKind mBackground = 0;
    short mHasBackground = 0;
};

class COS_DlogItem_Mac_EditTextCompo : public COS_DlogItem_Mac_TextObject {
public:
    using COS_DlogItem_Mac_TextObject::COS_DlogItem_Mac_TextObject;

    void VisibleOW(short visible) override;
    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    HIViewRef GetTextView() { return mTextView; }

    // The structure regions of the scroll view and the text view; the scroll view draws the
    // edit frame and the ring around both.
    static OSStatus ViewHandler(EventHandlerCallRef call, EventRef event, void* data);

protected:
    void AdvanceFocus(UInt32 modifiers) override;

private:
    HIViewRef mTextView = nullptr;
};
