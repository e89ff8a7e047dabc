// UOS_DlogItem_Uni_TreeList.cpp — the tree list's rows, columns, containers opening and
// closing, the redraw nesting, the platform's row notifications, the picture cache and the
// hand-back of container items (LinkList). Fills: UOS_DlogItem_Uni_TreeListFill.cpp; drops and
// row copies: UOS_DlogItem_Uni_TreeListDrop.cpp.
#include "dialog/UOS_DlogItem_Uni_TreeList.h"

#include <cstring>
#include <new>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"

namespace {

// Keeps the platform-neutral side of an outline list, whose rows are PLItem objects either shown
// by the control or parked in another row's hidden children while a container is closed. AddToList
// collects rows, InitWithList passes them to the control, and the platform reports back through
// TreeActionHandler, which parks rows, brings them back or frees them. In a list filled from a
// container tree a row also owns its detached item while mLinked is 0. LinkList must therefore run
// before such rows are removed, and ReturnHeldItems covers a list destroyed without it. Cell
// pictures are shared through one indexed cache.
constexpr char kSourceFile[] = "UOS_DlogItem_Uni_TreeList.cpp";

// Option key of a column's type.
constexpr long kColumnTypeKey = 25;

// The cast holds only for rows of a container fill. After a database fill mLink is a record ID, so
// callers have to know the source kind before they use the result.
CX_LLTypeBase* LinkItem(PLItem* row)
{
    return row != nullptr ? reinterpret_cast<CX_LLTypeBase*>(row->mLink) : nullptr;
}

// The type tag is checked before the cast, since only an item tagged as an array has this payload.
// A null or any other item gives null, which callers read as having no array to put children in.
CB_LLArray* NestedArray(CX_LLTypeBase* item)
{
    if (item == nullptr || item->GetType() != kZIMTag_Array)
        return nullptr;
    return static_cast<CX_LLArray*>(item)->GetPayload()->Get();
}

// Copies the pointers so that a caller can empty or change the array while it still walks the
// rows.
std::vector<PLItem*> Snapshot(CB_Array<PLItem*>& rows)
{
    std::vector<PLItem*> copy;
    copy.reserve(static_cast<size_t>(rows.CountItems()));
    for (long i = 0; i < rows.CountItems(); ++i)
        copy.push_back(rows.Get(i));
    return copy;
}

}  // namespace

CTreeListHeldUpdates::CTreeListHeldUpdates(COS_DlogItem_Uni_TreeList* list) : mList(list)
{
    if (mList != nullptr)
        mList->HoldCellUpdates();
}

CTreeListHeldUpdates::~CTreeListHeldUpdates()
{
    if (mList != nullptr)
        mList->ReleaseCellUpdates();
}

COS_DlogItem_Uni_TreeList::COS_DlogItem_Uni_TreeList(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo)
{
    mType = kDlogItem_TreeList;
}

COS_DlogItem_Uni_TreeList::~COS_DlogItem_Uni_TreeList()
{
    // Works from the held items alone. LinkList cannot be used here: it gathers rows through
    // SetupNextItemsOW, which is pure in this class, and the platform's override is already gone
    // when this destructor runs.
    ReturnHeldItems();
    for (long i = 0; i < mCellData.CountItems(); ++i)
        delete mCellData.Get(i);
    if (mRowPool != nullptr)
        mRowPool->Drop();
}

short COS_DlogItem_Uni_TreeList::SetColumnHeaderTitleOW(CWString&, long)
{
    return NotImplemented(kSourceFile, __LINE__);
}

void COS_DlogItem_Uni_TreeList::WAPInitOW()
{
    Rect frame;
    GetFrameOW(frame);
    std::vector<CB_LLArray*> columns;
    std::vector<long> widths;
    COS_DlogItem_Uni_List::ColumnsFromOptions(FindOptions(), frame.right - frame.left, columns, widths);
    for (size_t i = 0; i < columns.size(); ++i) {
        CString title;
        COS_DlogItem_Uni_List::ColumnTitle(mDlog, columns[i], title);
        long flags = columns[i]->GetValue<long>(kItemOpt_Extra, 0L);
        // When several columns have bit 0 set, the last of them wins, because each overwrites the
        // one before.
        if ((flags & 1) != 0)
            mResizeableColumn = static_cast<long>(i);
        auto type = static_cast<TreeListColType>(columns[i]->GetValue<long>(kColumnTypeKey, 0L));
        InsertColumn(title.Get(), type, widths[i], flags);
    }
}

