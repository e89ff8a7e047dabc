// ZIM_ListCells.cpp — the helpers the list kinds share: text conversions, the item
// property, the resizable column and the common control events.
#include "carbon/ZIM_ListCells.h"

#include <vector>

#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"

// Holds the plumbing that list items on the data browser have in common. Text is converted between
// CFStrings and the framework's strings. A list is set up in steps: the basic browser settings,
// then the callback set, then the finishing look. While it runs, control events resize the
// remembered column or report the item's state to its dialog, and a changed selection also marks
// the dialog as changed. The column record is the only state here, and it must be told its column
// and width before resizing has an effect.
CFStringRef ZIM_CFStringFromWide(CWString& text)
{
    unsigned short* chars = text.Get();
    CFIndex length = 0;
    // The count is in 16-bit units, so a character outside the basic plane counts as two. A null
    // buffer counts as length 0.
    while (chars != nullptr && chars[length] != 0)
        ++length;
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(chars), length);
}

void ZIM_CFStringToWide(CFStringRef text, CWString& out)
{
    CFIndex length = text != nullptr ? CFStringGetLength(text) : 0;
    // A list's sort reads two cell texts for every compare: where the string shows its units
    // they are copied once, straight into the wide string.
    if (const UniChar* direct = length > 0 ? CFStringGetCharactersPtr(text) : nullptr) {
        out.Set(const_cast<unsigned short*>(reinterpret_cast<const unsigned short*>(direct)), length);
        return;
    }
    // Else a short text is read through a buffer on the stack, a longer one through one made
    // for it (the wide string takes the count read, not a terminator).
    unsigned short shortText[256];
    shortText[0] = 0;
    std::vector<unsigned short> longText;
    unsigned short* chars = shortText;
    // One unit is kept spare: 255 units still fit the stack buffer of 256, while 256 units go to a
    // vector of 257.
    if (static_cast<size_t>(length) >= sizeof shortText / sizeof shortText[0]) {
        longText.assign(static_cast<size_t>(length) + 1, 0);
        chars = longText.data();
    }
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), reinterpret_cast<UniChar*>(chars));
    out.Set(chars, length);
}

void ZIM_CFStringToMacRoman(CFStringRef text, CString& out)
{
    CFIndex length = text != nullptr ? CFStringGetLength(text) : 0;
    CFIndex room = 0;
    // The first pass has no buffer and only measures the bytes needed; the second one fills them.
    // Characters that Mac Roman lacks become '?'.
    if (length > 0)
        CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false, nullptr, 0, &room);
    // The extra zero byte ends the string, since Set below is given no length: 5 bytes of text
    // make a buffer of 6.
    std::vector<char> bytes(static_cast<size_t>(room) + 1, 0);
    if (room > 0)
        CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false,
                         reinterpret_cast<UInt8*>(bytes.data()), room, nullptr);
    out.Set(bytes.data());
}

void ZIM_ClearItemProperty(ControlRef control)
{
    if (control == nullptr)
        return;
    void* none = nullptr;
    // The property is overwritten with a null pointer and not removed, so a later read succeeds
    // and yields null.
    SetControlProperty(control, kZIMItemPropertyTag, kZIMItemPropertyTag, sizeof none, &none);
}

void ZIM_ResizableColumn::Remember(ControlRef control, long columnProperty, long columnWidth)
{
    property = columnProperty;
    width = columnWidth;
    // These bounds are the base for the first Adjust, so they must be those for which the given
    // width is right.
    GetControlBounds(control, &bounds);
}

void ZIM_ResizableColumn::Adjust(ControlRef control, const Rect& newBounds)
{
    if (property < 0)
        return;
    // Only the difference counts: a column of 120 in a control that goes from 300 to 340 wide
    // becomes 160.
    width += (newBounds.right - newBounds.left) - (bounds.right - bounds.left);
    // The width is cast to an unsigned 16-bit number below, where -30 would turn into 65506.
    if (width < 0)
        width = 0;
    SetDataBrowserTableViewNamedColumnWidth(control, static_cast<DataBrowserPropertyID>(property),
                                            static_cast<UInt16>(width));
    bounds = newBounds;
}

