// UOS_ZIMMain.cpp — COS_ZIMMain: construction and copies, Initialize, the host list, the
// folders, the default hooks, the take-down, the appender's view of the object and the links
// through which the foundation reaches the application object.
#include "platform/UOS_ZIMMain.h"
#include "platform/ZIM_BuildMarkers.h"
#include "platform/ZIM_DebugLogFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include <CoreServices/Files.h>
#include <CoreServices/OSUtils.h>

#include "IOS_FolderIterator.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UFile.h"
#include "platform/UIOS_ApplicationDefault.h"
#include "foundation/UOS_FSSpec.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/UOS_StringResource.h"
#include "platform/ZIM_AppHooks.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "ZIM_ObjectIds.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "platform/testing_application.h"

// Keeps one application object current through gOS_ZIMMainPtr and lets the foundation reach it
// through plain function links. Both constructors take over the pointer and install the links; the
// destructor removes them if the object is still the current one. Initialize builds the
// application, preferences and temporary folder paths, reads the preferences, loads the plug-ins
// once and starts the debug log. The folder names depend on the type and loader version of the
// first host, so that host should be in the list before Initialize runs. Most App hooks here are
// plain defaults, and AppTakedown ends the object through Release.
COS_ZIMMain* gOS_ZIMMainPtr = nullptr;
// Set to 1 by AppQuit, which ends nothing itself; no code here sets it back to 0.
unsigned char gQuit = 0;

