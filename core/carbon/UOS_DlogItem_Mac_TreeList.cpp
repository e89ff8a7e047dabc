// UOS_DlogItem_Mac_TreeList.cpp — COS_DlogItem_Mac_TreeList: the outline list on a data
// browser: columns by kind, rows with their cell storage, positions among siblings, the
// selection, sorting through the dialog, in-place edits, and the browser's data, compare and
// notification callbacks. The custom cells, the popup menu and drags are in
// UOS_DlogItem_Mac_TreeListCells.cpp.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_UnitWords.h"
#include "foundation/ZIM_globale.h"

MenuRef COS_DlogItem_Mac_TreeList::sPopupMenu = nullptr;

namespace {

enum : SInt16 { kContentIconRef = 132 };
// What a row's storage was while the list held its updates: written, or added (and so told).
enum : short { kHeldWritten = 1, kHeldAdded = 2 };
enum : int { kWriteText = 0, kWriteValue = 1, kWritePicture = 2 };

std::unordered_set<const void*>& LiveLists()
{
    static std::unordered_set<const void*> set;
    return set;
}

// Each list's browser, from the list's tagging of it until the tag is cleared as the list ends.
// The browser last looked up and its list: a sort asks for the list on every compare, nearly
// always of the same browser. Forgotten whenever the table changes.
struct LastBrowser {
    ControlRef browser = nullptr;
    COS_DlogItem_Mac_TreeList* list = nullptr;
};
LastBrowser gLastBrowser;

std::unordered_map<ControlRef, COS_DlogItem_Mac_TreeList*>& ListsByBrowser()
{
    static std::unordered_map<ControlRef, COS_DlogItem_Mac_TreeList*> table;
    return table;
}

COS_DlogItem_Mac_TreeList* ListOf(ControlRef browser)
{
    return COS_DlogItem_Mac_TreeList::OfBrowser(browser);
}

DataBrowserItemID IdOf(const PLItem* row)
{
    return reinterpret_cast<DataBrowserItemID>(row);
}

// The number at the start of the text as strtol reads its Mac Roman bytes: only blanks, a sign
// and ASCII digits count there, so a unit beyond ASCII stops the number as its byte would.
long NumberOf(const ZIM_CellUnits& text)
{
    std::string bytes;
    for (size_t i = 0; text.units != nullptr && i < text.length && text.units[i] != 0; ++i)
        bytes.push_back(text.units[i] < 0x80 ? static_cast<char>(text.units[i]) : '?');
    return std::strtol(bytes.c_str(), nullptr, 10);
}

void ItemState(COS_DlogItem_Mac_TreeList* list)
{
    if (COS_Dlog* dialog = list->GetDlog()) {
        dialog->WAPItemState();
        dialog->WAPItemStateEx(1, list->GetItemNo(), nullptr);
    }
}

OSStatus TreeListData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                      DataBrowserItemDataRef data, Boolean setValue)
{
    COS_DlogItem_Mac_TreeList* list = ListOf(browser);
    if (list == nullptr)
        return errDataBrowserPropertyNotSupported;
    PLItem* row = list->RowOfID(item);
    long col = static_cast<long>(property) - kListColumnProperty;
    // The row's own properties (asked of every row the browser takes or is told of) need no
    // look at its storage.
    CMac_TreeListItemRow* storage =
        row != nullptr && property >= kListColumnProperty ? list->Storage(row) : nullptr;
    CMac_TreeListItemCol* cell = storage != nullptr ? storage->Cell(col) : nullptr;
    if (cell != nullptr) {
        if (list->GetEditState() == kTLEdit_Editing && setValue) {
            // The browser hands the edited text back with a set request: the end of the
            // edit. Get requests while editing (other cells being drawn) carry no text and
            // are answered as usual, so they cannot wipe a cell.
            CFStringRef text = nullptr;
            GetDataBrowserItemDataText(data, &text);
            CWString& edited = list->EditText();
            ZIM_CFStringToWide(text, edited);
            if (text != nullptr)
                CFRelease(text);
            if (COS_Dlog* dialog = list->GetDlog())
                dialog->ValidateInplaceEdit(list->GetItemNo(), cell->mValue, row, col, edited);
            if (ListOf(browser) != list || list->Storage(row) == nullptr || storage->Cell(col) != cell)
                return noErr;   // the dialog changed the list under us
            CFStringRef changed = ZIM_CFStringFromWide(edited);
            storage->mCols.SetTextOf(static_cast<size_t>(col), changed);
            if (changed != nullptr)
                CFRelease(changed);
            list->SetEditState(kTLEdit_Idle);
            return noErr;
        }
        switch (cell->mKind) {
        case kTLKind_Check:
            if (setValue) {
                ThemeButtonValue value = 0;
                GetDataBrowserItemDataButtonValue(data, &value);
                cell->mValue = static_cast<int32_t>(value);
            } else {
                SetDataBrowserItemDataButtonValue(data, cell->mValue != 0 ? kThemeButtonOn : kThemeButtonOff);
            }
            break;
        case kTLKind_Popup:
            SetDataBrowserItemDataButtonValue(data, static_cast<ThemeButtonValue>(cell->mValue));
            break;
        case kTLKind_Picture:
            return noErr;   // drawn by the custom cells
        case kTLKind_PictureText:
        case kTLKind_TreePictureText:
            if (!setValue && cell->HasText())
                if (CFStringRef text = storage->mCols.TextOf(static_cast<size_t>(col)))
                    SetDataBrowserItemDataText(data, text);
            return noErr;
        default:   // text kinds
            if (!setValue)
                if (CFStringRef text = storage->mCols.TextOf(static_cast<size_t>(col)))
                    SetDataBrowserItemDataText(data, text);
                else
                    SetDataBrowserItemDataText(data, CFSTR(""));
            break;
        }
        ItemState(list);
        return noErr;
    }
    switch (property) {
    case kDataBrowserItemIsActiveProperty:
    case kDataBrowserItemIsSelectableProperty:
        return SetDataBrowserItemDataBooleanValue(data, true);
    case kDataBrowserItemIsEditableProperty:
        if (list->GetEditState() == kTLEdit_Idle || list->GetEditState() == kTLEdit_Stopped)
            return SetDataBrowserItemDataBooleanValue(data, true);
        return errDataBrowserPropertyNotSupported;   // the browser's own default
    default:
        break;
    }
    if (row == nullptr)
        return errDataBrowserItemNotFound;
    switch (property) {
    case kDataBrowserItemIsContainerProperty:
        return SetDataBrowserItemDataBooleanValue(data, row->mState != kTLItem_Plain);
    case kDataBrowserContainerIsOpenableProperty:
        return SetDataBrowserItemDataBooleanValue(data, row->mState == kTLItem_Closed);
    case kDataBrowserContainerIsClosableProperty:
        return SetDataBrowserItemDataBooleanValue(data, row->mState == kTLItem_Open);
    case kDataBrowserItemParentContainerProperty:
        return SetDataBrowserItemDataItemID(data, IdOf(row->mParent));
    default:
        return errDataBrowserPropertyNotFound;
    }
}

Boolean TreeListCompare(ControlRef browser, DataBrowserItemID one, DataBrowserItemID two,
                        DataBrowserPropertyID property)
{
    COS_DlogItem_Mac_TreeList* list = ListOf(browser);
    PLItem* a = list != nullptr ? list->RowOfID(one) : nullptr;
    PLItem* b = list != nullptr ? list->RowOfID(two) : nullptr;
    if (a == nullptr || b == nullptr || list->GetDlog() == nullptr)
        return true;
    // The dialog answers whether the first row sorts after the second; the browser takes
    // the answer as "comes first", and the decreasing order set at creation turns that
    // round, so the list opens from the smallest to the greatest.
    short answer = list->GetDlog()->TreeListSortItem(list->GetItemNo(), a, b,
                                                     static_cast<long>(property) - kListColumnProperty);
    return static_cast<Boolean>(answer & 0xFF);
}

void PostPrepared(COS_DlogItem_Mac_TreeList* list)
{
    EventRef event = list->PreparedEvent();
    if (event != nullptr && !IsEventInQueue(GetCurrentEventQueue(), event))
        PostEventToQueue(GetCurrentEventQueue(), event, kEventPriorityStandard);
}

