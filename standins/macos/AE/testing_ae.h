// testing_ae.h — test face of the Apple events: count the descriptors still holding data, and
// the scripted user's Apple events.
#pragma once
#include <string>
#include <vector>

#include "MacTypes.h"

namespace qm_testing {

// Descriptors made and not yet disposed, to catch a reply that was never disposed.
long LiveAEDescCount();

// Posts an Apple event as a high-level event of the classic queue: the event class and id,
// the files (absolute POSIX paths; missing ones are left out) as its direct object, a list of
// file specifications, when there are any; with missedKeyword the event says that its direct
// object was not wanted read (its missed-keyword attribute names it).
void PostAppleEvent(FourCharCode eventClass, FourCharCode eventID, const std::vector<std::string>& posixFiles = {},
                    bool missedKeyword = false);
// Forgets the handlers and the events not yet dispatched.
void ResetAppleEvents();

}  // namespace qm_testing
