// test_preferences_file.cpp — the preferences file ":PREF:<name>.prf": the sub-arrays made at
// start in their order, content kept from an existing file, writing at take-down, the read
// and write hooks, the failure alert, child instances, and damaged files kept aside.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "CoreServices/testing_files.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UZIM_DebugLog.h"
#include "application_test_support.h"
#include "permission_guard.h"
#include "platform/testing_application.h"

using namespace app_test;

namespace {

const long kStartOrder[] = {-1, -2, -3, -4, -5, -200, -8};

class PreferencesFile : public AppTest {
protected:
    std::string PrefFile() const { return PrefsFolder("APP") + "/TestProduct.prf"; }
    std::string KeptFile() const { return PrefFile() + ".damaged"; }

    // The top-level items of a container: identifier and tag, in order.
    static std::vector<std::pair<long, long>> Items(CB_LLArray* container)
    {
        std::vector<std::pair<long, long>> items;
        for (CB_LLItem* item = container->GetFirst(); item != nullptr; item = item->GetNext()) {
            CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
            items.emplace_back(typed->GetID(), typed->GetType());
        }
        return items;
    }
    static std::vector<std::pair<long, long>> Arrays(std::initializer_list<long> ids)
    {
        std::vector<std::pair<long, long>> items;
        for (long id : ids)
            items.emplace_back(id, kZIMTag_Array);
        return items;
    }
    // The container read back from a file through the stream reader; null when unreadable.
    static CB_LLArray* ReadBack(const std::string& posix)
    {
        CB_LLArray* container = new CB_LLArray();
        if (container->ReadFromFile(const_cast<char*>(Colon(posix).c_str())) != 0) {
            delete container;
            return nullptr;
        }
        return container;
    }
    // A valid preferences file holding -2 {100: "kept"} and -5 {-4: 1}, written by the
    // container's own writer (the stream format itself is tested with the container).
    std::string WriteKnownFile()
    {
        MakeFolders(PrefsFolder("APP"));
        CB_LLArray container;
        CB_LLArray* product = container.InsArray(-2, 0);
        product->InsCString(100, T("kept"));
        CB_LLArray* switches = container.InsArray(-5, 0);
        switches->AddInt32(-4, 1);
        EXPECT_EQ(container.WriteToFile(const_cast<char*>(Colon(PrefFile()).c_str()), 1), 0);
        return ReadFileBytes(PrefFile());
    }
};

}  // namespace

TEST_F(PreferencesFile, FirstStartMakesTheSubArraysInOrderAndWritesThemAtTheEnd)
{
    TestProduct* probe = new TestProduct();
    EXPECT_EQ(probe->IsLogFileOn(), 0);  // nothing read yet
    delete probe;
    EXPECT_FALSE(Exists(PrefFile()));  // an object that never read its preferences writes none

    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    CB_LLArray* prefs = app->GetPreferences();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(Items(prefs), Arrays({-1, -2, -3, -4, -5, -200, -8}));
    for (long id : kStartOrder)
        EXPECT_EQ(prefs->GetAsArray(id)->Count(), 0) << id;
    EXPECT_EQ(app->GetFrameworkPreferences(), prefs->GetAsArray(-1));
    EXPECT_EQ(app->GetProductPreferences(), prefs->GetAsArray(-2));
    EXPECT_EQ(TestProduct::sReadPrefsCalls, 1);
    EXPECT_EQ(app->IsLogFileOn(), 0);
    EXPECT_EQ(app->CountErrors(kZIMErrorKind_Warning), 0);  // a missing file is no problem
    EXPECT_FALSE(Exists(PrefFile()));

    app->GetProductPreferences()->AddInt32(100, 42);
    app->Release();
    // Container file: version 1, flags Mac text (1) with the content transform (4).
    std::string bytes = ReadFileBytes(PrefFile());
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\1\0\0\0\5", 8));
    CB_LLArray* back = ReadBack(PrefFile());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Items(back), Arrays({-1, -2, -3, -4, -5, -200, -8}));
    EXPECT_EQ(back->GetAsArray(-2)->GetValue<long>(100, 0), 42);
    delete back;
    EXPECT_FALSE(Exists(KeptFile()));
}

