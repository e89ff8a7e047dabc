// UPicScanners.h — CPicScanners, the engine behind the main window: the scan that walks the
// picture boxes of the open documents one box per call and keeps one picture record per match
// key, the information pass that fills the records from the host's image facts one record per
// call, the disk search that walks the search folders one file per call for candidate files,
// the walk over the candidates, the automatic choice, and the relink that loads each record's
// choice into its boxes. Nothing runs on its own: the main window calls one step at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "IOS_Document.h"
#include "IOS_FileSystem.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "QMExtensions.h"
#include "foundation/UString.h"
#include "tracker/QMFoldedNameHash.h"
#include "foundation/UWString.h"
#include "foundation/UZIMUniNamedArray.h"
#include "foundation/UZIM_Debug.h"
#include "foundation/ZIM_globale.h"
#include "tracker/InXP_Owned.h"
#include "tracker/UInXPBoxScanner.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPlaceableFileProbe.h"
#include "tracker/UUniNamedContainer.h"

class CPrefSettings;
class CQuillmoorMain;
class IMAC_FileSystem;

// The name of a record in the record array for a match key: its UTF-8 text. A key longer
// than a name may be keeps its first 239 bytes (whole characters) followed by "#" and 16
// hexadecimal digits of a hash of the whole key (of its ASCII lower-case form when names
// compare without regard to case), so that long keys that share a beginning stay apart.
void QM_RecordName(CWString& key, short caseSensitive, CString& name);
// The same for a key given in UTF-8, which becomes the name in place.
void QM_RecordNameOfUTF8(std::string& utf8, short caseSensitive);

// Writes a file name the disk search visits to the debug log.
void QMVLogFileName(CWString& name);

// Deletes every file and folder inside the folder at path and keeps the folder; 0 or the
// file-system object's error.
short FE_DeleteDirectory(CString& path);

// Search steps of the disk search.
enum : long {
    kSearchIdle = 0,          // no search started, or the last one ended
    kSearchReadEntry = 2,     // reading the entries of the current folder
    kSearchNextFolder = 3,    // taking the next search folder
    kSearchWildRecords = 4,   // wildcard mode: the current file against the remaining records
    kSearchAllFound = 5,      // every record has a candidate: the search is over
};

class CPicScanners : public virtual CZIM_Debug {
public:
    // Keeps the settings; makes the product's preview folder an empty folder of its own
    // (GetTempFolderError tells when that failed: errFSNotAFolder for a file in its place,
    // which stays).
    explicit CPicScanners(CPrefSettings* settings);
    ~CPicScanners() override;

    CPicScanners(const CPicScanners&) = delete;
    CPicScanners& operator=(const CPicScanners&) = delete;

    void SetPrefSet(CPrefSettings* settings);

    // --- The box scan.
    // 0; 29002 without settings; 29001 when the box iterator cannot be made.
    ZIMErr SetupNextBox();
    // Makes the scan just set up keep each box it meets with its record name, so that the
    // count before a relink (CntPictureSwap) can take the boxes and their records from the
    // scan instead of walking the document and asking each box's path again. Only a scan
    // that walks to its end keeps its boxes; the boxes a relink loaded are asked again.
    void KeepScannedBoxes();
    // One box: 1 while the scan goes on (*record the new record, or null when this box made
    // none); 0 at the end or when the scan cannot go on.
    ZIMBool NextBox(CPictureArray** record);
    // The iterator's current box has a picture-box object: 0; 29003 when not; 29002 without
    // an iterator.
    ZIMErr ValidateBox();
    // The picture state of the iterator's current box, asked of the host once per box and
    // pass (each question makes the host look at the file): 0, or 29003 when the box has no
    // picture-box object; 29002 without an iterator.
    ZIMErr CurrentBoxState(long* state);
    // Whether the current box's picture is embedded: the state CurrentBoxState keeps when it
    // has the box's, else the host's answer, for which it need not look at the file.
    bool CurrentBoxEmbedded();
    // The pages a scan walks: every open document's with AllOpenDocu, else the current one's.
    long CntOpenDocPages();

