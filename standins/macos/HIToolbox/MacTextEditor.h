// MacTextEditor.h — the multilingual text engine: text objects holding UTF-16 text in a
// frame of a window, with a selection, style runs (font, size, face, colour per character),
// the object controls (I/O privileges, margins, word wrap, drag and drop, visibility, tabs),
// classic key and click input, editing commands with one undo history and a private scrap
// that converts to and from the process clipboard ('TEXT' flavour, Mac Roman).
//
// What the stand-in does not do: no glyph layout. Lines break only at CR or LF (never at the
// view edge); every character is 7 pixels wide and every line 16 pixels high; scrolling is
// only recorded (the offset last shown); drawing notes one "txn" entry (the text as UTF-8)
// in the window's draw log; input methods, drag and drop and files are not supported.
#pragma once
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/MacWindows.h"
#include "MacTypes.h"
#include "QD/Quickdraw.h"

typedef struct OpaqueTXNObject* TXNObject;
typedef UInt32 TXNFrameID;
typedef UInt32 TXNFrameOptions;
typedef UInt32 TXNFrameType;
typedef OSType TXNFileType;
typedef UInt32 TXNPermanentTextEncodingType;
typedef OSType TXNDataType;
typedef UInt32 TXNOffset;
typedef void* TXNObjectRefcon;
typedef FourCharCode TXNControlTag;
typedef FourCharCode TXNTypeRunAttributes;
typedef UInt32 TXNScrollBarState;
typedef UInt32 TXNActionKey;
typedef UInt32 TextEncoding;
typedef struct OpaqueGrafPtr* GWorldPtr;

enum : TXNFrameOptions {
    kTXNWantHScrollBarMask = 1u << 2,
    kTXNWantVScrollBarMask = 1u << 3,
    kTXNAlwaysWrapAtViewEdgeMask = 1u << 11,
    kTXNDontDrawCaretWhenInactiveMask = 1u << 12,
    kTXNDontDrawSelectionWhenInactiveMask = 1u << 13,
    kTXNSingleLineOnlyMask = 1u << 14,
    kTXNMonostyledTextMask = 1u << 17,
};
enum : TXNFrameType { kTXNTextEditStyleFrameType = 1 };
enum : TXNFileType { kTXNTextensionFile = 0x7478746E /* 'txtn' */ };
enum : TXNPermanentTextEncodingType { kTXNSystemDefaultEncoding = 0, kTXNMacOSEncoding = 1,
                                      kTXNUnicodeEncoding = 2 };
enum : TXNDataType { kTXNTextData = 0x54455854 /* 'TEXT' */, kTXNUnicodeTextData = 0x75747874 /* 'utxt' */ };
enum : TXNOffset { kTXNStartOffset = 0, kTXNEndOffset = 0x7FFFFFFF, kTXNUseCurrentSelection = 0xFFFFFFFFu };
enum : TXNScrollBarState { kScrollBarsAlwaysActive = 1, kScrollBarsSyncWithFocus = 0 };

// Object controls.
enum : TXNControlTag {
    kTXNIOPrivilegesTag = 0x696F7076,        // 'iopv': kTXNReadWrite / kTXNReadOnly
    kTXNMarginsTag = 0x6D617267,             // 'marg': marginsPtr
    kTXNWordWrapStateTag = 0x77777273,       // 'wwrs': kTXNAutoWrap / kTXNNoAutoWrap
    kTXNDisableDragAndDropTag = 0x64726167,  // 'drag': 1 disables
    kTXNVisibilityTag = 0x7669736C,          // 'visl': 1 visible
    kTXNTabSettingsTag = 0x74616273,         // 'tabs': tabValue
};
enum : UInt32 { kTXNReadWrite = 0, kTXNReadOnly = 1, kTXNAutoWrap = 0, kTXNNoAutoWrap = 1 };

struct TXNMargins {
    SInt16 topMargin;
    SInt16 leftMargin;
    SInt16 bottomMargin;
    SInt16 rightMargin;
};
struct TXNTab {
    SInt16 value;
    SInt8 tabType;
    UInt8 filler;
};
union TXNControlData {
    UInt32 uValue;
    SInt32 sValue;
    TXNTab tabValue;
    TXNMargins* marginsPtr;
};

enum : UInt32 { kTXNBackgroundTypeRGB = 1 };
struct TXNBackground {
    UInt32 bgType;
    union {
        RGBColor color;
    } bg;
};

// Style run attributes.
enum : TXNTypeRunAttributes {
    kTXNQDFontSizeAttribute = 0x73697A65,    // 'size': dataValue, a 16.16 fixed size
    kTXNQDFontStyleAttribute = 0x66616365,   // 'face': dataValue, the QuickDraw style bits
    kTXNQDFontColorAttribute = 0x6B6C6F72,   // 'klor': dataPtr to an RGBColor
    kTXNATSUIFontAttribute = 261,            // the ATSUI font tag: dataValue, the font id
};
union TXNAttributeData {
    void* dataPtr;
    UInt32 dataValue;
};
struct TXNTypeAttributes {
    TXNTypeRunAttributes tag;
    ByteCount size;
    TXNAttributeData data;
};

// Errors of the engine.
enum : OSStatus {
    kTXNIllegalToCrossDataBoundariesErr = -22003,
    kTXNDataTypeNotAllowedErr = -22015,
    kTXNOutsideOfLineErr = -22017,
    kTXNInvalidFrameIDErr = -22002,
    // The stand-in refuses edits of a read-only object with the file system's write error.
    kTXNReadOnlyEditErr = -61,
};