void COS_DlogItem_Uni_TreeList::WAPDeInitOW()
{
    for (long i = 0; i < mCellData.CountItems(); ++i) {
        COS_TLCellDataInfo* entry = mCellData.Get(i);
        KillPicture(entry->mPicture);
        delete entry;
    }
    mCellData.Free();
    // Reset by hand because IndexCellData notices an emptied cache only by a smaller count. With 5
    // entries indexed, then 5 new ones added before the next look-up, the old keys would stay.
    mCellDataIndex = CellDataIndex();
    mCellDataIndexed = 0;
    // Must come before DeleteAllRows. Linking sets mLinked, which makes DeletePLItem leave the
    // items alone; in the other order the caller's items would be deleted with their rows.
    if (mSourceKind == kTLSource_Array && !mLinked)
        LinkList();
    DeleteAllRows();
}

// --- Rows -------------------------------------------------------------------------------------

PLItem* COS_DlogItem_Uni_TreeList::AddRow(PLItem* parent, long position, short isContainer, PLItem* row)
{
    PLItem* made = nullptr;
    if (row == nullptr) {
        made = row = AllocateNewItem();
        if (row == nullptr)
            return nullptr;
        row->mState = isContainer == 1 ? kTLItem_Closed : kTLItem_Plain;
    }
    row->mParent = parent;
    // The parent is already set here, so the platform's override can rely on row->mParent. On
    // failure only a row made in this call is deleted; a row passed in stays with the caller.
    PLItem* added = AddRowOW(parent, position, isContainer, row);
    if (added == nullptr)
        delete made;  // a row made here and not taken by the control would be lost
    return added;
}

long COS_DlogItem_Uni_TreeList::GetSelRowCount()
{
    long count = 0;
    SetupNextSelRow();
    while (NextSelRow() != nullptr)
        ++count;
    return count;
}

void COS_DlogItem_Uni_TreeList::SetupNextItems(PLItem* parent, long flags)
{
    mIterationRows.clear();
    SetupNextItemsOW(parent, flags);
    // The cursor stands before the first row, as NextItemOW steps forward before it reads.
    mIterationCursor = -1;
}

PLItem* COS_DlogItem_Uni_TreeList::NextItemOW()
{
    if (mIterationCursor + 1 >= static_cast<long>(mIterationRows.size()))
        return nullptr;
    return mIterationRows[static_cast<size_t>(++mIterationCursor)];
}

PLItem* COS_DlogItem_Uni_TreeList::AllocateNewItemOW()
{
    if (mRowPool == nullptr)
        mRowPool = CTreeListRowPool::Make(sizeof(PLItem), PlatformRowBytes());
    // The pool form of operator new is noexcept, so when it returns null no constructor runs and
    // the caller gets null to test for.
    return new (mRowPool) PLItem;   // from the heap when no pool could be made
}

void COS_DlogItem_Uni_TreeList::EnableWindowRedraw(short enable)
{
    // Calls must come in pairs, off before on. For off, off, on, on the depth runs -1, -2, -1, 0,
    // and the platform is told 0, nothing, 0 again, then 1, so its override has to accept a
    // repeated 0.
    mRedrawDepth += enable == 0 ? -1 : 1;
    if (mRedrawDepth == -1)
        EnableWindowRedrawOW(0);
    else if (mRedrawDepth == 0)
        EnableWindowRedrawOW(1);
}

long COS_DlogItem_Uni_TreeList::GetParentCount(PLItem* row)
{
    long count = 0;
    for (PLItem* at = row; at != nullptr; at = at->mParent)
        ++count;
    return count;
}

short COS_DlogItem_Uni_TreeList::IsNode(PLItem* row)
{
    return row == nullptr || row->mState != kTLItem_Plain ? 1 : 0;
}

short COS_DlogItem_Uni_TreeList::IsItemVisible(PLItem* row)
{
    if (row == nullptr)
        return 0;
    // Starts at the parent, since a row's own state does not hide it: a closed container is itself
    // visible.
    for (PLItem* at = row->mParent; at != nullptr; at = at->mParent)
        if (at->mState == kTLItem_Closed)
            return 0;
    return 1;
}

