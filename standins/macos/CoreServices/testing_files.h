// testing_files.h — test face of the File Manager and Folder Manager: force the AppleDouble
// side files, choose the program's folder, count open forks, reset.
#pragma once

namespace qm_testing {

// While on, Finder information and resource forks are stored as though the file system
// refused extended attributes: in AppleDouble "._name" files, which are also read first.
void ForceAppleDouble(bool on);
// The folder taken as the running program's (the default folder, and the base of the
// application folder); null returns to the folder of /proc/self/exe.
void SetProgramFolder(const char* posixFolder);
// Forks open through the File Manager (data and resource), to catch leaks.
long OpenForkCount();
// Closes every open fork (writing pending resource-fork bytes), forgets the directory ids
// given out, switches the AppleDouble switch off and the program folder back.
void ResetFiles();

}  // namespace qm_testing
