// HIDataBrowser.h — the data browser control in list view: columns described by properties,
// items (pointer-sized ids the client chooses) in containers that open and close, a
// selection set, sorting through the client's compare callback, the client's data,
// notification, drag and custom-cell callbacks, and in-place text editing. Nothing is shown:
// drawing goes to the window's draw log, the user is the test driver (testing_databrowser.h).
#pragma once
#include <cstdint>

#include "CoreFoundation/CFString.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/Drag.h"
#include "QD/Quickdraw.h"
#include "MacTypes.h"

typedef uintptr_t DataBrowserItemID;
typedef UInt32 DataBrowserPropertyID;
typedef DataBrowserPropertyID DataBrowserTableViewColumnID;
typedef UInt32 DataBrowserTableViewColumnIndex;
typedef OSType DataBrowserPropertyType;
typedef UInt32 DataBrowserPropertyFlags;
typedef UInt32 DataBrowserItemState;
typedef UInt32 DataBrowserItemNotification;
typedef UInt32 DataBrowserSetOption;
typedef UInt32 DataBrowserSelectionFlags;
typedef UInt16 DataBrowserSortOrder;
typedef OSType DataBrowserViewStyle;
typedef OSType DataBrowserPropertyPart;
typedef UInt32 DataBrowserRevealOptions;
typedef UInt32 DataBrowserTableViewHiliteStyle;
typedef SInt16 DataBrowserTrackingResult;
typedef UInt32 OptionBits;
typedef UInt32 ThemeButtonValue;
typedef struct OpaqueDataBrowserItemDataRef* DataBrowserItemDataRef;

enum : DataBrowserItemID { kDataBrowserNoItem = 0 };
enum : DataBrowserViewStyle { kDataBrowserListView = QMFourChar("lstv") };
enum : OSType { kControlKindDataBrowser = QMFourChar("datb") };

// The browser's own item properties.
enum : DataBrowserPropertyID {
    kDataBrowserItemNoProperty = 0,
    kDataBrowserItemIsActiveProperty = 1,
    kDataBrowserItemIsSelectableProperty = 2,
    kDataBrowserItemIsEditableProperty = 3,
    kDataBrowserItemIsContainerProperty = 4,
    kDataBrowserContainerIsOpenableProperty = 5,
    kDataBrowserContainerIsClosableProperty = 6,
    kDataBrowserContainerIsSortableProperty = 7,
    kDataBrowserItemSelfIdentityProperty = 8,
    kDataBrowserItemParentContainerProperty = 11,
};

enum : DataBrowserPropertyType {
    kDataBrowserCustomType = QMFourChar("????"),
    kDataBrowserIconType = QMFourChar("icnr"),
    kDataBrowserTextType = QMFourChar("text"),
    kDataBrowserDateTimeType = QMFourChar("date"),
    kDataBrowserCheckboxType = QMFourChar("chbx"),
    kDataBrowserIconAndTextType = QMFourChar("ticn"),
};

enum : DataBrowserPropertyFlags {
    kDataBrowserDefaultPropertyFlags = 0,
    kDataBrowserPropertyIsMutable = 1u << 0,
    kDataBrowserPropertyIsEditable = 1u << 0,
    kDataBrowserListViewSelectionColumn = 1u << 16,
    kDataBrowserListViewMovableColumn = 1u << 17,
    kDataBrowserListViewSortableColumn = 1u << 18,
    kDataBrowserListViewTypeSelectColumn = 1u << 19,
};

enum : DataBrowserItemState {
    kDataBrowserItemNoState = 0,
    kDataBrowserItemIsSelected = 1u << 0,
    kDataBrowserContainerIsOpen = 1u << 1,
    kDataBrowserItemIsDragTarget = 1u << 2,
    kDataBrowserItemAnyState = 0xFFFFFFFFu,
};

enum : DataBrowserItemNotification {
    kDataBrowserItemAdded = 1,
    kDataBrowserItemRemoved = 2,
    kDataBrowserEditStarted = 3,
    kDataBrowserEditStopped = 4,
    kDataBrowserItemSelected = 5,
    kDataBrowserItemDeselected = 6,
    kDataBrowserItemDoubleClicked = 7,
    kDataBrowserContainerOpened = 8,
    kDataBrowserContainerClosing = 9,
    kDataBrowserContainerClosed = 10,
    kDataBrowserContainerSorting = 11,
    kDataBrowserContainerSorted = 12,
    kDataBrowserUserStateChanged = 13,
    kDataBrowserSelectionSetChanged = 14,
};

enum : DataBrowserSetOption {
    kDataBrowserItemsAssign = 0,
    kDataBrowserItemsAdd = 1,
    kDataBrowserItemsRemove = 2,
    kDataBrowserItemsToggle = 3,
};

