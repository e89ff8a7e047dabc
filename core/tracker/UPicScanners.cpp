// UPicScanners.cpp — CPicScanners, box side: the scan into picture records, the information
// pass, the page count and the record cursor.
#include "tracker/UPicScanners.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "IOS_Document.h"
#include "IOS_PictureBox.h"
#include "QMExtensions.h"
#include "ZIM_ObjectIds.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FileToolsW.h"
#include "platform/IMAC_FileSystem.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/InXP_Functions.h"
#include "tracker/UDlogControl.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UPicScanners";

// Bytes of a long key that stay readable in front of its hash.
constexpr size_t kRecordNameHead = 239;

void LogError(const char* what, long code)
{
    CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, what, code);
}

}  // namespace

void QM_RecordName(CWString& key, short caseSensitive, CString& name)
{
    // Most keys are plain ASCII names no longer than a record name may be: their UTF-8 is
    // their units, copied straight into a buffer of this call's own. Every box of a scan and
    // of a relink forms its record name.
    const unsigned short* units = key.Get();
    const long length = key.Len();
    if (units != nullptr && length >= 0 && length <= kZIMNamedArrayMaxName) {
        char ascii[kZIMNamedArrayMaxName + 1];
        long i = 0;
        for (; i < length && units[i] != 0 && units[i] < 0x80; ++i)
            ascii[i] = static_cast<char>(units[i]);
        if (i == length) {
            ascii[length] = 0;
            name.Set(ascii);
            return;
        }
    }
    // Encoded directly: the conversion string of the wide text would cost a platform string
    // per call.
    std::string utf8 = IMAC_UTF8OfWide(key.GetIOS_WString());
    QM_RecordNameOfUTF8(utf8, caseSensitive);
    name.Set(const_cast<char*>(utf8.c_str()));
}

void QM_RecordNameOfUTF8(std::string& utf8, short caseSensitive)
{
    if (utf8.size() > static_cast<size_t>(kZIMNamedArrayMaxName)) {
        unsigned long long hash = 1469598103934665603ULL;  // FNV-1a
        for (char c : utf8) {
            unsigned char b = static_cast<unsigned char>(c);
            if (caseSensitive == 0 && b >= 'A' && b <= 'Z')
                b = static_cast<unsigned char>(b - 'A' + 'a');
            hash = (hash ^ b) * 1099511628211ULL;
        }
        size_t head = kRecordNameHead;
        while (head > 0 && (static_cast<unsigned char>(utf8[head]) & 0xC0) == 0x80)
            --head;  // never cut inside a character
        char tail[24];
        snprintf(tail, sizeof tail, "#%016llx", hash);
        utf8.resize(head);
        utf8 += tail;
    }
}

CPicScanners::CPicScanners(CPrefSettings* settings)
{
    SetPrefSet(settings);
    CQuillmoorMain* product = QM_Product();
    if (product == nullptr)
        return;
    // The previews are written into "TmpFiles": a link in its place (to a folder elsewhere)
    // is replaced by an empty folder of ours; a file there is the user's, kept and reported.
    CString temp(product->GetTemporaryFolder());
    mTempFolderError = QM_ResetFolderInside(temp, kQMVPreviewFolderName);
}

CPicScanners::~CPicScanners()
{
    mpBoxScanner.reset();
    mFolderScan.reset();
    DropRecords();
}

void CPicScanners::DropRecords()
{
    // Records of a block not yet moved belong to nobody else: they join the array first, which
    // frees them with the rest.
    if (mBlocks != nullptr)
        mBlocks->FinishBlock();
    mBlocks.reset();
    FreeAllRecords();
    mAllBoxes.reset();
    mCursor = -1;
    DropSwapStops();  // they point at the records
    DropScannedBoxes();
    // The name table holds the records: it goes with them.
    mNameSlots.clear();
    mNameBits.clear();
    mNameTableArray = nullptr;
}

