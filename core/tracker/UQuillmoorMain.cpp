// UQuillmoorMain.cpp — CQuillmoorMain: the product's menu, its menu actions, its dialogs, the
// question before a changed settings set is dropped, and ZIM_CreateAppMain, through which the
// core makes the product's application object.
#include "tracker/UQuillmoorMain.h"

#include "database/ZIMdb_AppLinks.h"

#include <new>

#include "IOS_Document.h"
#include "IOS_FileSystem.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UInPtr.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileToolsW.h"
#include "foundation/ZIM_Format.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"
#include "platform/OS_Shell.h"
#include "platform/UOS_ApplicationMenu.h"
#include "tracker/InXP_Functions.h"
#include "tracker/UPreviewFiles.h"
#include "tracker/UQuillmoorDialogs.h"

namespace {

const char* const kSourceFile = "Quillmoor/UQuillmoorMain";

const char kProductName[] = "Quillmoor";
constexpr long kDeveloperId = 33;
constexpr long kAboutVideoResId = 20001;
constexpr unsigned long kManualTimeoutMs = 1000;
constexpr short kGermanLanguage = 1;

// The manual lies in the maker's folder beside the application, in the user's language.
const char kManualFolder[] = ":HARROWBY:";
const char kManualGerman[] = "Quillmoor_D.pdf";
const char kManualEnglish[] = "Quillmoor_GB.pdf";


// The question before a changed settings set is dropped: entry 22 of the settings texts,
// whose format takes one empty text, in the message box with yes and no. 5 is yes.
constexpr long kAskSaveSetFlags = 0x110;

short AskToSaveChangedSet()
{
    long answer = ZIM_StrMessage(kAskSaveSetFlags, kPrefTextsList, kQuillmoorAskSaveSetItem, "");
    return answer == kQuillmoorAnswerYes ? kQuillmoorAnswerYes : 0;
}

}  // namespace

short ZIM_CreateAppMain()
{
    ZIMdb_InstallAppLinks();
    return new (std::nothrow) CQuillmoorMain() != nullptr ? 1 : 0;
}

CQuillmoorMain::CQuillmoorMain()
{
    ZIM_WriteErrorLog("%s\r", "CQuillmoorMain::CQuillmoorMain ( void )");
    mAppName.Set(const_cast<char*>(kProductName));
    mDevID = kDeveloperId;
}

CQuillmoorMain::~CQuillmoorMain()
{
    ZIM_WriteErrorLog("%s %s\r", "Enter", "CQuillmoorMain::~CQuillmoorMain");
    ZIM_WriteErrorLog("%s %s\r", "Leave", "CQuillmoorMain::~CQuillmoorMain");
}

short CQuillmoorMain::AppTakedown(void*)
{
    // The host's argument is not looked at: the framework's final take-down always runs.
    COS_ZIMMain::AppTakedown(nullptr);
    return 0;
}

void CQuillmoorMain::BuildManualPath()
{
    mManualPath.Set(GetApplicationFolder());
    mManualPath.Add(const_cast<char*>(kManualFolder));
    mManualPath.Add(const_cast<char*>(GetLanguage() == kGermanLanguage ? kManualGerman : kManualEnglish));
}

short CQuillmoorMain::ManualExists()
{
    if (mManualPath.Len() == 0)
        return 0;
    CWString path(mManualPath);
    return ZIM_FileExistTimeoutW(path, kManualTimeoutMs, nullptr) == 1 ? 1 : 0;
}

short CQuillmoorMain::AppReadPrefs(void*)
{
    // Every start reads the preferences file again and replaces the container the settings
    // point into; once the settings are set up they are read again from the new container,
    // so they never keep a pointer into the one that was freed. The first read comes before
    // the settings are set up and leaves them alone.
    if (mSettings.GetPreferencesArray() != nullptr)
        mSettings.Initialize();
    return 0;
}

short CQuillmoorMain::AppAddmenuitems(void*)
{
    mSettings.Initialize();
    COS_ApplicationMenu menu(0);
    if (menu.IsConstructFailed())
        return 0;
    mHostMenu = menu.GetMenuHandleByID(0);
    long titleItem = menu.AppendMenuItemTxtRes(mHostMenu, kQuillmoorMenuList, kQuillmoorMenuTitle);
    mProductMenu = menu.CreateHierMenu(mHostMenu, titleItem);
    if (mProductMenu == nullptr)
        return 0;
    mMainWindowItem = menu.AppendMenuItemTxtRes(mProductMenu, kQuillmoorMenuList, kQuillmoorMenuMainWindow);
    mFindReplaceItem = menu.AppendMenuItemTxtRes(mProductMenu, kQuillmoorMenuList, kQuillmoorMenuFindReplace);
    BuildManualPath();
    if (ManualExists())
        mManualItem = menu.AppendMenuItemTxtRes(mProductMenu, kQuillmoorMenuList, kQuillmoorMenuManual);
    menu.AppendMenuItemTxt(mProductMenu, const_cast<char*>("-"));
    mAboutItem = menu.AppendMenuItemTxtRes(mProductMenu, kQuillmoorMenuList, kQuillmoorMenuAbout);
    return 0;
}

