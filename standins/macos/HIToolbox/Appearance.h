// Appearance.h — theme services of the stand-in: cursors, window backgrounds, fonts, sounds
// and the focus and edit-frame drawing, the mouse position, and the dialog-record calls of
// the Dialog Manager (a dialog record is its window). Nothing is shown: cursors, sounds and
// theme drawing are recorded for the test face (testing_appearance.h).
#pragma once
#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/MacWindows.h"
#include "MacTypes.h"
#include "QD/Quickdraw.h"

// --- Cursors ---
typedef UInt32 ThemeCursor;
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeCopyArrowCursor = 1,
    kThemeAliasArrowCursor = 2,
    kThemeContextualMenuArrowCursor = 3,
    kThemeIBeamCursor = 4,
    kThemeCrossCursor = 5,
    kThemePlusCursor = 6,
    kThemeWatchCursor = 7,
    kThemeClosedHandCursor = 8,
    kThemeResizeLeftRightCursor = 17,
    kThemeResizeUpDownCursor = 21,
};
OSStatus SetThemeCursor(ThemeCursor cursor);
void InitCursor();   // the arrow

// --- Window backgrounds ---
typedef SInt16 ThemeBrush;
enum : ThemeBrush { kThemeBrushDialogBackgroundActive = 1 };
OSStatus SetThemeWindowBackground(WindowRef window, ThemeBrush brush, Boolean update);

// --- Fonts: a fixed table of the theme's fonts and the font ids of their names ---
typedef UInt16 ThemeFontID;
typedef UInt8 Style;
typedef UInt32 ATSUFontID;
enum : ThemeFontID {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeMiniSystemFont = 109,
};
enum : SInt16 { kControlFontBigSystemFont = -1, kControlFontSmallSystemFont = -2, kControlFontViewSystemFont = -4 };
// name is a length-prefixed string; paramErr for a font the table does not know.
OSStatus GetThemeFont(ThemeFontID fontID, ScriptCode script, Str255 outFontName, SInt16* outFontSize,
                      Style* outStyle);
enum : UInt32 { kFontFullName = 4, kFontNoPlatformCode = 0xFFFFFFFFu, kFontNoScriptCode = 0xFFFFFFFFu,
                kFontNoLanguageCode = 0xFFFFFFFFu };
// The id of a font named in the table; kATSUInvalidFontErr (-8796) otherwise.
OSStatus ATSUFindFontFromName(const void* name, ByteCount length, UInt32 nameCode, UInt32 platform, UInt32 script,
                              UInt32 language, ATSUFontID* outFontID);

// --- Theme drawing state: the pen mode, saved and put back ---
typedef struct OpaqueThemeDrawingState* ThemeDrawingState;
OSStatus GetThemeDrawingState(ThemeDrawingState* outState);
// Puts the saved state back; with inDisposeNow the state is disposed of as well.
OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow);
OSStatus DisposeThemeDrawingState(ThemeDrawingState inState);

// --- Sounds and theme drawing ---
typedef OSType ThemeSoundKind;
enum : ThemeSoundKind { kThemeSoundDragTargetDrop = 0x64746472 /* 'dtdr' */ };
OSStatus PlayThemeSound(ThemeSoundKind kind);
typedef UInt32 ThemeDrawState;
enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1 };
OSStatus DrawThemeFocusRegion(RgnHandle region, Boolean hasFocus);
// Noted in the draw log as "editframe" (state: the draw state).
OSStatus DrawThemeEditTextFrame(const Rect* rect, ThemeDrawState state);
// Noted as "background" with state kind * 10 + draw state.
typedef UInt32 ThemeBackgroundKind;
enum : ThemeBackgroundKind { kThemeBackgroundTabPane = 1, kThemeBackgroundPlacard = 2 };
OSStatus ApplyThemeBackground(ThemeBackgroundKind inKind, const Rect* bounds, ThemeDrawState inState, SInt16 inDepth,
                              Boolean inColorDev);
enum : ThemeDrawState { kThemeStatePressed = 2 };
// Noted in the draw log of the current port's window: "well" (state: the draw state, text
// "fill" when the centre is filled), "focusring" (state 1 with focus) and "text" (the text).
OSStatus DrawThemeGenericWell(const Rect* inRect, ThemeDrawState inState, Boolean inFillCenter);
OSStatus DrawThemeFocusRect(const Rect* inRect, Boolean inHasFocus);
OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState, Boolean inWrapToWidth,
                          const Rect* inBoundingBox, SInt16 inJust, void* inContext);

// --- The mouse ---
// The last position the scripted user left the mouse at, local to the current port's window.
void GetMouse(Point* mouseLoc);
// The scripted user's mouse as a screen point: the stand-in keeps one position, which both
// calls answer.
void GetGlobalMouse(Point* globalMouse);
typedef UInt16 MouseTrackingResult;
enum : MouseTrackingResult { kMouseTrackingMouseUp = 2, kMouseTrackingMouseDragged = 6 };
// Walks the scripted track (qm_testing::QueueMouseTrack): each call answers its next point,
// the last one with mouse-up; an empty track answers mouse-up at the mouse at once.
OSStatus TrackMouseLocation(CGrafPtr port, Point* outPt, MouseTrackingResult* outResult);
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean enabled);
OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean* enabled);

// --- Dialog records: a dialog record is its window ---
typedef struct OpaqueDialogPtr* DialogRef;
typedef DialogRef DialogPtr;
typedef SInt16 DialogItemIndexZeroBased;
// A window from the 'DLOG' template (the layout of a 'WIND' template followed by the item
// list id), invisible; null when the resource is missing or cut.
DialogRef GetNewDialog(SInt16 dialogID, void* storage, WindowRef behind);
WindowRef GetDialogWindow(DialogRef dialog);
DialogRef GetDialogFromWindow(WindowRef window);   // null for windows that are no dialogs
void DisposeDialog(DialogRef dialog);
// Classic dialog events are never taken here: false.
Boolean DialogSelect(const EventRecord* event, DialogRef* outDialog, SInt16* outItem);
// Dialogs of the stand-in carry no classic item list: 0 items.
SInt16 CountDITL(DialogRef dialog);
OSErr GetDialogItemAsControl(DialogRef dialog, SInt16 item, ControlRef* outControl);
