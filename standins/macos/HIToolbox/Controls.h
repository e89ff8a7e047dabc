// Controls.h — the Control Manager and HIView: in-memory controls in a tree below each
// window's root control, created by kind, with ids, properties, 32-bit values pinned to
// their range, titles, control data by part and tag, keyboard focus, hit testing, clicks
// that give exactly one control-hit event, and coalesced redraw into the window's draw log.
// Bounds are in the window's content coordinates; an HIView frame is relative to its
// superview.
#pragma once
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/MacWindows.h"
#include "MacTypes.h"

typedef ControlRef HIViewRef;
typedef struct OpaqueListRec** ListHandle;
typedef UInt32 ControlFocusPart;
typedef UInt32 ResType32;
typedef FourCharCode OSTypeTag;
typedef SInt16 ControlFontStyleFlags;

struct ControlID {
    OSType signature;
    SInt32 id;
};
typedef ControlID HIViewID;

struct ControlKind {
    OSType signature;
    OSType kind;
};

struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    UInt16 foreColor[3];
    UInt16 backColor[3];
};

enum : SInt16 {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
    kControlUseThemeFontIDMask = 0x0080,
};

enum : OSStatus {
    errDataNotSupported = -30583,
    errControlIsNotEmbedder = -30590,
    errDataSizeMismatch = -30591,
    controlHandleInvalidErr = -30599,
    errUnknownControl = -30584,
    errCouldntSetFocus = -30585,
    errNoRootControl = -30586,
    errRootAlreadyExists = -30587,
    errControlPropertyNotFound = -5603,
    errInvalidControlPropertyRef = -5604,
    errControlHiddenOrDisabled = -30612,
};

// Part codes.
enum : ControlPartCode {
    kControlNoPart = 0,
    kControlEntireControl = 0,
    kControlLabelPart = 1,
    kControlMenuPart = 2,
    kControlEditTextPart = 5,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    kControlRadioButtonPart = 11,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlListBoxPart = 24,
    kControlIndicatorPart = 129,
    kControlDisabledPart = 254,
    kControlInactivePart = 255,
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
    kControlFocusPrevPart = -2,
};

// Control kinds: signature kControlKindSignatureApple, then the kind.
enum : OSType {
    kControlKindSignatureApple = QMFourChar("appl"),
    kControlKindRoot = QMFourChar("root"),
    kControlKindPushButton = QMFourChar("push"),
    kControlKindBevelButton = QMFourChar("bevl"),
    kControlKindCheckBox = QMFourChar("cbox"),
    kControlKindRadioButton = QMFourChar("rdio"),
    kControlKindRadioGroup = QMFourChar("rgrp"),
    kControlKindPopupButton = QMFourChar("popb"),
    kControlKindTabs = QMFourChar("tabs"),
    kControlKindUserPane = QMFourChar("upan"),
    kControlKindStaticText = QMFourChar("stxt"),
    kControlKindEditText = QMFourChar("etxt"),
    kControlKindEditUnicodeText = QMFourChar("eutx"),
    kControlKindGroupBox = QMFourChar("grpb"),
    kControlKindProgressBar = QMFourChar("prgb"),
    kControlKindChasingArrows = QMFourChar("carr"),
    kControlKindSeparator = QMFourChar("sepa"),
    kControlKindScrollBar = QMFourChar("sbar"),
};

// Control data tags.
enum : ResType {
    kControlEditTextTextTag = QMFourChar("text"),
    kControlStaticTextTextTag = QMFourChar("text"),
    kControlEditTextPasswordTag = QMFourChar("pass"),
    kControlEditTextCFStringTag = QMFourChar("cfst"),
    kControlStaticTextCFStringTag = QMFourChar("cfst"),
    kControlEditTextPasswordCFStringTag = QMFourChar("pwcf"),
    kControlEditTextKeyFilterTag = QMFourChar("fltr"),
    kControlListBoxKeyFilterTag = QMFourChar("fltr"),
    kControlEditTextSelectionTag = QMFourChar("sele"),
    kControlStaticTextTextHeightTag = QMFourChar("thei"),
    kControlProgressBarIndeterminateTag = QMFourChar("inde"),
    kControlListBoxListHandleTag = QMFourChar("lhan"),
    kControlIconTransformTag = QMFourChar("trfm"),
    kControlIconAlignmentTag = QMFourChar("algn"),
    kControlClockLongDateTag = QMFourChar("date"),
    kControlPopupButtonMenuHandleTag = QMFourChar("mhan"),
    kControlPopupButtonMenuRefTag = QMFourChar("mhan"),
    kControlBevelButtonMenuHandleTag = QMFourChar("mhnd"),
    kControlBevelButtonMenuRefTag = QMFourChar("mhnd"),
    kControlBevelButtonLastMenuTag = QMFourChar("lmnu"),
    kControlBevelButtonMenuValueTag = QMFourChar("mval"),
    kControlBevelButtonContentTag = QMFourChar("cont"),
    kControlBevelButtonGraphicAlignTag = QMFourChar("gali"),
    kControlTabContentRectTag = QMFourChar("rect"),
    kControlSizeTag = QMFourChar("size"),
    kControlFontStyleTag = QMFourChar("font"),
};