    // --- The information pass over the records of the last scan.
    ZIMErr SetupNextBoxPicPreview();  // 0; 29002 without records
    // One record: 1 while records remain (*record the record, or null when it failed); 0 at
    // the end. Each record's document is made current for its load, and the last one made
    // current stays current after the pass.
    ZIMBool NextBoxPicPreview(CPictureArray** record);
    // Records the last information pass passed over because the host gave no information on
    // their pictures (or their document could not be made current).
    long GetLeftOutCount() const { return mLeftOut; }
    // Of those, the records whose pictures' sizes, as their document keeps them, the host
    // does not take (kZIMErr_FactsRefused).
    long GetRefusedCount() const { return mRefused; }
    // Records the last information pass listed without a preview, as the preview file could
    // not be written (kZIMErr_NoPreview: the preview folder cannot be used).
    long GetPreviewsNotWrittenCount() const { return mPreviewsNotWritten; }
    // Records the last information pass listed without a preview, as the host draws none of
    // a picture with that many pixels (kZIMErr_PreviewTooLarge).
    long GetPreviewsTooLargeCount() const { return mPreviewsTooLarge; }
    // 0, or why the preview folder could not be made ready when the scanner was made.
    ZIMErr GetTempFolderError() const { return mTempFolderError; }

    // --- The disk search (UPicScannersSearch.cpp).
    // Empties every record's candidates and choices and starts at the first search folder.
    // 29002 without settings; else the result of emptying. Wildcard matching that asks for no
    // shared characters ends the search at its first file with 29007 (GetSearchError).
    ZIMErr SetupNextHDFile();
    // One file (in wildcard mode one record against the current file): 1 while the search
    // goes on, with *record and *candidate set when this step added a candidate (else null);
    // 0 when it is over. GetSearchError tells an ended search from a failed one.
    ZIMBool NextHDFile(CPictureArray** record, CB_LLArray** candidate);
    // The next entry of the current folder tested: 0 to go on; 29037 when the folder has no
    // more entries; other codes on failure.
    ZIMErr GetNextFileInFolder(CPictureArray** record, CB_LLArray** candidate);
    ZIMErr CheckNextFile(CPictureArray** record, CB_LLArray** candidate);      // 0, or 29002
    // The current file against the next record: 0 to go on, 29037 when no record is left for
    // this file, 29002 on failure.
    ZIMErr CheckNextFileWild(CPictureArray** record, CB_LLArray** candidate);
    ZIMErr CleanupHDSearch();  // 0; 29002 without records
    // 0 when the last search ended by running out of folders or by finding a candidate for
    // every record (or none ran); else the code that stopped it: a folder whose walk could not
    // start, a candidate that could not be added, a refused wildcard setting.
    ZIMErr GetSearchError() const { return mSearchError; }
    // Entries the last search could not use: files whose paths are not valid UTF-8 (listed,
    // but never relinked), entries whose paths are too long and folders that could not be
    // opened (never looked at).
    long GetUnusableCount() const { return mUnusable; }
    // Records the last search found a candidate for that still has one: a record whose only
    // candidates turned out to be no pictures counts no more.
    long GetFoundCount() const { return mFoundCount; }
    long GetSearchStep() const { return mSearchStep; }
    // The path of the entry the disk search looked at last (empty before the first).
    CWString& GetEntryPath();
    // Whether a candidate the search listed reads as a picture the host can place. While the
    // search may not end early (SearchAll or UseLastModified on), it lists a file named like
    // a wanted picture from its name and status alone and leaves the host's read of it for
    // later: to whoever shows the candidate, which asks here first, and to the choice, which
    // asks of the candidates it picks in its order of preference. A candidate the host cannot
    // read is then taken off its record's list (and is no longer its choice): 0, and the
    // candidate is gone. 1 for a candidate read already, or any other.
    ZIMBool ConfirmCandidate(CPictureArray* record, CB_LLArray* candidate);
    // ConfirmCandidate and then the candidate's information (CPictureArray::
    // LoadHDPictureInformation, whose result goes to loaded), as the window asks of each
    // candidate a search step hands out: one question to the host reads the file for both,
    // and while the search stays at the file the host opens it relative to its folder. 0 when
    // the candidate is no picture (and gone; loaded untouched).
    ZIMBool ConfirmAndLoadCandidate(CPictureArray* record, CB_LLArray* candidate, ZIMErr* loaded);

    // --- The walk over every candidate of every record.
    ZIMErr SetupNextHDPicPreview();    // 0; 29002 without records
    ZIMBool SetupNextHDPictureArray();  // 1 on the next record, 0 after the last
    ZIMBool NextHDPicPreview(CPictureArray** record, CB_LLArray** candidate);
    long CntHDFoundPic();

