// dialog_binding_support.h — what the tests of the dialog windows share: dialog templates in
// a framework resource file, a dialog whose hooks are recorded, an application that makes
// it, a host whose palette calls are recorded, descriptions built in memory, and the
// fixture that installs the toolkit layer as the dialog platform.
#pragma once
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HIToolbox/testing_appearance.h"
#include "carbon/UBaseDialog.h"
#include "carbon/UOS_DlogItem_Mac.h"
#include "carbon/UOS_Dlog_Mac.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon_test_support.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UOS_DlogResource.h"
#include "dialog/ZIM_TreeListCellInfo.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "framework_test_support.h"
#include "qm_test_support.h"
#include "platform/UAppMain.h"
#include "HIToolbox/testing_toolkit.h"

namespace binding_test {

// A 'DLOG' template: bounds, window kind (procID), visible, close box, refCon, item list id
// and a length-prefixed title.
inline std::string DlogTemplate(short procID, const char* title)
{
    // Each number goes in as a 16-bit word with the high byte first, the order resource data uses:
    // 340 is 0x0154 and becomes the bytes 01 54. Masking with 0xFF keeps the low byte of a larger
    // value from spilling over.
    std::string bytes;
    auto word = [&](int v) {
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(v & 0xFF));
    };
    // Ten words, 20 bytes: the bounds as top, left, bottom, right (200 high, 300 wide), the kind,
    // visible 0, close box 1, two words for the 32-bit refCon, and item list 128.
    for (int v : {40, 40, 240, 340, static_cast<int>(procID), 0, 1, 0, 0, 128})
        word(v);
    // The length takes a single byte, so a title can have at most 255 characters; "small" is
    // stored as 5 and its five letters, without a closing zero.
    bytes.push_back(static_cast<char>(strlen(title)));
    bytes += title;
    return bytes;
}

// Everything the dialogs did, in order.
inline std::vector<std::string>& Log()
{
    // The one list is shared by every dialog and lives until the program ends, so entries would
    // carry over from test to test if BindingTest::SetUp did not clear it.
    static std::vector<std::string> log;
    return log;
}

// Joins the entries from index from onwards with single spaces, so that a test can compare a whole
// sequence with one string. A test that notes Log().size() first can pass it here to see only what
// came later; a start at or past the end gives an empty string.
inline std::string Joined(size_t from = 0)
{
    std::string out;
    for (size_t i = from; i < Log().size(); ++i)
        out += (out.empty() ? "" : " ") + Log()[i];
    return out;
}

// A dialog that records its hooks in two ways: the shared log keeps the order of events across
// dialogs, and the vectors of each dialog keep the exact arguments. The std::function members let
// a test act from inside a hook or choose its answer; while one is unset, the hook only records
// and gives its default answer.
class HookDialog : public COS_Dlog {
public:
    HookDialog(long resID, long flags, CB_Array<long>* params, COS_Dlog* parent)
        : COS_Dlog(resID, flags, params, parent)
    {
        // Counts the dialogs that exist; the destructor takes each one off again, and
        // BindingTest::TearDown expects the count to be back at 0.
        ++sLive;
    }
    ~HookDialog() override
    {
        --sLive;
        // The entry goes to the shared log and not to a member, so a test can still read it when
        // the dialog is gone.
        Log().push_back("deleted");
    }

