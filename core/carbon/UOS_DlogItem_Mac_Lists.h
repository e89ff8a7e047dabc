// UOS_DlogItem_Mac_Lists.h — the list kinds on the data browser: the multi-column list
// (COS_DlogItem_Mac_List), the tree of texts (COS_DlogItem_Mac_Tree) and the outline list
// (COS_DlogItem_Mac_TreeList) with its rows' cells, in-place edits, custom-drawn check-box,
// popup and picture cells, the shared popup menu and row drags.
#pragma once
#include <Carbon/Carbon.h>

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "dialog/ZIM_TreeListCellInfo.h"
#include "carbon/ZIM_ListCells.h"

class CString;
class CWString;

// Columns are the browser properties from this number on; the tree list's hierarchical
// first column makes it the browser's target, so the callbacks take it for no row.
enum : DataBrowserPropertyID { kListColumnProperty = 10000 };

// --- The multi-column list ---------------------------------------------------------------------

class CMac_ListItemCol {
public:
    explicit CMac_ListItemCol(CFStringRef text);   // retains it
    ~CMac_ListItemCol();
    CMac_ListItemCol(const CMac_ListItemCol&) = delete;
    CMac_ListItemCol& operator=(const CMac_ListItemCol&) = delete;
    void SetText(CFStringRef text);                 // retains the new one, releases the old
    CFStringRef GetText() const { return mText; }

private:
    CFStringRef mText = nullptr;
};

class CMac_ListItemRow {
public:
    std::vector<std::unique_ptr<CMac_ListItemCol>> mCols;
    long mDataValue = 0;   // pointer-wide: the list keeps owned pointers here
    short mSelected = 0;
};

class COS_DlogItem_Mac_List : public COS_DlogItem_Uni_List {
public:
    using COS_DlogItem_Uni_List::COS_DlogItem_Uni_List;
    ~COS_DlogItem_Mac_List() override;

    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    short DeleteRowOW(long row) override { return DeleteUniRowOW(row); }
    short CountColsOW() override { return static_cast<short>(mColCount); }
    long CountRowsOW() override { return static_cast<long>(mRows.size()); }
    short SetColTextOW(char* text, long col, long row) override;
    short SetColTextOW(CWString& text, long col, long row) override;
    short GetColTextOW(CWString& text, long col, long row) override;
    short GetColTextOW(CString& text, long col, long row) override;
    long GetFirstSelectionOW() override;
    long GetNextSelectionOW(long after) override;
    short IsRowSelectedOW(long row) override;
    short SelOnlyThisRowOW(long row, short flag) override;
    short SelectRowOW(long row, short select) override;
    short ShowRowOW(long row) override;
    short EnableDrawingOW(short flag) override;
    short InsertColumnOW(long col, char* title, long width, long options) override;
    short SetRowDataValueOW(long row, long value) override;
    long GetRowDataValueOW(long row) override;
    long AddRowOW(long position) override;
    short DeleteUniRowOW(long row) override;

    // The row at the index (negative: the first selected one); null when there is none.
    CMac_ListItemRow* GetMac_ListItemRow(long index);
    // The row the browser knows by the id, when it is one of this list's.
    CMac_ListItemRow* RowOfID(DataBrowserItemID id);
    ZIM_ResizableColumn& Resizable() { return mResizable; }
    void DrawControlInCurrentPort();

private:
    short SetCellText(CFStringRef text, long col, long row);
    // SetCellText, then releases the text (null: nothing set, nothing released).
    short SetCellTextAndRelease(CFStringRef text, long col, long row);

    long mColCount = 0;
    ZIM_ResizableColumn mResizable;
    std::vector<std::unique_ptr<CMac_ListItemRow>> mRows;
};

// --- The tree of texts --------------------------------------------------------------------------

class CMac_DlogItem_Tree_Item {
public:
    ~CMac_DlogItem_Tree_Item();
    std::vector<std::unique_ptr<CMac_DlogItem_Tree_Item>> mChildren;
    CMac_DlogItem_Tree_Item* mParent = nullptr;   // null at the top level
    CFStringRef mText = nullptr;                  // owned
    long mData = 0;                               // given at insertion
    long mFlags = 1;                              // the pre-sort property when added
    long mItemData = 0;                           // GetItemDataOW / SetItemDataOW
};