void CPicScanners::FreeAllRecords()
{
    if (mAllBoxes == nullptr)
        return;
    // The records go in the array's own order, as the array would free them, each a few
    // records after its memory was asked for: tens of thousands of records lie scattered
    // over the heap, and one after the other each would wait for its memory in turn. Each
    // entry is looked up once, kept until its turn comes.
    constexpr long kAhead = 8;
    constexpr int kRecordLines = 8;   // a record's own fields; its strings lie elsewhere
    ZIM_UNIVERSAL_NAMED_DATA_REC* waiting[kAhead] = {};
    const QMSmallReleaseSpan span;  // the records' texts were cut together (NextBox)
    const long count = mAllBoxes->SetupNextName();
    for (long i = 0; i < count + kAhead; ++i) {
        ZIM_UNIVERSAL_NAMED_DATA_REC*& slot = waiting[i % kAhead];
        if (i >= kAhead)
            mAllBoxes->FreeData(slot);
        slot = i < count ? mAllBoxes->GetData(i) : nullptr;
        if (slot != nullptr && slot->type == kZIMNamedData_Item && slot->data != nullptr)
            for (int line = 0; line < kRecordLines; ++line)
                __builtin_prefetch(static_cast<const char*>(slot->data) + 64 * line);
    }
}

void CPicScanners::SetPrefSet(CPrefSettings* settings)
{
    mPrefSet = settings;
    DropSwapStops();
    mpPreviewOption = settings != nullptr ? &settings->mShowPicturePreview : nullptr;
    mpInformationOption = settings != nullptr ? &settings->mShowPictureInformation : nullptr;
}

short CPicScanners::WithEmbedded() const
{
    return mPrefSet->mIDEmbeddedRow == 2 ? 1 : mPrefSet->mUseEmbeddedPicts;
}

