// UInstallerMain.cpp — CInstallerMain's life, its application hooks, the installer's start and
// the page sequence with its quit and cancel questions.
#include "installer/UInstallerMain.h"

#include <limits.h>
#include <stdlib.h>

#include <new>
#include <string>

#include "dialog/UOS_DlogMgr.h"
#include "foundation/OS_ColonPaths.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"
#include "installer/UComponentDestWap.h"
#include "installer/UInstallWap.h"
#include "installer/UInstallerFinishWap.h"
#include "installer/UInstallerStartupWap.h"
#include "installer/ULicenseWap.h"
#include "installer/URunExternalWap.h"
#include "installer/USelectLanguageWap.h"
#include "installer/USelectProductWap.h"
#include "platform/OS_Process.h"

namespace {

const char kSourceFile[] = "UInstallerMain";

// The POSIX form of a colon path with every link resolved; empty when it names nothing.
std::string RealPosix(CString& colon)
{
    CString posix;
    if (colon.Get() == nullptr || OS_PosixPathOfColonPath(colon.Get(), posix) != 0 || posix.Get() == nullptr)
        return std::string();
    char resolved[PATH_MAX];
    // realpath needs every part of the path to exist, so a missing item gives the empty string,
    // which ItemInside refuses.
    if (realpath(posix.Get(), resolved) == nullptr)
        return std::string();
    return resolved;
}

// Whether the written path climbs to a parent folder: a ".." element (between ':', '\\' or
// '/') or the colon form's "::".
bool Climbs(const char* path)
{
    std::string text = path != nullptr ? path : "";
    if (text.find("::") != std::string::npos)
        return true;
    size_t start = 0;
    // The test is <= so that a path ending in a separator still ends cleanly with an empty last
    // element. Only a whole element counts: in "a:.." the second pass has start 2 and end 4 and
    // finds the climb, while "a..b" is one element of four characters and passes.
    while (start <= text.size()) {
        size_t end = text.find_first_of(":\\/", start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start == 2 && text.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

CInstallerMain* InstallerMain()
{
    // The result is null when there is no application object or it is of another class, so callers
    // have to test it.
    return dynamic_cast<CInstallerMain*>(gOS_ZIMMainPtr);
}

CInstallerMain::CInstallerMain()
{
    AppSetlanguage(OS_GetSystemLanguage(), nullptr);
}

CInstallerMain::~CInstallerMain() = default;

// Start of the installer: the description is loaded and checked with the error log open, and the
// log is closed before it is counted and shown. CheckInstallData runs only after a successful
// InitInstaller. On an error no page opens and the program is closed.
short CInstallerMain::AppAddmenuitems(void*)
{
    StartErrorLog();
    short err = InitInstaller();
    if (err == 0)
        err = CheckInstallData();
    StopErrorLog();
    // This test does not look at err: counted entries are shown whether the start goes on or ends
    // below.
    if (CountErrors(100) > 0)
        ShowInstallerErrors();
    if (err != 0) {
        Finish();
        return err;
    }
    ZIM_GetDlogMgr()->OpenDlogf(kInstOpenModal, kInstDlogStartup, reinterpret_cast<long>(this), 0L);
    ShowDialog(kInstDlogLanguage);
    return 0;
}

short CInstallerMain::AppUpdatemenuitems(void*)
{
    return 0;
}

short CInstallerMain::AppDomenuitem(long, void*)
{
    return 0;
}

// Builds the page object for a dialog id. Null comes back both for an id without a case and,
// because of nothrow, when memory runs out.
COS_Dlog* CInstallerMain::AppNewDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params)
{
    switch (dialogId) {
    case kInstDlogLanguage:
        return new (std::nothrow) CSelectLanguageWap(dialogId, flags, params, parent);
    case kInstDlogLicense:
        return new (std::nothrow) CLicenseWap(dialogId, flags, params, parent);
    case kInstDlogProduct:
        return new (std::nothrow) CSelectProductWap(dialogId, flags, params, parent);
    case kInstDlogComponents:
        return new (std::nothrow) CComponentDestWap(dialogId, flags, params, parent);
    case kInstDlogInstall:
        return new (std::nothrow) CInstallWap(dialogId, flags, params, parent);
    case kInstDlogRunExternal:
        return new (std::nothrow) CRunExternalWap(dialogId, flags, params, parent);
    case kInstDlogStartup:
        return new (std::nothrow) CInstallerStartupWap(dialogId, flags, params, parent);
    case kInstDlogFinish:
        return new (std::nothrow) CInstallerFinishWap(dialogId, flags, params, parent);
    default:
        return nullptr;
    }
}

short CInstallerMain::AppOpenAboutDlog()
{
    ZIM_GetDlogMgr()->OpenDlogf(kInstOpenModal, kInstDlogAbout, reinterpret_cast<long>(this), 0L);
    return 0;
}

short CInstallerMain::AppOpenDocument(char*)
{
    return 0;
}

long CInstallerMain::GetAboutPictureResID()
{
    return 20002;
}

long CInstallerMain::GetAboutVideoResID()
{
    return 0;
}

short CInstallerMain::GetAboutUpdateBtnDisabled()
{
    return 1;
}

short CInstallerMain::AppGetDocumentExtension(CString& extension)
{
    extension.Set(ZIM_Lit(".inm"));
    return 0;
}

short CInstallerMain::UseThisLogInstance()
{
    return 1;
}

// 0 lets the program close, -1 keeps it open. The question is put only while mAskBeforeQuit is
// set; code that has already asked, or must not ask, clears the flag first.
short CInstallerMain::AppCloseQuery()
{
    if (mAskBeforeQuit == 0)
        return 0;
    return AskForInstallationAbort() ? 0 : -1;
}

long CInstallerMain::ShowMessage(long flags, CString& text, char* title)
{
    COS_DlogMgr* mgr = ZIM_GetDlogMgr();
    return mgr != nullptr ? mgr->ZIMX_StrMessage(flags, text.Get(), title) : 0;
}

short CInstallerMain::ShowInstallerErrors()
{
    return ShowErrorLog();
}

long CInstallerMain::ShowListMessage(long flags, long index)
{
    CString text(kInstStrings, index);
    return ShowMessage(flags, text, ZIM_Lit("Message"));
}

void CInstallerMain::ShowDialog(long id)
{
    ZIM_GetDlogMgr()->OpenDlogf(kInstOpenPage, id, reinterpret_cast<long>(this), 0L);
}

// The page order lives here and in DialogBackSelected, keyed by the page being left, not the one
// to open. A new page needs a case in both and in AppNewDlog.
void CInstallerMain::DialogNextSelected(long pageLeft)
{
    switch (pageLeft) {
    case kInstDlogLanguage:
        ShowDialog(kInstDlogLicense);
        break;
    case kInstDlogLicense:
        ShowDialog(kInstDlogProduct);
        break;
    case kInstDlogProduct:
        ShowDialog(kInstDlogComponents);
        break;
    case kInstDlogComponents:
        // From here on the install page answers cancels itself.
        mAskBeforeQuit = 0;
        ShowDialog(kInstDlogInstall);
        break;
    case kInstDlogInstall:
        // Must come before the finish page opens, because it shows the run-external page when a
        // run path is set. The install page empties that path when an installation fails.
        FinishInstallTask();
        ShowDialog(kInstDlogFinish);
        break;
    case kInstDlogFinish:
        Finish();
        break;
    // AppNewDlog builds no page for this id; it only asks for the language page to be opened
    // again.
    case kInstDlogLanguageChanged:
        ShowDialog(kInstDlogLanguage);
        break;
    default:
        break;
    }
}

void CInstallerMain::DialogBackSelected(long pageLeft)
{
    switch (pageLeft) {
    case kInstDlogLicense:
        ShowDialog(kInstDlogLanguage);
        break;
    case kInstDlogProduct:
        ShowDialog(kInstDlogLicense);
        break;
    case kInstDlogComponents:
        ShowDialog(kInstDlogProduct);
        break;
    case kInstDlogInstall:
        ShowDialog(kInstDlogComponents);
        break;
    default:
        break;
    }
}

// Returns 1 when the user confirms and 0 when not. The install page relies on this: on 0 it
// restarts its copy timer, on 1 it rolls back.
short CInstallerMain::DialogCancelSelected()
{
    if (!AskForInstallationAbort())
        return 0;
    // Cleared before AppClose so that AppCloseQuery does not put the same question a second time.
    mAskBeforeQuit = 0;
    AppClose();
    return 1;
}

short CInstallerMain::AskForInstallationAbort()
{
    return ShowListMessage(kInstMsgQuestion, kInstStrAbortQuestion) == kInstAnswerYes ? 1 : 0;
}

void CInstallerMain::Finish()
{
    mAskBeforeQuit = 0;
    AppClose();
}

void CInstallerMain::FinishInstallTask()
{
    if (mInfo.mRunPath.Len() > 0)
        ShowDialog(kInstDlogRunExternal);
}

short CInstallerMain::OwnProgram(CString& path, std::string& program)
{
    CString folder;
    folder.Set(GetApplicationFolder());
    return ItemInside(path, folder, program);
}

// The same test as OwnProgram for callers that need only the verdict, such as FillCopyList
// checking a source folder.
short CInstallerMain::OwnItem(CString& path)
{
    std::string resolved;
    return OwnProgram(path, resolved);
}

// Succeeds only for an existing item strictly below the folder, and then hands back its link-free
// POSIX path. On failure resolved is left empty, so no earlier value survives.
short CInstallerMain::ItemInside(CString& path, CString& folder, std::string& resolved)
{
    resolved.clear();
    // Climbs are refused on the written text, since realpath would resolve them away and a path
    // that leaves the folder and returns would pass.
    if (path.Get() == nullptr || path.Len() == 0 || Climbs(path.Get()) || folder.Get() == nullptr ||
        folder.Len() == 0 || Climbs(folder.Get()))
        return ZIM_Fail(kZIMErr_NotFound);
    // MakeFullPath changes its argument, so copies are used and the caller's paths stay as written
    // for its messages.
    CString full, fullFolder;
    full.Set(path);
    MakeFullPath(full);
    fullFolder.Set(folder);
    MakeFullPath(fullFolder);
    std::string inside = RealPosix(fullFolder);
    std::string target = RealPosix(full);
    // The slash is part of the comparison: with the folder "/A/Inst", the item "/A/Inst2/x"
    // differs at the eighth character and is refused. The folder itself is refused too, being one
    // character short.
    if (inside.empty() || target.empty() || target.compare(0, inside.size() + 1, inside + "/") != 0)
        return ZIM_Fail(kZIMErr_NotFound);
    resolved = target;
    return 0;
}

short CInstallerMain::RunExternalInstaller()
{
    // The path comes from the description: a full path, a climb or a link out of the
    // installer's folder could name any program on the machine.
    std::string program;
    // An empty run path fails here as well, since ItemInside refuses it.
    if (OwnProgram(mInfo.mRunPath, program) != 0) {
        ZIM_AddErrorf(kSourceFile, __LINE__, -43, kZIMErr_NotFound, "Installer outside the installer's folder: %s",
                      mInfo.mRunPath.Get());
        return ZIM_Fail(kZIMErr_NotFound);
    }
    // What was checked is what starts: the resolved path, not the written one.
    CString resolved(const_cast<char*>(program.c_str()));
    // The checked path is in POSIX form and is turned back into a colon path for the launch; if
    // that fails, nothing is started.
    if (resolved.ConvertUnixPathToMac(0) != 0)
        return ZIM_Fail(kZIMErr_PathConversion);
    return OS_Execute_Application(resolved.Get());
}
