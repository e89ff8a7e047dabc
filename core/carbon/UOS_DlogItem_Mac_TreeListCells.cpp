// UOS_DlogItem_Mac_TreeListCells.cpp — the outline list's custom cells (check box, popup,
// picture) drawn and tracked by the list, the popup menu all outline lists share, pictures
// for cells, and rows dragged between outline lists.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "IOS_Application.h"
#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/UOS_Picture.h"

namespace {

// Drag flavors of one row: "clas" and "list" both carry the list's address, "magn" the row's
// address, "dlog" a 4-byte number. ReadDragItem takes only "clas" and "magn" back out.
const FlavorType kFlavorText = QMFourChar("TEXT");
const FlavorType kFlavorList = QMFourChar("clas");
const FlavorType kFlavorListAgain = QMFourChar("list");
const FlavorType kFlavorDialog = QMFourChar("dlog");
const FlavorType kFlavorRow = QMFourChar("magn");

COS_DlogItem_Mac_TreeList* ListOf(ControlRef browser)
{
    return COS_DlogItem_Mac_TreeList::OfBrowser(browser);
}

// Result of one cell lookup. The pointers are borrowed and hold only until the dialog is next
// called, since it may change the list; callers then run FindCell again rather than keep them.
struct CellAt {
    COS_DlogItem_Mac_TreeList* list = nullptr;
    PLItem* row = nullptr;
    CMac_TreeListItemRow* storage = nullptr;
    CMac_TreeListItemCol* cell = nullptr;
    long col = -1;
};

// Resolves the browser's ids step by step: control to list, item to row, row to storage, property
// to column. The first step that fails leaves the later pointers null, so a non-null cell means
// list, row and storage were found too.
CellAt FindCell(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property)
{
    CellAt at;
    at.list = ListOf(browser);
    if (at.list == nullptr)
        return at;
    at.row = at.list->RowOfID(item);
    at.storage = at.row != nullptr ? at.list->Storage(at.row) : nullptr;
    // Column properties count up from kListColumnProperty, so kListColumnProperty + 2 gives column
    // 2. A lower property gives a number that is no column, which is why the next line tests the
    // property before it asks for the cell.
    at.col = static_cast<long>(property) - kListColumnProperty;
    at.cell = at.storage != nullptr && property >= kListColumnProperty ? at.storage->Cell(at.col) : nullptr;
    return at;
}

// QuickDraw measures down from the top of the port, Quartz up from its bottom, so the rectangle's
// bottom edge becomes the origin. In a port 200 high, top 10 and bottom 30 become y = 170 with
// height 20.
HIRect ToQuartz(const Rect& r, short portHeight)
{
    return HIRect{{static_cast<double>(r.left), static_cast<double>(portHeight - r.bottom)},
                  {static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)}};
}

void DrawText(CGContextRef context, CFStringRef text, const Rect& box, short portHeight, bool active, bool selected)
{
    // A cell without text, or a column too narrow to leave room for it, draws nothing.
    if (text == nullptr || box.right <= box.left)
        return;
    HIThemeTextInfo info{};
    info.state = active ? kThemeStateActive : kThemeStateInactive;
    info.fontID = kThemeMiniSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushLeft;
    info.verticalFlushness = kHIThemeTextVerticalFlushTop;
    info.truncationPosition = kHIThemeTextTruncationNone;
    HIRect bounds = ToQuartz(box, portHeight);
    SetThemeTextColor(selected ? kThemeTextColorWhite : kThemeTextColorBlack, 32, true);
    HIThemeDrawTextBox(text, &bounds, &info, context, kHIThemeOrientationNormal);
}

