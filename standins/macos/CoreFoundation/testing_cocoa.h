// testing_cocoa.h — the test face of the tick clock, the beep counter and the Cocoa object
// model (autorelease pools) of the stand-in.
#pragma once

namespace qm_testing {

// --- Tick clock ---
// While virtual, the tick count moves only through AdvanceTicks; switching back resumes real
// time from where the count stood. Off at start: the count follows the monotonic clock.
void SetVirtualClock(bool on);
bool IsVirtualClock();
// Adds ticks to the count in either mode (the count wraps at 2^32 as on the platform).
// Zero or negative values are ignored: the count never runs back.
void AdvanceTicks(long ticks);

// --- Beeps ---
// SysBeep calls since start or since the last reset.
long BeepCount();
void ResetBeepCount();

// --- Autorelease pools ---
// References waiting in pools, the run loop's pool included.
long AutoreleasedObjectCount();
// Pools in place (made and not yet ended).
long AutoreleasePoolDepth();

}  // namespace qm_testing
