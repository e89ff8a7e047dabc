// NSObject.cpp — reference counting and autorelease pools of the stand-in's Cocoa objects,
// enumerators, errors, and the text Cocoa gives for numbers, strings and booleans.
#include "Foundation/NSObject.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/testing_cocoa.h"
#include "QMExtensions.h"

namespace {

// Pools live on the host's one thread. The state is never destroyed, so references still
// waiting at exit stay reachable instead of being released during static destruction.
struct PoolState {
    std::vector<NSAutoreleasePool*> stack;
    std::vector<CFTypeRef> runLoop;  // autoreleased while no pool was in place
};

PoolState& Pools()
{
    static PoolState* state = new PoolState;
    return *state;
}

// Releases every reference in objects, including any added while releasing.
void ReleaseAll(std::vector<CFTypeRef>& objects)
{
    while (!objects.empty()) {
        std::vector<CFTypeRef> batch;
        batch.swap(objects);
        for (CFTypeRef o : batch)
            CFRelease(o);
    }
}

CFStringRef AutoreleasedUTF8(const char* text, size_t length)
{
    CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text),
                                            static_cast<CFIndex>(length), kCFStringEncodingUTF8, false);
    QMAutorelease(s);
    return s;
}

// A number as -stringValue gives it: integers in decimal, floating-point values with up to
// 16 significant digits and no trailing zeros ("0.5", "3", "1e+20"). Written without the C
// library's locale, so the decimal point is always ".".
CFStringRef NumberText(CFNumberRef number)
{
    char text[64];
    std::to_chars_result r;
    if (CFNumberIsFloatType(number)) {
        double d = 0;
        CFNumberGetValue(number, kCFNumberFloat64Type, &d);
        r = std::to_chars(text, text + sizeof text, d, std::chars_format::general, 16);
    } else {
        int64_t v = 0;
        CFNumberGetValue(number, kCFNumberSInt64Type, &v);
        r = std::to_chars(text, text + sizeof text, v);
    }
    return AutoreleasedUTF8(text, static_cast<size_t>(r.ptr - text));
}

}  // namespace

// --- NSObject

NSObject* NSObject::FromObject(CFTypeRef object)
{
    CFTypeID type = CFGetTypeID(object);
    if (object == nullptr || type <= kQMNSTypeFirst || type >= kQMNSTypeLast)
        return nullptr;
    return const_cast<NSObject*>(static_cast<const NSObject*>(static_cast<const QMCFObject*>(object)));
}

NSObject* NSObject::retain()
{
    CFRetain(this);
    return this;
}

void NSObject::release()
{
    CFRelease(this);
}

NSObject* NSObject::autorelease()
{
    QMAutorelease(this);
    return this;
}

CFTypeRef QMAutorelease(CFTypeRef object)
{
    if (object == nullptr)
        return nullptr;
    PoolState& pools = Pools();
    if (pools.stack.empty())
        pools.runLoop.push_back(object);
    else
        pools.stack.back()->Add(object);
    return object;
}

void QMDrainRunLoopAutoreleasePool()
{
    ReleaseAll(Pools().runLoop);
}

// --- NSAutoreleasePool

NSAutoreleasePool::NSAutoreleasePool() : NSObject(kQMNSTypeAutoreleasePool) {}

NSAutoreleasePool* NSAutoreleasePool::alloc()
{
    return new NSAutoreleasePool;
}

NSAutoreleasePool* NSAutoreleasePool::init()
{
    if (!mInStack) {
        Pools().stack.push_back(this);
        mInStack = true;
    }
    return this;
}

void NSAutoreleasePool::Add(CFTypeRef object)
{
    mObjects.push_back(object);
}

void NSAutoreleasePool::ReleaseContents()
{
    ReleaseAll(mObjects);
}

NSAutoreleasePool::~NSAutoreleasePool()
{
    if (!mInStack) {
        ReleaseContents();
        return;
    }
    std::vector<NSAutoreleasePool*>& stack = Pools().stack;
    // Pools made inside this one end first, innermost first.
    while (!stack.empty() && stack.back() != this)
        delete stack.back();  // each removes itself from the stack
    ReleaseContents();
    if (!stack.empty() && stack.back() == this)
        stack.pop_back();
}

// --- NSEnumerator

NSEnumerator::NSEnumerator() : NSObject(kQMNSTypeEnumerator) {}

NSEnumerator::~NSEnumerator()
{
    CFRelease(mArray);
}

NSEnumerator* NSEnumerator::objectEnumerator(CFArrayRef array)
{
    NSEnumerator* e = new NSEnumerator;
    e->mArray = static_cast<CFArrayRef>(CFRetain(array));
    e->autorelease();
    return e;
}

CFTypeRef NSEnumerator::nextObject()
{
    if (mArray == nullptr || mNext >= CFArrayGetCount(mArray))
        return nullptr;
    return CFArrayGetValueAtIndex(mArray, mNext++);
}

// --- NSError

NSError::NSError() : NSObject(kQMNSTypeError) {}

NSError::~NSError()
{
    CFRelease(mDescription);
}

NSError* NSError::errorWithCode(NSInteger code, CFStringRef description)
{
    NSError* e = new NSError;
    e->mCode = code;
    e->mDescription = description != nullptr ? CFStringCreateCopy(nullptr, description) : nullptr;
    e->autorelease();
    return e;
}

// --- Text of objects

CFStringRef QMObjectXMLString(CFTypeRef object)
{
    NSObject* o = NSObject::FromObject(object);
    return o != nullptr ? o->XMLString() : nullptr;
}

CFStringRef QMObjectStringValue(CFTypeRef object)
{
    if (object == nullptr)
        return nullptr;
    if (NSObject* o = NSObject::FromObject(object))
        return o->stringValue();
    CFTypeID type = CFGetTypeID(object);
    if (type == CFStringGetTypeID())
        return static_cast<CFStringRef>(object);
    if (type == CFNumberGetTypeID())
        return NumberText(static_cast<CFNumberRef>(object));
    return nullptr;
}

CFStringRef QMObjectDescription(CFTypeRef object)
{
    if (CFStringRef s = QMObjectStringValue(object))
        return s;
    if (CFStringRef s = QMObjectXMLString(object))
        return s;
    if (object != nullptr && CFGetTypeID(object) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? CFSTR("true") : CFSTR("false");
    return nullptr;
}

namespace qm_testing {

long AutoreleasedObjectCount()
{
    PoolState& pools = Pools();
    size_t n = pools.runLoop.size();
    for (NSAutoreleasePool* p : pools.stack)
        n += p->PendingCount();
    return static_cast<long>(n);
}

long AutoreleasePoolDepth()
{
    return static_cast<long>(Pools().stack.size());
}

}  // namespace qm_testing
