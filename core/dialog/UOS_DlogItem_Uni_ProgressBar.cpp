// UOS_DlogItem_Uni_ProgressBar.cpp — COS_DlogItem_Uni_ProgressBar: fitting a range into the
// 16-bit values of the platform control.
#include "dialog/UOS_DlogItem_Uni_ProgressBar.h"

#include <algorithm>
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
    // A maximum above 32767, and a negative one, give a factor below 1: the control gets the
    // maximum 32767 and the value scaled by the factor, truncated toward zero. From 0 to
    // 32767 (32767 / 0 is infinite) both pass unchanged.
    double factor = 32767.0 / static_cast<double>(max);
    if (factor < 1.0) {
        max = 32767;
        // A negative factor can reach -32767: the product is held inside long's range (2^63
        // and the largest double below it) before it is converted.
        double scaled = std::trunc(factor * static_cast<double>(value));
        value = static_cast<long>(std::clamp(scaled, -9223372036854775808.0, 9223372036854774784.0));
    }
    mMax = max;
    mValue = value;
    return SetUpProgressOW(max, value);
}