// A preferences file kept elsewhere and linked into the preferences folder is written where it
// lies: the link stays and leads to the new content.
TEST_F(PreferencesFile, AFileLinkedIntoPlaceIsWrittenWhereItLies)
{
    WriteKnownFile();
    std::string real = PrefsFolder("APP") + "/shared";
    MakeFolders(real);
    ASSERT_EQ(rename(PrefFile().c_str(), (real + "/TestProduct.prf").c_str()), 0);
    ASSERT_EQ(symlink((real + "/TestProduct.prf").c_str(), PrefFile().c_str()), 0);

    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(app->GetProductPreferences()->GetAsChar(100), "kept");
    app->GetProductPreferences()->AddInt32(101, 7);
    app->Release();
    struct stat st;
    ASSERT_EQ(lstat(PrefFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is not replaced by a file of its own";
    CB_LLArray* back = ReadBack(real + "/TestProduct.prf");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetAsArray(-2)->GetValue<long>(101, 0), 7);
    delete back;
}

std::vector<std::string> gDebugLines;
void CollectDebugLine(const char* text)
{
    gDebugLines.push_back(text);
}

TEST_F(PreferencesFile, ReadingIsTracedInTheDebugLog)
{
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    gDebugLines.clear();
    ZIM_OpenDebugLogSink(CollectDebugLine);
    EXPECT_EQ(app->ReadXTPref(), 0);
    ZIM_CloseDebugLogSink();
    std::string all;
    for (const std::string& line : gDebugLines)
        all += line;
    EXPECT_NE(all.find("[Entry Methode:COS_ZIMMain::ReadXTPref"), std::string::npos) << all;
    EXPECT_NE(all.find("Leaving Methode:COS_ZIMMain::ReadXTPref]"), std::string::npos) << all;
}

TEST_F(PreferencesFile, ExistingFileKeepsItsContentAndGetsOnlyTheMissingSubArrays)
{
    WriteKnownFile();
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    CB_LLArray* prefs = app->GetPreferences();
    EXPECT_EQ(Items(prefs), Arrays({-2, -5, -1, -3, -4, -200, -8}));
    EXPECT_STREQ(app->GetProductPreferences()->GetAsChar(100), "kept");
    EXPECT_EQ(app->IsLogFileOn(), 1);
    EXPECT_EQ(app->CountErrors(kZIMErrorKind_Warning), 0);
    EXPECT_EQ(gHooks.dumps, 1);
    app->Release();
    EXPECT_FALSE(Exists(KeptFile()));
}

struct Damage {
    const char* what;
    std::string (*make)(const std::string& valid);
};
const Damage kDamages[] = {
    {"not a container", [](const std::string&) { return std::string("plain text, no container header"); }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"cut inside an item", [](const std::string& valid) { return valid.substr(0, valid.size() - 7); }},
    // Without the list's end marker the reader stops quietly at the end of the file.
    {"cut at an item boundary", [](const std::string& valid) { return valid.substr(0, valid.size() - 4); }},
};

TEST_F(PreferencesFile, DamagedFileIsKeptAsideAndTheUserWarned)
{
    std::string valid = WriteKnownFile();
    for (const Damage& d : kDamages) {
        std::string damaged = d.make(valid);
        WriteFileBytes(PrefFile(), damaged);
        unlink(KeptFile().c_str());
        COS_ZIMMain* app = Start(nullptr);
        ASSERT_NE(app, nullptr) << d.what;
        EXPECT_EQ(app->CountErrors(kZIMErrorKind_Error), 0) << d.what;
        ASSERT_EQ(app->CountErrors(kZIMErrorKind_Warning), 1) << d.what;
        long kind = 0, line = 0, osErr = 0, zimErr = 0;
        CString file, message;
        app->SetupNextError();
        ASSERT_EQ(app->NextError(kind, file, line, osErr, zimErr, message), 1);
        EXPECT_NE(std::string(message.Get()).find("\"TestProduct.prf.damaged\""), std::string::npos) << message.Get();
        EXPECT_EQ(ReadFileBytes(KeptFile()), damaged) << d.what;
        EXPECT_EQ(Items(app->GetPreferences()).size(), 7u) << d.what;
        ASSERT_EQ(qm_testing::AlertCount(), 1) << d.what;
        EXPECT_EQ(qm_testing::AlertAt(0)->error, "The default settings are used.") << d.what;
        EXPECT_EQ(qm_testing::AlertAt(0)->kind, kAlertCautionAlert) << d.what;
        app->Release();
        EXPECT_EQ(qm_testing::AlertCount(), 1) << d.what << ": the new file was written";
        // The new file is whole; the damaged bytes survive beside it.
        CB_LLArray* back = ReadBack(PrefFile());
        ASSERT_NE(back, nullptr) << d.what;
        EXPECT_NE(back->GetAsArray(-8), nullptr) << d.what;
        delete back;
        EXPECT_EQ(ReadFileBytes(KeptFile()), damaged) << d.what;
        qm_testing::ForgetApplicationType();
        qm_testing::ResetAlerts();
    }
}

// The file is opened once to be read, whole or damaged: its bytes give the container, the
// check that it was read whole, and the copy kept aside (which is opened once more, to be
// written).
TEST_F(PreferencesFile, ReadingOpensTheFileOnce)
{
    std::string valid = WriteKnownFile();
    struct Case {
        const char* what;
        std::string content;
        long opens;
    };
    const Case cases[] = {{"whole", valid, 1}, {"cut at an item boundary", valid.substr(0, valid.size() - 4), 2}};
    for (const Case& c : cases) {
        WriteFileBytes(PrefFile(), c.content);
        COS_ZIMMain* app = Start(nullptr);
        ASSERT_NE(app, nullptr) << c.what;
        qm_testing::ResetFileCallCounts();
        EXPECT_EQ(app->ReadPrefFileData(), 0) << c.what;
        EXPECT_EQ(qm_testing::FileOpenCalls(), c.opens) << c.what;
        EXPECT_EQ(Exists(KeptFile()), c.opens == 2) << c.what;
        app->Release();
        unlink(KeptFile().c_str());
        qm_testing::ForgetApplicationType();
        qm_testing::ResetAlerts();
    }
}

TEST_F(PreferencesFile, DamagedFileThatCannotBeKeptAsideIsNeverOverwritten)
{
    std::string valid = WriteKnownFile();
    std::string damaged = valid.substr(0, valid.size() - 7);
    WriteFileBytes(PrefFile(), damaged);
    MakeFolders(KeptFile());  // a folder where the copy would go
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->CountErrors(kZIMErrorKind_Warning), 1);
    EXPECT_EQ(app->WritePrefFileData(), -54);
    ASSERT_EQ(qm_testing::AlertCount(), 2);
    EXPECT_EQ(qm_testing::AlertAt(1)->error, "Preferences could not be saved.");
    app->Release();
    EXPECT_EQ(ReadFileBytes(PrefFile()), damaged);
}

