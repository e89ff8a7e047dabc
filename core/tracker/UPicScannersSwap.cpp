// UPicScannersSwap.cpp — CPicScanners, relink side: a pass over the same boxes as the scan
// that finds every box whose match key has a record with a chosen file and loads that file
// into it, keeping or setting the embedded state and the master-page flag.
#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>
#include <unordered_map>

#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "QMExtensions.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "platform/ULogging.h"
#include "tracker/InXP_Functions.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UPicScannersSwap";

void LogError(const char* what, long code)
{
    CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, what, code);
}

// Units of a path's text asked for ahead: most paths of a job are shorter.
constexpr long kPathUnitsAhead = 96;

// Asks the processor for the parts of the records ahead of `at` among the stops that their
// relink reads and writes: the record, its chosen candidate, the candidate's path item and
// text, the record's path (which takes the new one). Each is known only once the one before
// it has arrived, so the record d stops ahead has its chain followed kDepth - d links, through
// the links asked for on the calls before (each call waits for a status call and the host's
// relink, time enough for them to arrive); so every part is at hand by its stop's turn.
template <class Stops>
void PrefetchSwapAhead(const Stops& stops, size_t at)
{
    constexpr size_t kDepth = 4;
    const size_t last = std::min(stops.size(), at + kDepth);
    for (size_t k = at; k < last; ++k) {
        const size_t d = k - at + 1;
        CPictureArray* record = stops[k].record;
        if (d == kDepth) {
            __builtin_prefetch(&record->mCurUsedPic);
            QMPrefetchBytes(&record->mPicPath, sizeof(record->mPicPath));
            __builtin_prefetch(&record->mBoxId);
            __builtin_prefetch(&record->mStatus);
            continue;
        }
        CB_LLArray* candidate = record->mCurUsedPic;
        if (candidate == nullptr)
            continue;
        if (d == kDepth - 1) {
            QMPrefetchBytes(candidate, sizeof(CB_LLArray));
            record->mPicPath.GetEngine().PrefetchStorage(kPathUnitsAhead);
            continue;
        }
        auto* first = static_cast<CX_LLTypeBase*>(candidate->GetFirst());
        if (first == nullptr)
            continue;
        if (d == kDepth - 2) {
            QMPrefetchBytes(first, sizeof(CX_LLCWString));
            continue;
        }
        // The candidate's path is its first item.
        if (first->KeyID() == kFilePath && first->GetType() == CX_SCWString::kTag)
            static_cast<CX_LLCWString*>(first)->GetPayload()->Get()->GetEngine().PrefetchStorage(kPathUnitsAhead);
    }
}

}  // namespace

void CPicScanners::SwapFailed(ZIMErr err)
{
    ++mSwapFailures;
    mSwapError = ZIM_Fail(err);
}

void CPicScanners::DropSwapStops()
{
    mSwapStops.clear();
    mSwapStopAt = 0;
    mSwapStopsKeeping = false;
    mSwapStopsKept = false;
    mSwapStopsReplayed = false;
}

ZIMErr CPicScanners::SetupNextPictureSwap()
{
    mSwapFailures = 0;
    mSwapError = 0;
    const bool kept = mSwapStopsKept;
    mSwapStopsKept = false;  // the boxes serve the one pass that follows the count
    mSwapStopsReplayed = false;
    mSwapStopAt = 0;
    if (QM_Product() == nullptr || mAllBoxes == nullptr || mPrefSet == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    ForgetBoxState();
    NewPassBox();
    if (kept && mpBoxScanner != nullptr && mSwapHelpers != nullptr &&
        mpBoxScanner->StartReplay(mPrefSet->mAllOpenDocu, mPrefSet->mUseMasterPages, kSpecialFilterPictureBoxes, -1,
                                  mPrefSet->mOnlyVisibleLayer, mPrefSet->mUseProtectedLayer)) {
        mSwapStopsReplayed = true;
        CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "Start Picture Swap");
        return 0;
    }
    mSwapStops.clear();
    mpBoxScanner.reset(new (std::nothrow) CInXPBoxScanner());
    if (mpBoxScanner == nullptr)
        return ZIM_Fail(kZIMErr_NewFailed);
    // One object for the pass rather than one per step: the relink takes a step per box.
    mSwapHelpers = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    mpBoxScanner->SetupNextBox(mPrefSet->mAllOpenDocu, mPrefSet->mUseMasterPages, kSpecialFilterPictureBoxes, -1,
                               mPrefSet->mOnlyVisibleLayer, mPrefSet->mUseProtectedLayer);
    CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "Start Picture Swap");
    return 0;
}

CPictureArray* CPicScanners::RecordOfBox(long box)
{
    CWString& path = mBoxPath;
    if (InXP_GetPicturePathW(box, path) != 0)
        return nullptr;
    CWString& key = mBoxKey;
    QM_Product()->MakeValidFileKeyFromPathW(path, key);
    return FindRecord(key);
}