// The frame of a cell's picture, which starts with the 512 bytes of a picture file's header;
// empty when the bytes hold none.
Rect CellPictureFrame(Picture** image)
{
    Rect frame{};
    const long at = COS_Picture::kPictFileHeader;
    // The frame occupies bytes 2 to 9 after the header, so at least 10 bytes must follow it. The
    // size is tested before anything is read, and a shorter handle gives the empty frame.
    if (image == nullptr || *image == nullptr || GetHandleSize(reinterpret_cast<Handle>(image)) < at + 10)
        return frame;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(*image) + at;
    // Joins two bytes with the high one first, whatever the processor's own order: 0x01 and 0x2C
    // give 300. The cast to short keeps negative coordinates negative.
    auto word = [b](int k) { return static_cast<short>(b[k] << 8 | b[k + 1]); };
    // Rect takes its fields as top, left, bottom, right, the same order in which the words are
    // read.
    frame = Rect{word(2), word(4), word(6), word(8)};
    return frame;
}

// The picture fitted into the box with its aspect kept and centred in it, as the image
// drawing's fitting mode draws it: a square icon in a wide cell stays square. A picture whose
// frame cannot be read fills the box.
void DrawImage(COS_TLCellDataInfo* picture, const Rect& box)
{
    if (picture == nullptr || picture->mPicture == nullptr || box.right <= box.left || box.bottom <= box.top)
        return;
    Rect target = box;
    const Rect frame = CellPictureFrame(picture->mPicture);
    if (frame.right > frame.left && frame.bottom > frame.top) {
        // The four floats go in as the picture's own size placed at the origin and are read
        // afterwards as the fitted rectangle. Only its width and height are used; the position is
        // worked out again below in whole pixels.
        float top = 0, left = 0, bottom = static_cast<float>(frame.bottom - frame.top);
        float right = static_cast<float>(frame.right - frame.left);
        short widthLimited = 0;
        ZIM_FloatPositionRectInRect(box.top, box.left, box.bottom, box.right, top, left, bottom, right, 1,
                                    widthLimited);
        // Whole pixels, the spare ones shared out evenly on both sides.
        const long width = std::max(1L, std::lround(right - left)), height = std::max(1L, std::lround(bottom - top));
        // Half of the spare width goes on the left: a picture fitted to 16 pixels in a box 100
        // wide starts 42 pixels in. If the spare width is odd, the division leaves the extra pixel
        // on the right.
        target.left = static_cast<short>(box.left + (box.right - box.left - width) / 2);
        target.top = static_cast<short>(box.top + (box.bottom - box.top - height) / 2);
        target.right = static_cast<short>(target.left + width);
        target.bottom = static_cast<short>(target.top + height);
    }
    DrawPicture(reinterpret_cast<PicHandle>(picture->mPicture), &target);
}

}  // namespace

// --- Drawing and tracking ---------------------------------------------------------------------

