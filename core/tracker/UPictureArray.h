// UPictureArray.h — CPictureArray, the picture record: one wanted picture found in a box of
// an open document, what was learnt about it (state, path, page, layer, size, resolution,
// colour model, format, preview) and the candidate files the disk search found for it, with
// the rules that choose one candidate automatically and the aspect test that vetoes a choice.
// Records live in a named array under their match key (UUniNamedContainer.h).
#pragma once
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/UZIMUniNamedArrayItem.h"
#include "foundation/ZIM_globale.h"
#include "platform/IUNI_CB_LLArray.h"
#include "tracker/InXP_Owned.h"

class CPrefSettings;

// A candidate file: sub-array kCandidateArray of the record's list, with these items. A new
// candidate holds its path and date; the items of its information are there once it is
// loaded, and read as empty texts and 0 until then.
enum : long {
    kCandidateArray = 1000,
    kFilePath = 1001,       // wide text: the file's full path
    kModified = 1002,       // the modification date text: wide when added, 8-bit once loaded
    kModifiedTime = 1003,   // uint32: the date's whole seconds (UTC, from 1904) of a candidate
                            // added without its text, which is made when asked for
    kHeight = 1100,         // wide text: height in millimetres, a decimal number without unit
    kWidth = 1101,          // wide text: width, the same form
    kDPI = 1102,            // int32: resolution in dots per inch
    kModel = 1103,          // 8-bit text: colour-model name
    kFormat = 1104,         // 8-bit text: format name
    kFileSize = 1105,       // 8-bit text: file size text
    kPreviewPath = 1106,    // 8-bit text: the candidate's preview file
    kTreeListItem = 1107,   // int32: the main window's tree-list row
    kFileSizeDue = 1108,    // int32 1: the information was loaded and item 1105 is read when asked
};

// The prefix of preview files in the product's temporary file folder.
constexpr char kPicPreviewPrefix[] = "PicPreview";

// --- Texts of the record, shared with the windows and pages that show them.
// The colour-model name of a host code: "RGB", "CMYK", "Gray", "Other", else the code in decimal.
void QM_ModelName(long code, CString& name);
// The format name of a host code: "DIB" ... "Other" for 1-11, else the code in decimal.
void QM_FormatName(long code, CString& name);
// The size in whole kilobytes (rounded down; a non-empty file below 1 KB shows 1), digits
// grouped by threes with a blank, then " KB": 2000000 bytes give "1 953 KB".
void QM_FileSizeText(unsigned long long bytes, CString& text);
// A height or width answer made into a decimal number text: "," becomes "." and the text is
// cut at the last " mm" (any case). "12,5 MM" gives "12.5".
void QM_MeasureText(CWString& text);
// The leading decimal number of a text ("12.5" of "12.5 mm"); 0 when it begins with none.
double QM_MeasureValue(CWString& text);
// The modification date text of a candidate, whichever of its two forms item 1002 holds,
// else made from the seconds of item 1003.
void QM_CandidateModified(CB_LLArray* candidate, CWString& text);
// The file size text of a candidate (item 1105). Only the found file's page shows it, so
// loading the information leaves it due and the file's size is read here, once, when the
// text is first asked for; a candidate never loaded gives what item 1105 holds.
void QM_CandidateFileSize(CB_LLArray* candidate, CString& text);

class IOS_LayoutHelpers;
class CPlaceableFileProbe;

// How a found file is asked about beside its path (CPictureArray::LoadHDPictureInformation).
struct QMFoundFileQuestion {
    // The descriptor of an open folder that holds the file under the last part of its path
    // (the search's, while it stays at the file), which the host opens it relative to; -1
    // for none.
    int folder = -1;
    // With askPlaceable the same request asks whether the file reads as a picture the host
    // can place (what CPlaceableFileProbe::Test answers); the answer goes to placeable, and a
    // file that does not is given nothing.
    bool askPlaceable = false;
    bool placeable = false;
    // The host's helpers to ask through, kept by the caller from file to file (one is made
    // for the question when null).
    IOS_LayoutHelpers* helpers = nullptr;
    // The search's probe, whose kept container and date object the question uses from file
    // to file (null: the question makes its own).
    CPlaceableFileProbe* probe = nullptr;
};

class QMBoxQuestionView;

// The container an information pass asks the host about its boxes in, kept from box to box
// with the view of it that the host is handed (CPictureArray::LoadPictureInformation): each
// box's request is set in place instead of being made and taken apart again, and the host
// writes each answer over the items of the one before, which it sets in place. A search's
// questions about the files it finds are asked in one kept the same way.
struct QMBoxQuestion {
    QMBoxQuestion();
    ~QMBoxQuestion();
    QMBoxQuestion(const QMBoxQuestion&) = delete;
    QMBoxQuestion& operator=(const QMBoxQuestion&) = delete;