namespace {

const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_ZIMMain";

// Build markers: outside tools find these texts in the delivered core bundle. The array
// holds the characters themselves and is marked used, so no optimisation level drops it.
__attribute__((used)) const char kBuildMarkers[][72] = {
    ZIM_BUILD_MARKER(ZIM_VERSION_LIB_TAG),   ZIM_BUILD_MARKER(ZIM_HEADERTYPE_VA_LIB_TAG),
    ZIM_BUILD_MARKER(ZIM_OS_VERSION_LIB_TAG), ZIM_BUILD_MARKER(ZIM_FILE_LIB_TAG),
    ZIM_BUILD_MARKER(ZIM_RELEASE_VERSION),   ZIM_BUILD_MARKER(ZIM_INTERFACE_VERSION_TAG),
};

// The cached host type: the first positive answer of the first host.
int32_t gApplicationType = 0;

// The maker's folder below the preferences and temporary folders.
const char kMakerFolder[] = "HARROWBY";

// --- Links the foundation calls; each reaches whichever object is the application now.

void* CreateObjectLink(long id, void* param)
{
    // The pointer is null before the first construction and after the current object is gone, so
    // each link needs an answer of its own for that case; here it is null.
    return gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->AppCreateObject(id, param) : nullptr;
}

// Asks the given host, not the application object, for a further interface. A host that comes back
// also joins the application's list, so later walks over the hosts include it.
void* ExpandInterfaceFactoryLink(void* firstHost, long id)
{
    if (gOS_ZIMMainPtr == nullptr || firstHost == nullptr)
        return nullptr;
    // The cast from void* is unchecked: the caller must pass a pointer that was an
    // IOS_Application* when it became a void*.
    IOS_Application* more =
        static_cast<IOS_Application*>(firstHost)->AppGetIOS_ApplicationFromXTension(id, nullptr);
    if (more != nullptr)
        gOS_ZIMMainPtr->AddToAppList(more);
    return more;
}

// Takes a va_list because a function with variable arguments cannot hand them on directly. Without
// an application object the error is dropped.
void VAddErrorLink(short kind, const char* file, long line, short osErr, short zimErr, const char* format,
                   va_list args)
{
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->VAddError(kind, file, line, osErr, zimErr, format, args);
}

const char* ApplicationNameLink()
{
    return gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetApplicationName() : nullptr;
}

// Changes the text in place; without an application object it stays as it was.
void ResourceTxtReplaceLink(CString& text)
{
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->ResourceTxtReplace(text);
}

short CurrentLanguageLink()
{
    return gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetLanguage() : 0;
}

// Folders: the application's own once set up; before that the plain special folders.
void PreferencesFolderLink(CString& out)
{
    // The folder is still nil until Initialize has run SetUpPrefFolderPath. Callers in that phase
    // get the system's folder, without the maker's and host's subfolders.
    if (gOS_ZIMMainPtr != nullptr && !gOS_ZIMMainPtr->GetPreferencesFolder().IsNil())
        out.Set(gOS_ZIMMainPtr->GetPreferencesFolder());
    else
        OS_FindFolder(&out, ZIM_Lit("%SysUserPreferences%"));
}

void TemporaryFolderLink(CString& out)
{
    if (gOS_ZIMMainPtr != nullptr && !gOS_ZIMMainPtr->GetTemporaryFolder().IsNil())
        out.Set(gOS_ZIMMainPtr->GetTemporaryFolder());
    else
        OS_FindFolder(&out, ZIM_Lit("%SysTemporary%"));
}

void ApplicationFolderLink(CString& out)
{
    // The stored folder has already lost its closing colon in SetUpCurFolderPath. The fallback
    // below drops it too, so callers see one form: "Disk:Apps:" becomes "Disk:Apps".
    if (gOS_ZIMMainPtr != nullptr && !gOS_ZIMMainPtr->GetApplicationFolder().IsNil()) {
        out.Set(gOS_ZIMMainPtr->GetApplicationFolder());
        return;
    }
    out.Set(ZIM_GetApplicationFolderSpec()->GetPath());
    if (out.LastChar() == ':')
        out.ShrinkRight(1);
}

// The specification stays the application object's property, which deletes it in its destructor;
// callers must not free it. It is null until SetUpCurFolderPath has run or a copy has taken one
// over.
COS_FSSpec* ApplicationFolderSpecLink()
{
    return gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetApplicationFolderSpec() : nullptr;
}

long ApplicationTypeLink()
{
    return COS_ZIMMain::GetApplicationType();
}

// Makes the folder at the full colon path unless something is there already.
short CreateFolderIfMissing(CString& path)
{
    FSSpec spec;
    // fnfErr means that the parent folder exists and just the last name is missing; spec is then
    // filled in and can be used to create the folder. Other errors, such as a missing parent, are
    // returned, so this makes one level per call and nested folders must be made from the outside
    // in.
    OSErr err = FSpLocationFromFullPath(static_cast<short>(path.Len()), path.Get(), &spec);
    if (err == noErr)
        return 0;
    if (err != fnfErr)
        return err;
    return FSpDirCreate(&spec, smSystemScript, nullptr);
}

// The same sub-array of `to` as `sub` is of `from`: the item at the same place of the list.
CB_LLArray* SameSubArray(CB_LLArray* from, CB_LLArray* sub, CB_LLArray* to)
{
    // Matching goes by position because the copy's arrays have new addresses. If sub is the second
    // of three items, the first loop stops with index 1 and the second loop returns the array at
    // place 1 of the copy.
    if (from == nullptr || sub == nullptr || to == nullptr)
        return nullptr;
    long index = 0;
    for (CB_LLItem* item = from->GetFirst(); item != nullptr; item = item->GetNext(), ++index) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        // The tag is tested before the cast, since the payload may be read as an array just for
        // items of that type.
        if (typed->GetType() == kZIMTag_Array && static_cast<CX_LLArray*>(typed)->GetPayload()->Get() == sub)
            break;
    }
    // If sub was not found, index equals the number of items in from. A copy of the same length
    // has no item at that place, so the result is null.
    long at = 0;
    for (CB_LLItem* item = to->GetFirst(); item != nullptr; item = item->GetNext(), ++at) {
        if (at != index)
            continue;
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        // Guards against a list whose item at this place is of another type; casting it to an
        // array item would read the wrong payload.
        if (typed->GetType() != kZIMTag_Array)
            return nullptr;
        return static_cast<CX_LLArray*>(typed)->GetPayload()->Get();
    }
    return nullptr;
}