    void WAPInitOW() override { Log().push_back("init"); }
    void WAPLoadItemDataOW() override { Log().push_back("load"); }
    void WAPItemStateOW() override
    {
        // The count goes up even when mQuietItemState keeps the entry out of the log, so a test
        // can silence the frequent state calls and still see that they came.
        ++mItemStates;
        if (!mQuietItemState)
            Log().push_back("state");
    }
    void WAPItemStateExOW(long kind, long value, void*) override
    {
        if (!mQuietItemState)
            Log().push_back("stateEx " + std::to_string(kind) + "," + std::to_string(value));
    }
    void WAPFirstVisibleOW() override
    {
        // Notes whether the window is already on screen at the moment of the hook, so the log
        // shows the order of the two. A dialog without a platform part or a window counts as
        // hidden.
        Log().push_back(std::string("visible ") + (mOS_Dlog != nullptr && mOS_Dlog->GetWindowRef() != nullptr &&
                                                           IsWindowVisible(mOS_Dlog->GetWindowRef())
                                                       ? "shown"
                                                       : "hidden"));
        if (mOnFirstVisible)
            mOnFirstVisible(this);
    }
    void WAPUserActionOW(long item, short action) override
    {
        Log().push_back("action " + std::to_string(item) + "," + std::to_string(action));
        // The action is recorded before the callback runs, so whatever the callback sets off
        // stands after it in the log, and nothing is written to this dialog once the callback has
        // returned.
        mActions.push_back(item);
        if (mOnAction)
            mOnAction(this, item);
    }
    long WAPKeyboardActionOW(long modifiers, long key, long character) override
    {
        mKeys.push_back({modifiers, key, character});
        return 0;
    }
    short WAPQueryCloseOW() override
    {
        Log().push_back("query");
        // The test's answer to the close query; it starts at 1, and setting mQueryAnswer changes
        // it for every later query.
        return mQueryAnswer;
    }
    void WAPCloseOW(long how) override { Log().push_back("close " + std::to_string(how)); }
    void WAPTimerOW(long id) override
    {
        mTicks.push_back(id);
        if (mOnTimer)
            mOnTimer(this, id);
    }
    void WAPDlogReSizeOW(long dx, long dy, long width, long height) override
    {
        mResizes.push_back({dx, dy, width, height});
    }
    void WAPDragFileOW(long item, CString& list) override
    {
        Log().push_back("drop8 " + std::to_string(item));
        // Get() may give a null pointer, which a std::string must not be assigned from; it is
        // recorded as an empty text.
        mDropped8 = list.Get() != nullptr ? list.Get() : "";
    }
    void WAPDragFileOW(long item, CWString& list) override
    {
        Log().push_back("dropW " + std::to_string(item));
        mDroppedW = list.GetUTF8() != nullptr ? list.GetUTF8() : "";
    }
    short WAPCreateUserMenuOW(OpaqueMenuRef* menu, long item) override
    {
        // The item is noted before the mOfferMenu check, so a test can tell that a menu was asked
        // for even when none is offered; -1 means it was never asked for.
        mMenuItem = item;
        if (!mOfferMenu)
            return 0;
        // Both entries carry the same text and differ only in their command: 0 for the first,
        // mMenuCommand for the second. The string was created here, so it is released here once
        // both entries have been added.
        CFStringRef text = CFStringCreateWithCString(nullptr, "One", kCFStringEncodingUTF8);
        AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
        AppendMenuItemTextWithCFString(menu, text, 0, mMenuCommand, nullptr);
        CFRelease(text);
        return 1;
    }
    void WAPUserMenuActionOW(long item, long choice) override { mMenuActions.push_back({item, choice}); }
    // The binding asks this after it read the description and before it sizes the window:
    // with mLoseDescriptionTree the description loses its tree there, so that nothing more
    // of it can be read.
    short IsDialogResizeable() override
    {
        if (mLoseDescriptionTree && mDlogResource != nullptr) {
            // The replacement wraps a null tree, so mDlogResource itself stays a valid object to
            // ask. The flag is cleared so that a second question does not swap again, and the base
            // class still gives the answer.
            delete mDlogResource;
            mDlogResource = new COS_DlogResource(static_cast<CB_LLArray*>(nullptr));
            mLoseDescriptionTree = false;
        }
        return COS_Dlog::IsDialogResizeable();
    }
    bool mLoseDescriptionTree = false;
    void WAPMsgHandlerOW(long msg, long value, CB_Array<long>* params) override
    {
        mMessages.push_back({msg, value});
        if (mOnMessage)
            mOnMessage(msg, value, params);
    }
    long WAPTreeListActionOW(long item, PLItem* row, long column, short action, long) override
    {
        // mTreeActions and mTreeActionRows grow together: entry i of both belongs to the same
        // call, the first with item and column, the second with row and action.
        mTreeActions.push_back({item, column});
        mTreeActionRows.push_back({row, action});
        return 0;
    }
    // The outline list's hooks: recorded, answered as the test sets.
    long WAPTreeListEventOW(long event, COS_DlogItem_Uni_TreeList*, COS_DlogItem_Uni_TreeList*, PLItem* row, PLItem*,
                            CString*, long* value, void* data) override
    {
        mTreeEvents.push_back(event);
        // Without a callback the answer is 0 and value is left as it came; a callback gets the
        // pointers themselves and so can write a result through them.
        return mOnTreeEvent ? mOnTreeEvent(event, row, value, data) : 0;
    }
    void FillTreeListPopup(long item, long value, PLItem* row, long column) override
    {
        if (mOnFillPopup)
            mOnFillPopup(item, value, row, column);
    }
    short ValidateInplacePopup(long, long old, PLItem*, long, long& value) override
    {
        // Records the old value and the proposed one. The proposed value comes by reference but is
        // not changed here; only mPopupAnswer decides the result.
        mPopupChecks.push_back({old, value});
        return mPopupAnswer;
    }
    short ValidateInplaceEdit(long, long, PLItem*, long column, CWString& text) override
    {
        // Records the text as it was typed, with its column, before any replacement: "Beta" in
        // column 2 gives "2:Beta".
        mEdits.push_back(std::to_string(column) + ":" + text.GetUTF8());
        // An empty mEditReplacement means "keep the text", so this hook cannot replace a text with
        // an empty one.
        if (!mEditReplacement.empty())
            text.SetUTF8(const_cast<char*>(mEditReplacement.c_str()));
        return 1;
    }
    short TreeListGetCellContentState(long, PLItem*, long column, TLCellContentInfo* info) override
    {
        // Hides the content in one column only; the default of -100 is meant to match no column,
        // so content shows everywhere until a test sets a number.
        if (column == mHiddenColumn)
            info->mShowContent = 0;
        return 0;
    }
    short TreeListSortItem(long, PLItem* a, PLItem* b, long column) override
    {
        // The callback gets both rows and the column and decides their order; without one, every
        // comparison answers 1.
        return mSortItems ? mSortItems(a, b, column) : 1;
    }

