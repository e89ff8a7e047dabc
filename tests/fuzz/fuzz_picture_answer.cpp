// fuzz_picture_answer.cpp — reads any bytes as the answer a layout host gives about a picture
// (a container in stream form) and reads it as a picture record does: model and format names,
// height and width texts made into numbers, the aspect test between two such answers, and the
// record name of a key made from the texts. The texts must come out without commas, the
// numbers finite, and every record name short enough for the record array.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "IOS_LayoutHelpers.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UZIMUniNamedArray.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPictureArray.h"
#include "fuzz_container_input.h"

namespace {
bool HasComma(CWString& text)
{
    for (long i = 0; i < text.Len(); ++i) {
        if (text.GetChar(i) == ',')
            return true;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CB_LLArray answer;
    if (!QM_FuzzReadContainer(data, size, answer))
        return 0;

    short off = 0;
    short on = 1;
    CPictureArray record(1, 1, 0, &off, &on);
    record.PicGetModel(record.mModel, &answer);
    record.PicGetFormat(record.mFormat, &answer);
    answer.GetAsCWString(kImageInfoHeight, record.mHeight);
    answer.GetAsCWString(kImageInfoWidth, record.mWidth);
    QM_MeasureText(record.mHeight);
    QM_MeasureText(record.mWidth);
    if (HasComma(record.mHeight) || HasComma(record.mWidth))
        abort();
    if (!std::isfinite(QM_MeasureValue(record.mHeight)) || !std::isfinite(QM_MeasureValue(record.mWidth)))
        abort();

    // The same answer as a candidate's facts, in swapped order.
    CB_LLArray list;
    CB_LLArray* candidate = list.InsArray(kCandidateArray, 0);
    candidate->SetWithCWString(kHeight, record.mWidth);
    candidate->SetWithCWString(kWidth, record.mHeight);
    ZIMErr check = record.CheckPicToAssign(candidate);
    if (check != 0 && check != kZIMErr_AspectOrNoSource && check != kZIMErr_ConversionFailed)
        abort();

    for (short caseSensitive : {0, 1}) {
        CString name;
        QM_RecordName(record.mHeight, caseSensitive, name);
        if (strlen(name.Get()) > static_cast<size_t>(kZIMNamedArrayMaxName))
            abort();
    }
    return 0;
}
