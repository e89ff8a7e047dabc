// CFData.cpp — byte-buffer objects: a copy of the caller's bytes kept in a vector.
#include "CoreFoundation/CFData.h"

#include <vector>

struct QMCFData : QMCFObject {
    QMCFData() : QMCFObject(kQMCFTypeData) {}
    std::vector<UInt8> mBytes;
};

CFTypeID CFDataGetTypeID()
{
    return kQMCFTypeData;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    if (length < 0 || (length > 0 && bytes == nullptr))
        return nullptr;
    QMCFData* d = new QMCFData;
    d->mBytes.assign(bytes, bytes + length);
    return d;
}

CFIndex CFDataGetLength(CFDataRef theData)
{
    return theData != nullptr ? static_cast<CFIndex>(theData->mBytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData)
{
    static const UInt8 kEmpty = 0;
    if (theData == nullptr)
        return nullptr;
    return theData->mBytes.empty() ? &kEmpty : theData->mBytes.data();
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex)
{
    return new QMCFData;
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length)
{
    if (theData == nullptr || bytes == nullptr || length <= 0)
        return;
    theData->mBytes.insert(theData->mBytes.end(), bytes, bytes + length);
}
