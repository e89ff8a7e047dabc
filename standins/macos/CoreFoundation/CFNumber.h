// CFNumber.h — the platform's number and boolean objects: a number keeps one integer or
// floating-point value with the type it was made from; the two booleans are constants.
#pragma once
#include "CoreFoundation/CFBase.h"

struct QMCFNumber;
typedef const QMCFNumber* CFNumberRef;
struct QMCFBoolean;
typedef const QMCFBoolean* CFBooleanRef;

typedef CFIndex CFNumberType;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type,
    kCFNumberSInt32Type,
    kCFNumberSInt64Type,
    kCFNumberFloat32Type,
    kCFNumberFloat64Type,
    kCFNumberCharType,
    kCFNumberShortType,
    kCFNumberIntType,
    kCFNumberLongType,
    kCFNumberLongLongType,
    kCFNumberFloatType,
    kCFNumberDoubleType,
    kCFNumberCFIndexType,
    kCFNumberMaxType = kCFNumberCFIndexType,
};

CFTypeID CFNumberGetTypeID();
// A new number from the value at valuePtr, read as theType; null for an unknown type or a
// null valuePtr.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Writes the value as theType into valuePtr. Integers are cut to the width of theType and
// floating-point values are truncated toward zero; the result is false when the value did
// not fit exactly (or for an unknown type or null arguments, which write nothing).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
// Orders by value; an integer and a floating-point value are compared as doubles.
CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void* context);

CFTypeID CFBooleanGetTypeID();
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);
