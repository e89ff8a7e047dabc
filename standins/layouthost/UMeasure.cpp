// UMeasure.cpp — the measurement system: units in their order, lengths shown and read.
#include "layouthost/LHInterface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lh {

namespace {

// A number with at most `precision` decimals, trailing zeros dropped, in the decimal character.
std::string Number(PMReal v, int precision, char decimal)
{
    char text[64];
    // Precision is held to 0 through 6, so a negative request prints whole numbers.
    snprintf(text, sizeof text, "%.*f", precision < 0 ? 0 : precision > 6 ? 6 : precision, v);
    std::string s = text;
    // Zeros are stripped only behind a decimal point, or "100" would become "1". "12.50" becomes
    // "12.5", and "3.00" becomes "3." and then "3".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    // A small negative such as -0.001 at two decimals prints as "-0.00" and strips to "-0"; the
    // sign is dropped here.
    if (s == "-0")
        s = "0";
    // The decimal character goes in last, because the stripping above looks for '.'.
    for (char& c : s)
        if (c == '.')
            c = decimal;
    return s;
}

// Reads a number in the decimal character; `used` receives how many characters it took.
bool ReadNumber(const std::string& text, size_t from, char decimal, PMReal* out, size_t* used)
{
    std::string plain;
    size_t k = from;
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        plain.push_back(text[k++]);
    bool digits = false, point = false;
    // Stops at the first character that cannot continue the number, including a second decimal
    // character: "1.5.2" reads as 1.5 with three characters used.
    for (; k < text.size(); ++k) {
        char c = text[k];
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            digits = true;
        } else if (c == decimal && !point) {
            plain.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or decimal character is no number; `out` and `used` are left untouched.
    if (!digits)
        return false;
    *out = strtod(plain.c_str(), nullptr);
    *used = k - from;
    return std::isfinite(*out);
}

}  // namespace

const std::vector<UnitInfo>& MeasurementUnits()
{
    // The last column is the size of one unit in points. The table lives until the program ends,
    // so pointers from FindUnit stay valid.
    static const std::vector<UnitInfo> kUnits = {
        {kPointsUnit, "Points", "pt", 1.0},
        {kPicasUnit, "Picas", "p", 12.0},
        {kInchesUnit, "Inches", "in", 72.0},
        {kInchesDecimalUnit, "Inches Decimal", "in", 72.0},
        {kMillimetersUnit, "Millimeters", "mm", 72.0 / 25.4},
        {kCentimetersUnit, "Centimeters", "cm", 72.0 / 2.54},
        {kCicerosUnit, "Ciceros", "c", 12.0 * 1.066978},
        {kAgatesUnit, "Agates", "ag", 72.0 / 14.0},
        {kPixelsUnit, "Pixels", "px", 1.0},
    };
    return kUnits;
}

const UnitInfo* FindUnit(int32_t unit)
{
    for (const UnitInfo& u : MeasurementUnits())
        if (u.unit == unit)
            return &u;
    return nullptr;
}

std::string FormatMeasure(PMReal points, int32_t unit, int precision, char decimal)
{
    const UnitInfo* u = FindUnit(unit);
    // An unknown unit, an infinity or a NaN gives an empty string.
    if (u == nullptr || !std::isfinite(points))
        return std::string();
    if (unit == kPicasUnit || unit == kCicerosUnit) {
        // Whole picas (ciceros) and the rest in points: "1p6".
        PMReal perPoint = u->points / 12.0;
        // The total is counted in twelfths of the unit: points for picas, 1.066978 points for
        // ciceros.
        PMReal total = points / perPoint;
        // The sign is taken off first because floor rounds down: -18 points would otherwise split
        // into -2 picas and 6 points instead of "-1p6".
        bool negative = total < 0;
        total = std::fabs(total);
        double whole = std::floor(total / 12.0);
        PMReal rest = total - whole * 12.0;
        // A rest that would round up to 12 is carried over. 23.999 points at two decimals gives
        // "2p0", not "1p12".
        if (std::fabs(rest - 12.0) < 0.5 * std::pow(10.0, -precision)) {
            whole += 1;
            rest = 0;
        }
        return (negative ? "-" : "") + Number(whole, 0, decimal) + u->abbreviation + Number(rest, precision, decimal);
    }
    return Number(points / u->points, precision, decimal) + " " + u->abbreviation;
}

bool ParseMeasure(const std::string& text, int32_t defaultUnit, char decimal, PMReal* points)
{
    size_t k = 0;
    while (k < text.size() && text[k] == ' ')
        ++k;
    PMReal value = 0;
    size_t used = 0;
    // Without a leading number `used` stays 0, so "p6" is still read from its first letter.
    bool leading = ReadNumber(text, k, decimal, &value, &used);
    k += used;
    while (k < text.size() && text[k] == ' ')
        ++k;
    std::string rest = text.substr(k);
    while (!rest.empty() && rest.back() == ' ')
        rest.pop_back();
    // Picas and ciceros: "1p6", "p6", "1p".
    for (int32_t pc : {kPicasUnit, kCicerosUnit}) {
        const UnitInfo* u = FindUnit(pc);
        if (!rest.empty() && rest[0] == u->abbreviation[0] && rest != "pt" && rest != "px") {
            PMReal after = 0;
            size_t more = 0;
            // The number after the letter must reach the end of the text, so "1p6x" is refused.
            if (rest.size() > 1 && (!ReadNumber(rest, 1, decimal, &after, &more) || 1 + more != rest.size()))
                return false;
            // "1p" is 12 points and "p6" is 6, but a bare "p" has no number on either side.
            if (!leading && rest.size() == 1)
                return false;
            *points = (leading ? value : 0) * u->points + after * u->points / 12.0;
            return true;
        }
    }
    if (!leading)
        return false;
    if (rest.empty()) {
        // A bare number is taken in the default unit: "2" with inches gives 144 points.
        const UnitInfo* u = FindUnit(defaultUnit);
        if (u == nullptr)
            return false;
        *points = value * u->points;
        return true;
    }
    // Both inch units are written "in"; they have the same size, so taking the first match is
    // enough.
    for (const UnitInfo& u : MeasurementUnits())
        if (rest == u.abbreviation) {
            *points = value * u.points;
            return true;
        }
    return false;
}

}  // namespace lh
