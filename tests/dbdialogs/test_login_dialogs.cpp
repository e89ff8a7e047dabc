// test_login_dialogs.cpp — the database login dialogs opened through their opener from the
// bundle's compiled descriptions, with a scripted user: what confirm and cancel leave in the
// profile and the remembered login (never the password), the FileMaker default, the database
// file's profile values and dropped paths, the router dialog's delayed work, busy state and
// data-source choice, a description that lacks an item, and the MySQL back end's login
// through its dialog against the run's server.
#include <Carbon/Carbon.h>
#include <HIToolbox/testing_controls.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/UZIMdb.h"
#include "database/UZIMdb_mySQL.h"
#include "db_test_support.h"
#include "dbdialogs/UZIMXODBCRouterLoginWap.h"
#include "dbdialogs/ZIMX_LoginDialogs.h"
#include "dialog_test_support.h"
#include "foundation/ZIM_Profile.h"
#include "framework_test_support.h"
#include "item_doubles.h"
#include "mariadb_test_server.h"
#include "router_test_support.h"

namespace dlg_test {
namespace {

// Opens login dialogs while queued script steps play the user, then checks the opener's answer,
// the profile and the login remembered in the preferences. The fixture first puts the dialog
// descriptions in a resource file of its own and swaps the platform's items for doubles whose text
// a step can read and set. Steps run in the order they were queued, one for each turn of whichever
// dialog is in front, so they must be queued before the dialog opens. The router tests also move a
// simulated clock, as that dialog does its work on a later tick.
constexpr ResType kXDLG = 0x58444C47;  // 'XDLG'
constexpr ResType kXSTR = 0x58535452;  // 'XSTR'

std::string Stream(CB_LLArray& record)
{
    // Flattens the record into the bytes a resource stores. The size is passed on because the
    // bytes may contain zeros.
    CTmpHandle bytes;
    EXPECT_TRUE(bytes.SetBytesFrom_CB_LLArray(&record));
    return std::string(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
}

// The bundle's compiled resources of these types and ids.
std::vector<qm_test::ResourceBytes> BundleResources(const std::vector<std::pair<ResType, short>>& wanted)
{
    std::vector<qm_test::ResourceBytes> out;
    // The current resource file is global state; it is put back at the end so that later resource
    // lookups are not affected by this read.
    short saved = CurResFile();
    short ref = QMOpenResFileAtPath(QM_BUNDLE_RESOURCE_FILE, 1);
    EXPECT_GT(ref, 0) << QM_BUNDLE_RESOURCE_FILE;
    if (ref <= 0)
        return out;
    UseResFile(ref);
    for (const auto& [type, id] : wanted) {
        // Get1Resource looks in the current file alone, so a resource with the same id in another
        // open file cannot stand in for a missing one.
        Handle h = Get1Resource(type, id);
        EXPECT_NE(h, nullptr) << "resource " << id << " is not in the bundle";
        // The bytes are copied here because closing the file below disposes of the handles that
        // came from it.
        if (h != nullptr)
            out.push_back({type, id, std::string(*h, static_cast<size_t>(GetHandleSize(h)))});
    }
    CloseResFile(ref);
    UseResFile(saved);
    return out;
}

std::string Value(CString& profile, const char* section, const char* key)
{
    CString value;
    ZIM_StrGetProfileString(const_cast<char*>(section), const_cast<char*>(key), const_cast<char*>("<none>"), value,
                            profile);
    return value.Get() != nullptr ? value.Get() : "";
}

// A router client whose data-source list is fixed; it records what it was asked.
class FakeRouterClient : public CZIMdb {
public:
    explicit FakeRouterClient(long flags) : CZIMdb(flags) { sFlags = flags; }
    short doDBGetDSN(CString& list, long option, CString* profile) override
    {
        sOption = option;
        // Taken before the list is filled, so it is the encoding the caller chose for the answer.
        sEncoding = list.GetEncoding();
        sProfile = profile != nullptr && profile->Get() != nullptr ? profile->Get() : "";
        list.Set(const_cast<char*>(sList.c_str()));
        return sAnswer;
    }
    static CZIMdb* Make(long flags) { return new FakeRouterClient(flags); }

    // The values are static because the dialog makes its client through Make and a test never
    // holds the object. They outlive a test: RouterLoginTest::SetUp resets the list, the answer
    // and the profile, while the flags, option and encoding keep what the last client was given.
    static inline long sFlags = 0, sOption = 0, sEncoding = 0;
    static inline short sAnswer = 0;
    static inline std::string sList, sProfile;
};

class LoginDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Has to be set before a dialog opens, since Edit and the list steps cast the items to the
        // doubles these makers supply.
        RecordingPlatform::sItemMakers = kItemMakers;
        Rect bounds = {0, 0, 400, 500};
        CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow);
        gItemControlWindow = mWindow;
        ZIMX_InstallLoginDialogs();
        Install();
    }
    void TearDown() override
    {
        // The descriptions go first and the window last, after the global that points to it has
        // been cleared. Resetting the router client maker keeps a fake set by one test from
        // serving the next.
        mResources.reset();
        ZIMX_RemoveLoginDialogs();
        ZIMX_SetRouterClientMaker(nullptr);
        DialogTest::TearDown();
        RecordingPlatform::sItemMakers = nullptr;
        gItemControlWindow = nullptr;
        qm_testing::DisposeTestWindow(mWindow);
    }

