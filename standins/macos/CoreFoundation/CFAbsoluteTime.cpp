// CFAbsoluteTime.cpp — the current absolute time. It runs on the stand-in's tick clock, so
// run-loop timers and tests that move that clock see one time.
#include "CoreFoundation/CFAbsoluteTime.h"

#include "CoreServices/QMTickClock.h"

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    return QMClockUnixSeconds() - kCFAbsoluteTimeIntervalSince1970;
}