// Features of a user pane and of custom controls.
enum : UInt32 {
    kControlSupportsEmbedding = 1u << 1,
    kControlSupportsFocus = 1u << 2,
    kControlGetsFocusOnClick = 1u << 8,
    kControlHandlesTracking = 1u << 5,
    kControlSupportsDataAccess = 1u << 13,
    kControlHasRadioBehavior = 1u << 14,
};

enum : SInt16 { kControlSizeNormal = 0, kControlSizeSmall = 1, kControlSizeLarge = 2, kControlSizeMini = 3 };
enum : UInt16 { kControlBevelButtonSmallBevel = 0, kControlBevelButtonNormalBevel = 1 };
enum : UInt16 { kControlTabSizeLarge = 0, kControlTabSizeSmall = 1, kControlTabDirectionNorth = 0 };
enum : SInt16 { kControlBevelButtonAlignSysDirection = -1, kControlBevelButtonAlignCenter = 0 };
enum : SInt16 { kControlContentTextOnly = 0, kControlContentIconSuiteRes = 1, kControlContentPictRes = 3,
                kControlContentPictHandle = 131 };

struct ControlButtonContentInfo {
    SInt16 contentType;
    union {
        SInt16 resID;
        Handle picture;
        void* iconRef;
    } u;
};
typedef ControlButtonContentInfo* ControlButtonContentInfoPtr;

struct ControlTabEntry {
    ControlButtonContentInfo* icon;
    CFStringRef name;
    Boolean enabled;
};

typedef ControlPartCode (*ControlKeyFilterProcPtr)(ControlRef, SInt16*, SInt16*, UInt32*);
typedef ControlKeyFilterProcPtr ControlKeyFilterUPP;
typedef void (*ControlActionProcPtr)(ControlRef, ControlPartCode);
typedef ControlActionProcPtr ControlActionUPP;

struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
};

// --- Custom control classes: a registered class's handler gets the listed events of every
// control made from it ---
typedef struct OpaqueToolboxObjectClassRef* ToolboxObjectClassRef;
typedef struct OpaqueCollection* Collection;
enum : UInt32 { kControlDefProcPtr = 1, kControlDefObjectClass = 2 };
enum : OSType { kControlKindCustom = QMFourChar("cust") };
struct ControlDefSpec {
    UInt32 defType;
    union {
        ToolboxObjectClassRef classRef;
        void* defProc;
    } u;
};
enum : OSStatus { toolboxObjectClassAlreadyRegistered = -30050 };
// A class identifier registers once per process; a second registration answers
// toolboxObjectClassAlreadyRegistered and leaves the first.
OSStatus RegisterToolboxObjectClass(CFStringRef inClassID, ToolboxObjectClassRef inBaseClass, UInt32 inNumEvents,
                                    const EventTypeSpec* inEventList, EventHandlerUPP inEventHandler,
                                    void* inEventHandlerData, ToolboxObjectClassRef* outClassRef);
// A control of kind kControlKindCustom whose events go to its class's handler; paramErr for a
// definition that names no registered class.
OSStatus CreateCustomControl(WindowRef owningWindow, const Rect* contBounds, const ControlDefSpec* def,
                             Collection initData, ControlRef* outControl);

