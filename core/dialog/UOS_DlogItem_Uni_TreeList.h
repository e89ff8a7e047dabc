// UOS_DlogItem_Uni_TreeList.h — the tree items: COS_DlogItem_Uni_Tree (type 11), a tree of
// texts addressed by number that only forwards to its platform class, and
// COS_DlogItem_Uni_TreeList (type 15), the multi-column outline list whose rows are PLItem
// objects: container rows that open and close, cell texts, values and pictures, drops between
// lists, and filling from a container tree or from a database table.
// The tree item lives in this header. Rows, columns, containers, the picture cache and the
// hand-back of container items: UOS_DlogItem_Uni_TreeList.cpp; the fills from a container tree
// and from a database: UOS_DlogItem_Uni_TreeListFill.cpp; drops and row copies:
// UOS_DlogItem_Uni_TreeListDrop.cpp; PLItem: UPLItem.cpp; the blocks a list's rows are cut
// from: UTreeListRowPool.h.
#pragma once

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UTreeListRowPool.h"
#include "foundation/UB_Array.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"

class CZIMdb;
struct Picture;

// What a row is: not a container, an open container or a closed one.
enum TLItemState : long {
    kTLItem_Plain = 0,
    kTLItem_Open = 1,
    kTLItem_Closed = 2,
};

// The platform's row notifications (TreeActionHandler).
enum TLActionMsg : long {
    kTLAction_ContainerClosing = 0,
    kTLAction_RowRemoved = 1,
    kTLAction_ContainerClosed = 2,
    kTLAction_ContainerOpened = 3,
};

// Column types (item option key 25); the platform class gives them their meaning.
enum TreeListColType : long {
    kTLCol_Text = 0,
};

enum : long {
    // Row positions of AddRow: append, insert first, the row's remembered position (append
    // when it has none); 0 and up insert at that position.
    kTLPos_Append = -3,
    kTLPos_First = -2,
    kTLPos_Remembered = -4,
    // Flags of SetupNextItems: only selected rows; direct children of the parent (the root
    // for null); every descendant.
    kTLItems_Selected = 1,
    kTLItems_Children = 2,
    kTLItems_Descendants = 8,
    // Where the rows came from (the source kind and the duplicate mode).
    kTLSource_None = 0,
    kTLSource_Array = 1,
    kTLSource_Database = 2,
    // Bits of the dialog's answer to a drop (event 0 of WAPTreeListEventOW): refuse the drop;
    // insert beside the target even when it is a container; move even when copy was asked.
    kTLDrop_Refuse = 1,
    kTLDrop_Beside = 2,
    kTLDrop_Move = 8,
    // The tree-list event a drop asks the dialog about.
    kTLEvent_Drop = 0,
    // The deepest tree a fill follows: a container tree or a table deeper than this (or a
    // table whose Parent values form a cycle) is refused with kZIMErr_TreeTooDeep or
    // kZIMErr_TreeCycle instead of recursing without end. The same bound as the nesting of
    // the container's stream form.
    kTreeListMaxDepth = 64,
    // Size of a row's user block.
    kPLItemUserBlockSize = 512,
};

// One row of a tree list. Made by the list's AllocateNewItem; the platform class keeps it while
// it is shown, its parent's hidden children keep it while an ancestor is closed.
class PLItem {
public:
    PLItem();  // not a container, zeroed user block, no link, parent or platform data
    // Frees the platform data through the deleter the platform layer installed.
    virtual ~PLItem();
    PLItem(const PLItem&) = delete;
    PLItem& operator=(const PLItem&) = delete;

    // A row comes from its list's pool (new with the pool, AllocateNewItemOW) or, made
    // without one, from the heap; delete gives it back where it came from.
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t bytes, CTreeListRowPool* pool) noexcept;
    static void operator delete(void* row) noexcept;
    static void operator delete(void* row, CTreeListRowPool* pool) noexcept;
    static void operator delete(void* row, const std::nothrow_t&) noexcept;

    TLItemState mState = kTLItem_Plain;
    unsigned char mUserBlock[kPLItemUserBlockSize];  // the dialog's own row data
    // What the row stands for: the container item (CX_LLTypeBase*) of a fill from a container
    // tree, the record's ID of a fill from a database, else whatever the dialog stores.
    long mLink = 0;
    CString mText;
    CWString mWText;
    CB_Array<PLItem*> mHiddenChildren{10};  // kept while an ancestor is closed
    PLItem* mParent = nullptr;              // null for a top-level row
    void* mPlatformData = nullptr;          // the platform class's, freed with the row
    long mPosition = 0;                     // kept by the platform class
};