    // The login descriptions and the router's texts as the bundle has them, the select dialog
    // and the message box as simple descriptions; replaced adds or overrides descriptions.
    void Install(const std::vector<std::pair<long, std::vector<ItemSpec>>>& replaced = {})
    {
        // Install can run twice in a test, once from SetUp and again with replacements, so the
        // earlier descriptions are dropped before new ones are built.
        mResources.reset();
        std::vector<qm_test::ResourceBytes> resources;
        // A replaced id drops the bundle's dialog description but not its text list, because both
        // types use the ids 30002 and 30003. Replacing 30005, for example, leaves six of the seven
        // resources.
        for (const auto& r : BundleResources({{kXDLG, 30002}, {kXDLG, 30003}, {kXDLG, 30005}, {kXDLG, 30007},
                                              {kXDLG, 30010}, {kXSTR, 30002}, {kXSTR, 30003}}))
            if (std::none_of(replaced.begin(), replaced.end(), [&](const auto& p) { return p.first == r.id; }) ||
                r.type != kXDLG)
                resources.push_back(r);
        // The steps rely on these item numbers: in 30004 the list is 1, the edit field 2 and
        // Cancel 3; in 30006 the edit field 4 shows the message.
        std::vector<std::pair<long, std::vector<ItemSpec>>> simple = {
            {30004, {{1, kDlogItem_List, 10, 10, 100, 290, ""}, {2, kDlogItem_Edit, 110, 10, 130, 290, ""},
                     {3, kDlogItem_Btn, 140, 100, 160, 190, "Cancel"}, {4, kDlogItem_Btn, 140, 200, 160, 290, ""},
                     {5, kDlogItem_Picture, 0, 0, 5, 300, ""}}},
            {30006, {{1, kDlogItem_Picture, 10, 10, 42, 42, ""}, {2, kDlogItem_Picture, 10, 10, 42, 42, ""},
                     {3, kDlogItem_Picture, 10, 10, 42, 42, ""}, {4, kDlogItem_Edit, 10, 50, 80, 290, ""},
                     {5, kDlogItem_Btn, 90, 20, 110, 90, ""}, {6, kDlogItem_Btn, 90, 110, 110, 180, ""},
                     {7, kDlogItem_Btn, 90, 200, 110, 280, ""}, {8, kDlogItem_Picture, 0, 0, 5, 300, ""}}}};
        simple.insert(simple.end(), replaced.begin(), replaced.end());
        for (const auto& [id, specs] : simple) {
            CB_LLArray tree;
            FillDescription(tree, id, 300, 170, specs);
            resources.push_back({kXDLG, static_cast<short>(id), Stream(tree)});
        }
        // The counter gives each installation its own file name, so a second one does not write
        // over the first.
        mResources = std::make_unique<qm_test::FrameworkResourceScope>(
            mFolder.Path() + "/login" + std::to_string(++mInstalls) + ".rsrc", resources);
    }