PLItem* COS_DlogItem_Uni_TreeList::AddRowWithPLItem(PLItem* parent, PLItem* row, long position)
{
    if (row == nullptr)
        return nullptr;
    // An open and a closed container both pass 1; the state itself stays in the row. The dialog
    // fills the row only after the control has taken it, because the fill writes into cells of an
    // added row.
    PLItem* added = AddRow(parent, position, row->mState != kTLItem_Plain ? 1 : 0, row);
    if (added != nullptr && mDlog != nullptr)
        mDlog->FillTreeListRow(mItemNo, row->mLink, added);
    return added;
}

PLItem* COS_DlogItem_Uni_TreeList::AddToList(PLItem* parent, long link, TLItemState state)
{
    PLItem* row = AllocateNewItem();
    if (row == nullptr)
        return nullptr;
    row->mParent = parent;
    row->mState = state;
    row->mLink = link;
    bool hidden = false;
    // Starts at the grandparent, so a closed parent does not count by itself. If G is closed and
    // holds P, a new child of P goes into P's hidden children; if only P is closed, it goes to the
    // pending rows.
    for (PLItem* at = parent != nullptr ? parent->mParent : nullptr; at != nullptr && !hidden; at = at->mParent)
        hidden = at->mState == kTLItem_Closed;
    CB_Array<PLItem*>& into = hidden ? parent->mHiddenChildren : mPendingRows;
    long before = into.CountItems();
    into.Add(row);
    if (into.CountItems() == before) {  // the array could not grow: the row is not kept
        delete row;
        return nullptr;
    }
    return row;
}

void COS_DlogItem_Uni_TreeList::InitWithList()
{
    EnableWindowRedraw(0);
    // Rows go in as collected, so a parent collected before its children is already added when
    // they follow. The array is not emptied here, and a second call would add the same rows again.
    for (long i = 0; i < mPendingRows.CountItems(); ++i) {
        PLItem* row = mPendingRows.Get(i);
        AddRowWithPLItem(row->mParent, row, kTLPos_Remembered);
    }
    EnableWindowRedraw(1);
}

void COS_DlogItem_Uni_TreeList::OpenContainer(PLItem* row)
{
    if (row == nullptr)
        return;
    // The hidden children leave the row before they are added: adding lets the dialog run
    // (FillTreeListRow), and nothing it does may see a child in both places.
    std::vector<PLItem*> children = Snapshot(row->mHiddenChildren);
    row->mHiddenChildren.Free();
    for (PLItem* child : children) {
        AddRowWithPLItem(row, child, kTLPos_Remembered);
        // A child still marked open was open when its ancestor closed, so its own children follow
        // now. A closed child keeps its hidden children until it is opened itself.
        if (child->mState == kTLItem_Open)
            OpenContainer(child);
    }
}

void COS_DlogItem_Uni_TreeList::TreeActionHandler(TLActionMsg message, PLItem* row)
{
    switch (message) {
    case kTLAction_ContainerClosing:
        // Only the outermost closing container is remembered. Containers closing inside it do not
        // replace it, so their later closed message does not match and their state stays open,
        // which is what OpenContainer looks for.
        if (mClosingContainer == nullptr)
            mClosingContainer = row;
        break;
    case kTLAction_RowRemoved: {
        if (row == nullptr)
            break;
        // A row removed during a close is parked, not freed. The platform's answer for its
        // container comes first, the row's own parent second; with no close under way there is no
        // keeper and the row is freed.
        PLItem* keeper = mClosingContainer != nullptr ? GetItemParentContainer(row) : nullptr;
        if (keeper == nullptr && mClosingContainer != nullptr)
            keeper = row->mParent;
        if (keeper != nullptr) {
            long before = keeper->mHiddenChildren.CountItems();
            keeper->mHiddenChildren.Add(row);
            // An unchanged count means the array could not grow. The row then falls through to be
            // freed, since nothing else would hold it.
            if (keeper->mHiddenChildren.CountItems() != before)
                break;
        }
        // Hidden children go first, because their array is part of the row and is lost with it.
        DeletePLItemArray(row->mHiddenChildren);
        DeletePLItem(row);
        break;
    }
    case kTLAction_ContainerClosed:
        if (row != nullptr && row == mClosingContainer) {
            row->mState = kTLItem_Closed;
            mClosingContainer = nullptr;
        }
        break;
    case kTLAction_ContainerOpened:
        // Marked open before the children are added, so that IsItemVisible does not take them for
        // hidden while the dialog fills them.
        if (row != nullptr && row->mState != kTLItem_Plain)
            row->mState = kTLItem_Open;
        OpenContainer(row);
        break;
    }
}