void TreeListNotification(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message)
{
    COS_DlogItem_Mac_TreeList* list = ListOf(browser);
    if (list == nullptr || message > kDataBrowserSelectionSetChanged)
        return;
    PLItem* row = list->RowOfID(item);
    if (message == kDataBrowserItemRemoved) {
        // Handled even for the last row, which would otherwise never be freed.
        if (row != nullptr) {
            list->ForgetRow(row);
            list->TreeActionHandler(kTLAction_RowRemoved, row);
        }
        return;
    }
    // A row the list knows is in the browser, so the list is not empty: nothing needs counting.
    if (row == nullptr)
        return;
    COS_Dlog* dialog = list->GetDlog();
    long number = list->GetItemNo();
    CMac_TreeListItemRow* storage = list->Storage(row);
    switch (message) {
    case kDataBrowserEditStarted:
        list->SetEditState(kTLEdit_Editing);
        break;
    case kDataBrowserEditStopped:
        list->SetEditState(kTLEdit_Stopped);
        break;
    case kDataBrowserItemSelected:
        if (dialog != nullptr)
            dialog->WAPUserAction(number, 1);
        if (ListOf(browser) != list)
            return;
        PostPrepared(list);
        if (storage != nullptr && list->Storage(row) == storage)
            storage->mSelected = 1;
        ZIM_DrawOneControl(browser);
        break;
    case kDataBrowserItemDeselected:
        PostPrepared(list);
        if (storage != nullptr)
            storage->mSelected = 0;
        ZIM_DrawOneControl(browser);
        break;
    case kDataBrowserItemDoubleClicked:
        if (dialog != nullptr) {
            dialog->WAPUserAction(number, 1);
            if (ListOf(browser) == list && list->RowOfID(item) == row)
                dialog->WAPTreeListActionOW(number, row, -1, 1, 0);
        }
        break;
    case kDataBrowserContainerOpened:
        list->TreeActionHandler(kTLAction_ContainerOpened, row);
        if (dialog != nullptr && ListOf(browser) == list)
            dialog->WAPTreeListEventOW(1, list, nullptr, row, nullptr, nullptr, nullptr, nullptr);
        break;
    case kDataBrowserContainerClosing:
        list->TreeActionHandler(kTLAction_ContainerClosing, row);
        break;
    case kDataBrowserContainerClosed:
        list->TreeActionHandler(kTLAction_ContainerClosed, row);
        break;
    case kDataBrowserSelectionSetChanged:
        ZIM_ListSelectionChanged(dialog, number);
        if (dialog != nullptr)
            dialog->WAPTreeListActionOW(number, nullptr, -1, 0, 0);
        break;
    default:
        break;
    }
}

OSStatus TreeListControlEvent(EventHandlerCallRef, EventRef event, void*)
{
    return ZIM_ListControlEvent(event, ListOf);
}

// Escape while editing cancels the edit; every key goes on to the browser.
ControlPartCode TreeListKeyFilter(ControlRef browser, SInt16*, SInt16* charCode, UInt32*)
{
    COS_DlogItem_Mac_TreeList* list = ListOf(browser);
    if (list != nullptr && charCode != nullptr && *charCode == 27 && list->GetEditState() == kTLEdit_Editing)
        list->SetEditState(kTLEdit_Cancelled);
    return 1;
}

// How a column of each kind is shown: its property type and flags, and whether its header
// carries an icon. A kind not listed (the editable text, anything unknown) is kEditableColumn.
struct ColumnLook {
    long kind;
    DataBrowserPropertyType type;
    DataBrowserPropertyFlags flags;
    bool iconHeader;
};

constexpr DataBrowserPropertyFlags kUsualColumn =
    kDataBrowserListViewMovableColumn | kDataBrowserListViewSortableColumn | kDataBrowserListViewSelectionColumn;

const ColumnLook kColumnLooks[] = {
    {kTLKind_Text, kDataBrowserTextType, kUsualColumn, false},
    {kTLKind_TreeText, kDataBrowserTextType, kUsualColumn, false},
    {kTLKind_Check, kDataBrowserCustomType, kDataBrowserPropertyIsMutable | kDataBrowserListViewSelectionColumn, false},
    {kTLKind_Popup, kDataBrowserCustomType,
     kDataBrowserPropertyIsMutable | 0x100 | kDataBrowserListViewSelectionColumn, false},
    {kTLKind_Picture, kDataBrowserCustomType, kUsualColumn, false},
    {kTLKind_PictureText, kDataBrowserCustomType, kUsualColumn, false},
    {kTLKind_TreePictureText, kDataBrowserCustomType, kUsualColumn, false},
    {kTLKind_TreeIconText, kDataBrowserIconAndTextType, kUsualColumn | kDataBrowserPropertyIsMutable, true},
};
const ColumnLook kEditableColumn = {-1, kDataBrowserTextType, kUsualColumn | kDataBrowserPropertyIsMutable, false};

const ColumnLook& LookOfKind(long kind)
{
    for (const ColumnLook& look : kColumnLooks) {
        if (look.kind == kind)
            return look;
    }
    return kEditableColumn;
}

}  // namespace

// --- Cells and row storage -------------------------------------------------------------------

CMac_TreeListItemCol::CMac_TreeListItemCol(long kind, CFStringRef text, int32_t value, COS_TLCellDataInfo* picture)
    : mPicture(picture), mValue(value), mKind(KeptKind(kind))
{
    SetText(text);
}

CMac_TreeListItemCol::CMac_TreeListItemCol(long kind, const UniChar* units, size_t length, int32_t value,
                                           COS_TLCellDataInfo* picture)
    : mPicture(picture), mValue(value), mKind(KeptKind(kind))
{
    SetUnits(units, length);
}

namespace {
size_t gTextScans = 0;
size_t gCellsEnded = 0;
}  // namespace

CMac_TreeListItemCol::CMac_TreeListItemCol(CMac_TreeListItemCol&& other) noexcept
    : mPicture(other.mPicture), mShown(other.mShown), mValue(other.mValue), mLength(other.mLength),
      mCapacity(other.mCapacity), mKind(other.mKind), mHasText(other.mHasText), mPlain(other.mPlain),
      mHasNul(other.mHasNul)
{
    if (mCapacity > kInlineUnits)
        mHeap = other.mHeap;
    else
        std::memcpy(mInline, other.mInline, sizeof mInline);
    other.mCapacity = kInlineUnits;
    other.mLength = 0;
    other.mHasText = false;
    other.mHasNul = false;
    other.mShown = nullptr;
}

size_t CMac_TreeListItemCol::CountCellsEnded()
{
    return gCellsEnded;
}

size_t CMac_TreeListItemCol::NulAt() const
{
    const UniChar* units = Units();
    return static_cast<size_t>(std::find(units, units + mLength, UniChar{0}) - units);
}

size_t CMac_TreeListItemCol::CountTextScans()
{
    return gTextScans;
}

CMac_TreeListItemCol::~CMac_TreeListItemCol()
{
    ++gCellsEnded;
    DropShown();
    if (mCapacity > kInlineUnits)
        delete[] mHeap;
}

void CMac_TreeListItemCol::DropShown()
{
    if (mShown != nullptr)
        CFRelease(mShown);
    mShown = nullptr;
}