    // Gives null for an item that is not a FakeEdit. Callers use the result at once, so the number
    // must be that of an edit field in the open dialog.
    static FakeEdit* Edit(COS_Dlog* d, long item) { return dynamic_cast<FakeEdit*>(d->GetDlogItem(item)); }
    static bool Enabled(COS_Dlog* d, long item) { return IsControlActive(d->GetDlogItem(item)->GetControl()); }
    static bool Visible(COS_Dlog* d, long item) { return d->GetDlogItem(item)->IsVisibleOW() != 0; }
    // The user's press: the action, then the state the platform refreshes after each event.
    static void Press(COS_Dlog* d, long item)
    {
        // The action may close and delete the dialog, so the serial is read beforehand. Looking up
        // pointer and serial together also rules out a new dialog that happens to sit at the same
        // address.
        unsigned long serial = d->GetSerial();
        d->WAPUserAction(item, 1);
        if (ZIM_GetDlogMgr()->FindLiveDlog(d, serial) != nullptr)
            d->WAPItemState();
    }

    // Null until a login has been remembered; a test that writes into it needs a confirm first.
    CB_LLArray* Memo() { return mApp->GetPreferences()->GetAsArray(kZIMX_LoginPrefsArray); }
    std::string Remembered(long key)
    {
        CString text;
        if (Memo() == nullptr || Memo()->Convert2Str(key, text) == 0)
            return "<none>";
        return text.Get() != nullptr ? text.Get() : "";
    }

    // Opens dialog id for profile; the scripted steps run first.
    std::string Open(long id, CString* profile)
    {
        CString result;
        // Comes back when the dialog is finished. An empty result means confirmed, "false" means
        // cancelled or closed, and any other text means that no dialog was made.
        ZIMX_OpenLoginDialog(static_cast<short>(id), kZIMX_LoginOpenFlags, profile, result);
        return result.Get() != nullptr ? result.Get() : "";
    }

    WindowRef mWindow = nullptr;
    // Declared before mResources, so it is destroyed after it and the folder outlives the resource
    // file kept inside.
    qm_test::TempFolder mFolder{"qmlogin-"};
    std::unique_ptr<qm_test::FrameworkResourceScope> mResources;
    long mInstalls = 0;
};

// Ties an edit item to the profile entry it fills and to the key under which it is remembered;
// typed is what the script enters.
struct Field {
    long item;
    const char* section;
    const char* key;
    long memoKey;  // kZIMX_LoginKey_None: not remembered
    const char* typed;
};

struct DialogCase {
    long id;
    long ok, cancel;
    std::vector<Field> fields;
};

// In all three dialogs item 2 is the user and item 4 the password, which the test below relies on.
// The other item numbers differ and must match the bundle's descriptions.
const std::vector<DialogCase> kRememberingDialogs = {
    {30002, 12, 11,
     {{2, "Login", "User", kZIMX_LoginKey_User, "ann"},
      {4, "Login", "Pass", kZIMX_LoginKey_None, "s3cret"},
      {6, "ODBC-Setup", "SystemDSN", kZIMX_LoginKey_DataSource, "stock"},
      {8, "Login", "TCPIP", kZIMX_LoginKey_Host, "db.example"},
      {10, "Login", "Port", kZIMX_LoginKey_Port, "3307"}}},
    {30003, 8, 7,
     {{2, "Login", "User", kZIMX_LoginKey_User, "bob"},
      {4, "Login", "Pass", kZIMX_LoginKey_None, "pw"},
      {6, "ODBC-Setup", "SystemDSN", kZIMX_LoginKey_DataSource, "Catalog"}}},
    {30005, 8, 7,
     {{2, "Login", "User", kZIMX_LoginKey_User, "scott"},
      {4, "Login", "Pass", kZIMX_LoginKey_None, "tiger"},
      {6, "Login", "Alias", kZIMX_LoginKey_Alias, "ORCL"}}},
};

