// dialog_test_support.cpp — the recording platform double, the recording dialog, the test
// application and the fixture.
#include "dialog_test_support.h"

#include <algorithm>

#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/ZIM_globale.h"

// The product supplies this in the delivered core; the tests make their application directly.
short ZIM_CreateAppMain()
{
    return 0;
}

namespace dlg_test {

std::vector<std::string>& Log()
{
    // Built on first use and returned by reference, so callers append to and clear the same list.
    static std::vector<std::string> log;
    return log;
}

// Starts at index from, which lets a test look only at the steps after a remembered log size. A
// from at or beyond the end gives "".
std::string Joined(const std::vector<std::string>& lines, size_t from)
{
    std::string out;
    for (size_t i = from; i < lines.size(); ++i)
        out += (out.empty() ? "" : " ") + lines[i];
    return out;
}

namespace {
void Note(const std::string& text)
{
    Log().push_back(text);
}

// Dialogs of other classes and recording dialogs without a name appear under their resource id.
// The destructor of RecordingDlog calls this too; its members are still intact at that point. The
// dialog must not be null.
std::string Name(COS_Dlog* dialog)
{
    auto* recording = dynamic_cast<RecordingDlog*>(dialog);
    if (recording != nullptr && !recording->mName.empty())
        return recording->mName;
    return std::to_string(dialog->GetResID());
}

COS_Dlog_Uni* MakePlatform(long resID, COS_Dlog* owner)
{
    return new RecordingPlatform(resID, owner);
}

// Platforms can report the same window, so the one with mOwnWindow set gives the name. A window
// without such a platform is logged as "draw ?".
void DrawControls(OpaqueWindowPtr* window)
{
    for (window_double::LoopPlatform* tracked : window_double::Platforms()) {
        auto* platform = dynamic_cast<RecordingPlatform*>(tracked);
        if (platform != nullptr && platform->GetWindowRef() == window && platform->mOwnWindow) {
            Note("draw " + Name(platform->GetOwner()));
            return;
        }
    }
    Note("draw ?");
}
}  // namespace

// ---------------------------------------------------------------------------------------
// The platform double

void RecordingPlatform::WindowMade()
{
    Note("window " + Name(mOwner));
}

void RecordingPlatform::Closing()
{
    Note("close " + Name(mOwner));
    // The location is saved while the window still counts as shown.
    SaveWindowLocation();
    mWindow.shown = false;
}

short RecordingPlatform::OS_SetFocusItemOW(long item)
{
    // Nothing is focused on screen; OS_GetFocusItemOW simply hands this number back.
    mFocus = item;
    Note("focus " + std::to_string(item));
    return 0;
}

short RecordingPlatform::OS_ShowDlogOW()
{
    mWindow.shown = true;
    Note("show " + Name(mOwner));
    return 0;
}

short RecordingPlatform::OS_RedrawDlogOW()
{
    Note("redraw " + Name(mOwner));
    return 0;
}

// Static, so it applies to every platform double and outlasts a test. A fixture that sets it has
// to put it back to null, as BundleDialogTest does.
const ZIM_DlogItemMaker* RecordingPlatform::sItemMakers = nullptr;

COS_DlogItem_Uni* RecordingPlatform::OS_CreateControlOW(COS_Dlog* dialog, long type, long item, long top, long left,
                                                        long bottom, long right, char* title, long anchoring,
                                                        long style)
{
    if (sItemMakers != nullptr)
        return ZIM_MakeDlogItem(sItemMakers, dialog, type, item, top, left, bottom, right, title, anchoring, style);
    // Types 2 to 18 except kDlogItem_SelControl become a RecordingItem; for others, such as 1 or
    // 19, no item is made.
    if (type < 2 || type > 18 || type == kDlogItem_SelControl)
        return nullptr;
    auto* control = new RecordingItem(dialog, item);
    control->Create(title, anchoring, style, top, left, bottom, right);
    // The item gets its type and is added to the dialog before its load hook runs, so the hook
    // meets an item that is already in place.
    control->SetType(type);
    dialog->AddDlogItem(control);
    control->WAPLoadItemDataOW();
    return control;
}

void RecordingPlatform::ModalStarts()
{
    Note("modal " + Name(mOwner));
}

short RecordingPlatform::DlogDetach(void*)
{
    // Only marks the platform as closed and due for deletion; nothing is deleted here, so code
    // further up the call stack can still use it.
    mClosed = 1;
    mDeleteMarked = true;
    SaveWindowLocation();
    Note("detach " + Name(mOwner));
    return 0;
}

// ---------------------------------------------------------------------------------------
// Items and dialogs that record

short RecordingItem::CreateOW(char* title, long, long, long top, long left, long bottom, long right)
{
    // A std::string cannot be assigned from a null pointer, so a missing title becomes "".
    mTitle = title != nullptr ? title : "";
    mFrame = {static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
              static_cast<short>(right)};
    return 0;
}

void RecordingItem::WAPInitOW()
{
    Note("item-init " + std::to_string(mItemNo));
}

short RecordingItem::WAPLoadItemDataOW()
{
    Note("item-load " + std::to_string(mItemNo));
    return 0;
}

short RecordingItem::WAPUserActionOW(long itemNo, short& state)
{
    Note("item-action " + std::to_string(mItemNo) + ":" + std::to_string(state));
    // The log line above holds the state as it came in; the override changes only what the caller
    // gets back through the reference.
    if (mActionOverride >= 0)
        state = mActionOverride;
    return 0;
}

long RecordingDlog::sLive = 0;

RecordingDlog::~RecordingDlog()
{
    Note("deleted " + Name(this));
    // Balances the increment in the constructor. TearDown expects the count to be back at 0.
    --sLive;
}

void RecordingDlog::WAPMsgHandlerOW(long msg, long value, CB_Array<long>* params)
{
    // Stored and logged before the callbacks run, so a callback already finds its own message in
    // mMessages. Both callbacks are called if both are set.
    mMessages.push_back(msg);
    Note("msg " + Name(this) + ":" + std::to_string(msg));
    if (mOnMessage)
        mOnMessage(this, msg);
    if (mOnMessageParams)
        mOnMessageParams(this, msg, params);
}

void RecordingDlog::WAPInitOW()
{
    Note("init " + Name(this) + " busy=" + std::to_string(mBusy));
    if (mOnInit)
        mOnInit(this);
}

void RecordingDlog::WAPLoadItemDataOW()
{
    Note("load " + Name(this));
}

void RecordingDlog::WAPFirstVisibleOW()
{
    Note("first-visible " + Name(this));
}

void RecordingDlog::WAPUserActionOW(long item, short action)
{
    mLastAction = action;
    Note("action " + Name(this) + ":" + std::to_string(item) + ":" + std::to_string(action));
    if (mOnUserAction)
        mOnUserAction(this);
}

void RecordingDlog::WAPItemStateOW()
{
    Note("state " + Name(this));
    if (mOnItemState)
        mOnItemState(this);
}

void RecordingDlog::WAPItemStateExOW(long kind, long value, void*)
{
    Note("state-ex " + Name(this) + ":" + std::to_string(kind));
}

short RecordingDlog::WAPQueryCloseOW()
{
    Note("query " + Name(this));
    return mQueryAnswer;
}

void RecordingDlog::WAPCloseOW(long how)
{
    mCloses.push_back(how);
    Note("closing " + Name(this) + ":" + std::to_string(how));
}

void RecordingDlog::WAPTimerOW(long id)
{
    mTimerTicks.push_back(id);
    Note("tick " + Name(this) + ":" + std::to_string(id));
    if (mOnTimer)
        mOnTimer(this, id);
}

// ---------------------------------------------------------------------------------------
// The application

COS_Dlog* TestApp::AppNewDlog(COS_Dlog* parent, long flags, long id, CB_Array<long>* params)
{
    // Refused ids are recorded too, so a test can see that the framework asked for them.
    mAsked.push_back(id);
    auto found = mDialogs.find(id);
    // A missing id and an empty function differ: the first refuses the dialog, the second makes
    // one without further setup, as SetUp does for 500.
    if (found == mDialogs.end())
        return nullptr;
    auto* dialog = new RecordingDlog(id, flags, params, parent);
    if (found->second)
        found->second(dialog);
    return dialog;
}

void TestApp::ResourceTxtReplace(CString& text)
{
    // An empty mReplaceFrom means that no replacement is wanted, so the text stays as it is.
    if (!mReplaceFrom.empty())
        text.ReplaceAll(0, T(mReplaceFrom.c_str()), T(mReplaceTo.c_str()), 0);
}

// Adds to the tree without clearing it, so the caller passes an empty one for each description. An
// item with a null title gets no options branch.
void FillDescription(CB_LLArray& tree, long id, long width, long height, const std::vector<ItemSpec>& items)
{
    tree.AddInt32(kDlogKey_ResID, id);
    CB_LLArray* info = tree.InsArray(kDlogKey_Info, 0);
    info->AddInt32(kDlogInfo_Width, width);
    info->AddInt32(kDlogInfo_Height, height);
    info->InsArray(kDlogInfo_Title, 0)->InsCString(1, T("Title"));
    for (const ItemSpec& spec : items) {
        CB_LLArray* record = tree.InsArray(kDlogKey_Item, 0);
        record->AddInt32(kItemKey_No, spec.number);
        record->AddInt32(kItemKey_Type, spec.type);
        record->AddInt32(kItemKey_Top, spec.top);
        record->AddInt32(kItemKey_Left, spec.left);
        record->AddInt32(kItemKey_Bottom, spec.bottom);
        record->AddInt32(kItemKey_Right, spec.right);
        if (spec.title != nullptr)
            record->InsArray(kItemKey_Options, 0)->InsArray(kItemOpt_Title, 0)->InsCString(1, T(spec.title));
    }
}

// ---------------------------------------------------------------------------------------
// The fixture

namespace {
// Reports success without writing, so the tests leave no preferences behind.
short NoPrefsWrite(COS_ZIMMain*)
{
    return 0;
}
}  // namespace

void DialogTest::SetUp()
{
    Log().clear();
    loop::Reset();
    RecordingDlog::sLive = 0;
    ZIM_ClearError();
    // Static because the framework is given its address and uses the hooks long after SetUp has
    // returned.
    static const ZIM_DlogPlatformHooks hooks = {MakePlatform, DrawControls};
    ZIM_SetDlogPlatformHooks(&hooks);
    mApp = new TestApp();
    mApp->SetWritePrefsHook(NoPrefsWrite);
    mApp->SetPreferences(new CB_LLArray());
    mApp->AddToAppList(&mHost);
    mApp->mDialogs[500] = nullptr;
    FillDescription(mTree, 500, 200, 100, {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"}, {2, kDlogItem_Check, 40, 10, 60, 90, "Check"}});
}

void DialogTest::TearDown()
{
    // The order matters: the dialog manager goes while the application still exists, the loop is
    // reset, and then the application is deleted and its global pointer cleared. The count of
    // living dialogs is checked last, when each of these steps has had its chance to delete them.
    ZIM_DisposeDlogMgr();
    loop::Reset();
    delete mApp;
    gOS_ZIMMainPtr = nullptr;
    ZIM_SetDlogPlatformHooks(nullptr);
    EXPECT_EQ(RecordingDlog::sLive, 0) << "a dialog was left behind";
}

RecordingDlog* DialogTest::OpenFromTree(CB_LLArray& tree, long flags)
{
    // Taking the id from the tree keeps dialog and description in agreement. The tree travels as a
    // plain number, so it has to stay alive while the dialog is opened. The cast is unchecked and
    // relies on TestApp::AppNewDlog making a RecordingDlog.
    long id = tree.GetValue<long>(kDlogKey_ResID, 0);
    return static_cast<RecordingDlog*>(Mgr().OpenDlogf(flags | kDlogOpen_FromObj, id, reinterpret_cast<long>(&tree), 0L));
}

}  // namespace dlg_test
