// dialog_test_support.h — what the dialog tests share: a recording double of the platform side
// (windows and items in memory, on the windows' shared event loop of window_double.h), a
// dialog class that records its hooks, a test application with a host, and a
// fixture that installs them and cleans up.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "IOS_Application.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UOS_DlogResource.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "foundation/UB_LLArray.h"
#include "platform/UAppMain.h"
#include "qm_test_support.h"
#include "stub_application.h"
#include "window_double.h"

namespace dlg_test {

// Everything the double and the recording dialogs do, in order.
std::vector<std::string>& Log();
std::string Joined(const std::vector<std::string>& lines, size_t from = 0);

// --- The platform double ----------------------------------------------------------------------
using window_double::FakeWindow;

// A dialog item the double makes for every described item; records its hooks.
class RecordingItem : public COS_DlogItem_Uni {
public:
    RecordingItem(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}
    short CreateOW(char* title, long, long, long top, long left, long bottom, long right) override;
    void WAPInitOW() override;
    short WAPLoadItemDataOW() override;
    short WAPUserActionOW(long itemNo, short& state) override;
    void CacheDirty() override { mCached = mValue; }
    short IsDirty() override { return mValue != mCached ? 1 : 0; }

    std::string mTitle;
    long mValue = 0, mCached = 0;
    short mActionOverride = -1;  // >= 0: the action value this item hands on
};

// The windows' platform double (window_double.h) that records its steps in the log.
class RecordingPlatform : public window_double::DialogPlatform {
public:
    RecordingPlatform(long resID, COS_Dlog* owner) : DialogPlatform(resID, owner) {}

    short OS_ShowDlogOW() override;
    short OS_RedrawDlogOW() override;
    short OS_SetTitleWOW(CWString&) override { return 0; }
    short OS_GetTitleWOW(CWString&) override { return 0; }
    COS_DlogItem_Uni* OS_CreateControlOW(COS_Dlog* dialog, long type, long item, long top, long left, long bottom,
                                         long right, char* title, long anchoring, long style) override;
    short OS_SetFocusItemOW(long item) override;
    long OS_GetFocusItemOW() override { return mFocus; }
    short DlogDetach(void* host) override;

    long mFocus = 0;
    // When set, items are made through the framework's factory with these makers instead of
    // as RecordingItem.
    static const ZIM_DlogItemMaker* sItemMakers;

protected:
    void WindowMade() override;
    void Closing() override;
    void ModalStarts() override;
};

// The event loop of the windows' double: timers on the virtual clock, closed dialogs swept
// between events, the scripted user of modal loops.
namespace loop = window_double::loop;

// --- A dialog that records its hooks ----------------------------------------------------------
class RecordingDlog : public COS_Dlog {
public:
    RecordingDlog(long resID, long flags, CB_Array<long>* params, COS_Dlog* parent)
        : COS_Dlog(resID, flags, params, parent)
    {
        ++sLive;
    }
    ~RecordingDlog() override;

    void WAPMsgHandlerOW(long msg, long value, CB_Array<long>* params) override;
    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPFirstVisibleOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPItemStateOW() override;
    void WAPItemStateExOW(long kind, long value, void* data) override;
    short WAPQueryCloseOW() override;
    void WAPCloseOW(long how) override;
    void WAPTimerOW(long id) override;
    short IsMainDlog() override { return mMain; }

    std::function<void(RecordingDlog*)> mOnUserAction;
    std::function<void(RecordingDlog*, long)> mOnTimer;
    std::function<void(RecordingDlog*, long)> mOnMessage;
    std::function<void(RecordingDlog*, long, CB_Array<long>*)> mOnMessageParams;
    std::function<void(RecordingDlog*)> mOnInit;
    std::function<void(RecordingDlog*)> mOnItemState;
    short mQueryAnswer = 1;
    short mMain = 0;
    long mLastAction = -1;
    std::vector<long> mTimerTicks;
    std::vector<long> mMessages;
    std::vector<long> mCloses;
    std::string mName;  // written into the log; "" uses the id

    static long sLive;
};

// --- The application and its host -------------------------------------------------------------
// The stand-alone stub, with the type, host code and control window a test chooses; version
// and loader versions answer 0.
class TestHost : public qm_test::StubApplication {
public:
    explicit TestHost(long type = kZIMHostStandAlone, long code = kZIMHostCodeNone) : mType(type), mCode(code) {}
    long AppGetType() override { return mType; }
    void* AppGetControlWindow(long, void*) override { return mControlWindow; }
    long AppGetVersion() override { return 0; }
    void AppGetLoaderVersion(long* framework, long* interface, long* host) override
    {
        if (framework)
            *framework = 0;
        if (interface)
            *interface = 0;
        if (host)
            *host = mCode;
    }

    long mType;
    long mCode;
    void* mControlWindow = nullptr;
};

class TestApp : public CAppMain {
public:
    TestApp() = default;
    COS_Dlog* AppNewDlog(COS_Dlog* parent, long flags, long id, CB_Array<long>* params) override;
    short AppUpdatemenuitems(void*) override
    {
        ++mMenuUpdates;
        return 0;
    }
    void ResourceTxtReplace(CString& text) override;
    short OnResourceTranslate(char* text, unsigned long type) override
    {
        auto it = mPictNames.find(text != nullptr ? text : "");
        return type == 0x50494354u && it != mPictNames.end() ? it->second : 0;  // 'PICT'
    }

    // Ids the application makes (as RecordingDlog) and what it does with each new one.
    std::map<long, std::function<void(RecordingDlog*)>> mDialogs;
    std::vector<long> mAsked;
    long mMenuUpdates = 0;
    std::string mReplaceFrom, mReplaceTo;
    std::map<std::string, short> mPictNames;  // picture names and the resource ids they give  // ResourceTxtReplace: every from becomes to
};

// A description with the given id, size and items (number, type, frame in units).
struct ItemSpec {
    long number, type, top, left, bottom, right;
    const char* title;
};
void FillDescription(CB_LLArray& tree, long id, long width, long height, const std::vector<ItemSpec>& items);

// --- The fixture ------------------------------------------------------------------------------
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    COS_DlogMgr& Mgr() { return *ZIM_GetDlogMgr(); }
    // Opens dialog id with the description tree passed as first parameter (flag 0x80).
    RecordingDlog* OpenFromTree(CB_LLArray& tree, long flags = 0);
    // The platform double of a dialog.
    static RecordingPlatform* Platform(COS_Dlog* dialog)
    {
        return static_cast<RecordingPlatform*>(dialog->GetOS_Dlog());
    }

    TestApp* mApp = nullptr;
    TestHost mHost;
    CB_LLArray mTree;  // a two-item description of dialog 500
};

}  // namespace dlg_test