class COS_DlogItem_Uni_TreeList;

// Holds a tree list's cell updates while it lives (HoldCellUpdates); a null list is left alone.
class CTreeListHeldUpdates {
public:
    explicit CTreeListHeldUpdates(COS_DlogItem_Uni_TreeList* list);
    ~CTreeListHeldUpdates();
    CTreeListHeldUpdates(const CTreeListHeldUpdates&) = delete;
    CTreeListHeldUpdates& operator=(const CTreeListHeldUpdates&) = delete;

private:
    COS_DlogItem_Uni_TreeList* mList;
};

// The deleter of a row's platform data (installed by the platform layer; null: none).
void ZIM_SetTreeListRowDataDeleter(void (*deleter)(void* data));

// One picture of a tree list's picture cache, shared by every cell that shows it.
class COS_TLCellDataInfo {
public:
    long mResID = -1;      // -1 when none
    long mPictureNo = -1;  // -1 when none
    CString mName;         // a picture file name; empty when none
    CString mText2{const_cast<char*>("djksfjkds")};
    Picture** mPicture = nullptr;  // loaded once by LoadPictureOW
};

// --- The plain tree of texts (type 11): every operation forwards to its platform class.
class COS_DlogItem_Uni_Tree : public COS_DlogItem_Uni {
public:
    using COS_DlogItem_Uni::COS_DlogItem_Uni;

    // Platform operations from slot 32; the neutral bodies answer 0 and do nothing.
    virtual long InsertItemOW(char* text, long parent, long data) { return 0; }  // 32
    virtual long GetItemDataOW(long item) { return 0; }                          // 33
    virtual short SetItemDataOW(long item, long data) { return 0; }              // 34
    virtual short GetItemTextOW(long item, CString& text) { return 0; }          // 35
    virtual short SetItemTextOW(long item, char* text) { return 0; }             // 36
    virtual short DeleteAllItemsOW() { return 0; }                               // 37
    virtual short DeleteItemOW(long item) { return 0; }                          // 38
    virtual long GetSelectedItemOW() { return 0; }                               // 39
    virtual short SelectItemOW(long item, short select) { return 0; }           // 40
    virtual long GetParentItemOW(long item) { return 0; }                        // 41

    long InsertItem(char* text, long parent, long data) { return InsertItemOW(text, parent, data); }
    long GetItemData(long item) { return GetItemDataOW(item); }
    short SetItemData(long item, long data) { return SetItemDataOW(item, data); }
    short GetItemText(long item, CString& text) { return GetItemTextOW(item, text); }
    short SetItemText(long item, char* text) { return SetItemTextOW(item, text); }
    short DeleteAllItems() { return DeleteAllItemsOW(); }
    short DeleteItem(long item) { return DeleteItemOW(item); }
    long GetSelectedItem() { return GetSelectedItemOW(); }
    short SelectItem(long item, short select) { return SelectItemOW(item, select); }
    long GetParentItem(long item) { return GetParentItemOW(item); }
};