void ZIM_TreeListDrawItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                          DataBrowserItemState state, const Rect*, SInt16, Boolean)
{
    CellAt at = FindCell(browser, item, property);
    if (at.list == nullptr || at.cell == nullptr)
        return;
    WindowRef window = GetControlOwner(browser);
    CGrafPtr windowPort = GetWindowPort(window);
    GrafPtr saved = nullptr;
    // The current port is kept here because each way out from now on has to put it back; a new
    // early return must call SetPort(saved) as well.
    GetPort(&saved);
    SetPort(windowPort);
    COS_Dlog* dialog = at.list->GetDlog();
    // The dialog may fill this in to hide the content of a single cell. With mShowContent at 0 the
    // background is still painted, but nothing is drawn on it.
    TLCellContentInfo info;
    if (dialog != nullptr)
        dialog->TreeListGetCellContentState(at.list->GetItemNo(), at.row, at.col, &info);
    // The dialog may have changed the list: look the cell up again.
    at = FindCell(browser, item, property);
    if (at.cell == nullptr) {
        SetPort(saved);
        return;
    }
    Rect cell{};
    // The enclosing part is the whole area of the cell, so the fill below also covers the margins
    // around the content.
    GetDataBrowserItemPartBounds(browser, item, property, kDataBrowserPropertyEnclosingPart, &cell);
    // In the tree column the content starts one pixel right of the disclosure triangle, so the
    // fill does not paint over it. If the browser reports no triangle part, the cell keeps its
    // full width.
    if (at.cell->mKind == kTLKind_TreePictureText) {
        Rect triangle{};
        if (GetDataBrowserItemPartBounds(browser, item, property, kDataBrowserPropertyDisclosurePart, &triangle) ==
            noErr)
            cell.left = static_cast<short>(triangle.right + 1);
    } else {
        cell.left = static_cast<short>(cell.left + 1);
    }
    Rect port{};
    GetPortBounds(windowPort, &port);
    short height = static_cast<short>(port.bottom - port.top);
    CGContextRef context = nullptr;
    // From here to QDEndCGContext the port is drawn through Quartz. When no context can be had,
    // the cell is left undrawn and only the port is restored.
    if (QDBeginCGContext(windowPort, &context) != noErr) {
        SetPort(saved);
        return;
    }
    RgnHandle clip = NewRgn();
    Rect clipBounds{};
    // The Quartz context does not take over the port's clip region, so it is set by hand;
    // otherwise a partly hidden cell could paint outside the area being updated. The bounding box
    // of the region is what is used.
    GetRegionBounds(GetPortClipRegion(windowPort, clip), &clipBounds);
    DisposeRgn(clip);
    HIRect q = ToQuartz(clipBounds, height);
    CGContextClipToRect(context, CGRectMake(q.origin.x, q.origin.y, q.size.width, q.size.height));

    bool active = IsControlActive(browser) != 0;
    bool selected = (state & kDataBrowserItemIsSelected) != 0;
    ThemeBrush brush = kThemeBrushPortBackground;
    // A row under a drag is highlighted like a selected one, which shows where the drop would go.
    // An inactive list uses the secondary highlight colour.
    if (selected || (state & kDataBrowserItemIsDragTarget) != 0)
        brush = active ? kThemeBrushAlternatePrimaryHighlightColor : kThemeBrushSecondaryHighlightColor;
    HIThemeSetFill(brush, nullptr, context, kHIThemeOrientationNormal);
    HIRect box = ToQuartz(cell, height);
    CGContextFillRect(context, CGRectMake(box.origin.x, box.origin.y, box.size.width, box.size.height));

    short cellHeight = static_cast<short>(cell.bottom - cell.top);
    if (info.mShowContent != 0) {
        switch (at.cell->mKind) {
        case kTLKind_Check: {
            Rect button{cell.top, static_cast<short>((cell.left + cell.right) / 2), cell.bottom, cell.right};
            HIRect b = ToQuartz(button, height);
            HIThemeButtonDrawInfo draw{};
            draw.state = active ? kThemeStateActive : kThemeStateInactive;
            draw.kind = kThemeMiniCheckBox;
            draw.value = static_cast<UInt32>(at.cell->mValue);
            HIThemeDrawButton(&b, &draw, context, kHIThemeOrientationNormal, nullptr);
            break;
        }
        case kTLKind_Popup: {
            // Once the text is stored, later draws use it and leave the menu alone. If no entry
            // matches the cell's value the text stays empty, and the menu is filled again at the
            // next draw.
            if (!at.cell->HasText() || at.cell->TextLength() == 0) {
                // The cell gets the text of its chosen entry the first time it is drawn.
                at.list->DeletePopupItems();
                if (dialog != nullptr)
                    dialog->FillTreeListPopup(at.list->GetItemNo(), at.cell->mValue, at.row, at.col);
                at = FindCell(browser, item, property);
                // This leaves only the switch, so the context is still ended and the port restored
                // below.
                if (at.cell == nullptr)
                    break;
                // Called here for its side effect: it copies the text of the entry whose value
                // equals the cell's into the row's storage, where DrawText finds it.
                at.list->CheckPopupItem(at.storage, at.col);
            }
            short middle = static_cast<short>((cell.top + cell.bottom) / 2);
            // The two arrows share a strip 9 pixels wide at the right edge, one in each half of
            // the height. The text box below stops at the same 9 pixels, so long text does not run
            // under them.
            Rect up{cell.top, static_cast<short>(cell.right - 9), middle, cell.right};
            Rect down{middle, static_cast<short>(cell.right - 9), cell.bottom, cell.right};
            HIThemePopupArrowDrawInfo arrow{};
            arrow.state = kThemeStateActive;
            arrow.size = kThemeArrow5pt;
            arrow.orientation = kThemeArrowUp;
            HIRect a = ToQuartz(up, height);
            HIThemeDrawPopupArrow(&a, &arrow, context, kHIThemeOrientationNormal);
            arrow.orientation = kThemeArrowDown;
            a = ToQuartz(down, height);
            HIThemeDrawPopupArrow(&a, &arrow, context, kHIThemeOrientationNormal);
            Rect text{cell.top, static_cast<short>(cell.left + 2), cell.bottom, static_cast<short>(cell.right - 9)};
            DrawText(context, at.storage->mCols.TextOf(static_cast<size_t>(at.col)), text, height, active, selected);
            break;
        }
        case kTLKind_Picture:
            DrawImage(at.cell->mPicture, cell);
            break;
        case kTLKind_PictureText:
        case kTLKind_TreePictureText: {
            // The picture's box is as wide as the cell is high, with 2 pixels free above and
            // below: a cell 20 high gives a box of 20 by 16, in which DrawImage centres the
            // picture. The text starts where this box ends.
            Rect image{static_cast<short>(cell.top + 2), static_cast<short>(cell.left + 2),
                       static_cast<short>(cell.bottom - 2), static_cast<short>(cell.left + 2 + cellHeight)};
            DrawImage(at.cell->mPicture, image);
            Rect text{cell.top, static_cast<short>(cell.left + cellHeight + 2), cell.bottom,
                      static_cast<short>(cell.left + cellHeight + 2 + (cell.right - cell.left) - cellHeight)};
            DrawText(context, at.storage->mCols.TextOf(static_cast<size_t>(at.col)), text, height, active, selected);
            break;
        }
        default:
            break;
        }
    }
    // The context must be ended before the port is restored, as it was begun on windowPort and has
    // to be closed on the same port.
    QDEndCGContext(windowPort, &context);
    SetPort(saved);
}