enum : DataBrowserSelectionFlags {
    kDataBrowserDragSelect = 1u << 0,
    kDataBrowserSelectOnlyOne = 1u << 1,
    kDataBrowserResetSelection = 1u << 2,
    kDataBrowserCmdTogglesSelection = 1u << 3,
    kDataBrowserNoDisjointSelection = 1u << 4,
    kDataBrowserAlwaysExtendSelection = 1u << 5,
    kDataBrowserNeverEmptySelectionSet = 1u << 6,
};

enum : DataBrowserSortOrder { kDataBrowserOrderUndefined = 0, kDataBrowserOrderIncreasing = 1,
                              kDataBrowserOrderDecreasing = 2 };

enum : DataBrowserPropertyPart {
    kDataBrowserPropertyEnclosingPart = 0,
    kDataBrowserPropertyContentPart = QMFourChar("----"),
    kDataBrowserPropertyDisclosurePart = QMFourChar("disc"),
    kDataBrowserPropertyTextPart = QMFourChar("text"),
};

enum : DataBrowserRevealOptions { kDataBrowserRevealOnly = 0, kDataBrowserRevealAndCenterInView = 1,
                                  kDataBrowserRevealWithoutSelecting = 2 };

enum : DataBrowserTableViewHiliteStyle { kDataBrowserTableViewMinimalHilite = 0,
                                         kDataBrowserTableViewFillHilite = 1 };

// Attributes switched with DataBrowserChangeAttributes.
enum : OptionBits {
    kDataBrowserAttributeNone = 0,
    kDataBrowserAttributeColumnViewResizeWindow = 1u << 0,
    kDataBrowserAttributeListViewAlternatingRowColors = 1u << 1,
    kDataBrowserAttributeListViewDrawColumnDividers = 1u << 2,
};

enum : DataBrowserTrackingResult { kDataBrowserNothingHit = 0, kDataBrowserContentHit = 1,
                                   kDataBrowserStopTracking = 2 };

enum : ThemeButtonValue { kThemeButtonOff = 0, kThemeButtonOn = 1, kThemeButtonMixed = 2 };

enum : OSStatus {
    errDataBrowserNotConfigured = -4970,
    errDataBrowserItemNotFound = -4971,
    errDataBrowserItemNotAdded = -4975,
    errDataBrowserPropertyNotFound = -4972,
    errDataBrowserInvalidPropertyPart = -4973,
    errDataBrowserInvalidPropertyData = -4974,
    errDataBrowserPropertyNotSupported = -4979,
};

// --- Callbacks ---
typedef OSStatus (*DataBrowserItemDataProcPtr)(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, DataBrowserItemDataRef itemData,
                                               Boolean setValue);
typedef Boolean (*DataBrowserItemCompareProcPtr)(ControlRef browser, DataBrowserItemID itemOne,
                                                 DataBrowserItemID itemTwo, DataBrowserPropertyID sortProperty);
typedef void (*DataBrowserItemNotificationProcPtr)(ControlRef browser, DataBrowserItemID item,
                                                   DataBrowserItemNotification message);
typedef Boolean (*DataBrowserAddDragItemProcPtr)(ControlRef browser, DragRef theDrag, DataBrowserItemID item,
                                                 DragItemRef* itemRef);
typedef Boolean (*DataBrowserAcceptDragProcPtr)(ControlRef browser, DragRef theDrag, DataBrowserItemID item);
typedef Boolean (*DataBrowserReceiveDragProcPtr)(ControlRef browser, DragRef theDrag, DataBrowserItemID item);
typedef void (*DataBrowserDrawItemProcPtr)(ControlRef browser, DataBrowserItemID item,
                                           DataBrowserPropertyID property, DataBrowserItemState itemState,
                                           const Rect* theRect, SInt16 gdDepth, Boolean colorDevice);
typedef Boolean (*DataBrowserHitTestProcPtr)(ControlRef browser, DataBrowserItemID itemID,
                                             DataBrowserPropertyID property, const Rect* theRect,
                                             const Rect* mouseRect);
typedef DataBrowserTrackingResult (*DataBrowserTrackingProcPtr)(ControlRef browser, DataBrowserItemID itemID,
                                                                DataBrowserPropertyID property,
                                                                const Rect* theRect, Point startPt,
                                                                EventModifiers modifiers);
typedef void (*DataBrowserItemDragRgnProcPtr)(ControlRef browser, DataBrowserItemID itemID,
                                              DataBrowserPropertyID property, const Rect* theRect,
                                              RgnHandle dragRgn);