class COS_DlogItem_Mac_Tree : public COS_DlogItem_Uni_Tree {
public:
    using COS_DlogItem_Uni_Tree::COS_DlogItem_Uni_Tree;
    ~COS_DlogItem_Mac_Tree() override;

    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    long InsertItemOW(char* text, long parent, long data) override;
    long GetItemDataOW(long node) override;
    short SetItemDataOW(long node, long value) override;
    short GetItemTextOW(long node, CString& text) override;
    short SetItemTextOW(long node, char* text) override;
    short DeleteAllItemsOW() override;
    short DeleteItemOW(long node) override;
    long GetSelectedItemOW() override { return reinterpret_cast<long>(mSelected); }
    short SelectItemOW(long node, short flag) override;
    long GetParentItemOW(long node) override;

    // The node the id names when it is one of this tree's; null otherwise.
    CMac_DlogItem_Tree_Item* NodeOf(long id);
    void NoteSelected(CMac_DlogItem_Tree_Item* node);
    void NoteDeselected(CMac_DlogItem_Tree_Item* node);
    void AddChildrenToBrowser(CMac_DlogItem_Tree_Item* node);

private:
    bool Holds(const std::vector<std::unique_ptr<CMac_DlogItem_Tree_Item>>& nodes,
               const CMac_DlogItem_Tree_Item* node) const;
    void Forget(CMac_DlogItem_Tree_Item* node);

    std::vector<std::unique_ptr<CMac_DlogItem_Tree_Item>> mTop;
    CMac_DlogItem_Tree_Item* mPrevious = nullptr;
    CMac_DlogItem_Tree_Item* mSelected = nullptr;
};

// --- The outline list -----------------------------------------------------------------------------

// Column kinds of the outline list (the value InsertColumnOW takes).
enum : long {
    kTLKind_Text = 0,
    kTLKind_Check = 1,
    kTLKind_Popup = 2,
    kTLKind_EditText = 3,
    kTLKind_Picture = 4,
    kTLKind_PictureText = 5,
    kTLKind_TreeText = 6,
    kTLKind_TreeIconText = 7,
    kTLKind_TreePictureText = 8,
};
// Edit states.
enum : short { kTLEdit_Idle = 1, kTLEdit_Editing = 3, kTLEdit_Stopped = 4, kTLEdit_Cancelled = 5 };
// The shared popup menu's id.
enum : MenuID { kTreeListPopupMenuID = 2902 };

class COS_DlogItem_Mac_TreeList;

// A cell text handed in as UTF-16 units; null units: no text.
struct ZIM_CellUnits {
    const UniChar* units = nullptr;
    size_t length = 0;
};

// One cell: its kind, value, picture and text. The text is kept as its UTF-16 units, in the
// cell while they are few (a count, a size, a short name) and in a block of their own beyond;
// the string the browser and the drawing are handed is made from them when first asked for and
// kept until the text changes, so that rows nobody looks at never make one.
class CMac_TreeListItemCol {
public:
    CMac_TreeListItemCol(long kind, CFStringRef text, int32_t value, COS_TLCellDataInfo* picture);
    // The same with the text given as units (none when units is null).
    CMac_TreeListItemCol(long kind, const UniChar* units, size_t length, int32_t value, COS_TLCellDataInfo* picture);
    ~CMac_TreeListItemCol();
    CMac_TreeListItemCol(const CMac_TreeListItemCol&) = delete;
    CMac_TreeListItemCol& operator=(const CMac_TreeListItemCol&) = delete;
    // A row keeps its cells side by side; a cell moved takes its text along.
    CMac_TreeListItemCol(CMac_TreeListItemCol&& other) noexcept;
    // Whether the cell can be copied as its bytes stand (a column's new cell, copied into each
    // row added): its text in the cell, no string made.
    bool CopiesPlainly() const { return mCapacity <= kInlineUnits && mShown == nullptr; }
    // The texts looked through as they were set (by every cell of the process), for tests.
    static size_t CountTextScans();
    // The cells of the process ended by their destructor, for tests.
    static size_t CountCellsEnded();
    CMac_TreeListItemCol& operator=(CMac_TreeListItemCol&&) = delete;
    // Whether the text is these units (null: no text).
    bool SameUnits(const UniChar* units, size_t length) const;
    bool HasText() const { return mHasText; }
    const UniChar* Units() const { return mCapacity > kInlineUnits ? mHeap : mInline; }
    size_t TextLength() const { return mLength; }
    // The units before the first NUL (a text handed on as a C string ends there), and whether
    // none of them is a surrogate: both found once, as the text is set, not on every compare
    // (the NUL is looked for again only in a text that holds one).
    size_t LengthToNul() const { return mHasNul ? NulAt() : mLength; }
    bool Plain() const { return mPlain; }