// Each point of the cell counts as a hit, so the empty space around a check box or an arrow
// answers to the mouse too.
Boolean ZIM_TreeListHitTest(ControlRef, DataBrowserItemID, DataBrowserPropertyID, const Rect*, const Rect*)
{
    return true;
}

// The whole rectangle of the cell can start a drag. If either argument is null, the region is left
// as it was.
void ZIM_TreeListDragRegion(ControlRef, DataBrowserItemID, DataBrowserPropertyID, const Rect* rect, RgnHandle region)
{
    if (rect != nullptr && region != nullptr)
        RectRgn(region, rect);
}

// Check boxes and popups are handled here in full, including the change of the cell's value; the
// other kinds do nothing of their own. Every path answers with a content hit.
DataBrowserTrackingResult ZIM_TreeListTracking(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, const Rect* rect, Point,
                                               EventModifiers modifiers)
{
    CellAt at = FindCell(browser, item, property);
    if (at.cell == nullptr || rect == nullptr)
        return kDataBrowserContentHit;
    COS_Dlog* dialog = at.list->GetDlog();
    long number = at.list->GetItemNo();
    Rect control{};
    GetControlBounds(browser, &control);
    bool compositing = false;
    WindowAttributes attributes = 0;
    WindowRef window = GetControlOwner(browser);
    if (GetWindowAttributes(window, &attributes) == noErr)
        compositing = (attributes & kWindowCompositingAttribute) != 0;
    if (at.cell->mKind == kTLKind_Check) {
        // A stand-in check box takes the click the way a real one would.
        Rect box = *rect;
        if (compositing)
            OffsetRect(&box, control.left, control.top);
        box.left = static_cast<short>((box.left + box.right) / 2);
        box.right = static_cast<short>(box.left + 10);
        ControlRef check = nullptr;
        long value = at.cell->mValue;
        // The fifth argument turns on automatic toggling, so the simulated click itself changes
        // the control's value, which is then read back as 0 or 1.
        if (CreateCheckBoxControl(window, &box, nullptr, at.cell->mValue, true, &check) == noErr) {
            SInt16 size = kControlSizeMini;
            SetControlData(check, 0, kControlSizeTag, sizeof size, &size);
            HIViewSimulateClick(check, kControlIndicatorPart, modifiers, nullptr);
            value = GetControl32BitValue(check) != 0 ? 1 : 0;
            DisposeControl(check);
        }
        int32_t column = static_cast<int32_t>(at.col);
        long answer = dialog != nullptr ? dialog->WAPTreeListEventOW(2, at.list, at.list, at.row, nullptr, nullptr,
                                                                     &value, &column)
                                        : 0;
        at = FindCell(browser, item, property);
        // An answer of 1 leaves the cell as it was. Otherwise the variable is stored as it stands
        // after the call, which had its address and so could change it. The cell is tested again
        // because the dialog may have removed the row.
        if (answer != 1 && at.cell != nullptr) {
            at.cell->mValue = static_cast<int32_t>(value);
            // Comes after the value is stored, so a dialog that reads the cell in its action sees
            // the new state.
            if (dialog != nullptr)
                dialog->WAPTreeListActionOW(number, nullptr, -1, 0, 0);
        }
    } else if (at.cell->mKind == kTLKind_Popup) {
        // One menu serves all outline lists and may still hold the entries of another cell, so it
        // is emptied and filled for this cell at each click.
        at.list->DeletePopupItems();
        if (dialog != nullptr)
            dialog->FillTreeListPopup(number, at.cell->mValue, at.row, at.col);
        at = FindCell(browser, item, property);
        if (at.cell == nullptr)
            return kDataBrowserContentHit;
        Point where{static_cast<short>(rect->top + control.top), static_cast<short>(rect->left + control.left)};
        Rect content{};
        GetWindowBounds(window, kWindowContentRgn, &content);
        where.v = static_cast<short>(where.v + content.top);
        where.h = static_cast<short>(where.h + content.left);
        at.list->HandlePopupClick(at.row, at.col, at.cell, where);
        at = FindCell(browser, item, property);
        if (at.cell != nullptr) {
            DataBrowserItemID id = item;
            // Row addresses serve as item ids, so the parent's pointer names the container. Only
            // this row's cell in this column is asked to redraw.
            UpdateDataBrowserItems(browser, reinterpret_cast<DataBrowserItemID>(at.row->mParent), 1, &id, 0, property);
        }
    }
    return kDataBrowserContentHit;
}