// --- Creation: each control is made visible, active and embedded in the window's root ---
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);   // errRootAlreadyExists: there is one
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, ControlRef* outControl);
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl);
OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                                  Boolean autoToggle, ControlRef* outControl);
// The menu (menuID, when not 0) is looked up among the live menus (Menus.h).
OSStatus CreateBevelButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, UInt16 thickness,
                                  UInt16 behavior, const ControlButtonContentInfo* info, SInt16 menuID,
                                  UInt16 menuBehavior, UInt16 menuPlacement, ControlRef* outControl);
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  UInt32 titleStyle, ControlRef* outControl);
OSStatus CreateTabsControl(WindowRef window, const Rect* boundsRect, UInt16 size, UInt16 direction, UInt16 numTabs,
                           const ControlTabEntry* tabArray, ControlRef* outControl);
OSStatus CreateUserPaneControl(WindowRef window, const Rect* boundsRect, UInt32 features, ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, Boolean primary,
                               ControlRef* outControl);
OSStatus CreateProgressBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl);
OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl);
// Sends the control-dispose event, then removes the control and everything embedded in it.
void DisposeControl(ControlRef control);
Boolean IsValidControlHandle(ControlRef control);

// --- Hierarchy ---
OSStatus EmbedControl(ControlRef inControl, ControlRef inContainer);
OSStatus GetSuperControl(ControlRef inControl, ControlRef* outParent);
OSStatus CountSubControls(ControlRef inControl, UInt16* outNumChildren);
OSStatus GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl);  // from 1
WindowRef GetControlOwner(ControlRef control);
HIViewRef HIViewGetRoot(WindowRef window);
HIViewRef HIViewGetSuperview(HIViewRef view);
HIViewRef HIViewGetFirstSubview(HIViewRef view);
HIViewRef HIViewGetLastSubview(HIViewRef view);
HIViewRef HIViewGetNextView(HIViewRef view);
HIViewRef HIViewGetPreviousView(HIViewRef view);
// A view made without a window (HIWebViewCreate) joins the parent's window here.
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child);
// kHIViewZOrderAbove 1 / kHIViewZOrderBelow 2, relative to a sibling or (null) to all of them.
enum : UInt32 { kHIViewZOrderAbove = 1, kHIViewZOrderBelow = 2 };
OSStatus HIViewSetZOrder(HIViewRef view, UInt32 op, HIViewRef other);

// --- Identity and properties ---
OSStatus SetControlID(ControlRef inControl, const ControlID* inID);
OSStatus GetControlID(ControlRef inControl, ControlID* outID);
// Searches the window's controls in embedding order; errUnknownControl when none has the id.
OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl);
// The content view of a window. The root control spans the window's content, so the root
// answers this id.
inline constexpr HIViewID kHIViewWindowContentID{QMFourChar("wind"), 1};
OSStatus HIViewFindByID(HIViewRef inStartView, HIViewID inID, HIViewRef* outView);
OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind);
OSStatus GetControlFeatures(ControlRef inControl, UInt32* outFeatures);
typedef UInt64 HIViewFeatures;
// Sets, then clears the feature bits (as GetControlFeatures reads them).
OSStatus HIViewChangeFeatures(HIViewRef inView, HIViewFeatures inFeaturesToSet, HIViewFeatures inFeaturesToClear);
OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, UInt32 propertySize,
                            const void* propertyData);
OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, UInt32 bufferSize,
                            UInt32* actualSize, void* propertyBuffer);
OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag, UInt32* size);
OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag);
void SetControlReference(ControlRef control, SRefCon data);
SRefCon GetControlReference(ControlRef control);
OSStatus SetControlCommandID(ControlRef inControl, UInt32 inCommandID);
OSStatus GetControlCommandID(ControlRef inControl, UInt32* outCommandID);
OSStatus SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle);

// --- Geometry ---
Rect* GetControlBounds(ControlRef control, Rect* bounds);   // an unknown control gives an empty rectangle
void SetControlBounds(ControlRef control, const Rect* bounds);
void MoveControl(ControlRef control, SInt16 h, SInt16 v);
void SizeControl(ControlRef control, SInt16 w, SInt16 h);
OSStatus HIViewGetFrame(HIViewRef view, HIRect* outRect);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* inRect);
OSStatus HIViewGetBounds(HIViewRef view, HIRect* outRect);
OSStatus HIViewConvertPoint(HIPoint* ioPoint, HIViewRef inSourceView, HIViewRef inDestView);
OSStatus HIViewConvertRect(HIRect* ioRect, HIViewRef inSourceView, HIViewRef inDestView);

