// UOS_ZIMMain.h — COS_ZIMMain, the framework's application object (one per process): the
// host list, the object factory, the start-up and take-down, the folders, the preferences
// container and the user-visible error log. A host drives it through IOS_ApplicationHandler.
// It holds the process log's appender as a member. Start-up, host list, folders, take-down
// and the appender's view of the object live in UOS_ZIMMain.cpp, the start through
// CreateApplicationObject in UOS_ZIMMainStart.cpp; the factory in
// UOS_ZIMMainFactory.cpp; the preferences file in UOS_ZIMMainPrefs.cpp; the error log in
// UOS_ZIMMainErrorLog.cpp; the update check in UOS_ZIMMainUpdate.cpp.
#pragma once
#include <cstdarg>

#include <CoreFoundation/CFBundle.h>

#include "IOS_Application.h"
#include "IOS_ApplicationHandler.h"
#include "foundation/UB_Array.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "platform/UOS_PreferenceProvide.h"
#include "platform/UPluginIOS_Application.h"
#include "foundation/UString.h"

class CB_LLArray;
class COS_DlogItem_Uni_List;
class COS_FSSpec;
class COS_ZIMMain;
class CZIMdb;
class IOS_HttpDownload;
class IOS_LoadModule;

// The one application object; null before it is made and after it ended.
extern COS_ZIMMain* gOS_ZIMMainPtr;
// Quit flag, 0 at load; set to 1 by AppQuit of the application object or the stand-alone host.
extern unsigned char gQuit;

// Replaces the reading or the writing of the preferences file; a result code.
typedef short (*ZIM_PrefsHook)(COS_ZIMMain* app);

// One loaded framework plug-in: its handler (owned by the plug-in's module) and the loader
// that holds the module (owned by the record).
struct CApplicationHandlerItem {
    IOS_ApplicationHandler* handler;
    IOS_LoadModule* loader;
};

// One registered keyboard shortcut of a menu item.
struct CZIMShortcutItem {
    void* menu;
    long item;
    long key;
    long modifiers;
};

class COS_ZIMMain : public IOS_ApplicationHandler {
public:
    // Stores itself in gOS_ZIMMainPtr first, so derived constructors find it, and installs
    // the framework's links to it (factory, error log, folders, application name, the
    // rewriting of string-list texts, the current language); its end removes them.
    COS_ZIMMain();
    // Fresh members with this object's texts, flags, folder object, error log and its own
    // copy of the preferences container; takes over gOS_ZIMMainPtr. The host list starts empty.
    COS_ZIMMain(COS_ZIMMain& other);
    COS_ZIMMain& operator=(const COS_ZIMMain&) = delete;

    // The work of the core bundle's exported CreateApplicationObject: makes the application
    // object when there is none (ZIM_CreateAppMain), registers the host (a stand-alone host
    // for null), opens the bundle's resource map and runs Initialize. An error recorded
    // during that start ends it: the error log is shown and null is returned.
    static IOS_ApplicationHandler* CreateApplicationObject(IOS_Application* host, CFBundleRef bundle);