    COS_DlogItem_Uni* Item(long number) { return GetDlogItem(number); }
    void ResetChanged() { mChanged = 0; }
    ControlRef Control(long number)
    {
        // A number without an item gives a null control, so a test can check for that before
        // sending events to it.
        COS_DlogItem_Uni* item = GetDlogItem(number);
        return item != nullptr ? item->GetControl() : nullptr;
    }
    // The cast is not checked. It holds because BindingTest::SetUp installs the Carbon layer
    // before any dialog is opened; under another platform layer it would be wrong.
    COS_Dlog_Mac* Platform() { return static_cast<COS_Dlog_Mac*>(mOS_Dlog); }
    WindowRef Window() { return mOS_Dlog != nullptr ? mOS_Dlog->GetWindowRef() : nullptr; }

    std::function<void(HookDialog*, long)> mOnAction;
    std::function<void(HookDialog*, long)> mOnTimer;
    std::function<void(HookDialog*)> mOnFirstVisible;
    short mQueryAnswer = 1;
    bool mQuietItemState = false;
    bool mOfferMenu = false;
    UInt32 mMenuCommand = 0;
    long mItemStates = 0;
    long mMenuItem = -1;
    std::vector<long> mActions;
    std::vector<std::vector<long>> mKeys;
    std::vector<long> mTicks;
    std::vector<std::vector<long>> mResizes;
    std::vector<std::pair<long, long>> mMenuActions;
    std::vector<std::pair<long, long>> mTreeActions;
    std::vector<std::pair<PLItem*, short>> mTreeActionRows;
    std::vector<long> mTreeEvents;
    std::function<long(long, PLItem*, long*, void*)> mOnTreeEvent;
    std::function<void(long, long, PLItem*, long)> mOnFillPopup;
    std::vector<std::pair<long, long>> mPopupChecks;
    short mPopupAnswer = 1;
    std::vector<std::string> mEdits;
    std::string mEditReplacement;
    long mHiddenColumn = -100;
    std::function<short(PLItem*, PLItem*, long)> mSortItems;
    std::string mDropped8, mDroppedW;
    std::vector<std::pair<long, long>> mMessages;
    std::function<void(long, long, CB_Array<long>*)> mOnMessage;

    static long sLive;
};
// Defined inline so that several test files can include this header without defining the counter
// twice.
inline long HookDialog::sLive = 0;

