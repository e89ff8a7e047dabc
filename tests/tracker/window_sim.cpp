// window_sim.cpp — the platform double, its clock and scripted user, and the window fixture.
#include "window_sim.h"

#include <HIToolbox/testing_controls.h>
#include <HIToolbox/testing_navigation.h>
#include <Carbon/Carbon.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "URescText.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_globale.h"

namespace window_sim {

namespace {

struct Timer {
    SimPlatform* platform;
    long id;
    long interval;
    long next;
};

long gNow = 0;
long gAddedSeconds = 0;
long gEventDepth = 0;
long gModalDepth = 0;
long gAnswer = 4;
std::function<void()> gWhileMessage;
std::vector<Timer*> gTimers;
std::vector<SimPlatform*> gPlatforms;
std::vector<std::function<void(COS_Dlog*)>> gScript;
constexpr long kModalPassLimit = 50;
constexpr long kMessageBoxId = 30006;
constexpr long kRenameId = 30001;
std::string gRenameAnswer;
bool gRenameConfirm = false;

bool Alive(Timer* timer)
{
    return std::find(gTimers.begin(), gTimers.end(), timer) != gTimers.end();
}

void RemoveTimer(Timer* timer)
{
    gTimers.erase(std::remove(gTimers.begin(), gTimers.end(), timer), gTimers.end());
    delete timer;
}

void Sweep()
{
    if (gEventDepth > 0 || gModalDepth > 0)
        return;
    for (bool again = true; again;) {
        again = false;
        for (SimPlatform* platform : gPlatforms)
            if (platform->mDeleteMarked) {
                delete platform->GetOwner();
                again = true;
                break;
            }
    }
}

COS_Dlog_Uni* MakePlatform(long resID, COS_Dlog* owner)
{
    return new SimPlatform(resID, owner);
}

void DrawControls(OpaqueWindowPtr*) {}

// The item kinds of the dialog tests, with lists of two columns.
template <class T>
COS_DlogItem_Uni* Make(COS_Dlog* dialog, long itemNo)
{
    return new T(dialog, itemNo);
}
COS_DlogItem_Uni* MakeTreeList(COS_Dlog* dialog, long itemNo)
{
    return new SimTreeList(dialog, itemNo);
}
COS_DlogItem_Uni* MakeList(COS_Dlog* dialog, long itemNo)
{
    return new dlg_test::FakeList(dialog, itemNo, 2);
}
const ZIM_DlogItemMaker* Makers()
{
    static ZIM_DlogItemMaker makers[kDlogItem_MakerCount];
    std::copy(dlg_test::kItemMakers, dlg_test::kItemMakers + kDlogItem_MakerCount, makers);
    makers[kDlogItem_List] = MakeList;
    makers[kDlogItem_TreeList] = MakeTreeList;
    return makers;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every resource source of a folder of core/resources into the open resource file, replacing
// what the file holds under the same type and id.
void AddSources(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr) << folder;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() < 6 || name.substr(name.size() - 5) != ".qres")
            continue;
        std::string path = folder + "/" + name;
        std::string text = ReadText(path);
        QM_ResSource source;
        std::string error;
        ASSERT_TRUE(QM_ReadResText(text.data(), text.size(), path, false, source, error)) << error;
        if (source.kind != QM_ResSource::kResource || source.raw || source.tree == nullptr)
            continue;
        CTmpHandle bytes;
        ASSERT_TRUE(bytes.SetBytesFrom_CB_LLArray(source.tree));
        Handle old = Get1Resource(source.type, static_cast<short>(source.id));
        if (old != nullptr) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        Handle h = NewHandle(static_cast<Size>(bytes.GetSize()));
        memcpy(*h, *bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
        AddResource(h, source.type, static_cast<short>(source.id), nullptr);
        ASSERT_EQ(ResError(), noErr) << path;
    }
    closedir(dir);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The tree list

short SimTreeList::SetPictureOW(PLItem* row, long col, COS_TLCellDataInfo* picture)
{
    std::string shown;
    if (picture != nullptr && picture->mResID != -1)
        shown = std::to_string(picture->mResID);
    else if (picture != nullptr && picture->mName.Len() != 0)
        shown = picture->mName.Get();
    mPictures[{row, col}] = shown;
    return 0;
}

std::string SimTreeList::PictureOf(PLItem* row, long col)
{
    auto it = mPictures.find({row, col});
    return it != mPictures.end() ? it->second : "";
}

long SimTreeList::Picture(PLItem* row, long col)
{
    auto it = mPictures.find({row, col});
    if (it == mPictures.end())
        return 0;
    const std::string& shown = it->second;
    if (shown.empty() || shown.find_first_not_of("-0123456789") != std::string::npos)
        return -1;
    return std::stol(shown);
}

long SimTreeList::CountRowsOW(PLItem* parent, long flags)
{
    return static_cast<long>(Shown(parent, (flags & kTLItems_Descendants) != 0).size());
}

void SimTreeList::SetupNextSelRowOW()
{
    mSelWalk.clear();
    for (PLItem* row : Shown(nullptr, true))
        if (mSelected.count(row) != 0)
            mSelWalk.push_back(row);
    mSelCursor = 0;
}

PLItem* SimTreeList::NextSelRowOW()
{
    return mSelCursor < mSelWalk.size() ? mSelWalk[mSelCursor++] : nullptr;
}

long Curtime()
{
    return 1700000000L + gNow / 1000 + gAddedSeconds;
}

void AddSeconds(long seconds)
{
    gAddedSeconds += seconds;
}

// ---------------------------------------------------------------------------------------
// Clock and user

namespace loop {

void Event(const std::function<void()>& fn)
{
    ++gEventDepth;
    fn();
    --gEventDepth;
    Sweep();
}

void Advance(long ms)
{
    const long target = gNow + ms;
    for (;;) {
        long earliest = target + 1;
        for (Timer* timer : gTimers)
            earliest = std::min(earliest, timer->next);
        if (earliest > target) {
            gNow = target;
            Sweep();
            return;
        }
        gNow = std::max(gNow, earliest);
        std::vector<Timer*> due;
        for (Timer* timer : gTimers)
            if (timer->next <= gNow)
                due.push_back(timer);
        for (Timer* timer : due) {
            if (!Alive(timer))
                continue;
            SimPlatform* platform = timer->platform;
            if (timer->id == kDlogRedrawTimerID) {
                RemoveTimer(timer);
                continue;
            }
            timer->next += timer->interval;
            long id = timer->id;
            Event([&] { platform->GetOwner()->WAPTimer(id); });
        }
    }
}

long CountTimers()
{
    long n = 0;
    for (Timer* timer : gTimers)
        if (timer->id != kDlogRedrawTimerID)
            ++n;
    return n;
}

void Script(const std::function<void(COS_Dlog*)>& action)
{
    gScript.push_back(action);
}

}  // namespace loop

std::vector<Message>& Messages()
{
    static std::vector<Message> messages;
    return messages;
}

void AnswerMessagesWith(long answer)
{
    gAnswer = answer;
}

void WhileNextMessageShown(std::function<void()> action)
{
    gWhileMessage = std::move(action);
}

std::vector<std::string>& RenameOffers()
{
    static std::vector<std::string> offers;
    return offers;
}

void AnswerRenameWith(const std::string& text, bool confirm)
{
    gRenameAnswer = text;
    gRenameConfirm = confirm;
}

// ---------------------------------------------------------------------------------------
// The platform double

SimPlatform::~SimPlatform()
{
    for (Timer* timer : std::vector<Timer*>(gTimers))
        if (timer->platform == this)
            RemoveTimer(timer);
    gPlatforms.erase(std::remove(gPlatforms.begin(), gPlatforms.end(), this), gPlatforms.end());
}

short SimPlatform::OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab)
{
    if (resID == kMessageBoxId) {
        // The message box: [flags, title, text, result]. The double shows nothing: it
        // records the text and answers; the open fails, so the box goes at once.
        long* boxFlags = reinterpret_cast<long*>(mOwner->GetParam(0));
        const char* text = reinterpret_cast<const char*>(mOwner->GetParam(2));
        Messages().push_back({boxFlags != nullptr ? *boxFlags : 0, text != nullptr ? text : ""});
        if (gWhileMessage) {
            std::function<void()> action = std::move(gWhileMessage);
            gWhileMessage = nullptr;
            action();
        }
        if (long* result = reinterpret_cast<long*>(mOwner->GetParam(3)))
            *result = gAnswer;
        return kZIMErr_Missing;
    }
    if (resID == kRenameId) {
        // The rename dialog: [mode, value, option, prompt, label, confirmed]. Answered like
        // the message box, without a window.
        auto* value = reinterpret_cast<CString*>(mOwner->GetParam(1));
        auto* confirmed = reinterpret_cast<short*>(mOwner->GetParam(5));
        if (value != nullptr) {
            RenameOffers().push_back(value->Get() != nullptr ? value->Get() : "");
            if (gRenameConfirm)
                value->Set(const_cast<char*>(gRenameAnswer.c_str()));
        }
        if (confirmed != nullptr)
            *confirmed = gRenameConfirm ? 1 : 0;
        return kZIMErr_Missing;
    }
    gPlatforms.push_back(this);
    flags = OpenFlags(flags);
    const bool tabPage = (flags & kDlogOpen_TabPage) != 0;
    short err = OpenReadDescription(resID, flags, tab);
    if (err != 0)
        return err;
    COS_Dlog* parent = mOwner->GetParent();
    if (tabPage && parent != nullptr && parent->GetOS_Dlog() != nullptr) {
        mWindowRef = parent->GetOS_Dlog()->GetWindowRef();
        mWindowObject = parent->GetOS_Dlog()->GetWindowObject();
    } else {
        mWindowRef = reinterpret_cast<OpaqueWindowPtr*>(&mWindow);
        mWindowObject = &mWindow;
    }
    OpenApplyDescription(flags);
    OpenCreateItems(flags, 0, 0);
    OpenItemsReady();
    mOwner->WAPFirstVisibleOW();
    if (!tabPage && (flags & kDlogOpen_Modal) != 0)
        return OS_RunModalLoopOW();
    return 0;
}

short SimPlatform::OS_CloseDlogOW()
{
    if (mClosed)
        return 0;
    // The window goes with its tab pages, which share its window object.
    for (SimPlatform* platform : gPlatforms)
        if (platform == this || platform->mWindowObject == mWindowObject) {
            platform->mClosed = 1;
            platform->mDeleteMarked = true;
        }
    Sweep();
    return 0;
}

short SimPlatform::OS_RedrawDlogOW()
{
    ++mRedraws;
    return 0;
}

__EventLoopTimer* SimPlatform::OS_StartTimerOW(unsigned long ms, long id)
{
    auto* timer = new Timer{this, id, std::max(1L, static_cast<long>(ms)), gNow + std::max(1L, static_cast<long>(ms))};
    gTimers.push_back(timer);
    return reinterpret_cast<__EventLoopTimer*>(timer);
}

short SimPlatform::OS_StopTimerOW(__EventLoopTimer* handle)
{
    for (Timer* timer : gTimers)
        if (reinterpret_cast<__EventLoopTimer*>(timer) == handle && timer->platform == this) {
            RemoveTimer(timer);
            return 0;
        }
    return -108;
}

COS_DlogItem_Uni* SimPlatform::OS_CreateControlOW(COS_Dlog* dialog, long type, long item, long top, long left,
                                                  long bottom, long right, char* title, long anchoring, long style)
{
    return ZIM_MakeDlogItem(Makers(), dialog, type, item, top, left, bottom, right, title, anchoring, style);
}

short SimPlatform::OS_RunModalLoopOW()
{
    ++gModalDepth;
    for (long pass = 0; !mClosed && pass < kModalPassLimit; ++pass) {
        if (!gScript.empty()) {
            std::function<void(COS_Dlog*)> action = gScript.front();
            gScript.erase(gScript.begin());
            COS_Dlog* owner = mOwner;
            loop::Event([&] { action(owner); });
        } else {
            loop::Advance(1);
        }
    }
    if (!mClosed)
        mOwner->OS_CloseCancel();  // the scripted user gives up
    --gModalDepth;
    return 0;
}

// ---------------------------------------------------------------------------------------
// The user's hands

void Press(COS_Dlog* dialog, long item, short action)
{
    loop::Event([&] {
        dialog->WAPUserAction(item, action);
        dialog->WAPItemState();
    });
}

void Click(COS_Dlog* dialog, long item)
{
    auto* check = Item<dlg_test::FakeCheck>(dialog, item);
    ASSERT_NE(check, nullptr) << item;
    check->mState = check->mState != 0 ? 0 : 1;
    Press(dialog, item);
}

void Type(COS_Dlog* dialog, long item, const std::string& text)
{
    auto* edit = Item<dlg_test::FakeEdit>(dialog, item);
    ASSERT_NE(edit, nullptr) << item;
    edit->mText = text;
    Press(dialog, item);
}

bool Enabled(COS_Dlog* dialog, long item)
{
    COS_DlogItem_Uni* it = dialog->GetDlogItem(item);
    return it != nullptr && it->GetControl() != nullptr && IsControlActive(it->GetControl());
}

bool Shown(COS_Dlog* dialog, long item)
{
    COS_DlogItem_Uni* it = dialog->GetDlogItem(item);
    return it != nullptr && it->IsVisibleOW() != 0;
}

// ---------------------------------------------------------------------------------------
// The fixture

void WindowTest::SetUp()
{
    tracker_test::TrackerTest::SetUp();
    Messages().clear();
    gAnswer = 4;
    gWhileMessage = nullptr;
    gNow = 0;
    gAddedSeconds = 0;
    RenameOffers().clear();
    AnswerRenameWith("", false);
    qm_testing::ResetChoosers();
    // The product's own descriptions and settings texts, as the bundle holds them.
    std::string rsrc = mRoot + "/Quillmoor.xdll/Contents/Resources/Quillmoor.rsrc";
    short ref = QMOpenResFileAtPath(rsrc.c_str(), 3);
    ASSERT_GT(ref, 0);
    AddSources(std::string(QM_CORE_RESOURCES) + "/dialogs");
    AddSources(std::string(QM_CORE_RESOURCES) + "/strings");
    CloseResFile(ref);

    ZIM_SetCurtimeHook(Curtime);
    static const ZIM_DlogPlatformHooks hooks = {MakePlatform, DrawControls};
    ZIM_SetDlogPlatformHooks(&hooks);
    Rect bounds = {0, 0, 800, 800};
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow);
    dlg_test::gItemControlWindow = mWindow;
    mApp = Start(&mHost);
    ASSERT_NE(mApp, nullptr);
    mApp->AppSetlanguage(2, nullptr);
    mApp->AppAddmenuitems(nullptr);  // the settings sets come with the menu
}

