// test_autorelease_pool.cpp — autorelease pools of the stand-in's Cocoa objects: what a pool
// releases, nesting, and the run loop's pool for references autoreleased with none in place.
#include <gtest/gtest.h>

#include <Foundation/Foundation.h>
#include <testing.h>
#include "QMExtensions.h"

namespace {

CFStringRef NewString()
{
    return CFStringCreateWithCString(nullptr, "pooled", kCFStringEncodingASCII);
}

}  // namespace

TEST(AutoreleasePool, ReleasesWhatItHoldsWhenItEnds)
{
    CFStringRef s = NewString();
    CFRetain(s);  // keep one reference to look at
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    QMAutorelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    pool->drain();
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
    EXPECT_EQ(qm_testing::AutoreleasePoolDepth(), 0);
}

TEST(AutoreleasePool, EndingAnOuterPoolEndsTheInnerOnesFirst)
{
    CFStringRef outerObject = NewString();
    CFStringRef innerObject = NewString();
    CFRetain(outerObject);
    CFRetain(innerObject);
    NSAutoreleasePool* outer = NSAutoreleasePool::alloc()->init();
    QMAutorelease(outerObject);
    NSAutoreleasePool::alloc()->init();  // never ended by its maker
    QMAutorelease(innerObject);
    EXPECT_EQ(qm_testing::AutoreleasePoolDepth(), 2);
    EXPECT_EQ(qm_testing::AutoreleasedObjectCount(), 2);
    outer->release();
    EXPECT_EQ(qm_testing::AutoreleasePoolDepth(), 0);
    EXPECT_EQ(CFGetRetainCount(outerObject), 1);
    EXPECT_EQ(CFGetRetainCount(innerObject), 1);
    CFRelease(outerObject);
    CFRelease(innerObject);
}

TEST(AutoreleasePool, WithoutAPoolTheRunLoopPoolKeepsTheReferenceUntilDrained)
{
    CFStringRef s = NewString();
    CFRetain(s);
    QMAutorelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 2);  // still usable, not leaked
    EXPECT_GE(qm_testing::AutoreleasedObjectCount(), 1);
    QMDrainRunLoopAutoreleasePool();
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(qm_testing::AutoreleasedObjectCount(), 0);
    CFRelease(s);
}

TEST(AutoreleasePool, EnumeratorKeepsItsArrayAfterThePoolEnds)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    CFStringRef s = NewString();
    const void* values[] = {s};
    CFArrayRef array = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
    CFRelease(s);
    NSEnumerator* e = NSEnumerator::objectEnumerator(array);
    e->retain();
    CFRelease(array);
    pool->drain();
    EXPECT_EQ(e->nextObject(), s);
    EXPECT_EQ(e->nextObject(), nullptr);
    e->release();
}
