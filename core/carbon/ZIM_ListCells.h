// ZIM_ListCells.h — what the list kinds on the data browser share: cell texts between
// CFStrings and the framework's strings, the resizable column, and the control events both
// lists answer the same way.
#pragma once
#include <Carbon/Carbon.h>

#include <vector>

class COS_Dlog;
class COS_DlogItem_Uni;
class CString;
class CWString;

// A new CFString of the wide text (up to its terminator); the caller releases it.
CFStringRef ZIM_CFStringFromWide(CWString& text);
// The text into out; null gives the empty text.
void ZIM_CFStringToWide(CFStringRef text, CWString& out);
void ZIM_CFStringToMacRoman(CFStringRef text, CString& out);
// Clears the control's item property, so that late callbacks find no item.
void ZIM_ClearItemProperty(ControlRef control);

// The column whose width follows the control's width.
struct ZIM_ResizableColumn {
    long property = -1;   // none
    long width = 0;
    Rect bounds{};        // the control bounds last seen

    void Remember(ControlRef control, long columnProperty, long columnWidth);
    // The column grows by what the control grew since last seen; nothing without a column.
    void Adjust(ControlRef control, const Rect& newBounds);
};

// Bounds changed adjusts the column and is handled; click and draw report the item state to
// the dialog and stay unhandled so the browser still gets them; a drag leaving sets the arrow
// cursor. Anything else is not handled.
OSStatus ZIM_ListItemControlEvent(EventRef event, COS_DlogItem_Uni* item, ZIM_ResizableColumn& column);

// The control an event is for (its direct object); null when it names none.
ControlRef ZIM_EventControl(EventRef event);

// A list kind's control event handler: the list that listOf finds for the event's control
// answers as ZIM_ListItemControlEvent says; not handled when the control has no list.
template <class List>
OSStatus ZIM_ListControlEvent(EventRef event, List* (*listOf)(ControlRef))
{
    List* list = listOf(ZIM_EventControl(event));
    return list != nullptr ? ZIM_ListItemControlEvent(event, list, list->Resizable())
                           : static_cast<OSStatus>(eventNotHandledErr);
}

// Tells the dialog (if any) the state of item itemNo: WAPItemState, then WAPItemStateEx(1, ...).
void ZIM_ReportItemState(COS_Dlog* dialog, long itemNo);
// A list's selection changed: the dialog (if any) is marked changed, then told the item state.
void ZIM_ListSelectionChanged(COS_Dlog* dialog, long itemNo);

// The list browsers' settings before their callbacks: both scroll bars, row height 6, sort
// order decreasing, the command key toggling rows with style bit 0 (else one row only), no
// plain background, columns sized to fit.
void ZIM_SetUpListBrowser(ControlRef browser, long style);
// The comparison of browsers that keep the order their rows were added in: always true.
Boolean ZIM_KeepAddedOrder(ControlRef, DataBrowserItemID, DataBrowserItemID, DataBrowserPropertyID);
// The toolkit's callback set of a list browser with its item data, comparison and
// notification callbacks filled in; the caller may add more before installing it.
DataBrowserCallbacks ZIM_ListCallbacks(DataBrowserItemDataProcPtr data, DataBrowserItemCompareProcPtr compare,
                                       DataBrowserItemNotificationProcPtr notification);
// And after them: the fill highlight, alternating rows and column dividers (one call each),
// and the small control size when the item's dialog uses the small font.
void ZIM_FinishListBrowser(ControlRef browser, COS_DlogItem_Uni* item);

// The index of the first row after `after` whose selected flag is 1; -1 when none.
template <class RowPointer>
long ZIM_NextSelectedRow(const std::vector<RowPointer>& rows, long after)
{
    for (long i = after < -1 ? 0 : after + 1; i < static_cast<long>(rows.size()); ++i)
        if ((*rows[static_cast<size_t>(i)]).mSelected == 1)
            return i;
    return -1;
}
