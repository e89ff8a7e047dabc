// test_pref_db_object.cpp — the service object behind identifier 46: every slot forwarded to
// the store with its texts and handles converted (over a store double that records the
// calls), the factory's maker, and the object made by the application's factory working on a
// real SQLite table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IOS_Handle.h"
#include "IOS_TolvPrefDB.h"
#include "IOS_WString.h"
#include "database/IUNI_TolvPrefDB.h"
#include "foundation/IUNI_WString.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "ZIM_ObjectIds.h"
#include "database/ZIMdb_AppLinks.h"
#include "database/ZIMdb_Hooks.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/UAppMain.h"
#include "platform/ZIM_AppHooks.h"
#include "platform/ZIM_SmallServiceObjects.h"
#include "qm_test_support.h"

namespace {

// Copies by the handle's size, not up to a terminator, so record data with zero bytes inside would
// still compare whole. A size of zero or less gives an empty string without asking for the
// pointer.
std::string Bytes(IOS_Handle* handle)
{
    long size = handle->GetSize();
    return size > 0 ? std::string(handle->Get_OS_Ptr(), static_cast<size_t>(size)) : std::string();
}

// --- Preferences database forwarder ---------------------------------------------------------------

// Records every call with its arguments and answers what the test sets.
class RecordingPrefDB : public CZIM_TolvPrefDB {
public:
    // Both pointers are borrowed. The log and the flag lie outside the double so that a test can
    // still read them once the double is gone; they must outlive it, since the destructor writes
    // through ended.
    explicit RecordingPrefDB(std::vector<std::string>* calls, bool* ended = nullptr) : mCalls(calls), mEnded(ended) {}
    ~RecordingPrefDB() override
    {
        if (mEnded != nullptr)
            *mEnded = true;
    }

    short Initialize(CZIMdb* db) override { return Short("Initialize", db != nullptr ? "db" : "null"); }
    long Add(CWString& name, long type, void* data, long length) override
    {
        // Add logs the bytes themselves, counted by length because the data need not end in a
        // zero; AddWithBinary below logs only the length.
        return Note("Add", Utf8(name) + "," + std::to_string(type) + "," + std::string(static_cast<char*>(data), length));
    }
    long AddWithBinary(CWString& name, long type, void*, long length) override
    {
        return Note("AddWithBinary", Utf8(name) + "," + std::to_string(type) + "," + std::to_string(length));
    }
    long AddWithWString(CWString& name, long type, CWString& value) override
    {
        return Note("AddWithWString", Utf8(name) + "," + std::to_string(type) + "," + Utf8(value));
    }
    short Delete(long id) override { return Short("Delete", std::to_string(id)); }
    short Rename(long id, CWString& name) override { return Short("Rename", std::to_string(id) + "," + Utf8(name)); }
    long Duplicate(long id) override { return Note("Duplicate", std::to_string(id)); }
    short Get(long id, COS_Handle& out) override
    {
        // The output is filled whatever mAnswer is, even an error. That lets a test see that the
        // forwarder hands data on only after success: with -43 this still writes "record", yet the
        // caller's handle must keep its own bytes.
        out.SetBytes(T("record"), 6, 0);
        return Short("Get", std::to_string(id));
    }
    short GetAsBinary(long id, COS_Handle& out) override
    {
        out.SetBytes(T("binary"), 6, 0);
        return Short("GetAsBinary", std::to_string(id));
    }
    short GetAsWString(long id, CWString& out) override
    {
        out.SetUTF8(T("na\xc3\xafve"));
        return Short("GetAsWString", std::to_string(id));
    }
    short Set(long id, void*, long length) override { return Short("Set", std::to_string(id) + "," + std::to_string(length)); }
    short SetupNextSort(long sort) override { return Short("SetupNextSort", std::to_string(sort)); }
    short NextSort(long sort) override { return Short("NextSort", std::to_string(sort)); }
    long SetupNextRow(long a, long b, long c) override
    {
        return Note("SetupNextRow", std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
    }
    long NextRow(long cursor, CWString& name) override
    {
        name.SetUTF8(T("row"));
        return Note("NextRow", std::to_string(cursor));
    }
    short FreeCursor(long& cursor) override
    {
        // Logged before the cursor is cleared, otherwise the entry would read FreeCursor(0)
        // instead of FreeCursor(4).
        short result = Short("FreeCursor", std::to_string(cursor));
        cursor = 0;
        return result;
    }
    short BeginTransaction() override { return Short("BeginTransaction", ""); }
    short Commit() override { return Short("Commit", ""); }
    short Rollback() override { return Short("Rollback", ""); }
    short CreateTable() override { return Short("CreateTable", ""); }
    short Touch(long id) override { return Short("Touch", std::to_string(id)); }

    // One answer serves whichever slot is called next, so a test sets it before a group of calls
    // with the same expectation. It is a long so that it can exceed the range of a short.
    long mAnswer = 0;

private:
    static std::string Utf8(CWString& text) { return text.GetUTF8(); }
    long Note(const char* name, const std::string& args)
    {
        mCalls->push_back(std::string(name) + "(" + args + ")");
        return mAnswer;
    }
    short Short(const char* name, const std::string& args) { return static_cast<short>(Note(name, args)); }

    std::vector<std::string>* mCalls;
    bool* mEnded;
};

// Each test gets a fresh forwarder over a fresh double. The forwarder owns the double, so mDB
// serves only for setting answers and must not be used once mObject is released.
class PrefDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDB = new RecordingPrefDB(&mCalls, &mEnded);
        mObject = new IUNI_TolvPrefDB(mDB);
        mName->SetUTF8(T("Set \xc3\xa9t\xc3\xa9"));
    }
    void TearDown() override
    {
        // A test that released the object itself sets mObject to null, which keeps this from
        // releasing it twice.
        if (mObject != nullptr)
            mObject->Release();
        mName->Release();
        mOut->Release();
    }