TEST_F(LoginDialogTest, ConfirmFillsProfileAndRemembersEveryFieldButThePassword)
{
    for (const DialogCase& c : kRememberingDialogs) {
        SCOPED_TRACE(c.id);
        // The preferences live as long as the test, so without this the login of the previous
        // dialog would show up in the next case.
        mApp->GetPreferences()->DeleteAllItems(kZIMX_LoginPrefsArray);
        // What an earlier version kept in the clear goes with the next confirm.
        mApp->GetPreferences()->InsArray(kZIMX_LoginPrefsArray, 0)->InsCString(kZIMX_LoginKey_Pass, T("old"));
        // Starts with an old user, which the confirm must replace, and a connection string, which
        // it must empty.
        CString profile(T("[Login]\rUser=before\r[ODBC-Setup]\rConnectionString=DSN=x\r"));
        bool masked = false;
        loop::Script([&](COS_Dlog* d) {
            ASSERT_EQ(d->GetResID(), c.id);
            // Read while the dialog is open, since its items are gone once Open returns.
            masked = (d->GetDlogItem(4)->GetStyle() & 8) != 0;
            for (const Field& f : c.fields)
                Edit(d, f.item)->mText = f.typed;
            Press(d, c.ok);
        });
        EXPECT_EQ(Open(c.id, &profile), "");
        EXPECT_TRUE(masked) << "the password field shows what is typed";
        for (const Field& f : c.fields) {
            EXPECT_EQ(Value(profile, f.section, f.key), f.typed) << f.key;
            EXPECT_EQ(Remembered(f.memoKey), f.memoKey == kZIMX_LoginKey_None ? "<none>" : f.typed) << f.key;
        }
        EXPECT_EQ(Value(profile, "ODBC-Setup", "ConnectionString"), "");
        EXPECT_EQ(Remembered(kZIMX_LoginKey_Pass), "<none>");
        // All fields but the password are kept: five fields leave four entries, three leave two.
        // An old password that stayed behind would make the count one too high.
        EXPECT_EQ(Memo()->CountItems(), static_cast<long>(c.fields.size()) - 1);

        // Reopened: the last login is shown again, without the password; Cancel leaves the
        // profile as it was.
        CString second(T("[Login]\rPass=kept\r"));
        std::vector<std::string> shown;
        loop::Script([&](COS_Dlog* d) {
            for (const Field& f : c.fields)
                shown.push_back(Edit(d, f.item)->mText);
            // Typed and then cancelled, so the unchanged profile shows that edits reach it by a
            // confirm and not while typing.
            Edit(d, 2)->mText = "someone else";
            Press(d, c.cancel);
        });
        EXPECT_EQ(Open(c.id, &second), "false");
        std::vector<std::string> expected;
        // The password is expected to be blank, although this profile holds one and the last
        // confirm had one typed.
        for (const Field& f : c.fields)
            expected.push_back(f.memoKey == kZIMX_LoginKey_None ? "" : f.typed);
        EXPECT_EQ(shown, expected);
        EXPECT_STREQ(second.Get(), "[Login]\rPass=kept\r");
    }
}

TEST_F(LoginDialogTest, FileMakerOffersTheConnectorsSourceUntilOneIsRemembered)
{
    std::string shown;
    // Reads the field before pressing OK, so it sees what the dialog offered by itself. The same
    // step serves both openings.
    auto look = [&](COS_Dlog* d) {
        shown = Edit(d, 6)->mText;
        Press(d, 8);
    };
    CString profile;
    loop::Script(look);
    EXPECT_EQ(Open(30003, &profile), "");
    EXPECT_EQ(shown, "TolvaneConnectFileMaker(6)");
    EXPECT_EQ(Value(profile, "ODBC-Setup", "SystemDSN"), "TolvaneConnectFileMaker(6)");
    CString remembered(T("Archive"));
    // The array exists because the first confirm created it; this replaces the source that confirm
    // remembered.
    Memo()->SetWithCString(kZIMX_LoginKey_DataSource, remembered);
    loop::Script(look);
    EXPECT_EQ(Open(30003, &profile), "");
    EXPECT_EQ(shown, "Archive");
}