void COS_DlogItem_Uni_TreeList::DeletePLItem(PLItem* row)
{
    if (row == nullptr)
        return;
    // Otherwise the pointer would dangle, and a new row made at the same address could be taken
    // for the closing container.
    if (row == mClosingContainer)
        mClosingContainer = nullptr;
    if (mSourceKind == kTLSource_Array && !mLinked) {
        // The item was detached from its array by the fill: it goes with its row.
        CX_LLTypeBase* item = LinkItem(row);
        // Forgotten before it is deleted, so that ReturnHeldItems never touches a freed item.
        ReleaseItem(item);
        delete item;
    }
    delete row;
}

void COS_DlogItem_Uni_TreeList::DeletePLItemArray(CB_Array<PLItem*>& rows)
{
    std::vector<PLItem*> all = Snapshot(rows);
    // Emptied before the first delete, so the array never holds pointers to freed rows.
    rows.Free();
    for (PLItem* row : all) {
        DeletePLItemArray(row->mHiddenChildren);
        DeletePLItem(row);
    }
}

void COS_DlogItem_Uni_TreeList::DeleteAllRows()
{
    EnableWindowRedrawOW(0);
    UnSelAllRows();
    SetupNextItems(nullptr, kTLItems_Children);
    // A copy, because DeleteRow can trigger code that starts another iteration, and SetupNextItems
    // would then clear the vector being walked.
    std::vector<PLItem*> top = mIterationRows;
    for (PLItem* row : top)
        DeleteRow(row);
    EnableWindowRedrawOW(1);
}

// --- The picture cache ------------------------------------------------------------------------

short COS_DlogItem_Uni_TreeList::SetPicture(PLItem* row, long col, long resID, char* name, long pictureNo)
{
    COS_TLCellDataInfo* entry = GetCellData(resID, name, pictureNo);
    if (entry == nullptr)
        entry = AddCellData(resID, name, pictureNo);
    if (entry == nullptr)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    return SetPictureOW(row, col, entry);
}

// Brings the look-up up to the entries added since (by AddCellData or by whoever adds to the
// cache); a cache emptied since starts it again.
void COS_DlogItem_Uni_TreeList::IndexCellData()
{
    const long count = mCellData.CountItems();
    // Only a shrunken cache restarts the index; otherwise just the new entries are read. With 10
    // indexed and 12 present, the loop reads places 10 and 11.
    if (count < mCellDataIndexed) {
        mCellDataIndex = CellDataIndex();
        mCellDataIndexed = 0;
    }
    for (; mCellDataIndexed < count; ++mCellDataIndexed) {
        COS_TLCellDataInfo* entry = mCellData.Get(mCellDataIndexed);
        if (entry == nullptr)
            continue;
        // emplace keeps the first place of a key: the first matching entry is the one found.
        if (entry->mPictureNo != -1)
            mCellDataIndex.byPictureNo.emplace(entry->mPictureNo, mCellDataIndexed);
        if (entry->mResID != -1)
            mCellDataIndex.byResID.emplace(entry->mResID, mCellDataIndexed);
        const char* entryName = entry->mName.Get();
        if (entryName != nullptr && entryName[0] != '\0')
            mCellDataIndex.byName.emplace(entryName, mCellDataIndexed);
    }
}

COS_TLCellDataInfo* COS_DlogItem_Uni_TreeList::GetCellData(long resID, char* name, long pictureNo)
{
    // Each row of a long list may bring a picture of its own: the entries are found through
    // the look-up, not by comparing every one of them.
    IndexCellData();
    // The lowest matching place so far, -1 for none. One matching key is enough: if the picture
    // number finds entry 3 and the name finds entry 0, entry 0 is returned.
    long first = -1;
    auto take = [&first](const auto& map, const auto& key) {
        auto it = map.find(key);
        if (it != map.end() && (first < 0 || it->second < first))
            first = it->second;
    };
    if (pictureNo != -1)
        take(mCellDataIndex.byPictureNo, pictureNo);
    if (resID != -1)
        take(mCellDataIndex.byResID, resID);
    if (name != nullptr && name[0] != '\0')
        take(mCellDataIndex.byName, std::string_view(name));
    return first >= 0 ? mCellData.Get(first) : nullptr;
}