bool CMac_TreeListItemCol::SetUnits(const UniChar* units, size_t length)
{
    if (units == nullptr) {
        DropShown();
        mHasText = false;
        mLength = 0;
        mHasNul = false;
        mPlain = true;
        return true;
    }
    if (length > UINT32_MAX - 1)
        return false;
    if (length > mCapacity) {
        // A text that outgrows the cell's room gets a block of its own, with some to spare.
        const size_t capacity = length + length / 4;
        auto* heap = new (std::nothrow) UniChar[capacity];
        if (heap == nullptr)
            return false;
        if (mCapacity > kInlineUnits)
            delete[] mHeap;
        mHeap = heap;
        mCapacity = static_cast<uint32_t>(capacity);
    }
    DropShown();
    UniChar* into = mCapacity > kInlineUnits ? mHeap : mInline;
    if (length > 0 && into != units)
        std::memmove(into, units, length * sizeof(UniChar));
    mLength = static_cast<uint32_t>(length);
    ++gTextScans;
    // Whether the text holds a NUL and whether a surrogate unit, in one pass four units at a
    // time without a branch per unit; only a text with a NUL (rare) is looked through again up
    // to its first one, as a surrogate after it does not count.
    bool nul = false;
    bool surrogate = false;
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        const uint64_t four = ZIM_FourUnits(into + i);
        nul |= ZIM_AnyZeroUnit(four);
        surrogate |= ZIM_AnySurrogateUnit(four);
    }
    for (; i < length; ++i) {
        const UniChar u = into[i];
        nul |= u == 0;
        surrogate |= static_cast<UniChar>(u - 0xD800) < 0x800;
    }
    if (nul) {
        UniChar* end = std::find(into, into + length, UniChar{0});
        surrogate = std::any_of(into, end, [](UniChar u) { return u >= 0xD800 && u <= 0xDFFF; });
    }
    mHasNul = nul;
    mPlain = !surrogate;
    mHasText = true;
    return true;
}

bool CMac_TreeListItemCol::SetText(CFStringRef text)
{
    if (text == nullptr)
        return SetUnits(nullptr, 0);
    const CFIndex length = CFStringGetLength(text);
    if (const UniChar* direct = CFStringGetCharactersPtr(text))
        return SetUnits(direct, static_cast<size_t>(length));
    std::vector<UniChar> units(static_cast<size_t>(length) + 1);   // never empty: an empty text is no null
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), units.data());
    return SetUnits(units.data(), static_cast<size_t>(length));
}

bool CMac_TreeListItemCol::SameUnits(const UniChar* units, size_t length) const
{
    if (units == nullptr || !mHasText)
        return units == nullptr && !mHasText;
    return length == mLength && std::equal(units, units + length, Units());
}

CFStringRef CMac_TreeListItemCol::Text()
{
    if (!mHasText)
        return nullptr;
    if (mShown == nullptr)
        mShown = CFStringCreateWithCharacters(nullptr, Units(), static_cast<CFIndex>(mLength));
    return mShown;
}

CMac_TreeListCells::~CMac_TreeListCells()
{
    for (size_t i = 0; i < mSize; ++i)
        mData[i].~CMac_TreeListItemCol();
    if (mOwned)
        ::operator delete(mData);
}

void CMac_TreeListCells::EndHoldersOnly()
{
    if (mOwned)
        return;   // a block of their own: the destructor ends them all and frees it
    if (mHolders != 0) {
        for (size_t i = 0; i < mSize; ++i)
            if ((mHolders & HolderBit(i)) != 0)
                mData[i].~CMac_TreeListItemCol();
    }
    mSize = 0;
}

bool CMac_TreeListCells::reserve(size_t count)
{
    if (count <= mCapacity)
        return true;
    auto* data = static_cast<CMac_TreeListItemCol*>(::operator new(count * sizeof(CMac_TreeListItemCol), std::nothrow));
    if (data == nullptr)
        return false;
    for (size_t i = 0; i < mSize; ++i) {
        new (&data[i]) CMac_TreeListItemCol(std::move(mData[i]));
        mData[i].~CMac_TreeListItemCol();
    }
    if (mOwned)
        ::operator delete(mData);
    mData = data;
    mCapacity = count;
    mOwned = true;
    return true;
}

bool CMac_TreeListCells::emplace_back(long kind, const UniChar* units, size_t length, int32_t value,
                                      COS_TLCellDataInfo* picture)
{
    if (mSize == mCapacity && !reserve(mCapacity < 4 ? 4 : mCapacity * 2))
        return false;
    new (&mData[mSize]) CMac_TreeListItemCol(kind, units, length, value, picture);
    NoteHolding(mSize, mData[mSize].Holding());
    ++mSize;
    return true;
}

CFStringRef CMac_TreeListCells::TextOf(size_t i)
{
    CFStringRef text = mData[i].Text();
    NoteHolding(i, text != nullptr);
    return text;
}

bool CMac_TreeListCells::SetTextOf(size_t i, CFStringRef text)
{
    const bool done = mData[i].SetText(text);
    NoteHolding(i, mData[i].Holding());
    return done;
}

bool CMac_TreeListCells::SetUnitsOf(size_t i, const UniChar* units, size_t length)
{
    const bool done = mData[i].SetUnits(units, length);
    NoteHolding(i, mData[i].Holding());
    return done;
}

bool CMac_TreeListCells::append_plain(const CMac_TreeListItemCol* plain, size_t count)
{
    if (count == 0)
        return true;
    if (mSize + count > mCapacity && !reserve(mSize + count))
        return false;
    // A cell that copies plainly holds nothing but its own bytes (its text in the cell, no
    // string, no block): the cells are copied as one run of bytes, the way a row's new cells
    // are made from the list's model cells.
    std::memcpy(static_cast<void*>(mData + mSize), static_cast<const void*>(plain),
                count * sizeof(CMac_TreeListItemCol));
    mSize += count;
    return true;
}

CMac_TreeListItemRow::CMac_TreeListItemRow(COS_DlogItem_Mac_TreeList* owner, void* cellRoom, size_t cellCapacity)
    : mOwner(owner), mCols(cellRoom, cellCapacity)
{
}

CMac_TreeListItemRow::~CMac_TreeListItemRow()
{
    if (mOwner != nullptr)
        mOwner->ForgetStorage(this);
    if (mRow != nullptr && mRow->mPlatformData == this)
        mRow->mPlatformData = nullptr;
}

CMac_TreeListItemCol* CMac_TreeListItemRow::Cell(long col)
{
    return col >= 0 && col < static_cast<long>(mCols.size()) ? &mCols[static_cast<size_t>(col)] : nullptr;
}

void ZIM_DisposeTreeListRowStorage(CMac_TreeListItemRow* storage)
{
    if (storage == nullptr)
        return;
    if (storage->mEmbedded)
        storage->~CMac_TreeListItemRow();
    else
        delete storage;
}

void ___DeleteMacPLItemData(void* storage)
{
    ZIM_DisposeTreeListRowStorage(static_cast<CMac_TreeListItemRow*>(storage));
}

// --- The list ---------------------------------------------------------------------------------

COS_DlogItem_Mac_TreeList::COS_DlogItem_Mac_TreeList(COS_Dlog* dialog, long itemNo)
    : COS_DlogItem_Uni_TreeList(dialog, itemNo)
{
    ZIM_SetTreeListRowDataDeleter(___DeleteMacPLItemData);
    if (LiveLists().empty() && (sPopupMenu == nullptr || !IsValidMenu(sPopupMenu))) {
        sPopupMenu = nullptr;
        if (CreateNewMenu(kTreeListPopupMenuID, 0, &sPopupMenu) == noErr)
            SetPopupSize(10);
    }
    LiveLists().insert(this);
}