bool CPicScanners::SwapTakes(const CPictureArray* record)
{
    // Whether the picture is embedded is asked only of a box that is to be relinked, and only
    // when embedded pictures are passed over. The question needs no look at the file, which
    // the scan took already.
    return record->mCurUsedPic != nullptr && (WithEmbedded() != 0 || !CurrentBoxEmbedded());
}

void CPicScanners::BoxList::insert(long box)
{
    if (!mBoxes.empty() && box <= mBoxes.back()) {
        if (box == mBoxes.back())
            return;
        mSorted = false;
    }
    mBoxes.push_back(box);
}

size_t CPicScanners::BoxList::count(long box)
{
    if (!mSorted) {
        std::sort(mBoxes.begin(), mBoxes.end());
        mBoxes.erase(std::unique(mBoxes.begin(), mBoxes.end()), mBoxes.end());
        mSorted = true;
    }
    return std::binary_search(mBoxes.begin(), mBoxes.end(), box) ? 1 : 0;
}

ZIMBool CPicScanners::NextPictureSwap(CPictureArray** record, CB_LLArray** candidate, short showBox)
{
    SetOutputs(record, nullptr, candidate, nullptr);
    IOS_LayoutHelpers* helpers = mSwapHelpers.get();
    if (helpers == nullptr || QM_Product() == nullptr || mAllBoxes == nullptr || mPrefSet == nullptr ||
        mpBoxScanner == nullptr)
        return 0;
    for (;;) {
        CPictureArray* found = nullptr;
        if (mSwapStopsReplayed) {
            if (mSwapStopAt >= mSwapStops.size()) {
                mpBoxScanner->EndReplay();
                mSwapStopsReplayed = false;
                return 0;
            }
            const SwapStop& stop = mSwapStops[mSwapStopAt++];
            PrefetchSwapAhead(mSwapStops, mSwapStopAt);
            mpBoxScanner->StandAt(stop.box, stop.masterFlag);
            // The count asked the host a moment ago: its answer stands for the pass.
            KnowCurrentBoxEmbedded(stop.embedded);
            found = stop.record;
        } else {
            if (mpBoxScanner->NextBox() == 0) {
                if (mSwapStopsKeeping)
                    mSwapStopsKept = true;
                mSwapStopsKeeping = false;
                return 0;
            }
            found = RecordOfBox(mpBoxScanner->GetCurrentBox());
            if (found == nullptr)
                continue;
        }
        const bool takes = SwapTakes(found);
        if (mSwapStopsKeeping && !mSwapStopsReplayed)
            mSwapStops.push_back(
                {mpBoxScanner->GetCurrentBox(), mpBoxScanner->GetMasterFlag(), found, KnownCurrentBoxEmbedded()});
        if (!takes)
            continue;
        if (showBox != 0) {
            short err = helpers->GotoBox(mpBoxScanner->GetCurrentBox());
            if (err != 0) {
                // The pass stops here; the box counts as failed so that its end is not
                // taken for a finished relink.
                LogError("GotoBox", err);
                SwapFailed(err);
                return 0;
            }
        }
        SetOutputs(record, found, candidate, found->mCurUsedPic);
        return 1;
    }
}

void CPicScanners::ResolveScannedBoxes()
{
    if (mScannedBoxesResolved)
        return;
    mScannedBoxesResolved = true;
    // A record's own box gave its name: a box whose name is the same, byte for byte, has
    // that record. Other names (another case where case does not count, a key whose record a
    // later box made, a key without a record) are looked up as FindRecord does.
    std::unordered_map<std::string_view, CPictureArray*> byName;
    byName.reserve(mScannedBoxes.size());
    for (const ScannedBox& scanned : mScannedBoxes)
        if (scanned.record != nullptr)
            byName.emplace(std::string_view(mScannedNames.data() + scanned.nameAt, scanned.nameLength),
                           scanned.record);
    for (ScannedBox& scanned : mScannedBoxes) {
        if (scanned.record != nullptr)
            continue;
        const auto known = byName.find(std::string_view(mScannedNames.data() + scanned.nameAt, scanned.nameLength));
        if (known != byName.end()) {
            scanned.record = known->second;
            continue;
        }
        scanned.record = mAllBoxes == nullptr ? nullptr
                                               : dynamic_cast<CPictureArray*>(mAllBoxes->GetAsZIMUniNamedArrayItem(
                                                     mScannedNames.data() + scanned.nameAt));
    }
}