// A deep copy through the stream form in memory; null when it cannot be made.
CB_LLArray* CopyContainer(CB_LLArray* source)
{
    if (source == nullptr)
        return nullptr;
    // Writing the container to bytes and reading it back gives new items throughout, so nothing is
    // shared with the source. The result belongs to the caller; the copy constructor stores it in
    // members that the destructor deletes.
    CTmpHandle bytes;
    if (!bytes.SetBytesFrom_CB_LLArray(source))
        return nullptr;
    return bytes.GetBytesAs_CB_LLArray();
}

}  // namespace

namespace qm_testing {
void ForgetApplicationType()
{
    // Clears the cached type so that the next GetApplicationType asks the first host again.
    // Removing a host from the list does not do this.
    gApplicationType = 0;
}
}  // namespace qm_testing

// ---------------------------------------------------------------------------------------
// Construction

COS_ZIMMain::COS_ZIMMain()
{
    // The newest object becomes the current one. The pointer is set before the links are
    // installed, since the links look it up on each call.
    gOS_ZIMMainPtr = this;
    mResNum = gResNum;
    long dirID = 0;
    // HGetVol also reports a directory, which is not kept; the volume reference is what
    // mDefaultVolume needs.
    HGetVol(nullptr, &mDefaultVolume, &dirID);
    InstallFrameworkLinks();
}

// Copies settings, folders, error log and preferences, but not the hosts, the plug-in records, the
// shortcuts, the temporary database or the update download. The destructor frees or closes such
// things, so carrying the pointers over would release them twice.
COS_ZIMMain::COS_ZIMMain(COS_ZIMMain& other)
{
    mChildInstance = other.mChildInstance;
    mResNum = other.mResNum;
    mDefaultVolume = other.mDefaultVolume;
    mLanguage = other.mLanguage;
    mPrefFolder.Set(other.mPrefFolder);
    mAppFolder.Set(other.mAppFolder);
    mTmpFolder.Set(other.mTmpFolder);
    mAppName.Set(other.mAppName);
    mDevID = other.mDevID;
    mErrorRecording = other.mErrorRecording;
    if (other.mAppFolderSpec != nullptr)
        mAppFolderSpec = new (std::nothrow) COS_FSSpec(*other.mAppFolderSpec);
    mErrorLog = CopyContainer(other.mErrorLog);
    // The copy gets a preferences container of its own: sharing the other's, as both write
    // and delete theirs at the end, would free one container twice.
    mPrefs = CopyContainer(other.mPrefs);
    // These two point into the preferences container and own nothing. They must be found again
    // inside the new container, or they would dangle once the other object deletes its own.
    mFrameworkPrefs = SameSubArray(other.mPrefs, other.mFrameworkPrefs, mPrefs);
    mProductPrefs = SameSubArray(other.mPrefs, other.mProductPrefs, mPrefs);
    mKeepPrefFile = other.mKeepPrefFile;
    mWritePrefsAtEnd = 1;
    // The copy takes over as the current object. When the original is destroyed later, its
    // destructor sees a different pointer and leaves the links in place.
    gOS_ZIMMainPtr = this;
    InstallFrameworkLinks();
}

