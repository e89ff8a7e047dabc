// UPictureArrayChoice.cpp — CPictureArray: the automatic choice among the candidates (first,
// newest, colour model, resolution), the checks of a candidate against the record, and the
// record's lines in the debug log.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/ZIM_FileToolsW.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"

namespace {
// Chooses one candidate file for a picture record, tests a candidate against the record and writes
// both to the debug log. AutoAssign selects a strategy from the settings; the strategies other
// than plain first hand Pick a test function with its context, and store its result in
// mCurUsedPic. An aspect test may then clear that choice. Model, resolution and measures come from
// items that exist only once a candidate's information is loaded, so loading has to come before
// any choice or check that relies on them.
const char* const kSourceFile = "Quillmoor/UPictureArrayChoice";

// The ratios of box and file may differ by this much and still count as the same.
constexpr double kAspectTolerance = 0.01;

void LogValue(const char* name, long value)
{
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, name, value);
}

void LogText(const char* name, const char* value)
{
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, name, value);
}

void LogWide(const char* name, CWString& value)
{
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, name, &value);
}

// Hands the result straight back, so a check can log and return in one expression; success leaves
// no log line.
ZIMErr LogCheck(const char* name, ZIMErr result)
{
    if (result != 0)
        LogValue(name, result);
    return result;
}

// The name is borrowed, from a static table or from the record's mModel, so it must stay unchanged
// while Pick runs.
struct ModelTarget {
    const char* name;
};

bool HasModel(CB_LLArray* candidate, const void* context)
{
    const char* target = static_cast<const ModelTarget*>(context)->name;
    // The match is exact, including case. A candidate not yet loaded reads as an empty name and
    // fails, because AutoAssignModel never passes an empty target.
    return strcmp(candidate->GetAsChar(kModel), target) == 0;
}

struct DPITarget {
    long op;
    long dpi;
    long own;
};

bool PassesDPI(CB_LLArray* candidate, const void* context)
{
    const auto* t = static_cast<const DPITarget*>(context);
    long r = candidate->GetValue<long>(kDPI, 0L);
    // 0 means the resolution is unknown. Without this test, operator 2 with a limit of 300 would
    // accept such a candidate, since 0 <= 300.
    if (r == 0)
        return false;
    switch (t->op) {
    case 0:
        return r == t->dpi;
    case 1:
        return r >= t->dpi;
    case 2:
        return r <= t->dpi;
    // Any other operator ignores the limit from the settings and asks for the record's own
    // resolution.
    default:
        return r == t->own;
    }
}

bool Any(CB_LLArray*, const void*)
{
    return true;
}

}  // namespace

ZIMBool CPictureArray::CompareModifiedDate(CWString& a, CWString& b)
{
    short err = 0;
    // Only b is tested for existence: a best file that has vanished loses to a without any date
    // being read.
    if (!ZIM_FileExistTimeoutW(b, 1000, &err))
        return 1;
    unsigned long timeA = 0;
    unsigned long timeB = 0;
    ZIM_GetModifyDateAsUIntW(a, &timeA);
    ZIM_GetModifyDateAsUIntW(b, &timeB);
    // Equal dates count as newer, which is what lets the later candidate win a tie in Pick.
    return timeA >= timeB ? 1 : 0;
}

ZIMBool CPictureArray::CompareModifiedDate(CB_LLArray* candidate, CB_LLArray* best)
{
    // With no best yet, the first passing candidate is taken without touching the disk.
    if (best == nullptr)
        return 1;
    CWString a;
    if (candidate == nullptr || !candidate->GetAsCWString(kFilePath, a))
        return 0;
    CWString b;
    if (!best->GetAsCWString(kFilePath, b))
        return 1;
    return CompareModifiedDate(a, b);
}

CB_LLArray* CPictureArray::Pick(bool byDate, bool (*passes)(CB_LLArray*, const void*), const void* context)
{
    // One walk along the list: the tests and the comparison read the candidates' own items
    // and never move the list's cursor, which ends where a walk by position would leave it.
    CB_LLArray* best = nullptr;
    mFiles.SetupNextItem();
    for (CB_LLArray* c = mFiles.NextCB_LLArray(kCandidateArray, nullptr); c != nullptr;
         c = mFiles.NextCB_LLArray(kCandidateArray, nullptr)) {
        if (!passes(c, context))
            continue;
        if (!byDate)
            return c;
        // Dates 100, 200, 200 move best from the first to the second and then to the third
        // candidate.
        if (CompareModifiedDate(c, best))
            best = c;
    }
    return best;
}