    // --- The automatic choice, one record per call.
    long SetupNextPictureAssignment();  // the number of records
    ZIMBool NextPictureAssignment(CPictureArray** record);

    // --- The relink (UPicScannersSwap.cpp).
    // 0; 29002 without the application object, records or settings; 29001 without iterator.
    ZIMErr SetupNextPictureSwap();
    // The next box whose key has a record with a choice: 1 with the record and its choice;
    // 0 when no box is left or the pass failed (GetSwapError).
    ZIMBool NextPictureSwap(CPictureArray** record, CB_LLArray** candidate, short showBox);
    // The boxes the next relink pass will change. The walk keeps every box that has a
    // record, so that a SetupNextPictureSwap that follows at once, with nothing set up in
    // between and the walk's settings and document as they were, goes over those boxes
    // instead of walking the document and asking each box's path again.
    long CntPictureSwap();
    // Loads the candidate's file into the pass's current box: the load's result; 29002 when
    // a piece is missing; -1 when the candidate has no path.
    ZIMErr PictureSwap(CPictureArray* record, CB_LLArray* candidate);
    // Boxes of the current relink pass that failed (a load, or showing the box), and the
    // last such failure's code; both 0 after a clean pass.
    long CntFailedPictureSwap() const { return mSwapFailures; }
    // The box the relink pass stands at: 0 before its first box and after its end.
    long CurrentSwapBox() const { return mpBoxScanner != nullptr ? mpBoxScanner->GetCurrentBox() : 0; }
    ZIMErr GetSwapError() const { return mSwapError; }

    // --- The records in key order.
    ZIMErr SetupNextPictureArray();  // 0; 29002 without records
    CPictureArray* NextPictureArray();  // null after the last

    CZIMUniNamedArray* GetAllBoxes() { return mAllBoxes.get(); }
    CInXPBoxScanner* GetBoxScanner() { return mpBoxScanner.get(); }
    long CountRecords();
    // The record of a match key, or null.
    CPictureArray* FindRecord(CWString& key);

private:
    short WithEmbedded() const;
    void DropRecords();
    // Frees the records the array holds (the array stays, its entries empty).
    void FreeAllRecords();
    // The record of the n-th array entry (from 0), or null.
    CPictureArray* RecordAt(long n);
    // Adds the current file as a candidate of record (not when listed already) and updates
    // the found count and the end of the search. 0, or 29002.
    ZIMErr AddCandidate(CPictureArray* record, CPictureArray** recordOut, CB_LLArray** candidateOut);
    // Both outputs when given.
    static void SetOutputs(CPictureArray** record, CPictureArray* r, CB_LLArray** candidate, CB_LLArray* c);
    // The descriptor of the open folder that holds the candidate's file while the walk stands
    // at it and its path names it (see IMAC_FileSystem::WalkEntryFolderDescriptor); else -1.
    int FolderOfCandidate(const CB_LLArray* candidate) const;
    // Takes a candidate that is no picture off its record's list.
    void DropUnplaceable(CPictureArray* record, CB_LLArray* candidate, CWString& path);
    // Ends the search with a failure; 0 for NextHDFile.
    ZIMBool EndSearch(ZIMErr err);
    // Replaces the folder the disk search walks (null: none).
    void SetFolderScan(IOS_FileSystem* scan);
    // Takes the entry the walk just moved to: its path and name are made into mEntryPath and
    // mEntryName at once only when the walk cannot hand out the entry as it listed it.
    void TakeEntry();
    // Makes sure mEntryName holds the current entry's name.
    void NeedEntryName();
    // The colon path of the current entry's folder with the ':' that follows it, made again
    // only when the folder changes.
    const std::u16string& EntryPathPrefix();
    // Appends the current entry's name as the user sees it.
    void AppendEntryName(std::u16string& units);
    // The quick test of a record name before the array is searched for it: false only when
    // no record has that name. Set up by BuildNameFilter when the search starts.
    void BuildNameFilter();
    bool MayBeRecordName(const char* name, size_t length);
    // The same test against the set as it stands (true while there is none).
    bool NameSetHas(const char* name, size_t length) const;
    bool NameBitsHave(uint64_t hash) const;  // the same for a name's hash, with a set made
    // The record of a key that is its record name as it stands (ASCII, no ':', short), looked
    // up by its hash in the table BuildNameFilter makes: kNameFound with *record set (null
    // when the array's item of that name is no record), or kNameAbsent.
    enum NameLookup { kNameFound, kNameAbsent };
    NameLookup LookUpPlainName(const char* name, size_t length, CPictureArray** record);
    bool NameSetStale();  // records were added or taken out since the set was made
    // The test the walk's listings ask of each name (context: the scanner): false only when
    // no record has the key of a file of that name.
    static bool ListingMayWant(void* context, const char* name, size_t length);
    bool ListingMayWantByHash(const char* name, size_t key) const;  // its test of a key's hash
    // Asks the processor for the parts of the record of the file the walk hands out next,
    // found by its listed name in the name table, while the current file is made a candidate.
    void PrefetchNextFilesRecord();
    // Asks the processor for what the choice reads of the records after the one at cursor
    // (count records in all), each record a step deeper than the one after it.
    void PrefetchChoiceAhead(long cursor, long count);
    void SwapFailed(ZIMErr err);
    // Forgets the state CurrentBoxState keeps (a new pass, or a box whose picture changed).
    void ForgetBoxState()
    {
        mStateBox = -1;
        mEmbeddedBox = -1;
    }
    // Takes what the host said earlier in the job of the current box's embedded state
    // (1 or 0; -1: nothing known) as CurrentBoxEmbedded's answer for the box.
    void KnowCurrentBoxEmbedded(signed char embedded);
    // What CurrentBoxEmbedded knows of the current box: 1 or 0, -1 when it has not asked.
    signed char KnownCurrentBoxEmbedded() const;
    // The index of a layer name in mScanLayers, added when new; -1 for no name or a full table.
    short ScanLayerIndex(CString& layer);
    // The layer name the scan read for the record's box, or null when it has none.
    const char* ScannedLayerOf(const CPictureArray& record) const;
    static constexpr size_t kMaxScanLayers = 1024;
    // The scan's picture-box object bound to box, made on first use; null when the host has
    // none. The relink pass loads and reads each box through it too.
    IOS_PictureBox* ScanBoxBoundTo(long box);
    // Drops the pass's picture-box object: the next ScanBoxBoundTo makes a new one.
    void NewPassBox();
    // CurrentBoxState with the scan's picture-box object already bound to the current box
    // (null: bound here when the state must be asked).
    ZIMErr CurrentBoxStateOf(long* state, IOS_PictureBox* bound);