    // The fields lie so that a cell fills 64 bytes, the units last: what a cell's end reads
    // (whether it made a string, whether its units have a block) lies together at its start.
    COS_TLCellDataInfo* mPicture = nullptr;   // the list's picture cache owns it

private:
    // What may make a cell hold a string or a block of units is reached through the row's
    // cells (CMac_TreeListCells), which so know whether any of theirs may hold one.
    friend class CMac_TreeListCells;
    // The string's text (null: none). False, the text as it was, when no memory.
    bool SetText(CFStringRef text);
    // The units as the text (null: none); false, the text as it was, when no memory.
    bool SetUnits(const UniChar* units, size_t length);
    // The text as a string owned by the cell (null: none), made on first use.
    CFStringRef Text();
    // Whether the cell holds a string made or a block of units, which its end frees.
    bool Holding() const { return mShown != nullptr || mCapacity > kInlineUnits; }
    static constexpr size_t kInlineUnits = 16;   // a count, a size, a file name of most lengths
    void DropShown();
    size_t NulAt() const;
    CFStringRef mShown = nullptr;

public:
    int32_t mValue = 0;

private:
    uint32_t mLength = 0;
    uint32_t mCapacity = kInlineUnits;   // above kInlineUnits: the units are in mHeap

public:
    // The column's kind; a kind no cell knows (beyond the range kept) is kept as -1, which no
    // cell knows either.
    int16_t mKind;

private:
    static int16_t KeptKind(long kind) { return kind >= INT16_MIN && kind <= INT16_MAX ? static_cast<int16_t>(kind) : -1; }
    bool mHasText : 1 = false;
    bool mPlain : 1 = true;
    bool mHasNul : 1 = false;   // a NUL within mLength
    union {
        UniChar mInline[kInlineUnits];
        UniChar* mHeap;
    };
};
static_assert(sizeof(void*) != 8 || sizeof(CMac_TreeListItemCol) == 64, "a cell fills one cache line");

// A row's cells side by side: in the room its slot keeps for them while they fit (nothing to
// free when the row goes), else in a block of their own.
class CMac_TreeListCells {
public:
    CMac_TreeListCells() = default;
    CMac_TreeListCells(void* room, size_t capacity)
        : mData(static_cast<CMac_TreeListItemCol*>(room)), mCapacity(room != nullptr ? capacity : 0)
    {
    }
    ~CMac_TreeListCells();
    CMac_TreeListCells(const CMac_TreeListCells&) = delete;
    CMac_TreeListCells& operator=(const CMac_TreeListCells&) = delete;