void CPictureArray::AutoAssignFirst()
{
    // An empty list leaves the earlier choice standing, whereas the strategies built on Pick set
    // it to null when nothing passes.
    if (CB_LLArray* first = GetFile(0))
        mCurUsedPic = first;
}

void CPictureArray::AutoAssignLastModified()
{
    mCurUsedPic = Pick(true, Any, nullptr);
}

void CPictureArray::AutoAssignModel(CPrefSettings* settings)
{
    if (settings == nullptr)
        return;
    static const char* const kTargets[] = {"RGB", "CMYK", "Gray"};
    long row = settings->mModelRowData;
    // Rows 0 to 2 name a fixed model, so row 1 wants "CMYK"; any other row wants the model of the
    // record's own picture. If that is empty, the choice stays as it was.
    ModelTarget target{row >= 0 && row <= 2 ? kTargets[row] : mModel.Get()};
    if (target.name == nullptr || target.name[0] == 0)
        return;
    mCurUsedPic = Pick(settings->mUseLastModified != 0, HasModel, &target);
}

void CPictureArray::AutoAssignPopupDPI(CPrefSettings* settings)
{
    if (settings == nullptr)
        return;
    DPITarget target{settings->mDPICompareOperatorRowData, settings->mDPI, mDPI};
    mCurUsedPic = Pick(settings->mUseLastModified != 0, PassesDPI, &target);
}

void CPictureArray::AutoAssign(CPrefSettings* settings)
{
    if (settings == nullptr)
        return;
    // The model and resolution strategies need loaded information, so they run only when showing
    // it is switched on; otherwise date or list order decides. A row other than 0 or 1 leaves the
    // current choice in place.
    if (settings->mAutoAssign != 0 && settings->mShowPictureInformation != 0) {
        if (settings->mAutoAssignRowData == 0)
            AutoAssignModel(settings);
        else if (settings->mAutoAssignRowData == 1)
            AutoAssignPopupDPI(settings);
    } else if (settings->mUseLastModified != 0) {
        AutoAssignLastModified();
    } else {
        AutoAssignFirst();
    }
    // Only a proven aspect mismatch clears the choice. When a measure is missing, the check
    // returns a different code and the choice stays.
    if (settings->mShowPictureInformation != 0 && mCurUsedPic != nullptr &&
        CheckPicAspectRatio(mCurUsedPic) == kZIMErr_AspectOrNoSource)
        mCurUsedPic = nullptr;
}

ZIMErr CPictureArray::CheckPicAspectRatio(CB_LLArray* candidate)
{
    if (candidate == nullptr)
        return LogCheck("CheckPicAspectRatio", kZIMErr_NotSupported);
    CWString fileHeight;
    CWString fileWidth;
    candidate->GetAsCWString(kHeight, fileHeight);
    candidate->GetAsCWString(kWidth, fileWidth);
    double boxH = QM_MeasureValue(mHeight);
    double boxW = QM_MeasureValue(mWidth);
    double fileH = QM_MeasureValue(fileHeight);
    double fileW = QM_MeasureValue(fileWidth);
    // A zero measure is missing or unreadable, and a zero width would also be a division by zero
    // below.
    if (boxH == 0.0 || boxW == 0.0 || fileH == 0.0 || fileW == 0.0)
        return LogCheck("CheckPicAspectRatio", kZIMErr_ConversionFailed);
    // Height over width is compared, so scale does not matter. For a box of 100 x 150 (0.667), a
    // file of 100 x 152 (0.658) passes and one of 100 x 153 (0.654) fails.
    if (std::fabs(boxH / boxW - fileH / fileW) > kAspectTolerance)
        return LogCheck("CheckPicAspectRatio", kZIMErr_AspectOrNoSource);
    return 0;
}