// Called by ForEachDataBrowserItem for each item with its state.
typedef void (*DataBrowserItemProcPtr)(DataBrowserItemID item, DataBrowserItemState state, void* clientData);
typedef DataBrowserItemProcPtr DataBrowserItemUPP;
typedef DataBrowserItemDataProcPtr DataBrowserItemDataUPP;
typedef DataBrowserItemCompareProcPtr DataBrowserItemCompareUPP;
typedef DataBrowserItemNotificationProcPtr DataBrowserItemNotificationUPP;
typedef DataBrowserAddDragItemProcPtr DataBrowserAddDragItemUPP;
typedef DataBrowserAcceptDragProcPtr DataBrowserAcceptDragUPP;
typedef DataBrowserReceiveDragProcPtr DataBrowserReceiveDragUPP;
typedef DataBrowserDrawItemProcPtr DataBrowserDrawItemUPP;
typedef DataBrowserHitTestProcPtr DataBrowserHitTestUPP;
typedef DataBrowserTrackingProcPtr DataBrowserTrackingUPP;
typedef DataBrowserItemDragRgnProcPtr DataBrowserItemDragRgnUPP;

inline DataBrowserItemUPP NewDataBrowserItemUPP(DataBrowserItemProcPtr p) { return p; }
inline DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr p) { return p; }
inline DataBrowserItemCompareUPP NewDataBrowserItemCompareUPP(DataBrowserItemCompareProcPtr p) { return p; }
inline DataBrowserItemNotificationUPP NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr p)
{
    return p;
}
inline DataBrowserAddDragItemUPP NewDataBrowserAddDragItemUPP(DataBrowserAddDragItemProcPtr p) { return p; }
inline DataBrowserAcceptDragUPP NewDataBrowserAcceptDragUPP(DataBrowserAcceptDragProcPtr p) { return p; }
inline DataBrowserReceiveDragUPP NewDataBrowserReceiveDragUPP(DataBrowserReceiveDragProcPtr p) { return p; }
inline DataBrowserDrawItemUPP NewDataBrowserDrawItemUPP(DataBrowserDrawItemProcPtr p) { return p; }
inline DataBrowserHitTestUPP NewDataBrowserHitTestUPP(DataBrowserHitTestProcPtr p) { return p; }
inline DataBrowserTrackingUPP NewDataBrowserTrackingUPP(DataBrowserTrackingProcPtr p) { return p; }
inline DataBrowserItemDragRgnUPP NewDataBrowserItemDragRgnUPP(DataBrowserItemDragRgnProcPtr p) { return p; }

enum : UInt32 { kDataBrowserLatestCallbacks = 0, kDataBrowserLatestCustomCallbacks = 0 };

struct DataBrowserCallbacks {
    UInt32 version;
    union {
        struct {
            DataBrowserItemDataUPP itemDataCallback;
            DataBrowserItemCompareUPP itemCompareCallback;
            DataBrowserItemNotificationUPP itemNotificationCallback;
            DataBrowserAddDragItemUPP addDragItemCallback;
            DataBrowserAcceptDragUPP acceptDragCallback;
            DataBrowserReceiveDragUPP receiveDragCallback;
        } v1;
    } u;
};

struct DataBrowserCustomCallbacks {
    UInt32 version;
    union {
        struct {
            DataBrowserDrawItemUPP drawItemCallback;
            DataBrowserHitTestUPP hitTestCallback;
            DataBrowserTrackingUPP trackingCallback;
            DataBrowserItemDragRgnUPP dragRegionCallback;
        } v1;
    } u;
};

// Clears every callback of the version; paramErr for null or an unknown version.
OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks);
OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks);

// --- Columns ---
struct DataBrowserPropertyDesc {
    DataBrowserPropertyID propertyID;
    DataBrowserPropertyType propertyType;
    DataBrowserPropertyFlags propertyFlags;
};

enum : UInt32 { kDataBrowserListViewLatestHeaderDesc = 0 };

struct DataBrowserListViewHeaderDesc {
    UInt32 version;
    UInt16 minimumWidth;
    UInt16 maximumWidth;
    SInt16 titleOffset;
    CFStringRef titleString;       // retained by the browser; a copy retained for the caller on get
    DataBrowserSortOrder initialOrder;
    ControlFontStyleRec btnFontStyle;
    ControlButtonContentInfo btnContentInfo;
};

struct DataBrowserListViewColumnDesc {
    DataBrowserPropertyDesc propertyDesc;
    DataBrowserListViewHeaderDesc headerBtnDesc;
};

enum : DataBrowserTableViewColumnIndex { kDataBrowserListViewAppendColumn = 0xFFFFFFFFu };

// --- Creation and settings ---
OSStatus CreateDataBrowserControl(WindowRef window, const Rect* boundsRect, DataBrowserViewStyle style,
                                  ControlRef* outControl);
