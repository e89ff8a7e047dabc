// UInstallerMain.h — CInstallerMain, the installer's application object: it owns the install
// description and the state record the wizard pages fill, makes the pages for the dialog
// manager, decides which page follows which, asks before an installation is abandoned, and
// holds the file operations the copy engine and the components page share. The description's
// reading and checking live in UInstallerMainData.cpp, the file operations in
// UInstallerMainFiles.cpp.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "platform/UAppMain.h"

class CInstallJournal;

// The wizard's pages and the framework dialogs the installer opens.
enum : long {
    kInstDlogLanguage = 20000,   // CSelectLanguageWap
    kInstDlogLicense = 20001,    // CLicenseWap
    kInstDlogProduct = 20002,    // CSelectProductWap
    kInstDlogComponents = 20003, // CComponentDestWap
    kInstDlogInstall = 20004,    // CInstallWap
    kInstDlogRunExternal = 20005,// CRunExternalWap
    kInstDlogStartup = 20006,    // CInstallerStartupWap
    kInstDlogFinish = 20007,     // CInstallerFinishWap
    kInstDlogLanguageChanged = 21000,  // "page left" of a language change: the first page again
    kInstDlogAbout = 30012,
};

// The installer's string list and its entries.
enum : long {
    kInstStrings = 20000,
    kInstStrCopying = 5,        // status title while copying
    kInstStrDeleteOldPlugin = 6,// question before the old sibling plug-in is deleted
    kInstStrNoHostFound = 8,    // no host application found
    kInstStrInstallFailed = 9,  // the installation failed
    kInstStrAbortQuestion = 20, // abandon the installation?
};

// Identifiers of the install description's tree.
enum : long {
    kInstKey_Settings = 2000,
    kInstKey_License = 2500,
    kInstKey_LicenseLanguage = 400,
    kInstKey_LicensePath = 401,
    kInstKey_ProductList = 1000,
    kInstKey_ListLanguage = 300,
    kInstKey_Product = 100,
    kInstKey_Component = 200,

    kProd_Name = 1,
    kProd_Creator = 2,
    kProd_DefaultHostPath = 3,
    kProd_HostPath = 4,
    kProd_Tag = 5,
    kProd_HostName = 6,
    kProd_MinHostVersion = 7,   // also the run-external page of the list's language
    kProd_MaxHostVersion = 8,
    kProd_MinSystem = 10,
    kProd_MaxSystem = 11,

    kComp_Name = 1,
    kComp_Selected = 2,
    kComp_Source = 3,
    kComp_Destination = 4,
    kComp_RemoveDuplicates = 5,
    kComp_Script = 6,
};

// Interface languages of the description and of the resources.
enum : short { kInstLangGerman = 1, kInstLangEnglish = 2 };

// Message-box flags and answers the installer uses.
enum : long {
    kInstMsgInfo = 2,          // one OK button
    kInstMsgYesNo = 16,        // yes / no
    kInstMsgQuestion = 1040,   // yes / no with the caution icon
    kInstMsgItemMissing = 258,
    kInstAnswerYes = 5,
};

// The open flags of the pages: modeless from the 'XDLG' description; modal for the splash
// and the framework's dialogs.
constexpr long kInstOpenPage = 0x2;
constexpr long kInstOpenModal = 0x42;

// What the pages carry from one to the next.
struct CSaveInfo {
    short mAccepted = 0;       // the agreement's accept box
    long mProductIndex = -1;   // index of the chosen product in the current language's list
    CString mRunPath;          // external installer of a chosen run-external component, as written
    CString mLicenseEng;       // full paths derived from the description
    CString mLicenseGer;
    CString mRunPageEng;
    CString mRunPageGer;
};

class CInstallerMain : public CAppMain {
public:
    CInstallerMain();
    ~CInstallerMain() override;

