// CFDate.cpp — date objects: one absolute time in seconds from 2001-01-01 UTC.
#include "CoreFoundation/CFDate.h"

struct QMCFDate : QMCFObject {
    QMCFDate() : QMCFObject(kQMCFTypeDate) {}
    CFAbsoluteTime mTime = 0.0;
};

CFTypeID CFDateGetTypeID()
{
    return kQMCFTypeDate;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at)
{
    QMCFDate* d = new QMCFDate;
    d->mTime = at;
    return d;
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate)
{
    return theDate != nullptr ? theDate->mTime : 0.0;
}
