// UOS_DlogItem_Mac_List.cpp — COS_DlogItem_Mac_List: the multi-column list on a data browser,
// its rows and cells, its browser callbacks and control events, and the resizable column.
#include <new>

#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_globale.h"

namespace {

// The browser's callbacks receive the control but no user data, so the list is found through the
// item tag that CreateOW puts on the control. The destructor clears it, hence the null tests in
// the callbacks.
COS_DlogItem_Mac_List* ListOf(ControlRef browser)
{
    return static_cast<COS_DlogItem_Mac_List*>(ZIM_ControlItem(browser));
}

// The caller owns the string and releases it. A null text becomes an empty string.
CFStringRef MacRomanText(const char* text)
{
    return CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingMacRoman);
}

// Supplies the browser with a cell's text whenever it needs one; the browser keeps no copy that
// the list would have to maintain. The property number gives the column: with three columns 10000
// to 10002 are accepted, and 10002 is column 2.
OSStatus ListData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                  DataBrowserItemDataRef data, Boolean setValue)
{
    COS_DlogItem_Mac_List* list = ListOf(browser);
    if (list == nullptr || setValue)
        return errDataBrowserPropertyNotSupported;   // the list never takes edits
    if (property == kDataBrowserItemIsSelectableProperty)
        return SetDataBrowserItemDataBooleanValue(data, true);
    CMac_ListItemRow* row = list->RowOfID(item);
    if (row == nullptr || property < kListColumnProperty ||
        property >= kListColumnProperty + static_cast<DataBrowserPropertyID>(list->CountColsOW()))
        return errDataBrowserPropertyNotFound;
    size_t col = property - kListColumnProperty;
    // A row has cells only as far as SetCellText has made them, so it can be shorter than the list
    // has columns.
    if (col >= row->mCols.size())
        return errDataBrowserPropertyNotFound;
    return SetDataBrowserItemDataText(data, row->mCols[col]->GetText());
}

void ListNotification(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message)
{
    COS_DlogItem_Mac_List* list = ListOf(browser);
    if (list == nullptr)
        return;
    COS_Dlog* dialog = list->GetDlog();
    switch (message) {
    case kDataBrowserItemSelected:
    case kDataBrowserItemDeselected:
        // Mirrors the browser's selection in the row. The id is looked up, not cast back to a
        // pointer, so one that names no row of this list is ignored.
        if (CMac_ListItemRow* row = list->RowOfID(item))
            row->mSelected = message == kDataBrowserItemSelected ? 1 : 0;
        break;
    case kDataBrowserItemDoubleClicked:
        if (dialog != nullptr)
            dialog->WAPUserAction(list->GetItemNo(), 1);
        break;
    case kDataBrowserSelectionSetChanged:
        list->DrawControlInCurrentPort();
        ZIM_ListSelectionChanged(dialog, list->GetItemNo());
        break;
    default:
        break;
    }
}

OSStatus ListControlEvent(EventHandlerCallRef, EventRef event, void*)
{
    return ZIM_ListControlEvent(event, ListOf);
}

}  // namespace

// --- Rows and cells -------------------------------------------------------------------------

CMac_ListItemCol::CMac_ListItemCol(CFStringRef text)
{
    SetText(text);
}

CMac_ListItemCol::~CMac_ListItemCol()
{
    if (mText != nullptr)
        CFRelease(mText);
}

void CMac_ListItemCol::SetText(CFStringRef text)
{
    // Retaining before releasing matters when the same string is set again: with a single
    // reference the count goes 1, 2, 1, whereas the other order would free the text before it is
    // kept.
    if (text != nullptr)
        CFRetain(text);
    if (mText != nullptr)
        CFRelease(mText);
    mText = text;
}

// --- The list -----------------------------------------------------------------------------

COS_DlogItem_Mac_List::~COS_DlogItem_Mac_List()
{
    // The tag goes before the rows, so that a callback arriving from here on finds no list instead
    // of one losing its rows.
    ZIM_ClearItemProperty(mControl);
    mRows.clear();
}

