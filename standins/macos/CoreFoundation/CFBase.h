// CFBase.h — reference-counted platform objects: every CoreFoundation-style object of the
// stand-in derives from QMCFObject; CFRetain/CFRelease manage its count.
#pragma once
#include "MacTypes.h"

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef const void* CFTypeRef;
typedef const struct QMCFAllocator* CFAllocatorRef;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex loc, CFIndex len)
{
    return CFRange{loc, len};
}

enum { kCFNotFound = -1 };
typedef CFIndex CFComparisonResult;
enum : CFIndex { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };

// Allocators are accepted and ignored: every object comes from the C++ heap.
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorNull;

// Base of every stand-in platform object. Type ids are assigned by each kind's file.
struct QMCFObject {
    explicit QMCFObject(CFTypeID type) : mTypeID(type) {}
    virtual ~QMCFObject() = default;
    QMCFObject(const QMCFObject&) = delete;
    QMCFObject& operator=(const QMCFObject&) = delete;

    CFTypeID mTypeID;
    long mRetainCount = 1;
};

// Type ids of the stand-in's object kinds.
enum : CFTypeID {
    kQMCFTypeString = 7,
    kQMCFTypeData = 8,
    kQMCFTypeNumber = 9,
    kQMCFTypeBoolean = 10,
    kQMCFTypeArray = 11,
    kQMCFTypeDictionary = 12,
    kQMCFTypeURL = 13,
    kQMCFTypeBundle = 14,
    kQMCFTypeDate = 15,
};

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