TEST_F(LoginDialogTest, DatabaseFileShowsTheProfileRemembersNothingAndTakesTheFirstDroppedPath)
{
    CString profile(T("[Login]\rUser=eve\rPass=pw\rTCPIP=:Vol:old.db\r[ODBC-Setup]\rConnectionString=keep\r"));
    std::vector<std::string> shown;
    loop::Script([&](COS_Dlog* d) {
        for (long item : {2, 4, 6})
            shown.push_back(Edit(d, item)->mText);
        // Two paths, each closed by a carriage return; the first goes into item 6 and replaces the
        // old path there.
        CString dropped(T(":Vol:new.db\r:Vol:other.db\r"));
        d->WAPDragFile(1, dropped);
        Press(d, 8);
    });
    EXPECT_EQ(Open(30010, &profile), "");
    EXPECT_EQ(shown, (std::vector<std::string>{"eve", "pw", ":Vol:old.db"}));
    EXPECT_EQ(Value(profile, "Login", "TCPIP"), ":Vol:new.db");
    // The connection string survives here, while the dialogs that remember their login empty it.
    EXPECT_EQ(Value(profile, "ODBC-Setup", "ConnectionString"), "keep");
    // Not even an empty array may be created, so the test asks for null instead of a count of
    // zero.
    EXPECT_EQ(mApp->GetPreferences()->GetAsArray(kZIMX_LoginPrefsArray), nullptr);
}

TEST_F(LoginDialogTest, OnlyAConfirmReadsAsConfirmed)
{
    // Without a profile OK does nothing and the dialog stays open.
    long presses = 0;
    // If this press closed the dialog, the next step would have no dialog to run in and the count
    // below would stay at one.
    loop::Script([&](COS_Dlog* d) { Press(d, 12), ++presses; });
    loop::Script([&](COS_Dlog* d) {
        ++presses;
        d->OS_CloseDlog();  // the close box
    });
    EXPECT_EQ(Open(30002, nullptr), "false");
    EXPECT_EQ(presses, 2);
    // A dialog nobody makes is no confirm either.
    EXPECT_NE(Open(30099, nullptr), "");
    // With the dialogs removed, an id that worked before must not read as confirmed either, even
    // with a profile at hand.
    ZIMX_RemoveLoginDialogs();
    CString profile;
    EXPECT_NE(Open(30002, &profile), "");
}

TEST_F(LoginDialogTest, DescriptionWithoutAnItemReportsItAndConfirmsNothing)
{
    // Keeps the three fields and both buttons but has no items 1, 3 and 5.
    Install({{30005, {{2, kDlogItem_Edit, 10, 10, 30, 200, ""}, {4, kDlogItem_Edit, 40, 10, 60, 200, ""},
                      {6, kDlogItem_Edit, 70, 10, 90, 200, ""}, {7, kDlogItem_Btn, 100, 10, 120, 90, "Cancel"},
                      {8, kDlogItem_Btn, 100, 100, 120, 190, "OK"}}}});
    std::string message;
    // The box appears while the dialog is still being set up, so its step has to be queued ahead
    // of the dialog's own.
    loop::Script([&](COS_Dlog* box) {
        message = Edit(box, 4)->mText;
        box->OS_CloseCancel();
    });
    CString profile;
    loop::Script([&](COS_Dlog* d) {
        Edit(d, 2)->mText = "x";
        Press(d, 8);
    });
    // OK was pressed with a user typed in, yet the answer is "false" and the profile stays
    // untouched.
    EXPECT_EQ(Open(30005, &profile), "false");
    EXPECT_EQ(message, "Error WAP Initalize ( Item is nil )");
    EXPECT_TRUE(profile.IsNil());
}

// --- The router dialog ------------------------------------------------------------------------

class RouterLoginTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        // The fake's values are reset here, but the fake is not installed: a test that wants it
        // sets the maker itself, and the others reach the real client.
        LoginDialogTest::SetUp();
        FakeRouterClient::sList = "alpha\tbeta";
        FakeRouterClient::sAnswer = 0;
        FakeRouterClient::sProfile.clear();
    }
    static CZIMXODBCRouterLoginWap* Router(COS_Dlog* d) { return dynamic_cast<CZIMXODBCRouterLoginWap*>(d); }
    static void Fill(COS_Dlog* d, const char* host, const char* port)
    {
        Edit(d, 2)->mText = "ann";
        Edit(d, 4)->mText = "pw";
        Edit(d, 6)->mText = "current";
        Edit(d, 8)->mText = host;
        Edit(d, 10)->mText = port;
        // Setting the text of a double sends no event, so the enabled states are refreshed by
        // hand; without this they would reflect the earlier texts.
        d->WAPItemState();
    }
};