COS_DlogItem_Mac_TreeList::~COS_DlogItem_Mac_TreeList()
{
    ZIM_ClearItemProperty(mControl);
    if (auto tagged = ListsByBrowser().find(mControl); tagged != ListsByBrowser().end() && tagged->second == this)
        ListsByBrowser().erase(tagged);
    gLastBrowser = LastBrowser();
    // Pictures still cached when the item ends without its de-initialisation (a window
    // disposed as a whole) are this list's handles: the base class cannot free them.
    for (long i = 0; i < mCellData.CountItems(); ++i)
        if (COS_TLCellDataInfo* entry = mCellData.Get(i); entry != nullptr && entry->mPicture != nullptr) {
            KillPictureOW(entry->mPicture);
            entry->mPicture = nullptr;
        }
    if (mPreparedEvent != nullptr) {
        // A queued copy would be delivered with this browser as its direct object.
        if (IsEventInQueue(GetCurrentEventQueue(), mPreparedEvent))
            RemoveEventFromQueue(GetCurrentEventQueue(), mPreparedEvent);
        ReleaseEvent(mPreparedEvent);
        mPreparedEvent = nullptr;
    }
    // The rows' storage goes first, taken from its rows: a row deleted with its storage would
    // have the storage looked up and taken out of the list one by one, for every row. Every row
    // the browser holds has storage of this list, so the same walk finds those rows. A row
    // that keeps no hidden rows goes right after its storage, in the one walk over the rows'
    // memory; one that keeps some waits until every storage is gone, as its hidden rows may
    // have storage later in the walk.
    std::vector<CMac_TreeListItemRow*> storage;
    storage.swap(mStorage);
    std::vector<PLItem*> left;
    for (CMac_TreeListItemRow* s : storage) {
        if (s == nullptr)
            continue;
        s->mOwner = nullptr;
        PLItem* row = s->mRow;
        bool deleteNow = false;
        if (row != nullptr && row->mPlatformData == s) {
            row->mPlatformData = nullptr;
            if (InBrowser(row)) {
                SetInBrowser(row, false);
                deleteNow = row->mHiddenChildren.CountItems() == 0;
                if (!deleteNow)
                    left.push_back(row);
            }
        }
        // Of the cells in a row's slot only those that ever held something are ended: the
        // others go unread with the slot.
        s->mCols.EndHoldersOnly();
        ZIM_DisposeTreeListRowStorage(s);
        if (deleteNow)
            DeletePLItem(row);
    }
    // Rows the browser still shows would be lost with it. Those from the list's pool go back
    // into it, which the base class gives back whole. Should any row of the browser have had
    // no storage here, the pool's marks and the other rows kept find it.
    if (mInBrowserCount != 0) {
        std::vector<void*> more;
        if (mRowPool != nullptr)
            mRowPool->Marked(more);
        more.insert(more.end(), mForeignRows.begin(), mForeignRows.end());
        for (void* at : more) {
            SetInBrowser(static_cast<PLItem*>(at), false);
            left.push_back(static_cast<PLItem*>(at));
        }
    }
    mForeignRows.clear();
    for (PLItem* row : left) {
        if (row->mHiddenChildren.CountItems() != 0)
            DeletePLItemArray(row->mHiddenChildren);
        DeletePLItem(row);
    }
    LiveLists().erase(this);
    if (LiveLists().empty() && sPopupMenu != nullptr) {
        if (IsValidMenu(sPopupMenu))
            DisposeMenu(sPopupMenu);
        sPopupMenu = nullptr;
    }
}

COS_DlogItem_Mac_TreeList* COS_DlogItem_Mac_TreeList::OfBrowser(ControlRef browser)
{
    // A control that is gone has no property, so it names no list.
    if (browser == nullptr || !IsValidControlHandle(browser))
        return nullptr;
    if (browser == gLastBrowser.browser)
        return gLastBrowser.list;
    auto tagged = ListsByBrowser().find(browser);
    if (tagged == ListsByBrowser().end())
        return nullptr;
    gLastBrowser = {browser, tagged->second};
    return tagged->second;
}

short COS_DlogItem_Mac_TreeList::IsLive(const void* list)
{
    return list != nullptr && LiveLists().count(list) != 0 ? 1 : 0;
}

