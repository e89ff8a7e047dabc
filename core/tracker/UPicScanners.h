// UPicScanners.h — CPicScanners, the engine behind the main window, box side: the scan that
// walks the picture boxes of the open documents one box per call and keeps one picture record
// per match key, and the information pass that fills the records from the host's image facts
// one record per call. Nothing runs on its own: the main window calls one step at a time.
#pragma once
#include <memory>

#include "IOS_FileSystem.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/UZIMUniNamedArray.h"
#include "foundation/UZIM_Debug.h"
#include "foundation/ZIM_globale.h"
#include "tracker/InXP_Owned.h"
#include "tracker/UInXPBoxScanner.h"
#include "tracker/UPictureArray.h"
#include "tracker/UUniNamedContainer.h"

class CPrefSettings;

// The name of a record in the record array for a match key: its UTF-8 text. A key longer
// than a name may be keeps its first 239 bytes (whole characters) followed by "#" and 16
// hexadecimal digits of a hash of the whole key (of its ASCII lower-case form when names
// compare without regard to case), so that long keys that share a beginning stay apart.
void QM_RecordName(CWString& key, short caseSensitive, CString& name);

class CPicScanners : public virtual CZIM_Debug {
public:
    // Keeps the settings; empties the product's temporary file folder and makes sure it exists.
    explicit CPicScanners(CPrefSettings* settings);
    ~CPicScanners() override;

    CPicScanners(const CPicScanners&) = delete;
    CPicScanners& operator=(const CPicScanners&) = delete;

    void SetPrefSet(CPrefSettings* settings);

    // --- The box scan.
    // 0; 29002 without settings; 29001 when the box iterator cannot be made.
    ZIMErr SetupNextBox();
    // One box: 1 while the scan goes on (*record the new record, or null when this box made
    // none); 0 at the end or when the scan cannot go on.
    ZIMBool NextBox(CPictureArray** record);
    // The iterator's current box has a picture-box object: 0; 29003 when not; 29002 without
    // an iterator.
    ZIMErr ValidateBox();
    // The pages a scan walks: every open document's with AllOpenDocu, else the current one's.
    long CntOpenDocPages();

    // --- The information pass over the records of the last scan.
    ZIMErr SetupNextBoxPicPreview();  // 0; 29002 without records
    // One record: 1 while records remain (*record the record, or null when it failed); 0 at
    // the end, where the document that was current before the pass is made current again.
    ZIMBool NextBoxPicPreview(CPictureArray** record);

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
    long mDocBeforePass = -1;  // made current again when the information pass ends
};
