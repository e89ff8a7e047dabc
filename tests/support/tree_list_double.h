// tree_list_double.h — a headless outline model as the tree list's platform class, for the
// dialog tests and the benchmark: it keeps the shown rows per parent, open containers and the
// selection, and sends the row notifications as the platform layer does (a closing container:
// 0, 1 for each shown descendant in display order, 2; an opened one: 3; a deleted row: 1 for
// its shown descendants, children first, then for the row). Like the platform's list it has no
// column until one is inserted. A dialog whose tree-list hooks a test sets is beside it, and
// the list of the windows' double (SimTreeList) after it.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "foundation/UWString.h"
#include "item_doubles.h"

namespace tree_test {

// Rows made by the double count themselves, so a test sees every row freed.
struct CountedRow : PLItem {
    static long sLive;
    CountedRow() { ++sLive; }
    ~CountedRow() override { --sLive; }
};
inline long CountedRow::sLive = 0;

class FakeTreeList : public COS_DlogItem_Uni_TreeList {
public:
    using COS_DlogItem_Uni_TreeList::COS_DlogItem_Uni_TreeList;
    // Frees the rows still shown with their hidden children, as a platform's teardown does,
    // without going through the framework.
    ~FakeTreeList() override
    {
        for (PLItem* row : Shown(nullptr))
            FreeDeep(row);
    }

    // --- The control.
    std::map<PLItem*, std::vector<PLItem*>> mKids;  // shown rows per parent (null: the root)
    std::map<PLItem*, PLItem*> mShownParent;
    std::set<PLItem*> mOpen, mSelected;
    std::map<std::pair<PLItem*, long>, std::string> mTexts;
    std::vector<short> mRedraws;  // EnableWindowRedrawOW arguments in order
    // Columns as the platform's: none until inserted (from the description or by a test).
    long mCols = 0;
    std::vector<std::string> mColumnTitles;
    std::vector<long> mColumnWidths;
    std::vector<long> mColumnKinds;
    long mLoads = 0, mKills = 0;
    short mDuplicateAnswer = 0;   // DuplicatePLItemOW's answer
    long mDuplicateCalls = 0;
    long mFailDuplicateAt = -1;   // fail the n-th DuplicatePLItemOW (from 0)

    // Shown rows under parent (null: the root) in display order, every descendant with all.
    std::vector<PLItem*> Shown(PLItem* parent, bool all = false)
    {
        std::vector<PLItem*> out;
        for (PLItem* row : mKids[parent]) {
            out.push_back(row);
            if (all) {
                std::vector<PLItem*> below = Shown(row, true);
                out.insert(out.end(), below.begin(), below.end());
            }
        }
        return out;
    }
    // The display as text: each shown row's name, indented by depth; "+" for a row whose state
    // is an open container, "-" for a closed one.
    std::string Display(PLItem* parent = nullptr, int depth = 0)
    {
        std::string out;
        for (PLItem* row : mKids[parent]) {
            out += std::string(static_cast<size_t>(depth) * 2, ' ') + Name(row) + "\n";
            out += Display(row, depth + 1);
        }
        return out;
    }
    std::function<std::string(PLItem*)> mName = [](PLItem* row) { return std::to_string(row->mLink); };
    std::string Name(PLItem* row)
    {
        const char* mark = row->mState == kTLItem_Open ? "+" : (row->mState == kTLItem_Closed ? "-" : "");
        return mName(row) + mark;
    }

    // The user's actions.
    void UserClose(PLItem* row)
    {
        TreeActionHandler(kTLAction_ContainerClosing, row);
        std::vector<PLItem*> below = Shown(row, true);
        for (PLItem* gone : below)
            Unshow(gone);
        mKids.erase(row);
        mOpen.erase(row);
        for (PLItem* gone : below)
            TreeActionHandler(kTLAction_RowRemoved, gone);
        TreeActionHandler(kTLAction_ContainerClosed, row);
    }
    void UserOpen(PLItem* row)
    {
        mOpen.insert(row);
        TreeActionHandler(kTLAction_ContainerOpened, row);
    }
    void ReverseTopLevel() { std::reverse(mKids[nullptr].begin(), mKids[nullptr].end()); }