short COS_DlogItem_Mac_List::CreateOW(char*, long, long style, long top, long left, long bottom, long right)
{
    Rect frame{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
               static_cast<short>(right)};
    WindowRef window = mDlog != nullptr ? GetWindowRef() : nullptr;
    OSStatus err = CreateDataBrowserControl(window, &frame, kDataBrowserListView, &mControl);
    if (err != noErr) {
        // The other methods take a null mControl to mean that there is no browser.
        mControl = nullptr;
        return static_cast<short>(err);
    }
    // Must come before the callbacks are set, since ListOf finds the list through this tag.
    ZIM_TagItemControl(this);
    ZIM_SetUpListBrowser(mControl, style);

    DataBrowserCallbacks callbacks = ZIM_ListCallbacks(ListData, ZIM_KeepAddedOrder, ListNotification);
    SetDataBrowserCallbacks(mControl, &callbacks);

    // Made once and shared by the lists; which list an event is for is found from the control.
    static const EventHandlerUPP sHandler = NewEventHandlerUPP(ListControlEvent);
    const EventTypeSpec events[] = {{kEventClassControl, kEventControlClick},
                                    {kEventClassCommand, kEventCommandUpdateStatus},
                                    {kEventClassControl, kEventControlDraw},
                                    {kEventClassControl, kEventControlBoundsChanged}};
    OSStatus installed = InstallControlEventHandler(mControl, sHandler, 4, events, this, nullptr);

    ZIM_FinishListBrowser(mControl, this);
    return static_cast<short>(installed);
}

// The range is checked after a negative index has been replaced, so having no selection also ends
// in null. With three rows, 0 to 2 name a row and 3 gives null.
CMac_ListItemRow* COS_DlogItem_Mac_List::GetMac_ListItemRow(long index)
{
    if (index < 0)
        index = GetFirstSelectionOW();
    if (index < 0 || index >= static_cast<long>(mRows.size()))
        return nullptr;
    return mRows[static_cast<size_t>(index)].get();
}

// The id is a row's address as a number. It is only compared, never followed, so an outdated id is
// harmless, and kDataBrowserNoItem, being 0, matches nothing. The search is linear and runs for
// each cell text the browser asks for.
CMac_ListItemRow* COS_DlogItem_Mac_List::RowOfID(DataBrowserItemID id)
{
    for (const auto& row : mRows)
        if (reinterpret_cast<DataBrowserItemID>(row.get()) == id)
            return row.get();
    return nullptr;
}

// Writes the text and has the browser fetch it again through ListData. A row with one cell whose
// column 3 is set gets cells 1, 2 and 3. A missing row, a negative column or a null text changes
// nothing and still answers 0; if memory runs out, the cells already added stay.
short COS_DlogItem_Mac_List::SetCellText(CFStringRef text, long col, long row)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    if (r == nullptr || col < 0 || text == nullptr)
        return 0;
    // Cells missing before the column are made with the same text.
    while (static_cast<long>(r->mCols.size()) <= col) {
        auto cell = std::unique_ptr<CMac_ListItemCol>(new (std::nothrow) CMac_ListItemCol(text));
        if (cell == nullptr)
            return static_cast<short>(memFullErr);
        r->mCols.push_back(std::move(cell));
    }
    r->mCols[static_cast<size_t>(col)]->SetText(text);
    DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(r);
    // Names the one column written, so that the rest of the row is not fetched again.
    return static_cast<short>(UpdateDataBrowserItems(mControl, kDataBrowserNoItem, 1, &id, 0,
                                                     kListColumnProperty + static_cast<DataBrowserPropertyID>(col)));
}

// Balances the string creation in both SetColTextOW forms. The cells hold references of their own
// by now, so this release does not take the text from them.
short COS_DlogItem_Mac_List::SetCellTextAndRelease(CFStringRef text, long col, long row)
{
    short err = SetCellText(text, col, row);
    if (text != nullptr)
        CFRelease(text);
    return err;
}

short COS_DlogItem_Mac_List::SetColTextOW(char* text, long col, long row)
{
    return SetCellTextAndRelease(MacRomanText(text), col, row);
}

short COS_DlogItem_Mac_List::SetColTextOW(CWString& text, long col, long row)
{
    return SetCellTextAndRelease(ZIM_CFStringFromWide(text), col, row);
}

