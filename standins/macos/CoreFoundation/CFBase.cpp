// CFBase.cpp — reference counting of the stand-in's platform objects.
#include "CoreFoundation/CFBase.h"

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorNull = nullptr;

namespace {
QMCFObject* Obj(CFTypeRef cf)
{
    return const_cast<QMCFObject*>(static_cast<const QMCFObject*>(cf));
}
}  // namespace

CFTypeRef CFRetain(CFTypeRef cf)
{
    if (cf != nullptr)
        ++Obj(cf)->mRetainCount;
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    if (cf == nullptr)
        return;
    QMCFObject* o = Obj(cf);
    if (--o->mRetainCount <= 0)
        delete o;
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    return cf != nullptr ? Obj(cf)->mRetainCount : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    return cf != nullptr ? Obj(cf)->mTypeID : 0;
}
