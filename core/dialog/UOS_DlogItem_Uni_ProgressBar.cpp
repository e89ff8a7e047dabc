// UOS_DlogItem_Uni_ProgressBar.cpp — COS_DlogItem_Uni_ProgressBar: fitting a range into the
// 16-bit values of the platform control.
#include "dialog/UOS_DlogItem_Uni_ProgressBar.h"

#include <cmath>

namespace {
constexpr const char* kUnit = "UOS_DlogItem_Uni_ProgressBar";
}

short COS_DlogItem_Uni_ProgressBar::SetUpProgressOW(long, long)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_ProgressBar::SetCurValueOW(long)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_ProgressBar::SetUpProgress(long max, long value)
{
    if (max < 0) {
        // Scaling would give a negative value against the maximum 32767.
        max = 0;
        value = 0;
    }
    double factor = 32767.0 / static_cast<double>(max);
    if (factor < 1.0) {
        max = 32767;
        value = static_cast<long>(std::trunc(factor * static_cast<double>(value)));
    }
    mMax = max;
    mValue = value;
    return SetUpProgressOW(max, value);
}