// --- The shared popup menu ------------------------------------------------------------------

short COS_DlogItem_Mac_TreeList::AddPopupItemOW(CString& text, long value)
{
    if (sPopupMenu == nullptr)
        return 0;
    // A null text becomes an empty entry. The cast only drops const to match the type; the bytes
    // are not written to.
    char* bytes = text.Get() != nullptr ? text.Get() : const_cast<char*>("");
    size_t length = std::strlen(bytes);
    if (length > 255)
        length = 255;   // a menu entry takes a length-prefixed text
    // In Mac Roman each byte is one character, so the cut at 255 bytes cannot split a character,
    // and any byte value can be converted.
    CFStringRef entry = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes),
                                                static_cast<CFIndex>(length), kCFStringEncodingMacRoman, false);
    MenuItemIndex index = 0;
    AppendMenuItemTextWithCFString(sPopupMenu, entry, 0, 0, &index);
    if (entry != nullptr)
        CFRelease(entry);
    // The entry carries its value as 32 bits: -1 is kept as 0xFFFFFFFF and turns into -1 again
    // when CheckPopupItem casts it to int32_t. Matching goes by this value, not by the text or the
    // position.
    SetMenuItemRefCon(sPopupMenu, index, static_cast<URefCon>(static_cast<UInt32>(value)));
    return 0;
}

// Empties the menu but keeps the menu itself. It has to run before a cell's entries are added, or
// they would follow those already there.
short COS_DlogItem_Mac_TreeList::DeletePopupItems()
{
    if (sPopupMenu != nullptr && CountMenuItems(sPopupMenu) > 0)
        DeleteMenuItems(sPopupMenu, 1, CountMenuItems(sPopupMenu));
    return 0;
}

