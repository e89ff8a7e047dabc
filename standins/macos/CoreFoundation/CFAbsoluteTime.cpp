// CFAbsoluteTime.cpp — the current absolute time from the real-time clock.
#include "CoreFoundation/CFAbsoluteTime.h"

#include <ctime>

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<CFAbsoluteTime>(now.tv_sec) - kCFAbsoluteTimeIntervalSince1970 +
           static_cast<CFAbsoluteTime>(now.tv_nsec) / 1e9;
}