    // --- Platform operations.
    PLItem* AllocateNewItemOW() override { return new CountedRow; }
    PLItem* AddRowOW(PLItem* parent, long position, short, PLItem* row) override
    {
        std::vector<PLItem*>& kids = mKids[parent];
        long at = position >= 0 ? std::min<long>(position, static_cast<long>(kids.size()))
                                : (position == kTLPos_First ? 0 : static_cast<long>(kids.size()));
        kids.insert(kids.begin() + at, row);
        mShownParent[row] = parent;
        return row;
    }
    void DeleteRowOW(PLItem* row) override
    {
        std::vector<PLItem*> below = Shown(row, true);
        std::reverse(below.begin(), below.end());
        for (PLItem* gone : below)
            Unshow(gone);
        Unshow(row);
        for (PLItem* gone : below)
            TreeActionHandler(kTLAction_RowRemoved, gone);
        TreeActionHandler(kTLAction_RowRemoved, row);
    }
    short SetColTextOW(CWString& text, PLItem* row, long col, long) override
    {
        mTexts[{row, col}] = text.GetUTF8();
        return 0;
    }
    short GetColTextOW(CWString& text, PLItem* row, long col) override
    {
        text.SetUTF8(const_cast<char*>(mTexts[{row, col}].c_str()));
        return 0;
    }
    long CountColsOW() override { return mCols; }
    long InsertColumnOW(char* title, TreeListColType kind, long width, long) override
    {
        mColumnTitles.push_back(title != nullptr ? title : "");
        mColumnWidths.push_back(width);
        mColumnKinds.push_back(static_cast<long>(kind));
        ++mCols;
        return 0;
    }
    // The kind a column was inserted with; -1 for a column that was never inserted.
    long ColumnKind(long col) const
    {
        return col >= 0 && col < static_cast<long>(mColumnKinds.size()) ? mColumnKinds[static_cast<size_t>(col)] : -1;
    }
    Picture** LoadPictureOW(long, CString&) override
    {
        ++mLoads;
        return reinterpret_cast<Picture**>(&mPictureSlots[mLoads % 16]);
    }
    short KillPictureOW(Picture**) override
    {
        ++mKills;
        return 0;
    }
    short SelRowOW(PLItem* row) override
    {
        mSelected.insert(row);
        return 0;
    }
    short UnSelRowOW(PLItem* row) override
    {
        mSelected.erase(row);
        return 0;
    }
    short UnSelAllRowsOW() override
    {
        mSelected.clear();
        return 0;
    }
    short IsRowSelectedOW(PLItem* row) override { return mSelected.count(row) != 0 ? 1 : 0; }
    void SetupNextItemsOW(PLItem* parent, long flags) override
    {
        for (PLItem* row : Shown(parent, (flags & kTLItems_Descendants) != 0))
            if ((flags & kTLItems_Selected) == 0 || mSelected.count(row) != 0)
                AddIterationRow(row);
    }
    PLItem* GetItemParentContainerOW(PLItem* row) override
    {
        auto it = mShownParent.find(row);
        return it != mShownParent.end() ? it->second : row->mParent;
    }
    short OpenContainerRemoteOW(PLItem* row) override
    {
        UserOpen(row);
        return 0;
    }
    short CloseContainerOW(PLItem* row) override
    {
        UserClose(row);
        return 0;
    }
    long GetItemPositionOW(PLItem* row) override
    {
        std::vector<PLItem*>& kids = mKids[GetItemParentContainerOW(row)];
        return static_cast<long>(std::find(kids.begin(), kids.end(), row) - kids.begin());
    }
    void EnableWindowRedrawOW(short enable) override { mRedraws.push_back(enable); }
    short DuplicatePLItemOW(PLItem*, PLItem*) override
    {
        return mDuplicateCalls++ == mFailDuplicateAt ? -1 : mDuplicateAnswer;
    }
    short IsContainerOpenOW(PLItem* row) override { return mOpen.count(row) != 0 ? 1 : 0; }
    short EnsureVisibleOW(PLItem*) override { return 0; }
    short SortListOW(PLItem*, long, short) override { return 0; }

private:
    void Unshow(PLItem* row)
    {
        auto it = mShownParent.find(row);
        if (it == mShownParent.end())
            return;
        std::vector<PLItem*>& kids = mKids[it->second];
        auto at = std::find(kids.begin(), kids.end(), row);
        if (at != kids.end())
            kids.erase(at);
        mShownParent.erase(it);
        mKids.erase(row);
        mOpen.erase(row);
        mSelected.erase(row);
    }
    void FreeDeep(PLItem* row)
    {
        for (PLItem* kid : Shown(row))
            FreeDeep(kid);
        for (long i = 0; i < row->mHiddenChildren.CountItems(); ++i)
            FreeDeep(row->mHiddenChildren.Get(i));
        delete row;
    }
    void* mPictureSlots[16] = {};
};

// A dialog whose tree-list hooks the test sets; each unset hook keeps the framework's default.
class TreeDlog : public COS_Dlog {
public:
    TreeDlog() : COS_Dlog(900, 0, nullptr, nullptr) {}
    std::function<short(CB_LLItem*, short&, TLItemState&)> mFilter;
    std::function<short(long id, PLItem* parent, short&, TLItemState&)> mFilterDB;
    std::function<long(PLItem* first, PLItem* target)> mDropAnswer;
    long mFilterCalls = 0;
    std::vector<long> mFilled;  // FillTreeListRow's links in order