// Marks the first entry whose value equals the cell's, copies its text into the row and returns
// its position, counted from 1. With no match it returns 0 and leaves the text alone. Marks set
// earlier stay until the entries are deleted.
short COS_DlogItem_Mac_TreeList::CheckPopupItem(CMac_TreeListItemRow* storage, long col)
{
    CMac_TreeListItemCol* cell = storage != nullptr ? storage->Cell(col) : nullptr;
    if (sPopupMenu == nullptr || cell == nullptr)
        return 0;
    for (MenuItemIndex i = 1; i <= CountMenuItems(sPopupMenu); ++i) {
        URefCon value = 0;
        GetMenuItemRefCon(sPopupMenu, i, &value);
        if (static_cast<int32_t>(value) != cell->mValue)
            continue;
        CheckMenuItem(sPopupMenu, i, true);
        CFStringRef text = nullptr;
        // The copied string belongs to this function, so it is released once SetTextOf has been
        // given it.
        CopyMenuItemTextAsCFString(sPopupMenu, i, &text);
        storage->mCols.SetTextOf(static_cast<size_t>(col), text);
        if (text != nullptr)
            CFRelease(text);
        return static_cast<short>(i);
    }
    return 0;
}

// The reverse of CheckPopupItem: the position picks the entry, and the cell takes over its value
// and text. Position 0, which a menu closed without a choice gives, changes nothing.
void COS_DlogItem_Mac_TreeList::SetWithPopupItem(CMac_TreeListItemRow* storage, long col, short index)
{
    CMac_TreeListItemCol* cell = storage != nullptr ? storage->Cell(col) : nullptr;
    if (sPopupMenu == nullptr || cell == nullptr || index <= 0 || index > CountMenuItems(sPopupMenu))
        return;
    URefCon value = 0;
    GetMenuItemRefCon(sPopupMenu, static_cast<MenuItemIndex>(index), &value);
    cell->mValue = static_cast<int32_t>(value);
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(sPopupMenu, static_cast<MenuItemIndex>(index), &text);
    storage->mCols.SetTextOf(static_cast<size_t>(col), text);
    if (text != nullptr)
        CFRelease(text);
}

// Expects the menu to be filled for this cell already. It shows the menu, stores the choice, lets
// the dialog refuse it, and returns the value that results. It returns 0 when the cell no longer
// belongs to the given row and column.
long COS_DlogItem_Mac_TreeList::HandlePopupClick(PLItem* row, long col, CMac_TreeListItemCol* cell, Point& where)
{
    CMac_TreeListItemRow* storage = Storage(row);
    if (cell == nullptr || sPopupMenu == nullptr || storage == nullptr || storage->Cell(col) != cell)
        return 0;
    long old = cell->mValue;
    // Besides marking the current entry, this gives its position, so that the menu opens with that
    // entry at the given point.
    short current = CheckPopupItem(storage, col);
    long answer = PopUpMenuSelect(sPopupMenu, where.v, where.h, current);
    // The low 16 bits of the answer are the chosen position and the high ones the menu's id:
    // 0x00800003 means entry 3.
    SetWithPopupItem(storage, col, static_cast<short>(answer & 0xFFFF));
    long value = cell->mValue;
    if (mDlog != nullptr && mDlog->ValidateInplacePopup(GetItemNo(), old, row, col, value) == 0)
        value = old;   // the dialog refused the choice
    storage = Storage(row);
    // The cell pointer is only compared here, not followed, until the row is known to hold it
    // still.
    if (storage == nullptr || storage->Cell(col) != cell)
        return value;   // the dialog changed the list under us
    cell->mValue = static_cast<int32_t>(value);
    // Brings the text back in line with the value. If the cell held 3 and the user picked 7, the
    // text of 7 is already stored; after a refusal the value is 3 again and this call restores the
    // text of 3.
    CheckPopupItem(storage, col);
    return cell->mValue;
}

// A size of 0 or less means 10 points. The result is the status from SetMenuFont, or 0 when there
// is no menu yet.
short COS_DlogItem_Mac_TreeList::SetPopupSize(short size)
{
    if (sPopupMenu == nullptr)
        return 0;
    return static_cast<short>(SetMenuFont(sPopupMenu, 0, static_cast<UInt16>(size > 0 ? size : 10)));
}