    // --- IOS_ApplicationHandler, slots 0-28.
    short AppAeactivate(void* param) override;
    short AppDeactivate(void* param) override;
    short AppSecurity(void* param) override;
    // Null param: closes the resource map and, unless the host is stand-alone, Release().
    short AppTakedown(void* param) override;
    short AppAddmenuitems(void* param) override;
    short AppUpdatemenuitems(void* param) override;
    short AppDomenuitem(long item, void* param) override;
    short AppSetlanguage(long language, void* param) override;
    short AppIdle(void* param) override;
    short AppDocommand(long command, void* param) override;
    short AppInterAppEvent(char* sender, long id, void* data, long length, COS_Handle* reply, void* param) override;
    short AppReadPrefs(void* param) override;
    // The factory: the first host, then the core's own classes (identifiers below 48), then
    // every host, then every plug-in; null when nobody answers.
    void* AppCreateObject(long id, void* param) override;
    void* AppCreateObjectCustom(long id, void* param) override;
    COS_Dlog* AppNewDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params) override;
    short AppOpenAboutDlog() override;
    short AppKeyboardAction(long a, long b, long c, void* param) override;
    IOS_Dlog* AppAttachToPalette(long value, long dialogId, long flags, void* param) override;
    short AppDocumentEvent(long event, char* path, void* param) override;
    // Ends the object in gOS_ZIMMainPtr: closes its dialogs, AppDeactivate(null), deletes it.
    void Release() override;
    short AppOpenDocument(char* path) override;
    short AppOpenPalette() override;
    void AppStartupFinished() override;
    short AppAddMenuItemShortCuts(void* param) override;
    long AppDeveloperHelpMethode(long code, long a, long b, long c, long d) override;
    short AppGetPalettenNameByNo(short number, short* kind, IOS_String* name, long* a, long* b, short* c,
                                 void* param) override;
    long AppGetDevID() override;
    void* WriteModulePreferences(long& length) override;
    short AppOPI_SwapperCallback(OPI_Swapper_CallbackRec* record) override;

    // --- COS_ZIMMain's own virtual operations, slots 29-43 in this order.
    virtual ~COS_ZIMMain();
    virtual char* GetApplicationName();
    virtual void ResourceTxtReplace(CString& text);
    virtual long GetAboutPictureResID();
    virtual long GetAboutVideoResID();
    virtual short GetAboutUpdateBtnDisabled();
    virtual long Reserved36();
    virtual short AppGetDocumentExtension(CString& extension);
    virtual short OnResourceLoad(short a, unsigned long type, long id, short b);
    virtual short OnResourceTranslate(char* text, unsigned long type);
    virtual short AppQuit(void* param);  // gQuit = 1, answers 1
    virtual short AppAddVersionInformation(COS_DlogItem_Uni_List* list);
    // Non-zero makes the application object's own appender the process log (object 38).
    virtual short UseThisLogInstance();
    // Configures the own appender with these flags (ReadFlags); 0.
    virtual short CreateCurLogInstanze(long flags);

    // --- Host list, in registration order.
    // Appends the host; a null host is replaced by a new stand-alone host. No duplicate check.
    void AddToAppList(IOS_Application* host);
    // Removes the first entry equal to host; the others keep their order.
    void DeleteFromAppList(IOS_Application* host);
    IOS_Application* AppGetIOS_Application(long index, void* param);  // null outside the list
    long CountHosts() { return mHosts.CountItems(); }
    // The first host's AppGetType(): 1 stand-alone, 2 QuarkXPress, 3 InDesign. The first
    // positive answer is kept for the rest of the process; 0 and below are asked again.
    static long GetApplicationType();

    // --- Start-up and folders.
    short Initialize();
    short SetUpCurFolderPath();
    short SetUpPrefFolderPath();
    short SetUpTmpFolderPath();
    // path becomes path:HARROWBY and then the host kind's folder; both made when missing.
    short SetUpTmpOrPrefFolderPath(CString& path);
    CString& GetPreferencesFolder() { return mPrefFolder; }
    CString& GetTemporaryFolder() { return mTmpFolder; }
    CString& GetApplicationFolder() { return mAppFolder; }
    COS_FSSpec* GetApplicationFolderSpec() { return mAppFolderSpec; }
    CFBundleRef GetBundle() { return mBundle; }
    short GetResNum() const { return mResNum; }
    short GetLanguage() const { return mLanguage; }
    long GetProductNumber() const { return mProductNumber; }
    short IsChildInstance() const { return mChildInstance; }
    static long GetZIMMachOStuffVersion();  // 29
    static short LoadMachOCarbonStuff();    // 0
    // The first entry below ":Plug-Ins" (subfolders too, bundles not entered) whose path holds
    // ":ZIM.Mach-O.Stuff.xdll" after its start: 0 and its path; kZIMErr_FileNotFound and an empty path when
    // there is none; kZIMErr_WrongObject (empty path) without a folder iterator.
    short FindMachOCarbonStuff(CString& path);

    // --- Preferences file ":PREF:<application name>.prf".
    short ReadXTPref();
    short ReadPrefFileData();
    short ReadPrefFileDataFromMainApp();
    short WriteXTPref();
    short WritePrefFileData();
    short IsLogFileOn();
    CB_LLArray* GetPreferences() { return mPrefs; }
    CB_LLArray* GetFrameworkPreferences() { return mFrameworkPrefs; }  // sub-array -1
    CB_LLArray* GetProductPreferences() { return mProductPrefs; }      // sub-array -2
    // Takes over container as the preferences container (the old one is deleted); the
    // sub-array pointers are set again by the next ReadXTPref.
    void SetPreferences(CB_LLArray* container);
    void SetReadPrefsHook(ZIM_PrefsHook hook) { mReadPrefsHook = hook; }
    void SetWritePrefsHook(ZIM_PrefsHook hook) { mWritePrefsHook = hook; }

    // --- Error log: entries of kind 100 (error) and 101 (warning).
    void VAddError(long kind, const char* file, long line, short osErr, short zimErr, const char* format,
                   va_list args);
    void AddErrorf(long kind, const char* file, long line, short osErr, short zimErr, const char* format, ...);
    long CountErrors(long kind);  // restarts the iteration
    short ShowErrorLog();         // 1 when dialog 30000 was asked for, 0 for an empty log
    void SetupNextError();
    short NextError(long& kind, CString& file, long& line, long& osErr, long& zimErr, CString& message);
    short ExistErrorInLog();
    void StartErrorLog();
    void StopErrorLog();
    void ClearErrors();
    short ErrorLogIntoClipboard();
    void ErrorLogIntoString(CString& out);
    void DebugErrorLog();
    // The log itself (null until the first entry): one nested array per entry, its
    // identifier the kind, holding 200 file, 201 line, 202 system error, 203 framework
    // error (int32) and 204 message.
    CB_LLArray* GetErrorLog() { return mErrorLog; }

    // --- Update check: sub-array -7 of the preferences holds -6 the interval (1 never,
    // 2 daily, 3 weekly, 4 monthly), -5 the alert flag and -4 the time of the last check.
    // 1 when a check is due by the interval and the last check; makes sub-array -7 with its
    // defaults when missing. 0 without preferences.
    static short IsTimeToCheckForNewUpdate();
    // When a check is due: the current time becomes the last check, and the alert flag is
    // answered; else 0.
    static short NeedUserAlertForNewUpdate();
    // When a check is due, starts the download of the update service's answer (object 15)
    // and returns 0 without waiting; 0 when not due, 29002 without a host, 29001 without a
    // download object. The service's address is the setting QM_UPDATE_SERVICE.
    short CheckForUpdate();
    // 1 when the last check's download is done and its reply holds the service's marker.
    short IsHttpDownloadAvailable();
    // 1 when IsHttpDownloadAvailable and the reply says that a newer version exists.
    short ExistNewUpdate();
    IOS_HttpDownload* GetUpdateDownload() { return mUpdateDownload; }

    // --- The process log's appender (a member: its Release does nothing).
    COS_ZIMMainLogging& GetLogging() { return mLogging; }

    // --- Framework plug-ins and their host.
    CPluginIOS_Application& GetPluginHost() { return mPluginHost; }
    // The provider of module preferences (object 40's implementation), and the buffer that
    // holds this instance's preferences in stream form for WriteModulePreferences.
    IOS_PreferenceProvide* GetPreferenceProvide() { return &mPreferenceProvide; }
    CTmpHandle& GetModulePrefsBuffer() { return mModulePrefs; }
    short LoadPlugins();
    short CollectPreferencesFromPlugins();
    // Appends a record; 1, or 0 when it cannot be stored.
    short AddPlugin(IOS_ApplicationHandler* handler, IOS_LoadModule* loader);
    long CountPlugins() { return mPlugins.CountItems(); }
    IOS_ApplicationHandler* GetPluginHandler(long index);

    // --- Temporary database and keyboard shortcuts.
    // The temporary database, opened on the first call (through the installed hook); null
    // while it cannot be opened (the next call tries again). The argument is not used.
    CZIMdb* GetDynamicDatabase(long unused = 0);
    // Registers a menu item's shortcut, except without a host or under an InDesign host
    // (which handles shortcuts itself).
    void AddToShortCutList(void* menu, long item, long key, long modifiers);
    // 1 when the first shortcut registered for key and modifiers names an enabled item and
    // its command was run (AppDomenuitem); else 0, so the host goes on with the key.
    short TranslateShortCutKey(long key, long modifiers);
    long CountShortCuts() { return mShortCuts.CountItems(); }

