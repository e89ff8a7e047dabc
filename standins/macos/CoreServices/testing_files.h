// testing_files.h — test face of the File Manager and Folder Manager: force the AppleDouble
// side files, choose the program's folder, hide the kinds of listed entries, skip or fail the
// disk sync, count open forks and status calls, reset.
#pragma once

namespace qm_testing {

// While on, Finder information and resource forks are stored as though the file system
// refused extended attributes: in AppleDouble "._name" files, which are also read first.
void ForceAppleDouble(bool on);
// The folder taken as the running program's (the default folder, and the base of the
// application folder); null returns to the folder of /proc/self/exe.
void SetProgramFolder(const char* posixFolder);
// While on, folder listings behave as on a file system that does not tell the kind of its
// entries: every entry is looked at (never through a link) to know whether it is a folder.
void HideListingKinds(bool on);
// While on, flushing a data fork hands its bytes to the system without waiting for the disk
// (for fuzz targets, which write thousands of small files a second).
void SkipDiskSync(bool on);
// The next `count` flushes of a data fork fail with ioErr, as on a disk that cannot take the
// bytes; 0 ends the failures.
void FailNextDiskSyncs(long count);
// The root volume's name is read from QM_ROOT_VOLUME once; after a test changes the setting
// this makes the next use read it again.
void ReadRootVolumeNameAgain();
// Forks open through the File Manager (data and resource), to catch leaks.
long OpenForkCount();
// Status calls (stat, lstat, fstat, statx) made so far to answer for an item given by its
// reference (catalog questions, file-system references of paths) or to open a regular file
// (QMOpenRegularFile and its kin); set back to 0 by ResetFileStatusCalls only.
long FileStatusCalls();
void ResetFileStatusCalls();
// Opens of regular files (QMOpenRegularFile and its kin), plain status calls of a name
// (QMFileStatusAt), and those of both that were given a path holding a '/', whose folders the
// system then looks up again; set back to 0 by ResetFileCallCounts only.
long FileOpenCalls();
long FileStatusAtCalls();
long FileLookupsByPath();
void ResetFileCallCounts();
// Files and folders that have been given a node id (the root and its parent included): a
// catalog question registers an item only when it asks for ids.
long RegisteredNodeCount();
// Closes every open fork (writing pending resource-fork bytes), forgets the directory ids
// given out, reads the root volume's name again at its next use, switches the AppleDouble switch, the hidden listing kinds, the skipped disk
// sync and the failing disk syncs off and the program folder back.
void ResetFiles();

}  // namespace qm_testing