// The order matters. The temporary database is closed before its file is deleted, and the
// preferences are written before their container goes. The links are removed before the made hosts
// are deleted, because one of those may be registered as the foundation's application object.
COS_ZIMMain::~COS_ZIMMain()
{
    const ZIM_AppHooks& hooks = ZIM_GetAppHooks();
    if (mTempDatabase != nullptr) {
        hooks.closeTemporaryDatabase(mTempDatabase);
        mTempDatabase = nullptr;
    }
    CFile sortDatabase(ZIM_Lit(":TEMP:TmpSortDb.xidb"));
    sortDatabase.Delete();
    delete mAppFolderSpec;
    mAppFolderSpec = nullptr;
    // Must come before the delete below, as the container is what gets written. The links are
    // still installed here if this is the current object.
    if (mWritePrefsAtEnd)
        WriteXTPref();
    delete mPrefs;
    // The framework and product parts lie inside mPrefs and went with it, so they are cleared and
    // not deleted.
    mPrefs = mFrameworkPrefs = mProductPrefs = nullptr;
    for (long i = 0; i < mShortCuts.CountItems(); ++i)
        delete mShortCuts.Get(i);
    mShortCuts.Free();
    // The plug-ins' handlers live in their modules: unloading ends them, nothing else may.
    for (long i = 0; i < mPlugins.CountItems(); ++i) {
        // The record is owned here, but its handler is not deleted, since its code and data belong
        // to the module being unloaded.
        CApplicationHandlerItem* record = mPlugins.Get(i);
        if (record->loader != nullptr)
            hooks.unloadPlugin(record->loader);
        delete record;
    }
    mPlugins.Free();
    if (mUpdateDownload != nullptr) {
        hooks.releaseUpdateDownload(mUpdateDownload);
        mUpdateDownload = nullptr;
    }
    delete mErrorLog;
    mErrorLog = nullptr;
    // Empties the list without deleting the hosts, which belong to others; those made by
    // AddToAppList are also held in mMadeHosts and are deleted at the end.
    mHosts.Free();
    // An older object that a copy or a second construction has replaced must not take away the
    // links of its successor.
    if (gOS_ZIMMainPtr == this) {
        __Stopp__Debug_Log();
        RemoveFrameworkLinks();
        gOS_ZIMMainPtr = nullptr;
    }
    // The appender outlives the fields its owner answers from: from here on it asks nobody.
    mLogging.SetOwner(nullptr);
    // The stand-alone hosts made for null hosts end with the object that made them.
    for (long i = 0; i < mMadeHosts.CountItems(); ++i)
        delete static_cast<CIOS_ApplicationDefault*>(mMadeHosts.Get(i));
    mMadeHosts.Free();
}

void COS_ZIMMain::InstallFrameworkLinks()
{
    ZIM_SetCreateObjectHook(CreateObjectLink);
    ZIM_SetExpandInterfaceFactoryHook(ExpandInterfaceFactoryLink);
    // A newly constructed object has no hosts yet, so this registers null; AddToAppList registers
    // the first host as soon as there is one.
    ZIM_SetApplicationObject(AppGetIOS_Application(0, nullptr));
    ZIM_SetVAddErrorHook(VAddErrorLink);
    ZIM_SetApplicationNameHook(ApplicationNameLink);
    ZIM_SetResourceTxtReplaceHook(ResourceTxtReplaceLink);
    ZIM_SetCurrentLanguageHook(CurrentLanguageLink);
    ZIM_FrameworkFolders folders = {PreferencesFolderLink, TemporaryFolderLink, ApplicationFolderLink,
                                    ApplicationFolderSpecLink, ApplicationTypeLink};
    ZIM_SetFrameworkFolders(&folders);
}

void COS_ZIMMain::RemoveFrameworkLinks()
{
    ZIM_SetCreateObjectHook(nullptr);
    ZIM_SetExpandInterfaceFactoryHook(nullptr);
    ZIM_SetApplicationObject(nullptr);
    ZIM_SetVAddErrorHook(nullptr);
    ZIM_SetApplicationNameHook(nullptr);
    ZIM_SetResourceTxtReplaceHook(nullptr);
    ZIM_SetCurrentLanguageHook(nullptr);
    ZIM_SetFrameworkFolders(nullptr);
}

// ---------------------------------------------------------------------------------------
// Start

short COS_ZIMMain::Initialize()
{
    // Comes first so that the steps after it have an error log to write to.
    StartErrorLog();
    CString recordName;
    // The name is replaced when the hook reports success (0); otherwise mAppName keeps what it
    // had.
    if (ZIM_GetAppHooks().readVersionName(recordName) == 0)
        mAppName.Set(recordName);
    // The results of the three folder steps are not looked at: a folder that cannot be found or
    // made does not stop the start.
    SetUpCurFolderPath();
    SetUpPrefFolderPath();
    SetUpTmpFolderPath();
    if (!mChildInstance && UseThisLogInstance())
        CreateCurLogInstanze(static_cast<long>(0x80000000ul));
    // Every start reads the preferences afresh: a later host's start replaces the container
    // by the file's content. The plug-ins are loaded by the first start only.
    short prefsResult = ReadXTPref();
    // A child instance ends here with the result of the preferences; it loads no plug-ins and
    // starts no debug log.
    if (mChildInstance)
        return prefsResult;
    if (!mPluginsLoaded) {
        // Set before loading, so a failed load is not tried again: this call returns the failure,
        // while a later Initialize skips the plug-ins and goes on to the debug log.
        mPluginsLoaded = 1;
        short result = LoadPlugins();
        if (result != 0)
            return result;
    }
    return ZIM_GetAppHooks().startDebugLog(this);
}

