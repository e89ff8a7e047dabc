// CFArray.cpp — ordered collections: a vector of references, retained when the array was
// made with the platform-object callbacks.
#include "CoreFoundation/CFArray.h"

#include <vector>

const CFArrayCallBacks kCFTypeArrayCallBacks = {true};

struct QMCFArray : QMCFObject {
    QMCFArray() : QMCFObject(kQMCFTypeArray) {}
    ~QMCFArray() override
    {
        if (mRetains)
            for (const void* v : mValues)
                CFRelease(v);
    }
    std::vector<const void*> mValues;
    bool mRetains = false;
    bool mMutable = false;
    CFIndex mCapacity = 0;
};

CFTypeID CFArrayGetTypeID()
{
    return kQMCFTypeArray;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks)
{
    if (numValues < 0 || (numValues > 0 && values == nullptr))
        return nullptr;
    QMCFArray* a = new QMCFArray;
    a->mRetains = callBacks != nullptr && callBacks->retainsValues;
    a->mValues.assign(values, values + numValues);
    if (a->mRetains)
        for (const void* v : a->mValues)
            CFRetain(v);
    return a;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks)
{
    if (capacity < 0)
        return nullptr;
    QMCFArray* a = new QMCFArray;
    a->mRetains = callBacks != nullptr && callBacks->retainsValues;
    a->mMutable = true;
    a->mCapacity = capacity;
    return a;
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
    return theArray != nullptr ? static_cast<CFIndex>(theArray->mValues.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
    if (theArray == nullptr || idx < 0 || idx >= static_cast<CFIndex>(theArray->mValues.size()))
        return nullptr;
    return theArray->mValues[static_cast<size_t>(idx)];
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value)
{
    if (theArray == nullptr || !theArray->mMutable)
        return;
    if (theArray->mCapacity > 0 && static_cast<CFIndex>(theArray->mValues.size()) >= theArray->mCapacity)
        return;
    if (theArray->mRetains)
        CFRetain(value);
    theArray->mValues.push_back(value);
}
