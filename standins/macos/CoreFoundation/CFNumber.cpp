// CFNumber.cpp — number objects (one 64-bit integer or one double, with the type they were
// made from) and the two boolean constants.
#include "CoreFoundation/CFNumber.h"

#include <climits>
#include <cmath>
#include <cstring>

struct QMCFNumber : QMCFObject {
    QMCFNumber() : QMCFObject(kQMCFTypeNumber) {}
    CFNumberType mType = kCFNumberSInt64Type;
    bool mIsFloat = false;
    int64_t mInteger = 0;
    double mReal = 0.0;
};

struct QMCFBoolean : QMCFObject {
    explicit QMCFBoolean(bool value) : QMCFObject(kQMCFTypeBoolean), mValue(value)
    {
        mRetainCount = LONG_MAX / 2;  // constants: no release can end them
    }
    bool mValue;
};

namespace {

QMCFBoolean sTrue(true);
QMCFBoolean sFalse(false);

bool IsFloatType(CFNumberType t)
{
    return t == kCFNumberFloat32Type || t == kCFNumberFloat64Type || t == kCFNumberFloatType ||
           t == kCFNumberDoubleType;
}

bool IsKnownType(CFNumberType t)
{
    return t >= kCFNumberSInt8Type && t <= kCFNumberMaxType;
}

// Reads an integer of the width that type names.
int64_t ReadInteger(CFNumberType t, const void* p)
{
    switch (t) {
        case kCFNumberSInt8Type:
        case kCFNumberCharType: {
            int8_t v;
            memcpy(&v, p, sizeof v);
            return v;
        }
        case kCFNumberSInt16Type:
        case kCFNumberShortType: {
            int16_t v;
            memcpy(&v, p, sizeof v);
            return v;
        }
        case kCFNumberSInt32Type:
        case kCFNumberIntType: {
            int32_t v;
            memcpy(&v, p, sizeof v);
            return v;
        }
        case kCFNumberLongType: {
            long v;
            memcpy(&v, p, sizeof v);
            return v;
        }
        case kCFNumberCFIndexType: {
            CFIndex v;
            memcpy(&v, p, sizeof v);
            return v;
        }
        default: {
            int64_t v;
            memcpy(&v, p, sizeof v);
            return v;
        }
    }
}

// Writes v cut to the width of type t; true when nothing was cut.
bool WriteInteger(CFNumberType t, int64_t v, void* p)
{
    switch (t) {
        case kCFNumberSInt8Type:
        case kCFNumberCharType: {
            int8_t w = static_cast<int8_t>(v);
            memcpy(p, &w, sizeof w);
            return w == v;
        }
        case kCFNumberSInt16Type:
        case kCFNumberShortType: {
            int16_t w = static_cast<int16_t>(v);
            memcpy(p, &w, sizeof w);
            return w == v;
        }
        case kCFNumberSInt32Type:
        case kCFNumberIntType: {
            int32_t w = static_cast<int32_t>(v);
            memcpy(p, &w, sizeof w);
            return w == v;
        }
        case kCFNumberLongType: {
            long w = static_cast<long>(v);
            memcpy(p, &w, sizeof w);
            return w == v;
        }
        case kCFNumberCFIndexType: {
            CFIndex w = static_cast<CFIndex>(v);
            memcpy(p, &w, sizeof w);
            return w == v;
        }
        default:
            memcpy(p, &v, sizeof v);
            return true;
    }
}

// A double truncated toward zero into 64 bits; values outside that range (and NaN) give
// the nearest end, and false.
bool DoubleToInteger(double d, int64_t* out)
{
    if (std::isnan(d)) {
        *out = 0;
        return false;
    }
    if (d >= 9223372036854775808.0) {
        *out = INT64_MAX;
        return false;
    }
    if (d < -9223372036854775808.0) {
        *out = INT64_MIN;
        return false;
    }
    double t = std::trunc(d);
    *out = static_cast<int64_t>(t);
    return t == d;
}

}  // namespace

const CFBooleanRef kCFBooleanTrue = &sTrue;
const CFBooleanRef kCFBooleanFalse = &sFalse;

CFTypeID CFNumberGetTypeID()
{
    return kQMCFTypeNumber;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    if (valuePtr == nullptr || !IsKnownType(theType))
        return nullptr;
    QMCFNumber* n = new QMCFNumber;
    n->mType = theType;
    n->mIsFloat = IsFloatType(theType);
    if (theType == kCFNumberFloat32Type || theType == kCFNumberFloatType) {
        float f;
        memcpy(&f, valuePtr, sizeof f);
        n->mReal = f;
    } else if (n->mIsFloat) {
        memcpy(&n->mReal, valuePtr, sizeof n->mReal);
    } else {
        n->mInteger = ReadInteger(theType, valuePtr);
    }
    return n;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    return number != nullptr ? number->mType : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    return number != nullptr && number->mIsFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    if (number == nullptr || valuePtr == nullptr || !IsKnownType(theType))
        return false;
    if (theType == kCFNumberFloat32Type || theType == kCFNumberFloatType) {
        double d = number->mIsFloat ? number->mReal : static_cast<double>(number->mInteger);
        float f = static_cast<float>(d);
        memcpy(valuePtr, &f, sizeof f);
        return static_cast<double>(f) == d || std::isnan(d);
    }
    if (IsFloatType(theType)) {
        double d = number->mIsFloat ? number->mReal : static_cast<double>(number->mInteger);
        memcpy(valuePtr, &d, sizeof d);
        int64_t back;
        return number->mIsFloat || (DoubleToInteger(d, &back) && back == number->mInteger);
    }
    int64_t v = number->mInteger;
    bool exact = true;
    if (number->mIsFloat)
        exact = DoubleToInteger(number->mReal, &v);
    return WriteInteger(theType, v, valuePtr) && exact;
}

CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void*)
{
    if (a == nullptr || b == nullptr)
        return a == b ? kCFCompareEqualTo : (a == nullptr ? kCFCompareLessThan : kCFCompareGreaterThan);
    if (!a->mIsFloat && !b->mIsFloat) {
        if (a->mInteger == b->mInteger)
            return kCFCompareEqualTo;
        return a->mInteger < b->mInteger ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    double x = a->mIsFloat ? a->mReal : static_cast<double>(a->mInteger);
    double y = b->mIsFloat ? b->mReal : static_cast<double>(b->mInteger);
    if (x == y)
        return kCFCompareEqualTo;
    return x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
}

CFTypeID CFBooleanGetTypeID()
{
    return kQMCFTypeBoolean;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    return boolean != nullptr && boolean->mValue;
}
