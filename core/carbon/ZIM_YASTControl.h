// ZIM_YASTControl.h — the scrolling text control: any control (usually a user pane) turned
// into a scrolling, optionally read-only text field on a text object of the text engine. The
// control answers its own events (drawing, focus, activation, clicks, keys, cursor, the edit
// commands) and the control-data tags below. No dialog item makes one; callers use
// CreateYASTControl or YASTControlAttachToExistingControl. Main thread only.
#pragma once
#include <Carbon/Carbon.h>

// Creation options.
enum : UInt32 {
    kYASTControlMultiLine = 1,   // without it the text stays on one line
    kYASTControlVScroll = 16,
    kYASTControlHScroll = 32,
};

// Control-data tags. The CFString and text-object tags take a pointer-sized value.
enum : ResType {
    kYASTControlAllTextTag = 0x74657874,          // 'text': the whole text, 8-bit
    kYASTControlSelectedTextTag = 0x73656C63,     // 'selc': the selection, 8-bit
    kYASTControlAllUnicodeTextTag = 0x63667374,   // 'cfst': the whole text as a CFString
    kYASTControlSelectedUnicodeTextTag = 0x73656C74,   // 'selt'
    kYASTControlSelectionRangeTag = 0x7473656C,   // 'tsel': two 32-bit offsets, start and end
    kYASTControlTabSizeTag = 0x74616273,          // 'tabs': a 16-bit tab width
    kYASTControlTXObjectTag = 0x74786F62,         // 'txob': the text object (get only)
    kYASTControlDoDrawFocusTag = 0x66647277,      // 'fdrw': one byte
    kYASTControlTabsAdvanceFocusTag = 0x66746162, // 'ftab': one byte
    kYASTControlReadOnlyTag = 0x7264706D,         // 'rdpm': one byte
};

// One record per control, from the attach to the control's disposal.
struct YASTControlVars {
    TXNObject mTextObject;
    TXNFrameID mFrameID;
    ControlRef mControl;
    WindowRef mWindow;
    CGrafPtr mPort;
    UInt8 mIsFocused;
    UInt8 mIsActive;
    UInt8 mTextActive;
    UInt8 mTabMovesFocus;
    UInt8 mDrawFocusRing;
    UInt8 mFocusRingDrawn;
    UInt8 mReadOnly;
    Rect mBounds;
    Rect mTextFrame;     // the bounds less 2 left, 3 top, 3 right, 2 bottom
    Rect mFocusFrame;    // the ring is drawn around it
    Rect mInnerFrame;    // the bounds inset by 1: the edit-text frame
    RgnHandle mInnerRgn;
    EventHandlerRef mControlHandler;
    EventHandlerRef mWindowHandler;
    UInt8 mCallerFlag;   // kept for the creator
};

// A user pane in the window made a scrolling text field; on failure the pane is disposed of
// and the error returned.
OSStatus CreateYASTControl(WindowRef window, const Rect* bounds, ControlRef* out, UInt32 options, Boolean resourceEdit,
                           Boolean callerFlag);
// Makes the control a scrolling text field: a resource-edit field handles only drawing,
// focus, activation, bounds, data and the menu state. Errors undo everything made so far.
OSStatus YASTControlAttachToExistingControl(ControlRef control, UInt32 options, Boolean resourceEdit,
                                            Boolean callerFlag);
void YASTControlCalculateBounds(YASTControlVars* vars, Rect* bounds);
void RedrawFocusOutline(YASTControlVars* vars);
void SetTextActivation(YASTControlVars* vars, Boolean active);
void YASTSetFontAndSizeHoleText(YASTControlVars* vars);
OSStatus YASTControlCarbonEventHandler(EventHandlerCallRef call, EventRef event, YASTControlVars* vars);
// The data tags: paramErr (-50) for a wrong size, memFullErr (-108) when text cannot be
// converted, eventNotHandledErr for other tags, else the text object's result.
OSStatus YASTControlSetData(YASTControlVars* vars, ResType tag, const void* data, Size size);
OSStatus YASTControlGetData(YASTControlVars* vars, ResType tag, void* buffer, Size size, Size* actualSize);
