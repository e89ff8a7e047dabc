// UOS_ZIMMainPrefs.cpp — COS_ZIMMain's preferences: one container per product, read from
// ":PREF:<application name>.prf" at start-up with its sub-arrays made sure of, and written
// back at the end. A file that cannot be read whole is kept aside before it can be replaced.
#include <new>

#include "foundation/UB_LLArray.h"
#include "foundation/UFile.h"
#include "foundation/UOS_FileSystem.h"
#include "platform/UOS_ZIMMain.h"
#include "foundation/UStreamHandle.h"
#include "foundation/UZIM_DebugLog.h"
#include "platform/ZIM_AppHooks.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_ZIMMain";

// Top-level sub-arrays of the preferences container (negative, apart from a product's keys).
enum : long {
    kPrefsFramework = -1,       // window locations (-100), history lists (-500)
    kPrefsProduct = -2,         // the product's settings (100)
    kPrefsEmpty3 = -3,
    kPrefsDatabaseLogins = -4,  // defaults of the database login dialogs
    kPrefsSwitches = -5,        // framework switches; item -4 turns the debug log on
    kPrefsModules = -8,         // framework plug-ins' preferences by developer identifier
    kPrefsEmpty200 = -200,
};
enum : long { kDebugLogSwitch = -4 };

// The top-level sub-arrays every preferences container has after start-up, in this order.
const long kStartSubArrays[] = {
    kPrefsFramework, kPrefsProduct, kPrefsEmpty3, kPrefsDatabaseLogins, kPrefsSwitches, kPrefsEmpty200, kPrefsModules,
};

// Refused write over a damaged preferences file that could not be kept aside.
const short kPrefFileKept = -54;

char kDamagedSuffix[] = ".damaged";

constexpr short kCautionAlertId = 30000;
char kNotSavedText[] = "Preferences could not be saved.";

}  // namespace

void COS_ZIMMain::PrefFilePath(CString& path)
{
    ZIM_Sprintf(path, ZIM_Lit(":PREF:%s.prf"), mAppName.Get());
}

void COS_ZIMMain::SetPreferences(CB_LLArray* container)
{
    if (container == mPrefs)
        return;
    delete mPrefs;
    mPrefs = container;
    mFrameworkPrefs = nullptr;
    mProductPrefs = nullptr;
}

short COS_ZIMMain::ReadXTPref()
{
    CZIM_DebugLog trace("COS_ZIMMain::ReadXTPref", nullptr, nullptr, kSourceFile, __LINE__);
    short result;
    if (mChildInstance)
        result = ReadPrefFileDataFromMainApp();
    else if (mReadPrefsHook != nullptr)
        result = mReadPrefsHook(this);
    else
        result = ReadPrefFileData();

    if (mPrefs != nullptr && result != 0)
        return kZIMErr_OutOfMemory;
    if (mPrefs != nullptr) {
        CB_LLArray* made[sizeof kStartSubArrays / sizeof kStartSubArrays[0]] = {};
        bool complete = true;
        for (size_t i = 0; i < sizeof kStartSubArrays / sizeof kStartSubArrays[0] && complete; ++i) {
            made[i] = mPrefs->InsArrayOnlyIfNotExist(kStartSubArrays[i]);
            complete = made[i] != nullptr;
        }
        if (complete) {
            mFrameworkPrefs = made[0];
            mProductPrefs = made[1];
            AppReadPrefs(nullptr);
            return 0;
        }
    }
    // The text keeps its spelling: users and support know it as it stands.
    AlertCStr(kCautionAlertId, 0, 0, ZIM_Lit("Preferences could not be initalized. [%ld]"),
              static_cast<long>(kZIMErr_Missing));
    ZIM_QuitApp();
    return kZIMErr_Missing;
}

short COS_ZIMMain::ReadPrefFileData()
{
    SetPreferences(nullptr);
    mPrefs = new (std::nothrow) CB_LLArray();
    if (mPrefs == nullptr) {
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    }
    CString path;
    PrefFilePath(path);
    // The full path once, for the file objects below that would each translate it again.
    COS_FileSystem fullPath(&path, 0);
    // The file is opened and read once: its bytes give the container, its length, and the copy
    // kept aside when it is damaged. They are read as a container file is read: the header,
    // then the items. A missing file is a first start: the container starts empty. A file
    // that is there but cannot be read whole would be replaced by what little was read when
    // the preferences are written, so it is kept aside first. A file that was opened is there:
    // only a failed open asks whether anything is there at all, whatever it is (a file that
    // may not be read, a folder): the job would run on the defaults without a word.
    CStreamHandle bytes(0);
    CFile file(path.Get());
    short openErr = file.Open(kZIMPerm_Read);
    short readErr = kZIMErr_BadStream;
    if (openErr == 0) {
        readErr = file.Read(bytes);
        file.Close();
    }
    char noPath[1] = {0};
    short result = kZIMErr_BadStream;
    if (readErr != 0)
        result = openErr == 0 ? static_cast<short>(kZIMErr_EndOfFile) : static_cast<short>(kZIMErr_BadStream);
    else if (bytes.doOpenRead(noPath))
        result = mPrefs->ReadStream(bytes) ? 0 : kZIMErr_EndOfFile;
    bool exists = openErr == 0 || OS_FileFolderType(path.Get()) != kZIMKind_None;
    if (exists && (result != 0 || !PrefFileReadWhole(bytes.GetSize())))
        KeepDamagedPrefFile(path, result, openErr != 0 ? openErr : readErr, openErr == 0, bytes);
    ZIM_GetAppHooks().dumpPreferences(this);
    return 0;
}

