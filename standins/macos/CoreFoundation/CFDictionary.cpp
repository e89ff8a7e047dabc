// CFDictionary.cpp — keyed collections: pairs kept in the order they were added, with a hash
// index over the keys so that large dictionaries (as a property list can hold) stay fast.
#include "CoreFoundation/CFDictionary.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {true};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {true};

namespace {

// Keys are compared by content only when the dictionary holds platform objects; plain
// pointers (null key callbacks) may point at anything and are compared by address.
struct KeyHash {
    bool byContent;
    size_t operator()(const void* key) const
    {
        if (!byContent || key == nullptr)
            return std::hash<const void*>()(key);
        CFTypeID type = CFGetTypeID(key);
        if (type == CFStringGetTypeID()) {
            CFStringRef s = static_cast<CFStringRef>(key);
            CFIndex n = CFStringGetLength(s);
            uint64_t h = 1469598103934665603ULL;  // FNV-1a over the UTF-16 units
            UniChar units[64];                     // taken a block at a time, not one by one
            for (CFIndex at = 0; at < n; at += 64) {
                CFIndex take = n - at < 64 ? n - at : 64;
                CFStringGetCharacters(s, CFRangeMake(at, take), units);
                for (CFIndex i = 0; i < take; ++i) {
                    h ^= units[i];
                    h *= 1099511628211ULL;
                }
            }
            return static_cast<size_t>(h);
        }
        if (type == CFNumberGetTypeID()) {
            double d = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(key), kCFNumberDoubleType, &d);
            if (d == 0)
                d = 0;  // one hash for +0 and -0
            return std::hash<double>()(d);
        }
        return std::hash<const void*>()(key);
    }
};

struct KeyEqual {
    bool byContent;
    bool operator()(const void* a, const void* b) const
    {
        if (a == b)
            return true;
        if (!byContent || a == nullptr || b == nullptr)
            return false;
        CFTypeID type = CFGetTypeID(a);
        if (type != CFGetTypeID(b))
            return false;
        if (type == CFStringGetTypeID())
            return CFStringCompare(static_cast<CFStringRef>(a), static_cast<CFStringRef>(b), 0) ==
                   kCFCompareEqualTo;
        if (type == CFNumberGetTypeID())
            return CFNumberCompare(static_cast<CFNumberRef>(a), static_cast<CFNumberRef>(b), nullptr) ==
                   kCFCompareEqualTo;
        return false;
    }
};

}  // namespace

struct QMCFDictionary : QMCFObject {
    QMCFDictionary(bool retainKeys, bool retainValues)
        : QMCFObject(kQMCFTypeDictionary),
          mRetainKeys(retainKeys),
          mRetainValues(retainValues),
          mIndex(0, KeyHash{retainKeys}, KeyEqual{retainKeys})
    {
    }
    ~QMCFDictionary() override
    {
        for (auto& pair : mPairs) {
            if (mRetainKeys)
                CFRelease(pair.first);
            if (mRetainValues)
                CFRelease(pair.second);
        }
    }

    void Set(const void* key, const void* value)
    {
        auto found = mIndex.find(key);
        if (mRetainValues)
            CFRetain(value);
        if (found != mIndex.end()) {
            const void*& slot = mPairs[found->second].second;
            if (mRetainValues)
                CFRelease(slot);
            slot = value;
            return;
        }
        if (mCapacity > 0 && static_cast<CFIndex>(mPairs.size()) >= mCapacity) {
            if (mRetainValues)
                CFRelease(value);
            return;
        }
        if (mRetainKeys)
            CFRetain(key);
        mIndex.emplace(key, mPairs.size());
        mPairs.emplace_back(key, value);
    }

    bool mRetainKeys;
    bool mRetainValues;
    bool mMutable = false;
    CFIndex mCapacity = 0;
    std::vector<std::pair<const void*, const void*>> mPairs;
    std::unordered_map<const void*, size_t, KeyHash, KeyEqual> mIndex;
};

CFTypeID CFDictionaryGetTypeID()
{
    return kQMCFTypeDictionary;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr)))
        return nullptr;
    QMCFDictionary* d = new QMCFDictionary(keyCallBacks != nullptr && keyCallBacks->retainsKeys,
                                           valueCallBacks != nullptr && valueCallBacks->retainsValues);
    for (CFIndex i = 0; i < numValues; ++i)
        d->Set(keys[i], values[i]);
    return d;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    if (capacity < 0)
        return nullptr;
    QMCFDictionary* d = new QMCFDictionary(keyCallBacks != nullptr && keyCallBacks->retainsKeys,
                                           valueCallBacks != nullptr && valueCallBacks->retainsValues);
    d->mMutable = true;
    d->mCapacity = capacity;
    return d;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict)
{
    return theDict != nullptr ? static_cast<CFIndex>(theDict->mPairs.size()) : 0;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key)
{
    return theDict != nullptr && theDict->mIndex.count(key) != 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key)
{
    const void* value = nullptr;
    CFDictionaryGetValueIfPresent(theDict, key, &value);
    return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value)
{
    if (theDict == nullptr)
        return false;
    auto found = theDict->mIndex.find(key);
    if (found == theDict->mIndex.end())
        return false;
    if (value != nullptr)
        *value = theDict->mPairs[found->second].second;
    return true;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values)
{
    if (theDict == nullptr)
        return;
    for (size_t i = 0; i < theDict->mPairs.size(); ++i) {
        if (keys != nullptr)
            keys[i] = theDict->mPairs[i].first;
        if (values != nullptr)
            values[i] = theDict->mPairs[i].second;
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    if (theDict == nullptr || !theDict->mMutable)
        return;
    theDict->Set(key, value);
}