    std::vector<std::string> mCalls;
    bool mEnded = false;
    RecordingPrefDB* mDB = nullptr;
    IOS_TolvPrefDB* mObject = nullptr;
    IOS_WString* mName = new IUNI_WString();
    IOS_Handle* mOut = ZIM_NewHandleObject();
};

// The calls fall into two groups, the slots returning a long with 17 and those returning a short
// with 0. The log is compared as a whole, so a missing, doubled or reordered call fails as surely
// as a wrong argument.
TEST_F(PrefDBTest, EverySlotReachesTheDatabaseWithItsArguments)
{
    IOS_TolvPrefDB* db = mObject;
    IOS_WString* value = new IUNI_WString();
    value->SetASCII(T("v"), -1);
    // 17 rather than 0, because 0 is also what the forwarder answers by itself for a missing name.
    mDB->mAnswer = 17;
    EXPECT_EQ(db->Add(mName, 3, T("data"), 4), 17);
    EXPECT_EQ(db->AddWithBinary(mName, 4, T("bin"), 3), 17);
    EXPECT_EQ(db->AddWithWString(mName, 5, value), 17);
    EXPECT_EQ(db->Duplicate(9), 17);
    EXPECT_EQ(db->SetupNextRow(1, 2, 3), 17);
    mDB->mAnswer = 0;
    EXPECT_EQ(db->Initialize(nullptr), 0);
    EXPECT_EQ(db->Delete(9), 0);
    EXPECT_EQ(db->Rename(9, mName), 0);
    EXPECT_EQ(db->Set(9, T("xy"), 2), 0);
    EXPECT_EQ(db->SetupNextSort(1), 0);
    EXPECT_EQ(db->NextSort(1), 0);
    EXPECT_EQ(db->FreeCursor(4), 0);
    EXPECT_EQ(db->BeginTransaction(), 0);
    EXPECT_EQ(db->Commit(), 0);
    EXPECT_EQ(db->Rollback(), 0);
    EXPECT_EQ(db->CreateTable(), 0);
    EXPECT_EQ(db->Touch(9), 0);
    value->Release();

    // A hex escape runs on through further hex digits. Here a t, a comma or a bracket follows,
    // which ends it; a letter from a to f would be swallowed into the character.
    EXPECT_EQ(mCalls, (std::vector<std::string>{
                          "Add(Set \xc3\xa9t\xc3\xa9,3,data)", "AddWithBinary(Set \xc3\xa9t\xc3\xa9,4,3)",
                          "AddWithWString(Set \xc3\xa9t\xc3\xa9,5,v)", "Duplicate(9)", "SetupNextRow(1,2,3)",
                          "Initialize(null)", "Delete(9)", "Rename(9,Set \xc3\xa9t\xc3\xa9)", "Set(9,2)",
                          "SetupNextSort(1)", "NextSort(1)", "FreeCursor(4)", "BeginTransaction()", "Commit()",
                          "Rollback()", "CreateTable()", "Touch(9)"}));
}

