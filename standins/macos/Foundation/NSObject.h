// NSObject.h — the Cocoa object model of the stand-in, in C++: reference-counted objects that
// are also platform objects (CFRetain/CFRelease work on them, as toll-free bridging allows),
// autorelease pools, enumerators and errors. Methods keep Cocoa's names and its ownership
// rule: alloc/init and copy give the caller a reference, everything else is autoreleased or
// owned by the object asked.
#pragma once
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

#include <vector>

typedef long NSInteger;
typedef unsigned long NSUInteger;

// Type ids of the stand-in's Cocoa objects, apart from the CoreFoundation kinds.
enum : CFTypeID {
    kQMNSTypeFirst = 0x4E530000,
    kQMNSTypeAutoreleasePool = kQMNSTypeFirst + 1,
    kQMNSTypeEnumerator,
    kQMNSTypeError,
    kQMNSTypeXMLNode,
    kQMNSTypeXMLDocument,
    kQMNSTypeUserDefaults,
    kQMNSTypeLast,
};

class NSObject : public QMCFObject {
public:
    // The object as a Cocoa object, or null when it is a CoreFoundation object (or null).
    static NSObject* FromObject(CFTypeRef object);

    NSObject* retain();
    void release();
    // Hands the reference to the innermost autorelease pool.
    NSObject* autorelease();
    long retainCount() const { return mRetainCount; }

    // -XMLString and -stringValue for the objects that answer them (XML nodes); null for
    // the others. Autoreleased.
    virtual CFStringRef XMLString() const { return nullptr; }
    virtual CFStringRef stringValue() const { return nullptr; }

protected:
    explicit NSObject(CFTypeID type) : QMCFObject(type) {}
};

// A pool collects autoreleased references and releases them when it ends. Pools nest;
// ending a pool ends every pool made inside it first. A reference autoreleased while no
// pool is in place waits in the run loop's pool, which the stand-in's event loop drains on
// each pass (QMDrainRunLoopAutoreleasePool); the platform would leak it instead.
class NSAutoreleasePool : public NSObject {
public:
    static NSAutoreleasePool* alloc();
    // Makes this the innermost pool.
    NSAutoreleasePool* init();
    // Same as release: releases what the pool holds and ends it.
    void drain() { release(); }
    ~NSAutoreleasePool() override;

    void Add(CFTypeRef object);
    size_t PendingCount() const { return mObjects.size(); }

private:
    NSAutoreleasePool();
    void ReleaseContents();
    bool mInStack = false;
    std::vector<CFTypeRef> mObjects;
};

void QMDrainRunLoopAutoreleasePool();

// Walks an array from its first value; holds the array while it lives.
class NSEnumerator : public NSObject {
public:
    // -[NSArray objectEnumerator]: autoreleased.
    static NSEnumerator* objectEnumerator(CFArrayRef array);
    // The next value (not retained), or null after the last.
    CFTypeRef nextObject();
    ~NSEnumerator() override;

private:
    NSEnumerator();
    CFArrayRef mArray = nullptr;
    CFIndex mNext = 0;
};

class NSError : public NSObject {
public:
    // Autoreleased; keeps a copy of description.
    static NSError* errorWithCode(NSInteger code, CFStringRef description);
    NSInteger code() const { return mCode; }
    // Owned by the error.
    CFStringRef localizedDescription() const { return mDescription; }
    ~NSError() override;

private:
    NSError();
    NSInteger mCode = 0;
    CFStringRef mDescription = nullptr;
};