short COS_ZIMMain::LoadPlugins()
{
    return ZIM_GetAppHooks().loadPlugins(this);
}

short COS_ZIMMain::CollectPreferencesFromPlugins()
{
    return ZIM_GetAppHooks().collectPluginPreferences(this);
}

// Answers 1 when the record was added and 0 when not. After a 0 the handler and loader are still
// the caller's; after a 1 the destructor unloads the loader.
short COS_ZIMMain::AddPlugin(IOS_ApplicationHandler* handler, IOS_LoadModule* loader)
{
    CApplicationHandlerItem* record = new (std::nothrow) CApplicationHandlerItem{handler, loader};
    if (record == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return 0;
    }
    // Whether Add worked is seen from the count. If it did not grow, nobody else holds the record
    // and it must be freed here.
    long before = mPlugins.CountItems();
    mPlugins.Add(record);
    if (mPlugins.CountItems() == before) {
        delete record;
        return 0;
    }
    return 1;
}

IOS_ApplicationHandler* COS_ZIMMain::GetPluginHandler(long index)
{
    // A negative index or one past the end gives null, so a caller can count up until null when
    // each record has a handler.
    if (index < 0 || index >= mPlugins.CountItems())
        return nullptr;
    return mPlugins.Get(index)->handler;
}

long COS_ZIMMain::GetZIMMachOStuffVersion()
{
    return 29;
}

short COS_ZIMMain::LoadMachOCarbonStuff()
{
    return 0;
}

short COS_ZIMMain::FindMachOCarbonStuff(CString& path)
{
    // The path is emptied first, so a failed search leaves no old value behind.
    path.SetNil();
    IOS_FolderIterator* entries = static_cast<IOS_FolderIterator*>(AppCreateObject(kZIMObjFolderIterator, nullptr));
    if (entries == nullptr)
        return kZIMErr_WrongObject;
    // This is the answer if the loop ends without a match.
    short result = fnfErr;
    entries->Init(ZIM_Lit(":Plug-Ins"), kFolderIterateSubfolders | kFolderIterateBundles);
    while (entries->NextEntry()) {
        CString entry(entries->GetEntryPath());
        // The name must lie beyond the start of the entry, with a folder in front of it; a match
        // at position 0 does not count.
        if (entry.Find(0, ZIM_Lit(":ZIM.Mach-O.Stuff.xdll"), -1, 0) > 0) {
            path.Set(entry);
            result = 0;
            break;
        }
    }
    // Reached both after a match and after a full search, so the iterator is released on each way
    // out of the loop.
    entries->Release();
    return result;
}

// ---------------------------------------------------------------------------------------
// Host list

void COS_ZIMMain::AddToAppList(IOS_Application* host)
{
    if (host == nullptr) {
        CIOS_ApplicationDefault* standAlone = new (std::nothrow) CIOS_ApplicationDefault();
        if (standAlone == nullptr) {
            ZIM_TraceNewFailed(kSourceFile, __LINE__);
            return;
        }
        // Recorded separately because mHosts does not own its entries; without this the
        // stand-alone host would not be freed by the destructor.
        mMadeHosts.Add(standAlone);
        host = standAlone;
    }
    mHosts.Add(host);
    // The registered application object has to follow the first entry of the list. An object that
    // is no longer current must not overwrite the registration of the one that is.
    if (gOS_ZIMMainPtr == this)
        ZIM_SetApplicationObject(AppGetIOS_Application(0, nullptr));
}

