// window_sim.h — what the tests of the product's windows share: a platform double of the
// dialog framework (in-memory windows whose items are the headless item kinds of the dialog
// tests, with toolkit controls for their enabled and shown states), timers on a virtual
// clock, a scripted user for modal loops, the framework's message box answered and recorded
// by the double, and a fixture that starts the product with a HostSim and the product's own
// dialog descriptions and texts from core/resources.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "foundation/UWString.h"
#include "item_doubles.h"
#include "tree_list_double.h"
#include "tracker_test_support.h"

namespace window_sim {

// One message the framework's message box would have shown.
struct Message {
    long flags;
    std::string text;
};

class SimPlatform : public COS_Dlog_Uni {
public:
    SimPlatform(long resID, COS_Dlog* owner) : COS_Dlog_Uni(resID, owner) {}
    ~SimPlatform() override;

    short OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab) override;
    short OS_CloseDlogOW() override;
    short OS_ShowDlogOW() override { return 0; }
    short OS_RedrawDlogOW() override;
    __EventLoopTimer* OS_StartTimerOW(unsigned long ms, long id) override;
    short OS_StopTimerOW(__EventLoopTimer* handle) override;
    short OS_SetTitleOW(char*) override { return 0; }
    short OS_SetTitleWOW(CWString&) override { return 0; }
    short OS_GetTitleWOW(CWString&) override { return 0; }
    COS_DlogItem_Uni* OS_CreateControlOW(COS_Dlog* dialog, long type, long item, long top, long left, long bottom,
                                         long right, char* title, long anchoring, long style) override;
    short OS_RunModalLoopOW() override;

    long mRedraws = 0;
    bool mDeleteMarked = false;
    int mWindow = 0;  // the window object's storage
};

// The tree list of the product's windows: the headless outline model of the dialog tests with
// what a platform list adds: 8-bit texts, row data, cell values and pictures, columns from the
// description, counts and the selection walk, sorting through the dialog's sort order, the
// in-place edit and the drag start asking the dialog.
class SimTreeList : public dlg_test::Headless<tree_test::FakeTreeList> {
public:
    SimTreeList(COS_Dlog* dialog, long itemNo) : Headless(dialog, itemNo) {}

    using FakeTreeList::GetColTextOW;
    using FakeTreeList::SetColTextOW;
    // Columns from the description replace the double's one default column.
    long InsertColumnOW(char* title, TreeListColType, long width, long) override
    {
        if (mColumnTitles.empty())
            mCols = 0;
        mColumnTitles.push_back(title != nullptr ? title : "");
        mColumnWidths.push_back(width);
        return mCols++;
    }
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
    // The platform sorts a level with the dialog's order: a row goes after another when the
    // dialog says so (a stable sort, so rows the order calls equal keep their places).
    short SortListOW(PLItem* parent, long col, short ascending) override;

    // --- The user.
    // Edits the cell in place: the text stays when the dialog takes it. The dialog's answer.
    short UserEdit(PLItem* row, long col, const std::string& utf8);
    // Starts dragging the selected rows: true when the rows may be dragged.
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
    // The picture a cell shows: its id, its file name, or "" for none.
    std::string PictureOf(PLItem* row, long col);
    // The picture's resource id; -1 for a cell given no picture or a named one, 0 untouched.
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
    std::vector<std::string> mColumnTitles;
    std::vector<long> mColumnWidths;
    std::vector<PLItem*> mSelWalk;
    size_t mSelCursor = 0;
    short mEnabled = 1;
};

// The calendar clock the windows read: a fixed start plus the virtual clock's whole seconds
// plus the seconds added, which move the calendar without firing any timer.
long Curtime();
void AddSeconds(long seconds);

// --- The virtual clock and the scripted user.
namespace loop {
// Moves the clock on by ms, firing each due timer as one event.
void Advance(long ms);
long CountTimers();
// Runs fn as one event: dialogs closed inside it go when it returns.
void Event(const std::function<void()>& fn);
// Actions of the user, one per modal pass, each with the modal dialog.
void Script(const std::function<void(COS_Dlog*)>& action);
}  // namespace loop

// Messages shown since the fixture started, and the answer the next ones get (4 OK).
std::vector<Message>& Messages();
void AnswerMessagesWith(long answer);
// Runs once while the next message is shown, as the message's modal loop runs the window's
// timers then.
void WhileNextMessageShown(std::function<void()> action);
// The rename dialog (30001): the text it offered each time, and the answer the next ones give
// (confirmed with the text, or cancelled).
std::vector<std::string>& RenameOffers();
void AnswerRenameWith(const std::string& text, bool confirm = true);

// The press of an item as the platform delivers it: the action, then the item states.
void Press(COS_Dlog* dialog, long item, short action = 1);
// A check box clicked: its state flips, then the press.
void Click(COS_Dlog* dialog, long item);
// Text typed into an edit (UTF-8), then its action.
void Type(COS_Dlog* dialog, long item, const std::string& text);

// An item of the dialog as the kind of the double.
template <class Kind>
Kind* Item(COS_Dlog* dialog, long item)
{
    return dynamic_cast<Kind*>(dialog->GetDlogItem(item));
}
// A wide text as UTF-8 ("" for none).
inline std::string Utf8(CWString& text)
{
    return text.GetUTF8() != nullptr ? text.GetUTF8() : "";
}

// Whether the item's control is enabled and shown.
bool Enabled(COS_Dlog* dialog, long item);
bool Shown(COS_Dlog* dialog, long item);

class WindowTest : public tracker_test::TrackerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a product window through the dialog manager, modelessly (flag 0x2 only) so that a
    // test drives it step by step; the window or null.
    COS_Dlog* Open(long id, long param = 0);

    host_sim::HostSim mHost;
    CQuillmoorMain* mApp = nullptr;
    OpaqueWindowPtr* mWindow = nullptr;
};

}  // namespace window_sim