// The application the dialog manager turns to for new dialogs. It makes a HookDialog for every id,
// which is what lets BindingTest::Open cast the result without a check.
class BindingApp : public CAppMain {
public:
    COS_Dlog* AppNewDlog(COS_Dlog* parent, long flags, long id, CB_Array<long>* params) override
    {
        // A tab page opened without parameters takes the description the test gave its id.
        auto page = mPageTrees.find(id);
        // The tree is added only for a tab page whose id is listed and whose parameter list exists
        // but is empty, so parameters the opener passed itself are left alone. The address travels
        // as a long, and the map does not own the tree: the test must keep it alive.
        if ((flags & kDlogOpen_TabPage) != 0 && page != mPageTrees.end() && params != nullptr &&
            params->CountItems() == 0)
            params->Add(reinterpret_cast<long>(page->second));
        auto* dialog = new HookDialog(id, flags, params, parent);
        // Runs when the dialog is constructed but not yet handed back to the opener, so a test can
        // set callbacks and answers here before the opening goes on to the hooks.
        if (mOnNew)
            mOnNew(dialog);
        return dialog;
    }
    short AppUpdatemenuitems(void*) override { return 0; }
    std::function<void(HookDialog*)> mOnNew;
    std::map<long, CB_LLArray*> mPageTrees;
};

// A host that records the palette calls and can supply a palette window.
class PaletteHost : public carbon_test::RecordingHost {
public:
    // The palette's number is the window's address itself, so the window can be found again from
    // the number; without a palette window the answer is 0.
    long AppCreatePalette(long, IOS_Dlog*, void*) override { return reinterpret_cast<long>(palette); }
    void AppSizePalette(long id, long width, long height) override
    {
        sizes.push_back({id, width, height});
    }
    void AppPaletteSetTitle(long id, char* title) override { titles.push_back(std::to_string(id) + ":" + title); }
    long AppDeveloperHelpMethode(long what, long a, long, long, long) override
    {
        helps.push_back({what, a});
        return 0;
    }
    void AppGetLoaderVersion(long* framework, long* interface, long* host) override
    {
        // Any of the three pointers may be null and is then skipped. Only the third value can be
        // chosen by the test, through loaderCode; the other two are 0.
        if (framework)
            *framework = 0;
        if (interface)
            *interface = 0;
        if (host)
            *host = loaderCode;
    }

    WindowRef palette = nullptr;
    long loaderCode = kZIMHostCodeNone;
    std::vector<std::vector<long>> sizes;
    std::vector<std::string> titles;
    std::vector<std::pair<long, long>> helps;
};

// One described item.
struct ItemSpec {
    // The order matters, since tests fill this by position: {1, kDlogItem_Picture, 10, 20, 60,
    // 120} is item 1, with top 10, left 20, bottom 60 and right 120, so 50 high and 100 wide.
    long number, type, top, left, bottom, right;
    const char* title = nullptr;
    long options = 0;   // key 200
    long style = 0;     // key 201
    const char* tooltip = nullptr;
    long value = -1;    // option 22 (a check box's state) when not negative
};

// A description of the dialog id with DLOG_INFO values and items.
inline void FillDescription(CB_LLArray& tree, long id, long width, long height, const std::vector<ItemSpec>& items,
                            const std::vector<std::pair<long, long>>& info = {})
{
    tree.AddInt32(kDlogKey_ResID, id);
    CB_LLArray* record = tree.InsArray(kDlogKey_Info, 0);
    record->AddInt32(kDlogInfo_Width, width);
    record->AddInt32(kDlogInfo_Height, height);
    record->InsArray(kDlogInfo_Title, 0)->InsCString(1, T("Settings"));
    // Further DLOG_INFO values go into the same record as the size and title, in the order given.
    for (const auto& [key, value] : info)
        record->AddInt32(key, value);
    for (const ItemSpec& spec : items) {
        // Each item gets a record of its own under the same key, in the order of the list; the
        // item is told apart by the number inside the record, not by the key.
        CB_LLArray* item = tree.InsArray(kDlogKey_Item, 0);
        item->AddInt32(kItemKey_No, spec.number);
        item->AddInt32(kItemKey_Type, spec.type);
        item->AddInt32(kItemKey_Top, spec.top);
        item->AddInt32(kItemKey_Left, spec.left);
        item->AddInt32(kItemKey_Bottom, spec.bottom);
        item->AddInt32(kItemKey_Right, spec.right);
        item->AddInt32(kItemKey_Anchoring, spec.options);
        item->AddInt32(kItemKey_Style, spec.style);
        // The options record is made even when the item has none. Title, tooltip and value are
        // added only when given, so an item without a title has no title entry at all, not an
        // empty one.
        CB_LLArray* options = item->InsArray(kItemKey_Options, 0);
        if (spec.title != nullptr)
            options->InsArray(kItemOpt_Title, 0)->InsCString(1, T(spec.title));
        if (spec.tooltip != nullptr)
            options->InsArray(kItemOpt_ToolTip, 0)->InsCString(1, T(spec.tooltip));
        // 0 must be written, since it is a real state; only a negative value, the default, leaves
        // the entry out.
        if (spec.value >= 0)
            options->AddInt32(kItemOpt_Value, spec.value);
    }
}

