// MacWindows.h — the Window Manager: in-memory windows kept in a front-to-back list, with
// their class, attributes, kind, reference constant, titles, bounds, visibility and
// activation, window groups, default and cancel buttons, the user focus window, sheets and
// the invalid area of each window. Nothing is shown; tests inspect the windows through
// testing_toolkit.h.
#pragma once
#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIGeometry.h"
#include "MacTypes.h"
#include "QD/Quickdraw.h"

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef struct OpaqueWindowGroupRef* WindowGroupRef;
typedef struct OpaqueControlRef* ControlRef;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef UInt32 WindowGroupAttributes;
typedef UInt32 WindowPositionMethod;
typedef UInt16 WindowRegionCode;
typedef long SRefCon;

enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kDrawerWindowClass = 20,
};

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = (1u << 1) | (1u << 2),
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowSideTitlebarAttribute = 1u << 5,
    kWindowMetalAttribute = 1u << 8,
    kWindowNoUpdatesAttribute = 1u << 16,
    kWindowNoActivatesAttribute = 1u << 17,
    kWindowCompositingAttribute = 1u << 19,
    kWindowStandardHandlerAttribute = 1u << 25,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowStandardDocumentAttributes = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
};

enum : WindowRegionCode {
    kWindowTitleBarRgn = 0,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowGlobalPortRgn = 40,
};

// Window kinds.
enum : short { kDialogWindowKind = 2, kApplicationWindowKind = 8 };

enum : WindowGroupAttributes {
    kWindowGroupAttrSelectAsLayer = 1u << 0,
    kWindowGroupAttrMoveTogether = 1u << 1,
    kWindowGroupAttrLayerTogether = 1u << 2,
    kWindowGroupAttrSharedActivation = 1u << 3,
    kWindowGroupAttrHideOnCollapse = 1u << 4,
};

enum : WindowPositionMethod {
    kWindowCenterOnMainScreen = 1,
    kWindowCenterOnParentWindow = 2,
    kWindowCenterOnParentWindowScreen = 3,
    kWindowCascadeOnMainScreen = 4,
    kWindowCascadeOnParentWindow = 5,
    kWindowCascadeOnParentWindowScreen = 6,
    kWindowAlertPositionOnMainScreen = 7,
    kWindowAlertPositionOnParentWindow = 8,
    kWindowAlertPositionOnParentWindowScreen = 9,
};

enum : OSStatus {
    errInvalidWindowRef = -5600,
    errUnrecognizedWindowClass = -5602,
    errWindowAttributesConflict = -5603,
    errWindowPropertyNotFound = -5604,
    errInvalidWindowGroupRef = -5624,
};

enum : Boolean { kWindowGroupContentsReturnWindows = 1 };

// --- The list ---
WindowRef FrontWindow();                           // frontmost visible window, or null
WindowRef FrontNonFloatingWindow();
WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible);
void BringToFront(WindowRef window);
// To the front and highlighted, all others unhighlighted; the window that loses the
// highlight gets a deactivated event, the new one an activated event.
void SelectWindow(WindowRef window);
void HiliteWindow(WindowRef window, Boolean fHilite);
Boolean IsWindowHilited(WindowRef window);
Boolean IsValidWindowPtr(WindowRef window);        // true while the window is in the list
// Disposes of the window and its controls. While an event is being dispatched to the
// window or one of its controls, the window leaves the list at once and its memory is
// freed when the outermost dispatch returns.
void DisposeWindow(WindowRef window);

// --- Creation ---
// A hidden window with the content rectangle in global coordinates, a root control and
// kind kApplicationWindowKind; errUnrecognizedWindowClass for an unknown class.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
// From the 'WIND' resource: bounds (4 shorts), procID, visible, goAway (shorts), refCon
// (long), title (length-prefixed). Null when the resource is missing or short.
WindowRef GetNewCWindow(short windowID, void* wStorage, WindowRef behind);
// Windows from interface files: there are none here, so the call answers -43 (file not
// found) and no window.
OSStatus CreateWindowFromNib(void* inNibRef, CFStringRef inName, WindowRef* outWindow);
OSStatus CreateNibReference(CFStringRef inNibName, void** outNibRef);
void DisposeNibReference(void* inNibRef);

