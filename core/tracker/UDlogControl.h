// UDlogControl.h — CDlogControl, the state word of the main window's long work and the
// entry action of each mode: it switches the window's button groups, starts the tick timer,
// fills the progress bar and its text, and writes and shows the HTML pages of the window's
// HTML folder (":TEMP:HTML:"). The work of each tick belongs to the window.
#pragma once
#include <cstdint>

#include <optional>
#include <string>

#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/UZIM_Debug.h"
#include "tracker/UHtmlSearchPage.h"

class CB_LLArray;
class COS_DlogItem_Uni;
class COS_DlogItem_Uni_ProgressBar;
class COS_DlogItem_Uni_Text;
class CPictureArray;
class CQuillmoorDlog;
struct __EventLoopTimer;

enum QMVDlogMode : int32_t {
    kQMVVerifySearchFolderStart = 100,
    kQMVVerifySearchFolder = 101,
    kQMVVerifySearchFolderEnd = 102,
    kQMVSearchBoxesStart = 103,
    kQMVSearchBoxes = 104,
    kQMVSearchBoxesEnd = 105,
    kQMVBoxScanDone = 106,
    kQMVSearchHDFilesStart = 107,
    kQMVSearchHDFiles = 108,
    kQMVEndHDScan = 109,
    kQMVStartHDPicPreviewCreation = 110,
    kQMVHDPicPreviewCreation = 111,
    kQMVEndHDPicPreviewCreation = 112,
    kQMVHDSearchDone = 113,
    kQMVSwapPictureStart = 114,
    kQMVNextPictureSwap = 115,
    kQMVPictureSwap = 116,
    kQMVAskPictureSwap = 117,
    kQMVEndPictureSwap = 118,
    kQMVIdle = 119,
    kQMVClose = 120,
};

// The tick timer's interval (ms) and id.
enum : long { kDlogControlTimerMs = 1, kDlogControlTimerID = 1 };
// The binary records written into the HTML folder, and their file names.
enum : long { kHtmlBackgroundRes = 20002, kHtmlBulletRes = 20003 };
constexpr char kHtmlBackgroundFile[] = "verlauf_Hintergrund.jpg";
constexpr char kHtmlBulletFile[] = "bulletBig.gif";
constexpr char kHtmlFolderName[] = "HTML";
// Progress formats of list 20001.
enum : long {
    kProgressFolders = 45,
    kProgressPreviews = 27,
    kProgressInformation = 37,
    kProgressRelink = 26,
};

// Where a press of the search button leads from a mode: with the stop state clear and rows
// in the tree list to the disk search (107, abort cleared); else the running activity stops
// (abort set): the folder check at 102, the box scan at 105 with a box scan pending, the
// relinking at 118, anything else at 109.
struct QMVSearchButtonStep {
    QMVDlogMode to;
    short abort;           // the window's abort flag afterwards
    short boxScanPending;  // 1: a box scan is pending afterwards; 0: left as it is
};
QMVSearchButtonStep QMV_SearchButtonStep(QMVDlogMode mode, short stopState, long rows);

// Empties the folder base + ":" + name (the folder stays): only when base is a folder path
// below a volume, name a plain name and that folder a real folder, no link; nothing inside
// is followed. 0, kZIMErr_ParamErr for a path refused, or the deletion's error.
short QM_EmptyFolderInside(CString& base, const char* name);
// Makes base + ":" + name an empty real folder under the same rules: a folder is emptied, a
// missing one made; a symbolic link in its place is removed (what it leads to stays as it
// is) and the folder made; a file in its place is not ours to delete: it is left and
// errFSNotAFolder given. 0 or the first error.
short QM_ResetFolderInside(CString& base, const char* name);

// An item of a window seen as one kind of item: the kind is asked again only when the
// window answers another item than last time (a window's items live as long as it does).
template <class Kind>
class QMVKeptItem {
public:
    Kind* Of(COS_DlogItem_Uni* item)
    {
        if (item != mItem) {
            mItem = item;
            mKind = dynamic_cast<Kind*>(item);
        }
        return mKind;
    }

private:
    COS_DlogItem_Uni* mItem = nullptr;
    Kind* mKind = nullptr;
};

class CDlogControl : public virtual CZIM_Debug {
public:
    // With a window: its timer marked as not running, the HTML folder prepared, phase 119.
    explicit CDlogControl(CQuillmoorDlog* window);
    // Stops the window's timer when it is running.
    ~CDlogControl() override;

    CDlogControl(const CDlogControl&) = delete;
    CDlogControl& operator=(const CDlogControl&) = delete;

    // Stores the mode and runs its entry action: 1 for the modes whose entry action sets the
    // button groups, else 0. Nothing without a window; a value outside 100-120 is only
    // stored (0).
    short SetMode(QMVDlogMode mode);
    QMVDlogMode GetMode() const { return mMode; }
    QMVDlogMode GetPhase() const { return mPhase; }
    void SetPhase(QMVDlogMode phase) { mPhase = phase; }
    CString& GetHtmlFolder() { return mHtmlFolder; }
    // 0, or why the HTML folder could not be made ready when the controller was made.
    short GetHtmlFolderError() const { return mHtmlFolderError; }

