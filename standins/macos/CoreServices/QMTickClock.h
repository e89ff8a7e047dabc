// QMTickClock.h — inside the stand-in: the tick clock as seconds since 1970, so absolute
// times (CFAbsoluteTimeGetCurrent) follow the clock that tests can freeze and advance.
#pragma once

// Wall-clock seconds since 1970 at the clock's start plus the time the tick clock has run
// since, with fractions. Without a test moving the clock it follows real time.
double QMClockUnixSeconds();