// Something at the preferences path that cannot be read at all (a folder, a file that may not
// be read) is said at the start, as a damaged file is: the job runs on the default settings.
// What is there is never written over, and the end says that the settings were not saved.
TEST_F(PreferencesFile, PreferencesThatCannotBeReadAreSaidAtTheStartAndLeftAsTheyAre)
{
    const std::string valid = WriteKnownFile();
    struct Case {
        const char* what;
        bool folder;
    } const cases[] = {{"a folder at the path", true}, {"a file that may not be read", false}};
    // Each case in a call of its own: a check that fails ends its case only.
    auto run = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        unlink(PrefFile().c_str());
        if (c.folder) {
            MakeFolders(PrefFile());
        } else {
            WriteFileBytes(PrefFile(), valid);
            ASSERT_EQ(chmod(PrefFile().c_str(), 0), 0);
        }
        {
            qm_test::PermissionBitsBind bits;
            ASSERT_TRUE(bits.Binds());
            COS_ZIMMain* app = Start(nullptr);
            ASSERT_NE(app, nullptr);
            EXPECT_EQ(Items(app->GetPreferences()).size(), 7u);
            ASSERT_EQ(qm_testing::AlertCount(), 1) << "nothing was said at the start";
            EXPECT_EQ(qm_testing::AlertAt(0)->error, "The default settings are used.");
            ASSERT_EQ(app->CountErrors(kZIMErrorKind_Warning), 1);
            long kind = 0, line = 0, osErr = 0, zimErr = 0;
            CString file, message;
            app->SetupNextError();
            ASSERT_EQ(app->NextError(kind, file, line, osErr, zimErr, message), 1);
            EXPECT_STREQ(message.Get(), "The preferences file \"TestProduct.prf\" cannot be opened for reading. It is "
                                        "left unchanged and changed settings will not be saved.");
            app->Release();
        }
        ASSERT_EQ(qm_testing::AlertCount(), 2);
        EXPECT_EQ(qm_testing::AlertAt(1)->error, "Preferences could not be saved.");
        struct stat st {};
        ASSERT_EQ(lstat(PrefFile().c_str(), &st), 0);
        if (c.folder) {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            rmdir(PrefFile().c_str());
        } else {
            EXPECT_EQ(st.st_mode & 07777, 0u);
            ASSERT_EQ(chmod(PrefFile().c_str(), 0600), 0);
            EXPECT_EQ(ReadFileBytes(PrefFile()), valid);
        }
        EXPECT_FALSE(Exists(KeptFile()));
    };
    for (const Case& c : cases) {
        run(c);
        chmod(PrefFile().c_str(), 0600);
        rmdir(PrefFile().c_str());
        qm_testing::ForgetApplicationType();
        qm_testing::ResetAlerts();
    }
}