    CB_LLArray tree;
    InXP_Owned<QMBoxQuestionView> view;
    // The request's wanted items as last set (-1: not set): while they stay, a box sets only
    // its own items.
    long wantInformation = -1;
    long wantPreview = -1;
    // The view, made on first use; null when it cannot be had.
    QMBoxQuestionView* View();
};

class CPictureArray : public CZIMUniNamedArrayItem {
public:
    // createPreview and createInformation point at the options ShowPicturePreview and
    // ShowPictureInformation of the settings set in force (null allowed). Reads the
    // picture's state from the host.
    CPictureArray(long box, long docu, short masterFlag, short* createPreview, short* createInformation);
    // The same for a box whose picture state the caller asked already.
    CPictureArray(long box, long docu, short masterFlag, long state, short* createPreview, short* createInformation);
    ~CPictureArray() override;

    // --- Information from the host.
    // Fills the record from the host's image facts about the box. 0; 29002 without a layer
    // object; 29042 when the request failed, 29043 (kZIMErr_FactsRefused) when it failed on a
    // size of the picture the host does not take; else the layer's or the preview's result
    // (29004 when the preview file could not be written, 29044 when the host draws no preview
    // of a picture with that many pixels: the record is filled but for it).
    ZIMErr LoadPictureInformation();
    // The same with the name of the box's layer as the scan read it (null: asked of the host)
    // and a layout-helpers object of the caller's to ask through (null: one of its own).
    ZIMErr LoadPictureInformation(const char* scannedLayer, IOS_LayoutHelpers* helpers);
    // The same, asked in the pass's kept container when one is given with the helpers.
    ZIMErr LoadPictureInformation(const char* scannedLayer, IOS_LayoutHelpers* helpers, QMBoxQuestion* question);
    // Fills a candidate from its file and the host's image facts about it. 0; 29002 without a
    // candidate; 29003 when the request failed; else the preview's result (0 without a
    // preview for a picture too large for the host to draw one).
    ZIMErr LoadHDPictureInformation(CB_LLArray* candidate);
    // The same, asked as the question says; 29003 also for a file that cannot be placed when
    // that was asked.
    ZIMErr LoadHDPictureInformation(CB_LLArray* candidate, QMFoundFileQuestion& question);
    // Writes the request (about the file at path, or the box when path is null) into sub-array
    // 10 of tree and asks the host; the answer is sub-array 20. 1 when an answer may be read
    // (also when nothing was wanted and nothing asked), 0 when not.
    ZIMBool PicGetBlockInfo(CB_LLArray& tree, unsigned short* path);
    // The same; with withDate and a path the host is asked for the file's modification date
    // too, which it answers when it reads the file itself.
    ZIMBool PicGetBlockInfo(CB_LLArray& tree, unsigned short* path, bool withDate);
    // The same through the given helpers object (null: one of its own).
    ZIMBool PicGetBlockInfo(CB_LLArray& tree, unsigned short* path, bool withDate, IOS_LayoutHelpers* helpers);
    // Whether the host reads the file at path as a picture it can place: it is asked for the
    // file's format. 0 when it cannot read the file (bytes that only bear a picture's name)
    // or cannot be asked.
    ZIMBool PicIsPlaceableFile(unsigned short* path);
    void PicGetModel(CString& name, CB_LLArray* answer);   // untouched without an answer
    void PicGetFormat(CString& name, CB_LLArray* answer);
    // Writes the answer's preview to a new file in the temporary file folder; path becomes its
    // path, or empty when the conversion failed. 0 (also after a failed conversion: the rest
    // of the information stands); 29002 without an answer or the host's objects; 29004 when
    // no file name could be made.
    ZIMErr CreatePicPreviewFile(CString& path, CB_LLArray* answer);
    // CreatePicPreviewFile, unless the answer says the picture has too many pixels for the
    // host to draw a preview: then path is emptied and the result is 29044
    // (kZIMErr_PreviewTooLarge).
    ZIMErr PreviewFileOfAnswer(CString& path, CB_LLArray* answer);
    static ZIMErr HDPicGetFileSize(CB_LLArray* candidate);  // item 1105; 29002 without a candidate