void COS_ZIMMain::DeleteFromAppList(IOS_Application* host)
{
    for (long i = 0; i < mHosts.CountItems(); ++i) {
        // Removes the first match and stops, so a host added twice stays in the list once. A
        // stand-alone host made here leaves the list but lives until the destructor.
        if (mHosts.Get(i) == host) {
            mHosts.Delete(i);
            break;
        }
    }
    // If the first host was removed, the foundation is moved to the next one, or to null when the
    // list is empty; it would otherwise keep a pointer to a host that may be gone.
    if (gOS_ZIMMainPtr == this)
        ZIM_SetApplicationObject(AppGetIOS_Application(0, nullptr));
}

IOS_Application* COS_ZIMMain::AppGetIOS_Application(long index, void*)
{
    if (index < 0 || index >= mHosts.CountItems())
        return nullptr;
    return mHosts.Get(index);
}

long COS_ZIMMain::GetApplicationType()
{
    // Once a positive type is cached it is returned even if the hosts change or the application
    // object is gone.
    if (gApplicationType > 0)
        return gApplicationType;
    IOS_Application* host = gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->AppGetIOS_Application(0, nullptr) : nullptr;
    if (host == nullptr)
        return 0;
    long type = host->AppGetType();
    // Zero, negative and too large values are returned but not cached, so the host is asked again
    // next time. The upper limit keeps the narrowing to 32 bits from changing the value.
    if (type > 0 && type <= INT32_MAX)
        gApplicationType = static_cast<int32_t>(type);
    return type;
}

// ---------------------------------------------------------------------------------------
// Folders

short COS_ZIMMain::SetUpCurFolderPath()
{
    COS_FSSpec* spec = new (std::nothrow) COS_FSSpec();
    if (spec == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return kZIMErr_NewFailed;
    }
    // The first start keeps the new object, which is then owned by mAppFolderSpec.
    if (mAppFolderSpec == nullptr) {
        mAppFolderSpec = spec;
    } else {
        // A later start keeps the object: specifications made since refer to it as their
        // reference folder, so it takes the new path in place.
        mAppFolderSpec->SetFullPath(spec->GetPath().Get());
        delete spec;
        // The temporary specification has just been deleted, and the line after this block reads
        // the path through spec.
        spec = mAppFolderSpec;
    }
    mAppFolder.Set(spec->GetPath());
    // Removes the closing colon, so the path must end in one; the length test leaves an empty path
    // alone.
    if (mAppFolder.Len() > 0)
        mAppFolder.ShrinkRight(1);
    return 0;
}

short COS_ZIMMain::SetUpPrefFolderPath()
{
    CString found;
    short err = OS_FindFolder(&found, ZIM_Lit("%SysUserPreferences%"));
    if (err != 0)
        return err;
    // Stored first and then extended in place, so mPrefFolder is usable even if creating the
    // subfolders fails; the code returned tells of that failure.
    mPrefFolder.Set(found);
    return SetUpTmpOrPrefFolderPath(mPrefFolder);
}

short COS_ZIMMain::SetUpTmpFolderPath()
{
    CString found;
    short err = OS_FindFolder(&found, ZIM_Lit("%SysTemporary%"));
    if (err != 0)
        return err;
    mTmpFolder.Set(found);
    return SetUpTmpOrPrefFolderPath(mTmpFolder);
}

