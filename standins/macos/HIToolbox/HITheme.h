// HITheme.h — theme drawing into a window: a Quartz context begun on a window's port, its
// clip, theme brush fills, theme buttons, popup arrows, text boxes and pictures. Nothing is
// shown: each drawing is an entry of the window's draw log ("fill", "themebutton",
// "popuparrow", "textbox", "picture") with its rectangle, its state and any text.
#pragma once
#include "CoreFoundation/CFString.h"
#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"
#include "HIToolbox/Appearance.h"
#include "HIToolbox/HIGeometry.h"
#include "QD/Quickdraw.h"

typedef UInt32 HIThemeOrientation;
enum : HIThemeOrientation { kHIThemeOrientationNormal = 0, kHIThemeOrientationInverted = 1 };
typedef UInt16 ThemeButtonKind;
enum : ThemeButtonKind { kThemeCheckBox = 1, kThemeMiniCheckBox = 19 };
typedef UInt16 ThemePopupArrowOrientation;
enum : ThemePopupArrowOrientation { kThemeArrowLeft = 0, kThemeArrowDown = 1, kThemeArrowRight = 2,
                                    kThemeArrowUp = 3 };
typedef UInt16 ThemePopupArrowSize;
enum : ThemePopupArrowSize { kThemeArrow3pt = 0, kThemeArrow5pt = 1, kThemeArrow7pt = 2, kThemeArrow9pt = 3 };
typedef SInt16 ThemeTextColor;
enum : ThemeTextColor { kThemeTextColorWhite = -2, kThemeTextColorBlack = -1, kThemeTextColorDialogActive = 1,
                        kThemeTextColorPopupLabelInactive = 38 };
enum : ThemeBrush { kThemeBrushSecondaryHighlightColor = -4, kThemeBrushAlternatePrimaryHighlightColor = -5 };
typedef UInt32 HIThemeTextHorizontalFlush;
typedef UInt32 HIThemeTextVerticalFlush;
typedef UInt32 HIThemeTextTruncation;
enum : UInt32 { kHIThemeTextHorizontalFlushLeft = 0, kHIThemeTextVerticalFlushTop = 0,
                kHIThemeTextTruncationNone = 0 };

struct HIThemeButtonDrawInfo {
    UInt32 version;
    ThemeDrawState state;
    ThemeButtonKind kind;
    UInt32 value;                // ThemeButtonValue
    UInt16 adornment;
};

struct HIThemePopupArrowDrawInfo {
    UInt32 version;
    ThemeDrawState state;
    ThemePopupArrowOrientation orientation;
    ThemePopupArrowSize size;
};

struct HIThemeTextInfo {
    UInt32 version;
    ThemeDrawState state;
    UInt16 fontID;               // ThemeFontID
    HIThemeTextHorizontalFlush horizontalFlushness;
    HIThemeTextVerticalFlush verticalFlushness;
    UInt32 options;
    HIThemeTextTruncation truncationPosition;
    UInt32 truncationMaxLines;
    Boolean truncationHappened;
};

// A context that draws into the port's window; paramErr for a port of no window.
OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext);
OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext);
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextFillRect(CGContextRef context, CGRect rect);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
// The fill colour of the following fills: a theme brush, or the port's background colour
// for kThemeBrushPortBackground.
enum : ThemeBrush { kThemeBrushPortBackground = 0 };
OSStatus HIThemeSetFill(ThemeBrush inBrush, void* inInfo, CGContextRef inContext, HIThemeOrientation inOrientation);
OSStatus HIThemeDrawButton(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo, CGContextRef inContext,
                           HIThemeOrientation inOrientation, HIRect* outLabelRect);
OSStatus HIThemeDrawPopupArrow(const HIRect* inBounds, const HIThemePopupArrowDrawInfo* inDrawInfo,
                               CGContextRef inContext, HIThemeOrientation inOrientation);
// The colour the following text boxes are drawn in (logged as their state).
// Black, white, the active dialog text (black) and the inactive popup label (grey).
OSStatus GetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inColorDev, RGBColor* outColor);
OSStatus SetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inColorDev);
OSStatus HIThemeDrawTextBox(CFStringRef inString, const HIRect* inBounds, HIThemeTextInfo* inTextInfo,
                            CGContextRef inContext, HIThemeOrientation inOrientation);
struct HIThemeSplitterDrawInfo {
    UInt32 version;
    ThemeDrawState state;
    UInt32 adornment;
};
enum : UInt32 { kHIThemeSplitterAdornmentNone = 0, kHIThemeSplitterAdornmentMetal = 1 };
// Noted as "splitter" with the adornment as state.
OSStatus HIThemeDrawPaneSplitter(const HIRect* inRect, const HIThemeSplitterDrawInfo* inDrawInfo,
                                 CGContextRef inContext, HIThemeOrientation inOrientation);
// A picture fitted into the rectangle of the current port's window.
void DrawPicture(PicHandle myPicture, const Rect* dstRect);