    size_t size() const { return mSize; }
    CMac_TreeListItemCol& operator[](size_t i) { return mData[i]; }
    CMac_TreeListItemCol* begin() { return mData; }
    CMac_TreeListItemCol* end() { return mData + mSize; }
    // Room for count cells; false, nothing changed, when no memory.
    bool reserve(size_t count);
    // The cell's text as a string the cell owns (null: none), made on first use.
    CFStringRef TextOf(size_t i);
    // The text of the cell set from a string or units (null: none); false, the text as it
    // was, when no memory.
    bool SetTextOf(size_t i, CFStringRef text);
    bool SetUnitsOf(size_t i, const UniChar* units, size_t length);
    // As the row goes: of cells in the room they were made with, ends those that ever held a
    // string or a block of units and drops the rest unread (they hold nothing to let go of);
    // cells in a block of their own are left to the destructor.
    void EndHoldersOnly();
    // Appends a cell with the units as its text (none for null); false, nothing added, when
    // no memory.
    bool emplace_back(long kind, const UniChar* units, size_t length, int32_t value, COS_TLCellDataInfo* picture);
    // Appends copies of count cells that all copy plainly, in one go; false, nothing added,
    // when no memory.
    bool append_plain(const CMac_TreeListItemCol* plain, size_t count);

private:
    CMac_TreeListItemCol* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
    // A bit per cell that has held a string or a block of units (the last bit standing for
    // every cell from there on).
    static uint64_t HolderBit(size_t i) { return uint64_t{1} << (i < 63 ? i : 63); }
    void NoteHolding(size_t i, bool holding)
    {
        if (holding)
            mHolders |= HolderBit(i);
    }
    bool mOwned = false;   // mData is a block of its own
    uint64_t mHolders = 0;
};

class CMac_TreeListItemRow {
public:
    // The cells go into the room given (capacity cells) while they fit.
    explicit CMac_TreeListItemRow(COS_DlogItem_Mac_TreeList* owner, void* cellRoom = nullptr, size_t cellCapacity = 0);
    // Unlinks itself from its list's row storage.
    ~CMac_TreeListItemRow();
    CMac_TreeListItemRow(const CMac_TreeListItemRow&) = delete;
    CMac_TreeListItemRow& operator=(const CMac_TreeListItemRow&) = delete;
    CMac_TreeListItemCol* Cell(long col);

    // What every lookup of a row's cell reads lies first, in the cache line that follows the
    // end of its row in the slot: whose storage it is, and where its cells are.
    COS_DlogItem_Mac_TreeList* mOwner;
    PLItem* mRow = nullptr;   // the row this storage belongs to
    // The cells in one block, made for the list's columns when the row is added: a cell
    // pointer holds until a write reaches past the last column.
    CMac_TreeListCells mCols;
    // Made in the room of its row's slot (ended in place), not on the heap.
    bool mEmbedded = false;
    long mDataValue = 0;
    short mSelected = 0;
    // Written while the list holds its cell updates: the browser is told at the release, of
    // the one column written (mHeldProperty) or of the whole row (kDataBrowserItemNoProperty);
    // a row added while they are held is told by its add alone.
    short mHeld = 0;
    DataBrowserPropertyID mHeldProperty = kDataBrowserItemNoProperty;
    size_t mIndex = 0;        // the storage's place in its list's creation order
    long mChildRows = 0;      // the rows the browser holds in this one
};

static_assert(offsetof(CMac_TreeListItemRow, mOwner) < 32 && offsetof(CMac_TreeListItemRow, mRow) < 32 &&
                  offsetof(CMac_TreeListItemRow, mCols) + 2 * sizeof(void*) <= 32,
              "a lookup of a cell reads the storage's first 32 bytes only");

// Frees a row's storage (the deleter rows call when they go); null is ignored.
void ___DeleteMacPLItemData(void* storage);
// Ends a row's storage, in place when it lives in its row's slot.
void ZIM_DisposeTreeListRowStorage(CMac_TreeListItemRow* storage);

class COS_DlogItem_Mac_TreeList : public COS_DlogItem_Uni_TreeList {
public:
    COS_DlogItem_Mac_TreeList(COS_Dlog* dialog, long itemNo);
    ~COS_DlogItem_Mac_TreeList() override;