short COS_DlogItem_Mac_TreeList::CreateOW(char*, long, long style, long top, long left, long bottom, long right)
{
    Rect frame{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
               static_cast<short>(right)};
    WindowRef window = GetWindowRef();
    OSStatus err = CreateDataBrowserControl(window, &frame, kDataBrowserListView, &mControl);
    if (err != noErr) {
        mControl = nullptr;
        return static_cast<short>(err);
    }
    ZIM_TagItemControl(this);
    ListsByBrowser()[mControl] = this;
    gLastBrowser = LastBrowser();
    AdvanceKeyboardFocus(window);
    ZIM_SetUpListBrowser(mControl, style);
    SetAutomaticControlDragTrackingEnabledForWindow(window, true);

    DataBrowserCallbacks callbacks = ZIM_ListCallbacks(TreeListData, TreeListCompare, TreeListNotification);
    callbacks.u.v1.acceptDragCallback = NewDataBrowserAcceptDragUPP(ZIM_TreeListAcceptDrag);
    callbacks.u.v1.receiveDragCallback = NewDataBrowserReceiveDragUPP(ZIM_TreeListReceiveDrag);
    callbacks.u.v1.addDragItemCallback = NewDataBrowserAddDragItemUPP(ZIM_TreeListAddDragItem);
    SetDataBrowserCallbacks(mControl, &callbacks);
    DataBrowserCustomCallbacks custom{};
    custom.version = kDataBrowserLatestCustomCallbacks;
    InitDataBrowserCustomCallbacks(&custom);
    custom.u.v1.hitTestCallback = NewDataBrowserHitTestUPP(ZIM_TreeListHitTest);
    custom.u.v1.trackingCallback = NewDataBrowserTrackingUPP(ZIM_TreeListTracking);
    custom.u.v1.drawItemCallback = NewDataBrowserDrawItemUPP(ZIM_TreeListDrawItem);
    custom.u.v1.dragRegionCallback = NewDataBrowserItemDragRgnUPP(ZIM_TreeListDragRegion);
    SetDataBrowserCustomCallbacks(mControl, &custom);

    static const EventHandlerUPP sHandler = NewEventHandlerUPP(TreeListControlEvent);
    const EventTypeSpec events[] = {{kEventClassControl, kEventControlClick},
                                    {kEventClassCommand, kEventCommandUpdateStatus},
                                    {kEventClassControl, kEventControlDraw},
                                    {kEventClassControl, kEventControlBoundsChanged},
                                    {kEventClassControl, kEventControlDragLeave}};
    InstallControlEventHandler(mControl, sHandler, 5, events, this, nullptr);
    ControlKeyFilterUPP filter = TreeListKeyFilter;
    SetControlData(mControl, kControlListBoxPart, kControlListBoxKeyFilterTag, sizeof filter, &filter);
    ZIM_FinishListBrowser(mControl, this);

    // The event posted on selection changes: a control hit on this browser carrying the
    // user data (1, 1000), which the dialog window reports as a tree-list action.
    err = CreateEvent(nullptr, kEventClassControl, kEventControlHit, GetCurrentEventTime(), kEventAttributeNone,
                      &mPreparedEvent);
    if (err != noErr)
        return static_cast<short>(err);
    ControlRef control = mControl;
    SetEventParameter(mPreparedEvent, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    const int32_t userData[2] = {1, 1000};
    SetEventParameter(mPreparedEvent, QMFourChar("usrd"), typeVoidPtr, sizeof userData, userData);
    return 0;
}

long COS_DlogItem_Mac_TreeList::InsertColumnOW(char* title, TreeListColType kindValue, long width, long options)
{
    if (mControl == nullptr)
        return errUnknownControl;
    long kind = static_cast<long>(kindValue);
    DataBrowserPropertyID property = kListColumnProperty + static_cast<DataBrowserPropertyID>(mColCount);
    DataBrowserListViewColumnDesc desc{};
    desc.propertyDesc.propertyID = property;
    const ColumnLook& look = LookOfKind(kind);
    desc.propertyDesc.propertyType = look.type;
    desc.propertyDesc.propertyFlags = look.flags;
    if (look.iconHeader)
        desc.headerBtnDesc.btnContentInfo.contentType = kContentIconRef;
    if ((options & 2) != 0)
        desc.propertyDesc.propertyFlags |= kDataBrowserListViewSortableColumn | kDataBrowserListViewSelectionColumn;
    desc.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    desc.headerBtnDesc.maximumWidth = 32000;
    desc.headerBtnDesc.titleOffset = -9;
    desc.headerBtnDesc.titleString = ZIM_CopyItemTitle(title);
    ZIM_ItemFontStyle(mDlog != nullptr && (mDlog->GetOpenFlags() & kDlogOpen_SmallFont) != 0,
                      desc.headerBtnDesc.btnFontStyle);
    COSErr err;
    err = static_cast<short>(AddDataBrowserListViewColumn(mControl, &desc, kDataBrowserListViewAppendColumn));
    CFRelease(desc.headerBtnDesc.titleString);
    if (err != 0) {
        err.LogOSErr();
        return err;   // no column: the count and the kinds stay as they were
    }
    ++mColCount;
    mKinds.push_back(kind);
    if ((options & 1) != 0)
        mResizable.Remember(mControl, static_cast<long>(property), width);
    SetDataBrowserTableViewGeometry(mControl, true, false);
    SetDataBrowserTableViewNamedColumnWidth(mControl, property, static_cast<UInt16>(width));
    if (kind < kTLKind_TreeText || kind > kTLKind_TreePictureText)
        return 0;
    COSErr disclosure;
    disclosure = static_cast<short>(SetDataBrowserListViewDisclosureColumn(mControl, property, true));
    if (disclosure != 0)
        disclosure.LogOSErr();
    SetDataBrowserTarget(mControl, property);
    return disclosure;
}

short COS_DlogItem_Mac_TreeList::SetColumnHeaderTitleOW(CWString& title, long col)
{
    if (mControl == nullptr || col < 0 || col >= mColCount)
        return static_cast<short>(errDataBrowserPropertyNotFound);
    DataBrowserPropertyID property = kListColumnProperty + static_cast<DataBrowserPropertyID>(col);
    DataBrowserListViewHeaderDesc desc{};
    desc.version = kDataBrowserListViewLatestHeaderDesc;
    OSStatus err = GetDataBrowserListViewHeaderDesc(mControl, property, &desc);
    if (err != noErr)
        return static_cast<short>(err);
    if (desc.titleString != nullptr)
        CFRelease(desc.titleString);
    desc.titleString = ZIM_CFStringFromWide(title);
    err = SetDataBrowserListViewHeaderDesc(mControl, property, &desc);
    CFRelease(desc.titleString);
    return static_cast<short>(err);
}

long COS_DlogItem_Mac_TreeList::KindOf(long col) const
{
    return col >= 0 && col < static_cast<long>(mKinds.size()) ? mKinds[static_cast<size_t>(col)] : kTLKind_Text;
}

CMac_TreeListItemRow* COS_DlogItem_Mac_TreeList::Storage(PLItem* row)
{
    if (row == nullptr || row->mPlatformData == nullptr)
        return nullptr;
    // Storage is only ever set by a list on its own rows and taken off the row when it goes,
    // so the storage names its list and row: it is this list's when both match.
    auto* storage = static_cast<CMac_TreeListItemRow*>(row->mPlatformData);
    return storage->mOwner == this && storage->mRow == row ? storage : nullptr;
}

PLItem* COS_DlogItem_Mac_TreeList::RowOfID(DataBrowserItemID id)
{
    auto* row = reinterpret_cast<PLItem*>(id);
    return row != nullptr && InBrowser(row) ? row : nullptr;
}

bool COS_DlogItem_Mac_TreeList::InBrowser(PLItem* row)
{
    // A pooled row's mark is read only once the pool tells the address is one of its rows: a
    // stale or foreign address is never read through.
    if (mRowPool != nullptr && mRowPool->Holds(row))
        return CTreeListRowPool::Mark(row);
    return !mForeignRows.empty() && mForeignRows.count(row) != 0;
}

void COS_DlogItem_Mac_TreeList::SetInBrowser(PLItem* row, bool in)
{
    bool changed = false;
    if (mRowPool != nullptr && mRowPool->Holds(row)) {
        changed = CTreeListRowPool::Mark(row) != in;
        CTreeListRowPool::SetMark(row, in);
    } else if (in) {
        changed = mForeignRows.insert(row).second;
    } else {
        changed = mForeignRows.erase(row) != 0;
    }
    if (changed && in)
        ++mInBrowserCount;
    else if (changed)
        --mInBrowserCount;
}

void COS_DlogItem_Mac_TreeList::ForgetRow(PLItem* row)
{
    // The browser removes a container's rows before the container: the parent is still there.
    if (InBrowser(row))
        if (long* counted = ChildCount(row->mParent); counted != nullptr && *counted > 0)
            --*counted;
    SetInBrowser(row, false);
}

long* COS_DlogItem_Mac_TreeList::ChildCount(PLItem* parent)
{
    if (parent == nullptr)
        return &mTopRows;
    // A parent the browser does not hold has no rows in it; its storage is read only when it does.
    if (!InBrowser(parent))
        return nullptr;
    CMac_TreeListItemRow* storage = Storage(parent);
    return storage != nullptr ? &storage->mChildRows : nullptr;
}

namespace {
// Where the cells start after the storage in a row's slot.
constexpr size_t kCellsAt = (sizeof(CMac_TreeListItemRow) + alignof(CMac_TreeListItemCol) - 1) &
                            ~(alignof(CMac_TreeListItemCol) - 1);
}  // namespace

size_t COS_DlogItem_Mac_TreeList::PlatformRowBytes()
{
    mPooledCells = static_cast<size_t>(mColCount > 0 ? mColCount : 1);
    return kCellsAt + mPooledCells * sizeof(CMac_TreeListItemCol);
}

CMac_TreeListItemRow* COS_DlogItem_Mac_TreeList::NewStorage(PLItem* row)
{
    // A row of the list's own pool without storage of anyone's has the room for it in its slot.
    char* room = nullptr;
    if (row->mPlatformData == nullptr && mRowPool != nullptr && mRowPool->Holds(row))
        room = static_cast<char*>(CTreeListRowPool::Extra(row, kCellsAt + mPooledCells * sizeof(CMac_TreeListItemCol)));
    CMac_TreeListItemRow* storage =
        room != nullptr ? new (room) CMac_TreeListItemRow(this, room + kCellsAt, mPooledCells)
                        : new (std::nothrow) CMac_TreeListItemRow(this);
    if (storage == nullptr)
        return nullptr;
    storage->mEmbedded = room != nullptr;
    storage->mRow = row;
    storage->mIndex = mStorage.size();
    mStorage.push_back(storage);
    row->mPlatformData = storage;
    return storage;
}

void COS_DlogItem_Mac_TreeList::ForgetStorage(CMac_TreeListItemRow* storage)
{
    if (storage->mHeld != 0)
        mHeldRows.erase(std::remove(mHeldRows.begin(), mHeldRows.end(), storage->mRow), mHeldRows.end());
    if (storage->mIndex >= mStorage.size() || mStorage[storage->mIndex] != storage)
        return;
    mStorage[storage->mIndex] = nullptr;
    // Compacted now and then as well, so that a list whose rows come and go stays small.
    if (++mStorageHoles > 64 && mStorageHoles * 2 > mStorage.size())
        CompactStorage();
}

void COS_DlogItem_Mac_TreeList::CompactStorage()
{
    if (mStorageHoles == 0)
        return;
    size_t kept = 0;
    for (CMac_TreeListItemRow* storage : mStorage) {
        if (storage == nullptr)
            continue;
        storage->mIndex = kept;
        mStorage[kept++] = storage;
    }
    mStorage.resize(kept);
    mStorageHoles = 0;
}

void COS_DlogItem_Mac_TreeList::HoldCellUpdatesOW(short hold)
{
    if (hold == 0)
        TellHeldRows();
}

void COS_DlogItem_Mac_TreeList::TellHeldRows()
{
    // The lists are kept from one release to the next (a release comes with every row added
    // and every row written while held): taken out while in use, so that a release the browser
    // sets off meanwhile makes lists of its own.
    std::vector<HeldRow> held;
    held.swap(mTellHeld);
    held.clear();
    for (PLItem* row : mHeldRows) {
        CMac_TreeListItemRow* storage = Storage(row);
        if (storage == nullptr)
            continue;
        const short how = storage->mHeld;
        storage->mHeld = 0;
        // A row the browser no longer holds (kept hidden under a closed container) is not told.
        if (how == kHeldWritten && RowOfID(IdOf(row)) != nullptr)
            held.push_back({row, storage->mHeldProperty});
    }
    mHeldRows.clear();
    std::vector<DataBrowserItemID> ids;
    ids.swap(mTellIds);
    // Neighbours with one parent and one written column are told in one call.
    for (size_t first = 0; mControl != nullptr && first < held.size();) {
        const HeldRow& lead = held[first];
        size_t end = first;
        ids.clear();
        while (end < held.size() && held[end].row->mParent == lead.row->mParent &&
               held[end].property == lead.property)
            ids.push_back(IdOf(held[end++].row));
        UpdateDataBrowserItems(mControl, IdOf(lead.row->mParent), static_cast<UInt32>(ids.size()), ids.data(),
                               kDataBrowserItemNoProperty, lead.property);
        first = end;
    }
    if (held.capacity() > mTellHeld.capacity())
        held.swap(mTellHeld);
    if (ids.capacity() > mTellIds.capacity())
        ids.swap(mTellIds);
}

OSStatus COS_DlogItem_Mac_TreeList::UpdateCell(PLItem* row, long col)
{
    if (mControl == nullptr)
        return noErr;
    DataBrowserItemID id = IdOf(row);
    return UpdateDataBrowserItems(mControl, IdOf(row->mParent), 1, &id, 0,
                                  kListColumnProperty + static_cast<DataBrowserPropertyID>(col));
}

short COS_DlogItem_Mac_TreeList::WriteCell(PLItem* row, long col, int what, const ZIM_CellUnits& text, long value,
                                           COS_TLCellDataInfo* picture)
{
    CMac_TreeListItemRow* storage = Storage(row);
    if (storage == nullptr || col < 0)
        return 0;
    // Missing cells up to the column take the written column's kind and the new content.
    const bool made = static_cast<long>(storage->mCols.size()) <= col;
    if (made && !storage->mCols.reserve(static_cast<size_t>(col) + 1))
        return static_cast<short>(memFullErr);
    while (static_cast<long>(storage->mCols.size()) <= col) {
        const long kind = KindOf(col);
        if (what == kWriteText)
            storage->mCols.emplace_back(kind, text.units, text.length, 1, nullptr);
        else if (what == kWriteValue)
            storage->mCols.emplace_back(kind, nullptr, 0, static_cast<int32_t>(value), nullptr);
        else
            storage->mCols.emplace_back(kind, nullptr, 0, 0, picture);
    }
    CMac_TreeListItemCol* cell = storage->Cell(col);
    bool changed = made;
    auto take = [&changed](auto& field, auto now) {
        changed = changed || field != now;
        field = now;
    };
    if (what == kWriteText) {
        if (cell->mKind == kTLKind_Check || cell->mKind == kTLKind_Popup) {
            take(cell->mValue, static_cast<int32_t>(NumberOf(text)));
        } else {
            changed = changed || !cell->HasText() || text.units == nullptr || !cell->SameUnits(text.units, text.length);
            if (!storage->mCols.SetUnitsOf(static_cast<size_t>(col), text.units, text.length))
                return static_cast<short>(memFullErr);
        }
    } else if (what == kWriteValue) {
        take(cell->mValue, static_cast<int32_t>(value));
    } else {
        take(cell->mPicture, picture);
    }
    // A cell written as it was shows nothing new: the browser is not told (nor re-sorts or
    // redraws the row for it).
    if (!changed)
        return 0;
    if (GetHeldUpdates() == 0)
        return static_cast<short>(UpdateCell(row, col));
    if (storage->mHeld == kHeldAdded)
        return 0;   // added while held: the add itself tells the browser of the row
    const DataBrowserPropertyID property = kListColumnProperty + static_cast<DataBrowserPropertyID>(col);
    if (storage->mHeld == 0) {
        storage->mHeld = kHeldWritten;
        storage->mHeldProperty = property;
        mHeldRows.push_back(row);
    } else if (storage->mHeldProperty != property) {
        storage->mHeldProperty = kDataBrowserItemNoProperty;   // more than one column: the row
    }
    return 0;
}

short COS_DlogItem_Mac_TreeList::SetPictureOW(PLItem* row, long col, COS_TLCellDataInfo* picture)
{
    return WriteCell(row, col, kWritePicture, ZIM_CellUnits{}, 0, picture);
}

short COS_DlogItem_Mac_TreeList::SetColValueOW(long value, PLItem* row, long col)
{
    return WriteCell(row, col, kWriteValue, ZIM_CellUnits{}, value, nullptr);
}

short COS_DlogItem_Mac_TreeList::SetColTextOW(char* text, PLItem* row, long col, long)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingMacRoman);
    ZIM_CellUnits units;   // none when the string could not be made
    std::vector<UniChar> copy;
    if (s != nullptr) {
        units.length = static_cast<size_t>(CFStringGetLength(s));
        units.units = CFStringGetCharactersPtr(s);
        if (units.units == nullptr) {
            copy.resize(units.length + 1);
            CFStringGetCharacters(s, CFRangeMake(0, static_cast<CFIndex>(units.length)), copy.data());
            units.units = copy.data();
        }
    }
    short err = WriteCell(row, col, kWriteText, units, 0, nullptr);
    if (s != nullptr)
        CFRelease(s);
    return err;
}

