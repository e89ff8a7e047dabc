// ZIM_ListCells.h — what the list kinds on the data browser share: cell texts between
// CFStrings and the framework's strings, the resizable column, and the control events both
// lists answer the same way.
#pragma once
#include <Carbon/Carbon.h>

#include <vector>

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

// The list browsers' settings before their callbacks: both scroll bars, row height 6, sort
// order decreasing, the command key toggling rows with style bit 0 (else one row only), no
// plain background, columns sized to fit.
void ZIM_SetUpListBrowser(ControlRef browser, long style);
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