// --- The outline list (type 15). Slots from 32 come in pairs: the OW slot is the platform
// operation, the next the plain operation callers use, which forwards with the same arguments
// unless its comment says otherwise. Pure slots have no neutral body.
class COS_DlogItem_Uni_TreeList : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_TreeList(COS_Dlog* dialog, long itemNo);
    // A list filled from a container tree that was never closed (WAPDeInitOW) still hands the
    // container items its rows hold back to their arrays, so the caller's tree loses nothing.
    ~COS_DlogItem_Uni_TreeList() override;

    virtual long InsertColumnOW(char* title, TreeListColType type, long width, long flags) { return -1; }  // 32
    virtual long InsertColumn(char* title, TreeListColType type, long width, long flags)                    // 33
    {
        return InsertColumnOW(title, type, width, flags);
    }
    virtual short SetColumnHeaderTitleOW(CWString& title, long col);                                    // 34
    virtual short SetColumnHeaderTitle(CWString& title, long col) { return SetColumnHeaderTitleOW(title, col); }  // 35
    virtual short SetPictureOW(PLItem* row, long col, COS_TLCellDataInfo* picture) { return -1; }        // 36
    // The cached picture for (resID, name, pictureNo), loaded on first use, into the cell.
    virtual short SetPicture(PLItem* row, long col, long resID, char* name, long pictureNo);            // 37
    virtual short SetColTextOW(char* text, PLItem* row, long col, long flags) { return -1; }             // 38
    virtual short SetColText(char* text, PLItem* row, long col, long flags)                              // 39
    {
        return SetColTextOW(text, row, col, flags);
    }
    virtual short SetColTextOW(CWString& text, PLItem* row, long col, long flags) { return -1; }         // 40
    virtual short SetColText(CWString& text, PLItem* row, long col, long flags)                          // 41
    {
        return SetColTextOW(text, row, col, flags);
    }
    virtual short GetColTextOW(CString& text, PLItem* row, long col) { return -1; }                      // 42
    virtual short GetColText(CString& text, PLItem* row, long col) { return GetColTextOW(text, row, col); }  // 43
    virtual short GetColTextOW(CWString& text, PLItem* row, long col) { return -1; }                     // 44
    virtual short GetColText(CWString& text, PLItem* row, long col) { return GetColTextOW(text, row, col); }  // 45
    virtual short SetColValueOW(long value, PLItem* row, long col) { return -1; }                        // 46
    virtual short SetColValue(long value, PLItem* row, long col) { return SetColValueOW(value, row, col); }  // 47
    virtual long GetColValueOW(PLItem* row, long col) { return -1; }                                     // 48
    virtual long GetColValue(PLItem* row, long col) { return GetColValueOW(row, col); }                  // 49
    virtual Picture** LoadPictureOW(long resID, CString& name) { return nullptr; }                      // 50
    virtual Picture** LoadPicture(long resID, CString& name) { return LoadPictureOW(resID, name); }     // 51
    virtual short KillPictureOW(Picture** picture) { return -1; }                                        // 52
    virtual short KillPicture(Picture** picture) { return KillPictureOW(picture); }                      // 53
    virtual PLItem* AddRowOW(PLItem* parent, long position, short isContainer, PLItem* row) { return nullptr; }  // 54
    // Without a row object a new one (closed container when isContainer is 1); its parent is
    // set, then the platform adds it. The added row, or null.
    virtual PLItem* AddRow(PLItem* parent, long position, short isContainer, PLItem* row);              // 55
    virtual void DeleteRowOW(PLItem* row) {}                                                             // 56
    virtual void DeleteRow(PLItem* row) { DeleteRowOW(row); }                                            // 57
    virtual short SetRowDataOW(PLItem* row, long value) { return -1; }                                   // 58
    virtual short SetRowData(PLItem* row, long value) { return SetRowDataOW(row, value); }               // 59
    virtual long GetRowDataOW(PLItem* row) { return -1; }                                                // 60
    virtual long GetRowData(PLItem* row) { return GetRowDataOW(row); }                                   // 61
    virtual long CountColsOW() { return -1; }                                                            // 62
    virtual long CountCols() { return CountColsOW(); }                                                   // 63
    virtual long CountRowsOW(PLItem* parent, long flags) { return -1; }                                  // 64
    virtual long CountRows(PLItem* parent, long flags) { return CountRowsOW(parent, flags); }            // 65
    virtual void SetupNextSelRowOW() {}                                                                  // 66
    virtual void SetupNextSelRow() { SetupNextSelRowOW(); }                                              // 67
    virtual PLItem* NextSelRowOW() { return nullptr; }                                                   // 68
    virtual PLItem* NextSelRow() { return NextSelRowOW(); }                                              // 69
    virtual short SelOnlyThisRowOW(PLItem* row) { return -1; }                                           // 70
    virtual short SelOnlyThisRow(PLItem* row) { return SelOnlyThisRowOW(row); }                          // 71
    virtual short SelRowOW(PLItem* row) = 0;                                                             // 72
    virtual short SelRow(PLItem* row) { return SelRowOW(row); }                                          // 73
    virtual short UnSelRowOW(PLItem* row) = 0;                                                           // 74
    virtual short UnSelRow(PLItem* row) { return UnSelRowOW(row); }                                      // 75
    virtual short UnSelAllRowsOW() = 0;                                                                  // 76
    virtual short UnSelAllRows() { return UnSelAllRowsOW(); }                                            // 77
    virtual short IsRowSelectedOW(PLItem* row) = 0;                                                      // 78
    virtual short IsRowSelected(PLItem* row) { return IsRowSelectedOW(row); }                            // 79
    virtual short AddPopupItemOW(CString& text, long col) { return -1; }                                 // 80
    virtual short AddPopupItem(CString& text, long col) { return AddPopupItemOW(text, col); }            // 81
    virtual long AddRowWithDlogOW(long value) { return -1; }                                             // 82
    virtual long AddRowWithDlog(long value) { return AddRowWithDlogOW(value); }                          // 83
    virtual short UpdateRowOW(PLItem* row) { return -1; }                                                // 84
    virtual short UpdateRow(PLItem* row) { return UpdateRowOW(row); }                                    // 85
    // The number of rows SetupNextSelRow and NextSelRow hand out (runs that iteration).
    virtual long GetSelRowCount();                                                                       // 86
    // Gathers the rows (AddIterationRow) that NextItem then hands out.
    virtual void SetupNextItemsOW(PLItem* parent, long flags) = 0;                                       // 87
    // Empties the iteration rows, lets the platform gather them, resets the cursor.
    virtual void SetupNextItems(PLItem* parent, long flags);                                             // 88
    virtual PLItem* NextItemOW();                                                                        // 89
    virtual PLItem* NextItem() { return NextItemOW(); }                                                  // 90
    virtual PLItem* AllocateNewItemOW();                                                                 // 91
    virtual PLItem* AllocateNewItem() { return AllocateNewItemOW(); }                                    // 92
    virtual PLItem* GetItemParentContainerOW(PLItem* row) = 0;                                           // 93
    virtual PLItem* GetItemParentContainer(PLItem* row) { return GetItemParentContainerOW(row); }       // 94
    virtual short OpenContainerRemoteOW(PLItem* row) = 0;                                                // 95
    virtual short OpenContainerRemote(PLItem* row) { return OpenContainerRemoteOW(row); }               // 96
    virtual short CloseContainerOW(PLItem* row) = 0;                                                     // 97
    virtual long GetItemPositionOW(PLItem* row) = 0;                                                     // 98
    virtual long GetItemPosition(PLItem* row) { return GetItemPositionOW(row); }                         // 99
    virtual void EnableWindowRedrawOW(short enable) = 0;                                                 // 100
    // A nesting counter: the platform stops drawing when the depth reaches -1 and draws again
    // when it is back at 0, so nested off/on pairs draw once at the end.
    virtual void EnableWindowRedraw(short enable);                                                       // 101
    // 0 for null, 1 for a top-level row, plus 1 per ancestor.
    virtual long GetParentCount(PLItem* row);                                                            // 102
    // Completes a row copy with the platform's own data: 0 on success.
    virtual short DuplicatePLItemOW(PLItem* copy, PLItem* source) = 0;                                   // 103
    virtual short IsContainerOpenOW(PLItem* row) = 0;                                                    // 104
    virtual short IsContainerOpen(PLItem* row) { return IsContainerOpenOW(row); }                       // 105
    virtual short EnsureVisibleOW(PLItem* row) = 0;                                                      // 106
    virtual short EnsureVisible(PLItem* row) { return EnsureVisibleOW(row); }                           // 107
    virtual void SetSystemDragMode(short mode) { mSystemDragMode = mode; }                               // 108
    virtual short SortListOW(PLItem* parent, long col, short ascending) = 0;                             // 109
    virtual short SortList(PLItem* parent, long col, short ascending)                                    // 110
    {
        return SortListOW(parent, col, ascending);
    }
    // The UTF-16 units of the row's text cell where the list keeps them, read in place for a
    // sort's compare: units and length get the text up to its first NUL (null and 0 for an empty
    // text or a row without the cell). False where the list keeps no such units (a check or
    // popup cell, a list without them): the caller then reads the text with GetColText. The
    // units hold until the cell is written or the row goes.
    virtual bool ColTextUnitsOW(PLItem* row, long col, const unsigned short*& units, long& length) { return false; }
    // ColTextUnitsOW that also tells whether the units hold no surrogate, so that a sort can
    // compare them unit by unit in code point order; a list may know it without a look.
    virtual bool ColTextPlainUnitsOW(PLItem* row, long col, const unsigned short*& units, long& length, bool& plain)
    {
        if (!ColTextUnitsOW(row, col, units, length))
            return false;
        plain = std::none_of(units, units + length, [](unsigned short u) { return u >= 0xD800 && u <= 0xDFFF; });
        return true;
    }
    // Writes the units (up to a first NUL, as a wide text is written) as the row's text cell:
    // a list that keeps its cells as units takes them as they are, any other through
    // SetColText with a wide text made of them.
    virtual short SetColTextUnitsOW(const unsigned short* units, long length, PLItem* row, long col)
    {
        CWString text;
        if (units != nullptr)
            text.Set(const_cast<unsigned short*>(units), length);
        return SetColText(text, row, col, 0);
    }
    // The platform half of HoldCellUpdates: 1 when the outermost hold begins, 0 when it ends.
    virtual void HoldCellUpdatesOW(short hold) {}
    // The bytes of the platform's own data that each row's slot in the list's pool keeps room
    // for after the row (asked once, when the first row is made).
    virtual size_t PlatformRowBytes() { return 0; }

    // Cell writes between a hold and its release tell the platform of each changed row once, as
    // the outermost release comes, instead of once for every cell written: a row added and
    // filled cell by cell is one change. Holds nest. The cells read back, and what the list
    // shows once it is drawn, are the same either way.
    void HoldCellUpdates()
    {
        if (mHeldUpdates++ == 0)
            HoldCellUpdatesOW(1);
    }
    void ReleaseCellUpdates()
    {
        if (mHeldUpdates > 0 && --mHeldUpdates == 0)
            HoldCellUpdatesOW(0);
    }
    long GetHeldUpdates() const { return mHeldUpdates; }

    // Columns from the item options (key 22), as the list item makes them.
    void WAPInitOW() override;
    // Frees the picture cache, hands the container items back (LinkList) when the rows hold
    // them, then removes every row.
    void WAPDeInitOW() override;

    // --- Rows.
    short IsNode(PLItem* row);         // 1 for a container and for null (the root)
    short IsItemVisible(PLItem* row);  // 1 when no ancestor is a closed container; 0 for null
    // Adds the row (nothing for null) and lets the dialog fill it (FillTreeListRow); the added
    // row or null.
    PLItem* AddRowWithPLItem(PLItem* parent, PLItem* row, long position);
    // A new row with parent, link and state, kept in the parent's hidden children when an
    // ancestor of the parent is closed, else in the pending rows. Null when no row is made.
    PLItem* AddToList(PLItem* parent, long link, TLItemState state);
    // Adds the pending rows to the control, redraw off around them.
    void InitWithList();
    // Re-adds a container's hidden children (opening those that were open), then empties them.
    void OpenContainer(PLItem* row);
    // The platform's row notifications.
    void TreeActionHandler(TLActionMsg message, PLItem* row);
    // Frees a row with its platform data; a row of an unlinked container fill takes its
    // container item with it.
    void DeletePLItem(PLItem* row);
    // Frees each row's hidden children (depth first), then the row; empties the array.
    void DeletePLItemArray(CB_Array<PLItem*>& rows);
    // Removes every top-level row from the control; the removal notifications free them.
    void DeleteAllRows();

    // --- The picture cache.
    // The first entry, in insertion order, whose picture number (when pictureNo is not -1),
    // resource id (when resID is not -1) or name (when not empty) matches; null when none.
    COS_TLCellDataInfo* GetCellData(long resID, char* name, long pictureNo);
    // A new entry with its picture loaded once (LoadPictureOW); null when none is made.
    COS_TLCellDataInfo* AddCellData(long resID, char* name, long pictureNo);
    long CountCellData() { return mCellData.CountItems(); }

    // --- Fills. Each empties the pending rows, collects the rows the dialog accepts and adds
    // them (InitWithList).
    // From a container tree: the accepted items are detached from their arrays; the rows hold
    // them until LinkList hands them back. 0, or kZIMErr_TreeTooDeep (the rows collected
    // before stay).
    short AddWithArray(CB_LLArray* array);
    // From the table itemTable with the columns ID, Parent and Type: the rows of type type,
    // level by level from Parent 0. 0, the first failing query's code, -1 when no second
    // cursor can be made, kZIMErr_ParamErr for a table name that is not a plain SQL name,
    // kZIMErr_TreeCycle or kZIMErr_TreeTooDeep. Rows collected before a failure stay.
    short AddWithDB(CZIMdb* db, char* itemTable, char* dataTable, long type);
    // Appends every row's container item, in display order, to the nested array of its parent
    // row's item (the root array for top-level rows) and marks the list linked.
    void LinkList();
    // Detaches every row's container item again and clears the linked flag.
    void UnLinkList();

    // --- Drops and copies.
    // Rows dragged from source (this list or another) dropped on target (null: the root).
    // 0 when done; kZIMErr_DropRefused for a refused drop (no rows, another source kind, a
    // drop onto the dragged rows or one of their descendants, or the dialog's refusal);
    // kZIMErr_CopyFailed when a row cannot be copied (rows dropped before stay).
    short OnListDrop(COS_DlogItem_Uni_TreeList* source, CB_Array<PLItem*>* rows, PLItem* target, short copy);
    // A deep copy with hidden children, the state, user block, parent, text and link (in
    // duplicate mode 1 a detached copy of the container item); null on any failure.
    PLItem* DuplicatePLItem(PLItem* row);
    // The copies of source's hidden children into copy's (parent copy); 0, or the failure.
    short DuplicatePLItemArray(PLItem* copy, PLItem* source);
    // 1 when target descends from one of the rows.
    short IsTargetRowChild(COS_DlogItem_Uni_TreeList* source, CB_Array<PLItem*>* rows, PLItem* target);
    // Removes every row that descends from another row of the set.
    void RemoveChildDropItems(COS_DlogItem_Uni_TreeList* source, CB_Array<PLItem*>* rows);
    short DuplicateItemsForDrop(CB_Array<PLItem*>* rows, long mode) { return 0; }
    // Writes a nested-array item's array to a dump file at path; 0.
    short DumpIt(CX_LLType<CX_Type<CB_LLArray, 1000l> >* item, char* path);

    // --- State.
    long GetSourceKind() const { return mSourceKind; }
    long GetDuplicateMode() const { return mDuplicateMode; }
    short IsLinked() const { return mLinked; }
    long GetRedrawDepth() const { return mRedrawDepth; }
    long GetResizeableColumn() const { return mResizeableColumn; }
    short GetSystemDragMode() const { return mSystemDragMode; }
    PLItem* GetClosingContainer() { return mClosingContainer; }
    CB_LLArray* GetRootArray() { return mRootArray; }
    CZIMdb* GetDatabase() { return mDatabase; }
    long GetRowType() const { return mRowType; }
    CString& GetItemTable() { return mItemTable; }
    CString& GetDataTable() { return mDataTable; }
    CB_Array<PLItem*>& GetPendingRows() { return mPendingRows; }
    const CTreeListRowPool* GetRowPool() const { return mRowPool; }
    // For SetupNextItemsOW: one gathered row.
    void AddIterationRow(PLItem* row) { mIterationRows.push_back(row); }