// --- State ---
void ShowControl(ControlRef control);
void HideControl(ControlRef control);
OSStatus SetControlVisibility(ControlRef control, Boolean inIsVisible, Boolean inDoDraw);
Boolean IsControlVisible(ControlRef control);   // itself and every superview visible
OSStatus HIViewSetVisible(HIViewRef inView, Boolean inVisible);
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
OSStatus ActivateControl(ControlRef control);
OSStatus DeactivateControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
Boolean IsControlActive(ControlRef control);
void HiliteControl(ControlRef control, ControlPartCode hiliteState);
// Values are pinned to [minimum, maximum]; a new minimum above the maximum raises the
// maximum to it, a new maximum below the minimum lowers the minimum to it.
void SetControl32BitValue(ControlRef control, SInt32 newValue);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 newMinimum);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 newMaximum);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControlValue(ControlRef control, SInt16 newValue);
SInt16 GetControlValue(ControlRef control);
void SetControlMinimum(ControlRef control, SInt16 newMinimum);
void SetControlMaximum(ControlRef control, SInt16 newMaximum);
SInt16 GetControlMinimum(ControlRef control);
SInt16 GetControlMaximum(ControlRef control);
OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString);
OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString);
void SetControlTitle(ControlRef control, ConstStr255Param title);

// --- Control data ---
// Sent first to the control's handlers as a set-data or get-data event; when none handles
// it, the kind's own tags answer. errDataNotSupported for a tag the kind does not have.
// The 'cfst' tags keep (set) or hand out retained (get) a CFString; the text tags ('text',
// 'cfst', 'pass', 'pwcf') of text controls share one text.
OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize,
                     const void* inData);
OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inBufferSize,
                     void* inBuffer, Size* outActualSize);
OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size* outMaxSize);

// --- Focus ---
OSErr SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart);
OSErr GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl);
OSErr ClearKeyboardFocus(WindowRef inWindow);
// Moves the focus to the next (previous) control that takes focus, in embedding order,
// wrapping around.
OSErr AdvanceKeyboardFocus(WindowRef inWindow);
OSErr ReverseKeyboardFocus(WindowRef inWindow);
OSStatus HIViewAdvanceFocus(HIViewRef inRootForFocus, UInt32 inModifiers);

// --- Hit testing and clicks (points in window content coordinates) ---
ControlPartCode TestControl(ControlRef control, Point testPoint);
// The deepest visible control under the point, with its part.
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart);
OSStatus HIViewGetSubviewHit(HIViewRef inView, const HIPoint* inPoint, Boolean inDeep, HIViewRef* outView);
// paramErr for an event that is not a mouse event.
OSStatus HIViewGetViewForMouseEvent(HIViewRef inView, EventRef inEvent, HIViewRef* outView);
// Tracks a mouse-down on the control: applies the kind's action and sends one control-hit
// event. The part, or kControlNoPart when the click did nothing (a menu left without choice).
ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, UInt32 inModifiers, ControlActionUPP inAction);
ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc);
OSStatus HIViewClick(HIViewRef inView, EventRef inEvent);
OSStatus HIViewSimulateClick(HIViewRef inView, ControlPartCode inPartToClick, UInt32 inModifiers,
                             ControlPartCode* outPartClicked);
// The control's own key handling: text controls insert the character (8 deletes backwards).
ControlPartCode HandleControlKey(ControlRef inControl, SInt16 inKeyCode, SInt16 inCharCode, UInt32 inModifiers);
OSStatus HandleControlSetCursor(ControlRef control, Point localPoint, UInt32 modifiers, Boolean* cursorWasSet);

// --- Redraw ---
// Draws the control (and what is embedded in it) into the window's draw log now.
void Draw1Control(ControlRef theControl);
void DrawControls(WindowRef theWindow);
void DrawControlInCurrentPort(ControlRef inControl);
void UpdateControls(WindowRef inWindow, RgnHandle inUpdateRegion);
// Marks the view for the next redraw; marks are coalesced, and a mark set while a redraw
// runs waits for the following one.
OSStatus HIViewSetNeedsDisplay(HIViewRef inView, Boolean inNeedsDisplay);
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef inView, const HIRect* inRect, Boolean inNeedsDisplay);
Boolean HIViewGetNeedsDisplay(HIViewRef inView);

// Writes a readable description of the window's controls into the file (created when missing,
// emptied when present): a heading line, then one line per control, indented three blanks per
// level below the root, each line ending with a line feed. errInvalidWindowRef for a window
// not in the list; the File Manager's error when the file cannot be written.
OSErr DumpControlHierarchy(WindowRef window, const FSSpec* inDumpFile);