// --- State ---
OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);
void SetWindowKind(WindowRef window, short kind);
short GetWindowKind(WindowRef window);
void SetWRefCon(WindowRef window, SRefCon data);
SRefCon GetWRefCon(WindowRef window);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);   // caller releases
OSStatus SetWindowAlternateTitle(WindowRef window, CFStringRef title);
OSStatus CopyWindowAlternateTitle(WindowRef window, CFStringRef* outTitle);
// Tagged bytes a program keeps with a window (copied in and out); errWindowPropertyNotFound
// for a tag never set, paramErr when the buffer is smaller than the value.
OSStatus SetWindowProperty(WindowRef window, OSType creator, OSType tag, ByteCount size, const void* data);
OSStatus GetWindowProperty(WindowRef window, OSType creator, OSType tag, ByteCount bufferSize, ByteCount* actualSize,
                           void* buffer);
CGrafPtr GetWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
void SetPortWindowPort(WindowRef window);

// --- Geometry (global coordinates) ---
// The content or structure rectangle; errInvalidWindowRef for a window not in the list.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);
// Sets the bounds and sends the bounds-changing and bounds-changed events (no user bits).
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front);
void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate);
OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method);
OSStatus SetWindowResizeLimits(WindowRef window, const HISize* inMinLimits, const HISize* inMaxLimits);
OSStatus GetWindowResizeLimits(WindowRef window, HISize* outMinLimits, HISize* outMaxLimits);
// Moves the window by the drag the scripted user made (testing_toolkit.h QueueWindowDrag),
// within the limit rectangle when one is given.
void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect);

// --- Visibility and focus ---
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
Boolean IsWindowActive(WindowRef window);
OSStatus ActivateWindow(WindowRef window, Boolean activate);
OSStatus SetUserFocusWindow(WindowRef window);
// The window set by SetUserFocusWindow while it lives and is visible, else the front window.
WindowRef GetUserFocusWindow();
WindowRef ActiveNonFloatingWindow();

// --- Invalid area ---
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);

// --- Buttons ---
OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control);
OSStatus SetWindowCancelButton(WindowRef window, ControlRef control);
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl);
OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl);

// --- Sheets ---
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parentWindow);
OSStatus HideSheetWindow(WindowRef sheet);
OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParent);

// --- Groups ---
// The toolkit's groups come first among the siblings, in this order: document, floating,
// modal ("com.apple.HIToolbox.windowgroups.modal"), utility, help, overlay, toolbar;
// groups that programs create follow them.
OSStatus CreateWindowGroup(WindowGroupAttributes inAttributes, WindowGroupRef* outGroup);
OSStatus ReleaseWindowGroup(WindowGroupRef inGroup);
OSStatus SetWindowGroupName(WindowGroupRef inGroup, CFStringRef inName);
OSStatus CopyWindowGroupName(WindowGroupRef inGroup, CFStringRef* outName);
// The next (true) or previous sibling; null at either end.
WindowGroupRef GetWindowGroupSibling(WindowGroupRef inGroup, Boolean inNextGroup);
OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup);
WindowGroupRef GetWindowGroup(WindowRef inWindow);
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);

// --- Screens ---
// One main screen of 1024 × 768 pixels below a 22-pixel menu bar.
typedef struct OpaqueGDevice* GDHandle;
GDHandle GetMainDevice();
OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect);
// The screens in order (the main screen first; qm_testing::SetScreens configures them).
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle device);   // null after the last

// --- Screen updates (nothing is drawn, so these only count) ---
void DisableScreenUpdates();
void EnableScreenUpdates();