protected:
    CB_Array<PLItem*> mPendingRows{10};
    // Kept between iterations, so that gathering rows again allocates nothing.
    std::vector<PLItem*> mIterationRows;
    CB_Array<COS_TLCellDataInfo*> mCellData{10};
    // The picture cache's look-up: for each picture number, resource id and name, the place of
    // the first entry holding it, over the first mCellDataIndexed entries (IndexCellData).
    // Names are looked up as they are handed in, without a string made for each look-up.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    struct CellDataIndex {
        std::unordered_map<long, long> byPictureNo;
        std::unordered_map<long, long> byResID;
        std::unordered_map<std::string, long, NameHash, std::equal_to<>> byName;
    };
    CellDataIndex mCellDataIndex;
    long mCellDataIndexed = 0;
    void IndexCellData();
    long mSourceKind = kTLSource_None;
    CB_LLArray* mRootArray = nullptr;
    CZIMdb* mDatabase = nullptr;
    long mRowType = 0;
    CString mItemTable;
    CString mDataTable;
    long mDuplicateMode = kTLSource_None;
    short mLinked = 0;
    PLItem* mClosingContainer = nullptr;
    long mRedrawDepth = 0;
    long mResizeableColumn = -1;
    short mSystemDragMode = 0;
    long mIterationCursor = -1;
    long mHeldUpdates = 0;
    // The rows AllocateNewItemOW makes come from here; dropped as the list ends, its blocks go
    // back at once as its last row does.
    CTreeListRowPool* mRowPool = nullptr;

private:
    short WorkArray(PLItem* parent, CB_LLArray* array, long depth);
    short WorkDB(PLItem* parent, CZIMdb* db, long depth);
    void BeginFill(long kind);
    // The container items the rows hold while the list is not linked, in the order they were
    // taken, each with the item whose array it goes back to (null: the root array): what the
    // destructor hands back when the list was never closed.
    void HoldItem(CX_LLTypeBase* item, CX_LLTypeBase* home);
    void ReleaseItem(CX_LLTypeBase* item);
    void ReturnHeldItems();
    // Holds the container items of a dropped copy and of its hidden children.
    void HoldCopiedItems(PLItem* row);
    std::vector<CX_LLTypeBase*> mHeldOrder;
    std::unordered_map<CX_LLTypeBase*, CX_LLTypeBase*> mHeldHome;
};
