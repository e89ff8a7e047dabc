// testing_webkit.h — test face of the web views: how often the engine was set up.
#pragma once

namespace qm_testing {

// WebInitForCarbon calls since start or since the last reset.
long WebEngineInitCount();
void ResetWebEngineInitCount();

}  // namespace qm_testing