COS_TLCellDataInfo* COS_DlogItem_Uni_TreeList::AddCellData(long resID, char* name, long pictureNo)
{
    auto* entry = new (std::nothrow) COS_TLCellDataInfo;
    if (entry == nullptr)
        return nullptr;
    entry->mResID = resID;
    entry->mPictureNo = pictureNo;
    entry->mName.Set(name != nullptr ? name : const_cast<char*>(""));
    long before = mCellData.CountItems();
    mCellData.Add(entry);
    if (mCellData.CountItems() == before) {
        delete entry;
        return nullptr;
    }
    // Loaded only after the entry is in the cache, so a failed Add leaves no picture behind to be
    // freed.
    entry->mPicture = LoadPictureOW(resID, entry->mName);
    return entry;
}

// --- Handing container items back -------------------------------------------------------------

namespace {

// Every row in display order, each followed by the rows its hidden children keep (which the
// control does not show).
void CollectWithHidden(PLItem* row, std::vector<PLItem*>& out)
{
    out.push_back(row);
    for (long i = 0; i < row->mHiddenChildren.CountItems(); ++i)
        CollectWithHidden(row->mHiddenChildren.Get(i), out);
}

// Every row of the list: those the control shows in display order, and the rows hidden under
// each.
std::vector<PLItem*> EveryRow(COS_DlogItem_Uni_TreeList& list)
{
    // Gathered completely before it is returned, so callers can move items between arrays without
    // disturbing the iteration.
    std::vector<PLItem*> rows;
    list.SetupNextItems(nullptr, kTLItems_Children | kTLItems_Descendants);
    while (PLItem* row = list.NextItem())
        CollectWithHidden(row, rows);
    return rows;
}

}  // namespace

void COS_DlogItem_Uni_TreeList::LinkList()
{
    // Needs rows whose links are container items. Appending in display order keeps siblings in the
    // order the list shows them.
    for (PLItem* row : EveryRow(*this)) {
        CX_LLTypeBase* item = LinkItem(row);
        if (item == nullptr)
            continue;
        CB_LLArray* home = nullptr;
        // Climbs past ancestors whose item has no nested array, so a row below such a row lands in
        // the array of the next ancestor that has one, or else in the root array.
        for (PLItem* at = row->mParent; at != nullptr && home == nullptr; at = at->mParent)
            home = NestedArray(LinkItem(at));
        if (home == nullptr)
            home = mRootArray;
        if (home != nullptr)
            item->AddThisAsLastItem(home);
    }
    // The items are back in arrays, so the destructor has nothing left to return for them.
    mHeldOrder.clear();
    mHeldHome.clear();
    mLinked = 1;
}

void COS_DlogItem_Uni_TreeList::UnLinkList()
{
    for (PLItem* row : EveryRow(*this)) {
        CX_LLTypeBase* item = LinkItem(row);
        if (item == nullptr)
            continue;
        item->RemoveFromLinkedList();
        // Recorded as held, so the destructor can still return the item if LinkList does not run
        // again.
        HoldItem(item, LinkItem(row->mParent));
    }
    mLinked = 0;
}

void COS_DlogItem_Uni_TreeList::HoldItem(CX_LLTypeBase* item, CX_LLTypeBase* home)
{
    // An item already held keeps its first home and its place in the order, because emplace does
    // not overwrite.
    if (item != nullptr && mHeldHome.emplace(item, home).second)
        mHeldOrder.push_back(item);
}

void COS_DlogItem_Uni_TreeList::ReleaseItem(CX_LLTypeBase* item)
{
    // The order list keeps the address; the destructor skips addresses no longer held.
    mHeldHome.erase(item);
}

void COS_DlogItem_Uni_TreeList::ReturnHeldItems()
{
    for (CX_LLTypeBase* item : mHeldOrder) {
        auto held = mHeldHome.find(item);
        // The look-up has to come before GetOwner: an address no longer in the map may belong to a
        // freed item. An item that has an owner is already back in an array and is left there.
        if (held == mHeldHome.end() || item->GetOwner() != nullptr)
            continue;
        // A home that is no longer held was freed with its row: the item goes to the root.
        CX_LLTypeBase* home = held->second;
        CB_LLArray* array = home != nullptr && mHeldHome.count(home) != 0 ? NestedArray(home) : nullptr;
        if (array == nullptr)
            array = mRootArray;
        if (array != nullptr)
            item->AddThisAsLastItem(array);
        else
            delete item;
    }
    mHeldOrder.clear();
    mHeldHome.clear();
}