TEST_F(PrefDBTest, ResultsAreNarrowedToShortWhereTheInterfaceSaysSo)
{
    // 0x10005 is 65541, one bit above the lower 16 and 5 within them: Delete gives 5, while Add
    // returns the long unchanged.
    mDB->mAnswer = 0x10005;
    EXPECT_EQ(mObject->Delete(1), 5);
    EXPECT_EQ(mObject->Add(mName, 0, T("x"), 1), 0x10005);
}

TEST_F(PrefDBTest, MissingNamesAndOutputsAreAnsweredWithoutTheDatabase)
{
    // The slots that return an id or a row answer 0 and those that return a code answer
    // kZIMErr_Missing, so a caller can test either kind in its usual way.
    EXPECT_EQ(mObject->Add(nullptr, 1, T("x"), 1), 0);
    EXPECT_EQ(mObject->AddWithBinary(nullptr, 1, T("x"), 1), 0);
    EXPECT_EQ(mObject->AddWithWString(mName, 1, nullptr), 0);
    EXPECT_EQ(mObject->AddWithWString(nullptr, 1, mName), 0);
    EXPECT_EQ(mObject->Rename(1, nullptr), kZIMErr_Missing);
    EXPECT_EQ(mObject->Get(1, nullptr), kZIMErr_Missing);
    EXPECT_EQ(mObject->GetAsBinary(1, nullptr), kZIMErr_Missing);
    EXPECT_EQ(mObject->GetAsWString(1, nullptr), kZIMErr_Missing);
    EXPECT_EQ(mObject->NextRow(1, nullptr), 0);
    EXPECT_TRUE(mCalls.empty());
}

TEST_F(PrefDBTest, RecordDataAndNamesComeBackThroughTheInterface)
{
    EXPECT_EQ(mObject->Get(3, mOut), 0);
    EXPECT_EQ(Bytes(mOut), "record");
    EXPECT_EQ(mObject->GetAsBinary(3, mOut), 0);
    EXPECT_EQ(Bytes(mOut), "binary");
    EXPECT_EQ(mObject->GetAsWString(3, mName), 0);
    EXPECT_STREQ(mName->GetUTF8(), "na\xc3\xafve");

    mDB->mAnswer = 1;
    EXPECT_EQ(mObject->NextRow(6, mName), 1);
    EXPECT_STREQ(mName->GetUTF8(), "row");

    mDB->mAnswer = -43;  // a failing database: the caller's objects stay as they were
    mOut->SetBytes(T("keep"), 4, 0);
    EXPECT_EQ(mObject->Get(3, mOut), -43);
    EXPECT_EQ(Bytes(mOut), "keep");
    EXPECT_EQ(mObject->GetAsWString(3, mName), -43);
    EXPECT_STREQ(mName->GetUTF8(), "row");
    mDB->mAnswer = 0;
    // A new text first, because mName still holds "row" from above and an unwanted copy would go
    // unnoticed.
    mName->SetASCII(T("kept"), -1);
    EXPECT_EQ(mObject->NextRow(6, mName), 0);  // no row: the name stays
    EXPECT_STREQ(mName->GetUTF8(), "kept");
}

TEST_F(PrefDBTest, ReleaseEndsTheDatabaseWithTheObject)
{
    mObject->Release();
    mObject = nullptr;
    EXPECT_TRUE(mEnded);
}