// On a full disk the old file stays whole (the next start keeps every setting) and the user
// is told that the changes were not saved.
TEST_F(PreferencesFile, AWriteThatFailsKeepsTheOldFileAndTellsTheUser)
{
    const std::string before = WriteKnownFile();
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    std::string text(4000, 'x');
    for (long id = 1; id <= 20; ++id)
        app->GetProductPreferences()->InsCString(200 + id, T(text.c_str()));
    {
        qm_test::FileSizeLimit full(static_cast<rlim_t>(before.size()) + 100);
        EXPECT_NE(app->WritePrefFileData(), 0);
    }
    EXPECT_EQ(ReadFileBytes(PrefFile()), before);
    EXPECT_EQ(qm_test::FolderNames(PrefsFolder("APP")), std::vector<std::string>{"TestProduct.prf"});
    ASSERT_EQ(qm_testing::AlertCount(), 1);
    EXPECT_EQ(qm_testing::AlertAt(0)->error, "Preferences could not be saved.");
    EXPECT_EQ(qm_testing::AlertAt(0)->kind, kAlertCautionAlert);
    app->Release();  // now there is room: the changes are written at the end
    CB_LLArray* back = ReadBack(PrefFile());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetAsArray(-2)->GetAsChar(201), text.c_str());
    delete back;
    EXPECT_EQ(qm_testing::AlertCount(), 1);
}

TEST_F(PreferencesFile, HooksReplaceReadingAndWriting)
{
    static long sWrites = 0;
    sWrites = 0;
    TestProduct* app = new TestProduct();
    app->SetReadPrefsHook([](COS_ZIMMain* self) -> short {
        CB_LLArray* given = new CB_LLArray();
        given->InsArray(-2, 0)->AddInt32(100, 9);
        self->SetPreferences(given);
        return 0;
    });
    app->SetWritePrefsHook([](COS_ZIMMain*) -> short {
        ++sWrites;
        return 0;
    });
    WriteKnownFile();
    std::string before = ReadFileBytes(PrefFile());
    EXPECT_EQ(app->ReadXTPref(), 0);
    EXPECT_EQ(Items(app->GetPreferences()), Arrays({-2, -1, -3, -4, -5, -200, -8}));
    EXPECT_EQ(app->GetProductPreferences()->GetValue<long>(100, 0), 9);
    EXPECT_EQ(app->WriteXTPref(), 0);
    EXPECT_EQ(sWrites, 1);
    delete app;
    EXPECT_EQ(sWrites, 2);
    EXPECT_EQ(ReadFileBytes(PrefFile()), before);
}

TEST_F(PreferencesFile, ReadHookFailureWithContainerLeavesItAsItIs)
{
    TestProduct* app = new TestProduct();
    app->SetReadPrefsHook([](COS_ZIMMain* self) -> short {
        self->SetPreferences(new CB_LLArray());
        return 5;
    });
    EXPECT_EQ(app->ReadXTPref(), -108);
    EXPECT_EQ(app->GetPreferences()->Count(), 0);
    EXPECT_EQ(app->GetFrameworkPreferences(), nullptr);
    EXPECT_EQ(TestProduct::sReadPrefsCalls, 0);
    EXPECT_EQ(qm_testing::AlertCount(), 0);
    app->SetWritePrefsHook([](COS_ZIMMain*) -> short { return 0; });
    delete app;
}

TEST_F(PreferencesFile, NoContainerShowsTheAlertAndStartGoesOn)
{
    TestProduct* app = new TestProduct();
    app->SetReadPrefsHook([](COS_ZIMMain*) -> short { return 0; });
    EXPECT_EQ(app->ReadXTPref(), kZIMErr_Missing);
    ASSERT_EQ(qm_testing::AlertCount(), 1);
    const qm_testing::ShownAlert* alert = qm_testing::AlertAt(0);
    EXPECT_EQ(alert->kind, kAlertCautionAlert);
    EXPECT_EQ(alert->error, "Preferences could not be initalized. [29002]");
    EXPECT_EQ(alert->defaultText, "Ok");
    EXPECT_EQ(app->GetPreferences(), nullptr);
    EXPECT_EQ(app->WritePrefFileData(), kZIMErr_Missing);
    EXPECT_EQ(TestProduct::sReadPrefsCalls, 0);
    delete app;
    EXPECT_FALSE(Exists(PrefFile()));
}

TEST_F(PreferencesFile, ChildInstanceNeverReadsNorWritesTheFile)
{
    WriteKnownFile();
    std::string before = ReadFileBytes(PrefFile());
    TestProduct::sChild = 1;
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->IsChildInstance(), 1);
    EXPECT_EQ(Items(app->GetPreferences()), Arrays({-1, -2, -3, -4, -5, -200, -8}));
    EXPECT_EQ(TestProduct::sReadPrefsCalls, 1);
    EXPECT_EQ(gHooks.loadPlugins, 0);
    EXPECT_EQ(gHooks.startDebugLog, 0);
    app->GetProductPreferences()->AddInt32(100, 1);
    EXPECT_EQ(app->WriteXTPref(), 0);
    app->Release();
    EXPECT_EQ(ReadFileBytes(PrefFile()), before);
}
