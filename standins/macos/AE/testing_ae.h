// testing_ae.h — test face of the Apple Event descriptors: count the ones still holding data.
#pragma once

namespace qm_testing {

// Descriptors made and not yet disposed, to catch a reply that was never disposed.
long LiveAEDescCount();

}  // namespace qm_testing