ZIMErr CPictureArray::CheckPicModel(CB_LLArray* candidate)
{
    if (candidate == nullptr)
        return LogCheck("CheckPicModel", kZIMErr_NotSupported);
    const char* model = candidate->GetAsChar(kModel);
    // An unknown model on either side gets its own code, distinct from a real mismatch.
    if (model[0] == 0 || mModel.Len() == 0)
        return LogCheck("CheckPicModel", kZIMErr_Missing);
    return LogCheck("CheckPicModel", strcmp(model, mModel.Get()) == 0 ? 0 : kZIMErr_NotFound);
}

ZIMErr CPictureArray::CheckPicDPI(CB_LLArray* candidate)
{
    if (candidate == nullptr)
        return LogCheck("CheckPicDPI", kZIMErr_NotSupported);
    return LogCheck("CheckPicDPI", candidate->GetValue<long>(kDPI, 0L) == mDPI ? 0 : kZIMErr_NotFound);
}

ZIMErr CPictureArray::CheckPicToAssign(CB_LLArray* candidate)
{
    if (candidate == nullptr)
        return 0;
    // The model and resolution results are dropped: these calls serve only to log differences, and
    // the aspect check alone decides the result.
    CheckPicModel(candidate);
    CheckPicDPI(candidate);
    return CheckPicAspectRatio(candidate);
}

void CPictureArray::LogPicture()
{
    if (!CLogging::LogActive())
        return;
    LogWide("mPicPath.Get()", mPicPath);
    LogValue("mBoxId", mBoxId);
    LogValue("mDocuId", mDocuId);
    LogValue("mMasterFlag", mMasterFlag);
    LogValue("*mpCreatePreview", mpCreatePreview != nullptr ? *mpCreatePreview : 0);
    LogValue("*mpCreateInformation", mpCreateInformation != nullptr ? *mpCreateInformation : 0);
    LogValue("mStatus", mStatus);
    LogWide("mHeight.Get()", mHeight);
    LogWide("mWidth.Get()", mWidth);
    LogValue("mDPI", mDPI);
    LogValue("mPageNum", mPageNum);
    LogText("mPreviewPath.Get()", mPreviewPath.Get());
    LogText("mFormat.Get()", mFormat.Get());
    LogText("mModel.Get()", mModel.Get());
    LogText("mLayerName.Get()", mLayerName.Get());
    CLogging::WriteValueHex(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "mCurUsedPic",
                            static_cast<long>(reinterpret_cast<intptr_t>(mCurUsedPic)));
    LogValue("mFileExist", mFileExist);
}

void CPictureArray::LogFoundFile(CB_LLArray* candidate)
{
    if (candidate == nullptr || !CLogging::LogActive())
        return;
    CWString text;
    candidate->GetAsCWString(kFilePath, text);
    LogWide("kFilePath:", text);
    QM_CandidateModified(candidate, text);
    LogWide("kModified:", text);
    // Emptied before each read, so that an absent item cannot show the previous item's text under
    // its own name.
    text.SetNil();
    candidate->GetAsCWString(kHeight, text);
    LogWide("kHeight:", text);
    text.SetNil();
    candidate->GetAsCWString(kWidth, text);
    LogWide("kWidth:", text);
    LogValue("pLL->GetValue<int32>(kDPI,0L)", candidate->GetValue<long>(kDPI, 0L));
    LogText("kModel:", candidate->GetAsChar(kModel));
    LogText("kFormat:", candidate->GetAsChar(kFormat));
    CString fileSize;
    // This may read the file's size from disk if it is still due, one reason to leave early when
    // logging is off.
    QM_CandidateFileSize(candidate, fileSize);
    LogText("kFileSize:", fileSize.Get());
    LogText("kPreviewPath:", candidate->GetAsChar(kPreviewPath));
    LogValue("pLL->GetValue<int32>(kTreeListItem,0L)", candidate->GetValue<long>(kTreeListItem, 0L));
}

void CPictureArray::LogFoundFiles()
{
    for (long i = 0;; ++i) {
        CB_LLArray* c = GetFile(i);
        if (c == nullptr)
            break;
        LogFoundFile(c);
        CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "",
                               "--------------------");
    }
}