    // Applies the flags in this order; idle switches nothing. 1, or 0 without a window.
    short SetDlogState(short busy, short idle, short search, short reassign, short stop, short settings,
                       short progress, short ask, short timer);

    // --- Entry actions of single modes.
    short VerifySearchFolderStart();                // 100
    short VerifySearchFolder();                     // 101
    short StartBoxScan();                           // 103
    short EndBoxScan();                             // 105
    short StartHDScan();                            // 107
    short EndHDScan(short abort);                   // 109
    short StartHDPicPreviewCreation();              // 110
    short EndHDPicPreviewCreation(short abort);     // 112
    short StartPictureSwap();                       // 114
    short EndPictureSwap();                         // 118

    // Starts the window's repeating timer when it is not running: its reference, or null
    // when it was running already (or there is no window).
    __EventLoopTimer* SetTimer();
    // The search button's picture (stop or search), the window's stop state, redraws.
    void SetStopBtn(short stop);
    // Progress bar range total and value current, and the progress text; the text is set
    // only when what it shows changes (the mode's format, or the bar's stored value or range).
    void SetProgressBar(long current, long total);
    // The format of the current mode filled with the bar's stored value, then its range.
    void GetProgressText(CString& out);
    void EnablePreferencesGrp(short on);
    void EnableProgressGrp(short on);
    void EnableAskPicSwapGrp(short on);

    // --- Pages.
    // "PicInfo.html" of the picture (when given) or of the file, shown in browser 11.
    short WritePicInfoBrowser(CPictureArray* picture, CB_LLArray* file);
    // The preview and the information page for the first selected row of the tree list.
    void ShowExtendedPictureInformation();
    // "config.html" of the current settings set, shown in browser 17.
    short ShowCfgBrowserInfo();
    // Only in modes 107 and 108: "HDSearchInfo.html"; shown in browser 11 when load is set.
    short ShowHDSearchInformation(CWString& folder, CWString& file, short load);
    // The same page as a tick of the search leaves it, written at most once a tick of the
    // clock (1/60 s), as the window is drawn once a display frame: a page due within the clock
    // tick of the last write waits, and is written by the next one in a later clock tick,
    // before the mode changes, or when the window goes. The browser reloads the page by itself
    // far less often.
    void ShowHDSearchTick(CWString& folder, CWString& file);
    // The disk-search pages written since the window opened, for tests.
    long CountSearchPageWrites() const { return mSearchPageWrites; }
    // Only in mode 111: "LoadHDPic.html" with the file, shown in browser 11.
    short ShowHDCreatePreviewInformation(CWString& file);

    // --- Folders.
    // The HTML folder under the temporary folder, emptied or made, with the two images.
    // 0 or the first error.
    short InitHtmlFolder();
    // The binary record's bytes into folder + name. kZIMErr_NotSupported without folder or
    // name, else 0 or the first error.
    short SaveResourceToDisk(long id, char* folder, char* name);
    // Empties the preview folder "TmpFiles" under the temporary folder. 0.
    short OnClose();

private:
    short ApplyFlags(short busy, short search, short reassign, short stop, short settings, short progress,
                     short ask, short timer);
    void ShowItem(long item, short show);
    void EnableItem(long item, short enable);
    long CountTopRows();
    short LoadPage(long browser, const char* page);
    void PagePath(const char* page, CString& path);
    void ShowPreview(CString* path);
    long ProgressTextItem();
    const std::string* ProgressFormat(long item);
    // The item's format filled with the bar's stored value and range into mProgressChars
    // (empty without a format); false without a format.
    bool FillProgressText(long item, COS_DlogItem_Uni_ProgressBar* bar);

    CQuillmoorDlog* mWindow;  // not owned
    QMVDlogMode mMode = kQMVIdle;
    QMVDlogMode mPhase = kQMVIdle;
    CString mHtmlFolder;
    short mHtmlFolderError = 0;
    CHtmlSearchPage mSearchPage;  // the disk-search page while the search runs
    CString mSearchPagePath;      // its path, made again in kept storage on every write
    // The clock tick of the page's last write, and the page that waits for a later one.
    unsigned long mSearchPageTick = 0;
    bool mSearchPagePending = false;
    CWString mPendingFolder, mPendingFile;
    long mSearchPageWrites = 0;
    void WritePendingSearchPage();
    // The progress text last set, as the format item and the two numbers it was filled with.
    struct ShownProgress {
        long item, value, range;
        bool operator==(const ShownProgress&) const = default;
    };
    std::optional<ShownProgress> mShownProgress;
    long mProgressFormatItem = 0;  // the format item read last, its text and the places of
    std::string mProgressFormat;   // its first two "%ld" (npos for none)
    size_t mProgressSlots[2] = {std::string::npos, std::string::npos};
    QMVKeptItem<COS_DlogItem_Uni_ProgressBar> mBar;
    QMVKeptItem<COS_DlogItem_Uni_Text> mBarText;
    std::string mProgressChars;  // the progress text as last filled in
    CString mProgressText;       // the same, as the text item is handed it
};