// Answers 0 whether or not the cell exists; for a missing one the caller's text is left as it was.
short COS_DlogItem_Mac_List::GetColTextOW(CWString& text, long col, long row)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    if (r != nullptr && col >= 0 && col < static_cast<long>(r->mCols.size()))
        ZIM_CFStringToWide(r->mCols[static_cast<size_t>(col)]->GetText(), text);
    return 0;
}

short COS_DlogItem_Mac_List::GetColTextOW(CString& text, long col, long row)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    if (r != nullptr && col >= 0 && col < static_cast<long>(r->mCols.size()))
        ZIM_CFStringToMacRoman(r->mCols[static_cast<size_t>(col)]->GetText(), text);
    return 0;
}

long COS_DlogItem_Mac_List::GetFirstSelectionOW()
{
    return GetNextSelectionOW(-1);
}

long COS_DlogItem_Mac_List::GetNextSelectionOW(long after)
{
    return ZIM_NextSelectedRow(mRows, after);
}

short COS_DlogItem_Mac_List::IsRowSelectedOW(long row)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    // Asks the browser itself instead of reading the row's mSelected.
    return r != nullptr && IsDataBrowserItemSelected(mControl, reinterpret_cast<DataBrowserItemID>(r)) ? 1 : 0;
}

short COS_DlogItem_Mac_List::SelOnlyThisRowOW(long row, short)
{
    if (mControl == nullptr)
        return 0;
    SetDataBrowserActiveItems(mControl, true);
    // Kept as a pointer because a negative index depends on the selection, which the loop below
    // changes. With rows 0 and 2 selected, -1 means row 0: row 2 is deselected and row 0 stays.
    // When no row is named, wanted is null and everything is deselected.
    CMac_ListItemRow* wanted = GetMac_ListItemRow(row);
    for (long i = 0; i < static_cast<long>(mRows.size()); ++i)
        if (mRows[static_cast<size_t>(i)].get() != wanted)
            SelectRowOW(i, 0);
    // The deselections may have changed which row a negative index names.
    for (long i = 0; i < static_cast<long>(mRows.size()); ++i)
        if (mRows[static_cast<size_t>(i)].get() == wanted)
            SelectRowOW(i, 1);
    return 0;
}

short COS_DlogItem_Mac_List::SelectRowOW(long row, short select)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    if (r == nullptr)
        return 0;
    DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(r);
    bool selected = IsDataBrowserItemSelected(mControl, id) != 0;
    // Nothing is sent to the browser when the row is already in the wanted state; any non-zero
    // select counts as selected.
    if (selected == (select != 0))
        return 0;
    return static_cast<short>(
        SetDataBrowserSelectedItems(mControl, 1, &id, select != 0 ? kDataBrowserItemsAdd : kDataBrowserItemsRemove));
}

// Scrolls the row into view at its first column and leaves the selection alone.
short COS_DlogItem_Mac_List::ShowRowOW(long row)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    if (r == nullptr)
        return 0;
    return static_cast<short>(RevealDataBrowserItem(mControl, reinterpret_cast<DataBrowserItemID>(r),
                                                    kListColumnProperty, kDataBrowserRevealWithoutSelecting));
}

// The flag is not looked at: switching drawing off or on draws the control at once.
short COS_DlogItem_Mac_List::EnableDrawingOW(short)
{
    DrawControlInCurrentPort();
    return 0;
}

void COS_DlogItem_Mac_List::DrawControlInCurrentPort()
{
    if (mControl != nullptr)
        ZIM_DrawControlInCurrentPort(mControl);
}