// 1 when the file holds exactly the container that was read from it: its length is that of
// the container written out again. A file cut at an item boundary reads without an error,
// but it lacks at least the end marker of the list it was cut in.
short COS_ZIMMain::PrefFileReadWhole(long fileLength)
{
    CStreamHandle written(0);
    char noPath[1] = {0};
    if (!written.OpenWrite(noPath) || !mPrefs->WriteStream(written))
        return 1;  // nothing to compare with; the read itself succeeded
    long writtenLength = written.GetSize();
    written.StreamClose();
    return fileLength == writtenLength ? 1 : 0;
}

void COS_ZIMMain::KeepDamagedPrefFile(CString& path, short readResult, short err, bool opened, COS_Handle& bytes)
{
    CString keptPath;
    keptPath.Set(path);
    keptPath.Add(kDamagedSuffix);
    if (err == 0) {
        CFile kept(keptPath.Get());
        if (kept.Exist())
            kept.Delete();
        err = kept.Create(ZIM_Lit("ZIM2"), ZIM_Lit("XRES"));
        if (err == 0)
            err = kept.Open(kZIMPerm_Write);
        if (err == 0) {
            err = bytes.GetSize() > 0 ? kept.Write(bytes) : 0;
            short closeErr = kept.Close();
            if (err == 0)
                err = closeErr;
        }
    }
    CString name;
    ZIM_Sprintf(name, ZIM_Lit("%s.prf"), mAppName.Get());
    // Every setting is back at its default (no search folders, for one): without a word the
    // next job would quietly do nothing.
    AlertCStr(kCautionAlertId, 0, 0, ZIM_Lit("The default settings are used."));
    if (err == 0) {
        AddErrorf(kZIMErrorKind_Warning, kSourceFile, __LINE__, 0, readResult,
                  "The preferences file \"%s\" could not be read completely. It was kept as \"%s%s\".",
                  name.Get(), name.Get(), kDamagedSuffix);
        return;
    }
    // Without a copy the damaged file is the only one left: it is never written over. What
    // cannot be opened at all (a file that may not be read, a folder) is said so.
    mKeepPrefFile = 1;
    ZIM_TraceErr(err, kSourceFile, __LINE__);
    AddErrorf(kZIMErrorKind_Warning, kSourceFile, __LINE__, err, readResult,
              opened ? "The preferences file \"%s\" could not be read completely. It is left unchanged and "
                       "changed settings will not be saved."
                     : "The preferences file \"%s\" cannot be opened for reading. It is left unchanged and "
                       "changed settings will not be saved.",
              name.Get());
}

short COS_ZIMMain::ReadPrefFileDataFromMainApp()
{
    SetPreferences(nullptr);
    ZIM_GetAppHooks().readPreferencesFromMainApp(this);
    if (mPrefs != nullptr)
        return 0;
    mPrefs = new (std::nothrow) CB_LLArray();
    return mPrefs != nullptr ? 0 : kZIMErr_Missing;
}

short COS_ZIMMain::WriteXTPref()
{
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__, "COS_ZIMMain::WriteXTPref");
    if (mChildInstance)
        return 0;  // a module's preferences travel inside its main instance's file
    CollectPreferencesFromPlugins();
    if (mWritePrefsHook != nullptr)
        return mWritePrefsHook(this);
    return WritePrefFileData();
}

short COS_ZIMMain::WritePrefFileData()
{
    if (mPrefs == nullptr) {
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    }
    if (mKeepPrefFile) {
        AlertCStr(kCautionAlertId, 0, 0, kNotSavedText);
        return ZIM_TRACE_FAIL(kPrefFileKept);
    }
    CString path;
    PrefFilePath(path);
    // The file is replaced whole or not at all; when it cannot be, the old one stays and
    // the user learns that the changed settings are lost.
    short result = mPrefs->WriteToFile(path.Get(), 1);
    if (result != 0) {
        ZIM_TraceErr(result, kSourceFile, __LINE__);
        AlertCStr(kCautionAlertId, 0, 0, kNotSavedText);
    }
    ZIM_GetAppHooks().dumpPreferences(this);
    return result;
}

short COS_ZIMMain::IsLogFileOn()
{
    if (mPrefs == nullptr)
        return 0;
    CB_LLArray* switches = mPrefs->GetAsArray(kPrefsSwitches);
    if (switches == nullptr)
        return 0;
    return static_cast<short>(switches->GetValue<long>(kDebugLogSwitch, 0));
}