protected:
    // What the appender asks of the application object. A member rather than a base class:
    // the operations of a further base would join this class's table of virtual operations
    // behind slot 43, where a product's main class has its own.
    class LoggingOwner final : public COS_ZIMMainLogging::Owner {
    public:
        explicit LoggingOwner(COS_ZIMMain& app) : mApp(app) {}
        char* LoggingApplicationName() override;
        long LoggingProductNumber() override;
        short LoggingLoaderVersion(long* framework, long* interfaceVersion, long* host) override;
        CB_LLArray* LoggingPreferences() override;

    private:
        COS_ZIMMain& mApp;
    };

    // The text form of every entry, appended to out, without moving the iteration.
    void AppendErrorEntries(CString& out);
    // The core's own object for a core identifier; answered is false for an identifier the
    // core builds no object for, so the factory asks the hosts and plug-ins.
    void* CreateCoreObject(long id, void* param, bool& answered);
    void PrefFilePath(CString& path);
    short PrefFileReadWhole(long fileLength);
    // Keeps the bytes read from the damaged file at path beside it and says so. err is what
    // opening or reading it answered (0 when bytes holds the whole file); opened says whether
    // it could be opened at all. Without a copy the file is never written over.
    void KeepDamagedPrefFile(CString& path, short readResult, short err, bool opened, COS_Handle& bytes);
    void InstallFrameworkLinks();
    void RemoveFrameworkLinks();
    void CloseResourceMap();

    // The appender comes first, so it is still there while the other members end; it keeps
    // only the address of its owner until the log is configured.
    COS_ZIMMainLogging mLogging{&mLoggingOwner};
    LoggingOwner mLoggingOwner{*this};
    CPluginIOS_Application mPluginHost;        // the host framework plug-ins see
    ZIM_PrefsHook mReadPrefsHook = nullptr;
    ZIM_PrefsHook mWritePrefsHook = nullptr;
    short mChildInstance = 0;                  // 1: a module of another core
    long mDevID = 0;
    CFBundleRef mBundle = nullptr;
    short mResNum = -1;                        // the bundle's resource map
    short mDefaultVolume = 0;
    COS_FSSpec* mAppFolderSpec = nullptr;      // owned
    long mProductNumber = 2902;
    short mLanguage = 0;
    CString mPrefFolder;
    CString mAppFolder;
    CString mTmpFolder;
    CString mAppName;
    short mWritePrefsAtEnd = 1;
    CB_LLArray* mPrefs = nullptr;              // owned
    CB_LLArray* mFrameworkPrefs = nullptr;     // inside mPrefs
    CB_LLArray* mProductPrefs = nullptr;       // inside mPrefs
    short mErrorRecording = 0;
    CB_LLArray* mErrorLog = nullptr;           // owned
    CB_Array<IOS_Application*> mHosts{10};     // not owned, except those in mMadeHosts
    CB_Array<CApplicationHandlerItem*> mPlugins{10};  // records owned
    CB_Array<CZIMShortcutItem*> mShortCuts{10};
    IOS_HttpDownload* mUpdateDownload = nullptr;
    CZIMdb* mTempDatabase = nullptr;

    CB_Array<IOS_Application*> mMadeHosts{10}; // stand-alone hosts made for null hosts, owned
    short mPluginsLoaded = 0;                  // the first start loaded the plug-ins
    short mKeepPrefFile = 0;                   // a damaged file could not be kept aside
    COS_PreferenceProvide mPreferenceProvide{*this};
    CTmpHandle mModulePrefs;                   // WriteModulePreferences' bytes
};