    short TreeListBuildFilter(long, long, CB_LLItem* item, short& recurse, TLItemState& state) override
    {
        ++mFilterCalls;
        return mFilter ? mFilter(item, recurse, state) : 0;
    }
    short TreeListBuildFilterDB(long, CZIMdb*, PLItem* parent, long id, short& recurse, TLItemState& state) override
    {
        ++mFilterCalls;
        return mFilterDB ? mFilterDB(id, parent, recurse, state) : 0;
    }
    void FillTreeListRow(long, long link, PLItem*) override { mFilled.push_back(link); }
    long WAPTreeListEventOW(long event, COS_DlogItem_Uni_TreeList*, COS_DlogItem_Uni_TreeList*, PLItem* row,
                            PLItem* other, CString*, long*, void*) override
    {
        return event == kTLEvent_Drop && mDropAnswer ? mDropAnswer(row, other) : 0;
    }
};

// The tree list of the windows' double: the outline model above with what the toolkit's list
// adds: 8-bit texts, row data, cell values and pictures, counts and the selection walk,
// sorting through the dialog's sort order, and a user who edits cells in place, clicks check
// cells and starts drags, each answered by the dialog as the toolkit's list asks it. Column
// kinds are the toolkit's (the description's key 25): only a check column takes a click, and
// only a picture column shows its picture.
class SimTreeList : public dlg_test::Headless<FakeTreeList> {
public:
    SimTreeList(COS_Dlog* dialog, long itemNo) : Headless(dialog, itemNo) {}

    using FakeTreeList::GetColTextOW;
    using FakeTreeList::SetColTextOW;
    short SetColTextOW(char* text, PLItem* row, long col, long) override
    {
        mTexts[{row, col}] = text != nullptr ? text : "";
        return 0;
    }
    short GetColTextOW(CString& text, PLItem* row, long col) override
    {
        text.Set(const_cast<char*>(mTexts[{row, col}].c_str()));
        return 0;
    }
    short SetPictureOW(PLItem* row, long col, COS_TLCellDataInfo* picture) override;
    short SetColValueOW(long value, PLItem* row, long col) override
    {
        mValues[{row, col}] = value;
        return 0;
    }
    long GetColValueOW(PLItem* row, long col) override
    {
        auto it = mValues.find({row, col});
        return it != mValues.end() ? it->second : 0;
    }
    short SetRowDataOW(PLItem* row, long value) override
    {
        mData[row] = value;
        return 0;
    }
    long GetRowDataOW(PLItem* row) override
    {
        auto it = mData.find(row);
        return it != mData.end() ? it->second : 0;
    }
    long CountRowsOW(PLItem* parent, long flags) override;
    void SetupNextSelRowOW() override;
    PLItem* NextSelRowOW() override;
    short SelOnlyThisRowOW(PLItem* row) override
    {
        mSelected.clear();
        mSelected.insert(row);
        return 0;
    }
    void EnableOW(short enable) override { mEnabled = enable; }
    // The platform sorts a level with the dialog's order as the toolkit's list does: with
    // ascending 0 a row goes after another when the dialog says so, with ascending 1 before it
    // (a stable sort, so rows the order calls equal keep their places).
    short SortListOW(PLItem* parent, long col, short ascending) override;

    // --- The user.
    // Edits the cell in place: the text stays when the dialog takes it. The dialog's answer.
    short UserEdit(PLItem* row, long col, const std::string& utf8);
    // Clicks the check box of a cell: the dialog is told the new value (event 2, with the
    // column), and unless it refuses the cell takes the value and the dialog hears of the
    // change. False when the column is no check column: the click does nothing there.
    bool UserCheck(PLItem* row, long col);
    // Starts dragging the selected rows: true when the dialog lets rows go (event 3).
    bool UserDrag();

    // --- The test face.
    std::vector<PLItem*> Rows() { return Shown(nullptr); }  // the top-level rows in display order
    std::vector<PLItem*> Top() { return Shown(nullptr); }
    std::vector<PLItem*> Kids(PLItem* row) { return Shown(row); }
    PLItem* Row(size_t index)
    {
        std::vector<PLItem*> rows = Rows();
        return index < rows.size() ? rows[index] : nullptr;
    }
    std::string Text(PLItem* row, long col) { return mTexts[{row, col}]; }
    long Value(PLItem* row, long col) { return GetColValueOW(row, col); }
    // The picture a cell shows: its id, its file name, or "" for none (and in a column that
    // shows no pictures).
    std::string PictureOf(PLItem* row, long col);
    // The picture's resource id; -1 for a cell given no picture or a named one, 0 untouched
    // (and in a column that shows no pictures).
    long Picture(PLItem* row, long col);
    void Select(std::initializer_list<size_t> rows)
    {
        mSelected.clear();
        for (size_t r : rows)
            mSelected.insert(Row(r));
    }

    std::map<PLItem*, long> mData;
    std::map<std::pair<PLItem*, long>, long> mValues;
    std::map<std::pair<PLItem*, long>, std::string> mPictures;
    std::vector<PLItem*> mSelWalk;
    size_t mSelCursor = 0;
    short mEnabled = 1;

private:
    bool ShowsPictures(long col) const;
};

}  // namespace tree_test