short COS_ZIMMain::SetUpTmpOrPrefFolderPath(CString& path)
{
    // Trimming and then adding the colon gives one separator whether or not the found folder ended
    // in one: "Disk:Prefs:" and "Disk:Prefs" both become "Disk:Prefs:HARROWBY".
    path.TrimChars(ZIM_Lit(":"));
    path.Add(ZIM_Lit(":"));
    path.Add(const_cast<char*>(kMakerFolder));
    // The maker's folder must exist before the host's folder can be made in it. A failure is not
    // returned here, but the last call then fails as well because the parent is missing.
    CreateFolderIfMissing(path);

    // Stays at this value if there is no host or the host does not set it; the folder name then
    // has no version suffix.
    long hostCode = kZIMHostCodeNone;
    IOS_Application* first = AppGetIOS_Application(0, nullptr);
    CString kind;
    switch (GetApplicationType()) {
    case kZIMHostQuarkXPress: {
        // The type may come from the cache when this object has no host, so reaching this case
        // does not prove that first is set.
        if (first != nullptr)
            first->AppGetLoaderVersion(nullptr, nullptr, &hostCode);
        const char* suffix = hostCode == kZIMHostCodeQuarkXPress7 ? "7" : hostCode == kZIMHostCodeQuarkXPress8 ? "80" : "";
        ZIM_Sprintf(kind, ZIM_Lit("%sQuarkXPress%s"), ":", suffix);
        break;
    }
    case kZIMHostInDesign: {
        if (first != nullptr)
            first->AppGetLoaderVersion(nullptr, nullptr, &hostCode);
        // With the code for CS4 the path grows by ":InDesignCS4"; a code that matches neither
        // gives ":InDesign", so such versions share one folder.
        const char* suffix = hostCode == kZIMHostCodeInDesignCS3 ? "CS3" : hostCode == kZIMHostCodeInDesignCS4 ? "CS4" : "";
        ZIM_Sprintf(kind, ZIM_Lit("%sInDesign%s"), ":", suffix);
        break;
    }
    case kZIMHostStandAlone:
        ZIM_Sprintf(kind, ZIM_Lit("%sAPP"), ":");
        break;
    default:
        break;
    }
    // For an unknown host type kind is empty, so the path stays at the maker's folder and the last
    // call merely checks or creates that folder again.
    path.Add(kind.Get());
    return CreateFolderIfMissing(path);
}

// ---------------------------------------------------------------------------------------
// Take-down

void COS_ZIMMain::CloseResourceMap()
{
    // Both numbers are set to -1 afterwards, so a second call closes nothing, and an object
    // constructed later does not pick up the closed map from gResNum.
    if (mResNum > 0)
        CFBundleCloseBundleResourceMap(mBundle, mResNum);
    mResNum = -1;
    gResNum = -1;
}

short COS_ZIMMain::AppTakedown(void* param)
{
    // A call with a parameter does nothing; the take-down is done for null alone.
    if (param != nullptr)
        return 0;
    CloseResourceMap();
    // Release deletes the current application object, which is normally this one, so no member may
    // be used after it. In the stand-alone case the object is left for its owner to end.
    if (GetApplicationType() != kZIMHostStandAlone)
        Release();
    return 0;
}

void COS_ZIMMain::Release()
{
    COS_ZIMMain* app = gOS_ZIMMainPtr;
    if (app == nullptr)
        return;
    // Dialogs are closed and the object is deactivated while it is still whole and reachable
    // through the pointer and the links.
    ZIM_GetAppHooks().closeAllDialogs(app);
    app->AppDeactivate(nullptr);
    // The destructor clears the pointer itself, but near its end, so code it calls before then
    // still reaches the object.
    delete app;
    gOS_ZIMMainPtr = nullptr;
}

