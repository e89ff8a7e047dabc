// testing_resources.h — test face of the Resource Manager: reset the chain of open files and
// count them.
#pragma once

namespace qm_testing {

// Closes every open resource file (writing changed ones) and makes the system file current.
void CloseAllResFiles();
// Open resource files, the always-open system file not counted.
long OpenResFileCount();

}  // namespace qm_testing
