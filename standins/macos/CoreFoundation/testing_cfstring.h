// testing_cfstring.h — the test face of the platform string object: count live strings and
// make the next creations fail.
#pragma once

namespace qm_testing {

// Platform strings made and not yet released (CFSTR constants are not counted).
long LiveCFStringCount();
// The next `count` string creations (CFStringCreate...) answer null.
void FailNextCFStringCreations(long count);

}  // namespace qm_testing