short COS_DlogItem_Mac_TreeList::SetColTextOW(CWString& text, PLItem* row, long col, long)
{
    // The units up to the first NUL, read where the wide string keeps them.
    static const UniChar kNone[1] = {0};
    const auto* chars = reinterpret_cast<const UniChar*>(text.Get());
    ZIM_CellUnits units{chars != nullptr ? chars : kNone, 0};
    while (units.units[units.length] != 0)
        ++units.length;
    return WriteCell(row, col, kWriteText, units, 0, nullptr);
}

short COS_DlogItem_Mac_TreeList::SetColTextUnitsOW(const unsigned short* units, long length, PLItem* row, long col)
{
    static const UniChar kNone[1] = {0};
    const auto* chars = reinterpret_cast<const UniChar*>(units);
    ZIM_CellUnits text{chars != nullptr ? chars : kNone, 0};
    const size_t most = chars != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
    while (text.length + 4 <= most && !ZIM_AnyZeroUnit(ZIM_FourUnits(text.units + text.length)))
        text.length += 4;
    while (text.length < most && text.units[text.length] != 0)
        ++text.length;
    return WriteCell(row, col, kWriteText, text, 0, nullptr);
}

namespace {

// The cell's text as shown: check and popup cells show their value.
CFStringRef CellText(CMac_TreeListItemRow* storage, long col)
{
    CMac_TreeListItemCol* cell = storage->Cell(col);
    if (cell->mKind == kTLKind_Check || cell->mKind == kTLKind_Popup) {
        char number[32];
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(cell->mValue));
        return CFStringCreateWithCString(nullptr, number, kCFStringEncodingASCII);
    }
    CFStringRef text = storage->mCols.TextOf(static_cast<size_t>(col));
    if (text != nullptr)
        CFRetain(text);
    return text;
}

}  // namespace

short COS_DlogItem_Mac_TreeList::GetColTextOW(CString& text, PLItem* row, long col)
{
    CMac_TreeListItemRow* storage = Storage(row);
    CMac_TreeListItemCol* cell = storage != nullptr ? storage->Cell(col) : nullptr;
    if (cell == nullptr)
        return 0;
    CFStringRef s = CellText(storage, col);
    ZIM_CFStringToMacRoman(s, text);
    if (s != nullptr)
        CFRelease(s);
    return 0;
}

short COS_DlogItem_Mac_TreeList::GetColTextOW(CWString& text, PLItem* row, long col)
{
    CMac_TreeListItemRow* storage = Storage(row);
    CMac_TreeListItemCol* cell = storage != nullptr ? storage->Cell(col) : nullptr;
    if (cell == nullptr)
        return 0;
    if (cell->mKind != kTLKind_Check && cell->mKind != kTLKind_Popup) {
        // Read where it is, as the sort does for every compare.
        static unsigned short kNone[1] = {0};
        if (cell->HasText() && cell->TextLength() > 0)
            text.Set(const_cast<unsigned short*>(reinterpret_cast<const unsigned short*>(cell->Units())),
                     static_cast<long>(cell->TextLength()));
        else
            text.Set(kNone, 0);
        return 0;
    }
    CFStringRef s = CellText(storage, col);
    ZIM_CFStringToWide(s, text);
    if (s != nullptr)
        CFRelease(s);
    return 0;
}

