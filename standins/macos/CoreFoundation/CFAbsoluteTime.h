// CFAbsoluteTime.h — the platform's clock as an absolute time: seconds since
// 2001-01-01 00:00:00 UTC, with fractions.
#pragma once
#include "CoreFoundation/CFDate.h"

CFAbsoluteTime CFAbsoluteTimeGetCurrent();