short CQuillmoorMain::AppUpdatemenuitems(void*)
{
    if (mProductMenu == nullptr)
        return 0;
    COS_ApplicationMenu menu(0);
    if (menu.IsConstructFailed())
        return 0;
    short withDocuments = InXP_CountDocs() > 0 ? 1 : 0;
    menu.EnableMenuItem(mProductMenu, mAboutItem, 1);
    menu.EnableMenuItem(mProductMenu, mMainWindowItem, withDocuments);
    menu.EnableMenuItem(mProductMenu, mFindReplaceItem, withDocuments);
    return 0;
}

short CQuillmoorMain::AppDomenuitem(long item, void*)
{
    // A window that switches documents while it opens leaves the host as it found it.
    InPtr<IOS_Document> documents(static_cast<IOS_Document*>(ZIM_CreateObject(kZIMObjDocument, nullptr)));
    long current = documents != nullptr ? documents->GetCurrentDoc() : kNoDocument;
    RunMenuItem(item);
    if (documents != nullptr && current != kNoDocument)
        documents->SetCurrentDoc(current);
    return 0;
}

void CQuillmoorMain::RunMenuItem(long item)
{
    if (item == -1)
        return;  // the number of the items that were not built
    if (item == mMainWindowItem)
        QM_OpenProductDialog(this, kQuillmoorDlogMain);
    else if (item == mFindReplaceItem)
        QM_OpenProductDialog(this, kQuillmoorDlogFindReplace);
    else if (item == mAboutItem)
        QM_OpenProductDialog(this, kQuillmoorDlogAbout);
    else if (item == mManualItem && ManualExists())
        OS_ShellOpenDocument(mManualPath.Get());
}

COS_Dlog* CQuillmoorMain::AppNewDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params)
{
    return QM_NewProductDialog(parent, flags, dialogId, params);
}

short CQuillmoorMain::AppOpenDocument(char*)
{
    return 0;
}

long CQuillmoorMain::GetAboutVideoResID()
{
    return kAboutVideoResId;
}

short CQuillmoorMain::UseThisLogInstance()
{
    return 1;
}

short CQuillmoorMain::doAPPdeactivate()
{
    return 0;
}

short CQuillmoorMain::doAPPidle()
{
    return 0;
}

short CQuillmoorMain::doAPPclose()
{
    // Each main dialog is asked first; one that refuses stops the closing and its answer
    // (kZIMErr_Cancelled) goes back to the caller.
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    short err = manager != nullptr ? manager->CloseAllMainDlogs(1) : 0;
    if (err != 0)
        ZIM_TraceErr(err, kSourceFile, __LINE__);
    return err;
}

short CQuillmoorMain::doZIM_XTReadPrefs()
{
    return 0;
}

void CQuillmoorMain::doZIM_XTactivate() {}

short CQuillmoorMain::doZIM_XTKeyboardAction(long, long, long)
{
    return 0;
}

short CQuillmoorMain::AskAndSaveSet()
{
    if (mSettings.mSetDirty == 0)
        return 0;
    short answer = AskToSaveChangedSet();
    if (answer == kQuillmoorAnswerYes) {
        mSettings.SaveToSet(mSettings.mCurSet);
        WriteXTPref();
    }
    mSettings.SelectCurrentSet(mSettings.mCurSet);
    mSettings.mSetDirty = 0;
    return answer == kQuillmoorAnswerYes ? 1 : 0;
}

short CQuillmoorMain::IsInDesign()
{
    IOS_Application* host = AppGetIOS_Application(0, nullptr);
    return host != nullptr && host->AppGetType() == kZIMHostInDesign ? 1 : 0;
}

CPreviewFiles* CQuillmoorMain::GetPreviewFiles()
{
    if (mPreviewFiles == nullptr)
        mPreviewFiles.reset(new (std::nothrow) CPreviewFiles());
    return mPreviewFiles.get();
}

void CQuillmoorMain::GetTempFolder(CString& out)
{
    out.Set(GetTemporaryFolder());
    out.Add(ZIM_Lit(":"));
    out.Add(const_cast<char*>(kQMVPreviewFolderName));
}

short FE_EmptyDirectoryW(char* path)
{
    InPtr<IOS_FileSystem> folder(static_cast<IOS_FileSystem*>(ZIM_CreateObject(kZIMObjFileSystem, nullptr)));
    if (folder == nullptr)
        return ZIM_Fail(kZIMErr_NotFound);
    CWString wide(path);
    short err = folder->Initialize(wide.GetIOS_WString(), nullptr, nullptr);
    if (err != 0)
        return ZIM_Fail(err);
    return ZIM_Fail(folder->DeleteFolder(1));
}
