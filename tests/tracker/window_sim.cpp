// window_sim.cpp — the platform double of the product's windows and the window fixture.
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

// Lets tests run the product's dialogs without a user. SimPlatform catches the message box and the
// rename dialog, records what they offered and writes back scripted answers, while other dialogs
// go on to DialogPlatform. Press, Click and Type act on dialog items inside a loop event.
// WindowTest adds to the tracker fixture the core resources, a simulated clock and the platform
// hooks, which must be in place before the application starts. The answers and the clock offset
// are file-level state, so SetUp resets them for each test.
long gAddedSeconds = 0;
long gAnswer = 4;
std::function<void()> gWhileMessage;
constexpr long kMessageBoxId = 30006;
constexpr long kRenameId = 30001;
std::string gRenameAnswer;
bool gRenameConfirm = false;

COS_Dlog_Uni* MakePlatform(long resID, COS_Dlog* owner)
{
    return new SimPlatform(resID, owner);
}

void DrawControls(OpaqueWindowPtr*) {}

// The headless item kinds, with the windows' tree list.
COS_DlogItem_Uni* MakeTreeList(COS_Dlog* dialog, long itemNo)
{
    return new SimTreeList(dialog, itemNo);
}
// Copies the headless table and then replaces the tree list's slot, so the shared table stays
// unchanged. The result is static because callers get a pointer to it.
const ZIM_DlogItemMaker* Makers()
{
    static ZIM_DlogItemMaker makers[kDlogItem_MakerCount];
    std::copy(dlg_test::kItemMakers, dlg_test::kItemMakers + kDlogItem_MakerCount, makers);
    makers[kDlogItem_TreeList] = MakeTreeList;
    return makers;
}

// A file that can't be opened gives an empty string, not an error.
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
        // At least six characters means one before the suffix: "a.qres" passes, ".qres" alone
        // doesn't. The length test must come first, as size() - 5 would wrap around for shorter
        // names.
        if (name.size() < 6 || name.substr(name.size() - 5) != ".qres")
            continue;
        std::string path = folder + "/" + name;
        std::string text = ReadText(path);
        QM_ResSource source;
        std::string error;
        ASSERT_TRUE(QM_ReadResText(text.data(), text.size(), path, false, source, error)) << error;
        // Only sources parsed into a tree can be turned into stream bytes below; other kinds and
        // raw ones are passed over.
        if (source.kind != QM_ResSource::kResource || source.raw || source.tree == nullptr)
            continue;
        CTmpHandle bytes;
        ASSERT_TRUE(bytes.SetBytesFrom_CB_LLArray(source.tree));
        // Get1Resource searches the current file only, so a resource with the same id in another
        // open file is left alone.
        Handle old = Get1Resource(source.type, static_cast<short>(source.id));
        if (old != nullptr) {
            // Removing detaches the handle from the file and leaves it to the caller, so it has to
            // be disposed here, and in this order.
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

// A fixed start plus whole seconds of loop time plus the added offset: loop time 2500 and 60 added
// seconds give 1700000062.
long Curtime()
{
    return 1700000000L + loop::Now() / 1000 + gAddedSeconds;
}

// Adds up over calls, 60 and then 30 making 90, and moves only Curtime, not the loop's own time.
void AddSeconds(long seconds)
{
    gAddedSeconds += seconds;
}

std::vector<Message>& Messages()
{
    static std::vector<Message> messages;
    return messages;
}

// Holds for every later message box until changed; SetUp goes back to 4.
void AnswerMessagesWith(long answer)
{
    gAnswer = answer;
}

// Good for one message box; the open that runs the action clears it.
void WhileNextMessageShown(std::function<void()> action)
{
    gWhileMessage = std::move(action);
}

std::vector<std::string>& RenameOffers()
{
    static std::vector<std::string> offers;
    return offers;
}

// Without confirm the text is not used: the dialog's value stays as offered and its confirmed flag
// becomes 0.
void AnswerRenameWith(const std::string& text, bool confirm)
{
    gRenameAnswer = text;
    gRenameConfirm = confirm;
}

// ---------------------------------------------------------------------------------------
// The platform double

short SimPlatform::OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab)
{
    if (resID == kMessageBoxId) {
        // The message box: [flags, title, text, result]. The double shows nothing: it
        // records the text and answers; the open fails, so the box goes at once.
        long* boxFlags = reinterpret_cast<long*>(mOwner->GetParam(0));
        const char* text = reinterpret_cast<const char*>(mOwner->GetParam(2));
        // Recorded before the action runs, so the action can read this message. Missing flags
        // count as 0 and a missing text as empty.
        Messages().push_back({boxFlags != nullptr ? *boxFlags : 0, text != nullptr ? text : ""});
        if (gWhileMessage) {
            // Moved out and cleared before the call, so a message box opened by the action doesn't
            // run it again, and an action set meanwhile is kept for the next box.
            std::function<void()> action = std::move(gWhileMessage);
            gWhileMessage = nullptr;
            action();
        }
        // Read after the action, which can therefore still change the answer to this very box
        // through AnswerMessagesWith.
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
            // The offer is noted before the answer overwrites the value.
            RenameOffers().push_back(value->Get() != nullptr ? value->Get() : "");
            if (gRenameConfirm)
                value->Set(const_cast<char*>(gRenameAnswer.c_str()));
        }
        if (confirmed != nullptr)
            *confirmed = gRenameConfirm ? 1 : 0;
        return kZIMErr_Missing;
    }
    return DialogPlatform::OS_OpenDlogOW(resID, flags, tab);
}