void WindowTest::TearDown()
{
    ZIM_DisposeDlogMgr();
    for (Timer* timer : gTimers)
        delete timer;
    gTimers.clear();
    gScript.clear();
    gEventDepth = gModalDepth = 0;
    tracker_test::TrackerTest::TearDown();
    EXPECT_TRUE(gPlatforms.empty()) << "a window was left behind";
    gPlatforms.clear();
    dlg_test::gItemControlWindow = nullptr;
    qm_testing::DisposeTestWindow(mWindow);
    ZIM_SetDlogPlatformHooks(nullptr);
    ZIM_SetCurtimeHook(nullptr);
    qm_testing::ResetChoosers();
}

COS_Dlog* WindowTest::Open(long id, long param)
{
    COS_Dlog* window = nullptr;
    loop::Event([&] { window = ZIM_GetDlogMgr()->OpenDlogf(kDlogOpen_FromResource, id, param, 0L); });
    return window;
}

// --- The tree list's platform behaviour.

short SimTreeList::SortListOW(PLItem* parent, long col, short ascending)
{
    std::vector<PLItem*>& rows = mKids[parent];
    std::stable_sort(rows.begin(), rows.end(), [&](PLItem* a, PLItem* b) {
        return ascending != 0 ? mDlog->TreeListSortItem(GetItemNo(), b, a, col) != 0
                              : mDlog->TreeListSortItem(GetItemNo(), a, b, col) != 0;
    });
    return 0;
}

short SimTreeList::UserEdit(PLItem* row, long col, const std::string& utf8)
{
    CWString text;
    text.SetUTF8(const_cast<char*>(utf8.c_str()));
    short taken = 0;
    loop::Event([&] {
        taken = mDlog->ValidateInplaceEdit(GetItemNo(), 0, row, col, text);
        if (taken != 0)
            SetColTextOW(text, row, col, 0);
    });
    return taken;
}

bool SimTreeList::UserDrag()
{
    int32_t allowed = 1;
    long answer = mDlog->WAPTreeListEventOW(3, this, nullptr, nullptr, nullptr, nullptr, nullptr, &allowed);
    return answer == 0 && allowed != 0;
}

}  // namespace window_sim
