// OSUtils.h — system utilities of the stand-in: the tick count (60 ticks a second since the
// process started, on a clock tests can advance) and the system beep (counted, silent).
#pragma once
#include "MacTypes.h"

// Ticks since start-up as a 32-bit count that wraps, as on the platform.
UInt32 TickCount();
// Plays no sound: each call is counted for tests (qm_testing::BeepCount).
void SysBeep(short duration);
