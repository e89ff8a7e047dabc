// testing_resources.h — test face of the Resource Manager: reset the chain of open files and
// count them.
#pragma once

namespace qm_testing {

// Closes every open resource file (writing changed ones) and makes the system file current.
void CloseAllResFiles();
// Open resource files, the always-open system file not counted.
long OpenResFileCount();
// Bytes read so far from resource files kept open by descriptor (those opened read-only).
unsigned long long ResourceFileBytesRead();

}  // namespace qm_testing