OSStatus SetDataBrowserHasScrollBars(ControlRef browser, Boolean horiz, Boolean vert);
OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, UInt16 height);
OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* height);
OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order);
OSStatus GetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder* order);
OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property);
OSStatus GetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID* property);
OSStatus SetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags flags);
OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* flags);
OSStatus SetDataBrowserListViewUsePlainBackground(ControlRef browser, Boolean usePlainBackground);
OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser);
OSStatus SetDataBrowserTableViewHiliteStyle(ControlRef browser, DataBrowserTableViewHiliteStyle style);
OSStatus DataBrowserChangeAttributes(ControlRef browser, OptionBits toSet, OptionBits toClear);
OSStatus DataBrowserGetAttributes(ControlRef browser, OptionBits* attributes);
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks);
OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks);
OSStatus SetDataBrowserCustomCallbacks(ControlRef browser, const DataBrowserCustomCallbacks* callbacks);
OSStatus SetDataBrowserActiveItems(ControlRef browser, Boolean active);

// Adds the column at the position (kDataBrowserListViewAppendColumn: at the end). A property
// number below 1024 or one already used is refused (errDataBrowserPropertyNotSupported).
OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* columnDesc,
                                      DataBrowserTableViewColumnIndex position);
OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserTableViewColumnID column);
OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* numColumns);
OSStatus SetDataBrowserTableViewGeometry(ControlRef browser, Boolean variableWidthColumns,
                                         Boolean variableHeightRows);
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column,
                                                 UInt16 width);
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column,
                                                 UInt16* width);
OSStatus SetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
                                          DataBrowserListViewHeaderDesc* desc);
OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
                                          DataBrowserListViewHeaderDesc* desc);
OSStatus SetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserTableViewColumnID column,
                                                Boolean expandableRows);
OSStatus GetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserTableViewColumnID* column,
                                                Boolean* expandableRows);
// The item the browser shows the contents of (kDataBrowserNoItem: the root).
OSStatus SetDataBrowserTarget(ControlRef browser, DataBrowserItemID target);
OSStatus GetDataBrowserTarget(ControlRef browser, DataBrowserItemID* target);

// --- Items ---
// Adds the items to the container (kDataBrowserNoItem: the root); the container's items are
// then kept in sort order. An item already in the browser is errDataBrowserItemNotAdded.
// An item id of kDataBrowserNoItem is refused (paramErr).
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                             const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
// Removes the items (numItems 0: every item of the container) with what they hold; each one
// leaves the selection and is notified as removed.
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
// Marks the items' cells for redraw (propertyID kDataBrowserNoItem: all properties) and asks
// the client again whether each item is a container.
OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty,
                                DataBrowserPropertyID propertyID);
// The container's items in sort order (recursively through open containers when recurse),
// those having every bit of state (kDataBrowserItemAnyState: all), appended to the handle as
// DataBrowserItemID values.
OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                             DataBrowserItemState state, Handle items);
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                                 DataBrowserItemState state, UInt32* numItems);
// Calls the callback for the items GetDataBrowserItems would list, in the same order, without
// a handle. The callback must not add, remove or reorder items.
OSStatus ForEachDataBrowserItem(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                                DataBrowserItemState state, DataBrowserItemUPP callback, void* clientData);
OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item, DataBrowserItemState* state);
// Selection changes notify, in this order: each item leaving the selection (deselected),
// each item joining it (selected), then the selection set changed once, with the last item
// that changed; nothing when the selection stays as it was.
OSStatus SetDataBrowserSelectedItems(ControlRef browser, UInt32 numItems, const DataBrowserItemID* items,
                                     DataBrowserSetOption operation);
Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);
OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID propertyID,
                               DataBrowserRevealOptions options);
// Opening asks the container to fill itself (container opened); closing notifies closing,
// removes what the container holds, then notifies closed.
OSStatus OpenDataBrowserContainer(ControlRef browser, DataBrowserItemID container);
OSStatus CloseDataBrowserContainer(ControlRef browser, DataBrowserItemID container);
// Sorts the container's items by the sort property and order with the compare callback; with
// sortChildren, the containers inside it too. Equal items keep their order.
OSStatus SortDataBrowserContainer(ControlRef browser, DataBrowserItemID container, Boolean sortChildren);
// The rectangle of a cell part in the window's content coordinates: rows of the row height
// from the control's top, columns of their widths from its left, the visible rows counted.
OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                      DataBrowserPropertyPart part, Rect* bounds);

// --- Item data, inside the data callback ---
// A get request (setValue false) is answered with the Set functions; a set request hands the
// browser's value, read with the Get functions.
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef theData);
OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* theData);   // a copy
OSStatus SetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue theData);
OSStatus GetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue* theData);
OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean theData);
OSStatus SetDataBrowserItemDataItemID(DataBrowserItemDataRef itemData, DataBrowserItemID theData);
OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData, DataBrowserPropertyID* theData);