TEST_F(RouterLoginTest, LoginWorksOnTheNextTickWhileTheDialogIsBusy)
{
    CString profile;
    std::vector<bool> idle, busy;
    // Collects nine values: whether the four login fields, the port and the three buttons are
    // enabled, then whether item 15, the busy sign, is visible.
    auto states = [](COS_Dlog* d) {
        std::vector<bool> s;
        for (long item : {2, 4, 6, 8, 10, 12, 13, 14})
            s.push_back(Enabled(d, item));
        s.push_back(Visible(d, 15));
        return s;
    };
    loop::Script([&](COS_Dlog* d) {
        Fill(d, "", "4000");
        EXPECT_FALSE(Enabled(d, 14)) << "Get DSN without a host";
        Fill(d, "router", "");
        EXPECT_FALSE(Enabled(d, 14)) << "Get DSN without a port";
        Fill(d, "router", "4000");
        idle = states(d);
        Press(d, 13);
        Press(d, 13);  // a second press while busy starts nothing more
        busy = states(d);
        EXPECT_EQ(loop::CountTimers(), 2);  // the redraw tick and the work's timer
        // A tick is matched to the work by its timer id, so this one must neither run the work nor
        // end the busy state.
        d->WAPTimer(99);                    // another timer's tick leaves the work waiting
        EXPECT_EQ(Router(d)->IsBusy(), 1);
        EXPECT_TRUE(profile.IsNil());
    });
    // The work is due 1000 after the press. This step stops one short of that, and the next finds
    // the profile still nil before it adds the last unit.
    loop::Script([&](COS_Dlog*) { loop::Advance(999); });
    loop::Script([&](COS_Dlog* d) {
        EXPECT_TRUE(profile.IsNil()) << "the work ran before its tick";
        loop::Advance(1);
    });
    EXPECT_EQ(Open(30007, &profile), "");
    EXPECT_EQ(idle, (std::vector<bool>{true, true, true, true, true, true, true, true, false}));
    // All fields and buttons are off while the work waits, Cancel included, so nothing can change
    // the values it is about to use.
    EXPECT_EQ(busy, (std::vector<bool>{false, false, false, false, false, false, false, false, true}));
    EXPECT_EQ(Value(profile, "Login", "User"), "ann");
    EXPECT_EQ(Value(profile, "Login", "Pass"), "pw");
    EXPECT_EQ(Value(profile, "ODBC-Setup", "SystemDSN"), "current");
    EXPECT_EQ(Value(profile, "Login", "TCPIP"), "router");
    EXPECT_EQ(Value(profile, "Login", "Port"), "4000");
    EXPECT_EQ(Value(profile, "ODBC-Setup", "ConnectionString"), "");
    EXPECT_EQ(Remembered(kZIMX_LoginKey_DataSource), "current");
    EXPECT_EQ(Remembered(kZIMX_LoginKey_Pass), "<none>");
    // Both the redraw tick and the work's timer must be gone with the dialog, or they would fire
    // into one that no longer exists.
    EXPECT_EQ(loop::CountTimers(), 0);
}

TEST_F(RouterLoginTest, LoginWithoutProfileStaysOpenAndIdle)
{
    bool open = false;
    loop::Script([&](COS_Dlog* d) {
        Fill(d, "router", "4000");
        Press(d, 13);
        // The work runs on this tick, finds no profile to fill and returns the dialog to its idle
        // state.
        loop::Advance(1000);
    });
    loop::Script([&](COS_Dlog* d) {
        // Reached only if the dialog survived the failed login, which the check after Open
        // confirms.
        open = true;
        EXPECT_EQ(Router(d)->IsBusy(), 0);
        EXPECT_TRUE(Enabled(d, 13));
        EXPECT_FALSE(Visible(d, 15));
        loop::Advance(3000);  // the stopped timer brings no second try
        EXPECT_EQ(ZIM_GetError(), kZIMErr_Missing);
        Press(d, 12);
    });
    EXPECT_EQ(Open(30007, nullptr), "false");
    EXPECT_TRUE(open);
}