OSStatus ZIM_ListItemControlEvent(EventRef event, COS_DlogItem_Uni* item, ZIM_ResizableColumn& column)
{
    if (GetEventClass(event) != kEventClassControl || item == nullptr || item->GetControl() == nullptr)
        return eventNotHandledErr;
    ControlRef control = item->GetControl();
    switch (GetEventKind(event)) {
    case kEventControlBoundsChanged: {
        Rect bounds{};
        GetControlBounds(control, &bounds);
        column.Adjust(control, bounds);
        return noErr;
    }
    case kEventControlClick:
    case kEventControlDraw:
        ZIM_ReportItemState(item->GetDlog(), item->GetItemNo());
        return eventNotHandledErr;   // the browser still gets it
    case kEventControlDragLeave:
        SetThemeCursor(kThemeArrowCursor);
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

ControlRef ZIM_EventControl(EventRef event)
{
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    return control;
}

void ZIM_ReportItemState(COS_Dlog* dialog, long itemNo)
{
    if (dialog == nullptr)
        return;
    dialog->WAPItemState();
    dialog->WAPItemStateEx(1, itemNo, nullptr);
}

void ZIM_ListSelectionChanged(COS_Dlog* dialog, long itemNo)
{
    // ZIM_ReportItemState has its own null test, but SetChanged is called before it.
    if (dialog == nullptr)
        return;
    dialog->SetChanged();
    ZIM_ReportItemState(dialog, itemNo);
}

Boolean ZIM_KeepAddedOrder(ControlRef, DataBrowserItemID, DataBrowserItemID, DataBrowserPropertyID)
{
    return true;
}

DataBrowserCallbacks ZIM_ListCallbacks(DataBrowserItemDataProcPtr data, DataBrowserItemCompareProcPtr compare,
                                       DataBrowserItemNotificationProcPtr notification)
{
    DataBrowserCallbacks callbacks{};
    // The version is set before the initialising call, which reads it to know the layout to fill.
    // The three callbacks follow, because that call would clear them.
    callbacks.version = kDataBrowserLatestCallbacks;
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(data);
    callbacks.u.v1.itemCompareCallback = NewDataBrowserItemCompareUPP(compare);
    callbacks.u.v1.itemNotificationCallback = NewDataBrowserItemNotificationUPP(notification);
    return callbacks;
}

void ZIM_SetUpListBrowser(ControlRef browser, long style)
{
    SetDataBrowserHasScrollBars(browser, true, true);
    SetDataBrowserTableViewRowHeight(browser, 6);
    SetDataBrowserSortOrder(browser, kDataBrowserOrderDecreasing);
    SetDataBrowserSelectionFlags(browser, (style & 1) != 0 ? kDataBrowserCmdTogglesSelection
                                                           : kDataBrowserSelectOnlyOne);
    SetDataBrowserListViewUsePlainBackground(browser, false);
    AutoSizeDataBrowserListViewColumns(browser);
}

void ZIM_FinishListBrowser(ControlRef browser, COS_DlogItem_Uni* item)
{
    SetDataBrowserTableViewHiliteStyle(browser, kDataBrowserTableViewFillHilite);
    // The second argument names attributes to set and the third those to clear, so each call adds
    // one and leaves the others alone.
    DataBrowserChangeAttributes(browser, kDataBrowserAttributeListViewAlternatingRowColors, 0);
    DataBrowserChangeAttributes(browser, kDataBrowserAttributeListViewDrawColumnDividers, 0);
    // An item without a dialog is allowed and keeps the normal control size, but the item itself
    // must not be null.
    if (item->GetDlog() != nullptr && (item->GetDlog()->GetOpenFlags() & kDlogOpen_SmallFont) != 0) {
        SInt16 size = kControlSizeSmall;
        SetControlData(browser, 0, kControlSizeTag, sizeof size, &size);
    }
}
