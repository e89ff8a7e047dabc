// item_doubles.h — headless models of the item kinds for the dialog tests: each kind keeps
// its state in memory, and makes a toolkit control when the test gives it a window.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <HIToolbox/testing_controls.h>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "foundation/UString.h"
#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_Group.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "dialog/UOS_DlogItem_Uni_ProgressBar.h"
#include "dialog/UOS_DlogItem_Uni_Tab.h"
#include "dialog/UOS_DlogItem_Uni_Text.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"

struct OpaqueWindowPtr;

namespace dlg_test {

// The window the kinds make their controls in; null: no controls, the frame stays in the item.
extern OpaqueWindowPtr* gItemControlWindow;
// Makers of every kind the framework makes from descriptions (2-18 but 13; 6, 11, 15 none).
extern const ZIM_DlogItemMaker kItemMakers[kDlogItem_MakerCount];

// Create with a toolkit control in gItemControlWindow when there is one. The item also keeps
// the last enabling and showing it was given (-1 while it was given none), with or without a
// control.
template <class Kind>
class Headless : public Kind {
public:
    using Kind::Kind;
    short CreateOW(char* title, long, long, long top, long left, long bottom, long right) override;
    void EnableOW(short enable) override
    {
        mEnabledSet = enable;
        Kind::EnableOW(enable);
    }
    void VisibleOW(short visible) override
    {
        mVisibleSet = visible;
        Kind::VisibleOW(visible);
    }
    std::string mCreatedTitle;
    short mCreateResult = 0;
    short mEnabledSet = -1;
    short mVisibleSet = -1;
};

template <class Kind>
short Headless<Kind>::CreateOW(char* title, long, long, long top, long left, long bottom, long right)
{
    mCreatedTitle = title != nullptr ? title : "";
    if (mCreateResult != 0)
        return mCreateResult;
    Rect frame = {static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                  static_cast<short>(right)};
    if (gItemControlWindow != nullptr) {
        this->mControl = qm_testing::CreateTestControl(gItemControlWindow, nullptr, frame.top, frame.left,
                                                       frame.bottom, frame.right, mCreatedTitle.c_str());
        this->SetControlID(this->mItemNo);
    } else {
        this->mFrame = frame;
    }
    return 0;
}

// An item of a kind that takes a title, keeping the last one set and counting the sets.
template <class Kind>
class Titled : public Headless<Kind> {
public:
    using Headless<Kind>::Headless;
    short SetTitleOW(char* title) override
    {
        mTitle = title;
        ++mTitleSets;
        return 0;
    }
    std::string mTitle;
    long mTitleSets = 0;
};

class FakeBtn : public Titled<COS_DlogItem_Uni_Btn> {
public:
    using Titled::Titled;
    void SetPictureOW(long resID) override { mPicture = resID; }
    short GetTitleOW(CString& title) override
    {
        title.Set(const_cast<char*>(mTitle.c_str()));
        return 0;
    }
    short SetAsDefaultBtnOW() override
    {
        mDefault = true;
        return 0;
    }
    // A click is the user's press: the dialog's action for this item.
    short SendClickOW() override { return GetDlog()->WAPUserAction(GetItemNo(), 1); }
    long mPicture = 0;
    bool mDefault = false;
};

// The platform's list as plain rows. Like the platform's list it has the columns inserted into
// it (from the description, or the number a test gives for a list it uses alone), and keeps
// the cells written beyond them.
class FakeList : public Headless<COS_DlogItem_Uni_List> {
public:
    struct Row {
        std::vector<std::string> cols;
        long data = 0;
        bool selected = false;
    };
    FakeList(COS_Dlog* dialog, long itemNo, long cols = 0) : Headless(dialog, itemNo), mCols(cols) {}
    ~FakeList() override { DeleteAllRows(); }

    short DeleteRowOW(long row) override
    {
        mRows.erase(mRows.begin() + row);
        return 0;
    }
    short CountColsOW() override { return static_cast<short>(mCols); }
    long CountRowsOW() override { return static_cast<long>(mRows.size()); }
    short SetColTextOW(char* text, long col, long row) override
    {
        std::vector<std::string>& cells = mRows[row].cols;
        cells.resize(std::max<size_t>(cells.size(), static_cast<size_t>(std::max(mCols, col + 1))));
        cells[col] = text;
        return 0;
    }
    short GetColTextOW(CString& text, long col, long row) override
    {
        text.Set(const_cast<char*>(col < static_cast<long>(mRows[row].cols.size()) ? mRows[row].cols[col].c_str() : ""));
        return 0;
    }
    // Wide texts are kept as UTF-8.
    short SetColTextOW(CWString& text, long col, long row) override { return SetColTextOW(text.GetUTF8(), col, row); }
    short GetColTextOW(CWString& text, long col, long row) override
    {
        CString utf8;
        GetColTextOW(utf8, col, row);
        text.SetUTF8(utf8.Get());
        return 0;
    }
    long GetFirstSelectionOW() override { return GetNextSelectionOW(-1); }
    long GetNextSelectionOW(long after) override
    {
        for (long r = after + 1; r < CountRowsOW(); ++r)
            if (mRows[r].selected)
                return r;
        return -1;
    }
    short IsRowSelectedOW(long row) override { return mRows[row].selected ? 1 : 0; }
    short SelOnlyThisRowOW(long row, short) override
    {
        for (long r = 0; r < CountRowsOW(); ++r)
            mRows[r].selected = r == row;
        return 0;
    }
    short SelectRowOW(long row, short select) override
    {
        mRows[row].selected = select != 0;
        return 0;
    }
    short SetRowDataValueOW(long row, long value) override
    {
        mRows[row].data = value;
        return 0;
    }
    long GetRowDataValueOW(long row) override { return mRows[row].data; }
    long AddRowOW(long position) override
    {
        long at = position == -3 || position > CountRowsOW() ? CountRowsOW() : position;
        mRows.insert(mRows.begin() + at, Row{std::vector<std::string>(mCols), 0, false});
        return at;
    }
    std::string Texts()
    {
        std::string out;
        for (const Row& r : mRows) {
            for (const std::string& c : r.cols)
                out += c + ",";
            out += "|";
        }
        return out;
    }