    short CreateOW(char* title, long anchoring, long style, long top, long left, long bottom, long right) override;
    void ClickInItem() override {}
    long InsertColumnOW(char* title, TreeListColType kind, long width, long options) override;
    short SetColumnHeaderTitleOW(CWString& title, long col) override;
    short SetPictureOW(PLItem* row, long col, COS_TLCellDataInfo* picture) override;
    short SetColTextOW(char* text, PLItem* row, long col, long ignored) override;
    short SetColTextOW(CWString& text, PLItem* row, long col, long ignored) override;
    short GetColTextOW(CString& text, PLItem* row, long col) override;
    short GetColTextOW(CWString& text, PLItem* row, long col) override;
    bool ColTextUnitsOW(PLItem* row, long col, const unsigned short*& units, long& length) override;
    bool ColTextPlainUnitsOW(PLItem* row, long col, const unsigned short*& units, long& length, bool& plain) override;
    short SetColTextUnitsOW(const unsigned short* units, long length, PLItem* row, long col) override;
    short SetColValueOW(long value, PLItem* row, long col) override;
    long GetColValueOW(PLItem* row, long col) override;
    Picture** LoadPictureOW(long resource, CString& path) override;
    short KillPictureOW(Picture** image) override;
    PLItem* AddRowOW(PLItem* parent, long position, short flag, PLItem* row) override;
    void DeleteRowOW(PLItem* row) override;
    short SetRowDataOW(PLItem* row, long value) override;
    long GetRowDataOW(PLItem* row) override;
    long CountColsOW() override { return mColCount; }
    long CountRowsOW(PLItem* row, long flags) override;
    // A fresh collection: the rows of an iteration before it are not handed out again.
    void SetupNextSelRowOW() override { SetupNextItems(nullptr, kTLItems_Descendants | kTLItems_Selected); }
    PLItem* NextSelRowOW() override { return NextItemOW(); }
    short SelOnlyThisRowOW(PLItem* row) override;
    short SelRowOW(PLItem* row) override;
    short UnSelRowOW(PLItem* row) override;
    short UnSelAllRowsOW() override;
    short IsRowSelectedOW(PLItem* row) override;
    short AddPopupItemOW(CString& text, long value) override;
    void SetupNextItemsOW(PLItem* container, long flags) override;
    PLItem* GetItemParentContainerOW(PLItem* row) override { return row != nullptr ? row->mParent : nullptr; }
    short OpenContainerRemoteOW(PLItem* row) override;
    short CloseContainerOW(PLItem* row) override;
    long GetItemPositionOW(PLItem* row) override { return row != nullptr ? row->mPosition - 1 : -1; }
    void EnableWindowRedrawOW(short) override {}
    short DuplicatePLItemOW(PLItem* target, PLItem* source) override;
    short IsContainerOpenOW(PLItem* row) override;
    short EnsureVisibleOW(PLItem* row) override;
    short SortListOW(PLItem* container, long col, short ascending) override;
    void HoldCellUpdatesOW(short hold) override;
    // Room for the row storage and a cell per column made so far.
    size_t PlatformRowBytes() override;
    // Index-based forms over the row storage (0 or less: the first selected storage).
    long GetRowDataValueOW(long index);
    short SetRowDataValueOW(long index, long value);
    long GetFirstSelectionOW();
    long GetNextSelectionOW(long after);
    short IsRowSelectedOW(long index);
    short ShowRowOW(long index);
    short EnableDrawingOW(short) { return 0; }

    // --- The shared popup menu.
    static MenuRef PopupMenu() { return sPopupMenu; }
    short DeletePopupItems();
    // Checks the first entry whose value is the cell's and gives the cell its text; the entry
    // (from 1), or 0 when none matches.
    short CheckPopupItem(CMac_TreeListItemRow* storage, long col);
    void SetWithPopupItem(CMac_TreeListItemRow* storage, long col, short index);
    long HandlePopupClick(PLItem* row, long col, CMac_TreeListItemCol* cell, Point& where);
    short SetPopupSize(short size);

