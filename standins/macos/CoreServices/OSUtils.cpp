// OSUtils.cpp — the tick clock (monotonic time, or virtual time that only tests move) and the
// beep counter.
#include "CoreServices/OSUtils.h"

#include <cstdint>
#include <ctime>

#include "CoreServices/QMTickClock.h"

#include "CoreFoundation/testing_cocoa.h"

namespace {

// Ticks come from two parts: the real part, monotonic nanoseconds since the first use
// (frozen while the clock is virtual), and ticks added by tests.
struct TickClock {
    bool started = false;
    int64_t startNs = 0;      // monotonic reading at first use, moved on by time spent virtual
    bool isVirtual = false;
    int64_t frozenNs = 0;     // real part while virtual
    uint32_t addedTicks = 0;  // wraps with the count
};

TickClock sClock;
long sBeeps = 0;

int64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t RealPartNs()
{
    if (!sClock.started) {
        sClock.started = true;
        sClock.startNs = MonotonicNs();
    }
    return sClock.isVirtual ? sClock.frozenNs : MonotonicNs() - sClock.startNs;
}

}  // namespace

UInt32 TickCount()
{
    uint64_t realTicks = static_cast<uint64_t>(RealPartNs()) * 60u / 1000000000u;
    return static_cast<uint32_t>(realTicks) + sClock.addedTicks;
}

double QMClockUnixSeconds()
{
    // The wall-clock reading at the clock's start, taken once, plus the time the tick clock
    // has run since (real, frozen or advanced by tests).
    static const double sWallAtStart = [] {
        int64_t realPart = RealPartNs();  // starts the clock
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        return static_cast<double>(wall.tv_sec) + static_cast<double>(wall.tv_nsec) / 1e9 -
               static_cast<double>(realPart) / 1e9;
    }();
    return sWallAtStart + static_cast<double>(RealPartNs()) / 1e9 + static_cast<double>(sClock.addedTicks) / 60.0;
}

void SysBeep(short)
{
    ++sBeeps;
}

namespace qm_testing {

void SetVirtualClock(bool on)
{
    int64_t now = RealPartNs();
    if (on == sClock.isVirtual)
        return;
    if (on) {
        sClock.frozenNs = now;
    } else {
        // Resume from the frozen reading, so the count never jumps or runs back.
        sClock.startNs = MonotonicNs() - sClock.frozenNs;
    }
    sClock.isVirtual = on;
}

bool IsVirtualClock()
{
    return sClock.isVirtual;
}

void AdvanceTicks(long ticks)
{
    if (ticks <= 0)
        return;  // the tick count never runs back
    sClock.addedTicks += static_cast<uint32_t>(ticks);
}

long BeepCount()
{
    return sBeeps;
}

void ResetBeepCount()
{
    sBeeps = 0;
}

}  // namespace qm_testing