TEST_F(RouterLoginTest, GetDSNOffersTheRoutersListAndTakesTheChoice)
{
    ZIMX_SetRouterClientMaker(&FakeRouterClient::Make);
    CString profile;
    std::string offered, after;
    std::vector<std::string> editShown;
    long selects = 0;
    // Builds a step for the select dialog: row is the list row to take, counted from 0, and a
    // negative row cancels.
    auto choose = [&](long row) {
        return [&, row](COS_Dlog* select) {
            ++selects;
            ASSERT_EQ(select->GetResID(), 30004);
            // Long enough for two more ticks if the timer were still running; each would open
            // another select dialog and upset the count of two.
            loop::Advance(2500);  // the user takes a while: the router dialog's timer must not tick again
            auto* list = dynamic_cast<FakeList*>(select->GetDlogItem(1));
            offered = list->Texts();
            editShown.push_back(Edit(select, 2)->mText);
            if (row < 0) {
                Press(select, 3);
                return;
            }
            list->SelOnlyThisRowOW(row, 1);
            // Acts on the list itself and not on a button; this takes the selected row and closes
            // the dialog.
            select->WAPUserAction(1, 1);
        };
    };
    loop::Script([&](COS_Dlog* d) {
        Fill(d, "router", "4000");
        Press(d, 14);
        // The select dialog runs nested in this call, so its step, queued next, finishes before
        // Advance returns.
        loop::Advance(1000);  // the select dialog opens inside this tick
    });
    loop::Script(choose(1));
    // The router dialog is in front again and holds the chosen source, so the second request
    // starts from "beta".
    loop::Script([&](COS_Dlog* d) {
        after = Edit(d, 6)->mText;
        EXPECT_EQ(Router(d)->IsBusy(), 0);
        EXPECT_TRUE(Enabled(d, 14));
        Press(d, 14);
        loop::Advance(1000);
    });
    // By now "beta" is the current source and is in the list, so the edit field stays empty this
    // time.
    loop::Script(choose(-1));
    loop::Script([&](COS_Dlog* d) {
        EXPECT_EQ(Edit(d, 6)->mText, "beta") << "a cancelled choice keeps the field";
        loop::Advance(5000);  // no tick opens the list again
        Press(d, 12);
    });
    EXPECT_EQ(Open(30007, &profile), "false");
    EXPECT_EQ(selects, 2);
    EXPECT_EQ(after, "beta");
    EXPECT_EQ(offered, "alpha,|beta,|");
    // The current source in the edit field while the list lacks it, else selected in the list.
    EXPECT_EQ(editShown, (std::vector<std::string>{"current", ""}));
    EXPECT_EQ(FakeRouterClient::sFlags, 2048);
    EXPECT_EQ(FakeRouterClient::sOption, 3);
    EXPECT_EQ(FakeRouterClient::sEncoding, kZIMEncoding_UTF8);
    // The request carries just the host and port, not the user and password that were typed as
    // well.
    EXPECT_EQ(FakeRouterClient::sProfile, "[Login]\rPort=4000\rTCPIP=router\r");
    // Choosing a source changes the dialog's field; the caller's profile is written by the login,
    // which never happened.
    EXPECT_TRUE(profile.IsNil());
}

TEST_F(RouterLoginTest, WithoutARouterTheListIsEmptyAndTheCurrentSourceOffered)
{
    // The real router client, and nothing listening on the port it is given.
    std::string offered = "?", editShown;
    loop::Script([&](COS_Dlog* d) {
        Fill(d, "127.0.0.1", "1");
        Press(d, 14);
        loop::Advance(1000);
    });
    // The select dialog opens even though the request failed, so the user can still see and keep
    // the current source.
    loop::Script([&](COS_Dlog* select) {
        offered = dynamic_cast<FakeList*>(select->GetDlogItem(1))->Texts();
        editShown = Edit(select, 2)->mText;
        Press(select, 3);
    });
    loop::Script([&](COS_Dlog* d) {
        EXPECT_EQ(Edit(d, 6)->mText, "current");
        Press(d, 12);
    });
    CString profile;
    EXPECT_EQ(Open(30007, &profile), "false");
    EXPECT_EQ(offered, "");
    EXPECT_EQ(editShown, "current");
}

