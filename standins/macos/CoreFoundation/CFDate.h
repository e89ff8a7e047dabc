// CFDate.h — the platform's date object: a moment as seconds from 2001-01-01 00:00:00 UTC.
#pragma once
#include "CoreFoundation/CFBase.h"

typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;
// Seconds between 1970-01-01 and 2001-01-01, both UTC.
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

struct QMCFDate;
typedef const QMCFDate* CFDateRef;

CFTypeID CFDateGetTypeID();
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);

// The platform declares the clock here too; the stand-in keeps it in a piece of its own.
#include "CoreFoundation/CFAbsoluteTime.h"