    // --- What the browser callbacks use.
    CMac_TreeListItemRow* Storage(PLItem* row);
    // The row the browser knows by the id when it is one of this list's; null for no row.
    PLItem* RowOfID(DataBrowserItemID id);
    CMac_TreeListItemRow* GetMac_ListItemRow(long index);
    ZIM_ResizableColumn& Resizable() { return mResizable; }
    void DrawControlInCurrentPort();
    long KindOf(long col) const;
    short GetEditState() const { return mEditState; }
    void SetEditState(short state) { mEditState = state; }
    CWString& EditText() { return mEditWText; }
    EventRef PreparedEvent() { return mPreparedEvent; }
    void ForgetStorage(CMac_TreeListItemRow* storage);
    void ForgetRow(PLItem* row);   // the browser no longer holds it
    CMac_TreeListItemRow* NewStorage(PLItem* row);
    // 1 when the pointer is a tree list alive in this process.
    static short IsLive(const void* list);
    // The list whose browser the control is, as its item property names it; null for none.
    // Found in a table the lists keep (the browser's callbacks ask on every compare and cell).
    static COS_DlogItem_Mac_TreeList* OfBrowser(ControlRef browser);
    // The times the list asked the browser for a list of its rows (in a block or one by one), for
    // tests.
    size_t CountRowListings() const { return mRowListings; }

private:
    short WriteCell(PLItem* row, long col, int what, const ZIM_CellUnits& text, long value,
                    COS_TLCellDataInfo* picture);
    OSStatus UpdateCell(PLItem* row, long col);
    std::vector<PLItem*> RowsOf(PLItem* container, long flags);
    // Drops the places of storage gone since (ForgetStorage leaves them empty).
    void CompactStorage();
    // Tells the browser of the rows written while updates were held.
    void TellHeldRows();
    // Brings mNewCells up to the columns there are; false when no memory.
    bool MakeNewCells();

    long mColCount = 0;
    std::vector<long> mKinds;
    // A new row's cell of each column, made once for the columns there are and copied into
    // every row added (rebuilt when a column is added).
    std::vector<CMac_TreeListItemCol> mNewCells;
    ZIM_ResizableColumn mResizable;
    short mEditState = kTLEdit_Idle;
    CWString mEditWText;
    EventRef mPreparedEvent = nullptr;
    // Owned, in creation order; the place of a storage gone is left empty until the order is
    // next read by place, so that rows going one by one do not move the rest each time.
    std::vector<CMac_TreeListItemRow*> mStorage;
    size_t mStorageHoles = 0;
    size_t mPooledCells = 0;   // the cells a row's slot has room for
    std::vector<PLItem*> mHeldRows;   // written while updates were held, in the order first written
    // What TellHeldRows tells, kept for the next release: a row written and its column.
    struct HeldRow {
        PLItem* row;
        DataBrowserPropertyID property;
    };
    std::vector<HeldRow> mTellHeld;
    std::vector<DataBrowserItemID> mTellIds;
    // The rows added to the browser and not removed: those from the list's pool carry the pool's
    // mark, any other row is kept here.
    std::unordered_set<PLItem*> mForeignRows;
    size_t mInBrowserCount = 0;
    long mTopRows = 0;   // the rows the browser holds at its top level
    size_t mRowListings = 0;
    // The count of the rows the browser holds in the parent (null: the top level), or null
    // where the list keeps none.
    long* ChildCount(PLItem* parent);
    bool InBrowser(PLItem* row);
    void SetInBrowser(PLItem* row, bool in);

    static MenuRef sPopupMenu;
};

// The browser callbacks of the outline list's custom cells and drags.
void ZIM_TreeListDrawItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                          DataBrowserItemState state, const Rect* rect, SInt16 depth, Boolean colour);
Boolean ZIM_TreeListHitTest(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                            const Rect* rect, const Rect* mouse);
DataBrowserTrackingResult ZIM_TreeListTracking(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, const Rect* rect, Point start,
                                               EventModifiers modifiers);
void ZIM_TreeListDragRegion(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                            const Rect* rect, RgnHandle region);
Boolean ZIM_TreeListAddDragItem(ControlRef browser, DragRef drag, DataBrowserItemID item, DragItemRef* ref);
Boolean ZIM_TreeListAcceptDrag(ControlRef browser, DragRef drag, DataBrowserItemID item);
Boolean ZIM_TreeListReceiveDrag(ControlRef browser, DragRef drag, DataBrowserItemID item);