namespace {

// The cell's units as ColTextUnitsOW and ColTextPlainUnitsOW hand them out; false for a cell
// shown as its value.
bool CellUnits(CMac_TreeListItemCol* cell, const unsigned short*& units, long& length)
{
    units = nullptr;
    length = 0;
    if (cell == nullptr)
        return true;   // read as an empty text, as GetColTextOW leaves it
    if (cell->mKind == kTLKind_Check || cell->mKind == kTLKind_Popup)
        return false;  // shown as its value, made as text on demand
    if (!cell->HasText() || cell->TextLength() == 0)
        return true;
    // The wide copy GetColTextOW makes ends at a first NUL: so does the text read here.
    units = reinterpret_cast<const unsigned short*>(cell->Units());
    length = static_cast<long>(cell->LengthToNul());
    return true;
}

}  // namespace

bool COS_DlogItem_Mac_TreeList::ColTextUnitsOW(PLItem* row, long col, const unsigned short*& units, long& length)
{
    CMac_TreeListItemRow* storage = Storage(row);
    return CellUnits(storage != nullptr ? storage->Cell(col) : nullptr, units, length);
}

bool COS_DlogItem_Mac_TreeList::ColTextPlainUnitsOW(PLItem* row, long col, const unsigned short*& units,
                                                    long& length, bool& plain)
{
    // Asked for both rows of every compare of a sort: the cell is looked up once.
    CMac_TreeListItemRow* storage = Storage(row);
    CMac_TreeListItemCol* cell = storage != nullptr ? storage->Cell(col) : nullptr;
    if (!CellUnits(cell, units, length))
        return false;
    plain = cell == nullptr || !cell->HasText() || cell->Plain();
    return true;
}

long COS_DlogItem_Mac_TreeList::GetColValueOW(PLItem* row, long col)
{
    CMac_TreeListItemRow* storage = Storage(row);
    CMac_TreeListItemCol* cell = storage != nullptr ? storage->Cell(col) : nullptr;
    return cell != nullptr ? cell->mValue : 0;
}

std::vector<PLItem*> COS_DlogItem_Mac_TreeList::RowsOf(PLItem* container, long flags)
{
    std::vector<PLItem*> rows;
    if (mControl == nullptr)
        return rows;
    ++mRowListings;
    Handle items = NewHandle(0);
    if (items == nullptr)
        return rows;
    if (GetDataBrowserItems(mControl, IdOf(container), (flags & kTLItems_Descendants) != 0,
                            (flags & kTLItems_Selected) != 0 ? kDataBrowserItemIsSelected : kDataBrowserItemAnyState,
                            items) == noErr) {
        size_t count = static_cast<size_t>(GetHandleSize(items)) / sizeof(DataBrowserItemID);
        std::vector<DataBrowserItemID> ids(count);
        if (count > 0)
            std::memcpy(ids.data(), *items, count * sizeof(DataBrowserItemID));
        for (DataBrowserItemID id : ids)
            if (PLItem* row = RowOfID(id))
                rows.push_back(row);
    }
    DisposeHandle(items);
    return rows;
}

PLItem* COS_DlogItem_Mac_TreeList::AddRowOW(PLItem* parent, long position, short, PLItem* row)
{
    if (row == nullptr || mControl == nullptr)
        return nullptr;
    row->mParent = parent;
    if (Storage(row) == nullptr && NewStorage(row) == nullptr)
        return nullptr;
    // The siblings are listed only when some of them move; a row added last (the common case,
    // a list filled in order) only needs their number.
    auto shiftFrom = [&](long from) {
        for (PLItem* sibling : RowsOf(parent, 0))
            if (sibling != row && sibling->mPosition >= from)
                ++sibling->mPosition;
    };
    if (position == kTLPos_Remembered && row->mPosition > 0) {
        shiftFrom(row->mPosition);   // back at its remembered place
    } else if (position == kTLPos_First) {
        row->mPosition = 1;
        shiftFrom(1);
    } else if (position >= 0) {
        row->mPosition = position + 1;
        shiftFrom(position + 1);
    } else {
        // The list counts the rows the browser holds under each parent, so that a row appended
        // does not ask the browser for their number.
        UInt32 count = 0;
        if (long* counted = ChildCount(parent))
            count = static_cast<UInt32>(*counted);
        else if (parent != nullptr && InBrowser(parent) &&
                 GetDataBrowserItemCount(mControl, IdOf(parent), false, kDataBrowserItemAnyState, &count) != noErr)
            count = 0;
        row->mPosition = static_cast<long>(count) + 1;
    }
    SetInBrowser(row, true);
    DataBrowserItemID id = IdOf(row);
    OSStatus added = AddDataBrowserItems(mControl, IdOf(parent), 1, &id, 0);
    if (added != noErr && added != errDataBrowserItemNotAdded) {
        SetInBrowser(row, false);
        return nullptr;
    }
    if (added == noErr)
        if (long* counted = ChildCount(parent))
            ++*counted;
    // The browser sorts the row in when its order is next read, by then with the texts the
    // caller fills it with; it is not placed here as well. For the same reason the cells a
    // holder of the updates writes into the row before the release are no further change.
    CMac_TreeListItemRow* storage = Storage(row);
    if (storage != nullptr && added == noErr && GetHeldUpdates() > 0) {
        if (storage->mHeld == 0)
            mHeldRows.push_back(row);
        storage->mHeld = kHeldAdded;
    }
    // Cells that find no memory are made when first written.
    if (storage != nullptr && !storage->mCols.reserve(static_cast<size_t>(mColCount)))
        storage = nullptr;
    if (storage != nullptr && !MakeNewCells())
        storage = nullptr;
    if (storage != nullptr && storage->mCols.size() < mNewCells.size())
        storage->mCols.append_plain(mNewCells.data() + storage->mCols.size(),
                                    mNewCells.size() - storage->mCols.size());
    return row;
}

bool COS_DlogItem_Mac_TreeList::MakeNewCells()
{
    if (mNewCells.size() == static_cast<size_t>(mColCount))
        return true;
    static const UniChar kBlank[] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::vector<CMac_TreeListItemCol> cells;
    cells.reserve(static_cast<size_t>(mColCount));
    for (long col = 0; col < mColCount; ++col) {
        long kind = KindOf(col);
        if (kind == kTLKind_Popup)
            cells.emplace_back(kind, nullptr, 0, 1, nullptr);
        else if (kind == kTLKind_Check)
            cells.emplace_back(kind, nullptr, 0, 0, nullptr);
        else
            cells.emplace_back(kind, kBlank, sizeof kBlank / sizeof kBlank[0], 0, nullptr);
        if (!cells.back().CopiesPlainly())
            return false;
    }
    mNewCells.swap(cells);
    return true;
}

void COS_DlogItem_Mac_TreeList::DeleteRowOW(PLItem* row)
{
    if (row == nullptr || mControl == nullptr || RowOfID(IdOf(row)) == nullptr)
        return;
    DataBrowserItemID id = IdOf(row);
    RemoveDataBrowserItems(mControl, IdOf(row->mParent), 1, &id, 0);
}

short COS_DlogItem_Mac_TreeList::SetRowDataOW(PLItem* row, long value)
{
    CMac_TreeListItemRow* storage = Storage(row);
    if (storage == nullptr)
        return kZIMErr_NotFound;
    storage->mDataValue = value;
    return 0;
}

long COS_DlogItem_Mac_TreeList::GetRowDataOW(PLItem* row)
{
    CMac_TreeListItemRow* storage = Storage(row);
    return storage != nullptr ? storage->mDataValue : 0;
}

long COS_DlogItem_Mac_TreeList::CountRowsOW(PLItem* row, long flags)
{
    // The rows the browser holds directly in a container are counted as they come and go:
    // their number needs no list of them (asked for on the timer, of a list of thousands).
    if ((flags & (kTLItems_Descendants | kTLItems_Selected)) == 0 && mControl != nullptr)
        if (const long* counted = ChildCount(row))
            return *counted;
    return static_cast<long>(RowsOf(row, flags).size());
}