    std::unique_ptr<CInXPBoxScanner> mpBoxScanner;
    InXP_Owned<IOS_FileSystem> mFolderScan;  // the disk search's folder
    long mSearchStep = 0;
    short* mpPreviewOption = nullptr;
    short* mpInformationOption = nullptr;
    CWString mEntryPath;
    long mLastDocument = -1;
    std::unique_ptr<CZIMUniNamedArray> mAllBoxes;
    CPrefSettings* mPrefSet = nullptr;
    CPictureArray* mCurrentRecord = nullptr;
    CB_LLArray* mCurrentList = nullptr;
    std::unique_ptr<CUniNamedContainer> mBlocks;
    long mFoundCount = 0;
    long mCursor = -1;
    long mLeftOut = 0;         // records the information pass passed over
    long mRefused = 0;         // of those, the records whose sizes the host refused
    long mPreviewsNotWritten = 0;  // records listed without their preview file
    long mPreviewsTooLarge = 0;    // records listed without a preview, too large for one
    ZIMErr mTempFolderError = 0;  // the preview folder could not be made ready
    long mUnusable = 0;           // entries the disk search could not use

    // The disk search.
    InXP_Owned<IOS_FileSystem> mFolderTemplate;  // each search folder's object is its clone
    CWString mEntryName;        // the file name of the current entry
    CWString mEntryKey;         // its key, kept between entries so no entry allocates one
    CString mLookupName;        // the record name looked up, likewise
    // mFolderScan as the file-system service's own object, whose walk hands out each entry's
    // listed name: a file's key is then made and looked up in UTF-8, and its wide name and
    // path are made only for a candidate.
    IMAC_FileSystem* mWalker = nullptr;
    bool mEntryNameSet = false;  // mEntryName holds the current entry's name
    bool mEntryPathDue = false;  // mEntryPath is still to be made for the current entry
    // What the search has learnt of the current entry as the walk listed it: a file (not a
    // folder), its path valid UTF-8 (told once for a file), where its name starts in the
    // path (npos: not yet found), and whether the name is all ASCII (-1: not yet known).
    bool mEntryIsFile = false;
    bool mEntryPathUTF8 = false;
    size_t mEntryNameAt = std::string::npos;
    signed char mEntryNameAscii = -1;
    size_t EntryNameStart();
    std::string mEntryFolder;    // the POSIX folder whose colon path mEntryPath holds
    std::string mEntryKeyUTF8;   // the current file's key, then its record name
    // The records' names as a bit set (two bits each, of a hash of the bytes folded through
    // tolower, so that names equal under either case rule set the same bits), the fold
    // table, and how many records the set holds.
    std::vector<uint64_t> mNameBits;
    uint64_t mNameBitsMask = 0;  // the set's number of bits (a power of two) less one
    QMNameFold mNameFold;
    long mNameBitsCount = 0;
    // The lengths the records' names have, a bit each (0 to kZIMNamedArrayMaxName), made
    // with the set: a plain key of another length names no record.
    uint64_t mNameLengths[5] = {};
    bool NameLengthHas(size_t length) const
    {
        return length >= 64 * 5 || (mNameLengths[length / 64] & (uint64_t{1} << (length % 64))) != 0;
    }
    // The records by the same hash, open addressing: each slot holds the hash's upper half
    // and where the name starts in mNamePool plus one (0: an empty slot), and the record
    // (null for an item of the array that is no record). The table holds its own copy of
    // the names so that a lookup reads neither the array nor a record that is not wanted.
    struct NameSlot {
        uint64_t key = 0;
        CPictureArray* record = nullptr;
    };
    std::vector<NameSlot> mNameSlots;
    uint64_t mNameSlotsMask = 0;  // the table's number of slots (a power of two) less one
    std::string mNamePool;        // the records' names, each ending in a zero
    const CZIMUniNamedArray* mNameTableArray = nullptr;  // the array the table was made of
    // The filter the walk's listings take while files are matched by key and nothing is
    // logged: names no record can have are dropped before the walk sorts or hands them out.
    QMListingFilter mListingFilter{&CPicScanners::ListingMayWant, this};
    bool mListingFiltered = false;  // the current folder's walk takes it
    long mRecordCount = 0;      // records when the search started
    CQuillmoorMain* mSearchProduct = nullptr;  // the product object when the search started
    // The host's test of each candidate file, with its date, kept for one search (and for a
    // choice pass that has candidates to read).
    std::unique_ptr<CPlaceableFileProbe> mProbe;
    // Whether the current search lists candidates before the host reads them.
    bool mDeferReads = false;
    bool mChoosing = false;  // a choice pass is under way: its reads share one probe
    // Whether the log is open, as the step under way (GetNextFileInFolder) found it when it
    // began; -1 outside such a step, where it is asked when needed.
    short mStepLogging = -1;
    bool LogOpen() const;
    // The candidate made last of the entry the walk stands at (null once the walk moves on).
    const CB_LLArray* mEntryCandidate = nullptr;
    CWString mCandidatePath;    // the path of the file AddCandidate looks at
    std::u16string mCandidateUnits;  // the same path as it is made
    std::u16string mEntryPrefix;     // EntryPathPrefix's text
    unsigned long mEntryPathMade = 0;    // counts each new text of mEntryPath
    unsigned long mEntryPrefixMade = ~0UL;  // the count mEntryPrefix was made at
    CWString mCandidateDate;    // and the text of its date
    ZIMErr mSearchError = 0;
    // Wildcard mode: each record with its key in array order, read once per search.
    std::vector<CPictureArray*> mWildRecords;
    std::vector<std::u16string> mWildKeys;
    long mCandidateIndex = 0;   // the candidate walk's position in the current list
    long mSwapFailures = 0;
    ZIMErr mSwapError = 0;
    // The relink pass's layout helpers, made once for the pass (none: the pass cannot run).
    InXP_Owned<IOS_LayoutHelpers> mSwapHelpers;
    // The boxes with a record that the count's walk met, in walk order, for the relink pass
    // that follows it: kept while mSwapStopsKept, gone over while mSwapStopsReplayed.
    // embedded: what the host said of the box's picture when the count asked (1 embedded,
    // 0 not), -1 when it was not asked; the pass that follows takes the answer again.
    struct SwapStop {
        long box;
        short masterFlag;
        CPictureArray* record;
        signed char embedded;
    };
    std::vector<SwapStop> mSwapStops;
    size_t mSwapStopAt = 0;
    bool mSwapStopsKeeping = false;  // the count's walk is adding to them
    bool mSwapStopsKept = false;
    bool mSwapStopsReplayed = false;
    void DropSwapStops();
    // The boxes of the last scan that walked to its end with KeepScannedBoxes, in walk order,
    // each with the name of its key's record (at nameAt in mScannedNames) and the record when
    // the box made it; the rest are looked up once, by ResolveScannedBoxes. embedded is what
    // the host's state said when the scan asked it of the box (1 embedded, 0 not), -1 when the
    // scan did not ask (a later box of a key).
    struct ScannedBox {
        long box;
        short masterFlag;
        CPictureArray* record;
        size_t nameAt;
        size_t nameLength;
        signed char embedded;
    };
    std::vector<ScannedBox> mScannedBoxes;
    std::string mScannedNames;
    bool mKeepScannedBoxes = false;  // the current scan adds to them
    bool mScannedBoxesWhole = false;  // the scan walked to its end
    bool mScannedBoxesResolved = false;
    // The walk the boxes came from: its document and settings, and the settings the keys
    // of the boxes' paths were made with.
    long mScannedDoc = -1;
    short mScannedMasterPages = 0;
    short mScannedVisibleOnly = 0;
    short mScannedLockedAllowed = 0;
    short mScannedKeyRules[3] = {};
    // The product's settings that make a path's key (wildcards, suffixes, the suffix's dot).
    static void KeyRulesOf(const CPrefSettings& settings, short (&rules)[3]);
    // Boxes a relink loaded since the scan: their paths are asked again. A pass loads them in
    // the walk's order, by rising number as a rule, so they are kept in a list that is sorted
    // (and rid of repeats) only when one came out of order and a count asks about them.
    class BoxList {
    public:
        void insert(long box);
        size_t count(long box);
        void clear()
        {
            mBoxes.clear();
            mSorted = true;
        }

