// UPicScannersSwap.cpp — CPicScanners, relink side: a pass over the same boxes as the scan
// that finds every box whose match key has a record with a chosen file and loads that file
// into it, keeping or setting the embedded state and the master-page flag.
#include <new>

#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "ZIM_ObjectIds.h"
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

}  // namespace

void CPicScanners::SwapFailed(ZIMErr err)
{
    ++mSwapFailures;
    mSwapError = ZIM_Fail(err);
}

ZIMErr CPicScanners::SetupNextPictureSwap()
{
    mSwapFailures = 0;
    mSwapError = 0;
    if (QM_Product() == nullptr || mAllBoxes == nullptr || mPrefSet == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    mpBoxScanner.reset(new (std::nothrow) CInXPBoxScanner());
    if (mpBoxScanner == nullptr)
        return ZIM_Fail(kZIMErr_NewFailed);
    // One object for the pass rather than one per step: the relink takes a step per box.
    mSwapHelpers = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    mpBoxScanner->SetupNextBox(mPrefSet->mAllOpenDocu, mPrefSet->mUseMasterPages, kSpecialFilterPictureBoxes, -1,
                               mPrefSet->mOnlyVisibleLayer, mPrefSet->mUseProtectedLayer);
    ForgetBoxState();
    CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "Start Picture Swap");
    return 0;
}

ZIMBool CPicScanners::NextPictureSwap(CPictureArray** record, CB_LLArray** candidate, short showBox)
{
    SetOutputs(record, nullptr, candidate, nullptr);
    IOS_LayoutHelpers* helpers = mSwapHelpers.get();
    CQuillmoorMain* product = QM_Product();
    if (helpers == nullptr || product == nullptr || mAllBoxes == nullptr || mPrefSet == nullptr ||
        mpBoxScanner == nullptr)
        return 0;
    while (mpBoxScanner->NextBox() != 0) {
        // The box's record first: whether its picture is embedded is asked only of a box
        // that is to be relinked, and only when embedded pictures are passed over. The
        // question needs no look at the file, which the scan took already.
        const long box = mpBoxScanner->GetCurrentBox();
        CWString& path = mBoxPath;
        if (InXP_GetPicturePathW(box, path) != 0)
            continue;
        CWString& key = mBoxKey;
        product->MakeValidFileKeyFromPathW(path, key);
        CPictureArray* found = FindRecord(key);
        if (found == nullptr || found->mCurUsedPic == nullptr)
            continue;
        if (WithEmbedded() == 0 && CurrentBoxEmbedded())
            continue;
        if (showBox != 0) {
            short err = helpers->GotoBox(box);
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
    return 0;
}

long CPicScanners::CntPictureSwap()
{
    if (SetupNextPictureSwap() != 0)
        return 0;
    long count = 0;
    while (NextPictureSwap(nullptr, nullptr, 0) != 0)
        ++count;
    return count;
}

ZIMErr CPicScanners::PictureSwap(CPictureArray* record, CB_LLArray* candidate)
{
    if (mpBoxScanner == nullptr || record == nullptr || candidate == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    const long box = mpBoxScanner->GetCurrentBox();
    CWString path;
    candidate->GetAsCWString(kFilePath, path);
    if (path.Len() == 0)
        return -1;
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
    long err = InXP_LoadPictureWithEmbeddedFlagW(box, path, mpBoxScanner->GetMasterFlag(), embed);
    ForgetBoxState();  // the box shows another picture now
    if (err != 0) {
        LogError("InXP_LoadPictureWithEmbeddedFlagW", err);
        SwapFailed(static_cast<ZIMErr>(err));
    }
    return static_cast<ZIMErr>(err);
}