// The maker is a plain function without arguments, so the log it should write to is passed through
// this variable, which has to be set before the maker runs.
std::vector<std::string>* gMadeCalls = nullptr;
IOS_TolvPrefDB* MakeRecordingDB()
{
    return new IUNI_TolvPrefDB(new RecordingPrefDB(gMadeCalls));
}

TEST(PrefDBObject, TheFactoryMakerNeedsTheDatabaseLayersMaker)
{
    ZIM_SetTolvPrefDBMaker(nullptr);
    EXPECT_EQ(ZIM_NewTolvPrefDBObject(), nullptr);
    std::vector<std::string> calls;
    gMadeCalls = &calls;
    ZIM_SetTolvPrefDBMaker(MakeRecordingDB);
    IOS_TolvPrefDB* db = ZIM_NewTolvPrefDBObject();
    ASSERT_NE(db, nullptr);
    db->CreateTable();
    db->Release();
    // The maker stays set until it is replaced, so it is taken out before the local log it writes
    // to goes away.
    ZIM_SetTolvPrefDBMaker(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"CreateTable()"});
}

// The application object with the database layer's links, as the product starts it: object
// 46 comes from its factory and keeps its records in a table of the temporary database.
TEST(PrefDBObject, TheApplicationsFactoryAnswersWithAStoreOnARealTable)
{
    qm_test::TempFolder folder;
    ASSERT_TRUE(folder.Make("db-pref-app-", qm_test::TestTempBase()));
    // Set before the links and the application object, so whatever reads the variable while they
    // start finds the test's folder.
    qm_test::ScopedEnv temp("QM_TEMP_DIR", folder.Path().c_str());
    ZIMdb_InstallAppLinks();
    CAppMain* app = new CAppMain();

    auto* db = static_cast<IOS_TolvPrefDB*>(ZIM_CreateObject(kZIMObjTolvPrefDB, nullptr));
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->Initialize(app->GetDynamicDatabase(0)), 0);
    IOS_WString* name = new IUNI_WString();
    // Quotes and a percent sign would upset a statement built by pasting or by formatting; the
    // name read back below must match exactly.
    name->SetUTF8(T("Window 'main' 100%"));
    IOS_WString* value = new IUNI_WString();
    value->SetUTF8(T("r\xc3\xa9sum\xc3\xa9"));
    IOS_Handle* out = ZIM_NewHandleObject();

    long first = db->AddWithBinary(name, 3, T("\x01\x02"), 2);
    long second = db->AddWithWString(name, 3, value);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(db->Get(first, out), 0);
    EXPECT_EQ(Bytes(out), "\x01\x02");
    EXPECT_EQ(db->GetAsWString(second, value), 0);
    EXPECT_STREQ(value->GetUTF8(), "r\xc3\xa9sum\xc3\xa9");
    EXPECT_EQ(db->Duplicate(second), 3);
    long cursor = db->SetupNextRow(3, 1, 2);
    ASSERT_NE(cursor, 0);
    std::vector<long> ids;
    // NextRow returns the row's id, and 0 at the end, which leaves name as the last row set it;
    // the comparison of the name below relies on that.
    for (long id; (id = db->NextRow(cursor, name)) != 0;)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<long>{3, 2, 1}));
    EXPECT_STREQ(name->GetUTF8(), "Window 'main' 100%");
    EXPECT_EQ(db->FreeCursor(cursor), 0);
    EXPECT_EQ(db->Rename(first, value), 0);
    EXPECT_EQ(db->Delete(second), 0);
    EXPECT_EQ(db->GetAsBinary(second, out), 101) << "deleted";

    // The store goes before the application whose database it uses. The maker and the hooks are
    // set for the whole process, so they are cleared last, or a later test would run with this
    // one's links.
    db->Release();
    name->Release();
    value->Release();
    out->Release();
    delete app;
    ZIM_SetTolvPrefDBMaker(nullptr);
    ZIMdb_SetHooks(nullptr);
    ZIM_SetAppHooks(nullptr);
}

}  // namespace