TEST_F(RouterLoginTest, GetDSNAsksTheRouterAtTheFieldsHostAndPort)
{
    router_test::FakeRouter router;
    CB_LLArray answer;
    answer.InsCString(kRouterItem_Answer, const_cast<char*>("alpha\tbeta"));
    // The answer has to be ready before the dialog asks, because the request is made within the
    // Advance call below.
    router.Reply(answer);
    std::string offered;
    loop::Script([&](COS_Dlog* d) {
        // The router picks its own port, so the number is read from it and typed into the field as
        // text.
        Fill(d, "127.0.0.1", std::to_string(router.Port()).c_str());
        Press(d, 14);
        loop::Advance(1000);
    });
    loop::Script([&](COS_Dlog* select) {
        offered = dynamic_cast<FakeList*>(select->GetDlogItem(1))->Texts();
        Press(select, 3);
    });
    loop::Script([&](COS_Dlog* d) { Press(d, 12); });
    CString profile;
    EXPECT_EQ(Open(30007, &profile), "false");
    EXPECT_EQ(offered, "alpha,|beta,|");
    auto commands = router.Commands();
    // Stops the test unless exactly one command arrived, since the lines below read the first one.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]->GetValue<long>(kRouterItem_Command, 0L), kRouterCmd_ListDataSources);
    EXPECT_EQ(commands[0]->GetValue<long>(kRouterItem_ListOption, 0L), 3);
    // The profile travels inside the command as text and is read back here with the same helper as
    // a local one.
    CString sent(commands[0]->GetAsChar(kRouterItem_Profile));
    EXPECT_EQ(Value(sent, "ODBCRouter-Setup", "StringEncoding"), "2048");
    EXPECT_EQ(Value(sent, "Login", "Port"), std::to_string(router.Port()));
}

}  // namespace
}  // namespace dlg_test

// --- The MySQL back end through its dialog ------------------------------------------------------

namespace {

// Gives the back-end test a suite name of its own while it keeps the dialog fixture's helpers and
// its set-up.
class MySQLDialogLoginTest : public dlg_test::LoginDialogTest {};

TEST_F(MySQLDialogLoginTest, LoginThroughTheDialogConnectsOrCancels)
{
    QM_REQUIRE_MARIADB();
    const qm_db_test::MariaDbServer& s = qm_db_test::MariaDbServer::Get();
    // Created before the logins, so that the error the cancelled one reports is captured.
    qm_db_test::ErrorListCapture errors;
    {
        CZIMdb_mySQL db(0);
        CString profile;
        dlg_test::loop::Script([&](COS_Dlog* d) {
            Edit(d, 2)->mText = s.user;
            Edit(d, 4)->mText = s.password;
            Edit(d, 6)->mText = s.database;
            // The port field is left as the dialog shows it.
            Edit(d, 8)->mText = "localhost";
            Press(d, 12);
        });
        ASSERT_EQ(db.doDBLoginWithDlog(&profile), 0) << db.GetLastError().Get();
        CString text;
        // Asks the server which database the connection is using, which proves that the source
        // typed into item 6 reached the login.
        ASSERT_EQ(db.ExecAndRecievef(text, const_cast<char*>("SELECT DATABASE()")), 0);
        EXPECT_STREQ(text.Get(), s.database.c_str());
        db.doDBLogout(nullptr);
        EXPECT_EQ(Remembered(kZIMX_LoginKey_User), s.user);
        EXPECT_EQ(Remembered(kZIMX_LoginKey_Pass), "<none>");
    }
    {
        // A new client with an empty profile: the user it shows can come only from the login
        // remembered above.
        CZIMdb_mySQL db(0);
        CString profile;
        std::string shownUser;
        dlg_test::loop::Script([&](COS_Dlog* d) {
            shownUser = Edit(d, 2)->mText;
            Press(d, 11);
        });
        EXPECT_EQ(db.doDBLoginWithDlog(&profile), kZIMErr_Cancelled);
        EXPECT_EQ(shownUser, s.user);
        // Reading the last entry of an empty list is undefined, so the test stops here if nothing
        // was reported.
        ASSERT_FALSE(qm_db_test::ErrorListCapture::Entries().empty());
        // The text in brackets is the dialog's own answer for a cancel, passed on by the back end.
        EXPECT_EQ(qm_db_test::ErrorListCapture::Entries().back().text, "User cancel [false]");
        EXPECT_TRUE(profile.IsNil());
    }
}

}  // namespace