    // --- Application hooks, in the order of the inherited table.
    short AppAddmenuitems(void* param) override;   // the installer's start; 0 or the failing status
    short AppUpdatemenuitems(void* param) override;  // 0
    short AppDomenuitem(long item, void* param) override;  // 0
    // The pages 20000-20007; null for every other id (the framework makes its own dialogs).
    COS_Dlog* AppNewDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params) override;
    short AppOpenAboutDlog() override;             // dialog 30012, modal; 0
    short AppOpenDocument(char* path) override;    // ignored; 0
    long GetAboutPictureResID() override;          // 20002
    long GetAboutVideoResID() override;            // 0
    short GetAboutUpdateBtnDisabled() override;    // 1
    short AppGetDocumentExtension(CString& extension) override;
    short UseThisLogInstance() override;           // 1
    // 0 while nothing needs asking; otherwise the abort question: 0 confirmed, -1 refused.
    short AppCloseQuery() override;

    // --- Messages and the error list. Every question and note of the installer goes
    // through these, so that a test can answer them.
    virtual long ShowMessage(long flags, CString& text, char* title);
    virtual short ShowInstallerErrors();
    // Shows item `index` of the installer's string list; the answer.
    long ShowListMessage(long flags, long index);

    // --- Page sequence.
    CSaveInfo& GetInfo() { return mInfo; }
    void ShowDialog(long id);   // a page, modeless, with this object as its parameter
    void DialogNextSelected(long pageLeft);
    void DialogBackSelected(long pageLeft);
    short DialogCancelSelected();    // 1 when the user confirmed (the program then ends)
    short AskForInstallationAbort(); // 1 for yes
    void Finish();
    void FinishInstallTask();        // the run-external page when a run path is set
    // Starts the external installer named by the run path: it must be the installer's own
    // program (OwnProgram). 0, or the launch's or the check's error.
    short RunExternalInstaller();
    // Whether the path (as written, or full) names a program of the installer's own: it
    // does not climb ("..", "::"), and the item it names, every link on the way resolved,
    // lies inside the installer's folder (itself resolved). program becomes that item's
    // resolved POSIX path, the one to start, so that a link changed after the check leads
    // nowhere new. 0; kZIMErr_NotFound (program empty) otherwise.
    short OwnProgram(CString& path, std::string& program);
    // Whether the path names an item of the installer's own tree, as OwnProgram tests it:
    // 0, or kZIMErr_NotFound.
    short OwnItem(CString& path);
    // The same test against another folder (as written, or full; itself without a climb):
    // the item the path names, every link resolved, lies inside the folder, itself resolved.
    // resolved becomes that item's POSIX path. 0; kZIMErr_NotFound (resolved empty) otherwise.
    short ItemInside(CString& path, CString& folder, std::string& resolved);
    short GetAskBeforeQuit() const { return mAskBeforeQuit; }

    // --- The install description (UInstallerMainData.cpp).
    short InitInstaller();
    short CheckInstallData();
    void SetupNextProduct();
    CB_LLArray* NextProduct();
    CB_LLArray* GetProduct(long index);
    void SetupNextComponent(CB_LLArray* product);
    CB_LLArray* NextComponent(CB_LLArray* product);
    static short IsRunExternalComponent(CB_LLArray* component);
    static void MakeFullPath(CString& path);
    CB_LLArray* GetDescription() { return mDescription.get(); }
    // The sub-arrays of a container with the identifier, in their stored order.
    static std::vector<CB_LLArray*> SubArrays(CB_LLArray* container, long id);
    // The current language's product list (null: none).
    CB_LLArray* CurrentProductList();

    // --- File operations (UInstallerMainFiles.cpp).
    static short IsFileOrBundle(long kind);
    static short DeleteFileOrBundle(CString& path, long kind);
    // Unlocks the file at the path; anything else (a link too, whatever it leads to) is left.
    static void ClearLock(CString& path);
    // Removes every file or bundle named name (whole name, case-sensitive) anywhere below the
    // root; a plain folder of that name stays. With a journal the items are moved aside there
    // (put back by its roll-back) instead of deleted. 0 at once unless kind is a file or
    // bundle; else 0 or the first failure, which ends the removal.
    static short RemoveSameFileInSubFolders(CString& root, CString& name, long kind, CInstallJournal* journal = nullptr);

    // The path of the install description, relative to the installer's folder.
    static constexpr const char* kDescriptionPath = ":Instdata:Installer.inm";

private:
    short mAskBeforeQuit = 1;
    CSaveInfo mInfo;
    std::unique_ptr<CB_LLArray> mDescription;
    CB_LLArray* mEnglishList = nullptr;   // inside mDescription
    CB_LLArray* mGermanList = nullptr;
    std::vector<CB_LLArray*> mProductWalk;
    size_t mProductCursor = 0;
    std::vector<CB_LLArray*> mComponentWalk;
    size_t mComponentCursor = 0;
};

// The installer's application object, or null when none runs.
CInstallerMain* InstallerMain();