    private:
        std::vector<long> mBoxes;
        bool mSorted = true;  // rising, without repeats
    };
    BoxList mRelinkedBoxes;
    void DropScannedBoxes();
    void ResolveScannedBoxes();
    // The count from the scan's boxes when they serve (see KeepScannedBoxes): true with the
    // count in *count and the boxes kept for the relink pass as a count's walk keeps them.
    bool CountFromScannedBoxes(long* count);
    // The record of the box's picture, by its key: null when the box has no path or its key
    // no record.
    CPictureArray* RecordOfBox(long box);
    // Whether the pass takes the record's box: it has a choice, and it is not an embedded
    // picture passed over.
    bool SwapTakes(const CPictureArray* record);
    // The state CurrentBoxState asked last, of box mStateBox of document mStateDoc (-1: none).
    long mStateBox = -1;
    long mStateDoc = -1;
    long mBoxState = 0;
    ZIMErr mBoxStateError = 0;
    // The answer CurrentBoxEmbedded had of the host for box mEmbeddedBox of document
    // mEmbeddedDoc (-1: none), forgotten with the state.
    long mEmbeddedBox = -1;
    long mEmbeddedDoc = -1;
    bool mEmbedded = false;
    // The path and the key of the box a scan or relink step reads: kept from step to step,
    // so that each box does not make its strings anew.
    CWString mBoxPath;
    CWString mBoxKey;
    CString mBoxName{nullptr, 255, 1};  // the record name of the box's key, keeping its room
    // The names of the layers of the boxes the scan made records of, each once (a document
    // has few): a record keeps the index of its box's layer, and the information pass hands
    // the name on instead of asking the host for it again.
    std::vector<std::string> mScanLayers;
    // The document and layout-helpers objects of the information pass, made when the pass
    // starts; the picture-box object the scan binds to each box in turn.
    InXP_Owned<IOS_Document> mPassDocuments;
    InXP_Owned<IOS_LayoutHelpers> mPassHelpers;
    // The container the pass asks the host about each box in, kept for the pass.
    std::unique_ptr<QMBoxQuestion> mPassQuestion;
    InXP_Owned<IOS_PictureBox> mScanBox;
};
