// testing_databrowser.h — test face and driver of the data browser: what a browser holds and
// how it is set up, and a user who clicks rows and cells, opens containers, edits cells in
// place, sorts by a column and drags rows between browsers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "HIToolbox/HIDataBrowser.h"
#include "HIToolbox/testing_toolkit.h"

namespace qm_testing {

struct DataBrowserColumnInfo {
    DataBrowserPropertyID property = 0;
    DataBrowserPropertyType type = 0;
    DataBrowserPropertyFlags flags = 0;
    UInt16 width = 0;
    UInt16 minimumWidth = 0, maximumWidth = 0;
    SInt16 titleOffset = 0;
    UInt32 headerVersion = 0;
    std::string title;             // UTF-8
    SInt16 fontFlags = 0, font = 0, fontSize = 0;
    SInt16 contentType = 0;        // of the header button
};

struct DataBrowserInfo {
    bool exists = false;
    std::vector<DataBrowserColumnInfo> columns;          // left to right
    UInt16 rowHeight = 0;                                // as asked for
    UInt16 rowPitch = 0;                                 // as rows are laid out and shown
    DataBrowserSortOrder sortOrder = 0;
    DataBrowserPropertyID sortProperty = 0;
    DataBrowserSelectionFlags selectionFlags = 0;
    OptionBits attributes = 0;
    DataBrowserTableViewHiliteStyle hiliteStyle = 0;
    bool horizontalScrollBar = false, verticalScrollBar = false;
    bool plainBackground = true;
    long autoSizes = 0;                                  // AutoSizeDataBrowserListViewColumns calls
    long sorts = 0;                                      // containers sorted
    bool variableWidthColumns = false, variableHeightRows = false;
    DataBrowserPropertyID disclosureColumn = 0;
    bool expandableRows = false;
    DataBrowserItemID target = 0;
    bool active = true;
    std::vector<std::pair<DataBrowserItemID, DataBrowserPropertyID>> revealed;   // oldest first
    std::vector<std::pair<DataBrowserItemID, DataBrowserPropertyID>> updates;    // oldest first
    bool editing = false;
    DataBrowserItemID editItem = 0;
    DataBrowserPropertyID editProperty = 0;
    std::string editText;                                // UTF-8
};

DataBrowserInfo InspectDataBrowser(ControlRef browser);
// The rows as shown: the root's items in order, each open container followed by its items.
std::vector<DataBrowserItemID> DataBrowserRows(ControlRef browser);
// The text the client supplies for the cell (asked through the data callback), UTF-8.
std::string DataBrowserCellText(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property);
// What the client's draw callback draws in a custom cell of a shown row, as it would draw it
// now, in order; the window's draw log is left as it was. Empty for a cell the browser draws
// itself, a row not shown, or a browser without the callback.
std::vector<DrawOp> DataBrowserCellDrawing(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property);
// Whether the item is a container, as the client last said (on its add or an update): a
// container row shows its disclosure triangle, open or closed, whether or not it holds items.
bool DataBrowserItemIsContainer(ControlRef browser, DataBrowserItemID item);
long LiveDataBrowserCount();

// --- The user ---
// A click on the row: the control's click handlers first (handled: nothing more), then the
// selection: the row alone, or with the command key and cmd-toggling on (and more than one
// allowed) the row toggled, with shift added. Two clicks notify a double click after the
// selection. Rows that are not shown or not selectable are not selected.
void ClickDataBrowserRow(ControlRef browser, DataBrowserItemID item, UInt32 modifiers = 0, long clicks = 1);
// A click inside a cell: a custom cell whose hit test answers true is tracked by the client;
// a tracking result other than nothing-hit takes the click, else it goes on to the row.
DataBrowserTrackingResult ClickDataBrowserCell(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, UInt32 modifiers = 0);
// The disclosure triangle: opens a closed container, closes an open one (when the client
// says it may: openable and closable properties).
void ToggleDataBrowserContainer(ControlRef browser, DataBrowserItemID item);
// Starts an in-place edit of a mutable text cell the client calls editable (unanswered:
// editable); false when none starts.
bool StartDataBrowserEdit(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property);
// A key typed into the edit, through the browser's key filter first (a filter answer of 0
// drops it): 27 cancels, 13 commits, 8 deletes backwards, others are typed. False without an
// edit.
bool DataBrowserEditKey(ControlRef browser, UInt16 character);
void TypeIntoDataBrowserEdit(ControlRef browser, const std::u16string& text);
// A click on the column header: sorts by it, or reverses the order when it sorts already.
void ClickDataBrowserHeader(ControlRef browser, DataBrowserPropertyID property);
// Drags the rows from one browser onto a row of another (kDataBrowserNoItem: the empty area):
// the source's add-drag-item callback for each row (item references from 1), the target's
// accept callback, then its receive callback, with the modifiers held. The receive answer;
// false when a callback is missing, nothing was added or the target does not accept.
bool DragDataBrowserRows(ControlRef source, const std::vector<DataBrowserItemID>& items, ControlRef target,
                         DataBrowserItemID targetItem, UInt32 modifiers = 0);

}  // namespace qm_testing