bool CPicScanners::CountFromScannedBoxes(long* count)
{
    *count = 0;
    CQuillmoorMain* product = QM_Product();
    if (!mScannedBoxesWhole || mpBoxScanner == nullptr || mAllBoxes == nullptr || mPrefSet == nullptr ||
        product == nullptr || mPrefSet->mAllOpenDocu != 0 || mPrefSet->mUseMasterPages != mScannedMasterPages ||
        mPrefSet->mOnlyVisibleLayer != mScannedVisibleOnly || mPrefSet->mUseProtectedLayer != mScannedLockedAllowed)
        return false;
    // A box's record is found by the key of its path: keys made by other rules may find
    // other records.
    short keyRules[3] = {};
    KeyRulesOf(product->GetPrefSettings(), keyRules);
    if (!std::equal(std::begin(keyRules), std::end(keyRules), std::begin(mScannedKeyRules)))
        return false;
    if (mSwapHelpers == nullptr)
        mSwapHelpers = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    // The boxes are gone over as a replay of the walk: only of the document the scan walked,
    // current as it was.
    if (mSwapHelpers == nullptr || mpBoxScanner->GetCurrentDoc() != mScannedDoc ||
        !mpBoxScanner->StartReplay(0, mScannedMasterPages, kSpecialFilterPictureBoxes, -1, mScannedVisibleOnly,
                                   mScannedLockedAllowed))
        return false;
    mSwapFailures = 0;
    mSwapError = 0;
    ForgetBoxState();
    CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "Start Picture Swap");
    ResolveScannedBoxes();
    mSwapStops.clear();
    for (const ScannedBox& scanned : mScannedBoxes) {
        mpBoxScanner->StandAt(scanned.box, scanned.masterFlag);
        // A box a relink loaded may show a picture of another key now: its path is asked.
        const bool relinked = mRelinkedBoxes.count(scanned.box) != 0;
        CPictureArray* record = relinked ? RecordOfBox(scanned.box) : scanned.record;
        if (record == nullptr)
            continue;
        // The embedded state the scan had of the host stands while the box shows the picture
        // the scan saw; a box the host was not asked of, or one relinked since, is asked.
        if (!relinked)
            KnowCurrentBoxEmbedded(scanned.embedded);
        if (SwapTakes(record))
            ++*count;
        mSwapStops.push_back({scanned.box, scanned.masterFlag, record, KnownCurrentBoxEmbedded()});
    }
    mpBoxScanner->EndReplay();
    mSwapStopsKept = true;
    return true;
}

long CPicScanners::CntPictureSwap()
{
    DropSwapStops();
    long fromScan = 0;
    if (CountFromScannedBoxes(&fromScan))
        return fromScan;
    if (SetupNextPictureSwap() != 0)
        return 0;
    mSwapStopsKeeping = true;
    long count = 0;
    while (NextPictureSwap(nullptr, nullptr, 0) != 0)
        ++count;
    mSwapStopsKeeping = false;
    return count;
}

ZIMErr CPicScanners::PictureSwap(CPictureArray* record, CB_LLArray* candidate)
{
    if (mpBoxScanner == nullptr || record == nullptr || candidate == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    const long box = mpBoxScanner->GetCurrentBox();
    // The candidate's path is loaded where the candidate keeps it, without a copy: the load
    // only reads it.
    CWString* candidatePath = candidate->GetAsCWString(kFilePath);
    if (candidatePath == nullptr || candidatePath->Len() == 0)
        return -1;
    CWString& path = *candidatePath;
    CQuillmoorMain* product = QM_Product();
    short embed = 0;
    if (product != nullptr && product->IsInDesign() != 0 && mPrefSet != nullptr && mPrefSet->mIDEmbeddedRow != 0) {
        embed = mPrefSet->mIDEmbeddedRow == 1 ? 1 : 0;
    } else {
        // The box keeps its embedded state.
        embed = CurrentBoxEmbedded() ? 1 : 0;
    }
    if (CLogging::LogActive()) {
        // The texts are only made for an open log: the relink runs this for every box.
        CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s", "Replace:",
                                record->mPicPath.GetUTF8());
        CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s", "With:",
                                path.GetUTF8());
    }
    // The master-page flag is the box's own: boxes of one record may lie on normal and on
    // master pages.
    // One picture-box object serves the pass, bound to each box in turn once a file is found
    // there to load.
    long err = kZIMErr_NotFound;
    if (InXP_PictureFileThereW(path))
        err = InXP_LoadPictureWithEmbeddedFlagW(ScanBoxBoundTo(box), path, mpBoxScanner->GetMasterFlag(), embed);
    ForgetBoxState();  // the box shows another picture now
    if (mScannedBoxesWhole)
        mRelinkedBoxes.insert(box);  // the scan's record of the box no longer holds
    if (err != 0) {
        LogError("InXP_LoadPictureWithEmbeddedFlagW", err);
        SwapFailed(static_cast<ZIMErr>(err));
    } else if (box == record->mBoxId && mpBoxScanner->GetCurrentDoc() == record->mDocuId) {
        // The record's own box shows the new file now: the record says so (its path as the
        // box reports it; the state the load leaves, a file that is there, embedded or
        // linked), for what is shown of it afterwards. Read into the pass's own string, which
        // keeps its room from box to box.
        CWString& now = mBoxPath;
        if (InXP_GetPicturePathW(ScanBoxBoundTo(box), now) == 0 && now.Len() != 0)
            record->mPicPath.Set(now);
        record->mStatus = embed != 0 ? kPictureStateEmbedded : kPictureStatePresent;
    }
    return static_cast<ZIMErr>(err);
}