// Creates an object on the frame rectangle of the window; no file may be given.
OSStatus TXNNewObject(const FSSpec* iFileSpec, WindowRef iWindow, const Rect* iFrame, TXNFrameOptions iFrameOptions,
                      TXNFrameType iFrameType, TXNFileType iFileType,
                      TXNPermanentTextEncodingType iPermanentEncoding, TXNObject* oTXNObject, TXNFrameID* oTXNFrameID,
                      TXNObjectRefcon iRefCon);
void TXNDeleteObject(TXNObject iTXNObject);
void TXNSetFrameBounds(TXNObject iTXNObject, SInt32 iTop, SInt32 iLeft, SInt32 iBottom, SInt32 iRight,
                       TXNFrameID iTXNFrameID);
// The view rectangle (the frame) and the text rectangle (the frame less the margins).
OSStatus TXNGetRectBounds(TXNObject iTXNObject, Rect* oViewRect, void* oDestinationRect, void* oTextRect);
void TXNGetViewRect(TXNObject iTXNObject, Rect* oViewRect);
OSStatus TXNSetBackground(TXNObject iTXNObject, const TXNBackground* iBackgroundInfo);
OSStatus TXNSetTXNObjectControls(TXNObject iTXNObject, Boolean iClearAll, ItemCount iControlCount,
                                 const TXNControlTag iControlTags[], const TXNControlData iControlData[]);
OSStatus TXNGetTXNObjectControls(TXNObject iTXNObject, ItemCount iControlCount, const TXNControlTag iControlTags[],
                                 TXNControlData oControlData[]);
// Sets the attributes on the characters of the range (kTXNUseCurrentSelection: the selection);
// text typed or inserted later takes the attributes of the character before it.
OSStatus TXNSetTypeAttributes(TXNObject iTXNObject, ItemCount iAttrCount, const TXNTypeAttributes iAttributes[],
                              TXNOffset iStartOffset, TXNOffset iEndOffset);

// --- Text ---
// Replaces the range by 'TEXT' (Mac Roman bytes) or 'utxt' (UTF-16) data; the caret goes
// behind the new text. kTXNReadOnlyEditErr on a read-only object.
OSStatus TXNSetData(TXNObject iTXNObject, TXNDataType iDataType, const void* iDataPtr, ByteCount iDataSize,
                    TXNOffset iStartOffset, TXNOffset iEndOffset);
// A new handle with the range in the encoding ('TEXT': Mac Roman, '?' for what it lacks;
// 'utxt': UTF-16); the caller disposes of it.
OSStatus TXNGetDataEncoded(TXNObject iTXNObject, TXNOffset iStartOffset, TXNOffset iEndOffset, Handle* oDataHandle,
                           TXNDataType iEncoding);
ByteCount TXNDataSize(TXNObject iTXNObject);   // bytes of UTF-16
void TXNGetSelection(TXNObject iTXNObject, TXNOffset* oStartOffset, TXNOffset* oEndOffset);
OSStatus TXNSetSelection(TXNObject iTXNObject, TXNOffset iStartOffset, TXNOffset iEndOffset);
void TXNSelectAll(TXNObject iTXNObject);
Boolean TXNIsSelectionEmpty(TXNObject iTXNObject);
// Scrolls the start (or the end) of the selection into view.
void TXNShowSelection(TXNObject iTXNObject, Boolean iShowEnd);
// The top-left corner of the character at the offset in window coordinates.
OSStatus TXNOffsetToPoint(TXNObject iTXNObject, TXNOffset iOffset, Point* oPoint);
// Line numbers from 0; width and height are 16.16 fixed values.
OSStatus TXNGetLineMetrics(TXNObject iTXNObject, UInt32 iLineNumber, Fixed* oLineWidth, Fixed* oLineHeight);

// --- State, drawing and input ---
void TXNActivate(TXNObject iTXNObject, TXNFrameID iTXNFrameID, TXNScrollBarState iActiveState);
void TXNFocus(TXNObject iTXNObject, Boolean iBecomingFocused);
void TXNDraw(TXNObject iTXNObject, GWorldPtr iDrawPort);
void TXNForceUpdate(TXNObject iTXNObject);
// Key-down records: the character code in the low byte of the message. 0x08 deletes
// backwards, 0x7F forwards, 0x1C-0x1F move the caret (left, right, up, down), 0x0B and 0x0C
// go to the start and the end; other characters are inserted (Mac Roman).
void TXNKeyDown(TXNObject iTXNObject, const EventRecord* iEvent);
// Places the caret at the character under the point (window coordinates).
void TXNClick(TXNObject iTXNObject, const EventRecord* iEvent);
void TXNAdjustCursor(TXNObject iTXNObject, RgnHandle ioCursorRgn);

// --- Editing ---
OSStatus TXNCut(TXNObject iTXNObject);
OSStatus TXNCopy(TXNObject iTXNObject);
// Pastes the private scrap; the pasted text keeps the attributes it was copied with.
OSStatus TXNPaste(TXNObject iTXNObject);
OSStatus TXNClear(TXNObject iTXNObject);
void TXNUndo(TXNObject iTXNObject);
void TXNRedo(TXNObject iTXNObject);
Boolean TXNCanUndo(TXNObject iTXNObject, TXNActionKey* oTXNActionKey);
Boolean TXNCanRedo(TXNObject iTXNObject, TXNActionKey* oTXNActionKey);
Boolean TXNIsScrapPastable();
// The private scrap to the clipboard's 'TEXT' flavour, and back (the clipboard's text then
// carries no attributes of its own: it is marked as foreign text).
OSStatus TXNConvertToPublicScrap();
OSStatus TXNConvertFromPublicScrap();