// Only counts, so a test can tell that a redraw was asked for.
short SimPlatform::OS_RedrawDlogOW()
{
    ++mRedraws;
    return 0;
}

COS_DlogItem_Uni* SimPlatform::OS_CreateControlOW(COS_Dlog* dialog, long type, long item, long top, long left,
                                                  long bottom, long right, char* title, long anchoring, long style)
{
    return ZIM_MakeDlogItem(Makers(), dialog, type, item, top, left, bottom, right, title, anchoring, style);
}

// ---------------------------------------------------------------------------------------
// The user's hands

void Press(COS_Dlog* dialog, long item, short action)
{
    // The item states are brought up to date in the same event as the action, so Enabled and Shown
    // can be asked right afterwards.
    loop::Event([&] {
        dialog->WAPUserAction(item, action);
        dialog->WAPItemState();
    });
}

// Flips the state before the action is sent, so the dialog's handler already reads the new value.
void Click(COS_Dlog* dialog, long item)
{
    auto* check = Item<dlg_test::FakeCheck>(dialog, item);
    ASSERT_NE(check, nullptr) << item;
    check->mState = check->mState != 0 ? 0 : 1;
    Press(dialog, item);
}

// Replaces the whole text and sends one action for it, not one per character.
void Type(COS_Dlog* dialog, long item, const std::string& text)
{
    auto* edit = Item<dlg_test::FakeEdit>(dialog, item);
    ASSERT_NE(edit, nullptr) << item;
    edit->mText = text;
    Press(dialog, item);
}

// A missing item or one without a control counts as disabled, so a false result alone doesn't
// prove that the item exists.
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
    // Comes first because it creates mRoot and the resource file that is reopened below.
    tracker_test::TrackerTest::SetUp();
    Messages().clear();
    gAnswer = 4;
    gWhileMessage = nullptr;
    loop::Reset();
    gAddedSeconds = 0;
    RenameOffers().clear();
    AnswerRenameWith("", false);
    qm_testing::ResetChoosers();
    // The product's own descriptions and settings texts, as the bundle holds them.
    std::string rsrc = mRoot + "/Quillmoor.xdll/Contents/Resources/Quillmoor.rsrc";
    short ref = QMOpenResFileAtPath(rsrc.c_str(), 3);
    ASSERT_GT(ref, 0);
    // These go in after the base fixture's short string lists, so a source with the same type and
    // id replaces the list written there.
    AddSources(std::string(QM_CORE_RESOURCES) + "/dialogs");
    AddSources(std::string(QM_CORE_RESOURCES) + "/strings");
    CloseResFile(ref);

    ZIM_SetCurtimeHook(Curtime);
    // Static, so the pointer handed over stays valid after SetUp returns.
    static const ZIM_DlogPlatformHooks hooks = {MakePlatform, DrawControls};
    ZIM_SetDlogPlatformHooks(&hooks);
    Rect bounds = {0, 0, 800, 800};
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow);
    dlg_test::gItemControlWindow = mWindow;
    mApp = Start(&mHost);
    ASSERT_NE(mApp, nullptr);
    // 2 is English, the key its texts have in the string lists.
    mApp->AppSetlanguage(2, nullptr);
    mApp->AppAddmenuitems(nullptr);  // the settings sets come with the menu
}

// The dialog manager goes before the application. Leftover windows are checked for once both are
// gone, and the platform hooks are taken away only after that, so windows closing on the way still
// have their platform.
void WindowTest::TearDown()
{
    ZIM_DisposeDlogMgr();
    tracker_test::TrackerTest::TearDown();
    EXPECT_TRUE(window_double::Platforms().empty()) << "a window was left behind";
    loop::Reset();
    // Cleared before the window is disposed, so the global never points to a dead window.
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

}  // namespace window_sim