// --- Pictures -------------------------------------------------------------------------------

Picture** COS_DlogItem_Mac_TreeList::LoadPictureOW(long resource, CString& path)
{
    COS_Picture picture;
    // The value -1 means there is no resource and the path is used instead; with any other number
    // the path is ignored.
    if (resource != -1) {
        if (picture.SetPictDataFromResource(static_cast<short>(resource)) != 0)
            return nullptr;
    } else {
        char* name = path.Get();
        if (name == nullptr || name[0] == 0 || picture.SetPictDataFromFile(name) != 0)
            return nullptr;
    }
    PicHandle data = picture.GetPictData();
    if (data == nullptr)
        return nullptr;
    // The caller owns a copy that starts with the 512 bytes of a picture file's header.
    Size size = GetHandleSize(reinterpret_cast<Handle>(data));
    // The cleared handle leaves the header as zeros. Picture data of 1000 bytes gives a handle of
    // 1512.
    Handle image = NewHandleClear(COS_Picture::kPictFileHeader + size);
    if (image == nullptr)
        return nullptr;
    // Both handles are dereferenced only now, after the allocation, because allocating may move
    // memory blocks and leave an earlier pointer stale.
    std::memcpy(*image + COS_Picture::kPictFileHeader, *reinterpret_cast<Handle>(data), static_cast<size_t>(size));
    return reinterpret_cast<Picture**>(image);
}

// The counterpart of LoadPictureOW, for the copy the caller owns. The handle must not be used
// afterwards, and null is ignored.
short COS_DlogItem_Mac_TreeList::KillPictureOW(Picture** image)
{
    if (image != nullptr)
        DisposeHandle(reinterpret_cast<Handle>(image));
    return 0;
}

// --- Drags ----------------------------------------------------------------------------------

Boolean ZIM_TreeListAddDragItem(ControlRef browser, DragRef drag, DataBrowserItemID item, DragItemRef* ref)
{
    COS_DlogItem_Mac_TreeList* list = ListOf(browser);
    PLItem* row = list != nullptr ? list->RowOfID(item) : nullptr;
    if (row == nullptr || ref == nullptr)
        return false;
    MsgBeginDragInfo info;
    long value = 1;
    COS_Dlog* dialog = list->GetDlog();
    // Event 3 asks before anything is put into the drag. Any answer other than 0 keeps the row
    // out, and the dialog can fill in info, whose flag is read below.
    if (dialog != nullptr &&
        dialog->WAPTreeListEventOW(3, list, nullptr, nullptr, nullptr, nullptr, &value, &info) != 0)
        return false;   // the dialog vetoes the drag
    // The dialog may have closed the list during the event; the pointer is only compared with what
    // the browser belongs to now.
    if (ListOf(browser) != list)
        return false;
    if (auto* app = static_cast<IOS_Application*>(ZIM_GetApplicationObject()))
        app->AppDeveloperHelpMethode(20007, 0, 0, 0, 0);
    // With the flag set the row still counts as part of the drag, but none of the flavors below
    // are added.
    if (info.mFlag != 0)
        return true;
    // The list and row pointers mean something only in this process, and a list that takes
    // the drop checks them. The dialog goes by its resource id (4 bytes): the host's drop
    // handler looks it up among the dialogs it shows, and never takes an address from a drag.
    int32_t owner = dialog != nullptr ? static_cast<int32_t>(dialog->GetResID()) : 0;
    AddDragItemFlavor(drag, *ref, kFlavorText, "DRAGTEXT", 8, 0);
    // The address of the variable is passed, so the flavor's data is the pointer itself and not
    // the contents of the list.
    AddDragItemFlavor(drag, *ref, kFlavorList, &list, sizeof list, 0);
    AddDragItemFlavor(drag, *ref, kFlavorListAgain, &list, sizeof list, 0);
    AddDragItemFlavor(drag, *ref, kFlavorDialog, &owner, sizeof owner, 0);
    AddDragItemFlavor(drag, *ref, kFlavorRow, &row, sizeof row, 0);
    return true;
}