// The col argument only sets the property number; the column itself is appended last. As ListData
// accepts property numbers below 10000 plus the column count, columns have to be inserted as 0, 1,
// 2 and so on: a first column numbered 5 would become 10005 and get no texts.
short COS_DlogItem_Mac_List::InsertColumnOW(long col, char* title, long width, long options)
{
    COSErr err;
    if (mControl == nullptr)
        return static_cast<short>(errUnknownControl);
    DataBrowserPropertyID property = kListColumnProperty + static_cast<DataBrowserPropertyID>(col);
    if ((options & 1) != 0)
        mResizable.Remember(mControl, static_cast<long>(property), width);
    DataBrowserListViewColumnDesc desc{};
    desc.propertyDesc.propertyID = property;
    desc.propertyDesc.propertyType = kDataBrowserTextType;
    desc.propertyDesc.propertyFlags = kDataBrowserListViewSelectionColumn | kDataBrowserListViewTypeSelectColumn |
                                      ((mStyle & 2) != 0 ? kDataBrowserListViewSortableColumn : 0u);
    desc.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    desc.headerBtnDesc.minimumWidth = 0;
    desc.headerBtnDesc.maximumWidth = 32000;
    desc.headerBtnDesc.titleOffset = -9;
    desc.headerBtnDesc.titleString = MacRomanText(title);
    ZIM_ItemFontStyle(mDlog != nullptr && (mDlog->GetOpenFlags() & kDlogOpen_SmallFont) != 0,
                      desc.headerBtnDesc.btnFontStyle);
    err = static_cast<short>(AddDataBrowserListViewColumn(mControl, &desc, kDataBrowserListViewAppendColumn));
    // The title was created for this call, so it is released whether or not the browser took the
    // column.
    CFRelease(desc.headerBtnDesc.titleString);
    if (err == 0) {
        // Turns on variable column widths with uniform row heights, so that the column can have
        // the width set next.
        SetDataBrowserTableViewGeometry(mControl, true, false);
        SetDataBrowserTableViewNamedColumnWidth(mControl, property, static_cast<UInt16>(width));
    }
    if (err != 0)
        err.LogOSErr();
    // Only a column the browser took counts: cells of a missing column would never be shown.
    if (err == 0)
        ++mColCount;
    return err;
}

short COS_DlogItem_Mac_List::SetRowDataValueOW(long row, long value)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    if (r != nullptr)
        r->mDataValue = value;
    return 0;
}

// A missing row answers 0, the same as a row whose value was never set.
long COS_DlogItem_Mac_List::GetRowDataValueOW(long row)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    return r != nullptr ? r->mDataValue : 0;
}

short COS_DlogItem_Mac_List::DeleteUniRowOW(long row)
{
    CMac_ListItemRow* r = GetMac_ListItemRow(row);
    if (r == nullptr)
        return static_cast<short>(errDataBrowserItemNotFound);
    DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(r);
    // The browser lets go of the item while the row still exists, so a notification sent during
    // the removal can still find it through RowOfID. Erasing the entry then destroys the row, and
    // r must not be used after that.
    OSStatus err = RemoveDataBrowserItems(mControl, kDataBrowserNoItem, 1, &id, 0);
    for (auto it = mRows.begin(); it != mRows.end(); ++it)
        if (it->get() == r) {
            mRows.erase(it);
            break;
        }
    DrawControlInCurrentPort();
    return static_cast<short>(err);
}

// Adds the new row at the end and makes room by moving contents, not row objects. With three rows
// and position 1, the new row is number 3, CopyRow runs for 2 to 3 and then 1 to 2, and the answer
// is 1. A row's address, and with it its browser id, thus keeps its index but not its contents, so
// a row pointer held across an insertion may show another row's data. Answers -1 when there is no
// memory.
long COS_DlogItem_Mac_List::AddRowOW(long position)
{
    auto row = std::unique_ptr<CMac_ListItemRow>(new (std::nothrow) CMac_ListItemRow);
    if (row == nullptr)
        return -1;
    DataBrowserItemID id = reinterpret_cast<DataBrowserItemID>(row.get());
    // The row joins mRows before the browser hears of it, because callbacks during the add look it
    // up there. Moving the unique_ptr leaves the row's address, and so the id, unchanged.
    mRows.push_back(std::move(row));
    if (mControl != nullptr)
        AddDataBrowserItems(mControl, kDataBrowserNoItem, 1, &id, 0);
    long last = static_cast<long>(mRows.size()) - 1;
    // Any other negative position and one past the end append as well: the answer must name
    // a row that exists.
    if (position < 0 || position >= last)
        return last;
    // Runs from the end downwards so that each row is copied before it is overwritten.
    for (long i = last; i > position; --i)
        CopyRow(i - 1, i);
    return position;
}
