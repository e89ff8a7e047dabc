// UQuillmoorMain.h — CQuillmoorMain, the product's application object: it builds the
// product's menu inside the host's menu, opens the product's windows from it, creates the
// product's dialog classes for the dialog manager, owns the settings model and the manual's
// path, and offers the host test, the temporary folder and the question before a changed
// settings set is discarded. Everything else comes from CAppMain and COS_ZIMMain.
#pragma once
#include <memory>
#include <string>

#include "IOS_ApplicationMenu.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "platform/UAppMain.h"
#include "tracker/UPrefSettings.h"

// The product's dialogs, opened through the dialog manager.
enum : long {
    kQuillmoorDlogSettings = 20000,      // CPrefWap
    kQuillmoorDlogFindReplace = 20001,   // CFindReplaceListWap
    kQuillmoorDlogMain = 20002,          // CQuillmoorDlog
    kQuillmoorDlogSearchTab = 20003,     // CSearchCfgTab
    kQuillmoorDlogDocTab = 20004,        // CDocCfgTab
    kQuillmoorDlogAutomationTab = 20005, // CAutomatisationCfgTab
    kQuillmoorDlogMiscTab = 20006,       // CMiscCfgTab
    kQuillmoorDlogAbout = 30012,         // the framework's about box
};

// The string lists of the menu texts and of the settings texts, and their entries.
enum : long {
    kQuillmoorMenuList = 20000,
    kQuillmoorMenuMainWindow = 0,
    kQuillmoorMenuTitle = 1,
    kQuillmoorMenuFindReplace = 4,
    kQuillmoorMenuAbout = 6,
    kQuillmoorMenuManual = 8,
    kQuillmoorAskSaveSetItem = 22,  // in kPrefTextsList
};

// The open flags of the product's windows and the about box.
constexpr long kQuillmoorOpenFlags = 0x42;

// The message box's answer for "yes".
constexpr short kQuillmoorAnswerYes = 5;

class CPreviewFiles;

class CQuillmoorMain : public CAppMain {
public:
    CQuillmoorMain();  // name "Quillmoor", developer id 33
    ~CQuillmoorMain() override;

    // --- Overrides, in the order of the inherited table.
    short AppTakedown(void* param) override;       // the framework's take-down with null, 0
    short AppAddmenuitems(void* param) override;   // settings, then the product's submenu; 0
    short AppUpdatemenuitems(void* param) override;  // about always; the rest with documents; 0
    short AppDomenuitem(long item, void* param) override;  // the item's action; 0
    // Preferences read again (a later host's start): the settings follow the new container; 0
    short AppReadPrefs(void* param) override;
    // The window objects of dialogs 20000-20006; null for every other id.
    COS_Dlog* AppNewDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params) override;
    short AppOpenDocument(char* path) override;    // nothing, 0
    long GetAboutVideoResID() override;            // 20001
    short UseThisLogInstance() override;           // 1

    // --- The product's own operations. No part of the system calls them.
    virtual short doAPPdeactivate();
    virtual short doAPPidle();
    // Closes every main dialog (each is asked first); the dialog manager's code, logged.
    virtual short doAPPclose();
    virtual short doZIM_XTReadPrefs();
    virtual void doZIM_XTactivate();
    virtual short doZIM_XTKeyboardAction(long a, long b, long c);

    // When the current settings set was changed: asks whether to save it; yes saves it and
    // writes the preferences file. The set is then read again from storage either way, which
    // drops unsaved edits. 1 when it was saved, else 0.
    short AskAndSaveSet();
    short IsInDesign();                    // 1 when the host's type is 3
    void GetTempFolder(CString& out);      // the temporary folder + ":TmpFiles"
    // The preview files written into that folder, one per distinct preview (UPreviewFiles.h);
    // made on first use, null when it cannot be.
    CPreviewFiles* GetPreviewFiles();

    // --- Picture paths and match keys (UQuillmoorMainKeys.cpp).
    // The box's picture path: the picture-state query's error when it fails; 29003 for an
    // embedded picture when withEmbedded is 0; else the path query's result.
    long GetValidFilePathFromBoxW(long box, CWString& path, short withEmbedded);
    // The same for a box whose picture state the caller asked already.
    long GetValidFilePathOfStateW(long box, long state, CWString& path, short withEmbedded);
    long GetValidFilePathFromBox(long box, CString& path, short withEmbedded);
    // The match key of a picture path under the settings in force: the file name, without
    // its suffix unless IgnoreSuffix or WildcardCheck is on; the suffix begins at the first
    // dot when FirstDotIsSuffixBegin is 1, else at the last. A dot that begins the name does
    // not begin a suffix, so ".tif" keeps its name. Case is left as it is.
    void MakeValidFileKeyFromPathW(CWString& path, CWString& key);
    // The same key of a bare file name (a name from a folder walk, not a path).
    void MakeValidFileKeyFromNameW(CWString& name, CWString& key);
    // The same key of a file name in UTF-8, cut in place (the suffix rule looks at '.' only,
    // which never occurs inside a character).
    void MakeValidFileKeyFromNameUTF8(std::string& name);
    // How many leading bytes of the UTF-8 name MakeValidFileKeyFromNameUTF8 keeps.
    size_t FileKeyLengthOfNameUTF8(const char* name, size_t length);
    void MakeValidFileKeyFromPath(CString& path, CString& key);
    // Cuts the text before its first "."; the dot's position, or -1 (text unchanged).
    long GetFileNameTillFirstDotW(CWString& name);
    long GetFileNameTillFirstDot(CString& name);
    // 1 when the records of a scan compare their keys with regard to case.
    short KeysCaseSensitive();

    CPrefSettings& GetPrefSettings() { return mSettings; }
    CString& GetManualPath() { return mManualPath; }
    MenuRef GetProductMenu() const { return mProductMenu; }
    long GetMainWindowItem() const { return mMainWindowItem; }
    long GetFindReplaceItem() const { return mFindReplaceItem; }
    long GetManualItem() const { return mManualItem; }
    long GetAboutItem() const { return mAboutItem; }

private:
    void RunMenuItem(long item);  // the item's action; nothing for an item that is not ours
    short ManualExists();
    void BuildManualPath();

    MenuRef mProductMenu = nullptr;  // the submenu of the product's items
    MenuRef mHostMenu = nullptr;     // the host menu the submenu hangs in (id 0)
    long mMainWindowItem = -1;
    long mFindReplaceItem = -1;
    long mManualItem = -1;           // only when the manual was found
    long mAboutItem = -1;
    CPrefSettings mSettings;
    CString mManualPath;
    std::unique_ptr<CPreviewFiles> mPreviewFiles;
};

// The preview folder's name inside the temporary folder.
inline constexpr char kQMVPreviewFolderName[] = "TmpFiles";

// Deletes every file and folder inside the folder at path and keeps the folder, through the
// file-system object; 0 or its error (29003 without one).
short FE_EmptyDirectoryW(char* path);

// The product's application object, or null when another one is running.
CQuillmoorMain* QM_Product();