short COS_DlogItem_Mac_TreeList::SelOnlyThisRowOW(PLItem* row)
{
    if (mControl == nullptr || RowOfID(IdOf(row)) == nullptr)
        return static_cast<short>(errDataBrowserItemNotFound);
    DataBrowserItemID id = IdOf(row);
    OSStatus err = SetDataBrowserSelectedItems(mControl, 1, &id, kDataBrowserItemsAssign);
    SelRowOW(row);
    return static_cast<short>(err);
}

short COS_DlogItem_Mac_TreeList::SelRowOW(PLItem* row)
{
    if (mControl == nullptr || RowOfID(IdOf(row)) == nullptr)
        return 0;
    if ((mStyle & 1) == 0)
        for (PLItem* other : RowsOf(nullptr, kTLItems_Descendants | kTLItems_Selected))
            if (other != row)
                UnSelRow(other);
    if (!IsRowSelectedOW(row)) {
        DataBrowserItemID id = IdOf(row);
        return static_cast<short>(SetDataBrowserSelectedItems(mControl, 1, &id, kDataBrowserItemsAdd));
    }
    return 0;
}

short COS_DlogItem_Mac_TreeList::UnSelRowOW(PLItem* row)
{
    if (mControl == nullptr || !IsRowSelectedOW(row))
        return 0;
    DataBrowserItemID id = IdOf(row);
    return static_cast<short>(SetDataBrowserSelectedItems(mControl, 1, &id, kDataBrowserItemsRemove));
}

short COS_DlogItem_Mac_TreeList::UnSelAllRowsOW()
{
    for (PLItem* row : RowsOf(nullptr, kTLItems_Descendants | kTLItems_Selected))
        if (RowOfID(IdOf(row)) != nullptr)
            UnSelRow(row);
    return 0;
}

short COS_DlogItem_Mac_TreeList::IsRowSelectedOW(PLItem* row)
{
    return mControl != nullptr && RowOfID(IdOf(row)) != nullptr && IsDataBrowserItemSelected(mControl, IdOf(row))
               ? 1
               : 0;
}

void COS_DlogItem_Mac_TreeList::SetupNextItemsOW(PLItem* container, long flags)
{
    if (container != nullptr && container->mState == kTLItem_Plain)
        return;
    if (mControl == nullptr)
        return;
    ++mRowListings;
    // Asked item by item: no handle or lists are made for the rows gathered.
    auto gather = [](DataBrowserItemID id, DataBrowserItemState, void* data) {
        auto* list = static_cast<COS_DlogItem_Mac_TreeList*>(data);
        if (PLItem* row = list->RowOfID(id))
            list->AddIterationRow(row);
    };
    ForEachDataBrowserItem(mControl, IdOf(container), (flags & kTLItems_Descendants) != 0,
                           (flags & kTLItems_Selected) != 0 ? kDataBrowserItemIsSelected : kDataBrowserItemAnyState,
                           gather, this);
}

short COS_DlogItem_Mac_TreeList::OpenContainerRemoteOW(PLItem* row)
{
    if (mControl == nullptr || RowOfID(IdOf(row)) == nullptr)
        return 0;
    return static_cast<short>(OpenDataBrowserContainer(mControl, IdOf(row)));
}

short COS_DlogItem_Mac_TreeList::CloseContainerOW(PLItem* row)
{
    if (mControl == nullptr || RowOfID(IdOf(row)) == nullptr)
        return 0;
    return static_cast<short>(CloseDataBrowserContainer(mControl, IdOf(row)));
}

short COS_DlogItem_Mac_TreeList::DuplicatePLItemOW(PLItem* target, PLItem* source)
{
    if (target == nullptr || source == nullptr)
        return kZIMErr_ParamErr;
    target->mPosition = 0;
    if (Storage(target) != nullptr)
        ZIM_DisposeTreeListRowStorage(Storage(target));
    target->mPlatformData = nullptr;
    auto* from = static_cast<CMac_TreeListItemRow*>(source->mPlatformData);
    if (from == nullptr || from->mRow != source)
        return 0;   // nothing of ours to copy
    CMac_TreeListItemRow* copy = NewStorage(target);
    if (copy == nullptr)
        return static_cast<short>(memFullErr);
    copy->mDataValue = from->mDataValue;
    copy->mSelected = from->mSelected;
    if (!copy->mCols.reserve(from->mCols.size()))
        return static_cast<short>(memFullErr);
    for (const auto& cell : from->mCols) {
        COS_TLCellDataInfo* picture = nullptr;
        if (cell.mPicture != nullptr) {
            picture = new (std::nothrow) COS_TLCellDataInfo;
            if (picture == nullptr)
                return static_cast<short>(memFullErr);
            picture->mResID = cell.mPicture->mResID;
            picture->mPictureNo = cell.mPicture->mPictureNo;
            picture->mPicture = cell.mPicture->mPicture;
            mCellData.Add(picture);   // the picture cache owns it
        }
        copy->mCols.emplace_back(cell.mKind, cell.HasText() ? cell.Units() : nullptr, cell.TextLength(), cell.mValue,
                                 picture);
    }
    return 0;
}

short COS_DlogItem_Mac_TreeList::IsContainerOpenOW(PLItem* row)
{
    DataBrowserItemState state = 0;
    if (mControl == nullptr || RowOfID(IdOf(row)) == nullptr ||
        GetDataBrowserItemState(mControl, IdOf(row), &state) != noErr)
        return 0;
    return (state & kDataBrowserContainerIsOpen) != 0 ? 1 : 0;
}

short COS_DlogItem_Mac_TreeList::EnsureVisibleOW(PLItem* row)
{
    if (mControl == nullptr || RowOfID(IdOf(row)) == nullptr)
        return 0;
    return static_cast<short>(
        RevealDataBrowserItem(mControl, IdOf(row), kListColumnProperty, kDataBrowserRevealWithoutSelecting));
}

short COS_DlogItem_Mac_TreeList::SortListOW(PLItem* container, long col, short ascending)
{
    if (mControl == nullptr)
        return 0;
    SetDataBrowserSortProperty(mControl, kListColumnProperty + static_cast<DataBrowserPropertyID>(col));
    SetDataBrowserSortOrder(mControl, ascending != 0 ? kDataBrowserOrderIncreasing : kDataBrowserOrderDecreasing);
    return static_cast<short>(SortDataBrowserContainer(mControl, IdOf(container), true));
}

// --- Index-based forms --------------------------------------------------------------------------

CMac_TreeListItemRow* COS_DlogItem_Mac_TreeList::GetMac_ListItemRow(long index)
{
    CompactStorage();
    if (index <= 0)
        index = GetFirstSelectionOW();
    if (index < 0 || index >= static_cast<long>(mStorage.size()))
        return nullptr;
    return mStorage[static_cast<size_t>(index)];
}

long COS_DlogItem_Mac_TreeList::GetRowDataValueOW(long index)
{
    CMac_TreeListItemRow* storage = GetMac_ListItemRow(index);
    return storage != nullptr ? storage->mDataValue : 0;
}

short COS_DlogItem_Mac_TreeList::SetRowDataValueOW(long index, long value)
{
    if (CMac_TreeListItemRow* storage = GetMac_ListItemRow(index))
        storage->mDataValue = value;
    return 0;
}

long COS_DlogItem_Mac_TreeList::GetFirstSelectionOW()
{
    return GetNextSelectionOW(-1);
}

long COS_DlogItem_Mac_TreeList::GetNextSelectionOW(long after)
{
    CompactStorage();
    return ZIM_NextSelectedRow(mStorage, after);
}

// The storage knows its row, so the index forms act on that row.
short COS_DlogItem_Mac_TreeList::IsRowSelectedOW(long index)
{
    CMac_TreeListItemRow* storage = GetMac_ListItemRow(index);
    return storage != nullptr ? IsRowSelectedOW(storage->mRow) : 0;
}

short COS_DlogItem_Mac_TreeList::ShowRowOW(long index)
{
    CMac_TreeListItemRow* storage = GetMac_ListItemRow(index);
    return storage != nullptr ? EnsureVisibleOW(storage->mRow) : 0;
}

void COS_DlogItem_Mac_TreeList::DrawControlInCurrentPort()
{
    if (mControl != nullptr)
        ZIM_DrawControlInCurrentPort(mControl);
}