short COS_ZIMMain::AppQuit(void*)
{
    gQuit = 1;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Hooks with their framework defaults

short COS_ZIMMain::AppAeactivate(void*)
{
    return kZIMErr_NotImplemented;
}

// Release calls this before deleting the object and ignores the code.
short COS_ZIMMain::AppDeactivate(void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppSecurity(void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppAddmenuitems(void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppUpdatemenuitems(void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppDomenuitem(long, void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppSetlanguage(long language, void*)
{
    // Kept as a short, so the value must fit in 16 bits.
    mLanguage = static_cast<short>(language);
    return 0;
}

short COS_ZIMMain::AppIdle(void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppDocommand(long, void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppInterAppEvent(char*, long, void*, long, COS_Handle*, void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppReadPrefs(void*)
{
    return kZIMErr_NotImplemented;
}

COS_Dlog* COS_ZIMMain::AppNewDlog(COS_Dlog*, long, long, CB_Array<long>*)
{
    return nullptr;
}

short COS_ZIMMain::AppOpenAboutDlog()
{
    return 0;
}

short COS_ZIMMain::AppKeyboardAction(long, long, long, void*)
{
    return kZIMErr_NotImplemented;
}

IOS_Dlog* COS_ZIMMain::AppAttachToPalette(long value, long dialogId, long flags, void*)
{
    // The array ends with this call, so the hook must copy the values if the dialog needs them
    // later.
    const long params[] = {value, 0};
    return ZIM_GetAppHooks().openDialog(this, flags | 0x1000, dialogId, params);
}

short COS_ZIMMain::AppDocumentEvent(long, char*, void*)
{
    return kZIMErr_NotImplemented;
}

short COS_ZIMMain::AppOpenDocument(char*)
{
    return 0;
}

short COS_ZIMMain::AppOpenPalette()
{
    return 0;
}

void COS_ZIMMain::AppStartupFinished() {}

short COS_ZIMMain::AppAddMenuItemShortCuts(void*)
{
    return -1;
}

long COS_ZIMMain::AppDeveloperHelpMethode(long, long, long, long, long)
{
    return 0;
}

short COS_ZIMMain::AppGetPalettenNameByNo(short, short*, IOS_String*, long*, long*, short*, void*)
{
    return kZIMErr_NotSupported;
}

long COS_ZIMMain::AppGetDevID()
{
    return mDevID;
}

void* COS_ZIMMain::WriteModulePreferences(long& length)
{
    return ZIM_GetAppHooks().writeModulePreferences(this, length);
}

short COS_ZIMMain::AppOPI_SwapperCallback(OPI_Swapper_CallbackRec*)
{
    return kZIMErr_NotImplemented;
}

char* COS_ZIMMain::GetApplicationName()
{
    // Points into mAppName, so the text is valid until the name is next changed or the object
    // ends; callers must not free it.
    return mAppName.Get();
}

void COS_ZIMMain::ResourceTxtReplace(CString&) {}

long COS_ZIMMain::GetAboutPictureResID()
{
    return 0;
}

long COS_ZIMMain::GetAboutVideoResID()
{
    return 0;
}

short COS_ZIMMain::GetAboutUpdateBtnDisabled()
{
    return 0;
}

long COS_ZIMMain::Reserved36()
{
    return 0;
}

short COS_ZIMMain::AppGetDocumentExtension(CString&)
{
    return -1;
}

short COS_ZIMMain::OnResourceLoad(short, unsigned long, long, short)
{
    return 0;
}

short COS_ZIMMain::OnResourceTranslate(char*, unsigned long)
{
    return 0;
}

short COS_ZIMMain::AppAddVersionInformation(COS_DlogItem_Uni_List*)
{
    return 0;
}

short COS_ZIMMain::UseThisLogInstance()
{
    // With this answer Initialize skips CreateCurLogInstanze.
    return 0;
}

short COS_ZIMMain::CreateCurLogInstanze(long flags)
{
    mLogging.ReadFlags(flags);  // a missing configuration only leaves the log off
    return 0;
}

// ---------------------------------------------------------------------------------------
// The appender's view of the application object

char* COS_ZIMMain::LoggingOwner::LoggingApplicationName()
{
    return mApp.GetApplicationName();
}

long COS_ZIMMain::LoggingOwner::LoggingProductNumber()
{
    return mApp.GetProductNumber();
}

short COS_ZIMMain::LoggingOwner::LoggingLoaderVersion(long* framework, long* interfaceVersion, long* host)
{
    // Zero first: a host may leave any of the three unset.
    for (long* value : {framework, interfaceVersion, host})
        if (value != nullptr)
            *value = 0;
    IOS_Application* first = mApp.AppGetIOS_Application(0, nullptr);
    // Without a host the answer is 0 and the values stay at the zeros set above; 1 means that a
    // host was asked, not that it filled in all three.
    if (first == nullptr)
        return 0;
    first->AppGetLoaderVersion(framework, interfaceVersion, host);
    return 1;
}

CB_LLArray* COS_ZIMMain::LoggingOwner::LoggingPreferences()
{
    // Hands out the application's own container, not a copy. ReadXTPref may replace it on a later
    // start, so the caller should neither keep nor delete it.
    return mApp.GetPreferences();
}