ZIMErr CPicScanners::SetupNextBox()
{
    if (mPrefSet == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    mpBoxScanner.reset(new (std::nothrow) CInXPBoxScanner());
    if (mpBoxScanner == nullptr)
        return ZIM_Fail(kZIMErr_NewFailed);
    CQuillmoorMain* product = QM_Product();
    short caseSensitive = product != nullptr ? product->KeysCaseSensitive() : 1;
    DropRecords();
    mScanLayers.clear();
    mAllBoxes.reset(new (std::nothrow) CZIMUniNamedArray(caseSensitive));
    if (mAllBoxes != nullptr)
        mBlocks.reset(new (std::nothrow) CUniNamedContainer(mAllBoxes.get()));
    mpBoxScanner->SetupNextBox(mPrefSet->mAllOpenDocu, mPrefSet->mUseMasterPages, kSpecialFilterPictureBoxes, -1,
                               mPrefSet->mOnlyVisibleLayer, mPrefSet->mUseProtectedLayer);
    ForgetBoxState();
    NewPassBox();
    return 0;
}

void CPicScanners::KeyRulesOf(const CPrefSettings& settings, short (&rules)[3])
{
    rules[0] = settings.mWildcardSearchChk;
    rules[1] = settings.mIgnoreSuffix;
    rules[2] = settings.mFirstDotIsSuffixBegin;
}

void CPicScanners::KeepScannedBoxes()
{
    DropScannedBoxes();
    CQuillmoorMain* product = QM_Product();
    mKeepScannedBoxes = mpBoxScanner != nullptr && mPrefSet != nullptr && product != nullptr;
    if (!mKeepScannedBoxes)
        return;
    mScannedMasterPages = mPrefSet->mUseMasterPages;
    mScannedVisibleOnly = mPrefSet->mOnlyVisibleLayer;
    mScannedLockedAllowed = mPrefSet->mUseProtectedLayer;
    KeyRulesOf(product->GetPrefSettings(), mScannedKeyRules);
}

void CPicScanners::DropScannedBoxes()
{
    mScannedBoxes.clear();
    mScannedNames.clear();
    mRelinkedBoxes.clear();
    mKeepScannedBoxes = false;
    mScannedBoxesWhole = false;
    mScannedBoxesResolved = false;
    mScannedDoc = -1;
}

ZIMErr CPicScanners::ValidateBox()
{
    long state = 0;
    return CurrentBoxState(&state);
}

ZIMErr CPicScanners::CurrentBoxState(long* state)
{
    return CurrentBoxStateOf(state, nullptr);
}

ZIMErr CPicScanners::CurrentBoxStateOf(long* state, IOS_PictureBox* bound)
{
    *state = 0;
    if (mpBoxScanner == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    const long box = mpBoxScanner->GetCurrentBox();
    const long doc = mpBoxScanner->GetCurrentDoc();
    if (box != mStateBox || doc != mStateDoc) {
        IOS_PictureBox* picture = bound != nullptr ? bound : ScanBoxBoundTo(box);
        mBoxState = picture != nullptr ? picture->GetPictureState() : 0;
        mBoxStateError = picture != nullptr ? 0 : kZIMErr_NotFound;
        mStateBox = box;
        mStateDoc = doc;
    }
    *state = mBoxState;
    return mBoxStateError;
}

void CPicScanners::NewPassBox()
{
    // The host's picture-box object learns from its looks at link files (a folder found not
    // there): what it learnt holds for one pass, and the next pass starts with a new object.
    mScanBox.reset();
}

IOS_PictureBox* CPicScanners::ScanBoxBoundTo(long box)
{
    if (mScanBox == nullptr)
        mScanBox = InXP_Make<IOS_PictureBox>(kZIMObjPictureBox);
    if (mScanBox != nullptr)
        mScanBox->Initalize(box);
    return mScanBox.get();
}

bool CPicScanners::CurrentBoxEmbedded()
{
    if (mpBoxScanner == nullptr)
        return false;
    const long box = mpBoxScanner->GetCurrentBox();
    if (box == mStateBox && mpBoxScanner->GetCurrentDoc() == mStateDoc)
        return mBoxStateError == 0 && mBoxState == kPictureStateEmbedded;
    // A relink asks this twice of a box (whether the pass takes it, and the state its load
    // keeps): the host's answer stands until the box changes or its picture does.
    if (box == mEmbeddedBox && mpBoxScanner->GetCurrentDoc() == mEmbeddedDoc)
        return mEmbedded;
    mEmbedded = InXP_IsPictureEmbedded(box) == 1;
    mEmbeddedBox = box;
    mEmbeddedDoc = mpBoxScanner->GetCurrentDoc();
    return mEmbedded;
}

void CPicScanners::KnowCurrentBoxEmbedded(signed char embedded)
{
    if (embedded < 0 || mpBoxScanner == nullptr)
        return;
    mEmbedded = embedded != 0;
    mEmbeddedBox = mpBoxScanner->GetCurrentBox();
    mEmbeddedDoc = mpBoxScanner->GetCurrentDoc();
}

signed char CPicScanners::KnownCurrentBoxEmbedded() const
{
    if (mpBoxScanner == nullptr)
        return -1;
    const long box = mpBoxScanner->GetCurrentBox();
    const long doc = mpBoxScanner->GetCurrentDoc();
    if (box == mStateBox && doc == mStateDoc)
        return mBoxStateError == 0 && mBoxState == kPictureStateEmbedded ? 1 : 0;
    if (box == mEmbeddedBox && doc == mEmbeddedDoc)
        return mEmbedded ? 1 : 0;
    return -1;
}

ZIMBool CPicScanners::NextBox(CPictureArray** record)
{
    CQuillmoorMain* product = QM_Product();
    if (product == nullptr || mPrefSet == nullptr || mAllBoxes == nullptr || mBlocks == nullptr ||
        mpBoxScanner == nullptr)
        return 0;
    if (record != nullptr)
        *record = nullptr;
    if (mpBoxScanner->NextBox() == 0) {
        mBlocks->FinishBlock();
        if (mKeepScannedBoxes) {
            mKeepScannedBoxes = false;
            mScannedBoxesWhole = true;
            mScannedDoc = mpBoxScanner->GetCurrentDoc();
        }
        return 0;
    }
    // The path and its key come before the state: a box whose key has a record already is
    // passed over whatever its state, so only the first box of each picture makes the host
    // work out a state (which looks at the file on disk).
    const long box = mpBoxScanner->GetCurrentBox();
    CWString& path = mBoxPath;
    // Straight into the scan's own path: a box without one is passed over, so a failed read
    // leaves nothing anyone uses.
    IOS_PictureBox* picture = ScanBoxBoundTo(box);
    if (picture == nullptr || picture->GetPicturePathW(path.GetIOS_WString()) != 0)
        return 1;
    CWString& key = mBoxKey;
    product->MakeValidFileKeyFromPathW(path, key);
    CString& name = mBoxName;
    QM_RecordName(key, mAllBoxes->IsCaseSensitive(), name);
    if (mKeepScannedBoxes) {
        const char* text = name.Get() != nullptr ? name.Get() : "";
        const size_t at = mScannedNames.size();
        const size_t length = strlen(text);
        mScannedNames.append(text, length);
        mScannedNames.push_back(0);  // each name is looked up as a C string
        mScannedBoxes.push_back({box, mpBoxScanner->GetMasterFlag(), nullptr, at, length, -1});
    }
    if (mBlocks->Exist(name.Get()))
        return 1;  // the first box of a key stands for every later one
    // The settings the state is held against are read before the host works the state out:
    // the status call it makes leaves the process's address translations cold, and the
    // settings lie apart from all else the rest of the box reads.
    const short withEmbedded = WithEmbedded();
    const bool ignoreLinked = mPrefSet->mIgnoreLinkedPictures == 1;
    // The scan's picture-box object is still bound to the box: its path was read through it.
    long state = 0;
    if (CurrentBoxStateOf(&state, picture) != 0)
        return 1;
    if (mKeepScannedBoxes)
        mScannedBoxes.back().embedded = state == kPictureStateEmbedded ? 1 : 0;
    if (withEmbedded == 0 && state == kPictureStateEmbedded)
        return 1;
    short present = 0;
    if (state == kPictureStateEmbedded) {
        short err = 0;
        present = ZIM_FileExistTimeoutW(path, 1000, &err) ? 1 : 0;
    } else {
        present = state == kPictureStatePresent ? 1 : 0;
    }
    if (ignoreLinked && present != 0)
        return 1;
    CPictureArray* made = nullptr;
    {
        // The record's texts, its path's included, are cut one after the other: they lie
        // together, and making them reads no free list left cold by the records of a scan before.
        const QMSmallSequentialSpan span;
        made = new (std::nothrow) CPictureArray(box, mpBoxScanner->GetCurrentDoc(), mpBoxScanner->GetMasterFlag(),
                                                state, mpPreviewOption, mpInformationOption);
        if (made != nullptr)
            made->mPicPath.Set(path);
    }
    if (made == nullptr) {
        LogError("CPictureArray", ZIM_Fail(kZIMErr_NewFailed));
        return 0;
    }
    made->mFileExist = present;
    made->mScanLayer = ScanLayerIndex(mpBoxScanner->GetCurrentLayer());
    if (mBlocks->AddZIMUniNamedArrayItem(name.Get(), made) == 0) {
        delete made;
        LogError("AddZIMUniNamedArrayItem", ZIM_Fail(kZIMErr_CannotAdd));
        return 0;
    }
    if (mKeepScannedBoxes)
        mScannedBoxes.back().record = made;
    if (record != nullptr)
        *record = made;
    return 1;
}

long CPicScanners::CntOpenDocPages()
{
    if (mPrefSet == nullptr || mPrefSet->mAllOpenDocu == 0)
        return InXP_GetPageCount();
    InXP_Owned<IOS_Document> documents = InXP_Make<IOS_Document>(kZIMObjDocument);
    if (documents == nullptr)
        return 0;
    const long before = documents->GetCurrentDoc();
    long pages = 0;
    documents->SetupNextDoc();
    for (long doc = documents->NextDoc(); doc != kNoDocument; doc = documents->NextDoc()) {
        if (documents->SetCurrentDoc(doc) == 0)
            pages += InXP_GetPageCount();
    }
    if (before != kNoDocument)
        documents->SetCurrentDoc(before);
    return pages;
}

ZIMErr CPicScanners::SetupNextPictureArray()
{
    if (mAllBoxes == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    mCursor = -1;
    return 0;
}

CPictureArray* CPicScanners::NextPictureArray()
{
    if (mAllBoxes == nullptr)
        return nullptr;
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = mAllBoxes->GetData(mCursor + 1);
    if (rec == nullptr)
        return nullptr;
    ++mCursor;
    return rec->type == kZIMNamedData_Item
               ? dynamic_cast<CPictureArray*>(static_cast<CZIMUniNamedArrayItem*>(rec->data))
               : nullptr;
}

long CPicScanners::CountRecords()
{
    return mAllBoxes != nullptr ? mAllBoxes->SetupNextName() : 0;
}

CPictureArray* CPicScanners::FindRecord(CWString& key)
{
    if (mAllBoxes == nullptr)
        return nullptr;
    QM_RecordName(key, mAllBoxes->IsCaseSensitive(), mLookupName);
    return dynamic_cast<CPictureArray*>(mAllBoxes->GetAsZIMUniNamedArrayItem(mLookupName.Get()));
}

ZIMErr CPicScanners::SetupNextBoxPicPreview()
{
    CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "",
                           "Begin Collect BoxPic Info");
    mLastDocument = -1;
    mLeftOut = 0;
    mRefused = 0;
    mPreviewsNotWritten = 0;
    mPreviewsTooLarge = 0;
    DropSwapStops();  // another pass: the relink walks the document again
    mPassDocuments = InXP_Make<IOS_Document>(kZIMObjDocument);
    mPassHelpers = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    mPassQuestion.reset(new (std::nothrow) QMBoxQuestion());
    return SetupNextPictureArray();
}

short CPicScanners::ScanLayerIndex(CString& layer)
{
    const char* name = layer.Get();
    if (name == nullptr || name[0] == 0)
        return -1;
    for (size_t i = 0; i < mScanLayers.size(); ++i)
        if (mScanLayers[i] == name)
            return static_cast<short>(i);
    if (mScanLayers.size() >= kMaxScanLayers)
        return -1;  // the record asks the host
    mScanLayers.emplace_back(name);
    return static_cast<short>(mScanLayers.size() - 1);
}

const char* CPicScanners::ScannedLayerOf(const CPictureArray& record) const
{
    if (record.mScanLayer < 0 || static_cast<size_t>(record.mScanLayer) >= mScanLayers.size())
        return nullptr;
    return mScanLayers[static_cast<size_t>(record.mScanLayer)].c_str();
}

ZIMBool CPicScanners::NextBoxPicPreview(CPictureArray** record)
{
    // One document object for the whole pass; a step without the pass's start makes it.
    if (mPassDocuments == nullptr)
        mPassDocuments = InXP_Make<IOS_Document>(kZIMObjDocument);
    IOS_Document* documents = mPassDocuments.get();
    if (record != nullptr)
        *record = nullptr;
    CPictureArray* next = NextPictureArray();
    if (next == nullptr) {
        // The document made current last stays current: the pass restores none.
        mLastDocument = -1;
        mPassDocuments.reset();
        mPassHelpers.reset();
        mPassQuestion.reset();
        return 0;
    }
    if (mpPreviewOption != nullptr && mpInformationOption != nullptr && *mpPreviewOption == 0 &&
        *mpInformationOption == 0) {
        if (record != nullptr)
            *record = next;
        return 1;
    }
    if (next->mDocuId != mLastDocument) {
        short err = documents != nullptr ? documents->SetCurrentDoc(next->mDocuId) : static_cast<short>(kZIMErr_Missing);
        if (err != 0) {
            LogError("SetCurrentDoc", err);
            ++mLeftOut;
            return 1;
        }
        mLastDocument = next->mDocuId;
    }
    ZIMErr err = next->LoadPictureInformation(ScannedLayerOf(*next), mPassHelpers.get(), mPassQuestion.get());
    if (err == kZIMErr_NoPreview || err == kZIMErr_PreviewTooLarge) {
        // The picture is known; only its preview could not be written, or not drawn as the
        // picture has too many pixels: it is listed without a preview.
        LogError("LoadPictureInformation", err);
        ++(err == kZIMErr_NoPreview ? mPreviewsNotWritten : mPreviewsTooLarge);
    } else if (err != 0) {
        LogError("LoadPictureInformation", err);
        ++mLeftOut;
        if (err == kZIMErr_FactsRefused)
            ++mRefused;
        return 1;
    }
    if (record != nullptr)
        *record = next;
    next->LogPicture();
    return 1;
}
