// UInFixedValue.cpp — CInFixedValue: arithmetic, comparisons, texts with units.
#include "InFixedValue.h"

#include <climits>
#include <cmath>
#include <string>

#include "IOS_String.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHInterface.h"

// Holds one number as a double, a length in points or a plain ratio, and does the sums,
// comparisons and text conversions on it. SetWithChar tries the host's units first and percent
// last, and ConvertToChar writes millimetres or percent. This flag is shared by all values:
// Initialize finds out whether the host reads a decimal comma, and SetWithChar calls it each time,
// so a changed setting takes effect with the next text.
int16_t CInFixedValue::sUseCommaDelimiter = 0;

namespace {

constexpr double kTolerance = 1e-8;

// A double cut toward zero into the range of a long.
long CutToLong(double v)
{
    // NaN would slip through both range tests below, and casting it to a long is undefined.
    if (std::isnan(v))
        return 0;
    double t = std::trunc(v);
    // The comparison includes equality because LONG_MAX may round up when made a double; with a
    // 64-bit long it becomes 2^63, which no longer fits.
    if (t >= static_cast<double>(LONG_MAX))
        return LONG_MAX;
    if (t <= static_cast<double>(LONG_MIN))
        return LONG_MIN;
    return static_cast<long>(t);
}

}  // namespace

short CInFixedValue::Initialize()
{
    const lh::UnitInfo* mm = lh::FindUnit(lh::kMillimetersUnit);
    if (mm == nullptr)
        return 0;
    lh::PMReal points = 0;
    // A trial parse tells the separator: if the host accepts "10,7 mm", it reads a comma as the
    // decimal sign.
    sUseCommaDelimiter = lh::ParseMeasure("10,7 mm", lh::kMillimetersUnit, lh::Measurement().decimal, &points) ? 1 : 0;
    return 1;
}

short CInFixedValue::Set(IOS_FixedValue* other)
{
    if (other == nullptr)
        return -1;
    mValue = other->GetAsDouble();
    return 0;
}

short CInFixedValue::Add(IOS_FixedValue* other)
{
    if (other == nullptr)
        return -1;
    mValue += other->GetAsDouble();
    return 0;
}

short CInFixedValue::Sub(IOS_FixedValue* other)
{
    if (other == nullptr)
        return -1;
    mValue -= other->GetAsDouble();
    return 0;
}

short CInFixedValue::Div(IOS_FixedValue* other)
{
    // A zero divisor leaves the value as it is: an infinite or undefined length would spread
    // through every later sum.
    if (other == nullptr || other->GetAsDouble() == 0)
        return -1;
    mValue /= other->GetAsDouble();
    return 0;
}

short CInFixedValue::Mult(IOS_FixedValue* other)
{
    if (other == nullptr)
        return -1;
    mValue *= other->GetAsDouble();
    return 0;
}

// Differences under the tolerance count as equal, so 1 and 1.000000001 match. LessThan and
// GreaterThan leave out the same margin. A null operand gives 0 here and therefore 1 from
// NotEqual.
short CInFixedValue::Equal(IOS_FixedValue* other)
{
    return other != nullptr && std::fabs(mValue - other->GetAsDouble()) < kTolerance ? 1 : 0;
}

short CInFixedValue::NotEqual(IOS_FixedValue* other)
{
    return Equal(other) ? 0 : 1;
}

short CInFixedValue::LessThan(IOS_FixedValue* other)
{
    return other != nullptr && mValue < other->GetAsDouble() - kTolerance ? 1 : 0;
}

short CInFixedValue::GreaterThan(IOS_FixedValue* other)
{
    return other != nullptr && mValue > other->GetAsDouble() + kTolerance ? 1 : 0;
}

short CInFixedValue::SetWithChar(char* text)
{
    if (text == nullptr)
        return -1;
    std::string s = lh::HostString::FromSystem(text).GetUTF8();
    Initialize();
    // Only the first separator is exchanged for the one the host writes.
    size_t at = sUseCommaDelimiter == 1 ? s.find('.') : s.find(',');
    if (at != std::string::npos)
        s[at] = sUseCommaDelimiter == 1 ? ',' : '.';
    // Text that neither a unit nor percent can read leaves 0 here, and the call still returns 0.
    mValue = 0;
    const char decimal = lh::Measurement().decimal;
    // The first unit whose parse succeeds wins, so the order of the host's list decides.
    for (const lh::UnitInfo& unit : lh::MeasurementUnits()) {
        lh::PMReal points = 0;
        if (lh::ParseMeasure(s, unit.unit, decimal, &points)) {
            mValue = points;
            return 0;
        }
    }
    size_t percent = s.find('%');
    if (percent != std::string::npos) {
        s.erase(percent, 1);
        // Undoes the exchange made above, since the plain number is read with a point: "12,5"
        // turns back into "12.5" and is stored as 0.125.
        if (sUseCommaDelimiter == 1) {
            size_t comma = s.find(',');
            if (comma != std::string::npos)
                s[comma] = '.';
        }
        bool ok = false;
        lh::PMReal number = lh::HostString::FromUTF8(s).GetAsNumber(&ok);
        if (ok)
            mValue = number / 100;
    }
    return 0;
}

short CInFixedValue::ConvertToChar(IOS_String* out, long kind)
{
    if (out == nullptr)
        return -1;
    std::string text;
    if (kind == kFixedValueUnit_MM) {
        text = lh::FormatMeasure(mValue, lh::kMillimetersUnit, 3, lh::Measurement().decimal);
        if (text.empty())
            return -1;
    } else if (kind == kFixedValueUnit_Percent) {
        lh::HostString s;
        // Scales by 100, the reverse of reading: a value of 0.5 is written as 50 percent.
        s.AppendNumber(mValue * 100, 1, true);
        text = s.GetUTF8() + "%";
    } else {
        return -1;
    }
    out->Set(text.data());
    return 0;
}

short CInFixedValue::SetWithDouble(double value)
{
    mValue = value;
    return 0;
}

short CInFixedValue::SetWithInt32(long value)
{
    mValue = static_cast<lh::PMReal>(value);
    return 0;
}

// Drops the fraction without rounding, 2.9 to 2 and -2.9 to -2, and stops at the limits of a long.
long CInFixedValue::GetAsInt32()
{
    return CutToLong(mValue);
}

short CInFixedValue::Round()
{
    mValue = std::trunc(mValue + 0.5);
    return 0;
}

long CInFixedValue::Truncate()
{
    return CutToLong(mValue);
}