    short InsertColumnOW(long, char* title, long width, long) override
    {
        mColumnWidths.push_back(width);
        mColumnTitles.push_back(title != nullptr ? title : "");
        ++mCols;
        return 0;
    }
    long mCols;
    std::vector<long> mColumnWidths;
    std::vector<std::string> mColumnTitles;
    std::vector<Row> mRows;
};

class FakeCheck : public Titled<COS_DlogItem_Uni_Check> {
public:
    using Titled::Titled;
    short GetStateOW() override { return mState; }
    short SetStateOW(short state) override
    {
        mState = state;
        return 0;
    }
    short mState = 0;
};

using FakeText = Titled<COS_DlogItem_Uni_Text>;

using FakeGroup = Titled<COS_DlogItem_Uni_Group>;

class FakeEdit : public Headless<COS_DlogItem_Uni_Edit> {
public:
    using Headless::Headless;
    short GetTextOW(CString& text) override
    {
        text.Set(const_cast<char*>(mText.c_str()));
        return 0;
    }
    short SetTextOW(char* text) override
    {
        mText = text;
        return 0;
    }
    short GetTextUtf8OW(CString& text) override { return GetTextOW(text); }
    short SetTextUtf8OW(CString& text) override
    {
        mText = text.Get();
        mUtf8Sets++;
        return 0;
    }
    short GetSelectionOW(long& start, long& end) override
    {
        start = mSelection.first;
        end = mSelection.second;
        return 0;
    }
    std::string mText;
    std::pair<long, long> mSelection{0, 0};
    long mUtf8Sets = 0;
};

class FakeProgress : public Headless<COS_DlogItem_Uni_ProgressBar> {
public:
    using Headless::Headless;
    short SetUpProgressOW(long max, long value) override
    {
        mPassed = {max, value};
        return 0;
    }
    std::pair<long, long> mPassed{-1, -1};
};

class FakePicture : public Headless<COS_DlogItem_Uni_Picture> {
public:
    using Headless::Headless;
    void SetPictureOW() override { ++mShown; }
    long mShown = 0;
};

class FakeBrowser : public Headless<COS_DlogItem_Uni_Browser> {
public:
    using Headless::Headless;
    using COS_DlogItem_Uni_Browser::LoadURL;
    short LoadURL(char* url) override
    {
        mURLs.push_back(url);
        return 0;
    }
    std::vector<std::string> mURLs;
};

// Pages are opened through the manager as tab pages of this item's dialog, each from the
// description registered for its id in sPageTrees (none: from the 'XDLG' resource).
class FakeTab : public Headless<COS_DlogItem_Uni_Tab> {
public:
    using Headless::Headless;
    ~FakeTab() override;
    short AddTabOW(long dlogId, long openFlags) override;
    long CountTabsOW() override { return static_cast<long>(mPages.size()); }
    short SetCurTabOW(long index) override
    {
        mCur = index;
        return 0;
    }
    long GetCurTabOW() override { return mCur; }
    COS_Dlog* GetDlogOW(long index) override;
    static std::map<long, CB_LLArray*> sPageTrees;
    std::vector<COS_Dlog*> mPages;
    std::vector<std::pair<long, long>> mAdded;  // (dialog id, open flags)
    long mCur = -1;
};

class FakePopup : public Headless<COS_DlogItem_Uni_Popup> {
public:
    struct Entry {
        std::string text;
        void* data = nullptr;
        short enabled = 1;
    };
    using Headless::Headless;
    short SetCurItemOW(long index) override;
    long GetCurItemOW() override { return mCur; }
    short DeleteItemOW(long index) override;
    long CountItemsOW() override { return static_cast<long>(mEntries.size()); }
    long AddItemOW(char* text) override;
    long AddItemOW(CWString& text) override;
    short SetItemTextOW(long index, char* text) override;
    short SetItemTextOW(long index, CWString& text) override;
    short GetItemTextOW(long index, CString& text) override;
    short GetItemTextOW(long index, CWString& text) override;
    short SetItemDataOW(long index, void* data) override;
    void* GetItemDataOW(long index) override;
    short EnableItemOW(long index, short enable) override;
    bool Valid(long index) const { return index >= 0 && index < static_cast<long>(mEntries.size()); }
    std::vector<Entry> mEntries;
    long mCur = -1;
    long mFailDeleteAt = -1;  // >= 0: DeleteItemOW fails once that many entries are left
};

class FakeSplitter : public Headless<COS_DlogItem_Uni_Splitter> {
public:
    using Headless::Headless;
};

}  // namespace dlg_test
