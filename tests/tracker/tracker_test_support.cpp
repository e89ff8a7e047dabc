// tracker_test_support.cpp — the tracker tests' fixture: folders, the bundle with the
// product's string lists, the recorded dialog hook.
#include "tracker_test_support.h"

#include "cf_test_support.h"

#include <cstring>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_globale.h"
#include "foundation/UFixedValue.h"
#include "platform/ZIM_AppHooks.h"
#include "platform/testing_application.h"

namespace tracker_test {

// Builds a throwaway environment for each test and starts and ends the product in it. SetUp makes
// the folders, points three environment variables at them, writes these texts into the bundle's
// resource file and installs RecordDialog as the open hook; Start then creates the application
// object from that bundle, and TearDown deletes it before undoing the rest. Recorded dialogs and
// the action run during an open are process-wide statics, so SetUp clears both. The two settings
// helpers at the end only overwrite fields of the object passed in.
const ListText kProductTexts[] = {
    {20000, 0, "Hauptfenster...", "Main Window..."},
    {20000, 1, "Quillmoor", "Quillmoor"},
    {20000, 4, "Suchen und Ersetzen...", "Find and Replace..."},
    {20000, 6, "\x9F""ber Quillmoor...", "About Quillmoor..."},  // Mac Roman U umlaut
    {20000, 8, "Handbuch", "Manual"},
    {20001, 21, "Manuelle Einstellung", "Manual settings"},
    {20001, 22, "Einstellungssatz ge\x8Endert. Speichern?%s", "The settings set has changed. Save it?%s"},
};
const size_t kProductTextCount = sizeof kProductTexts / sizeof kProductTexts[0];

std::vector<OpenedDialog>& OpenedDialogs()
{
    static std::vector<OpenedDialog> opened;
    return opened;
}

std::function<void()>& OnDialogOpen()
{
    static std::function<void()> action;
    return action;
}

namespace {

// Takes the place of a real open: it returns null, so no window comes from here. The record is
// stored before the action runs, so the action already finds its own dialog at the back of the
// list.
IOS_Dlog* RecordDialog(COS_ZIMMain*, long flags, long dialogId, const long* params)
{
    long count = 0;
    // Counting stops at the first zero, so a zero parameter hides those after it: {5, 0, 7} counts
    // as 1.
    for (const long* p = params; p != nullptr && *p != 0; ++p)
        ++count;
    OpenedDialogs().push_back({flags, dialogId, count});
    // The action stays set after it ran, so it runs again at the next open until a test or SetUp
    // replaces it.
    if (OnDialogOpen())
        OnDialogOpen()();
    return nullptr;
}

// The string list's container in stream form, as a resource holds it: key 1 the list id,
// key 3 one entry per string with key 5 its id and key 6 its texts by language.
std::string StringListBytes(long list)
{
    CB_LLArray record;
    record.AddInt32(1, list);
    for (size_t i = 0; i < kProductTextCount; ++i) {
        const ListText& t = kProductTexts[i];
        if (t.list != list)
            continue;
        CB_LLArray* entry = record.InsArray(3, 0);
        entry->AddInt32(5, t.id);
        CB_LLArray* texts = entry->InsArray(6, 0);
        texts->InsCString(1, T(t.german));
        texts->InsCString(2, T(t.english));
    }
    CTmpHandle bytes;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so needs a void
    // function.
    EXPECT_TRUE(bytes.SetBytesFrom_CB_LLArray(&record));
    // The length is passed explicitly, since the stream is binary and a zero byte would otherwise
    // end the string early.
    return std::string(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
}

void WriteResources(const std::string& path)
{
    ASSERT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
    // Opening makes this the current resource file, which is where AddResource puts its entries.
    short ref = QMOpenResFileAtPath(path.c_str(), 3);
    ASSERT_GT(ref, 0);
    for (long list : {20000L, 20001L}) {
        std::string data = StringListBytes(list);
        Handle h = NewHandle(static_cast<Size>(data.size()));
        ASSERT_NE(h, nullptr);
        memcpy(*h, data.data(), data.size());
        // From here the handle belongs to the resource file, so it is not disposed here; closing
        // the file writes it out and releases it.
        AddResource(h, 0x58535452 /* 'XSTR' */, static_cast<short>(list), nullptr);
        ASSERT_EQ(ResError(), noErr);
    }
    CloseResFile(ref);
}

}  // namespace

void TrackerTest::SetUp()
{
    using namespace qm_test;
    ASSERT_TRUE(mFolder.Make("qm_tracker_", "/tmp"));
    mRoot = mFolder.Path();
    mPrefs = mRoot + "/prefs";
    mTemp = mRoot + "/temp";
    MakeFolders(mPrefs);
    MakeFolders(mTemp);
    MakeFolders(mRoot + "/apps");
    mSettings.emplace_back(new ScopedEnv("QM_PREFS_DIR", mPrefs.c_str()));
    mSettings.emplace_back(new ScopedEnv("QM_TEMP_DIR", mTemp.c_str()));
    mSettings.emplace_back(new ScopedEnv("QM_APPS_DIR", (mRoot + "/apps").c_str()));
    mAppFolder = mRoot + "/host";
    MakeFolders(mAppFolder + "/Host.app/Contents/MacOS");
    // The program folder is the one inside the package, while mAppFolder stays the folder around
    // Host.app, where ManualPath looks.
    qm_testing::SetProgramFolder((mAppFolder + "/Host.app/Contents/MacOS").c_str());

    std::string bundle = mRoot + "/Quillmoor.xdll";
    MakeFolders(bundle + "/Contents/Resources");
    WriteResources(bundle + "/Contents/Resources/Quillmoor.rsrc");
    mBundle = qm_test::MakeBundleRef(bundle);
    ASSERT_NE(mBundle, nullptr);

    qm_testing::ForgetApplicationType();
    qm_testing::ResetAlerts();
    qm_testing::ResetOpenedURLs();
    OpenedDialogs().clear();
    OnDialogOpen() = nullptr;
    // Zeroed first, so that the hooks other than openDialog are null.
    ZIM_AppHooks hooks = {};
    hooks.openDialog = RecordDialog;
    ZIM_SetAppHooks(&hooks);
    gQuit = 0;
    gResNum = -1;
    ZIM_ClearError();
}

// Runs even when an ASSERT ended SetUp early, hence the null checks. The application goes first,
// while its hooks, bundle and folders still exist; the folder is removed last, after the resource
// files are closed.
void TrackerTest::TearDown()
{
    if (gOS_ZIMMainPtr != nullptr) {
        COS_ZIMMain* app = gOS_ZIMMainPtr;
        delete app;
    }
    // Nothing here resets the global, so this checks that deleting the application did.
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    ZIM_SetAppHooks(nullptr);
    if (mBundle != nullptr)
        CFRelease(mBundle);
    mBundle = nullptr;
    qm_testing::CloseAllResFiles();
    qm_testing::ResetFiles();
    qm_testing::ForgetApplicationType();
    qm_testing::ResetAlerts();
    qm_testing::ResetOpenedURLs();
    mSettings.clear();
    mFolder.Remove();
}

// Checks with EXPECT because it returns a value. The cast in the comparison brings both pointers
// to the same base type, and the dynamic_cast gives null if no application, or one of another
// class, was created.
CQuillmoorMain* TrackerTest::Start(IOS_Application* host)
{
    IOS_ApplicationHandler* handler = COS_ZIMMain::CreateApplicationObject(host, mBundle);
    EXPECT_NE(handler, nullptr);
    EXPECT_EQ(static_cast<IOS_ApplicationHandler*>(gOS_ZIMMainPtr), handler);
    return dynamic_cast<CQuillmoorMain*>(gOS_ZIMMainPtr);
}

std::string TrackerTest::ManualPath(bool german) const
{
    return mAppFolder + "/HARROWBY/" + (german ? "Quillmoor_D.pdf" : "Quillmoor_GB.pdf");
}

// Writes just a PDF header line: enough for the file to exist, not a readable document.
void TrackerTest::PutManual(bool german)
{
    qm_test::MakeFolders(mAppFolder + "/HARROWBY");
    qm_test::WriteFileBytes(ManualPath(german), "%PDF-1.4\n");
}

std::string TrackerTest::Colon(const std::string& posix)
{
    return qm_test::ColonPath(posix);
}

// Sets only the fields listed; others keep their values, so a test's own changes to these fields
// must come after this call.
void NeutralScanSettings(CPrefSettings& settings)
{
    settings.mShowPicturePreview = 0;
    settings.mShowPictureInformation = 0;
    settings.mUseEmbeddedPicts = 0;
    settings.mIDEmbeddedRow = 0;
    settings.mIgnoreLinkedPictures = 0;
    settings.mIgnoreSuffix = 0;
    settings.mFirstDotIsSuffixBegin = 0;
    settings.mCaseSensitive = 0;
    settings.mWildcardSearchChk = 0;
    settings.mAllOpenDocu = 0;
    settings.mUseMasterPages = 0;
    settings.mOnlyVisibleLayer = 0;
    settings.mUseProtectedLayer = 1;
}

void HandDrivenWindowSettings(CPrefSettings& settings)
{
    NeutralScanSettings(settings);
    settings.mAutoSearchAndAssign = 0;
    settings.mAutoClose = 0;
    settings.mAskAssign = 0;
    settings.mAutoAssign = 0;
    settings.mUseLastModified = 0;
    settings.mSearchAll = 1;
    settings.RemoveAllPathNames();
}

}  // namespace tracker_test