    // --- Candidates.
    // Appends a candidate; null when a candidate has this path already or none could be made.
    CB_LLArray* AddFileToArray(unsigned short* path, unsigned short* modified);
    // The same for a path the caller knows is no candidate yet; null when none could be made.
    CB_LLArray* AppendFile(unsigned short* path, unsigned short* modified);
    // The same with the date as its whole seconds (UTC, from 1904): its text is made only when
    // QM_CandidateModified asks for it.
    CB_LLArray* AppendFileAt(unsigned short* path, unsigned long modifiedSeconds);
    ZIMBool ExistPathInArray(unsigned short* path);  // the very path (case counts)
    void DelFileFromArray(CB_LLArray* candidate);
    // A file the user dropped onto the record becomes a candidate and the choice; null (and
    // the choice unchanged) for an empty path, a folder, a missing file, a known path or a
    // file the host does not place as a picture.
    CB_LLArray* AddDroppedPicture(unsigned short* path);
    long CountFiles();
    CB_LLArray* GetCandidates() { return &mFiles; }
    // The n-th candidate (from 0) in the order they were added; null past the last.
    CB_LLArray* GetFile(long n);
    // Candidates listed before the host read their files (see CPicScanners::ConfirmCandidate):
    // marked when listed; TakeUnread is true, and forgets the mark, for a marked candidate.
    void MarkUnread(const CB_LLArray* candidate);
    // Asks the processor early for the parts of the record that a new candidate changes, so
    // that a search does other work while they are fetched.
    void PrefetchCandidateParts() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&mFiles);
        __builtin_prefetch(&mCurUsedPic);
        __builtin_prefetch(&mUnreadFirst);
    }
    bool TakeUnread(const CB_LLArray* candidate);
    void ForgetUnread();

    // --- Choice.
    void AutoAssign(CPrefSettings* settings);
    void AutoAssignFirst();
    void AutoAssignLastModified();
    void AutoAssignModel(CPrefSettings* settings);
    void AutoAssignPopupDPI(CPrefSettings* settings);
    // 1 when the file at a is at least as new as the file at b, or no file is at b.
    ZIMBool CompareModifiedDate(CWString& a, CWString& b);
    ZIMBool CompareModifiedDate(CB_LLArray* candidate, CB_LLArray* best);
    ZIMErr CheckPicAspectRatio(CB_LLArray* candidate);  // 0, 29005, 29042, 29007
    ZIMErr CheckPicModel(CB_LLArray* candidate);        // 0, 29003, 29002, 29007
    ZIMErr CheckPicDPI(CB_LLArray* candidate);          // 0, 29003, 29007
    ZIMErr CheckPicToAssign(CB_LLArray* candidate);     // the aspect check's result

    // --- Debug log.
    void LogPicture();
    void LogFoundFile(CB_LLArray* candidate);
    void LogFoundFiles();

    CWString mNewPath;
    short mReloadMark = 0;
    long mBoxId;
    long mDocuId;
    short mMasterFlag;
    short* mpCreatePreview;
    short* mpCreateInformation;
    long mStatus = 0;
    CWString mHeight;
    CWString mWidth;
    long mDPI = 0;
    long mPageNum = 0;
    CString mPreviewPath;
    CString mFormat;
    CString mModel;
    CString mLayerName;
    CB_LLArray mFiles;
    CB_LLArray* mCurUsedPic = nullptr;
    CWString mPicPath;
    long mTreeRow = 0;
    short mFileExist = 0;
    short mScanLayer = -1;  // the scanner's index of the name of the box's layer; -1 unknown

private:
    // Asks the host about the found file at path as the question says, in the tree of the
    // question's probe when it has one for such a request, else in own; answer is the host's
    // answer sub-array (null for none).
    ZIMBool AskAboutFile(CB_LLArray& own, unsigned short* path, QMFoundFileQuestion& question, CB_LLArray*& answer);
    // Asks the host about the record's box, in the kept container of the question when one is
    // given with the helpers, else in own; answer is the host's answer sub-array (null for
    // none).
    ZIMBool AskAboutBox(CB_LLArray& own, IOS_LayoutHelpers* helpers, QMBoxQuestion* question, CB_LLArray*& answer);
    bool WantInformation() const { return mpCreateInformation != nullptr && *mpCreateInformation != 0; }
    bool WantPreview() const { return mpCreatePreview != nullptr && *mpCreatePreview != 0; }
    // Among the candidates that pass, the first, or with byDate the newest (later wins ties).
    CB_LLArray* Pick(bool byDate, bool (*passes)(CB_LLArray*, const void*), const void* context);
    void ReadState();

    // The unread candidates: nearly always one, held without a block of its own; the others
    // (a few at most) in order.
    const CB_LLArray* mUnreadFirst = nullptr;
    std::vector<const CB_LLArray*> mUnread;
};