namespace {

// The source list and the row an item of the drag carries, when both are alive here.
bool ReadDragItem(DragRef drag, DragItemRef ref, COS_DlogItem_Mac_TreeList** list, PLItem** row)
{
    Size size = sizeof *list;
    // The order matters: the pointer is just a number from the drag until its size is right and
    // IsLive knows it, and only then may RowOfID be called through it. On failure the outputs may
    // hold unchecked values and must not be used.
    if (GetFlavorData(drag, ref, kFlavorList, list, &size, 0) != noErr || size != sizeof *list ||
        !COS_DlogItem_Mac_TreeList::IsLive(*list))
        return false;
    size = sizeof *row;
    return GetFlavorData(drag, ref, kFlavorRow, row, &size, 0) == noErr && size == sizeof *row &&
           (*list)->RowOfID(reinterpret_cast<DataBrowserItemID>(*row)) != nullptr;
}

}  // namespace

Boolean ZIM_TreeListAcceptDrag(ControlRef browser, DragRef drag, DataBrowserItemID)
{
    COS_DlogItem_Mac_TreeList* list = ListOf(browser);
    if (list == nullptr)
        return true;
    SInt16 modifiers = 0;
    GetDragModifiers(drag, &modifiers, nullptr, nullptr);
    // The mouse button has its own bit, btnState, among the modifiers. It is masked out so that
    // Option held alone compares equal and shows the copy cursor.
    SetThemeCursor((modifiers & ~btnState) == optionKey ? kThemeCopyArrowCursor : kThemeClosedHandCursor);
    // Only rows of a live outline list of this process can be taken.
    UInt16 count = 0;
    CountDragItems(drag, &count);
    // Drag items are numbered from 1. A single item that is not a live row refuses the whole drag.
    for (UInt16 i = 1; i <= count; ++i) {
        DragItemRef ref = 0;
        COS_DlogItem_Mac_TreeList* source = nullptr;
        PLItem* row = nullptr;
        if (GetDragItemReferenceNumber(drag, i, &ref) != noErr || !ReadDragItem(drag, ref, &source, &row))
            return false;
    }
    // A drag without items passes the loop untested, so it is refused here.
    return count > 0;
}

Boolean ZIM_TreeListReceiveDrag(ControlRef browser, DragRef drag, DataBrowserItemID item)
{
    SInt16 modifiers = 0;
    GetDragModifiers(drag, &modifiers, nullptr, nullptr);
    COS_DlogItem_Mac_TreeList* target = ListOf(browser);
    if (target == nullptr)
        return true;
    UInt16 count = 0;
    CountDragItems(drag, &count);
    // Collects the row pointers in the order of the drag's items. The array lives only until this
    // function returns, so OnListDrop must not keep its address.
    CB_Array<PLItem*> rows(10);
    COS_DlogItem_Mac_TreeList* source = nullptr;
    for (UInt16 i = 1; i <= count; ++i) {
        DragItemRef ref = 0;
        COS_DlogItem_Mac_TreeList* from = nullptr;
        PLItem* row = nullptr;
        if (GetDragItemReferenceNumber(drag, i, &ref) != noErr || !ReadDragItem(drag, ref, &from, &row))
            continue;
        // Rows of one drag come from one list; others are left out.
        if (source == nullptr)
            source = from;
        // The first readable item decides the source list. If items come from lists A, A and B,
        // the two rows of A are taken.
        if (from == source)
            rows.Add(row);
    }
    if (source == nullptr || rows.CountItems() == 0)
        return true;
    // Null when the drop is not on a row of the target; OnListDrop is then called with no row, and
    // the selection stays as it is.
    PLItem* on = target->RowOfID(item);
    if (on != nullptr)
        target->SelRow(on);
    // The last argument is 1 when Option is held at the drop, otherwise 0. Source and target may
    // be the same list, as nothing here keeps them apart.
    target->OnListDrop(source, &rows, on, (modifiers & optionKey) != 0 ? 1 : 0);
    return true;
}