// Builds the whole dialog environment anew for each test and takes it down again: resources,
// platform layer, application and host. Tests normally go through OpenItems, or fill a tree
// themselves and pass it to Open.
class BindingTest : public carbon_test::CarbonTest {
protected:
    void SetUp() override
    {
        CarbonTest::SetUp();
        // The log and the live count are shared by the whole program, so each test has to start
        // them afresh.
        Log().clear();
        HookDialog::sLive = 0;
        mFolder.Make("qm_binding_", qm_test::TestTempBase());
        // The folder must exist first, as the resource file is written into it. The three
        // templates differ in id, window kind and title.
        mResources = new qm_test::FrameworkResourceScope(
            mFolder.Path() + "/Framework.rsrc",
            {{QMFourChar("DLOG"), 31500, DlogTemplate(1, "small")},
             {QMFourChar("DLOG"), 31505, DlogTemplate(5, "fixed")},
             {QMFourChar("DLOG"), 31510, DlogTemplate(8, "resizable")}});
        ZIM_InstallCarbonDialogs();
        mApp = new BindingApp();
        // Answers 0 without writing anything, so a test leaves no preferences behind.
        mApp->SetWritePrefsHook([](COS_ZIMMain*) -> short { return 0; });
        mApp->SetPreferences(new CB_LLArray());
        mApp->AddToAppList(&mHost);
        // This mHost is the PaletteHost declared below, which hides the base class's member of the
        // same name. CarbonTest::SetUp has just registered its own host, and this call puts the
        // recording one in its place.
        ZIM_SetApplicationObject(&mHost);
    }
    void TearDown() override
    {
        // The manager goes first, while the application, the platform hooks and the resources that
        // its dialogs may still need are there.
        ZIM_DisposeDlogMgr();
        delete mApp;
        // Cleared by hand so that the global pointer cannot go on pointing at the application just
        // deleted.
        gOS_ZIMMainPtr = nullptr;
        ZIM_SetDlogPlatformHooks(nullptr);
        delete mResources;
        ZIM_RemoveApplicationEventHandler();
        // Checked only after the manager is gone, so it counts the dialogs that neither the test
        // nor the manager deleted.
        EXPECT_EQ(HookDialog::sLive, 0) << "a dialog was left behind";
        CarbonTest::TearDown();
    }

    COS_DlogMgr& Mgr() { return *ZIM_GetDlogMgr(); }
    // Opens the description as dialog of its id (flag 0x80: the tree is the first parameter).
    HookDialog* Open(CB_LLArray& tree, long flags = 0)
    {
        // The id comes from the tree itself, so the number the dialog is opened under always
        // matches its description. The tree is passed by address and has to outlive the dialog.
        long id = tree.GetValue<long>(kDlogKey_ResID, 0);
        return static_cast<HookDialog*>(Mgr().OpenDlogf(flags | kDlogOpen_FromObj, id, reinterpret_cast<long>(&tree),
                                                        0L));
    }
    bool Alive(HookDialog* dialog, unsigned long serial) { return Mgr().FindLiveDlog(dialog, serial) != nullptr; }
    // Opens a dialog of id 800 (400 x 300) with the items and runs what is pending.
    HookDialog* OpenItems(const std::vector<ItemSpec>& items)
    {
        // Each tree is held by its own pointer, so its address stays the same when the vector
        // grows; dialogs opened earlier can keep referring to theirs.
        mTrees.push_back(std::make_unique<CB_LLArray>());
        FillDescription(*mTrees.back(), 800, 400, 300, items);
        HookDialog* dialog = Open(*mTrees.back());
        // Work that opening put off is done before the test looks at the dialog; after a failed
        // opening nothing is run and the caller gets null.
        if (dialog != nullptr)
            qm_testing::RunPending();
        return dialog;
    }
    // Destroyed with the fixture, after TearDown has disposed of the manager, so the descriptions
    // outlast the dialogs that read them.
    std::vector<std::unique_ptr<CB_LLArray>> mTrees;

    PaletteHost mHost;
    BindingApp* mApp = nullptr;
    qm_test::TempFolder mFolder;
    qm_test::FrameworkResourceScope* mResources = nullptr;
};

}  // namespace binding_test
